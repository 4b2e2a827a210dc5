/*
 * Accepts controller connections over TCP on a separate thread, cuts the bytes into lines and
 * passes parsed reports and time requests to the hooks. A connection is served in runs: begin()
 * looks the peer up in the published list and notes the time, read() takes lines until an empty
 * one or the timeout ends the run, and later bytes begin another. ControllerListener enters its
 * worker through blocking calls, while results come back as queued calls on the listener object's
 * own thread. The UDP sink counts datagrams and discards their content.
 */
#include "controllerlistener.h"

#include "clock.h"

#include <QHostAddress>
#include <QMutex>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <atomic>

// ---- The controller list ---------------------------------------------------------------------------

namespace {
// Lookups run on the connection thread, so the list is replaced and read under this lock, and
// entries leave it as copies.
QMutex g_addressLock;
QList<ControllerAddress> g_addresses;

// A connection that sends this much without a line end is no controller.
constexpr qint64 MaxPendingBytes = 64 * 1024;

QHostAddress bindAddress(const QString& text, bool* ok) {
    *ok = true;
    if (text.trimmed().isEmpty())
        return QHostAddress(QHostAddress::AnyIPv4);
    QHostAddress a;
    // An IPv6 address parses but fails the protocol test; a host name does not parse, as nothing
    // is resolved here.
    if (!a.setAddress(text.trimmed()) || a.protocol() != QAbstractSocket::IPv4Protocol)
        *ok = false;
    return a;
}
} // namespace

void PublishControllerAddresses(const QList<ControllerAddress>& entries) {
    QMutexLocker lock(&g_addressLock);
    g_addresses = entries;
}

bool LookupControllerAddress(const QString& ip, ControllerAddress* entry) {
    QMutexLocker lock(&g_addressLock);
    for (const ControllerAddress& a : std::as_const(g_addresses)) {
        // Plain text comparison: an entry written with spaces or leading zeros matches no peer. Of
        // duplicate addresses the first wins.
        if (a.ip == ip) {
            if (entry)
                *entry = a;
            return true;
        }
    }
    return false;
}

// No lock guards the hooks. They are read on the ControllerListener object's thread, so set them
// from that thread.
ControllerHooks& ControllerLinkHooks() {
    static ControllerHooks hooks;
    return hooks;
}

QString PeerAddressText(const QString& address) {
    QHostAddress a(address);
    bool isV4 = false;
    const quint32 v4 = a.toIPv4Address(&isV4);
    if (isV4)
        return QHostAddress(v4).toString();
    return address;
}

// ---- The connection reader (on the listener's thread) ------------------------------------------------

class ListenerWorker : public QObject {
public:
    explicit ListenerWorker(ControllerListener* owner) : m_owner(owner) {}

    bool listen(const QString& address, int port, QString* error) {
        // The old server and its connections are gone before the new bind, even when that bind
        // then fails.
        stop();
        bool ok = false;
        const QHostAddress host = bindAddress(address, &ok);
        if (!ok) {
            *error = QStringLiteral("Not an IPv4 address: %1").arg(address);
            return false;
        }
        m_server = new QTcpServer(this);
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        if (!m_server->listen(host, quint16(port))) {
            *error = m_server->errorString();
            delete m_server;
            m_server = nullptr;
            return false;
        }
        // Gives the real port when 0 was asked for. IsListening() takes any nonzero value as
        // listening.
        m_port = m_server->serverPort();
        return true;
    }

    void stop() {
        if (m_server) {
            m_server->close();
            delete m_server;
            m_server = nullptr;
        }
        m_port = 0;
        const QList<QTcpSocket*> sockets = findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly);
        for (QTcpSocket* s : sockets) {
            // abort() can emit disconnected, and drop() would then release a socket that this loop
            // is about to delete.
            s->disconnect(this);
            s->abort();
            delete s;
        }
        m_connections = 0;
    }

    // Atomic because the listener object's thread reads these without a lock while the worker
    // writes them.
    std::atomic<int> m_port{0};
    std::atomic<int> m_connections{0};

private:
    // What a connection keeps between reads: whether a run is open, the list entry found at its
    // start, and the start time that its time requests carry.
    struct Run {
        bool active = false;
        ControllerAddress entry;
        QTime time;
    };

    void accept() {
        while (m_server && m_server->hasPendingConnections()) {
            QTcpSocket* socket = m_server->nextPendingConnection();
            // Taken over from the server, so that stop() finds the socket among the worker's
            // children and drop() can tell that it is still in service.
            socket->setParent(this);
            const QString peer = PeerAddressText(socket->peerAddress().toString());
            auto run = std::make_shared<Run>();
            auto timer = new QTimer(socket);
            timer->setSingleShot(true);
            // The timeout ends the run but keeps the connection; the next bytes make read() look
            // the peer up again.
            QObject::connect(timer, &QTimer::timeout, socket, [run] { run->active = false; });
            QObject::connect(socket, &QTcpSocket::readyRead, this,
                             [this, socket, peer, run, timer] { read(socket, peer, *run, timer); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
            ++m_connections;
            // The first run begins with the connection: a peer that is no configured controller is
            // not served at all.
            if (!begin(peer, *run, timer)) {
                drop(socket);
                continue;
            }
            // Bytes that arrived before readyRead was connected may bring no further signal, so
            // they are read here.
            if (socket->bytesAvailable() > 0)
                read(socket, peer, *run, timer);
        }
    }

    bool begin(const QString& peer, Run& run, QTimer* timer) {
        // Taken once per run, so several time requests in one run carry the same time.
        run.time = Clock::time();
        run.active = LookupControllerAddress(peer, &run.entry);
        if (run.active)
            timer->start(ControllerListener::RunLineMs);
        return run.active;
    }

    void drop(QTcpSocket* socket) {
        // A socket without this parent was dropped before; a second call must not lower the count
        // again.
        if (socket->parent() != this)
            return;
        socket->setParent(nullptr);
        // Comes before abort(), whose disconnected signal would lead back here.
        socket->disconnect(this);
        socket->abort();
        // Deferred, because drop() can be running inside one of this socket's own signals.
        socket->deleteLater();
        --m_connections;
    }

    void read(QTcpSocket* socket, const QString& peer, Run& run, QTimer* timer) {
        for (;;) {
            if (!run.active) {
                if (socket->bytesAvailable() == 0)
                    break;
                if (!begin(peer, run, timer)) {
                    drop(socket);
                    return;
                }
            }
            // An unfinished line stays in the socket's buffer until more bytes arrive.
            if (!socket->canReadLine())
                break;
            const QString line = ControllerProtocol::TrimLine(QString::fromLatin1(socket->readLine()));
            // Restarted per whole line, so one that trickles in does not prolong the run.
            timer->start(ControllerListener::RunLineMs);
            if (line.isEmpty()) {
                // Two lines, an empty one and two more make two runs: the bytes behind the empty
                // line begin the second with a new lookup and time.
                run.active = false;
                timer->stop();
                continue;
            }
            const ControllerProtocol::Line parsed = ControllerProtocol::ParseLine(line);
            ControllerListener* owner = m_owner;
            switch (parsed.kind) {
            case ControllerProtocol::Line::ChannelReport: {
                const int id = run.entry.controllerId;
                // The call carries copies, since the run may hold another entry, or the socket be
                // gone, by the time the owner's thread handles it.
                QMetaObject::invokeMethod(
                    owner, [owner, id, parsed] { owner->deliverReport(id, parsed); }, Qt::QueuedConnection);
                break;
            }
            case ControllerProtocol::Line::TimeRequest: {
                // The port comes from the list entry, not from this connection.
                const int port = run.entry.port;
                const QTime time = run.time;
                QMetaObject::invokeMethod(
                    owner, [owner, peer, port, time] { owner->deliverTimeRequest(peer, port, time); },
                    Qt::QueuedConnection);
                break;
            }
            default:
                break;
            }
        }
        // Whole lines are consumed by now, so only an unfinished one counts toward the 65536
        // bytes; a burst of short lines does not.
        if (socket->bytesAvailable() > MaxPendingBytes)
            drop(socket);
    }

    ControllerListener* m_owner;
    QTcpServer* m_server = nullptr;
};

// ---- The listener ------------------------------------------------------------------------------------

ControllerListener::ControllerListener(QObject* parent) : QObject(parent) {
    m_thread = new QThread();
    m_thread->setObjectName(QStringLiteral("tcps"));
    // Created without a parent, as moveToThread() requires.
    m_worker = new ListenerWorker(this);
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

ControllerListener::~ControllerListener() {
    ListenerWorker* worker = m_worker;
    // The server and sockets must be deleted on their own thread while its event loop still runs,
    // hence before quit().
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            worker->stop();
            delete worker;
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

bool ControllerListener::Start(const QString& address, int port, QString* error) {
    bool ok = false;
    QString err;
    ListenerWorker* worker = m_worker;
    // Blocking lets the lambda fill ok and err by reference; called from the worker's own thread
    // it would deadlock.
    QMetaObject::invokeMethod(
        worker, [&] { ok = worker->listen(address, port, &err); }, Qt::BlockingQueuedConnection);
    if (!ok && error)
        *error = err;
    return ok;
}

void ControllerListener::Stop() {
    ListenerWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->stop(); }, Qt::BlockingQueuedConnection);
}

bool ControllerListener::IsListening() const {
    return m_worker->m_port != 0;
}

int ControllerListener::Port() const {
    return m_worker->m_port;
}

int ControllerListener::ConnectionCount() const {
    return m_worker->m_connections;
}

void ControllerListener::deliverReport(int controllerId, const ControllerProtocol::Line& line) {
    // With no hook set, the report is dropped.
    if (const auto& hook = ControllerLinkHooks().channelReport)
        hook(controllerId, line);
}

void ControllerListener::deliverTimeRequest(const QString& ip, int port, const QTime& time) {
    if (const auto& hook = ControllerLinkHooks().timeRequest)
        hook(ip, port, time);
}

// ---- udps ----------------------------------------------------------------------------------------------

DatagramSink::DatagramSink(QObject* parent) : QObject(parent) {}

bool DatagramSink::Start(const QString& address, int port, QString* error) {
    Stop();
    bool ok = false;
    const QHostAddress host = bindAddress(address, &ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("Not an IPv4 address: %1").arg(address);
        return false;
    }
    m_socket = new QUdpSocket(this);
    if (!m_socket->bind(host, quint16(port))) {
        if (error)
            *error = m_socket->errorString();
        delete m_socket;
        m_socket = nullptr;
        return false;
    }
    connect(m_socket, &QUdpSocket::readyRead, this, [this] {
        while (m_socket && m_socket->hasPendingDatagrams()) {
            // Size 0 discards the content, but the datagram must be taken, or readyRead would not
            // come again.
            m_socket->receiveDatagram(0);
            ++m_received;
        }
    });
    return true;
}

void DatagramSink::Stop() {
    // Deleting null does nothing, so Stop() may come before any Start().
    delete m_socket;
    m_socket = nullptr;
}

bool DatagramSink::IsListening() const {
    return m_socket && m_socket->state() == QAbstractSocket::BoundState;
}

int DatagramSink::Port() const {
    return m_socket ? m_socket->localPort() : 0;
}
