#pragma once

#include "dbconnection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kvtest {

// The database of this test process on the private server that scripts/test starts (its socket in
// $KELVORAT_TEST_DB_SOCKET): created on first use from db/schema and db/seed, named after the process
// id so that test binaries run side by side, and dropped when the process ends.
//
// With $KELVORAT_TEST_DB_SOCKET2 (another node of a cluster, which the database reaches by replication)
// the connections that OpenRoot and Open make in any thread but the main one go to that node: the test's
// own desk works on the first node, and the desks of other threads take turns on the second and the first.
class TestDb {
public:
    static TestDb& get();
    static void dropIfCreated();

    const QString& name() const { return m_name; }
    const QString& socket() const { return m_socket; }
    // The socket of a desk that connects from the calling thread (see above).
    QString deskSocket() const;
    DbParams params(const QString& user = QStringLiteral("root"), const QString& password = QString()) const;
    // The workstation entry form of this database ("<socket>:<name>").
    QString entry() const { return m_socket + QLatin1Char(':') + m_name; }

    // Runs SQL text through the mariadb client as root (DDL, accounts, several statements); on failure
    // returns false with the client's message.
    bool runScript(const QString& sql, QString* output = nullptr, const QString& database = QString()) const;

private:
    TestDb();
    QString m_socket;
    QString m_otherSocket;
    QString m_name;
};

// Runs SQL text through the mariadb client as root on the server of that socket.
bool RunScript(const QString& socket, const QString& sql, QString* output, const QString& database);

// A new connection to the test database as root.
std::unique_ptr<DbConnection> OpenRoot();
// A new connection as another account.
std::unique_ptr<DbConnection> Open(const QString& user, const QString& password, QString* error = nullptr);

// The folder of the source tree (for db/ and fixtures).
QString SourceDir();
// The text of every .sql file of a folder, in name order.
QString SqlFilesOf(const QString& folder);

// Points the core's log files at a temporary folder for one test and restores them afterwards.
class LogFiles {
public:
    LogFiles();
    ~LogFiles();
    QString logFile() const;
    QString dbErrorLogFile() const;
    QString readLog() const;
    QString readDbErrorLog() const;
    const QTemporaryDir& dir() const { return m_dir; }

private:
    QTemporaryDir m_dir;
    QString m_oldLog, m_oldErr, m_oldLogin;
};

} // namespace kvtest
