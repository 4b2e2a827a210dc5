#include "printusers.h"

#include "labels.h"
#include "main.h"
#include "settings.h"

#include <cmath>

TF_printusers* F_printusers = nullptr;

TF_printusers::TF_printusers() : TFormBase("TF_printusers", "F_printusers"), qr(QStringLiteral("qr")) {
    qr.setPrintIfEmpty(true);
    print_users_detail = &qr.detail().name(QStringLiteral("print_users_detail"));
    print_users_detail->background(Qt::white);
    dbt_etikett = &print_users_detail->field(QStringLiteral("pu_etikett"), QRectF())
                       .name(QStringLiteral("dbt_etikett"))
                       .className(QStringLiteral("TQRDBText"))
                       .align(Qt::AlignHCenter | Qt::AlignTop)
                       .wrap();
    dbt_vonalkod = &print_users_detail->field(QStringLiteral("pu_barcode"), QRectF())
                        .name(QStringLiteral("dbt_vonalkod"))
                        .className(QStringLiteral("TQRDBText"))
                        .barcode(rpt::Symbology::Code39);
    LayOut(WorkstationSettings());
    if (F_Main)
        connect(F_Main, &TF_Main::FillFramesFromSettings, this, &TF_printusers::ApplySettings);
}

int TF_printusers::LayOut(const WorkstationSettings& s) {
    const int columns = qMax(1, int(s.LabelCols));
    rpt::PageSetup page = rpt::PageSetup::a4();
    page.margins(s.LabelTop, s.LabelBottom, s.LabelLeft, s.LabelRight);
    page.setColumns(columns, s.LabelColSpace);
    qr.setPage(page);

    const double height = s.LabelHeight > 0 ? s.LabelHeight : 1.0;
    print_users_detail->height(height);
    print_users_detail->frame(s.LabelFrame ? rpt::AllSides : 0, Qt::gray);

    // The text line ends just above the middle of the label and the bar code starts just below it,
    // counted in layout pixels as the form was designed.
    const QFont textFont = rpt::font(qMax(1, int(s.LabelTextSize)));
    const int bandPx = int(height * 96.0 / 25.4);
    const int textPx = int(std::ceil(rpt::lineHeight(textFont) * 96.0 / 25.4));
    const int half = bandPx / 2;
    dbt_etikett->font(textFont).setRect(QRectF(0, rpt::px(half - textPx - 1), 0, rpt::px(textPx)));

    // The bars are as high as a bar-code font's glyphs of the size; they span the label less a quiet
    // margin on both sides.
    const int barcodeSize = qMax(1, int(s.LabelBarcodeSize));
    const double barHeight = barcodeSize * 25.4 / 72.0 * 0.8;
    const double margin = qMin(2.0, page.columnWidth() / 10);
    dbt_vonalkod->font(rpt::font(barcodeSize))
        .setRect(QRectF(margin, rpt::px(half + 1), qMax(1.0, page.columnWidth() - 2 * margin), barHeight));

    return LabelRowsPerSheet(s.LabelTop, s.LabelBottom, s.LabelHeight);
}

void TF_printusers::ApplySettings() {
    if (!F_Main)
        return;
    F_Main->LabelRowsPerSheet = LayOut(*F_Main);
}

rpt::Document TF_printusers::Sheet(DataSet* rows, QString* error) {
    qr.setDataSet(rows);
    rpt::Document doc;
    qr.layout(&doc, error);
    return doc;
}
