#include "mailer.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

#include <curl/curl.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

QStringList MailRecipients(const QString& to) {
    QStringList out;
    for (const QString& part : to.split(QLatin1Char(','))) {
        const QString a = part.trimmed();
        if (!a.isEmpty())
            out << a;
    }
    return out;
}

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
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

bool plainAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

} // namespace

QByteArray EncodeMailSubject(const QString& subject) {
    const QString s = oneLine(subject);
    if (plainAscii(s) && !s.contains(QLatin1String("=?")) && s.size() <= 900)
        return s.toLatin1();
    // Encoded words of whole characters: at most 45 bytes each, which makes 60 Base64 characters and a
    // word of 72.
    QByteArrayList words;
    QByteArray chunk;
    for (int i = 0; i < s.size();) {
        const int len = s.at(i).isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
        const QByteArray ch = s.mid(i, len).toUtf8();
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
    for (const QByteArray& w : std::as_const(words)) {
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

QByteArray ComposeMail(const MailMessage& message, const QDateTime& date) {
    const QStringList to = MailRecipients(message.to);
    QByteArray m;
    m += "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1();
    const int offset = date.offsetFromUtc() / 60;
    m += QStringLiteral("%1%2%3\r\n")
             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'))
             .toLatin1();
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@kelvorat>\r\n";
    m += "From: " + message.from.trimmed().toUtf8() + "\r\n";
    m += "To: " + to.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    m += "Subject: " + EncodeMailSubject(message.subject) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "\r\n";
    // The memo's lines, each ended by CRLF, in Base64 lines of 76 characters.
    QString body = message.body;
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

struct Upload {
    QByteArray data;
    qsizetype at = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
    auto u = static_cast<Upload*>(user);
    const size_t room = size * count;
    const size_t left = size_t(u->data.size() - u->at);
    const size_t n = left < room ? left : room;
    memcpy(buffer, u->data.constData() + u->at, n);
    u->at += qsizetype(n);
    return n;
}

// The TCP connect, made here so that its bound covers it alone: libcurl's own connect time-out runs
// on through the greeting, EHLO, STARTTLS and AUTH.
struct Connector {
    int timeoutMs = 1000;
};

curl_socket_t openSocket(void* user, curlsocktype purpose, struct curl_sockaddr* address) {
    if (purpose != CURLSOCKTYPE_IPCXN)
        return CURL_SOCKET_BAD;
    auto c = static_cast<Connector*>(user);
    const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd < 0)
        return CURL_SOCKET_BAD;
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    if (::connect(fd, &address->addr, address->addrlen) != 0) {
        if (errno != EINPROGRESS) {
            ::close(fd);
            return CURL_SOCKET_BAD;
        }
        pollfd p{fd, POLLOUT, 0};
        int r;
        do
            r = ::poll(&p, 1, c->timeoutMs);
        while (r < 0 && errno == EINTR);
        int error = 0;
        socklen_t len = sizeof(error);
        if (r <= 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
            ::close(fd);
            return CURL_SOCKET_BAD;
        }
    }
    return fd;
}

int socketReady(void*, curl_socket_t, curlsocktype) {
    return CURL_SOCKOPT_ALREADY_CONNECTED;
}

void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A host for the URL: an IPv6 address goes in brackets.
QString urlHost(const QString& host) {
    const QString h = host.trimmed();
    if (h.contains(QLatin1Char(':')) && !h.startsWith(QLatin1Char('[')))
        return QLatin1Char('[') + h + QLatin1Char(']');
    return h;
}

} // namespace

MailResult SendMailMessage(const MailServer& server, const MailMessage& message) {
    MailResult result;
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
    // A host name or address only: nothing that would change the URL around it.
    static const QRegularExpression hostPattern(QStringLiteral("^[A-Za-z0-9._:\\[\\]-]+$"));
    if (!hostPattern.match(server.host.trimmed()).hasMatch()) {
        result.error = QStringLiteral("No valid mail server is set");
        return result;
    }

    initCurl();
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("The mail client cannot start");
        return result;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    Upload upload{ComposeMail(message, QDateTime::currentDateTime()), 0};
    Connector connector{server.connectTimeoutMs};
    const QByteArray url =
        QStringLiteral("%1://%2:%3")
            .arg(server.ssl ? QStringLiteral("smtps") : QStringLiteral("smtp"), urlHost(server.host))
            .arg(server.port)
            .toUtf8();
    const QByteArray from = "<" + message.from.trimmed().toUtf8() + ">";
    curl_slist* rcpt = nullptr;
    for (const QString& r : recipients)
        rcpt = curl_slist_append(rcpt, ("<" + r.toUtf8() + ">").constData());
    const QByteArray user = server.user.toUtf8();
    QByteArray password = server.password.toUtf8();
    const QByteArray caFile = server.caFile.toLocal8Bit();

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &connector);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, socketReady);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(server.totalTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(server.totalTimeoutMs));
    // TLS: from the connect when asked, else whenever the server offers STARTTLS; 1.2 or newer
    // whatever the settings' protocol choice, the certificate always checked.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(server.ssl ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }

    const CURLcode code = curl_easy_perform(curl);
    result.curlCode = int(code);
    result.ok = code == CURLE_OK;
    if (!result.ok)
        result.error =
            QStringLiteral("%1 (%2)")
                .arg(QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code)).trimmed())
                .arg(int(code));
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    password.fill('\0');
    return result;
}
