#include "webserver.h"

#include "fakesmtpserver.h"

#include <QRegularExpression>

namespace kvtest {

WebServer::WebServer(const QString& folder, Kind kind) {
    m_process.setWorkingDirectory(folder);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    QRegularExpression portLine;
    if (kind == Http) {
        // Unbuffered, so that the first line (with the port) comes at once.
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                         QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                         QStringLiteral("--directory"), folder});
        portLine.setPattern(QStringLiteral("port (\\d+)"));
    } else {
        m_process.start(QStringLiteral("openssl"),
                        {QStringLiteral("s_server"), QStringLiteral("-WWW"), QStringLiteral("-accept"),
                         QStringLiteral("127.0.0.1:0"), QStringLiteral("-cert"),
                         FakeSmtpServer::certificateFile(), QStringLiteral("-key"),
                         FakeSmtpServer::keyFile()});
        portLine.setPattern(QStringLiteral("ACCEPT \\S+:(\\d+)"));
    }
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return;
    }
    QString out;
    while (m_process.waitForReadyRead(15000)) {
        out += QString::fromUtf8(m_process.readAllStandardOutput());
        const QRegularExpressionMatch m = portLine.match(out);
        if (m.hasMatch()) {
            m_port = quint16(m.captured(1).toUInt());
            // From here on only the log on standard error is read.
            m_process.setReadChannel(QProcess::StandardError);
            return;
        }
    }
    m_error =
        QStringLiteral("no port in \"%1\" %2").arg(out, QString::fromUtf8(m_process.readAllStandardError()));
}

WebServer::~WebServer() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

QString WebServer::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString WebServer::log() {
    // A request's line is written before its answer: whatever is in the pipe by now is there at once.
    do
        m_log += QString::fromUtf8(m_process.readAllStandardError());
    while (m_process.waitForReadyRead(50));
    return m_log;
}

} // namespace kvtest
