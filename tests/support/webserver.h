#pragma once

#include <QProcess>
#include <QString>

namespace kvtest {

// A web server on loopback that serves the files of a folder, for the program update's tests and
// benchmark: Debian's "python3 -m http.server" (the system interpreter by its full path), or with TLS
// "openssl s_server -WWW" with the test certificate (FakeSmtpServer::certificateFile()). Its port is
// read from its first line of output; it is stopped (by its own process) when the object goes.
class WebServer {
public:
    enum Kind { Http, Https };

    explicit WebServer(const QString& folder, Kind kind = Http);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    bool isRunning() const { return m_port != 0; }
    const QString& error() const { return m_error; }
    quint16 port() const { return m_port; }
    // "127.0.0.1:<port>"
    QString address() const;

    // What the server logged so far: python's request lines ("GET /update.md5 HTTP/1.1" 200 ...).
    QString log();

private:
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
    QString m_log;
};

} // namespace kvtest
