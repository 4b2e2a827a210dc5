#include "demo.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace {
struct Step {
    int order;
    QString name;
    DemoStepFn fn;
};

std::vector<Step>& steps() {
    static std::vector<Step> list;
    return list;
}

std::vector<Step> sortedSteps() {
    std::vector<Step> list = steps();
    std::stable_sort(list.begin(), list.end(), [](const Step& a, const Step& b) { return a.order < b.order; });
    return list;
}
} // namespace

DemoStepRegistrar::DemoStepRegistrar(int order, const char* name, DemoStepFn step) {
    steps().push_back({order, QString::fromUtf8(name), std::move(step)});
}

bool RunDemoSteps(DemoContext& context, QString& error) {
    for (const Step& step : sortedSteps()) {
        QString stepError;
        if (!step.fn(context, stepError)) {
            error = step.name + QStringLiteral(": ") + stepError;
            return false;
        }
    }
    return true;
}

QStringList DemoStepNames() {
    QStringList names;
    for (const Step& step : sortedSteps())
        names << step.name;
    return names;
}
