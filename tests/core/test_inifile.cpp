/*
 * Checks reading and writing of ini files against real files in a temporary folder. A test lays
 * down exact bytes, calls the free functions or the IniFile class, then compares the value read or
 * the whole file byte for byte, so a change to an untouched line shows up too. Later steps often
 * work on what an earlier write left behind, so their order matters. The last two tests widen the
 * view: one makes writes fail and also covers whole-file writing and Protect, the other compares
 * IniFile with morvault::CIniFile.
 */
#include "cinifile.h"
#include "filesizelimit.h"
#include "inifile.h"
#include "myutil.h"
#include "protect.h"
#include "wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The name is fixed, so a second call in the same folder replaces the earlier content; WriteOnly
// truncates it first.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes) {
    QString path = dir.filePath(QStringLiteral("ws.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // The bytes are flushed when f is destroyed on return, so the caller can open the path at
    // once.
    return path;
}
// Opened without the Text flag, so CR LF reaches the comparison unchanged. A file that cannot be
// opened gives an empty array.
QByteArray readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
} // namespace

TEST(IniFile, ReadsOddFilesTheWayWindowsDoes) {
    QTemporaryDir dir;
    const QByteArray bytes = "; a comment line\r\n"
                             "[Settings]\r\n"
                             "KLUB=3\r\n"
                             "  lng  =  HU;EN  \r\n"
                             "klub=99\r\n" // a duplicate key: the first wins
                             "TITLE=\"quoted value\"\r\n"
                             "noequals\r\n"
                             "EMPTY=\r\n"
                             "[ settings ]\r\n" // a duplicate section: the first wins
                             "KLUB=77\r\n"
                             "[Mail]\r\n"
                             "SMTP=mail.example\r\n";
    // KLUB must give 3, not 99 from the later klub line nor 77 from the later section. The blanks
    // around lng and its value, and the quotes around TITLE, are not part of what is read.
    const QString path = writeFile(dir, bytes);
    struct Case {
        const char *section, *key, *expected;
    } cases[] = {
        {"Settings", "KLUB", "3"},
        {"SETTINGS", "klub", "3"},
        {"Settings", "LNG", "HU;EN"},
        {"Settings", "TITLE", "quoted value"},
        {"Settings", "EMPTY", ""},
        {"Settings", "noequals", ""},
        {"Mail", "SMTP", "mail.example"},
        {"Missing", "KLUB", ""},
        {"Mail", "KLUB", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IniReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), path),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    // A missing file reads like a missing key. QString's comparison treats null and empty as
    // equal, so this does not tell the two apart.
    EXPECT_EQ(IniReadString(QStringLiteral("Settings"), QStringLiteral("KLUB"),
                            dir.filePath(QStringLiteral("none"))),
              QString());
}

TEST(IniFile, ReadsCodePage1250AndKeepsItWhenWriting) {
    QTemporaryDir dir;
    // "Klubház Ő" in windows-1250: á = 0xE1, Ő = 0xD5.
    const QByteArray bytes = "[Settings]\r\nKLUBS=Klubh\xE1z \xD5\r\nRAKTAR=1\r\n";
    const QString path = writeFile(dir, bytes);
    EXPECT_EQ(IniReadString(QStringLiteral("Settings"), QStringLiteral("KLUBS"), path),
              QStringLiteral("Klubház Ő"));
    ASSERT_TRUE(
        IniWriteString(QStringLiteral("Settings"), QStringLiteral("RAKTAR"), path, QStringLiteral("Űr")));
    // Ű is stored as the single byte 0xDB, where UTF-8 would need two, and the KLUBS bytes stay as
    // they were. A hex escape runs on through hex digits: the r after \xDB ends it, but a letter
    // from a to f would be swallowed.
    EXPECT_EQ(readFile(path), QByteArray("[Settings]\r\nKLUBS=Klubh\xE1z \xD5\r\nRAKTAR=\xDBr\r\n"));
}

TEST(IniFile, WritingOneKeyChangesOnlyThatKey) {
    QTemporaryDir dir;
    const QByteArray bytes = "# first\n[Settings]\nKLUB = 3 ; note\nLNG=HU\n\n[Mail]\nSMTP=x\n";
    const QString path = writeFile(dir, bytes);

    ASSERT_TRUE(
        IniWriteString(QStringLiteral("settings"), QStringLiteral("lng"), path, QStringLiteral("EN")));
    // The lookup ignores case, yet the key keeps the spelling LNG already in the file, and the
    // spaces and note on the KLUB line survive.
    EXPECT_EQ(readFile(path), QByteArray("# first\n[Settings]\nKLUB = 3 ; note\nLNG=EN\n\n[Mail]\nSMTP=x\n"));

    // A new key goes to the end of its section, before the blank line that separates sections.
    ASSERT_TRUE(
        IniWriteString(QStringLiteral("Settings"), QStringLiteral("RAKTAR"), path, QStringLiteral("2")));
    EXPECT_EQ(readFile(path),
              QByteArray("# first\n[Settings]\nKLUB = 3 ; note\nLNG=EN\nRAKTAR=2\n\n[Mail]\nSMTP=x\n"));

    // A new section goes to the end of the file.
    ASSERT_TRUE(
        IniWriteString(QStringLiteral("BACKUP"), QStringLiteral("TIME"), path, QStringLiteral("01:00")));
    EXPECT_EQ(readFile(path),
              QByteArray("# first\n[Settings]\nKLUB = 3 ; note\nLNG=EN\nRAKTAR=2\n\n[Mail]\nSMTP=x\n\n"
                         "[BACKUP]\nTIME=01:00\n"));

    // A value cannot break the file into two lines.
    ASSERT_TRUE(
        IniWriteString(QStringLiteral("Mail"), QStringLiteral("SMTP"), path, QStringLiteral("a\nKLUB=9")));
    // A semicolon after a value does not start a comment: the note is read as part of it.
    EXPECT_EQ(IniReadString(QStringLiteral("Settings"), QStringLiteral("KLUB"), path),
              QStringLiteral("3 ; note"));
    // The line break was turned into a space, so KLUB=9 stays inside the SMTP value.
    EXPECT_EQ(IniReadString(QStringLiteral("Mail"), QStringLiteral("SMTP"), path),
              QStringLiteral("a KLUB=9"));
}

TEST(IniFile, CreatesAMissingFileWithWindowsLineEnds) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.ini"));
    ASSERT_TRUE(
        IniWriteString(QStringLiteral("Settings"), QStringLiteral("KLUB"), path, QStringLiteral("1")));
    EXPECT_EQ(readFile(path), QByteArray("[Settings]\r\nKLUB=1\r\n"));
    // A file without a final line end keeps that; values are cut to 4095 characters on reading.
    const QString p2 = writeFile(dir, "[S]\r\nK=" + QByteArray(5000, 'v'));
    EXPECT_EQ(IniReadString(QStringLiteral("S"), QStringLiteral("K"), p2).size(), 4095);
    ASSERT_TRUE(IniWriteString(QStringLiteral("S"), QStringLiteral("K"), p2, QStringLiteral("w")));
    // The write replaces all 5000 characters, not just the 4095 that a read returns.
    EXPECT_EQ(readFile(p2), QByteArray("[S]\r\nK=w"));
}

TEST(IniFile, KeepsAByteOrderMarkAndEveryLinesOwnEnd) {
    QTemporaryDir dir;
    const QByteArray bom("\xEF\xBB\xBF");
    const QString path = writeFile(dir, bom + "[BACKUP]\r\nTIME=02:30\nDUMPPASS=x\r\n[Settings]\nKLUB=1");
    // The mark stands directly before the bracket, so it must not hide the section that follows.
    EXPECT_EQ(IniReadString(QStringLiteral("BACKUP"), QStringLiteral("TIME"), path), QStringLiteral("02:30"));
    ASSERT_TRUE(
        IniWriteString(QStringLiteral("BACKUP"), QStringLiteral("TIME"), path, QStringLiteral("03:00")));
    EXPECT_EQ(readFile(path), bom + "[BACKUP]\r\nTIME=03:00\nDUMPPASS=x\r\n[Settings]\nKLUB=1");
    // A new key takes the file's most frequent end; the last line, which had none, gets one.
    ASSERT_TRUE(
        IniWriteString(QStringLiteral("Settings"), QStringLiteral("LNG"), path, QStringLiteral("HU")));
    // The ends are tied here, two CR LF against two LF, and CR LF is what the new line and the
    // former last line get.
    EXPECT_EQ(readFile(path), bom + "[BACKUP]\r\nTIME=03:00\nDUMPPASS=x\r\n[Settings]\nKLUB=1\r\nLNG=HU\r\n");
}

TEST(IniFile, AWriterThatCannotReadTheFileOrWriteItWholeKeepsIt) {
    QTemporaryDir dir;
    // A path it cannot read (a folder, unreadable even for the root account the tests may run as).
    const QString folder = dir.filePath(QStringLiteral("unreadable.ini"));
    // The subfolder gives the later check something to find, showing that the failed write left
    // the folder in place.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    QString error;
    EXPECT_FALSE(
        IniFile::writeKey(folder, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/inside")).isDir());

    // A full disk: the writers report it and the old content stays, byte for byte.
    const QByteArray before = "[Settings]\r\nKLUB=1\r\n";
    const QString path = writeFile(dir, before);
    const QString keyPath = dir.filePath(QStringLiteral("machine.key"));
    const QString big(200, QLatin1Char('x'));
    QString stored;
    {
        // The limit lasts as long as this object, so the closing brace must come before the writes
        // that are expected to work again.
        kvtest::FileSizeLimit full(8);
        EXPECT_FALSE(
            IniFile::writeKey(path, QStringLiteral("Settings"), QStringLiteral("KLUBS"), big, &error));
        EXPECT_FALSE(IniWriteString(QStringLiteral("Settings"), QStringLiteral("KLUBS"), path, big));
        EXPECT_FALSE(WriteFileWhole(path, big.toUtf8(), &error));
        EXPECT_FALSE(Protect::protect(QStringLiteral("secret"), &stored, &error, keyPath));
    }
    // The calls share one error string, so this sees the text left by the last call that set it.
    EXPECT_TRUE(error.contains(QLatin1String("cannot be written"))) << error.toStdString();
    EXPECT_EQ(readFile(path), before);
    EXPECT_FALSE(QFileInfo::exists(keyPath));                                    // no machine key cut short
    // The one file is ws.ini. Folders are not counted, while Hidden makes a leftover with a dot
    // name count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no leftovers

    // With room again both work.
    EXPECT_TRUE(IniFile::writeKey(path, QStringLiteral("Settings"), QStringLiteral("KLUBS"), big, &error));
    EXPECT_EQ(IniReadString(QStringLiteral("Settings"), QStringLiteral("KLUBS"), path), big);
    // Both Protect calls need the same keyPath, which also keeps the key file inside the temporary
    // folder.
    ASSERT_TRUE(Protect::protect(QStringLiteral("secret"), &stored, &error, keyPath)) << error.toStdString();
    QString plain;
    EXPECT_TRUE(Protect::unprotect(stored, &plain, keyPath));
    EXPECT_EQ(plain, QStringLiteral("secret"));
}

// Two separate readers must find the same value in the same odd file. A key missing from the first
// section of a name is sought in the next one of that name, so the third case gives 04:00.
TEST(IniFile, TheDesksAndTheServicesReadersAgree) {
    QTemporaryDir dir;
    const struct {
        const char* what;
        QByteArray text;
        const char* time; // TIME of [BACKUP] as both read it
    } cases[] = {
        {"a plain section", "[BACKUP]\r\nTIME=02:30\r\n", "02:30"},
        {"a byte order mark before the section", "\xEF\xBB\xBF[BACKUP]\r\nTIME=02:30\r\n", "02:30"},
        {"the key only in a second section of the name",
         "[BACKUP]\r\nX=1\r\n[STAT]\r\nTIME=9\r\n[BACKUP]\r\nTIME=04:00\r\n", "04:00"},
        {"the key in both sections: the first", "[BACKUP]\r\nTIME=01:00\r\n[BACKUP]\r\nTIME=04:00\r\n",
         "01:00"},
        {"a section line without its bracket", "[Settings]\r\nTIME=7\r\n[BACKUP\r\nTIME=05:00\r\n", "05:00"},
        {"a commented-out section", "[BACKUP]\r\nTIME=01:00\r\n#[BACKUP]\r\n", "01:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = writeFile(dir, c.text);
        const QString desk = IniFile(path).value(QStringLiteral("BACKUP"), QStringLiteral("TIME"));
        // ValueOf takes the key before the section, the reverse of IniFile::value.
        const QString service =
            morvault::CIniFile().ValueOf(QStringLiteral("TIME"), QStringLiteral("BACKUP"), path);
        // The desk's value is held against a fixed text first, so two readers that are wrong in
        // the same way still fail.
        EXPECT_EQ(desk, QString::fromLatin1(c.time));
        EXPECT_EQ(service, desk);
        // What the desk writes is what the service reads next.
        ASSERT_TRUE(IniFile::writeKey(path, QStringLiteral("BACKUP"), QStringLiteral("TIME"),
                                      QStringLiteral("06:15")));
        // With TIME in both sections the write has to change the first: altering 04:00 instead
        // would leave 01:00 to be read here.
        EXPECT_EQ(morvault::CIniFile().ValueOf(QStringLiteral("TIME"), QStringLiteral("BACKUP"), path),
                  QStringLiteral("06:15"));
    }
}
