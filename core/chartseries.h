#pragma once

// The series of the statistics charts, held by the main form (ChartSeries): the records that the
// statistics screen loads, each with the points it owns, the index the chart library gave each series
// at the last drawing, and the axis titles of the chart they belong to. Empty at start; a load
// replaces them all.

#include "diraraze.h"

#include <QString>
#include <vector>

class ChartSeriesList {
public:
    // One series: its record (colour, count, flags, reserved, name) and its points. The record's
    // points pointer is set only when it is handed to the library (record()).
    struct Series {
        GRAPH graph{};
        std::vector<GRAPHPOINT> points;
    };

    int count() const { return int(m_series.size()); }
    bool isEmpty() const { return m_series.empty(); }
    Series& at(int i) { return m_series[size_t(i)]; }
    const Series& at(int i) const { return m_series[size_t(i)]; }

    // Appends a series of <rows> points (all zero) with its colour and name (its first 49 characters,
    // cut to whole characters within the record's name field), count = rows, reserved = 1 and the
    // flags. False, with nothing appended, when there is no memory for the points.
    bool append(int rows, uint32_t colour, const QString& name, uint32_t flags);
    void removeLast();
    // Forgets every series and its points, the indexes and the titles.
    void clear();
    // The flags of every series.
    void setFlags(uint32_t flags);
    // The record of series i as AddGraph takes it, pointing at the series' points.
    GRAPH record(int i) const;

    // The index the library returned for each series at the last drawing (-1 when it refused one).
    std::vector<int> indexes;
    QString xTitle, yTitle;

private:
    std::vector<Series> m_series;
};
