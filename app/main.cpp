// The program entry: one instance per workstation, every form and frame created once, the main window
// shown, the event loop run.

#include "main.h"
#include "application.h"
#include "capture.h"
#include "createforms.h"
#include "dialogs.h"
#include "forms.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <exception>

namespace {
QString runtimeFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        dir = QStringLiteral("/tmp");
    return dir;
}
} // namespace

int main(int argc, char** argv) {
    PrepareMediaBackend();
    KvApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvorat"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kelvorat"));

    // One instance per workstation: the lock is held until the process ends.
    QLockFile lock(runtimeFolder() + QStringLiteral("/Kelvorat.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        Dialogs::ShowMessage(nullptr, QStringLiteral("Kelvorat Hiba! / Kelvorat Error!"),
                             QStringLiteral("A program már fut egy példányban!\r\nProgram already running!"));
        return 0;
    }

    try {
        CreateAllForms();
        F_Main->show();
        // For tests that run the program as a process: close the main window after this many
        // milliseconds, through the usual shutdown.
        bool ok = false;
        const int exitAfter = qEnvironmentVariableIntValue("KELVORAT_EXIT_AFTER_MS", &ok);
        if (ok && exitAfter > 0)
            QTimer::singleShot(exitAfter, F_Main, [] { F_Main->close(); });
        app.exec();
        DestroyAllForms();
    } catch (const std::exception& e) {
        KvApplication::ReportException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        KvApplication::ReportException(QString());
    }
    return 0;
}
