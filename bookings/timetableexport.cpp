/*
 * Turns a weekly timetable grid into a CSV text or an HTML page, writes it to the workstation's
 * own file and opens it with the desktop's program for it. InstallTimetableExports must have run
 * before an export is asked for: it puts the two exporters into the hooks, and these read the
 * paths and settings from F_Main. The builders themselves only read the grid and return text. The
 * page also needs the class types' colours, which are read anew for each HTML export.
 */
#include "timetableexport.h"

#include "dataset.h"
#include "dbconnection.h"
#include "exporttext.h"
#include "main.h"
#include "orarend.h"
#include "timetablegrid.h"
#include "wholefile.h"
#include "wincolor.h"

#include <QDesktopServices>
#include <QUrl>
#include <array>

namespace {

// A stored text with its line breaks as the file writes them: CR LF, however the text held them.
QString crlf(QString text) {
    // The pairs must be reduced first: if single CRs were replaced at once, "a\r\nb" would end up
    // with two breaks. Text that already has CR LF comes out unchanged.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// Pads to two digits, 10 giving "0A"; without the zero a colour could come out shorter than the
// six digits CSS expects.
QString hex2(int v) {
    return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
}

// Red comes first, as CSS reads it; the "#" is left to the caller. Three parts of 192 give
// "C0C0C0".
QString rgb(quint32 winColor) {
    const QColor c = WinColor(winColor).color();
    return hex2(c.red()) + hex2(c.green()) + hex2(c.blue());
}

// The border rules and the two headings' rules, which the print block repeats.
QString borderAndHeadingRules(int b) {
    // One arg() call replaces every %1 of the text, so a border of 2 makes all four border widths
    // 2px.
    const QString n = QString::number(b);
    return QStringLiteral(
               "*.border_felso   { border-top:%1px solid black; border-left:%1px solid black; }\n\n"
               "*.border_left { border-left:%1px solid black; }\n\n"
               "*.border_top  { border-top:%1px solid black; }\n\n")
               .arg(n) +
           QStringLiteral(
               "h1 { margin:0px;\n padding:0px 0px 20px 0px;\n text-align:center;\n font-size: 20px; }\n\n"
               "h2 { margin:0px;\n padding:20px 0px 0px 0px;\n text-align:center;\n font-size: 12px; }\n\n");
}

// Writes an export, opens it and says so; names it when it cannot be written.
void writeAndOpen(const QString& path, const QString& text) {
    QString error;
    // The byte order mark lets spreadsheet programs such as Excel recognise the CSV as UTF-8,
    // which the accented letters need. A file that could not be written is not opened, since an
    // older export might still lie there.
    if (!WriteFileWhole(path, QByteArray("\xEF\xBB\xBF") + text.toUtf8(), &error)) {
        F_Main->AddMessage(QStringLiteral("or_expnw"), 0, true,
                           QLatin1Char(' ') + path + QLatin1String(": ") + error);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    F_Main->AddMessage(QStringLiteral("or_exp"), 1, true);
}

} // namespace

bool ReadClassTypeStyles(DbConnection& db, QList<ClassTypeStyle>* styles, QString* error) {
    // Cleared before the query, so a failed read returns false with an empty list and not with the
    // caller's old entries. A table without rows is a success.
    styles->clear();
    DataSet q(&db);
    if (!q.open(Sql(QStringLiteral("select ot_id, ot_color, ot_text_color, ot_text_size, ot_text_isbold,"
                                   " ot_text_isitalic from kv_oratipus order by ot_id")),
                error))
        return false;
    for (q.first(); !q.eof(); q.next())
        *styles << ClassTypeStyle{q.toInt(QStringLiteral("ot_id")),
                                  quint32(q.toLongLong(QStringLiteral("ot_color"))),
                                  quint32(q.toLongLong(QStringLiteral("ot_text_color"))),
                                  q.toInt(QStringLiteral("ot_text_size")),
                                  q.toInt(QStringLiteral("ot_text_isbold")) != 0,
                                  q.toInt(QStringLiteral("ot_text_isitalic")) != 0};
    return true;
}

// Row 0 holds the headings, hence the loop up to and including rowCount(). Column 0 is followed by
// the seven weekdays. The header and the footer each take a line of their own.
QString TimetableCsv(const TimetableGrid& grid) {
    QString out = crlf(CsvField(grid.context().header)) + QLatin1String("\r\n");
    for (int r = 0; r <= grid.rowCount(); ++r) {
        QString line;
        for (int c = 0; c < 8; ++c) {
            if (!line.isEmpty())
                line += QLatin1Char(';');
            line += CsvField(grid.CellText(r, c));
        }
        // Applied to the whole line, so breaks inside a cell's text become CR LF as well.
        out += crlf(line) + QLatin1String("\r\n");
    }
    return out + crlf(CsvField(grid.context().footer)) + QLatin1String("\r\n");
}

QString TimetableHtml(const TimetableGrid& grid, int border, bool colourPrinting,
                      const QList<ClassTypeStyle>& styles) {
    QString s = QStringLiteral("<head>\n<style>\n");
    // With colour printing one block of rules serves screen and paper. Otherwise the coloured
    // rules are kept to the screen, and a print block further down gives the borders and fonts
    // without backgrounds.
    s += colourPrinting ? QStringLiteral("@media screen, print { \n\n")
                        : QStringLiteral("@media screen { \n\n");
    s += borderAndHeadingRules(border);
    s += QStringLiteral("*.ot_fejlec { background-color: #C0C0C0;\ncolor: #000000;\nfont-family: arial;\n"
                        "font-size: 14px;\nfont-weight: BOLD;\ntext-align:center;\n}\n\n");
    // Class type 0 stands for a cell without a class and is used below for the free cells.
    s += QStringLiteral("*.ot_0_format { background-color: #FFFFFF; color: #000000;}\n\n");
    for (const ClassTypeStyle& t : styles) {
        // Each arg() fills the lowest number still open, so the calls must stay in the order id,
        // two colours, font size.
        s += QStringLiteral("*.ot_%1_format { \nbackground-color: #%2;\ncolor: #%3;\nfont-family: arial;\n"
                            "font-size: %4px;\ntext-align:center;\n")
                 .arg(t.id)
                 .arg(rgb(t.background), rgb(t.textColor))
                 .arg(t.fontSize);
        if (t.bold)
            s += QStringLiteral("FONT-WEIGHT: BOLD;");
        if (t.italic)
            s += QStringLiteral("FONT-STYLE : italic;");
        s += QStringLiteral("}\n\n");
    }
    s += QStringLiteral("\n}\n");
    if (!colourPrinting) {
        s += QStringLiteral("\n\n@media print { \n");
        s += QStringLiteral("td { font-size: 12px;\ntext-align:center;\n}\n\n");
        // The screen block does not apply on paper, so the borders have to be given again here.
        s += borderAndHeadingRules(border);
        s += QStringLiteral("*.ot_fejlec { font-size: 14px;\nfont-weight: BOLD;\ntext-align:center;\n}\n\n");
        s += QStringLiteral("}\n\n");
    }
    s += QStringLiteral("</style>\n</head>\n<html><body>\n");
    s += QStringLiteral("<h1>") + EscapeHtml(grid.context().header) + QStringLiteral("</h1>\n");
    s += QStringLiteral("<table width=100% cellspacing=0 cellpadding=0 style='border:%1px solid black;'>\n")
             .arg(border);

    // Per weekday column: rows left of the block above, its class type, and whether the block's second
    // text (the class type's name) was written.
    std::array<int, 7> rowsLeft{}, type{};
    std::array<bool, 7> textDone{};
    for (int r = 0; r <= grid.rowCount(); ++r) {
        s += QStringLiteral("<tr>");
        for (int c = 0; c < 8; ++c) {
            QString cls;
            QString content;
            if (r == 0 || c == 0) {
                cls = r == 0
                          ? (c == 0 ? QStringLiteral("ot_fejlec") : QStringLiteral("ot_fejlec border_left"))
                          : QStringLiteral("ot_fejlec border_top");
                content = grid.CellText(r, c);
            } else {
                // Column 0 holds the row headings, so columns 1 to 7 use the array places 0 to 6.
                const int d = c - 1;
                const TimetableSlot& slot = grid.Slot(r, c);
                bool writeText = false;
                // A class with span 3 sets rowsLeft to 2. The next two rows count it down to 0 and
                // keep the type's colour with no line between them. The row after that finds type
                // still set, draws the top border that closes the block, and sets type to 0; later
                // free rows have only the left border. A class starting right below takes this
                // branch again and draws its own line.
                if (slot.startsClass()) {
                    cls = QStringLiteral("ot_%1_format border_felso").arg(slot.classTypeId);
                    type[d] = slot.classTypeId;
                    rowsLeft[d] = slot.span - 1;
                    textDone[d] = false;
                    content = grid.CellText(r, c);
                } else {
                    if (rowsLeft[d] > 0) {
                        --rowsLeft[d];
                        cls = QStringLiteral("ot_%1_format border_left").arg(type[d]);
                    } else if (type[d] != 0) {
                        type[d] = 0;
                        cls = QStringLiteral("ot_0_format border_left border_top");
                    } else {
                        cls = QStringLiteral("ot_0_format border_left");
                    }
                    // Just the first cell after a start asks the grid for text; the remaining rows
                    // of the block stay blank, so the name is not repeated down the column.
                    writeText = !textDone[d];
                    if (writeText) {
                        content = grid.CellText(r, c);
                        textDone[d] = true;
                    }
                }
            }
            // The text is escaped so that "<" or "&" shows as typed. The trailing space entity
            // gives an empty cell some content, so it keeps its height.
            s += QStringLiteral("<td class='") + cls + QStringLiteral("' >") + EscapeHtml(content) +
                 QStringLiteral("&nbsp;</td>");
        }
        s += QStringLiteral("</tr>\n");
    }
    s += QStringLiteral("</table>\n<h2>") + EscapeHtml(grid.context().footer) +
         QStringLiteral("</h2>\n</body></html>\n");
    // Converting once at the end covers the fixed parts and the grid's texts alike.
    return crlf(s);
}

// The parts are joined without a separator, so home has to end with one. The workstation's name
// keeps the exports of several desks in one folder apart.
QString TimetableCsvPath(const QString& home, const QString& workstation) {
    return home + workstation + QStringLiteral("_or.csv");
}

QString TimetableHtmlPath(const QString& home, const QString& workstation) {
    return home + workstation + QStringLiteral("_or.html");
}

// The hooks capture nothing and look up F_Main at each export, so a border or colour setting
// changed meanwhile takes effect at the next one.
void InstallTimetableExports() {
    TimetableExportHooks& hooks = TimetableExports();
    hooks.csv = [](const TimetableGrid& grid) {
        writeAndOpen(TimetableCsvPath(F_Main->ExeDir, F_Main->WorkstationName), TimetableCsv(grid));
    };
    hooks.html = [](const TimetableGrid& grid) {
        // Without the class types the page has no rules of its own for them.
        QList<ClassTypeStyle> styles;
        QString error;
        // A failed read is shown but does not stop the export: the cells still carry names such as
        // ot_5_format, only without a rule behind them, so texts and borders remain.
        if (!ReadClassTypeStyles(*F_Main->DB, &styles, &error)) {
            F_Main->ShowDbError(error);
            styles.clear();
        }
        writeAndOpen(TimetableHtmlPath(F_Main->ExeDir, F_Main->WorkstationName),
                     TimetableHtml(grid, F_Main->TimetableBorder, F_Main->TimetableColour, styles));
    };
}
