// The main form's side of the controllers: the command sender's life (started at start-up, replaced
// when it ends early, stopped and waited for at program end) and the two listeners.

#include "main.h"

#include "applog.h"
#include "commandsender.h"
#include "controllerlistener.h"

#include <QTimer>

void TF_Main::StartCommandSender() {
    auto* sender = new tcp_send();
    CommandSender = sender;
    // The result lines are shown and logged here; the sender never waits for them.
    connect(
        sender, &tcp_send::ResultLine, this, [this](const QString& line) { AddMessage(line, 1, false); },
        Qt::QueuedConnection);
    // A sender that ends before program end is replaced, after a pause so that one that cannot run
    // is not restarted in a tight loop.
    connect(
        sender, &QThread::finished, this,
        [this, sender] {
            if (m_closing || sender != CommandSender)
                return;
            QTimer::singleShot(SenderRestartDelayMs, this, [this, sender] {
                if (!m_closing && sender == CommandSender)
                    RestartCommandSender();
            });
        },
        Qt::QueuedConnection);
}

void TF_Main::RestartCommandSender() {
    if (tcp_send* ended = CommandSender) {
        CommandSender = nullptr;
        ended->disconnect(this);
        ended->Stop();
        ended->wait();
        delete ended;
    }
    StartCommandSender();
}

bool TF_Main::StartListeners() {
    if (!udps)
        udps = new DatagramSink(this);
    if (!tcps)
        tcps = new ControllerListener(this);
    QString error;
    if (!udps->Start(UdpAddress, UdpPort, &error)) {
        WriteLog(LogFile, QStringLiteral("PRG"), QStringLiteral("PRGInfo"),
                 QStringLiteral("UDP listener %1:%2: %3").arg(UdpAddress).arg(UdpPort).arg(error));
        return false;
    }
    if (!tcps->Start(TcpAddress, TcpPort, &error)) {
        WriteLog(LogFile, QStringLiteral("PRG"), QStringLiteral("PRGInfo"),
                 QStringLiteral("TCP listener %1:%2: %3").arg(TcpAddress).arg(TcpPort).arg(error));
        return false;
    }
    return true;
}

void TF_Main::StopControllerLink() {
    m_closing = true;
    if (tcp_send* sender = CommandSender) {
        CommandSender = nullptr;
        sender->disconnect(this);
        sender->Stop();
        sender->wait();
        delete sender;
    }
    if (udps)
        udps->Stop();
    if (tcps)
        tcps->Stop();
}
