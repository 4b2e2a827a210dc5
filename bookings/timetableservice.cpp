/*
 * Keeps the timetables of kv_orarendek, each one week of one room: it lists, saves, copies and
 * deletes them, and the last two take the week's classes in kv_hetiorarend along. Typed texts are
 * turned into numbers and checked before a statement runs, and a failed check comes back as a
 * message key. Copy and Delete work inside RunInTransaction and read with locks before they write.
 * Their units report a refusal through a captured variable and a database failure through m_db's
 * error, and the code after the unit turns these into the TimetableResult.
 */
#include "timetableservice.h"

#include "dataset.h"
#include "dbconnection.h"
#include "roomservice.h"
#include "timetablegrid.h"
#include "transaction.h"
#include "typednumber.h"

namespace {
// Gives an empty but non-null string for a null one, so that a header or footer without a text is
// bound as text and not as a null value.
QString txt(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}
} // namespace

TimetableService::TimetableService(DbConnection& connection) : m_db(connection) {}

// The left join keeps a timetable whose room row is missing, with nulls in the room's columns. The
// opening times are cut by position: terem_tol 0830 and terem_ig 2000 give nyit 08:30, zar 20:00
// and ido 12, since ido subtracts the hours and leaves the minutes out.
Sql TimetableService::ListSql() {
    return Sql(QStringLiteral(
        "select or_id, or_year, or_week, or_terem, or_header, or_footer, or_sablon, kv_orarendek.kv_klubid,"
        " terem_name, terem_ferohely, terem_tol, terem_ig, terem_idohossz,"
        " cast(substr(terem_ig, 1, 2) as signed) - cast(substr(terem_tol, 1, 2) as signed) as ido,"
        " concat(substr(terem_tol, 1, 2), ':', substr(terem_tol, 3, 2)) as nyit,"
        " concat(substr(terem_ig, 1, 2), ':', substr(terem_ig, 3, 2)) as zar,"
        " substr(terem_tol, 1, 2) as nyit_ora, substr(terem_tol, 3, 2) as nyit_perc,"
        " substr(terem_ig, 1, 2) as zar_ora, substr(terem_ig, 3, 2) as zar_perc,"
        " ifnull(left(or_header, 200), '') as header, ifnull(left(or_footer, 200), '') as footer"
        " from kv_orarendek left join kv_termek on terem_id = or_terem"
        " order by or_year desc, or_week desc"));
}

// Needs a row of ListSql, as it reads the derived column zar. The room's part is filled in first,
// so the assignments after it have the last word on a field that both would set.
TimetableContext TimetableService::ContextOf(const DataSet& q) {
    TimetableContext c;
    RoomService::RecordOf(q).FillContext(c);
    c.timetableId = q.toInt(QStringLiteral("or_id"));
    c.week = {q.toInt(QStringLiteral("or_year")), q.toInt(QStringLiteral("or_week"))};
    c.roomId = q.toInt(QStringLiteral("or_terem"));
    c.closing = q.str(QStringLiteral("zar"));
    c.header = q.str(QStringLiteral("or_header"));
    c.footer = q.str(QStringLiteral("or_footer"));
    return c;
}

// The year is the date's ISO week-year and the week comes from the edit, so 30 December 2024 gives
// 2025. A week text that is no number becomes 0 and fails the range check; week 53 passes in 2026,
// which has one, but not in 2025.
TimetableResult TimetableService::Save(const TimetableForm& form, int clubId) {
    m_db.clearError();
    TimetableResult r;
    const int year = IsoWeekOf(form.date).year;
    const int week = NumberOr(form.week, 0);
    const int room = NumberOr(form.room, 0);
    if (year == 0)
        r.messageKey = QStringLiteral("or_year");
    else if (week < 1 || week > IsoWeeksInYear(year))
        r.messageKey = QStringLiteral("or_week");
    else if (room == 0)
        r.messageKey = QStringLiteral("or_terem");
    if (!r.messageKey.isEmpty())
        return r;
    // The update does not set kv_klubid, so editing a timetable leaves it with the club it was
    // inserted for.
    const RegisterSaveResult saved = SaveRegisterRow(
        m_db, form.id,
        Sql(QStringLiteral(
                "insert into kv_orarendek (or_id, or_year, or_week, or_terem, or_header, or_footer,"
                " kv_klubid, or_sablon) values (0, ?, ?, ?, ?, ?, ?, ?)"),
            {year, week, room, txt(form.header), txt(form.footer), clubId, form.templateFlag ? 1 : 0}),
        Sql(QStringLiteral("update kv_orarendek set or_year = ?, or_week = ?, or_terem = ?, or_header = ?,"
                           " or_footer = ?, or_sablon = ? where or_id = ?"),
            {year, week, room, txt(form.header), txt(form.footer), form.templateFlag ? 1 : 0, form.id}),
        QStringLiteral("or_sav"), QStringLiteral("or_upd"));
    r.ok = saved.ok;
    r.id = saved.id;
    r.messageKey = saved.messageKey;
    r.error = saved.error;
    return r;
}

TimetableResult TimetableService::Copy(int sourceId, const QString& destinationYear,
                                       const QString& destinationWeek, int clubId) {
    m_db.clearError();
    TimetableResult r;
    if (sourceId == 0) {
        r.messageKey = QStringLiteral("or_choose");
        return r;
    }
    // The year is settled first because the week's upper limit depends on it: a typed 60 becomes
    // 52 for 2025 and 53 for 2026.
    const int year = NumberOr(destinationYear, 1970);
    const TypedWeek typed = ReadTypedWeek(destinationWeek, year);
    if (!typed.ok) {
        r.messageKey = QString::fromLatin1(WeekBelowOneKey);
        return r;
    }
    const IsoWeek destination{year, typed.week};
    QString refusal, err;
    const bool ok = RunInTransaction(
        m_db.connection(),
        [&](Transaction&) {
            // The unit may run more than once, so the error and refusal of an earlier run must not
            // decide the outcome of this one.
            m_db.clearError();
            refusal.clear();
            // Locking reads throughout: each sees what the units before this one committed.
            if (!m_db.select(
                    Sql(QStringLiteral("select or_year, or_week, or_terem, kv_klubid, or_header,"
                                       " or_footer from kv_orarendek where or_id = ? lock in share mode"),
                        {sourceId}))) {
                // select gives false both for a failure and for no row; an empty error text means
                // that the timetable does not exist, which is a refusal.
                if (m_db.error().isEmpty())
                    refusal = QStringLiteral("or_choose");
                return false;
            }
            const DataSet& q = m_db.q();
            // The row's values are copied out here because the count and the inserts below run
            // through the same m_db.
            const IsoWeek source{q.toInt(QStringLiteral("or_year")), q.toInt(QStringLiteral("or_week"))};
            const int room = q.toInt(QStringLiteral("or_terem"));
            const int sourceClub = q.toInt(QStringLiteral("kv_klubid"));
            const QString header = q.str(QStringLiteral("or_header")),
                          footer = q.str(QStringLiteral("or_footer"));
            if (source == destination) {
                refusal = QStringLiteral("oraiddel");
                return false;
            }
            QString lockError;
            // LockRoom works on the connection and not through m_db, so its error text is handed
            // to m_db, where the code after the unit looks for it.
            if (!RoomService::LockRoom(m_db.connection(), room, &lockError)) {
                m_db.setError(lockError);
                return false;
            }
            const int existing = m_db.count(
                Sql(QStringLiteral("select count(*) as c from kv_orarendek where or_terem = ? and"
                                   " kv_klubid = ? and or_year = ? and or_week = ? lock in share mode"),
                    {room, sourceClub, destination.year, destination.week}));
            // A negative count stands for a failed read and must not pass for a free week.
            if (existing < 0)
                return false;
            if (existing > 0) {
                refusal = QStringLiteral("oraiddel");
                return false;
            }
            // or_sablon is not among the columns, so the copy of a template does not take over the
            // flag.
            if (!m_db.insert(
                    Sql(QStringLiteral("insert into kv_orarendek (or_id, or_year, or_week, or_terem,"
                                       " or_header, or_footer, kv_klubid) values (0, ?, ?, ?, ?, ?, ?)"),
                        {destination.year, destination.week, room, txt(header), txt(footer), clubId})))
                return false;
            // Read before the classes are inserted, since that statement generates ids too.
            r.id = m_db.lastInsertId();
            if (r.id == 0) {
                m_db.setError(QStringLiteral("The new timetable's id cannot be read"));
                return false;
            }
            // The database copies the classes in one statement. ho_ferohely is selected twice, the
            // second time for ho_szabad: a class with capacity 12 and 3 free places arrives with
            // 12 and 12.
            return m_db.insert(
                Sql(QStringLiteral(
                        "insert into kv_hetiorarend (ho_id, ho_orarendid, ho_idopont_tol, ho_idopont_ig,"
                        " ho_nap, ho_tanar, ho_oratipus, ho_sorok, ho_havetodel, ho_ferohely, kv_klubid,"
                        " ho_szabad, ho_terem) select 0, ?, ho_idopont_tol, ho_idopont_ig, ho_nap,"
                        " ho_tanar, ho_oratipus, ho_sorok, ho_havetodel, ho_ferohely, ?, ho_ferohely,"
                        " ho_terem from kv_hetiorarend where ho_orarendid = ? order by ho_id"),
                    {r.id, clubId, sourceId}));
        },
        err);
    // The id is set back because an earlier run may have left that of a row which was then rolled
    // back.
    if (!refusal.isEmpty()) {
        r.id = 0;
        r.messageKey = refusal;
        return r;
    }
    if (!ok) {
        r.id = 0;
        // A statement's own error text goes first; err serves when m_db holds none.
        r.error = m_db.error().isEmpty() ? err : m_db.error();
        return r;
    }
    r.ok = true;
    r.messageKey = QStringLiteral("or_copy");
    return r;
}

TimetableResult TimetableService::Delete(int id) {
    m_db.clearError();
    TimetableResult r;
    if (id == 0) {
        r.messageKey = QStringLiteral("or_choose");
        return r;
    }
    // Tells a refusal from a database failure, as the unit gives false for both.
    bool booked = false;
    QString err;
    const bool ok = RunInTransaction(
        m_db.connection(),
        [&](Transaction&) {
            m_db.clearError();
            booked = false;
            // The timetable's row first, as a save of its week takes them; then its classes, so no place
            // is taken between their count and their delete.
            if (!m_db.select(
                    Sql(QStringLiteral("select or_id from kv_orarendek where or_id = ? for update"), {id})) &&
                !m_db.error().isEmpty())
                return false;
            // Each class whose capacity and free places differ adds 1: 10/10, 10/8 and 12/12 give
            // 1. The sum over no rows is null, which ifnull turns into 0, so classes are not
            // needed for the delete to go on.
            const int withBookings =
                m_db.count(Sql(QStringLiteral("select ifnull(sum(ho_ferohely <> ho_szabad), 0) as c from"
                                              " kv_hetiorarend where ho_orarendid = ? for update"),
                               {id}));
            if (withBookings < 0)
                return false;
            if (withBookings > 0) {
                booked = true;
                return false;
            }
            // The classes go first, while their timetable still exists; if that delete fails, the
            // second is not tried.
            return m_db.remove(
                       Sql(QStringLiteral("delete from kv_hetiorarend where ho_orarendid = ?"), {id})) &&
                   m_db.remove(Sql(QStringLiteral("delete from kv_orarendek where or_id = ?"), {id}));
        },
        err);
    if (booked) {
        r.messageKey = QStringLiteral("oradelt");
        return r;
    }
    if (!ok) {
        r.error = m_db.error().isEmpty() ? err : m_db.error();
        return r;
    }
    r.ok = true;
    r.messageKey = QStringLiteral("or_deled");
    return r;
}
