/*
 * Moves bookings between the table kv_foglalas and RoomGrid objects, and stores repeated bookings.
 * A load reads a span of days for one room, sorts the rows into days and lets each grid decide
 * which bookings it can show. The RoomDay it returns is also the ticket for SaveDay, which reads
 * the day again under the room's lock and writes only if nothing compared has changed. Both
 * writers run their body in RunBookingUnit: false means failure with the text in m_db, true with a
 * message key means refusal, true without one means stored. finish turns that into the result.
 */
#include "roombookings.h"

#include "bookingservice.h"
#include "dbconnection.h"
#include "isoweek.h"
#include "registerrows.h"
#include "roomservice.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {

// Zero-padded year, month, day order makes the text sort like the date, which the "between" in
// readDays and the lookup by text in LoadDays build on.
QString ymd(const QDate& day) {
    return day.toString(QStringLiteral("yyyyMMdd"));
}

QString hhmm(const QTime& t) {
    return DayTime{t.hour(), t.minute()}.hhmm();
}

// "?, ?, ?" for n values.
QString marks(qsizetype n) {
    // For n = 3 the repeat gives "?, ?, ?, " and the last two characters are cut. n must be at
    // least 1, as an empty string has nothing to cut.
    return QStringLiteral("?, ").repeated(n).chopped(2);
}

// The columns that a room booking is written with; the others keep their defaults.
const char* const InsertColumns =
    "insert into kv_foglalas (f_id, f_user, f_date, f_het, f_terem, f_szoba, f_nap, f_tol, f_ig, f_ok,"
    " f_sorok, f_color, f_havetodel, kv_klubid, f_aktdate) values ";
// One tuple binds twelve values: the eleven of bookingValues, then the club after the fixed 0 of
// f_havetodel. Columns, tuple and bookingValues must change together, since values are matched by
// position alone.
const char* const InsertRow = "(0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, now())";
// Bounds the size of one statement: a full one binds 500 * 12 = 6000 values.
constexpr int RowsPerInsert = 500;

// A booking's values after f_id in the order of InsertColumns, without the club.
QVariantList bookingValues(int client, const QDate& day, int room, int subRoom, const QString& from,
                           const QString& to, int state, int rows, int colour) {
    // Week and weekday are derived from the day here, so the stored columns cannot disagree with
    // f_date.
    return {client, ymd(day), IsoWeekOf(day).week, room, subRoom, RoomBookingWeekday(day), from, to, state,
            rows,   colour};
}

} // namespace

// LoadDays puts cancelled bookings and those without a place into the same list, so the state is
// what tells them apart.
QList<RoomBooking> RoomDay::misfits() const {
    QList<RoomBooking> m;
    for (const RoomBooking& b : leftOff)
        if (b.state != BookingNotAttended)
            m << b;
    return m;
}

// An interval of 7 and a count of 3 give the first date and the days 7 and 14 after it. The
// product is formed in 64 bits, so a large count times a large interval does not overflow an int.
QList<QDate> RecurringBooking::Dates() const {
    QList<QDate> days;
    for (int i = 0; i < count; ++i)
        days << firstDate.addDays(qint64(i) * interval);
    return days;
}

// From 08:00 to 09:30 with a division of 30 is 90 / 30 = 3 rows. The division drops a remainder,
// but Validate has already refused such lengths before SaveRecurring asks for the rows.
int RecurringBooking::Rows() const {
    return room.slotMinutes > 0 ? from.secsTo(to) / 60 / room.slotMinutes : 0;
}

RoomBookings::RoomBookings(DbConnection& connection, const DeskInfo& desk) : m_db(connection), m_desk(desk) {}

// The outcome of a writer's unit: its error when it did not commit, its refusal when it refused, else
// stored with the information.
void RoomBookings::finish(RoomSaveResult& r, bool committed, const char* storedKey) {
    if (!committed) {
        // The whole result is reset, because the body may have filled in a message, a taken date
        // or the new day before the unit failed, and none of that was stored.
        r = RoomSaveResult();
        r.error = m_db.error();
    } else if (r.messageKey.isEmpty()) {
        r.ok = true;
        r.messageKey = QString::fromLatin1(storedKey);
    }
}

// ---- The day ------------------------------------------------------------------------------------------

bool RoomBookings::readDays(int roomId, const QDate& firstDay, const QDate& lastDay, bool locking,
                            QList<RoomBooking>* rows) {
    rows->clear();
    // One room's days: a range of its index. A locking read locks the bookings alone (not their
    // clients), so it leaves the names out; a plain one brings them along.
    const QString name =
        locking ? QStringLiteral("''")
                : QStringLiteral("concat(ifnull(u_vezeteknev, ''), ' ', ifnull(u_keresztnev, ''))");
    // Both forms select ten columns in the same order; the empty text stands in for the name so
    // that the positions read below hold for either. The order by start and id also decides which
    // of two overlapping bookings LoadDays places first and so shows.
    const Sql sql(
        QStringLiteral("select f_id, f_user, f_szoba, f_tol, f_ig, f_sorok, f_color, f_ok, f_date, ") + name +
            QStringLiteral(" as name from kv_foglalas") +
            (locking ? QString() : QStringLiteral(" left join kv_users on u_id = f_user")) +
            QStringLiteral(" where f_terem = ? and f_date between ? and ?"
                           " order by f_date, f_szoba, f_tol, f_id") +
            (locking ? QStringLiteral(" for update") : QString()),
        {roomId, ymd(firstDay), ymd(lastDay)});
    // Read straight from the query: a week of a room is some hundred rows.
    QSqlQuery* q = nullptr;
    QString err;
    if (!m_db.connection().run(sql, &q, &err)) {
        m_db.setError(err);
        return false;
    }
    while (q->next()) {
        RoomBooking b;
        b.id = q->value(0).toInt();
        b.clientId = q->value(1).toInt();
        b.subRoom = q->value(2).toInt();
        b.from = q->value(3).toString();
        b.to = q->value(4).toString();
        b.rows = q->value(5).toInt();
        b.colour = q->value(6).toInt();
        b.state = q->value(7).toInt();
        b.date = q->value(8).toString();
        b.clientName = q->value(9).toString();
        rows->append(b);
    }
    // next() returns false at the end of the rows and on an error alike. Without this test a read
    // that broke off would pass for a complete day, and a later save would compare against too few
    // bookings.
    if (q->lastError().isValid()) {
        m_db.connection().fetchFailed(q->lastError());
        m_db.setError(q->lastError().text());
        return false;
    }
    return true;
}

// Wraps the grid in a list of one so that a day and a week share one path. The grid is moved in
// and moved back, so the caller's object is usable again whether or not the read worked.
RoomDay RoomBookings::LoadDay(RoomGrid& grid, const QDate& date) {
    QList<RoomGrid> grids;
    grids.append(std::move(grid));
    const RoomDay day = LoadDays(grids, date).value(0);
    grid = std::move(grids.first());
    return day;
}

// Grid i belongs to the day i days after the first. All grids are freed before the read, so a
// failed read leaves them empty and every returned day with loaded false.
QList<RoomDay> RoomBookings::LoadDays(QList<RoomGrid>& grids, const QDate& first) {
    m_db.clearError();
    QList<RoomDay> days;
    for (qsizetype i = 0; i < grids.size(); ++i) {
        RoomDay day;
        day.roomId = grids[i].Layout().roomId;
        day.date = first.addDays(i);
        grids[i].ClearBookings();
        days << day;
    }
    QList<RoomBooking> rows;
    // The room is taken from the first grid only and used for the whole span, hence the need for
    // grids of one room. Room 0 returns without a query and without an error text.
    if (days.isEmpty() || days.first().roomId == 0 ||
        !readDays(days.first().roomId, first, first.addDays(grids.size() - 1), false, &rows))
        return days;
    QStringList dates;
    for (const RoomDay& day : std::as_const(days))
        dates << ymd(day.date);
    for (const RoomBooking& b : std::as_const(rows)) {
        const qsizetype i = dates.indexOf(b.date);
        if (i < 0)
            continue;
        // Place is tried only for bookings that are not cancelled, and it changes the grid when it
        // succeeds; each row thus ends up in exactly one of the two lists.
        RoomDay& day = days[i];
        // A cancelled booking holds no time; one that has no place on the grid is kept as it is.
        if (b.state != BookingNotAttended && grids[i].Place(b)) {
            day.shown << b;
            // Stored colours outside 0..9 count as 0 here: 2, 12 and 5 give 5, not 12.
            day.colourIndex = std::max(day.colourIndex, BlockColourIndex(b.colour));
        } else {
            day.leftOff << b;
        }
    }
    // Set only after the complete read, since SaveDay takes this flag as proof that the lists hold
    // the whole day.
    for (RoomDay& day : days)
        day.loaded = true;
    return days;
}

// Writes in batches: 1200 rows go out as 500, 500 and 200. No rows means no statement and success,
// which is how an emptied grid is saved. A failure may come after earlier batches, so callers must
// return false from their unit.
bool RoomBookings::insertBookings(const QList<QVariantList>& rows) {
    for (qsizetype from = 0; from < rows.size(); from += RowsPerInsert) {
        const qsizetype n = std::min<qsizetype>(RowsPerInsert, rows.size() - from);
        QVariantList values;
        for (qsizetype i = from; i < from + n; ++i)
            values += rows[i] + QVariantList{m_desk.clubId};
        QStringList tuples;
        for (qsizetype i = 0; i < n; ++i)
            tuples << QString::fromLatin1(InsertRow);
        if (!m_db.insert(Sql(QString::fromLatin1(InsertColumns) + tuples.join(QStringLiteral(", ")), values)))
            return false;
    }
    return true;
}

// Checks that need no lock come first, then one unit locks, compares, deletes and inserts. The
// blocks replace the shown bookings as a whole, so even an untouched booking gets a new id.
RoomSaveResult RoomBookings::SaveDay(const RoomDay& loaded, const QList<GridBlock>& blocks) {
    m_db.clearError();
    RoomSaveResult r;
    if (loaded.roomId == 0) {
        r.messageKey = QStringLiteral("fog_nte");
        return r;
    }
    // A day that could not be read is not known as it was: saved over, it might lose what it holds.
    if (!loaded.loaded) {
        r.messageKey = QStringLiteral("fog_valt");
        return r;
    }
    if (RefuseOnReadOnly(m_db)) {
        r.error = m_db.error();
        return r;
    }
    QHash<int, RoomBooking> asLoaded;
    QSet<int> kept;
    QVariantList shownIds;
    // Shown and left-off bookings both go into the comparison, but only the shown ids are
    // collected for deletion.
    for (const RoomBooking& b : loaded.shown) {
        asLoaded.insert(b.id, b);
        shownIds << b.id;
    }
    for (const RoomBooking& b : loaded.leftOff) {
        asLoaded.insert(b.id, b);
        kept.insert(b.id);
    }
    QList<QVariantList> inserts;
    for (const GridBlock& b : blocks)
        inserts << bookingValues(b.clientId, loaded.date, loaded.roomId, b.subRoom, b.from, b.to, b.state,
                                 b.rows, b.colour);
    // A refusal commits nothing but the room's revision.
    const bool committed = RunBookingUnit(m_db, [&] {
        // The body starts from a clean result, so nothing from an earlier run of it can be taken
        // for this run's outcome.
        r.messageKey.clear();
        r.detail.clear();
        r.day = RoomDay();
        QString err;
        // The lock must come before the read: otherwise another desk could write between the
        // comparison and the delete.
        if (!RoomService::LockRoom(m_db.connection(), loaded.roomId, &err)) {
            m_db.setError(err);
            return false;
        }
        QList<RoomBooking> now;
        if (!readDays(loaded.roomId, loaded.date, loaded.date, true, &now))
            return false;
        // The day as it was loaded, or nothing.
        bool same = now.size() == asLoaded.size();
        // Equal counts plus every id found make the two sets equal. If 7 and 9 were loaded and 7
        // and 12 are there now, the counts match but 12 is not found, so the day has changed.
        for (qsizetype i = 0; same && i < now.size(); ++i)
            same = asLoaded.contains(now[i].id) && asLoaded.value(now[i].id).sameAs(now[i]);
        if (!same) {
            // Returning true with a key set ends the unit as a refusal; finish then leaves the key
            // as it is and ok false.
            r.messageKey = QStringLiteral("fog_valt");
            return true;
        }
        // The bookings kept hold their times: no block may meet one of them.
        for (const GridBlock& b : blocks)
            for (const RoomBooking& k : loaded.leftOff)
                if (k.state != BookingNotAttended && k.subRoom == b.subRoom &&
                    TimesMeet(b.from, b.to, k.from, k.to)) {
                    r.messageKey = QStringLiteral("e_usedfog");
                    r.detail = HHMMToLabel(k.from) + QLatin1Char('-') + HHMMToLabel(k.to);
                    return true;
                }
        // The test for an empty list is needed because "in ()" is not valid SQL and marks needs at
        // least one value.
        if (!shownIds.isEmpty() &&
            !m_db.remove(Sql(QStringLiteral("delete from kv_foglalas where f_id in (") +
                                 marks(shownIds.size()) + QLatin1Char(')'),
                             shownIds)))
            return false;
        if (!insertBookings(inserts))
            return false;
        // The day as stored now: what the next save compares with.
        if (!readDays(loaded.roomId, loaded.date, loaded.date, true, &now))
            return false;
        // Ids left off before keep their list and all others are the new rows, without placing
        // them on a grid again. The locking read brings no client names, so those fields are
        // empty, and the colour index is carried over from the load.
        r.day.roomId = loaded.roomId;
        r.day.date = loaded.date;
        r.day.loaded = true;
        r.day.colourIndex = loaded.colourIndex;
        for (const RoomBooking& b : std::as_const(now))
            (kept.contains(b.id) ? r.day.leftOff : r.day.shown) << b;
        return true;
    });
    finish(r, committed, "sav_fogl");
    return r;
}

// ---- Repetitions --------------------------------------------------------------------------------------

QString RoomBookings::Validate(const RecurringBooking& b) {
    const RoomGridLayout& room = b.room;
    if (room.roomId == 0)
        return QStringLiteral("fog_nte");
    // A room without a complete grid has no division to measure a length by.
    if (!room.IsComplete())
        return QStringLiteral("fg_ned");
    if (b.subRoom < 1 || b.subRoom > room.subRooms)
        return QStringLiteral("fog_tsz");
    if (b.count < 1)
        return QStringLiteral("efg_alk");
    if (b.interval == 0)
        return QStringLiteral("efg_ism");
    // Times become minutes since midnight, so 08:30 is 510 and can be compared with the opening
    // and closing directly. Starting exactly at opening and ending exactly at closing are both
    // allowed.
    const int from = b.from.hour() * 60 + b.from.minute(), to = b.to.hour() * 60 + b.to.minute();
    if (to < from)
        return QStringLiteral("ism_tierr");
    if (from < room.openHour * 60 + room.openMinute || to > room.closeHour * 60 + room.closeMinute)
        return QStringLiteral("ti_nyzerr");
    // With a division of 30, a length of 90 leaves 0 and passes, while 100 leaves 10 and is
    // refused.
    if ((to - from) % room.slotMinutes != 0)
        return QStringLiteral("ti_idte");
    return QString();
}

// An empty list means "all free" only while m_db.error() is empty, so callers must test the error
// first.
QList<QDate> RoomBookings::takenDays(const RecurringBooking& b, const QList<QDate>& days) {
    QStringList texts;
    for (const QDate& d : days)
        texts << ymd(d);
    // Built on the same connection, so that inside SaveRecurring its statements belong to the
    // running unit.
    BookingService bookings(m_db.connection(), m_desk);
    const QStringList taken = bookings.TakenDays(b.room.roomId, texts, hhmm(b.from), hhmm(b.to), b.subRoom);
    m_db.setError(bookings.error());
    // The first in the order of the occurrences.
    QList<QDate> first;
    // Walks the occurrences rather than the answer, so that the first element is the earliest
    // occurrence in the repetition's own order, whatever order the service returns.
    for (const QDate& d : days)
        if (taken.contains(ymd(d)))
            first << d;
    return first;
}

// Stores nothing: ok here means that every occurrence was free when looked at. It reserves no
// time, which is why SaveRecurring looks again.
RoomSaveResult RoomBookings::CheckRecurring(const RecurringBooking& b) {
    m_db.clearError();
    RoomSaveResult r;
    r.messageKey = Validate(b);
    if (!r.messageKey.isEmpty())
        return r;
    const QList<QDate> taken = takenDays(b, b.Dates());
    if (!m_db.error().isEmpty()) {
        r.messageKey.clear();
        r.error = m_db.error();
        return r;
    }
    if (!taken.isEmpty()) {
        r.messageKey = QStringLiteral("ism_err");
        r.taken = taken.first();
        return r;
    }
    r.ok = true;
    r.messageKey = QStringLiteral("ism_ok");
    return r;
}

RoomSaveResult RoomBookings::SaveRecurring(const RecurringBooking& b) {
    m_db.clearError();
    RoomSaveResult r;
    r.messageKey = Validate(b);
    // The missing client is reported only when Validate found nothing, so its refusals take
    // precedence.
    if (r.messageKey.isEmpty() && b.clientId == 0)
        r.messageKey = QStringLiteral("fog_nusr");
    if (!r.messageKey.isEmpty())
        return r;
    if (RefuseOnReadOnly(m_db)) {
        r.error = m_db.error();
        return r;
    }
    // The same list of days feeds the rows to insert and the overlap test, so exactly the days
    // tested are the days written.
    const QList<QDate> days = b.Dates();
    QList<QVariantList> inserts;
    for (const QDate& d : days)
        inserts << bookingValues(b.clientId, d, b.room.roomId, b.subRoom, hhmm(b.from), hhmm(b.to),
                                 BookingPending, b.Rows(), b.colour);
    const bool committed = RunBookingUnit(m_db, [&] {
        r.messageKey.clear();
        r.taken = QDate();
        // The overlap test orders the unit on the room first, then reads every day with a locking read.
        const QList<QDate> taken = takenDays(b, days);
        if (!m_db.error().isEmpty())
            return false;
        if (!taken.isEmpty()) {
            r.messageKey = QStringLiteral("ism_err");
            r.taken = taken.first();
            return true;
        }
        // Reached only when no occurrence is taken; a failing batch returns false, and the
        // repetition is then not stored in part.
        return insertBookings(inserts);
    });
    finish(r, committed, "ism_sav");
    return r;
}
