// The demo club's bookings of this week, made through the bookings' own operations: clients booked into
// the aerobics room's classes and onto the squash court, then set valid, temporarily valid or not
// attended, so that the booking list shows every state; and a pending booking of today's yoga class for
// the owner of the entry demo's yoga pass (103), whom the desk then greets with it.

#include "bookingservice.h"
#include "clock.h"
#include "dataset.h"
#include "demo.h"
#include "isoweek.h"

namespace {

// The first id a select gives; 0 without a row.
int firstId(DbConnection& db, const Sql& sql) {
    DataSet q(&db);
    return q.open(sql) && !q.isEmpty() ? q.value(0).toInt() : 0;
}

// Sets a booking to the state (pending ones stay): valid, temporarily valid, or not attended.
bool setState(BookingService& s, int booking, int state, QString& error) {
    bool ok = true;
    if (state == BookingValid || state == BookingTemporary)
        ok = s.Validate(booking, state).ok;
    else if (state == BookingNotAttended)
        ok = s.MarkNoShow(booking);
    if (!ok)
        error = QStringLiteral("booking %1 to state %2: %3").arg(booking).arg(state).arg(s.error());
    return ok;
}

} // namespace

KV_DEMO_STEP(660, "bookings: this week's classes and court in every state, today's yoga class pending") {
    BookingService bookings(context.db, context.desk);
    const IsoWeek week = IsoWeekOf(Clock::today());

    // The aerobics room's classes of this week, each with bookings in every state.
    DataSet classes(&context.db);
    if (!classes.open(
            Sql(QStringLiteral("select ho_id from kv_hetiorarend join kv_orarendek on or_id = ho_orarendid"
                               " join kv_termek on terem_id = or_terem where terem_name = 'Aerobik terem'"
                               " and or_year = ? and or_week = ? order by ho_nap, ho_idopont_tol"),
                {week.year, week.week}),
            &error) ||
        classes.isEmpty()) {
        error = QStringLiteral("no aerobics class this week ") + error;
        return false;
    }
    const int states[] = {BookingPending, BookingValid, BookingTemporary, BookingNotAttended};
    int client = 1;
    for (classes.first(); !classes.eof(); classes.next())
        for (int state : states) {
            const BookingResult r = bookings.BookClass(classes.toInt(QStringLiteral("ho_id")), client);
            client = client % 12 + 1;
            if (!r.ok) {
                error = QStringLiteral("class booking: %1 %2").arg(r.messageKey, r.error);
                return false;
            }
            if (!setState(bookings, r.bookingId, state, error))
                return false;
        }

    // The squash court's hours on the weekdays of this week, as the room grid writes them (its days
    // counted from Sunday), in both sub-rooms.
    const int court =
        firstId(context.db, Sql(QStringLiteral("select terem_id from kv_termek where terem_name ="
                                               " 'Squash pálya'")));
    if (court == 0) {
        error = QStringLiteral("no squash court");
        return false;
    }
    for (int weekday = 0; weekday < 5; ++weekday) {
        const QDate day = DayOfWeek(week, weekday);
        for (int subRoom = 1; subRoom <= 2; ++subRoom) {
            const int hour = 8 + weekday * 2 + subRoom;
            DataSet insert(&context.db);
            if (!insert.execute(
                    Sql(QStringLiteral("insert into kv_foglalas (f_id, f_user, f_date, f_het, f_terem,"
                                       " f_szoba, f_nap, f_tol, f_ig, f_ok, f_sorok, f_color, kv_klubid,"
                                       " f_aktdate) values (0, ?, ?, ?, ?, ?, ?, ?, ?, 0, 1, ?, ?, now())"),
                        {20 + weekday, day.toString(QStringLiteral("yyyyMMdd")), week.week, court, subRoom,
                         RoomBookingWeekday(day), QStringLiteral("%100").arg(hour, 2, 10, QLatin1Char('0')),
                         QStringLiteral("%100").arg(hour + 1, 2, 10, QLatin1Char('0')), subRoom,
                         context.desk.clubId}),
                    &error))
                return false;
            const int booking = firstId(context.db, Sql(QStringLiteral("select last_insert_id()")));
            if (!setState(bookings, booking, states[(weekday + subRoom) % 4], error))
                return false;
        }
    }

    // Today's yoga class, booked for the owner of the yoga pass 103 and left pending.
    const int yoga =
        firstId(context.db, Sql(QStringLiteral("select ho_id from kv_hetiorarend where ho_orarendid = 1"
                                               " and ho_nap = ?"),
                                {TimetableWeekday(Clock::today())}));
    const int owner =
        firstId(context.db, Sql(QStringLiteral("select b_user from kv_berletek where b_id = 103")));
    const BookingResult pending = bookings.BookClass(yoga, owner);
    if (!pending.ok) {
        error = QStringLiteral("today's yoga class: %1 %2").arg(pending.messageKey, pending.error);
        return false;
    }
    return true;
}
