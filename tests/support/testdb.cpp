/*
 * Gives the tests of one process a database of their own and the connections to it. The first
 * get() creates it and loads the schema and seed through the mariadb client; later calls share
 * that instance until dropIfCreated() removes it. Connections take their parameters from it, but
 * deskSocket() chooses the node by calling thread. LogFiles separately redirects the program's log
 * paths and login name for as long as it lives.
 */
#include "testdb.h"

#include "corecontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

namespace kvtest {

namespace {
TestDb* g_instance = nullptr;

QString readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

// Joins the files in name order, which is the order they run in, so a file must sort after those
// it depends on. The line break keeps the end of one file apart from the start of the next.
QString SqlFilesOf(const QString& folder) {
    QDir dir(folder);
    QString out;
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& f : files)
        out += readAll(dir.filePath(f)) + QStringLiteral("\n");
    return out;
}

// The environment variable wins over the folder compiled in.
QString SourceDir() {
    QString s = qEnvironmentVariable("KELVORAT_SOURCE_DIR");
    return s.isEmpty() ? QStringLiteral(KV_SOURCE_DIR) : s;
}

// A throw here leaves g_instance null, so the next get() tries again from the start.
TestDb::TestDb() {
    m_socket = qEnvironmentVariable("KELVORAT_TEST_DB_SOCKET");
    m_otherSocket = qEnvironmentVariable("KELVORAT_TEST_DB_SOCKET2");
    if (m_socket.isEmpty())
        throw std::runtime_error("KELVORAT_TEST_DB_SOCKET is not set: run the tests through scripts/test");
    QString exe = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    exe.replace(QLatin1Char('-'), QLatin1Char('_'));
    // The process number keeps test programs running side by side apart: test-db as process 123
    // gets kvt_test_db_123.
    m_name = QStringLiteral("kvt_%1_%2").arg(exe).arg(getpid());
    QString out;
    if (!runScript(QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1`;").arg(m_name), &out,
                   QStringLiteral("mysql")))
        throw std::runtime_error(("cannot create the test database: " + out).toStdString());
    const QString schema = SqlFilesOf(SourceDir() + QStringLiteral("/db/schema")) +
                           SqlFilesOf(SourceDir() + QStringLiteral("/db/seed"));
    if (!schema.trimmed().isEmpty() && !runScript(schema, &out))
        throw std::runtime_error(("cannot load the schema: " + out).toStdString());
}

TestDb& TestDb::get() {
    if (!g_instance)
        g_instance = new TestDb();
    return *g_instance;
}

// Safe to call when no test touched the database. The drop runs before the delete because it needs
// the instance's socket and name.
void TestDb::dropIfCreated() {
    if (!g_instance)
        return;
    g_instance->runScript(QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(g_instance->m_name), nullptr,
                          QStringLiteral("mysql"));
    delete g_instance;
    g_instance = nullptr;
}

DbParams TestDb::params(const QString& user, const QString& password) const {
    DbParams p;
    p.socket = m_socket;
    p.database = m_name;
    p.user = user;
    p.password = password;
    return p;
}

// The main thread stays on the first node. Without an application object the caller counts as the
// main thread.
QString TestDb::deskSocket() const {
    const bool mainThread =
        !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
    if (m_otherSocket.isEmpty() || mainThread)
        return m_socket;
    // Desks of other threads take turns, the first on the other node, so that two of them racing each
    // other are on two nodes too.
    static std::atomic<int> next{0};
    // The counter is atomic, so two threads starting together draw different numbers: 0 goes to
    // the other node, 1 to the first, 2 to the other again.
    return next++ % 2 == 0 ? m_otherSocket : m_socket;
}

// An empty database name stands for the test database.
bool TestDb::runScript(const QString& sql, QString* output, const QString& database) const {
    return RunScript(m_socket, sql, output, database.isEmpty() ? m_name : database);
}

bool RunScript(const QString& socket, const QString& sql, QString* output, const QString& database) {
    QProcess p;
    p.setProgram(QStringLiteral("mariadb"));
    // --no-defaults keeps the machine's own option files from changing the result, and the client
    // accepts it only as the first option.
    p.setArguments({QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket,
                    QStringLiteral("-uroot"), QStringLiteral("--default-character-set=utf8mb4"),
                    QStringLiteral("--batch"), database});
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    if (!p.waitForStarted(10000)) {
        if (output)
            *output = QStringLiteral("cannot start the mariadb client");
        return false;
    }
    p.write(sql.toUtf8());
    // The client reads statements until its input ends, so without this it would wait for more.
    p.closeWriteChannel();
    p.waitForFinished(300000);
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// For tests that cannot go on without a connection: a failure throws instead of returning null, so
// callers use the result unchecked.
std::unique_ptr<DbConnection> OpenRoot() {
    auto c = std::make_unique<DbConnection>();
    QString err;
    DbParams p = TestDb::get().params();
    p.socket = TestDb::get().deskSocket();
    if (!c->open(p, &err))
        throw std::runtime_error(("cannot connect to the test database: " + err).toStdString());
    return c;
}

// Returns null with the reason in error, so a test can check that a login is refused.
std::unique_ptr<DbConnection> Open(const QString& user, const QString& password, QString* error) {
    auto c = std::make_unique<DbConnection>();
    DbParams p = TestDb::get().params(user, password);
    p.socket = TestDb::get().deskSocket();
    if (!c->open(p, error))
        return nullptr;
    return c;
}

// The old values are kept for the destructor. Objects that overlap must end in reverse order, or
// an earlier one's paths come back.
LogFiles::LogFiles() {
    CoreContext& core = Core();
    m_oldLog = core.logFile;
    m_oldErr = core.dbErrorLogFile;
    m_oldLogin = core.loginName;
    core.logFile = logFile();
    core.dbErrorLogFile = dbErrorLogFile();
    core.loginName = QStringLiteral("tester");
}

LogFiles::~LogFiles() {
    CoreContext& core = Core();
    core.logFile = m_oldLog;
    core.dbErrorLogFile = m_oldErr;
    core.loginName = m_oldLogin;
}

QString LogFiles::logFile() const {
    return m_dir.filePath(QStringLiteral("ws.log"));
}
QString LogFiles::dbErrorLogFile() const {
    return m_dir.filePath(QStringLiteral("ws.db.err"));
}
QString LogFiles::readLog() const {
    return readAll(logFile());
}
QString LogFiles::readDbErrorLog() const {
    return readAll(dbErrorLogFile());
}

} // namespace kvtest
