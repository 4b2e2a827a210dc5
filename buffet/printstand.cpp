/*
 * Prints one stocktaking from three data sets: the head in the title band, the counted products in
 * the columns and the total in the summary band. The constructor fixes the layout by field names;
 * Stocktaking binds the sets to it and Preview shows the result. The same report is bound again on
 * each call, so a reference returned earlier shows whatever was bound last.
 */
#include "printstand.h"

#include "goodsprint.h"
#include "report.h"

TF_PrintStand* F_PrintStand = nullptr;

TF_PrintStand::TF_PrintStand() : TFormBase("TF_PrintStand", "F_PrintStand") {
    m_report = std::make_unique<rpt::Report>(QStringLiteral("TF_PrintStand"));
    rpt::Report& r = *m_report;
    r.setPage(rpt::PageSetup::a4(10));
    AddPrintedTimeAndTitle(r);
    auto& head = r.title().height(22);
    AddCaptionedField(head, QStringLiteral("Dátum :"), QStringLiteral("kv_datum"), 0, 0)
        .format(rpt::Format::dateTime(QStringLiteral("yyyy.MM.dd HH:mm:ss")));
    AddCaptionedField(head, QStringLiteral("Készítette :"), QStringLiteral("kv_login"), 0, 1);
    AddCaptionedField(head, QStringLiteral("Raktár :"), QStringLiteral("rakt_name"), 95, 0);
    AddColumns(r, {{QStringLiteral("Termék"), QStringLiteral("c_name"), 55, false, -1},
                   {QStringLiteral("Csoport"), QStringLiteral("ccs_name"), 35, false, -1},
                   {QStringLiteral("Számolt"), QStringLiteral("ste_realmenny"), 22, true, 2},
                   {QStringLiteral("Könyv szerint"), QStringLiteral("ste_prgmenny"), 25, true, 2},
                   {QStringLiteral("Eltérés"), QStringLiteral("ste_mennydiff"), 22, true, 2},
                   {QStringLiteral("Érték"), QStringLiteral("elteres"), 31, true, 0}});
    auto& summary = r.summary().height(10);
    summary.hline(1).pen(0.3);
    summary.text(QStringLiteral("Eltérés összesen :"), {100, 3, 50, 5}).font(rpt::font(10, rpt::Bold));
    // sumdiff comes from its own data set and is not added up here from the elteres column. 150 +
    // 40 ends at 190, flush with the last column (55 + 35 + 22 + 25 + 22 + 31).
    summary.field(QStringLiteral("sumdiff"), {150, 3, 40, 5})
        .name(QStringLiteral("qr_sumdiff"))
        .format(rpt::Format::money(2))
        .align(Qt::AlignRight)
        .font(rpt::font(10, rpt::Bold));
    AddPageNumber(r);
}

// Defaulted here because the header only declares rpt::Report, and unique_ptr needs the complete
// type to delete it.
TF_PrintStand::~TF_PrintStand() = default;

rpt::Report& TF_PrintStand::Stocktaking(DataSet* heads, DataSet* lines, DataSet* total,
                                        const QString& title) {
    m_report->setTitle(title);
    m_report->setDataSet(lines);
    m_report->title().dataSet(heads);
    m_report->summary().dataSet(total);
    return *m_report;
}

void TF_PrintStand::Preview(DataSet* heads, DataSet* lines, DataSet* total, const QString& title) {
    PreviewReport(Stocktaking(heads, lines, total, title));
}
