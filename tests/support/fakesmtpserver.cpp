/*
 * Runs a Python mail server as a child process and learns what it did only through files in a
 * temporary folder. The constructor turns the options into command line arguments and starts the
 * script, and a non-zero port then marks it as running. The accessors read the folder afresh at
 * each call, so a test sees what has been written up to that moment. The certificate is made on
 * first use and shared by later servers of the process.
 */
#include "fakesmtpserver.h"

#include "serverprocess.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>

namespace kvtest {

namespace {

// The flag is set before openssl runs, so it is started at most once per process, whatever its
// result. The static folder, and the key in it, is removed when the process exits.
QTemporaryDir& certificateDir() {
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                 QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                 QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"),
                 QStringLiteral("-keyout"), dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                 dir.filePath(QStringLiteral("cert.pem"))});
        // Waits up to a minute, because callers hand the two paths straight to a server or client
        // that opens the files.
        p.waitForFinished(60000);
    }
    return dir;
}

} // namespace

QString FakeSmtpServer::certificateFile() {
    return certificateDir().filePath(QStringLiteral("cert.pem"));
}

QString FakeSmtpServer::keyFile() {
    return certificateDir().filePath(QStringLiteral("key.pem"));
}

FakeSmtpServer::FakeSmtpServer(const Options& o) {
    QStringList args{SourceDir() + QStringLiteral("/tests/support/fakesmtp.py"),
                     QStringLiteral("--outdir"),
                     m_out.path(),
                     QStringLiteral("--host"),
                     o.host,
                     QStringLiteral("--until-stdin-closes")};
    // Asking for the paths is what creates the certificate, so a server without TLS never runs
    // openssl.
    if (o.starttls || o.tls)
        args << QStringLiteral("--cert") << certificateFile() << QStringLiteral("--key") << keyFile();
    if (o.starttls)
        args << QStringLiteral("--starttls");
    if (o.tls)
        args << QStringLiteral("--tls");
    if (o.oldTlsOnly)
        args << QStringLiteral("--tls-max") << QStringLiteral("1.1");
    if (!o.user.isEmpty())
        args << QStringLiteral("--user") << o.user << QStringLiteral("--password") << o.password;
    if (o.refuseAuth)
        args << QStringLiteral("--refuse-auth");
    if (o.hideAuth)
        args << QStringLiteral("--hide-auth");
    if (o.silent)
        args << QStringLiteral("--silent");
    if (o.silentAfterData)
        args << QStringLiteral("--silent-after-data");
    if (o.silentAtQuit)
        args << QStringLiteral("--silent-at-quit");
    if (o.slowGreeting > 0)
        args << QStringLiteral("--slow-greeting") << QString::number(o.slowGreeting);
    m_port = StartPortServer(m_process, args, m_error);
}

FakeSmtpServer::~FakeSmtpServer() {
    // Done in the body, before the members are destroyed, because m_out removes the folder that
    // the script writes to.
    StopServerProcess(m_process);
}

QList<QJsonObject> FakeSmtpServer::messages() const {
    QList<QJsonObject> out;
    QDir dir(m_out.path());
    // Sorting by file name alone decides the order of the result.
    for (const QString& f : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(f));
        if (file.open(QIODevice::ReadOnly))
            out << QJsonDocument::fromJson(file.readAll()).object();
    }
    return out;
}

int FakeSmtpServer::connections() const {
    QFile f(QDir(m_out.path()).filePath(QStringLiteral("connections.log")));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Counts line ends, so a last line still without its newline is not counted yet.
    return int(f.readAll().count('\n'));
}

quint16 ClosedPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    // Read before close(), after which serverPort() gives 0. Listening on port 0 made the system
    // pick a free one.
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

} // namespace kvtest
