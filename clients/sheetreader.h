#pragma once

// Reading a spreadsheet's first sheet for the member-list import: its used range, the text of a cell,
// whether a cell holds text, and a cell's date. XlsSheetReader reads ".xls" files (BIFF, through
// FreeXL); a test may give the import any other SheetReader.

#include <QDate>
#include <QHash>
#include <QString>

class SheetReader {
public:
    virtual ~SheetReader() = default;

    // The used range: the first and the last row and column (from 0) that hold a cell; -1 for an empty
    // sheet.
    virtual int firstRow() const = 0;
    virtual int lastRow() const = 0;
    virtual int firstColumn() const = 0;
    virtual int lastColumn() const = 0;
    // The cell as text: a text as it stands, a number in its shortest form, a date as "YYYY-MM-DD";
    // "" for an empty cell or one outside the sheet.
    virtual QString cellText(int row, int column) const = 0;
    // Whether the cell holds text.
    virtual bool isText(int row, int column) const = 0;
    // The cell read as a date: a date cell's day, a number counted in days from 30 December 1899 (the
    // spreadsheets' day 0, fractions of a day dropped); an empty cell, a time of day or a text is day 0.
    virtual QDate cellDate(int row, int column) const = 0;
    // Whether the cell holds something whose value the file does not give (a formula whose stored
    // result is an error, or none): such a cell reads as empty, and its row must not pass unnoticed.
    virtual bool isUnreadable(int row, int column) const {
        Q_UNUSED(row);
        Q_UNUSED(column);
        return false;
    }
};

// Day 0 of the spreadsheets' serial dates: 30 December 1899.
QDate SheetDayZero();

// The first sheet of an ".xls" file, read whole when it is opened. A formula cell gives the result
// the file stores with it (xlsformulas.h), as the office program that saved the file shows it.
class XlsSheetReader : public SheetReader {
public:
    // Reads the file's first sheet. False, with the reader's reason (not an ".xls" file, a damaged or
    // encrypted one, no sheet...), when it cannot.
    bool open(const QString& path, QString* error);

    int firstRow() const override { return m_firstRow; }
    int lastRow() const override { return m_lastRow; }
    int firstColumn() const override { return m_firstColumn; }
    int lastColumn() const override { return m_lastColumn; }
    QString cellText(int row, int column) const override;
    bool isText(int row, int column) const override;
    QDate cellDate(int row, int column) const override;
    bool isUnreadable(int row, int column) const override;

private:
    enum class Kind : unsigned char { Empty, Number, Text, Date, Time, Unreadable };
    struct Cell {
        Kind kind = Kind::Empty;
        double number = 0;
        QString text;
    };
    const Cell* cell(int row, int column) const;
    void addCell(int row, int column, const Cell& cell);

    // The cells that hold something, by row and column: a sheet's recorded size often reaches far
    // beyond its data (a formatted cell in a far corner).
    static quint64 at(int row, int column) { return (quint64(quint32(row)) << 16) | quint16(column); }
    QHash<quint64, Cell> m_cells;
    int m_firstRow = -1, m_lastRow = -1, m_firstColumn = -1, m_lastColumn = -1;
};
