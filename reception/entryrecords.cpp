/*
 * Writes the rows of kv_kibe_lepesek, with kb_irany 0 for an entry and 1 for an exit, and keeps
 * the pass in kv_berletek in step with them. An entry takes its occasions from the pass and logs
 * how many it took; taking the entry back reads that number and returns it. Both run as one unit,
 * so pass and log change together or not at all. A refusal leaves a message key in m_key, a
 * database failure its text in m_error. The two list functions at the end only build statements,
 * which the caller runs.
 */
#include "entryrecords.h"

#include "bookinghooks.h"
#include "dataset.h"
#include "dbconnection.h"
#include "sqlhelpers.h"
#include "transaction.h"

#include <QDate>

EntryRecords::EntryRecords(DbConnection& db, const DeskInfo& desk) : m_db(db), m_desk(desk) {}

// The constant false lets a caller set the key and leave in one statement; RecordEntry's opening
// guards ignore it, because they return 0 as the id.
bool EntryRecords::refuse(const char* key) {
    m_key = QString::fromLatin1(key);
    return false;
}

// One conditional update both checks the pass and takes the occasions, so no gap lies between the
// check and the change. With 10 occasions, 3 left and take 2, the pass goes to 1 left and
// b_osszbelep rises by 2; the entry row then stores 1 left, 10 in total and 2 taken. Returns the
// id of the entry row, or 0 with the reason in m_key, m_error or m_gateRefused.
int EntryRecords::RecordEntry(int clientId, int passId, int take, const WithinEntry& within, const Gate* gate) {
    m_key.clear();
    m_error.clear();
    m_gateRefused = false;
    if (clientId == 0) {
        refuse("eno_bekiu");
        return 0;
    }
    if (passId == 0) {
        refuse("e_bekibid");
        return 0;
    }
    if (m_db.readOnly()) {
        refuse("kb_ro");
        return 0;
    }
    int entryId = 0;
    QString err;
    const bool ok = RunInTransaction(
        m_db,
        [&](Transaction& tx) {
            // The unit may be run again after a deadlock, so whatever an earlier run left behind
            // is cleared first; otherwise a stale key or id could outlive a run that succeeded.
            m_key.clear();
            m_error.clear();
            m_gateRefused = false;
            entryId = 0;
            DataSet q(&m_db);
            QString e;
            // The pass first, with the client's row and his place among the people inside, all read with
            // locks: the occasions are taken while he is not inside (also when another desk let him in a
            // moment ago: that entry is waited for and then seen), the pass is in state 0 and within its
            // days and, with an occasion limit, has them left. Two members on one group pass wait for
            // each other here and the second sees what the first did; two desks at one client wait too,
            // or the server picks one of them to run again.
            Sql occasions(QStringLiteral("update kv_berletek b join kv_users u on u.u_id = ? left outer join "
                                     "kv_bentlevok bl on bl.bent_uid = u.u_id set b.b_akt_alk = if(b.b_alkalmak = "
                                     "0, b.b_akt_alk, b.b_akt_alk - ?), b.b_osszbelep = b.b_osszbelep + ? where "
                                     "b.b_id = ? and bl.bent_uid is null and b.b_allapot = 0 and (b.b_napok = 0 or "
                                     "b.b_ig >= date_format(curdate(), '%Y%m%d')) and (b.b_alkalmak = 0 or "
                                     "b.b_akt_alk >= ?)"),
                      {clientId, take, take, passId, take});
            // The caller's condition joins the same update and is therefore judged under the same
            // locks. The brackets keep an "or" inside it from loosening the checks before it, and
            // its values follow the update's own in placeholder order.
            if (gate) {
                occasions.append(Sql(QStringLiteral(" and (")));
                occasions.append(gate->condition);
                occasions.append(Sql(QStringLiteral(")")));
            }
            if (!SqlModify(&q, occasions, e)) {
                m_error = e;
                return false;
            }
            // b_osszbelep rises by take even on a pass without an occasion limit, so a pass that
            // was let through shows up as one changed row. Otherwise nothing was taken, and what
            // follows only finds out why.
            if (m_db.lastRowsAffected() != 1) {
                // The caller's conditions come first, as its checks came before the entry.
                if (gate && gate->refused(&e)) {
                    // No key is set here: the flag alone tells the caller that its own condition
                    // refused, and it also keeps the fallback after the unit from filling in an
                    // error text.
                    m_gateRefused = true;
                    return false;
                }
                // Text in e means that the gate's check itself failed, which is reported as a
                // database error and not as a refusal.
                if (!e.isEmpty()) {
                    m_error = e;
                    return false;
                }
                return refusal(clientId, passId, take);
            }
            // Then the entry row with the pass's occasions as they now stand.
            if (!SqlInsert(&q,
                           Sql("insert into kv_kibe_lepesek (kb_id, kb_irany, kb_datum, kb_idopont, kb_user, "
                               "kb_berlet, kb_berl_alk, kb_berl_ossz, kv_klubid, kb_login, kb_dec_alk) select 0, "
                               "0, date_format(now(), '%Y%m%d'), time_format(now(), '%H%i%s'), ?, b_id, "
                               "if(b_alkalmak = 0, 0, b_akt_alk), b_alkalmak, ?, ?, ? from kv_berletek where "
                               "b_id = ?",
                               {clientId, m_desk.clubId, m_desk.login, take, passId}),
                           e)) {
                m_error = e;
                return false;
            }
            // The new row's id comes with the insert's answer; the row stands for the unit's token.
            entryId = int(m_db.lastInsertId());
            tx.identifyBy(Sql("select kb_id from kv_kibe_lepesek where kb_id = ? and kb_user = ? lock in share mode",
                              {entryId, clientId}));
            // Runs last, when the entry row and its id exist, but still inside the unit: if it
            // returns false, the occasions taken and the entry row are undone too.
            if (within && !within(entryId, &e)) {
                m_error = e;
                return false;
            }
            return true;
        },
        err);
    if (!ok) {
        // The unit can also fail without any step having named a reason; only then is its own text
        // used, so that a more exact reason is not overwritten.
        if (m_key.isEmpty() && m_error.isEmpty() && !m_gateRefused)
            m_error = err;
        return 0;
    }
    return entryId;
}

// Finds the reason after RecordEntry's update matched nothing, reading the pass and the client in
// the same unit. The first reason that applies wins: already inside, then state or days, then
// occasions. The result is false on every path, so the caller can return it directly.
bool EntryRecords::refusal(int clientId, int passId, int take) {
    DataSet q(&m_db);
    QString e;
    if (!SqlSelect(&q,
                   Sql("select b.b_allapot, b.b_alkalmak, b.b_akt_alk, b.b_napok, "
                       " b.b_ig >= date_format(curdate(), '%Y%m%d') as valid_day, "
                       " bl.bent_uid is not null as inside "
                       "from kv_users u join kv_berletek b on b.b_id = ? "
                       "left outer join kv_bentlevok bl on bl.bent_uid = u.u_id where u.u_id = ? for update",
                       {passId, clientId}),
                   e)) {
        m_error = e;
        // A failed select with an empty text means that no row was found, here that the pass or
        // the client does not exist. DeleteEntry relies on the same distinction.
        return e.isEmpty() ? refuse("e_bekibid") : false;
    }
    if (q.toInt(QStringLiteral("inside")) != 0)
        return refuse("am_inclub");
    // b_napok 0 means no day limit, so the last day counts only for the other passes. That mirrors
    // the update's condition; the two must be changed together, or a refusal ends in the general
    // text below.
    if (q.toInt(QStringLiteral("b_allapot")) != 0 ||
        (q.toInt(QStringLiteral("b_napok")) != 0 && q.toInt(QStringLiteral("valid_day")) == 0))
        return refuse("e_bnemerv");
    if (q.toInt(QStringLiteral("b_alkalmak")) != 0 && q.toInt(QStringLiteral("b_akt_alk")) < take)
        return refuse("e_negalk");
    // The unit's own reads locked what refused it: nothing else can be the reason.
    m_error = QStringLiteral("The entry was refused by its pass");
    return false;
}

// Writes only the exit row, with pass and occasions as 0. It neither checks that the client is
// inside nor opens a unit, so a caller that needs either has to provide it.
bool EntryRecords::RecordExit(int clientId) {
    m_key.clear();
    m_error.clear();
    DataSet q(&m_db);
    if (!SqlInsert(
            &q,
            Sql("insert into kv_kibe_lepesek (kb_id, kb_irany, kb_datum, kb_idopont, kb_user, kb_berlet, "
                "kb_berl_alk, kb_berl_ossz, kv_klubid, kb_login) values (0, 1, date_format(now(), "
                "'%Y%m%d'), time_format(now(), '%H%i%s'), ?, 0, 0, 0, ?, ?)",
                {clientId, m_desk.clubId, m_desk.login}),
            m_error))
        return false;
    return true;
}

// Takes back a finished stay: the entry and the exit that closed it are deleted, the occasions go
// back to the pass and a row in kv_kibe_storno records it. While the client has no exit after the
// entry, the answer is NotLeft and nothing changes.
EntryRecords::TakeBack EntryRecords::DeleteEntry(int entryId) {
    m_key.clear();
    m_error.clear();
    TakeBack outcome = TakeBack::Done;
    QString err;
    const bool ok = RunInTransaction(
        m_db,
        [&](Transaction&) {
            m_key.clear();
            m_error.clear();
            outcome = TakeBack::Done;
            DataSet q(&m_db);
            QString e;
            // Both helpers return false to end the unit without keeping its changes; fail is for
            // database errors, stop for refusals that have a key and an outcome of their own.
            auto fail = [&]() {
                m_error = e;
                outcome = TakeBack::Failed;
                return false;
            };
            auto stop = [&](TakeBack why, const char* key) {
                outcome = why;
                return refuse(key);
            };
            // The lock lasts until the unit ends, so two desks taking back the same entry cannot
            // both return its occasions.
            if (!SqlSelect(
                    &q,
                    Sql("select kb_irany, kb_user, kb_berlet, kb_datum, kb_idopont, ifnull(kb_dec_alk, 0) "
                        "as kb_dec_alk from kv_kibe_lepesek where kb_id = ? for update",
                        {entryId}),
                    e))
                return e.isEmpty() ? stop(TakeBack::NotFound, "kbs_nincs") : fail();
            if (q.toInt(QStringLiteral("kb_irany")) != 0)
                return stop(TakeBack::ExitRow, "kbs_nb");
            // The values are copied out now because the next select reuses q.
            const int client = q.toInt(QStringLiteral("kb_user"));
            const int pass = q.toInt(QStringLiteral("kb_berlet"));
            const int taken = q.toInt(QStringLiteral("kb_dec_alk"));
            // Day and time are compared separately: for an entry at 180500, an exit at 193000
            // matches on the same day, while one at 001000 the next day matches through the later
            // day alone.
            const QString day = q.str(QStringLiteral("kb_datum"));
            const QString time = q.str(QStringLiteral("kb_idopont"));
            // The exit that closed this stay: the client's first exit at or after the entry.
            if (!SqlSelect(&q,
                           Sql("select kb_id from kv_kibe_lepesek where kb_user = ? and kb_irany = 1 and "
                               "(kb_datum > ? or (kb_datum = ? and kb_idopont >= ?)) "
                               "order by kb_datum, kb_idopont, kb_id limit 1 for update",
                               {client, day, day, time}),
                           e))
                return e.isEmpty() ? stop(TakeBack::NotLeft, "kbs_mk") : fail();
            const int exitId = q.toInt(QStringLiteral("kb_id"));
            // Stops at the first statement that fails and leaves its text in e. The pass update
            // run through it mirrors RecordEntry: with 2 taken, 1 left becomes 3 and b_osszbelep
            // falls by 2, while a pass without a limit keeps its b_akt_alk.
            auto run = [&](std::initializer_list<Sql> statements) {
                for (const Sql& s : statements)
                    if (!SqlExec(&q, s, e))
                        return false;
                return true;
            };
            // The bookings made on the entry go with it, each one still holding a place giving it back
            // to its class.
            if (!run({Sql("update kv_berletek set b_akt_alk = if(b_alkalmak = 0, b_akt_alk, b_akt_alk + ?), "
                          "b_osszbelep = b_osszbelep - ? where b_id = ?",
                          {taken, taken, pass}),
                      Sql("delete from kv_kibe_lepesek where kb_id in (?, ?)", {entryId, exitId})}) ||
                !ReleaseEntryBookings(m_db, entryId, &e) ||
                !run({Sql("delete from kv_egyeni_blokk where eblk_belepesid = ?", {entryId}),
                      Sql("insert into kv_kibe_storno (ks_id, ks_login, kv_klubid, ks_datum, ks_userid, "
                          "ks_berletid, ks_irany) values (0, ?, ?, now(), ?, ?, 0)",
                          {m_desk.login, m_desk.clubId, client, pass})}))
                return fail();
            return true;
        },
        err);
    // The unit failed although no step inside had objected, so the outcome still reads Done and
    // has to be corrected. Refusals such as NotLeft pass through unchanged.
    if (!ok && outcome == TakeBack::Done) {
        outcome = TakeBack::Failed;
        m_error = err;
    } else if (!ok && outcome == TakeBack::Failed && m_error.isEmpty()) {
        m_error = err;
    }
    return outcome;
}

// The ossz and aalk columns show the pass as it stood at the entry, b_alkalmak and b_akt_alk as it
// stands now. The outer joins keep exit rows in the list, whose pass is 0. The "1 = 1" lets each
// filter below start with "and", whichever of them are used.
Sql EntryRecords::EntryListSql(bool byDate, const QDate& from, const QDate& to, int clientId, int clubId,
                               const QString& entryText, const QString& exitText) {
    Sql s("select date_format(kb_datum, '%Y.%m.%d') as datum, "
          " concat(substring(kb_idopont, 1, 2), ':', substring(kb_idopont, 3, 2), ':', substring(kb_idopont, "
          "5, 2)) "
          "  as idopont, kb_berlet, if(kb_irany = 0, cast(? as char(60)), cast(? as char(60))) as irany, "
          " concat(ifnull(u_vezeteknev, ''), ' ', ifnull(u_keresztnev, '')) as name, kb_user, bm_name, "
          "b_alkalmak, "
          " b_akt_alk, if(kb_irany = 0, cast(kb_berl_ossz as char), '') as ossz, "
          " if(kb_irany = 0, cast(kb_berl_alk as char), '') as aalk, date_format(b_tol, '%Y.%m.%d') as tol, "
          " date_format(b_ig, '%Y.%m.%d') as ig, kb_irany, kb_datum, kb_idopont, kb_dec_alk, kb_id "
          "from kv_kibe_lepesek "
          "left outer join kv_users on u_id = kb_user "
          "left outer join kv_berletek on b_id = kb_berlet "
          "left outer join kv_berletmintak on bm_id = b_minta where 1 = 1",
          {entryText, exitText});
    // Both days are included, and they are bound in the yyyyMMdd form in which the rows are
    // written.
    if (byDate)
        s.append(Sql(" and kb_datum between ? and ?",
                     {from.toString(QStringLiteral("yyyyMMdd")), to.toString(QStringLiteral("yyyyMMdd"))}));
    if (clientId != 0)
        s.append(Sql(" and kb_user = ?", {clientId}));
    if (clubId != 0)
        s.append(Sql(" and kv_kibe_lepesek.kv_klubid = ?", {clubId}));
    // The id decides between rows of the same second, so the later one still comes first.
    s.append(Sql(" order by kb_datum desc, kb_idopont desc, kb_id desc"));
    return s;
}

// Lists the people inside, latest entry first, for one club or, with clubId 0, for all of them.
// There is no "where" in the base text, so the club filter brings its own; a further filter would
// have to allow for that.
Sql EntryRecords::InsideListSql(int clubId) {
    Sql s("select bent_berlet, date_format(bent_belep, '%Y.%m.%d') as datum, "
          " date_format(bent_belep, '%H:%i:%s') as idopont, bent_uid, "
          " concat(ifnull(u_vezeteknev, ''), ' ', ifnull(u_keresztnev, '')) as name, bm_name, b_alkalmak, "
          "b_akt_alk, "
          " date_format(b_tol, '%Y.%m.%d') as tol, date_format(b_ig, '%Y.%m.%d') as ig, u_egyenleg "
          "from kv_bentlevok "
          "left outer join kv_users on u_id = bent_uid "
          "left outer join kv_berletek on b_id = bent_berlet "
          "left outer join kv_berletmintak on bm_id = b_minta");
    if (clubId != 0)
        s.append(Sql(" where kv_bentlevok.kv_klubid = ?", {clubId}));
    s.append(Sql(" order by bent_belep desc"));
    return s;
}
