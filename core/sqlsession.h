#pragma once

#include "sql.h"

#include <QString>

class DataSet;
class DbConnection;

// The database part of the main form: its connection, the shared query custQ, the shared SQL text and
// the last error text, with the calls that most screens use.
class SqlSession {
public:
    SqlSession();
    virtual ~SqlSession();

    DbConnection* DB = nullptr;
    DataSet* custQ = nullptr;
    Sql SqlText;
    QString LastError;

    // Runs SqlText (trimmed in place first) on the data set: a statement beginning with insert, update,
    // delete, drop, create, grant, revoke or alter through SqlExec, anything else through SqlSelect
    // (true only with a row). A failure with an error text is shown as a database message.
    bool SqlRun(DataSet* ds);
    // "select <column> from <table> where <condition>" on custQ: the field of the first row as text,
    // "" when there is none (a database error is shown). Column and table are the program's own
    // names; the condition binds its values.
    QString LookupField(const QString& column, const QString& table, const Sql& condition,
                        const QString& field);
    QString LookupValue(const QString& column, const QString& table, const Sql& condition);
    // Moves an open data set to the first row whose field equals the value (whole value, case-sensitive).
    void LocateInt(DataSet* ds, const QString& field, int value);
    void LocateStr(DataSet* ds, const QString& field, const QString& value);
    // The id of the row that this connection inserted last; 0 when it cannot be read, and 0 after an
    // insert that a read-only database skipped, until an insert runs again.
    int GetLastInsertId(DataSet* ds);

    // Shows a database error (type 3, not translated). The main form shows it on its message line.
    virtual void ShowDbError(const QString& text);

private:
    DbConnection* m_ownConnection = nullptr;
};
