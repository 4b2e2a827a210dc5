#include "entrydesk.h"

#include "bookinghooks.h"
#include "clientservice.h"
#include "clock.h"
#include "dataset.h"
#include "dbconnection.h"
#include "namedays.h"
#include "sqlhelpers.h"
#include "transaction.h"

#include <map>
#include <tuple>

namespace {

QDate DayOf(const QString& yyyymmdd) {
    return QDate::fromString(yyyymmdd.trimmed(), QStringLiteral("yyyyMMdd"));
}

// The conditions of a usable pass on the row <b> of kv_berletek, the same for his own passes and his
// groups' passes.
QString Usable(const char* b) {
    return QStringLiteral(" and (%1.b_ig >= date_format(curdate(), '%Y%m%d') or %1.b_napok = 0)"
                          " and (%1.b_alkalmak = 0 or %1.b_akt_alk <> 0) and %1.b_allapot = 0")
        .arg(QLatin1String(b));
}

} // namespace

const QStringList DeskLoad::GroupFields = {QStringLiteral("ucs_csoport"), QStringLiteral("ucs_egyenleg"),
                                           QStringLiteral("uu_ucsop")};
const QStringList DeskLoad::MoneyFields = {QStringLiteral("pi_uid"),   QStringLiteral("pi_cash"),
                                           QStringLiteral("pi_type"),  QStringLiteral("ptyp_name"),
                                           QStringLiteral("pi_okid"),  QStringLiteral("pi_ptid"),
                                           QStringLiteral("b_szamla"), QStringLiteral("bh_szamla")};
const QStringList DeskLoad::LentItemFields = {QStringLiteral("c_name"), QStringLiteral("kit_gyariszam"),
                                              QStringLiteral("kit_uid"), QStringLiteral("nev")};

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

// A read of several kinds of rows at once (a union): each kind fills its own columns, the others stay
// null. A column has an expression (or none) per kind; the first branch of a read names them.
template <size_t Kinds> struct UnionColumn {
    const char* name;
    const char* expr[Kinds];
};

template <size_t Kinds, size_t N>
QString UnionBranch(const UnionColumn<Kinds> (&columns)[N], size_t kind, bool first, const QString& from,
                    const QString& before = QString()) {
    QStringList exprs;
    if (!before.isEmpty())
        exprs << before;
    for (const UnionColumn<Kinds>& c : columns) {
        const char* e = c.expr[kind];
        QString expr = e ? QString::fromLatin1(e) : QStringLiteral("null");
        if (first)
            expr += QStringLiteral(" as ") + QLatin1String(c.name);
        exprs << expr;
    }
    return QStringLiteral("select ") + exprs.join(QStringLiteral(", ")) + QStringLiteral(" from ") + from;
}

// The desk's read: the client's row with his state (kind 0), and his usable passes as they stand, each
// with the row that lists it for him (l): his own (kind 1) and his groups' (kind 2), which carry the
// group's name and limit.
enum LoadKind { ClientRow, OwnPassRow, GroupPassRow };
#define KV_PASS(name, expr)                                                                                  \
    {                                                                                                        \
        name, {                                                                                              \
            nullptr, expr, expr                                                                              \
        }                                                                                                    \
    }
#define KV_STATE(name, expr)                                                                                 \
    {                                                                                                        \
        name, {                                                                                              \
            expr, nullptr, nullptr                                                                           \
        }                                                                                                    \
    }
const UnionColumn<3> LoadColumns[] = {
    {"x_kind", {"0", "1", "2"}},
    KV_STATE("bent_berlet", "bent_berlet"),
    KV_STATE("bent_kbid", "bent_kbid"),
    KV_STATE("bent_belep", "bent_belep"),
    KV_STATE("cart", "exists(select 1 from kv_bufe_temp where bt_userid = kv_users.u_id)"),
    KV_STATE("items", "exists(select 1 from kv_kiadott_termekek where kit_uid = kv_users.u_id)"),
    KV_STATE("in_groups", "exists(select 1 from kv_ucsusers where uu_userid = kv_users.u_id)"),
    KV_STATE("has_money", "exists(select 1 from kv_penz_info where pi_uid = kv_users.u_id)"),
    KV_STATE("listed", "(select count(*) from kv_user_berlet where ub_belepo = kv_users.u_id)"),
    KV_STATE("peak", "@peak"),
    KV_STATE("pending", "@pending"),
    KV_PASS("p_id", "b.b_id"),
    KV_PASS("p_minta", "b.b_minta"),
    KV_PASS("p_tol", "b.b_tol"),
    KV_PASS("p_ig", "b.b_ig"),
    KV_PASS("p_user", "b.b_user"),
    KV_PASS("p_csoport", "b.b_csoport"),
    KV_PASS("p_login", "b.b_login"),
    KV_PASS("p_alkalmak", "b.b_alkalmak"),
    KV_PASS("p_napok", "b.b_napok"),
    KV_PASS("p_akt_alk", "b.b_akt_alk"),
    KV_PASS("p_aktiv", "b.b_aktiv"),
    KV_PASS("p_brutto", "b.b_brutto"),
    KV_PASS("p_osszbelep", "b.b_osszbelep"),
    KV_PASS("l_id", "l.ub_id"),
    KV_PASS("l_klub", "l.kv_klubid"),
    // The row listing it holds what the pass holds now, byte for byte (a change of case counts).
    KV_PASS("l_same", "l.ub_bminta = b.b_minta and cast(l.ub_tol as binary) = cast(b.b_tol as binary) and "
                      "cast(l.ub_ig as binary) = cast(b.b_ig as binary) and l.ub_user = b.b_user and "
                      "l.ub_ucsop = b.b_csoport and cast(l.ub_login as binary) = cast(b.b_login as binary) "
                      "and l.ub_alkalmak = b.b_alkalmak and l.ub_napok = b.b_napok"),
    KV_PASS("bm_name", "bm_name"),
    KV_PASS("bm_reszlet", "bm_reszlet"),
    KV_PASS("bm_csoportos", "bm_csoportos"),
    KV_PASS("bm_tol", "bm_tol"),
    KV_PASS("bm_ig", "bm_ig"),
    KV_PASS("bm_vezerlo_szolg", "bm_vezerlo_szolg"),
    KV_PASS("bm_csucsidon_kivul", "bm_csucsidon_kivul"),
    {"p_group", {nullptr, nullptr, "g.ucs_csoport"}},
    {"p_limit", {nullptr, nullptr, "ifnull(g.ucs_belepeslimit, 0)"}},
};
#undef KV_PASS
#undef KV_STATE

// The desk's read of the client. Values: the language and the client (his row), the client twice (his
// own passes: listed row, owner), the client three times (his groups' passes: listed row, member,
// owner).
Sql DeskLoadSql(int clientId, const QString& language) {
    // The text is the same for every client (once the bookings give their pending test, with it).
    const QString pending = PendingBookingsTodaySql(QStringLiteral("kv_users.u_id"));
    thread_local QString text, textPending;
    if (text.isEmpty() || textPending != pending) {
        textPending = pending;
        text = [&] {
            QStringList record = ClientService::ClientRecordColumns();
            QString clientRow = UnionBranch(LoadColumns, ClientRow, true,
                                            ClientService::ClientRecordTables() +
                                                QStringLiteral(" left outer join kv_bentlevok on bent_uid = "
                                                               "kv_users.u_id where kv_users.u_id = ?"),
                                            record.join(QStringLiteral(", ")));
            clientRow.replace(QStringLiteral("@peak"), EntryDesk::PeakCountSql());
            clientRow.replace(QStringLiteral("@pending"),
                              pending.isEmpty() ? QStringLiteral("null") : pending);
            const QString nulls =
                QStringList(record.size(), QStringLiteral("null")).join(QStringLiteral(", "));
            const QString listed = QStringLiteral("left outer join kv_user_berlet l on l.ub_belepo = ? and "
                                                  "l.ub_berletid = b.b_id left outer join kv_berletmintak on "
                                                  "bm_id = b.b_minta ");
            return clientRow + QStringLiteral(" union all ") +
                   UnionBranch(LoadColumns, OwnPassRow, false,
                               QStringLiteral("kv_berletek b ") + listed +
                                   QStringLiteral("where b.b_user = ? and b.b_csoport = 0") + Usable("b"),
                               nulls) +
                   QStringLiteral(" union all ") +
                   UnionBranch(
                       LoadColumns, GroupPassRow, false,
                       QStringLiteral("kv_ucsusers m join kv_berletek b on b.b_csoport = m.uu_ucsop "
                                      "left outer join kv_ucsoportok g on g.ucs_id = b.b_csoport ") +
                           listed +
                           QStringLiteral("where m.uu_userid = ? and (b.b_user = 0 or b.b_user = ?)") +
                           Usable("b"),
                       nulls);
        }();
    }
    return Sql(text, {language, clientId, clientId, clientId, clientId, clientId, clientId});
}

// What a client loaded needs beyond that read, each kind only when he has it: his groups (kind 0),
// the money rows of his visit (1), the items he holds (2), the debt tolerance of his effective price
// category (3), and for each group with an entry limit the occasions his entries of the month took on
// the group's passes that a desk lists (4).
enum MoreKind { GroupRow, MoneyRow, ItemRow, ToleranceRow, UsageRow };
const UnionColumn<5> MoreColumns[] = {
    {"x_kind", {"0", "1", "2", "3", "4"}},
    {"g_id", {"uu_ucsop", nullptr, nullptr, nullptr, "?"}},
    {"g_name", {"ucs_csoport", nullptr, nullptr, nullptr, nullptr}},
    {"g_balance", {"ucs_egyenleg", nullptr, nullptr, nullptr, nullptr}},
    {"g_note", {"left(ucs_megjegyzes, 512)", nullptr, nullptr, nullptr, nullptr}},
    {"g_req", {"concat(ucs_alair, ',', ucs_cegkod)", nullptr, nullptr, nullptr, nullptr}},
    {"m_id", {nullptr, "pi_id", nullptr, nullptr, nullptr}},
    {"m_cash", {nullptr, "pi_cash", nullptr, nullptr, nullptr}},
    {"m_type", {nullptr, "pi_type", nullptr, nullptr, nullptr}},
    {"m_text", {nullptr, "lt_text", nullptr, nullptr, nullptr}},
    {"m_okid", {nullptr, "pi_okid", nullptr, nullptr, nullptr}},
    {"m_ptid", {nullptr, "pi_ptid", nullptr, nullptr, nullptr}},
    {"m_b", {nullptr, "b_szamla", nullptr, nullptr, nullptr}},
    {"m_bh", {nullptr, "bh_szamla", nullptr, nullptr, nullptr}},
    {"i_cikk", {nullptr, nullptr, "kit_cikk", nullptr, nullptr}},
    {"i_serial", {nullptr, nullptr, "kit_gyariszam", nullptr, nullptr}},
    {"i_name", {nullptr, nullptr, "c_name", nullptr, nullptr}},
    {"t_tolerance", {nullptr, nullptr, nullptr, "@tolerance", nullptr}},
    {"u_used", {nullptr, nullptr, nullptr, nullptr, "ifnull(sum(kb_dec_alk), 0)"}},
};

// The second read for the loaded client: the kinds he needs. Groups by name.
Sql DeskMoreSql(const DeskLoad& d, const QString& language, bool tolerance,
                const std::map<int, std::vector<int>>& limitedGroups) {
    Sql s;
    bool first = true;
    auto add = [&](MoreKind kind, const QString& from, const QVariantList& values) {
        QString branch = UnionBranch(MoreColumns, kind, first, from);
        branch.replace(QStringLiteral("@tolerance"),
                       QStringLiteral("ifnull((select ak_negtart from kv_arkategoriak where ak_id = %1), 0)")
                           .arg(ClientService::EffectivePriceCategorySql(QStringLiteral("c"))));
        s.append(Sql((first ? QString() : QStringLiteral(" union all ")) + branch, values));
        first = false;
    };
    const int id = d.clientId;
    if (d.inGroups)
        add(GroupRow,
            QStringLiteral("kv_ucsusers left outer join kv_ucsoportok on uu_ucsop = ucs_id "
                           "where uu_userid = ?"),
            {id});
    if (d.hasMoneyRows)
        add(MoneyRow,
            QStringLiteral("kw_penzmozgas left outer join kv_lng_text on lt_code = ptyp_name and "
                           "lt_lngcode = ? where pi_uid = ?"),
            {language, id});
    if (d.exit.holdsItems)
        add(ItemRow,
            QStringLiteral("kv_kiadott_termekek left outer join kv_cikk on c_id = kit_cikk "
                           "where kit_uid = ?"),
            {id});
    if (tolerance)
        add(ToleranceRow, QStringLiteral("kv_users c where c.u_id = ?"), {id});
    const QString month = Clock::today().toString(QStringLiteral("yyyyMM"));
    for (const auto& [group, passes] : limitedGroups) {
        // Another client's listed passes of the group, and his own as read (which his list holds or is
        // about to hold).
        QStringList own(int(passes.size()), QStringLiteral("?"));
        QVariantList values{group, id, month + QStringLiteral("01"), month + QStringLiteral("31"), group, id};
        for (int p : passes)
            values << p;
        add(UsageRow,
            QStringLiteral(
                "kv_kibe_lepesek where kb_user = ? and kb_irany = 0 and kb_datum between ? and ? "
                "and (kb_berlet in (select x.ub_berletid from kv_user_berlet x where x.ub_ucsop = ? "
                "and x.ub_belepo <> ?) or kb_berlet in (%1))")
                .arg(own.join(QStringLiteral(", "))),
            values);
    }
    if (!first)
        s.append(Sql(QStringLiteral(" order by x_kind, g_name, g_id, m_id, i_cikk, i_serial")));
    return s;
}

// The requirements of the client's first membership's group, as "signature,company code" (c is the
// client's row of kv_users).
const char* const GroupRequirementSql =
    "(select concat(ucs_alair, ',', ucs_cegkod) from kv_ucsusers left outer join kv_ucsoportok "
    "  on uu_ucsop = ucs_id where uu_userid = c.u_id order by uu_ucsop limit 1)";

// Whether a row lists the pass for the client holding what the pass holds now, as listed by a desk of
// this club.
bool ListedAsItStands(const DataSet& q, int clubId) {
    return !q.isNull(QStringLiteral("l_id")) && q.toInt(QStringLiteral("l_same")) != 0 &&
           q.toInt(QStringLiteral("l_klub")) == clubId;
}

UsablePass PassOf(const DataSet& q, const QString& clientName) {
    UsablePass p;
    p.ubId = q.toInt(QStringLiteral("l_id"));
    p.passId = q.toInt(QStringLiteral("p_id"));
    p.templateId = q.toInt(QStringLiteral("p_minta"));
    p.ownerId = q.toInt(QStringLiteral("p_user"));
    p.groupId = q.toInt(QStringLiteral("p_csoport"));
    p.total = q.toInt(QStringLiteral("p_alkalmak"));
    p.days = q.toInt(QStringLiteral("p_napok"));
    p.login = q.str(QStringLiteral("p_login"));
    p.from = DayOf(q.str(QStringLiteral("p_tol")));
    p.lastDay = q.str(QStringLiteral("p_ig"));
    p.to = p.days == 0 ? QDate() : DayOf(p.lastDay);
    p.name = q.str(QStringLiteral("bm_name"));
    p.instalment = q.toInt(QStringLiteral("bm_reszlet")) == 1;
    p.active = q.toInt(QStringLiteral("p_aktiv")) == 1;
    // Only his own passes and his groups' common ones are listed: the owner is he or nobody.
    p.ownerName = p.ownerId ? clientName : QString();
    p.groupName = q.str(QStringLiteral("p_group"));
    p.left = q.toInt(QStringLiteral("p_akt_alk"));
    p.type = q.toInt(QStringLiteral("bm_csoportos"));
    p.windowFrom = q.str(QStringLiteral("bm_tol"));
    p.windowTo = q.str(QStringLiteral("bm_ig"));
    p.controllerService = q.toInt(QStringLiteral("bm_vezerlo_szolg"));
    p.offPeak = q.toInt(QStringLiteral("bm_csucsidon_kivul")) != 0;
    p.gross = q.money(QStringLiteral("p_brutto"));
    p.used = q.toInt(QStringLiteral("p_osszbelep"));
    p.groupLimit = q.toInt(QStringLiteral("p_limit"));
    p.groupUsed = q.toInt(QStringLiteral("p_used"));
    return p;
}

DataSet::Row RowOf(const DataSet& q, std::initializer_list<const char*> fields) {
    DataSet::Row r;
    r.reserve(fields.size());
    for (const char* f : fields)
        r.push_back(q.value(QLatin1String(f)));
    return r;
}

// Requirements given as "signature,company code" into the state.
void ReadRequirements(const QString& requirements, const QString& companyCode, ClientState* client) {
    const QStringList req = requirements.split(QLatin1Char(','));
    client->signatureRequired = req.size() == 2 && req[0].toInt() != 0;
    client->companyCodeRequired = req.size() == 2 && req[1].toInt() != 0;
    client->companyCodeEmpty = companyCode.isEmpty();
}

} // namespace

bool EntryDesk::relist(int clientId, const Listing& listing) {
    // The rows of the passes that are no longer his usable ones go; the others are written in place
    // (keeping their ids) or added.
    Sql remove(QStringLiteral("delete from kv_user_berlet where ub_belepo = ?"), {clientId});
    if (!listing.passes.isEmpty()) {
        const QStringList marks(listing.passes.size(), QStringLiteral("?"));
        remove.append(
            Sql(QStringLiteral(" and ub_berletid not in (%1)").arg(marks.join(QStringLiteral(", "))),
                listing.passes));
    }
    Sql write(
        QStringLiteral("insert into kv_user_berlet (ub_id, ub_belepo, ub_berletid, ub_bminta, ub_tol, "
                       "ub_ig, ub_user, ub_ucsop, ub_login, ub_alkalmak, ub_napok, kv_klubid) values "));
    for (size_t i = 0; i < listing.write.size(); ++i) {
        QVariantList values{clientId};
        values << listing.write[i] << m_desk.clubId;
        write.append(Sql(i ? QStringLiteral(", (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                           : QStringLiteral("(0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         values));
    }
    write.append(Sql(QStringLiteral(
        " on duplicate key update ub_bminta = values(ub_bminta), ub_tol = values(ub_tol), ub_ig = "
        "values(ub_ig), "
        "ub_user = values(ub_user), ub_ucsop = values(ub_ucsop), ub_login = values(ub_login), ub_alkalmak = "
        "values(ub_alkalmak), ub_napok = values(ub_napok), kv_klubid = values(kv_klubid)")));
    QString err;
    const bool ok = RunInTransaction(
        m_db,
        [&](Transaction&) {
            m_error.clear();
            DataSet q(&m_db);
            QString e;
            if ((listing.removes && !SqlDelete(&q, remove, e)) ||
                (!listing.write.empty() && !SqlInsert(&q, write, e))) {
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

bool EntryDesk::WriteList() {
    if (m_listClient == 0)
        return true;
    if (!relist(m_listClient, m_listing))
        return false;
    m_listClient = 0;
    m_listing = Listing();
    return true;
}

DeskLoad EntryDesk::Load(int clientId, bool listLater) {
    DeskLoad d;
    d.clientId = clientId;
    m_error.clear();
    // Another client's list kept for later goes first (his is read anew here).
    if (m_listClient != clientId)
        WriteList();
    m_listClient = 0;
    m_listing = Listing();
    m_error.clear();
    DataSet q(&m_db);
    QString e;
    if (!SqlSelect(&q, DeskLoadSql(clientId, m_language), e)) {
        d.error = e;
        return d;
    }
    // His row (the read's first kind), then his passes.
    if (!q.locate(QStringLiteral("x_kind"), int(ClientRow)))
        return d;
    ClientService::FillClientRecord(q, d.record);
    d.givenName = d.record.u_keresztnev;
    d.lastEntry = d.record.u_lastlogin;
    d.insidePass = q.toInt(QStringLiteral("bent_berlet"));
    d.insideEntryId = q.toInt(QStringLiteral("bent_kbid"));
    d.insideSince = q.value(QStringLiteral("bent_belep")).toDateTime();
    const bool inside = !q.isNull(QStringLiteral("bent_kbid"));
    d.client.inside = inside;
    d.client.companyCodeEmpty = d.record.u_rendszam.isEmpty();
    d.exit.inside = inside;
    d.exit.balance = d.record.u_egyenleg;
    d.exit.holdsItems = q.toInt(QStringLiteral("items")) != 0;
    d.exit.openCart = q.toInt(QStringLiteral("cart")) != 0;
    d.exit.withinTolerance = !d.exit.balance.isNegative();
    d.peakNow = q.toInt(QStringLiteral("peak")) != 0;
    // The pending bookings of today, when the read could tell them.
    const bool pendingNull = q.isNull(QStringLiteral("pending"));
    d.pendingRoomBooking = (q.toInt(QStringLiteral("pending")) & 1) != 0;
    d.pendingClassBooking = (q.toInt(QStringLiteral("pending")) & 2) != 0;
    d.inGroups = q.toInt(QStringLiteral("in_groups")) != 0;
    d.hasMoneyRows = q.toInt(QStringLiteral("has_money")) != 0;
    const int listed = q.toInt(QStringLiteral("listed"));

    // His listed passes stand for his usable passes when each has its row, holding what the pass holds
    // now, and there is no other row.
    int listedRows = 0;
    Listing listing;
    std::map<int, std::vector<int>> limitedGroups; // a group with an entry limit -> his passes of it
    for (q.first(); !q.eof(); q.next()) {
        if (q.toInt(QStringLiteral("x_kind")) == ClientRow)
            continue;
        d.passes.push_back(PassOf(q, d.record.name));
        const UsablePass& p = d.passes.back();
        listing.passes << p.passId;
        if (!q.isNull(QStringLiteral("l_id")))
            ++listedRows;
        if (!ListedAsItStands(q, m_desk.clubId)) {
            const DataSet::Row r = RowOf(q, {"p_id", "p_minta", "p_tol", "p_ig", "p_user", "p_csoport",
                                             "p_login", "p_alkalmak", "p_napok"});
            listing.write.emplace_back(r.begin(), r.end());
        }
        if (p.groupId != 0 && p.groupLimit != 0)
            limitedGroups[p.groupId].push_back(p.passId);
    }
    listing.removes = listed > listedRows;
    // In the order of a fresh list: his own passes, then his groups' by group, each by its last day (as
    // stored: without a day limit too) and id.
    std::stable_sort(d.passes.begin(), d.passes.end(), [](const UsablePass& x, const UsablePass& y) {
        return std::make_tuple(x.groupId, x.lastDay, x.passId) <
               std::make_tuple(y.groupId, y.lastDay, y.passId);
    });

    // What he has beyond that, in one more read: his groups, the money of his visit, the items he
    // holds, his tolerance when in debt, the use of his groups' limits.
    const bool tolerance = d.exit.balance.isNegative();
    if (d.inGroups || d.hasMoneyRows || d.exit.holdsItems || tolerance || !limitedGroups.empty()) {
        if (!SqlSelect(&q, DeskMoreSql(d, m_language, tolerance, limitedGroups), e) && !e.isEmpty()) {
            // Without the use of his groups' limits his passes cannot be offered.
            d.error = e;
            d.passes.clear();
            return d;
        }
        int firstGroup = 0;
        std::vector<std::pair<int, QString>> notes;
        for (q.first(); !q.eof(); q.next()) {
            switch (q.toInt(QStringLiteral("x_kind"))) {
            case GroupRow: {
                const int group = q.toInt(QStringLiteral("g_id"));
                d.groups.push_back(RowOf(q, {"g_name", "g_balance", "g_id"}));
                notes.push_back({group, q.str(QStringLiteral("g_note"))});
                // The requirements of the first membership's group.
                if (firstGroup == 0 || group < firstGroup) {
                    firstGroup = group;
                    ReadRequirements(q.str(QStringLiteral("g_req")), d.record.u_rendszam, &d.client);
                }
                break;
            }
            case MoneyRow: {
                DataSet::Row r{clientId};
                const DataSet::Row rest =
                    RowOf(q, {"m_cash", "m_type", "m_text", "m_okid", "m_ptid", "m_b", "m_bh"});
                r.insert(r.end(), rest.begin(), rest.end());
                d.money.push_back(std::move(r));
                d.visitSum += q.money(QStringLiteral("m_cash"));
                break;
            }
            case ItemRow:
                d.lentItems.push_back(RowOf(q, {"i_name", "i_serial"}));
                d.lentItems.back().push_back(clientId);
                d.lentItems.back().push_back(d.record.name);
                break;
            case ToleranceRow:
                d.exit.withinTolerance = d.exit.balance >= -q.money(QStringLiteral("t_tolerance"));
                break;
            case UsageRow:
                for (UsablePass& p : d.passes)
                    if (p.groupId == q.toInt(QStringLiteral("g_id")))
                        p.groupUsed = q.toInt(QStringLiteral("u_used"));
                break;
            }
        }
        std::sort(notes.begin(), notes.end());
        for (const auto& n : notes)
            d.groupNotes << n.second;
    }

    if (listing.needed()) {
        if (listLater) {
            m_listClient = clientId;
            m_listing = std::move(listing);
        } else if (!relist(clientId, listing)) {
            d.error = m_error;
            d.passes.clear();
        }
    }
    d.client.usablePasses = int(d.passes.size());
    if (pendingNull) {
        d.pendingRoomBooking = HasPendingRoomBookingToday(m_db, clientId);
        d.pendingClassBooking = HasPendingClassBookingToday(m_db, clientId);
    }
    d.ok = d.error.isEmpty();
    return d;
}

int EntryDesk::BuildUsablePasses(int clientId, std::vector<UsablePass>* rows) {
    DeskLoad d = Load(clientId);
    m_error = d.error;
    if (rows)
        *rows = d.passes;
    return int(d.passes.size());
}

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
    ReadRequirements(q.str(QStringLiteral("grp_req")), q.str(QStringLiteral("u_rendszam")), client);
    *peakNow = q.toInt(QStringLiteral("peak")) != 0;
    return true;
}

EnterOutcome EntryDesk::EnterClient(const EnterRequest& r) {
    return enter(r, nullptr);
}

EnterOutcome EntryDesk::CheckAndEnter(const EnterRequest& r, const ClientState& loaded,
                                      const QDateTime& deskNow) {
    m_key.clear();
    m_error.clear();
    EnterOutcome out;
    out.client = loaded;
    // What stands as loaded decides at once; the requirements are read below.
    ClientState plain = loaded;
    plain.signatureRequired = plain.companyCodeRequired = false;
    out.ruling = EntryRule(&r.pass, plain, deskNow, false);
    auto readChecks = [&](QString* error) {
        bool peak = false;
        if (!ReadEntryChecks(r.clientId, &out.client, &peak)) {
            *error = m_error.isEmpty() ? m_key : m_error;
            return false;
        }
        out.ruling = EntryRule(&r.pass, out.client, deskNow, peak);
        return true;
    };
    if (out.ruling.verdict == EntryVerdict::InstalmentOff && r.pass.offPeak) {
        // Which of the two refusals comes first depends on the peak of this moment.
        QString e;
        readChecks(&e);
        return out;
    }
    if (out.ruling.verdict != EntryVerdict::Enter)
        return out;
    // The peak for an off-peak pass, and the requirements of the client's first membership's group:
    // a company code he must have, a signature that sends him to the form first (bits 1 and 2).
    const QString requirements =
        QStringLiteral("ifnull((select (ucs_alair <> 0) + 2 * (ucs_cegkod <> 0) from kv_ucsusers left outer "
                       "join kv_ucsoportok on uu_ucsop = ucs_id where uu_userid = u.u_id order by uu_ucsop "
                       "limit 1), 0)");
    EntryRecords::Gate gate;
    gate.condition =
        Sql(QStringLiteral("case %1 when 0 then true when 2 then ifnull(u.u_rendszam, '') <> '' "
                           "else false end%2")
                .arg(requirements,
                     r.pass.offPeak ? QStringLiteral(" and %1 = 0").arg(PeakCountSql()) : QString()));
    gate.refused = [&](QString* error) {
        // The checks as they stand in this unit say which refused (none: the entry's own reasons).
        return readChecks(error) && out.ruling.verdict != EntryVerdict::Enter;
    };
    EnterOutcome entered = enter(r, &gate);
    entered.ruling = out.ruling;
    entered.client = out.client;
    return entered;
}

EnterOutcome EntryDesk::enter(const EnterRequest& r, const EntryRecords::Gate* gate) {
    EnterOutcome out;
    m_key.clear();
    m_error.clear();
    // At F1 the name day is asked once the checks passed; its box comes first all the same.
    if (r.checkNameDay && !gate)
        out.nameDay = NameDayStatus(m_db, r.givenName);
    m_memo.left = r.pass.left;
    m_memo.passId = r.pass.passId;
    m_memo.total = r.pass.total;
    m_memo.used = r.pass.used;
    m_memo.validTo = r.pass.to.isValid() ? r.pass.to.toString(QStringLiteral("yyyy.MM.dd")) : QString();
    m_memo.gross = r.pass.gross;
    m_memo.passName = r.pass.name;
    m_memo.passType = r.pass.type;
    if (!gate && r.signatureRequired && !r.hasSignature) {
        m_key = QStringLiteral("emss");
        return out;
    }
    // Within the entry's unit: his list kept for later, and the signature.
    const bool list = m_listClient == r.clientId;
    EntryRecords::WithinEntry within = [&](int entryId, QString* error) {
        if (list && !relist(r.clientId, m_listing)) {
            *error = m_error;
            return false;
        }
        return !(r.hasSignature && r.saveSignature) || r.saveSignature(entryId, error);
    };
    EntryRecords records(m_db, m_desk);
    const int entryId = records.RecordEntry(r.clientId, r.pass.passId, r.occasions, within, gate);
    if (gate && records.gateRefused())
        return out;
    if (r.checkNameDay && gate)
        out.nameDay = NameDayStatus(m_db, r.givenName);
    if (entryId == 0) {
        m_key = records.key();
        m_error = records.error();
        return out;
    }
    if (list) {
        m_listClient = 0;
        m_listing = Listing();
    }
    out.entryId = entryId;
    m_memo.entryId = entryId;
    m_memo.pendingClassPass = r.pass.passId;
    followUp(r, out);
    return out;
}

void EntryDesk::followUp(const EnterRequest& r, EnterOutcome& out) const {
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
    // The new id comes with the insert's answer (none on a read-only database).
    if (!SqlInsert(
            &q,
            Sql("insert into kv_egyeni_blokk (eblk_id, eblk_date, eblk_time, eblk_user, eblk_edzo, "
                "eblk_berlet, "
                "eblk_osszalk, eblk_aktalk, eblk_belepesek, eblk_ervenyes, eblk_ar, eblk_belepesid) values "
                "(0, now(), now(), ?, ?, ?, ?, ?, ?, ?, round(?, 2), ?)",
                {clientId, trainerId, m_memo.passId, m_memo.total, m_memo.left, m_memo.used, m_memo.validTo,
                 price.toString(), m_memo.entryId}),
            m_error))
        return 0;
    return int(m_db.lastInsertId());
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
