/*
 * Wraps Qt's event delivery so that an exception from a handler ends that one delivery and not the
 * program. notify() sends each event through Deliver(), which passes the exception's text, or an
 * empty one for an unknown type, to ReportException().
 */
#include "application.h"

#include "applog.h"
#include "corecontext.h"
#include "dialogs.h"
#include "main.h"

#include <exception>

KvApplication::KvApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KvApplication::notify(QObject* receiver, QEvent* event) {
    return Deliver([&] { return QApplication::notify(receiver, event); });
}

bool KvApplication::Deliver(const std::function<bool()>& delivery) {
    try {
        return delivery();
    } catch (const std::exception& e) {
        ReportException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportException(QString());
    }
    return false;
}

void KvApplication::ReportException(const QString& message) {
    static bool showing = false;
    // Logged before showing is tested, so a report that gets no box is still recorded.
    WriteLog(Core().logFile, QStringLiteral("PRG"), QStringLiteral("Exception"),
             message.isEmpty() ? QStringLiteral("(an exception without a message)") : message);
    if (showing)
        return; // one box at a time; the rest only goes to the log
    showing = true;
    Dialogs::ShowError(F_Main, QStringLiteral("Kelvorat"), message);
    showing = false;
}
