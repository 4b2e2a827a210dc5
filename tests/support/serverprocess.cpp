/*
 * Starts and stops a Python helper process, learning its port from the first line it prints.
 */
#include "serverprocess.h"

namespace kvtest {

quint16 StartPortServer(QProcess& process, const QStringList& args, QString& error) {
    // Kept apart so that warnings on standard error cannot get in front of the port line.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral("/usr/bin/python3"), args);
    if (!process.waitForStarted(10000)) {
        error = process.errorString();
        return 0;
    }
    QByteArray line;
    // The line may arrive in pieces, so reading goes on until its line break.
    while (!line.contains('\n') && process.waitForReadyRead(15000))
        line += process.readAllStandardOutput();
    if (!line.startsWith("PORT ")) {
        process.waitForFinished(2000);
        error = QString::fromUtf8(line + process.readAllStandardError());
        return 0;
    }
    // "PORT 8123" without its first five characters gives 8123.
    return quint16(line.mid(5).trimmed().toUInt());
}

void StopServerProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.closeWriteChannel();
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

} // namespace kvtest
