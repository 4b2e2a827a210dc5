#pragma once

// The spreadsheet export of a list statistic: an .xlsx workbook (written with libxlsxwriter) with one
// sheet "Stat": a title row, then every row of the result with every field in field order. Each field's
// column is titled with the title of the grid column that shows the field, else with the field's
// name. A cell is written as:
//   - the text "-" when the field is empty;
//   - a number of its exact value when the text is a decimal number as the database writes it ("-12",
//     "0.5", "6206.0000"): no sign but a leading minus, no leading zeros, at most 15 digits;
//   - a text otherwise ("007", "+3", a 20-digit code, a date).
// The file is written under a temporary name beside its place and renamed over it when it is whole,
// so a failed export leaves the earlier one as it was.

#include <QString>
#include <QStringList>

class DataSet;
class DbGrid;

// The rows a sheet holds below its title row.
inline constexpr int StatExportMaxRows = 1048575;

// A cell of the export: a number, or a text.
struct StatCell {
    bool number = false;
    double value = 0;
    QString text;
};
StatCell StatExportCell(const QString& text);

// The text of a value as the export takes it: numbers and texts as the database gives them, dates as
// the grid shows them, "" for NULL.
QString StatExportText(const DataSet& ds, int row, int column);

// The titles of the result's fields, in field order.
QStringList StatExportTitles(const DataSet& ds, DbGrid* grid);

// The file of an export: <home>/stat/<workstation>_<definition name>_stat.xlsx, the folder separators
// of the definition name ("\" and "/") made "_".
QString StatExportPath(const QString& homeDir, const QString& workstation, const QString& definitionName);

// Writes the first <maxRows> rows (-1: every row) of the data set under the titles. False with the
// reason when the folder cannot be made or the file cannot be written whole; the file that was
// there stays then.
bool WriteStatWorkbook(const QString& path, const DataSet& ds, const QStringList& titles, int maxRows,
                       QString* error);
