#include "chartseries.h"

#include "main.h"

#include <cstring>
#include <new>

bool ChartSeriesList::append(int rows, uint32_t colour, const QString& name, uint32_t flags) {
    Series s;
    try {
        s.points.assign(size_t(qMax(0, rows)), GRAPHPOINT{0, 0});
        m_series.push_back(std::move(s));
    } catch (const std::bad_alloc&) {
        return false;
    }
    GRAPH& g = m_series.back().graph;
    g.colour = colour;
    g.count = uint32_t(qMax(0, rows));
    g.flags = flags;
    g.reserved = 1;
    // The name field holds UTF-8: whole characters only, the last byte left for the terminator.
    QByteArray bytes;
    for (const QChar c : name.left(int(GRAPH_NAME_KEPT))) {
        const QByteArray one = QString(c).toUtf8();
        if (bytes.size() + one.size() > int(GRAPH_NAME_SIZE) - 1)
            break;
        bytes += one;
    }
    std::memset(g.name, 0, sizeof g.name);
    std::memcpy(g.name, bytes.constData(), size_t(bytes.size()));
    return true;
}

void ChartSeriesList::removeLast() {
    if (!m_series.empty())
        m_series.pop_back();
}

void ChartSeriesList::clear() {
    m_series.clear();
    m_series.shrink_to_fit();
    indexes.clear();
    xTitle.clear();
    yTitle.clear();
}

void ChartSeriesList::setFlags(uint32_t flags) {
    for (Series& s : m_series)
        s.graph.flags = flags;
}

GRAPH ChartSeriesList::record(int i) const {
    GRAPH g = m_series[size_t(i)].graph;
    g.points = const_cast<GRAPHPOINT*>(m_series[size_t(i)].points.data());
    return g;
}

// ---- The main form's drawing over the chart library -------------------------------------------------

namespace {
// Adds the series through the library, keeping each index; one the library refuses is skipped.
void drawSeries(ChartSeriesList& list, int first, uint32_t colourOverride, bool overrideColour) {
    const int n = list.count();
    list.indexes.assign(size_t(n), -1);
    for (int i = first; i < n; ++i) {
        GRAPH g = list.record(i);
        if (overrideColour)
            g.colour = colourOverride;
        list.indexes[size_t(i)] = AddGraph(g);
    }
    SetAxlesTitle(list.xTitle.toUtf8().constData(), list.yTitle.toUtf8().constData());
    DrawBase();
    DrawRealGrid();
    for (int i = first; i < n; ++i)
        if (list.indexes[size_t(i)] >= 0)
            DrawGraph(uint32_t(list.indexes[size_t(i)]));
    RemoveAllGraph();
    // The canvas belongs to the caller and ends with its drawing.
    SetDestination(nullptr, nullptr);
}
} // namespace

void TF_Main::DrawAllGraphs(QPaintDevice* window, diraraze::Canvas* canvas) {
    if (ChartSeries.isEmpty())
        return;
    SetDestination(window, canvas);
    SetMargins(0, 0, 0, 0);
    SetColors(0x000000, 0xFFFFFF, 0x333333);
    drawSeries(ChartSeries, 0, 0, false);
}

void TF_Main::DrawLastGraph(QPaintDevice* window, diraraze::Canvas* canvas) {
    if (ChartSeries.isEmpty())
        return;
    SetDestination(window, canvas);
    SetMargins(0, 0, 0, 0);
    SetColors(0xFFFFFF, 0x000000, 0xDDDDDD);
    // Only the last series, drawn in black for the print; its own colour stays as it is.
    drawSeries(ChartSeries, ChartSeries.count() - 1, 0x000000, true);
}
