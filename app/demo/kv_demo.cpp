// kv_demo <database entry> <home folder>: books the demo club's business through the program's own
// operations on a database that already holds db/schema, db/seed and db/demo. Runs as root on the
// private server of scripts/run. The operators' passwords come from the file named by
// $KELVORAT_DEMO_ACCOUNTS (lines ANNA_PASSWORD=..., BELA_PASSWORD=..., KARBANTARTO_PASSWORD=...), the
// pre-login account and the pass phrase of the stored passwords from the home folder's installation
// settings; without that file no login is made.

#include "corecontext.h"
#include "dbconnection.h"
#include "demo.h"
#include "installsettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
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
    const QString accountsFile = qEnvironmentVariable("KELVORAT_DEMO_ACCOUNTS");
    if (!accountsFile.isEmpty()) {
        QFile f(accountsFile);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "kv_demo: cannot read %s\n", qPrintable(accountsFile));
            return 1;
        }
        QHash<QString, QString> values;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                values.insert(QString::fromUtf8(line.left(eq)),
                              QString::fromUtf8(line.mid(eq + 1)).trimmed());
        }
        const InstallSettings install =
            InstallSettings::Read(context.home + QStringLiteral("kelvorat.conf"), false);
        context.preLoginUser = install.PreLoginUser;
        context.preLoginPassword = install.PreLoginPassword;
        context.cipherPassPhrase = install.CipherPassPhrase;
        context.operators = {{QStringLiteral("anna"), values.value(QStringLiteral("ANNA_PASSWORD")), false,
                              QStringLiteral("OP-ANNA")},
                             {QStringLiteral("bela"), values.value(QStringLiteral("BELA_PASSWORD")), true,
                              QStringLiteral("OP-BELA")},
                             {QStringLiteral("karbantarto"),
                              values.value(QStringLiteral("KARBANTARTO_PASSWORD")), true,
                              QStringLiteral("OP-KARB")}};
    }
    if (!RunDemoSteps(context, error)) {
        std::fprintf(stderr, "kv_demo: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
