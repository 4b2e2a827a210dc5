/*
 * Deletes a row by its id once it is locked and nothing is found that keeps it, all in one
 * transaction. GuardedDelete goes in order through the lock, the row's own conditions, the
 * reference counts of FirstReferencingTable and the delete. The first step that settles the matter
 * ends the unit with its outcome, and a database error on the way ends it as failed. FormatDelRef
 * builds the text of a refusal.
 */
#include "deleteguard.h"

#include "dataset.h"
#include "dbconnection.h"
#include "sqlhelpers.h"
#include "transaction.h"

DeleteResult GuardedDelete(DbConnection& connection, const DeleteGuard& guard, int id) {
    DeleteResult r;
    if (id <= 0)
        return r;
    DataSet ds(&connection);
    QString statementError, unitError;
    const bool ok = RunInTransaction(
        connection,
        [&](Transaction&) {
            // Every attempt starts clean (a deadlock runs the whole unit again).
            r = DeleteResult();
            statementError.clear();
            // Table, key and conditions are the program's own; only the id is a value.
            SqlSelect(&ds,
                      Sql(QStringLiteral("select %1 from %2 where %1 = ? for update")
                              .arg(guard.keyColumn, guard.table),
                          {id}),
                      statementError);
            // Only the error text counts here: the select is made for its row lock, and its return
            // value is not looked at.
            if (!statementError.isEmpty())
                return false;
            for (const RowCondition& keep : guard.keeps) {
                // The condition stands in brackets, so an "or" inside it cannot reach past the
                // test of the id.
                const bool holds = SqlSelect(&ds,
                                             Sql(QStringLiteral("select 1 as k from %1 where %2 = ? and (%3)")
                                                     .arg(guard.table, guard.keyColumn, keep.condition),
                                                 {id}),
                                             statementError);
                if (!statementError.isEmpty())
                    return false;
                if (holds) {
                    r.outcome = DeleteOutcome::Referenced;
                    r.reasonKey = keep.messageKey;
                    return true;
                }
            }
            // A failed count also returns a table name, so the error must be tested before the
            // name; otherwise a database error would be reported as a reference.
            const QString table = FirstReferencingTable(&ds, guard.refs, id, &statementError);
            if (!statementError.isEmpty())
                return false;
            if (!table.isEmpty()) {
                r.outcome = DeleteOutcome::Referenced;
                r.refTable = table;
                return true;
            }
            if (!SqlDelete(
                    &ds,
                    Sql(QStringLiteral("delete from %1 where %2 = ?").arg(guard.table, guard.keyColumn),
                        {id}),
                    statementError))
                return false;
            r.outcome = DeleteOutcome::Deleted;
            return true;
        },
        unitError);
    if (!ok) {
        // The unit may have set an outcome such as Deleted before the transaction itself failed,
        // so the result is built anew.
        r = DeleteResult();
        r.outcome = DeleteOutcome::Failed;
        r.error = statementError.isEmpty() ? unitError : statementError;
        if (r.error.isEmpty())
            r.error = QStringLiteral("The delete could not be completed");
    }
    return r;
}

QString FirstReferencingTable(DataSet* ds, const QList<RefColumn>& refs, int id, QString* error) {
    QString err;
    for (const RefColumn& r : refs) {
        // The table and column names are the program's own; only the id is a value.
        const QString lock = r.lockingCount ? QStringLiteral(" lock in share mode") : QString();
        const bool counted = SqlSelect(
            ds,
            Sql(QStringLiteral("select count(*) as c from %1 where %2 = ?%3").arg(r.table, r.column, lock),
                {id}),
            err);
        // count(*) yields a row even when nothing matches, so a false return means a failure and
        // not a count of zero.
        if (!counted || ds->toInt(QStringLiteral("c")) > 0) {
            if (error)
                *error = err;
            return r.table;
        }
    }
    if (error)
        error->clear();
    return QString();
}

QString FormatDelRef(const QString& delrefText, const QString& table) {
    return QStringLiteral("%1 (%2)").arg(delrefText, table);
}
