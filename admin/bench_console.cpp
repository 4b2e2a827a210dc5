// Times F1 of the administrator's console, the component-text table rebuilt from the running program
// (RebuildLanguageTable for the current language and "code"), on a program of 8 000 controls: the main
// form's own and a screen of labels, buttons and edits under group boxes; and, for scale, a point
// select on the same server.
//
//   bench_console <server socket> [rounds, default 10]
//
// Creates the database kv_bench_console on that server from the schema and seed of the source tree.

#include "admin.h"
#include "benchsupport.h"
#include "controls.h"
#include "dataset.h"
#include "forms.h"
#include "main.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QTemporaryDir>
#include <cstdio>

namespace {
using namespace kvbench;

const char* const DbName = "kv_bench_console";
const int Controls = 8000;

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("KELVORAT_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    const QString socket = socketArgument(app.arguments(), "bench_console <server socket> [rounds]");
    if (socket.isEmpty())
        return 2;
    const int rounds = app.arguments().size() > 2 ? std::max(1, app.arguments().at(2).toInt()) : 10;

    auto* main = new TF_Main();
    RegisterForm(main);
    main->LogFile = home.filePath(QStringLiteral("bench.log"));
    main->LanguageCode = QStringLiteral("HU");
    DbConnection& c = *main->DB;
    if (!openGenerated(c, socket, QString::fromLatin1(DbName), false, QString(), 0,
                       [](DbConnection&) { return true; }))
        return 1;
    // A screen that brings the program to 8 000 controls: group boxes of 19 controls each.
    auto* screen = new QFrame(main);
    screen->setObjectName(QStringLiteral("FR_bench"));
    SetControlClass(screen, "TFR_bench");
    QWidget* box = nullptr;
    const int own = int(TF_Main::CollectLanguageControls().size()); // the screen itself among them
    for (int i = 0; i < Controls - own; ++i) {
        if (i % 20 == 0) {
            box = GroupBox(screen, qPrintable(QStringLiteral("gb_bench_%1").arg(i)),
                           QStringLiteral("[ Csoport %1 ]").arg(i), QRect(0, 0, 600, 400));
            continue;
        }
        const QByteArray name = QStringLiteral("c_bench_%1").arg(i).toLatin1();
        switch (i % 3) {
        case 0:
            Label(box, name.constData(), QStringLiteral("Címke %1 :").arg(i), QRect(0, 0, 90, 16));
            break;
        case 1:
            SpeedButton(box, name.constData(), QStringLiteral("F%1 - Művelet").arg(i % 12 + 1),
                        QRect(0, 0, 160, 35));
            break;
        default:
            Edit(box, name.constData(), QRect(0, 0, 100, 21));
            break;
        }
    }
    const int controls = int(TF_Main::CollectLanguageControls().size());

    std::printf("load average: %s\n", qPrintable(loadAverage()));
    printServerSettings(c);
    DataSet point(&c);
    report("point select (kv_lng_text by key)", measure(rounds * 50, [&](int) {
               point.open(
                   Sql(QStringLiteral("select lt_text from kv_lng_text where lt_lngcode = ? and lt_code = ?"),
                       {QStringLiteral("HU"), QStringLiteral("stillupd")}));
           }));
    report("F1: RebuildLanguageTable",
           measure(rounds, [&](int) { main->RebuildLanguageTable(QStringLiteral("HU")); }),
           QStringLiteral("%1 controls").arg(controls));
    DataSet count(&c);
    count.open(Sql("select count(*) as n from kv_lng where l_lngcode in ('HU', 'code')"));
    std::printf("rows of HU and code: %d (expected %d)\n", count.toInt(QStringLiteral("n")), 2 * controls);
    std::printf("load average: %s\n", qPrintable(loadAverage()));
    return count.toInt(QStringLiteral("n")) == 2 * controls ? 0 : 1;
}
