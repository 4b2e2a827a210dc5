#pragma once

// The controller command sender: a thread that takes commands (host, port, command line) from a queue
// and delivers each to its controller over a TCP connection of its own, writing the line again until
// the controller echoes it.
//
// Every round (pollMs) it takes the oldest command, if any, and delivers it; a command added while it
// sleeps after a round that had none is taken at once, while two deliveries are always at least a
// round apart. It connects (giving up
// after connectMs; a failure counts as a try and is reported "Can't connect to Host: %s, Port: %i,
// count: %i"), writes the line with CR LF, pauses pauseMs and reads one line ended by LF, waiting at
// most readMs; a reply that equals the command (both trimmed) ends the tries, else it tries again on the
// same connection, up to `tries` tries in all. Then it reports "Sent : %s %i %s" or "Sending error! %s
// %i %s" and closes the connection.
//
// Two queues feed it. The operators' commands (start, stop, status requests) wait in order, at most
// MaxQueued of them: one more is refused with a result line of its own. The answers to controllers'
// time requests wait apart, one per controller (host and port): a newer answer takes the place of the
// one still waiting, so a controller that asks in a burst gets one answer with the newest time. An
// operator's command never waits behind a time answer: a round takes a time answer only when no
// command waits.
//
// The lock of the queues is held only while a command is appended or taken. The sender touches no
// screen and no database: its result lines leave through the signal ResultLine, which the main form
// receives queued, so nothing the main thread does can block the sender. Stop() ends it after the
// command being delivered (whose tries end at the next check, with its result line); what is still
// queued is dropped.

#include <QList>
#include <QMutex>
#include <QQueue>
#include <QString>
#include <QThread>
#include <QWaitCondition>

class QTcpSocket;

// One queued command.
struct S_h2s {
    QString host;
    int port = 0;
    QString command;
};

struct SenderTimings {
    int pollMs = 200;
    int pauseMs = 50;
    int readMs = 500;
    int connectMs = 2000;
    int tries = 5;
};

class tcp_send : public QThread {
    Q_OBJECT
public:
    // Starts the thread at once with an empty queue.
    explicit tcp_send(const SenderTimings& timings = SenderTimings(), QObject* parent = nullptr);
    // Stops the thread and waits for it.
    ~tcp_send() override;

    static constexpr int MaxQueued = 1000;

    // Appends an operator's command; any thread may call it. False, with the result line
    // RefusedLine, when MaxQueued commands wait already.
    bool AddCommand(const QString& host, int port, const QString& command);
    // Queues the answer to a time request of the controller at host and port, in place of an answer
    // to it that still waits; any thread may call it.
    void AddTimeAnswer(const QString& host, int port, const QString& command);
    // The commands and time answers waiting.
    int QueueLength() const;
    // Tells the thread to stop (it ends after the command being delivered).
    void Stop();

    static QString CantConnectLine(const QString& host, int port, int count);
    static QString SentLine(const QString& host, int port, const QString& command);
    static QString ErrorLine(const QString& host, int port, const QString& command);
    static QString RefusedLine(const QString& host, int port, const QString& command);

signals:
    void ResultLine(const QString& line);

protected:
    // The thread's body (Execute).
    void run() override;

private:
    void deliver(QTcpSocket& client, const S_h2s& entry);
    QString readReply(QTcpSocket& client);
    // Sleeps, waking early when told to stop, and after a round without a command also when one is
    // added; false when told to stop.
    bool pause(int ms, bool idle = false);
    bool stopping() const;
    void wakeIfIdle();

    const SenderTimings m_timings;
    mutable QMutex m_lock;
    QQueue<S_h2s> m_queue;  // the operators' commands
    QList<S_h2s> m_answers; // time answers, one per host and port, in the order they first came
    mutable QMutex m_sleepLock;
    QWaitCondition m_wake;
    bool m_stop = false; // guarded by m_sleepLock
    bool m_idle = false; // guarded by m_sleepLock: the sleep follows a round without a command
};
