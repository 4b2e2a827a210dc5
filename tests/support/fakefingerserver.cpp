/*
 * Plays a fingerprint server on the local host, with faults that a test can switch on. A worker
 * object in its own thread owns the listener and the sockets, while records, settings and logs are
 * shared with the test's thread under m_mutex. Each request is logged, then answered from a fixed
 * answer or by handle(), and sent whole, late, in two parts, cut off or followed by extra bytes,
 * as the settings say. Starting, stopping and setDown() run in the worker's thread and block the
 * caller until done; the other setters only change the settings that the next request copies.
 */
#include "fakefingerserver.h"

#include "fingerprintkit.h"

#include <QMutexLocker>
#include <QPointer>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {
constexpr char Sep = char(0xFE);

QString decode(const QByteArray& b) {
    return QStringDecoder("windows-1250").decode(b);
}
QByteArray encode(const QString& s) {
    return QStringEncoder("windows-1250").encode(s);
}
} // namespace

// Its slots and timers run in the server's thread, so the sockets need no lock. Whatever it
// reaches through m_owner is shared and needs m_mutex.
class FakeFingerServer::Worker : public QObject {
public:
    explicit Worker(FakeFingerServer* owner) : m_owner(owner) {}

    quint16 listen(quint16 port) {
        // The listener is created here and not in the constructor, because the constructor still
        // runs in the caller's thread and a QTcpServer belongs to the thread that makes it. Port 0
        // lets the system choose; the real port is returned.
        if (!m_server) {
            m_server = new QTcpServer(this);
            connect(m_server, &QTcpServer::newConnection, this, &Worker::accept);
        }
        m_server->listen(QHostAddress::LocalHost, port);
        return m_server->serverPort();
    }

    void stop() {
        if (m_server)
            m_server->close();
        // Closed sockets are not taken out of the list; their QPointer becomes null once they are
        // deleted.
        for (const QPointer<QTcpSocket>& s : std::as_const(m_sockets))
            if (s)
                s->abort();
        m_sockets.clear();
    }

private:
    void accept() {
        // One signal can stand for several waiting connections, so all are taken.
        while (QTcpSocket* s = m_server->nextPendingConnection()) {
            {
                QMutexLocker lock(&m_owner->m_mutex);
                ++m_owner->m_connections;
            }
            m_sockets.append(s);
            // The id of the record last identified on this connection, 0 for none. FkAlpha, Role
            // and the like answer from it, so each connection has its own match.
            s->setProperty("matched", 0);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { request(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    }

    void request(QTcpSocket* s) {
        const QByteArray data = s->readAll();
        Config config;
        {
            // The settings are copied so that one request sees a consistent set, even if the test
            // changes them during a delay. The block ends before handle() locks the same mutex.
            QMutexLocker lock(&m_owner->m_mutex);
            m_owner->m_requests.append(data);
            config = m_owner->m_config;
        }
        // The request is already logged, but handle() doesn't run, so no record or match changes.
        if (config.silent)
            return;
        QStringList parts;
        // Split on the raw separator byte first and decoded after, since 0xFE would otherwise turn
        // into a letter of windows-1250.
        for (const QByteArray& p : data.split(Sep))
            parts.append(decode(p));
        const QString command = parts.value(0);
        // A fixed answer replaces handle() altogether: an EnrollFIR answered this way stores
        // nothing.
        QByteArray answer = config.answers.value(command);
        if (answer.isEmpty())
            answer = encode(handle(s, parts));

        // The timers below may fire after the socket is deleted, so they hold a QPointer and check
        // it.
        QPointer<QTcpSocket> socket(s);
        if (config.flood) {
            // 64 KiB at a time, whenever the connection has taken the last piece, until it closes.
            auto* timer = new QTimer(s);
            // A new piece is queued only while less than 64 KiB is waiting, so the buffer stays
            // below 128 KiB however slowly the client reads.
            connect(timer, &QTimer::timeout, s, [socket] {
                if (socket && socket->state() == QAbstractSocket::ConnectedState &&
                    socket->bytesToWrite() < 65536)
                    socket->write(QByteArray(65536, '7'));
            });
            timer->start(1);
            return;
        }
        // An empty splitCommand splits the answers to all commands.
        const bool split =
            config.splitGap > 0 && (config.splitCommand.isEmpty() || config.splitCommand == command);
        auto send = [socket, answer, config, split] {
            if (!socket || socket->state() != QAbstractSocket::ConnectedState)
                return;
            // Goes before splitting and extra bytes. At least one byte is sent: "10202" is cut to
            // "10", and "0" is sent whole, as half of one byte would be none.
            if (config.closeMid) {
                socket->write(answer.left(qMax<qsizetype>(1, answer.size() / 2)));
                socket->disconnectFromHost();
                return;
            }
            if (split) {
                // A negative splitAt means the middle, so "10202" goes as "10" and "202"; a larger
                // one is capped at the answer's length.
                const qsizetype half =
                    config.splitAt >= 0 ? qMin<qsizetype>(config.splitAt, answer.size()) : answer.size() / 2;
                socket->write(answer.left(half));
                // Pushes the first part out now, so that it doesn't wait in the buffer and leave
                // together with the rest.
                socket->flush();
                QTimer::singleShot(config.splitGap, socket, [socket, rest = answer.mid(half)] {
                    if (socket)
                        socket->write(rest);
                });
            } else {
                socket->write(answer);
            }
            // Counted from the end of the answer: with a gap of 50 and unsolicitedMs of 20 the
            // extra bytes go after 70 ms. A negative value turns them off.
            if (config.unsolicitedMs >= 0)
                QTimer::singleShot((split ? config.splitGap : 0) + config.unsolicitedMs, socket,
                                   [socket, config] {
                                       if (socket)
                                           socket->write(config.unsolicited);
                                   });
        };
        if (config.delay > 0)
            QTimer::singleShot(config.delay, this, send);
        else
            send();
    }

    // The server's own behaviour: keeps templates, matches by finger, removes.
    QString handle(QTcpSocket* s, const QStringList& parts) {
        // Held for the whole call, because records is a reference to the shared list.
        QMutexLocker lock(&m_owner->m_mutex);
        QList<Record>& records = m_owner->m_records;
        const QString command = parts.value(0);
        // Answers 0 when at least one record went and 10702 when none matched.
        const auto removeWhere = [&records](const std::function<bool(const Record&)>& match) {
            const qsizetype before = records.size();
            records.removeIf(match);
            return QString::number(records.size() < before ? 0 : 10702);
        };
        if (command == QLatin1String("IdentifyFIR")) {
            const auto finger = SimulatedFingerprintKit::FingerOf(parts.value(1));
            if (!finger)
                return QStringLiteral("10104");
            for (const Record& r : std::as_const(records)) {
                if (r.finger == *finger) {
                    s->setProperty("matched", r.id);
                    return QStringLiteral("0");
                }
            }
            // A failed search forgets the earlier match, so later queries don't return the
            // previous person's data.
            s->setProperty("matched", 0);
            return QStringLiteral("10202");
        }
        if (command == QLatin1String("EnrollFIR")) {
            const auto finger = SimulatedFingerprintKit::FingerOf(parts.value(1));
            // The command and its five fields make six parts; this check has to come before
            // parts[1] to parts[5] are indexed.
            if (parts.size() != 6 || !finger)
                return QStringLiteral("10104");
            Record r;
            r.fir = parts[1];
            r.finger = *finger;
            r.fkNumeric = parts[2].toInt();
            r.fkAlpha = parts[3];
            r.role = parts[4].toInt();
            r.flag = parts[5];
            // Either the same numeric key or the same finger is a duplicate, while fkAlpha may
            // repeat. The check comes before the id is taken, so a refused enrolment uses up no
            // id.
            for (const Record& e : std::as_const(records))
                if (e.fkNumeric == r.fkNumeric || e.finger == r.finger)
                    return QStringLiteral("10701");
            r.id = m_owner->m_nextId++;
            records.append(r);
            return QStringLiteral("0");
        }
        if (command == QLatin1String("RemoveFIR")) {
            const auto finger = SimulatedFingerprintKit::FingerOf(parts.value(1));
            return removeWhere([&](const Record& r) { return finger && r.finger == *finger; });
        }
        if (command == QLatin1String("RemoveKeyAlpha"))
            return removeWhere([&](const Record& r) { return r.fkAlpha == parts.value(1); });
        if (command == QLatin1String("RemoveKeyNumeric"))
            return removeWhere([&](const Record& r) { return r.fkNumeric == parts.value(1).toInt(); });

        // The record is looked up by id each time, so one removed after the match counts as no
        // match.
        const int matched = s->property("matched").toInt();
        const Record* record = nullptr;
        for (const Record& r : std::as_const(records))
            if (r.id == matched)
                record = &r;
        QString text;
        // Checked before the command, so an unknown command gets 10001 only on a connection with a
        // match and the no-data text otherwise.
        if (!record)
            text.clear();
        else if (command == QLatin1String("FkAlpha"))
            text = record->fkAlpha;
        else if (command == QLatin1String("FkNumeric"))
            text = QString::number(record->fkNumeric);
        else if (command == QLatin1String("Role"))
            text = QString::number(record->role);
        else if (command == QLatin1String("FIR"))
            text = record->fir;
        else if (command == QLatin1String("ID"))
            text = QString::number(record->id);
        else
            return QStringLiteral("10001");
        // An empty field, such as a blank fkAlpha, is answered like a missing record.
        return text.isEmpty() ? QStringLiteral("DACTYRA_NO_DATA") : text;
    }

    FakeFingerServer* m_owner;
    QTcpServer* m_server = nullptr;
    QList<QPointer<QTcpSocket>> m_sockets;
};

FakeFingerServer::FakeFingerServer() {
    // Made without a parent, since an object with a parent can't be moved to another thread; the
    // finished signal deletes it instead.
    m_worker = new Worker(this);
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    // Blocks until the worker listens, so m_port is set when the constructor returns.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_port = m_worker->listen(0); }, Qt::BlockingQueuedConnection);
}

FakeFingerServer::~FakeFingerServer() {
    // The sockets are closed in their own thread while its event loop still runs; only then is the
    // thread ended and waited for, before the members it uses go away.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->stop(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

// Going down also cuts the open connections. Coming back uses the same m_port, so clients can
// reconnect to the address they know.
void FakeFingerServer::setDown(bool down) {
    QMetaObject::invokeMethod(
        m_worker,
        [this, down] {
            if (down)
                m_worker->stop();
            else
                m_worker->listen(m_port);
        },
        Qt::BlockingQueuedConnection);
}

void FakeFingerServer::setSilent(bool silent) {
    QMutexLocker lock(&m_mutex);
    m_config.silent = silent;
}

void FakeFingerServer::setDelay(int ms) {
    QMutexLocker lock(&m_mutex);
    m_config.delay = ms;
}

// Empty bytes remove the fixed answer and bring back the server's own behaviour.
void FakeFingerServer::setAnswer(const QString& command, const QByteArray& raw) {
    QMutexLocker lock(&m_mutex);
    if (raw.isEmpty())
        m_config.answers.remove(command);
    else
        m_config.answers.insert(command, raw);
}

void FakeFingerServer::setSplitGap(int ms, const QString& command, int at) {
    QMutexLocker lock(&m_mutex);
    m_config.splitGap = ms;
    m_config.splitCommand = command;
    m_config.splitAt = at;
}

void FakeFingerServer::setFlood(bool on) {
    QMutexLocker lock(&m_mutex);
    m_config.flood = on;
}

void FakeFingerServer::setCloseMidAnswer(bool on) {
    QMutexLocker lock(&m_mutex);
    m_config.closeMid = on;
}

void FakeFingerServer::setUnsolicited(int ms, const QByteArray& raw) {
    QMutexLocker lock(&m_mutex);
    m_config.unsolicitedMs = ms;
    m_config.unsolicited = raw;
}

// Skips the duplicate check of EnrollFIR, so a test can store the same finger twice; IdentifyFIR
// then finds the one added first.
void FakeFingerServer::addRecord(const QString& finger, qint32 fkNumeric, const QString& fkAlpha, qint32 role,
                                 const QVariant& payload) {
    QMutexLocker lock(&m_mutex);
    Record r;
    r.fir = SimulatedFingerprintKit::MakeTemplate(finger, true, payload);
    r.finger = finger;
    r.fkNumeric = fkNumeric;
    r.fkAlpha = fkAlpha;
    r.role = role;
    r.flag = QStringLiteral("-1");
    r.id = m_nextId++;
    m_records.append(r);
}

QList<FakeFingerServer::Record> FakeFingerServer::records() const {
    QMutexLocker lock(&m_mutex);
    return m_records;
}

QList<QByteArray> FakeFingerServer::requests() const {
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QStringList FakeFingerServer::commands() const {
    QMutexLocker lock(&m_mutex);
    QStringList list;
    for (const QByteArray& r : m_requests)
        list.append(decode(r.split(Sep).value(0)));
    return list;
}

int FakeFingerServer::connectionCount() const {
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

// Only the logs are cleared; records, settings and the next id stay.
void FakeFingerServer::clearLog() {
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
    m_connections = 0;
}
