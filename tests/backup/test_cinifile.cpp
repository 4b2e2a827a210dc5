/*
 * Checks how the service reads its ini file, from single lines up to finished backup settings. The
 * first tests feed small texts to CIniFile and compare the values and records it returns. The
 * later ones check what LoadBackupSettings makes of a whole file, with its protected password, and
 * how the on/off switch, the time and the database entry are judged. Files are written as raw
 * bytes to temporary folders, since line ends and encoding are part of what is tested.
 */
#include "backupservice.h"
#include "cinifile.h"
#include "protect.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using morvault::CIniFile;

namespace {

// Writing again under the same name replaces the earlier content. The file is closed when f goes
// out of scope, so the bytes are on disk before the caller reads the returned path.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes, const QString& name = "ws.ini") {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// The text is kept as bytes, because one case holds code page 1250 letters that are not valid
// UTF-8. The field what is printed when a case fails.
struct IniCase {
    const char* what;
    QByteArray text;
    const char* section;
    const char* key;
    QString expected;
};

} // namespace

TEST(ServiceIniReader, FindsKeysByTheReadersRules) {
    // A key that is not found gives an empty value, which is what the cases with an empty last
    // column expect. Blanks are cut at the ends of a line but kept around the equals sign: "TIME =
    // 02:30" has the key "TIME " with a blank, so a search for TIME misses it, while "TIME= 02:30"
    // gives " 02:30". The last two cases hold the same word in two encodings and must give the
    // same text.
    const IniCase cases[] = {
        {"plain key", "[BACKUP]\nTIME=02:30\n", "BACKUP", "TIME", "02:30"},
        {"section compared with case", "[BACKUP]\nTIME=02:30\n", "backup", "TIME", ""},
        {"key compared with case", "[BACKUP]\nTIME=02:30\n", "BACKUP", "time", ""},
        {"blank before = belongs to the key", "[BACKUP]\nTIME = 02:30\n", "BACKUP", "TIME", ""},
        {"blank after = belongs to the value", "[BACKUP]\nTIME= 02:30\n", "BACKUP", "TIME", " 02:30"},
        {"commented-out key is skipped", "[BACKUP]\n#TIME=01:00\nTIME=02:30\n", "BACKUP", "TIME", "02:30"},
        {"commented-out key alone gives nothing", "[BACKUP]\n; TIME=01:00\n", "BACKUP", "TIME", ""},
        {"commented-out section opens none", "[BACKUP]\n#[OLD]\nTIME=02:30\n", "BACKUP", "TIME", "02:30"},
        {"pure comments are skipped", "; made by hand\n[BACKUP]\n# the time\nTIME=02:30\n", "BACKUP", "TIME",
         "02:30"},
        {"first of two keys wins", "[BACKUP]\nTIME=01:00\nTIME=02:30\n", "BACKUP", "TIME", "01:00"},
        {"key of another section", "[Settings]\nTIME=01:00\n[BACKUP]\nTIME=02:30\n", "BACKUP", "TIME",
         "02:30"},
        {"key before any section", "TIME=02:30\n[BACKUP]\n", "", "TIME", "02:30"},
        {"last line without a line break", "[Settings]\nDB=host:data", "Settings", "DB", "host:data"},
        {"bracket and = inside a value", "[BACKUP]\nDUMPPASS=a[b]=c\n", "BACKUP", "DUMPPASS", "a[b]=c"},
        {"CR LF line ends", "[BACKUP]\r\nTIME=02:30\r\n", "BACKUP", "TIME", "02:30"},
        {"lines are trimmed", "  [BACKUP]  \n\t TIME=02:30 \t\r\n", "BACKUP", "TIME", "02:30"},
        {"section line without ]", "[BACKUP\nTIME=02:30\n", "BACKUP", "TIME", "02:30"},
        {"text after ] is dropped", "[BACKUP] old\nTIME=02:30\n", "BACKUP", "TIME", "02:30"},
        {"code page 1250 file", "[Settings]\nKLUB=\xC1rv\xEDzt\xFBr\xF5\n", "Settings", "KLUB",
         QStringLiteral("Árvíztűrő")},
        {"UTF-8 file", "[Settings]\nKLUB=\xC3\x81rv\xC3\xADzt\xC5\xB1r\xC5\x91\n", "Settings", "KLUB",
         QStringLiteral("Árvíztűrő")},
    };
    // The cases share one folder and one file name, so the same path holds new bytes each round; a
    // value remembered by path would make the next case fail.
    QTemporaryDir dir;
    const CIniFile ini;
    for (const IniCase& c : cases) {
        const QString path = writeFile(dir, c.text);
        // ValueOf takes the key before the section, the other way round from the table.
        EXPECT_EQ(ini.ValueOf(c.key, c.section, path), c.expected) << c.what;
    }
}

TEST(ServiceIniReader, KeepsCommentsAndMarksInItsRecords) {
    // A section line makes a record of its own, with an empty key. Pure comment lines are stored
    // with the record that follows them, while "#TIME=01:00" becomes a record whose mark is "#"; a
    // live key has a blank as its mark. The five lines thus give three records: the section, the
    // old time and the live time.
    const CIniFile ini;
    QList<CIniFile::Record> records;
    ini.ParseText("; top\n[BACKUP]\n# old time\n#TIME=01:00\nTIME=02:30\n", records);
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].comments, "; top\n");
    EXPECT_EQ(records[0].section, "BACKUP");
    EXPECT_TRUE(records[0].key.isEmpty());
    EXPECT_EQ(records[1].comments, "# old time\n");
    EXPECT_EQ(records[1].commentMark, u'#');
    EXPECT_EQ(records[1].value, "01:00");
    EXPECT_EQ(records[2].commentMark, u' ');
    EXPECT_EQ(records[2].value, "02:30");
}

TEST(ServiceIniReader, MissingFileGivesEmptyValuesAndLeavesTheList) {
    const CIniFile ini;
    // The list starts with one record so that the test can tell a list left alone from one that
    // was cleared.
    QList<CIniFile::Record> records{CIniFile::Record{}};
    EXPECT_FALSE(ini.ParseFile("/nonexistent/ws.ini", records));
    EXPECT_EQ(records.size(), 1);
    EXPECT_EQ(ini.ValueOf("TIME", "BACKUP", "/nonexistent/ws.ini"), "");
    EXPECT_FALSE(ini.FindEntry("TIME", "BACKUP", "/nonexistent/ws.ini"));
    // Blanks inside the text stay; a text of nothing but blanks and line breaks comes out empty.
    EXPECT_EQ(CIniFile::TrimSpaces(" \t\r\n x y \r\n"), "x y");
    EXPECT_EQ(CIniFile::TrimSpaces(" \t\r\n"), "");
}

TEST(ServiceSettings, ReadsTheFiveKeysAndOpensTheProtectedPassword) {
    QTemporaryDir dir;
    const QString key = dir.filePath("machine.key");
    QString stored;
    ASSERT_TRUE(Protect::protect("s3cr\"t#1", &stored, nullptr, key));
    // DB1 must not be mistaken for DB, and the commented-out TIME stands before the live one, so a
    // reader that ignored the mark would return 01:00.
    const QString path = writeFile(
        dir,
        "[Settings]\r\nDB=db1:3307:kelvorat\r\nDB1=other:x\r\n[BACKUP]\r\nAUTOBACKUP=igen\r\n#TIME=01:00\r\n"
        "TIME=02:30\r\nDUMPUSER=dumper\r\nDUMPPASS=" +
            stored.toLatin1() + "\r\n");
    QStringList log;
    const auto s = morvault::LoadBackupSettings(path, key, [&](const QString& l) { log << l; });
    EXPECT_EQ(s.time, "02:30");
    EXPECT_TRUE(s.enabled());
    EXPECT_EQ(s.db, "db1:3307:kelvorat");
    EXPECT_EQ(s.dumpUser, "dumper");
    EXPECT_EQ(s.dumpPass, "s3cr\"t#1");
    EXPECT_TRUE(log.isEmpty());

    // A clear password of an older file is taken as it stands; so is a protected value that does not
    // open with this machine's key, with a line in the log that does not show it.
    QString foreign;
    // Protected with a second key file, so the value has the right form but cannot be opened with
    // the key used below.
    ASSERT_TRUE(Protect::protect("elsewhere", &foreign, nullptr, dir.filePath("other.key")));
    const QString clearPath = writeFile(dir, "[BACKUP]\nDUMPPASS=old clear\n", "clear.ini");
    EXPECT_EQ(morvault::LoadBackupSettings(clearPath, key).dumpPass, "old clear");
    const QString foreignPath =
        writeFile(dir, "[BACKUP]\nDUMPPASS=" + foreign.toLatin1() + "\n", "foreign.ini");
    EXPECT_EQ(morvault::LoadBackupSettings(foreignPath, key, [&](const QString& l) { log << l; }).dumpPass,
              foreign);
    // The log was still empty after the first load, so this one line comes from the foreign
    // password. ASSERT stops the test here if there is none, before log[0] is read.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("DUMPPASS"));
    EXPECT_FALSE(log[0].contains(foreign));
}

TEST(ServiceSettings, BackupIsOnOnlyForExactIgenAndAnExactTime) {
    // The switch and the time are judged apart: "igen" with "2:30" is enabled but has no valid
    // time. A time needs two digits, a colon and two digits within 00:00 to 23:59, with no blank
    // after it.
    struct Case {
        QString autoBackup, time;
        bool enabled, timeOk;
    } cases[] = {
        {"igen", "02:30", true, true},   {"Igen", "02:30", false, true}, {"igen ", "02:30", false, true},
        {"IGEN", "02:30", false, true},  {"", "02:30", false, true},     {"igen", "2:30", true, false},
        {"igen", "02:30 ", true, false}, {"igen", "", true, false},      {"igen", "24:00", true, false},
        {"igen", "02:60", true, false},  {"igen", "0230", true, false},  {"igen", "23:59", true, true},
    };
    for (const Case& c : cases) {
        morvault::BackupSettings s;
        s.autoBackup = c.autoBackup;
        s.time = c.time;
        QTime at;
        EXPECT_EQ(s.enabled(), c.enabled) << c.autoBackup.toStdString();
        EXPECT_EQ(s.backupTime(&at), c.timeOk) << c.time.toStdString();
    }
}

TEST(ServiceSettings, SplitsTheDatabaseEntry) {
    // The part after the last colon is the database. "[::1]:3307:kelvorat" gives host ::1 without
    // its brackets, port 3307 and database kelvorat. An entry that starts with a slash is a socket
    // path and leaves the host empty; port 0 means that none was named.
    struct Case {
        QString entry, host;
        int port;
        QString socket, database;
    } cases[] = {
        {"db1:kelvorat", "db1", 0, "", "kelvorat"},
        {"db1:3307:kelvorat", "db1", 3307, "", "kelvorat"},
        {"[::1]:3307:kelvorat", "::1", 3307, "", "kelvorat"},
        {"/run/mysqld/mysqld.sock:kelvorat", "", 0, "/run/mysqld/mysqld.sock", "kelvorat"},
        {"localhost", "localhost", 0, "", "localhost"}, // no colon: host and database alike
        {"db1:", "db1", 0, "", ""},
    };
    for (const Case& c : cases) {
        const auto t = morvault::ParseDbEntry(c.entry);
        EXPECT_EQ(t.host, c.host) << c.entry.toStdString();
        EXPECT_EQ(t.port, c.port) << c.entry.toStdString();
        EXPECT_EQ(t.socket, c.socket) << c.entry.toStdString();
        EXPECT_EQ(t.database, c.database) << c.entry.toStdString();
    }
}
