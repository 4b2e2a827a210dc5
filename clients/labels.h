#pragma once

// Label sheets of clients: the statements that choose the clients (the label rows, the list the
// screen shows and their count, with one filter), the geometry of a sheet, and the rows of one print
// (blank labels first, then the clients' labels) made without writing anything to the database.

#include "dataset.h"
#include "sql.h"

#include <QString>
#include <QStringList>

class DbConnection;

// What the print screen's filter boxes and choices hold. 0, an empty text or -1 is "not given".
struct LabelFilter {
    int idFrom = 0, idTo = 0; // e_uid_tol, e_uid_ig
    int group = 0;            // e_eucsopid
    int category = 0;         // e_usr_katid
    QString surname;          // e_vezeteknev: the surname begins with it (as typed, no wildcards)
    QString firstName;        // e_keresztnev: the given name begins with it
    QString categoryLetter;   // e_kat_chr: the category's code equals it
    // rg_order: 0 id, 1 category, 2 surname, 3 given name, 4 address; -1 none chosen.
    int order = -1;
    // rg_irany: 0 descending, 1 ascending; -1 none chosen (ascending).
    int direction = -1;
    // rg_szures: 0 the selected client (the id range holds him; with no filter given, nobody), 1 all,
    // 2 the last, 3 the last 5, 4 the last 10, 5 the first, 6 the first 5, 7 the first 10; -1 none
    // chosen (no limit).
    int choice = -1;
};

// The three statements of one filter. label gives the columns 0, etikett (the client's id, " - ",
// surname, a blank, given name) and vonalkod (the bar code between two "*", NULL when the client has
// none); list gives u_id, uk_chrcode, u_vezeteknev, u_keresztnev and cim (postcode, street, house
// number); count gives c. Label and list have the same order and limit, so the sheet prints the
// clients the list shows in the list's order.
struct LabelStatements {
    Sql label;
    Sql list;
    Sql count;
};

// The count statement needs no count; the other two take the matching count for the "last" choices.
Sql LabelCountSql(const LabelFilter& filter);
LabelStatements BuildLabelStatements(const LabelFilter& filter, int count);

// The LIKE pattern of a prefix typed by an operator: "%", "_" and "\" stand for themselves.
QString LikePrefix(const QString& text);

// ---- Sheet geometry -----------------------------------------------------------------------------

// The length of the A4 sheet in millimetres.
inline constexpr double LabelPageLength = 297.0;
// Labels in one column of a sheet: the whole part of (297 - top - bottom) / height, read so that a
// quotient that is a whole number in decimal (9.999...98 of 277.6 / 27.76) counts as that number, as
// the sheet itself fits it; at least 1, and 1 for a height of 0 or less.
int LabelRowsPerSheet(double top, double bottom, double height);

// The start position of a print on the sheet (1-based row and column): a row or column of 0 (or less)
// becomes 1; a row beyond the rows of a column becomes 1 of the next column; a column beyond the
// columns becomes 1. Returns the number of blank labels before the first client (labels run down a
// column, then to the next).
struct LabelStart {
    int row = 1;
    int column = 1;
    int skipped = 0;
};
LabelStart NormalizeLabelStart(int row, int column, int rowsPerSheet, int columns);

// ---- One print -------------------------------------------------------------------------------------

// The rows of a sheet in print order: <skipped> blank labels (empty text, no bar code) and then the
// rows of the label statement. The data set gets the fields pu_id (1..n), pu_etikett and pu_barcode.
// Reads only, so a database marked read-only prints the same sheet. False, with the database's text,
// when the select fails (the data set is then closed).
bool ReadLabelRows(DbConnection& connection, const Sql& labelSelect, int skipped, DataSet* rows,
                   QString* error);
