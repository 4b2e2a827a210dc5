// The controller status screen with the listener and the command sender of the main form: controllers
// that are test sockets on their own loopback addresses, and the controller simulator.

#include "clock.h"
#include "commandsender.h"
#include "controllerlistener.h"
#include "controllerprotocol.h"
#include "ctlsimprocess.h"
#include "fixture.h"
#include "vezstat.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <memory>

namespace {

using namespace ControllerProtocol;

// A controller's command port: echoes every line and keeps what it received.
class EchoController : public QObject {
public:
    // Port 0 lets the system pick a free port, so several of these can listen on one address;
    // port() gives the number to store with the controller.
    explicit EchoController(const QString& address) {
        server.listen(QHostAddress(address), 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, hence the loop.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    // Data may arrive as part of a line or as several lines; what has no newline
                    // yet stays in the socket until the rest comes.
                    while (s->canReadLine()) {
                        const QByteArray line = s->readLine();
                        // Kept without its line ending, so the tests compare bare commands; the
                        // echo below sends the line back unchanged.
                        received.append(QString::fromLatin1(line).trimmed());
                        s->write(line);
                    }
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    int port() const { return server.serverPort(); }
    QTcpServer server;
    // In order of arrival over all connections to this port, so whole lists can be compared.
    QStringList received;
};

// The main form, its listener and the status screen are globals that outlast a test, so SetUp
// brings them back to a known start and TearDown frees the clock.
class VezstatTest : public ReceptionTest {
protected:
    void SetUp() override {
        ReceptionTest::SetUp();
        // As after a start of the program: the status screen has not been shown yet.
        FR_vezstat->BuildChannelPanels();
        // No channel has been added yet, so the build must give no panel; one left over would
        // shift the indexes that the tests use.
        ASSERT_TRUE(FR_vezstat->Panels.isEmpty());
        // With no address published, peers are dropped until a test shows the screen; two tests
        // below depend on that.
        PublishControllerAddresses({});
        ASSERT_TRUE(F_Main->tcps && F_Main->tcps->IsListening());
        // The sender can be replaced while the program runs, so a test must not begin in the gap
        // between two of them.
        ASSERT_TRUE(F_Main->CommandSender);
        // 2 minutes of waiting, 40 of operation, alarm code 7; the expected titles, fields and
        // commands below are made of these.
        type = addDeviceType(QStringLiteral("Szauna"), 2, 40, 7);
    }
    void TearDown() override {
        // A time fixed by one test would otherwise still hold in the next.
        Clock::release();
        ReceptionTest::TearDown();
    }

    // Where the simulator is told to connect, with the port the listener really has.
    QString listener() const { return QStringLiteral("127.0.0.1:%1").arg(F_Main->tcps->Port()); }

    // A controller's connection to the listener, made from its address.
    std::unique_ptr<QTcpSocket> connectFrom(const QString& address) {
        auto s = std::make_unique<QTcpSocket>();
        // The listener tells controllers apart by the address they come from, so the socket is
        // bound to the wanted loopback address before it connects; port 0 leaves the port to the
        // system.
        s->bind(QHostAddress(address), 0);
        s->connectToHost(QStringLiteral("127.0.0.1"), quint16(F_Main->tcps->Port()));
        // EXPECT, since an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(s->waitForConnected(2000));
        return s;
    }
    static void say(QTcpSocket* s, const char* line) {
        s->write(QByteArray(line) + "\n");
        // Sends at once, without waiting for the event loop, so a test may go straight on to a
        // blocking wait.
        s->flush();
    }

    void showScreen() { show("FR_vezstat", "FR_vezstatbutt"); }
    // Looked up anew at each call; a reference kept from here must not be used after F5, which
    // rebuilds the panels.
    S_ManualChn& panel(int i) { return FR_vezstat->Panels[i]; }
    // Reads the stored status, not the panel's: "0" is idle, "1" waiting, "2" running.
    static QString status(int controller, int channel) {
        return value("SELECT vch_status FROM kv_vezerlo_chn WHERE vch_vh_id = ? AND vch_channel = ?",
                     {controller, channel});
    }

    int type = 0;
};

TEST_F(VezstatTest, AReportShowsOnItsPanelAndTheStatusIsWrittenOnlyWhenItChanges) {
    EchoController port(QStringLiteral("127.0.0.2"));
    const int c = addController(QStringLiteral("127.0.0.2"), port.port(), 3);
    for (int ch = 1; ch <= 3; ++ch)
        addChannel(c, ch, type);
    // Comes after the channels are added, because showing the screen builds the panels from the
    // database.
    showScreen();
    ASSERT_EQ(FR_vezstat->Panels.size(), 3);
    auto peer = connectFrom(QStringLiteral("127.0.0.2"));

    // Channel 2 is panel(1). The fields are waiting minutes and seconds, then operating minutes
    // and seconds: 3 minutes make the bar's maximum 3 * 60 = 180, and 45 is its value. The small
    // letter is accepted too.
    say(peer.get(), "c2;0;0;3;45");
    ASSERT_TRUE(waitFor([&] { return panel(1).OperatingField->text() == QStringLiteral("45"); }));
    EXPECT_EQ(panel(1).Status, Running);
    EXPECT_EQ(panel(1).OperatingBar->maximum(), 180);
    EXPECT_EQ(panel(1).OperatingBar->value(), 45);
    EXPECT_EQ(panel(1).WaitingBar->maximum(), 0);
    EXPECT_EQ(panel(1).WaitingField->text(), QStringLiteral("0"));
    EXPECT_EQ(panel(1).Panel->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(status(c, 2), QStringLiteral("2"));

    // The same status again writes nothing.
    exec("UPDATE kv_vezerlo_chn SET vch_status = 9 WHERE vch_vh_id = ? AND vch_channel = 2", {c});
    say(peer.get(), "C2;0;0;3;44");
    ASSERT_TRUE(waitFor([&] { return panel(1).OperatingField->text() == QStringLiteral("44"); }));
    // The 9 was put in behind the screen's back; a needless write would have turned it into 2
    // again.
    EXPECT_EQ(status(c, 2), QStringLiteral("9"));

    // Now the waiting pair is filled: 2 minutes give a maximum of 120 with 10 as the value, and
    // seconds of waiting other than 0 make the channel waiting, in yellow.
    say(peer.get(), "C1;2;10;0;0");
    ASSERT_TRUE(waitFor([&] { return panel(0).WaitingField->text() == QStringLiteral("10"); }));
    EXPECT_EQ(panel(0).WaitingBar->maximum(), 120);
    EXPECT_EQ(panel(0).WaitingBar->value(), 10);
    EXPECT_EQ(panel(0).Panel->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(status(c, 1), QStringLiteral("1"));

    // Lines that are nothing, of no panel, or of no kind change nothing; a report with both seconds 0
    // is idle whatever its minutes.
    say(peer.get(), "C9;0;0;1;1");
    say(peer.get(), "S2;0;0;9;9");
    say(peer.get(), "X2;0;0;9;9");
    say(peer.get(), "C2");
    // The one line of the five that takes effect, and the last: lines of a connection are handled
    // in order, so once its 0 shows, the four before it have been dealt with. Its 5 minutes still
    // set the maximum to 300.
    say(peer.get(), "C2;5;0;5;0");
    ASSERT_TRUE(waitFor([&] { return panel(1).OperatingField->text() == QStringLiteral("0"); }));
    EXPECT_EQ(panel(1).Status, Idle);
    EXPECT_EQ(panel(1).OperatingBar->maximum(), 300);
    EXPECT_EQ(panel(1).Panel->palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(status(c, 2), QStringLiteral("0"));
    EXPECT_EQ(panel(2).Status, Idle);
    EXPECT_EQ(panel(2).OperatingField->text(), QStringLiteral("0"));
}

// The time is noted when a run of lines begins, not when the request is read; the clock is moved
// between the two to tell them apart.
TEST_F(VezstatTest, ATimeRequestIsAnsweredWithTheTimeNotedAtTheStartOfItsRun) {
    EchoController port(QStringLiteral("127.0.0.2"));
    const int c = addController(QStringLiteral("127.0.0.2"), port.port(), 1);
    addChannel(c, 1, type);
    showScreen();
    // The question sent on showing the screen must be in first, as the whole list is compared at
    // the end.
    ASSERT_TRUE(waitFor([&] { return port.received.contains(QStringLiteral("@")); }));

    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7)));
    auto peer = connectFrom(QStringLiteral("127.0.0.2"));
    // The connection has to be taken, and its time noted, before the clock moves on to 10:00:00;
    // otherwise the answer could carry either time.
    ASSERT_TRUE(waitFor([] { return F_Main->tcps->ConnectionCount() == 1; }));
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)));
    say(peer.get(), "M1;2");
    say(peer.get(), "M1;1"); // another request: nothing
    ASSERT_TRUE(waitFor([&] { return port.received.contains(QStringLiteral("T09:05:07")); }));
    // After a pause the next line begins a new run, with the time of its own start.
    QTest::qWait(ControllerListener::RunLineMs + 200);
    say(peer.get(), "m1;2");
    ASSERT_TRUE(waitFor([&] { return port.received.contains(QStringLiteral("T10:00:00")); }));
    // Leaves time for an answer too many, such as one to "M1;1", to turn up before the exact
    // comparison.
    QTest::qWait(300);
    EXPECT_EQ(port.received,
              (QStringList{QStringLiteral("@"), QStringLiteral("T09:05:07"), QStringLiteral("T10:00:00")}));
    EXPECT_TRUE(lastMessage().second.startsWith(QStringLiteral("Sent : 127.0.0.2")));
}

// A controller (or a peer at its address) that asks the time in a burst: one answer waits for it, and
// the operator's start is delivered at once all the same.
TEST_F(VezstatTest, ABurstOfTimeRequestsKeepsOneAnswerWaitingAndDelaysNoStart) {
    EchoController port(QStringLiteral("127.0.0.2"));
    const int c = addController(QStringLiteral("127.0.0.2"), port.port(), 1);
    addChannel(c, 1, type);
    showScreen();
    ASSERT_TRUE(waitFor([&] { return port.received.contains(QStringLiteral("@")); }));
    auto peer = connectFrom(QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(waitFor([] { return F_Main->tcps->ConnectionCount() == 1; }));
    QByteArray burst;
    for (int i = 0; i < 2000; ++i)
        burst += "M1;2\n";
    peer->write(burst);
    peer->flush();
    // The longest queue seen, sampled whenever a wait checks its condition and not at every
    // change.
    int longest = 0;
    ASSERT_TRUE(waitFor([&] {
        longest = qMax(longest, F_Main->CommandSender->QueueLength());
        return port.received.filter(QRegularExpression(QStringLiteral("^T"))).size() >= 1;
    }));
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(panel(0).StartButton, Qt::LeftButton);
    // The minutes and the code come from the device type of SetUp: 2 of waiting, 40 of operation,
    // code 7.
    const QString start = StartCommand(1, 2, 40, 7);
    ASSERT_TRUE(waitFor(
        [&] {
            longest = qMax(longest, F_Main->CommandSender->QueueLength());
            return port.received.contains(start);
        },
        3000))
        << port.received.size();
    // The wait above allows 3000 ms, so a start that is late but delivered fails here with its
    // time rather than as a timeout.
    EXPECT_LT(t.elapsed(), 1500);
    // Lets the answers still under way arrive before they are counted.
    QTest::qWait(1000);
    // Room for one waiting time answer, the start, and the "@" that follows a start.
    EXPECT_LE(longest, 3);
    // 2000 requests may bring 4 answers at most; requests that find an answer waiting add none.
    EXPECT_LE(port.received.filter(QRegularExpression(QStringLiteral("^T"))).size(), 4);
    EXPECT_EQ(F_Main->CommandSender->QueueLength(), 0);
}

// Whether a peer is served depends on the panels built last, and is settled when a run begins.
TEST_F(VezstatTest, OnlyThePanelsControllersAreServed) {
    EchoController port(QStringLiteral("127.0.0.2"));
    const int c = addController(QStringLiteral("127.0.0.2"), port.port(), 1);
    addChannel(c, 1, type);

    // Before the screen was shown every peer is dropped, its lines unread.
    auto early = connectFrom(QStringLiteral("127.0.0.2"));
    say(early.get(), "M1;2");
    // The state is looked at first because waitForDisconnected returns false on a socket that is
    // already disconnected.
    EXPECT_TRUE(early->state() == QAbstractSocket::UnconnectedState || early->waitForDisconnected(1000));
    showScreen();
    ASSERT_TRUE(waitFor([&] { return port.received.contains(QStringLiteral("@")); }));

    // A peer of an address that no panel has.
    auto stranger = connectFrom(QStringLiteral("127.0.0.9"));
    // A well-formed report, so it is the address that gets the peer dropped and not the line.
    say(stranger.get(), "C1;0;0;1;30");
    EXPECT_TRUE(stranger->state() == QAbstractSocket::UnconnectedState ||
                stranger->waitForDisconnected(1000));

    // A controller is served; once the screen no longer has it, its next run is not.
    auto peer = connectFrom(QStringLiteral("127.0.0.2"));
    say(peer.get(), "C1;0;0;1;30");
    ASSERT_TRUE(waitFor([&] { return panel(0).OperatingField->text() == QStringLiteral("30"); }));
    EXPECT_EQ(panel(0).WaitingField->text(), QStringLiteral("0"));
    EXPECT_EQ(F_Main->tcps->ConnectionCount(), 1);
    // The controller's own row stays: having no channel on the screen is enough to end the
    // service.
    exec("DELETE FROM kv_vezerlo_chn");
    key(Qt::Key_F5);
    EXPECT_TRUE(FR_vezstat->Panels.isEmpty());
    // The open connection is judged again at its next run, so the current one has to end first.
    QTest::qWait(ControllerListener::RunLineMs + 200);
    say(peer.get(), "C1;0;0;1;29");
    EXPECT_TRUE(peer->waitForDisconnected(1000));
    EXPECT_TRUE(waitFor([] { return F_Main->tcps->ConnectionCount() == 0; }));
    EXPECT_TRUE(early->state() == QAbstractSocket::UnconnectedState);
    // Nothing was ever answered to the strangers.
    EXPECT_EQ(port.received, QStringList{QStringLiteral("@")});
}

// The limit of 16 holds for the screen as a whole, over the channels of both controllers.
TEST_F(VezstatTest, SeventeenChannelsGiveSixteenPanelsEightToAColumn) {
    EchoController a(QStringLiteral("127.0.0.2")), b(QStringLiteral("127.0.0.3"));
    const int ca = addController(QStringLiteral("127.0.0.2"), a.port(), 9);
    const int cb = addController(QStringLiteral("127.0.0.3"), b.port(), 8);
    for (int ch = 1; ch <= 9; ++ch)
        addChannel(ca, ch, type);
    for (int ch = 1; ch <= 8; ++ch)
        addChannel(cb, ch, type);
    showScreen();
    ASSERT_EQ(FR_vezstat->Panels.size(), 16);
    EXPECT_EQ(panel(0).Panel->geometry(), QRect(2, 40, 334, 70));
    // Rows are 76 apart, so the eighth panel is at 7 * 76 + 40 = 572; the ninth starts the second
    // column, 338 to the right and back at the top.
    EXPECT_EQ(panel(7).Panel->geometry(), QRect(2, 7 * 76 + 40, 334, 70));
    EXPECT_EQ(panel(8).Panel->geometry(), QRect(340, 40, 334, 70));
    EXPECT_EQ(panel(15).Panel->geometry(), QRect(340, 7 * 76 + 40, 334, 70));
    EXPECT_EQ(panel(0).Panel->title(), QStringLiteral("[ Szauna (127.0.0.2) / 1. csatorna, Várakozás : 2 ]"));
    // Panels 0 to 8 are the nine channels of the first controller, so panel 15 is the seventh
    // channel of the second.
    EXPECT_EQ(panel(15).ControllerId, cb);
    EXPECT_EQ(panel(15).Channel, 7);
    EXPECT_EQ(panel(15).MinutesField->text(), QStringLiteral("40"));
    // Each controller is asked once.
    ASSERT_TRUE(waitFor([&] { return a.received.size() == 1 && b.received.size() == 1; }));

    auto peer = connectFrom(QStringLiteral("127.0.0.3"));
    say(peer.get(), "C8;0;0;1;5"); // the seventeenth channel has no panel
    say(peer.get(), "C7;0;0;1;6");
    // Sent after the line for channel 8, so when this shows, that one has been handled as well.
    ASSERT_TRUE(waitFor([&] { return panel(15).OperatingField->text() == QStringLiteral("6"); }));
    // Without a panel the report is not stored either.
    EXPECT_EQ(status(cb, 8), QStringLiteral("0"));
    EXPECT_EQ(status(cb, 7), QStringLiteral("2"));
}

// Reports carry no controller id, so on a shared address the first controller stands for both;
// questions are merged only between neighbours in the list.
TEST_F(VezstatTest, TwoControllersOnOneAddress) {
    EchoController first(QStringLiteral("127.0.0.2")), second(QStringLiteral("127.0.0.2")),
        other(QStringLiteral("127.0.0.3"));
    const int c1 = addController(QStringLiteral("127.0.0.2"), first.port(), 1);
    const int c2 = addController(QStringLiteral("127.0.0.2"), second.port(), 1);
    addChannel(c1, 1, type);
    addChannel(c2, 1, type);
    showScreen();
    ASSERT_TRUE(waitFor([&] { return first.received.size() == 1; }));

    // The first in controller order takes the reports and the time requests of the address.
    auto peer = connectFrom(QStringLiteral("127.0.0.2"));
    say(peer.get(), "C1;0;0;1;33");
    say(peer.get(), "M1;2");
    // The "@" of the start and the time answer. The report went ahead of the request on the same
    // connection, so its panel is up to date by now.
    ASSERT_TRUE(waitFor([&] { return first.received.size() == 2; }));
    EXPECT_EQ(panel(0).OperatingField->text(), QStringLiteral("33"));
    EXPECT_EQ(panel(1).OperatingField->text(), QStringLiteral("0"));
    EXPECT_TRUE(first.received.last().startsWith(QLatin1Char('T')));
    // F1 asks the address once...
    key(Qt::Key_F1);
    ASSERT_TRUE(waitFor([&] { return first.received.size() == 3; }));
    // Time for a second question to arrive, if one had been sent.
    QTest::qWait(600);
    EXPECT_TRUE(second.received.isEmpty());

    // ... unless a controller of another address lies between the two.
    exec("DELETE FROM kv_vezerlo_chn WHERE vch_vh_id = ?", {c2});
    const int c3 = addController(QStringLiteral("127.0.0.3"), other.port(), 1);
    // The order is now .2, .3, .2: the repeated address no longer follows itself, so it is asked
    // again, this time on the second port.
    const int c4 = addController(QStringLiteral("127.0.0.2"), second.port(), 1);
    addChannel(c3, 1, type);
    addChannel(c4, 1, type);
    key(Qt::Key_F5);
    ASSERT_EQ(FR_vezstat->Panels.size(), 3);
    // F5 just rebuilds the panels; the questions go out with F1.
    key(Qt::Key_F1);
    ASSERT_TRUE(waitFor([&] { return !second.received.isEmpty() && !other.received.isEmpty(); }));
    EXPECT_EQ(second.received, QStringList{QStringLiteral("@")});
}

// The real command path: clicks on a panel become lines at the simulator, and its reports come
// back through the listener to the same panel.
TEST_F(VezstatTest, ThePanelButtonsDriveTheSimulatorsChannels) {
    // Device type: 5 minutes' waiting, alarm code 7.
    const int t = addDeviceType(QStringLiteral("Szolárium"), 5, 40, 7);
    kvtest::CtlSim sim(CtlSimProgram(), listener(), {QStringLiteral("127.0.0.4,channels=3")});
    ASSERT_TRUE(sim.ready());
    const QString ip = QStringLiteral("127.0.0.4");
    const int c = addController(ip, sim.port(ip), 3);
    for (int ch = 1; ch <= 3; ++ch)
        addChannel(c, ch, t);
    showScreen();
    ASSERT_TRUE(waitFor([&] { return sim.got(ip) == QStringList{QStringLiteral("@")}; }));

    // The reference may be kept, as nothing in this test rebuilds the panels.
    S_ManualChn& p = panel(2);
    QTest::mouseClick(p.ImpulseButton, Qt::LeftButton);
    // Text that is no number counts as 0 minutes: the start is still sent, with 000.
    p.MinutesField->setText(QStringLiteral("abc"));
    QTest::mouseClick(p.StartButton, Qt::LeftButton);
    QTest::mouseClick(p.StopButton, Qt::LeftButton);
    p.MinutesField->setText(QStringLiteral("40"));
    QTest::mouseClick(p.StartButton, Qt::LeftButton);
    // An impulse is one line; a start or a stop is followed by "@" to ask for the new state. The
    // stop has zeros for both times and the code.
    const QStringList expected{QStringLiteral("@"),
                               QStringLiteral("C3;I;05;040;7"),
                               QStringLiteral("C3;R;05;000;7"),
                               QStringLiteral("@"),
                               QStringLiteral("C3;R;00;000;0"),
                               QStringLiteral("@"),
                               QStringLiteral("C3;R;05;040;7"),
                               QStringLiteral("@")};
    ASSERT_TRUE(waitFor([&] { return sim.got(ip).size() == expected.size(); }, 10000))
        << sim.got(ip).join(' ').toStdString();
    EXPECT_EQ(sim.got(ip), expected);
    // The simulator runs the channel and reports every second: its panel follows, waiting.
    ASSERT_TRUE(waitFor([&] { return p.Status == Waiting && p.WaitingSeconds < 300; }, 5000));
    EXPECT_EQ(p.WaitingBar->maximum(), 300);
    EXPECT_EQ(status(c, 3), QStringLiteral("1"));
    EXPECT_EQ(panel(0).Status, Idle);
    // The click itself changed nothing: only the reports do.
    EXPECT_TRUE(lastMessage().second.startsWith(QStringLiteral("Sent : 127.0.0.4")));
}

// A peer turned away early is not shut out for good: the simulator connects again and is served
// once its address has a panel.
TEST_F(VezstatTest, TheSimulatorIsServedOnceTheScreenWasShown) {
    kvtest::CtlSim sim(CtlSimProgram(), listener(), {QStringLiteral("127.0.0.5,channels=2")});
    ASSERT_TRUE(sim.ready());
    const QString ip = QStringLiteral("127.0.0.5");
    const int c = addController(ip, sim.port(ip), 2);
    addChannel(c, 1, type);
    addChannel(c, 2, type);
    // Fixed before the screen is shown, so the answer is known whichever attempt to connect is the
    // first to be served.
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 58)));
    // It connects and asks the time, but is dropped until the screen is shown.
    ASSERT_TRUE(waitFor([&] { return sim.connections(ip) >= 2; }, 5000));
    EXPECT_TRUE(sim.got(ip).isEmpty());
    showScreen();
    ASSERT_TRUE(waitFor([&] { return sim.got(ip).contains(QStringLiteral("T23:59:58")); }, 5000));
    EXPECT_TRUE(sim.got(ip).contains(QStringLiteral("@")));
    // Connected and served, it answers "@" with both channels, idle.
    key(Qt::Key_F1);
    ASSERT_TRUE(waitFor([&] { return sim.sent(ip).count(QStringLiteral("C2;0;0;0;0")) >= 1; }));
    EXPECT_EQ(status(c, 2), QStringLiteral("0"));
}

TEST_F(VezstatTest, AnEndedSenderIsReplacedAfterAPause) {
    EchoController port(QStringLiteral("127.0.0.2"));
    const int c = addController(QStringLiteral("127.0.0.2"), port.port(), 1);
    addChannel(c, 1, type);
    showScreen();
    ASSERT_TRUE(waitFor([&] { return port.received.size() == 1; }));

    // Becomes null when the old sender is destroyed, so the wait below can tell its successor from
    // the sender that is ending.
    QPointer<tcp_send> ended = F_Main->CommandSender;
    QElapsedTimer t;
    t.start();
    ended->Stop(); // it ends, not at program end
    ASSERT_TRUE(waitFor([&] { return ended.isNull() && F_Main->CommandSender; }, 5000));
    // The replacement must not come before the delay is over; 50 ms are allowed for the timer's
    // inaccuracy.
    EXPECT_GE(t.elapsed(), F_Main->SenderRestartDelayMs - 50);
    // Shows that the new sender really delivers, and not merely that it exists.
    key(Qt::Key_F1);
    ASSERT_TRUE(waitFor([&] { return port.received.size() == 2; }));
    EXPECT_EQ(port.received.last(), QStringLiteral("@"));
}

TEST_F(VezstatTest, F5RebuildsWithoutAskingAndF9GoesToTheDesk) {
    EchoController port(QStringLiteral("127.0.0.2"));
    const int c = addController(QStringLiteral("127.0.0.2"), port.port(), 2);
    addChannel(c, 1, type);
    showScreen();
    ASSERT_TRUE(waitFor([&] { return port.received.size() == 1; }));
    auto peer = connectFrom(QStringLiteral("127.0.0.2"));
    say(peer.get(), "C1;0;0;1;30");
    ASSERT_TRUE(waitFor([&] { return panel(0).Status == Running; }));
    // Added while the screen is open; its panel appears with the F5 that follows.
    addChannel(c, 2, type);
    key(Qt::Key_F5);
    ASSERT_EQ(FR_vezstat->Panels.size(), 2);
    EXPECT_EQ(panel(0).Status, Idle); // a build starts every channel over
    QTest::qWait(500);
    // Still the one question from showing the screen: the rebuild sent none.
    EXPECT_EQ(port.received.size(), 1);
    key(Qt::Key_F9);
    EXPECT_EQ(F_Main->ContentFrame, FindForm(QStringLiteral("FR_azon_ugyfelek")));
}

TEST_F(VezstatTest, DatagramsAreReceivedAndDiscarded) {
    ASSERT_TRUE(F_Main->udps && F_Main->udps->IsListening());
    // The receiver lives as long as the main form, so the count is compared with its value before
    // the datagram and not with 1.
    const qint64 before = F_Main->udps->Received();
    QUdpSocket s;
    s.writeDatagram(QByteArray("C1;0;0;1;30"), QHostAddress::LocalHost, quint16(F_Main->udps->Port()));
    ASSERT_TRUE(waitFor([&] { return F_Main->udps->Received() == before + 1; }));
    // The text has the form of a valid report, yet it brings up no message; the counter is the one
    // trace checked.
    EXPECT_TRUE(env->messages().isEmpty());
}

} // namespace
