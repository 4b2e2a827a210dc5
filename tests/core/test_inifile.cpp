#include "inifile.h"
#include "myutil.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes) {
    QString path = dir.filePath(QStringLiteral("ws.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}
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
    EXPECT_EQ(readFile(path), QByteArray("[Settings]\r\nKLUBS=Klubh\xE1z \xD5\r\nRAKTAR=\xDBr\r\n"));
}

TEST(IniFile, WritingOneKeyChangesOnlyThatKey) {
    QTemporaryDir dir;
    const QByteArray bytes = "# first\n[Settings]\nKLUB = 3 ; note\nLNG=HU\n\n[Mail]\nSMTP=x\n";
    const QString path = writeFile(dir, bytes);

    ASSERT_TRUE(
        IniWriteString(QStringLiteral("settings"), QStringLiteral("lng"), path, QStringLiteral("EN")));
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
    EXPECT_EQ(IniReadString(QStringLiteral("Settings"), QStringLiteral("KLUB"), path),
              QStringLiteral("3 ; note"));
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
    EXPECT_EQ(readFile(p2), QByteArray("[S]\r\nK=w"));
}
