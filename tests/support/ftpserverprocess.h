#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kvtest {

// An FTP server on loopback for the tests: tests/support/ftpserver.py (pyftpdlib) run by Debian's
// python3, serving a temporary folder to one account (and a read-only one that may log in but store
// nothing), with a log of every command and reply. It ends with the test (its standard input closes
// with the process).
class FtpServer {
public:
    static constexpr char User[] = "oldal";
    static constexpr char Password[] = "Jelszo;1";
    static constexpr char ReadOnlyUser[] = "olvaso";
    static constexpr char ReadOnlyPassword[] = "csak-olvas";

    FtpServer();
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    bool isRunning() const { return m_port != 0; }
    const QString& error() const { return m_error; }
    quint16 port() const { return m_port; }
    // "127.0.0.1:<port>", as the FTP setting names the server.
    QString address() const;
    // The folder the account logs into.
    QString root() const { return m_dir.filePath(QStringLiteral("root")); }
    // The bytes of a file the server holds ("" when it has none).
    QByteArray file(const QString& name) const;

    // The log's lines so far: "<session> <COMMAND> <argument>", "<session> < <reply>",
    // "<session> RECEIVED <name> <bytes>".
    QStringList log() const;
    // The commands of the log (the first word after the session), in order; with <session> only those
    // of that session.
    QStringList commands(int session = 0) const;
    // The sessions that connected so far.
    int sessions() const;
    // Forgets the log so far.
    void clearLog();

private:
    QProcess m_process;
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace kvtest
