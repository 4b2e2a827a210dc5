#include "entrydesk.h"

#include "bookinghooks.h"
#include "clientservice.h"
#include "clock.h"
#include "dataset.h"
#include "dbconnection.h"
#include "namedays.h"
#include "sqlhelpers.h"
#include "transaction.h"

namespace {

QDate DayOf(const QString& yyyymmdd) {
    return QDate::fromString(yyyymmdd.trimmed(), QStringLiteral("yyyyMMdd"));
}

// The conditions of a usable pass, the same for his own passes and his groups' passes.
const char* const UsableConditions = " and (b_ig >= date_format(curdate(), '%Y%m%d') or b_napok = 0)"
                                     " and (b_alkalmak = 0 or b_akt_alk <> 0) and b_allapot = 0";

} // namespace

EntryDesk::EntryDesk(DbConnection& db, const DeskInfo& desk) : m_db(db), m_desk(desk) {}

QString EntryDesk::PeakCountSql() {
    return QStringLiteral(
        "(select count(*) from kv_csucsidok where csucs_day = if(dayofweek(now()) = 1, 6, dayofweek(now()) - "
        "2)"
        " and concat(left(csucs_tol, 2), ':', right(csucs_tol, 2)) <= date_format(now(), '%H:%i')"
        " and concat(left(csucs_ig, 2), ':', right(csucs_ig, 2)) >= date_format(now(), '%H:%i'))");
}

bool EntryDesk::IsPeakTime(bool* failed) {
    DataSet q(&m_db);
    QString e;
    const bool ok = SqlSelect(&q, Sql(QStringLiteral("select %1 as peak").arg(PeakCountSql())), e);
    if (failed)
        *failed = !ok;
    return ok && q.toInt(QStringLiteral("peak")) != 0;
}

namespace {

// The client's usable passes in kv_berletek, in two disjoint halves, each on an index of its own: his own
// personal passes, and the passes of his groups that are common or his own. Values: the client; the
// client twice.
const char* const OwnPasses = "from kv_berletek where b_user = ? and ifnull(b_csoport, 0) = 0";
const char* const GroupPasses = "from kv_berletek where b_csoport in (select uu_ucsop from kv_ucsusers "
                                "where uu_userid = ?) and (ifnull(b_user, 0) = 0 or b_user = ?)";

QString UsableFrom(const char* half) {
    return QLatin1String(half) + QLatin1String(UsableConditions);
}

} // namespace

QString EntryDesk::StaleSql() {
    // The rows stand for his usable passes when there are as many rows as usable passes, no pass twice,
    // and every row still holds a usable pass of his with every stored value the same (compared byte
    // for byte, so a change of case counts too). Each part reads by an index: no union, no sort.
    return QStringLiteral(
               "((select if(count(*) = count(distinct ub_berletid), count(*), -1) from kv_user_berlet "
               "where ub_belepo = ?) <> (select count(*) %1) + (select count(*) %2) "
               "or exists(select 1 from kv_user_berlet where ub_belepo = ? and not exists(select 1 from "
               "kv_berletek where b_id = ub_berletid and b_minta = ub_bminta and cast(b_tol as binary) = "
               "cast(ub_tol as binary) and cast(b_ig as binary) = cast(ub_ig as binary) and b_user = ub_user "
               "and b_csoport = ub_ucsop and cast(b_login as binary) = cast(ub_login as binary) and "
               "b_alkalmak = ub_alkalmak and b_napok = ub_napok and kv_user_berlet.kv_klubid = ?%3 and "
               "((b_user = ? and b_csoport = 0) or (b_csoport in (select uu_ucsop from kv_ucsusers where "
               "uu_userid = ?) and (b_user = 0 or b_user = ?))))))")
        .arg(UsableFrom(OwnPasses), UsableFrom(GroupPasses), QLatin1String(UsableConditions));
}

QVariantList EntryDesk::staleValues(int clientId) const {
    return {clientId, clientId, clientId, clientId, clientId, m_desk.clubId, clientId, clientId, clientId};
}

bool EntryDesk::rebuild(int clientId) {
    const QString fields = QStringLiteral("select 0, ?, b_id, b_minta, b_tol, b_ig, ifnull(b_user, 0), "
                                          "ifnull(b_csoport, 0), b_login, b_alkalmak, "
                                          "b_napok, ? ");
    const Sql insert(
        QStringLiteral("insert into kv_user_berlet (ub_id, ub_belepo, ub_berletid, ub_bminta, ub_tol, ub_ig, "
                       "ub_user, ub_ucsop, ub_login, ub_alkalmak, ub_napok, kv_klubid) ") +
            fields + UsableFrom(OwnPasses) + QStringLiteral(" union all ") + fields + UsableFrom(GroupPasses),
        {clientId, m_desk.clubId, clientId, clientId, m_desk.clubId, clientId, clientId});
    QString err;
    const bool ok = RunInTransaction(
        m_db,
        [&](Transaction&) {
            DataSet q(&m_db);
            QString e;
            if (!SqlDelete(&q, Sql("delete from kv_user_berlet where ub_belepo = ?", {clientId}), e) ||
                !SqlInsert(&q, insert, e)) {
                m_error = e;
                return false;
            }
            return true;
        },
        err);
    if (!ok && m_error.isEmpty())
        m_error = err;
    return ok;
}

bool EntryDesk::refresh(int clientId) {
    DataSet q(&m_db);
    QString e;
    if (!SqlSelect(&q, Sql(QStringLiteral("select %1 as stale").arg(StaleSql()), staleValues(clientId)), e)) {
        m_error = e;
        return false;
    }
    return q.toInt(QStringLiteral("stale")) == 0 || rebuild(clientId);
}

int EntryDesk::BuildUsablePasses(int clientId, std::vector<UsablePass>* rows) {
    m_error.clear();
    if (rows)
        rows->clear();
    std::vector<UsablePass> own;
    std::vector<UsablePass>* target = rows ? rows : &own;
    if (!refresh(clientId) || !readPasses(clientId, target))
        return 0;
    return int(target->size());
}

namespace {

// The columns of the desk's pass list: the rows of kv_user_berlet with everything the grid and the
// checks read, the pass's owner joined as o. The group limit and the occasions taken this month on the
// passes of that group that any desk listed come with each group pass's row. Values: the client twice,
// the month's first and last day.
const char* const PassColumns =
    "ub_id, ub_berletid, ub_bminta, ub_user, ub_ucsop, ub_alkalmak, ub_napok, ub_login, ub_tol, ub_ig, "
    "bm_name, "
    "bm_reszlet, b_aktiv, concat(ifnull(o.u_vezeteknev, ''), ' ', ifnull(o.u_keresztnev, '')) as name, "
    "ucs_csoport, "
    "b_akt_alk, bm_csoportos, bm_tol, bm_ig, bm_vezerlo_szolg, bm_csucsidon_kivul, b_brutto, b_osszbelep, "
    "if(ub_ucsop = 0, 0, ifnull((select ucs_belepeslimit from kv_ucsusers left outer join kv_ucsoportok g "
    "  on uu_ucsop = g.ucs_id where uu_userid = ? and uu_ucsop = ub_ucsop), 0)) as grp_limit, "
    "if(ub_ucsop = 0, 0, (select ifnull(sum(kb_dec_alk), 0) from kv_kibe_lepesek where kb_user = ? "
    "  and kb_irany = 0 and kb_datum between ? and ? and kb_berlet in "
    "  (select x.ub_berletid from kv_user_berlet x where x.ub_ucsop = kv_user_berlet.ub_ucsop))) as "
    "grp_used ";
const char* const PassJoins = "left outer join kv_berletmintak on ub_bminta = bm_id "
                              "left outer join kv_users o on ub_user = o.u_id "
                              "left outer join kv_berletek on ub_berletid = b_id "
                              "left outer join kv_ucsoportok on ub_ucsop = ucs_id ";

QVariantList PassValues(int clientId) {
    const QString month = Clock::today().toString(QStringLiteral("yyyyMM"));
    return {clientId, clientId, month + QStringLiteral("01"), month + QStringLiteral("31")};
}

// The rows of the pass list (those with a pass: the desk's combined read has one row without).
void ReadPassRows(DataSet& q, std::vector<UsablePass>* rows) {
    rows->reserve(q.recordCount());
    for (q.first(); !q.eof(); q.next()) {
        if (q.isNull(QStringLiteral("ub_id")))
            continue;
        UsablePass p;
        p.ubId = q.toInt(QStringLiteral("ub_id"));
        p.passId = q.toInt(QStringLiteral("ub_berletid"));
        p.templateId = q.toInt(QStringLiteral("ub_bminta"));
        p.ownerId = q.toInt(QStringLiteral("ub_user"));
        p.groupId = q.toInt(QStringLiteral("ub_ucsop"));
        p.total = q.toInt(QStringLiteral("ub_alkalmak"));
        p.days = q.toInt(QStringLiteral("ub_napok"));
        p.login = q.str(QStringLiteral("ub_login"));
        p.from = DayOf(q.str(QStringLiteral("ub_tol")));
        p.to = p.days == 0 ? QDate() : DayOf(q.str(QStringLiteral("ub_ig")));
        p.name = q.str(QStringLiteral("bm_name"));
        p.instalment = q.toInt(QStringLiteral("bm_reszlet")) == 1;
        p.active = q.toInt(QStringLiteral("b_aktiv")) == 1;
        p.ownerName = p.ownerId ? q.str(QStringLiteral("name")) : QString();
        p.groupName = q.str(QStringLiteral("ucs_csoport"));
        p.left = q.toInt(QStringLiteral("b_akt_alk"));
        p.type = q.toInt(QStringLiteral("bm_csoportos"));
        p.windowFrom = q.str(QStringLiteral("bm_tol"));
        p.windowTo = q.str(QStringLiteral("bm_ig"));
        p.controllerService = q.toInt(QStringLiteral("bm_vezerlo_szolg"));
        p.offPeak = q.toInt(QStringLiteral("bm_csucsidon_kivul")) != 0;
        p.gross = q.money(QStringLiteral("b_brutto"));
        p.used = q.toInt(QStringLiteral("b_osszbelep"));
        p.groupLimit = q.toInt(QStringLiteral("grp_limit"));
        p.groupUsed = q.toInt(QStringLiteral("grp_used"));
        rows->push_back(p);
    }
}

// The requirements of the client's first membership's group, as "signature,company code" (c is the
// client's row of kv_users).
const char* const GroupRequirementSql =
    "(select concat(ucs_alair, ',', ucs_cegkod) from kv_ucsusers left outer join kv_ucsoportok "
    "  on uu_ucsop = ucs_id where uu_userid = c.u_id order by uu_ucsop limit 1)";

// The group's requirements and the client's company code (grp_req, u_rendszam) into the state.
void ReadRequirements(DataSet& q, ClientState* client) {
    const QStringList req = q.str(QStringLiteral("grp_req")).split(QLatin1Char(','));
    client->signatureRequired = req.size() == 2 && req[0].toInt() != 0;
    client->companyCodeRequired = req.size() == 2 && req[1].toInt() != 0;
    client->companyCodeEmpty = q.str(QStringLiteral("u_rendszam")).isEmpty();
}

} // namespace

bool EntryDesk::ReadEntryChecks(int clientId, ClientState* client, bool* peakNow) {
    m_key.clear();
    m_error.clear();
    DataSet q(&m_db);
    QString e;
    if (!SqlSelect(&q,
                   Sql(QStringLiteral("select c.u_rendszam, %1 as grp_req, %2 as peak from kv_users c "
                                      "where c.u_id = ?")
                           .arg(QLatin1String(GroupRequirementSql), PeakCountSql()),
                       {clientId}),
                   e)) {
        // A client gone since his load is no client to enter.
        m_error = e;
        if (e.isEmpty())
            m_key = QStringLiteral("uf_aum");
        return false;
    }
    ReadRequirements(q, client);
    *peakNow = q.toInt(QStringLiteral("peak")) != 0;
    return true;
}

bool EntryDesk::readPasses(int clientId, std::vector<UsablePass>* rows) {
    DataSet q(&m_db);
    QString e;
    QVariantList values = PassValues(clientId);
    values << clientId;
    const Sql sql(QStringLiteral("select ") + QLatin1String(PassColumns) +
                      QStringLiteral("from kv_user_berlet ") + QLatin1String(PassJoins) +
                      QStringLiteral("where ub_belepo = ?"),
                  values);
    if (!SqlSelect(&q, sql, e)) {
        m_error = e;
        return e.isEmpty();
    }
    ReadPassRows(q, rows);
    return true;
}

DeskLoad EntryDesk::Load(int clientId) {
    DeskLoad d;
    d.clientId = clientId;
    m_error.clear();
    DataSet q(&m_db);
    QString e;
    // The client's state (the stay, what he holds, the money of the visit, the first membership's
    // requirements, the peak test) with each of his listed passes, or alone, and whether the listed
    // passes still are his usable ones: one read. Only when they are not does the list get rebuilt (a
    // unit of its own) and read again.
    QVariantList values = staleValues(clientId);
    values << PassValues(clientId) << clientId;
    const Sql sql(
        QStringLiteral(
            "select c.u_keresztnev, c.u_rendszam, c.u_egyenleg, c.u_lastlogin, bent_berlet, bent_kbid, "
            " bent_belep, exists(select 1 from kv_kiadott_termekek where kit_uid = c.u_id) as items, "
            " exists(select 1 from kv_bufe_temp where bt_userid = c.u_id) as cart, "
            " (select ifnull(sum(pi_cash), 0) from kv_penz_info where pi_uid = c.u_id) as visit_sum, "
            " %1 as grp_req, %2 as peak, %3 as stale, ")
                .arg(QLatin1String(GroupRequirementSql), PeakCountSql(), StaleSql()) +
            QLatin1String(PassColumns) +
            QStringLiteral("from kv_users c left outer join kv_bentlevok on bent_uid = c.u_id "
                           "left outer join kv_user_berlet on ub_belepo = c.u_id ") +
            QLatin1String(PassJoins) + QStringLiteral("where c.u_id = ?"),
        values);
    if (!SqlSelect(&q, sql, e)) {
        d.error = e;
        return d;
    }
    if (q.toInt(QStringLiteral("stale")) != 0) {
        if (!rebuild(clientId)) {
            d.error = m_error;
            return d;
        }
        if (!SqlSelect(&q, sql, e)) {
            d.error = e;
            return d;
        }
    }
    ReadPassRows(q, &d.passes);
    q.first();
    d.givenName = q.str(QStringLiteral("u_keresztnev"));
    d.lastEntry = q.str(QStringLiteral("u_lastlogin"));
    d.insidePass = q.toInt(QStringLiteral("bent_berlet"));
    d.insideEntryId = q.toInt(QStringLiteral("bent_kbid"));
    d.insideSince = q.value(QStringLiteral("bent_belep")).toDateTime();
    const bool inside = !q.isNull(QStringLiteral("bent_kbid"));
    d.client.inside = inside;
    d.client.usablePasses = int(d.passes.size());
    ReadRequirements(q, &d.client);
    d.exit.inside = inside;
    d.exit.balance = q.money(QStringLiteral("u_egyenleg"));
    d.exit.holdsItems = q.toInt(QStringLiteral("items")) != 0;
    d.exit.openCart = q.toInt(QStringLiteral("cart")) != 0;
    d.visitSum = q.money(QStringLiteral("visit_sum"));
    d.peakNow = q.toInt(QStringLiteral("peak")) != 0;
    // The tolerance matters only to a client in debt.
    d.exit.withinTolerance =
        !d.exit.balance.isNegative() || ClientService(m_db).WithinDebtTolerance(clientId, nullptr);
    d.pendingRoomBooking = HasPendingRoomBookingToday(m_db, clientId);
    d.pendingClassBooking = HasPendingClassBookingToday(m_db, clientId);
    d.ok = true;
    return d;
}

EnterOutcome EntryDesk::EnterClient(const EnterRequest& r) {
    EnterOutcome out;
    m_key.clear();
    m_error.clear();
    if (r.checkNameDay)
        out.nameDay = NameDayStatus(m_db, r.givenName);
    m_memo.left = r.pass.left;
    m_memo.passId = r.pass.passId;
    m_memo.total = r.pass.total;
    m_memo.used = r.pass.used;
    m_memo.validTo = r.pass.to.isValid() ? r.pass.to.toString(QStringLiteral("yyyy.MM.dd")) : QString();
    m_memo.gross = r.pass.gross;
    m_memo.passName = r.pass.name;
    m_memo.passType = r.pass.type;
    if (r.signatureRequired && !r.hasSignature) {
        m_key = QStringLiteral("emss");
        return out;
    }
    EntryRecords records(m_db, m_desk);
    EntryRecords::WithinEntry within;
    if (r.hasSignature && r.saveSignature)
        within = r.saveSignature;
    const int entryId = records.RecordEntry(r.clientId, r.pass.passId, r.occasions, within);
    if (entryId == 0) {
        m_key = records.key();
        m_error = records.error();
        return out;
    }
    out.entryId = entryId;
    m_memo.entryId = entryId;
    m_memo.pendingClassPass = r.pass.passId;
    const int type = r.pass.type;
    if ((type == GroupClassPass && r.pendingClassBooking) ||
        (type == IndividualRoomPass && r.pendingRoomBooking)) {
        out.followUp = FollowUp::BookingList;
        out.bookingListClasses = type == GroupClassPass;
    } else if (type == GroupClassPass && r.autoGroupBooking) {
        out.followUp = FollowUp::ChooseClass;
    } else if ((type == PersonalTrainerPass || type == TrainerPass) && r.autoPersonalTraining) {
        out.followUp = FollowUp::ChooseTrainer;
    } else {
        out.followUp = FollowUp::ShowClient;
    }
    return out;
}

EntryDesk::ExitOutcome EntryDesk::ExitClient(int clientId) {
    m_key.clear();
    m_error.clear();
    bool notInside = false;
    QString err;
    const bool ok = RunInTransaction(
        m_db,
        [&](Transaction&) {
            notInside = false;
            m_error.clear();
            DataSet q(&m_db);
            QString e;
            // The client's row is the lock that orders his entry and exit at every desk.
            if (!SqlSelect(&q,
                           Sql("select bent_uid is not null as inside from kv_users "
                               "left outer join kv_bentlevok on bent_uid = u_id where u_id = ? for update",
                               {clientId}),
                           e) ||
                q.toInt(QStringLiteral("inside")) == 0) {
                m_error = e;
                notInside = e.isEmpty();
                return false;
            }
            EntryRecords records(m_db, m_desk);
            if (!records.RecordExit(clientId) ||
                !SqlDelete(&q, Sql("delete from kv_penz_info where pi_uid = ?", {clientId}), e)) {
                m_error = records.error().isEmpty() ? e : records.error();
                return false;
            }
            return true;
        },
        err);
    if (ok)
        return ExitOutcome::Done;
    if (notInside) {
        m_key = QStringLiteral("am_ninclub");
        return ExitOutcome::NotInside;
    }
    if (m_error.isEmpty())
        m_error = err;
    return ExitOutcome::Failed;
}

Sql EntryDesk::TodaysClassesSql(const QDate& today, int clubId, int maxLateness) {
    // Timetables are kept by ISO week and its week-year (29 December 2025 lies in week 1 of 2026).
    int isoYear = 0;
    const int week = today.weekNumber(&isoYear);
    return Sql(
        "select ho_id, ho_orarendid, ho_szabad, "
        " concat(left(ho_idopont_tol, 2), ':', right(ho_idopont_tol, 2)) as tol, "
        " concat(left(ho_idopont_ig, 2), ':', right(ho_idopont_ig, 2)) as ig, ho_oratipus, ot_name, "
        "ho_tanar, "
        " concat(ifnull(u_vezeteknev, ''), ' ', ifnull(u_keresztnev, '')) as name, ho_terem, terem_name "
        "from kv_hetiorarend "
        "left outer join kv_orarendek on ho_orarendid = or_id "
        "left outer join kv_termek on or_terem = terem_id "
        "left outer join kv_users on ho_tanar = u_id "
        "left outer join kv_oratipus on ho_oratipus = ot_id "
        "where kv_termek.kv_klubid = ? and or_year = ? and or_week = ? and ho_nap = ? "
        " and date_format(addtime(str_to_date(concat(curdate(), ' ', ho_idopont_tol), '%Y-%m-%d %H%i'), "
        "   sec_to_time(? * 60)), '%H:%i') > date_format(now(), '%H:%i') "
        "order by tol",
        {clubId, isoYear, week, today.dayOfWeek() - 1, maxLateness});
}

int EntryDesk::OpenTodaysClasses(DataSet& classes, int maxLateness) {
    m_key.clear();
    m_error.clear();
    classes.setConnection(&m_db);
    QString e;
    if (!classes.open(TodaysClassesSql(Clock::today(), m_desk.clubId, maxLateness), &e)) {
        m_error = e;
        return 0;
    }
    if (classes.isEmpty())
        m_key = QStringLiteral("noortw");
    return classes.recordCount();
}

QString EntryDesk::TrainerFilter(int passType) {
    return passType == PersonalTrainerPass ? QStringLiteral("uk_id=7") : QStringLiteral("uk_id=6");
}

EntryDesk::ClassBooking EntryDesk::BookChosenClass(int classId, int freePlaces, int clientId,
                                                   int* bookingId) {
    m_key.clear();
    m_error.clear();
    if (bookingId)
        *bookingId = 0;
    if (classId == 0 || clientId == 0 || m_memo.pendingClassPass == 0)
        return ClassBooking::Nothing;
    if (freePlaces <= 0) {
        m_key = QStringLiteral("noszabad");
        return ClassBooking::NoFreePlace;
    }
    const EntryClassBooking booked =
        BookClassFromEntry(m_db, m_desk, classId, clientId, m_memo.pendingClassPass, m_memo.entryId);
    // Taken by another desk since it was listed: the pass stays, another class may be chosen.
    if (booked.full) {
        m_key = QStringLiteral("noszabad");
        return ClassBooking::NoFreePlace;
    }
    m_error = booked.error;
    if (booked.bookingId != 0)
        PrintBookingSlip(booked.bookingId);
    m_memo.pendingClassPass = 0;
    if (bookingId)
        *bookingId = booked.bookingId;
    return booked.bookingId != 0 ? ClassBooking::Booked : ClassBooking::NotBooked;
}

int EntryDesk::WriteIndividualTicket(int clientId, int trainerId) {
    m_key.clear();
    m_error.clear();
    if (trainerId == 0 || clientId == 0)
        return 0;
    // Only the first use of a pass carries its price.
    const Money price = m_memo.used != 0 ? Money() : m_memo.gross;
    DataSet q(&m_db);
    if (!SqlInsert(
            &q,
            Sql("insert into kv_egyeni_blokk (eblk_id, eblk_date, eblk_time, eblk_user, eblk_edzo, "
                "eblk_berlet, "
                "eblk_osszalk, eblk_aktalk, eblk_belepesek, eblk_ervenyes, eblk_ar, eblk_belepesid) values "
                "(0, now(), now(), ?, ?, ?, ?, ?, ?, ?, round(?, 2), ?)",
                {clientId, trainerId, m_memo.passId, m_memo.total, m_memo.left, m_memo.used, m_memo.validTo,
                 price.toString(), m_memo.entryId}),
            m_error) ||
        LastWriteSkipped(&m_db) || !SqlSelect(&q, Sql("select last_insert_id() as id"), m_error))
        return 0;
    return q.toInt(QStringLiteral("id"));
}

EntryDesk::Rechoice EntryDesk::RechooseClass(int clientId) {
    m_key.clear();
    m_error.clear();
    if (clientId == 0) {
        m_key = QStringLiteral("uf_aum");
        return Rechoice::NoClient;
    }
    DataSet q(&m_db);
    QString e;
    // Bookings on the pass since his own current entry (kept with his stay).
    if (!SqlSelect(
            &q,
            Sql("select bent_berlet, bent_kbid, ifnull(bm_csoportos, 0) as bm_csoportos, "
                " (select count(*) from kv_foglalas where f_user = bent_uid and f_berlet = bent_berlet "
                "   and f_aktdate > bent_belep) as booked "
                "from kv_bentlevok "
                "left outer join kv_berletek on bent_berlet = b_id "
                "left outer join kv_berletmintak on bm_id = b_minta "
                "where bent_uid = ?",
                {clientId}),
            e)) {
        m_error = e;
        if (!e.isEmpty())
            return Rechoice::Failed;
        m_key = QStringLiteral("bp_cscsop");
        return Rechoice::NotGroupClass;
    }
    if (q.toInt(QStringLiteral("booked")) != 0) {
        m_key = QStringLiteral("bp_fogar");
        return Rechoice::BookedSince;
    }
    if (q.toInt(QStringLiteral("bm_csoportos")) != GroupClassPass) {
        m_key = QStringLiteral("bp_cscsop");
        return Rechoice::NotGroupClass;
    }
    m_memo.pendingClassPass = q.toInt(QStringLiteral("bent_berlet"));
    m_memo.entryId = q.toInt(QStringLiteral("bent_kbid"));
    return Rechoice::ChooseClass;
}
