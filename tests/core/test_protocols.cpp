// The protocols of the serial readers and the controllers: the reader texts, the controller lines in
// both directions, and the command sender against the controller simulator.

#include "commandsender.h"
#include "controllerlistener.h"
#include "controllerprotocol.h"
#include "ctlsimprocess.h"
#include "serialreaders.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace ControllerProtocol;

// ---- Reader texts -----------------------------------------------------------------------------------

TEST(ReaderTexts, TrackSentinelsAreStripped) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {";123456?", "123456"}, // track 2
        {"%ABC?", "ABC"},       // track 1
        {">12345?", "12345"},   // proximity
        {">0012$xyz", "0012"},  // between ">" and "$"
        {"a>77<b", "77"},       // between ">" and "<"
        {"123456", "123456"},   // none
        {";12?34", ";12?34"},   // the first "?" is not the last character
        {";123456", ";123456"}, // no end sentinel
        {"?", "?"},             // nothing to strip around
        {";?", ""},             // an empty track
        {";>7$?", "7"},         // one rule on the result of another
        {">1$2<3", "1"},        // "$" first, then nothing left for "<"
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripTrackSentinels(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(ReaderTexts, BlocksAssembleIntoReadings) {
    // Each block in turn, and the reading it completes ("-" for none).
    const struct {
        const char* name;
        bool waitEnter;
        std::vector<std::pair<QByteArray, const char*>> blocks;
    } cases[] = {
        {"one block", true, {{";123456?\r", ";123456?"}}},
        {"split swipe", true, {{";12", "-"}, {"34", "-"}, {"56?\r", ";123456?"}}},
        {"without waiting every block is a reading", false, {{"12", "12"}, {"34", "34"}}},
        {"CR LF: the text before the CR; the LF goes with the reading",
         true,
         {{"ABC\r\n", "ABC"}, {"DEF\r", "DEF"}}},
        {"a lone CR is an empty reading", true, {{"\r", ""}}},
        {"bytes without CR begin the next reading", true, {{"A\r", "A"}, {"B", "-"}, {"C\r", "BC"}}},
        {"only what stands before the first CR", true, {{"X1\rY2\r", "X1"}, {"Z\r", "Z"}}},
        {"trimmed of blanks and control characters", true, {{" \t12 \x01\r", "12"}}},
        {"an empty block completes nothing", true, {{"", "-"}, {"7\r", "7"}}},
    };
    for (const auto& c : cases) {
        ReaderAssembler a;
        for (const auto& [block, expected] : c.blocks) {
            const std::optional<QString> got = a.Feed(block, c.waitEnter);
            if (QByteArray(expected) == "-")
                EXPECT_FALSE(got.has_value()) << c.name << ": " << block.toStdString();
            else
                EXPECT_EQ(got.value_or(QStringLiteral("<none>")), QString::fromLatin1(expected)) << c.name;
        }
    }
}

TEST(ReaderTexts, TextThatNeverEndsIsKeptOnlyUpToTheCap) {
    ReaderAssembler a;
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(a.Feed(QByteArray(1000, 'x'), true).has_value());
        EXPECT_LE(a.Buffer().size(), ReaderAssembler::MaxBuffer);
    }
    // The next reading still arrives, after the newest of what was kept.
    const std::optional<QString> got = a.Feed("123\r", true);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->endsWith(QStringLiteral("x123")));
    EXPECT_EQ(got->size(), ReaderAssembler::MaxBuffer + 3);
    EXPECT_EQ(a.Feed("9\r", true).value_or(QString()), QStringLiteral("9"));
}

TEST(ReaderTexts, MonitorKeepsTheBlocksNewestFirstAndStartsAgainPastItsLimit) {
    ReaderMonitor m;
    m.AddBlock(QString()); // an empty block shows nothing
    for (int i = 1; i <= ReaderMonitor::LineLimit + 1; ++i)
        m.AddBlock(QString::number(i));
    EXPECT_EQ(m.Lines.size(), ReaderMonitor::LineLimit + 1);
    EXPECT_EQ(m.Lines.first(), QString::number(ReaderMonitor::LineLimit + 1));
    m.AddBlock(QStringLiteral("next"));
    EXPECT_EQ(m.Lines, QStringList{QStringLiteral("next")});
}

TEST(ReaderTexts, PortsNameTheirDevices) {
    EXPECT_EQ(SerialDeviceOf(0, QString()), QStringLiteral("ttyS0"));
    EXPECT_EQ(SerialDeviceOf(7, QStringLiteral(" ")), QStringLiteral("ttyS7"));
    EXPECT_EQ(SerialDeviceOf(1, QStringLiteral("/run/kv/card")), QStringLiteral("/run/kv/card"));
    EXPECT_EQ(SerialDeviceOf(2, QStringLiteral("ttyUSB0")), QStringLiteral("ttyUSB0"));
    EXPECT_TRUE(SerialDeviceOf(-1, QString()).isEmpty());
    EXPECT_TRUE(SerialDeviceOf(8, QStringLiteral("/x")).isEmpty());
}

// ---- Controller lines ---------------------------------------------------------------------------------

TEST(ControllerLines, CommandsAreFormattedWithTheirWidths) {
    EXPECT_EQ(StartCommand(3, 5, 40, 7), QStringLiteral("C3;R;05;040;7"));
    EXPECT_EQ(ImpulseCommand(3, 5, 40, 7), QStringLiteral("C3;I;05;040;7"));
    EXPECT_EQ(StopCommand(3), QStringLiteral("C3;R;00;000;0"));
    EXPECT_EQ(StatusRequest(), QStringLiteral("@"));
    // Minimum widths: longer numbers print whole.
    EXPECT_EQ(StartCommand(12, 100, 1000, 0), QStringLiteral("C12;R;100;1000;0"));
    EXPECT_EQ(StartCommand(1, 0, 0, 0), QStringLiteral("C1;R;00;000;0"));
    // The alarm code prints unsigned.
    EXPECT_EQ(StartCommand(1, 1, 1, -1), QStringLiteral("C1;R;01;001;4294967295"));
    EXPECT_EQ(TimeAnswer(QTime(9, 5, 7)), QStringLiteral("T09:05:07"));
    EXPECT_EQ(TimeAnswer(QTime(23, 59, 59)), QStringLiteral("T23:59:59"));
}

TEST(ControllerLines, ReceivedLinesAreParsed) {
    const Line::Kind C = Line::ChannelReport, M = Line::TimeRequest, O = Line::OtherRequest,
                     S = Line::Ignored, N = Line::None;
    const struct {
        const char* line;
        Line::Kind kind;
        int channel, wmin, wsec, omin, osec, status;
    } cases[] = {
        {"c2;0;0;3;45", C, 2, 0, 0, 3, 45, Running},
        {"C1;2;10;0;0", C, 1, 2, 10, 0, 0, Waiting},
        {"C3;0;120;5;900", C, 3, 0, 120, 5, 900, Waiting}, // waiting whatever the running values
        {"C3;0;0;0;900", C, 3, 0, 0, 0, 900, Running},
        {"C3;9;0;9;0", C, 3, 9, 0, 9, 0, Idle},    // the minutes play no part
        {"Cx;0;1;0;0", C, 1, 0, 1, 0, 0, Waiting}, // a channel that is no digit is channel 1
        {"C0;0;0;0;1", C, 0, 0, 0, 0, 1, Running},
        {"  C5;0;0;1;30\r\n", C, 5, 0, 0, 1, 30, Running}, // trimmed
        {"C1;0;5", C, 1, 0, 5, 0, 0, Waiting},             // missing fields count 0
        {"C1;0;0;1;2;9;9", C, 1, 0, 0, 1, 2, Running},     // fields after the fourth are ignored
        {"C1;a;b;1;x", C, 1, 0, 0, 1, 0, Idle},            // fields that are no numbers count 0
        {"C1-0;0;2;7", C, 1, 0, 0, 2, 7, Running},         // the separator is not checked
        {"M1;2", M, 1, 0, 0, 0, 0, Idle},
        {"m1;2", M, 1, 0, 0, 0, 0, Idle},
        {"M1;2;9", M, 1, 0, 0, 0, 0, Idle},
        {"M1;1", O, 1, 0, 0, 0, 0, Idle},
        {"M1;", N, 1, 0, 0, 0, 0, Idle},  // under four characters
        {"M1;;", O, 1, 0, 0, 0, 0, Idle}, // an empty first field
        {"S1;anything", S, 1, 0, 0, 0, 0, Idle},
        {"X1;1;2;3;4", N, 1, 0, 0, 0, 0, Idle},
        {"C1", N, 1, 0, 0, 0, 0, Idle},
        {"", N, 1, 0, 0, 0, 0, Idle},
        {" \t \r", N, 1, 0, 0, 0, 0, Idle},
    };
    for (const auto& c : cases) {
        const Line l = ParseLine(QString::fromLatin1(c.line));
        EXPECT_EQ(l.kind, c.kind) << c.line;
        if (c.kind != C)
            continue;
        EXPECT_EQ(l.channel, c.channel) << c.line;
        EXPECT_EQ(l.waitingMinutes, c.wmin) << c.line;
        EXPECT_EQ(l.waitingSeconds, c.wsec) << c.line;
        EXPECT_EQ(l.operatingMinutes, c.omin) << c.line;
        EXPECT_EQ(l.operatingSeconds, c.osec) << c.line;
        EXPECT_EQ(l.status, c.status) << c.line;
    }
    EXPECT_EQ(ParseLine(QStringLiteral("M1;1")).requestCode, 1);
}

TEST(ControllerLines, PeersAreMatchedByTheirIPv4Text) {
    EXPECT_EQ(PeerAddressText(QStringLiteral("::ffff:127.0.0.2")), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(PeerAddressText(QStringLiteral("192.168.1.10")), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(PeerAddressText(QStringLiteral("::1")), QStringLiteral("::1"));
    // The list is matched as text: the first entry of the address wins; a stored text that is written
    // otherwise never matches.
    PublishControllerAddresses({{QStringLiteral("192.168.001.010"), 1, 5000},
                                {QStringLiteral("10.0.0.5"), 2, 5001},
                                {QStringLiteral("10.0.0.5"), 3, 5002}});
    ControllerAddress a;
    EXPECT_FALSE(LookupControllerAddress(QStringLiteral("192.168.1.10"), &a));
    ASSERT_TRUE(LookupControllerAddress(QStringLiteral("10.0.0.5"), &a));
    EXPECT_EQ(a.controllerId, 2);
    EXPECT_EQ(a.port, 5001);
    PublishControllerAddresses({});
    EXPECT_FALSE(LookupControllerAddress(QStringLiteral("10.0.0.5"), &a));
}

// ---- The command sender --------------------------------------------------------------------------------

// The result lines of one sender, collected on the test's thread.
struct Results {
    explicit Results(tcp_send* sender) {
        QObject::connect(sender, &tcp_send::ResultLine, &context,
                         [this](const QString& l) { lines.append(l); });
    }
    QObject context;
    QStringList lines;
};

QString simulator() {
    return QStringLiteral(KV_CTLSIM);
}

TEST(CommandSender, DeliversUntilTheControllerEchoes) {
    const QString cmd = StartCommand(3, 5, 40, 7);
    struct Case {
        const char* address;
        const char* options;
        int writes; // the lines the controller received
        bool sent;
        int cantConnect;
    };
    const Case cases[] = {
        {"127.0.0.2", "echo=1", 1, true, 0},
        {"127.0.0.3", "echo=2", 2, true, 0},
        {"127.0.0.4", "echo=3", 3, true, 0},
        {"127.0.0.5", "echo=4", 4, true, 0},
        {"127.0.0.6", "echo=5", 5, true, 0},
        {"127.0.0.7", "echo=never", 5, false, 0},
        {"127.0.0.8", "refuse", 0, false, 5},
        {"127.0.0.9", "closemid", 5, false, 0},
        // An echo later than the read's wait is the reply of the next try.
        {"127.0.0.10", "echo=late", 2, true, 0},
    };
    QStringList specs;
    for (const Case& c : cases)
        specs << QStringLiteral("%1,nolink,%2").arg(QLatin1String(c.address), QLatin1String(c.options));
    kvtest::CtlSim sim(simulator(), QStringLiteral("127.0.0.1:1"), specs);
    ASSERT_TRUE(sim.ready());

    // One sender per controller, all at once.
    std::vector<std::unique_ptr<tcp_send>> senders;
    std::vector<std::unique_ptr<Results>> results;
    for (const Case& c : cases) {
        senders.push_back(std::make_unique<tcp_send>());
        results.push_back(std::make_unique<Results>(senders.back().get()));
        senders.back()->AddCommand(QLatin1String(c.address), sim.port(QLatin1String(c.address)), cmd);
    }
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            for (const auto& r : results)
                if (r->lines.isEmpty() || !(r->lines.last().startsWith(QStringLiteral("Sent")) ||
                                            r->lines.last().startsWith(QStringLiteral("Sending error"))))
                    return false;
            return true;
        },
        15000));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QString host = QLatin1String(c.address);
        const int port = sim.port(host);
        QStringList expected;
        for (int n = 1; n <= c.cantConnect; ++n)
            expected << tcp_send::CantConnectLine(host, port, n);
        expected << (c.sent ? tcp_send::SentLine(host, port, cmd) : tcp_send::ErrorLine(host, port, cmd));
        EXPECT_EQ(results[i]->lines, expected) << c.options;
        EXPECT_EQ(sim.got(host), QStringList(QList<QString>(c.writes, cmd))) << c.options;
    }
}

TEST(CommandSender, TakesOneCommandARoundInOrderEachOnAConnectionOfItsOwn) {
    kvtest::CtlSim sim(simulator(), QStringLiteral("127.0.0.1:1"), {QStringLiteral("127.0.0.2,nolink")});
    ASSERT_TRUE(sim.ready());
    const int port = sim.port(QStringLiteral("127.0.0.2"));
    tcp_send sender;
    Results r(&sender);
    QElapsedTimer t;
    t.start();
    sender.AddCommand(QStringLiteral("127.0.0.2"), port, StartCommand(1, 0, 1, 0));
    sender.AddCommand(QStringLiteral("127.0.0.2"), port, StatusRequest());
    // The simulator echoes a line only the first time it comes on a connection: the same line again is
    // echoed only on a new connection.
    sender.AddCommand(QStringLiteral("127.0.0.2"), port, StatusRequest());
    ASSERT_TRUE(kvtest::WaitFor([&] { return r.lines.size() == 3; }));
    EXPECT_GE(t.elapsed(), 2 * 200); // a poll of 200 ms between two commands
    EXPECT_EQ(sim.got(QStringLiteral("127.0.0.2")),
              (QStringList{StartCommand(1, 0, 1, 0), StatusRequest(), StatusRequest()}));
    const QString sent = tcp_send::SentLine(QStringLiteral("127.0.0.2"), port, StatusRequest());
    EXPECT_EQ(r.lines,
              (QStringList{tcp_send::SentLine(QStringLiteral("127.0.0.2"), port, StartCommand(1, 0, 1, 0)),
                           sent, sent}));
    EXPECT_EQ(sender.QueueLength(), 0);
}

TEST(CommandSender, StopsAfterTheCommandItDeliversAndDropsTheRest) {
    kvtest::CtlSim sim(simulator(), QStringLiteral("127.0.0.1:1"),
                       {QStringLiteral("127.0.0.2,nolink,echo=never")});
    ASSERT_TRUE(sim.ready());
    const int port = sim.port(QStringLiteral("127.0.0.2"));
    auto sender = std::make_unique<tcp_send>();
    Results r(sender.get());
    sender->AddCommand(QStringLiteral("127.0.0.2"), port, QStringLiteral("A1"));
    sender->AddCommand(QStringLiteral("127.0.0.2"), port, QStringLiteral("B2"));
    ASSERT_TRUE(kvtest::WaitFor([&] { return !sim.got(QStringLiteral("127.0.0.2")).isEmpty(); }));
    // The main thread stops and waits while the sender hands over its line: nothing waits on the other.
    QElapsedTimer t;
    t.start();
    sender->Stop();
    sender->wait();
    EXPECT_LT(t.elapsed(), 1500);
    kvtest::WaitFor([&] { return !r.lines.isEmpty(); }, 1000);
    EXPECT_EQ(r.lines,
              QStringList{tcp_send::ErrorLine(QStringLiteral("127.0.0.2"), port, QStringLiteral("A1"))});
    EXPECT_LT(sim.got(QStringLiteral("127.0.0.2")).size(), 5);
    EXPECT_FALSE(sim.got(QStringLiteral("127.0.0.2")).contains(QStringLiteral("B2")));
    EXPECT_EQ(sender->QueueLength(), 0);
}

TEST(CommandSender, AnAddressThatNeverAnswersCostsOnlyTheConnectTimeOut) {
    // A listener whose backlog is full: the system drops further connection requests unanswered.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    for (int i = 0; i < 3; ++i) {
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        fillers.back()->waitForConnected(300);
    }

    SenderTimings timings;
    timings.connectMs = 300;
    tcp_send sender(timings);
    Results r(&sender);
    QElapsedTimer t;
    t.start();
    sender.AddCommand(QStringLiteral("127.0.0.1"), port, QStringLiteral("@"));
    ASSERT_TRUE(kvtest::WaitFor([&] { return r.lines.size() == 6; }, 10000))
        << r.lines.join('\n').toStdString();
    EXPECT_LT(t.elapsed(), 5 * 300 + 1500);
    EXPECT_EQ(r.lines.first(), tcp_send::CantConnectLine(QStringLiteral("127.0.0.1"), port, 1));
    EXPECT_EQ(r.lines.last(), tcp_send::ErrorLine(QStringLiteral("127.0.0.1"), port, QStringLiteral("@")));
    ::close(fd);
}

TEST(CommandSender, ABurstOfTimeAnswersLeavesOnePerControllerBehindTheOperatorsCommands) {
    kvtest::CtlSim sim(simulator(), QStringLiteral("127.0.0.1:1"),
                       {QStringLiteral("127.0.0.2,nolink"), QStringLiteral("127.0.0.3,nolink")});
    ASSERT_TRUE(sim.ready());
    const QString a = QStringLiteral("127.0.0.2"), b = QStringLiteral("127.0.0.3");
    tcp_send sender;
    Results r(&sender);
    // Two controllers ask the time 2,000 times each, as fast as the listener hands the requests on.
    const QTime start(8, 0, 0);
    int longest = 0;
    for (int i = 0; i < 2000; ++i) {
        sender.AddTimeAnswer(a, sim.port(a), TimeAnswer(start.addSecs(i)));
        sender.AddTimeAnswer(b, sim.port(b), TimeAnswer(start.addSecs(i)));
        longest = qMax(longest, sender.QueueLength());
    }
    EXPECT_LE(longest, 2);
    // The operator's start goes out at the next round, before the time answers that wait.
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(sender.AddCommand(a, sim.port(a), StartCommand(1, 0, 5, 0)));
    ASSERT_TRUE(kvtest::WaitFor([&] { return sim.got(a).contains(StartCommand(1, 0, 5, 0)); }, 3000));
    EXPECT_LT(t.elapsed(), 1000);
    const QString newest = TimeAnswer(start.addSecs(1999));
    ASSERT_TRUE(kvtest::WaitFor([&] { return sim.got(a).contains(newest) && sim.got(b).contains(newest); }));
    QTest::qWait(500);
    EXPECT_EQ(sender.QueueLength(), 0);
    for (const QString& host : {a, b}) {
        const QStringList got = sim.got(host);
        // At most the answer under way when the burst began, then the newest time, last.
        EXPECT_LE(got.filter(QRegularExpression(QStringLiteral("^T"))).size(), 2)
            << got.join(' ').toStdString();
        EXPECT_EQ(got.last(), newest);
    }
    EXPECT_LT(sim.got(a).indexOf(StartCommand(1, 0, 5, 0)), sim.got(a).lastIndexOf(newest));
}

TEST(CommandSender, CommandsBeyondTheBoundAreRefusedWithAResultLine) {
    // A sender that waits long between rounds: what is queued stays queued.
    SenderTimings timings;
    timings.pollMs = 60000;
    timings.connectMs = 200;
    tcp_send sender(timings);
    Results r(&sender);
    const QString host = QStringLiteral("127.0.0.1");
    const int port = 9; // nothing listens there
    ASSERT_TRUE(sender.AddCommand(host, port, QStringLiteral("@")));
    ASSERT_TRUE(kvtest::WaitFor([&] { return sender.QueueLength() == 0; })); // taken by the first round
    for (int i = 0; i < tcp_send::MaxQueued; ++i)
        ASSERT_TRUE(
            sender.AddCommand(host, port, QStringLiteral("C1;R;00;%1;0").arg(i, 3, 10, QLatin1Char('0'))));
    const QStringList refused{QStringLiteral("C2;R;00;001;0"), QStringLiteral("C3;R;00;001;0")};
    for (const QString& c : refused)
        EXPECT_FALSE(sender.AddCommand(host, port, c));
    EXPECT_EQ(sender.QueueLength(), tcp_send::MaxQueued);
    // A time answer has a place of its own.
    sender.AddTimeAnswer(host, port, TimeAnswer(QTime(9, 0, 0)));
    EXPECT_EQ(sender.QueueLength(), tcp_send::MaxQueued + 1);
    ASSERT_TRUE(kvtest::WaitFor([&] { return r.lines.filter(QStringLiteral("Queue full")).size() == 2; }));
    EXPECT_EQ(r.lines.filter(QStringLiteral("Queue full")),
              (QStringList{tcp_send::RefusedLine(host, port, refused[0]),
                           tcp_send::RefusedLine(host, port, refused[1])}));
}

} // namespace
