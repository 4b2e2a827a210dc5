#include "dactyraserver.h"

#include "dactyratool.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>
#include <cmath>
#include <limits>

using namespace DactyraTool;

namespace {
constexpr const char* CodePage = "windows-1250";

// Unicode to code page 1250, made once by decoding every byte of the code page. The separator byte
// is left out, so a text can never produce it.
const QHash<char32_t, char>& cp1250Table() {
    static const QHash<char32_t, char> table = [] {
        QHash<char32_t, char> t;
        QStringDecoder decoder(CodePage, QStringConverter::Flag::Stateless);
        for (int b = 1; b < 256; ++b) {
            if (char(b) == DactyraServer::Separator)
                continue;
            const QString s = decoder.isValid() ? decoder.decode(QByteArray(1, char(b))) : QString(QChar(b));
            if (s.size() == 1 && s[0] != QChar::ReplacementCharacter)
                t.insert(s[0].unicode(), char(b));
        }
        return t;
    }();
    return table;
}

// The hourglass while a request runs; the pointer that the host had before comes back.
class WaitCursor {
public:
    WaitCursor() : m_on(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_on)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor() {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_on;
};
} // namespace

DactyraServer::DactyraServer(QObject* parent) : QObject(parent) {}

DactyraServer::~DactyraServer() {
    if (m_socket)
        m_socket->abort();
}

qint64 DactyraServer::nowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

void DactyraServer::Initialize() {
    if (m_socket)
        return;
    m_socket = new QTcpSocket(this);
    // Qt stops reading from the connection when its buffer is full, so a server that never stops
    // sending cannot fill the memory; an answer larger than the cap is refused anyway.
    m_socket->setReadBufferSize(MaxAnswerBytes + 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &DactyraServer::dataArrived);
}

void DactyraServer::dataArrived() {
    if (!m_reading)
        m_outOfStep = true;
}

bool DactyraServer::StaysInStep() {
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return !m_outOfStep;
    QPointer<DactyraServer> self(this);
    QTcpSocket* s = m_socket;
    const auto stray = [this, s] { return m_outOfStep || s->bytesAvailable() > 0; };
    waitUntil(stray, nowMs() + qMax(m_quietInterval, 0));
    return self && !stray();
}

void DactyraServer::Connect() {
    Initialize();
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    m_outOfStep = false;
    m_peerHost = m_remoteHost;
    m_peerPort = m_remotePort;
    // A port outside the TCP range is not cut down to one that happens to fit: no connection.
    if (m_remoteHost.isEmpty() || m_remotePort < 1 || m_remotePort > 65535)
        return;
    m_socket->connectToHost(m_remoteHost, quint16(m_remotePort));
}

void DactyraServer::Disconnect() {
    if (m_socket)
        m_socket->abort();
}

bool DactyraServer::IsConnected() const {
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

DactyraServer::Wait DactyraServer::waitUntil(const std::function<bool()>& done, qint64 deadlineMs) {
    QPointer<DactyraServer> self(this);
    QPointer<QTcpSocket> socket = m_socket;
    while (!done()) {
        const qint64 left = deadlineMs - nowMs();
        if (left <= 0)
            return Wait::TimedOut;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(socket, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
        connect(socket, &QTcpSocket::stateChanged, &loop, &QEventLoop::quit);
        connect(socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        connect(socket, &QObject::destroyed, &loop, &QEventLoop::quit);
        timer.start(int(qMin<qint64>(left, std::numeric_limits<int>::max())));
        loop.exec();
        // The host may have deleted the control from a handler that ran inside the loop.
        if (!self || !socket)
            return Wait::Gone;
    }
    return Wait::Done;
}

qint32 DactyraServer::ensureConnected(ConnectionUse use) {
    QTcpSocket* s = m_socket;
    if (use == ConnectionUse::CurrentOnly)
        return s->state() == QAbstractSocket::ConnectedState ? 0 : qint32(DactyraERROR_SERVER_NOT_CONNECTED);
    if (s->state() == QAbstractSocket::ConnectedState && m_peerHost == m_remoteHost &&
        m_peerPort == m_remotePort)
        return 0;
    // Closed, in error, closed by the server, or pointing at another host or port: connect anew.
    Connect();
    const qint64 deadline = nowMs() + qint64(qMax<qint16>(m_remoteTimeOut, 0)) * 1000;
    const Wait w = waitUntil(
        [s] {
            const auto st = s->state();
            return st != QAbstractSocket::HostLookupState && st != QAbstractSocket::ConnectingState;
        },
        deadline);
    if (w == Wait::Gone)
        return DactyraERROR_SERVER_NOT_CONNECTED;
    if (s->state() != QAbstractSocket::ConnectedState) {
        s->abort();
        return DactyraERROR_SERVER_NOT_CONNECTED;
    }
    return 0;
}

DactyraReply DactyraServer::SendRequest(const QByteArray& request, ConnectionUse use) {
    DactyraReply reply;
    if (m_busy) {
        reply.error = DactyraERROR_BUSY;
        return reply;
    }
    m_busy = true;
    QPointer<DactyraServer> self(this);
    auto done = qScopeGuard([&] {
        if (self)
            m_busy = false;
    });
    WaitCursor cursor;
    Initialize();

    // Bytes that came after the last answer was taken belong to no request of ours: never read as an
    // answer. A command goes over a new connection, which carries nothing old; a query about an
    // identification cannot, and fails. Bytes that reached the connection while no event loop ran
    // since (a caller sending its requests one after the other) still wait in the system: a look
    // that does not wait takes them in first.
    if (m_socket->state() == QAbstractSocket::ConnectedState && !m_outOfStep &&
        m_socket->bytesAvailable() == 0)
        m_socket->waitForReadyRead(0);
    if (m_outOfStep || m_socket->bytesAvailable() > 0) {
        m_socket->abort();
        m_outOfStep = false;
        if (use == ConnectionUse::CurrentOnly) {
            reply.error = DactyraERROR_SERVER_BAD_ANSWER;
            return reply;
        }
    }

    reply.error = ensureConnected(use);
    if (!self || reply.error != 0)
        return reply;

    QTcpSocket* s = m_socket;
    const qint64 timeoutMs = qint64(qMax<qint16>(m_remoteTimeOut, 0)) * 1000;
    const auto answerOrClosed = [s] {
        return s->bytesAvailable() > 0 || s->state() != QAbstractSocket::ConnectedState;
    };

    m_reading = true;
    auto stopReading = qScopeGuard([&] {
        if (self)
            m_reading = false;
    });
    if (s->write(request) != request.size()) {
        s->abort();
        reply.error = DactyraERROR_SERVER_NOT_CONNECTED;
        return reply;
    }

    Wait w = waitUntil(answerOrClosed, nowMs() + timeoutMs);
    if (w == Wait::Gone) {
        reply.error = DactyraERROR_SERVER_TIMEOUT;
        return reply;
    }
    if (w == Wait::TimedOut) {
        // Dropping the connection keeps a late answer out of every later request.
        s->abort();
        reply.error = DactyraERROR_SERVER_TIMEOUT;
        return reply;
    }
    if (s->bytesAvailable() == 0) {
        // The connection was lost before the server answered.
        s->abort();
        reply.error = DactyraERROR_SERVER_NOT_CONNECTED;
        return reply;
    }

    // The protocol has no framing: the answer is complete once the connection has been quiet for the
    // quiet interval. It must be complete within the time-out after its first bytes.
    QByteArray answer;
    const qint64 hardDeadline = nowMs() + timeoutMs;
    for (;;) {
        answer += s->readAll();
        if (answer.size() > MaxAnswerBytes) {
            // No answer is this long: the rest would follow into later requests.
            s->abort();
            reply.error = DactyraERROR_SERVER_BAD_ANSWER;
            return reply;
        }
        if (s->state() != QAbstractSocket::ConnectedState) {
            // Closed in the middle of the answer: what arrived may be cut.
            s->abort();
            reply.error = DactyraERROR_SERVER_BAD_ANSWER;
            return reply;
        }
        const qint64 quietDeadline = nowMs() + qMax(m_quietInterval, 0);
        w = waitUntil(answerOrClosed, qMin(quietDeadline, hardDeadline));
        if (w == Wait::Gone) {
            reply.error = DactyraERROR_SERVER_TIMEOUT;
            return reply;
        }
        if (w == Wait::TimedOut) {
            if (nowMs() >= quietDeadline)
                break;
            s->abort();
            reply.error = DactyraERROR_SERVER_TIMEOUT;
            return reply;
        }
    }

    // A server written in C may end its answer with a NUL; one that stands before the end joins two
    // answers.
    while (answer.endsWith('\0'))
        answer.chop(1);
    reply.joined = answer.contains('\0');
    reply.text = DecodeText(answer);
    if (reply.text == QLatin1String(NoData))
        reply.text.clear();
    return reply;
}

qint32 DactyraServer::command(const QString& word, const QStringList& arguments) {
    DactyraReply r = SendRequest(BuildRequest(word, arguments));
    if (!r.ok())
        return r.error;
    qint32 code = 0;
    return ParseLeadingNumber(r.text, &code) ? code : qint32(DactyraERROR_SERVER_BAD_ANSWER);
}

DactyraReply DactyraServer::numberQuery(const QString& word, bool whole) {
    DactyraReply r = SendRequest(BuildRequest(word, {}), ConnectionUse::CurrentOnly);
    if (r.ok() &&
        (r.joined || !(whole ? ParseNumber(r.text, &r.number) : ParseLeadingNumber(r.text, &r.number))))
        r.error = DactyraERROR_SERVER_BAD_ANSWER;
    return r;
}

DactyraReply DactyraServer::textQuery(const QString& word) {
    DactyraReply r = SendRequest(BuildRequest(word, {}), ConnectionUse::CurrentOnly);
    if (r.ok() && r.joined)
        r.error = DactyraERROR_SERVER_BAD_ANSWER;
    return r;
}

qint32 DactyraServer::IdentifyFIR(const QString& fir) {
    return command(QStringLiteral("IdentifyFIR"), {fir});
}

qint32 DactyraServer::EnrollFIR(const QString& fir, qint32 fkNumeric, const QString& fkAlpha, qint32 role,
                                bool flag) {
    return command(QStringLiteral("EnrollFIR"),
                   {fir, QString::number(fkNumeric), fkAlpha, QString::number(role),
                    flag ? QStringLiteral("-1") : QStringLiteral("0")});
}

qint32 DactyraServer::RemoveFIR(const QString& fir) {
    return command(QStringLiteral("RemoveFIR"), {fir});
}

qint32 DactyraServer::RemoveKeyAlpha(const QString& key) {
    return command(QStringLiteral("RemoveKeyAlpha"), {key});
}

qint32 DactyraServer::RemoveKeyNumeric(qint32 key) {
    return command(QStringLiteral("RemoveKeyNumeric"), {QString::number(key)});
}

DactyraReply DactyraServer::ID() {
    return numberQuery(QStringLiteral("ID"), false);
}
DactyraReply DactyraServer::FkNumeric() {
    return numberQuery(QStringLiteral("FkNumeric"), false);
}
DactyraReply DactyraServer::Role() {
    return numberQuery(QStringLiteral("Role"), true);
}
DactyraReply DactyraServer::FIR() {
    return textQuery(QStringLiteral("FIR"));
}
DactyraReply DactyraServer::FkAlpha() {
    return textQuery(QStringLiteral("FkAlpha"));
}

QByteArray DactyraServer::BuildRequest(const QString& command, const QStringList& arguments) {
    QByteArray out = EncodeText(command);
    if (arguments.isEmpty())
        out += Separator;
    for (const QString& a : arguments) {
        out += Separator;
        out += EncodeText(a);
    }
    return out;
}

QByteArray DactyraServer::EncodeText(const QString& text) {
    const auto& table = cp1250Table();
    QByteArray out;
    out.reserve(text.size());
    for (char32_t c : text.toUcs4()) {
        if (c < 0x80 && c != 0) {
            out += char(c);
            continue;
        }
        auto it = table.constFind(c);
        out += it == table.constEnd() ? '?' : *it;
    }
    return out;
}

QString DactyraServer::DecodeText(const QByteArray& bytes) {
    QStringDecoder decoder(CodePage, QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

namespace {
bool roundedNumber(const QString& digits, qint32* value) {
    bool ok = false;
    const double d = digits.toDouble(&ok);
    if (!ok)
        return false;
    const double r = std::round(d);
    if (r < double(std::numeric_limits<qint32>::min()) || r > double(std::numeric_limits<qint32>::max()))
        return false;
    *value = qint32(r);
    return true;
}
} // namespace

bool DactyraServer::ParseLeadingNumber(const QString& answer, qint32* value) {
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?[0-9]+(\\.[0-9]+)?)"));
    const QRegularExpressionMatch m = number.match(answer);
    return m.hasMatch() && roundedNumber(m.captured(1), value);
}

bool DactyraServer::ParseNumber(const QString& answer, qint32* value) {
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    QString t = answer;
    while (t.endsWith(QChar(0)))
        t.chop(1);
    t = t.trimmed();
    return number.match(t).hasMatch() && roundedNumber(t, value);
}
