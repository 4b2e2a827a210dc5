// A canvas that records every drawing call, with fixed text metrics: each character is 7 pixels wide
// and every text 13 pixels high.
#pragma once

#include "diraraze.h"

#include <QPoint>
#include <QString>

#include <ostream>
#include <vector>

namespace charttest {

// One recorded drawing call as a plain value. Tests build the expected calls with the helpers
// below and compare them with what RecordingCanvas collected.
struct Call {
    // The order matters: operator<< uses the value as an index into its name table, so a new kind
    // needs a name at the same position there.
    enum Kind { Fill, Line, Polygon, Bezier, Polyline, Text };
    Kind kind;
    uint32_t colour;
    std::vector<QPoint> points; // Fill: (left, top), (right, bottom); Line: from, to; Text: top-left
    QString text;

    // Points are compared in order, so a line drawn from its other end counts as a different call.
    bool operator==(const Call& o) const {
        return kind == o.kind && colour == o.colour && points == o.points && text == o.text;
    }
};

inline Call fill(int l, int t, int r, int b, uint32_t c) {
    return {Call::Fill, c, {{l, t}, {r, b}}, {}};
}
inline Call line(int x1, int y1, int x2, int y2, uint32_t c) {
    return {Call::Line, c, {{x1, y1}, {x2, y2}}, {}};
}
inline Call text(int x, int y, const QString& s, uint32_t c) {
    return {Call::Text, c, {{x, y}}, s};
}
inline Call polygon(std::vector<QPoint> p, uint32_t c) {
    return {Call::Polygon, c, std::move(p), {}};
}
inline Call polyline(std::vector<QPoint> p, uint32_t c) {
    return {Call::Polyline, c, std::move(p), {}};
}
inline Call bezier(std::vector<QPoint> p, uint32_t c) {
    return {Call::Bezier, c, std::move(p), {}};
}

// Lets GoogleTest print readable calls when a comparison fails. The stream returns to decimal
// after the colour, or the coordinates would come out in hex.
inline std::ostream& operator<<(std::ostream& os, const Call& c) {
    static const char* names[] = {"fill", "line", "polygon", "bezier", "polyline", "text"};
    os << names[c.kind] << " #" << std::hex << c.colour << std::dec;
    // Up to eight points are listed; longer lists, such as a curve of 1000 points, print only
    // their count.
    if (c.points.size() <= 8) {
        for (const QPoint& p : c.points)
            os << " (" << p.x() << "," << p.y() << ")";
    } else {
        os << " " << c.points.size() << " points";
    }
    if (c.kind == Call::Text)
        os << " \"" << c.text.toStdString() << "\"";
    return os;
}

class RecordingCanvas : public diraraze::Canvas {
public:
    // Fixed metrics make text positions computable without any installed font: "100" is 3 * 7 = 21
    // pixels wide.
    static constexpr int kCharWidth = 7;
    static constexpr int kTextHeight = 13;

    // Calls pile up in drawing order until the test clears the list.
    std::vector<Call> calls;

    // Returns copies in their original order, so the result outlives a later clearing of calls.
    std::vector<Call> of(Call::Kind kind) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }

    void fillRect(int l, int t, int r, int b, uint32_t c) override {
        calls.push_back(charttest::fill(l, t, r, b, c));
    }
    void line(int x1, int y1, int x2, int y2, uint32_t c) override {
        // The namespace is needed: a bare line would name this method itself, not the helper that
        // builds the Call. The same holds for text below.
        calls.push_back(charttest::line(x1, y1, x2, y2, c));
    }
    void polygon(const GRAPHPOINT* p, int n, uint32_t c) override {
        calls.push_back({Call::Polygon, c, pts(p, n), {}});
    }
    void polyBezier(const GRAPHPOINT* p, int n, uint32_t c) override {
        calls.push_back({Call::Bezier, c, pts(p, n), {}});
    }
    void polyline(const GRAPHPOINT* p, int n, uint32_t c) override {
        calls.push_back({Call::Polyline, c, pts(p, n), {}});
    }
    void text(int x, int y, const QString& s, uint32_t c) override {
        calls.push_back(charttest::text(x, y, s, c));
    }
    QSize textExtent(const QString& s) override { return QSize(kCharWidth * int(s.size()), kTextHeight); }

private:
    // Copies the points, so the record stays valid when the caller reuses or frees its array; a
    // count of 0 gives an empty list without reading the pointer.
    static std::vector<QPoint> pts(const GRAPHPOINT* p, int n) {
        std::vector<QPoint> out;
        for (int i = 0; i < n; ++i)
            out.emplace_back(p[i].x, p[i].y);
        return out;
    }
};

} // namespace charttest
