// The chart library: boxes, scaling, base, grid, series drawing, bad arguments, its exports, and
// drawing onto real images and widgets. Expected positions come from the chart geometry: a plot box
// 40 pixels inside the drawing box, min y lowered by 35, sx = pl + trunc(pw (x - minx) / (maxx - minx)),
// sy = pb - trunc(ph (y - miny) / (maxy - miny)).
#include "diraraze.h"
#include "recordingcanvas.h"

#include <QFile>
#include <QImage>
#include <QLibrary>
#include <QPaintEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <set>

using namespace charttest;

namespace {

constexpr uint32_t kBg = 0x102030;
constexpr uint32_t kAxes = 0xF0E0D0;
constexpr uint32_t kGrid = 0x405060;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;

// The plot box of a 300 x 300 window with no margins.
constexpr int PL = 40, PT = 40, PR = 260, PB = 260;

GRAPH makeGraph(std::vector<GRAPHPOINT>& points, uint32_t flags, uint32_t colour, const char* name) {
    GRAPH g;
    std::memset(&g, 0, sizeof g);
    g.colour = colour;
    g.points = points.data();
    g.count = uint32_t(points.size());
    g.flags = flags;
    g.reserved = 1;
    std::strncpy(g.name, name, sizeof g.name - 1);
    return g;
}

// Adds a series from a buffer that is overwritten right after the call: the library keeps its own copy.
int add(std::vector<GRAPHPOINT> points, uint32_t flags = GRAPH_POLYLINE, uint32_t colour = kRed,
        const char* name = "S") {
    const int index = AddGraph(makeGraph(points, flags, colour, name));
    for (GRAPHPOINT& p : points)
        p = GRAPHPOINT{-999999, 999999};
    return index;
}

std::vector<QPoint> qpoints(std::initializer_list<QPoint> l) {
    return std::vector<QPoint>(l);
}

class Chart : public ::testing::Test {
protected:
    QImage window{300, 300, QImage::Format_RGB32};
    RecordingCanvas rec;

    void SetUp() override {
        RemoveAllGraph();
        ASSERT_EQ(SetDestination(&window, &rec), &rec);
        SetMargins(0, 0, 0, 0);
        SetColors(kBg, kAxes, kGrid);
        SetAxlesTitle("", "");
    }
    void TearDown() override {
        RemoveAllGraph();
        SetDestination(nullptr, nullptr);
    }

    // The screen points of a series added with GRAPH_POLYLINE, as DrawGraph draws them.
    std::vector<QPoint> screen(uint32_t index) {
        rec.calls.clear();
        DrawGraph(index);
        const auto lines = rec.of(Call::Polyline);
        return lines.empty() ? std::vector<QPoint>() : lines.front().points;
    }
};

// --- boxes and the base ------------------------------------------------------------------------------

struct BoxCase {
    int w, h, left, top, right, bottom;
    int pl, pt, pr, pb; // expected plot box
};

TEST_F(Chart, BaseFollowsWindowAndMargins) {
    const BoxCase cases[] = {
        {400, 250, 10, 20, 30, 5, 50, 60, 330, 205},
        {300, 300, 0, 0, 0, 0, 40, 40, 260, 260},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.w);
        QImage win(c.w, c.h, QImage::Format_RGB32);
        SetDestination(&win, &rec);
        SetMargins(c.left, c.top, c.right, c.bottom);
        SetAxlesTitle("Napok", "Látogatók");
        rec.calls.clear();
        DrawBase();

        const QString caption = "[x] = Napok, [y] = Látogatók";
        const int cw = RecordingCanvas::kCharWidth * int(caption.size());
        const std::vector<Call> expected = {
            fill(c.left, c.top, c.w - c.right, c.h - c.bottom, kBg),
            line(c.pl, c.pb, c.pr + 10, c.pb, kAxes),
            line(c.pl, c.pb, c.pl, c.pt - 10, kAxes),
            polygon(qpoints({{c.pr + 18, c.pb}, {c.pr + 10, c.pb - 3}, {c.pr + 10, c.pb + 3}}), kAxes),
            polygon(qpoints({{c.pl, c.pt - 18}, {c.pl - 3, c.pt - 10}, {c.pl + 3, c.pt - 10}}), kAxes),
            text(c.pr + 23, c.pb - 5, "[x]", kAxes),
            text(c.pl - 5, c.pt - 33, "[y]", kAxes),
            text(c.pl + (c.pr - c.pl - cw) / 2, c.pt + RecordingCanvas::kTextHeight - 40, caption, kAxes),
        };
        EXPECT_EQ(rec.calls, expected);
    }
    // 300 x 300: the caption of 28 characters (196 pixels) starts at 40 + (220 - 196) / 2.
    EXPECT_EQ(rec.calls.back().points.front(), QPoint(52, 13));
}

TEST_F(Chart, TitlesAreCutAndNullTitlesAreEmpty) {
    SetAxlesTitle(nullptr, nullptr);
    DrawBase();
    EXPECT_EQ(rec.calls.back().text, "[x] = , [y] = ");

    const std::string sixty(60, 'a');
    const std::string accented = "Bérletek száma őszi és tavaszi félévben összesen ű"; // 50 characters
    SetAxlesTitle(sixty.c_str(), (accented + "xyz").c_str());
    rec.calls.clear();
    DrawBase();
    EXPECT_EQ(rec.calls.back().text,
              "[x] = " + QString(50, 'a') + ", [y] = " + QString::fromUtf8(accented.c_str()));
}

// --- scaling -------------------------------------------------------------------------------------------

struct ScaleCase {
    const char* what;
    std::vector<GRAPHPOINT> points;
    std::vector<QPoint> expected;
};

TEST_F(Chart, ScalingAtTheEdges) {
    const ScaleCase cases[] = {
        // min y 0 - 35, max y 100: (0, 0) sits trunc(220 * 35 / 135) = 57 above the bottom.
        {"three points", {{0, 0}, {10, 100}, {20, 50}}, {{PL, PB - 57}, {PL + 110, PT}, {PR, PB - 138}}},
        // No x range: the point goes to the left edge; its y is the top (35 of 35).
        {"one point", {{5, 7}}, {{PL, PT}}},
        {"equal values", {{4, 9}, {4, 9}, {4, 9}}, {{PL, PT}, {PL, PT}, {PL, PT}}},
        {"equal x", {{4, 0}, {4, 100}}, {{PL, PB - 57}, {PL, PT}}},
        {"equal y", {{0, 5}, {10, 5}}, {{PL, PT}, {PR, PT}}},
        // min y -135, range 85: -100 is trunc(220 * 35 / 85) = 90 up, -75 is trunc(220 * 60 / 85) = 155 up.
        {"negative values",
         {{-10, -100}, {0, -75}, {10, -50}},
         {{PL, PB - 90}, {PL + 110, PB - 155}, {PR, PT}}},
        // The whole 32-bit range: no overflow; 0 maps to trunc(110.00000003) and trunc(110.0000009).
        {"extreme values",
         {{INT_MIN, INT_MIN}, {0, 0}, {INT_MAX, INT_MAX}},
         {{PL, PB}, {PL + 110, PB - 110}, {PR, PT}}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAllGraph();
        ASSERT_EQ(add(c.points), 0);
        EXPECT_EQ(screen(0), c.expected);
    }
}

TEST_F(Chart, LaterSeriesRescalesEarlierOnes) {
    EXPECT_EQ(add({{0, 0}, {10, 100}}), 0);
    EXPECT_EQ(screen(0), qpoints({{PL, PT + 220 - 220 * 35 / 135}, {PR, PT}}));
    EXPECT_EQ(add({{20, 300}, {30, -50}}, GRAPH_POLYLINE, kBlue), 1);
    // x 0..30, y -85..300 (range 385): (10, 100) -> 40 + trunc(73.3), 260 - trunc(220 * 185 / 385).
    EXPECT_EQ(screen(0), qpoints({{PL, PB - 48}, {PL + 73, PB - 105}}));
    EXPECT_EQ(screen(1), qpoints({{PL + 146, PT}, {PR, PB - 20}}));
}

TEST_F(Chart, ScalingUsesTheMarginsInForce) {
    QImage win(500, 400, QImage::Format_RGB32);
    SetDestination(&win, &rec);
    SetMargins(20, 10, 30, 40); // plot box (60, 50, 430, 320): 370 x 270
    add({{0, 0}, {10, 100}, {20, 50}});
    // (20, 50): 320 - trunc(270 * 85 / 135) = 320 - 170.
    EXPECT_EQ(screen(0), qpoints({{60, 320 - 270 * 35 / 135}, {60 + 185, 50}, {430, 150}}));
}

// --- grid ----------------------------------------------------------------------------------------------

TEST_F(Chart, GridLabelsAndLinesAtEveryPoint) {
    add({{0, 0}, {10, 100}, {20, 50}}, GRAPH_POLYLINE, kRed);
    rec.calls.clear();
    DrawRealGrid();
    const std::vector<Call> expected = {
        // (0, 0) at (40, 203): on the left edge, so no vertical line.
        text(40, PB + 10, "0", kRed),
        text(PL - 28, 198, "0", kRed),
        line(PL + 1, 203, PR, 203, kGrid),
        // (10, 100) at (150, 40).
        text(150, PB + 10, "10", kRed),
        text(PL - 28, 35, "100", kRed),
        line(150, PB - 1, 150, PT, kGrid),
        line(PL + 1, 40, PR, 40, kGrid),
        // (20, 50) at (260, 122).
        text(260, PB + 10, "20", kRed),
        text(PL - 28, 117, "50", kRed),
        line(260, PB - 1, 260, PT, kGrid),
        line(PL + 1, 122, PR, 122, kGrid),
    };
    EXPECT_EQ(rec.calls, expected);
}

TEST_F(Chart, GridSkipsLinesOnTheAxes) {
    // (0, 0) among values up to 100000 lies trunc(220 * 35 / 100035) = 0 above the bottom: on both axes.
    add({{0, 0}, {5, 100000}, {10, 50000}});
    rec.calls.clear();
    DrawRealGrid();
    for (const Call& c : rec.of(Call::Line)) {
        EXPECT_FALSE(c.points[0].x() == PL && c.points[1].x() == PL) << c;
        EXPECT_FALSE(c.points[0].y() == PB && c.points[1].y() == PB) << c;
    }
    EXPECT_EQ(rec.of(Call::Line).size(), 4u);
    EXPECT_EQ(rec.of(Call::Text).front(), text(PL, PB + 10, "0", kRed));
}

struct LabelCase {
    int y;          // the crowding point's value; the first label "100" sits at screen y 125
    bool ownSeries; // the crowding point comes in a second series
    bool drawn;
};

TEST_F(Chart, YLabelsTooCloseToAnEarlierOneAreSkipped) {
    // y from -35 to 185 over 220 pixels: one pixel a unit, sy = 225 - y.
    const LabelCase cases[] = {
        {115, false, true},  // 15 pixels above "100": drawn
        {114, false, false}, // 14 above: skipped
        {91, false, false},  // 9 below: skipped
        {90, false, true},   // 10 below: drawn
        {114, true, false},  // the list spans the series of one call
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.y);
        RemoveAllGraph();
        if (c.ownSeries) {
            add({{0, 0}, {1, 185}, {2, 100}});
            add({{3, c.y}}, GRAPH_POLYLINE, kBlue);
        } else {
            add({{0, 0}, {1, 185}, {2, 100}, {3, c.y}});
        }
        rec.calls.clear();
        DrawRealGrid();
        std::vector<Call> yLabels;
        for (const Call& t : rec.of(Call::Text))
            if (t.points[0].x() == PL - 28)
                yLabels.push_back(t);
        ASSERT_GE(yLabels.size(), 3u);
        EXPECT_EQ(yLabels[2], text(PL - 28, 120, "100", kRed));
        EXPECT_EQ(yLabels.size(), c.drawn ? 4u : 3u);
        if (c.drawn) {
            EXPECT_EQ(yLabels[3].points[0], QPoint(PL - 28, 225 - c.y - 5));
        }
        // The x label and the grid lines of the point are drawn in any case.
        EXPECT_EQ(rec.of(Call::Line).back(), line(PL + 1, 225 - c.y, PR, 225 - c.y, kGrid));
    }
}

// --- series --------------------------------------------------------------------------------------------

TEST_F(Chart, LegendsStackFromAbovePlot) {
    add({{0, 0}, {10, 10}}, 0, kRed, "Első");
    add({{0, 5}, {10, 15}}, 0, kBlue, "Második");
    rec.calls.clear();
    DrawGraph(0);
    DrawGraph(1);
    const std::vector<Call> expected = {
        text(PR - 4 * 7 + 36, PT - 40, "Első", kRed),
        text(PR - 7 * 7 + 36, PT + 13 - 40, "Második", kBlue),
    };
    EXPECT_EQ(rec.calls, expected);
}

TEST_F(Chart, CrossesWithAlternatingLabels) {
    add({{0, 0}, {10, 100}, {20, 50}}, GRAPH_CROSSES, kRed, "K");
    rec.calls.clear();
    DrawGraph(0);
    const std::vector<Call> expected = {
        text(PR - 7 + 36, PT - 40, "K", kRed),
        // Point 0 at (40, 203): label "0" (7 pixels) above, from 40 - 3.
        line(36, 203, 45, 203, kRed),
        line(40, 199, 40, 208, kRed),
        text(37, 203 - 18, "0", kRed),
        // Point 1 at (150, 40): label "100" (21 pixels) below, from 150 - 10.
        line(146, 40, 155, 40, kRed),
        line(150, 36, 150, 45, kRed),
        text(140, 40 + 7, "100", kRed),
        // Point 2 at (260, 122): "50" above.
        line(256, 122, 265, 122, kRed),
        line(260, 118, 260, 127, kRed),
        text(253, 122 - 18, "50", kRed),
    };
    EXPECT_EQ(rec.calls, expected);
}

TEST_F(Chart, BezierIsPaddedWithTheLastPoint) {
    const struct {
        int count, padded;
    } cases[] = {{1, 1}, {2, 4}, {3, 4}, {4, 4}, {5, 7}, {6, 7}, {7, 7}, {10, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        RemoveAllGraph();
        std::vector<GRAPHPOINT> pts;
        for (int i = 0; i < c.count; ++i)
            pts.push_back({i * 10, (i * 37) % 50});
        add(pts, GRAPH_POLYLINE | GRAPH_BEZIER);
        rec.calls.clear();
        DrawGraph(0);
        const auto curves = rec.of(Call::Bezier);
        const auto lines = rec.of(Call::Polyline);
        ASSERT_EQ(curves.size(), 1u);
        ASSERT_EQ(lines.size(), 1u);
        std::vector<QPoint> expected = lines[0].points;
        expected.resize(std::size_t(c.padded), expected.back());
        EXPECT_EQ(curves[0].points, expected);
    }
}

// The curve's points from the formula: X_k = trunc(xf + k (xl - xf) / 1001), Y_k the Lagrange
// polynomial through the nodes at X_k.
std::vector<QPoint> lagrangeOf(const std::vector<QPoint>& nodes, int xf, int xl) {
    std::vector<QPoint> out;
    for (int k = 0; k < 1000; ++k) {
        const int X = int(std::trunc(xf + double(k) * (xl - xf) / 1001.0));
        double Y = 0;
        for (std::size_t j = 0; j < nodes.size(); ++j) {
            double term = nodes[j].y();
            for (std::size_t m = 0; m < nodes.size(); ++m)
                if (m != j)
                    term *= double(X - nodes[m].x()) / double(nodes[j].x() - nodes[m].x());
            Y += term;
        }
        out.emplace_back(X, int(std::trunc(Y)));
    }
    return out;
}

TEST_F(Chart, LagrangeCurveThroughThePoints) {
    add({{0, 0}, {10, 100}, {20, 50}}, GRAPH_LAGRANGE);
    rec.calls.clear();
    DrawGraph(0);
    const auto lines = rec.of(Call::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<QPoint>& curve = lines[0].points;
    ASSERT_EQ(curve.size(), 1000u);
    // Exact values of the parabola through (40, 203), (150, 40), (260, 122).
    EXPECT_EQ(curve[0], QPoint(40, 203));
    EXPECT_EQ(curve[250], QPoint(94, 92));   // 92.367
    EXPECT_EQ(curve[401], QPoint(128, 53));  // exactly 53
    EXPECT_EQ(curve[500], QPoint(149, 40));  // 40.378
    EXPECT_EQ(curve[501], QPoint(150, 40));  // the node itself
    EXPECT_EQ(curve[901], QPoint(238, 86));  // exactly 86
    EXPECT_EQ(curve[999], QPoint(259, 120)); // 120.151; the last abscissa stops short of 260
    EXPECT_EQ(curve, lagrangeOf({{40, 203}, {150, 40}, {260, 122}}, 40, 260));
}

TEST_F(Chart, LagrangeWithPointsOnOneScreenXUsesTheFirst) {
    // (0, 0) and (0, 10) share x 40: the curve is the line through (0, 0) and (10, 5).
    add({{0, 0}, {0, 10}, {10, 5}}, GRAPH_LAGRANGE);
    const int s0 = PB - 220 * 35 / 45, s2 = PB - 220 * 40 / 45;
    rec.calls.clear();
    DrawGraph(0);
    const auto lines = rec.of(Call::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, lagrangeOf({{PL, s0}, {PR, s2}}, PL, PR));

    // A long wavy series swings far out of the plot; the curve is still drawn, with every point finite.
    RemoveAllGraph();
    std::vector<GRAPHPOINT> wavy;
    for (int i = 0; i < 60; ++i)
        wavy.push_back({i, (i % 2) ? 1000 : 0});
    add(wavy, GRAPH_LAGRANGE);
    rec.calls.clear();
    DrawGraph(0);
    ASSERT_EQ(rec.of(Call::Polyline).size(), 1u);
    EXPECT_EQ(rec.of(Call::Polyline)[0].points.size(), 1000u);
}

TEST_F(Chart, FlagsDrawInFixedOrderAndUnknownBitsAreIgnored) {
    add({{0, 0}, {10, 100}, {20, 50}}, 0xFFFFFFFF, kBlue, "Mind");
    rec.calls.clear();
    DrawGraph(0);
    std::vector<Call::Kind> kinds;
    for (const Call& c : rec.calls)
        kinds.push_back(c.kind);
    using K = Call::Kind;
    const std::vector<Call::Kind> expected = {K::Text,   K::Line,     K::Line,    K::Text, K::Line,
                                              K::Line,   K::Text,     K::Line,    K::Line, K::Text,
                                              K::Bezier, K::Polyline, K::Polyline};
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(rec.calls[11].points.size(), 3u);
    EXPECT_EQ(rec.calls[12].points.size(), 1000u);
    for (const Call& c : rec.calls)
        EXPECT_EQ(c.colour, kBlue);
}

TEST_F(Chart, IndexNotBelowTheCountDrawsNothing) {
    add({{0, 0}, {1, 1}});
    add({{0, 0}, {1, 1}});
    add({{0, 0}, {1, 1}});
    rec.calls.clear();
    DrawGraph(3);
    DrawGraph(5);
    DrawGraph(UINT32_MAX);
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(Chart, NamesKeepTheirFirst49Characters) {
    std::vector<GRAPHPOINT> pts = {{0, 0}, {1, 1}};
    GRAPH g = makeGraph(pts, 0, kRed, "");
    std::memset(g.name, 'n', sizeof g.name); // no terminator at all
    ASSERT_EQ(AddGraph(g), 0);
    ASSERT_EQ(add(pts, 0, kRed, "Látogatók száma"), 1);
    rec.calls.clear();
    DrawGraph(0);
    DrawGraph(1);
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0].text, QString(49, 'n'));
    EXPECT_EQ(rec.calls[1].text, "Látogatók száma");
}

// --- lifecycle and bad arguments ----------------------------------------------------------------------

TEST_F(Chart, RemoveAllGraphThenDrawAgain) {
    add({{0, 0}, {10, 100}});
    add({{-500, 7000}, {10, 100}});
    RemoveAllGraph();
    rec.calls.clear();
    DrawRealGrid();
    DrawGraph(0);
    EXPECT_TRUE(rec.calls.empty());

    // The next series is index 0 again and is scaled by its own extents alone.
    EXPECT_EQ(add({{100, 1000}, {200, 2000}}), 0);
    EXPECT_EQ(screen(0), qpoints({{PL, PB - 220 * 35 / 1035}, {PR, PT}}));
    rec.calls.clear();
    DrawRealGrid();
    EXPECT_EQ(rec.of(Call::Text).size(), 4u);
}

TEST_F(Chart, BadSeriesAreRefusedOrHarmless) {
    std::vector<GRAPHPOINT> none;
    GRAPH missing = makeGraph(none, GRAPH_POLYLINE, kRed, "x");
    missing.count = 3; // points missing
    EXPECT_EQ(AddGraph(missing), -1);
    missing.count = UINT32_MAX;
    EXPECT_EQ(AddGraph(missing), -1);

    // An empty series is kept: it has a legend and nothing else, and leaves the extents to the others.
    EXPECT_EQ(add({}, 0xFFFFFFFF, kBlue, "Üres"), 0);
    rec.calls.clear();
    DrawRealGrid();
    DrawGraph(0);
    EXPECT_EQ(rec.calls, std::vector<Call>{text(PR - 28 + 36, PT - 40, "Üres", kBlue)});

    EXPECT_EQ(add({{0, 0}, {10, 100}, {20, 50}}), 1);
    EXPECT_EQ(screen(1), qpoints({{PL, PB - 57}, {PL + 110, PT}, {PR, PB - 138}}));
}

TEST_F(Chart, NoDestinationDrawsNothing) {
    add({{0, 0}, {10, 100}, {20, 50}}, 0xFF);
    EXPECT_EQ(SetDestination(nullptr, nullptr), nullptr);
    SetMargins(5, 5, 5, 5); // no window: the boxes stay
    DrawBase();
    DrawRealGrid();
    DrawGraph(0);
    EXPECT_TRUE(rec.calls.empty());

    // A canvas without a window draws in the boxes last set.
    SetDestination(nullptr, &rec);
    DrawBase();
    EXPECT_EQ(rec.calls.front(), fill(0, 0, 300, 300, kBg));
}

// --- a fresh copy of the library, imported by name -----------------------------------------------------

struct Library {
    QTemporaryDir dir;
    QLibrary lib;
    decltype(&SetDestination) setDestination = nullptr;
    decltype(&SetMargins) setMargins = nullptr;
    decltype(&SetColors) setColors = nullptr;
    decltype(&SetAxlesTitle) setAxlesTitle = nullptr;
    decltype(&AddGraph) addGraph = nullptr;
    decltype(&DrawBase) drawBase = nullptr;
    decltype(&DrawRealGrid) drawRealGrid = nullptr;
    decltype(&DrawGraph) drawGraph = nullptr;
    decltype(&RemoveAllGraph) removeAllGraph = nullptr;

    // A copy under another name loads as a library of its own, with its state as at first load.
    bool load() {
        const QString copy = dir.filePath("libdiraraze_fresh.so");
        if (!QFile::copy(DIRARAZE_FILE, copy))
            return false;
        lib.setFileName(copy);
        if (!lib.load())
            return false;
        resolve(setDestination, "SetDestination");
        resolve(setMargins, "SetMargins");
        resolve(setColors, "SetColors");
        resolve(setAxlesTitle, "SetAxlesTitle");
        resolve(addGraph, "AddGraph");
        resolve(drawBase, "DrawBase");
        resolve(drawRealGrid, "DrawRealGrid");
        resolve(drawGraph, "DrawGraph");
        resolve(removeAllGraph, "RemoveAllGraph");
        return setDestination && setMargins && setColors && setAxlesTitle && addGraph && drawBase &&
               drawRealGrid && drawGraph && removeAllGraph && setDestination != &SetDestination;
    }
    template <class F> void resolve(F& f, const char* name) { f = reinterpret_cast<F>(lib.resolve(name)); }
};

TEST(ChartLibrary, FirstLoadDefaultsAndCallsBeforeAnyDestination) {
    Library l;
    ASSERT_TRUE(l.load()) << qPrintable(l.lib.errorString());

    // Nothing set yet: no call may fail or draw.
    std::vector<GRAPHPOINT> pts = {{0, 0}, {10, 100}, {20, 50}};
    l.setMargins(0, 0, 0, 0);
    l.drawBase();
    l.drawRealGrid();
    l.drawGraph(0);
    EXPECT_EQ(l.addGraph(makeGraph(pts, GRAPH_POLYLINE, kRed, "a")), 0);
    l.drawGraph(0);
    l.removeAllGraph();

    // Black background, white axes, grey grid until SetColors.
    QImage win(300, 300, QImage::Format_RGB32);
    RecordingCanvas rec;
    EXPECT_EQ(l.setDestination(&win, &rec), &rec);
    l.setMargins(0, 0, 0, 0);
    EXPECT_EQ(l.addGraph(makeGraph(pts, GRAPH_POLYLINE, kRed, "a")), 0);
    l.drawBase();
    l.drawRealGrid();
    EXPECT_EQ(rec.calls.at(0), fill(0, 0, 300, 300, 0x000000));
    EXPECT_EQ(rec.calls.at(1), line(PL, PB, PR + 10, PB, 0xFFFFFF));
    EXPECT_EQ(rec.of(Call::Line).back(), line(PL + 1, 122, PR, 122, 0xC8C8C8));
    EXPECT_EQ(rec.of(Call::Text).back().colour, kRed);
    // This copy's state is its own: the library linked into the test holds nothing of it.
    EXPECT_EQ(AddGraph(makeGraph(pts, GRAPH_POLYLINE, kRed, "b")), 0);
    RemoveAllGraph();
}

TEST(ChartLibrary, ExportsOnlyTheNineChartFunctions) {
    const QString nm = QStandardPaths::findExecutable("nm");
    if (nm.isEmpty())
        GTEST_SKIP() << "nm is not installed";
    QProcess p;
    p.start(nm, {"-D", "--defined-only", DIRARAZE_FILE});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::set<std::string> names;
    for (const QByteArray& row : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = row.simplified().split(' ');
        if (parts.size() >= 3)
            names.insert(parts.back().toStdString());
    }
    const std::set<std::string> expected = {"AddGraph",     "DrawBase",       "DrawGraph",
                                            "DrawRealGrid", "RemoveAllGraph", "SetAxlesTitle",
                                            "SetColors",    "SetDestination", "SetMargins"};
    EXPECT_EQ(names, expected);
}

// --- real drawing --------------------------------------------------------------------------------------

QRgb rgb(uint32_t winColour) {
    return diraraze::winColour(winColour).rgb();
}

bool anyPixel(const QImage& img, const QRect& r, uint32_t colour) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.rect().contains(x, y) && img.pixel(x, y) == rgb(colour))
                return true;
    return false;
}

void drawSample(uint32_t flags) {
    SetMargins(0, 0, 0, 0);
    SetColors(kBg, kAxes, kGrid);
    std::vector<GRAPHPOINT> pts = {{0, 0}, {10, 100}, {20, 50}};
    AddGraph(makeGraph(pts, flags, 255, "Red")); // 255 is red
    SetAxlesTitle("nap", "fő");
    DrawBase();
    DrawRealGrid();
    DrawGraph(0);
    RemoveAllGraph();
}

void checkSample(const QImage& img) {
    EXPECT_EQ(img.pixel(100, 290), rgb(kBg));
    EXPECT_EQ(rgb(kBg), qRgb(0x30, 0x20, 0x10));
    // Axes and arrow heads.
    EXPECT_EQ(img.pixel(100, PB), rgb(kAxes));
    EXPECT_EQ(img.pixel(PL, 100), rgb(kAxes));
    EXPECT_EQ(img.pixel(PR + 18, PB), rgb(kAxes));
    EXPECT_EQ(img.pixel(PR + 14, PB + 1), rgb(kAxes));
    EXPECT_EQ(img.pixel(PL, PT - 18), rgb(kAxes));
    EXPECT_EQ(img.pixel(PL + 1, PT - 12), rgb(kAxes));
    EXPECT_EQ(img.pixel(PR + 14, PB + 6), rgb(kBg));
    // Grid lines stop one pixel short of their end: (260, 40) ends both the top line and the right one.
    EXPECT_EQ(img.pixel(259, 40), rgb(kGrid));
    EXPECT_EQ(img.pixel(260, 41), rgb(kGrid));
    EXPECT_EQ(img.pixel(260, 40), rgb(kBg));
    EXPECT_EQ(img.pixel(100, 203), rgb(kGrid));
    // The legend and the x labels are red text in their places.
    EXPECT_TRUE(anyPixel(img, QRect(PR + 36 - 30, 0, 30, 14), kRed));
    EXPECT_TRUE(anyPixel(img, QRect(150, PB + 10, 15, 14), kRed));
    EXPECT_FALSE(anyPixel(img, QRect(60, PB + 10, 60, 14), kRed));
}

TEST(ChartImage, PolylineOnAnImage) {
    QImage img(300, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        diraraze::PainterCanvas canvas(&img);
        ASSERT_TRUE(canvas.isActive());
        SetDestination(&img, &canvas);
        drawSample(GRAPH_POLYLINE);
        SetDestination(nullptr, nullptr);
    }
    checkSample(img);
    for (const QPoint& p : {QPoint(PL, 203), QPoint(150, 40), QPoint(260, 122), QPoint(205, 81)})
        EXPECT_EQ(img.pixel(p), rgb(kRed)) << p.x() << "," << p.y();
}

TEST(ChartImage, CrossesAndBezierOnAnImageDrawnWithoutACanvas) {
    QImage img(300, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    ASSERT_NE(SetDestination(&img, nullptr), nullptr); // the image's own canvas
    drawSample(GRAPH_CROSSES | GRAPH_BEZIER);
    SetDestination(nullptr, nullptr);
    checkSample(img);
    // The cross at (150, 40) spans 146..154 and 36..44; the curve runs from (40, 203) to (260, 122).
    EXPECT_EQ(img.pixel(146, 40), rgb(kRed));
    EXPECT_EQ(img.pixel(150, 44), rgb(kRed));
    EXPECT_EQ(img.pixel(40, 203), rgb(kRed));
    EXPECT_EQ(img.pixel(260, 122), rgb(kRed));
    EXPECT_TRUE(anyPixel(img, QRect(190, 100, 3, 3), kRed)); // the curve's middle, (191.25, 101.375)
    // Its label "100" below the cross, "50" above the one at (260, 122).
    EXPECT_TRUE(anyPixel(img, QRect(135, 47, 30, 14), kRed));
    EXPECT_TRUE(anyPixel(img, QRect(245, 104, 30, 14), kRed));
}

class ChartWidget : public QWidget {
public:
    int painted = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        SetDestination(this, nullptr);
        drawSample(GRAPH_POLYLINE | GRAPH_LAGRANGE);
        SetDestination(nullptr, nullptr);
        ++painted;
    }
};

TEST(ChartImage, DrawsIntoAWidgetFromItsPaintEvent) {
    ChartWidget w;
    w.resize(300, 300);
    const QImage img = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(w.painted, 0);
    ASSERT_EQ(img.size(), QSize(300, 300));
    checkSample(img);
    EXPECT_EQ(img.pixel(94, 92), rgb(kRed)); // a point of the Lagrange curve

    // Outside its paint event a widget cannot be drawn on: the calls do nothing and do not fail.
    SetDestination(&w, nullptr);
    drawSample(GRAPH_POLYLINE);
    SetDestination(nullptr, nullptr);
}

} // namespace
