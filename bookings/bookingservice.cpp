/*
 * Writes and reads the bookings in kv_foglalas and keeps the free places of their classes,
 * ho_szabad, in step with them. The writers of bookings run in a transaction through unit and lock
 * in one order, the room, then the class, then the booking, so that two desks do not wait for each
 * other crosswise. A refusal is no failure: its unit commits and the result carries a message key,
 * while a database error fails the unit and comes back as error text. A booking in state 3 holds
 * neither a place nor a time, so leaving that state means winning the place again. The readers
 * take no lock outside a transaction.
 */
#include "bookingservice.h"

#include "clock.h"
#include "dataset.h"
#include "dbconnection.h"
#include "isoweek.h"
#include "registerrows.h"
#include "roomservice.h"
#include "transaction.h"

#include <QSet>
#include <algorithm>

namespace {
// "YYYYMMDD" as the bookings store their day.
QString ymd(const QDate& day) {
    // Fixed width with the year first makes the order of the texts the order of the days, which
    // the date range in ListSql relies on.
    return day.toString(QStringLiteral("yyyyMMdd"));
}

// A client's name: surname, a blank and given name, an absent part counting as empty.
QString nameOf(const char* table) {
    // concat gives null as soon as one part is null, so without ifnull a client with only a
    // surname would have no name at all. The table name goes into the statement's text and is not
    // bound, so it must be a constant of the program.
    return QStringLiteral("concat(ifnull(%1.u_vezeteknev, ''), ' ', ifnull(%1.u_keresztnev, ''))")
        .arg(QLatin1String(table));
}

// "HHMM" of a column as "HH:MM".
QString labelOf(const char* column) {
    // substr counts from 1, so the minutes begin at 3: "0930" gives "09", a colon and "30".
    return QStringLiteral("concat(left(%1, 2), ':', substr(%1, 3, 2))").arg(QLatin1String(column));
}

// A booking meets the time s..e when it starts strictly inside it, ends strictly inside it, or covers
// it (an equal time included): times that only touch do not meet. Times are "HHMM" texts. TimesMeet
// is the same test in the program.
const char* const Meets =
    "((? < f_tol and f_tol < ?) or (? < f_ig and f_ig < ?) or (f_tol <= ? and f_ig >= ?))";
} // namespace

// Comparing texts works because "HHMM" has a fixed width. 0900-1000 and 1000-1100 only touch and
// fail all three tests; 0900-1000 and 0930-1030 meet by the first. Two equal times fail both
// strict tests and are caught by the last one.
bool TimesMeet(const QString& s, const QString& e, const QString& otherFrom, const QString& otherTo) {
    return (s < otherFrom && otherFrom < e) || (s < otherTo && otherTo < e) ||
           (otherFrom <= s && otherTo >= e);
}

// A booking read under its locks (the room's, its class's and its own row's).
struct BookingService::Locked {
    // Set last, once the row has been read under its lock and its class is the one that was
    // locked; until then the other fields are not to be acted on.
    bool found = false;
    int state = 0;
    // 0 for a booking of a room without a class, which has no count of places to keep.
    int classId = 0;
    int roomId = 0;
    int subRoom = 0;
    QString date, from, to;
    bool classFound = false; // the class's row exists (and is locked)
    // This and the capacity mean something only while classFound is set, since lockClass resets
    // that flag alone.
    int freePlaces = 0;
    int capacity = 0;
};

BookingService::BookingService(DbConnection& connection, const DeskInfo& desk)
    : m_db(connection), m_desk(desk) {}

// ---- Locks ----------------------------------------------------------------------------------------------

bool BookingService::lockRoom(int roomId) {
    // Id 0 stands for no room: there is nothing to lock, and that counts as success.
    if (roomId == 0)
        return true;
    QString e;
    if (RoomService::LockRoom(m_db.connection(), roomId, &e))
        return true;
    // LockRoom reports into its own text; it is moved to the connection because the units read
    // their error from there.
    m_db.setError(e);
    return false;
}

// Returns false only on a database error. A missing class is a success with classFound unset, so a
// caller must look at that flag before using the figures. The lock lasts until the transaction
// ends, which keeps the free places read here true until they are changed.
bool BookingService::lockClass(int classId, Locked* b) {
    b->classFound = false;
    if (!m_db.select(Sql(QStringLiteral("select ho_szabad, ho_ferohely from kv_hetiorarend where ho_id = ?"
                                        " for update"),
                         {classId})))
        return m_db.error().isEmpty();
    b->classFound = true;
    b->freePlaces = m_db.q().toInt(QStringLiteral("ho_szabad"));
    b->capacity = m_db.q().toInt(QStringLiteral("ho_ferohely"));
    return true;
}

// The first read is without a lock and serves only to learn which room and class to lock; the
// values acted on come from the second read, made once those locks are held. A booking that is
// gone returns true with found unset, so callers must check both.
bool BookingService::lockBooking(int bookingId, Locked* b) {
    *b = Locked();
    // Which room and class to lock first; neither the room nor (but for a week's save, which moves it
    // to the class's new row) the class of a booking ever changes.
    if (!m_db.select(
            Sql(QStringLiteral("select f_terem, f_orarendid from kv_foglalas where f_id = ?"), {bookingId})))
        return m_db.error().isEmpty();
    if (!lockRoom(m_db.q().toInt(QStringLiteral("f_terem"))))
        return false;
    int classId = m_db.q().toInt(QStringLiteral("f_orarendid"));
    // Two rounds are enough: if class 12 was locked but the row now says 15, the second round
    // locks 15 and reads again. The booking's own row has been locked since the first round, so no
    // other desk can move it in between.
    for (int round = 0; round < 2; ++round) {
        if (classId != 0 && !lockClass(classId, b))
            return false;
        if (!m_db.select(Sql(QStringLiteral("select f_ok, f_orarendid, f_terem, f_date, f_tol, f_ig, f_szoba"
                                            " from kv_foglalas where f_id = ? for update"),
                             {bookingId})))
            return m_db.error().isEmpty(); // deleted meanwhile
        // The result set belongs to the connection and the next select replaces it, so each value
        // is copied out here.
        const DataSet& q = m_db.q();
        b->state = q.toInt(QStringLiteral("f_ok"));
        b->classId = q.toInt(QStringLiteral("f_orarendid"));
        b->roomId = q.toInt(QStringLiteral("f_terem"));
        b->date = q.str(QStringLiteral("f_date"));
        b->from = q.str(QStringLiteral("f_tol"));
        b->to = q.str(QStringLiteral("f_ig"));
        b->subRoom = q.toInt(QStringLiteral("f_szoba"));
        if (b->classId == classId) {
            b->found = true;
            return true;
        }
        // A week's save moved it to its class's new row since the first read: that row is locked
        // now (the booking's own lock keeps it there).
        classId = b->classId;
        // If the new class is 0 the next round locks none, and what the old class's row said must
        // not be left standing as found.
        b->classFound = false;
    }
    m_db.setError(QStringLiteral("The class of booking %1 keeps changing").arg(bookingId));
    return false;
}

// A change of no row, because the class is gone or already at its capacity, still counts as
// success; takePlace is strict where this is not.
bool BookingService::giveBackPlace(int classId) {
    // Never above the capacity, whatever the class's row says.
    return m_db.modify(Sql(QStringLiteral("update kv_hetiorarend set ho_szabad = ho_szabad + 1"
                                          " where ho_id = ? and ho_szabad < ho_ferohely"),
                           {classId}));
}

// The test for a free place is part of the update, so the count cannot fall below 0. A place is
// won only if exactly one row changed; otherwise an error is set and false returned, so that the
// caller's unit fails with all it wrote.
bool BookingService::takePlace(int classId) {
    if (!m_db.modify(Sql(QStringLiteral("update kv_hetiorarend set ho_szabad = ho_szabad - 1"
                                        " where ho_id = ? and ho_szabad > 0"),
                         {classId})))
        return false;
    if (m_db.rowsAffected() == 1)
        return true;
    m_db.setError(QStringLiteral("The place of class %1 could not be taken").arg(classId));
    return false;
}

// ---- Writers --------------------------------------------------------------------------------------------

bool RunBookingUnit(StatementRunner& db, const std::function<bool()>& work) {
    QString err;
    const bool ok = RunInTransaction(
        db.connection(),
        [&](Transaction&) {
            // Clears what earlier work left behind, so that a text found after the unit belongs to
            // this unit.
            db.clearError();
            return work();
        },
        err);
    // Each failure leaves a text: the statement's own if there is one, else the transaction's,
    // else a fixed sentence. Callers rely on it, as MarkNoShow does when it tells success by an
    // empty error alone.
    if (!ok && db.error().isEmpty())
        db.setError(err.isEmpty() ? QStringLiteral("The unit of work did not commit") : err);
    return ok;
}

bool BookingService::unit(const std::function<bool()>& work) {
    return RunBookingUnit(m_db, work);
}

// The frame of Validate, Delete and MarkNoShow: it locks the booking and hands it to the work in
// one unit. The work returns false only for a database error and reports a refusal by a message
// key and true. A booking that is gone comes back with ok unset and with neither key nor error.
BookingResult BookingService::onBooking(int bookingId,
                                        const std::function<bool(Locked&, BookingResult&)>& work) {
    m_db.clearError();
    BookingResult r;
    r.bookingId = bookingId;
    if (RefuseOnReadOnly(m_db)) {
        r.error = m_db.error();
        return r;
    }
    bool found = false;
    // A refusal or a booking gone commits what the unit wrote: the room's revision alone, so that the
    // unit of a caller it runs in may still commit.
    if (!unit([&] {
            // Resets the outcome inside the unit, so that nothing of an earlier pass is left if
            // the work runs again. The -1 stands for a count that is not known, as for a booking
            // without a class.
            r.messageKey.clear();
            r.freePlaces = -1;
            Locked b;
            if (!lockBooking(bookingId, &b))
                return false;
            found = b.found;
            if (b.classFound)
                r.freePlaces = b.freePlaces;
            return !found || work(b, r);
        })) {
        // The work may have set its success key before the commit failed, so the key is dropped
        // and only the error remains.
        r.messageKey.clear();
        r.error = m_db.error();
        return r;
    }
    r.ok = found;
    if (!found)
        r.messageKey.clear();
    return r;
}

BookingResult BookingService::Validate(int bookingId, int state) {
    // Only these two states can be set here; for others the default result goes back before the
    // database is touched.
    if (state != BookingValid && state != BookingTemporary)
        return BookingResult();
    const char* const done = state == BookingValid ? "erv_ok" : "erv_ide";
    BookingResult r = onBooking(bookingId, [&](Locked& b, BookingResult& out) {
        // In the other states the booking still holds its place or time, so a change of f_ok is
        // enough for them.
        if (b.state == BookingNotAttended) {
            // Not attended: it holds nothing, so it must win its place back first.
            bool free = false;
            if (b.classId != 0) {
                // The class's row is locked, so the count is still true: with 1 place free,
                // takePlace brings it to 0 and the result says 0. A class without a row has no
                // place to give.
                free = b.classFound && b.freePlaces > 0;
                if (free && !takePlace(b.classId))
                    return false;
                if (free)
                    out.freePlaces = b.freePlaces - 1;
            } else {
                // The booking does not stand in its own way, because the check leaves out state 3,
                // which it still has here.
                free = IsRoomSlotFree(b.roomId, b.date, b.from, b.to, b.subRoom);
                // A failed check also answers false, so the error is looked at first; otherwise a
                // database error would be reported as a taken slot.
                if (!m_db.error().isEmpty())
                    return false;
            }
            if (!free) {
                out.messageKey = QStringLiteral("noszabad");
                // True although refused: nothing failed, and the unit must commit so that a
                // caller's transaction around it can go on.
                return true;
            }
        }
        if (!m_db.modify(
                Sql(QStringLiteral("update kv_foglalas set f_ok = ? where f_id = ?"), {state, bookingId})))
            return false;
        out.messageKey = QString::fromLatin1(done);
        return true;
    });
    // onBooking sets ok for each booking it found, so a refusal has to take it back here.
    if (r.messageKey == QLatin1String("noszabad"))
        r.ok = false;
    return r;
}

BookingResult BookingService::Delete(int bookingId) {
    return onBooking(bookingId, [&](Locked& b, BookingResult& out) {
        // A booking not attended gave its place back when it was marked; returning it again would
        // count one place twice.
        if (b.state != BookingNotAttended && b.classId != 0 && b.classFound) {
            if (!giveBackPlace(b.classId))
                return false;
            // Follows the limit in giveBackPlace without another read: 5 free of 20 become 6, and
            // 20 of 20 stay 20.
            out.freePlaces = std::min(b.freePlaces + 1, b.capacity);
        }
        if (!m_db.remove(Sql(QStringLiteral("delete from kv_foglalas where f_id = ?"), {bookingId})))
            return false;
        out.messageKey = QStringLiteral("fogl_del");
        return true;
    });
}

// The return value tells only that no database error occurred. Whether this call marked the
// booking is told by changed, which stays false for a booking that is gone or no longer pending.
bool BookingService::MarkNoShow(int bookingId, bool* changed) {
    const BookingResult r = onBooking(bookingId, [&](Locked& b, BookingResult& out) {
        // Leaves the message key empty, which is how the code after the unit knows that nothing
        // was changed.
        if (b.state != BookingPending)
            return true; // validated, deleted or swept elsewhere first
        if (!m_db.modify(Sql(QStringLiteral("update kv_foglalas set f_ok = 3 where f_id = ?"), {bookingId})))
            return false;
        if (b.classId != 0 && b.classFound && !giveBackPlace(b.classId))
            return false;
        out.messageKey = QStringLiteral("fog_nerv");
        return true;
    });
    if (changed)
        *changed = r.ok && !r.messageKey.isEmpty();
    return r.error.isEmpty();
}

// Deletes the bookings of one entry and gives their places back in a single unit, so that either
// all go or none. An entry without bookings is a success.
bool BookingService::ReleaseEntryBookings(int entryId) {
    m_db.clearError();
    if (RefuseOnReadOnly(m_db))
        return false;
    return unit([&] {
        // The rooms and classes to lock first, in the order of their ids.
        if (!m_db.select(Sql(QStringLiteral("select distinct f_terem, f_orarendid from kv_foglalas"
                                            " where f_belepesid = ?"),
                             {entryId})))
            return m_db.error().isEmpty();
        QList<int> rooms, classes;
        for (m_db.q().first(); !m_db.q().eof(); m_db.q().next()) {
            rooms << m_db.q().toInt(QStringLiteral("f_terem"));
            classes << m_db.q().toInt(QStringLiteral("f_orarendid"));
        }
        // Sorted, so that two releases sharing rooms or classes take their locks in the same order
        // and do not block each other.
        std::sort(rooms.begin(), rooms.end());
        std::sort(classes.begin(), classes.end());
        // Remembers which classes are locked, for the loop here and for the bookings found below
        // in a class the first read did not show.
        QSet<int> locked;
        Locked c;
        // Equal ids lie side by side after sorting, so comparing with the one before skips
        // repeats: 3, 3, 7 locks 3 and 7.
        for (qsizetype i = 0; i < rooms.size(); ++i)
            if ((i == 0 || rooms[i] != rooms[i - 1]) && !lockRoom(rooms[i]))
                return false;
        for (int id : std::as_const(classes))
            if (id != 0 && !locked.contains(id)) {
                if (!lockClass(id, &c))
                    return false;
                locked.insert(id);
            }
        // The bookings themselves, their states read again under the lock.
        if (!m_db.select(Sql(QStringLiteral("select f_id, f_ok, f_orarendid from kv_foglalas"
                                            " where f_belepesid = ? order by f_id for update"),
                             {entryId})))
            return m_db.error().isEmpty();
        struct Row {
            int id, state, classId;
        };
        // The rows are copied out before they are worked on, because lockClass runs a select in
        // the loop below and that replaces the result being read.
        QList<Row> rows;
        for (m_db.q().first(); !m_db.q().eof(); m_db.q().next())
            rows.append({m_db.q().toInt(QStringLiteral("f_id")), m_db.q().toInt(QStringLiteral("f_ok")),
                         m_db.q().toInt(QStringLiteral("f_orarendid"))});
        for (const Row& row : std::as_const(rows)) {
            if (row.classId != 0 && !locked.contains(row.classId)) {
                // Moved to its class's new row by a week's save since the first read.
                if (!lockClass(row.classId, &c))
                    return false;
                locked.insert(row.classId);
            }
            // No check that the class still exists is needed: for a missing row giveBackPlace
            // changes nothing and succeeds.
            if (row.state != BookingNotAttended && row.classId != 0 && !giveBackPlace(row.classId))
                return false;
            if (!m_db.remove(Sql(QStringLiteral("delete from kv_foglalas where f_id = ?"), {row.id})))
                return false;
        }
        return true;
    });
}

BookingResult BookingService::BookClass(int classId, int clientId) {
    // Without a client the booking is refused before any statement runs.
    if (clientId == 0) {
        BookingResult r;
        r.messageKey = QStringLiteral("csf_uerr");
        return r;
    }
    return bookClass(classId, clientId, BookingPending, 0, 0, "ipover", "ora_chg", "csf_sav");
}

// The booking is valid at once and carries the entry's id, by which ReleaseEntryBookings finds it
// again. With no key for a vanished class, that refusal shows only as ok unset and a booking id of
// 0.
BookingResult BookingService::BookClassFromEntry(int classId, int clientId, int passId, int entryId) {
    return bookClass(classId, clientId, BookingValid, passId, entryId, "noszabad", "", "");
}

// Books one place: finds the room, locks room and class, checks the free places, inserts the
// booking and takes the place. The keys let each caller word the outcome: fullKey for no free
// place, goneKey for a missing class, bookedKey for success.
BookingResult BookingService::bookClass(int classId, int clientId, int state, int passId, int entryId,
                                        const char* fullKey, const char* goneKey, const char* bookedKey) {
    m_db.clearError();
    BookingResult r;
    if (RefuseOnReadOnly(m_db)) {
        r.error = m_db.error();
        return r;
    }
    QString refusal;
    const bool committed = unit([&] {
        refusal.clear();
        r.bookingId = 0;
        r.freePlaces = -1;
        // The class's room and its timetable's week, to know what to lock: the room first.
        if (!m_db.select(
                Sql(QStringLiteral("select ho_terem, or_terem, or_year, or_week from kv_hetiorarend"
                                   " left join kv_orarendek on or_id = ho_orarendid where ho_id = ?"),
                    {classId}))) {
            refusal = QString::fromLatin1(goneKey);
            return m_db.error().isEmpty();
        }
        const DataSet& t = m_db.q();
        // The class's own room comes first; only if it is 0 does the room of its timetable count.
        const int room = t.toInt(QStringLiteral("ho_terem")) != 0 ? t.toInt(QStringLiteral("ho_terem"))
                                                                  : t.toInt(QStringLiteral("or_terem"));
        const IsoWeek week{t.toInt(QStringLiteral("or_year")), t.toInt(QStringLiteral("or_week"))};
        if (!lockRoom(room))
            return false;
        // Read again under the lock, since the places may have changed, or the class vanished,
        // while the room's lock was waited for. That is why the missing class is handled twice.
        if (!m_db.select(Sql(QStringLiteral("select ho_nap, ho_idopont_tol, ho_idopont_ig, ho_sorok,"
                                            " ho_oratipus, ho_tanar, ho_ferohely, ho_szabad from"
                                            " kv_hetiorarend where ho_id = ? for update"),
                             {classId}))) {
            refusal = QString::fromLatin1(goneKey);
            return m_db.error().isEmpty();
        }
        const DataSet& c = m_db.q();
        const int capacity = c.toInt(QStringLiteral("ho_ferohely"));
        const int free = c.toInt(QStringLiteral("ho_szabad"));
        r.freePlaces = free;
        // The refusal still reports the count in freePlaces, so the caller can show what is left.
        if (free <= 0) {
            refusal = QString::fromLatin1(fullKey);
            return true;
        }
        // The class's own day in its timetable's week (a class without one: today).
        const int weekday = c.toInt(QStringLiteral("ho_nap"));
        // DayOfWeek is asked only for a valid week, and a day it cannot form ends up as today as
        // well.
        QDate day = week.isValid() ? DayOfWeek(week, weekday) : QDate();
        if (!day.isValid())
            day = Clock::today();
        // An id of 0 lets the database number the row. The serial number, capacity - free + 1, is
        // the place's turn in the class: with 20 places and 15 free it is 6. It must be worked out
        // from the count before takePlace lowers it.
        if (!m_db.insert(
                Sql(QStringLiteral(
                        "insert into kv_foglalas (f_id, f_user, f_date, f_het, f_terem, f_szoba, f_nap, "
                        "f_tol,"
                        " f_ig, f_ok, f_sorok, f_color, f_ev, f_oratipus, f_tanar, f_sorszam, f_havetodel,"
                        " kv_klubid, f_orarendid, f_berlet, f_aktdate, f_belepesid)"
                        " values (0, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, 0, ?, ?, ?, now(), ?)"),
                    {clientId, ymd(day), week.week, room, weekday, c.str(QStringLiteral("ho_idopont_tol")),
                     c.str(QStringLiteral("ho_idopont_ig")), state, c.toInt(QStringLiteral("ho_sorok")),
                     week.year, c.toInt(QStringLiteral("ho_oratipus")), c.toInt(QStringLiteral("ho_tanar")),
                     capacity - free + 1, m_desk.clubId, classId, passId, entryId})))
            return false;
        r.bookingId = m_db.lastInsertId();
        // Without its id the booking could not be reported to the caller, and 0 means not booked
        // below, so the unit fails and the insert is undone.
        if (r.bookingId == 0) {
            m_db.setError(QStringLiteral("The new booking's id cannot be read"));
            return false;
        }
        // If the place cannot be taken the unit fails, and the booking just inserted goes with it.
        if (!takePlace(classId))
            return false;
        r.freePlaces = free - 1;
        return true;
    });
    if (!committed) {
        // The insert may have set an id before the unit failed; that row does not exist, so the id
        // must not reach the caller.
        r.bookingId = 0;
        r.error = m_db.error();
        return r;
    }
    // The id is tested beside the text, because a refusal with an empty key would otherwise pass
    // for a booking.
    if (!refusal.isEmpty() || r.bookingId == 0) {
        r.bookingId = 0;
        r.messageKey = refusal;
        return r;
    }
    r.ok = true;
    r.messageKey = QString::fromLatin1(bookedKey);
    return r;
}

// ---- Readers --------------------------------------------------------------------------------------------

int BookingService::countMeeting(int roomId, const QString& dateYmd, const QString& from, const QString& to,
                                 const QString& condition, const QVariantList& values, bool locking) {
    // The times are bound three times, once for each pair of placeholders in Meets, and the extra
    // condition's values come last because its text does. In a transaction the shared lock makes
    // the count see the latest committed bookings, not an earlier snapshot, and holds them until
    // the end.
    Sql sql(QStringLiteral("select count(*) as c from kv_foglalas where f_terem = ? and f_date = ? and ") +
                QString::fromLatin1(Meets) + condition +
                (locking ? QStringLiteral(" lock in share mode") : QString()),
            QVariantList{roomId, dateYmd, from, to, from, to, from, to} + values);
    return m_db.count(sql);
}

// Looks at one sub-room and leaves out state 3. Inside a transaction the room stays locked, so the
// answer holds until the caller has written its booking; outside one it is only a view of the
// moment. False can also mean a database error, which the caller tells by the connection's error
// text.
bool BookingService::IsRoomSlotFree(int roomId, const QString& dateYmd, const QString& from,
                                    const QString& to, int subRoom) {
    m_db.clearError();
    const bool inUnit = m_db.connection().transactionDepth() > 0;
    if (inUnit && !lockRoom(roomId))
        return false;
    return countMeeting(roomId, dateYmd, from, to, QStringLiteral(" and f_ok <> 3 and f_szoba = ?"),
                        {subRoom}, inUnit) == 0;
}

// Does the test of IsRoomSlotFree for many days at once and returns those that are taken. An empty
// list can also come from an error, so the caller has to look at the connection's error text.
QStringList BookingService::TakenDays(int roomId, const QStringList& datesYmd, const QString& from,
                                      const QString& to, int subRoom) {
    m_db.clearError();
    QStringList taken;
    if (datesYmd.isEmpty())
        return taken;
    const bool inUnit = m_db.connection().transactionDepth() > 0;
    if (inUnit && !lockRoom(roomId))
        return taken;
    // One room's days: the room's index serves every day of the list. A long list goes in parts, each
    // within what a statement may bind.
    constexpr qsizetype PerStatement = 1000;
    // 2500 days go as 1000, 1000 and 500, each part with its own statement and values.
    for (qsizetype first = 0; first < datesYmd.size(); first += PerStatement) {
        const QStringList part = datesYmd.mid(first, PerStatement);
        QVariantList values{roomId};
        for (const QString& d : part)
            values << d;
        // The values must follow the placeholders: the room, the part's days, the three pairs of
        // times, then the sub-room.
        values += QVariantList{from, to, from, to, from, to, subRoom};
        // Three days give "?, ?, ?, ", and cutting the last two characters leaves "?, ?, ?".
        const QString days = QStringLiteral("?, ").repeated(part.size()).chopped(2);
        if (!m_db.select(Sql(
                QStringLiteral("select distinct f_date from kv_foglalas where f_terem = ? and f_date in (") +
                    days + QStringLiteral(") and ") + QString::fromLatin1(Meets) +
                    QStringLiteral(" and f_ok <> 3 and f_szoba = ? order by f_date") +
                    (inUnit ? QStringLiteral(" lock in share mode") : QString()),
                values))) {
            // A select that fails without an error only found no taken day in this part, so the
            // next one follows. On an error the days found so far are dropped, since a partial
            // list would make the others look free.
            if (!m_db.error().isEmpty())
                return QStringList();
            continue;
        }
        for (m_db.q().first(); !m_db.q().eof(); m_db.q().next())
            taken << m_db.q().str(QStringLiteral("f_date"));
    }
    // Each part comes sorted, but the parts follow the order of the caller's list, so the whole is
    // sorted once more.
    taken.sort();
    return taken;
}

// The empty condition counts the bookings of all sub-rooms together, and no lock is taken even
// within a transaction. BuildFreeSlots treats a negative count as a failure.
int BookingService::CountSlotBookings(int roomId, const QString& dateYmd, const QString& from,
                                      const QString& to) {
    m_db.clearError();
    return countMeeting(roomId, dateYmd, from, to, QString(), {}, false);
}

// A view without a lock, false also for a missing class or an error. Another desk may take the
// place right after, so bookClass checks again under its lock.
bool BookingService::ClassHasFreePlace(int classId) {
    m_db.clearError();
    return m_db.select(
               Sql(QStringLiteral("select ho_szabad from kv_hetiorarend where ho_id = ?"), {classId})) &&
           m_db.q().toInt(QStringLiteral("ho_szabad")) > 0;
}

// The client is a piece of SQL, such as a column or a placeholder, and not a value, so the same
// test can be set into a larger statement. Today is the database server's day, not this
// computer's. States 1 and 3 are left out, so a temporary booking counts like a pending one.
QString BookingService::PendingTodaySql(const QString& client, int roomKind) {
    return QStringLiteral("exists(select 1 from kv_foglalas join kv_termek on terem_id = f_terem"
                          " where f_user = %1 and f_date = date_format(curdate(), '%Y%m%d')"
                          " and f_ok not in (1, 3) and terem_orarendben = %2)")
        .arg(client)
        .arg(roomKind);
}

// Passes a placeholder as the client and binds the id to it; exists gives 0 or 1, which is read as
// a count.
bool BookingService::hasPendingToday(int clientId, int roomKind) {
    m_db.clearError();
    return m_db.count(
               Sql(QStringLiteral("select %1 as c").arg(PendingTodaySql(QStringLiteral("?"), roomKind)),
                   {clientId})) > 0;
}

bool BookingService::HasPendingClassBookingToday(int clientId) {
    return hasPendingToday(clientId, 1);
}

bool BookingService::HasPendingRoomBookingToday(int clientId) {
    return hasPendingToday(clientId, 0);
}

// Replaces this workstation's list of today's slots in one unit, so a failure leaves the former
// list in place. Rows of other workstations are not touched.
bool BookingService::BuildFreeSlots(int roomId, int places, int openHour, int openMinute, int hoursOpen,
                                    int slotMinutes) {
    m_db.clearError();
    if (RefuseOnReadOnly(m_db))
        return false;
    const int slotCount = slotMinutes > 0 ? hoursOpen * 60 / slotMinutes : 1;
    // The hour and the day are read once, so that all rows of the list rest on the same moment
    // even if the hour changes meanwhile.
    const int presentHour = Clock::time().hour();
    const QString today = ymd(Clock::today());
    return unit([&] {
        if (!m_db.remove(Sql(QStringLiteral("delete from kv_szabadidok where szid_munkaallomas = ?"),
                             {m_desk.workstation})))
            return false;
        for (int i = 0; i < slotCount; ++i) {
            const DayTime start = RowTime(openHour, openMinute, slotMinutes, i);
            // A slot that began earlier in the present hour stays.
            if (start.hour < presentHour)
                continue;
            const DayTime end = AddMinutes(start.hour, start.minute, slotMinutes);
            // The count takes the times as "HHMM", as bookings store them, while the list below
            // gets them as "HH:MM" labels.
            const int booked = CountSlotBookings(roomId, today, start.hhmm(), end.hhmm());
            // Without this check a failed count would be stored as a number of bookings.
            if (booked < 0)
                return false;
            if (!m_db.insert(Sql(
                    QStringLiteral("insert into kv_szabadidok (szid_id, szid_terem, szid_tol,"
                                   " szid_ig, szid_ferohely, szid_foglalas, kv_klubid,"
                                   " szid_munkaallomas) values (0, ?, ?, ?, ?, ?, ?, ?)"),
                    {roomId, start.label(), end.label(), places, booked, m_desk.clubId, m_desk.workstation})))
                return false;
        }
        return true;
    });
}

// A week, room or year of 0 names no timetable and is answered without a query. If several match,
// the lowest id wins. 0 stands for none found and for an error alike; only the connection's error
// text tells them apart.
int BookingService::FindTimetable(int week, int roomId, int year) {
    m_db.clearError();
    if (week == 0 || roomId == 0 || year == 0)
        return 0;
    return m_db.select(Sql(QStringLiteral("select or_id from kv_orarendek where or_week = ? and or_terem = ?"
                                          " and or_year = ? order by or_id limit 1"),
                           {week, roomId, year}))
               ? m_db.q().toInt(QStringLiteral("or_id"))
               : 0;
}

// The left joins keep the slip readable when the class type, the room or a person has no row.
// kv_users is joined twice, as c for the client and t for the instructor. If the booking is
// missing or the select fails, the slip is left as it was.
bool BookingService::ReadSlip(int bookingId, BookingSlip* slip) {
    m_db.clearError();
    if (!m_db.select(Sql(
            QStringLiteral("select f_user, f_sorszam, ot_name, terem_name,") +
                QStringLiteral(
                    " concat(left(f_date, 4), '.', substr(f_date, 5, 2), '.', substr(f_date, 7, 2))"
                    " as datum, ") +
                labelOf("f_tol") + QStringLiteral(" as tol, ") + nameOf("c") +
                QStringLiteral(" as ugyfel, ") + nameOf("t") +
                QStringLiteral(
                    " as tanar from kv_foglalas left join kv_users c on c.u_id = f_user"
                    " left join kv_termek on terem_id = f_terem left join kv_oratipus on ot_id = f_oratipus"
                    " left join kv_users t on t.u_id = f_tanar where f_id = ?"),
            {bookingId})))
        return false;
    const DataSet& q = m_db.q();
    slip->classType = q.str(QStringLiteral("ot_name"));
    slip->instructor = q.str(QStringLiteral("tanar"));
    slip->date = q.str(QStringLiteral("datum"));
    slip->start = q.str(QStringLiteral("tol"));
    slip->room = q.str(QStringLiteral("terem_name"));
    slip->serial = q.str(QStringLiteral("f_sorszam"));
    slip->clientId = q.str(QStringLiteral("f_user"));
    slip->clientName = q.str(QStringLiteral("ugyfel"));
    return true;
}

// ---- Lists ----------------------------------------------------------------------------------------------

Sql BookingService::ListSql(const BookingListFilter& f, const QStringList& weekdays) {
    QVariantList names;
    // A list that is too short yields empty names, so there are always seven values for the seven
    // placeholders.
    for (int i = 0; i < 7; ++i)
        names << weekdays.value(i);
    // Rooms of group classes count their weekdays from Monday, individually booked rooms from Sunday.
    QVariantList fromSunday{names[6]};
    fromSunday += names.mid(0, 6);
    // The fourteen names come first because their placeholders do; each condition appended below
    // brings its own values along. The "1 = 1" lets each of them begin with "and", whichever are
    // present.
    Sql sql(
        QStringLiteral("select kv_foglalas.*, u_vezeteknev, u_keresztnev, terem_name, terem_orarendben, ") +
            nameOf("kv_users") +
            QStringLiteral(
                " as name, cast(case when terem_orarendben = 1 then elt(f_nap + 1, ?, ?, ?, ?, ?, ?, ?)"
                " else elt(f_nap + 1, ?, ?, ?, ?, ?, ?, ?) end as char(40)) as nap,"
                " concat(left(f_date, 4), '.', substr(f_date, 5, 2), '.', substr(f_date, 7, 2))"
                " as datum, ") +
            labelOf("f_tol") + QStringLiteral(" as tol, ") + labelOf("f_ig") +
            QStringLiteral(" as ig from kv_foglalas left join kv_users on u_id = f_user"
                           " left join kv_termek on terem_id = f_terem where 1 = 1"),
        names + fromSunday);
    if (f.clientId != 0)
        sql.append(Sql(QStringLiteral(" and f_user = ?"), {f.clientId}));
    if (f.roomId != 0)
        sql.append(Sql(QStringLiteral(" and f_terem = ?"), {f.roomId}));
    if (f.byDate)
        sql.append(Sql(QStringLiteral(" and f_date between ? and ?"), {ymd(f.from), ymd(f.to)}));
    // The two choices filter only when they differ: both set or both unset shows rooms of either
    // kind.
    if (f.groupRooms != f.individualRooms)
        sql.append(Sql(QStringLiteral(" and terem_orarendben = ?"), {f.groupRooms ? 1 : 0}));
    if (f.pendingOnly)
        sql.append(Sql(QStringLiteral(" and f_ok = 0")));
    sql.append(Sql(QStringLiteral(" order by f_date desc, f_tol desc")));
    return sql;
}

// Lists who has a booking beginning exactly at this time; one that began earlier and is still
// running is not included. States 0, 1 and 2 are taken, so those not attended are left out, and a
// booking whose client has no row still appears.
Sql BookingService::BookersSql(int roomId, const QDate& day, const QString& startHHMM) {
    return Sql(QStringLiteral("select f_id, f_user, ") + nameOf("kv_users") + QStringLiteral(" as name, ") +
                   labelOf("f_tol") + QStringLiteral(" as tol, ") + labelOf("f_ig") +
                   QStringLiteral(" as ig from kv_foglalas left join kv_users on u_id = f_user"
                                  " where f_ok in (0, 1, 2) and f_terem = ? and f_date = ? and f_tol = ?"
                                  " order by f_id"),
               {roomId, ymd(day), startHHMM});
}
