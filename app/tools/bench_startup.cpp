// Times the start-up of the program up to the login frame (every form and frame created, the window
// shown and FormAfterShow done) and the switches between screens by the module buttons and keys.
//
//   bench_startup [screenshot.png]
//
// It runs with the home of $KELVORAT_HOME (the one scripts/run prepares, with its database), or with
// a temporary home without a database when that is not set.

#include "createforms.h"
#include "forms.h"
#include "main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("KELVORAT_HOME")) {
        qputenv("KELVORAT_HOME", home.path().toUtf8());
        qputenv("KELVORAT_WORKSTATION", "BENCH");
        QDir().mkpath(home.filePath(QStringLiteral("ini")));
        QFile ini(home.filePath(QStringLiteral("ini/BENCH.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Settings]\nDB=/nonexistent/kelvorat.sock:kelvorat\nLNG=HU;EN\n");
    }
    QApplication app(argc, argv);
    const qint64 appReady = clock.nsecsElapsed();

    CreateAllForms();
    const qint64 created = clock.nsecsElapsed();
    F_Main->show();
    while (!F_Main->Ready)
        QCoreApplication::processEvents();
    const qint64 loginShown = clock.nsecsElapsed();

    std::printf("database connected at start-up: %s\n", F_Main->DbOpen ? "yes" : "no");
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

    F_Main->ShowFrames(FindForm(QStringLiteral("FR_login")), FindForm(QStringLiteral("FR_loginbutt")));
    F_Main->DisableModuleButtons();
    QCoreApplication::processEvents();
    if (argc > 1) {
        F_Main->grab().save(QString::fromLocal8Bit(argv[1]));
        std::printf("screenshot: %s\n", argv[1]);
    }
    return 0;
}
