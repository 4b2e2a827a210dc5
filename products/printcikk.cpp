/*
 * Lays out two-column A4 label sheets with a bar code, name and group for each product, and shows
 * them in a preview. The constructor builds the layout once, and each Preview binds its dataset to
 * that same report through Labels. The dataset must supply the fields vonalkod, c_name and
 * ccs_name.
 */
#include "printcikk.h"

#include "dialogs.h"
#include "main.h"
#include "preview.h"
#include "report.h"

TF_printcikk* F_printcikk = nullptr;

void SetUpLabelSheet(rpt::Report& r, const QString& title, double columnGap, const QFont& titleFont,
                     double titleHeight) {
    r.setTitle(title);
    r.setPage(rpt::PageSetup::a4(10).setColumns(2, columnGap));
    auto& header = r.pageHeader().height(7);
    header.expr(QStringLiteral("DATETIME"), {0, 0, 80, 5}).name(QStringLiteral("qr_datum"));
    header.expr(QStringLiteral("PAGE + '. oldal'"), {0, 0, 0, 5})
        .name(QStringLiteral("qr_oldal"))
        .align(Qt::AlignRight);
    header.hline(6);
    // The text starts 1 below the band's top and is 2 shorter than it, so a height of 10 leaves 8
    // for the title.
    r.title()
        .height(titleHeight)
        .expr(QStringLiteral("TITLE"), {0, 1, 0, titleHeight - 2})
        .name(QStringLiteral("qr_cim"))
        .font(titleFont)
        .align(Qt::AlignHCenter);
}

TF_printcikk::TF_printcikk() : TFormBase("TF_printcikk", "F_printcikk") {
    m_report = std::make_unique<rpt::Report>(QStringLiteral("TF_printcikk"));
    rpt::Report& r = *m_report;
    // Must come first, since the column width read below depends on this page setup.
    SetUpLabelSheet(r, QStringLiteral("Termék címkék"), 6, rpt::font(14, rpt::Bold), 10);
    // The label: the bar code large and centred, the name on the left and the group on the right under it.
    const double w = r.page().columnWidth();
    auto& d = r.detail().height(34).frame(rpt::AllSides, Qt::black, 0.3);
    d.field(QStringLiteral("vonalkod"), {6, 3, w - 12, 20})
        .name(QStringLiteral("qr_vonalkod"))
        .barcode(rpt::Symbology::Code39);
    // Name and group split the width at 60 %: with w = 90 the name runs from 3 to 54 and the group
    // from 54 to 87.
    d.field(QStringLiteral("c_name"), {3, 25, w * 0.6 - 3, 6})
        .name(QStringLiteral("qr_c_name"))
        .font(rpt::font(10, rpt::Bold));
    d.field(QStringLiteral("ccs_name"), {w * 0.6, 25, w * 0.4 - 3, 6})
        .name(QStringLiteral("qr_ccs_name"))
        .align(Qt::AlignRight);
}

TF_printcikk::~TF_printcikk() = default;

// Returns the form's own report, so a later call rebinds the one an earlier caller still holds.
rpt::Report& TF_printcikk::Labels(DataSet* products) {
    m_report->setDataSet(products);
    return *m_report;
}

void TF_printcikk::Preview(DataSet* products) {
    rpt::ShowPreview(Labels(products), F_Main);
}
