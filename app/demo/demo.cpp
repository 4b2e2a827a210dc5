/*
 * Collects the demo steps that other source files register during static initialisation and runs
 * them by order number. It also gives those steps a fixed clock and the note and coin counts that
 * closings need.
 */
#include "demo.h"

#include "clock.h"
#include "dataset.h"
#include "dbconnection.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace {
struct Step {
    int order;
    QString name;
    DemoStepFn fn;
};

// A static inside the function is built on first use, so a registrar in any file can add to it
// whatever order the files are initialised in.
std::vector<Step>& steps() {
    static std::vector<Step> list;
    return list;
}

std::vector<Step> sortedSteps() {
    std::vector<Step> list = steps();
    // Steps with equal numbers keep their order of registration, which between source files is not
    // something to rely on.
    std::stable_sort(list.begin(), list.end(),
                     [](const Step& a, const Step& b) { return a.order < b.order; });
    return list;
}
} // namespace

DemoStepRegistrar::DemoStepRegistrar(int order, const char* name, DemoStepFn step) {
    steps().push_back({order, QString::fromUtf8(name), std::move(step)});
}

// Steps that ran before the failing one are not undone here.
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

DemoClock::~DemoClock() {
    m_db.run(Sql(QStringLiteral("SET timestamp = DEFAULT")));
    if (m_program)
        Clock::release();
}

// The server time is set for this connection's session only and stands still until the next call
// or the destructor. The program's clock is set first, so it stays fixed even when the statement
// fails.
bool DemoClock::at(const QDate& day, const QTime& time, QString& error) {
    const QDateTime moment(day, time);
    if (m_program)
        Clock::setFixed(moment);
    return m_db.run(Sql(QStringLiteral("SET timestamp = UNIX_TIMESTAMP(?)"),
                        {moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}),
                    nullptr, &error);
}

bool DenominationCounts(DbConnection& db, const QHash<int, int>& countByFaceValue,
                        QList<DenominationCount>* counts, QString& error) {
    DataSet q(&db);
    if (!q.open(RegisterClosing::DenominationsSql(), &error))
        return false;
    counts->clear();
    for (int r = 0; r < q.recordCount(); ++r) {
        const Money face = Money::fromVariant(q.valueAt(r, QStringLiteral("pp_osszeg")));
        // Units are scaled by Money::Scale, so dividing gives the whole face value used as key: a
        // 500 note looks up 500. A face value absent from the hash counts 0.
        counts->append({q.valueAt(r, QStringLiteral("pp_id")).toInt(), face,
                        countByFaceValue.value(int(face.units() / Money::Scale))});
    }
    return true;
}

bool DenominationCountsOf(DbConnection& db, Money amount, QList<DenominationCount>* counts, QString& error) {
    if (!DenominationCounts(db, {}, counts, error))
        return false;
    // Pointers into the list let the amount be shared out from the largest down while the list
    // keeps the query's order; the list must not grow meanwhile.
    QList<DenominationCount*> largestFirst;
    for (DenominationCount& c : *counts)
        largestFirst << &c;
    std::sort(
        largestFirst.begin(), largestFirst.end(),
        [](const DenominationCount* a, const DenominationCount* b) { return a->faceValue > b->faceValue; });
    Money left = amount;
    // With faces 10000, 2000, 500 and 200, an amount of 12700 gives one of each and leaves 0.
    // Faces of zero or less are skipped, which also avoids dividing by zero.
    for (DenominationCount* c : largestFirst)
        if (c->faceValue.units() > 0) {
            c->count = int(left.units() / c->faceValue.units());
            left -= c->faceValue * c->count;
        }
    return true;
}
