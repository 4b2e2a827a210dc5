/*
 * Lays out the printed goods receipt once, in the constructor, and rebinds that one report for
 * each print. Preview goes through Receipt, which points the title band at the receipt list and
 * the columns at the lines. Field names are all that tie layout and data together, so the selects
 * must supply them.
 */
#include "printbevet.h"

#include "goodsprint.h"
#include "report.h"

TF_printbevet* F_printbevet = nullptr;

TF_printbevet::TF_printbevet() : TFormBase("TF_printbevet", "F_printbevet") {
    m_report = std::make_unique<rpt::Report>(QStringLiteral("TF_printbevet"));
    rpt::Report& r = *m_report;
    r.setPage(rpt::PageSetup::a4(10));
    AddPrintedTimeAndTitle(r);
    auto& head = r.title().height(30);
    // behd, like allapot and btyp_name below, is an alias made in ReceiptListSql, so the two must
    // change together.
    AddCaptionedField(head, QStringLiteral("Dátum :"), QStringLiteral("behd"), 0, 0)
        .format(rpt::Format::dateTime(QStringLiteral("yyyy.MM.dd HH:mm:ss")));
    AddCaptionedField(head, QStringLiteral("Rögzítette :"), QStringLiteral("beh_login"), 0, 1);
    AddCaptionedField(head, QStringLiteral("Állapot :"), QStringLiteral("allapot"), 0, 2);
    AddCaptionedField(head, QStringLiteral("Típus :"), QStringLiteral("btyp_name"), 95, 0);
    AddCaptionedField(head, QStringLiteral("Összeg :"), QStringLiteral("beh_summa"), 95, 1)
        .format(rpt::Format::money(2));
    // The widths add up to 190, A4's 210 less a margin of 10 on each side.
    AddColumns(r, {{QStringLiteral("Termék"), QStringLiteral("c_name"), 60, false, -1},
                   {QStringLiteral("Raktár"), QStringLiteral("rakt_name"), 35, false, -1},
                   {QStringLiteral("Beszerzési ár"), QStringLiteral("be_bekerar"), 25, true, 2},
                   {QStringLiteral("Mennyiség"), QStringLiteral("be_menny"), 22, true, 2},
                   {QStringLiteral("Érték"), QStringLiteral("be_bekersum"), 28, true, 2},
                   {QStringLiteral("Kód"), QStringLiteral("c_id"), 20, true, -1}});
    AddPageNumber(r);
}

TF_printbevet::~TF_printbevet() = default;

// The current row of heads must be the receipt whose lines are given; the two are bound separately
// and not compared.
rpt::Report& TF_printbevet::Receipt(DataSet* heads, DataSet* lines, const QString& title) {
    m_report->setTitle(title);
    m_report->setDataSet(lines);
    m_report->title().dataSet(heads);
    return *m_report;
}

void TF_printbevet::Preview(DataSet* heads, DataSet* lines, const QString& title) {
    PreviewReport(Receipt(heads, lines, title));
}
