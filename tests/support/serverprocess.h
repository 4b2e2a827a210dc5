#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kvtest {

// Starts one of the tests' Python servers (python3 with <args>) and reads the "PORT <n>" line it prints
// once it listens on loopback. Returns the port, or 0 with the reason in <error> (the process's own
// output when it stopped before listening).
quint16 StartPortServer(QProcess& process, const QStringList& args, QString& error);

// Closes the server's standard input, asks it to stop, and kills it when it does not.
void StopServerProcess(QProcess& process);

} // namespace kvtest
