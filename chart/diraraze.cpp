#include "diraraze.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

using diraraze::Canvas;
using diraraze::PainterCanvas;

namespace {

// Every coordinate the library computes stays within this range, so that sums of a few coordinates
// never overflow and a canvas never receives a value it cannot handle.
constexpr int64_t kCoordLimit = int64_t(1) << 24;

int clampCoord(int64_t v) {
    return int(std::clamp(v, -kCoordLimit, kCoordLimit));
}

int clampCoord(double v) {
    if (!(v >= double(-kCoordLimit))) // also a value that is not a number
        return int(-kCoordLimit);
    if (v > double(kCoordLimit))
        return int(kCoordLimit);
    return int(std::trunc(v));
}

constexpr int kPlotInset = 40;     // plot box inside the drawing box
constexpr int64_t kYLowering = 35; // the lowest point never sits on the x axis
constexpr int kLagrangePoints = 1000;

// The window's own canvas, used when the caller gives no canvas: each drawing call paints on the
// window through a painter of its own and gives it back before it returns, so that a widget can be
// drawn on from inside its paint event.
class WindowCanvas final : public Canvas {
public:
    explicit WindowCanvas(QPaintDevice* window) : window_(window) {}

    QPaintDevice* window() const { return window_; }
    void begin() {
        if (!open_)
            open_.emplace(window_);
    }
    void end() { open_.reset(); }

    void fillRect(int left, int top, int right, int bottom, uint32_t colour) override {
        with([&](Canvas& c) { c.fillRect(left, top, right, bottom, colour); });
    }
    void line(int x1, int y1, int x2, int y2, uint32_t colour) override {
        with([&](Canvas& c) { c.line(x1, y1, x2, y2, colour); });
    }
    void polygon(const GRAPHPOINT* points, int count, uint32_t colour) override {
        with([&](Canvas& c) { c.polygon(points, count, colour); });
    }
    void polyBezier(const GRAPHPOINT* points, int count, uint32_t colour) override {
        with([&](Canvas& c) { c.polyBezier(points, count, colour); });
    }
    void polyline(const GRAPHPOINT* points, int count, uint32_t colour) override {
        with([&](Canvas& c) { c.polyline(points, count, colour); });
    }
    void text(int x, int y, const QString& text, uint32_t colour) override {
        with([&](Canvas& c) { c.text(x, y, text, colour); });
    }
    QSize textExtent(const QString& text) override {
        QSize size;
        with([&](Canvas& c) { size = c.textExtent(text); });
        return size;
    }

private:
    template <class F> void with(F f) {
        if (open_) {
            f(*open_);
        } else {
            PainterCanvas once(window_);
            f(once);
        }
    }

    QPaintDevice* window_;
    std::optional<PainterCanvas> open_;
};

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct Series {
    uint32_t colour = 0;
    std::vector<GRAPHPOINT> data;   // the library's copy of the caller's points
    std::vector<GRAPHPOINT> screen; // the points in the plot box, from the last scaling
    uint32_t flags = 0;
    QString name;
};

// The state of the library in this process. Destination, colours, extents and plot size belong to
// the process like the rest: a window and a canvas mean nothing in another process, and the extents
// and plot size only make sense together with this process's series and boxes.
struct State {
    Canvas* canvas = nullptr;
    QPaintDevice* window = nullptr;
    std::unique_ptr<WindowCanvas> ownCanvas;
    uint32_t background = 0x000000;
    uint32_t axes = 0xFFFFFF;
    uint32_t grid = 0xC8C8C8;
    int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    int plotWidth = 0, plotHeight = 0;

    QString xTitle, yTitle;
    Box drawing, plot;
    std::vector<Series> series;
    std::array<GRAPHPOINT, kLagrangePoints> lagrange{};
};

State& state() {
    static State s;
    return s;
}

// The canvas for one drawing call; opens and closes the window's own painter around it.
class DrawScope {
public:
    DrawScope() : canvas_(state().canvas) {
        if (canvas_ && canvas_ == state().ownCanvas.get()) {
            own_ = state().ownCanvas.get();
            own_->begin();
        }
    }
    ~DrawScope() {
        if (own_)
            own_->end();
    }
    Canvas* canvas() const { return canvas_; }

private:
    Canvas* canvas_;
    WindowCanvas* own_ = nullptr;
};

// At most `maxChars` characters of a UTF-8 text of at most `maxBytes` bytes (stops at a zero byte).
QString keptText(const char* text, std::size_t maxBytes, std::size_t maxChars) {
    if (!text)
        return QString();
    const QString all = QString::fromUtf8(text, qsizetype(strnlen(text, maxBytes)));
    qsizetype end = 0;
    for (std::size_t chars = 0; end < all.size() && chars < maxChars; ++chars)
        end += (all.at(end).isHighSurrogate() && end + 1 < all.size()) ? 2 : 1;
    return all.left(end);
}

// Extents over every point of every series, then every screen point.
void rescale() {
    State& s = state();
    bool first = true;
    for (const Series& series : s.series) {
        for (const GRAPHPOINT& p : series.data) {
            if (first) {
                s.minX = s.maxX = p.x;
                s.minY = s.maxY = p.y;
                first = false;
                continue;
            }
            s.minX = std::min<int64_t>(s.minX, p.x);
            s.maxX = std::max<int64_t>(s.maxX, p.x);
            s.minY = std::min<int64_t>(s.minY, p.y);
            s.maxY = std::max<int64_t>(s.maxY, p.y);
        }
    }
    if (first)
        s.minX = s.maxX = s.minY = s.maxY = 0;
    s.minY -= kYLowering;

    // With every x the same the x range is empty: such points go to the plot's left edge.
    const double xRange = double(s.maxX - s.minX);
    const double yRange = double(s.maxY - s.minY);
    for (Series& series : s.series) {
        for (std::size_t i = 0; i < series.data.size(); ++i) {
            const GRAPHPOINT& p = series.data[i];
            const double dx = xRange > 0 ? double(s.plotWidth) * double(p.x - s.minX) / xRange : 0.0;
            const double dy = double(s.plotHeight) * double(p.y - s.minY) / yRange;
            series.screen[i].x = clampCoord(int64_t(s.plot.left) + int64_t(std::trunc(dx)));
            series.screen[i].y = clampCoord(int64_t(s.plot.bottom) - int64_t(std::trunc(dy)));
        }
    }
}

void drawLagrange(Canvas& canvas, const Series& series) {
    State& s = state();
    const std::vector<GRAPHPOINT>& pts = series.screen;
    if (pts.empty())
        return;
    // Two points on one screen x would divide by zero: the first point of each screen x is used.
    std::vector<GRAPHPOINT> nodes;
    nodes.reserve(pts.size());
    for (const GRAPHPOINT& p : pts) {
        bool seen = false;
        for (const GRAPHPOINT& n : nodes)
            seen = seen || n.x == p.x;
        if (!seen)
            nodes.push_back(p);
    }
    const double xFirst = pts.front().x;
    const double xLast = pts.back().x;
    for (int k = 0; k < kLagrangePoints; ++k) {
        const int X = int(std::trunc(xFirst + double(k) * (xLast - xFirst) / 1001.0));
        double Y = 0.0;
        for (std::size_t j = 0; j < nodes.size(); ++j) {
            double term = nodes[j].y;
            for (std::size_t m = 0; m < nodes.size(); ++m) {
                if (m != j)
                    term *= double(X - nodes[m].x) / double(nodes[j].x - nodes[m].x);
            }
            Y += term;
        }
        s.lagrange[std::size_t(k)] = GRAPHPOINT{X, clampCoord(Y)};
    }
    canvas.polyline(s.lagrange.data(), kLagrangePoints, series.colour);
}

void drawSeries(Canvas& canvas, uint32_t index) {
    State& s = state();
    const Series& series = s.series[index];
    const Box& plot = s.plot;
    const int count = int(series.screen.size());

    const QSize nameSize = canvas.textExtent(series.name);
    canvas.text(plot.right - nameSize.width() + 36,
                clampCoord(plot.top + int64_t(index) * nameSize.height() - 40), series.name, series.colour);

    if (series.flags & GRAPH_CROSSES) {
        for (int i = 0; i < count; ++i) {
            const GRAPHPOINT& p = series.screen[std::size_t(i)];
            canvas.line(p.x - 4, p.y, p.x + 5, p.y, series.colour);
            canvas.line(p.x, p.y - 4, p.x, p.y + 5, series.colour);
            const QString label = QString::number(series.data[std::size_t(i)].y);
            const int width = canvas.textExtent(label).width();
            canvas.text(p.x - width / 2, (i % 2) ? p.y + 7 : p.y - 18, label, series.colour);
        }
    }
    if ((series.flags & GRAPH_BEZIER) && count > 0) {
        // A poly-Bezier takes 3n + 1 points: the last point is repeated up to the next such count.
        std::vector<GRAPHPOINT> padded(series.screen);
        while (padded.size() % 3 != 1)
            padded.push_back(series.screen.back());
        canvas.polyBezier(padded.data(), int(padded.size()), series.colour);
    }
    if ((series.flags & GRAPH_POLYLINE) && count > 0)
        canvas.polyline(series.screen.data(), count, series.colour);
    if (series.flags & GRAPH_LAGRANGE)
        drawLagrange(canvas, series);
}

// Texts and lists need a little memory; when even that fails, the call stops where it is.
template <class F> void guarded(F f) {
    try {
        f();
    } catch (...) {
    }
}

void drawBase(Canvas* c) {
    const State& s = state();
    const Box& d = s.drawing;
    const Box& p = s.plot;
    c->fillRect(d.left, d.top, d.right, d.bottom, s.background);

    c->line(p.left, p.bottom, p.right + 10, p.bottom, s.axes);
    c->line(p.left, p.bottom, p.left, p.top - 10, s.axes);
    const int xTip = p.right + 18, yTip = p.top - 18;
    const GRAPHPOINT right[3] = {{xTip, p.bottom}, {xTip - 8, p.bottom - 3}, {xTip - 8, p.bottom + 3}};
    const GRAPHPOINT up[3] = {{p.left, yTip}, {p.left - 3, yTip + 8}, {p.left + 3, yTip + 8}};
    c->polygon(right, 3, s.axes);
    c->polygon(up, 3, s.axes);

    c->text(p.right + 23, p.bottom - 5, QStringLiteral("[x]"), s.axes);
    c->text(p.left - 5, p.top - 33, QStringLiteral("[y]"), s.axes);
    const QString caption = QStringLiteral("[x] = ") + s.xTitle + QStringLiteral(", [y] = ") + s.yTitle;
    const QSize size = c->textExtent(caption);
    c->text(p.left + (p.right - p.left - size.width()) / 2, p.top + size.height() - 40, caption, s.axes);
}

void drawRealGrid(Canvas* c) {
    const State& s = state();
    const Box& p = s.plot;
    std::vector<int> labelled; // screen y of the y labels drawn in this call
    for (const Series& series : s.series) {
        for (std::size_t i = 0; i < series.data.size(); ++i) {
            const GRAPHPOINT& pt = series.screen[i];
            c->text(pt.x, p.bottom + 10, QString::number(series.data[i].x), series.colour);
            bool crowded = false;
            for (int ly : labelled)
                crowded = crowded || (pt.y - 10 < ly && ly < pt.y + 15);
            if (!crowded) {
                c->text(p.left - 28, pt.y - 5, QString::number(series.data[i].y), series.colour);
                labelled.push_back(pt.y);
            }
            if (pt.x != p.left)
                c->line(pt.x, p.bottom - 1, pt.x, p.top, s.grid);
            if (pt.y != p.bottom)
                c->line(p.left + 1, pt.y, p.right, pt.y, s.grid);
        }
    }
}

} // namespace

extern "C" {

DIRARAZE_API Canvas* SetDestination(QPaintDevice* window, Canvas* canvas) {
    State& s = state();
    s.window = window;
    if (canvas) {
        s.ownCanvas.reset();
        s.canvas = canvas;
    } else if (window) {
        if (!s.ownCanvas || s.ownCanvas->window() != window)
            guarded([&] { s.ownCanvas = std::make_unique<WindowCanvas>(window); });
        s.canvas = s.ownCanvas && s.ownCanvas->window() == window ? s.ownCanvas.get() : nullptr;
    } else {
        s.ownCanvas.reset();
        s.canvas = nullptr;
    }
    return s.canvas;
}

DIRARAZE_API void SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    State& s = state();
    if (!s.window)
        return;
    const int64_t w = s.window->width();
    const int64_t h = s.window->height();
    s.drawing = Box{clampCoord(int64_t(left)), clampCoord(int64_t(top)), clampCoord(w - right),
                    clampCoord(h - bottom)};
    s.plot = Box{s.drawing.left + kPlotInset, s.drawing.top + kPlotInset, s.drawing.right - kPlotInset,
                 s.drawing.bottom - kPlotInset};
    s.plotWidth = s.plot.right - s.plot.left;
    s.plotHeight = s.plot.bottom - s.plot.top;
}

DIRARAZE_API void SetColors(uint32_t background, uint32_t axes, uint32_t grid) {
    State& s = state();
    s.background = background;
    s.axes = axes;
    s.grid = grid;
}

DIRARAZE_API void SetAxlesTitle(const char* xTitle, const char* yTitle) {
    State& s = state();
    const std::size_t unbounded = std::numeric_limits<std::size_t>::max();
    guarded([&] {
        s.xTitle = keptText(xTitle, unbounded, GRAPH_TITLE_KEPT);
        s.yTitle = keptText(yTitle, unbounded, GRAPH_TITLE_KEPT);
    });
}

DIRARAZE_API int32_t AddGraph(GRAPH graph) {
    try {
        // The Bezier curve pads a series by two points; every count must stay an int.
        if ((graph.count > 0 && !graph.points) || graph.count > uint32_t(std::numeric_limits<int>::max() - 2))
            return -1;
        State& s = state();
        Series series;
        series.colour = graph.colour;
        series.flags = graph.flags;
        series.name = keptText(graph.name, GRAPH_NAME_SIZE, GRAPH_NAME_KEPT);
        series.data.assign(graph.points, graph.points + graph.count);
        series.screen.resize(graph.count);
        s.series.push_back(std::move(series));
        rescale();
        return int32_t(s.series.size() - 1);
    } catch (...) { // no memory for the copy
        return -1;
    }
}

DIRARAZE_API void DrawBase(void) {
    DrawScope scope;
    if (Canvas* c = scope.canvas())
        guarded([c] { drawBase(c); });
}

DIRARAZE_API void DrawRealGrid(void) {
    DrawScope scope;
    if (Canvas* c = scope.canvas())
        guarded([c] { drawRealGrid(c); });
}

DIRARAZE_API void DrawGraph(uint32_t index) {
    if (index >= state().series.size())
        return;
    DrawScope scope;
    if (Canvas* c = scope.canvas())
        guarded([c, index] { drawSeries(*c, index); });
}

DIRARAZE_API void RemoveAllGraph(void) {
    std::vector<Series>().swap(state().series);
}
}
