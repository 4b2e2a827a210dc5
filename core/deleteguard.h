#pragma once

#include <QList>
#include <QString>

class DataSet;

// A column of another table whose rows refer to a row by its id: a delete guard counts them.
struct RefColumn {
    QString table;
    QString column;
};

// Counts, table by table in the given order, the rows whose column holds the id (on the data set's
// connection). Returns the first table that holds such rows or whose count failed (the database's text
// in <error>), and the empty text when nothing refers to the id.
QString FirstReferencingTable(DataSet* ds, const QList<RefColumn>& refs, int id, QString* error = nullptr);

// The line that refuses a delete: the text of "delref" and the table in brackets.
QString FormatDelRef(const QString& delrefText, const QString& table);
