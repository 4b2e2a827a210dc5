// The program as a process: one instance per workstation, and a start whose database cannot be
// reached. Each run has a home folder and a runtime folder of its own and answers its dialogs through
// the dialog log, so nothing waits for a person.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class ProgramRun {
public:
    ProgramRun(const QString& runtime, const QString& home, const QString& dialogLog, int exitAfterMs) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        e.insert(QStringLiteral("KELVORAT_HOME"), home);
        e.insert(QStringLiteral("KELVORAT_WORKSTATION"), QStringLiteral("PROCWS"));
        e.insert(QStringLiteral("KELVORAT_DIALOG_LOG"), dialogLog);
        if (exitAfterMs > 0)
            e.insert(QStringLiteral("KELVORAT_EXIT_AFTER_MS"), QString::number(exitAfterMs));
        else
            e.remove(QStringLiteral("KELVORAT_EXIT_AFTER_MS"));
        process.setProcessEnvironment(e);
        process.setProgram(QStringLiteral(KV_KELVORAT_EXE));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
    }
    ~ProgramRun() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QProcess process;
};

QString readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct Folders {
    QTemporaryDir runtime, home, logs;
    Folders() {
        QFile::setPermissions(runtime.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir().mkpath(home.filePath(QStringLiteral("ini")));
        QFile ini(home.filePath(QStringLiteral("ini/PROCWS.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Settings]\nDB=/nonexistent/kelvorat.sock:kelvorat\nLNG=HU;EN\n");
    }
    QString dialogLog(const char* name) const { return logs.filePath(QString::fromLatin1(name)); }
};

TEST(Program, ASecondStartIsRefusedWhileTheFirstKeepsRunning) {
    Folders f;
    ProgramRun first(f.runtime.path(), f.home.path(), f.dialogLog("first"), 8000);
    ASSERT_TRUE(first.process.waitForStarted(10000));
    // The first instance holds the lock once its window is up (its log says so).
    const QString log = f.home.filePath(QStringLiteral("log/PROCWS.log"));
    QElapsedTimer waited;
    waited.start();
    while (!readFile(log).contains(QStringLiteral("FormAfterShow")) && waited.elapsed() < 20000)
        QThread::msleep(50);
    ASSERT_TRUE(readFile(log).contains(QStringLiteral("FormAfterShow")));
    EXPECT_TRUE(QFileInfo::exists(f.runtime.filePath(QStringLiteral("Kelvorat.lock"))));

    ProgramRun second(f.runtime.path(), f.home.path(), f.dialogLog("second"), 0);
    ASSERT_TRUE(second.process.waitForFinished(20000));
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_EQ(readFile(f.dialogLog("second")),
              QStringLiteral("message|Kelvorat Hiba! / Kelvorat Error!|A program már fut egy példányban!\\n"
                             "Program already running!\n"));
    // The first one was not touched: it still runs and showed nothing of the kind.
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_TRUE(first.process.waitForFinished(30000));
    EXPECT_EQ(first.process.exitCode(), 0);
    EXPECT_FALSE(readFile(f.dialogLog("first")).contains(QStringLiteral("already running")));

    // After the first has ended the workstation may start the program again.
    ProgramRun third(f.runtime.path(), f.home.path(), f.dialogLog("third"), 300);
    ASSERT_TRUE(third.process.waitForFinished(30000));
    EXPECT_EQ(third.process.exitCode(), 0);
    EXPECT_TRUE(readFile(f.dialogLog("third")).isEmpty());
}

TEST(Program, AnUnreachableDatabaseIsReportedOnTheMessageLineAndTheProgramStaysUp) {
    Folders f;
    ProgramRun run(f.runtime.path(), f.home.path(), f.dialogLog("run"), 1500);
    ASSERT_TRUE(run.process.waitForFinished(30000));
    EXPECT_EQ(run.process.exitCode(), 0);
    const QString log = readFile(f.home.filePath(QStringLiteral("log/PROCWS.log")));
    // The database's text as a database message in place of the start messages; no DBOK.
    EXPECT_TRUE(log.contains(QStringLiteral("FormCreate")));
    EXPECT_FALSE(log.contains(QStringLiteral("DBOK")));
    EXPECT_TRUE(log.contains(QStringLiteral(" ; DB;")));
    EXPECT_FALSE(log.contains(QStringLiteral(" ; Info;")));
    EXPECT_TRUE(log.contains(QStringLiteral("FormAfterShow")));
    EXPECT_TRUE(readFile(f.dialogLog("run")).isEmpty());
}

} // namespace
