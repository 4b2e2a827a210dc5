#pragma once

// The operators' logins and their database accounts (kv_quicklogin, kv_login_workstation), the
// workstation links that stand for the accounts, and the copies of the lists of disabled controls
// (kv_visual_priv) from one login to another: the operations of the logins screen, on one connection,
// without the screen (tests, benchmarks and the demo call them directly).
//
// A link row stands for the login's account at the workstation's host, so the two are kept in step:
// an account is made before its link row is written, and a link row is deleted only once its account
// is gone; the account statements commit on their own and never run inside a unit. Whatever stopped an
// operation half-way, running it again leaves links and accounts agreeing. Each operation's rows are
// written in one unit of work.

#include "accounts.h"
#include "statementrunner.h"

#include <QList>
#include <QString>
#include <functional>

class DbConnection;

// Runs the work as one unit of work on the connection of <db>; a failure leaves its text in db.error().
bool RunUnit(StatementRunner& db, const std::function<bool()>& work);

// The login form as it is saved.
struct LoginForm {
    int id = 0; // 0 for a new login
    QString name;
    int fingerId = 0;
    QString barcode;
    int clientId = 0; // 0: none, stored as NULL
    bool rightsFlag = false;
};

// A workstation: its id and its name, the host of the accounts made for it.
struct Workstation {
    int id = 0;
    QString name;
};

class LoginAdmin {
public:
    explicit LoginAdmin(DbConnection& connection);

    DbConnection& connection() const { return m_db.connection(); }
    // The operator of the session: a new login inherits his list of disabled controls, and only
    // "root" may change the "root" accounts.
    void SetSessionLogin(const QString& login);

    // Why the last operation failed or what it left unfinished: a message key of the program (empty
    // when none), and the database's text (passwords masked).
    const QString& LastMessageKey() const { return m_key; }
    const QString& LastError() const { return m_db.error(); }

    // ---- Logins ------------------------------------------------------------------------------------
    // Inserts the login with its stored password ("acc_name" when the name cannot be an account's user,
    // "ql_usrex" when a login has it) and gives it a copy of the session operator's disabled controls,
    // in one unit. The new id; 0 when nothing was written.
    int InsertLogin(const LoginForm& form, const QString& storedPassword);
    // Writes the login's client, rights flag, fingerprint id, bar code and stored password (not its
    // name).
    bool UpdateLogin(const LoginForm& form, const QString& storedPassword);
    // Sets the password of each of the login's accounts, then reloads the grants once.
    bool SyncAccountPasswords(int loginId, const QString& login, const QString& password);
    // Drops the login's accounts, then deletes the links of the accounts that are gone and, when every
    // one is, the login's row (its disabled controls stay).
    bool DeleteLogin(int loginId, const QString& login);

    // ---- Links -------------------------------------------------------------------------------------
    // The login's links to the workstations (by the order of the workstations' ids).
    QList<Workstation> LinkedWorkstations(int loginId, bool* ok = nullptr);
    // The number of links of the pair; -1 when it cannot be read.
    int LinkCount(int loginId, int workstationId);
    // Makes the account at the host, then writes the link.
    bool AddWorkstationLink(const Workstation& workstation, int loginId, const QString& login,
                            const QString& password, bool rightsFlag);
    // Drops the account at the host, then deletes the link.
    bool RemoveWorkstationLink(const Workstation& workstation, int loginId, const QString& login);
    enum class Toggled { Failed, Added, Removed, Kept };
    // F3: links the workstation when it is not linked, else unlinks it ("root" is never unlinked).
    // "aws_nol" without a login, "aws_nows" without a workstation.
    Toggled ToggleWorkstation(const Workstation& workstation, int loginId, const QString& login,
                              const QString& password, bool rightsFlag);
    // F1: links every workstation that is not linked yet: the accounts first, the grants reloaded once,
    // then the links of the accounts made, in one unit. <added> gets the workstations linked now; false
    // when any of them failed (the others are linked all the same).
    bool AllowAllWorkstations(int loginId, const QString& login, const QString& password, bool rightsFlag,
                              QList<Workstation>* added = nullptr);

    // ---- Disabled controls -------------------------------------------------------------------------
    // Replaces the target login's list by a copy of the source's, in one unit ("Msrc_dst" when either
    // is empty or both are the same login).
    bool CopyVisualRights(const QString& source, const QString& target);

    // ---- The pre-login account ---------------------------------------------------------------------
    bool GrantPreLoginAccess(const QString& host, const QString& user, const QString& password);
    bool RevokePreLoginAccess(const QString& host, const QString& user);

    DbAccounts& Accounts() { return m_accounts; }

private:
    bool fail(const QString& key);
    bool accountFailed();
    void flush();
    bool writeLinks(int loginId, const QList<Workstation>& workstations);
    bool copyRights(const QString& source, const QString& target);
    bool preLogin(bool done);

    StatementRunner m_db;
    DbAccounts m_accounts;
    QString m_sessionLogin;
    QString m_key;
};
