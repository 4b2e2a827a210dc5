#pragma once

// The rows of register tables (products, groups, stores, price categories, discount rules, pass
// templates and what hangs off them): the save that inserts or updates one row, the toggle that adds a
// row or takes it away, and the delete that a guard of referring tables allows (its DeleteResult is
// deleteguard.h's).

#include "deleteguard.h"
#include "statementrunner.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A row of a register table that may be deleted only while nothing refers to it.
struct GuardedRow {
    QString table;     // the program's own table name
    QString keyColumn; // its integer key
    QList<RefColumn> guards;
    // Rows that leave with it: tables and columns that hold its id, deleted before the row itself.
    QList<RefColumn> dependents;
    QString deletedKey; // the information after the delete
};

// Counts the referring rows, table by table; true when one holds the id or a count fails, *refTable
// naming that table (emptied otherwise). The database's text of a failed count goes to db.error().
bool CountReferences(StatementRunner& db, const QList<RefColumn>& guards, int id, QString* refTable);

// Deletes the row of the id unless a guard table refers to it: the row is locked, counted and deleted
// in one transaction, so nothing can come to refer to it between the guard and the deletion (a writer
// that reads the row locked waits). Id 0 or less does nothing; a read-only database fails it.
DeleteResult GuardedDelete(StatementRunner& db, const GuardedRow& guarded, int id);

// The key of the refusal of every write on a read-only database, which would store nothing.
inline constexpr char ReadOnlyRefusal[] = "db_rosave";
// True, with the refusal's text as the error, when the connection's database is read-only.
bool RefuseOnReadOnly(StatementRunner& db);

// The outcome of a register row's save.
struct RegisterSaveResult {
    bool ok = false;
    bool inserted = false;
    int id = 0;
    QString messageKey; // the save's information, or the key of a refusal
    QString error;      // the database's text when nothing was stored
};

// Inserts the row (id 0; the new id is read back) or updates the row of the id, with the message of
// each case; refused with "db_rosave" on a read-only database.
RegisterSaveResult SaveRegisterRow(StatementRunner& db, int id, const Sql& insert, const Sql& update,
                                   const QString& insertedKey, const QString& updatedKey);

// Runs <work>, which saves a row into <result> (through SaveRegisterRow, say), as one unit: it commits
// when the work returns true. When the unit fails, the result reports it: not ok, no message key, and
// the database's text (or the unit's) as its error. Returns whether the unit committed.
bool SaveRowInUnit(StatementRunner& db, RegisterSaveResult& result, const std::function<bool()>& work);

enum class ToggleOutcome { Nothing, Added, Removed, Failed };

// A row that a key adds when it is missing and takes away when it is there: <find> selects the row's
// key (its first column) with a lock, so two desks toggling the same row take turns; the row found is
// deleted from the table by that key, else <insert> adds one. One transaction.
ToggleOutcome ToggleRow(StatementRunner& db, const Sql& find, const QString& table, const QString& keyColumn,
                        const Sql& insert);
