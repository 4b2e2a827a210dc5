#pragma once

// The workstation register (kv_munkaallomasok): the computers from which operators may work, each by
// the name under which the database server sees it. That name is the host of the accounts made for the
// workstation, and of the pre-login account's grants, which follow the register: a workstation saved
// lets the pre-login account read the pre-login tables at its host, one renamed moves them to the new
// name, one deleted takes them back. The operators' accounts stay at the host they were made for.

#include "deleteguard.h"
#include "logins.h"

#include <QString>

class DbConnection;

class WorkstationAdmin {
public:
    explicit WorkstationAdmin(DbConnection& connection);

    // The pre-login account of the installation, whose grants follow the register.
    void SetPreLoginAccount(const QString& user, const QString& password);
    void SetSessionLogin(const QString& login) { m_logins.SetSessionLogin(login); }

    // Why the last operation failed or what it left unfinished: a message key of the program, and the
    // database's text.
    const QString& LastMessageKey() const { return m_key; }
    const QString& LastError() const { return m_db.error(); }

    // munkaQ: every workstation by its id.
    static Sql ListSql();
    // The delete guard: a workstation that a login is linked to stays.
    static const DeleteGuard& Guard();

    // Inserts the workstation ("mu_nerr" for an empty name, "acc_host" for one that cannot be a host),
    // then grants the pre-login account at its host. The new id; 0 when no row was written. A row
    // written whose grant failed gives its id, with the failure in LastError.
    int InsertWorkstation(const QString& name);
    // Renames the workstation, then moves the pre-login grants from the old name to the new one. False
    // when the row was not written (a failed grant leaves it written, with the failure in LastError).
    bool UpdateWorkstation(int id, const QString& name);
    // The workstation's name; empty, with *ok false, when it cannot be read.
    QString WorkstationName(int id, bool* ok = nullptr);
    // Deletes the workstation unless a login is linked to it (GuardedDelete), then revokes the
    // pre-login grants at its host.
    DeleteResult DeleteWorkstation(int id);

private:
    bool checkName(const QString& name);
    void takeFailure();

    LoginAdmin m_logins;
    StatementRunner m_db;
    QString m_preUser, m_prePassword;
    QString m_key;
};
