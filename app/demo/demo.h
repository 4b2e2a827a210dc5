#pragma once

// The demo club's business: the steps that book the demo's sales, payments, closings and movements
// through the program's own operations (so that the demo holds what the program would have written).
// scripts/run runs them once after loading db/schema, db/seed and db/demo (kv_demo); tests/app runs
// them on a test database. Each subsystem adds its steps in a file app/demo/demo_<topic>.cpp with
// KV_DEMO_STEP; the steps run in the order of their numbers.

#include "closings.h"
#include "deskinfo.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QTime>
#include <functional>

class DbConnection;
struct PassSaleForm;

// An operator of the demo: his login, its password and rights flag, and the bar code of his quick login.
struct DemoOperator {
    QString login;
    QString password;
    bool rightsFlag = false;
    QString barcode;
};

struct DemoContext {
    DbConnection& db;
    DeskInfo desk;     // the demo workstation: club 1, register 1, store 1, operator "anna"
    QString home;      // the program's home folder of the demo (run/home), with a trailing slash
    QString sourceDir; // the source tree (db/demo holds the demo's files)
    // The demo's workstation as the database server sees it, the installation's pre-login account and
    // pass phrase of the stored passwords, and the operators whose logins and accounts the
    // administration's step makes there (none: it makes none).
    QString workstationHost = QStringLiteral("localhost");
    QString preLoginUser{}, preLoginPassword{}, cipherPassPhrase{};
    QList<DemoOperator> operators{};
};

using DemoStepFn = std::function<bool(DemoContext& context, QString& error)>;

struct DemoStepRegistrar {
    DemoStepRegistrar(int order, const char* name, DemoStepFn step);
};

#define KV_DEMO_CONCAT2(a, b) a##b
#define KV_DEMO_CONCAT(a, b) KV_DEMO_CONCAT2(a, b)
// KV_DEMO_STEP(order, "name") { ... return true; } with `context` and `error` in scope.
#define KV_DEMO_STEP(order, name)                                                                            \
    static bool KV_DEMO_CONCAT(kvDemoStep_, __LINE__)(DemoContext & context, QString & error);               \
    static const DemoStepRegistrar KV_DEMO_CONCAT(kvDemoReg_, __LINE__)(                                     \
        order, name, KV_DEMO_CONCAT(kvDemoStep_, __LINE__));                                                 \
    static bool KV_DEMO_CONCAT(kvDemoStep_, __LINE__)([[maybe_unused]] DemoContext & context,                \
                                                      [[maybe_unused]] QString & error)

// Runs every registered step in order; stops at the first that fails, with "<name>: <error>".
bool RunDemoSteps(DemoContext& context, QString& error);
// The names of the registered steps, in order.
QStringList DemoStepNames();

// The demo connection's server clock at a moment of a day (SET timestamp), and with <program> the
// program's clock too; both back to the real ones when it ends.
class DemoClock {
public:
    explicit DemoClock(DbConnection& db, bool program = false) : m_db(db), m_program(program) {}
    ~DemoClock();
    DemoClock(const DemoClock&) = delete;
    DemoClock& operator=(const DemoClock&) = delete;
    bool at(const QDate& day, const QTime& time, QString& error);

private:
    DbConnection& m_db;
    bool m_program;
};

// The counts of every denomination: the given face values with their counts, every other one 0.
bool DenominationCounts(DbConnection& db, const QHash<int, int>& countByFaceValue,
                        QList<DenominationCount>* counts, QString& error);
// The counts of an amount in the fewest notes and coins (what is less than the smallest coin is not
// counted).
bool DenominationCountsOf(DbConnection& db, Money amount, QList<DenominationCount>* counts, QString& error);

// The sale form of a pass template for a client (or a group, client 0) at the desk, priced as the pass
// screen prices it (the price routine and the discount rules), valid for <days> from <from>.
PassSaleForm DemoPassForm(DbConnection& db, const DeskInfo& desk, int clientId, int groupId, int templateId,
                          int occasions, int days, const QDate& from);
