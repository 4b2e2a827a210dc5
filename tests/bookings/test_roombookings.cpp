// The room bookings on the database: a court's day read into the grid with what it leaves off, the day
// saved back only over what the grid showed and only while nobody changed it, repeated bookings checked
// and stored whole or not at all, desks saving at once, and both saves cut at every point of their
// connection.

#include "bookingservice.h"
#include "fixture.h"
#include "killhelper.h"
#include "roombookings.h"

#include <algorithm>
#include <latch>
#include <thread>

namespace {

// Works on one court and two clients made anew for each test. The court exists twice, as a row in
// the database and as the layout the grid is built from, and the two have to agree.
class RoomBookingsTest : public BookingsTest {
protected:
    // A court of two sub-rooms open 08:00-12:00 by 15 minutes, and two clients.
    void SetUp() override {
        BookingsTest::SetUp();
        // The desk the saves are made from. Its club id is what the stored bookings carry in
        // kv_klubid, so the tests look for a 2 there.
        here.login = QStringLiteral("recept");
        here.clubId = 2;
        here.workstation = QStringLiteral("RECEPCIO2");
        court = addRoom(QStringLiteral("Squash"), 2, QStringLiteral("080000"), QStringLiteral("120000"), 15,
                        2, 0);
        anna = person("Kiss", "Anna");
        bela = person("Nagy", "Béla");
        // Repeats by hand what addRoom() stored. Four hours of 15 minutes make 16 rows numbered
        // from 1: row 1 is 08:00, row 5 is 09:00, row 9 is 10:00 and row 13 is 11:00.
        layout.roomId = court;
        layout.roomName = QStringLiteral("Squash");
        layout.subRooms = 2;
        layout.slotMinutes = 15;
        layout.hoursOpen = 4;
        layout.openHour = 8;
        layout.closeHour = 12;
    }
    void TearDown() override {
        // Takes out just the two clients made in SetUp(), by their ids.
        exec(QStringLiteral("DELETE FROM kv_users WHERE u_id IN (?, ?)"), {anna, bela});
    }

    // Names are read as UTF-8 because of letters such as the é in Béla; dates and times are plain
    // digits and go through Latin-1.
    static int person(const char* surname, const char* given) {
        return exec(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev) VALUES (?, ?)"),
                    {QString::fromUtf8(surname), QString::fromUtf8(given)});
    }
    // A booking of the court as stored.
    int booking(const char* day, int subRoom, const char* from, const char* to, int rows, int client,
                int state = 0, int colour = 0, int room = 0) {
        // Stored as given, with no check: rows is not worked out from the times, so odd bookings
        // can be made too. The 77 in f_berlet is a mark: a save writes 0 there, so a row that
        // still has 77 was left alone.
        return exec(
            QStringLiteral("INSERT INTO kv_foglalas (f_user, f_date, f_terem, f_szoba, f_tol, f_ig,"
                           " f_sorok, f_ok, f_color, f_berlet) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 77)"),
            {client, QString::fromLatin1(day), room != 0 ? room : court, subRoom, QString::fromLatin1(from),
             QString::fromLatin1(to), rows, state, colour});
    }
    // The court's bookings of a day, "sub-room client from-to state" in the order of their times.
    std::string day(const char* date) const {
        // The ids are left out on purpose of the text, so a day rewritten under new ids compares
        // equal. Sub-rooms come first in the order, then times, then states; a day without
        // bookings gives an empty string.
        return value(
                   QStringLiteral("SELECT GROUP_CONCAT(CONCAT(f_szoba, ' ', f_user, ' ', f_tol, '-', f_ig,"
                                  " ' ', f_ok) ORDER BY f_szoba, f_tol, f_ok SEPARATOR ', ') FROM kv_foglalas"
                                  " WHERE f_terem = ? AND f_date = ?"),
                   {court, QString::fromLatin1(date)})
            .toStdString();
    }
    // Sorted, so the comparisons do not depend on the order in which LoadDay() lists the bookings.
    // The expected lists are in the order of insertion, which is that of rising ids.
    static QList<int> ids(const QList<RoomBooking>& rows) {
        QList<int> out;
        for (const RoomBooking& b : rows)
            out << b.id;
        std::sort(out.begin(), out.end());
        return out;
    }
    // A series that passes every check when its times lie within 08:00-12:00: Mondays from 2 March
    // 2026, for Anna, in colour 4. Tests change single fields of it.
    RecurringBooking weekly(int count, const QTime& from, const QTime& to, int subRoom = 1) const {
        RecurringBooking b;
        b.room = layout;
        b.firstDate = QDate(2026, 3, 2);
        b.from = from;
        b.to = to;
        b.subRoom = subRoom;
        b.interval = 7;
        b.count = count;
        b.clientId = anna;
        b.colour = 4;
        return b;
    }

    DeskInfo here;
    RoomGridLayout layout;
    int court = 0, anna = 0, bela = 0;
};

TEST_F(RoomBookingsTest, ADayShowsWhatFitsTheGridAndLeavesTheRestOff) {
    const int first = booking("20260302", 1, "0800", "0900", 4, anna, 1, 3);
    // 08:10 is no row's start when rows are 15 minutes long, so this booking cannot be placed
    // although its length of an hour would fit.
    const int odd = booking("20260302", 2, "0810", "0910", 4, bela);
    const int next = booking("20260302", 2, "0915", "0945", 2, bela, 0, 5);
    // The court has two sub-rooms, so there is no column for the third.
    const int beyond = booking("20260302", 3, "1000", "1100", 4, anna);
    const int cancelled = booking("20260302", 1, "1000", "1100", 4, bela, 3, 9);
    // State 2 is still shown, unlike the cancelled state 3. The colour 15 is stored to lie outside
    // the palette.
    const int outside = booking("20260302", 1, "1100", "1130", 2, anna, 2, 15);
    // This booking of the next day and the one of another room below must turn up in neither list,
    // since what is left off is reported to the operator as belonging to this day.
    booking("20260303", 1, "0800", "0900", 4, anna);
    booking(
        "20260302", 1, "0800", "0900", 4, anna, 0, 0,
        addRoom(QStringLiteral("Tenisz"), 2, QStringLiteral("080000"), QStringLiteral("120000"), 15, 2, 0));
    auto db = TimetableRows::desk();
    RoomGrid grid;
    // The grid has to be built from the layout before LoadDay(), which places the bookings in its
    // rows.
    grid.Build(layout);
    RoomBookings rooms(*db, here);
    const RoomDay d = rooms.LoadDay(grid, QDate(2026, 3, 2));
    ASSERT_TRUE(d.loaded) << rooms.error().toStdString();
    EXPECT_EQ(ids(d.shown), QList<int>({first, next, outside}));
    EXPECT_EQ(ids(d.leftOff), QList<int>({odd, beyond, cancelled}));
    // The ones not cancelled are reported.
    EXPECT_EQ(ids(d.misfits()), QList<int>({odd, beyond}));
    // The colour index is the highest placed; a stored colour outside the palette counts as 0.
    EXPECT_EQ(d.colourIndex, 5);
    EXPECT_EQ(grid.CellText(1, 1).toStdString(), "Kiss Anna (4)");
    // 09:15 is 75 minutes after opening, five rows of 15, so the block begins in row 6. The number
    // in brackets matches the block's rows, two here and four for Anna.
    EXPECT_EQ(grid.CellText(2, 6).toStdString(), "Nagy Béla (2)");
    EXPECT_EQ(grid.Cell(1, 1).State, 1);
    EXPECT_EQ(grid.CellColour(1, 13), BlockColour(0));
    // Neither booking left off may mark its place: row 1 of sub-room 2 is where 08:10 would fall,
    // and row 9 of sub-room 1 is the cancelled 10:00.
    EXPECT_FALSE(grid.IsBooked(2, 1));
    EXPECT_FALSE(grid.IsBooked(1, 9));
}

TEST_F(RoomBookingsTest, ASaveReplacesWhatTheGridShowedAndKeepsTheRest) {
    const int shown = booking("20260302", 1, "0800", "0900", 4, anna, 1, 3);
    const int odd = booking("20260302", 2, "0810", "0910", 4, bela);
    const int beyond = booking("20260302", 3, "1000", "1100", 4, anna);
    const int cancelled = booking("20260302", 1, "1000", "1100", 4, bela, 3);
    auto db = TimetableRows::desk();
    RoomGrid grid;
    grid.Build(layout);
    RoomBookings rooms(*db, here);
    RoomDay d = rooms.LoadDay(grid, QDate(2026, 3, 2));
    const std::string before = day("20260302");

    // Unchanged: the same blocks under new ids, written now; what the grid left off stays as it was.
    RoomSaveResult r = rooms.SaveDay(d, grid.Blocks());
    ASSERT_TRUE(r.ok) << r.messageKey.toStdString() << r.error.toStdString();
    EXPECT_EQ(r.messageKey, QStringLiteral("sav_fogl"));
    EXPECT_EQ(day("20260302"), before);
    // The shown booking's old id is gone: a save deletes the rows the grid showed and inserts its
    // blocks anew, even when nothing was changed.
    EXPECT_EQ(count(QStringLiteral("kv_foglalas"), QStringLiteral("f_id = ?"), {shown}), 0);
    // The time 0800 picks the one row that was written again. It has week 10, day 1 for Monday, 4
    // rows, its colour 3, the desk's club 2, f_berlet back to 0 and the time of writing set.
    EXPECT_EQ(
        value(QStringLiteral("SELECT CONCAT(f_het, '|', f_nap, '|', f_sorok, '|', f_color, '|', kv_klubid,"
                             " '|', f_berlet, '|', f_aktdate IS NOT NULL) FROM kv_foglalas WHERE"
                             " f_terem = ? AND f_date = '20260302' AND f_tol = '0800'"),
              {court})
            .toStdString(),
        "10|1|4|3|2|0|1");
    // The three bookings the grid left off keep their ids and their 77, so they were not deleted
    // and inserted again with the rest.
    EXPECT_EQ(count(QStringLiteral("kv_foglalas"), QStringLiteral("f_id IN (?, ?, ?) AND f_berlet = 77"),
                    {odd, beyond, cancelled}),
              3);
    // The day saved is the one the next save compares with.
    EXPECT_EQ(ids(r.day.leftOff), QList<int>({odd, beyond, cancelled}));
    // The day has to be taken over after each save. The old one lists ids that no longer exist,
    // and a save with it would be refused as changed.
    d = r.day;

    // A block over a kept booking that holds its time is refused with its time, nothing written.
    grid.Book(2, 2, bela, QStringLiteral("Nagy Béla"), 1);
    // The painted row 2 of sub-room 2 is 08:15-08:30, inside the kept booking 08:10-09:10 that the
    // grid could not show. The refusal names that booking's time, since the operator does not see
    // it in the grid.
    r = rooms.SaveDay(d, grid.Blocks());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messageKey, QStringLiteral("e_usedfog"));
    EXPECT_EQ(r.detail, QStringLiteral("08:10-09:10"));
    EXPECT_EQ(day("20260302"), before);

    // Over the cancelled one it is stored; blocks freed, split and moved with it.
    grid.Free(2, 2);
    // Four single rows for the same client and colour, 10:00 to 11:00, are stored as one booking.
    for (int row = 9; row <= 12; ++row)
        grid.Book(1, row, anna, QStringLiteral("Kiss Anna"), 2);
    // Freeing 08:15-08:30 cuts Anna's hour in two. Both parts, 08:00-08:15 and 08:30-09:00, keep
    // the state 1 of the booking they come from.
    grid.Free(1, 2);
    r = rooms.SaveDay(d, grid.Blocks());
    ASSERT_TRUE(r.ok) << r.messageKey.toStdString() << r.error.toStdString();
    const std::string a = std::to_string(anna), b = std::to_string(bela);
    // At 10:00 in sub-room 1 Anna's new booking stands beside Béla's cancelled one; the state
    // orders the two, 0 before 3.
    EXPECT_EQ(day("20260302"), "1 " + a + " 0800-0815 1, 1 " + a + " 0830-0900 1, 1 " + a +
                                   " 1000-1100 0, 1 " + b + " 1000-1100 3, 2 " + b + " 0810-0910 0, 3 " + a +
                                   " 1000-1100 0");
}

TEST_F(RoomBookingsTest, ADayChangedSinceItsLoadIsNotSaved) {
    booking("20260302", 1, "0800", "0900", 4, anna);
    auto db = TimetableRows::desk();
    RoomGrid grid;
    grid.Build(layout);
    RoomBookings rooms(*db, here);
    // Loaded once and used for all the changes. That works because every save below is refused, so
    // this day is never replaced by a newer one.
    const RoomDay d = rooms.LoadDay(grid, QDate(2026, 3, 2));
    grid.Book(2, 1, bela, QStringLiteral("Nagy Béla"), 1);
    // Each change is made after the load, behind the desk's back. The added booking is a cancelled
    // one the grid would not even show, and the new id without any other difference is what
    // another desk's save leaves.
    struct Change {
        const char* name;
        const char* sql;
    } const changes[] = {
        {"a booking added",
         "INSERT INTO kv_foglalas (f_user, f_date, f_terem, f_szoba, f_tol, f_ig, f_ok) VALUES"
         " (1, '20260302', %1, 2, '1100', '1200', 3)"},
        {"its state", "UPDATE kv_foglalas SET f_ok = 1 WHERE f_terem = %1"},
        {"its time", "UPDATE kv_foglalas SET f_ig = '0915' WHERE f_terem = %1"},
        {"saved again elsewhere", "UPDATE kv_foglalas SET f_id = f_id + 1000 WHERE f_terem = %1"},
        {"deleted", "DELETE FROM kv_foglalas WHERE f_terem = %1"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM kv_foglalas"));
        // The booking is put back under the very id the loaded day knows. With a new id each case
        // would be refused for that alone, whatever its own change was.
        exec(QStringLiteral(
                 "INSERT INTO kv_foglalas (f_id, f_user, f_date, f_terem, f_szoba, f_tol, f_ig, f_sorok)"
                 " VALUES (?, ?, '20260302', ?, 1, '0800', '0900', 4)"),
             {d.shown.first().id, anna, court});
        exec(QString::fromLatin1(c.sql).arg(court));
        const std::string before = day("20260302");
        const RoomSaveResult r = rooms.SaveDay(d, grid.Blocks());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messageKey, QStringLiteral("fog_valt"));
        EXPECT_EQ(day("20260302"), before);
    }
    // A day that could not be read is not saved over either.
    RoomDay unread;
    // The last change emptied the court's day, so an empty day would match the table. It must be
    // refused all the same, because it never came from a successful load.
    unread.roomId = court;
    unread.date = QDate(2026, 3, 2);
    const std::string before = day("20260302");
    EXPECT_EQ(rooms.SaveDay(unread, grid.Blocks()).messageKey, QStringLiteral("fog_valt"));
    EXPECT_EQ(day("20260302"), before);
}

// Two desks that loaded one day save their paintings at once: the first to lock the court stores its
// day, the other finds the day changed and stores nothing.
TEST_F(RoomBookingsTest, TwoDesksSavingOneDayAtOnceStoreOneOfThem) {
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        exec(QStringLiteral("DELETE FROM kv_foglalas"));
        booking("20260302", 1, "0800", "0900", 4, anna);
        RoomSaveResult results[2];
        // Both desks wait here after loading and painting, so neither can load what the other has
        // already saved.
        std::latch loaded(2);
        auto deskAt = [&](int i) {
            // Each desk loads the day, paints another client over the same hour of court 2 and saves.
            auto db = TimetableRows::desk();
            // Each desk has its own connection and grid and writes its own element of results, so
            // the two threads share nothing they would need to lock.
            RoomGrid grid;
            grid.Build(layout);
            const RoomDay d = RoomBookings(*db, here).LoadDay(grid, QDate(2026, 3, 2));
            for (int row = 5; row <= 8; ++row)
                grid.Book(2, row, i == 0 ? anna : bela, QString(), i);
            loaded.arrive_and_wait();
            // Another RoomBookings than the one that loaded: what the save compares with travels
            // in the day itself, not in the object.
            results[i] = RoomBookings(*db, here).SaveDay(d, grid.Blocks());
        };
        std::thread other(deskAt, 1);
        deskAt(0);
        other.join();
        // Exactly one may succeed. Two successes would mean that one desk wrote over the other's
        // day, two failures that the lock kept both out.
        ASSERT_NE(results[0].ok, results[1].ok);
        const int winner = results[0].ok ? 0 : 1;
        EXPECT_EQ(results[1 - winner].messageKey, QStringLiteral("fog_valt"));
        // The loser is told that the day has changed; that is an answer, not a database error, so
        // no error text comes with it.
        EXPECT_TRUE(results[1 - winner].error.isEmpty()) << results[1 - winner].error.toStdString();
        EXPECT_EQ(day("20260302"), "1 " + std::to_string(anna) + " 0800-0900 0, 2 " +
                                       std::to_string(winner == 0 ? anna : bela) + " 0900-1000 0");
    }
}

TEST_F(RoomBookingsTest, ARepetitionIsRefusedForTheFirstReasonInTheOrderTheOperatorIsTold) {
    // A room that is chosen but has no length for its rows, against the one below that is not
    // chosen at all. Each has its own refusal.
    RoomGridLayout incomplete = layout;
    incomplete.slotMinutes = 0;
    RoomGridLayout none;
    struct Case {
        const char* name;
        // Each case spoils a series that is otherwise valid. Those with two things wrong show the
        // order of the checks: sub-room 0 with no count is refused for the sub-room, no count with
        // no interval for the count.
        std::function<void(RecurringBooking&)> change;
        const char* key;
    } const cases[] = {
        {"no room", [&](RecurringBooking& b) { b.room = none; }, "fog_nte"},
        {"a room without a grid", [&](RecurringBooking& b) { b.room = incomplete; }, "fg_ned"},
        {"sub-room 0 and no count", [](RecurringBooking& b) { b.subRoom = 0, b.count = 0; }, "fog_tsz"},
        {"sub-room above the room's", [](RecurringBooking& b) { b.subRoom = 3; }, "fog_tsz"},
        {"a negative sub-room", [](RecurringBooking& b) { b.subRoom = -1; }, "fog_tsz"},
        {"no count and no interval", [](RecurringBooking& b) { b.count = 0, b.interval = 0; }, "efg_alk"},
        {"a negative count", [](RecurringBooking& b) { b.count = -1; }, "efg_alk"},
        {"no interval", [](RecurringBooking& b) { b.interval = 0; }, "efg_ism"},
        {"ending before it starts", [](RecurringBooking& b) { b.to = QTime(8, 45); }, "ism_tierr"},
        {"before the opening", [](RecurringBooking& b) { b.from = QTime(7, 45); }, "ti_nyzerr"},
        {"after the closing", [](RecurringBooking& b) { b.to = QTime(12, 15); }, "ti_nyzerr"},
        {"a length off the division", [](RecurringBooking& b) { b.to = QTime(9, 50); }, "ti_idte"},
        {"at 08:10, off the rows", [](RecurringBooking& b) { b.from = QTime(8, 10), b.to = QTime(9, 10); },
         "ism_ok"},
        {"equal times", [](RecurringBooking& b) { b.to = b.from; }, "ism_ok"},
        {"the whole opening", [](RecurringBooking& b) { b.from = QTime(8, 0), b.to = QTime(12, 0); },
         "ism_ok"},
    };
    // The accepted cases mark the limits: 08:10-09:10 passes since only its length must divide by
    // 15 minutes, while 09:00-09:50 does not with its 50; equal times pass, and so do times on the
    // opening and the closing.
    auto db = TimetableRows::desk();
    RoomBookings rooms(*db, here);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecurringBooking b = weekly(4, QTime(9, 0), QTime(10, 0));
        c.change(b);
        const RoomSaveResult r = rooms.CheckRecurring(b);
        EXPECT_EQ(r.messageKey.toStdString(), c.key);
        EXPECT_EQ(r.ok, std::string(c.key) == "ism_ok");
        EXPECT_TRUE(r.error.isEmpty());
        // Only refused series are saved here. An accepted one would be stored, and the empty table
        // expected by the later cases would be gone.
        if (!r.ok) {
            // The save refuses alike and stores nothing.
            EXPECT_EQ(rooms.SaveRecurring(b).messageKey.toStdString(), c.key);
            EXPECT_EQ(count(QStringLiteral("kv_foglalas")), 0);
        }
    }
    RecurringBooking noClient = weekly(4, QTime(9, 0), QTime(10, 0));
    // All else in the series is valid, so the refusal can only be for the missing client.
    noClient.clientId = 0;
    EXPECT_EQ(rooms.SaveRecurring(noClient).messageKey, QStringLiteral("fog_nusr"));
    EXPECT_EQ(count(QStringLiteral("kv_foglalas")), 0);
}

TEST_F(RoomBookingsTest, ARepetitionIsStoredWholeOnItsDaysOrNotAtAll) {
    auto db = TimetableRows::desk();
    RoomBookings rooms(*db, here);
    // The occasions are 2, 9, 16 and 23 March, 09:00 to 10:00 in sub-room 1.
    const RecurringBooking b = weekly(4, QTime(9, 0), QTime(10, 0));
    // In its way: a cancelled booking on the 9th, another sub-room on the 16th, touching times on the 23rd.
    booking("20260309", 1, "0900", "1000", 4, bela, 3);
    booking("20260316", 2, "0900", "1000", 4, bela, 1);
    // Begins at 10:00, the moment the series' hour ends. Times that only touch do not overlap.
    booking("20260323", 1, "1000", "1100", 4, bela, 1);
    const RoomSaveResult check = rooms.CheckRecurring(b);
    EXPECT_TRUE(check.ok);
    EXPECT_EQ(check.messageKey, QStringLiteral("ism_ok"));
    // The check before it stored nothing and reserved nothing, so the save looks at the days again
    // by itself.
    const RoomSaveResult saved = rooms.SaveRecurring(b);
    ASSERT_TRUE(saved.ok) << saved.messageKey.toStdString() << saved.error.toStdString();
    EXPECT_EQ(saved.messageKey, QStringLiteral("ism_sav"));
    EXPECT_EQ(
        value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(f_date, ' ', f_nap, ' ', f_het, ' ', f_szoba, ' ',"
                             " f_tol, '-', f_ig, ' ', f_ok, ' ', f_sorok, ' ', f_color, ' ', kv_klubid)"
                             " ORDER BY f_date SEPARATOR ', ') FROM kv_foglalas WHERE f_user = ?"),
              {anna})
            .toStdString(),
        "20260302 1 10 1 0900-1000 0 4 4 2, 20260309 1 11 1 0900-1000 0 4 4 2, "
        "20260316 1 12 1 0900-1000 0 4 4 2, 20260323 1 13 1 0900-1000 0 4 4 2");

    // The third occasion of another series overlaps a valid booking: that day, and nothing stored.
    exec(QStringLiteral("DELETE FROM kv_foglalas WHERE f_user = ?"), {anna});
    // 09:30-10:30 shares half an hour with the series on its third day. The two occasions before
    // it are free, and they must not be stored either.
    booking("20260316", 1, "0930", "1030", 4, bela, 1);
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "check");
        const RoomSaveResult r = save ? rooms.SaveRecurring(b) : rooms.CheckRecurring(b);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messageKey, QStringLiteral("ism_err"));
        EXPECT_EQ(r.taken, QDate(2026, 3, 16));
        EXPECT_EQ(count(QStringLiteral("kv_foglalas"), QStringLiteral("f_user = ?"), {anna}), 0);
    }
    // Every day behind it taken too: still the first occasion that is, in the order of the occasions.
    RecurringBooking backwards = b;
    backwards.firstDate = QDate(2026, 3, 30);
    // A negative interval runs back in time: 30, 23, 16 and 9 March. Both the 23rd and the 16th
    // are taken now; the 23rd is the answer because it comes first in the series, though it is
    // later in the calendar.
    backwards.interval = -7;
    booking("20260323", 1, "0900", "0915", 1, bela, 0);
    EXPECT_EQ(rooms.CheckRecurring(backwards).taken, QDate(2026, 3, 23));

    // A long series is looked at whole: a day far down it taken refuses it; free, it is stored whole.
    exec(QStringLiteral("DELETE FROM kv_foglalas"));
    RecurringBooking daily = b;
    daily.interval = 1;
    daily.count = 2500;
    // The 2301st of 2500 daily occasions, far enough down to show that the days are looked at to
    // the end and not just a first portion of them.
    const QDate late = daily.firstDate.addDays(2300);
    // The pointer from constData() stays valid because the temporary byte array lives until the
    // whole call is finished.
    const int blocking = booking(late.toString(QStringLiteral("yyyyMMdd")).toLatin1().constData(), 1, "0900",
                                 "1000", 4, bela, 2);
    EXPECT_EQ(rooms.SaveRecurring(daily).taken, late);
    // The one row is the blocking booking itself; none of the 2300 free days before it was stored.
    EXPECT_EQ(count(QStringLiteral("kv_foglalas")), 1);
    exec(QStringLiteral("DELETE FROM kv_foglalas WHERE f_id = ?"), {blocking});
    const RoomSaveResult stored = rooms.SaveRecurring(daily);
    EXPECT_TRUE(stored.ok) << stored.error.toStdString();
    EXPECT_EQ(count(QStringLiteral("kv_foglalas"), QStringLiteral("f_user = ?"), {anna}), 2500);
}

// The program's overlap test gives what the database's gives, for one day and for many.
TEST_F(RoomBookingsTest, TheOverlapTestsOfTheProgramAndTheDatabaseAgree) {
    booking("20260302", 1, "1000", "1100", 4, bela, 1);
    booking("20260309", 1, "1000", "1100", 4, bela, 0);
    auto db = TimetableRows::desk();
    BookingService s(*db, here);
    // The first five spans share time with 10:00-11:00: equal, over either end, inside and around.
    // The other three touch it or lie apart.
    const char* const times[][2] = {{"1000", "1100"}, {"0930", "1030"}, {"1030", "1130"}, {"1015", "1045"},
                                    {"0900", "1200"}, {"0900", "1000"}, {"1100", "1200"}, {"0800", "0900"}};
    for (const auto& t : times) {
        SCOPED_TRACE(std::string(t[0]) + "-" + t[1]);
        const QString from = QString::fromLatin1(t[0]), to = QString::fromLatin1(t[1]);
        const bool meets = TimesMeet(from, to, QStringLiteral("1000"), QStringLiteral("1100"));
        // The database answers whether the slot is free, TimesMeet() whether the times overlap, so
        // one is the opposite of the other. For 09:00-10:00 the times do not meet and the slot is
        // free.
        EXPECT_EQ(!s.IsRoomSlotFree(court, QStringLiteral("20260302"), from, to, 1), meets);
        // The days are asked out of order, with one that has no booking. The answer holds the
        // taken ones alone, in the order of the calendar.
        const QStringList taken = s.TakenDays(
            court, {QStringLiteral("20260309"), QStringLiteral("20260302"), QStringLiteral("20260316")}, from,
            to, 1);
        EXPECT_TRUE(s.error().isEmpty());
        EXPECT_EQ(taken, meets ? QStringList({QStringLiteral("20260302"), QStringLiteral("20260309")})
                               : QStringList());
        // The same day and times in the other sub-room are free, so a booking blocks its own
        // sub-room only.
        EXPECT_TRUE(s.TakenDays(court, {QStringLiteral("20260302")}, from, to, 2).isEmpty());
    }
}

// Two desks storing overlapping series at once: one series is stored whole, the other refused.
TEST_F(RoomBookingsTest, TwoDesksStoringOverlappingSeriesAtOnceStoreOne) {
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        exec(QStringLiteral("DELETE FROM kv_foglalas"));
        RecurringBooking mine = weekly(8, QTime(9, 0), QTime(10, 0));
        RecurringBooking theirs = weekly(8, QTime(9, 30), QTime(10, 30));
        theirs.clientId = bela;
        // Her eight weeks run from 2 March to 20 April, his from 16 March to 4 May. They share six
        // Mondays, on which 09:00-10:00 and 09:30-10:30 overlap by half an hour.
        theirs.firstDate = QDate(2026, 3, 16);
        RoomSaveResult other;
        std::latch start(2);
        std::thread t([&] {
            auto db = TimetableRows::desk();
            start.arrive_and_wait();
            other = RoomBookings(*db, here).SaveRecurring(theirs);
        });
        auto db = TimetableRows::desk();
        start.arrive_and_wait();
        const RoomSaveResult r = RoomBookings(*db, here).SaveRecurring(mine);
        // Joined before any ASSERT, because a failing one leaves the test at once, and destroying
        // a thread that is still joinable ends the program. It also makes other ready to read.
        t.join();
        ASSERT_TRUE(r.error.isEmpty() && other.error.isEmpty())
            << r.error.toStdString() << other.error.toStdString();
        ASSERT_NE(r.ok, other.ok);
        EXPECT_EQ((r.ok ? other : r).messageKey, QStringLiteral("ism_err"));
        // Eight rows in all and all eight the winner's: the refused series left nothing behind,
        // not even its weeks that were free.
        EXPECT_EQ(count(QStringLiteral("kv_foglalas")), 8);
        EXPECT_EQ(count(QStringLiteral("kv_foglalas"), QStringLiteral("f_user = ?"), {r.ok ? anna : bela}),
                  8);
    }
}

// Both saves cut at every point of their desk's connection: all or nothing, as reported.
TEST_F(RoomBookingsTest, BothSavesAreAllOrNothingWhereverTheirConnectionIsCut) {
    auto db = TimetableRows::desk();
    // Kept outside the cases because the setup fills them and the operation uses them, once for
    // each run.
    RoomGrid grid;
    RoomDay loaded;
    const std::string painted = "1 " + std::to_string(anna) + " 0800-0900 1, 1 " + std::to_string(bela) +
                                " 0900-0915 0, 2 " + std::to_string(bela) + " 1000-1100 3";
    struct UnitCase {
        const char* name;
        std::function<void()> setup;
        std::function<bool(QString&)> operation;
        std::string before, after;
        int rowsAfter;
    } const cases[] = {
        {"a day's save",
         [&] {
             // Runs before every cut. The day must be loaded again each time, since the rows are
             // new and have other ids than those a day loaded earlier knows.
             exec(QStringLiteral("DELETE FROM kv_foglalas"));
             booking("20260302", 1, "0800", "0900", 4, anna, 1);
             booking("20260302", 2, "1000", "1100", 4, bela, 3);
             grid.Build(layout);
             loaded = RoomBookings(*db, here).LoadDay(grid, QDate(2026, 3, 2));
             // Row 5 is 09:00, so the save has Béla's 09:00-09:15 to add beside Anna's hour. His
             // cancelled booking in sub-room 2 stays in both texts, as the grid does not show it.
             grid.Book(1, 5, bela, QString(), 1);
         },
         [&](QString& e) {
             const RoomSaveResult r = RoomBookings(*db, here).SaveDay(loaded, grid.Blocks());
             e = r.error;
             return r.ok;
         },
         "1 " + std::to_string(anna) + " 0800-0900 1, 2 " + std::to_string(bela) + " 1000-1100 3", painted,
         3},
        {"a repetition's save", [&] { exec(QStringLiteral("DELETE FROM kv_foglalas")); },
         [&](QString& e) {
             // day() sees only the first of the six Mondays. The other five are covered by the
             // count of rows, 6 after a success and 0 before.
             const RoomSaveResult r =
                 RoomBookings(*db, here).SaveRecurring(weekly(6, QTime(9, 0), QTime(10, 0)));
             e = r.error;
             return r.ok;
         },
         "", "1 " + std::to_string(anna) + " 0900-1000 0", 6},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<kvtest::KillRun> runs =
            kvtest::ForEachKillPoint(*db, c.setup, c.operation, [&](const kvtest::KillRun& run) {
                const std::string where = run.describe().toStdString() + " " + run.error.toStdString();
                // A run whose connection was cut is expected to succeed as well. The two checks
                // after it compare the tables with what was reported, so a success with half the
                // rows would be caught.
                EXPECT_TRUE(run.ok) << where;
                EXPECT_EQ(day("20260302"), run.ok ? c.after : c.before) << where;
                // After a failure the table must be as the setup left it: two rows for the day's
                // save, none for the repetition, whose text before is empty.
                EXPECT_EQ(count(QStringLiteral("kv_foglalas")),
                          run.ok ? c.rowsAfter : int(c.before.empty() ? 0 : 2))
                    << where;
            });
        // A lower bound on the runs, so that neither save passes with its connection cut at hardly
        // any point.
        EXPECT_GE(runs.size(), 5);
    }
}

} // namespace
