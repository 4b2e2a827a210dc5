#pragma once

#include "sql.h"

#include <QList>
#include <QString>
#include <QVariantList>

class DataSet;
class DbConnection;

// The SQL helpers through which every statement runs. Each takes a data set, a statement and an error
// text; the error text is emptied first, always. On a database error the error text receives the
// database's message (for a foreign-key failure of a delete the text of the message key "foreign", of
// an insert or modify "foreign_e"), the statement goes to the database error log under the helper's
// kind, and the helper returns false. Every statement but a plain select is written to the workstation
// log first ("SQL"), with its values and with passwords masked.
//
// While the connected database is marked read-only, a statement that is not a pure read (SELECT, SHOW,
// DESCRIBE, EXPLAIN) runs nowhere: the write helpers report success, SqlSelect reports no rows.
//
// While the connection is closed (the server could not be reached), every helper returns false with
// the connection's "not connected" text in the error text: callers tell "no row" (false, empty error)
// from "no answer" (false, an error).

// Runs a query into the data set; true only when it returned at least one row (an empty result gives
// false with an empty error text; a failed query or fetch, false with the error). Times the open into
// Core().lastQuerySeconds.
bool SqlSelect(DataSet* ds, const Sql& sql, QString& error);
// Runs a statement on the data set's connection; true when it ran without a database error, whatever
// number of rows it changed. The data set is left closed.
bool SqlExec(DataSet* ds, const Sql& sql, QString& error);
// Statement helpers whose failures log as "delete", "insert", "modify"; the Refresh variants (and
// SqlDelete) then re-read the data set when it is open, keeping its cursor. The data set's own rows
// are not replaced by the statement.
bool SqlDelete(DataSet* ds, const Sql& sql, QString& error);
bool SqlInsert(DataSet* ds, const Sql& sql, QString& error);
bool SqlInsertRefresh(DataSet* ds, const Sql& sql, QString& error);
bool SqlModify(DataSet* ds, const Sql& sql, QString& error);
bool SqlModifyRefresh(DataSet* ds, const Sql& sql, QString& error);

// Inserts many rows with one statement per <batch> rows: <head> ("insert into t (a, b) values ")
// followed by one "(?, ?)" group per row, each row holding <columns> values. Runs on the connection as
// it stands (a caller that needs all or nothing wraps it in its unit); the statements are not written
// to the workstation log one by one, the caller logs what it did. False with the database's text at
// the first statement that fails.
bool InsertRowGroups(DbConnection& db, const QString& head, int columns, const QList<QVariantList>& rows,
                     QString* error, int batch = 200);

// Whether the last write helper on this connection was skipped because the database is read-only.
bool LastWriteSkipped(const DbConnection* connection);
