/*
 * Writes real log files into temporary folders and reads their bytes back to check three things:
 * the line format, whole lines under concurrent writers, and rotation with compression. Each test
 * has its own QTemporaryDir, so files do not pass between tests. The clock is the one thing shared
 * beyond a test: it is fixed around the calls whose output holds a time and released right after
 * them, before the results are compared.
 */
#include "applog.h"
#include "clock.h"
#include "corecontext.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
// No QIODevice::Text here, so the "\r\n" line ends survive for the comparison. A file that cannot
// be opened reads as an empty string.
QString readText(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}
} // namespace

TEST(Log, OneLinePerTextLineWithDateTimeLoginAndKind) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log/ws.log")); // the folder is made when missing
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7)));
    WriteLog(log, QStringLiteral("PRG"), QStringLiteral("PRGInfo"), QStringLiteral("FormCreate"));
    // The text is split at line feeds and each piece trimmed: "first", "second" and, after the
    // final line feed, an empty piece that still gets a line.
    WriteLog(log, QStringLiteral("anna"), QStringLiteral("Info"), QStringLiteral(" first \n second\n"));
    WriteLog(log, QStringLiteral("anna"), QStringLiteral("Error"), QStringLiteral("  word  "));
    Clock::release();
    EXPECT_EQ(readText(log), QStringLiteral("2026. 12. 17. 9:05:07 ; PRG ; PRGInfo;FormCreate\r\n"
                                            "2026. 12. 17. 9:05:07 ; anna ; Info;first\r\n"
                                            "2026. 12. 17. 9:05:07 ; anna ; Info;second\r\n"
                                            "2026. 12. 17. 9:05:07 ; anna ; Info;\r\n"
                                            "2026. 12. 17. 9:05:07 ; anna ; Error;word\r\n"));
    // A file that cannot be written loses the line silently.
    WriteLog(dir.path(), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"));
}

TEST(Log, LinesFromSeveralThreadsNeverInterleave) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("ws.log"));
    QList<QThread*> threads;
    for (int t = 0; t < 8; ++t)
        threads << QThread::create([log, t] {
            for (int i = 0; i < 200; ++i)
                WriteLog(log, QStringLiteral("t%1").arg(t), QStringLiteral("Info"),
                         QString(100, QLatin1Char('a' + t)));
        });
    for (QThread* th : threads)
        th->start();
    for (QThread* th : threads) {
        th->wait();
        delete th;
    }
    const QStringList lines = readText(log).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1600);
    // The four leading tokens are the date's three parts and the time. \2{99} demands 99 repeats
    // of the first letter, so a foreign byte inside a line breaks the match.
    static const QRegularExpression shape(
        QStringLiteral("^\\S+ \\S+ \\S+ \\S+ ; t(\\d) ; Info;([a-h])\\2{99}$"));
    for (const QString& l : lines) {
        auto m = shape.match(l);
        ASSERT_TRUE(m.hasMatch()) << l.toStdString();
        // Thread 2 writes as t2 with the letter c, and 'c' - 'a' is 2.
        EXPECT_EQ(m.captured(1).toInt(), m.captured(2)[0].unicode() - 'a');
    }
}

TEST(Log, RotatesOnlyAboveTheLimitAndCompresses) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("ws.log"));
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Exactly the limit does not rotate; the single byte appended below does.
        f.write(QByteArray(LogRotateSize, 'x'));
    }
    EXPECT_TRUE(RotateLogFile(log).isEmpty());
    EXPECT_EQ(QFileInfo(log).size(), LogRotateSize);
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("y");
    }
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(8, 0, 1)));
    const QString moved = RotateLogFile(log);
    Clock::release();
    // The returned name lacks ".bz2", although only the compressed file remains on disk.
    EXPECT_EQ(moved, log + QStringLiteral(".20261217.080001"));
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_FALSE(QFile::exists(moved));
    const QString compressed = moved + QStringLiteral(".bz2");
    ASSERT_TRUE(QFile::exists(compressed));
    EXPECT_LT(QFileInfo(compressed).size(), 10000);
    {
        QFile f(compressed);
        f.open(QIODevice::ReadOnly);
        EXPECT_TRUE(f.read(3) == "BZh");
    }
    // The log goes on in a new file.
    WriteLog(log, QStringLiteral("PRG"), QStringLiteral("PRGInfo"), QStringLiteral("again"));
    EXPECT_TRUE(readText(log).endsWith(QStringLiteral("PRGInfo;again\r\n")));
}
