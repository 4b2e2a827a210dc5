#pragma once

// The listeners of the workstation: tcps takes the lines that the reception's network controllers send
// (channel reports and time requests), udps receives datagrams and discards them.
//
// tcps reads its connections on a thread of its own. It serves only a peer whose address stands in the
// controller list that the controller status screen publishes each time it builds its panels
// (PublishControllerAddresses); every other peer, and every peer before the screen was first built, is
// disconnected at once. A connection is read in runs: a run begins with the first bytes after a pause,
// notes the time and looks the peer up again; it ends at an empty line or when no line comes within
// RunLineMs. Channel reports (with the matched controller's id) and time requests (with the peer's
// address, the matched port and the time noted for the run) reach the main thread through the hooks
// that the status screen registers (ControllerLinkHooks), queued in the order the lines arrived; the
// listener never waits for the main thread.

#include "controllerprotocol.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QThread;
class QUdpSocket;
class ListenerWorker;

// One entry of the controller list: a channel panel's controller.
struct ControllerAddress {
    QString ip; // vh_ip as stored, compared as text with the peer's address
    int controllerId = 0;
    int port = 0; // vh_port, where the answers go
};

// Replaces the list that peers are matched against (the status screen, after each build of its
// panels). The first entry with the peer's address wins.
void PublishControllerAddresses(const QList<ControllerAddress>& entries);
// The first entry for the address; false when there is none. Any thread.
bool LookupControllerAddress(const QString& ip, ControllerAddress* entry);

// What the listener hands to the main thread. Unset: the line is dropped.
struct ControllerHooks {
    // A channel report of the controller (TFR_vezstat::UpdateChannelStatus).
    std::function<void(int controllerId, const ControllerProtocol::Line& report)> channelReport;
    // A time request: answer the controller at this address and port with the time.
    std::function<void(const QString& ip, int port, const QTime& time)> timeRequest;
};
ControllerHooks& ControllerLinkHooks();

// A peer's address as text: an IPv4 address mapped into IPv6 ("::ffff:a.b.c.d") reads as a.b.c.d.
QString PeerAddressText(const QString& address);

class ControllerListener : public QObject {
    Q_OBJECT
public:
    static constexpr int RunLineMs = 300;

    explicit ControllerListener(QObject* parent = nullptr);
    ~ControllerListener() override;

    // Binds the address (IPv4; empty: every address) and port (0: one the system chooses) and starts
    // listening; false with the reason when it cannot. A listener that listens is stopped first.
    bool Start(const QString& address, int port, QString* error = nullptr);
    // Stops listening and closes every connection.
    void Stop();
    bool IsListening() const;
    // The port listened on (0 when not listening).
    int Port() const;
    // Connections open now (for tests and the benchmark).
    int ConnectionCount() const;

private:
    friend class ListenerWorker;
    void deliverReport(int controllerId, const ControllerProtocol::Line& line);
    void deliverTimeRequest(const QString& ip, int port, const QTime& time);

    QThread* m_thread = nullptr;
    ListenerWorker* m_worker = nullptr;
};

// udps: receives every datagram on its binding and discards it.
class DatagramSink : public QObject {
    Q_OBJECT
public:
    explicit DatagramSink(QObject* parent = nullptr);
    bool Start(const QString& address, int port, QString* error = nullptr);
    void Stop();
    bool IsListening() const;
    int Port() const;
    // Datagrams received (and discarded) so far.
    qint64 Received() const { return m_received; }

private:
    QUdpSocket* m_socket = nullptr;
    qint64 m_received = 0;
};
