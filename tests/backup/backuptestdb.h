#pragma once

#include "backupservice.h"

#include <QString>

namespace kvtest {

// A database of the backup tests' own on the private server, with a few tables and rows, and a dump
// account that may read it; both are removed when the test binary ends.
class BackupDb {
public:
    static BackupDb& get();

    const QString& name() const { return m_name; }
    // The dump account and its password (with quotes, backslash, "#" and blanks in it).
    static QString user();
    static QString password();
    // Settings that dump this database with the dump account at <time>.
    morvault::BackupSettings settings(const QString& time = QStringLiteral("02:30")) const;
    // The rows of every table, as the mariadb client prints them, for comparing two databases.
    QString contents(const QString& database) const;

    // Creates an account, and drops it when the binary ends.
    static void createAccount(const QString& user, const QString& password, const QString& database);
    static QString sqlText(const QString& text); // a quoted SQL literal, for the account statements

private:
    BackupDb();
    QString m_name;
};

} // namespace kvtest
