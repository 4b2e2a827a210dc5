#pragma once

#include <QProcess>
#include <QSizeF>
#include <QString>
#include <QTemporaryDir>

namespace kvtest {

// A print server of the tests' own: Debian's cupsd on a free loopback port, with its configuration,
// spool and logs in a temporary folder, and the print system client of this thread pointed at it
// while the object lives (the system's server comes back afterwards). Its queues are PDF printers:
// a test PPD that takes standard and custom paper sizes, the print system's PDF filters, and a
// file device, so what reaches the printer (paper size and rotation) can be read back.
//
// Where cupsd cannot run (the package missing, a start that fails), isRunning() is false and error()
// says why: the test skips with that reason.
class PrivateCups {
public:
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    bool isRunning() const { return m_running; }
    const QString& error() const { return m_error; }
    // "127.0.0.1:<port>"
    QString server() const;

    // A queue that prints into output(name); false, with the reason in error(), when it cannot be made.
    bool addPdfQueue(const QString& name);
    QString output(const QString& name) const;
    // The server's default queue (lpadmin -d).
    bool setDefault(const QString& name);
    // The queue stops taking jobs (cupsreject), or is removed from the server (lpadmin -x).
    bool reject(const QString& name);
    bool remove(const QString& name);
    // Waits until the queue has no pending or printing job; false when one is left after the time.
    bool waitIdle(const QString& name, int ms = 20000);

    // What the printer got: the first page's paper in millimetres as it comes out (a page box turned
    // by its rotation counted as turned), and whether the page was turned on it.
    struct Printed {
        bool ok = false;
        QSizeF paper;
        int rotation = 0;
        QString text; // pdftotext
        QString error;
    };
    Printed printed(const QString& name) const;

private:
    bool run(const QString& program, const QStringList& arguments);

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    quint16 m_port = 0;
    bool m_running = false;
    QString m_error;
};

} // namespace kvtest
