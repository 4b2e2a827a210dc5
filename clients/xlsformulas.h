#pragma once

// The values that an ".xls" file stores with its formula cells. An office program saves every
// formula with the result it last computed (a number, a text, a truth value or an error); a reader
// that does not compute formulas reads that result, so the sheet reads as the office program shows
// it. The workbook is read from its compound file (the container of every ".xls" file) and its BIFF
// records (Excel 5 to 2003): the first worksheet's FORMULA records, the STRING record that follows a
// text result, and the number formats that tell a date from a number.

#include <QList>
#include <QString>

struct XlsFormulaCell {
    enum class Kind { Number, Date, Text, Boolean, Error, Missing };
    int row = 0;
    int column = 0;
    Kind kind = Kind::Missing;
    double number = 0; // Number, Date (the day number as stored), Boolean (1 or 0), Error (its code)
    QString text;      // Text; Date: the day as "YYYY-MM-DD"
};

// The formula cells of the workbook's first worksheet, in the order the file holds them. A text
// result whose STRING record is missing is Missing. False, with the reason, when the file is no
// readable ".xls" workbook (not a compound file, no workbook stream, a damaged or encrypted one).
bool ReadXlsFormulaCells(const QString& path, QList<XlsFormulaCell>* cells, QString* error);
