/*
 * Loads the first worksheet of an .xls file into a hash of cells and answers all later queries
 * from memory. open() works in two passes: FreeXL delivers the plain cells, then
 * ReadXlsFormulaCells delivers the formula results, and both go through addCell(), which also
 * widens the used range. A failed open() leaves the reader empty, as if nothing had been opened.
 * The queries look cells up through cell(), where a missing entry stands for an empty cell.
 */
#include "sheetreader.h"

#include "xlsformulas.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <freexl.h>

// With this base, serial numbers match the real calendar from 61 (1 March 1900) on, because the
// spreadsheets count a 29 February 1900 that never existed. cellDate() also returns it for "no
// date".
QDate SheetDayZero() {
    return QDate(1899, 12, 30);
}

namespace {
// Several codes share a text; open() appends the code's number, so they can still be told apart.
QString freexlReason(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("the file cannot be opened");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("not enough memory");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return QStringLiteral("not an Excel (.xls) file");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("the file holds no workbook");
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX:
        return QStringLiteral("the workbook has no sheet");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("the texts of the file cannot be read");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("the file is damaged");
    default:
        return QStringLiteral("the file is damaged or not an Excel (.xls) file");
    }
}

// Closes the reader's handle on every way out.
struct Handle {
    const void* h = nullptr;
    ~Handle() {
        if (h)
            freexl_close(h);
    }
};
} // namespace

bool XlsSheetReader::open(const QString& path, QString* error) {
    // The previous file's cells go first, so a reader can be used again without mixing two sheets.
    m_cells.clear();
    m_firstRow = m_lastRow = m_firstColumn = m_lastColumn = -1;
    // Clears again because an error can come halfway through the cells, and a partly read sheet
    // must not look like a whole one. The caller may pass no error string.
    auto fail = [&](int code) {
        if (error)
            *error =
                QStringLiteral("%1: %2 (%3)").arg(QFileInfo(path).fileName(), freexlReason(code)).arg(code);
        m_cells.clear();
        m_firstRow = m_lastRow = m_firstColumn = m_lastColumn = -1;
        return false;
    };
    if (!QFileInfo(path).isFile())
        return fail(FREEXL_FILE_NOT_FOUND);
    Handle xls;
    // The encoded path is a temporary that lives until the call ends, which is long enough for
    // FreeXL to open the file.
    int rc = freexl_open(QFile::encodeName(path).constData(), &xls.h);
    if (rc != FREEXL_OK)
        return fail(rc);
    unsigned int info = 0;
    rc = freexl_get_info(xls.h, FREEXL_BIFF_PASSWORD, &info);
    // Returns without fail(), since no FreeXL error code goes with this case; no cell has been
    // stored yet.
    if (rc == FREEXL_OK && info != FREEXL_BIFF_PLAIN) {
        if (error)
            *error =
                QStringLiteral("%1: the file is protected by a password").arg(QFileInfo(path).fileName());
        return false;
    }
    // FreeXL's size and cell calls work on the active worksheet, so one has to be selected before
    // them.
    if ((rc = freexl_select_active_worksheet(xls.h, 0)) != FREEXL_OK)
        return fail(rc);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if ((rc = freexl_worksheet_dimensions(xls.h, &rows, &columns)) != FREEXL_OK)
        return fail(rc);
    for (int r = 0; r < int(rows); ++r) {
        for (int c = 0; c < int(columns); ++c) {
            FreeXL_CellValue v;
            if ((rc = freexl_get_cell_value(xls.h, unsigned(r), (unsigned short)c, &v)) != FREEXL_OK)
                return fail(rc);
            Cell cell;
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell.kind = Kind::Number;
                cell.number = v.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                cell.kind = Kind::Number;
                cell.number = v.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell.kind = Kind::Text;
                // fromUtf8 copies the text, which FreeXL owns and frees when the handle is closed.
                cell.text = QString::fromUtf8(v.value.text_value);
                break;
            // The text is kept whole, with any time of day; cellText() and cellDate() cut it to
            // the date's ten characters.
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
                cell.kind = Kind::Date;
                cell.text = QString::fromUtf8(v.value.text_value);
                break;
            case FREEXL_CELL_TIME:
                cell.kind = Kind::Time;
                cell.text = QString::fromUtf8(v.value.text_value);
                break;
            default:
                // Goes on to the next column, past addCell(), so that blank formatted cells
                // neither take memory nor widen the used range.
                continue; // empty, or a formula: its stored result is read below
            }
            addCell(r, c, cell);
        }
    }

    // FreeXL gives no formula results: they are read from the file's own records.
    QList<XlsFormulaCell> formulas;
    QString why;
    if (!ReadXlsFormulaCells(path, &formulas, &why)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), why);
        m_cells.clear();
        m_firstRow = m_lastRow = m_firstColumn = m_lastColumn = -1;
        return false;
    }
    for (const XlsFormulaCell& f : std::as_const(formulas)) {
        Cell cell;
        switch (f.kind) {
        case XlsFormulaCell::Kind::Number:
        // A boolean result is kept as a number, so isText() is false for it.
        case XlsFormulaCell::Kind::Boolean:
            cell.kind = Kind::Number;
            cell.number = f.number;
            break;
        case XlsFormulaCell::Kind::Date:
            cell.kind = Kind::Date;
            cell.text = f.text;
            break;
        case XlsFormulaCell::Kind::Text:
            cell.kind = Kind::Text;
            cell.text = f.text;
            break;
        case XlsFormulaCell::Kind::Error:
        // Stored rather than skipped: the cell then counts in the used range and isUnreadable()
        // can report it, where a skipped one would look empty.
        case XlsFormulaCell::Kind::Missing:
            cell.kind = Kind::Unreadable;
            break;
        }
        addCell(f.row, f.column, cell);
    }
    return true;
}

void XlsSheetReader::addCell(int row, int column, const Cell& cell) {
    // A second cell at the same place replaces the first, so a formula's result wins over anything
    // the first pass stored there.
    m_cells.insert(at(row, column), cell);
    // The used range: the reader counts from row and column 0 whatever the sheet uses.
    if (m_firstRow < 0 || row < m_firstRow)
        m_firstRow = row;
    // Needs no test for -1, unlike the first row: every row from 0 up is greater. Cells in rows 4
    // and 2 give the range 2 to 4.
    if (row > m_lastRow)
        m_lastRow = row;
    if (m_firstColumn < 0 || column < m_firstColumn)
        m_firstColumn = column;
    if (column > m_lastColumn)
        m_lastColumn = column;
}

const XlsSheetReader::Cell* XlsSheetReader::cell(int row, int column) const {
    // The key keeps 16 bits for the column (row 2, column 3 is 2 * 65536 + 3 = 131075), so column
    // 65536 would wrap round and find column 0. The returned pointer holds only until m_cells
    // changes.
    if (row < 0 || column < 0 || column > 0xffff)
        return nullptr;
    const auto it = m_cells.constFind(at(row, column));
    return it == m_cells.constEnd() ? nullptr : &it.value();
}

QString XlsSheetReader::cellText(int row, int column) const {
    const Cell* c = cell(row, column);
    if (!c)
        return QString();
    switch (c->kind) {
    case Kind::Empty:
    case Kind::Unreadable:
        return QString();
    case Kind::Number:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads "0.3" and 42.0 reads
        // "42". A whole number of sixteen digits or more comes out in exponent form.
        return QString::number(c->number, 'g', 15);
    case Kind::Text:
    case Kind::Time:
        return c->text;
    case Kind::Date:
        // "2024-03-05 14:30:00" gives "2024-03-05".
        return c->text.left(10);
    }
    return QString();
}

bool XlsSheetReader::isUnreadable(int row, int column) const {
    const Cell* c = cell(row, column);
    return c && c->kind == Kind::Unreadable;
}

bool XlsSheetReader::isText(int row, int column) const {
    const Cell* c = cell(row, column);
    return c && c->kind == Kind::Text;
}

QDate XlsSheetReader::cellDate(int row, int column) const {
    const Cell* c = cell(row, column);
    if (!c)
        return SheetDayZero();
    switch (c->kind) {
    case Kind::Number:
        // The limit keeps the conversion to whole days in range; infinities and NaN have no day at
        // all.
        if (!std::isfinite(c->number) || std::fabs(c->number) > 3.0e6)
            return SheetDayZero();
        // floor drops the time of day, so 45292.75 gives 1 January 2024; below zero it still goes
        // to the earlier day, -0.5 giving 29 December 1899.
        return SheetDayZero().addDays(qint64(std::floor(c->number)));
    case Kind::Date: {
        const QDate d = QDate::fromString(c->text.left(10), Qt::ISODate);
        return d.isValid() ? d : SheetDayZero();
    }
    // A text is not parsed even if it spells a date; unreadable cells and times of day end here
    // too.
    default:
        return SheetDayZero();
    }
}
