#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kvtest {

// How the fake mail server behaves.
struct FakeSmtpOptions {
    bool starttls = false;        // offers STARTTLS with the test certificate
    bool tls = false;             // TLS from the connect with the test certificate
    bool oldTlsOnly = false;      // TLS 1.0 and 1.1 only
    QString user, password;       // the AUTH account (none: AUTH is not offered)
    bool refuseAuth = false;      // every AUTH answered 535
    bool hideAuth = false;        // the account's AUTH is taken but not named in the EHLO answer
    bool silent = false;          // accepts and never answers
    bool silentAfterData = false; // takes the message, then answers nothing more (nor QUIT)
    bool silentAtQuit = false;    // takes and answers the message, never answers QUIT
    double slowGreeting = 0;      // seconds before the greeting
    QString host = QStringLiteral("127.0.0.1");
};

// A mail server on loopback for the tests: tests/support/fakesmtp.py (aiosmtpd) run by Debian's
// python3, which writes every message it takes as a JSON file (envelope, the account and mechanism
// of the AUTH, TLS and its version, the raw message and what Python's mail parser reads from it) and
// every accepted connection as a line. It ends with the test (its standard input closes with the
// process).
class FakeSmtpServer {
public:
    using Options = FakeSmtpOptions;

    FakeSmtpServer() : FakeSmtpServer(Options()) {}
    explicit FakeSmtpServer(const Options& options);
    ~FakeSmtpServer();
    FakeSmtpServer(const FakeSmtpServer&) = delete;
    FakeSmtpServer& operator=(const FakeSmtpServer&) = delete;

    bool isRunning() const { return m_port != 0; }
    const QString& error() const { return m_error; }
    quint16 port() const { return m_port; }
    QString folder() const { return m_out.path(); }

    // The messages taken so far, in order.
    QList<QJsonObject> messages() const;
    // Connections accepted so far.
    int connections() const;

    // The test certificate (for "localhost" and 127.0.0.1, self-signed: also the authority to trust),
    // made once per process with openssl req.
    static QString certificateFile();
    static QString keyFile();

private:
    QProcess m_process;
    QTemporaryDir m_out;
    quint16 m_port = 0;
    QString m_error;
};

// A loopback port where nothing listens.
quint16 ClosedPort();

} // namespace kvtest
