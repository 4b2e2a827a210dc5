/*
 * Builds the one main form that the tests of a binary share, and gives each test a clean message
 * line and log. The first MainFormEnv::get() seeds the core tables, creates two database accounts,
 * writes the settings files into a temporary home and then creates the forms, in that order,
 * because start-up depends on all of it. After that MainFormTest::SetUp resets the messages. The
 * connection and the login name live in the global F_Main, so a login made through the helpers
 * here lasts until something changes it, even into the next test.
 */
#include "mainformenv.h"

#include "corecontext.h"
#include "createforms.h"
#include "dbconnection.h"
#include "forms.h"
#include "main.h"
#include "testdb.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

namespace kvtest {

namespace {
// A file that cannot be opened gives an empty string, the same as an empty file.
QString readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Makes the missing parent folders first: the new home has no ini folder when ini/TESTWS.ini is
// written.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(bytes);
}

// The core's seed again: other tests of the binary change these tables.
void reseed() {
    TestDb& db = TestDb::get();
    QString out;
    if (!db.runScript(
            QStringLiteral("DELETE FROM kv_nyelvek; DELETE FROM kv_lng_text; DELETE FROM kv_version; "
                           "DELETE FROM kv_quicklogin;"),
            &out))
        throw std::runtime_error(out.toStdString());
    const QDir seeds(SourceDir() + QStringLiteral("/db/seed"));
    // Sorting by name makes the number prefix decide the order, so 01_core_x.sql would run before
    // 02_core_a.sql.
    for (const QString& f : seeds.entryList({QStringLiteral("0*_core_*.sql")}, QDir::Files, QDir::Name))
        if (!db.runScript(readFile(seeds.filePath(f)), &out))
            throw std::runtime_error(out.toStdString());
}

// Sets an environment variable for the life of the object. The flag is needed because qgetenv
// gives an empty value both for an unset variable and for one set to nothing, and the two must be
// restored differently.
struct EnvGuard {
    QByteArray name, old;
    bool had;
    EnvGuard(const char* n, const QByteArray& value)
        : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n)) {
        qputenv(n, value);
    }
    ~EnvGuard() {
        if (had)
            qputenv(name.constData(), old);
        else
            qunsetenv(name.constData());
    }
};
} // namespace

// An event that a handler posts during one pass can be delivered in a later one, hence several
// passes.
void processEvents() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// An error is recorded as a non-fatal failure, so the calling test runs on after it.
void MainFormEnv::sql(const QString& text) {
    QString out;
    if (!TestDb::get().runScript(text, &out))
        ADD_FAILURE() << "SQL failed: " << out.toStdString() << "\n" << text.toStdString();
}

MainFormEnv& MainFormEnv::get() {
    // The object is never deleted, so the forms stay usable until the process ends. If the
    // constructor throws, the static stays uninitialised and the next call tries again.
    static MainFormEnv* env = new MainFormEnv();
    return *env;
}

MainFormEnv::MainFormEnv() {
    TestDb& db = TestDb::get();
    reseed();
    // Accounts belong to the whole server, not to one database, so the process id keeps test
    // programs running side by side apart: process 4711 gets kvpre4711 and kvop4711.
    const int pid = getpid();
    m_preUser = QStringLiteral("kvpre%1").arg(pid);
    m_prePassword = QStringLiteral("pre-%1-pw").arg(pid);
    m_opUser = QStringLiteral("kvop%1").arg(pid);
    m_opPassword = QStringLiteral("op-%1-pw").arg(pid);
    QString script;
    // An earlier run with the same process id may have ended before its clean-up, and CREATE USER
    // fails on an account that exists.
    for (const QString& u : {m_preUser, m_opUser})
        script += QStringLiteral("DROP USER IF EXISTS '%1'@'localhost';").arg(u);
    script +=
        QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY '%2';").arg(m_preUser, m_prePassword);
    for (const char* t : {"kv_lng", "kv_lng_text", "kv_version", "kv_quicklogin", "kv_nyelvek"})
        script += QStringLiteral("GRANT SELECT ON `%1`.%2 TO '%3'@'localhost';")
                      .arg(db.name(), QString::fromLatin1(t), m_preUser);
    script += QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY '%2';").arg(m_opUser, m_opPassword);
    // As the demo's operators: the statistics' preparatory statements make temporary tables.
    script += QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE TEMPORARY TABLES ON `%1`.* TO "
                             "'%2'@'localhost';")
                  .arg(db.name(), m_opUser);
    QString out;
    if (!db.runScript(script, &out, QStringLiteral("mysql")))
        throw std::runtime_error("cannot create the test accounts: " + out.toStdString());
    // The accounts go at the end of the run (the database itself is dropped by the test main).
    struct DropAccounts : ::testing::Environment {
        QString script;
        void TearDown() override { TestDb::get().runScript(script, nullptr, QStringLiteral("mysql")); }
    };
    // GoogleTest owns the registered object and deletes it, so it must not be deleted here. The
    // script is stored in it because a local class cannot reach the constructor's variables.
    auto drop = new DropAccounts;
    drop->script =
        QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'; DROP USER IF EXISTS '%2'@'localhost';")
            .arg(m_preUser, m_opUser);
    ::testing::AddGlobalTestEnvironment(drop);

    writeFile(m_home.filePath(QStringLiteral("kelvorat.conf")),
              QStringLiteral("[Installation]\nPreLoginUser=%1\nPreLoginPassword=%2\n")
                  .arg(m_preUser, m_prePassword)
                  .toUtf8());
    // The file name must match the KELVORAT_WORKSTATION value set below. Passing both values to
    // one arg() call fills every placeholder in a single pass, so a percent sign inside a value is
    // not expanded again.
    writeFile(m_home.filePath(QStringLiteral("ini/TESTWS.ini")),
              // The controllers' listeners on loopback, on ports that the system chooses: test programs run
              // side by side. The serial readers open no device of the machine.
              QStringLiteral("[Settings]\nDBNUM=1\nDB=%1\nDB_TITLE=Teszt\nLNG=HU;EN\n"
                             "[NET]\nTCP_IP=127.0.0.1\nTCP_PORT=0\nUDP_IP=127.0.0.1\nUDP_PORT=0\n"
                             "[SERIAL]\nCOM1=%2/no-port\nCOM2=%2/no-port\n")
                  .arg(db.entry(), m_home.path())
                  .toUtf8());

    // Both variables must be set before the forms are created. They get their old values back when
    // the constructor ends.
    EnvGuard home("KELVORAT_HOME", m_home.path().toUtf8());
    EnvGuard ws("KELVORAT_WORKSTATION", "TESTWS");
    QApplication::setQuitOnLastWindowClosed(false);
    CreateAllForms();
    F_Main->show();
    // Start-up finishes inside the event loop, so Ready can turn true only while events are
    // processed. The loop stops as soon as it does and gives up after 200 rounds.
    for (int i = 0; i < 200 && !F_Main->Ready; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!F_Main->Ready)
        throw std::runtime_error("the main form did not finish its start-up");
    processEvents();
    // Copied now, because the first SetUp empties the message line and switches to another log.
    m_startMessages = messages();
    m_startLog = readLog();
}

// The message line is reset last, so the log file it sets is the one that stays in force. The
// login is left as it is: a test that needs a certain account must log in itself.
void MainFormTest::SetUp() {
    env = &MainFormEnv::get();
    F_Main->InstallCoreSeams();
    env->resetMessageLine();
}

// Connects directly, without the login frame. The password is emptied so that an operator's
// password from an earlier login does not remain.
void MainFormEnv::loginAsRoot() {
    F_Main->DB->close();
    QString err;
    if (!F_Main->DB->open(TestDb::get().params(), &err))
        ADD_FAILURE() << err.toStdString();
    F_Main->SetLoginName(QStringLiteral("root"));
    F_Main->LoginPassword.clear();
}

void MainFormEnv::loginAsOperator() {
    F_Main->DB->close();
    QString err;
    if (!F_Main->DB->open(TestDb::get().params(m_opUser, m_opPassword), &err))
        ADD_FAILURE() << err.toStdString();
    F_Main->SetLoginName(m_opUser);
    F_Main->LoginPassword = m_opPassword;
}

void MainFormEnv::logout() {
    F_Main->DB->close();
    F_Main->SetLoginName(QString());
    F_Main->LoginPassword.clear();
}

void MainFormEnv::resetMessageLine() {
    F_Main->MessageRow = 0;
    // Row 0 survives this call with its old texts, so its cells are emptied one by one below. A
    // cell that was never filled has no item.
    F_Main->dg_msg->setRowCount(1);
    for (int c = 0; c < 3; ++c)
        if (auto item = F_Main->dg_msg->item(0, c))
            item->setText(QString());
    // Without this, a message equal to the last one of the previous test could count as its
    // repeat.
    F_Main->LastMessageText.clear();
    F_Main->MessageRepeatCount = 0;
    // The number grows before use, so the first file is test1.log. The form and the core must name
    // the same file, or readLog() would miss the core's lines.
    F_Main->LogFile = m_home.filePath(QStringLiteral("log/test%1.log").arg(++m_logNumber));
    Core().logFile = F_Main->LogFile;
}

QList<std::pair<int, QString>> MainFormEnv::messages() const {
    QList<std::pair<int, QString>> rows;
    const QTableWidget* g = F_Main->dg_msg;
    // MessageRow counts the rows in use; the grid keeps one row even when there is no message. A
    // row in use must have items in its first two columns, since they are read without a check.
    for (int r = 0; r < F_Main->MessageRow && r < g->rowCount(); ++r)
        rows.append({g->item(r, 0)->text().toInt(), g->item(r, 1)->text()});
    return rows;
}

QString MainFormEnv::readLog() const {
    return readFile(F_Main->LogFile);
}

} // namespace kvtest
