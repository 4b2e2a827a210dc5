/*
 * Writes the workstation rows and then brings the pre-login account's grants into line with them.
 * The row is changed first and the grants only afterwards, so a failed grant does not undo the row
 * and shows only in m_key and the text kept by m_db. SetPreLoginAccount has to come before any
 * insert, rename or delete, because these pass the stored account on to m_logins.
 */
#include "workstations.h"

#include "dbconnection.h"

WorkstationAdmin::WorkstationAdmin(DbConnection& connection) : m_logins(connection), m_db(connection) {}

void WorkstationAdmin::SetPreLoginAccount(const QString& user, const QString& password) {
    m_preUser = user;
    m_prePassword = password;
}

Sql WorkstationAdmin::ListSql() {
    return Sql(QStringLiteral("select mu_id, mu_name from kv_munkaallomasok order by mu_id"));
}

const DeleteGuard& WorkstationAdmin::Guard() {
    static const DeleteGuard guard{QStringLiteral("kv_munkaallomasok"),
                                   QStringLiteral("mu_id"),
                                   {{QStringLiteral("kv_login_workstation"), QStringLiteral("lw_muid")}},
                                   {}};
    return guard;
}

// Also wipes the key and text of the previous operation, so what callers read afterwards belongs
// to this one.
bool WorkstationAdmin::checkName(const QString& name) {
    m_key.clear();
    m_db.clearError();
    // The name is the host of accounts: one that cannot be is refused before anything is written.
    if (name.isEmpty())
        m_key = QStringLiteral("mu_nerr");
    else if (!DbAccounts::IsValidHost(name))
        m_key = QStringLiteral("acc_host");
    return m_key.isEmpty();
}

void WorkstationAdmin::takeFailure() {
    // The first failure is kept: when both the revoke and the grant of a rename fail, the revoke's
    // message stays.
    if (m_key.isEmpty() && m_db.error().isEmpty()) {
        m_key = m_logins.LastMessageKey();
        m_db.setError(m_logins.LastError());
    }
}

int WorkstationAdmin::InsertWorkstation(const QString& name) {
    if (!checkName(name))
        return 0;
    int id = 0;
    if (!RunUnit(m_db, [&] {
            id = 0;
            // The 0 for mu_id lets the server assign the number, which lastInsertId reads before
            // another statement runs.
            if (!m_db.insert(Sql(
                    QStringLiteral("insert into kv_munkaallomasok (mu_id, mu_name) values (0, ?)"), {name})))
                return false;
            id = m_db.lastInsertId();
            return true;
        }))
        return 0;
    if (!m_logins.GrantPreLoginAccess(name, m_preUser, m_prePassword))
        takeFailure();
    return id;
}

bool WorkstationAdmin::UpdateWorkstation(int id, const QString& name) {
    if (!checkName(name))
        return false;
    QString old;
    // A row that is not there (another desk deleted it) is left alone, as one that cannot be read.
    if (!RunUnit(m_db, [&] {
            // The row stays locked until the unit ends, so no other desk can rename it between
            // this read and the update, and the old name is the one really replaced.
            if (!m_db.select(
                    Sql(QStringLiteral("select mu_name from kv_munkaallomasok where mu_id = ? for update"),
                        {id})))
                return false;
            old = m_db.q().str(QStringLiteral("mu_name"));
            return m_db.modify(
                Sql(QStringLiteral("update kv_munkaallomasok set mu_name = ? where mu_id = ?"), {name, id}));
        }))
        return false;
    // Revoking comes first because both names may be equal: saving "desk1" as "desk1" takes the
    // grants and gives them back, while the reverse order would leave none. The grant is tried
    // even if the revoke failed.
    if (!m_logins.RevokePreLoginAccess(old, m_preUser))
        takeFailure();
    if (!m_logins.GrantPreLoginAccess(name, m_preUser, m_prePassword))
        takeFailure();
    return true;
}

QString WorkstationAdmin::WorkstationName(int id, bool* ok) {
    const bool found =
        m_db.select(Sql(QStringLiteral("select mu_name from kv_munkaallomasok where mu_id = ?"), {id}));
    if (ok)
        *ok = found;
    return found ? m_db.q().str(QStringLiteral("mu_name")) : QString();
}

DeleteResult WorkstationAdmin::DeleteWorkstation(int id) {
    m_key.clear();
    m_db.clearError();
    DeleteResult r;
    if (id <= 0)
        return r;
    bool named = false;
    // Read before the delete, since the revoke needs the host name once the row is gone.
    const QString name = WorkstationName(id, &named);
    if (!named) {
        // Gone already (another desk deleted it): nothing to delete.
        if (!m_db.error().isEmpty()) {
            r.outcome = DeleteOutcome::Failed;
            r.error = m_db.error();
        }
        return r;
    }
    r = GuardedDelete(m_db.connection(), Guard(), id);
    // A failed revoke leaves the outcome at Deleted; only the key and error text tell of it.
    if (r.outcome == DeleteOutcome::Deleted && !m_logins.RevokePreLoginAccess(name, m_preUser))
        takeFailure();
    return r;
}
