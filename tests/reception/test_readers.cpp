// The card and bar-code readers of the main form on pseudo-terminals: a socat pair per reader, the
// program on one end, the test swiping and scanning on the other.

#include "fixture.h"
#include "framemsg.h"
#include "ptypair.h"
#include "serialreaders.h"
#include "users.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <memory>
#include <unistd.h>

namespace {

// A screen of the routing table that takes a bar code through its method.
class CodeScreen : public QFrame {
    Q_OBJECT
public:
    Q_INVOKABLE void BarcodeRead(const QString& code) { codes.append(code); }
    QStringList codes;
};

class ReaderTest : public ReceptionTest {
protected:
    void SetUp() override {
        ReceptionTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        // Port names of their own: a serial port's lock file is named after the device.
        tag = QStringLiteral("kv%1").arg(getpid());
        F_Main->CardWaitEnter = true;
        F_Main->BarcodeWaitEnter = true;
    }
    void TearDown() override {
        RegisterReaderSink(ReaderKind::Card, QStringLiteral("FR_vezbeall"), {});
        F_Main->CardPort->ClosePort();
        F_Main->BarcodePort->ClosePort();
        ReceptionTest::TearDown();
    }
    std::unique_ptr<PtyPair> pty(const char* name) {
        return std::make_unique<PtyPair>(folder.path(), tag + QLatin1String(name));
    }
    // A sink on the controller settings screen, shown.
    void collectOnScreen(ReaderKind kind) {
        RegisterReaderSink(kind, QStringLiteral("FR_vezbeall"),
                           [this](const QString& t) { readings.append(t); });
        show("FR_vezbeall", "FR_vezbeall_butt");
    }

    QTemporaryDir folder;
    QString tag;
    QStringList readings;
};

TEST_F(ReaderTest, ASplitSwipeReachesTheSinkOfTheScreenShown) {
    // The ports are named by the ini file's section SERIAL.
    EXPECT_EQ(F_Main->SerialPorts[0], env->home() + QStringLiteral("/no-port"));
    EXPECT_FALSE(F_Main->CardMonitor->Open);

    auto card = pty("card");
    F_Main->SerialPorts[2] = card->device;
    F_Main->SelectCardReaderPort(2);
    ASSERT_TRUE(F_Main->CardMonitor->Open);
    EXPECT_EQ(F_Main->CardMonitor->PortIndex, 2);
    EXPECT_EQ(F_Main->SettingText(QStringLiteral("Settings"), QStringLiteral("TGS")), QStringLiteral("3"));

    collectOnScreen(ReaderKind::Card);
    card->send(";123");
    card->send("456?\r");
    ASSERT_TRUE(waitFor([&] { return !readings.isEmpty(); }));
    EXPECT_EQ(readings, QStringList{QStringLiteral("123456")});
    EXPECT_EQ(F_Main->CardMonitor->Lines, (QStringList{QStringLiteral("456?"), QStringLiteral(";123")}));
    EXPECT_EQ(F_Main->CardMonitor->Interpreted, QStringLiteral("123456"));

    // A block of a port that has been closed since is dropped.
    QCoreApplication::postEvent(F_Main, new SerialDataEvent(F_Main->CardPort->Handle() + 1000, ";9?\r"));
    kvtest::processEvents();
    // The client screen takes a card into its card field.
    show("FR_users", "FR_usersbutt");
    card->send("%ABC?\r");
    ASSERT_TRUE(waitFor([] { return FR_users->e_utgsid->text() == QStringLiteral("ABC"); }));
    EXPECT_EQ(readings.size(), 1);
}

TEST_F(ReaderTest, BarCodesGoToTheScreenShown) {
    auto scanner = pty("barcode");
    F_Main->SerialPorts[3] = scanner->device;
    // A speed the list does not have opens the port at 9600.
    F_Main->BarcodeBaud = QStringLiteral("9601");
    F_Main->BarcodeDataBits = QStringLiteral("8");
    F_Main->BarcodeParity = QStringLiteral("NOPARITY");
    F_Main->BarcodeStopBits = QStringLiteral("ONESTOPBIT");
    F_Main->SelectBarcodePort(3);
    ASSERT_TRUE(F_Main->BarcodeMonitor->Open);
    EXPECT_EQ(F_Main->BarcodePort->BaudRate(), 9600);

    show("FR_users", "FR_usersbutt");
    scanner->send("5990001234567\r\n");
    ASSERT_TRUE(waitFor([] { return FR_users->e_uvonalkod->text() == QStringLiteral("5990001234567"); }));
    EXPECT_EQ(F_Main->BarcodeMonitor->Interpreted, QStringLiteral("5990001234567"));

    // On the login frame a code that no quick-login entry has does nothing.
    const QString login = F_Main->LoginName;
    show("FR_login", "FR_loginbutt");
    env->resetMessageLine();
    scanner->send("NOBODY\r");
    ASSERT_TRUE(waitFor([] { return F_Main->BarcodeMonitor->Interpreted == QStringLiteral("NOBODY"); }));
    EXPECT_EQ(F_Main->LoginName, login);
    EXPECT_TRUE(F_Main->DB->isOpen());
    EXPECT_TRUE(env->messages().isEmpty());

    // A screen without a sink or an edit for bar codes takes nothing.
    collectOnScreen(ReaderKind::Card);
    scanner->send("77\r");
    ASSERT_TRUE(waitFor([] { return F_Main->BarcodeMonitor->Interpreted == QStringLiteral("77"); }));
    EXPECT_TRUE(readings.isEmpty());
}

TEST_F(ReaderTest, AnUnpluggedReaderIsClosedOnceAndOpensWhenChosenAgain) {
    auto card = pty("card");
    F_Main->SerialPorts[4] = card->device;
    F_Main->SelectCardReaderPort(4);
    ASSERT_TRUE(F_Main->CardMonitor->Open);
    int failures = 0;
    QObject counter;
    QObject::connect(F_Main->CardPort, &SerialReaderPort::failed, &counter, [&] { ++failures; });
    collectOnScreen(ReaderKind::Card);
    card->send(";1");

    card->stop();
    ASSERT_TRUE(waitFor([] { return !F_Main->CardMonitor->Open; }, 3000));
    QTest::qWait(500);
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(F_Main->CardPort->IsOpen());
    EXPECT_EQ(F_Main->CardPort->Handle(), 0);

    // Plugged in again and chosen again: it reads, and the half reading before is gone.
    ASSERT_TRUE(card->start());
    F_Main->SelectCardReaderPort(4);
    ASSERT_TRUE(F_Main->CardMonitor->Open);
    card->send(";42?\r");
    ASSERT_TRUE(waitFor([&] { return !readings.isEmpty(); }));
    EXPECT_EQ(readings, QStringList{QStringLiteral("42")});
}

TEST_F(ReaderTest, AnUnpluggedReaderReadsAgainOncePluggedBack) {
    struct Case {
        const char* name;
        SerialReaderPort* port;
        ReaderMonitor* monitor;
        std::function<void(int)> choose;
        ReaderKind kind;
        int index;
    };
    const Case cases[] = {
        {"card reader", F_Main->CardPort, F_Main->CardMonitor, [](int i) { F_Main->SelectCardReaderPort(i); },
         ReaderKind::Card, 5},
        {"bar-code reader", F_Main->BarcodePort, F_Main->BarcodeMonitor,
         [](int i) { F_Main->SelectBarcodePort(i); }, ReaderKind::Barcode, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        readings.clear();
        auto reader = pty(c.kind == ReaderKind::Card ? "card" : "scan");
        F_Main->SerialPorts[c.index] = reader->device;
        c.choose(c.index);
        ASSERT_TRUE(c.monitor->Open);
        collectOnScreen(c.kind);
        reader->send("12");

        reader->stop();
        ASSERT_TRUE(waitFor([&] { return !c.monitor->Open; }, 3000));
        // Plugged back, without being chosen again: it opens by itself and reads what comes now.
        ASSERT_TRUE(reader->start());
        ASSERT_TRUE(waitFor([&] { return c.monitor->Open; }, 4 * SerialReaderPort::RetryMs));
        EXPECT_FALSE(c.port->IsRetrying());
        reader->send("42\r");
        ASSERT_TRUE(waitFor([&] { return !readings.isEmpty(); }));
        EXPECT_EQ(readings, QStringList{QStringLiteral("42")});
        // A port closed on purpose is not tried again.
        reader->stop();
        ASSERT_TRUE(waitFor([&] { return !c.monitor->Open; }, 3000));
        c.port->ClosePort();
        EXPECT_FALSE(c.port->IsRetrying());
    }
}

TEST_F(ReaderTest, AReaderWithoutAStoredPortOpensNone) {
    auto card = pty("card");
    auto scanner = pty("scan");
    const QStringList ports = F_Main->SerialPorts;
    const QString cardPort = F_Main->CardReaderPort, barcodePort = F_Main->BarcodeReaderPort;
    auto restore = qScopeGuard([&] {
        F_Main->SerialPorts = ports;
        F_Main->CardReaderPort = cardPort;
        F_Main->BarcodeReaderPort = barcodePort;
    });
    // COM1 and COM3 lead to readers that are there.
    F_Main->SerialPorts[0] = card->device;
    F_Main->SerialPorts[2] = scanner->device;
    struct Case {
        const char *card, *barcode;
        int cardIndex, barcodeIndex;
    } const cases[] = {
        {"", "", -1, -1},
        {"1", "", 0, -1},
        {"", "3", -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.card) + "/" + c.barcode);
        F_Main->CardPort->ClosePort();
        F_Main->BarcodePort->ClosePort();
        F_Main->CardReaderPort = QLatin1String(c.card);
        F_Main->BarcodeReaderPort = QLatin1String(c.barcode);
        emit F_Main->FillFramesFromSettings();
        EXPECT_EQ(F_Main->CardMonitor->PortIndex, c.cardIndex);
        EXPECT_EQ(F_Main->BarcodeMonitor->PortIndex, c.barcodeIndex);
        EXPECT_EQ(F_Main->CardMonitor->Open, c.cardIndex >= 0);
        EXPECT_EQ(F_Main->BarcodeMonitor->Open, c.barcodeIndex >= 0);
        EXPECT_EQ(F_Main->CardPort->IsOpen(), c.cardIndex >= 0);
        EXPECT_EQ(F_Main->BarcodePort->IsOpen(), c.barcodeIndex >= 0);
    }
}

TEST_F(ReaderTest, ScreensOfTheTableTakeACodeByTheirMethod) {
    // A screen that has no such method yet takes nothing.
    show("FR_bufe", "FR_bufebutt");
    F_Main->BarcodeReaderData(QStringLiteral("123"));
    QWidget* shown = F_Main->ContentFrame;

    CodeScreen screen;
    screen.setObjectName(QStringLiteral("FR_termekmozgas"));
    F_Main->ContentFrame = &screen;
    F_Main->BarcodeReaderData(QStringLiteral("5990001"));
    F_Main->CardReaderData(QByteArray(";42?\r")); // its row takes bar codes only
    F_Main->ContentFrame = shown;
    EXPECT_EQ(screen.codes, QStringList{QStringLiteral("5990001")});
}

} // namespace

#include "test_readers.moc"
