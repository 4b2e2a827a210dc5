#pragma once

// The mail client of the e-mail screen: one plain-text message to an SMTP server, in a dialogue of
// our own over a TLS-capable socket (libcurl cannot be made to log in where the server does not
// announce it, nor to bound its wait for the answer to QUIT).
//
// The message is built here: UTF-8 text, the subject as encoded words, the recipients from a
// comma-separated list. An address holding CR, LF, "<" or ">" is refused before anything connects,
// so a stored address can never add a header or a recipient. With a login name the client
// authenticates with AUTH LOGIN whatever the server announces, so a server that takes no login
// refuses the message rather than get it unauthenticated; without one it does not authenticate.
// TLS is always 1.2 or newer with the server's certificate checked against the trusted
// certificates and the host name: from the connect when the settings ask for it, else by STARTTLS
// whenever the server offers it (a server that does not offer it is spoken to in clear, as
// before). Reaching the server (the TCP connect) is bounded, and so is the whole sending, QUIT
// included, so a server that accepts and then falls silent cannot hold the desk. The password goes
// nowhere but to the server.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Where and how to send: the Mail settings of the workstation.
struct MailServer {
    QString host;
    int port = 25;
    QString user; // empty: no authentication
    QString password;
    bool ssl = false; // TLS from the connect (no STARTTLS)
    // The protocol choice of the settings (0..3; any other value keeps the default). Every value
    // means TLS 1.2 or newer: the old protocols the list names are broken and refused.
    int sslVersion = 0;
    // A file of certificates to trust in place of the system's (empty: the system's).
    QString caFile;
    int connectTimeoutMs = 1000; // reaching the server: the TCP connect
    int totalTimeoutMs = 30000;  // the whole sending, from the connect to the answer to QUIT
};

struct MailMessage {
    QString from;
    QString to; // addresses separated by commas
    QString subject;
    QString body;
};

enum class MailFailure {
    None,
    Refused,     // an address or the server setting is not valid: nothing connected
    Connect,     // the server cannot be reached
    Tls,         // no TLS 1.2 or newer with the server
    Certificate, // the server's certificate is not trusted or names another host
    Login,       // the server took no login
    Server,      // the server refused a step, or broke or garbled the dialogue
    TimedOut,    // the whole sending's bound ran out
};

struct MailResult {
    bool ok = false;
    MailFailure failure = MailFailure::None;
    QString error; // what went wrong, for the log; never holds the password
};

// The recipients of a comma-separated list: each trimmed, empty ones dropped.
QStringList MailRecipients(const QString& to);
// Whether an address may go into the envelope and the headers: not empty, without CR, LF, "<" or ">".
bool IsSafeMailAddress(const QString& address);
// The subject as a header value: UTF-8 encoded words of at most 75 characters, folded; line breaks
// in the text become blanks. Plain ASCII without line breaks stands as it is.
QByteArray EncodeMailSubject(const QString& subject);
// The whole message as it goes over the wire, with CRLF line ends: Date, Message-ID, From, To,
// Subject, the MIME headers of UTF-8 plain text, and the body in Base64.
QByteArray ComposeMail(const MailMessage& message, const QDateTime& date);

// Sends the message; blocks until the server has taken it and answered QUIT, or a bound or an error
// ended the sending. Runs on any thread (the e-mail screen runs it off the main thread).
MailResult SendMailMessage(const MailServer& server, const MailMessage& message);
