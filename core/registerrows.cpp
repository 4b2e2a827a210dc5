/*
 * Runs the checks and statements that change a single row, in a transaction where several must
 * succeed together. The work given to RunInTransaction may run more than once, so it first clears
 * the error left by an earlier run. db.error() carries a failed statement's text out of the
 * transaction, and the transaction's own text is used when that is empty.
 */
#include "registerrows.h"

#include "corecontext.h"
#include "dbconnection.h"
#include "transaction.h"

bool RefuseOnReadOnly(StatementRunner& db) {
    if (!db.connection().readOnly())
        return false;
    db.setError(Core().text(QString::fromLatin1(ReadOnlyRefusal)));
    return true;
}

bool CountReferences(StatementRunner& db, const QList<RefColumn>& guards, int id, QString* refTable) {
    QString err;
    const QString table = FirstReferencingTable(&db.q(), guards, id, &err);
    db.setError(err);
    if (refTable)
        *refTable = table;
    return !table.isEmpty();
}

DeleteResult GuardedDelete(StatementRunner& db, const GuardedRow& guarded, int id) {
    DeleteResult r;
    db.clearError();
    if (id <= 0)
        return r;
    if (RefuseOnReadOnly(db)) {
        r.outcome = DeleteOutcome::Failed;
        r.error = db.error();
        return r;
    }
    QString err;
    bool referenced = false;
    // Table and column names are the program's own; only the id is a value.
    const bool ok = RunInTransaction(
        db.connection(),
        [&](Transaction&) {
            db.clearError(); // a run again after a lost connection starts clean
            // An earlier run may have found a reference, and its answer must not survive into this
            // one.
            referenced = false;
            // select gives false for a missing row and for a failure alike; only the failure has
            // an error text and ends the unit.
            if (!db.select(Sql(QStringLiteral("select %1 from %2 where %1 = ? for update")
                                   .arg(guarded.keyColumn, guarded.table),
                               {id})) &&
                !db.error().isEmpty())
                return false;
            // A failed count lands here too, so the row stays when the guards cannot be checked.
            // Returning true ends the unit without a failure, which makes the outcome Referenced
            // and not Failed.
            if (CountReferences(db, guarded.guards, id, &r.refTable)) {
                referenced = true;
                return true;
            }
            // A failed delete returns false, so the unit never commits with only some of the rows
            // gone.
            for (const RefColumn& d : guarded.dependents)
                if (!db.remove(
                        Sql(QStringLiteral("delete from %1 where %2 = ?").arg(d.table, d.column), {id})))
                    return false;
            return db.remove(Sql(
                QStringLiteral("delete from %1 where %2 = ?").arg(guarded.table, guarded.keyColumn), {id}));
        },
        err);
    if (!ok) {
        r.outcome = DeleteOutcome::Failed;
        r.error = db.error().isEmpty() ? err : db.error();
        db.setError(r.error);
        return r;
    }
    if (referenced) {
        r.outcome = DeleteOutcome::Referenced;
        return r;
    }
    r.outcome = DeleteOutcome::Deleted;
    r.messageKey = guarded.deletedKey;
    return r;
}

RegisterSaveResult SaveRegisterRow(StatementRunner& db, int id, const Sql& insert, const Sql& update,
                                   const QString& insertedKey, const QString& updatedKey) {
    RegisterSaveResult r;
    if (db.connection().readOnly()) {
        r.messageKey = QString::fromLatin1(ReadOnlyRefusal);
        return r;
    }
    // Only 0 means a new row: id 0 runs the insert, id 12 the update. inserted is set before the
    // statement runs, so it is true for a failed insert too.
    r.inserted = id == 0;
    r.id = id;
    if (r.inserted ? !db.insert(insert) : !db.modify(update)) {
        r.error = db.error();
        return r;
    }
    if (r.inserted)
        r.id = db.lastInsertId();
    r.ok = true;
    r.messageKey = r.inserted ? insertedKey : updatedKey;
    return r;
}

bool SaveRowInUnit(StatementRunner& db, RegisterSaveResult& result, const std::function<bool()>& work) {
    QString err;
    const bool ok = RunInTransaction(
        db.connection(),
        [&](Transaction&) {
            db.clearError(); // a run again after a lost connection starts clean
            return work();
        },
        err);
    // The work may have set ok and a message key before the commit failed, so both are taken back;
    // id and inserted keep what it wrote.
    if (!ok) {
        result.ok = false;
        result.messageKey.clear();
        result.error = db.error().isEmpty() ? err : db.error();
        db.setError(result.error);
    }
    return ok;
}

ToggleOutcome ToggleRow(StatementRunner& db, const Sql& find, const QString& table, const QString& keyColumn,
                        const Sql& insert) {
    if (RefuseOnReadOnly(db))
        return ToggleOutcome::Failed;
    ToggleOutcome outcome = ToggleOutcome::Nothing;
    QString err;
    const bool ok = RunInTransaction(
        db.connection(),
        [&](Transaction&) {
            db.clearError(); // a run again after a lost connection starts clean
            if (db.select(find)) {
                // Set before the delete has succeeded; if it fails, Failed is returned whatever
                // stands here.
                outcome = ToggleOutcome::Removed;
                // The table and column are the program's own; only the key is a value.
                return db.remove(Sql(QStringLiteral("delete from %1 where %2 = ?").arg(table, keyColumn),
                                     {db.q().value(0)}));
            }
            if (!db.error().isEmpty())
                return false;
            outcome = ToggleOutcome::Added;
            return db.insert(insert);
        },
        err);
    if (!ok) {
        db.setError(db.error().isEmpty() ? err : db.error());
        return ToggleOutcome::Failed;
    }
    return outcome;
}
