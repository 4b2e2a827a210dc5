#pragma once

// The delete guard of master data: a row that other rows refer to (or that must stay for a reason of
// its own, such as money on it) is never deleted; the screen tells why and may offer to deactivate it
// instead. GuardedDelete is the one operation; the screens' side (messages and the deactivation
// question) is DeleteWithGuard in registerscreen.h.

#include <QList>
#include <QString>

class DataSet;
class DbConnection;

// A column of another table whose rows refer to a row by its id: a delete guard counts them.
struct RefColumn {
    QString table;
    QString column;
    // A column without a foreign key on the row: a new referring row does not wait for the row's lock,
    // so the guard counts with a locking read on the column's index instead. A row that another unit
    // is inserting is then waited for and counted, and one inserted after the count waits until the
    // delete's unit ends. The column must be indexed (else the read locks the whole table).
    bool lockingCount = false;
};

// A condition on the row itself under which it stays although nothing refers to it (a client whose
// balance is not zero: "u_egyenleg <> 0"), with the message key that tells the operator so.
struct RowCondition {
    QString condition; // SQL of the program's own, on the row's columns
    QString messageKey;
};

// Everything a guarded delete knows of a table.
struct DeleteGuard {
    QString table;             // the row's table
    QString keyColumn;         // its integer key
    QList<RefColumn> refs;     // the referencing tables, counted in this order
    QList<RowCondition> keeps; // conditions of the row, checked before the references
};

enum class DeleteOutcome {
    Nothing,    // id 0: nothing to delete
    Deleted,    // the row is gone
    Referenced, // the row stays: refTable refers to it, or a condition of reasonKey holds
    Failed      // the database refused; nothing changed
};

struct DeleteResult {
    DeleteOutcome outcome = DeleteOutcome::Nothing;
    QString refTable;         // Referenced: the first table whose rows refer to the row
    QString reasonKey;        // Referenced: the message key of the row's own condition instead
    QString messageKey;       // Deleted: the key the operation reports its success with ("" none)
    QString error;            // Failed: the database's text
    bool deactivated = false; // Referenced, and the operator had it deactivated instead
};

// Deletes the row of the id unless something keeps it, as one unit of work: the row is locked first
// (so nothing can come to refer to it between the checks and the delete: a new reference waits), then
// its conditions are checked, the referencing tables counted, and the row deleted. A failed count is
// a failure, never a delete. Id 0 or less does nothing.
DeleteResult GuardedDelete(DbConnection& connection, const DeleteGuard& guard, int id);

// Counts, table by table in the given order, the rows whose column holds the id (on the data set's
// connection). Returns the first table that holds such rows or whose count failed (the database's text
// in <error>), and the empty text when nothing refers to the id.
QString FirstReferencingTable(DataSet* ds, const QList<RefColumn>& refs, int id, QString* error = nullptr);

// The line that refuses a delete: the text of "delref" and the table in brackets.
QString FormatDelRef(const QString& delrefText, const QString& table);
