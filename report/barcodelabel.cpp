#include "barcodelabel.h"

#include <QPainter>
#include <cmath>

BarcodeLabel::BarcodeLabel(QWidget* parent, rpt::Symbology symbology)
    : QLabel(parent), m_symbology(symbology) {}

void BarcodeLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect area = contentsRect();
    const double modules = rpt::BarcodeModules(m_symbology, text());
    if (modules <= 0)
        return; // nothing to encode: an empty label, as a font shows "**"
    // Whole pixels per module where the label is wide enough, so the bars stay sharp on the screen.
    const double scale =
        area.width() >= modules ? std::floor(area.width() / modules) : area.width() / modules;
    const QRectF bars(area.left(), area.top(), modules * scale, area.height());
    rpt::PaintBarcode(p, bars, m_symbology, text(), palette().color(foregroundRole()));
}
