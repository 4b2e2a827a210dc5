// A timetable week through TimetableWeek: loaded into the grid, saved with its bookings carried over to
// the classes' new rows, against bookings and saves of other desks, and the units of the week, the copy,
// the delete and the room's save cut at every point of the desk's connection.

#include "fixture.h"
#include "killhelper.h"
#include "roomservice.h"
#include "timetableservice.h"
#include "timetableweek.h"

#include <QElapsedTimer>
#include <QSet>
#include <atomic>
#include <latch>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Each test starts from one stored week whose ids are kept in the fields below. A save replaces
// the rows of the classes it writes, so an id read before a save no longer finds its class
// afterwards.
class WeekTest : public BookingsTest {
protected:
    // A room open 08:00-12:00 in rows of 30 minutes (8 rows) with 20 places, its week 10 of 2026, and
    // three classes: Monday 08:00 with two bookings, Wednesday 09:00, Friday 10:00.
    void SetUp() override {
        BookingsTest::SetUp();
        room = addRoom(QStringLiteral("Terem"), 20, QStringLiteral("080000"), QStringLiteral("120000"), 30);
        yoga = addClassType(QStringLiteral("Jóga"), 60);
        instructor =
            exec(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_kategoria) VALUES "
                                "('Lendület', 'Zoltán', 5)"));
        timetable = addTimetable(room, {2026, 10});
        // The free places are given as 20 - 2 = 18 at once, in step with the two bookings made
        // below; the checks that expect 18 after a save rest on this pair of numbers.
        monday =
            addClass(timetable, room, {.weekday = 0, .type = yoga, .instructor = instructor, .free = 18});
        wednesday =
            addClass(timetable, room,
                     {.weekday = 2, .start = "0900", .end = "1000", .type = yoga, .instructor = instructor});
        friday =
            addClass(timetable, room,
                     {.weekday = 4, .start = "1000", .end = "1100", .type = yoga, .instructor = instructor});
        bookings = {book(monday, room), book(monday, room)};
    }
    // Deletes by id only the user this SetUp inserted. A test that calls SetUp again has to delete
    // the former user first, since the id kept here is overwritten.
    void TearDown() override { exec(QStringLiteral("DELETE FROM kv_users WHERE u_id = ?"), {instructor}); }

    // The week as the timetables list hands it to the editor, loaded on the connection.
    TimetableGrid load(DbConnection& db) const {
        // ContextOf reads the row the list stands on, so locate has to come before it. Build then
        // lays out the grid from that context and Load fills in the classes. The checks are
        // EXPECT, as the ASSERT macros work only in functions returning void.
        DataSet list(&db);
        EXPECT_TRUE(list.open(TimetableService::ListSql()));
        EXPECT_TRUE(list.locate(QStringLiteral("or_id"), timetable));
        TimetableGrid grid;
        grid.Build(TimetableService::ContextOf(list));
        EXPECT_TRUE(TimetableWeek(db).Load(grid));
        return grid;
    }
    // The ids come in weekday order, so in the fixture's week [0] is Monday, [1] Wednesday and [2]
    // Friday.
    QList<int> classIds() const {
        QList<int> ids;
        for (const QString& id :
             value(
                 QStringLiteral(
                     "SELECT GROUP_CONCAT(ho_id ORDER BY ho_nap) FROM kv_hetiorarend WHERE ho_orarendid = ?"),
                 {timetable})
                 .split(QLatin1Char(','), Qt::SkipEmptyParts))
            ids << id.toInt();
        return ids;
    }
    // One id in the answer means that all bookings hang on a single class. If a save moved only
    // some of them, two ids would come back and the comparison would fail.
    QString bookedClasses() const {
        return value(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT f_orarendid) FROM kv_foglalas"));
    }

    int room = 0, yoga = 0, instructor = 0, timetable = 0, monday = 0, wednesday = 0, friday = 0;
    QList<int> bookings;
};

TEST_F(WeekTest, AWeekSavedAgainGivesItsClassesNewRowsAndTakesTheirBookingsAlong) {
    auto db = desk();
    TimetableGrid grid = load(*db);
    // Slots are addressed by row and day, both from 1: Slot(3, 3) is 08:00 + 2 * 30 minutes =
    // 09:00 on weekday 2, the Wednesday class.
    EXPECT_EQ(grid.Slot(1, 1).entryId, monday);
    EXPECT_EQ(grid.CellText(1, 1), QStringLiteral("Lendület Zoltán"));
    EXPECT_EQ(grid.CellText(2, 1), QStringLiteral("Jóga"));
    EXPECT_EQ(grid.Slot(3, 3).entryId, wednesday);
    const TimetableWeek::SaveResult r = TimetableWeek(*db).Save(grid, 1);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.messageKey, QStringLiteral("ora_sav"));
    EXPECT_EQ(r.written, 3);
    const QList<int> ids = classIds();
    ASSERT_EQ(ids.size(), 3);
    for (int old : {monday, wednesday, friday})
        EXPECT_FALSE(ids.contains(old));
    // The grid itself is given the new ids, so that the next save from it can find the stored rows
    // again.
    EXPECT_EQ(grid.Slot(1, 1).entryId, ids[0]);
    EXPECT_EQ(grid.Slot(5, 5).entryId, ids[2]);
    EXPECT_EQ(bookedClasses(), QString::number(ids[0]));
    // Capacity 20, 18 free, 60 / 30 = 2 rows, end at 09:00: the free places come over with the
    // bookings and are not reset to the capacity.
    EXPECT_EQ(value(QStringLiteral(
                        "SELECT CONCAT(ho_ferohely, '|', ho_szabad, '|', ho_sorok, '|', ho_idopont_ig) FROM"
                        " kv_hetiorarend WHERE ho_id = ?"),
                    {ids[0]}),
              QStringLiteral("20|18|2|0900"));
    EXPECT_EQ(count(QStringLiteral("kv_hetiorarend"), QStringLiteral("ho_havetodel <> 0")), 0);
    EXPECT_EQ(placesAgree(), QString());
    // A second save relinks from the ids the first one gave.
    ASSERT_TRUE(TimetableWeek(*db).Save(grid, 1).ok);
    EXPECT_FALSE(classIds().contains(ids[0]));
    EXPECT_EQ(bookedClasses(), QString::number(classIds()[0]));
}

TEST_F(WeekTest, TheEditorsChangesAreWrittenAndAClassOffTheGridIsKept) {
    // Tuesday 08:15 lies between two rows (the room's division changed since): kept as it is.
    const int offGrid = addClass(
        timetable, room,
        {.weekday = 1, .start = "0815", .end = "0915", .type = yoga, .instructor = instructor, .free = 19});
    const int offGridBooking = book(offGrid, room);
    auto db = desk();
    TimetableGrid grid = load(*db);
    ASSERT_EQ(grid.NotShown().size(), 1);
    EXPECT_EQ(grid.NotShown().first().id, offGrid);
    // Wednesday removed; Thursday 08:00 placed with an instructor; Saturday 11:00 without one.
    EXPECT_EQ(grid.RemoveClass(3, 3), TimetableGrid::Removal::Removed);
    ClassTypeLook look{yoga, QStringLiteral("Jóga"), 0xF0CAA6, 0, 60, 10, false, false};
    // Row 1 of column 4 is Thursday 08:00; row 7 of column 6 is 08:00 + 6 * 30 minutes = 11:00 on
    // Saturday. The capacity comes from the context, which is why Thursday is stored with 20
    // places, all free.
    ASSERT_TRUE(grid.PlaceClass(1, 4, look, grid.context().capacity));
    ASSERT_TRUE(grid.SetInstructor(1, 4, instructor, QStringLiteral("Lendület Zoltán")));
    ASSERT_TRUE(grid.PlaceClass(7, 6, look, grid.context().capacity));
    const TimetableWeek::SaveResult r = TimetableWeek(*db).Save(grid, 2);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.written, 3);
    // Each part is day, start, capacity, free places and club. Written rows carry the club passed
    // to Save, here 2, while Tuesday still shows 1: its row was left alone and not written again.
    EXPECT_EQ(value(QStringLiteral(
                        "SELECT GROUP_CONCAT(CONCAT_WS('|', ho_nap, ho_idopont_tol, ho_ferohely, ho_szabad,"
                        " kv_klubid) ORDER BY ho_nap) FROM kv_hetiorarend WHERE ho_orarendid = ?"),
                    {timetable}),
              QStringLiteral("0|0800|20|18|2,1|0815|20|19|1,3|0800|20|20|2,4|1000|20|20|2"));
    EXPECT_EQ(
        count(QStringLiteral("kv_hetiorarend"), QStringLiteral("ho_id IN (?, ?)"), {wednesday, offGrid}), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT f_orarendid FROM kv_foglalas WHERE f_id = ?"), {offGridBooking}),
              QString::number(offGrid));
    // The class without an instructor was not written: it holds no stored row.
    EXPECT_EQ(grid.Slot(7, 6).entryId, 0);
    EXPECT_EQ(placesAgree(), QString());
}

TEST_F(WeekTest, ASaveKeepsThePlacesBookedSinceTheLoadAndRefusesToDropABookedClass) {
    auto db = desk();
    auto other = kvtest::OpenRoot();
    // Booked at another desk after the load: the kept class takes the stored places.
    TimetableGrid grid = load(*db);
    ASSERT_TRUE(bookAsADesk(*other, monday, room));
    ASSERT_TRUE(TimetableWeek(*db).Save(grid, 1).ok);
    // The grid was loaded with 18 free. Save takes the count stored now, 18 - 1 = 17, and puts it
    // into the grid too; writing back the loaded 18 would give the booked place away a second
    // time.
    EXPECT_EQ(grid.Slot(1, 1).freePlaces, 17);
    EXPECT_EQ(value(QStringLiteral("SELECT ho_szabad FROM kv_hetiorarend WHERE ho_id = ?"),
                    {grid.Slot(1, 1).entryId}),
              "17");
    EXPECT_EQ(
        count(QStringLiteral("kv_foglalas"), QStringLiteral("f_orarendid = ?"), {grid.Slot(1, 1).entryId}),
        3);
    EXPECT_EQ(placesAgree(), QString());

    // Removed on a grid that saw it free, booked meanwhile: the save refuses and changes nothing.
    const int wednesdayNow = grid.Slot(3, 3).entryId;
    // The order matters: the load and the removal come before the booking, so that RemoveClass
    // sees a class without bookings and the refusal is left to Save.
    TimetableGrid stale = load(*db);
    EXPECT_EQ(stale.RemoveClass(3, 3), TimetableGrid::Removal::Removed);
    ASSERT_TRUE(bookAsADesk(*other, wednesdayNow, room));
    const QList<int> before = classIds();
    const TimetableWeek::SaveResult r = TimetableWeek(*db).Save(stale, 1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messageKey, QStringLiteral("oradel"));
    EXPECT_EQ(classIds(), before);
    EXPECT_EQ(placesAgree(), QString());
    // And on the grid: a class with bookings stays.
    TimetableGrid fresh = load(*db);
    EXPECT_EQ(fresh.RemoveClass(3, 3), TimetableGrid::Removal::HasBookings);
}

TEST_F(WeekTest, AWeekChangedOrDeletedAtAnotherDeskSinceItsLoadIsRefused) {
    auto db = desk();
    auto other = desk();
    // Both grids hold the same class ids. Saving theirs replaces those rows, so the ids in mine no
    // longer match the stored week and its save is refused instead of overwriting the other desk's
    // work.
    TimetableGrid mine = load(*db);
    TimetableGrid theirs = load(*other);
    ASSERT_TRUE(TimetableWeek(*other).Save(theirs, 1).ok);
    const QList<int> saved = classIds();
    const TimetableWeek::SaveResult r = TimetableWeek(*db).Save(mine, 1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messageKey, QStringLiteral("ora_chg"));
    EXPECT_EQ(classIds(), saved);
    EXPECT_EQ(placesAgree(), QString());

    exec(QStringLiteral("DELETE FROM kv_foglalas"));
    exec(QStringLiteral("UPDATE kv_hetiorarend SET ho_szabad = ho_ferohely"));
    TimetableGrid gone = load(*db);
    ASSERT_TRUE(TimetableService(*other).Delete(timetable).ok);
    EXPECT_EQ(TimetableWeek(*db).Save(gone, 1).messageKey, QStringLiteral("ora_chg"));
    EXPECT_EQ(count(QStringLiteral("kv_hetiorarend")), 0);

    // A room that gives the grid no rows: nothing to save.
    TimetableGrid empty;
    TimetableContext c;
    c.timetableId = timetable;
    EXPECT_FALSE(empty.Build(c));
    EXPECT_EQ(TimetableWeek(*db).Save(empty, 1).messageKey, QStringLiteral("fg_ned"));
}

// A booking that holds its class when the save comes: the save waits for it and counts it.
TEST_F(WeekTest, ABookingMadeWhileTheWeekIsSavedIsCountedOrRefused) {
    auto db = desk();
    {
        TimetableGrid grid = load(*db);
        // Holds the save back until the other desk has done its updates but not committed them.
        // Without it the save could run first and have nothing to wait for.
        std::latch booked(1);
        std::thread desk2([&] {
            auto other = kvtest::OpenRoot();
            QString err;
            // Written out by statements so that the unit can stay open for a while after its
            // writes: the updated rows of the room and the class stay locked until the COMMIT.
            other->run(Sql(QStringLiteral("START TRANSACTION")), nullptr, &err);
            other->run(
                Sql(QStringLiteral("UPDATE kv_termek SET terem_rev = terem_rev + 1 WHERE terem_id = ?"),
                    {room}),
                nullptr, &err);
            other->run(
                Sql(QStringLiteral("UPDATE kv_hetiorarend SET ho_szabad = ho_szabad - 1 WHERE ho_id = ? AND"
                                   " ho_szabad > 0"),
                    {monday}),
                nullptr, &err);
            other->run(Sql(QStringLiteral("INSERT INTO kv_foglalas (f_orarendid, f_terem) VALUES (?, ?)"),
                           {monday, room}),
                       nullptr, &err);
            booked.count_down();
            // The clock is started after the latch opens, so a little of these 400 ms may have
            // passed by then; the check below asks for 300 only.
            std::this_thread::sleep_for(400ms);
            other->run(Sql(QStringLiteral("COMMIT")), nullptr, &err);
        });
        booked.wait();
        QElapsedTimer t;
        t.start();
        const TimetableWeek::SaveResult r = TimetableWeek(*db).Save(grid, 1);
        const qint64 waited = t.elapsed();
        // Joined before the first ASSERT, which returns from the test on failure; destroying a
        // thread that is still joinable ends the whole program.
        desk2.join();
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_GE(waited, 300) << "the save did not wait for the booking's unit";
        EXPECT_EQ(grid.Slot(1, 1).freePlaces, 17);
        EXPECT_EQ(count(QStringLiteral("kv_foglalas"), QStringLiteral("f_orarendid = ?"),
                        {grid.Slot(1, 1).entryId}),
                  3);
        EXPECT_EQ(placesAgree(), QString());
    }
    // The save holds the classes when the booking comes: the booking waits, and finds its class
    // replaced.
    {
        TimetableGrid grid = load(*db);
        const int old = grid.Slot(1, 1).entryId;
        std::thread desk2;
        std::atomic<int> bookedAfter{-1};
        bool paused = false;
        // Acts once, at the first insert of a class: paused keeps the later inserts from starting
        // another thread. The returned false lets the statement go on.
        db->setStatementHook([&](DbConnection::HookPoint point, const Sql& sql) {
            if (!paused && point == DbConnection::HookPoint::Statement &&
                sql.text().startsWith(QLatin1String("insert into kv_hetiorarend"))) {
                paused = true;
                desk2 = std::thread([&] {
                    auto other = kvtest::OpenRoot();
                    bookedAfter = bookAsADesk(*other, old, room) ? 1 : 0;
                });
                std::this_thread::sleep_for(300ms);
            }
            return false;
        });
        const TimetableWeek::SaveResult r = TimetableWeek(*db).Save(grid, 1);
        // The hook refers to variables of this block, while the connection outlives it, so it has
        // to be taken off here.
        db->setStatementHook({});
        // Shows that the hook was reached; if the text it looks for no longer matched, no booking
        // would have been tried during the save.
        ASSERT_TRUE(desk2.joinable());
        desk2.join();
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(bookedAfter, 0);
        EXPECT_EQ(grid.Slot(1, 1).freePlaces, 17);
        EXPECT_EQ(placesAgree(), QString());
    }
}

TEST_F(WeekTest, TwoDesksSavingOneWeekAtOnceOneIsRefused) {
    auto db = desk();
    TimetableGrid first = load(*db);
    TimetableGrid second = load(*db);
    std::latch locked(1);
    TimetableWeek::SaveResult one;
    std::thread desk1([&] {
        auto own = kvtest::OpenRoot();
        bool paused = false;
        own->setStatementHook([&](DbConnection::HookPoint point, const Sql& sql) {
            // The text has to match the start of a statement that Save sends. The main thread
            // waits on the latch until it is seen, so with no match the wait would not end.
            if (!paused && point == DbConnection::HookPoint::Statement &&
                sql.text().startsWith(QLatin1String("select ho_id, ho_ferohely"))) {
                paused = true;
                locked.count_down();
                std::this_thread::sleep_for(300ms);
            }
            return false;
        });
        one = TimetableWeek(*own).Save(first, 1);
    });
    locked.wait();
    // Starts while the first save is paused in its unit. It has to wait for that one to finish,
    // and then finds new ids in place of those it loaded.
    const TimetableWeek::SaveResult two = TimetableWeek(*db).Save(second, 1);
    desk1.join();
    EXPECT_TRUE(one.ok) << one.error.toStdString();
    EXPECT_FALSE(two.ok);
    EXPECT_EQ(two.messageKey, QStringLiteral("ora_chg"));
    EXPECT_EQ(classIds().size(), 3);
    EXPECT_EQ(placesAgree(), QString());
}

TEST_F(WeekTest, TwoDesksCopyingIntoOneWeekAtOnceMakeOneCopy) {
    std::latch locked(1);
    TimetableResult one;
    std::thread desk1([&] {
        auto own = kvtest::OpenRoot();
        bool paused = false;
        own->setStatementHook([&](DbConnection::HookPoint point, const Sql& sql) {
            // The pause comes at the count of stored weeks, the point where two copies could both
            // find week 11 free. The second copy has to be held up until the first is stored, and
            // then answers oraiddel.
            if (!paused && point == DbConnection::HookPoint::Statement &&
                sql.text().startsWith(QLatin1String("select count(*) as c from kv_orarendek"))) {
                paused = true;
                locked.count_down();
                std::this_thread::sleep_for(300ms);
            }
            return false;
        });
        one = TimetableService(*own).Copy(timetable, QStringLiteral("2026"), QStringLiteral("11"), 1);
    });
    locked.wait();
    auto db = desk();
    const TimetableResult two =
        TimetableService(*db).Copy(timetable, QStringLiteral("2026"), QStringLiteral("11"), 1);
    desk1.join();
    EXPECT_TRUE(one.ok) << one.error.toStdString();
    EXPECT_EQ(two.messageKey, QStringLiteral("oraiddel"));
    EXPECT_EQ(count(QStringLiteral("kv_orarendek"), QStringLiteral("or_year = 2026 AND or_week = 11")), 1);
    EXPECT_EQ(count(QStringLiteral("kv_hetiorarend")), 6);
}

// Every unit of the timetables with the desk's connection cut at each point: it is done wholly, once,
// and reported as it happened.
TEST_F(WeekTest, EveryTimetableUnitIsDoneWhollyOnceAtEveryKillPoint) {
    auto db = desk(QStringLiteral("2026-03-03 10:00:00")); // the Tuesday of week 10
    TimetableGrid grid;
    QList<int> old;
    // Puts back the same start for a run. The user goes first, since SetUp overwrites the id; the
    // grid is loaded again because a save changes it, and old takes the ids of the rows just made.
    auto fixture = [&] {
        exec(QStringLiteral("DELETE FROM kv_users WHERE u_id = ?"), {instructor});
        SetUp();
        grid = load(*db);
        old = classIds();
    };
    struct Unit {
        const char* name;
        std::function<bool(QString&)> operation;
        std::function<QString()> state;
        std::function<QString()> before, after;
    };
    const Unit units[] = {
        {"the week's save",
         [&](QString& e) {
             const auto r = TimetableWeek(*db).Save(grid, 1);
             e = r.error;
             return r.ok;
         },
         [&] {
             const QList<int> ids = classIds();
             const bool kept = ids == old;
             // Only the two whole outcomes have a name. Should one old row remain, the grid hold
             // another id, or some bookings stay behind, the answer is "broken", which matches
             // neither expected text.
             const bool renewed = ids.size() == 3 && !ids.contains(old[0]) && !ids.contains(old[1]) &&
                                  !ids.contains(old[2]) && ids[0] == grid.Slot(1, 1).entryId &&
                                  bookedClasses() == QString::number(ids[0]);
             return QStringLiteral("%1 %2").arg(kept ? "old" : renewed ? "new" : "broken", placesAgree());
         },
         [] { return QStringLiteral("old "); }, [] { return QStringLiteral("new "); }},
        {"the copy into another week",
         [&](QString& e) {
             // 2026 begins on a Thursday and so has an ISO week 53. A finished copy gives 1|6; one
             // carried out twice would give 2|9.
             const auto r =
                 TimetableService(*db).Copy(timetable, QStringLiteral("2026"), QStringLiteral("53"), 1);
             e = r.error;
             return r.ok;
         },
         [&] {
             return value(
                 QStringLiteral("SELECT CONCAT((SELECT COUNT(*) FROM kv_orarendek WHERE or_week = 53), '|',"
                                " (SELECT COUNT(*) FROM kv_hetiorarend))"));
         },
         [] { return QStringLiteral("0|3"); }, [] { return QStringLiteral("1|6"); }},
        {"the delete of a week",
         [&](QString& e) {
             // Done ahead of the delete as part of the operation. It changes neither of the two
             // counts that state reads, so the text for before stays 1|3.
             exec(QStringLiteral("DELETE FROM kv_foglalas"));
             exec(QStringLiteral("UPDATE kv_hetiorarend SET ho_szabad = ho_ferohely"));
             const auto r = TimetableService(*db).Delete(timetable);
             e = r.error;
             return r.ok;
         },
         [&] {
             return value(QStringLiteral("SELECT CONCAT((SELECT COUNT(*) FROM kv_orarendek), '|',"
                                         " (SELECT COUNT(*) FROM kv_hetiorarend))"));
         },
         [] { return QStringLiteral("1|3"); }, [] { return QStringLiteral("0|0"); }},
        {"the room's save with its capacity carried",
         [&](QString& e) {
             // The capacity goes from 20 to 12. The two classes without bookings follow, from
             // 20/20 to 12/12, while Monday with its two bookings keeps 20/18.
             RoomForm f{room,
                        QStringLiteral("Terem"),
                        QStringLiteral("12"),
                        QString(),
                        true,
                        QTime(8, 0),
                        QTime(12, 0),
                        QStringLiteral("30"),
                        QStringLiteral("0"),
                        QStringLiteral("1")};
             const auto r = RoomService(*db).Save(f);
             e = r.error;
             return r.ok;
         },
         [&] {
             return value(
                 QStringLiteral("SELECT CONCAT(terem_ferohely, '|', (SELECT GROUP_CONCAT(ho_ferohely, '/',"
                                " ho_szabad ORDER BY ho_nap) FROM kv_hetiorarend)) FROM kv_termek"));
         },
         [] { return QStringLiteral("20|20/18,20/20,20/20"); },
         [] { return QStringLiteral("12|20/18,12/12,12/12"); }},
    };
    for (const Unit& u : units) {
        SCOPED_TRACE(u.name);
        const QList<kvtest::KillRun> runs =
            kvtest::ForEachKillPoint(*db, fixture, u.operation, [&](const kvtest::KillRun& run) {
                const std::string where = run.describe().toStdString();
                // What is stored has to fit what was reported: a run that says ok over the old
                // state, or fails over the new one, is caught here.
                EXPECT_EQ(u.state(), run.ok ? u.after() : u.before())
                    << where << " " << run.error.toStdString();
                // A cut connection does not excuse a failure: each run must still end in success.
                EXPECT_TRUE(run.ok) << where << " " << run.error.toStdString();
            });
        // Keeps the test from passing with hardly a cut made.
        EXPECT_GE(runs.size(), 5);
    }
}

} // namespace
