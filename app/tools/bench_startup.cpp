// Times the start-up of the program up to the login frame (every form and frame created, the window
// shown and FormAfterShow done, the settings screen filled) and the switches between screens by the
// module buttons and keys.
//
//   bench_startup [screenshot.png]
//   bench_startup --socket <server socket> [rounds, default 50]
//
// It runs with the home of $KELVORAT_HOME (the one scripts/run prepares, with its database), or with
// a temporary home without a database when that is not set. With --socket it makes the database
// kv_bench_startup on that server from the schema and seed of the source tree and a home of its own
// for it, starts up on it, logs in as root and times Ctrl+F3 to the settings screen, filled by its
// three queries, beside a point select on the same server, with the load average and the server's
// settings. One run times one start-up: run it several times for the start-up's median.

#include "benchsupport.h"
#include "createforms.h"
#include "dataset.h"
#include "forms.h"
#include "login.h"
#include "main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {

const char* const DbName = "kv_bench_startup";
const char* const PreLoginUser = "kvbenchpre";
const char* const PreLoginPassword = "kvbench-pre-pw";

QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
                                       : QStringLiteral("?");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Logged in as root on the benchmark's database: Ctrl+F3 from the login frame, rounds times, until the
// settings screen has filled its lists; then a point select on the same connection.
int timeSettingsScreen(int rounds) {
    TF_Main* m = F_Main;
    FR_login->e_user->setText(QStringLiteral("root"));
    FR_login->e_pwd->clear();
    m->Login();
    QCoreApplication::processEvents();
    if (!m->OperatorLoggedIn()) {
        std::fprintf(stderr, "the login failed on %s: %s\n", qPrintable(m->DbHost),
                     qPrintable(m->LastMessageText));
        return 1;
    }
    QWidget* settings = FindForm(QStringLiteral("FR_beallitasok"));
    QWidget* login = FindForm(QStringLiteral("FR_login"));
    QWidget* loginKeys = FindForm(QStringLiteral("FR_loginbutt"));
    // Each time from the key to the filled screen (the login frame shown before, untimed).
    m->EnableModuleButtons();
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        m->ShowFrames(login, loginKeys);
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        QTest::keyRelease(m, Qt::Key_F3, Qt::ControlModifier);
        QCoreApplication::processEvents();
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (m->ContentFrame != settings) {
            std::fprintf(stderr, "Ctrl+F3 did not show the settings screen\n");
            return 1;
        }
    }
    kvbench::report("Ctrl+F3 to the filled settings screen", kvbench::figuresOf(ms));
    DataSet point(m->DB);
    kvbench::report("point select (kv_lng_text by its key)", kvbench::measure(rounds * 10, [&](int) {
                        point.open(Sql("select lt_text from kv_lng_text where lt_lngcode = ? and lt_code = ?",
                                       {QStringLiteral("HU"), QStringLiteral("amod_1")}));
                    }));
    DataSet vars(m->DB);
    if (vars.open(Sql("select @@version as v, @@innodb_buffer_pool_size as pool, "
                      "@@innodb_flush_log_at_trx_commit as flush, @@sync_binlog as sync")))
        std::printf(
            "server %s, innodb_buffer_pool_size %s, innodb_flush_log_at_trx_commit %s, sync_binlog %s\n",
            qPrintable(vars.str(QStringLiteral("v"))), qPrintable(vars.str(QStringLiteral("pool"))),
            qPrintable(vars.str(QStringLiteral("flush"))), qPrintable(vars.str(QStringLiteral("sync"))));
    m->Logout();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer clock;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    const bool onServer = argc > 2 && qstrcmp(argv[1], "--socket") == 0;
    const QString socket = onServer ? QString::fromLocal8Bit(argv[2]) : QString();
    const int rounds = onServer && argc > 3 ? qMax(1, atoi(argv[3])) : 50;
    if (onServer) {
        // A database of the schema and seed, and a home whose workstation opens it.
        // The pre-login account reads what the login frame needs, as an installation's does.
        QString out;
        QString grants = QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'; CREATE USER '%1'@'localhost' "
                                        "IDENTIFIED BY '%2';")
                             .arg(QLatin1String(PreLoginUser), QLatin1String(PreLoginPassword));
        for (const char* t : {"kv_lng", "kv_lng_text", "kv_version", "kv_quicklogin", "kv_nyelvek"})
            grants += QStringLiteral("GRANT SELECT ON `%1`.%2 TO '%3'@'localhost';")
                          .arg(QLatin1String(DbName), QLatin1String(t), QLatin1String(PreLoginUser));
        if (!kvbench::createDatabase(socket, QString::fromLatin1(DbName), &out) ||
            !kvbench::runScript(socket, QStringLiteral("mysql"), grants, &out)) {
            std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(out));
            return 1;
        }
        qputenv("KELVORAT_HOME", home.path().toUtf8());
        qputenv("KELVORAT_WORKSTATION", "BENCH");
        writeFile(home.filePath(QStringLiteral("kelvorat.conf")),
                  QStringLiteral("[Installation]\nPreLoginUser=%1\nPreLoginPassword=%2\n")
                      .arg(QLatin1String(PreLoginUser), QLatin1String(PreLoginPassword))
                      .toUtf8());
        writeFile(
            home.filePath(QStringLiteral("ini/BENCH.ini")),
            QStringLiteral("[Settings]\nDB=%1:%2\nLNG=HU;EN\n").arg(socket, QLatin1String(DbName)).toUtf8());
    } else if (qEnvironmentVariableIsEmpty("KELVORAT_HOME")) {
        qputenv("KELVORAT_HOME", home.path().toUtf8());
        qputenv("KELVORAT_WORKSTATION", "BENCH");
        writeFile(home.filePath(QStringLiteral("ini/BENCH.ini")),
                  "[Settings]\nDB=/nonexistent/kelvorat.sock:kelvorat\nLNG=HU;EN\n");
    }
    clock.start();
    QApplication app(argc, argv);
    const qint64 appReady = clock.nsecsElapsed();

    CreateAllForms();
    const qint64 created = clock.nsecsElapsed();
    F_Main->show();
    while (!F_Main->Ready)
        QCoreApplication::processEvents();
    const qint64 loginShown = clock.nsecsElapsed();

    std::printf("database connected at start-up: %s\n",
                F_Main->DbOpen ? "yes" : qPrintable(QStringLiteral("no (%1)").arg(F_Main->LastError)));
    std::printf("forms and frames created: %d\n", int(AllForms().size()));
    int deciphered = 0;
    for (const Squicklogin& q : std::as_const(F_Main->QuickLogins))
        deciphered += !q.Password.isEmpty();
    std::printf("quick logins: %d (passwords deciphered: %d), database version: %s\n",
                int(F_Main->QuickLogins.size()), deciphered, qPrintable(F_Main->DbVersion));
    std::printf("application object:          %8.1f ms\n", appReady / 1e6);
    std::printf("all forms created:           %8.1f ms\n", created / 1e6);
    std::printf("login frame shown (Ready):   %8.1f ms\n", loginShown / 1e6);

    // Switches: each module button, and the same by its key, until the shown frames have handled 6025.
    F_Main->EnableModuleButtons();
    QList<double> times;
    const QList<QPushButton*> buttons = F_Main->ModuleButtons();
    for (int round = 0; round < 5; ++round) {
        for (QPushButton* b : buttons) {
            QElapsedTimer t;
            t.start();
            b->click();
            QCoreApplication::processEvents();
            times << t.nsecsElapsed() / 1e6;
        }
        const int keys[] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F6, Qt::Key_F8};
        for (int key : keys) {
            QElapsedTimer t;
            t.start();
            QTest::keyRelease(F_Main, Qt::Key(key), Qt::ShiftModifier);
            QCoreApplication::processEvents();
            times << t.nsecsElapsed() / 1e6;
        }
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    std::printf("frame switches: %d, mean %.2f ms, median %.2f ms, max %.2f ms\n", int(times.size()),
                sum / times.size(), times[times.size() / 2], times.last());
    std::printf("load average: %s\n", qPrintable(loadAverage()));
    if (onServer) {
        F_Main->DisableModuleButtons();
        if (const int failed = timeSettingsScreen(rounds))
            return failed;
        QString out;
        kvbench::runScript(socket, QStringLiteral("mysql"),
                           QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(QLatin1String(DbName)), &out);
    }

    F_Main->ShowFrames(FindForm(QStringLiteral("FR_login")), FindForm(QStringLiteral("FR_loginbutt")));
    F_Main->DisableModuleButtons();
    QCoreApplication::processEvents();
    if (argc > 1 && !onServer) {
        F_Main->grab().save(QString::fromLocal8Bit(argv[1]));
        std::printf("screenshot: %s\n", argv[1]);
    }
    return 0;
}
