/*
 * Builds one plain-text mail and delivers it to an SMTP server, blocking the calling thread until
 * the end. SendMailMessage checks the addresses and the host first, then runs connect, hello,
 * login and send in that order. Each step returns false after putting its failure into the one
 * MailResult shared by reference, so the chain stops at the first failure, and quit follows either
 * way. The steps talk through write and read, which draw on a single deadline; received bytes not
 * yet used as reply lines wait in m_in.
 */
#include "mailer.h"

#include <QDeadlineTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QSysInfo>
#include <QUuid>

// A list such as "a, ,b" gives a and b; a text of blanks and commas gives an empty list, which
// SendMailMessage refuses.
QStringList MailRecipients(const QString& to) {
    QStringList out;
    for (const QString& part : to.split(QLatin1Char(','))) {
        const QString a = part.trimmed();
        if (!a.isEmpty())
            out << a;
    }
    return out;
}

// ComposeMail writes addresses unescaped into header lines and send() puts them between "<" and
// ">", so a line break or a bracket inside one would change the line around it. An address of
// blanks only counts as empty.
bool IsSafeMailAddress(const QString& address) {
    if (address.trimmed().isEmpty())
        return false;
    for (const QChar c : address)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('<') ||
            c == QLatin1Char('>'))
            return false;
    return true;
}

namespace {

QString oneLine(const QString& text) {
    QString s = text;
    // The pair goes first: replaced singly, its CR and LF would leave two blanks instead of one.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Tabs and other control characters also make the answer false, so a subject holding one is sent
// encoded.
bool plainAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

} // namespace

QByteArray EncodeMailSubject(const QString& subject) {
    const QString s = oneLine(subject);
    // A plain subject holding "=?" could be taken by the receiver for an encoded word, so it is
    // encoded too. The length limit keeps the unfolded header below the 998 characters that a mail
    // line may have.
    if (plainAscii(s) && !s.contains(QLatin1String("=?")) && s.size() <= 900)
        return s.toLatin1();
    // Encoded words of whole characters: at most 45 bytes each, which makes 60 Base64 characters and a
    // word of 72.
    QByteArrayList words;
    QByteArray chunk;
    for (int i = 0; i < s.size();) {
        // A character outside the basic plane takes two UTF-16 units. Converted one by one, the
        // halves would not give valid UTF-8, so both are taken together.
        const int len = s.at(i).isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
        const QByteArray ch = s.mid(i, len).toUtf8();
        // The test comes before the append so that no character is split between two words: with
        // 44 bytes collected, a two-byte "é" would make 46, so the word closes at 44 and "é"
        // begins the next one.
        if (chunk.size() + ch.size() > 45) {
            words << chunk;
            chunk.clear();
        }
        chunk += ch;
        i += len;
    }
    if (!chunk.isEmpty() || words.isEmpty())
        words << chunk;
    QByteArray out;
    // CRLF and a blank continue the header on the next line. Receivers drop the white space
    // between neighbouring encoded words, so the text joins up again without an extra blank.
    for (const QByteArray& w : std::as_const(words)) {
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

// The addresses go in as given apart from trimming, so a caller has to check them with
// IsSafeMailAddress first, as SendMailMessage does.
QByteArray ComposeMail(const MailMessage& message, const QDateTime& date) {
    const QStringList to = MailRecipients(message.to);
    QByteArray m;
    // The C locale gives the English day and month names a mail date needs, whatever language the
    // workstation uses.
    m += "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1();
    // The offset in minutes, its sign written apart from its digits: 60 gives "+0100" and -210
    // gives "-0330".
    const int offset = date.offsetFromUtc() / 60;
    m += QStringLiteral("%1%2%3\r\n")
             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'))
             .toLatin1();
    // A new identifier is made at each call, so composing the same message twice gives two
    // different mails.
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@kelvorat>\r\n";
    m += "From: " + message.from.trimmed().toUtf8() + "\r\n";
    m += "To: " + to.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    m += "Subject: " + EncodeMailSubject(message.subject) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    // The empty line ends the headers; what follows it is the body.
    m += "\r\n";
    // The memo's lines, each ended by CRLF, in Base64 lines of 76 characters.
    QString body = message.body;
    // All line ends become LF before LF becomes CRLF. In another order an existing CRLF would be
    // doubled: "a\r\nb\rc" passes through "a\nb\nc\n" and ends with three CRLF lines. An empty
    // body stays empty.
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!body.isEmpty() && !body.endsWith(QLatin1Char('\n')))
        body += QLatin1Char('\n');
    body.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QByteArray b64 = body.toUtf8().toBase64();
    for (int i = 0; i < b64.size(); i += 76)
        m += b64.mid(i, 76) + "\r\n";
    return m;
}

namespace {

// The longest reply line and the most reply bytes taken: far above what a mail server says, far
// below what one that never stops sending would fill memory with.
constexpr qsizetype MaxReplyBytes = 64 * 1024;

// One SMTP dialogue over one connection, every step bounded by the sending's one deadline.
class SmtpDialogue {
public:
    // The clock starts here, before the connect. A negative total becomes 0, which has already run
    // out, because -1 would mean a deadline that never comes.
    SmtpDialogue(const MailServer& server, MailResult& result)
        : m_server(server), m_result(result), m_deadline(qMax(0, server.totalTimeoutMs)) {}
    // Closes the socket at once without waiting for unsent data, so leaving the dialogue after a
    // failure takes no further time.
    ~SmtpDialogue() { m_socket.abort(); }

    bool connect();
    // The greeting and EHLO (HELO when the server does not know EHLO); then STARTTLS when the
    // server offers it on a connection in clear.
    bool hello();
    bool login();
    bool send(const QByteArray& from, const QStringList& recipients, const QByteArray& data);
    // QUIT, waiting for its answer no longer than the deadline allows; the outcome changes nothing.
    void quit();

private:
    // One server answer, which may span several lines under the same code. Code 0 means that no
    // line has been read yet; the lines are kept without code and separator.
    struct Reply {
        int code = 0;
        QStringList lines;
        QString text() const { return lines.join(QLatin1Char(' ')); }
    };
    // The result is false in every case, so a step can return the call directly. A later failure
    // overwrites an earlier one, which is why quit() saves the result around its own exchange.
    bool fail(MailFailure failure, const QString& why) {
        m_result.ok = false;
        m_result.failure = failure;
        m_result.error = why;
        return false;
    }
    // Milliseconds for the next wait, 0 once the deadline has passed. It is never negative, since
    // Qt's wait functions take -1 as no limit, and the cap of one day (86,400,000) keeps the value
    // within an int.
    int left() const { return int(qMin<qint64>(m_deadline.remainingTime(), 24 * 3600 * 1000)); }
    bool timedOut(const QString& waitingFor) {
        return fail(MailFailure::TimedOut,
                    QStringLiteral("The mail server did not answer in time (%1)").arg(waitingFor));
    }
    bool write(const QByteArray& bytes, const QString& what);
    bool read(Reply* reply, const QString& what);
    // Writes a command and reads its reply; false unless the reply's code is one of <accepted>.
    bool command(const QByteArray& line, std::initializer_list<int> accepted, const QString& what,
                 MailFailure failure = MailFailure::Server, Reply* reply = nullptr);
    bool encrypt();
    QByteArray hostName() const;

    // Both references belong to the caller and must outlive the dialogue.
    const MailServer& m_server;
    MailResult& m_result;
    QDeadlineTimer m_deadline;
    QSslSocket m_socket;
    // One read from the socket may bring more than one line; what lies behind the current line
    // stays here for the next pass or the next read().
    QByteArray m_in;
    bool m_offersStartTls = false;
};

// The socket's write only queues the bytes, so the loop waits until both the plain buffer and the
// TLS buffer are empty.
bool SmtpDialogue::write(const QByteArray& bytes, const QString& what) {
    if (m_socket.write(bytes) != bytes.size())
        return fail(MailFailure::Server,
                    QStringLiteral("The connection to the mail server broke (%1)").arg(what));
    while (m_socket.bytesToWrite() > 0 || m_socket.encryptedBytesToWrite() > 0) {
        if (left() <= 0)
            return timedOut(what);
        // A false answer can mean a broken connection as well as a timeout; the socket's state
        // tells which one to report.
        if (!m_socket.waitForBytesWritten(left())) {
            if (m_socket.state() != QAbstractSocket::ConnectedState)
                return fail(MailFailure::Server,
                            QStringLiteral("The connection to the mail server broke (%1)").arg(what));
            return timedOut(what);
        }
    }
    return true;
}

// Reads one whole answer. A "-" after the code announces another line, a blank or nothing ends the
// answer: "250-SIZE 1000" goes on, "250 OK" returns. An unknown code still counts as read; judging
// it is left to the caller.
bool SmtpDialogue::read(Reply* reply, const QString& what) {
    reply->code = 0;
    reply->lines.clear();
    for (;;) {
        const qsizetype end = m_in.indexOf('\n');
        if (end < 0) {
            if (m_in.size() > MaxReplyBytes)
                return fail(MailFailure::Server,
                            QStringLiteral("The mail server's answer is too long (%1)").arg(what));
            if (left() <= 0)
                return timedOut(what);
            // Bytes already buffered are taken without waiting, since waitForReadyRead waits for
            // new ones and could use up the deadline while the answer is there.
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(left())) {
                if (m_socket.state() != QAbstractSocket::ConnectedState)
                    return fail(MailFailure::Server,
                                QStringLiteral("The mail server closed the connection (%1)").arg(what));
                return timedOut(what);
            }
            m_in += m_socket.readAll();
            continue;
        }
        QByteArray line = m_in.left(end);
        m_in.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        // A line must begin with three digits, followed by nothing, a blank or "-". "25 OK" and
        // "2500 OK" are both rejected.
        bool number = line.size() >= 3;
        for (int i = 0; number && i < 3; ++i)
            number = line[i] >= '0' && line[i] <= '9';
        if (!number || (line.size() > 3 && line[3] != ' ' && line[3] != '-'))
            return fail(MailFailure::Server,
                        QStringLiteral("The mail server's answer cannot be read (%1)").arg(what));
        const int code = line.left(3).toInt();
        // The lines of one answer have to carry the same code; 0 stands for the first line, which
        // sets it.
        if (reply->code != 0 && code != reply->code)
            return fail(MailFailure::Server,
                        QStringLiteral("The mail server's answer cannot be read (%1)").arg(what));
        reply->code = code;
        reply->lines << QString::fromUtf8(line.mid(4)).trimmed();
        if (line.size() == 3 || line[3] == ' ')
            return true;
    }
}

// An unexpected code gives the failure kind passed in, while a timeout or a broken connection
// keeps the kind set by write or read. The error text names the step through "what" and does not
// quote the line sent, so login() can pass the password through here.
bool SmtpDialogue::command(const QByteArray& line, std::initializer_list<int> accepted, const QString& what,
                           MailFailure failure, Reply* reply) {
    Reply own;
    Reply& r = reply ? *reply : own;
    if (!write(line + "\r\n", what) || !read(&r, what))
        return false;
    for (int code : accepted)
        if (r.code == code)
            return true;
    return fail(failure,
                QStringLiteral("The mail server refused %1: %2 %3").arg(what).arg(r.code).arg(r.text()));
}

// The name goes into the EHLO and HELO lines, so only ASCII letters, digits, "-" and "." are kept:
// "Desk_1" becomes "Desk1". If nothing is left, "localhost" stands in.
QByteArray SmtpDialogue::hostName() const {
    QByteArray name;
    for (const char c : QSysInfo::machineHostName().toLatin1())
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.')
            name += c;
    return name.isEmpty() ? QByteArrayLiteral("localhost") : name;
}

// Waits for a handshake already started. Certificate errors are looked at before the deadline, so
// a rejected certificate is reported as such even when the time has run out meanwhile; whatever is
// neither of the two counts as a TLS failure.
bool SmtpDialogue::encrypt() {
    if (left() > 0 && m_socket.waitForEncrypted(left()))
        return true;
    if (!m_socket.sslHandshakeErrors().isEmpty()) {
        QStringList why;
        for (const QSslError& e : m_socket.sslHandshakeErrors())
            why << e.errorString();
        return fail(MailFailure::Certificate,
                    QStringLiteral("The mail server's certificate is not trusted: %1")
                        .arg(why.join(QStringLiteral("; "))));
    }
    if (left() <= 0)
        return timedOut(QStringLiteral("TLS"));
    return fail(MailFailure::Tls,
                QStringLiteral("No TLS 1.2 or newer with the mail server: %1").arg(m_socket.errorString()));
}

// Opens the TCP connection and, with ssl set, finishes the handshake. The wait for TCP is the
// smaller of the connect timeout and the time left, but at least 1 ms, so that a negative setting
// cannot become an endless wait: 1000 and 30000 give at most one second.
bool SmtpDialogue::connect() {
    if (m_server.ssl && !QSslSocket::supportsSsl())
        return fail(MailFailure::Tls, QStringLiteral("TLS is not available on this workstation"));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_server.caFile.isEmpty())
        tls.setCaCertificates(QSslCertificate::fromPath(m_server.caFile));
    QString host = m_server.host.trimmed();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2); // an IPv6 address as a URL writes it
    // The configuration and the name to verify are set before connecting, because with ssl the
    // handshake follows the TCP connect by itself. A later STARTTLS uses the same two settings.
    m_socket.setSslConfiguration(tls);
    m_socket.setPeerVerifyName(host);
    // The narrowing loses nothing: SendMailMessage lets only ports from 1 to 65535 through.
    const quint16 port = quint16(m_server.port);
    if (m_server.ssl)
        m_socket.connectToHostEncrypted(host, port);
    else
        m_socket.connectToHost(host, port);
    // The connect alone has its own bound; the greeting and everything after it the whole one.
    if (!m_socket.waitForConnected(qMax(1, qMin(m_server.connectTimeoutMs, left()))))
        return fail(MailFailure::Connect, QStringLiteral("The mail server %1:%2 cannot be reached: %3")
                                              .arg(host)
                                              .arg(port)
                                              .arg(m_socket.errorString()));
    // Without ssl the connection is still in clear here, and hello() decides about STARTTLS.
    return !m_server.ssl || encrypt();
}

bool SmtpDialogue::hello() {
    Reply r;
    if (!read(&r, QStringLiteral("greeting")))
        return false;
    if (r.code != 220)
        return fail(
            MailFailure::Server,
            QStringLiteral("The mail server refused the connection: %1 %2").arg(r.code).arg(r.text()));
    // The first round may end in STARTTLS; the second greets again over TLS, since what the server
    // announced in clear no longer counts after the handshake.
    for (int round = 0; round < 2; ++round) {
        if (!write("EHLO " + hostName() + "\r\n", QStringLiteral("EHLO")) ||
            !read(&r, QStringLiteral("EHLO")))
            return false;
        m_offersStartTls = false;
        if (r.code == 250) {
            // The first line of the answer is the server's own greeting, so the extensions start
            // at index 1. Only the first word is compared, in either letter case.
            for (qsizetype i = 1; i < r.lines.size(); ++i)
                if (r.lines[i]
                        .section(QLatin1Char(' '), 0, 0)
                        .compare(QLatin1String("STARTTLS"), Qt::CaseInsensitive) == 0)
                    m_offersStartTls = true;
        } else if (!command("HELO " + hostName(), {250}, QStringLiteral("HELO"))) {
            return false;
        }
        // TLS whenever the server offers it on a connection in clear; a server that does not offer
        // it is spoken to in clear.
        if (round > 0 || m_server.ssl || !m_offersStartTls)
            return true;
        // A server that offers TLS is not spoken to in clear just because this workstation lacks
        // it: the sending fails instead.
        if (!QSslSocket::supportsSsl())
            return fail(MailFailure::Tls, QStringLiteral("TLS is not available on this workstation"));
        if (!command("STARTTLS", {220}, QStringLiteral("STARTTLS")))
            return false;
        // Nothing may stand between the answer and the handshake: bytes sent in clear after it would
        // be read as if they came over TLS.
        if (!m_in.isEmpty() || m_socket.bytesAvailable() > 0)
            return fail(MailFailure::Server,
                        QStringLiteral("The mail server sent more than its answer to STARTTLS"));
        // This only starts the handshake; encrypt() waits for its end and checks the outcome.
        m_socket.startClientEncryption();
        if (!encrypt())
            return false;
    }
    return true;
}

// The server asks for the name and then for the password with 334 each, and accepts with 235. Any
// other code ends the login as a Login failure; an empty user sends nothing and succeeds.
bool SmtpDialogue::login() {
    if (m_server.user.isEmpty())
        return true;
    // AUTH LOGIN is tried whatever the server announces: a server that takes no login refuses it,
    // and the message is never sent without the login the settings ask for.
    QByteArray user = m_server.user.toUtf8().toBase64();
    QByteArray password = m_server.password.toUtf8().toBase64();
    const bool ok = command("AUTH LOGIN", {334}, QStringLiteral("the login"), MailFailure::Login) &&
                    command(user, {334}, QStringLiteral("the login"), MailFailure::Login) &&
                    command(password, {235}, QStringLiteral("the login"), MailFailure::Login);
    // The outcome is held in ok first, so both Base64 buffers are overwritten after a refused
    // login too.
    user.fill('\0');
    password.fill('\0');
    return ok;
}

// SMTP wants the sender, then the recipients, then the text. One refused recipient ends the
// sending before DATA, so no other recipient gets the message either. Code 251 is accepted because
// the server then forwards the mail.
bool SmtpDialogue::send(const QByteArray& from, const QStringList& recipients, const QByteArray& data) {
    if (!command("MAIL FROM:<" + from + ">", {250}, QStringLiteral("the sender")))
        return false;
    for (const QString& r : recipients)
        if (!command("RCPT TO:<" + r.toUtf8() + ">", {250, 251}, QStringLiteral("the recipient %1").arg(r)))
            return false;
    if (!command("DATA", {354}, QStringLiteral("the message")))
        return false;
    // A line that begins with a point gets another one, so that no line of the text ends the message.
    QByteArray body;
    body.reserve(data.size() + data.size() / 64 + 8);
    qsizetype at = 0;
    while (at < data.size()) {
        // Each piece includes its LF; a last line without one runs to the end of the data. A line
        // ".x" goes out as "..x", and the receiving server takes the extra point off again.
        qsizetype end = data.indexOf('\n', at);
        end = end < 0 ? data.size() : end + 1;
        if (data[at] == '.')
            body += '.';
        body += data.mid(at, end - at);
        at = end;
    }
    // The closing point must stand alone on its line. The text therefore has to end with CRLF, and
    // command() adds the CRLF after the point.
    if (!body.endsWith("\r\n"))
        body += "\r\n";
    return command(body + ".", {250}, QStringLiteral("the message"));
}

void SmtpDialogue::quit() {
    if (left() <= 0 || m_socket.state() != QAbstractSocket::ConnectedState)
        return;
    // write and read report trouble through fail(), which would turn a message already taken into
    // a failure; hence the copy.
    const MailResult before = m_result;
    Reply r;
    if (write("QUIT\r\n", QStringLiteral("QUIT")))
        read(&r, QStringLiteral("QUIT"));
    m_result = before; // the message is sent or not by now: QUIT's answer changes nothing
}

// A host name or address only: nothing that would change where the connection goes.
bool validHost(const QString& host) {
    // Colons and square brackets are let in for IPv6 addresses, whose brackets connect() removes.
    // Blanks inside, slashes and "@" are refused.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._:\\[\\]-]+$"));
    return pattern.match(host.trimmed()).hasMatch();
}

} // namespace

MailResult SendMailMessage(const MailServer& server, const MailMessage& message) {
    MailResult result;
    // Set ahead of the checks so that each early return carries it; it is cleared once the
    // dialogue begins.
    result.failure = MailFailure::Refused;
    const QStringList recipients = MailRecipients(message.to);
    if (!IsSafeMailAddress(message.from)) {
        result.error = QStringLiteral("The sender address is not valid");
        return result;
    }
    if (recipients.isEmpty()) {
        result.error = QStringLiteral("No recipient");
        return result;
    }
    for (const QString& r : recipients)
        if (!IsSafeMailAddress(r)) {
            result.error = QStringLiteral("A recipient address is not valid");
            return result;
        }
    if (!validHost(server.host) || server.port < 1 || server.port > 65535) {
        result.error = QStringLiteral("No valid mail server is set");
        return result;
    }

    result.failure = MailFailure::None;
    SmtpDialogue smtp(server, result);
    // Evaluation stops at the first false, so the message is composed, and its date taken, only
    // after the login has succeeded.
    const bool sent = smtp.connect() && smtp.hello() && smtp.login() &&
                      smtp.send(message.from.trimmed().toUtf8(), recipients,
                                ComposeMail(message, QDateTime::currentDateTime()));
    // The dialogue writes to the result only on failure, so success is entered here. It has to
    // come before quit(), which saves and restores what it finds.
    if (sent) {
        result.ok = true;
        result.failure = MailFailure::None;
        result.error.clear();
    }
    smtp.quit();
    return result;
}
