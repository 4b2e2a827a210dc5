#include "backuptestdb.h"
#include "cinifile.h"
#include "filesizelimit.h"
#include "protect.h"
#include "serviceinstall.h"
#include "testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty. systemctlCalls() relies on this: with no call made
// there is no record file, and the tests compare with an empty string.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// A machine for the service program: a home folder, a unit folder and a systemctl that records its
// arguments (and fails when asked to).
class Machine {
public:
    Machine() {
        // The blanks, the percent sign and the dollar sign are there on purpose: they have to
        // survive the quoting in the unit file.
        home = dir.filePath("home 100% $HOME");
        units = dir.filePath("units");
        QDir().mkpath(home + "/ini");
        QDir().mkpath(units);
        systemctl = dir.filePath("systemctl");
        calls = dir.filePath("calls.txt");
        // The script appends its arguments as one line to the file named in the environment and
        // exits with FAKE_SYSTEMCTL_RC, or 0 if that is not set. Both variables reach it through
        // the program that calls it.
        writeBytes(systemctl,
                   "#!/bin/sh\necho \"$*\" >> \"$FAKE_SYSTEMCTL_LOG\"\nexit ${FAKE_SYSTEMCTL_RC:-0}\n");
        QFile::setPermissions(systemctl,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("KELVORAT_HOME", home);
        // The workstation name selects the ini file: iniPath() is this name with .ini in the ini
        // folder of the home.
        env.insert("KELVORAT_WORKSTATION", "desk 1");
        env.insert("MORVAULT_UNIT_DIR", units);
        env.insert("MORVAULT_SYSTEMCTL", systemctl);
        env.insert("FAKE_SYSTEMCTL_LOG", calls);
    }

    struct Result {
        // The exit code, or -1 when the program did not end normally.
        int code;
        QString out, err;
    };
    Result run(const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(MORVAULT_EXE, args);
        p.write(input);
        // Without this, a program that reads its input to the end would wait until the time limit.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    QString unit() const { return units + "/morvault.service"; }
    QString systemctlCalls() const { return QString::fromUtf8(readBytes(calls)); }
    QString iniPath() const { return home + "/ini/desk 1.ini"; }

    // The folder and what is in it are deleted together with the Machine. env is public so that a
    // test can change a variable between two runs.
    QTemporaryDir dir;
    QString home, units, systemctl, calls;
    QProcessEnvironment env;
};

} // namespace

TEST(ServiceProgram, InstallWritesAndEnablesTheUnitAndRemoveTakesItAway) {
    Machine m;
    auto r = m.run({"-i"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "\nService Installed Sucessfully\n");
    // The order of the calls is checked as well: the reload comes first on installing and last on
    // removing.
    EXPECT_EQ(m.systemctlCalls(), "daemon-reload\nenable morvault.service\n");
    const QString unit = QString::fromUtf8(readBytes(m.unit()));
    const QString exe = QFileInfo(MORVAULT_EXE).absoluteFilePath();
    EXPECT_TRUE(unit.contains("\nExecStart=\"" + exe + "\"\n")) << unit.toStdString();
    // "%" is doubled for systemd; "$" needs nothing outside a command line.
    QString home = m.home + "/";
    // The folder name "home 100% $HOME" must appear in the unit as "home 100%% $HOME", followed by
    // a slash.
    home.replace("%", "%%");
    EXPECT_TRUE(unit.contains("\nEnvironment=\"KELVORAT_HOME=" + home + "\"\n")) << unit.toStdString();
    EXPECT_TRUE(unit.contains("\nEnvironment=\"KELVORAT_WORKSTATION=desk 1\"\n")) << unit.toStdString();
    EXPECT_TRUE(unit.contains("[Install]\nWantedBy=multi-user.target\n"));
    EXPECT_FALSE(unit.contains("User=")); // runs as the system's own account, like the desk's service did

    // Installed already: the second install fails and leaves the unit as it was.
    r = m.run({"-i"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "Service install error\n\nError Installing Service\n");
    EXPECT_EQ(QString::fromUtf8(readBytes(m.unit())), unit);

    // Starts a fresh record, so that the calls compared below are those of the removal alone.
    QFile::remove(m.calls);
    r = m.run({"-u"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "\nService UnInstalled Sucessfully\n");
    EXPECT_FALSE(QFile::exists(m.unit()));
    EXPECT_EQ(m.systemctlCalls(), "disable morvault.service\ndaemon-reload\n");

    r = m.run({"-u"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "\nError UnInstalling Service\n");
}

TEST(ServiceProgram, AFailedInstallLeavesNoUnit) {
    Machine m;
    // The unit file cannot be written here, so the install has to stop before it calls systemctl;
    // the empty record below shows that.
    m.env.insert("MORVAULT_UNIT_DIR", m.dir.filePath("no such folder"));
    auto r = m.run({"-i"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "OpenSCManager, install error\n\nError Installing Service\n");
    EXPECT_EQ(m.systemctlCalls(), "");

    m.env.insert("MORVAULT_UNIT_DIR", m.units);
    // Now the unit can be written but systemctl fails, and the file must be taken away again. The
    // first line of the output differs from the case above, which tells the two failures apart.
    m.env.insert("FAKE_SYSTEMCTL_RC", "1");
    r = m.run({"-i"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "Service install error\n\nError Installing Service\n");
    EXPECT_FALSE(QFile::exists(m.unit()));

    // Removal refused by systemctl keeps the unit.
    writeBytes(m.unit(), "[Unit]\n");
    // FAKE_SYSTEMCTL_RC is still 1 from the step above.
    r = m.run({"-u"});
    EXPECT_EQ(r.out, "\nError UnInstalling Service\n");
    EXPECT_TRUE(QFile::exists(m.unit()));
}

TEST(ServiceProgram, AnyOtherArgumentDoesNothing) {
    Machine m;
    // An option counts only when it matches exactly and stands alone; other case, a trailing blank
    // or a second argument makes the program end with code 0 and no output.
    for (const QStringList& args : {QStringList{"-I"}, QStringList{"-i "}, QStringList{"-ix"},
                                    QStringList{"i"}, QStringList{"-i", "-u"}, QStringList{"--install"}}) {
        const auto r = m.run(args);
        EXPECT_EQ(r.code, 0) << args.join(' ').toStdString();
        EXPECT_EQ(r.out, "") << args.join(' ').toStdString();
    }
    EXPECT_FALSE(QFile::exists(m.unit()));
    EXPECT_EQ(m.systemctlCalls(), "");
}

TEST(ServiceProgram, SetPasswordChangesOnlyThatLine) {
    Machine m;
    // The commented-out key, the CR LF ends and the code page 1250 letters in another section must
    // come through unchanged.
    const QByteArray before =
        "; desk 1\r\n[Settings]\r\nDB=db1:kelvorat\r\n[BACKUP]\r\n#DUMPPASS=commented\r\n"
        "DUMPPASS=old clear\r\nTIME=02:30\r\n[STAT]\r\nKLUB=\xC1rv\xEDz\r\n";
    writeBytes(m.iniPath(), before);
    // The password arrives on standard input, not as an argument. Its final line break is not part
    // of it, as the check of plain shows.
    const auto r = m.run({"--set-password"}, "new \"pass\\word#1\n");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QByteArray after = readBytes(m.iniPath());
    // With the line break in front, the search cannot hit the commented-out key. The position at
    // is that of the break, so the new line starts at + 2, and its value at + 11, after the nine
    // characters of "DUMPPASS=".
    const qsizetype at = after.indexOf("\r\nDUMPPASS=kvp1:");
    ASSERT_GT(at, 0) << after.constData();
    const qsizetype end = after.indexOf("\r\n", at + 2);
    QByteArray expected = before;
    // The new line is put into the old text, so the comparison fails if any other byte of the file
    // has changed.
    expected.replace("DUMPPASS=old clear", after.mid(at + 2, end - at - 2));
    EXPECT_EQ(after, expected);
    QString plain;
    ASSERT_TRUE(Protect::unprotect(QString::fromLatin1(after.mid(at + 11, end - at - 11)), &plain,
                                   m.home + "/machine.key"));
    EXPECT_EQ(plain, "new \"pass\\word#1");
    // Neither the group nor others may read the key file that opens the password.
    EXPECT_EQ(QFileInfo(m.home + "/machine.key").permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

TEST(ServiceProgram, IniKeyIsAddedToItsSectionOrWithItsSection) {
    QTemporaryDir dir;
    // A new key goes after the last used line of its section, before the blank line that separates
    // the next one. Added lines take the line end of the file, or CR LF when there is no file yet.
    // A replaced line keeps its own end: in the mixed case TIME stays on CR LF and DUMPPASS on a
    // bare line feed.
    struct Case {
        const char* what;
        QByteArray before, after;
    } cases[] = {
        {"key missing in its section", "[BACKUP]\nTIME=02:30\n\n[STAT]\nX=1\n",
         "[BACKUP]\nTIME=02:30\nDUMPPASS=v\n\n[STAT]\nX=1\n"},
        {"section missing, no final line break", "[Settings]\r\nDB=a:b",
         "[Settings]\r\nDB=a:b\r\n[BACKUP]\r\nDUMPPASS=v\r\n"},
        {"key only in another section or commented out", "[backup]\nDUMPPASS=x\n[BACKUP]\n;DUMPPASS=y\n",
         "[backup]\nDUMPPASS=x\n[BACKUP]\n;DUMPPASS=y\nDUMPPASS=v\n"},
        {"no file", "", "[BACKUP]\r\nDUMPPASS=v\r\n"},
        // A byte order mark stays a byte order mark: the section after it is found, not added again.
        {"a byte order mark before the section", "\xEF\xBB\xBF[BACKUP]\r\nDUMPPASS=old\r\n",
         "\xEF\xBB\xBF[BACKUP]\r\nDUMPPASS=v\r\n"},
        {"a byte order mark before the key's line",
         "\xEF\xBB\xBF"
         "DUMPPASS=old\r\n[BACKUP]\r\n",
         "\xEF\xBB\xBF"
         "DUMPPASS=old\r\n[BACKUP]\r\nDUMPPASS=v\r\n"},
        // As the service reads it: the key in a later section of the name is the one changed.
        {"the key in a second section of the name", "[BACKUP]\nTIME=1\n[STAT]\nX=1\n[BACKUP]\nDUMPPASS=old\n",
         "[BACKUP]\nTIME=1\n[STAT]\nX=1\n[BACKUP]\nDUMPPASS=v\n"},
        {"mixed line ends", "[BACKUP]\nTIME=1\r\nDUMPPASS=old\n", "[BACKUP]\nTIME=1\r\nDUMPPASS=v\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("t.ini");
        // The cases share one path. An empty before stands for "no file", so the result of the
        // previous case has to go.
        QFile::remove(path);
        if (!c.before.isEmpty())
            writeBytes(path, c.before);
        QString error;
        ASSERT_TRUE(morvault::WriteIniKey(path, "BACKUP", "DUMPPASS", "v", &error)) << error.toStdString();
        EXPECT_EQ(readBytes(path), c.after);
        // The service reads what was written.
        EXPECT_EQ(morvault::CIniFile().ValueOf("DUMPPASS", "BACKUP", path), QStringLiteral("v"));
    }

    // A full disk: the writer says so and the file keeps its content; a file it cannot read (here a
    // folder) is not replaced either.
    const QString path = dir.filePath("t.ini");
    const QByteArray before = "[BACKUP]\r\nDUMPPASS=old\r\n";
    writeBytes(path, before);
    QString error;
    {
        // The new text would take 10 + 9 + 100 + 2 = 121 bytes, far beyond the 8 given to the
        // limit, so the write must fail. The block ends the life of the limit object before the
        // test goes on.
        kvtest::FileSizeLimit full(8);
        EXPECT_FALSE(morvault::WriteIniKey(path, "BACKUP", "DUMPPASS", QString(100, u'v'), &error));
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readBytes(path), before);
    const QString folder = dir.filePath("folder.ini");
    // The inner folder would be lost if the writer put a file in place of the outer one.
    ASSERT_TRUE(QDir().mkpath(folder + "/inside"));
    EXPECT_FALSE(morvault::WriteIniKey(folder, "BACKUP", "DUMPPASS", "v", &error));
    EXPECT_TRUE(QFileInfo(folder + "/inside").isDir());
}

// The program as systemd runs it: it reads the ini file the desk wrote (the password set by
// --set-password), dumps at once because the set time has passed today, and stops on SIGTERM.
TEST(ServiceProgram, RunsAsTheServiceUntilStopped) {
    Machine m;
    // The backup folder has to exist beforehand, since a backup does not create a missing one.
    QDir(m.home).mkdir("backup");
    // get() also creates the database and the dump account, so it must run before the service
    // starts, even when this test runs alone.
    const QString entry = kvtest::TestDb::get().socket() + ":" + kvtest::BackupDb::get().name();
    // At any time of day 00:00 has already passed, so the dump is due at once. The password is
    // left out here and added to the BACKUP section by the next step.
    writeBytes(m.iniPath(), "[Settings]\nDB=" + entry.toUtf8() +
                                "\n[BACKUP]\nAUTOBACKUP=igen\nTIME=00:00\nDUMPUSER=" +
                                kvtest::BackupDb::user().toUtf8() + "\n");
    ASSERT_EQ(m.run({"--set-password"}, kvtest::BackupDb::password().toUtf8() + "\n").code, 0);

    QProcess service;
    service.setProcessEnvironment(m.env);
    service.start(MORVAULT_EXE, QStringList());
    ASSERT_TRUE(service.waitForStarted());
    QElapsedTimer timer;
    timer.start();
    QStringList dumps;
    // Looks every 100 ms for up to a minute. If no dump appears, the service is still stopped, and
    // the log is printed with the failed check below.
    while (dumps.isEmpty() && timer.elapsed() < 60000) {
        QThread::msleep(100);
        dumps = QDir(m.home + "/backup").entryList({"*_backup_*.sql"}, QDir::Files);
    }
    service.terminate();
    ASSERT_TRUE(service.waitForFinished(10000));
    const QString log = QString::fromUtf8(service.readAllStandardError());
    // A process killed by an unhandled SIGTERM would be reported as crashed, so a normal exit with
    // code 0 shows that the service caught the signal and ended by itself.
    EXPECT_EQ(service.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(service.exitCode(), 0);
    ASSERT_EQ(dumps.size(), 1) << log.toStdString();
    EXPECT_EQ(dumps[0], morvault::DumpFileName(QDateTime::currentDateTime()));
    EXPECT_TRUE(log.contains("backup written")) << log.toStdString();
    EXPECT_FALSE(log.contains(kvtest::BackupDb::password()));
    // A rough lower bound in bytes, to rule out an empty or broken-off dump.
    EXPECT_GT(QFileInfo(m.home + "/backup/" + dumps[0]).size(), 1000);
}
