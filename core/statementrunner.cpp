/*
 * Wraps the SQL helpers for services: statements run on one scratch data set, and failure texts
 * gather in m_error. Success does not clear that text, so it may stem from an earlier call until
 * clearError(). select(), count() and lastInsertId() share the scratch rows, so read q() before
 * the next of them.
 */
#include "statementrunner.h"

#include "dbconnection.h"
#include "sqlhelpers.h"

StatementRunner::StatementRunner(DbConnection& connection) : m_connection(connection), m_q(&connection) {}

bool StatementRunner::select(const Sql& sql) {
    QString err;
    const bool found = SqlSelect(&m_q, sql, err);
    if (!err.isEmpty())
        m_error = err;
    return found;
}

bool StatementRunner::modify(const Sql& sql) {
    QString err;
    if (SqlModify(&m_q, sql, err))
        return true;
    // When the helper returns no text, the connection's last error stands in.
    m_error = err.isEmpty() ? m_connection.lastErrorText() : err;
    return false;
}

bool StatementRunner::insert(const Sql& sql) {
    QString err;
    if (SqlInsert(&m_q, sql, err))
        return true;
    m_error = err.isEmpty() ? m_connection.lastErrorText() : err;
    return false;
}

bool StatementRunner::remove(const Sql& sql) {
    m_q.close(); // a delete re-reads an open data set
    QString err;
    if (SqlDelete(&m_q, sql, err))
        return true;
    m_error = err.isEmpty() ? m_connection.lastErrorText() : err;
    return false;
}

int StatementRunner::rowsAffected() const {
    return m_connection.lastRowsAffected();
}

int StatementRunner::lastInsertId() {
    if (m_connection.insertIdVoid())
        return 0;
    // This replaces the rows of the last select in q().
    if (!select(Sql(QStringLiteral("select LAST_INSERT_ID() as id"))))
        return 0;
    return m_q.toInt(QStringLiteral("id"));
}

int StatementRunner::count(const Sql& sql) {
    QString err;
    if (!SqlSelect(&m_q, sql, err)) {
        // A count of 0 still arrives as a row and returns 0; -1 covers a failed statement and a
        // result without rows.
        m_error = err.isEmpty() ? QStringLiteral("No result") : err;
        return -1;
    }
    return m_q.toInt(QStringLiteral("c"));
}

bool StatementRunner::readMoney(const BalanceColumn& where, int id, Money* value) {
    QString err;
    const bool found = ReadBalance(m_connection, where, id, value, &err);
    if (!err.isEmpty())
        m_error = err;
    return found;
}
