/*
 * Runs the simulator as a child process and answers questions about it from the lines it prints.
 * The constructor waits for the line "ready"; after that, output is collected only when a query
 * calls pump(), which moves complete lines into m_lines. The queries then pick lines by their
 * words, such as "listening <address> <port>" or "<address> got <text>".
 */
#include "ctlsimprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace kvtest {

CtlSim::CtlSim(const QString& program, const QString& workstation, const QStringList& controllers) {
    QStringList args{QStringLiteral("--workstation"), workstation};
    for (const QString& c : controllers)
        args << QStringLiteral("--controller") << c;
    m_process.setProgram(program);
    m_process.setArguments(args);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return;
    // Ends early when the process exits, so a failed start doesn't use up the ten seconds.
    WaitFor(
        [this] {
            pump();
            return m_lines.contains(QStringLiteral("ready")) || m_process.state() != QProcess::Running;
        },
        10000);
    m_ready = m_lines.contains(QStringLiteral("ready"));
}

CtlSim::~CtlSim() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void CtlSim::pump() {
    m_partial += m_process.readAllStandardOutput();
    int nl;
    // A read may stop in the middle of a line; the rest stays in m_partial until its newline
    // comes, which also keeps UTF-8 characters whole.
    while ((nl = int(m_partial.indexOf('\n'))) >= 0) {
        m_lines.append(QString::fromUtf8(m_partial.left(nl)));
        m_partial.remove(0, nl + 1);
    }
}

bool WaitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds succeeds even with ms at
    // 0.
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

QStringList CtlSim::lines() {
    pump();
    return m_lines;
}

int CtlSim::port(const QString& address) {
    pump();
    for (const QString& l : std::as_const(m_lines)) {
        const QStringList w = l.split(QLatin1Char(' '));
        // A controller that refuses connections reports its port too, so both words count.
        if (w.size() == 3 && (w[0] == QLatin1String("listening") || w[0] == QLatin1String("refusing")) &&
            w[1] == address)
            return w[2].toInt();
    }
    return 0;
}

QStringList CtlSim::linesWith(const QString& address, const QString& word) {
    pump();
    const QString prefix = address + QLatin1Char(' ') + word + QLatin1Char(' ');
    QStringList out;
    for (const QString& l : std::as_const(m_lines))
        if (l.startsWith(prefix))
            out.append(l.mid(prefix.size()));
    return out;
}

QStringList CtlSim::got(const QString& address) {
    return linesWith(address, QStringLiteral("got"));
}

QStringList CtlSim::sent(const QString& address) {
    return linesWith(address, QStringLiteral("sent"));
}

int CtlSim::connections(const QString& address) {
    pump();
    // Counts whole lines equal to "<address> connected", one for each connection made.
    return int(m_lines.count(address + QStringLiteral(" connected")));
}

} // namespace kvtest
