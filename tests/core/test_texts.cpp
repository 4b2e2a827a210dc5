/*
 * Checks small helpers for texts, versions, dates, printer records, processes and files, mostly
 * against fixed expected values. Tables of cases print their input on failure, so a broken case
 * can be found by its text. The tests do not build on each other, but the one that fixes the
 * global clock has to release it again. The process tests start real programs such as sh, pwd and
 * sleep, so they need a Unix-like system, and the file tests work in temporary folders that vanish
 * at the end of their scope.
 */
#include "clock.h"
#include "myutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Texts, NextTokenSplitsAtTheFirstSeparator) {
    QString text = QStringLiteral("a;b"), token = QStringLiteral("old");
    // Both arguments change: the token is cut off the front and the text keeps the rest. A last
    // part without a separator still counts as a token.
    EXPECT_TRUE(NextToken(text, token, QLatin1Char(';')));
    EXPECT_EQ(token, QStringLiteral("a"));
    EXPECT_EQ(text, QStringLiteral("b"));
    EXPECT_TRUE(NextToken(text, token, QLatin1Char(';')));
    EXPECT_EQ(token, QStringLiteral("b"));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(NextToken(text, token, QLatin1Char(';')));
    EXPECT_EQ(token, QStringLiteral("b")); // left as it was
    // An empty token can be a real one, so a loop must stop on the return value and not on an
    // empty token.
    text = QStringLiteral(";x");
    EXPECT_TRUE(NextToken(text, token, QLatin1Char(';')));
    EXPECT_TRUE(token.isEmpty());
    EXPECT_EQ(text, QStringLiteral("x"));
}

TEST(Texts, ReplaceAllSearchesFromTheStartAgainAndAlwaysEnds) {
    // "aaa" becomes "aa" and then, searched again from the start, "a"; a single pass would stop at
    // "aa". In the same way "abb" becomes "ab" and then "a". An empty searched text changes
    // nothing, as it would match everywhere.
    struct Case {
        const char *text, *searched, *replacement, *expected;
    } cases[] = {
        {"aaa", "aa", "a", "a"},    {"abb", "ab", "a", "a"}, {"x.y.z", ".", "", "xyz"},
        {"abc", "b", "bb", "abbc"}, // the replacement holds the searched text: replaced once
        {"abc", "", "x", "abc"},    {"", "a", "b", ""},
    };
    for (const Case& c : cases) {
        QString t = QString::fromUtf8(c.text);
        ReplaceAll(t, QString::fromUtf8(c.searched), QString::fromUtf8(c.replacement));
        EXPECT_EQ(t, QString::fromUtf8(c.expected)) << c.text << " " << c.searched;
    }
}

TEST(Texts, CleaningFoldingAndQuoting) {
    EXPECT_EQ(CleanNumberText(QStringLiteral("06-1/234 5.6")), QStringLiteral("06123456"));
    EXPECT_EQ(CleanNumberText(QStringLiteral("null")), QString());
    // A lower-case "null" anywhere empties the whole result, while upper-case letters are kept as
    // ordinary text.
    EXPECT_EQ(CleanNumberText(QStringLiteral("xnullx")), QString());
    EXPECT_EQ(CleanNumberText(QStringLiteral("NULL")), QStringLiteral("NULL"));
    EXPECT_EQ(StripDateSeparators(QStringLiteral("2026. 12. 17, 10:11")), QStringLiteral("202612171011"));
    EXPECT_EQ(FoldAccents(QStringLiteral("ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP")),
              QStringLiteral("arvizturo tukorfurogep"));
    EXPECT_EQ(CapitalizeFirst(QStringLiteral("őzike")), QStringLiteral("Őzike"));
    EXPECT_EQ(CapitalizeFirst(QString()), QString());
    // Each quote is doubled, also those already in pairs: one becomes two and two become four.
    // Escaping the same text twice therefore changes it.
    EXPECT_EQ(EscapeQuotesStr(QStringLiteral("O'Brien''s")), QStringLiteral("O''Brien''''s"));
    QString out;
    EscapeBackslashes(QStringLiteral("a\\b"), out);
    EXPECT_EQ(out, QStringLiteral("a\\\\b"));
    // The first byte is a length: 5 takes "TEdit" and ignores the bytes behind it.
    EXPECT_EQ(AssignStr(QByteArray("\x05TEditXYZ", 9)), QStringLiteral("TEdit"));
}

TEST(Texts, VersionIsCutBeforeTheFirstDotZero) {
    EXPECT_EQ(CutVersion(QStringLiteral("3.14.0.0")), QStringLiteral("3.14"));
    EXPECT_EQ(CutVersion(QStringLiteral("2.0.5.1")), QStringLiteral("2"));
    EXPECT_EQ(CutVersion(QStringLiteral("1.10.0.3")), QStringLiteral("1.10"));
    EXPECT_EQ(CutVersion(QStringLiteral("1.05.2.1")), QStringLiteral("1"));
    EXPECT_EQ(CutVersion(QStringLiteral("2.1.1.1")), QString());
    EXPECT_FALSE(GetFileVersionStr().isEmpty());
}

TEST(Dates, ParsingAndFormatting) {
    // Empty input has defaults: the first day of 1900 for a date and one minute past midnight for
    // a time. Impossible input differs too, giving an invalid date but a valid midnight.
    EXPECT_EQ(ParseDateStr(QString()), QDate(1900, 1, 1));
    EXPECT_EQ(ParseDateStr(QStringLiteral("2008.02.29")), QDate(2008, 2, 29));
    EXPECT_FALSE(ParseDateStr(QStringLiteral("2008.02.30")).isValid());
    EXPECT_FALSE(ParseDateStr(QStringLiteral("2009xx01")).isValid()); // month "xx" counts 0
    EXPECT_EQ(ParseTimeStr(QString()), QTime(0, 1, 0));
    EXPECT_EQ(ParseTimeStr(QStringLiteral("23:59:58")), QTime(23, 59, 58));
    EXPECT_EQ(ParseTimeStr(QStringLiteral("2560")), QTime(0, 0)); // impossible: midnight
    EXPECT_EQ(DateToYMD(QDate(2026, 1, 5)), QStringLiteral("20260105"));
    EXPECT_EQ(TimeToHMS(QTime(7, 8, 9)), QStringLiteral("070809"));

    // Missing parts count as 1, and parts that are too large are pulled back: day 31 in February
    // becomes 28, or 29 in 2008, and month 13 becomes 12. A month or day of 00 gives an empty
    // text, but a year of zeros or letters becomes 1900.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"2009", "2009. 01. 01."},
        {"20090231", "2009. 02. 28."},
        {"20080231", "2008. 02. 29."},
        {"200913", "2009. 12. 01."},
        {"20090015", ""},
        {"20090100", ""},
        {"", "1900. 01. 01."},
        {"0000", "1900. 01. 01."},
        {"20261217", "2026. 12. 17."},
        {"abcd0310", "1900. 03. 10."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateLocale(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(Dates, IsoWeekWithSundayFirstWeekdays) {
    // Weeks follow ISO and start on Monday, but weekdays count from Sunday = 1 to Saturday = 7. A
    // Sunday thus has the lowest weekday number and still belongs to the week that ends with it.
    struct Case {
        const char* date;
        int week, weekday;
    } cases[] = {
        {"20100103", 53, 1}, // a Sunday in the last week of 2009
        {"20081229", 1, 2},  // a Monday in the first week of 2009
        {"20261217", 51, 5}, // a Thursday
        {"20210101", 53, 6}, // a Friday in week 53 of 2020
        {"20261226", 52, 7}, // a Saturday
    };
    for (const Case& c : cases) {
        int week = 0, weekday = 0;
        GetWeekAndWeekday(QString::fromUtf8(c.date), week, weekday);
        EXPECT_EQ(week, c.week) << c.date;
        EXPECT_EQ(weekday, c.weekday) << c.date;
    }
    // Left without values because the call throws before they are read. February 30 is an error
    // here and is not pulled back to the 28th.
    int w, d;
    EXPECT_THROW(GetWeekAndWeekday(QStringLiteral("20090230"), w, d), ConvertError);
}

TEST(Dates, TodayAndNowFollowTheClock) {
    // The fixed time applies to all users of Clock until release(), so later tests would see it
    // too. Its single digits show that the compact forms pad with zeros while NowTimeStr leaves
    // the hour unpadded.
    Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    EXPECT_EQ(TodayYMD(), QStringLiteral("20260304"));
    EXPECT_EQ(NowHMS(), QStringLiteral("050607"));
    EXPECT_EQ(TodayStr(), QStringLiteral("2026. 03. 04."));
    EXPECT_EQ(NowTimeStr(), QStringLiteral("5:06:07"));
    Clock::release();
    EXPECT_FALSE(Clock::isFixed());
}

TEST(Printer, EscapeRecordHasLengthEscAndCr) {
    QByteArray rec = BuildPrinterEscape(QByteArray("Dm;2;12345"));
    ASSERT_EQ(rec.size(), 2 + 1 + 10 + 1);
    // The length is two bytes, low byte first, and does not count itself: ESC, 10 data bytes and
    // CR make 12, in a record of 14 bytes.
    EXPECT_EQ(quint8(rec[0]) | (quint8(rec[1]) << 8), 12);
    EXPECT_EQ(rec[2], char(27));
    EXPECT_EQ(rec.mid(3, 10), QByteArray("Dm;2;12345"));
    EXPECT_EQ(rec.back(), char(13));
    // However long the data, the record stays within what its length field can say.
    QByteArray big = BuildPrinterEscape(QByteArray(100000, 'x'));
    // 100000 bytes do not fit a 16-bit length, so the data must be cut. ESC and CR count as well,
    // which leaves room for at most 65533 data bytes.
    EXPECT_EQ(quint8(big[0]) | (quint8(big[1]) << 8), big.size() - 2);
    EXPECT_LE(big.size() - 2, 0xFFFF);
}

TEST(Files, ProcessesReportTheirExitStatusAndOutput) {
    QTemporaryDir dir;
    EXPECT_EQ(RunAndWait(dir.path(), QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}),
              3);
    EXPECT_EQ(RunAndWait(dir.path(), QStringLiteral("true"), {}), 0);
    // The working folder is the given folder.
    QByteArray out;
    EXPECT_EQ(RunAndCapture(dir.path(), QStringLiteral("pwd"), {}, &out), 0);
    // The temporary folder may be reached through a link, so both paths are resolved before they
    // are compared.
    EXPECT_EQ(QDir(QString::fromUtf8(out.trimmed())).canonicalPath(), QDir(dir.path()).canonicalPath());
    // Output beyond the buffer is dropped, and the program still finishes.
    EXPECT_EQ(RunAndCapture(dir.path(), QStringLiteral("sh"),
                            {QStringLiteral("-c"), QStringLiteral("head -c 200000 /dev/zero | tr '\\0' x")},
                            &out, 101),
              0);
    // A limit of 101 keeps 100 bytes. The program writes 200000, more than a pipe usually holds,
    // so the reader has to go on emptying the pipe or the program would never end.
    EXPECT_EQ(out.size(), 100);
    // Arguments reach the program as they are, never through a shell.
    EXPECT_EQ(RunAndCapture(dir.path(), QStringLiteral("echo"), {QStringLiteral("$(id); `x`")}, &out), 0);
    EXPECT_EQ(out, QByteArray("$(id); `x`\n"));
    // A program that cannot be started gives -1; a time-out stops it.
    EXPECT_EQ(RunAndWait(dir.path(), QStringLiteral("no-such-program-kv"), {}), -1);
    EXPECT_EQ(RunAndWait(dir.path(), QStringLiteral("sleep"), {QStringLiteral("10")}, 200), -1);
}

TEST(Files, ClearFolderNeverFollowsLinks) {
    // The file to keep lies in a second folder, reachable from the cleared one only through the
    // two links made below.
    QTemporaryDir outside, inside;
    QFile keep(outside.filePath(QStringLiteral("keep.txt")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("x");
    keep.close();
    QDir in(inside.path());
    in.mkpath(QStringLiteral("sub/deeper"));
    QFile f(in.filePath(QStringLiteral("sub/deeper/a.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QFile hidden(in.filePath(QStringLiteral(".hidden")));
    ASSERT_TRUE(hidden.open(QIODevice::WriteOnly));
    hidden.close();
    ASSERT_TRUE(QFile::link(outside.path(), in.filePath(QStringLiteral("linkdir"))));
    ASSERT_TRUE(QFile::link(keep.fileName(), in.filePath(QStringLiteral("linkfile"))));

    // The links themselves must go, but keep.txt behind them must stay. The folder itself and its
    // hidden file also remain.
    ClearFolder(inside.path(), false);
    EXPECT_TRUE(QFile::exists(keep.fileName()));
    EXPECT_FALSE(QFileInfo::exists(in.filePath(QStringLiteral("sub"))));
    // isSymLink() looks at the link itself, whereas exists() would follow it to its target.
    EXPECT_FALSE(QFileInfo(in.filePath(QStringLiteral("linkdir"))).isSymLink());
    EXPECT_FALSE(QFileInfo(in.filePath(QStringLiteral("linkfile"))).isSymLink());
    EXPECT_TRUE(QFile::exists(in.filePath(QStringLiteral(".hidden"))));
    EXPECT_TRUE(QDir(inside.path()).exists());

    QByteArray head;
    EXPECT_TRUE(ReadFileHead(keep.fileName(), &head));
    EXPECT_EQ(head, QByteArray("x"));
    EXPECT_FALSE(ReadFileHead(in.filePath(QStringLiteral("none")), &head));
    EXPECT_TRUE(FileExistsByOpen(keep.fileName()));
    // A folder exists but does not count as a file here.
    EXPECT_FALSE(FileExistsByOpen(outside.path()));
}
