/*
 * Prints one transfer with its head in the page header, so that the head stands over the lines on
 * each page. The constructor fixes the title and the layout, Transfer binds the two data sets to
 * them, and Preview shows the bound report. The title is the same for every transfer, so Transfer
 * takes none.
 */
#include "printtmozg.h"

#include "goodsprint.h"
#include "report.h"

TF_print_tmozg* F_print_tmozg = nullptr;

TF_print_tmozg::TF_print_tmozg() : TFormBase("TF_print_tmozg", "F_print_tmozg") {
    m_report = std::make_unique<rpt::Report>(QStringLiteral("TF_print_tmozg"));
    rpt::Report& r = *m_report;
    r.setTitle(QStringLiteral("Termék mozgatás"));
    r.setPage(rpt::PageSetup::a4(10));
    auto& header = r.pageHeader().height(24);
    header.text(QStringLiteral("Termék mozgatás"), {0, 0, 0, 7})
        .name(QStringLiteral("qrl_tmozg"))
        .font(rpt::font(13, rpt::Bold));
    // The fields start at row 1 because the title text, 7 high, takes the top of the band.
    AddCaptionedField(header, QStringLiteral("Létrehozva :"), QStringLiteral("tmh_date"), 0, 1)
        .format(rpt::Format::dateTime(QStringLiteral("yyyy.MM.dd HH:mm:ss")));
    AddCaptionedField(header, QStringLiteral("Készítette :"), QStringLiteral("tmh_login"), 0, 2);
    AddCaptionedField(header, QStringLiteral("Állapot :"), QStringLiteral("tmhtyp"), 95, 1);
    header.hline(23.5).pen(0.3);
    AddColumns(r, {{QStringLiteral("Kód"), QStringLiteral("tmt_cikkid"), 20, true, -1},
                   {QStringLiteral("Termék"), QStringLiteral("c_name"), 65, false, -1},
                   {QStringLiteral("Honnan"), QStringLiteral("r1name"), 40, false, -1},
                   {QStringLiteral("Hová"), QStringLiteral("r2name"), 40, false, -1},
                   {QStringLiteral("Mennyiség"), QStringLiteral("tmt_menny"), 25, true, 2}});
}

TF_print_tmozg::~TF_print_tmozg() = default;

// heads must stand on the transfer whose lines are passed, as the header and the columns read
// their sets independently.
rpt::Report& TF_print_tmozg::Transfer(DataSet* heads, DataSet* lines) {
    m_report->setDataSet(lines);
    m_report->pageHeader().dataSet(heads);
    return *m_report;
}

void TF_print_tmozg::Preview(DataSet* heads, DataSet* lines) {
    PreviewReport(Transfer(heads, lines));
}
