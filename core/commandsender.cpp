/*
 * Queues commands and time answers from other threads and delivers them one by one on the thread
 * that run() occupies. Callers touch the two lists under m_lock, then wakeIfIdle() may cut a sleep
 * short under m_sleepLock; the two locks are never held together. run() picks an entry, deliver()
 * writes it until the echo matches, and pause() both spaces the rounds and tells whether to go on.
 */
#include "commandsender.h"

#include "controllerprotocol.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <algorithm>
#include <exception>

tcp_send::tcp_send(const SenderTimings& timings, QObject* parent) : QThread(parent), m_timings(timings) {
    start();
}

tcp_send::~tcp_send() {
    // run() uses the queues, locks and timings until it returns, so the members must not go before
    // that.
    Stop();
    wait();
}

bool tcp_send::AddCommand(const QString& host, int port, const QString& command) {
    {
        QMutexLocker lock(&m_lock);
        if (m_queue.size() >= MaxQueued) {
            // Unlocked before the emit, so that a directly connected slot can call back into the
            // sender without blocking on m_lock.
            lock.unlock();
            emit ResultLine(RefusedLine(host, port, command));
            return false;
        }
        m_queue.enqueue(S_h2s{host, port, command});
    }
    wakeIfIdle();
    return true;
}

void tcp_send::AddTimeAnswer(const QString& host, int port, const QString& command) {
    {
        QMutexLocker lock(&m_lock);
        auto waiting = std::find_if(m_answers.begin(), m_answers.end(),
                                    [&](const S_h2s& a) { return a.port == port && a.host == host; });
        if (waiting != m_answers.end())
            waiting->command = command;
        else
            m_answers.append(S_h2s{host, port, command});
    }
    wakeIfIdle();
}

void tcp_send::wakeIfIdle() {
    // A round that found nothing to deliver need not be waited out.
    QMutexLocker lock(&m_sleepLock);
    // False during the gap after a delivery and during the wait for an echo, which a new command
    // must not shorten.
    if (m_idle)
        m_wake.wakeAll();
}

int tcp_send::QueueLength() const {
    QMutexLocker lock(&m_lock);
    // The entry being delivered has already left its queue and is not counted.
    return int(m_queue.size() + m_answers.size());
}

void tcp_send::Stop() {
    QMutexLocker lock(&m_sleepLock);
    m_stop = true;
    m_wake.wakeAll();
}

bool tcp_send::stopping() const {
    QMutexLocker lock(&m_sleepLock);
    return m_stop;
}

bool tcp_send::pause(int ms, bool idle) {
    QMutexLocker lock(&m_sleepLock);
    m_idle = idle;
    // m_stop is tested under the lock that Stop() takes, so a stop set just before the wait is not
    // missed.
    if (!m_stop && ms > 0)
        m_wake.wait(&m_sleepLock, QDeadlineTimer(ms));
    m_idle = false;
    return !m_stop;
}

QString tcp_send::CantConnectLine(const QString& host, int port, int count) {
    return QStringLiteral("Can't connect to Host: %1, Port: %2, count: %3").arg(host).arg(port).arg(count);
}

QString tcp_send::SentLine(const QString& host, int port, const QString& command) {
    return QStringLiteral("Sent : %1 %2 %3").arg(host).arg(port).arg(command);
}

QString tcp_send::ErrorLine(const QString& host, int port, const QString& command) {
    return QStringLiteral("Sending error! %1 %2 %3").arg(host).arg(port).arg(command);
}

QString tcp_send::RefusedLine(const QString& host, int port, const QString& command) {
    return QStringLiteral("Queue full, not sent! %1 %2 %3").arg(host).arg(port).arg(command);
}

void tcp_send::run() {
    try {
        // Created here so that the socket belongs to this thread, where its blocking waits run.
        QTcpSocket client;
        while (!stopping()) {
            S_h2s entry;
            bool have = false;
            {
                QMutexLocker lock(&m_lock);
                if (!m_queue.isEmpty()) {
                    entry = m_queue.dequeue();
                    have = true;
                } else if (!m_answers.isEmpty()) {
                    entry = m_answers.takeFirst();
                    have = true;
                }
            }
            if (have)
                deliver(client, entry);
            // After a delivery the round is waited out, so two commands are at least pollMs apart.
            if (!pause(m_timings.pollMs, !have))
                break;
        }
    } catch (const std::exception&) {
        // The thread ends; the main form starts a new sender.
    } catch (...) {
    }
    // Reached on a stop and after an exception alike; entries still waiting go without a result
    // line.
    QMutexLocker lock(&m_lock);
    m_queue.clear();
    m_answers.clear();
}

QString tcp_send::readReply(QTcpSocket& client) {
    QElapsedTimer timer;
    timer.start();
    while (!client.canReadLine()) {
        // The limit covers the whole line: with readMs 500 and a first part after 300 ms, the rest
        // gets at most 200 ms.
        const qint64 left = m_timings.readMs - timer.elapsed();
        if (left <= 0 || client.state() != QAbstractSocket::ConnectedState)
            return QString();
        if (!client.waitForReadyRead(int(left)))
            return QString();
    }
    return QString::fromLatin1(client.readLine());
}

void tcp_send::deliver(QTcpSocket& client, const S_h2s& entry) {
    const QString wanted = ControllerProtocol::TrimLine(entry.command);
    const QByteArray line = entry.command.toLatin1() + "\r\n";
    QString reply;
    int tries = 0;
    // Failed connections and unanswered writes draw on the same count: with 5 tries, two failed
    // connections leave at most three writes.
    while (ControllerProtocol::TrimLine(reply) != wanted && tries < m_timings.tries && !stopping()) {
        if (client.state() != QAbstractSocket::ConnectedState) {
            client.abort();
            client.connectToHost(entry.host, quint16(entry.port));
            if (!client.waitForConnected(m_timings.connectMs)) {
                client.abort();
                ++tries;
                emit ResultLine(CantConnectLine(entry.host, entry.port, tries));
                continue;
            }
        }
        reply.clear();
        if (client.write(line) == line.size() && client.waitForBytesWritten(m_timings.readMs)) {
            // A stop cuts this pause short; the reply is still read before the loop condition ends
            // the tries.
            pause(m_timings.pauseMs);
            reply = readReply(client);
        }
        ++tries;
    }
    emit ResultLine(ControllerProtocol::TrimLine(reply) == wanted
                        ? SentLine(entry.host, entry.port, entry.command)
                        : ErrorLine(entry.host, entry.port, entry.command));
    // The next entry may be for another controller, and a socket still connected would skip
    // connectToHost() and write to this one.
    client.abort();
}
