/*
 * Runs a Python FTP server as a child process over a temporary folder and answers questions about
 * it from the disk. Stored files are read directly from the served folder, and the command and
 * session queries all parse the one log file, read again at each call.
 */
#include "ftpserverprocess.h"

#include "serverprocess.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace kvtest {

FtpServer::FtpServer() {
    // The folder must exist before the script is given its path. The log lies beside it, not in
    // it, so it is not among the served files.
    QDir(m_dir.path()).mkpath(QStringLiteral("root"));
    m_port = StartPortServer(
        m_process,
        {SourceDir() + QStringLiteral("/tests/support/ftpserver.py"), QStringLiteral("--root"), root(),
         QStringLiteral("--user"), QString::fromLatin1(User), QStringLiteral("--password"),
         QString::fromLatin1(Password), QStringLiteral("--readonly"),
         QStringLiteral("%1:%2").arg(QLatin1String(ReadOnlyUser), QLatin1String(ReadOnlyPassword)),
         QStringLiteral("--log"), m_dir.filePath(QStringLiteral("commands.log")),
         QStringLiteral("--until-stdin-closes")},
        m_error);
}

FtpServer::~FtpServer() {
    StopServerProcess(m_process);
}

QString FtpServer::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

// A missing file and an empty one give the same result.
QByteArray FtpServer::file(const QString& name) const {
    QFile f(QDir(root()).filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList FtpServer::log() const {
    QFile f(m_dir.filePath(QStringLiteral("commands.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList FtpServer::commands(int session) const {
    QStringList out;
    for (const QString& l : log()) {
        const QStringList parts = l.split(QLatin1Char(' '));
        // Keeps client commands only: "2 STOR a.txt" gives STOR, while "2 < 226 done" and "2
        // RECEIVED a.txt 10" are passed over.
        if (parts.size() < 2 || parts.at(1) == QLatin1String("<") || parts.at(1) == QLatin1String("RECEIVED"))
            continue;
        if (session == 0 || parts.at(0).toInt() == session)
            out << parts.at(1);
    }
    return out;
}

// Counts distinct first words: lines of sessions 1, 1 and 2 give 2. Sessions without a line since
// clearLog() do not count.
int FtpServer::sessions() const {
    QSet<QString> seen;
    for (const QString& l : log())
        seen.insert(l.section(QLatin1Char(' '), 0, 0));
    return int(seen.size());
}

void FtpServer::clearLog() {
    QFile::remove(m_dir.filePath(QStringLiteral("commands.log")));
}

} // namespace kvtest
