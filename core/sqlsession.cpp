/*
 * Owns one connection and a shared query on it, and offers screens the common calls on top of the
 * SQL helpers. SqlRun, the lookups and GetLastInsertId leave the outcome in the shared LastError
 * and report failures through ShowDbError, which a derived class can redirect. The lookups reuse
 * custQ, so each one replaces the rows that an earlier caller left there.
 */
#include "sqlsession.h"

#include "corecontext.h"
#include "dataset.h"
#include "dbconnection.h"
#include "sqlhelpers.h"

SqlSession::SqlSession() {
    m_ownConnection = new DbConnection();
    DB = m_ownConnection;
    custQ = new DataSet(DB);
}

SqlSession::~SqlSession() {
    // The query goes first because it was built on the connection. The private pointer makes sure
    // that the connection created here is the one deleted, even if the public DB has been pointed
    // elsewhere.
    delete custQ;
    delete m_ownConnection;
}

void SqlSession::ShowDbError(const QString& text) {
    if (!text.isEmpty())
        Core().show(text, 3);
}

bool SqlSession::SqlRun(DataSet* ds) {
    SqlText = SqlText.trimmed();
    const QString w = SqlText.firstWord();
    static const char* const statements[] = {"insert", "update", "delete", "drop",
                                             "create", "grant",  "revoke", "alter"};
    bool isStatement = false;
    for (const char* s : statements)
        if (w == QLatin1String(s))
            isStatement = true;
    if (isStatement) {
        if (SqlExec(ds, SqlText, LastError))
            return true;
        // The server's text may quote the statement, passwords and all: shown (and logged) masked.
        ShowDbError(MaskPasswords(LastError));
        return false;
    }
    if (SqlSelect(ds, SqlText, LastError))
        return true;
    if (!LastError.isEmpty())
        ShowDbError(MaskPasswords(LastError));
    return false;
}

QString SqlSession::LookupField(const QString& column, const QString& table, const Sql& condition,
                                const QString& field) {
    // The appended condition brings its values along. <column> may be an expression with an alias,
    // "max(id) as m", with "m" passed as <field>; LookupValue needs a plain column name, as it
    // uses it for both.
    Sql sql(QStringLiteral("select %1 from %2 where ").arg(column, table));
    sql.append(condition);
    if (!SqlSelect(custQ, sql, LastError)) {
        if (!LastError.isEmpty())
            ShowDbError(LastError);
        return QString();
    }
    return custQ->str(field);
}

QString SqlSession::LookupValue(const QString& column, const QString& table, const Sql& condition) {
    return LookupField(column, table, condition, column);
}

void SqlSession::LocateInt(DataSet* ds, const QString& field, int value) {
    if (ds && ds->isOpen())
        ds->locate(field, value);
}

void SqlSession::LocateStr(DataSet* ds, const QString& field, const QString& value) {
    if (ds && ds->isOpen())
        ds->locate(field, value);
}

int SqlSession::GetLastInsertId(DataSet* ds) {
    // After an insert that a read-only database skipped, LAST_INSERT_ID() would name an earlier row.
    if (!ds || !ds->connection() || ds->connection()->insertIdVoid())
        return 0;
    // LAST_INSERT_ID() is kept per connection, so <ds> must use the one that did the insert. Its
    // current rows are replaced by this result.
    if (!SqlSelect(ds, Sql(QStringLiteral("SELECT LAST_INSERT_ID() as id")), LastError)) {
        if (!LastError.isEmpty())
            ShowDbError(LastError);
        return 0;
    }
    return ds->toInt(QStringLiteral("id"));
}
