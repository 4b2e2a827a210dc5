/*
 * Lays out the bar code label sheet once, at construction, and binds it to a template list each
 * time labels are asked for, so one report object serves every preview.
 */
#include "pbm.h"

#include "dialogs.h"
#include "main.h"
#include "preview.h"
#include "printcikk.h"
#include "report.h"

TF_pbm* F_pbm = nullptr;

TF_pbm::TF_pbm() : TFormBase("TF_pbm", "F_pbm") {
    m_report = std::make_unique<rpt::Report>(QStringLiteral("TF_pbm"));
    rpt::Report& r = *m_report;
    SetUpLabelSheet(r, QStringLiteral("Bérletminta etikett lista"), 0,
                    rpt::fontPx(27, rpt::Bold | rpt::Italic), 12);
    // The label, 359 pixels wide in a frame: the name, and under it the code in Code 39 at 37 pixels.
    const double w = std::min(rpt::px(359), r.page().columnWidth());
    auto& d = r.detail().height(26).frame(rpt::AllSides, Qt::black, 0.3);
    d.field(QStringLiteral("bm_name"), {3, 2, w - 6, 6})
        .name(QStringLiteral("qr_bm_name"))
        .font(rpt::font(10, rpt::Bold));
    d.field(QStringLiteral("vonalkod"), {6, 9, w - 12, rpt::px(37) + 5})
        .name(QStringLiteral("qr_vonalkod"))
        .barcode(rpt::Symbology::Code39);
}

// Defined here because the header only forward-declares the report, and unique_ptr needs the
// complete type to destroy it.
TF_pbm::~TF_pbm() = default;

rpt::Report& TF_pbm::Labels(DataSet* templates) {
    // The reference returned is to the form's own report: a later call rebinds it.
    m_report->setDataSet(templates);
    return *m_report;
}

void TF_pbm::Preview(DataSet* templates) {
    rpt::ShowPreview(Labels(templates), F_Main);
}
