/*
 * Creates, changes and deletes operator logins together with the database accounts behind them,
 * one account for each workstation a login is linked to, and copies the lists of disabled controls
 * between logins. Table rows go through m_db inside RunUnit, while accounts go through m_accounts
 * outside those transactions. The operations that touch both work on the accounts first, flush the
 * privileges, and then write or delete link rows only for the accounts that succeeded, so a link
 * row stands for an account that was made. A refusal is left as a message key in m_key and a
 * database failure as text in m_db, and both are cleared when a public changing operation starts.
 */
#include "logins.h"

#include "dbconnection.h"
#include "transaction.h"

namespace {
const QString Root = QStringLiteral("root");

// A text column's value: an empty text, never NULL.
QString text(const QString& value) {
    // Qt tells a null QString from an empty one; both leave here as a non-null empty text.
    return value.isNull() ? QStringLiteral("") : value;
}

// The client of a login: NULL for none.
QVariant clientValue(const LoginForm& form) {
    // A client id of 0 counts as none and becomes a null variant that still has the int type, so
    // ql_uid gets NULL instead of 0.
    return form.clientId ? QVariant(form.clientId) : QVariant(QMetaType::fromType<int>());
}

// The database compares login names without regard to case.
bool sameLogin(const QString& a, const QString& b) {
    // "Anna" and "ANNA" are the same login here, which matters where a copy of rights from a login
    // onto itself has to be caught.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

// Runs the work as one transaction on the runner's connection; work that returns false makes the
// whole unit fail.
bool RunUnit(StatementRunner& db, const std::function<bool()>& work) {
    QString err;
    const bool ok = RunInTransaction(
        db.connection(), [&](Transaction&) { return work(); }, err);
    // The text of a failed statement is kept, being the more exact one; the transaction's own text
    // is used only when no statement left any.
    if (!ok && db.error().isEmpty())
        db.setError(err);
    return ok;
}

LoginAdmin::LoginAdmin(DbConnection& connection) : m_db(connection), m_accounts(connection) {}

// InsertLogin copies the disabled controls of this login to a new one; while it is empty, nothing
// is copied.
void LoginAdmin::SetSessionLogin(const QString& login) {
    m_sessionLogin = login;
    m_accounts.SetSessionLogin(login);
}

// The result is false in every case, so a refusal can be written as "return fail(...)".
bool LoginAdmin::fail(const QString& key) {
    m_key = key;
    return false;
}

bool LoginAdmin::accountFailed() {
    // Only the first failure is recorded: in a loop over several workstations, later ones do not
    // overwrite the key or text already held. The constant false lets callers write "all =
    // accountFailed()".
    if (m_key.isEmpty() && m_db.error().isEmpty()) {
        m_key = m_accounts.LastMessageKey();
        m_db.setError(m_accounts.LastError());
    }
    return false;
}

void LoginAdmin::flush() {
    // The grants work without it; a failure is told, and changes nothing of what was done.
    if (!m_accounts.FlushPrivileges() && m_db.error().isEmpty())
        m_db.setError(m_accounts.LastError());
}

// ---- Logins -----------------------------------------------------------------------------------------

int LoginAdmin::InsertLogin(const LoginForm& form, const QString& storedPassword) {
    // Gives the id of the new row, or 0 when the login was refused or a statement failed. No
    // account is made here; accounts come with the workstation links.
    m_key.clear();
    m_db.clearError();
    if (!IsValidAccountName(form.name)) {
        fail(QStringLiteral("acc_name"));
        return 0;
    }
    const int existing = m_db.count(
        Sql(QStringLiteral("select count(*) as c from kv_quicklogin where ql_name = ?"), {form.name}));
    // A negative count means that the query itself failed, and its text is already in m_db.
    if (existing < 0)
        return 0;
    if (existing > 0) {
        fail(QStringLiteral("ql_usrex"));
        return 0;
    }
    int id = 0;
    bool duplicate = false;
    const bool ok = RunUnit(m_db, [&] {
        // Reset inside the unit as well, so that the work starts from the same state whenever it
        // is run.
        id = 0;
        if (!m_db.insert(
                Sql(QStringLiteral("insert into kv_quicklogin (ql_id, ql_name, ql_pwd, ql_fingerid, "
                                   "ql_vonalkod, ql_uid, ql_jogosultsagmod) values (0, ?, ?, ?, ?, ?, ?)"),
                    {form.name, Secret(text(storedPassword)), form.fingerId, text(form.barcode),
                     clientValue(form), form.rightsFlag ? 1 : 0}))) {
            // 1062 is the server's duplicate key error. The count above cannot see a row saved
            // between it and this insert, so the code is read here, straight after the failed
            // statement.
            duplicate = connection().lastErrorCode() == 1062; // another desk saved the name meanwhile
            return false;
        }
        id = m_db.lastInsertId();
        // The new login starts with what the operator who makes it may not use.
        if (m_sessionLogin.isEmpty() || sameLogin(m_sessionLogin, form.name))
            return true;
        // Runs in the same unit as the insert, so a failed copy makes the creation of the login
        // fail too.
        return copyRights(m_sessionLogin, form.name);
    });
    if (!ok) {
        // The database's text is replaced by the key that the earlier count gives, so both ways of
        // meeting a taken name look alike to the caller.
        if (duplicate) {
            m_db.clearError();
            fail(QStringLiteral("ql_usrex"));
        }
        // The id may already be set if the copy of the rights failed, so 0 is returned explicitly.
        return 0;
    }
    return id;
}

bool LoginAdmin::UpdateLogin(const LoginForm& form, const QString& storedPassword) {
    m_key.clear();
    m_db.clearError();
    // The name is not among the columns written: accounts and rights lists are found by it. The
    // accounts' passwords are not touched either; SyncAccountPasswords does that.
    return RunUnit(m_db, [&] {
        return m_db.modify(
            Sql(QStringLiteral("update kv_quicklogin set ql_fingerid = ?, ql_vonalkod = ?, ql_uid = ?, "
                               "ql_jogosultsagmod = ?, ql_pwd = ? where ql_id = ?"),
                {form.fingerId, text(form.barcode), clientValue(form), form.rightsFlag ? 1 : 0,
                 Secret(text(storedPassword)), form.id}));
    });
}

bool LoginAdmin::SyncAccountPasswords(int loginId, const QString& login, const QString& password) {
    m_key.clear();
    m_db.clearError();
    bool read = false;
    // Read before the loop, because LinkedWorkstations clears the error text that a failed account
    // would leave. A login without links gives an empty list and the result true.
    const QList<Workstation> links = LinkedWorkstations(loginId, &read);
    if (!read)
        return false;
    bool all = true, sent = false;
    for (const Workstation& w : links) {
        const bool set = m_accounts.SetAccountPassword(login, w.name, password);
        // A failure without a message key came from the database and not from a refusal, so a
        // statement was sent and the privileges are flushed even though the password was not set.
        sent = sent || set || m_accounts.LastMessageKey().isEmpty();
        if (!set)
            all = accountFailed();
    }
    if (sent)
        flush();
    return all;
}

bool LoginAdmin::DeleteLogin(int loginId, const QString& login) {
    m_key.clear();
    m_db.clearError();
    if (loginId == 0)
        return fail(QStringLiteral("el_del"));
    bool read = false;
    const QList<Workstation> links = LinkedWorkstations(loginId, &read);
    if (!read)
        return false;
    QList<Workstation> gone;
    bool all = true;
    // A failed drop does not stop the loop. With three links where the second fails, links 1 and 3
    // are deleted, while link 2 and the login stay and the result is false; a repeated call then
    // has only link 2 to deal with.
    for (const Workstation& w : links) {
        if (m_accounts.DropAccount(login, w.name))
            gone << w;
        else
            all = accountFailed();
    }
    if (!gone.isEmpty())
        flush();
    // The links of the accounts that are gone go; the login goes only with its last link.
    const bool ok = RunUnit(m_db, [&] {
        for (const Workstation& w : gone)
            if (!m_db.remove(Sql(QStringLiteral("delete from kv_login_workstation where lw_loginid = ? "
                                                "and lw_muid = ?"),
                                 {loginId, w.id})))
                return false;
        // If an account remains, the unit ends successfully here without deleting the login, so
        // the link deletions above are still kept.
        return !all ||
               m_db.remove(Sql(QStringLiteral("delete from kv_quicklogin where ql_id = ?"), {loginId}));
    });
    return ok && all;
}

// ---- Links ------------------------------------------------------------------------------------------

QList<Workstation> LoginAdmin::LinkedWorkstations(int loginId, bool* ok) {
    QList<Workstation> list;
    // An earlier error must be cleared first: select gives false for no rows as well as for a
    // failure, and only the error text tells them apart. No links therefore means an empty list
    // with *ok true.
    m_db.clearError();
    const bool found = m_db.select(
        Sql(QStringLiteral("select mu_id, mu_name from kv_login_workstation join kv_munkaallomasok "
                           "on mu_id = lw_muid where lw_loginid = ? order by mu_id"),
            {loginId}));
    if (ok)
        *ok = found || m_db.error().isEmpty();
    if (!found)
        return list;
    // The rows are copied out of the runner's result, so callers can run further statements while
    // they go through the list.
    DataSet& q = m_db.q();
    for (int r = 0; r < q.recordCount(); ++r)
        list.append({q.valueAt(r, QStringLiteral("mu_id")).toInt(),
                     q.valueAt(r, QStringLiteral("mu_name")).toString()});
    return list;
}

int LoginAdmin::LinkCount(int loginId, int workstationId) {
    // Negative when the query failed, which ToggleWorkstation checks before it takes 0 as "not
    // linked".
    return m_db.count(Sql(
        QStringLiteral("select count(*) as c from kv_login_workstation where lw_loginid = ? and lw_muid = ?"),
        {loginId, workstationId}));
}

bool LoginAdmin::writeLinks(int loginId, const QList<Workstation>& workstations) {
    // All links are written in one unit, so a failure on one makes the call fail for the whole
    // list. The accounts must exist by now.
    const bool ok = RunUnit(m_db, [&] {
        for (const Workstation& w : workstations)
            // A link that another desk wrote meanwhile stands for the same account.
            if (!m_db.insert(Sql(QStringLiteral("insert into kv_login_workstation (lw_loginid, lw_muid) "
                                                "values (?, ?) on duplicate key update lw_muid = lw_muid"),
                                 {loginId, w.id})))
                return false;
        return true;
    });
    return ok;
}

bool LoginAdmin::AddWorkstationLink(const Workstation& workstation, int loginId, const QString& login,
                                    const QString& password, bool rightsFlag) {
    m_key.clear();
    m_db.clearError();
    // The account comes first: if it cannot be made, no link is written that would claim it
    // exists.
    if (!m_accounts.CreateAccount(login, workstation.name, password, rightsFlag))
        return accountFailed();
    flush();
    return writeLinks(loginId, {workstation});
}

bool LoginAdmin::RemoveWorkstationLink(const Workstation& workstation, int loginId, const QString& login) {
    m_key.clear();
    m_db.clearError();
    // If the drop fails, the link stays, so the account is still listed and the removal can be
    // tried again.
    if (!m_accounts.DropAccount(login, workstation.name))
        return accountFailed();
    flush();
    const bool ok = RunUnit(m_db, [&] {
        return m_db.remove(
            Sql(QStringLiteral("delete from kv_login_workstation where lw_loginid = ? and lw_muid = ?"),
                {loginId, workstation.id}));
    });
    return ok;
}

LoginAdmin::Toggled LoginAdmin::ToggleWorkstation(const Workstation& workstation, int loginId,
                                                  const QString& login, const QString& password,
                                                  bool rightsFlag) {
    m_key.clear();
    m_db.clearError();
    if (loginId == 0) {
        fail(QStringLiteral("aws_nol"));
        return Toggled::Failed;
    }
    if (workstation.id == 0) {
        fail(QStringLiteral("aws_nows"));
        return Toggled::Failed;
    }
    const int links = LinkCount(loginId, workstation.id);
    if (links < 0)
        return Toggled::Failed;
    if (links == 0)
        return AddWorkstationLink(workstation, loginId, login, password, rightsFlag) ? Toggled::Added
                                                                                     : Toggled::Failed;
    // Root's existing links are never removed by the toggle; Kept tells the caller that nothing
    // changed and nothing failed.
    if (login == Root)
        return Toggled::Kept;
    return RemoveWorkstationLink(workstation, loginId, login) ? Toggled::Removed : Toggled::Failed;
}

bool LoginAdmin::AllowAllWorkstations(int loginId, const QString& login, const QString& password,
                                      bool rightsFlag, QList<Workstation>* added) {
    m_key.clear();
    m_db.clearError();
    if (added)
        added->clear();
    if (loginId == 0)
        return fail(QStringLiteral("aws_nol"));
    // The workstations that are linked already keep their accounts as they are.
    const bool found = m_db.select(
        Sql(QStringLiteral("select mu_id, mu_name from kv_munkaallomasok where not exists (select 1 from "
                           "kv_login_workstation where lw_loginid = ? and lw_muid = mu_id) order by mu_id"),
            {loginId}));
    // No row without an error means that every workstation is linked already, which counts as
    // success.
    if (!found)
        return m_db.error().isEmpty();
    QList<Workstation> open;
    for (int r = 0; r < m_db.q().recordCount(); ++r)
        open.append({m_db.q().valueAt(r, QStringLiteral("mu_id")).toInt(),
                     m_db.q().valueAt(r, QStringLiteral("mu_name")).toString()});
    QList<Workstation> made;
    bool all = true;
    // One failure does not stop the others. With five workstations, two of them linked, three are
    // tried; if one fails, two links are written, *added holds those two and the result is false.
    for (const Workstation& w : open) {
        if (m_accounts.CreateAccount(login, w.name, password, rightsFlag))
            made << w;
        else
            all = accountFailed();
    }
    // Nothing was made, so there is nothing to flush or link.
    if (made.isEmpty())
        return all;
    flush();
    if (!writeLinks(loginId, made))
        return false;
    // Filled only once the links are written, and also when some accounts failed, so the list is
    // meaningful even with a false result.
    if (added)
        *added = made;
    return all;
}

// ---- Disabled controls ------------------------------------------------------------------------------

bool LoginAdmin::copyRights(const QString& source, const QString& target) {
    // The target's row is written first: two copies onto one login, from any node of a cluster, are
    // ordered by it, so the list is one copy or the other, never both.
    return m_db.modify(
               Sql(QStringLiteral("update kv_quicklogin set ql_vprev = ql_vprev + 1 where ql_name = ?"),
                   {target})) &&
           m_db.remove(Sql(QStringLiteral("delete from kv_visual_priv where vp_loginname = ?"), {target})) &&
           m_db.insert(
               Sql(QStringLiteral("insert into kv_visual_priv (vp_id, vp_component, vp_classname, "
                                  "vp_parents, vp_loginname) select 0, vp_component, vp_classname, "
                                  "vp_parents, ? from kv_visual_priv where vp_loginname = ? order by vp_id"),
                   {target, source}));
}

bool LoginAdmin::CopyVisualRights(const QString& source, const QString& target) {
    m_key.clear();
    m_db.clearError();
    // Onto itself, the copy would empty the list before reading it.
    if (source.isEmpty() || target.isEmpty() || sameLogin(source, target))
        return fail(QStringLiteral("Msrc_dst"));
    return RunUnit(m_db, [&] { return copyRights(source, target); });
}

// ---- The pre-login account --------------------------------------------------------------------------

bool LoginAdmin::preLogin(bool done) {
    // A database failure, unlike a refusal, goes on to the flush, because some statements may have
    // taken effect before it; the result stays false.
    if (!done) {
        accountFailed();
        if (!m_key.isEmpty())
            return false; // refused before any statement
    }
    flush();
    return done;
}

bool LoginAdmin::GrantPreLoginAccess(const QString& host, const QString& user, const QString& password) {
    m_key.clear();
    m_db.clearError();
    return preLogin(m_accounts.GrantPreLoginAccess(host, user, password));
}

bool LoginAdmin::RevokePreLoginAccess(const QString& host, const QString& user) {
    m_key.clear();
    m_db.clearError();
    return preLogin(m_accounts.RevokePreLoginAccess(host, user));
}
