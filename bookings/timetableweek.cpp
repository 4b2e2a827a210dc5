/*
 * Moves the classes of one timetable between kv_hetiorarend and a TimetableGrid. Load empties the
 * grid and hands it an entry for each row; Save inserts new rows, moves the bookings over to them
 * and deletes the old ones, all in one transaction. The two are tied by the ids the grid keeps:
 * Save refuses when the loaded ids are not those now stored, and after the commit it gives the
 * grid the new ones, so that it can be saved again without a load. The slots are changed after the
 * unit, so a failed save leaves them as they were.
 */
#include "timetableweek.h"

#include "classtypeservice.h"
#include "dataset.h"
#include "dbconnection.h"
#include "transaction.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace {
// The placeholders of an "in" list of n values.
QString marks(int n) {
    QStringList m;
    for (int i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}
} // namespace

TimetableWeek::TimetableWeek(DbConnection& connection) : m_db(connection) {}

// The left joins keep a class whose type or instructor row is missing. Each name part has its own
// ifnull because concat gives null as soon as one part is null.
Sql TimetableWeek::LoadSql(int timetableId) {
    return Sql(QStringLiteral(
                   "select ho_id, ho_nap, ho_idopont_tol, ho_idopont_ig, ho_tanar, ho_oratipus, ho_sorok,"
                   " ho_ferohely, ho_szabad, ot_id, ot_name, ot_color, ot_hossz, ot_text_color, ot_text_size,"
                   " ot_text_isbold, ot_text_isitalic,"
                   " concat(ifnull(u_vezeteknev, ''), ' ', ifnull(u_keresztnev, '')) as tanar"
                   " from kv_hetiorarend left join kv_oratipus on ot_id = ho_oratipus"
                   " left join kv_users on u_id = ho_tanar"
                   " where ho_orarendid = ? order by ho_nap, ho_idopont_tol, ho_id"),
               {timetableId});
}

bool TimetableWeek::Load(TimetableGrid& grid, TimetableGrid::Use use) {
    m_db.clearError();
    grid.Clear();
    // The timetable's id is read after Clear, so Clear has to leave the context alone. No rows
    // also make select give false; an empty error text then means an empty week, which counts as
    // loaded.
    if (!m_db.select(LoadSql(grid.context().timetableId)))
        return m_db.error().isEmpty();
    DataSet& q = m_db.q();
    for (q.first(); !q.eof(); q.next()) {
        TimetableEntry e;
        e.id = q.toInt(QStringLiteral("ho_id"));
        e.weekday = q.toInt(QStringLiteral("ho_nap"));
        e.start = q.str(QStringLiteral("ho_idopont_tol"));
        e.end = q.str(QStringLiteral("ho_idopont_ig"));
        e.instructorId = q.toInt(QStringLiteral("ho_tanar"));
        e.instructorName = q.str(QStringLiteral("tanar"));
        e.type = ClassTypeService::LookOf(q);
        // Set after LookOf and from the class's own row, because ot_id is null when the join found
        // no class type.
        e.type.id = q.toInt(QStringLiteral("ho_oratipus"));
        e.span = q.toInt(QStringLiteral("ho_sorok"));
        e.capacity = q.toInt(QStringLiteral("ho_ferohely"));
        e.freePlaces = q.toInt(QStringLiteral("ho_szabad"));
        grid.Load(e, use);
    }
    return true;
}

TimetableWeek::SaveResult TimetableWeek::Save(TimetableGrid& grid, int clubId) {
    m_db.clearError();
    SaveResult r;
    if (grid.isEmpty()) {
        r.messageKey = QStringLiteral("fg_ned");
        return r;
    }
    const TimetableContext& context = grid.context();
    // The lists are taken once, before the unit, so a repeated run works on the same classes.
    const QList<TimetableGrid::Cell> cells = grid.ClassesToWrite();
    const QList<int> removed = grid.RemovedIds();
    QSet<int> notShown;
    for (const TimetableEntry& e : grid.NotShown())
        notShown.insert(e.id);
    const QList<int> loaded = grid.LoadedIds();
    const QSet<int> expected(loaded.begin(), loaded.end());
    QList<int> replaced; // the old rows of the classes that were shown
    // With 11, 12 and 13 loaded and 13 not shown, 11 and 12 are replaced. Row 13 is neither
    // written nor deleted, because the grid has no cell to write it from.
    for (int id : loaded)
        if (!notShown.contains(id))
            replaced.append(id);

    struct Stored {
        int capacity = 0;
        int freePlaces = 0;
    };
    QHash<int, Stored> stored;
    std::vector<int> newIds;
    std::vector<Stored> written;
    QString refusal, err;
    const bool ok = RunInTransaction(
        m_db.connection(),
        [&](Transaction&) {
            // Everything the unit collects is emptied first: ids left from an earlier run would
            // shift newIds and written against cells.
            m_db.clearError();
            refusal.clear();
            stored.clear();
            newIds.clear();
            written.clear();
            // The timetable's row: a write, so that a second desk saving the week waits for this unit
            // (and on a cluster one of the two fails at its commit and runs again).
            if (!m_db.modify(
                    Sql(QStringLiteral("update kv_orarendek set or_rev = or_rev + 1 where or_id = ?"),
                        {context.timetableId})))
                return false;
            // Raising or_rev changes the row, so no affected row means that the timetable is gone
            // and not that it was already up to date.
            if (m_db.rowsAffected() < 1) {
                refusal = QStringLiteral("ora_chg");
                return false;
            }
            // Its classes, locked: no place is taken or given back until this unit ends.
            if (!m_db.select(Sql(QStringLiteral("select ho_id, ho_ferohely, ho_szabad from kv_hetiorarend"
                                                " where ho_orarendid = ? for update"),
                                 {context.timetableId})) &&
                !m_db.error().isEmpty())
                return false;
            DataSet& q = m_db.q();
            // A week without classes may leave no open data set; stored then stays empty and is
            // compared like any other.
            if (q.isOpen())
                for (q.first(); !q.eof(); q.next())
                    stored.insert(q.toInt(QStringLiteral("ho_id")), {q.toInt(QStringLiteral("ho_ferohely")),
                                                                     q.toInt(QStringLiteral("ho_szabad"))});
            // Compared as sets, since the order of the hash's keys means nothing. A save gives its
            // classes new ids, so another desk's save shows here even if it changed no class: 11
            // and 12 loaded, 21 and 22 stored.
            const QList<int> now = stored.keys();
            if (QSet<int>(now.begin(), now.end()) != expected) {
                refusal = QStringLiteral("ora_chg");
                return false;
            }
            for (int id : removed) {
                // The locked row is asked and not the grid, whose numbers may be older than the
                // latest booking.
                const Stored s = stored.value(id);
                if (s.capacity != s.freePlaces) {
                    refusal = QStringLiteral("oradel");
                    return false;
                }
            }
            for (const TimetableGrid::Cell& cell : cells) {
                const TimetableSlot& s = grid.Slot(cell.row, cell.column);
                const bool kept = s.entryId != 0;
                // A class loaded with 10 of 10 places free, of which two were booked since, is
                // written with 10 and 8; taking the slot's numbers would lose those two. A new
                // class has no stored row and brings its own.
                const Stored places = kept ? stored.value(s.entryId) : Stored{s.capacity, s.freePlaces};
                if (!m_db.insert(Sql(
                        QStringLiteral("insert into kv_hetiorarend (ho_id, ho_orarendid,"
                                       " ho_idopont_tol, ho_idopont_ig, ho_nap, ho_tanar, ho_oratipus,"
                                       " ho_sorok, kv_klubid, ho_ferohely, ho_szabad, ho_terem)"
                                       " values (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {context.timetableId, s.start, s.end, cell.column - 1, s.instructorId, s.classTypeId,
                         s.span, clubId, places.capacity, places.freePlaces, context.roomId})))
                    return false;
                // Read at once, before another insert on this connection replaces it.
                const int id = m_db.lastInsertId();
                if (id == 0) {
                    m_db.setError(QStringLiteral("The new class's id cannot be read"));
                    return false;
                }
                // The bookings are found by the old id, so this comes before the old rows are
                // deleted.
                if (kept && !m_db.modify(Sql(QStringLiteral("update kv_foglalas set f_orarendid = ?"
                                                            " where f_orarendid = ?"),
                                             {id, s.entryId})))
                    return false;
                // Both lists grow in the order of cells; the loop after the commit pairs them by
                // index.
                newIds.push_back(id);
                written.push_back(places);
            }
            // Deletes at most 500 rows a statement, so 1200 ids go as 500, 500 and 200. Without
            // replaced rows the loop does not run, and no empty "in" list is built.
            for (qsizetype at = 0; at < replaced.size(); at += 500) {
                const QList<int> chunk = replaced.mid(at, 500);
                QVariantList values;
                for (int id : chunk)
                    values << id;
                if (!m_db.remove(Sql(QStringLiteral("delete from kv_hetiorarend where ho_id in (%1)")
                                         .arg(marks(int(chunk.size()))),
                                     values)))
                    return false;
            }
            return true;
        },
        err);
    // Checked before ok, because a refusal makes the unit give false as well.
    if (!refusal.isEmpty()) {
        r.messageKey = refusal;
        return r;
    }
    if (!ok) {
        r.error = m_db.error().isEmpty() ? err : m_db.error();
        return r;
    }
    // A class the save did not write (no instructor yet) holds no stored row any more.
    for (int row = 1; row <= grid.rowCount(); ++row)
        for (int column = 1; column <= 7; ++column)
            grid.Slot(row, column).entryId = 0;
    QList<int> nowLoaded;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // The slots take the places as written, so the grid shows bookings made since its load.
        TimetableSlot& s = grid.Slot(cells[i].row, cells[i].column);
        s.entryId = newIds[size_t(i)];
        s.capacity = written[size_t(i)].capacity;
        s.freePlaces = written[size_t(i)].freePlaces;
        nowLoaded.append(s.entryId);
    }
    // These rows are still stored under their old ids; without them the next save would find a
    // different set and refuse with "ora_chg".
    for (int id : std::as_const(notShown))
        nowLoaded.append(id);
    grid.SetLoadedIds(nowLoaded);
    r.ok = true;
    r.written = int(cells.size());
    r.messageKey = QStringLiteral("ora_sav");
    return r;
}
