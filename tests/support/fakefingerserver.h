#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>

class QTcpServer;
class QTcpSocket;

// A fingerprint server for the tests, on loopback in a thread of its own. It speaks the server
// protocol (command word and arguments separated by 0xFE, code page 1250, text answers,
// "DACTYRA_NO_DATA" for the empty answer), keeps enrolled templates of the simulated kit and matches
// them by finger. The matched record of an identification belongs to its connection.
//
// It can be told to misbehave: be down (the port refuses), stay silent, answer late, answer
// anything the test gives, send its answer in two pieces, close the connection in the middle of an
// answer, or send data nobody asked for after an answer.
class FakeFingerServer {
public:
    struct Record {
        QString fir;
        QString finger;
        qint32 fkNumeric = 0;
        QString fkAlpha;
        qint32 role = 0;
        QString flag;
        int id = 0; // the server's own number of the record
    };

    FakeFingerServer();
    ~FakeFingerServer();
    FakeFingerServer(const FakeFingerServer&) = delete;
    FakeFingerServer& operator=(const FakeFingerServer&) = delete;

    quint16 port() const { return m_port; }

    // Down: the port refuses connections and open connections are dropped.
    void setDown(bool down);
    // Requests are read but never answered.
    void setSilent(bool silent);
    // Each answer goes out this many milliseconds after its request arrived.
    void setDelay(int ms);
    // The bytes sent for a command instead of the real answer (an empty array ends the override).
    void setAnswer(const QString& command, const QByteArray& raw);
    // The answer goes out in two halves, this many milliseconds apart (0: in one piece); with a
    // command, only that command's answer is split (at <at> bytes when given, else in the middle).
    void setSplitGap(int ms, const QString& command = QString(), int at = -1);
    // Answers never end: after a request the server sends bytes for as long as the connection lasts.
    void setFlood(bool on);
    // Only the first half of the answer goes out, then the connection is closed.
    void setCloseMidAnswer(bool on);
    // This many milliseconds after each answer, these bytes follow unasked (ms < 0: never).
    void setUnsolicited(int ms, const QByteArray& raw);

    void addRecord(const QString& finger, qint32 fkNumeric, const QString& fkAlpha, qint32 role,
                   const QVariant& payload = {});
    QList<Record> records() const;
    // Every request as it arrived, and just the command words.
    QList<QByteArray> requests() const;
    QStringList commands() const;
    int connectionCount() const;
    void clearLog();

private:
    class Worker;
    friend class Worker;

    struct Config {
        bool silent = false;
        int delay = 0;
        QHash<QString, QByteArray> answers;
        int splitGap = 0;
        QString splitCommand;
        int splitAt = -1;
        bool flood = false;
        bool closeMid = false;
        int unsolicitedMs = -1;
        QByteArray unsolicited;
    };

    mutable QMutex m_mutex;
    Config m_config;
    QList<Record> m_records;
    QList<QByteArray> m_requests;
    int m_connections = 0;
    int m_nextId = 1;
    QThread m_thread;
    Worker* m_worker = nullptr;
    quint16 m_port = 0;
};
