/*
 * Runs a separate database server for one test by calling the db-server script with start and
 * stop. The socket path the script prints is the state that the rest depends on: it is empty while
 * the server is stopped, and connections and scripts use it. A database can therefore be created
 * only after a successful start.
 */
#include "privateserver.h"

#include "testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

namespace kvtest {

namespace {
// The script may take two minutes. Standard output is put before standard error, because start()
// takes the first line as the socket.
bool dbServer(const QStringList& arguments, QString* output) {
    QProcess p;
    p.setProgram(SourceDir() + QStringLiteral("/scripts/db-server"));
    p.setArguments(arguments);
    p.start();
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) {
        if (output)
            *output = QStringLiteral("scripts/db-server did not run");
        return false;
    }
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput()).trimmed() +
                  QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
} // namespace

// The size option is put in front of the caller's options, so a test that passes its own size
// still has the last word.
PrivateServer::PrivateServer(const QString& name, const QStringList& options) : m_options(options) {
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    m_folder = QDir(QCoreApplication::applicationDirPath())
                   .filePath(QStringLiteral("%1-%2-%3").arg(exe, name).arg(getpid()));
    // A small server: it holds a few rows.
    m_options.prepend(QStringLiteral("--innodb-buffer-pool-size=32M"));
}

PrivateServer::~PrivateServer() {
    stop();
    // Removed after stop(), so that the server is not using its files any more.
    QDir(m_folder).removeRecursively();
}

bool PrivateServer::start(QString* error) {
    if (isRunning())
        return true;
    QString out;
    if (!dbServer(QStringList{QStringLiteral("start"), m_folder} + m_options, &out)) {
        if (error)
            *error = out;
        return false;
    }
    // Later lines are messages and are ignored.
    m_socket = out.section(QLatin1Char('\n'), 0, 0).trimmed();
    return true;
}

void PrivateServer::stop() {
    if (!isRunning())
        return;
    // The result is not looked at; the object counts as stopped either way.
    dbServer({QStringLiteral("stop"), m_folder}, nullptr);
    m_socket.clear();
}

bool PrivateServer::createDatabase(const QString& database, QString* error) {
    QString out;
    const QString schema = SqlFilesOf(SourceDir() + QStringLiteral("/db/schema")) +
                           SqlFilesOf(SourceDir() + QStringLiteral("/db/seed"));
    // The first script runs inside "mysql", since the new database does not exist yet. If it
    // fails, the schema is skipped and its message stays in out.
    const bool ok =
        runScript(QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1`;").arg(database),
                  &out) &&
        runScript(schema, &out, database);
    if (!ok && error)
        *error = out;
    return ok;
}

DbParams PrivateServer::params(const QString& database, const QString& user) const {
    DbParams p;
    p.socket = m_socket;
    p.database = database;
    p.user = user;
    return p;
}

bool PrivateServer::runScript(const QString& sql, QString* output, const QString& database) const {
    return RunScript(m_socket, sql, output, database);
}

} // namespace kvtest
