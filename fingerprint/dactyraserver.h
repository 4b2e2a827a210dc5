#pragma once

#include "dactyra_export.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QTcpSocket;

// The outcome of one request to the fingerprint server: error 0 and the answer (text, and for the
// numeric queries the number), or a result code of DactyraTool::Dactyra_Error.
struct DACTYRA_EXPORT DactyraReply {
    qint32 error = 0;
    QString text;
    qint32 number = 0;
    // A NUL byte stood before the end of the answer: two answers ran together.
    bool joined = false;
    bool ok() const { return error == 0; }
};

// The link to the outside fingerprint server.
//
// Protocol: one TCP connection that the link opens and keeps for later requests; a request is the
// command word and its arguments separated by the byte 0xFE, written in one piece with no length or
// line end; texts travel in code page 1250, numbers as decimal digits, a
// boolean as "-1" or "0". The answer is text; "DACTYRA_NO_DATA" stands for the empty answer.
//
// A request is synchronous for its caller, but while it waits for the connection and for the answer
// (each up to RemoteTimeOut seconds) it runs a local event loop, so the thread's timers and other
// handlers go on. Because the protocol has no framing, an answer is read until the connection has
// been quiet for QuietInterval milliseconds after its first bytes.
//
// What keeps answers apart:
// - after a time-out the connection is dropped and the next request opens a new one, so an answer
//   that comes late is never read as the answer to a later request;
// - bytes that arrive while no request waits (the rest of an answer split by a long pause, a copy of
//   an answer) show that the connection is out of step: they are never read as an answer, and the
//   next command opens a new connection, while a query about an identification fails (10705), since
//   its connection can no longer be trusted to answer for the record that matched; a request looks
//   for such bytes on the connection before it is written, also when no event loop ran since the
//   last answer;
// - an answer longer than MaxAnswerBytes is refused (10705) and the connection dropped;
// - a request that arrives while another one waits is refused with DactyraERROR_BUSY.
class DACTYRA_EXPORT DactyraServer : public QObject {
    Q_OBJECT
public:
    static constexpr char Separator = char(0xFE);
    static constexpr const char* NoData = "DACTYRA_NO_DATA";
    static constexpr int DefaultQuietInterval = 150;
    // The longest answer taken: far above a template (a few kilobytes), far below what a server that
    // never stops sending would fill memory with.
    static constexpr qint64 MaxAnswerBytes = 1 << 20;

    explicit DactyraServer(QObject* parent = nullptr);
    ~DactyraServer() override;

    // Putting a value only stores it; the next request reconnects when host or port differ from the
    // connection's.
    QString RemoteHost() const { return m_remoteHost; }
    void setRemoteHost(const QString& host) { m_remoteHost = host; }
    qint32 RemotePort() const { return m_remotePort; }
    void setRemotePort(qint32 port) { m_remotePort = port; }
    // Seconds; the longest wait for a connection, and again for an answer.
    qint16 RemoteTimeOut() const { return m_remoteTimeOut; }
    void setRemoteTimeOut(qint16 seconds) { m_remoteTimeOut = seconds; }
    // Milliseconds of silence after which an answer counts as complete.
    int QuietInterval() const { return m_quietInterval; }
    void setQuietInterval(int ms) { m_quietInterval = ms; }

    // Prepares the socket (a request also does it when needed).
    void Initialize();
    // Starts connecting to RemoteHost:RemotePort and returns at once.
    void Connect();
    // Closes the connection.
    void Disconnect();

    // Commands: the server's result code, the number the answer begins with ("0 0" is 0, "12abc" 12),
    // or a result code of the link (10703, 10704, 10705, 15003). An answer that does not begin with a
    // number, or that was cut, gives DactyraERROR_SERVER_BAD_ANSWER.
    qint32 IdentifyFIR(const QString& fir);
    qint32 EnrollFIR(const QString& fir, qint32 fkNumeric, const QString& fkAlpha, qint32 role,
                     bool flag = true);
    qint32 RemoveFIR(const QString& fir);
    qint32 RemoveKeyAlpha(const QString& key);
    qint32 RemoveKeyNumeric(qint32 key);

    // Queries about the record that the last IdentifyFIR matched. They go only over the connection
    // that identification used: when it is gone they fail with 10704 rather than ask a new
    // connection, which would answer for another record or none; when it is out of step they fail
    // with 10705. ID and FkNumeric take the number the answer begins with, Role needs the whole
    // answer to be a whole number (number); FIR and FkAlpha give the text ("" for
    // "DACTYRA_NO_DATA"). An answer with a NUL byte before its end (two answers run together) is
    // refused with 10705.
    DactyraReply ID();
    DactyraReply FkNumeric();
    DactyraReply Role();
    DactyraReply FIR();
    DactyraReply FkAlpha();

    enum class ConnectionUse {
        OpenWhenNeeded, // (re)connect when closed, in error or pointing elsewhere
        CurrentOnly     // only the open connection, whatever the settings say now
    };
    // Sends one request and waits for its answer; text holds the answer.
    DactyraReply SendRequest(const QByteArray& request, ConnectionUse use = ConnectionUse::OpenWhenNeeded);

    bool IsBusy() const { return m_busy; }
    bool IsConnected() const;
    // Waits a quiet interval and tells whether the connection stayed in step: no bytes arrived after
    // the last answer was taken. The answers of an identification are trusted only when it did; the
    // rest of an answer split by a pause of up to twice the quiet interval is caught this way.
    bool StaysInStep();

    // The bytes of a request: the command word, then each argument, separated by 0xFE. A query with
    // no argument ends with the separator.
    static QByteArray BuildRequest(const QString& command, const QStringList& arguments);
    // A text in code page 1250. A character that the code page lacks, or that would become the
    // separator byte (U+0163), becomes '?', so no text can split itself into two arguments.
    static QByteArray EncodeText(const QString& text);
    static QString DecodeText(const QByteArray& bytes);
    // A whole 32-bit number, possibly with a sign and a fraction that is rounded off, and with blanks,
    // line ends or terminating NUL bytes around it; anything else is not a number.
    static bool ParseNumber(const QString& answer, qint32* value);
    // The number an answer begins with (after blanks), with a sign and a fraction that is rounded off,
    // whatever follows it; false when it begins with anything else or does not fit 32 bits.
    static bool ParseLeadingNumber(const QString& answer, qint32* value);

private:
    enum class Wait { Done, TimedOut, Gone };
    // Runs a local event loop until done() holds, or the deadline passes (ms, monotonic clock).
    Wait waitUntil(const std::function<bool()>& done, qint64 deadlineMs);
    void dataArrived();
    qint32 ensureConnected(ConnectionUse use);
    qint32 command(const QString& word, const QStringList& arguments);
    DactyraReply numberQuery(const QString& word, bool whole);
    DactyraReply textQuery(const QString& word);
    static qint64 nowMs();

    QPointer<QTcpSocket> m_socket;
    QString m_remoteHost;
    qint32 m_remotePort = 0;
    qint16 m_remoteTimeOut = 0;
    int m_quietInterval = DefaultQuietInterval;
    // Where the open connection goes.
    QString m_peerHost;
    qint32 m_peerPort = 0;
    bool m_busy = false;
    bool m_reading = false;   // a request is waiting for its answer
    bool m_outOfStep = false; // bytes came while no request waited
};
