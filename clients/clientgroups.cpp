/*
 * Lists, looks up, saves, copies and deletes client groups and changes their balances. The work
 * goes through one statement runner, whose result set and error text are shared by the methods, so
 * a result must be read before the next query and lastError() before the next call. Lookups give
 * an empty or zero value both for a missing row and for a failed query; only the error text tells
 * these apart. Saving runs in a transaction, and copying is a save under id 0.
 */
#include "clientgroups.h"

#include "balance.h"
#include "clientutil.h"
#include "dataset.h"
#include "dbconnection.h"
#include "sqlhelpers.h"
#include "transaction.h"

// Each pair is a table and its column that holds the group's id. IsReferenced and the delete guard
// both use this list, so a further table that refers to groups has to be added here to be
// respected by either.
const QList<RefColumn> GroupRefTables = {
    {"kv_ucsusers", "uu_ucsop"},
    {"kv_globalkedv", "gk_ucsop"},
    {"kv_berletek", "b_csoport"},
    {"kv_user_berlet", "ub_ucsop"},
};

// Initialised from GroupRefTables, so it must stay below it: objects at this level are built in
// the order of their definitions.
const DeleteGuard GroupDeleteGuard = {
    QStringLiteral("kv_ucsoportok"), QStringLiteral("ucs_id"), GroupRefTables, {}};

namespace {
// Surrounding spaces are ignored; text that is empty, not a whole number or beyond the range of
// int gives 0. " 12 " gives 12, "1.5" gives 0.
int wholeNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// A null QString can be bound as SQL NULL; this makes it an empty text instead.
QString txt(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}
} // namespace

ClientGroupService::ClientGroupService(DbConnection& connection) : m_db(connection) {}

// The outer joins keep groups without a price category or contact. The test on u_id gives such a
// group an empty uname, where concat alone would give a single space.
Sql ClientGroupService::ListSql() {
    return Sql(QStringLiteral(
        "select ucs_id, ucs_csoport, ucs_megjegyzes, ucs_arkategoria, ak_nev, ucs_belepeslimit, ucs_uid,"
        " IF(u_id IS NULL, '', concat(IFNULL(u_vezeteknev,''),' ', IFNULL(u_keresztnev,''))) as uname,"
        " CONCAT('B ', ucs_id) as csopkod, ucs_egyenleg, ucs_alair, ucs_cegkod"
        " from kv_ucsoportok"
        " left outer join kv_arkategoriak on ucs_arkategoria = ak_id"
        " left outer join kv_users on ucs_uid = u_id"
        " order by ucs_csoport asc"));
}

bool ClientGroupService::OpenList(DataSet* ucsopQ) {
    m_db.clearError();
    ucsopQ->setKeyField(QStringLiteral("ucs_id"));
    QString err;
    SqlSelect(ucsopQ, ListSql(), err);
    m_db.setError(err);
    return err.isEmpty();
}

// A membership whose client or group row is missing is still listed: its name is then a single
// space, or its group name and balance are NULL.
Sql ClientGroupService::MembershipSql() {
    return Sql(QStringLiteral(
        "select uu_userid, uu_ucsop, concat(IFNULL(u_vezeteknev,''),' ', IFNULL(u_keresztnev,'')) as name,"
        " ucs_csoport, ucs_egyenleg from kv_ucsusers"
        " left outer join kv_users on uu_userid = u_id"
        " left outer join kv_ucsoportok on uu_ucsop = ucs_id"));
}

bool ClientGroupService::OpenMemberships(DataSet* uuQ) {
    m_db.clearError();
    QString err;
    SqlSelect(uuQ, MembershipSql(), err);
    m_db.setError(err);
    return err.isEmpty();
}

// An empty list means no members or a failed query; lastError() is set only in the second case.
QList<int> ClientGroupService::GroupMembers(int groupId) {
    m_db.clearError();
    QList<int> ids;
    if (!m_db.select(
            Sql(QStringLiteral("select uu_userid from kv_ucsusers where uu_ucsop = ? order by uu_userid"),
                {groupId})))
        return ids;
    DataSet& q = m_db.q();
    for (int i = 0; i < q.recordCount(); ++i)
        ids << q.valueAt(i, 0).toInt();
    return ids;
}

QList<int> ClientGroupService::ClientGroups(int clientId) {
    m_db.clearError();
    QList<int> ids;
    if (!m_db.select(
            Sql(QStringLiteral("select uu_ucsop from kv_ucsusers where uu_userid = ? order by uu_ucsop"),
                {clientId})))
        return ids;
    DataSet& q = m_db.q();
    for (int i = 0; i < q.recordCount(); ++i)
        ids << q.valueAt(i, 0).toInt();
    return ids;
}

QString ClientGroupService::GetGroupName(int groupId) {
    m_db.clearError();
    if (groupId == 0)
        return QString();
    if (!m_db.select(
            Sql(QStringLiteral("select ucs_csoport from kv_ucsoportok where ucs_id = ?"), {groupId})))
        return QString();
    return m_db.q().str(QStringLiteral("ucs_csoport"));
}

Money ClientGroupService::GetGroupBalance(int groupId) {
    m_db.clearError();
    Money b;
    if (groupId == 0 || !m_db.readMoney(GroupBalance, groupId, &b))
        return Money();
    return b;
}

// A balance equal to the amount is enough: 500 covers 500. Outside a transaction the balance can
// change right after the answer, so a check and the payment that relies on it belong in one
// transaction.
bool ClientGroupService::CanPayFromGroupBalance(int groupId, Money amount) {
    m_db.clearError();
    Money b;
    if (groupId == 0 || !m_db.readMoney(GroupBalance, groupId, &b))
        return false;
    return b >= amount;
}

// Every outcome but Changed gives false, so an empty lastError() then means that no failure was
// reported, yet nothing was changed.
bool ClientGroupService::AddToGroupBalance(int groupId, Money amount) {
    m_db.clearError();
    QString err;
    const BalanceChange c = ChangeBalance(connection(), GroupBalance, groupId, amount, &err);
    m_db.setError(err);
    return c == BalanceChange::Changed;
}

// A missing name and a read-only database are answered before the transaction starts, with ok
// false and only messageKey set.
GroupSaveResult ClientGroupService::SaveGroup(const GroupForm& form, int clubId) {
    m_db.clearError();
    GroupSaveResult r;
    if (form.csoport.isEmpty()) {
        r.messageKey = QStringLiteral("err_ucsnev");
        return r;
    }
    if (connection().readOnly()) {
        r.messageKey = QStringLiteral("db_rosave");
        return r;
    }
    const bool isNew = form.id == 0;
    const int category = wholeNumber(form.arkategoria);
    const int limit = wholeNumber(form.belepeslimit);
    const int contact = wholeNumber(form.kontakt);
    const QVariant contactValue = contact == 0 ? QVariant() : QVariant(contact);
    Money typed;
    const bool typedOk = ParseAmount(form.egyenleg, &typed);
    const Money opening = typedOk ? typed : Money();
    // With 1000 shown, 1500 typed and 200 paid in meanwhile, the correction is 500 and the stored
    // 1200 becomes 1700. Text that ParseAmount rejects leaves a saved group's balance alone and
    // opens a new group at 0.
    const Money correction = (!isNew && typedOk) ? typed - form.shownEgyenleg : Money();

    int id = form.id;
    QString err;
    const bool ok = RunInTransaction(
        connection(),
        [&](Transaction&) {
            if (isNew) {
                if (!m_db.insert(
                        Sql(QStringLiteral("insert into kv_ucsoportok (ucs_csoport, ucs_megjegyzes,"
                                           " ucs_arkategoria, ucs_belepeslimit, ucs_uid, kv_klubid,"
                                           " ucs_egyenleg, ucs_alair, ucs_cegkod) values (?, ?, ?, ?, ?, ?,"
                                           " ROUND(CAST(? AS DECIMAL(19,4)), 4), ?, ?)"),
                            {txt(form.csoport), txt(form.megjegyzes), category, limit, contactValue, clubId,
                             opening, form.alair ? 1 : 0, form.cegkod ? 1 : 0})))
                    return false;
                // Read right after the insert, before another statement on the connection can
                // replace it; id is captured by reference and so reaches the result.
                id = m_db.lastInsertId();
                return true;
            }
            // The balance is changed relative to the stored value, never overwritten with the
            // typed one. The cast makes the sum a decimal one with four places.
            return m_db.modify(
                Sql(QStringLiteral("update kv_ucsoportok set ucs_csoport = ?, ucs_megjegyzes = ?,"
                                   " ucs_arkategoria = ?, ucs_uid = ?, ucs_belepeslimit = ?,"
                                   " ucs_egyenleg = ROUND(ucs_egyenleg + CAST(? AS DECIMAL(19,4)), 4),"
                                   " ucs_alair = ?, ucs_cegkod = ? where ucs_id = ?"),
                    {txt(form.csoport), txt(form.megjegyzes), category, contactValue, limit, correction,
                     form.alair ? 1 : 0, form.cegkod ? 1 : 0, id}));
        },
        err);
    if (!ok) {
        // The failed statement's own text comes first; the transaction's text is used when the
        // runner holds none. Both r.error and lastError() end up with the same text.
        r.error = m_db.error().isEmpty() ? err : m_db.error();
        m_db.setError(r.error);
        return r;
    }
    r.ok = true;
    r.inserted = isNew;
    r.id = id;
    r.messageKey = isNew ? QStringLiteral("ucs_save") : QStringLiteral("ucs_upd");
    return r;
}

// Id 0 sends SaveGroup down its insert path, where the text "0" becomes the opening balance. The
// name and read-only checks apply as for any save.
GroupSaveResult ClientGroupService::CopyGroup(const GroupForm& form, int clubId) {
    GroupForm copy = form;
    copy.id = 0;
    copy.egyenleg = QStringLiteral("0");
    copy.shownEgyenleg = Money();
    return SaveGroup(copy, clubId);
}

// The answer may be outdated by the time the caller acts on it; DeleteGroup does not use it and
// has the references checked again by its guard.
bool ClientGroupService::IsReferenced(int groupId, QString* refTable) {
    QString err;
    const QString table = FirstReferencingTable(&m_db.q(), GroupRefTables, groupId, &err);
    m_db.setError(err);
    if (refTable)
        *refTable = table;
    return !table.isEmpty();
}

ClientService::DeleteResult ClientGroupService::DeleteGroup(int groupId) {
    m_db.clearError();
    DeleteResult r = GuardedDelete(connection(), GroupDeleteGuard, groupId);
    // For other outcomes the message key stays as GuardedDelete set it.
    if (r.outcome == DeleteOutcome::Deleted)
        r.messageKey = QStringLiteral("ucs_del");
    m_db.setError(r.error);
    return r;
}
