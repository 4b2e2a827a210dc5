// The bookings' states and the free places they hold, through BookingService on the database: every
// transition of a booking with its message and the place it takes or gives back, the class booked from
// the timetable and at an entry, the overlap test and the count of a slot, the pending tests of the
// reception, the free slots of a day per workstation, and the places after desks racing for a class,
// the sweep racing a delete and a take-back, and every writer cut at every point of its connection.

#include "bookingservice.h"
#include "clock.h"
#include "deskinfo.h"
#include "entrydesk.h"
#include "entryrecords.h"
#include "fixture.h"
#include "foglalaslista.h"
#include "killhelper.h"
#include "maintimer.h"
#include "transaction.h"

#include <QScopeGuard>
#include <atomic>
#include <latch>
#include <thread>

namespace {

// The helpers write bookings and places directly, past BookingService, so a test can start from
// any state without leaning on the code it tests. The members are set up before a test and then
// only read, also by the threads of the racing tests, which share these values but open a
// connection each.
class StatesTest : public BookingsTest {
protected:
    // A room of group classes, its week 10 of 2026 with a Monday 18:00 class of <capacity> places, an
    // instructor and two clients.
    void SetUp() override {
        // The base's preparation has to come before the first insert; an override without this
        // call would skip it.
        BookingsTest::SetUp();
        desk.login = QStringLiteral("recept");
        desk.clubId = 1;
        desk.workstation = QStringLiteral("RECEPCIO1");
        room = addRoom(QStringLiteral("Nagyterem"), 20);
        yoga = addClassType(QStringLiteral("Jóga"), 60);
        instructor = person("Lendület", "Zoltán", 5);
        anna = person("Kiss", "Anna");
        bela = person("Nagy", "Béla");
        timetable = addTimetable(room, {2026, 10});
        cls = addClass(timetable, room,
                       {.weekday = 0,
                        .start = "1800",
                        .end = "1900",
                        .type = yoga,
                        .instructor = instructor,
                        .capacity = 2,
                        .free = 2});
    }
    // The users are deleted by id, so other rows of kv_users stay. The clock must be released
    // because at() fixes it for the whole program, and a later test would otherwise go on in March
    // 2026.
    void TearDown() override {
        exec(QStringLiteral("DELETE FROM kv_users WHERE u_id IN (?, ?, ?)"), {instructor, anna, bela});
        Clock::release();
    }

    static int person(const char* surname, const char* given, int category = 1) {
        return exec(
            QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_kategoria) VALUES (?, ?, ?)"),
            {QString::fromUtf8(surname), QString::fromUtf8(given), category});
    }
    // A booking of the class in a state; one in states 0 to 2 takes its place.
    int classBooking(int state, int client = 0, int entry = 0,
                     const QString& day = QStringLiteral("20260302")) {
        // Keeps the rule that the places taken equal the bookings in states 0, 1 and 2, so that
        // placesAgree holds before the operation under test. The class needs a free place here
        // unless the state is not attended, as the table refuses a count below 0.
        if (state != BookingNotAttended)
            exec(QStringLiteral("UPDATE kv_hetiorarend SET ho_szabad = ho_szabad - 1 WHERE ho_id = ?"),
                 {cls});
        // A client of 0 means anna, and an entry of 0 a booking made without one. The default day
        // 20260302 is the Monday of week 10 of 2026, the class's own day, and f_orarendid ties the
        // row to the class.
        return exec(QStringLiteral("INSERT INTO kv_foglalas (f_user, f_date, f_terem, f_tol, f_ig, f_ok,"
                                   " f_orarendid, f_belepesid) VALUES (?, ?, ?, '1800', '1900', ?, ?, ?)"),
                    {client != 0 ? client : anna, day, room, state, cls, entry});
    }
    // A booking of an individually booked room's sub-room.
    static int roomBooking(int courtId, const char* day, const char* from, const char* to, int subRoom,
                           int state = 0, int client = 0) {
        // No f_orarendid is written, so the row belongs to no class and no free places change with
        // it.
        return exec(
            QStringLiteral("INSERT INTO kv_foglalas (f_user, f_date, f_terem, f_szoba, f_tol, f_ig, f_ok)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {client, QString::fromLatin1(day), courtId, subRoom, QString::fromLatin1(from),
             QString::fromLatin1(to), state});
    }
    int freePlaces() const {
        return value(QStringLiteral("SELECT ho_szabad FROM kv_hetiorarend WHERE ho_id = ?"), {cls}).toInt();
    }
    // Gives an empty text once the booking's row is gone, which is how the tests recognise a
    // delete.
    static QString stateOf(int booking) {
        return value(QStringLiteral("SELECT f_ok FROM kv_foglalas WHERE f_id = ?"), {booking});
    }
    // Fixes the program's clock and the desk connection's server clock at the moment.
    std::unique_ptr<DbConnection> at(const char* moment) {
        // The present can be asked of Clock or of the server through the connection. Fixed to
        // different moments, the two could disagree about which day is today.
        Clock::setFixed(
            QDateTime::fromString(QString::fromLatin1(moment), QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        return TimetableRows::desk(QString::fromLatin1(moment));
    }

    DeskInfo desk;
    int room = 0, yoga = 0, instructor = 0, anna = 0, bela = 0, timetable = 0, cls = 0;
};

// Every transition a booking can make outside its making, as cases: the state it is in, whether its
// class has a free place, the operation; the state it is left in (-1: deleted), the change of the
// class's free places and the message.
TEST_F(StatesTest, EveryStateChangeTakesOrGivesAPlaceOnlyWhenItEntersOrLeavesTheHoldingStates) {
    // NoShow stands apart: MarkNoShow returns a bool and a changed flag instead of a
    // BookingResult, so its cases have an empty key.
    enum Op { Valid, Temporary, Delete, NoShow };
    // The class has 2 places. From state 3 to 1 the booking needs one, so 2 free become 1 and the
    // change is -1; with both places taken it stays in 3 with noszabad. From 2 to 1 on a full
    // class the change is 0, as the booking holds its own place already. A delete gives 1 back,
    // except from state 3, which holds none.
    struct Case {
        int from;
        bool full; // the other place of the class is taken too
        Op op;
        int to;
        int change;
        const char* key;
    } const cases[] = {
        {0, false, Valid, 1, 0, "erv_ok"},
        {1, false, Valid, 1, 0, "erv_ok"},
        {2, true, Valid, 1, 0, "erv_ok"},
        {3, false, Valid, 1, -1, "erv_ok"},
        {3, true, Valid, 3, 0, "noszabad"},
        {0, false, Temporary, 2, 0, "erv_ide"},
        {1, true, Temporary, 2, 0, "erv_ide"},
        {3, false, Temporary, 2, -1, "erv_ide"},
        {3, true, Temporary, 3, 0, "noszabad"},
        {0, false, Delete, -1, 1, "fogl_del"},
        {1, true, Delete, -1, 1, "fogl_del"},
        {2, false, Delete, -1, 1, "fogl_del"},
        {3, false, Delete, -1, 0, "fogl_del"},
        {0, false, NoShow, 3, 1, ""},
        {1, false, NoShow, 1, 0, ""},
        {2, false, NoShow, 2, 0, ""},
        {3, true, NoShow, 3, 0, ""},
    };
    auto db = TimetableRows::desk();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " op " << c.op << (c.full ? " full" : ""));
        exec(QStringLiteral("DELETE FROM kv_foglalas"));
        exec(QStringLiteral("UPDATE kv_hetiorarend SET ho_szabad = ho_ferohely"));
        const int b = classBooking(c.from);
        // The number of free places is read once, before the loop, and each booking takes one.
        // Beside a booking that holds a place the loop adds 1, beside one in state 3 it adds 2.
        if (c.full)
            for (int i = freePlaces(); i > 0; --i)
                classBooking(BookingValid, bela);
        // Read after the set-up, so the difference checked below is the operation's own.
        const int before = freePlaces();
        BookingService s(*db, desk);
        BookingResult r;
        bool swept = false;
        switch (c.op) {
        case Valid:
            r = s.Validate(b, BookingValid);
            break;
        case Temporary:
            r = s.Validate(b, BookingTemporary);
            break;
        case Delete:
            r = s.Delete(b);
            break;
        case NoShow:
            // True means that MarkNoShow ran without a failure, not that it changed the booking.
            // That is told by swept, which is true just for a pending one.
            ASSERT_TRUE(s.MarkNoShow(b, &swept)) << s.error().toStdString();
            EXPECT_EQ(swept, c.from == BookingPending);
            break;
        }
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        if (c.op != NoShow) {
            EXPECT_EQ(r.messageKey, QString::fromLatin1(c.key));
            // A full class is a refusal, not a failure: ok is false and there is a message, while
            // error stays empty.
            EXPECT_EQ(r.ok, QLatin1String(c.key) != QLatin1String("noszabad"));
        }
        EXPECT_EQ(stateOf(b), c.to < 0 ? QString() : QString::number(c.to));
        EXPECT_EQ(freePlaces() - before, c.change);
        EXPECT_EQ(placesAgree(), QString());
    }
    // A booking gone meanwhile (deleted at another desk): nothing happens, without a word.
    exec(QStringLiteral("DELETE FROM kv_foglalas"));
    exec(QStringLiteral("UPDATE kv_hetiorarend SET ho_szabad = ho_ferohely"));
    const int gone = classBooking(BookingPending);
    exec(QStringLiteral("DELETE FROM kv_foglalas WHERE f_id = ?"), {gone});
    BookingService s(*db, desk);
    // The row was deleted past the service, so its place is still taken and placesAgree is not
    // asked here. With neither message nor error, the outcome cannot be mistaken for a full class
    // or for a database failure.
    for (const BookingResult& r : {s.Validate(gone, BookingValid), s.Delete(gone)}) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messageKey, QString());
        EXPECT_EQ(r.error, QString());
    }
}

// A not attended room booking wins its time back only while no other booking holds it in its sub-room.
TEST_F(StatesTest, ANotAttendedRoomBookingIsValidatedOnlyWhileItsTimeIsFreeInItsSubRoom) {
    const int court =
        addRoom(QStringLiteral("Squash"), 3, QStringLiteral("070000"), QStringLiteral("220000"), 60, 1, 0);
    auto db = TimetableRows::desk();
    const int mine = roomBooking(court, "20260302", "1000", "1100", 1, BookingNotAttended, anna);
    // This booking lies inside the other's hour but in sub-room 2, so it must not stand in the
    // way; by the time alone the two would clash.
    const int other = roomBooking(court, "20260302", "1030", "1045", 2, BookingPending, bela);
    BookingResult r = BookingService(*db, desk).Validate(mine, BookingValid);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.messageKey, QStringLiteral("erv_ok"));
    EXPECT_EQ(stateOf(mine), QStringLiteral("1"));

    exec(QStringLiteral("UPDATE kv_foglalas SET f_ok = 3 WHERE f_id = ?"), {mine});
    exec(QStringLiteral("UPDATE kv_foglalas SET f_szoba = 1 WHERE f_id = ?"), {other});
    // The other booking now holds 10:30 to 10:45 in the same sub-room, inside the hour wanted.
    // Temporary validity is asked for this time, which shows that this way out of state 3 checks
    // the time as well.
    r = BookingService(*db, desk).Validate(mine, BookingTemporary);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messageKey, QStringLiteral("noszabad"));
    EXPECT_EQ(stateOf(mine), QStringLiteral("3"));
}

// Two questions are put to one stored booking of 10:00 to 11:00. IsRoomSlotFree looks at one
// sub-room and passes over state 3, while CountSlotBookings counts whatever the state and
// sub-room, so a slot can be free and still have a count of 1.
TEST_F(StatesTest, TimesMeetWhenOneStartsOrEndsInsideOrCoversTheOther) {
    const int court =
        addRoom(QStringLiteral("Squash"), 3, QStringLiteral("070000"), QStringLiteral("220000"), 60, 1, 0);
    // from and to are the slot asked for, not the stored booking. Times meet when from lies before
    // the booking's end and to after its start: 1100 is not before 1100, so a touching slot is
    // free, while 1030 to 1130 meets the booking.
    struct Case {
        const char* name;
        int state, subRoom;
        const char *from, *to;
        bool free;
        int counted;
    } const cases[] = {
        {"touching after", 0, 1, "1100", "1200", true, 0},
        {"touching before", 1, 1, "0900", "1000", true, 0},
        {"equal", 2, 1, "1000", "1100", false, 1},
        {"inside", 0, 1, "1030", "1045", false, 1},
        {"covering", 0, 1, "0900", "1200", false, 1},
        {"over its end", 0, 1, "1030", "1130", false, 1},
        {"not attended", 3, 1, "1000", "1100", true, 1},
        {"another sub-room", 0, 2, "1000", "1100", true, 1},
        {"another day", 0, 1, "1000", "1100", true, 0},
    };
    auto db = TimetableRows::desk();
    BookingService s(*db, desk);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM kv_foglalas"));
        // This case differs in the stored row and not in the question, and it is recognised by its
        // name. Renamed in the table alone, it would store the booking on the day asked for and
        // fail.
        roomBooking(court, QLatin1String(c.name) == QLatin1String("another day") ? "20260303" : "20260302",
                    "1000", "1100", c.subRoom, c.state);
        EXPECT_EQ(s.IsRoomSlotFree(court, QStringLiteral("20260302"), QLatin1String(c.from),
                                   QLatin1String(c.to), 1),
                  c.free);
        EXPECT_EQ(s.CountSlotBookings(court, QStringLiteral("20260302"), QLatin1String(c.from),
                                      QLatin1String(c.to)),
                  c.counted);
    }
}

TEST_F(StatesTest, AClassBookedFromTheTimetableTakesThePlaceAndTheDayOfItsIsoWeek) {
    auto db = TimetableRows::desk();
    BookingService s(*db, desk);
    // Serial numbers from the capacity less the free places.
    const BookingResult first = s.BookClass(cls, anna);
    // With 2 places the first serial is 2 - 2 + 1 = 1 and the second 2 - 1 + 1 = 2. The result's
    // freePlaces is the number left after the booking.
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_EQ(first.messageKey, QStringLiteral("csf_sav"));
    EXPECT_EQ(first.freePlaces, 1);
    // One client may book the same class twice; the second booking takes a place and a serial of
    // its own.
    const BookingResult second = s.BookClass(cls, anna);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(value(QStringLiteral(
                  "SELECT GROUP_CONCAT(CONCAT_WS('|', f_user, f_date, f_het, f_ev, f_terem, f_szoba, f_nap,"
                  " f_tol, f_ig, f_ok, f_sorok, f_oratipus, f_tanar, f_sorszam, kv_klubid, f_orarendid,"
                  " f_berlet, f_belepesid, f_aktdate IS NOT NULL) ORDER BY f_id) FROM kv_foglalas")),
              QStringLiteral("%1|20260302|10|2026|%2|0|0|1800|1900|0|2|%3|%4|1|1|%5|0|0|1,"
                             "%1|20260302|10|2026|%2|0|0|1800|1900|0|2|%3|%4|2|1|%5|0|0|1")
                  .arg(anna)
                  .arg(room)
                  .arg(yoga)
                  .arg(instructor)
                  .arg(cls));
    // For a full class BookClass answers ipover, while BookClassFromEntry and Validate answer
    // noszabad. The refused call writes no row, so the count below stays at 2.
    const BookingResult full = s.BookClass(cls, bela);
    EXPECT_FALSE(full.ok);
    EXPECT_EQ(full.messageKey, QStringLiteral("ipover"));
    EXPECT_EQ(full.freePlaces, 0);
    EXPECT_EQ(count(QStringLiteral("kv_foglalas")), 2);
    // The class is full at this point, so csf_uerr and not ipover shows that a missing client is
    // noticed before the places are looked at.
    EXPECT_EQ(s.BookClass(cls, 0).messageKey, QStringLiteral("csf_uerr"));
    EXPECT_EQ(s.BookClass(cls + 1000, anna).messageKey, QStringLiteral("ora_chg"));
    EXPECT_EQ(placesAgree(), QString());

    // Sunday of week 10, and the Monday of week 1 of 2026, which is 29 December 2025.
    const int sunday = addClass(timetable, room, {.weekday = 6, .type = yoga, .instructor = instructor});
    // The date is counted from the Monday of the timetable's ISO week: 2 March plus weekday 6
    // gives 8 March. In week 1 of 2026 that Monday still lies in 2025, so f_date carries the
    // calendar year 2025 and f_ev the week's year 2026.
    const int newYear =
        addClass(addTimetable(room, {2026, 1}), room, {.weekday = 0, .type = yoga, .instructor = instructor});
    for (int c : {sunday, newYear})
        ASSERT_TRUE(s.BookClass(c, anna).ok);
    EXPECT_EQ(
        value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', f_date, f_nap, f_het, f_ev) ORDER BY f_id)"
                             " FROM kv_foglalas WHERE f_orarendid IN (?, ?)"),
              {sunday, newYear}),
        QStringLiteral("20260308|6|10|2026,20251229|0|1|2026"));
}

TEST_F(StatesTest, AClassBookedAtAnEntryIsValidWithThePassAndTheEntry) {
    // With 5 of 12 places free, 7 are taken and the next serial is 12 - 5 + 1 = 8. The seven rows
    // inserted next stand for the places taken, so bookings and places are in step.
    exec(QStringLiteral("UPDATE kv_hetiorarend SET ho_ferohely = 12, ho_szabad = 5 WHERE ho_id = ?"), {cls});
    for (int i = 0; i < 7; ++i)
        exec(QStringLiteral("INSERT INTO kv_foglalas (f_orarendid, f_ok) VALUES (?, 1)"), {cls});
    auto db = TimetableRows::desk();
    // A booking made at an entry starts in state 1 instead of 0, and its success has no message.
    // The pass 4711 and the entry 815 are stored as given; this test makes no rows for them.
    const BookingResult r = BookingService(*db, desk).BookClassFromEntry(cls, anna, 4711, 815);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.messageKey, QString());
    EXPECT_EQ(r.freePlaces, 4);
    EXPECT_EQ(
        value(QStringLiteral("SELECT CONCAT_WS('|', f_ok, f_sorszam, f_berlet, f_belepesid, f_date) FROM"
                             " kv_foglalas WHERE f_id = ?"),
              {r.bookingId}),
        QStringLiteral("1|8|4711|815|20260302"));
    EXPECT_EQ(freePlaces(), 4);
    exec(QStringLiteral("UPDATE kv_hetiorarend SET ho_szabad = 0 WHERE ho_id = ?"), {cls});
    const BookingResult full = BookingService(*db, desk).BookClassFromEntry(cls, bela, 4712, 816);
    EXPECT_FALSE(full.ok);
    EXPECT_EQ(full.messageKey, QStringLiteral("noszabad"));
    EXPECT_EQ(count(QStringLiteral("kv_foglalas"), QStringLiteral("f_user = ?"), {bela}), 0);
}

TEST_F(StatesTest, PendingMeansPendingOrTemporarilyValidTodayInTheRoomsOfItsKind) {
    const int court =
        addRoom(QStringLiteral("Squash"), 3, QStringLiteral("070000"), QStringLiteral("220000"), 60, 1, 0);
    // Both clocks stand on 2 March 2026, which makes 20260302 in the cases today and 20260301
    // yesterday.
    auto db = at("2026-03-02 09:00:00");
    struct Case {
        const char* name;
        int state;
        bool group; // the room of the class, else the court
        const char* day;
        bool classes, rooms;
    } const cases[] = {
        {"pending class", 0, true, "20260302", true, false},
        {"temporarily valid class", 2, true, "20260302", true, false},
        {"valid class", 1, true, "20260302", false, false},
        {"not attended class", 3, true, "20260302", false, false},
        {"pending class of yesterday", 0, true, "20260301", false, false},
        {"pending court", 0, false, "20260302", false, true},
        {"temporarily valid court", 2, false, "20260302", false, true},
    };
    BookingService s(*db, desk);
    // The desk's load takes the same tests into its read of the client.
    InstallBookingHooks();
    EntryDesk entry(*db, desk);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM kv_foglalas"));
        // The row has no f_orarendid even when it is in the class's room, so whether it counts as
        // a class or as a room booking has to come from the room.
        roomBooking(c.group ? room : court, c.day, "1000", "1100", 0, c.state, anna);
        // Another client has a pending booking in the same room today in each case. A test that
        // left out the client would answer true where false is expected, as for the valid class.
        roomBooking(c.group ? room : court, "20260302", "1000", "1100", 0, BookingPending, bela);
        EXPECT_EQ(s.HasPendingClassBookingToday(anna), c.classes);
        EXPECT_EQ(s.HasPendingRoomBookingToday(anna), c.rooms);
        // Load must give the same two answers as the service, so a change of the rule has to reach
        // both.
        const DeskLoad load = entry.Load(anna);
        ASSERT_TRUE(load.ok) << load.error.toStdString();
        EXPECT_EQ(load.pendingClassBooking, c.classes);
        EXPECT_EQ(load.pendingRoomBooking, c.rooms);
    }
}

// The free slots of today from 10:40 on: the slots of the present hour and later, each with the
// bookings that meet it in every state and sub-room; each workstation keeps its own.
TEST_F(StatesTest, TheFreeSlotsOfTheDayAreBuiltFromThePresentHourForEachWorkstation) {
    // The bookings are chosen for the counts: the one in state 3 and sub-room 2 still counts at
    // 10:00, the one from 11:00 to 13:00 counts in both slots it meets, and the one of the day
    // before does not count.
    const int court =
        addRoom(QStringLiteral("Squash"), 3, QStringLiteral("080000"), QStringLiteral("200000"), 60, 1, 0);
    roomBooking(court, "20260302", "1000", "1100", 2, BookingNotAttended);
    roomBooking(court, "20260302", "1100", "1300", 1, BookingPending);
    roomBooking(court, "20260301", "1500", "1600", 1, BookingPending);
    auto slotsOf = [](const QString& workstation) {
        return value(
            QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', szid_terem, szid_tol, szid_ig,"
                           " szid_ferohely, szid_foglalas, kv_klubid) ORDER BY szid_tol SEPARATOR ' ')"
                           " FROM kv_szabadidok WHERE szid_munkaallomas = ?"),
            {workstation});
    };
    // The number of slots is a whole division from the opening on: 12 hours of 60 minutes give 12,
    // and 2 hours of 45 minutes give 120 / 45 = 2, so none starts at 09:30. Slots that start
    // before the present hour are left out: at 10:40 the 10:00 slot stays, and at 19:10 the 18:30
    // slot is gone. A length of 0 cannot divide and gives one slot that ends where it starts.
    struct Case {
        const char* name;
        const char* moment;
        int openHour, openMinute, hours, length;
        const char* built; // from|to|bookings, the room and its places left out
    } const cases[] = {
        {"08-20 by the hour at 10:40", "2026-03-02 10:40:00", 8, 0, 12, 60,
         "10:00|11:00|1 11:00|12:00|1 12:00|13:00|1 13:00|14:00|0 14:00|15:00|0 15:00|16:00|0 16:00|17:00|0"
         " 17:00|18:00|0 18:00|19:00|0 19:00|20:00|0"},
        {"08:30 with 12 hours: the last slot runs past closing", "2026-03-02 19:10:00", 8, 30, 12, 60,
         "19:30|20:30|0"},
        {"45 minutes in 2 hours", "2026-03-02 07:00:00", 8, 0, 2, 45, "08:00|08:45|0 08:45|09:30|0"},
        {"no length: one slot at the opening", "2026-03-02 07:00:00", 8, 0, 12, 0, "08:00|08:00|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto db = at(c.moment);
        BookingService s(*db, desk);
        ASSERT_TRUE(s.BuildFreeSlots(court, 3, c.openHour, c.openMinute, c.hours, c.length))
            << s.error().toStdString();
        // Fills each short form out to the stored row: 10:00|11:00|1 becomes the court's id,
        // 10:00|11:00, then 3 places, 1 booking and club 1.
        QStringList expected;
        for (const QString& slot : QString::fromLatin1(c.built).split(QLatin1Char(' ')))
            expected << QStringLiteral("%1|%2|3|%3|1")
                            .arg(court)
                            .arg(slot.section(QLatin1Char('|'), 0, 1))
                            .arg(slot.section(QLatin1Char('|'), 2));
        // The whole list has to be equal, so this also shows that a build removes the slots left
        // by the case before it.
        EXPECT_EQ(slotsOf(desk.workstation), expected.join(QLatin1Char(' ')));
    }

    // Another workstation's pick leaves these slots as they are, and the next pick here replaces them.
    const QString mine = slotsOf(desk.workstation);
    auto db = at("2026-03-02 19:10:00");
    DeskInfo other = desk;
    other.workstation = QStringLiteral("RECEPCIO2");
    // Sixteen hours from 06:00 end at 22:00. At 19:10 the half-hour slots starting from 19:00 to
    // 21:30 remain, which makes the 6 counted below.
    ASSERT_TRUE(BookingService(*db, other).BuildFreeSlots(room, 20, 6, 0, 16, 30));
    EXPECT_EQ(slotsOf(desk.workstation), mine);
    EXPECT_EQ(
        count(QStringLiteral("kv_szabadidok"), QStringLiteral("szid_munkaallomas = ?"), {other.workstation}),
        6);
    ASSERT_TRUE(BookingService(*db, desk).BuildFreeSlots(court, 3, 8, 0, 12, 60));
    EXPECT_EQ(slotsOf(desk.workstation), QStringLiteral("%1|19:00|20:00|3|0|1").arg(court));

    // A count that fails ends the build with the database's text; the slots stay as they were.
    exec(QStringLiteral("RENAME TABLE kv_foglalas TO kv_foglalas_away"));
    // Renames the table back however this scope is left; otherwise the tests after it would find
    // no kv_foglalas.
    const auto back =
        qScopeGuard([] { exec(QStringLiteral("RENAME TABLE kv_foglalas_away TO kv_foglalas")); });
    BookingService failing(*db, desk);
    // The count reads the table that is away now, so the build fails partway. Slots it has already
    // removed or written must be undone, which the unchanged list at the end shows.
    EXPECT_FALSE(failing.BuildFreeSlots(court, 3, 8, 0, 12, 60));
    EXPECT_TRUE(failing.error().contains(QLatin1String("kv_foglalas"))) << failing.error().toStdString();
    EXPECT_EQ(slotsOf(desk.workstation), QStringLiteral("%1|19:00|20:00|3|0|1").arg(court));
}

// Four desks booking one class of 20 places ten times each: 20 bookings with the serials 1 to 20, the
// rest refused, and no place below 0.
TEST_F(StatesTest, FourDesksBookingOneClassFillItExactly) {
    // The 20 places are half of the 40 tries to come, so both outcomes must occur, and in equal
    // number.
    exec(QStringLiteral("UPDATE kv_hetiorarend SET ho_ferohely = 20, ho_szabad = 20 WHERE ho_id = ?"), {cls});
    std::latch start(4);
    std::atomic<int> booked{0}, refused{0}, failed{0};
    // Each desk has its own connection, because a transaction belongs to a connection. The latch
    // holds them until all four are connected, so that they compete from the first try. The
    // threads just count, and the checks follow after the joins.
    auto deskThread = [&] {
        auto db = kvtest::OpenRoot();
        start.arrive_and_wait();
        for (int i = 0; i < 10; ++i) {
            const BookingResult r = BookingService(*db, desk).BookClass(cls, anna);
            if (r.ok)
                ++booked;
            else if (r.messageKey == QLatin1String("ipover"))
                ++refused;
            else
                ++failed;
        }
    };
    std::vector<std::thread> desks;
    for (int i = 0; i < 4; ++i)
        desks.emplace_back(deskThread);
    for (std::thread& t : desks)
        t.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(booked, 20);
    EXPECT_EQ(refused, 20);
    EXPECT_EQ(freePlaces(), 0);
    // Twenty different serials from 1 to 20 leave no gap and no double. The serial comes from the
    // free places, so two desks working from the same number would show up here.
    EXPECT_EQ(value(QStringLiteral("SELECT CONCAT(COUNT(DISTINCT f_sorszam), '|', MIN(f_sorszam), '|',"
                                   " MAX(f_sorszam)) FROM kv_foglalas")),
              QStringLiteral("20|1|20"));
    EXPECT_EQ(placesAgree(), QString());
}

// One pending booking made at an entry, due: two workstations sweeping, a desk deleting it and a desk
// taking the entry back, all at once. Whoever acts first wins; its class gets its place back once.
TEST_F(StatesTest, TheSweepADeleteAndATakeBackOfOneBookingGiveItsPlaceBackOnce) {
    InstallBookingHooks();
    // The order in which the desks reach the booking can change from round to round, so the race
    // is repeated with fresh rows.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        exec(QStringLiteral("DELETE FROM kv_foglalas"));
        exec(QStringLiteral("UPDATE kv_hetiorarend SET ho_szabad = ho_ferohely"));
        const int entry =
            exec(QStringLiteral("INSERT INTO kv_kibe_lepesek (kb_irany, kb_datum, kb_idopont, kb_user,"
                                " kv_klubid) VALUES (0, '20260301', '100000', ?, 1)"),
                 {anna});
        exec(QStringLiteral("INSERT INTO kv_kibe_lepesek (kb_irany, kb_datum, kb_idopont, kb_user, kv_klubid)"
                            " VALUES (1, '20260301', '110000', ?, 1)"),
             {anna});
        // The booking carries the entry's id, which ties it to the take-back below, and it takes
        // one of the 2 places.
        const int booking = classBooking(BookingPending, anna, entry, QStringLiteral("20260301"));
        std::latch start(4);
        std::atomic<int> failures{0};
        std::vector<std::thread> desks;
        for (int i = 0; i < 4; ++i)
            desks.emplace_back([&, i] {
                // For the desks it is 2 March, the day after the booking, so the booking is due
                // for the sweep.
                auto db = TimetableRows::desk(QStringLiteral("2026-03-02 09:00:00"));
                start.arrive_and_wait();
                if (i < 2) {
                    QList<SweptBooking> swept;
                    QString error;
                    QStringList unitFailures;
                    // A sweep can fail as a whole or in single bookings, so a false result adds 1
                    // and each text in unitFailures adds another.
                    failures +=
                        !SweepNoShows(*db, 15, &swept, &error, &unitFailures) + int(unitFailures.size());
                } else if (i == 2) {
                    // Coming too late is no failure: a delete that finds the booking gone has ok
                    // false and an empty error, so the error is what counts.
                    failures += !BookingService(*db, desk).Delete(booking).error.isEmpty();
                } else {
                    failures += EntryRecords(*db, desk).DeleteEntry(entry) == EntryRecords::TakeBack::Failed;
                }
            });
        for (std::thread& t : desks)
            t.join();
        EXPECT_EQ(failures, 0);
        // One place was taken, so 2 free means that it came back once. A second return would ask
        // for 3 free of 2, which the table's own limit refuses.
        EXPECT_EQ(freePlaces(), 2);
        EXPECT_EQ(placesAgree(), QString());
        // Depending on who came first, the booking is deleted or in state 3. In neither case may
        // it be left in a state that holds a place.
        EXPECT_EQ(count(QStringLiteral("kv_foglalas"), QStringLiteral("f_ok <> 3")), 0);
    }
}

// A court's hour wanted at once by two desks: one validating a not attended booking of it, the other
// booking it in a unit of its own that asks IsRoomSlotFree first (as the room grid's saves do). Both
// lock the room first, so one of them finds the hour taken.
TEST_F(StatesTest, TwoDesksWantingOneCourtHourAtOnceGetItOnce) {
    const int court =
        addRoom(QStringLiteral("Squash"), 3, QStringLiteral("070000"), QStringLiteral("220000"), 60, 1, 0);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        exec(QStringLiteral("DELETE FROM kv_foglalas"));
        // The validation wants 10:00 to 11:00 and the new booking 10:30 to 11:30 in the same
        // sub-room. They share half an hour, so one has to exclude the other.
        const int absent = roomBooking(court, "20260302", "1000", "1100", 1, BookingNotAttended, anna);
        std::latch start(2);
        BookingResult validated;
        bool booked = false;
        QString error;
        std::thread other([&] {
            auto db = kvtest::OpenRoot();
            start.arrive_and_wait();
            validated = BookingService(*db, desk).Validate(absent, BookingValid);
        });
        auto db = kvtest::OpenRoot();
        start.arrive_and_wait();
        // The question and the insert have to be one unit. The lock on the room lasts until the
        // transaction ends; with the two apart, the other desk could take the hour after the
        // answer and before the insert.
        const bool committed = RunInTransaction(
            *db,
            [&](Transaction&) {
                // Built on the same connection, so that its lock and its read belong to this
                // transaction.
                BookingService s(*db, desk);
                booked = s.IsRoomSlotFree(court, QStringLiteral("20260302"), QStringLiteral("1030"),
                                          QStringLiteral("1130"), 1);
                // The error is looked at before the answer, since a failed read must not pass for
                // a taken hour. A taken hour is a regular end: the function returns true and the
                // unit commits with nothing written.
                if (!s.error().isEmpty())
                    return false;
                return !booked ||
                       db->run(Sql(QStringLiteral("INSERT INTO kv_foglalas (f_user, f_date, f_terem,"
                                                  " f_szoba, f_tol, f_ig) VALUES (?, '20260302', ?, 1,"
                                                  " '1030', '1130')"),
                                   {bela, court}),
                               nullptr, &error);
            },
            error);
        // The join has to come before the first ASSERT, which leaves the test at once; destroying
        // a thread that is still joinable ends the program.
        other.join();
        ASSERT_TRUE(committed) << error.toStdString();
        ASSERT_TRUE(validated.error.isEmpty()) << validated.error.toStdString();
        // Exactly one desk wins. Either the old booking is in state 1, or it stays in 3 beside the
        // new one, so one row outside state 3 is left in both cases.
        EXPECT_NE(booked, validated.ok);
        EXPECT_EQ(validated.messageKey, validated.ok ? QStringLiteral("erv_ok") : QStringLiteral("noszabad"));
        EXPECT_EQ(count(QStringLiteral("kv_foglalas"), QStringLiteral("f_ok <> 3")), 1);
    }
}

// Every writer cut at every point of its desk's connection: all or nothing, as reported, and the places
// agree with the bookings.
TEST_F(StatesTest, EveryWriterIsAllOrNothingWhereverItsConnectionIsCut) {
    auto db = TimetableRows::desk();
    // The operations read this by reference, because each set-up makes a new row with a new id.
    int booking = 0;
    const int entry = 9001;
    // before and after have the form that stateAndPlaces reads. The text 1,0|0 means two bookings
    // in states 1 and 0 with no place free, and -|2 means no booking and both places free.
    struct UnitCase {
        const char* name;
        std::function<void()> setup;
        std::function<bool(QString&)> operation;
        QString before, after; // the bookings' states and the class's free places
    };
    auto reset = [&](int state, int entryId = 0) {
        exec(QStringLiteral("DELETE FROM kv_foglalas"));
        exec(QStringLiteral("UPDATE kv_hetiorarend SET ho_szabad = ho_ferohely"));
        booking = classBooking(state, anna, entryId);
    };
    // Turns a BookingResult into the bool and the error text that an operation of the table has to
    // give.
    auto result = [&](const BookingResult& r, QString& error) {
        error = r.error;
        return r.ok;
    };
    const QString stateAndPlaces = QStringLiteral("SELECT CONCAT(IFNULL(GROUP_CONCAT(f_ok ORDER BY f_id), "
                                                  "'-'), '|', (SELECT ho_szabad FROM kv_hetiorarend"
                                                  " WHERE ho_id = %1)) FROM kv_foglalas")
                                       .arg(cls);
    // The operations work on db, the same connection that is handed to ForEachKillPoint, so the
    // cuts hit them and not the set-up's own statements.
    const UnitCase cases[] = {
        {"booking from the timetable", [&] { reset(BookingValid); },
         [&](QString& e) { return result(BookingService(*db, desk).BookClass(cls, bela), e); }, "1|1",
         "1,0|0"},
        {"booking at an entry", [&] { reset(BookingValid); },
         [&](QString& e) {
             return result(BookingService(*db, desk).BookClassFromEntry(cls, bela, 1, entry), e);
         },
         "1|1", "1,1|0"},
        {"validating a not attended booking", [&] { reset(BookingNotAttended); },
         [&](QString& e) { return result(BookingService(*db, desk).Validate(booking, BookingValid), e); },
         "3|2", "1|1"},
        {"deleting a valid booking", [&] { reset(BookingValid); },
         [&](QString& e) { return result(BookingService(*db, desk).Delete(booking), e); }, "1|1", "-|2"},
        {"the no-show of a pending booking", [&] { reset(BookingPending); },
         [&](QString& e) {
             BookingService s(*db, desk);
             bool changed = false;
             // The flag is needed too: MarkNoShow also returns true for a booking it leaves alone,
             // and the run would then count as done with the state unchanged.
             const bool ok = s.MarkNoShow(booking, &changed) && changed;
             e = s.error();
             return ok;
         },
         "0|1", "3|2"},
        {"releasing an entry's bookings", [&] { reset(BookingValid, entry); },
         [&](QString& e) {
             BookingService s(*db, desk);
             const bool ok = s.ReleaseEntryBookings(entry);
             e = s.error();
             return ok;
         },
         "1|1", "-|2"},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<kvtest::KillRun> runs =
            kvtest::ForEachKillPoint(*db, c.setup, c.operation, [&](const kvtest::KillRun& run) {
                const std::string where = run.describe().toStdString();
                // What the run reports must be what the tables hold. A half-done write, such as
                // 1,0|1 for a new booking whose place was not taken, matches neither text.
                EXPECT_EQ(value(stateAndPlaces), run.ok ? c.after : c.before)
                    << where << " " << run.error.toStdString();
                // This asks more than all or nothing: the writer has to come through the cut and
                // succeed, and the comparison above shows that it did its work once and not twice.
                EXPECT_TRUE(run.ok) << where << " " << run.error.toStdString();
                EXPECT_EQ(placesAgree(), QString()) << where;
            });
        // Without runs the checks in the callback would not be reached and the case would pass
        // without testing anything.
        EXPECT_GE(runs.size(), 5);
    }
}

} // namespace
