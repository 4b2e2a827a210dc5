// The main timer: the no-show sweep of bookings against the database's clock, and what each tick runs.

#include "clock.h"
#include "fixture.h"
#include "maintimer.h"

#include <QScopeGuard>
#include <QTimer>
#include <atomic>
#include <latch>
#include <set>
#include <thread>

namespace {

// The helpers write their rows through the fixture's exec, while most sweeps run on a second
// connection made by at(), so a sweep's result is checked from outside its own session.
class SweepTest : public ReceptionTest {
protected:
    // A connection whose server clock stands at the moment ("YYYY-MM-DD hh:mm:ss").
    static std::unique_ptr<DbConnection> at(const QString& moment) {
        // The timestamp is a session variable, so it pins NOW() for this connection alone and
        // holds it still. Other connections keep their own time, which lets two threads or
        // successive cases have a clock each.
        auto db = kvtest::OpenRoot();
        QString err;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns one.
        EXPECT_TRUE(db->run(Sql("SET timestamp = UNIX_TIMESTAMP(?)", {moment}), nullptr, &err))
            << err.toStdString();
        return db;
    }
    static int addClass(int freePlaces) {
        return exec("INSERT INTO kv_hetiorarend (ho_ferohely, ho_szabad) VALUES (20, ?)", {freePlaces});
    }
    // Days are "YYYYMMDD" and times "hhmm" text. State 0 is the one the sweep picks up; it turns
    // to 3 when swept, and 1 or 3 beforehand is left alone. A class of 0 ties the booking to no
    // class.
    static int book(int client, const QString& day, const QString& from, const QString& to, int classId,
                    int state = 0) {
        return exec("INSERT INTO kv_foglalas (f_user, f_date, f_tol, f_ig, f_orarendid, f_ok) VALUES (?, ?, "
                    "?, ?, ?, ?)",
                    {client, day, from, to, classId, state});
    }
    static int client(const QString& surname, const QString& given) {
        return exec("INSERT INTO kv_users (u_vezeteknev, u_keresztnev) VALUES (?, ?)", {surname, given});
    }
    static int state(int booking) {
        return value("SELECT f_ok FROM kv_foglalas WHERE f_id = ?", {booking}).toInt();
    }
    static int freePlaces(int cls) {
        return value("SELECT ho_szabad FROM kv_hetiorarend WHERE ho_id = ?", {cls}).toInt();
    }
};

// A booking falls due once the minute of start less minutes has fully passed: 10:00 less 15 is
// 09:45, so 09:45:59 is too early and 09:46:00 is due. The subtraction crosses midnight both ways:
// 00:10 less 15 is 23:55 the evening before, and 23:30 with -45 is 00:15 the day after.
TEST_F(SweepTest, BookingsAreDueByDayAndStartTogether) {
    const struct {
        const char* name;
        const char* now;
        const char* day;
        const char* from;
        // Minutes before the start; a negative number puts the moment after the start.
        int minutes;
        int state;
        bool swept;
    } cases[] = {
        {"15 minutes before a 10:00 start: not yet", "2024-03-05 09:45:00", "20240305", "1000", 15, 0, false},
        {"... nor within that minute", "2024-03-05 09:45:30", "20240305", "1000", 15, 0, false},
        {"... to its last second", "2024-03-05 09:45:59", "20240305", "1000", 15, 0, false},
        {"a minute later", "2024-03-05 09:46:00", "20240305", "1000", 15, 0, true},
        {"yesterday's, early in the morning", "2024-03-05 00:01:00", "20240304", "1000", 15, 0, true},
        {"a later day", "2024-03-05 12:00:00", "20240306", "1000", 15, 0, false},
        {"already not attended", "2024-03-05 12:00:00", "20240304", "1000", 15, 3, false},
        {"valid", "2024-03-05 12:00:00", "20240304", "1000", 15, 1, false},
        {"23:30 with -45 minutes, just after midnight of its own day", "2024-03-05 00:16:00", "20240305",
         "2330", -45, 0, false},
        {"23:30 with -45 minutes, after the midnight that follows it", "2024-03-06 00:16:00", "20240305",
         "2330", -45, 0, true},
        {"00:10 with 15 minutes is due late the evening before", "2024-03-04 23:56:00", "20240305", "0010",
         15, 0, true},
        {"... and not a minute earlier than its time", "2024-03-04 23:55:00", "20240305", "0010", 15, 0,
         false},
        {"... nor within that minute", "2024-03-04 23:55:40", "20240305", "0010", 15, 0, false},
        {"a start that cannot be read: the end of its day", "2024-03-05 00:01:00", "20240304", "xx", 15, 0,
         true},
        {"... not before", "2024-03-04 23:40:00", "20240304", "xx", 15, 0, false},
    };
    const int cls = addClass(5);
    const int anna = client(QStringLiteral("Kiss"), QStringLiteral("Anna"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with its own booking only and 5 free places, so 6 afterwards means
        // exactly one place was given back.
        exec("DELETE FROM kv_foglalas");
        exec("UPDATE kv_hetiorarend SET ho_szabad = 5");
        const int b =
            book(anna, QLatin1String(c.day), QLatin1String(c.from), QStringLiteral("1100"), cls, c.state);
        auto db = at(QLatin1String(c.now));
        QList<SweptBooking> swept;
        QString error;
        ASSERT_TRUE(SweepNoShows(*db, c.minutes, &swept, &error)) << error.toStdString();
        EXPECT_EQ(swept.size(), c.swept ? 1 : 0);
        // A booking that is not swept must keep the state it was entered with, which need not be
        // 0.
        EXPECT_EQ(state(b), c.swept ? 3 : c.state);
        EXPECT_EQ(freePlaces(cls), c.swept ? 6 : 5);
    }
}

TEST_F(SweepTest, TheTickShowsEachSweptBookingAndGivesItsPlaceBackOnce) {
    const int cls = addClass(4);
    const int anna = client(QStringLiteral("Kiss"), QStringLiteral("Anna"));
    const int b1 =
        book(anna, QStringLiteral("20240305"), QStringLiteral("1000"), QStringLiteral("1100"), cls);
    const int b2 = book(0, QStringLiteral("20240304"), QStringLiteral("1800"), QStringLiteral("1930"), 0);
    QString err;
    // The tick works on the main form's own connection, so that session's clock is set here. 09:46
    // is the first minute at which the 10:00 booking is due with 15 minutes.
    ASSERT_TRUE(F_Main->DB->run(Sql("SET timestamp = UNIX_TIMESTAMP('2024-03-05 09:46:00')"), nullptr, &err));
    F_Main->NoShowMinutes = 15;

    // With the switch off a tick leaves even a due booking at 0.
    F_Main->BookingSweep = false;
    F_Main->kv_timerTimer();
    EXPECT_EQ(state(b1), 0);

    F_Main->BookingSweep = true;
    F_Main->kv_timerTimer();
    // The second tick finds both bookings at 3 already, so it must add neither a message nor a
    // place.
    F_Main->kv_timerTimer();
    const QString caption = text("fog_nerv");
    // The earlier day comes first although it was entered second. Its client is 0, so both names
    // are empty and only the three separating spaces remain before the time.
    EXPECT_EQ(env->messages(),
              (QList<std::pair<int, QString>>{{1, caption + QStringLiteral("   18:00-19:30")},
                                              {1, caption + QStringLiteral(" Kiss Anna 10:00-11:00")}}));
    EXPECT_EQ(state(b1), 3);
    EXPECT_EQ(state(b2), 3);
    EXPECT_EQ(freePlaces(cls), 5);
    F_Main->BookingSweep = false;
}

// Two workstations sweeping in the same minute: each booking is swept by one of them, and its class gets
// its place back once.
TEST_F(SweepTest, TwoWorkstationsAtOnceGiveEachPlaceBackOnce) {
    // All three start with no free place and get 10 of the 30 bookings each through i % 3, so the
    // final count is exactly what was given back.
    const int classes[] = {addClass(0), addClass(0), addClass(0)};
    QList<int> bookings;
    for (int i = 0; i < 30; ++i)
        bookings << book(0, QStringLiteral("20240304"), QStringLiteral("1000"), QStringLiteral("1100"),
                         classes[i % 3]);
    // Both threads open their connections first and then wait here for each other, so that the
    // sweeps themselves overlap.
    std::latch start(2);
    QList<SweptBooking> swept[2];
    std::atomic<int> failures{0};
    // Each thread has its own connection and its own element of swept; only the failure counter is
    // shared, hence atomic.
    auto workstation = [&](int n) {
        auto db = at(QStringLiteral("2024-03-05 08:00:00"));
        start.arrive_and_wait();
        QString error;
        QStringList unitFailures;
        // A false result adds 1, and failures of single units are added separately, so either kind
        // makes the total non-zero.
        failures += !SweepNoShows(*db, 15, &swept[n], &error, &unitFailures);
        failures += int(unitFailures.size());
    };
    std::thread one(workstation, 0), two(workstation, 1);
    // Both joins must come before swept is read, and before the locals captured by reference go
    // away.
    one.join();
    two.join();
    EXPECT_EQ(failures, 0);
    // A failed insert means that both lists hold the same booking; the size of 30 then shows that
    // none was left out.
    std::set<int> ids;
    for (const auto& list : swept)
        for (const SweptBooking& b : list)
            EXPECT_TRUE(ids.insert(b.id).second) << "swept twice: " << b.id;
    EXPECT_EQ(ids.size(), 30u);
    for (int cls : classes)
        EXPECT_EQ(freePlaces(cls), 10);
    EXPECT_EQ(count("kv_foglalas", "f_ok = 3"), 30);
}

TEST_F(ReceptionTest, EachTickRunsItsStepsAndCountsItself) {
    // Due means a count above 0 that is a multiple of the interval: 10 with 5 is, 6 with 5 is not.
    // Count 0 is not due even with interval 1, and interval 0 turns the export off.
    const struct {
        int count, interval;
        bool due;
    } schedule[] = {{0, 5, false}, {1, 5, false}, {5, 5, true},  {6, 5, false}, {10, 5, true},
                    {3, 0, false}, {1, 1, true},  {0, 1, false}, {4, 2, true}};
    for (const auto& s : schedule)
        EXPECT_EQ(BookingPageDue(s.count, s.interval), s.due) << s.count << " / " << s.interval;

    QStringList exports;
    QList<int> seen;
    TimerHooks().exportBookingPage = [&](const QString& day) { exports << day; };
    // Registered in the order 30, 10 but expected to run as 10, 30. The recorded number holds both
    // step and count: step 10 at count 0 gives 1000.
    RegisterTimerStep(30, [&](int count) { seen << 30 * 100 + count; });
    RegisterTimerStep(10, [&](int count) { seen << 10 * 100 + count; });
    // The hook and steps refer to the local lists and would outlive them. Declared after the
    // lists, this guard is destroyed before them, also when an ASSERT leaves the test early.
    auto restore = qScopeGuard([] {
        TimerHooks().exportBookingPage = nullptr;
        RegisterTimerStep(30, {});
        RegisterTimerStep(10, {});
        Clock::release();
    });
    // The exported day comes from this clock, not from the database session's.
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    F_Main->BookingSweep = false;
    F_Main->FtpInterval = 5;
    F_Main->TimerMinuteCount = 0;
    // A tick uses the count before raising it: the first sees 0, the sixth 5 and the sixteenth 15,
    // while the counter ends at 16.
    for (int tick = 1; tick <= 16; ++tick)
        F_Main->kv_timerTimer();
    // The sixth, eleventh and sixteenth ticks export.
    EXPECT_EQ(exports, (QStringList{QStringLiteral("20240305"), QStringLiteral("20240305"),
                                    QStringLiteral("20240305")}));
    EXPECT_EQ(F_Main->TimerMinuteCount, 16);
    // Two steps in 16 ticks make 32 entries. ASSERT, because the indexes below would run past a
    // shorter list.
    ASSERT_EQ(seen.size(), 32);
    EXPECT_EQ(seen[0], 1000);
    EXPECT_EQ(seen[1], 3000);
    EXPECT_EQ(seen[31], 3015);
    F_Main->FtpInterval = 0;
    F_Main->kv_timerTimer();
    EXPECT_EQ(exports.size(), 3);
    // The main timer ticks once a minute while an operator is logged in.
    EXPECT_EQ(F_Main->kv_timer->interval(), 60000);
}

} // namespace
