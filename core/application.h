#pragma once

#include <QApplication>
#include <QString>
#include <functional>

// The application object of the program: no exception crosses the event loop. One that escapes an
// event handler is shown (through the dialog seam) and written to the workstation log, and the program
// goes on.
class KvApplication : public QApplication {
    Q_OBJECT
public:
    KvApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Runs one delivery; an escaped exception is reported and the delivery counts as not handled.
    static bool Deliver(const std::function<bool()>& delivery);
    // Shows the text under the caption "Kelvorat" and logs it (kind "Exception").
    static void ReportException(const QString& message);
};
