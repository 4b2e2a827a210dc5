#pragma once

// The demo club's business: the steps that book the demo's sales, payments, closings and movements
// through the program's own operations (so that the demo holds what the program would have written).
// scripts/run runs them once after loading db/schema, db/seed and db/demo (kv_demo); tests/app runs
// them on a test database. Each subsystem adds its steps in a file app/demo/demo_<topic>.cpp with
// KV_DEMO_STEP; the steps run in the order of their numbers.

#include "deskinfo.h"

#include <QList>
#include <QString>
#include <functional>

class DbConnection;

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
#define KV_DEMO_STEP(order, name)                                                                          \
    static bool KV_DEMO_CONCAT(kvDemoStep_, __LINE__)(DemoContext & context, QString & error);             \
    static const DemoStepRegistrar KV_DEMO_CONCAT(kvDemoReg_, __LINE__)(order, name,                       \
                                                                        KV_DEMO_CONCAT(kvDemoStep_, __LINE__)); \
    static bool KV_DEMO_CONCAT(kvDemoStep_, __LINE__)([[maybe_unused]] DemoContext & context,              \
                                                      [[maybe_unused]] QString & error)

// Runs every registered step in order; stops at the first that fails, with "<name>: <error>".
bool RunDemoSteps(DemoContext& context, QString& error);
// The names of the registered steps, in order.
QStringList DemoStepNames();
