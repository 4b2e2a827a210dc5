#include "grafprint.h"

TF_grafprint* F_grafprint = nullptr;

namespace {
// The width between the margins of an A4 portrait page with margins of 10 mm.
constexpr double ContentWidth = 210 - 2 * 10;
constexpr double TitleHeight = 10;
} // namespace

TF_grafprint::TF_grafprint()
    : TFormBase("TF_grafprint", "F_grafprint"), qr_graph(QStringLiteral("TF_grafprint")) {
    qr_graph.setPage(rpt::PageSetup::a4(10));
    auto& band = qr_graph.title().name(QStringLiteral("qr_detail")).height(TitleHeight);
    band.text(QString(), {0, 0, 0, TitleHeight - 2})
        .name(QStringLiteral("qr_graphtitle"))
        .className(QStringLiteral("TQRLabel"))
        .font(rpt::font(14, rpt::Bold | rpt::Italic))
        .align(Qt::AlignHCenter | Qt::AlignTop);
    band.image(QImage(), {0, TitleHeight, 0, 0}).name(QStringLiteral("diraraze"));
}

void TF_grafprint::SetTitle(const QString& title) {
    qr_graph.control(QStringLiteral("qr_graphtitle"))->setText(title);
}

void TF_grafprint::SetPicture(const QImage& picture) {
    m_picture = picture;
    // The picture at its own size, centred under the title.
    const double w = rpt::px(picture.width()), h = rpt::px(picture.height());
    qr_graph.control(QStringLiteral("diraraze"))
        ->setImage(picture)
        .setRect({qMax(0.0, (ContentWidth - w) / 2), TitleHeight, w, h});
    qr_graph.title().height(TitleHeight + h);
}
