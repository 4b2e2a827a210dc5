/*
 * Writes a dataset to an xlsx workbook with one row of titles above the data. Each value passes
 * through StatExportText, which gives its text, and StatExportCell, which decides between a number
 * and a text cell, before WriteStatWorkbook puts it in the sheet. The titles have to be in field
 * order, as StatExportTitles makes them, since columns are matched by position. The workbook grows
 * under a temporary name and takes the target's name only when complete, so a failed export leaves
 * an earlier file as it was.
 */
#include "statexport.h"

#include "dataset.h"
#include "dbgrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <xlsxwriter.h>

namespace {

// The longest text a cell holds.
constexpr int MaxCellText = 32767;

// Accepts an optional minus, digits and a fraction, and nothing else. 0.5 and -12.50 pass; 007
// stays text so its zeros survive, and so do .5 and 1e5. A double keeps 15 decimal digits, so
// longer numbers stay text; a leading zero counts too, which makes 0.123456789012345 a text of 16
// digits.
bool isDecimalNumber(const QString& t) {
    int i = 0;
    const int n = t.size();
    if (i < n && t[i] == QLatin1Char('-'))
        ++i;
    const int intStart = i;
    while (i < n && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
        ++i;
    const int intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && t[intStart] == QLatin1Char('0')))
        return false;
    int fracDigits = 0;
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        const int fracStart = i;
        while (i < n && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
            ++i;
        fracDigits = i - fracStart;
        if (fracDigits == 0)
            return false;
    }
    return i == n && intDigits + fracDigits <= 15;
}

QString systemText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

StatCell StatExportCell(const QString& text) {
    StatCell c;
    // Null and empty values both arrive from StatExportText as an empty text and become a dash.
    if (text.isEmpty()) {
        c.text = QStringLiteral("-");
        return c;
    }
    if (isDecimalNumber(text)) {
        c.number = true;
        c.value = text.toDouble();
        return c;
    }
    c.text = text;
    return c;
}

QString StatExportText(const DataSet& ds, int row, int column) {
    const QVariant v = ds.valueAt(row, column);
    if (v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return DataSetModel::displayText(v, ds.fieldType(column), -1);
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        // Numbers as the database writes them: a DECIMAL keeps its exact text.
        return v.toString();
    }
}

QStringList StatExportTitles(const DataSet& ds, DbGrid* grid) {
    QStringList titles;
    for (int f = 0; f < ds.fieldCount(); ++f) {
        QString title = ds.fieldName(f);
        if (grid) {
            DataSetModel* m = grid->dataModel();
            // The leftmost column on screen that shows the field.
            int best = -1;
            // Visual indexes are compared because the columns may have been moved on screen. A
            // field without a visible column keeps its field name.
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->fieldColumn(c) == f && !grid->isColumnHidden(c) &&
                    (best < 0 ||
                     grid->horizontalHeader()->visualIndex(c) < grid->horizontalHeader()->visualIndex(best)))
                    best = c;
            if (best >= 0)
                title = m->headerData(best, Qt::Horizontal).toString();
        }
        titles << title;
    }
    return titles;
}

QString StatExportPath(const QString& homeDir, const QString& workstation, const QString& definitionName) {
    QString name = definitionName;
    name.replace(QLatin1Char('\\'), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
    // PC1 and Sales\Daily give stat/PC1_Sales_Daily_stat.xlsx below the home folder. Both texts
    // are filled in by one arg call, so a %1 or %2 inside a name is not replaced.
    return QDir(homeDir).filePath(QStringLiteral("stat/%1_%2_stat.xlsx").arg(workstation, name));
}

bool WriteStatWorkbook(const QString& path, const DataSet& ds, const QStringList& titles, int maxRows,
                       QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo target(path);
    std::error_code ec;
    std::filesystem::create_directories(target.absolutePath().toStdString(), ec);
    if (ec)
        return fail(QStringLiteral("%1: %2").arg(target.absolutePath(),
                                                 QString::fromLocal8Bit(ec.message().c_str())));

    // A name of its own beside the target, taken now so that no other export writes it meanwhile.
    QTemporaryFile reserve(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".XXXXXX"));
    // With automatic removal off, each failing path from here on deletes the file itself.
    reserve.setAutoRemove(false);
    if (!reserve.open())
        return fail(QStringLiteral("%1: %2").arg(target.absolutePath(), reserve.errorString()));
    const QString temporary = reserve.fileName();
    reserve.close();
    const QByteArray temporaryName = QFile::encodeName(temporary);

    lxw_workbook_options options{};
    // Rows are written out as the sheet moves on, which bounds memory for long lists but requires
    // the cells to come in row order: titles first, then the data from top to bottom.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(temporaryName.constData(), &options);
    if (!book) {
        QFile::remove(temporary);
        return fail(QStringLiteral("%1: %2").arg(temporary, systemText(errno)));
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Stat");
    lxw_error written = LXW_NO_ERROR;
    auto text = [&](int row, int col, const QString& t) {
        if (written != LXW_NO_ERROR)
            return;
        // The library refuses a longer string with an error, which would fail the export.
        const QByteArray bytes = t.left(MaxCellText).toUtf8();
        written = worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), bytes.constData(), nullptr);
    };
    for (int c = 0; c < titles.size(); ++c)
        text(0, c, titles[c]);
    // A negative maxRows means all rows, and 0 leaves just the titles.
    const int rows = maxRows < 0 ? ds.recordCount() : qMin(maxRows, ds.recordCount());
    const int fields = ds.fieldCount();
    for (int r = 0; r < rows && written == LXW_NO_ERROR; ++r) {
        for (int f = 0; f < fields; ++f) {
            const StatCell cell = StatExportCell(StatExportText(ds, r, f));
            if (cell.number)
                written = worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(f), cell.value, nullptr);
            else
                text(r + 1, f, cell.text);
        }
    }
    // Closing writes the file and frees the workbook, so it also happens after a write error.
    // errno is cleared before and saved right after, so that an older value is not reported as the
    // reason.
    errno = 0;
    const lxw_error closed = workbook_close(book);
    const int closeErrno = errno;
    if (written != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        QFile::remove(temporary);
        QString why = QString::fromUtf8(lxw_strerror(written != LXW_NO_ERROR ? written : closed));
        if (closed != LXW_NO_ERROR && closeErrno != 0)
            why += QStringLiteral(" (%1)").arg(systemText(closeErrno));
        return fail(QStringLiteral("%1: %2").arg(path, why));
    }
    // The reserved name was made for the owner alone; the export gets the usual permissions.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so the old value is put back at once. A mask of 022
    // gives the file 0644.
    umask(mask);
    chmod(temporaryName.constData(), 0666 & ~mask);
    // The temporary file lies in the target's folder, so the rename stays on one file system and
    // replaces an existing export in one step.
    if (std::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0) {
        const int code = errno;
        QFile::remove(temporary);
        return fail(QStringLiteral("%1: %2").arg(path, systemText(code)));
    }
    return true;
}
