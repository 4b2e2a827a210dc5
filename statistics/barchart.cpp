/*
 * Turns one or two lists of keyed values into a paged bar chart and draws it on the widget or into
 * a report. Setters store rows, page size or page and go through pageMoved, which clamps the page,
 * updates the buttons, repaints and signals; SetMarks only repaints. Drawing starts from PageKeys,
 * and layout turns those keys into a list of shapes that paintEvent and BuildReport each walk in
 * order, so later shapes cover earlier ones. No layout is cached: paintEvent, SlotRect and
 * BuildReport each compute it from the current rows, with the text metrics of their own surface.
 */
#include "barchart.h"

#include "controls.h"
#include "hulocale.h"
#include "report.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <cmath>
#include <map>

namespace {

// The page buttons' size and their gap to the chart's top right corner, in pixels.
constexpr int ButtonSize = 22;
constexpr int ButtonGap = 3;

// A value as the marks and the value axis show it: whole numbers without decimals, others with two.
QString ValueText(Money value) {
    return HuNumber(value, value.rounded(0) == value ? 0 : 2);
}

// A round step for about <parts> divisions of the range: 1, 2 or 5 times a power of ten, at least 1.
double NiceStep(double range, int parts) {
    // A range of 120 in 5 parts gives raw 24 and power 10; 24 is above 10 and 20 but not above 50,
    // so the step is 50.
    const double raw = range / parts;
    // Besides keeping steps whole, this keeps zero and negative values away from the logarithm
    // below.
    if (raw <= 1)
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 5.0})
        if (raw <= f * power)
            return f * power;
    // Reached when raw lies between 5 and 10 times the power: a range of 41 in 5 parts gives raw
    // 8.2 and a step of 10.
    return 10 * power;
}

// The values of the slots of a page: by key, the value of each series when it has the key.
struct PageValues {
    QList<qint64> keys;
    std::map<qint64, QString> labels;
    // Index 0 is the own club, 1 the compared one. A key missing from a map means no bar, which
    // differs from a value of zero.
    std::map<qint64, Money> values[2];
    double low = 0, high = 0; // the value range the axis shows (0 always inside)
};

} // namespace

KvBarChart::KvBarChart(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    // The page buttons sit in the chart's top right corner; they carry arrows, no text.
    sb_left = SpeedButton(this, "sb_left", QString(), QRect(0, ButtonGap, ButtonSize, ButtonSize));
    sb_left->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    sb_right = SpeedButton(this, "sb_right", QString(), QRect(0, ButtonGap, ButtonSize, ButtonSize));
    sb_right->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    connect(sb_left, &QPushButton::clicked, this, [this] {
        if (sb_left->isEnabled())
            PriorPage();
    });
    connect(sb_right, &QPushButton::clicked, this, [this] {
        if (sb_right->isEnabled())
            NextPage();
    });
    // Must come after both buttons exist, since it enables or disables them.
    pageMoved();
}

QColor KvBarChart::SeriesColor(int series) {
    return series == 0 ? QColor(255, 0, 0) : QColor(0, 128, 0);
}

QColor KvBarChart::MarkColor() {
    return QColor(255, 255, 180);
}

void KvBarChart::SetSeries(int series, const QList<MeasureRow>& rows) {
    // Any index other than 0 lands in the second series. The page number is kept as long as the
    // new rows still reach it.
    m_series[series == 0 ? 0 : 1] = rows;
    pageMoved();
}

void KvBarChart::ClearSeries(int series) {
    SetSeries(series, {});
}

void KvBarChart::SetMarks(bool on) {
    m_marks = on;
    update();
}

int KvBarChart::PageCount() const {
    const int keys = int(Keys().size());
    if (m_perPage <= 0 || keys == 0)
        return 1;
    // Rounds up: 31 keys at 15 a page give 45 / 15 = 3 pages. An empty chart counts as one page,
    // so the last page index is never negative.
    return (keys + m_perPage - 1) / m_perPage;
}

void KvBarChart::SetPointsPerPage(int count) {
    m_perPage = qMax(0, count);
    pageMoved();
}

void KvBarChart::FirstPage() {
    m_page = 0;
    pageMoved();
}

void KvBarChart::PriorPage() {
    if (m_page > 0) {
        --m_page;
        pageMoved();
    }
}

void KvBarChart::NextPage() {
    if (m_page + 1 < PageCount()) {
        ++m_page;
        pageMoved();
    }
}

void KvBarChart::pageMoved() {
    // The setters rely on this clamp, because fewer rows or a larger page size can leave m_page
    // past the end. The signal below goes out even when the page number stays the same.
    m_page = qBound(0, m_page, PageCount() - 1);
    sb_left->setEnabled(m_page > 0);
    sb_right->setEnabled(m_page + 1 < PageCount());
    update();
    emit PageChanged();
}

QList<qint64> KvBarChart::Keys() const {
    // The map both sorts the keys and merges those that occur in both series or twice in one.
    std::map<qint64, bool> keys;
    for (const auto& series : m_series)
        for (const MeasureRow& r : series)
            keys[r.key] = true;
    QList<qint64> out;
    for (const auto& k : keys)
        out << k.first;
    return out;
}

QList<qint64> KvBarChart::PageKeys() const {
    const QList<qint64> all = Keys();
    if (m_perPage <= 0)
        return all;
    // The last page may be shorter: with 31 keys at 15 a page, page 2 starts at index 30 and holds
    // one key.
    return all.mid(m_page * m_perPage, m_perPage);
}

void KvBarChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Both buttons hang from the right edge: at a width of 400 the right one starts at 375 and the
    // left one at 350.
    sb_right->move(width() - ButtonGap - ButtonSize, ButtonGap);
    sb_left->move(width() - 2 * (ButtonGap + ButtonSize), ButtonGap);
}

QList<KvBarChart::Shape> KvBarChart::layout(const QRectF& area,
                                            const std::function<double(const QString&)>& textWidth,
                                            double lineHeight, QRectF* plotArea) const {
    PageValues page;
    page.keys = PageKeys();
    for (int s = 1; s >= 0; --s) // the own club's label wins
        for (const MeasureRow& r : m_series[s])
            if (page.keys.contains(r.key)) {
                page.labels[r.key] = r.label;
                page.values[s][r.key] = r.value;
                // Both limits start at 0, so the zero line stays on the axis even when all values
                // have the same sign.
                page.high = qMax(page.high, r.value.toDouble());
                page.low = qMin(page.low, r.value.toDouble());
            }
    // A little room above the highest bar (and below the lowest) for its mark.
    if (page.high == page.low)
        page.high = 1;
    // With values from -4 to 37 the range 41 gives step 10, and the axis runs from -10 to 40. As
    // high and low differ by now, top is above bottom and yOf cannot divide by zero.
    const double step = NiceStep(page.high - page.low, 5);
    const double top = std::ceil(page.high / step) * step, bottom = std::floor(page.low / step) * step;

    QList<Shape> shapes;
    // The value axis' labels decide the left margin.
    double axisWidth = 0;
    QList<std::pair<double, QString>> ticks;
    // The half step of slack admits the top tick despite any rounding in the sums, yet keeps out
    // the one after it.
    for (double v = bottom; v <= top + step / 2; v += step) {
        const QString t = ValueText(Money::fromDouble(v));
        ticks << std::make_pair(v, t);
        axisWidth = qMax(axisWidth, textWidth(t));
    }
    const double gap = lineHeight / 2;
    // Two line heights stay free above the plot for the mark of a bar that reaches the top, and
    // one and a half below it for the slot labels.
    const QRectF plot(area.left() + axisWidth + 2 * gap, area.top() + 2 * lineHeight,
                      area.width() - axisWidth - 3 * gap, area.height() - 3.5 * lineHeight);
    if (plotArea)
        *plotArea = plot;
    auto yOf = [&](double v) { return plot.bottom() - (v - bottom) / (top - bottom) * plot.height(); };
    for (const auto& [v, t] : ticks) {
        const double y = yOf(v);
        // Grid lines go into the list before the bars, so the bars are drawn over them.
        shapes << Shape{Shape::Line, QRectF(QPointF(plot.left(), y), QPointF(plot.right(), y)),
                        v == 0 ? QColor(Qt::black) : QColor(215, 215, 215), QString()};
        shapes << Shape{Shape::Text, QRectF(area.left(), y - lineHeight / 2, axisWidth + gap, lineHeight),
                        Qt::black, t, Qt::AlignRight | Qt::AlignVCenter};
    }
    shapes << Shape{Shape::Line, QRectF(plot.topLeft(), plot.bottomLeft()), Qt::black, QString()};

    const int n = int(page.keys.size());
    // An empty chart keeps its axes; returning here also avoids dividing the width by zero slots.
    if (n == 0)
        return shapes;
    const double slot = plot.width() / n;
    // Looks at the whole second series, not just this page, so bars keep their place and relative
    // width from page to page.
    const bool compared = !m_series[1].isEmpty();
    const int bars = compared ? 2 : 1;
    // The bars share 70% of the slot, with 15% free on each side: a slot of 40 holds two bars of
    // 14, from 6 to 34.
    const double barWidth = slot * 0.7 / bars;
    // Labels that would run into each other: every step-th one is written.
    double widest = 0;
    for (const auto& l : page.labels)
        widest = qMax(widest, textWidth(l.second));
    // With a widest label of 50, a gap of 8 and slots of 20, ceil(58 / 20) = 3, so slots 0, 3, 6
    // and so on get a label.
    const int labelStep = qMax(1, int(std::ceil((widest + gap) / slot)));
    const double zero = yOf(0);
    for (int i = 0; i < n; ++i) {
        const qint64 key = page.keys[i];
        const double left = plot.left() + i * slot;
        for (int s = 0; s < bars; ++s) {
            const auto it = page.values[s].find(key);
            // The place of the missing bar stays empty; the other series' bar does not move into
            // it.
            if (it == page.values[s].end())
                continue;
            const double x = left + slot * 0.15 + s * barWidth;
            const double y = yOf(it->second.toDouble());
            // Bars grow from the zero line either way; ordering the two y values keeps the height
            // from going negative for values below zero.
            const QRectF bar = QRectF(QPointF(x, qMin(y, zero)), QPointF(x + barWidth, qMax(y, zero)));
            shapes << Shape{Shape::Bar, bar, SeriesColor(s), QString()};
            if (m_marks) {
                const QString t = ValueText(it->second);
                const double w = textWidth(t) + gap;
                const double markTop =
                    it->second.isNegative() ? bar.bottom() + 2 : bar.top() - lineHeight - 2;
                shapes << Shape{Shape::Mark, QRectF(bar.center().x() - w / 2, markTop, w, lineHeight),
                                MarkColor(), t};
            }
        }
        if (i % labelStep == 0) {
            // The box spans labelStep slots centred on its own slot, so neighbouring label boxes
            // touch but do not overlap.
            const double w = slot * labelStep;
            shapes << Shape{Shape::Text, QRectF(left + slot / 2 - w / 2, plot.bottom() + gap, w, lineHeight),
                            Qt::black, page.labels[key], Qt::AlignHCenter | Qt::AlignTop};
        }
    }
    return shapes;
}

QRectF KvBarChart::SlotRect(int indexOnPage) const {
    const QList<qint64> keys = PageKeys();
    if (indexOnPage < 0 || indexOnPage >= keys.size())
        return QRectF();
    const QFontMetricsF fm(font());
    QRectF plot;
    // Measures with the same area and font as paintEvent, so the slot matches what is on screen.
    // The index check above has already ruled out an empty page, which would make the division
    // below fail.
    layout(
        QRectF(rect()), [&](const QString& t) { return fm.horizontalAdvance(t); }, fm.height(), &plot);
    const double slot = plot.width() / keys.size();
    return QRectF(plot.left() + indexOnPage * slot, plot.top(), slot, plot.height());
}

void KvBarChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFontMetricsF fm(font());
    for (const Shape& s : layout(
             QRectF(rect()), [&](const QString& t) { return fm.horizontalAdvance(t); }, fm.height())) {
        switch (s.kind) {
        case Shape::Bar:
            p.fillRect(s.rect, s.color);
            break;
        case Shape::Line:
            p.setPen(s.color);
            // The rectangle serves only as a pair of end points here, so one without height or
            // width still draws a line.
            p.drawLine(s.rect.topLeft(), s.rect.bottomRight());
            break;
        case Shape::Mark:
            p.fillRect(s.rect, s.color);
            p.setPen(Qt::black);
            p.drawRect(s.rect);
            p.drawText(s.rect, Qt::AlignCenter, s.text);
            break;
        case Shape::Text:
            p.setPen(s.color);
            p.drawText(s.rect, int(s.align) | Qt::TextDontClip, s.text);
            break;
        }
    }
}

void KvBarChart::BuildReport(rpt::Report& report) const {
    report.setTitle(objectName());
    report.setPage(rpt::PageSetup::a4(10).setLandscape());
    const QSizeF page = report.page().pageSize();
    const double width = page.width() - report.page().left - report.page().right;
    const double height = page.height() - report.page().top - report.page().bottom;
    const QFont font = rpt::font(9);
    // The title band takes the full height between the margins, so layout coordinates starting at
    // 0, 0 serve unchanged as positions in the band.
    rpt::Band& band = report.title().height(height);
    // Texts must be measured in the font they are later printed in, or the margins, marks and
    // label spacing would not fit them.
    const QList<Shape> shapes = layout(
        QRectF(0, 0, width, height), [&](const QString& t) { return rpt::textWidth(t, font); },
        rpt::lineHeight(font));
    for (const Shape& s : shapes) {
        switch (s.kind) {
        case Shape::Bar:
            band.box(s.rect).background(s.color).pen(0.1, s.color);
            break;
        case Shape::Line:
            // Layout makes only horizontal and vertical lines. Both ends of a horizontal one share
            // the same y value, so its height is exactly zero.
            if (s.rect.height() == 0)
                band.hline(s.rect.top(), s.rect.left(), s.rect.width()).pen(0.2, s.color);
            else
                band.vline(s.rect.left(), s.rect.top(), s.rect.height()).pen(0.2, s.color);
            break;
        case Shape::Mark:
            // The box is added before its text, and without a pen colour, unlike the bars, whose
            // outline takes the fill colour.
            band.box(s.rect).background(s.color).pen(0.1);
            band.text(s.text, s.rect).font(font).align(Qt::AlignCenter);
            break;
        case Shape::Text:
            band.text(s.text, s.rect).font(font).align(s.align).color(s.color);
            break;
        }
    }
}

bool KvBarChart::Print(QString* error) const {
    rpt::Report report(objectName());
    BuildReport(report);
    // The result and the error text come straight from the report's print call.
    return report.print(rpt::defaultPrinterName(), 1, error);
}
