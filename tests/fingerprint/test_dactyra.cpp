// The fingerprint control with the simulated kit and the fake fingerprint server: enrolment with and
// without an administrator's confirmation, identification, removal, failures of the kit and of the
// server, a second call while one waits, and the saved data.
#include "dactyra.h"
#include "dactyraserver.h"
#include "fakefingerserver.h"
#include "filesizelimit.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace DactyraTool;

namespace {
QStringList commandsOf(const FakeFingerServer& server) {
    return server.commands();
}

// Members are destroyed in reverse order of declaration, so the control goes first and the server
// it is connected to outlives it. Keep server declared before control.
class DactyraTest : public ::testing::Test {
protected:
    // InitNew fills in the defaults, among them port 10001 and time-out 60, so the setters have to
    // come after it or they would be overwritten. The short time-out and quiet interval keep the
    // tests of silent or broken answers quick.
    void SetUp() override {
        auto k = std::make_unique<SimulatedFingerprintKit>();
        // The raw pointer is taken before the move, because k is empty afterwards. The tests steer
        // the kit through it while the control owns the object.
        kit = k.get();
        control = std::make_unique<Dactyra>(std::move(k));
        control->InitNew();
        control->setRemotePort(server.port());
        control->setRemoteTimeOut(1);
        control->setAnswerQuietInterval(30);
        // InitNew switches this on. Left on, each Enroll in the plain tests would also wait for an
        // administrator's finger.
        control->setValidationFromAdmin(false);
    }
    // Each value differs from what expectKeysReset wants (777 against 0, ROLE_TOP_ADMIN against
    // ROLE_USER), so a later check proves that the call wrote the field and did not just find it
    // untouched.
    void setJunkKeys() {
        control->setFkNumeric(777);
        control->setFkAlpha(QStringLiteral("junk"));
        control->setRole(ROLE_TOP_ADMIN);
        control->setPayLoad(QStringLiteral("junk"));
    }
    // What the host reads when a call names nobody: no number, no name, the lowest role and a null
    // payload. A host that ignores the result code still finds no member here.
    void expectKeysReset() {
        EXPECT_EQ(control->FkNumeric(), 0);
        EXPECT_EQ(control->FkAlpha(), QString());
        EXPECT_EQ(control->Role(), ROLE_USER);
        EXPECT_TRUE(control->PayLoad().isNull());
    }

    FakeFingerServer server;
    // Not owned. It dangles as soon as control is reset, so do not use it after that.
    SimulatedFingerprintKit* kit = nullptr;
    std::unique_ptr<Dactyra> control;
};
} // namespace

TEST_F(DactyraTest, EnrolIdentifyAndRemove) {
    kit->setFinger(QStringLiteral("anna"));
    control->setFkNumeric(11);
    control->setFkAlpha(QString::fromUtf8("Kovács_Éva"));
    control->setPayLoad(QStringLiteral("VIP"));
    ASSERT_EQ(control->Enroll(), 0);
    ASSERT_EQ(server.records().size(), 1);
    // A copy, because the record itself is removed from the server further down.
    const FakeFingerServer::Record r = server.records()[0];
    EXPECT_EQ(r.finger, QStringLiteral("anna"));
    EXPECT_EQ(r.fkNumeric, 11);
    EXPECT_EQ(r.fkAlpha, QString::fromUtf8("Kovács_Éva"));
    EXPECT_EQ(r.role, 0);
    EXPECT_EQ(r.flag, QStringLiteral("-1"));
    EXPECT_EQ(control->FIR(), r.fir);
    EXPECT_EQ(commandsOf(server), QStringList{QStringLiteral("EnrollFIR")});

    // The same number again: the server's refusal comes back as the result, not as success.
    kit->setFinger(QStringLiteral("berta"));
    // Berta's finger is new to the server, so the clash can come from the keys alone, which the
    // first enrolment left in the control.
    EXPECT_EQ(control->Enroll(), DactyraERROR_ALREADY_IN_DB);

    // Commands and connections are counted afresh from here, so the checks below see the
    // identification alone.
    server.clearLog();
    kit->setFinger(QStringLiteral("anna"));
    control->setIdentifyDisplayMode(CAPTURE_DISPLAY_OFF);
    setJunkKeys();
    ASSERT_EQ(control->Identify(), 0);
    EXPECT_EQ(control->FkNumeric(), 11);
    EXPECT_EQ(control->FkAlpha(), QString::fromUtf8("Kovács_Éva"));
    EXPECT_EQ(control->Role(), ROLE_USER);
    // No command asks for the payload. It comes out of the template that the FIR answer brings,
    // and is handed over when that template matches the finger on the reader.
    EXPECT_EQ(control->PayLoad().toString(), QStringLiteral("VIP"));
    EXPECT_TRUE(control->LocalMatch());
    EXPECT_EQ(kit->windowStyle(), 1);
    // The order matters: IdentifyFIR makes the match, the questions after it are about the member
    // found, and the template for the local comparison is fetched last.
    EXPECT_EQ(commandsOf(server), (QStringList{"IdentifyFIR", "FkAlpha", "FkNumeric", "Role", "FIR"}));
    EXPECT_EQ(server.connectionCount(), 0); // the enrolment's connection was kept

    kit->setFinger(QStringLiteral("zoli"));
    setJunkKeys();
    EXPECT_EQ(control->Identify(), DactyraERROR_IDENTIFICATION_FAIL);
    expectKeysReset();
    // The identification before this one left LocalMatch true, so false here shows that a failed
    // call resets it.
    EXPECT_FALSE(control->LocalMatch());

    EXPECT_EQ(control->RemoveFkNumeric(11), 0);
    EXPECT_EQ(control->RemoveFkNumeric(11), DactyraERROR_NOT_IN_DB);
    // The same finger that was identified above now gets the code of an unknown one.
    kit->setFinger(QStringLiteral("anna"));
    EXPECT_EQ(control->Identify(), DactyraERROR_IDENTIFICATION_FAIL);

    // These records are put straight into the server, bypassing enrolment, to try the other two
    // ways of removal: by name and by template.
    server.addRecord(QStringLiteral("cecil"), 13, QString::fromUtf8("Őz_Cecil"), 0);
    EXPECT_EQ(control->RemoveFkAlpha(QString::fromUtf8("Őz_Cecil")), 0);
    server.addRecord(QStringLiteral("dani"), 14, QStringLiteral("D"), 0);
    EXPECT_EQ(control->RemoveFIR(SimulatedFingerprintKit::MakeTemplate(QStringLiteral("dani"), false)), 0);
    EXPECT_TRUE(server.records().isEmpty());
    EXPECT_TRUE(kit->openDevices().isEmpty());
}

TEST_F(DactyraTest, EnrolmentWithoutAFingerSendsNothing) {
    // A queued error serves one capture and comes back from Enroll unchanged. The next capture
    // falls back to the finger set on the kit.
    kit->queueError(DactyraERROR_USER_CANCEL);
    EXPECT_EQ(control->Enroll(), DactyraERROR_USER_CANCEL);
    kit->setFinger(QString()); // nobody on the reader
    EXPECT_EQ(control->Enroll(), DactyraERROR_CAPTURE_TIMEOUT);
    // The capture comes before the first contact with the server, so a failed one leaves no trace
    // there.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(kit->openDevices().isEmpty());
}

TEST_F(DactyraTest, ReaderThatDoesNotOpen) {
    kit->setOpenError(DactyraERROR_DEVICE_OPEN_FAIL);
    // The constructor already makes kit calls, EnumerateDevice among them. They are dropped so
    // that the whole list can be compared below.
    kit->clearCalls();
    EXPECT_EQ(control->Identify(), DactyraERROR_DEVICE_OPEN_FAIL);
    EXPECT_EQ(kit->calls(), (QStringList{"OpenDevice 255 0", "CloseDevice 255 0"})); // closed anyway
    kit->clearCalls();
    EXPECT_EQ(control->Enroll(), DactyraERROR_DEVICE_OPEN_FAIL);
    EXPECT_EQ(kit->calls(), QStringList{"OpenDevice 255 0"}); // nothing to close
    EXPECT_TRUE(server.requests().isEmpty());
}

// Enroll first captures the new member, then asks for confirming fingers until one belongs to an
// administrator or the prompt gives up. The queue is consumed in that order, one entry per
// capture, so moving a line changes who is enrolled.
TEST_F(DactyraTest, AdministratorConfirmsEnrolment) {
    server.addRecord(QStringLiteral("boss"), 1, QStringLiteral("Admin"), ROLE_ADMIN);
    server.addRecord(QStringLiteral("mari"), 2, QStringLiteral("Mari"), ROLE_USER);
    control->setValidationFromAdmin(true);
    // The administrator may use a reader other than the member's. This type and ID come back as
    // the call "OpenDevice 2 1" checked below.
    control->setDeviceTypeAdmin(USB);
    control->setDeviceIDAdmin(1);
    int prompts = 0;
    // Called after each confirmation that fails; true asks for another finger. Mari, the cancelled
    // capture and the unknown finger make three prompts, and the boss needs none.
    control->setValidationPrompt([&] {
        ++prompts;
        return true; // Retry
    });
    kit->queueFinger(QStringLiteral("newcomer"));        // the enrolment
    kit->queueFinger(QStringLiteral("mari"));            // a member cannot confirm
    kit->queueError(DactyraERROR_USER_CANCEL);           // a cancelled capture cannot either
    kit->queueFinger(QStringLiteral("nobody-knows-me")); // nor a finger the server does not know
    kit->queueFinger(QStringLiteral("boss"));            // an administrator can
    control->setFkNumeric(12);
    control->setFkAlpha(QString::fromUtf8("Új_Ügyfél"));
    kit->clearCalls();

    ASSERT_EQ(control->Enroll(), 0);
    EXPECT_EQ(prompts, 3);
    ASSERT_EQ(server.records().size(), 3);
    // The two records added above hold places 0 and 1, so the enrolled one is at 2.
    const FakeFingerServer::Record r = server.records()[2];
    EXPECT_EQ(r.finger, QStringLiteral("newcomer"));
    EXPECT_EQ(r.fkNumeric, 12); // the host's keys, not what the validation left behind
    EXPECT_EQ(r.fkAlpha, QString::fromUtf8("Új_Ügyfél"));
    EXPECT_EQ(r.role, 0);
    // The keys are cleared even though the enrolment succeeded, so the host must set them again
    // before the next Enroll. The template stays readable in FIR.
    EXPECT_EQ(control->FkNumeric(), 0);
    EXPECT_EQ(control->FkAlpha(), QString());
    EXPECT_EQ(control->Role(), ROLE_USER);
    EXPECT_EQ(control->FIR(), r.fir);
    // The confirmation runs with a skin of its own. The control's usual skin must be back at the
    // end, which is checked two lines below.
    EXPECT_TRUE(kit->calls().contains(QStringLiteral("SetSkinResource SBSP2Eng2.dll")));
    EXPECT_TRUE(kit->calls().contains(QStringLiteral("OpenDevice 2 1")));
    EXPECT_EQ(kit->skin(), QStringLiteral("SBSP2_DY.dll"));
    EXPECT_TRUE(kit->openDevices().isEmpty());
}

TEST_F(DactyraTest, CancelledValidationSendsNothing) {
    control->setValidationFromAdmin(true);
    control->setValidationPrompt([] { return false; }); // Cancel
    kit->queueFinger(QStringLiteral("newcomer"));
    kit->queueFinger(QStringLiteral("stranger"));
    EXPECT_EQ(control->Enroll(), DactyraERROR_ADMIN_VALIDATION);
    // The list may hold commands of the confirmation, since the stranger's finger has to be looked
    // up. What must be absent is the enrolment itself.
    EXPECT_FALSE(server.commands().contains(QStringLiteral("EnrollFIR")));
    EXPECT_TRUE(server.records().isEmpty());
    // Giving up has to restore the skin just as a successful confirmation does.
    EXPECT_EQ(kit->skin(), QStringLiteral("SBSP2_DY.dll"));
}

// With true, Identify answers a question about the role and names nobody: 0 stands for an ordinary
// member, while roles 1 and 2 both give DactyraERROR_IS_TOPADMIN. The keys end up reset in all
// three cases, so a host cannot read a member from this call.
TEST_F(DactyraTest, TopAdministratorCheckSetsNoKeys) {
    struct Case {
        qint32 role;
        qint32 expected;
    };
    for (const Case c : {Case{0, 0}, Case{1, DactyraERROR_IS_TOPADMIN}, Case{2, DactyraERROR_IS_TOPADMIN}}) {
        // A server for each case, with one record and an empty log. The control has to be pointed
        // at its port before the call.
        FakeFingerServer s;
        s.addRecord(QStringLiteral("x"), 5, QStringLiteral("X"), c.role);
        control->setRemotePort(s.port());
        kit->setFinger(QStringLiteral("x"));
        setJunkKeys();
        EXPECT_EQ(control->Identify(true), c.expected) << c.role;
        expectKeysReset();
        // Neither the name, the number nor the template is asked for; the role is enough.
        EXPECT_EQ(s.commands(), (QStringList{"IdentifyFIR", "Role"}));
    }
}

TEST_F(DactyraTest, LocalMismatchKeepsTheServersKeysButNoPayload) {
    server.addRecord(QStringLiteral("anna"), 11, QStringLiteral("A"), 0, QStringLiteral("VIP"));
    // The server still finds anna, but the template it sends belongs to another finger and carries
    // the payload "X", which must not reach the host.
    server.setAnswer(
        QStringLiteral("FIR"),
        SimulatedFingerprintKit::MakeTemplate(QStringLiteral("other"), true, QStringLiteral("X")).toLatin1());
    kit->setFinger(QStringLiteral("anna"));
    EXPECT_EQ(control->Identify(), 0);
    EXPECT_EQ(control->FkNumeric(), 11);
    EXPECT_TRUE(control->PayLoad().isNull());
    EXPECT_FALSE(control->LocalMatch()); // the host can refuse a record the finger does not match
}

TEST_F(DactyraTest, ServerFailuresEndIdentificationWithTheirCode) {
    server.addRecord(QStringLiteral("anna"), 11, QStringLiteral("A"), 0);
    kit->setFinger(QStringLiteral("anna"));

    // The name is asked before the number, so a good "A" has already been answered when the number
    // turns out unreadable. The reset check shows that no half-filled member is left.
    server.setAnswer(QStringLiteral("FkNumeric"), "eleven");
    setJunkKeys();
    EXPECT_EQ(control->Identify(), DactyraERROR_SERVER_BAD_ANSWER);
    expectKeysReset();
    // An empty answer takes the override away, and the server answers from its records again.
    server.setAnswer(QStringLiteral("FkNumeric"), {});

    // Starts like a number but does not end like one, so a parser that stops at the first odd
    // character would let it through.
    server.setAnswer(QStringLiteral("Role"), "1.5x");
    EXPECT_EQ(control->Identify(), DactyraERROR_SERVER_BAD_ANSWER);
    server.setAnswer(QStringLiteral("Role"), {});

    // Silent means connected but without an answer, which ends in a time-out. Down, further below,
    // means no connection at all, and the host gets a different code for it.
    server.setSilent(true);
    setJunkKeys();
    EXPECT_EQ(control->Identify(), DactyraERROR_SERVER_TIMEOUT);
    expectKeysReset();
    server.setSilent(false);

    server.setDown(true);
    setJunkKeys();
    EXPECT_EQ(control->Identify(), DactyraERROR_SERVER_NOT_CONNECTED);
    expectKeysReset();
    EXPECT_EQ(control->RemoveFkNumeric(11), DactyraERROR_SERVER_NOT_CONNECTED);
    server.setDown(false);

    // The same control works again without being set up anew, so none of the failures above left
    // it stuck.
    EXPECT_EQ(control->Identify(), 0);
    EXPECT_EQ(control->FkNumeric(), 11);
    EXPECT_TRUE(kit->openDevices().isEmpty());
}

TEST_F(DactyraTest, AnswersSplitOrShiftedIdentifyNobody) {
    // The number is chosen so that its first half, 42, is a plausible member number too. Accepting
    // a partial answer would name the wrong person instead of failing.
    server.addRecord(QStringLiteral("anna"), 4217, QStringLiteral("A"), 0);
    kit->setFinger(QStringLiteral("anna"));
    // Pauses of one and a half quiet intervals: longer than one answer may pause, short enough for the
    // rest to arrive while the identification still listens.
    control->setAnswerQuietInterval(100);
    // The fault is a function so that it is set up just before its own case runs, not when the
    // table is built.
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        // "42", a pause longer than the quiet interval, "17": not member 42.
        {"a number split by a pause", [this] { server.setSplitGap(150, QStringLiteral("FkNumeric"), 2); }},
        // The template split at its end: its tail comes after every question was answered.
        {"the last answer split by a pause", [this] { server.setSplitGap(150, QStringLiteral("FIR"), 5); }},
        {"a role outside its range", [this] { server.setAnswer(QStringLiteral("Role"), "7"); }},
        {"two numbers run together",
         [this] {
             // The length 5 is given because the array would otherwise end at the zero byte. The
             // literal is in two pieces because "\017" in one piece would be read as a single
             // octal character. The bytes are 4, 2, zero, 1, 7, and the answer must not be cut
             // down to 42.
             server.setAnswer(QStringLiteral("FkNumeric"), QByteArray("42\0"
                                                                      "17",
                                                                      5));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        setJunkKeys();
        EXPECT_EQ(control->Identify(), DactyraERROR_SERVER_BAD_ANSWER);
        expectKeysReset();
        // All overrides are taken back, whichever case set them, so that one fault does not leak
        // into the next.
        server.setSplitGap(0);
        server.setAnswer(QStringLiteral("Role"), {});
        server.setAnswer(QStringLiteral("FkNumeric"), {});
        // Twice the 150 ms gap, so the late half of a split answer is over before the next case
        // starts. An event loop is used because a plain sleep would also stop the sockets and
        // timers.
        QEventLoop settle;
        QTimer::singleShot(300, &settle, &QEventLoop::quit);
        settle.exec();
    }
    // In step again (on a new connection): the member is identified.
    EXPECT_EQ(control->Identify(), 0);
    EXPECT_EQ(control->FkNumeric(), 4217);
}

TEST_F(DactyraTest, SecondCallWhileOneWaitsIsRefused) {
    server.addRecord(QStringLiteral("anna"), 11, QStringLiteral("A"), 0);
    kit->setFinger(QStringLiteral("anna"));
    server.setDelay(200);
    QList<qint32> inner;
    // Identify waits in an event loop, so this timer fires inside the call, 50 ms into the
    // server's delay of 200 ms. All three methods are then entered while the first is still on the
    // stack.
    QTimer::singleShot(50, [&] {
        EXPECT_TRUE(control->IsBusy());
        inner << control->RemoveFkNumeric(11) << control->Identify() << control->Enroll();
    });
    EXPECT_EQ(control->Identify(), 0);
    EXPECT_EQ(inner, (QList<qint32>{DactyraERROR_BUSY, DactyraERROR_BUSY, DactyraERROR_BUSY}));
    // The refused calls must leave the keys alone too: the waiting identification still delivers
    // its own member.
    EXPECT_EQ(control->FkNumeric(), 11);
    EXPECT_EQ(control->FkAlpha(), QStringLiteral("A"));
    EXPECT_FALSE(server.commands().contains(QStringLiteral("RemoveKeyNumeric")));
    EXPECT_EQ(server.records().size(), 1);
    EXPECT_FALSE(control->IsBusy());
}

TEST_F(DactyraTest, HostDeletingTheControlDuringAWaitIsSurvived) {
    server.addRecord(QStringLiteral("anna"), 11, QStringLiteral("A"), 0);
    kit->setFinger(QStringLiteral("anna"));
    server.setDelay(200);
    // The timer empties control during the call, so the call goes through a plain pointer. After
    // the wait, Identify may use nothing but its own locals, as its object is gone.
    Dactyra* raw = control.get();
    QTimer::singleShot(50, [&] { control.reset(); });
    EXPECT_NE(raw->Identify(), 0); // nothing of the deleted control is touched after the wait
    EXPECT_EQ(control, nullptr);
}

TEST_F(DactyraTest, KitCallThatFailsEndsTheMethodAndLeavesTheControlUsable) {
    server.addRecord(QStringLiteral("anna"), 11, QStringLiteral("A"), 0);
    kit->setFinger(QStringLiteral("anna"));
    kit->failNextCall(QStringLiteral("Capture"));
    EXPECT_THROW(control->Identify(), FingerprintKitError);
    kit->failNextCall(QStringLiteral("Enroll"));
    EXPECT_THROW(control->Enroll(), FingerprintKitError);
    // The exception must still close the reader and clear the busy mark. Otherwise each later call
    // would end in DactyraERROR_BUSY.
    EXPECT_TRUE(kit->openDevices().isEmpty());
    EXPECT_FALSE(control->IsBusy());
    EXPECT_EQ(control->Identify(), 0);

    // Cut to 16 bits, 70000 would read as 4464, a believable but wrong time-out. The getter throws
    // instead.
    kit->setCaptureTimeout(70000); // does not fit the 16-bit property
    EXPECT_THROW(control->CaptureTimeout(), std::overflow_error);
}

namespace {
// A file that cannot be parsed gives an empty object, so the comparisons of keys and size in the
// tests fail as well. ASSERT is not possible here because the function returns a value.
QJsonObject readJson(const QString& file) {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A failed ASSERT leaves this function but not the calling test. The data are on disk on return,
// because the file is closed when f goes out of scope.
void writeFile(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST(DactyraSavedData, NewControlSavesOnlyKitSettings) {
    QTemporaryDir dir;
    auto k = std::make_unique<SimulatedFingerprintKit>();
    SimulatedFingerprintKit* kit = k.get();
    Dactyra control(std::move(k));
    EXPECT_EQ(kit->calls().value(0), QStringLiteral("EnumerateDevice"));
    EXPECT_EQ(kit->skin(), QStringLiteral("SBSP2_DY.dll"));
    EXPECT_EQ(control.Version(), QStringLiteral("1.1.22"));
    // Before InitNew the port is still 0; the constructor alone does not set the server defaults.
    EXPECT_EQ(control.RemotePort(), 0);
    control.InitNew();
    EXPECT_EQ(control.RemoteHost(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(control.RemotePort(), 10001);
    EXPECT_EQ(control.RemoteTimeOut(), 60);
    // The link has settings of its own, so the control must pass each change on to it.
    EXPECT_EQ(control.serverLink()->RemotePort(), 10001);
    EXPECT_TRUE(control.ValidationFromAdmin());

    const QString file = dir.filePath(QStringLiteral("dactyra.json"));
    ASSERT_TRUE(control.SaveData(file));
    const QJsonObject saved = readJson(file);
    // Values equal to their defaults are left out, while the four kit settings are written
    // regardless. QJsonObject returns its keys sorted, so this list has to stay in alphabetical
    // order.
    EXPECT_EQ(saved.keys(), (QStringList{"EnrollImageQuality", "MaxFingersForEnroll", "SecurityLevel",
                                         "VerifyImageQuality"}));
    EXPECT_EQ(saved.value("MaxFingersForEnroll").toInt(), 2);
}

TEST(DactyraSavedData, ValuesAreWrittenAndReadBack) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dactyra.json"));
    {
        // This control ends with the block, so what the second one reads can have come from the
        // file alone.
        Dactyra control;
        control.InitNew();
        control.setValidationFromAdmin(false);
        control.setDeviceTypeUser(USB);
        control.setDeviceTypeAdmin(PARALELLE);
        control.setDeviceIDUser(2);
        control.setDeviceIDAdmin(1);
        control.setRemoteHost(QString::fromUtf8("ujlak.fp.local"));
        control.setRemotePort(10002);
        control.setRemoteTimeOut(5);
        control.setIdentifyDisplayMode(CAPTURE_DISPLAY_OFF);
        control.setMaxFingersForEnroll(3);
        control.setEnrollImageQuality(50);
        // Zero is a real value here and must not be taken for a missing one when it is read back.
        control.setVerifyImageQuality(0);
        control.setSecurityLevel(LEVEL_HIGH);
        control.setFkNumeric(5); // never saved
        ASSERT_TRUE(control.SaveData(file));
    }
    // The four kit settings plus nine values that now differ from their defaults. FkNumeric is not
    // among them.
    EXPECT_EQ(readJson(file).size(), 13);
    Dactyra control;
    EXPECT_TRUE(control.LoadSavedData(file));
    EXPECT_FALSE(control.ValidationFromAdmin());
    EXPECT_EQ(control.DeviceTypeUser(), USB);
    EXPECT_EQ(control.DeviceTypeAdmin(), PARALELLE);
    EXPECT_EQ(control.DeviceIDUser(), 2);
    EXPECT_EQ(control.DeviceIDAdmin(), 1);
    EXPECT_EQ(control.RemoteHost(), QStringLiteral("ujlak.fp.local"));
    EXPECT_EQ(control.RemotePort(), 10002);
    EXPECT_EQ(control.RemoteTimeOut(), 5);
    EXPECT_EQ(control.IdentifyDisplayMode(), CAPTURE_DISPLAY_OFF);
    EXPECT_EQ(control.MaxFingersForEnroll(), 3);
    EXPECT_EQ(control.EnrollImageQuality(), 50);
    EXPECT_EQ(control.VerifyImageQuality(), 0);
    EXPECT_EQ(control.SecurityLevel(), LEVEL_HIGH);
    EXPECT_EQ(control.FkNumeric(), 0);
    EXPECT_EQ(control.serverLink()->RemoteHost(), QStringLiteral("ujlak.fp.local"));
    EXPECT_EQ(control.serverLink()->RemotePort(), 10002);
    EXPECT_EQ(control.serverLink()->RemoteTimeOut(), 5);

    // On a full disk the save fails and the saved data stay as they were.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // Without a change, a save that did go through would write the same bytes, and the comparison
    // at the end would prove nothing.
    control.setRemoteHost(QStringLiteral("another.fp.local"));
    {
        // Sixteen is far less than the thirteen values need, so the write breaks off midway. The
        // old file must survive that, and the failure must be reported.
        kvtest::FileSizeLimit full(16);
        EXPECT_FALSE(control.SaveData(file));
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST(DactyraSavedData, MissingValuesTakeDefaultsAndUnreadableOnesLeaveTheField) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dactyra.json"));

    // The main program's saved copy: only the kit settings.
    writeFile(
        file,
        R"({"MaxFingersForEnroll":2,"EnrollImageQuality":50,"VerifyImageQuality":0,"SecurityLevel":5})");
    Dactyra control;
    // Set to something other than the defaults, to show that a value absent from the file is
    // replaced and not kept.
    control.setRemotePort(5555);
    control.setValidationFromAdmin(false);
    EXPECT_TRUE(control.LoadSavedData(file));
    EXPECT_EQ(control.RemotePort(), 10001); // the default, not the value it had
    EXPECT_EQ(control.RemoteHost(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(control.RemoteTimeOut(), 60);
    EXPECT_TRUE(control.ValidationFromAdmin());
    EXPECT_EQ(control.EnrollImageQuality(), 50);
    EXPECT_EQ(control.SecurityLevel(), LEVEL_NORMAL);

    // Each entry is unusable in its own way: text for a number, a number too large, a number for a
    // boolean, a fraction for an ID. Such an entry keeps the field as it was, whereas a missing
    // one gives the default. The load still succeeds, and the readable host is taken.
    writeFile(file, R"({"RemotePort":"abc","RemoteTimeOut":70000,"ValidationFromAdmin":1,"DeviceIDUser":1.5,
                        "RemoteHost":"fp","EnrollImageQuality":"x"})");
    control.setRemotePort(5555);
    control.setRemoteTimeOut(7);
    control.setValidationFromAdmin(false);
    control.setDeviceIDUser(3);
    EXPECT_TRUE(control.LoadSavedData(file));
    EXPECT_EQ(control.RemotePort(), 5555);
    EXPECT_EQ(control.RemoteTimeOut(), 7);
    EXPECT_FALSE(control.ValidationFromAdmin());
    EXPECT_EQ(control.DeviceIDUser(), 3);
    EXPECT_EQ(control.RemoteHost(), QStringLiteral("fp"));
    // Still the 50 from the first load, since "x" is no number.
    EXPECT_EQ(control.EnrollImageQuality(), 50);

    // A file that is not saved data at all: reported, and the control starts with the defaults.
    writeFile(file, "RemotePort=10005\n");
    EXPECT_FALSE(control.LoadSavedData(file));
    // The port was 5555 until here, so the failed load did put the defaults in place, in the link
    // as well.
    EXPECT_EQ(control.RemotePort(), 10001);
    EXPECT_EQ(control.serverLink()->RemotePort(), 10001);

    // A file that does not exist counts as nothing saved yet, not as an error, unlike one that
    // cannot be understood.
    EXPECT_TRUE(control.LoadSavedData(dir.filePath(QStringLiteral("none.json"))));
    EXPECT_EQ(control.RemoteHost(), QStringLiteral("127.0.0.1"));
    // SaveData does not create missing folders; it reports the failure.
    EXPECT_FALSE(control.SaveData(dir.filePath(QStringLiteral("no/such/folder/x.json"))));
}
