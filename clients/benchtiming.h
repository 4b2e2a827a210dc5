#pragma once

// Timing of the benchmark programs of the clients: an operation run many times, its median and 95th
// percentile printed in one line.

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

struct Figures {
    double median = 0;
    double p95 = 0;
};

inline Figures measure(int rounds, const std::function<void(int)>& op) {
    std::vector<double> ms;
    ms.reserve(size_t(rounds));
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        op(i);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(ms.size() * 0.95))]};
}

inline void report(const char* what, const Figures& f, const QString& note = QString()) {
    std::printf("%-46s median %8.3f ms   p95 %8.3f ms   %s\n", what, f.median, f.p95, qPrintable(note));
}
