// kv_demo <database entry> <home folder>: books the demo club's business through the program's own
// operations on a database that already holds db/schema, db/seed and db/demo. Runs as root on the
// private server of scripts/run.

#include "corecontext.h"
#include "dbconnection.h"
#include "demo.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: kv_demo <socket:database> <home folder> <source folder>\n");
        return 2;
    }
    DbConnection db;
    QString error;
    if (!db.open(DbParams::fromEntry(QString::fromLocal8Bit(argv[1]), QStringLiteral("root")), &error)) {
        std::fprintf(stderr, "kv_demo: %s\n", qPrintable(error));
        return 1;
    }
    DemoContext context{db, {}, QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + QLatin1Char('/'),
                        QDir(QString::fromLocal8Bit(argv[3])).absolutePath()};
    context.desk.login = QStringLiteral("anna");
    context.desk.clubId = 1;
    context.desk.registerId = 1;
    context.desk.storeId = 1;
    context.desk.workstation = QStringLiteral("RECEPCIO1");
    Core().loginName = context.desk.login;
    if (!RunDemoSteps(context, error)) {
        std::fprintf(stderr, "kv_demo: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
