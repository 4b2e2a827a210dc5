#pragma once

#include "dbconnection.h"

#include <QString>
#include <QStringList>

namespace kvtest {

// A MariaDB server of one test's own, beside the shared test server, for what a test must not do to
// the shared one: run a server configured otherwise (options such as "--sql-mode=" go after the usual
// ones, so a later option wins) or stop the server in the middle of an operation. Started through
// scripts/db-server with a data folder of its own (named after the process, beside the test binary),
// stopped and removed with the object. Its socket changes at every start.
class PrivateServer {
public:
    explicit PrivateServer(const QString& name, const QStringList& options = {});
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const { return !m_socket.isEmpty(); }
    const QString& socket() const { return m_socket; }

    // A database created from db/schema and db/seed.
    bool createDatabase(const QString& database, QString* error = nullptr);
    DbParams params(const QString& database, const QString& user = QStringLiteral("root")) const;
    bool runScript(const QString& sql, QString* output = nullptr,
                   const QString& database = QStringLiteral("mysql")) const;

private:
    QString m_folder;
    QStringList m_options;
    QString m_socket;
};

} // namespace kvtest
