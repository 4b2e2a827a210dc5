// diraraze: the chart library. Draws line charts of integer series (crosses with value labels, Bezier
// curves, polylines and Lagrange interpolation curves) with axes, grid and legend onto a canvas.
//
// Call order: SetDestination, SetMargins, SetColors, AddGraph for each series, SetAxlesTitle, DrawBase,
// DrawRealGrid, DrawGraph for each index AddGraph returned, RemoveAllGraph.
//
// The destination is a window (any Qt paint device: a widget, an image, a pixmap), whose size gives
// the boxes, and a canvas that receives the drawing calls. A program usually draws into an image:
//
//     QImage image(size, QImage::Format_RGB32);
//     {
//         diraraze::PainterCanvas canvas(&image);
//         SetDestination(&image, &canvas);
//         ...
//     }   // the canvas ends painting here; the image holds the chart
//
// Texts (series names, axis titles) are UTF-8. Colours are 0x00BBGGRR values; the top byte is ignored.
// Every function is meant for one thread at a time.
#ifndef DIRARAZE_H
#define DIRARAZE_H

#ifndef __cplusplus
#error "diraraze.h is a C++ header"
#endif

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QSize>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#define DIRARAZE_API __attribute__((visibility("default")))

// One data point of a series.
struct GRAPHPOINT {
    int32_t x;
    int32_t y;
};

// Series flags: how DrawGraph draws a series (any combination; other bits are ignored).
enum : uint32_t {
    GRAPH_CROSSES = 0x02,  // a cross at every point with its y value as label
    GRAPH_BEZIER = 0x04,   // a Bezier curve through the points
    GRAPH_POLYLINE = 0x08, // straight lines from point to point
    GRAPH_LAGRANGE = 0x10, // the Lagrange interpolation polynomial through the points
};

enum : std::size_t { GRAPH_NAME_SIZE = 52, GRAPH_NAME_KEPT = 49, GRAPH_TITLE_KEPT = 50 };

// A series as the caller hands it to AddGraph (by value). The library copies the points during
// AddGraph; the caller's buffer may be freed as soon as AddGraph returns.
struct GRAPH {
    uint32_t colour;            // pen, labels and legend, 0x00BBGGRR
    uint32_t padding;           // keeps points on its natural boundary; not read
    GRAPHPOINT* points;         // count points, in the caller's memory
    uint32_t count;             // number of points
    uint32_t flags;             // GRAPH_CROSSES | GRAPH_BEZIER | GRAPH_POLYLINE | GRAPH_LAGRANGE
    uint32_t reserved;          // not read by the library
    char name[GRAPH_NAME_SIZE]; // zero-terminated; the first 49 characters are kept
};

static_assert(sizeof(GRAPHPOINT) == 8);
static_assert(offsetof(GRAPH, colour) == 0 && offsetof(GRAPH, count) == 8 + sizeof(void*) &&
              offsetof(GRAPH, name) == 20 + sizeof(void*));
static_assert(sizeof(void*) != 8 || sizeof(GRAPH) == 80, "GRAPH is 80 bytes on a 64-bit machine");

namespace diraraze {

// Where the library draws. Coordinates are pixels with (0, 0) at the top-left corner.
class Canvas {
public:
    virtual ~Canvas() = default;
    // Fills every pixel with left <= x < right and top <= y < bottom.
    virtual void fillRect(int left, int top, int right, int bottom, uint32_t colour) = 0;
    // A solid one-pixel line from (x1, y1) towards (x2, y2); the end point itself is not painted.
    virtual void line(int x1, int y1, int x2, int y2, uint32_t colour) = 0;
    // A polygon filled with the colour (winding rule), outlined in the same colour.
    virtual void polygon(const GRAPHPOINT* points, int count, uint32_t colour) = 0;
    // Cubic Bezier segments in a one-pixel pen: count is 3n + 1 (start, then two control points and
    // an end point per segment).
    virtual void polyBezier(const GRAPHPOINT* points, int count, uint32_t colour) = 0;
    // Straight one-pixel lines through the points in order.
    virtual void polyline(const GRAPHPOINT* points, int count, uint32_t colour) = 0;
    // A text with its top-left corner at (x, y), on a transparent background.
    virtual void text(int x, int y, const QString& text, uint32_t colour) = 0;
    // Width and height of a text in the canvas font.
    virtual QSize textExtent(const QString& text) = 0;
};

// 0x00BBGGRR to a colour.
inline QColor winColour(uint32_t value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// The font of every chart text: a fixed sans-serif face in a fixed pixel size, not smoothed, so that a
// chart looks the same on every machine and at every resolution and texts keep their exact colour.
inline QFont stockFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// A canvas over any Qt paint device, without smoothing, in the stock font. Painting begins when the canvas is
// made and ends when it is destroyed; a device that cannot be painted (a widget outside its paint
// event) leaves every call without effect.
class PainterCanvas : public Canvas {
public:
    explicit PainterCanvas(QPaintDevice* device) {
        if (device && painter_.begin(device)) {
            painter_.setRenderHint(QPainter::Antialiasing, false);
            painter_.setRenderHint(QPainter::TextAntialiasing, false);
            painter_.setFont(stockFont());
            painter_.setBackgroundMode(Qt::TransparentMode);
            painter_.setBrush(Qt::NoBrush);
        }
    }
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    bool isActive() const { return painter_.isActive(); }

    void fillRect(int left, int top, int right, int bottom, uint32_t colour) override {
        if (!painter_.isActive() || right <= left || bottom <= top)
            return;
        painter_.fillRect(QRect(left, top, right - left, bottom - top), winColour(colour));
    }

    void line(int x1, int y1, int x2, int y2, uint32_t colour) override {
        const int dx = x2 - x1, dy = y2 - y1;
        const int steps = std::max(std::abs(dx), std::abs(dy));
        if (!painter_.isActive() || steps == 0)
            return;
        // The last pixel painted is the one before the end point along the line.
        const QPoint last(x1 + roundDiv(int64_t(dx) * (steps - 1), steps),
                          y1 + roundDiv(int64_t(dy) * (steps - 1), steps));
        setPen(colour);
        painter_.drawLine(QPoint(x1, y1), last);
    }

    void polygon(const GRAPHPOINT* points, int count, uint32_t colour) override {
        if (!painter_.isActive() || count < 2)
            return;
        setPen(colour);
        painter_.setBrush(winColour(colour));
        painter_.drawPolygon(toPolygon(points, count), Qt::WindingFill);
        painter_.setBrush(Qt::NoBrush);
    }

    void polyBezier(const GRAPHPOINT* points, int count, uint32_t colour) override {
        if (!painter_.isActive() || count < 4)
            return;
        QPainterPath path(QPointF(points[0].x, points[0].y));
        for (int i = 1; i + 2 < count; i += 3)
            path.cubicTo(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x,
                         points[i + 2].y);
        setPen(colour);
        painter_.strokePath(path, painter_.pen());
    }

    void polyline(const GRAPHPOINT* points, int count, uint32_t colour) override {
        if (!painter_.isActive() || count < 2)
            return;
        setPen(colour);
        painter_.drawPolyline(toPolygon(points, count));
    }

    void text(int x, int y, const QString& text, uint32_t colour) override {
        if (!painter_.isActive() || text.isEmpty())
            return;
        painter_.setPen(winColour(colour));
        painter_.drawText(QPoint(x, y + painter_.fontMetrics().ascent()), text);
    }

    QSize textExtent(const QString& text) override {
        const QFontMetrics metrics = painter_.isActive() ? painter_.fontMetrics() : QFontMetrics(stockFont());
        return QSize(metrics.horizontalAdvance(text), metrics.height());
    }

private:
    static int roundDiv(int64_t a, int64_t b) { return int(a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b)); }

    static QPolygon toPolygon(const GRAPHPOINT* points, int count) {
        QPolygon polygon(count);
        for (int i = 0; i < count; ++i)
            polygon.setPoint(i, points[i].x, points[i].y);
        return polygon;
    }

    void setPen(uint32_t colour) {
        QPen pen(winColour(colour), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        pen.setCosmetic(true);
        painter_.setPen(pen);
    }

    QPainter painter_;
};

} // namespace diraraze

extern "C" {

// Remembers the window (its size gives the boxes) and the canvas to draw on; with no canvas, draws on
// the window itself (for a widget: only from inside its paint event). Returns the canvas in use.
DIRARAZE_API diraraze::Canvas* SetDestination(QPaintDevice* window, diraraze::Canvas* canvas);
// Drawing box = the window less the margins; plot box = the drawing box less 40 pixels on every side.
DIRARAZE_API void SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom);
// Background, axes and grid colours, 0x00BBGGRR.
DIRARAZE_API void SetColors(uint32_t background, uint32_t axes, uint32_t grid);
// Axis titles for the caption, each cut at 50 characters; a null text counts as empty.
DIRARAZE_API void SetAxlesTitle(const char* xTitle, const char* yTitle);
// Copies a series and rescales every series held into the plot box. Returns the series' index, or -1
// when the series was not added (points missing, too many points, no memory).
DIRARAZE_API int32_t AddGraph(GRAPH graph);
// Background, axes with arrow heads, axis marks and the caption.
DIRARAZE_API void DrawBase(void);
// Value labels and grid lines at the points of every series.
DIRARAZE_API void DrawRealGrid(void);
// The legend line and the curves of one series; an index not below the number of series draws nothing.
DIRARAZE_API void DrawGraph(uint32_t index);
// Forgets every series.
DIRARAZE_API void RemoveAllGraph(void);
}

#endif
