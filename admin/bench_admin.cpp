// Times the administration of logins and rights:
//   - the rights of a login with 2 000 disabled controls applied as a login applies them
//     (EnableAllComponents, then ApplyVisualPrivileges) on a screen of 2 000 buttons;
//   - F1 (AllowAllWorkstations) of a login over 50 workstations: 50 accounts made, the grants reloaded
//     once, 50 links in one unit; alone on the server and beside 300 other accounts;
//   - F6 (CopyVisualRights) of a list of 2 000 disabled controls;
// and, for scale, a point select on the same server.
//
//   bench_admin <server socket> [rounds, default 20]
//
// Creates the database kv_bench_admin on that server from the schema and seed of the source tree.
// The accounts it makes are named "kvbench..." and dropped at the end.

#include "benchsupport.h"
#include "controls.h"
#include "dataset.h"
#include "logins.h"
#include "main.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

namespace {
using namespace kvbench;

const char* const DbName = "kv_bench_admin";
const int Controls = 2000;
const int Workstations = 50;
const int OtherAccounts = 300;

// Drops the benchmark's accounts (all of them, or those of one user).
bool dropAccounts(DbConnection& c, const QString& like) {
    DataSet q(&c);
    if (!q.open(Sql(QStringLiteral("select concat(quote(User), '@', quote(Host)) as a from mysql.user "
                                   "where User like ?"),
                    {like})))
        return false;
    QStringList drops;
    for (int r = 0; r < q.recordCount(); ++r)
        drops << QStringLiteral("DROP USER ") + q.valueAt(r, 0).toString();
    return runAll(c, drops);
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("KELVORAT_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    const QString socket = socketArgument(app.arguments(), "bench_admin <server socket> [rounds]");
    if (socket.isEmpty())
        return 2;
    const int rounds = app.arguments().size() > 2 ? app.arguments().at(2).toInt() : 20;

    // The main form alone, on the benchmark's database, with a screen of 2 000 buttons.
    auto* main = new TF_Main();
    DbConnection& c = *main->DB;
    if (!openGenerated(c, socket, QString::fromLatin1(DbName), false, QString(), 0,
                       [](DbConnection&) { return true; }))
        return 1;
    auto* screen = new QFrame(main);
    screen->setObjectName(QStringLiteral("FR_bench"));
    SetControlClass(screen, "TFR_bench");
    QStringList rows;
    for (int i = 0; i < Controls; ++i) {
        SpeedButton(screen, qPrintable(QStringLiteral("sb_bench_%1").arg(i)), QStringLiteral("F"),
                    QRect(0, 0, 10, 10));
        rows << QStringLiteral(
                    "('sb_bench_%1', 'TSpeedButton', 'F_Main;FR_bench', 'code', 'sb_bench_%1', '%1', "
                    "'sb_bench_%1')")
                    .arg(i);
    }
    QStringList visual;
    for (int i = 0; i < Controls; ++i)
        visual << QStringLiteral("('sb_bench_%1', 'TSpeedButton', 'F_Main;FR_bench', 'kvbenchsrc')").arg(i);
    if (!runAll(c,
                {QStringLiteral("insert into kv_lng (l_component, l_classname, l_parents, l_lngcode, l_text, "
                                "l_hint, l_caption) values ") +
                     rows.join(QLatin1Char(',')),
                 QStringLiteral("insert into kv_visual_priv (vp_component, vp_classname, vp_parents, "
                                "vp_loginname) values ") +
                     visual.join(QLatin1Char(',')),
                 QStringLiteral("insert into kv_quicklogin (ql_name) values ('kvbenchsrc'), ('kvbenchdst'), "
                                "('kvbenchf1')")}))
        return 1;
    QStringList names;
    for (int i = 0; i < Workstations; ++i)
        names << QStringLiteral("('benchws%1')").arg(i);
    if (!run(c, QStringLiteral("insert into kv_munkaallomasok (mu_name) values ") +
                    names.join(QLatin1Char(','))))
        return 1;

    std::printf("load average: %s\n", qPrintable(loadAverage()));
    DataSet point(&c);
    report("point select (kv_quicklogin by ql_id)", measure(rounds * 50, [&](int) {
               point.open(Sql(QStringLiteral("select ql_name from kv_quicklogin where ql_id = ?"), {1}));
           }));

    report("  EnableAllComponents", measure(rounds, [&](int) { main->EnableAllComponents(); }));
    report("  ApplyVisualPrivileges",
           measure(rounds, [&](int) { main->ApplyVisualPrivileges(QStringLiteral("kvbenchsrc")); }));
    const Figures rights = measure(rounds, [&](int) {
        main->EnableAllComponents();
        main->ApplyVisualPrivileges(QStringLiteral("kvbenchsrc"));
    });
    int disabled = 0;
    for (QPushButton* b : screen->findChildren<QPushButton*>())
        disabled += !b->isEnabled();
    report("rights applied (2 000 of 2 000 buttons)", rights, QStringLiteral("disabled: %1").arg(disabled));

    LoginAdmin admin(c);
    admin.SetSessionLogin(QStringLiteral("root"));
    report("F6 copy of 2 000 disabled controls", measure(rounds, [&](int) {
               if (!admin.CopyVisualRights(QStringLiteral("kvbenchsrc"), QStringLiteral("kvbenchdst")))
                   std::fprintf(stderr, "copy: %s\n", qPrintable(admin.LastError()));
           }));

    DataSet id(&c);
    id.open(Sql(QStringLiteral("select ql_id from kv_quicklogin where ql_name = 'kvbenchf1'")));
    const int loginId = id.toInt(QStringLiteral("ql_id"));
    auto allWorkstations = [&](const char* what) {
        std::vector<double> ms;
        for (int r = 0; r < std::max(3, rounds / 4); ++r) {
            // Undone before each round, outside the timing: the links and the accounts.
            runAll(c, {QStringLiteral("delete from kv_login_workstation")});
            dropAccounts(c, QStringLiteral("kvbenchf1"));
            QElapsedTimer t;
            t.start();
            if (!admin.AllowAllWorkstations(loginId, QStringLiteral("kvbenchf1"), QStringLiteral("pw-bench"),
                                            true))
                std::fprintf(stderr, "F1: %s\n", qPrintable(admin.LastError()));
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        report(what, figuresOf(ms));
    };
    dropAccounts(c, QStringLiteral("kvbench%"));
    allWorkstations("F1 over 50 workstations");
    QStringList others;
    for (int i = 0; i < OtherAccounts; ++i)
        others << QStringLiteral("CREATE USER 'kvbenchother%1'@'benchws%2' IDENTIFIED BY 'x'")
                      .arg(i)
                      .arg(i % Workstations);
    if (!runAll(c, others))
        return 1;
    allWorkstations("F1 over 50 workstations, 300 other accounts");
    dropAccounts(c, QStringLiteral("kvbench%"));
    std::printf("load average: %s\n", qPrintable(loadAverage()));
    return 0;
}
