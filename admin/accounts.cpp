#include "accounts.h"

#include "applog.h"
#include "corecontext.h"
#include "dbconnection.h"
#include "lbcipher.h"
#include "sql.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>

namespace {
const QString Root = QStringLiteral("root");
const QString SqlKind = QStringLiteral("SQL");
const QString PasswordKind = QStringLiteral("SET PASSWORD");

// The grants of an account, by its rights flag. A plain account may do whatever its login's screens
// do on the club's database (their tables, the temporary tables of the statistics, the schema changes
// of an upgrade at login); an account with the flag may also make, change and drop the accounts of
// other logins, give them the same grants, reload the grants and see every session.
struct Grant {
    bool flagOnly;
    bool plainOnly;
    const char* privileges;
    bool onDatabase; // on the session's database; else on every database
    bool grantOption;
};
const Grant Grants[] = {
    {false, true, "ALL PRIVILEGES", true, false},
    {true, false, "ALL PRIVILEGES", true, true},
    {true, false, "CREATE USER, RELOAD, PROCESS", false, true},
};

// An identifier in backquotes.
QString quotedName(const QString& name) {
    QString s = name;
    s.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + s + QLatin1Char('`');
}
} // namespace

DbAccounts::DbAccounts(DbConnection& db) : m_db(db) {}

bool DbAccounts::IsValidHost(const QString& host) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9.:%_\\-]{1,255}$"));
    return re.match(host).hasMatch();
}

const QStringList& DbAccounts::PreLoginTables() {
    static const QStringList tables{QStringLiteral("kv_lng"), QStringLiteral("kv_lng_text"),
                                    QStringLiteral("kv_version"), QStringLiteral("kv_quicklogin"),
                                    QStringLiteral("kv_nyelvek")};
    return tables;
}

bool DbAccounts::refuse(const char* key) {
    m_key = QString::fromLatin1(key);
    return false;
}

bool DbAccounts::checkAccount(const QString& login, const QString& host) {
    m_key.clear();
    m_error.clear();
    m_code = 0;
    if (!IsValidAccountName(login))
        return refuse("acc_name");
    if (!IsValidHost(host))
        return refuse("acc_host");
    return true;
}

bool DbAccounts::mayChange(const QString& login) {
    if (login == Root && m_sessionLogin != Root)
        return refuse("er_rootp");
    return true;
}

QString DbAccounts::literal(const QString& value) const {
    QSqlField field(QStringLiteral("v"), QMetaType::fromType<QString>());
    field.setValue(value.isNull() ? QStringLiteral("") : value);
    return m_db.database().driver()->formatValue(field);
}

QString DbAccounts::account(const QString& login, const QString& host) const {
    return literal(login) + QLatin1Char('@') + literal(host);
}

QString DbAccounts::database() const {
    return quotedName(m_db.params().database);
}

// A database-level grant takes '_' and '%' in the name as wildcards: escaped, it names the club's
// database alone.
QString DbAccounts::databasePattern() const {
    QString name = m_db.params().database;
    name.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    name.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    name.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    return quotedName(name);
}

QString DbAccounts::masked(const QString& password) {
    return password.isEmpty() ? QStringLiteral("'###'") : QStringLiteral("'***'");
}

bool DbAccounts::run(const QString& text, const QString& shown, const QString& kind, const QString& secret) {
    const CoreContext& core = Core();
    WriteLog(core.logFile, core.loginName, kind, shown);
    if (m_db.readOnly()) {
        // A database marked read-only takes no write; as for every write helper, that is no failure.
        m_db.noteWrite(true, Sql(shown));
        return true;
    }
    m_db.noteWrite(false, Sql(shown));
    QString error;
    if (m_db.run(Sql::secretText(text, shown), nullptr, &error))
        return true;
    m_code = m_db.lastErrorCode();
    // The server's text may quote a part of the statement: the password never goes further.
    if (!secret.isEmpty()) {
        error.replace(literal(secret), QStringLiteral("'***'"));
        error.replace(secret, QStringLiteral("***"));
    }
    m_error = error.isEmpty() ? shown : error;
    WriteLog(core.dbErrorLogFile, core.loginName, kind == SqlKind ? QStringLiteral("manipulate") : kind,
             shown);
    return false;
}

bool DbAccounts::CreateAccount(const QString& login, const QString& host, const QString& password,
                               bool rightsFlag) {
    if (!checkAccount(login, host))
        return false;
    if (!TLbRijndael::CanHold(password))
        return refuse("db_pwdchr");
    const QString who = account(login, host);
    const QString identified = password.isEmpty() ? QString() : QStringLiteral(" IDENTIFIED BY ");
    const QString shownPassword = password.isEmpty() ? QString() : masked(password);
    const QString givenPassword = password.isEmpty() ? QString() : literal(password);
    if (!run(QStringLiteral("CREATE USER %1%2%3").arg(who, identified, givenPassword),
             QStringLiteral("CREATE USER %1%2%3").arg(who, identified, shownPassword), SqlKind, password)) {
        if (m_code != 1396) // 1396: the account is there already
            return false;
        // Taken over: the password it is made with, whatever the earlier attempt left.
        if (!SetAccountPassword(login, host, password))
            return false;
    }
    for (const Grant& g : Grants) {
        if ((g.flagOnly && !rightsFlag) || (g.plainOnly && rightsFlag))
            continue;
        const QString statement =
            QStringLiteral("GRANT %1 ON %2 TO %3%4")
                .arg(QString::fromLatin1(g.privileges),
                     g.onDatabase ? databasePattern() + QStringLiteral(".*") : QStringLiteral("*.*"), who,
                     g.grantOption ? QStringLiteral(" WITH GRANT OPTION") : QString());
        if (!run(statement, statement, SqlKind))
            return false;
    }
    return true;
}

bool DbAccounts::DropAccount(const QString& login, const QString& host) {
    if (!checkAccount(login, host) || !mayChange(login))
        return false;
    const QString who = account(login, host);
    // Whatever the revoke answers (nothing to revoke from an account that is not there), the drop
    // decides: the privileges go with the account.
    const QString revoke = QStringLiteral("REVOKE ALL PRIVILEGES, GRANT OPTION FROM %1").arg(who);
    run(revoke, revoke, SqlKind);
    const QString drop = QStringLiteral("DROP USER %1").arg(who);
    m_error.clear();
    m_code = 0;
    if (run(drop, drop, SqlKind))
        return true;
    if (m_code == 1396) { // no such account: gone
        m_error.clear();
        m_code = 0;
        return true;
    }
    return false;
}

bool DbAccounts::SetAccountPassword(const QString& login, const QString& host, const QString& password) {
    if (!checkAccount(login, host) || !mayChange(login))
        return false;
    if (!TLbRijndael::CanHold(password))
        return refuse("db_pwdchr");
    const QString who = account(login, host);
    return run(QStringLiteral("ALTER USER %1 IDENTIFIED BY %2").arg(who, literal(password)),
               QStringLiteral("ALTER USER %1 IDENTIFIED BY %2").arg(who, masked(password)), PasswordKind,
               password);
}

bool DbAccounts::SetOwnPassword(const QString& password) {
    m_key.clear();
    m_error.clear();
    m_code = 0;
    if (!TLbRijndael::CanHold(password))
        return refuse("db_pwdchr");
    return run(QStringLiteral("SET PASSWORD = PASSWORD(%1)").arg(literal(password)),
               QStringLiteral("SET PASSWORD = PASSWORD(%1)").arg(masked(password)), PasswordKind, password);
}

bool DbAccounts::GrantPreLoginAccess(const QString& host, const QString& user, const QString& password) {
    if (!checkAccount(user, host))
        return false;
    const QString who = account(user, host);
    if (!run(QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY %2").arg(who, literal(password)),
             QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY %2").arg(who, masked(password)),
             SqlKind, password))
        return false;
    for (const QString& table : PreLoginTables()) {
        const QString grant =
            QStringLiteral("GRANT SELECT ON %1.%2 TO %3").arg(database(), quotedName(table), who);
        if (!run(grant, grant, SqlKind))
            return false;
    }
    return true;
}

bool DbAccounts::RevokePreLoginAccess(const QString& host, const QString& user) {
    if (!checkAccount(user, host))
        return false;
    const QString who = account(user, host);
    for (const QString& table : PreLoginTables()) {
        const QString revoke =
            QStringLiteral("REVOKE SELECT ON %1.%2 FROM %3").arg(database(), quotedName(table), who);
        if (!run(revoke, revoke, SqlKind))
            return false;
    }
    return true;
}

bool DbAccounts::FlushPrivileges() {
    m_key.clear();
    m_error.clear();
    m_code = 0;
    const QString flush = QStringLiteral("FLUSH PRIVILEGES");
    return run(flush, flush, SqlKind);
}
