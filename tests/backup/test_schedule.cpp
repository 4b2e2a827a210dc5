/*
 * Checks the naming, the pruning and the daily start of the database dumps, using temporary
 * folders that vanish with each test. The watch tests hand BackupWatch a clock function that reads
 * a local variable, so a test moves time by assigning to that variable and then calling tick().
 * Results are read from the return value of tick() and from the folder's listing. In the last test
 * the steps build on one another: a dump made by one tick stays in the folder for the later ones,
 * so their order matters.
 */
#include "backupservice.h"
#include "backuptestdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The zone is a fixed offset in seconds, so no daylight-saving rule can shift a case. With the
// default of 2 hours, 02:30 local is 00:30 UTC on the same day.
QDateTime at(int y, int m, int d, int h, int min, int utcOffsetHours = 2) {
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone(utcOffsetHours * 3600));
}

// The file is closed when f goes out of scope, so the text is written out before the caller looks
// at the folder.
void touch(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("-- dump\n");
}

// Hidden entries and folders are listed as well, so a leftover temporary file would make a
// comparison fail. The result is sorted by name, and expected lists must be too.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(DumpNames, DayOfYearInUtcAndTheLocalDate) {
    // The prefix counts days from 0 in UTC, while the date is local and unpadded: 8 April 2008 is
    // the 99th day, hence 098 and 200848. The prefix also settles digits that can be read two
    // ways: 2010111 is 1 November with 304 but 11 January with 010.
    struct Case {
        QDateTime now;
        const char* name;
    } cases[] = {
        {at(2008, 4, 8, 2, 30), "098_backup_200848.sql"},
        {at(2008, 12, 31, 12, 0, 1), "365_backup_20081231.sql"},
        {at(2008, 2, 29, 12, 0), "059_backup_2008229.sql"},
        {at(2009, 1, 1, 0, 30, 1), "365_backup_200911.sql"},      // UTC is still in 2008
        {at(2009, 12, 31, 20, 0, -5), "000_backup_20091231.sql"}, // UTC is already in 2010
        {at(2010, 11, 1, 3, 0, 1), "304_backup_2010111.sql"},
        {at(2010, 1, 11, 3, 0, 1), "010_backup_2010111.sql"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(morvault::DumpFileName(c.now), c.name);
        QDate date;
        ASSERT_TRUE(morvault::DumpDateOf(c.name, &date)) << c.name;
        EXPECT_EQ(date, c.now.date()) << c.name;
    }
    // A name must match in form and its prefix must fit its date: 200 does not belong to 8 April,
    // and 2008413 read as 13 April would need 103.
    for (const char* foreign : {"098_backup_200848.sql.gz", "98_backup_200848.sql", "098_Backup_200848.sql",
                                "200_backup_200848.sql", "098_backup_2008048.sql", "098_backup_20084.sql",
                                "098_backup_2008413.sql", "abc_backup_200848.sql", "notes.txt"}) {
        QDate date;
        EXPECT_FALSE(morvault::DumpDateOf(foreign, &date)) << foreign;
    }
}

TEST(DumpPruning, KeepsTodayAndFivePreviousDaysAndNothingElseIsTouched) {
    // Age follows the date in the name, not the prefix: 365_backup_200911.sql counts as 1 January
    // 2009, so it stays on the 6th (five days) and goes on the 7th (six).
    struct Case {
        const char* what;
        QDate today;
        QStringList kept, deleted;
    } cases[] = {
        {"inside a month",
         QDate(2008, 4, 8),
         {"093_backup_200843.sql", "097_backup_200847.sql", "098_backup_200848.sql",
          "099_backup_200849.sql", // a dump dated after today (the clock was wrong) stays
          "notes.txt", "098_backup_200848.sql.gz", "090_backup_200840.sql.bak", "001_backup_x.sql",
          "60_backup_200831.sql", ".morvault-dump.part"},
         {"092_backup_200842.sql", "040_backup_2008210.sql",
          "097_backup_200748.sql"}}, // a year old, with a day number near today's
        {"across a month end",
         QDate(2009, 3, 2),
         {"055_backup_2009225.sql", "059_backup_200931.sql", "060_backup_200932.sql"},
         {"054_backup_2009224.sql", "053_backup_2009223.sql"}},
        {"across the end of a leap year",
         QDate(2009, 1, 3),
         {"363_backup_20081229.sql", "365_backup_20081231.sql", "000_backup_200911.sql",
          "002_backup_200913.sql"},
         {"362_backup_20081228.sql", "361_backup_20081227.sql"}},
        {"across the end of a common year",
         QDate(2011, 1, 3),
         {"362_backup_20101229.sql", "364_backup_20101231.sql", "000_backup_201111.sql"},
         {"361_backup_20101228.sql"}},
        {"a dump made just after local midnight, five days on",
         QDate(2009, 1, 6),
         {"365_backup_200911.sql"},
         {}},
        {"the same dump six days on", QDate(2009, 1, 7), {}, {"365_backup_200911.sql"}},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        for (const QString& f : c.kept + c.deleted)
            touch(dir.filePath(f));
        QDir(dir.path()).mkdir("080_backup_200821.sql"); // a folder with a dump's name stays
        const QStringList deleted = morvault::PruneOldBackups(dir.path(), c.today);
        QStringList expected = c.kept;
        expected << "080_backup_200821.sql";
        expected.sort();
        EXPECT_EQ(filesIn(dir.path()), expected) << c.what;
        // Both lists are sorted first because the order in which deletions are reported does not
        // matter here.
        QStringList wantDeleted = c.deleted;
        wantDeleted.sort();
        QStringList gotDeleted = deleted;
        gotDeleted.sort();
        EXPECT_EQ(gotDeleted, wantDeleted) << c.what;
    }
}

TEST(BackupWatch, NeverRunsWithoutExactIgenAndAnExactTime) {
    // Each row spoils one setting and leaves the other valid, so a refusal can be traced to that
    // one value.
    for (const auto& [autoBackup, time] : {std::pair{"Igen", "02:30"},
                                           {"igen ", "02:30"},
                                           {"", "02:30"},
                                           {"igen", "2:30"},
                                           {"igen", ""},
                                           {"igen", "02:30 "}}) {
        QTemporaryDir dir;
        morvault::BackupSettings s = kvtest::BackupDb::get().settings(time);
        s.autoBackup = autoBackup;
        QDateTime now = at(2008, 4, 8, 2, 30);
        morvault::BackupWatch watch(s, dir.path(), {}, [&] { return now; });
        // Looks at 02:30, 02:31 and 12:30, so a late look must not start a dump either.
        for (int minutes : {0, 1, 600}) {
            now = at(2008, 4, 8, 2, 30).addSecs(60 * minutes);
            EXPECT_FALSE(watch.tick());
        }
        EXPECT_TRUE(filesIn(dir.path()).isEmpty()) << autoBackup << " " << time;
    }
}

// The time rule against the real dump tool: once a day, as soon as the set time has passed, also when
// the exact minute was missed; then the old dumps are pruned.
TEST(BackupWatch, DumpsOnceADayOnceTheSetTimeHasPassed) {
    QTemporaryDir dir;
    touch(dir.filePath("091_backup_200841.sql")); // 7 days before 8 April: goes after the first dump
    touch(dir.filePath("093_backup_200843.sql")); // 5 days before: stays
    touch(dir.filePath("readme.txt"));
    QStringList log;
    QDateTime now;
    const morvault::BackupSettings settings = kvtest::BackupDb::get().settings("02:30");
    morvault::BackupWatch watch(
        settings, dir.path(), [&](const QString& l) { log << l; }, [&] { return now; });

    now = at(2008, 4, 8, 2, 29).addSecs(59);
    EXPECT_FALSE(watch.tick());
    // A tick that makes no dump prunes nothing: the file from 1 April is still there.
    EXPECT_EQ(filesIn(dir.path()),
              QStringList({"091_backup_200841.sql", "093_backup_200843.sql", "readme.txt"}));

    now = at(2008, 4, 8, 2, 30);
    EXPECT_TRUE(watch.tick()) << log.join('\n').toStdString();
    EXPECT_EQ(filesIn(dir.path()),
              QStringList({"093_backup_200843.sql", "098_backup_200848.sql", "readme.txt"}));
    const qint64 size = QFileInfo(dir.filePath("098_backup_200848.sql")).size();
    // The size shows that the dump has real content, not just a created file.
    EXPECT_GT(size, 1000);

    for (QDateTime later :
         {at(2008, 4, 8, 2, 30).addSecs(5), at(2008, 4, 8, 2, 31), at(2008, 4, 8, 23, 59)}) {
        now = later;
        EXPECT_FALSE(watch.tick());
    }

    // The next day the machine is busy through 02:30; the first look after it still dumps.
    now = at(2008, 4, 9, 1, 0);
    // A new day alone is not enough; at 01:00 the set time is still ahead.
    EXPECT_FALSE(watch.tick());
    now = at(2008, 4, 9, 2, 47);
    EXPECT_TRUE(watch.tick());
    EXPECT_TRUE(QFile::exists(dir.filePath("099_backup_200849.sql")));

    // A restarted service finds the day's dump and makes no second one.
    morvault::BackupWatch restarted(settings, dir.path(), {}, [&] { return now; });
    now = at(2008, 4, 9, 5, 0);
    // This second watch shares only the settings, folder and clock with the first, so the existing
    // file is what tells it that the day is done.
    EXPECT_FALSE(restarted.tick());

    // Clocks put forward past the set time: the dump runs at the first look after the jump.
    now = at(2008, 4, 10, 2, 29);
    EXPECT_FALSE(restarted.tick());
    now = at(2008, 4, 10, 3, 31);
    EXPECT_TRUE(restarted.tick());
    EXPECT_TRUE(QFile::exists(dir.filePath("100_backup_2008410.sql")));
    // 3 April is now seven days back.
    EXPECT_EQ(filesIn(dir.path()), QStringList({"098_backup_200848.sql", "099_backup_200849.sql",
                                                "100_backup_2008410.sql", "readme.txt"}));
}
