#pragma once

// The controller simulator (reception/tools/ctlsim) as a process of a test: started with its options,
// its printed lines collected as they come.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace kvtest {

// Runs the event loop until the condition holds (true) or the time is up (false).
bool WaitFor(const std::function<bool()>& condition, int ms = 5000);

class CtlSim {
public:
    // Starts <program> with the workstation's listener address and the controllers' specifications
    // ("127.0.0.2,channels=4,echo=3", see ctlsim.cpp); waits until it is ready.
    CtlSim(const QString& program, const QString& workstation, const QStringList& controllers);
    ~CtlSim();
    CtlSim(const CtlSim&) = delete;
    CtlSim& operator=(const CtlSim&) = delete;

    bool ready() const { return m_ready; }
    // The command port of the controller at the address (0 when unknown).
    int port(const QString& address);
    // Every line printed so far.
    QStringList lines();
    // The command lines the controller at the address received, in order.
    QStringList got(const QString& address);
    // The lines it sent to the workstation.
    QStringList sent(const QString& address);
    // Whether it connected to the workstation (at least <times> times).
    int connections(const QString& address);

private:
    void pump();
    QStringList linesWith(const QString& address, const QString& word);
    QProcess m_process;
    QStringList m_lines;
    QByteArray m_partial;
    bool m_ready = false;
};

} // namespace kvtest
