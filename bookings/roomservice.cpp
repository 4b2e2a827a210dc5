/*
 * Keeps the rooms of kv_termek through one StatementRunner: reads them, checks the form, saves and
 * deletes. One select text serves both the whole list and the single-row read, so RecordOf can
 * turn a row of either into a record by its column names. Save checks the form, refuses on a
 * read-only connection, then writes the room and, for an update, its timetable entries in one
 * unit. LockRoom stands apart: it runs on the caller's connection, so that its write belongs to
 * the caller's unit.
 */
#include "roomservice.h"

#include "dataset.h"
#include "dbconnection.h"
#include "isoweek.h"
#include "timetablegrid.h"
#include "typednumber.h"

namespace {
// Qt binds a null QString as SQL NULL; a name or note that was never set is stored as an empty
// text instead.
QString txt(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

// The times are cut by position from "HHMMSS": "063000" gives nyit "06:30", and with a closing of
// "220000" ido is 22 - 6 = 16. The casts to signed let ido go below 0 when the closing hour is the
// smaller. The left joins keep a room whose controller or club has no row. The text must end after
// the joins, since RoomRow appends its where clause to it.
const char* const ListColumns =
    "select terem_id, terem_name, terem_ferohely, terem_megjegyzes, terem_orarendben, terem_tol, terem_ig,"
    " terem_idohossz, terem_vezerlo, kv_termek.kv_klubid, vh_ip, vh_port,"
    " left(terem_megjegyzes, 100) as comment,"
    " concat(substr(terem_tol, 1, 2), ':', substr(terem_tol, 3, 2)) as nyit,"
    " concat(substr(terem_ig, 1, 2), ':', substr(terem_ig, 3, 2)) as z,"
    " cast(substr(terem_ig, 1, 2) as signed) - cast(substr(terem_tol, 1, 2) as signed) as ido,"
    " substr(terem_tol, 1, 2) as nyit_ora, substr(terem_tol, 3, 2) as nyit_perc,"
    " substr(terem_ig, 1, 2) as zar_ora, substr(terem_ig, 3, 2) as zar_perc, ki_name as klubname"
    " from kv_termek left join kv_vezerlo on vh_id = terem_vezerlo"
    " left join kv_klubid on ki_id = kv_termek.kv_klubid";
} // namespace

// Sets only the room's fields and leaves the rest of the context as the caller had it. The
// context's opening and closing take the "HH:MM" forms, not the stored "HHMMSS" texts.
void RoomRecord::FillContext(TimetableContext& c) const {
    c.roomId = id;
    c.roomName = name;
    c.capacity = capacity;
    c.opening = nyit;
    c.closing = z;
    c.division = division;
    c.hoursOpen = ido;
    c.openHour = openHour;
    c.openMinute = openMinute;
    c.closeHour = closeHour;
    c.closeMinute = closeMinute;
}

RoomService::RoomService(DbConnection& connection) : m_db(connection) {}

Sql RoomService::ListSql() {
    return Sql(QString::fromLatin1(ListColumns));
}

// Reads the row that the data set stands on, by the names and aliases of ListColumns; an alias
// renamed there has to be renamed here. The hour and minute parts arrive as text, so "06" becomes
// 6, and an empty part becomes 0.
RoomRecord RoomService::RecordOf(const DataSet& q) {
    RoomRecord r;
    r.id = q.toInt(QStringLiteral("terem_id"));
    r.name = q.str(QStringLiteral("terem_name"));
    r.capacity = q.toInt(QStringLiteral("terem_ferohely"));
    r.note = q.str(QStringLiteral("terem_megjegyzes"));
    r.inTimetable = q.toInt(QStringLiteral("terem_orarendben")) != 0;
    r.opening = q.str(QStringLiteral("terem_tol"));
    r.closing = q.str(QStringLiteral("terem_ig"));
    r.division = q.toInt(QStringLiteral("terem_idohossz"));
    r.controllerId = q.toInt(QStringLiteral("terem_vezerlo"));
    r.controllerIp = q.str(QStringLiteral("vh_ip"));
    r.controllerPort = q.toInt(QStringLiteral("vh_port"));
    r.clubId = q.toInt(QStringLiteral("kv_klubid"));
    r.clubName = q.str(QStringLiteral("klubname"));
    r.nyit = q.str(QStringLiteral("nyit"));
    r.z = q.str(QStringLiteral("z"));
    r.ido = q.toInt(QStringLiteral("ido"));
    r.openHour = q.str(QStringLiteral("nyit_ora")).toInt();
    r.openMinute = q.str(QStringLiteral("nyit_perc")).toInt();
    r.closeHour = q.str(QStringLiteral("zar_ora")).toInt();
    r.closeMinute = q.str(QStringLiteral("zar_perc")).toInt();
    return r;
}

// With a null room the call only tests that the room exists. On false the caller's record is left
// untouched.
bool RoomService::RoomRow(int id, RoomRecord* room) {
    m_db.clearError();
    if (!m_db.select(Sql(QString::fromLatin1(ListColumns) + QStringLiteral(" where terem_id = ?"), {id})))
        return false;
    if (room)
        *room = RecordOf(m_db.q());
    return true;
}

QString RoomService::Validate(const RoomForm& form) {
    if (form.name.isEmpty())
        return QStringLiteral("err_ternam");
    // NumberOr turns text that is no number into 0, so "", "abc" and "0" get the same refusal.
    if (NumberOr(form.capacity, 0) == 0)
        return QStringLiteral("err_fszam");
    return QString();
}

RegisterSaveResult RoomService::Save(const RoomForm& form) {
    m_db.clearError();
    RegisterSaveResult r;
    r.messageKey = Validate(form);
    // Both refusals return before the unit begins, so a refused form writes nothing.
    if (!r.messageKey.isEmpty())
        return r;
    if (RefuseOnReadOnly(m_db)) {
        r.messageKey = QString::fromLatin1(ReadOnlyRefusal);
        return r;
    }
    const int capacity = NumberOr(form.capacity, 0);
    const int club = NumberOr(form.clubId, 0);
    // The order is that of the placeholders in both statements below; the update appends the id as
    // its tenth value. "HHmmss" stores 06:30 as "063000", the form that ListColumns cuts up.
    const QVariantList values = {txt(form.name),
                                 capacity,
                                 txt(form.note),
                                 form.inTimetable ? 1 : 0,
                                 form.opening.toString(QStringLiteral("HHmmss")),
                                 form.closing.toString(QStringLiteral("HHmmss")),
                                 NumberOr(form.division, 0),
                                 NumberOr(form.controllerId, 0),
                                 club};
    SaveRowInUnit(m_db, r, [&] {
        r = SaveRegisterRow(
            m_db, form.id,
            Sql(QStringLiteral(
                    "insert into kv_termek (terem_id, terem_name, terem_ferohely, terem_megjegyzes,"
                    " terem_orarendben, terem_tol, terem_ig, terem_idohossz, terem_vezerlo,"
                    " kv_klubid) values (0, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                values),
            Sql(QStringLiteral(
                    "update kv_termek set terem_name = ?, terem_ferohely = ?, terem_megjegyzes = ?,"
                    " terem_orarendben = ?, terem_tol = ?, terem_ig = ?, terem_idohossz = ?,"
                    " terem_vezerlo = ?, kv_klubid = ? where terem_id = ?"),
                values + QVariantList{form.id}),
            QStringLiteral("tm_save"), QStringLiteral("tm_upd"));
        // A room just inserted has no timetable entries to adjust, and after a failed write
        // nothing more is attempted.
        if (!r.ok || r.inserted)
            return r.ok;
        // The capacity carried into the entries of the current and later weeks, by their timetables'
        // ISO weeks; the free places move with it first (from the old capacity), so the booked places
        // of an entry stay as they were.
        const bool carried = m_db.modify(
            Sql(QStringLiteral(
                    "update kv_hetiorarend set ho_szabad = ? - (ho_ferohely - ho_szabad), ho_ferohely = ?"
                    " where ho_terem = ? and kv_klubid = ? and ho_ferohely - ho_szabad <= ?"
                    " and (ho_orarendid in (select or_id from kv_orarendek"
                    "       where or_year * 100 + or_week > yearweek(now(), 3))"
                    "  or (ho_orarendid in (select or_id from kv_orarendek"
                    "       where or_year * 100 + or_week = yearweek(now(), 3))"
                    "   and (ho_nap > weekday(now())"
                    "    or (ho_nap = weekday(now()) and ho_idopont_tol > date_format(now(), '%H%i')))))"),
                {capacity, capacity, form.id, club, capacity}));
        // The room's own update had succeeded, so r still says ok; it has to report the failure of
        // the whole unit.
        if (!carried)
            r.ok = false;
        return carried;
    });
    return r;
}

// Built once at the first call and shared: the rooms screen takes its reference list from here
// too, so a table added here counts in both.
const DeleteGuard& RoomService::Guard() {
    static const DeleteGuard guard{QStringLiteral("kv_termek"),
                                   QStringLiteral("terem_id"),
                                   {{QStringLiteral("kv_orarendek"), QStringLiteral("or_terem")},
                                    {QStringLiteral("kv_foglalas"), QStringLiteral("f_terem")},
                                    {QStringLiteral("kv_szabadidok"), QStringLiteral("szid_terem")}},
                                   {}};
    return guard;
}

DeleteResult RoomService::Delete(int id) {
    DeleteResult r = GuardedDelete(m_db.connection(), Guard(), id);
    // Only a completed deletion gets the success key; other outcomes keep what GuardedDelete set.
    // The error is copied into m_db so that error() speaks of this deletion.
    if (r.outcome == DeleteOutcome::Deleted)
        r.messageKey = QStringLiteral("tm_del");
    m_db.setError(r.error);
    return r;
}

// Uses a runner of its own, so a failure reaches the caller through error alone and no
// RoomService's error() changes. The counter is raised because MySQL does not write a row whose
// values stay the same.
bool RoomService::LockRoom(DbConnection& connection, int roomId, QString* error) {
    StatementRunner db(connection);
    if (db.modify(Sql(QStringLiteral("update kv_termek set terem_rev = terem_rev + 1 where terem_id = ?"),
                      {roomId})))
        return true;
    if (error)
        *error = db.error();
    return false;
}
