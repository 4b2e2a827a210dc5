// ctlsim: network controllers of the reception, simulated on loopback.
//
//   ctlsim --workstation <host>:<port> [--stamp] --controller <address>[,<option>...] ...
//
// Each controller listens for commands on its own address (127.0.0.2, 127.0.0.3, ... are all loopback
// here) and keeps a connection to the workstation's listener, made from that same address, over which
// it sends its lines. It
//   - echoes every command line it receives (CR LF at the end), unless told otherwise;
//   - runs each channel's countdowns from a start command "C<n>;R|I;<waiting min>;<operating min>;<alarm>"
//     (waiting first, then operating; a start with both times 0 is a stop);
//   - sends a channel report "C<n>;<waiting min>;<waiting s left>;<operating min>;<operating s left>"
//     every second for each channel that is waiting or running (and once more when it has stopped), and
//     for every channel on "@"; the channel is one character: 0-9, then A, B, ... for 10, 11, ...;
//   - asks the time ("M1;2") each time it has connected to the workstation;
//   - prints every line it receives, and every line it sends to the workstation.
// Options of a controller:
//   port=<n>        its command port (default: one the system chooses; printed)
//   channels=<n>    its channels (default 4)
//   echo=<n>        echo a command line only when it arrives for the n-th time on its connection
//   echo=never      never echo
//   echo=late       echo each line 700 ms late (late=<ms> sets the delay)
//   closemid        answer a command with half its echo and close the connection
//   refuse          take no command connection at all (the printed port is closed)
//   autostart=<m>   every channel starts running for m minutes at once
//   nolink          make no connection to the workstation
// Printed lines (flushed at once; with --stamp each begins with the monotonic clock in nanoseconds):
//   listening <address> <port> | refusing <address> <port>   at start, one per controller
//   ready                                                     when every controller is set up
//   <address> connected                                       connected to the workstation
//   <address> got <line>                                      a command line received
//   <address> sent <line>                                     a line sent to the workstation

#include <QCoreApplication>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

bool g_stamp = false;

void say(const QString& text) {
    if (g_stamp) {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        std::printf("%lld ", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
    }
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

struct Channel {
    int waitingMinutes = 0, waitingLeft = 0, operatingMinutes = 0, operatingLeft = 0;
    bool active() const { return waitingLeft > 0 || operatingLeft > 0; }
};

QChar channelChar(int n) {
    if (n >= 0 && n <= 9)
        return QChar('0' + n);
    return QChar('A' + (n - 10));
}

class Controller : public QObject {
public:
    QString address;
    int port = 0;
    int channels = 4;
    int echoOnTry = 1; // 0: never
    int lateMs = 0;
    bool closeMid = false;
    bool refuse = false;
    bool link = true;
    int autostart = 0;
    QString workstationHost;
    int workstationPort = 0;

    bool setUp() {
        for (int i = 0; i <= channels; ++i)
            m_channels.append(Channel());
        if (autostart > 0)
            for (int i = 1; i <= channels; ++i)
                m_channels[i] = Channel{0, 0, autostart, autostart * 60};
        if (refuse) {
            // A port of this address where nothing listens.
            QTcpServer probe;
            if (!probe.listen(QHostAddress(address), quint16(port)))
                return false;
            port = probe.serverPort();
            probe.close();
            say(QStringLiteral("refusing %1 %2").arg(address).arg(port));
        } else {
            m_server = new QTcpServer(this);
            if (!m_server->listen(QHostAddress(address), quint16(port))) {
                std::fprintf(stderr, "cannot listen on %s:%d: %s\n", qPrintable(address), port,
                             qPrintable(m_server->errorString()));
                return false;
            }
            port = m_server->serverPort();
            connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
            say(QStringLiteral("listening %1 %2").arg(address).arg(port));
        }
        auto tick = new QTimer(this);
        connect(tick, &QTimer::timeout, this, [this] { second(); });
        tick->start(1000);
        if (link)
            connectWorkstation();
        return true;
    }

private:
    void accept() {
        while (m_server->hasPendingConnections()) {
            QTcpSocket* s = m_server->nextPendingConnection();
            auto seen = std::make_shared<QHash<QString, int>>();
            connect(s, &QTcpSocket::readyRead, this, [this, s, seen] { command(s, *seen); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    }

    void command(QTcpSocket* s, QHash<QString, int>& seen) {
        while (s->canReadLine()) {
            const QString line = QString::fromLatin1(s->readLine()).trimmed();
            say(QStringLiteral("%1 got %2").arg(address, line));
            const int count = ++seen[line];
            if (closeMid) {
                const QByteArray echo = line.toLatin1();
                s->write(echo.left(qMax(1, int(echo.size()) / 2)));
                s->flush();
                s->disconnectFromHost();
                act(line);
                return;
            }
            if (echoOnTry > 0 && count == echoOnTry) {
                const QByteArray echo = line.toLatin1() + "\r\n";
                if (lateMs > 0) {
                    QTimer::singleShot(lateMs, s, [s, echo] { s->write(echo); });
                } else {
                    s->write(echo);
                }
            }
            if (count == 1)
                act(line);
        }
    }

    void act(const QString& line) {
        if (line == QLatin1String("@")) {
            for (int i = 1; i <= channels; ++i)
                report(i);
            return;
        }
        if (!line.startsWith(QLatin1Char('C')) && !line.startsWith(QLatin1Char('c')))
            return;
        const QStringList f = line.mid(1).split(QLatin1Char(';'));
        if (f.size() < 5)
            return;
        const int n = f[0].toInt();
        if (n < 1 || n > channels)
            return;
        Channel& c = m_channels[n];
        c.waitingMinutes = f[2].toInt();
        c.operatingMinutes = f[3].toInt();
        c.waitingLeft = c.waitingMinutes * 60;
        c.operatingLeft = c.operatingMinutes * 60;
    }

    void second() {
        for (int i = 1; i <= channels; ++i) {
            Channel& c = m_channels[i];
            if (!c.active())
                continue;
            if (c.waitingLeft > 0)
                --c.waitingLeft;
            else
                --c.operatingLeft;
            report(i);
        }
    }

    void report(int n) {
        const Channel& c = m_channels[n];
        send(QStringLiteral("C%1;%2;%3;%4;%5")
                 .arg(channelChar(n))
                 .arg(c.waitingMinutes)
                 .arg(c.waitingLeft)
                 .arg(c.operatingMinutes)
                 .arg(c.operatingLeft));
    }

    void send(const QString& line) {
        if (!m_link || m_link->state() != QAbstractSocket::ConnectedState)
            return;
        m_link->write(line.toLatin1() + "\n");
        m_link->flush(); // on its way before the line is stamped as sent
        say(QStringLiteral("%1 sent %2").arg(address, line));
    }

    void connectWorkstation() {
        delete m_link;
        m_link = new QTcpSocket(this);
        QTcpSocket* link = m_link;
        link->bind(QHostAddress(address), 0);
        connect(link, &QTcpSocket::connected, this, [this] {
            say(QStringLiteral("%1 connected").arg(address));
            send(QStringLiteral("M1;2"));
        });
        // The workstation sends nothing on this connection; it may close it (an unknown controller).
        connect(link, &QTcpSocket::readyRead, link, [link] { link->readAll(); });
        auto retry = [this, link] {
            if (link != m_link)
                return;
            m_link = nullptr;
            link->deleteLater();
            QTimer::singleShot(1000, this, [this] { connectWorkstation(); });
        };
        connect(link, &QTcpSocket::disconnected, this, retry);
        connect(link, &QTcpSocket::errorOccurred, this, [link, retry](QAbstractSocket::SocketError) {
            if (link->state() != QAbstractSocket::ConnectedState)
                retry();
        });
        link->connectToHost(workstationHost, quint16(workstationPort));
    }

    QTcpServer* m_server = nullptr;
    QTcpSocket* m_link = nullptr;
    QList<Channel> m_channels;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString wsHost = QStringLiteral("127.0.0.1");
    int wsPort = 5000;
    QList<Controller*> controllers;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--stamp")) {
            g_stamp = true;
        } else if (a == QLatin1String("--workstation") && i + 1 < args.size()) {
            const QString v = args[++i];
            const int colon = int(v.lastIndexOf(QLatin1Char(':')));
            wsHost = colon > 0 ? v.left(colon) : QStringLiteral("127.0.0.1");
            wsPort = (colon >= 0 ? v.mid(colon + 1) : v).toInt();
        } else if (a == QLatin1String("--controller") && i + 1 < args.size()) {
            const QStringList parts = args[++i].split(QLatin1Char(','));
            auto* c = new Controller();
            c->address = parts.value(0);
            for (const QString& p : parts.mid(1)) {
                const QString key = p.section(QLatin1Char('='), 0, 0);
                const QString value = p.section(QLatin1Char('='), 1);
                if (key == QLatin1String("port"))
                    c->port = value.toInt();
                else if (key == QLatin1String("channels"))
                    c->channels = qBound(1, value.toInt(), 36);
                else if (key == QLatin1String("echo") && value == QLatin1String("never"))
                    c->echoOnTry = 0;
                else if (key == QLatin1String("echo") && value == QLatin1String("late"))
                    c->lateMs = c->lateMs > 0 ? c->lateMs : 700;
                else if (key == QLatin1String("echo"))
                    c->echoOnTry = qMax(1, value.toInt());
                else if (key == QLatin1String("late"))
                    c->lateMs = value.toInt();
                else if (key == QLatin1String("closemid"))
                    c->closeMid = true;
                else if (key == QLatin1String("refuse"))
                    c->refuse = true;
                else if (key == QLatin1String("autostart"))
                    c->autostart = value.toInt();
                else if (key == QLatin1String("nolink"))
                    c->link = false;
            }
            controllers.append(c);
        } else {
            std::fprintf(stderr, "usage: ctlsim --workstation <host>:<port> [--stamp] "
                                 "--controller <address>[,<option>...] ...\n");
            return 2;
        }
    }
    for (Controller* c : controllers) {
        c->workstationHost = wsHost;
        c->workstationPort = wsPort;
        if (!c->setUp())
            return 1;
    }
    say(QStringLiteral("ready"));
    return app.exec();
}
