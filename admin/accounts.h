#pragma once

// The database accounts behind the logins. An operator logs in with an account of his own at every
// workstation he may work on: the login name is the account's user, the workstation's name (as the
// database server sees that computer) its host. Beside them the read-only pre-login account, with which
// the program reads the login texts and the quick-login list before anybody has logged in, may read five
// tables at every workstation's host.
//
// Every statement runs on the connection given, so the operator who runs it needs the privileges of the
// rights flag (see CreateAccount). The server takes no placeholder in an account statement: names and
// passwords go into the text as literals that the driver escapes, after the names passed a strict
// pattern (a name that does not is refused before any statement). The logs show each statement with
// its password as '***' ('###' when it is empty); a password never reaches a log, nor a text shown.
//
// The account statements commit on their own: they never run inside a unit of work. Each call ends at
// the first statement that fails. FLUSH PRIVILEGES is left to the caller, once per operation.

#include <QString>
#include <QStringList>

class DbConnection;

class DbAccounts {
public:
    explicit DbAccounts(DbConnection& db);

    // The login of the session that runs the statements: a "root" account may be changed (its password
    // set, the account dropped) only by a session of "root".
    void SetSessionLogin(const QString& login) { m_sessionLogin = login; }

    // Makes the login's account at the host, identified by the password (none when it is empty), with
    // every privilege on the session's database; with the rights flag also with the grant option, and
    // CREATE USER, RELOAD and PROCESS on every database with the grant option: what it takes to keep
    // logins, accounts and workstations and to list every session. An account that is there already
    // (an earlier attempt stopped after making it) is taken over: its password is set, the grants are
    // given again.
    bool CreateAccount(const QString& login, const QString& host, const QString& password, bool rightsFlag);
    // Takes every privilege and the grant option from the login's account at the host, whichever flag
    // made it, and drops the account. True when the account is gone afterwards (one that was not there
    // counts as gone).
    bool DropAccount(const QString& login, const QString& host);
    // Sets the password of the login's account at the host (none when it is empty).
    bool SetAccountPassword(const QString& login, const QString& host, const QString& password);
    // Sets the password of the account through which the session is connected.
    bool SetOwnPassword(const QString& password);
    // Makes the pre-login account at the host when it is not there (identified by its password), then
    // lets it read the pre-login tables, one by one, stopping at the first that fails.
    bool GrantPreLoginAccess(const QString& host, const QString& user, const QString& password);
    // Takes reading the pre-login tables from the pre-login account at the host, one by one, stopping
    // at the first that fails.
    bool RevokePreLoginAccess(const QString& host, const QString& user);
    bool FlushPrivileges();

    // Why the last call failed: a message key of the program ("er_rootp" a "root" account changed by
    // another login, "acc_name" a login name that cannot be an account's user, "acc_host" a name that
    // cannot be a host, "db_pwdchr" a password the stored-password cipher cannot hold), or empty with
    // the database's text in LastError (passwords masked).
    const QString& LastMessageKey() const { return m_key; }
    const QString& LastError() const { return m_error; }
    int LastErrorCode() const { return m_code; }

    // A workstation's name as the host part of an account: 1 to 255 letters, digits, '.', '-', ':',
    // '%' and '_'.
    static bool IsValidHost(const QString& host);
    // The tables that the program reads before a login.
    static const QStringList& PreLoginTables();

private:
    bool refuse(const char* key);
    bool checkAccount(const QString& login, const QString& host);
    bool mayChange(const QString& login);
    // Runs one statement; <shown> is what the logs show (the password masked), <kind> the log's kind.
    bool run(const QString& text, const QString& shown, const QString& kind,
             const QString& secret = QString());
    QString literal(const QString& value) const;
    QString account(const QString& login, const QString& host) const;
    QString database() const;
    QString databasePattern() const;
    static QString masked(const QString& password);

    DbConnection& m_db;
    QString m_sessionLogin;
    QString m_key;
    QString m_error;
    int m_code = 0;
};
