#pragma once

// The bar chart of the daily statistics: two series of bars (the own club and a compared club) over
// the keys of either series, painted with QPainter. Every key of either series is a slot, in the order
// of the keys; in a slot the own club's bar stands on the left and the compared club's beside it, the
// slot's label under them and, with marks on, each bar's value above it (below a negative bar). The
// slots are shown a page at a time (points per page; 0 puts every slot on one page) and the page
// buttons sb_left and sb_right, inside the chart, turn the pages while there is a page that way.
//
// The chart is laid out once for any surface: the screen paints the layout in pixels, the print lays
// the same picture out in millimetres as boxes, lines and texts of a report (so the print keeps its
// texts as text).

#include "dailymeasures.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>
#include <functional>

class QPainter;
class QPushButton;
namespace rpt {
class Report;
}

class KvBarChart : public QWidget {
    Q_OBJECT
public:
    explicit KvBarChart(QWidget* parent = nullptr);

    QPushButton *sb_left = nullptr, *sb_right = nullptr;

    // The colours of the own club's bars (series 0), the compared club's (series 1) and the marks'
    // background.
    static QColor SeriesColor(int series);
    static QColor MarkColor();

    // The bars of a series (0 own, 1 compared); cleared, the series shows nothing.
    void SetSeries(int series, const QList<MeasureRow>& rows);
    void ClearSeries(int series);
    const QList<MeasureRow>& Series(int series) const { return m_series[series == 0 ? 0 : 1]; }
    bool Marks() const { return m_marks; }
    void SetMarks(bool on);

    // Slots per page, 0 for all on one page; a chart past its new last page moves to that page.
    int PointsPerPage() const { return m_perPage; }
    void SetPointsPerPage(int count);
    int Page() const { return m_page; } // 0-based
    int PageCount() const;
    void FirstPage();
    // The previous and next page; nothing at either end.
    void PriorPage();
    void NextPage();

    // Every key of either series in ascending order, and those of the current page.
    QList<qint64> Keys() const;
    QList<qint64> PageKeys() const;
    // Where the slot of the current page's n-th key stands, in the widget's coordinates.
    QRectF SlotRect(int indexOnPage) const;

    // The current page as a report: one A4 landscape page titled with the chart's name.
    void BuildReport(rpt::Report& report) const;
    // Prints the current page on the system's default printer as one job; false with the reason.
    bool Print(QString* error) const;

signals:
    void PageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // One element of the picture.
    struct Shape {
        enum Kind { Bar, Line, Text, Mark } kind;
        QRectF rect; // a line runs from its top-left to its bottom-right corner
        QColor color;
        QString text;
        Qt::Alignment align = Qt::AlignCenter;
    };
    // The picture of the current page inside the area, with texts of the given width and line height;
    // plotArea gets the rectangle the slots share.
    QList<Shape> layout(const QRectF& area, const std::function<double(const QString&)>& textWidth,
                        double lineHeight, QRectF* plotArea = nullptr) const;
    void pageMoved();

    QList<MeasureRow> m_series[2];
    bool m_marks = true;
    int m_perPage = 15;
    int m_page = 0;
};
