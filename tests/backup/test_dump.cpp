/*
 * Runs real dumps against the test server and checks the file, the log and the way the dump tool
 * is called. The first test restores a dump into a second database and compares the rows of both.
 * The others make the dump fail, through a wrong password or unusable settings, and expect no new
 * file and a single log line. Time is passed in, so file names and due times do not depend on the
 * day of the run.
 */
#include "backupservice.h"
#include "backuptestdb.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <unistd.h>

using kvtest::BackupDb;
using kvtest::TestDb;

namespace {

// The fixed offset of two hours keeps the date free of the machine's time zone. The names expected
// below follow from it: 098 counts the days since 1 January (31 + 29 + 31 + 7), and 200848 is
// 2008, 4, 8 without leading zeros.
QDateTime april8() {
    return QDateTime(QDate(2008, 4, 8), QTime(2, 30), QTimeZone(7200));
}

// Hidden files are listed too, so a temporary file left behind under a dot name would make the
// comparisons fail.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QString readText(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Restores a dump into a new, empty database with the mariadb client.
bool restore(const QString& dump, const QString& database, QString* output) {
    if (!TestDb::get().runScript(
            QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1`;").arg(database), output,
            QStringLiteral("mysql")))
        return false;
    QProcess p;
    p.setProgram(QStringLiteral("mariadb"));
    // The client accepts --no-defaults only as its first argument; it keeps option files on the
    // machine from changing the result. The character set matches the accented rows.
    p.setArguments({QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + TestDb::get().socket(),
                    QStringLiteral("--user=root"), QStringLiteral("--default-character-set=utf8mb4"),
                    database});
    p.setStandardInputFile(dump);
    // Error messages of the client land in the output, so a failed restore explains itself in the
    // test report.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    p.waitForFinished(120000);
    *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

TEST(DatabaseDump, RestoresIntoAnEmptyDatabaseWithTheSameRows) {
    QTemporaryDir dir;
    // A recorder in front of the real dump tool: it notes the arguments and the option file's mode.
    const QString record = dir.filePath("args.txt");
    // The script writes its arguments one per line, adds the access mode of the option file named
    // in the first one, and then turns into the real tool with the same arguments. The mode has to
    // be read here, while the dump runs, because the option file is gone afterwards.
    const QString wrapper = dir.filePath("dump-wrapper");
    {
        QFile f(wrapper);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + record.toUtf8() +
                "'\nstat -c %a \"${1#--defaults-extra-file=}\" >> '" + record.toUtf8() +
                "'\nexec mariadb-dump \"$@\"\n");
        // Linux refuses to execute a file that is still open for writing, so it is closed before
        // the backup starts it.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QDir(dir.path()).mkdir("backup");
    const QString folder = dir.filePath("backup");
    QStringList log;
    const QString dump = morvault::RunDatabaseBackup(
        BackupDb::get().settings(), folder, april8(), [&](const QString& l) { log << l; }, wrapper);
    ASSERT_EQ(dump, QDir(folder).filePath("098_backup_200848.sql")) << log.join('\n').toStdString();
    EXPECT_EQ(filesIn(folder), QStringList({"098_backup_200848.sql"}));

    // The password went in a file that only the service could read, named first; never as an argument.
    const QStringList args = readText(record).split('\n', Qt::SkipEmptyParts);
    // At least the option file, one more argument and the mode; the lines below read the first and
    // the last entry.
    ASSERT_GE(args.size(), 3);
    EXPECT_TRUE(args[0].startsWith("--defaults-extra-file=")) << args[0].toStdString();
    EXPECT_EQ(args.last(), "600");
    EXPECT_FALSE(readText(record).contains(BackupDb::password()));
    EXPECT_FALSE(QFile::exists(args[0].mid(QStringLiteral("--defaults-extra-file=").size())));

    const QString copy = BackupDb::get().name() + QStringLiteral("_restored");
    QString out;
    ASSERT_TRUE(restore(dump, copy, &out)) << out.toStdString();
    const QString original = BackupDb::get().contents(BackupDb::get().name());
    // Two empty outputs would also be equal, so known rows are looked for before the two texts are
    // compared.
    EXPECT_TRUE(original.contains(QStringLiteral("Árvíztűrő Tükörfúrógép")));
    EXPECT_TRUE(original.contains(QStringLiteral("Szauna")));
    EXPECT_EQ(BackupDb::get().contents(copy), original);
    // The clean-up at the end of the binary does not know this copy, so it is dropped here.
    TestDb::get().runScript(QStringLiteral("DROP DATABASE `%1`;").arg(copy), nullptr,
                            QStringLiteral("mysql"));
}

TEST(DatabaseDump, AFailedDumpLeavesNoBackupFileAndIsLogged) {
    const QString user = QStringLiteral("kvbkbad_%1").arg(getpid());
    BackupDb::createAccount(user, QStringLiteral("right one"), BackupDb::get().name());

    QTemporaryDir dir;
    QFile old(dir.filePath("091_backup_200841.sql")); // seven days old: a failed day must not prune it
    old.open(QIODevice::WriteOnly);
    old.close();
    morvault::BackupSettings settings = BackupDb::get().settings();
    settings.dumpUser = user;
    settings.dumpPass = QStringLiteral("wrong one");
    QStringList log;
    // The watch gets its time from a lambda that refers to this variable, so changing now moves
    // its clock. It starts at 02:30, the default time of settings(), which makes the backup due at
    // the first tick.
    QDateTime now = april8();
    morvault::BackupWatch watch(
        settings, dir.path(), [&](const QString& l) { log << l; }, [&] { return now; });
    EXPECT_FALSE(watch.tick());
    EXPECT_EQ(filesIn(dir.path()), QStringList({"091_backup_200841.sql"}));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("098_backup_200848.sql")) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains("Access denied")) << log[0].toStdString();
    EXPECT_FALSE(log[0].contains("wrong one"));
    // One attempt a day: the next look the same day does not hammer the server.
    now = now.addSecs(5);
    EXPECT_FALSE(watch.tick());
    // A second attempt would have failed and added another line.
    EXPECT_EQ(log.size(), 1);

    // If an ASSERT above ends the test early, the account is still dropped by the clean-up, which
    // has its name from createAccount and uses IF EXISTS.
    TestDb::get().runScript(QStringLiteral("DROP USER %1@'localhost';").arg(BackupDb::sqlText(user)), nullptr,
                            QStringLiteral("mysql"));
}

TEST(DatabaseDump, BadSettingsMakeNoDumpAndRunNothingElse) {
    QTemporaryDir dir;
    const QString pwned = dir.filePath("pwned");
    struct Case {
        const char* what;
        morvault::BackupSettings settings;
        QString folder;
        const char* logged;
    };
    // The other three are copied from noUser while it is still complete; its user is cleared only
    // afterwards.
    morvault::BackupSettings noUser = BackupDb::get().settings(), otherDb = noUser, shell = noUser,
                             dashes = noUser;
    noUser.dumpUser.clear();
    otherDb.db = TestDb::get().entry(); // a database the dump account may not read
    // If a shell ever saw this entry, touch would create the file pwned in the test folder, and
    // the listing in the loop would show it.
    shell.db = TestDb::get().socket() + QStringLiteral(":x`touch %1`$(touch %1);touch %1").arg(pwned);
    // Has to reach the tool as the name of a database that does not exist, and not as an option
    // that widens the dump.
    dashes.db = TestDb::get().socket() + QStringLiteral(":--all-databases");
    const Case cases[] = {
        {"no dump account", noUser, dir.path(), "DUMPUSER"},
        {"no backup folder", BackupDb::get().settings(), dir.filePath("missing"), "does not exist"},
        {"a database the account may not read", otherDb, dir.path(), "denied"},
        {"shell text in the entry", shell, dir.path(), "mariadb-dump ended with code"},
        {"an option as the database name", dashes, dir.path(), "mariadb-dump ended with code"},
    };
    for (const Case& c : cases) {
        QStringList log;
        EXPECT_TRUE(
            morvault::RunDatabaseBackup(c.settings, c.folder, april8(), [&](const QString& l) { log << l; })
                .isEmpty())
            << c.what;
        EXPECT_TRUE(filesIn(dir.path()).isEmpty()) << c.what;
        EXPECT_FALSE(QFile::exists(dir.filePath("missing"))) << c.what;
        ASSERT_EQ(log.size(), 1) << c.what;
        EXPECT_TRUE(log[0].contains(c.logged)) << c.what << ": " << log[0].toStdString();
    }
}
