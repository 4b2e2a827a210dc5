#pragma once

// The layout that the print forms of goods receipts, stocktakings and transfers share (A4 portrait):
// the printing time and the title in the page header, captioned fields of the document's head, one
// column per field of its lines, the page number in the footer; and the preview.

#include <QList>
#include <QString>

namespace rpt {
class Band;
class Control;
class Report;
} // namespace rpt

// One column of the lines: its header, field, width in millimetres, right-aligned number and decimals
// (-1: as the value comes).
struct PrintColumn {
    QString header;
    QString field;
    double width;
    bool number;
    int decimals;
};

// The page header: the date and time of printing on the left, the report's title on the right.
void AddPrintedTimeAndTitle(rpt::Report& report);
// A caption and a field of the band side by side, at x (millimetres) in the given row (6 mm a row).
rpt::Control& AddCaptionedField(rpt::Band& band, const QString& caption, const QString& field, double x,
                                int row);
// The column header and the detail band, one column per field.
void AddColumns(rpt::Report& report, const QList<PrintColumn>& columns);
// The page footer: the page number followed by ". oldal".
void AddPageNumber(rpt::Report& report);
// Shows the report in the preview dialog (modal, through the dialogs' seam).
void PreviewReport(const rpt::Report& report);
