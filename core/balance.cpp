/*
 * Changes and reads a money balance kept in one table row. ChangeBalance leaves the addition to
 * the database, so bookings of 100 and 50 on a balance of 1000 give 1150 in either order. A caller
 * that must check the balance first opens a transaction, calls ReadBalance and then ChangeBalance.
 */
#include "balance.h"

#include "dataset.h"
#include "dbconnection.h"
#include "sqlhelpers.h"
#include "transaction.h"

BalanceChange ChangeBalance(DbConnection& connection, const BalanceColumn& where, int id, Money amount,
                            QString* error) {
    if (error)
        error->clear();
    if (id == 0)
        return BalanceChange::Changed;
    const Sql sql(QStringLiteral("update %1 set %2 = ROUND(%2 + CAST(? AS DECIMAL(19,4)), 4) where %3 = ?")
                      .arg(QLatin1String(where.table), QLatin1String(where.column), QLatin1String(where.key)),
                  {amount, id});
    DataSet ds(&connection);
    QString statementError, unitError;
    bool found = false;
    const bool ok = RunInTransaction(
        connection,
        [&](Transaction&) {
            if (!SqlModify(&ds, sql, statementError))
                return false;
            // A missing row does not fail the transaction; found carries that answer out to the
            // return below.
            found = LastWriteSkipped(&connection) || connection.lastRowsAffected() > 0;
            return true;
        },
        unitError);
    if (!ok) {
        if (error)
            *error = statementError.isEmpty() ? unitError : statementError;
        return BalanceChange::Failed;
    }
    return found ? BalanceChange::Changed : BalanceChange::NoRow;
}

bool ReadBalance(DbConnection& connection, const BalanceColumn& where, int id, Money* value, QString* error) {
    QString sql = QStringLiteral("select %1 from %2 where %3 = ?")
                      .arg(QLatin1String(where.column), QLatin1String(where.table), QLatin1String(where.key));
    // Outside a transaction the lock would end with the statement and protect nothing.
    if (connection.transactionDepth() > 0)
        sql += QStringLiteral(" for update");
    DataSet ds(&connection);
    QString err;
    const bool found = SqlSelect(&ds, Sql(sql, {id}), err);
    if (error)
        *error = err;
    if (!found)
        return false;
    *value = ds.money(QLatin1String(where.column));
    return true;
}
