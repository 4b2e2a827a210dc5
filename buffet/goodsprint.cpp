/*
 * Builds the common frame of a printed goods document on a report that the caller owns, then
 * previews it. The helpers keep no state between them: each one sets the height of the bands it
 * fills and adds controls to them, so the preview has to come last.
 */
#include "goodsprint.h"

#include "dialogs.h"
#include "main.h"
#include "preview.h"
#include "report.h"

void AddPrintedTimeAndTitle(rpt::Report& report) {
    auto& header = report.pageHeader().height(9);
    header.expr(QStringLiteral("DATETIME"), {0, 1, 70, 6}).name(QStringLiteral("qr_datum"));
    header.expr(QStringLiteral("TITLE"), {70, 0, 0, 7})
        .name(QStringLiteral("qr_cim"))
        .font(rpt::font(13, rpt::Bold))
        .align(Qt::AlignRight);
    header.hline(8.5).pen(0.3);
}

rpt::Control& AddCaptionedField(rpt::Band& band, const QString& caption, const QString& field, double x,
                                int row) {
    // Row 0 starts 2 mm down the band and row 2 at 14 mm; the caller makes the band high enough.
    const double y = 2 + row * 6;
    band.text(caption, {x, y, 25, 5}).font(rpt::font(9, rpt::Bold));
    return band.field(field, {x + 26, y, 65, 5}).name(QStringLiteral("qr_") + field);
}

void AddColumns(rpt::Report& report, const QList<PrintColumn>& columns) {
    auto& header = report.columnHeader().height(7);
    auto& detail = report.detail().height(5.5);
    double x = 0;
    for (const PrintColumn& c : columns) {
        const Qt::Alignment align = c.number ? Qt::AlignRight : Qt::AlignLeft;
        // A column's text is 1 mm narrower than its step, so neighbours never touch: widths 20 and
        // 30 start at 0 and 20 and print 19 and 29 wide.
        header.text(c.header, {x, 1, c.width - 1, 5}).font(rpt::font(9, rpt::Bold)).align(align);
        auto& cell = detail.field(c.field, {x, 0.5, c.width - 1, 5})
                         .name(QStringLiteral("qrd_") + c.field)
                         .align(align);
        if (c.number && c.decimals >= 0)
            cell.format(rpt::Format::number(c.decimals));
        x += c.width;
    }
    header.hline(6.5).pen(0.3);
}

void AddPageNumber(rpt::Report& report) {
    report.pageFooter()
        .height(7)
        .expr(QStringLiteral("PAGE + '. oldal'"), {0, 1, 0, 5})
        .name(QStringLiteral("qr_oldal"))
        .align(Qt::AlignRight);
}

void PreviewReport(const rpt::Report& report) {
    rpt::ShowPreview(report, F_Main);
}
