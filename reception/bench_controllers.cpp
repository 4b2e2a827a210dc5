// Times the controllers' two roads on the workstation: a channel report from a controller to its panel
// on the status screen, and a command from the sender's queue to the controller.
//
//   bench_controllers <server socket> [seconds, default 60] [controllers, default 8] [channels, default 16]
//
// Creates the database kv_bench_controllers on that server from the schema and seed of the source tree,
// starts the controller simulator (ctlsim, beside this program) with every channel of every controller
// running, so that each reports every second, keeps two channels of each controller on the status
// screen (its 16 panels), queues one start command a second to one controller after another, and
// prints the median, the 99th percentile and the largest of both delays. The simulator and this
// program read the same monotonic clock.

#include "benchsupport.h"
#include "commandsender.h"
#include "controllerlistener.h"
#include "controllerprotocol.h"
#include "dbconnection.h"
#include "main.h"
#include "vezstat.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

namespace {
const char* const DbName = "kv_bench_controllers";

qint64 monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Tells when a watched widget is painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<void(QObject*)> painted) : m_painted(std::move(painted)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            m_painted(watched);
        return false;
    }

private:
    std::function<void(QObject*)> m_painted;
};

struct Figures {
    double median = 0, p99 = 0, max = 0;
    int count = 0;
};

Figures figures(std::vector<double> ms) {
    Figures f;
    f.count = int(ms.size());
    if (ms.empty())
        return f;
    std::sort(ms.begin(), ms.end());
    f.median = ms[ms.size() / 2];
    f.p99 = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    f.max = ms.back();
    return f;
}

void report(const char* what, const Figures& f, double limit) {
    std::printf("%-42s n=%5d  median %7.2f ms  p99 %7.2f ms  max %7.2f ms  (limit p99 %.0f ms: %s)\n", what,
                f.count, f.median, f.p99, f.max, limit, f.count > 0 && f.p99 < limit ? "met" : "NOT MET");
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("KELVORAT_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_controllers <server socket> [seconds] [controllers] [channels]\n");
        return 2;
    }
    const QString socket = QString::fromLocal8Bit(argv[1]);
    const int seconds = argc > 2 ? std::max(5, atoi(argv[2])) : 60;
    const int controllers = argc > 3 ? std::clamp(atoi(argv[3]), 1, 8) : 8;
    const int channels = argc > 4 ? std::clamp(atoi(argv[4]), 2, 36) : 16;

    QString out;
    if (!kvbench::createDatabase(socket, QLatin1String(DbName), &out)) {
        std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(out));
        return 1;
    }

    // The workstation: its main form with the sender and the listener, and the status screen.
    auto* main = new TF_Main();
    DbParams params;
    params.socket = socket;
    params.database = QLatin1String(DbName);
    params.user = QStringLiteral("root");
    QString error;
    if (!main->DB->open(params, &error)) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(error));
        return 1;
    }
    main->SetLoginName(QStringLiteral("root"));
    main->TcpAddress = QStringLiteral("127.0.0.1");
    main->TcpPort = 0;
    main->UdpAddress = QStringLiteral("127.0.0.1");
    main->UdpPort = 0;
    main->StartCommandSender();
    if (!main->StartListeners()) {
        std::fprintf(stderr, "the listeners did not start\n");
        return 1;
    }
    auto* screen = new TFR_vezstat();
    FR_vezstat = screen;

    // The simulated controllers, every channel running an hour.
    QProcess sim;
    QStringList args{QStringLiteral("--stamp"), QStringLiteral("--workstation"),
                     QStringLiteral("127.0.0.1:%1").arg(main->tcps->Port())};
    for (int c = 0; c < controllers; ++c)
        args << QStringLiteral("--controller")
             << QStringLiteral("127.0.0.%1,channels=%2,autostart=60").arg(11 + c).arg(channels);
    sim.setProgram(QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/ctlsim")).filePath());
    sim.setArguments(args);
    sim.start();
    if (!sim.waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start ctlsim\n");
        return 1;
    }
    QHash<QString, int> ports;
    QHash<QString, qint64> sentAt; // "<ip> <line>" -> when the simulator sent it
    QHash<QString, qint64> gotAt;  // "<ip> <line>" -> when the simulator received it
    QByteArray partial;
    bool ready = false;
    auto readSim = [&] {
        partial += sim.readAllStandardOutput();
        int nl;
        while ((nl = int(partial.indexOf('\n'))) >= 0) {
            const QString line = QString::fromUtf8(partial.left(nl));
            partial.remove(0, nl + 1);
            const QStringList w = line.split(QLatin1Char(' '));
            if (w.size() == 4 && w[1] == QLatin1String("listening"))
                ports.insert(w[2], w[3].toInt());
            else if (w.size() == 2 && w[1] == QLatin1String("ready"))
                ready = true;
            else if (w.size() == 4 && w[2] == QLatin1String("sent"))
                sentAt.insert(w[1] + QLatin1Char(' ') + w[3], w[0].toLongLong());
            else if (w.size() == 4 && w[2] == QLatin1String("got"))
                gotAt.insert(w[1] + QLatin1Char(' ') + w[3], w[0].toLongLong());
        }
    };
    QObject::connect(&sim, &QProcess::readyReadStandardOutput, &app, readSim);
    while (!ready && sim.state() == QProcess::Running) {
        sim.waitForReadyRead(100);
        readSim();
    }
    if (!ready) {
        std::fprintf(stderr, "ctlsim did not start\n");
        return 1;
    }

    // The controllers and two channels of each on the status screen.
    QStringList rows;
    for (int c = 0; c < controllers; ++c) {
        const QString ip = QStringLiteral("127.0.0.%1").arg(11 + c);
        main->SqlText = Sql(
            "insert into kv_vezerlo (vh_id, vh_ip, vh_port, vh_channels, kv_klubid) values (?, ?, ?, ?, 1)",
            {c + 1, ip, ports.value(ip), channels});
        main->SqlRun(main->custQ);
    }
    main->SqlText = Sql("insert into kv_machine_type (mat_id, mat_type_name, mat_delay, mat_uzem) values (1, "
                        "'Bench', 0, 60)");
    main->SqlRun(main->custQ);
    const int perController = std::max(2, 16 / controllers);
    for (int c = 1; c <= controllers; ++c)
        for (int ch = 1; ch <= perController; ++ch) {
            main->SqlText =
                Sql("insert into kv_vezerlo_chn (vch_vh_id, vch_channel, vch_chn_type) values (?, ?, 1)",
                    {c, ch});
            main->SqlRun(main->custQ);
        }
    screen->show();
    screen->BuildChannelPanels();
    QHash<int, QString> ipOf;
    for (const S_ManualChn& p : std::as_const(screen->Panels))
        ipOf.insert(p.ControllerId, p.Ip);

    // Each report that reaches its panel: the moment the panel shows its values, and the moment its
    // operating seconds (which change every second while a channel runs) are painted next.
    std::vector<std::pair<QString, qint64>> panelAt, paintedAt;
    QHash<QObject*, QStringList> unpainted;
    PaintWatch watch([&](QObject* panel) {
        const qint64 now = monotonicNs();
        for (const QString& key : unpainted.take(panel))
            paintedAt.emplace_back(key, now);
    });
    for (const S_ManualChn& p : std::as_const(screen->Panels))
        p.OperatingField->installEventFilter(&watch);
    ControllerHooks& hooks = ControllerLinkHooks();
    const auto toPanel = hooks.channelReport;
    hooks.channelReport = [&](int controllerId, const ControllerProtocol::Line& l) {
        QLabel* field = nullptr;
        for (const S_ManualChn& p : std::as_const(screen->Panels))
            if (p.ControllerId == controllerId && p.Channel == l.channel)
                field = p.OperatingField;
        const QString before = field ? field->text() : QString();
        toPanel(controllerId, l);
        const QString key = QStringLiteral("%1 C%2;%3;%4;%5;%6")
                                .arg(ipOf.value(controllerId))
                                .arg(l.channel)
                                .arg(l.waitingMinutes)
                                .arg(l.waitingSeconds)
                                .arg(l.operatingMinutes)
                                .arg(l.operatingSeconds);
        panelAt.emplace_back(key, monotonicNs());
        // Only a report that changed the seconds shown is painted.
        if (field && field->text() != before)
            unpainted[field].append(key);
    };

    // One command a second, to one controller after another; each is unique, so the simulator's line
    // tells which it was.
    std::vector<std::pair<QString, qint64>> queuedAt;
    int sequence = 0;
    QTimer commands;
    QObject::connect(&commands, &QTimer::timeout, &app, [&] {
        const int c = sequence % controllers;
        const QString ip = QStringLiteral("127.0.0.%1").arg(11 + c);
        const QString command = ControllerProtocol::StartCommand(perController + 1, 0, 100 + sequence, 0);
        queuedAt.emplace_back(ip + QLatin1Char(' ') + command, monotonicNs());
        main->CommandSender->AddCommand(ip, ports.value(ip), command);
        ++sequence;
    });
    // The controllers connect once the screen lists them (they retry every second); the measuring
    // begins a second after every panel has had its first report.
    qint64 measuredFrom = 0;
    QTimer warmUp;
    QObject::connect(&warmUp, &QTimer::timeout, &app, [&] {
        for (const S_ManualChn& p : std::as_const(screen->Panels))
            if (p.Status == ControllerProtocol::Idle)
                return;
        warmUp.stop();
        QTimer::singleShot(1000, &app, [&] {
            measuredFrom = monotonicNs();
            unpainted.clear();
            commands.start(1000);
            QTimer::singleShot(seconds * 1000, &app, [&] { app.quit(); });
        });
    });
    warmUp.start(100);

    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    std::printf(
        "bench_controllers: %d controllers x %d channels reporting every second, %d panels, one command a "
        "second, %d s; %u cores, load %.2f\n",
        controllers, channels, int(screen->Panels.size()), seconds, std::thread::hardware_concurrency(),
        load);
    std::fflush(stdout);
    app.exec();
    QThread::msleep(500);
    sim.waitForReadyRead(200);
    readSim();

    std::vector<double> reportMs, paintMs, commandMs;
    // Lines the simulator sent once the controllers were served.
    auto sent = [&](const QString& key) {
        return sentAt.value(key, 0) > measuredFrom ? sentAt.value(key) : 0;
    };
    for (const auto& [key, at] : panelAt)
        if (const qint64 s = sent(key))
            reportMs.push_back(double(at - s) / 1e6);
    for (const auto& [key, at] : paintedAt)
        if (const qint64 s = sent(key))
            paintMs.push_back(double(at - s) / 1e6);
    int lost = 0;
    for (const auto& [key, at] : queuedAt) {
        if (gotAt.contains(key))
            commandMs.push_back(double(gotAt.value(key) - at) / 1e6);
        else
            ++lost;
    }
    std::printf("report lines sent by the simulator: %d\n", int(sentAt.size()));
    report("report line to panel (values shown)", figures(reportMs), 20);
    report("report line to panel (painted)", figures(paintMs), 20);
    report("queued command to the simulator", figures(commandMs), 300);
    if (lost)
        std::printf("commands that did not arrive: %d\n", lost);
    sim.kill();
    sim.waitForFinished(3000);
    main->StopControllerLink();
    kvbench::runScript(socket, QStringLiteral("mysql"),
                       QStringLiteral("DROP DATABASE IF EXISTS %1;").arg(QLatin1String(DbName)), &out);
    return 0;
}
