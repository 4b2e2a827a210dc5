// The main form's fingerprint control against the fake fingerprint server on loopback, with the finger
// on the simulated reader chosen by the test: enrolment, identification and removal with their
// message lines, a server that is down, slow or answers garbage, a control that throws, a second call
// from a timer while one waits, the saved kit settings, and the operator's login by fingerprint (F4 of
// the login frame) with the fingerprints that must log nobody in.

#include "dactyra.h"
#include "dactyraserver.h"
#include "dataset.h"
#include "dbconnection.h"
#include "fakefingerserver.h"
#include "fingeronfake.h"
#include "login.h"
#include "loginenv.h"
#include "main.h"
#include "sqlhelpers.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTimer>
#include <functional>

using namespace DactyraTool;
using kvtest::processEvents;

// Readable texts in the failure messages.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using Row = std::pair<int, QString>;
using Rows = QList<Row>;

// Fingerprint ids of the tests: far above what the demo's clients hold.
constexpr int ReceptionFinger = 9021;
// Both ids lie at or above 9000, the bound in the fixture's DELETE statements. A test id below
// that bound would leave its kv_users row behind for later tests.
constexpr int ManagerFinger = 9022;

// Fixture of these tests. It ties the fake server, the form's control and the simulated reader
// together: tests put a finger on the reader through kit, call F_Main, then compare the returned
// code, the message lines and the server's records.
class FingerTest : public kvtest::LoginTest {
protected:
    // The base set-up runs first, then the control is connected to this test's server. control and
    // kit are plain pointers into what finger holds, so they must not be used once finger is
    // reset. The DELETE runs before the test as well as after it, because a client row left by an
    // interrupted run would turn a login by fingerprint into the "client holds the id" case.
    void SetUp() override {
        LoginTest::SetUp();
        finger = std::make_unique<kvtest::FingerOnFakeServer>(server);
        control = finger->control;
        kit = finger->kit;
        ASSERT_NE(kit, nullptr);
        rootSql(QStringLiteral("DELETE FROM kv_users WHERE u_finger >= 9000;"));
    }
    // Undoes SetUp in reverse order: the control's connection to the fake server goes first, while
    // server still exists, and the base fixture goes last, after the SQL clean-up.
    void TearDown() override {
        finger.reset();
        rootSql(QStringLiteral("DELETE FROM kv_users WHERE u_finger >= 9000;"));
        LoginTest::TearDown();
    }

    // The operators' quick-login entries with these fingerprint ids, loaded as start-up loads them.
    void giveFingers(int reception, int manager) {
        // Each arg() call replaces the lowest-numbered marker still in the text, so the four calls
        // must stay in the order reception id, reception user, manager id, manager user. Swapping
        // two of them would give one operator the other's finger.
        rootSql(QStringLiteral("UPDATE kv_quicklogin SET ql_fingerid = %1 WHERE ql_name = '%2';"
                               "UPDATE kv_quicklogin SET ql_fingerid = %3 WHERE ql_name = '%4';")
                    .arg(reception)
                    .arg(accounts->reception.user)
                    .arg(manager)
                    .arg(accounts->manager.user));
        // The list is emptied before loading so that no entry with an earlier fingerprint id can
        // stay in memory beside the new ones.
        F_Main->QuickLogins.clear();
        F_Main->LoadQuickLogins(root.get());
    }
    // Adds a client holding the given id. Pass an id of 9000 or more, otherwise the clean-up
    // statements do not find the row.
    void clientWithFinger(int fingerId) {
        rootSql(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_finger) "
                               "VALUES ('Ujjas', 'Ügyfél', %1);")
                    .arg(fingerId));
    }
    // The line that FingerResult shows for a code without a message of its own.
    static Row other(qint32 code) { return {0, QStringLiteral("%1 %2").arg(code).arg(text("fr_other"))}; }
    // The first value of a row is the message type. In these tests 1 goes with success, a
    // cancelled capture and an unknown finger, 0 with refusals and failures, and 3 with the
    // database's refusal of a login. The text is looked up by its key, so a changed wording does
    // not break the expectations.
    static Row line(int type, const char* key) { return {type, text(key)}; }
    // The second line of a successful identification: for id 9021 it is type 1 and the text of
    // fr_aokfr followed by " : 9021".
    static Row identified(int id) { return {1, QStringLiteral("%1 : %2").arg(text("fr_aokfr")).arg(id)}; }
    void clearLine() { env->resetMessageLine(); }
    // Records that the server was taken down, so that comeBack() can be called after every case of
    // a table and touches the server just when that case had stopped it.
    void goDown() {
        server.setDown(true);
        down = true;
    }
    void comeBack() {
        if (down)
            server.setDown(false);
        down = false;
    }

    // Declared before finger, so the server is destroyed after it even if TearDown did not get as
    // far as resetting finger.
    FakeFingerServer server;
    std::unique_ptr<kvtest::FingerOnFakeServer> finger;
    Dactyra* control = nullptr;
    SimulatedFingerprintKit* kit = nullptr;
    bool down = false;
};

// One continuous story on a single server record: each step relies on what the one before left
// there, so the steps cannot be reordered. clearLine() between them keeps each expected list down
// to the lines of its own step.
TEST_F(FingerTest, EnrolIdentifyAndRemoveShowTheirResultLines) {
    kit->setFinger(QStringLiteral("anna"));
    EXPECT_EQ(F_Main->FingerEnroll(ReceptionFinger, QString::fromUtf8("Kovács_Anna")), 0);
    EXPECT_EQ(messages(), Rows{line(1, "finger_ok")});
    ASSERT_EQ(server.records().size(), 1);
    const FakeFingerServer::Record r = server.records()[0];
    EXPECT_EQ(r.finger, QStringLiteral("anna"));
    EXPECT_EQ(r.fkNumeric, ReceptionFinger);
    EXPECT_EQ(r.fkAlpha, QString::fromUtf8("Kovács_Anna"));
    EXPECT_EQ(r.role, 0);
    EXPECT_FALSE(control->ValidationFromAdmin()); // no administrator's finger was asked for

    // The same id again: the caller learns that nothing was stored.
    clearLine();
    // A different finger under the id already taken: the refusal concerns the id, not the finger.
    // The record count of 1 below shows that Berta was neither added nor stored beside Anna.
    kit->setFinger(QStringLiteral("berta"));
    EXPECT_EQ(F_Main->FingerEnroll(ReceptionFinger, QStringLiteral("Berta")), DactyraERROR_ALREADY_IN_DB);
    EXPECT_EQ(messages(), Rows{line(0, "fre_fad")});
    EXPECT_EQ(server.records().size(), 1);

    clearLine();
    kit->setFinger(QStringLiteral("anna"));
    EXPECT_EQ(F_Main->FingerIdentify(), ReceptionFinger);
    EXPECT_EQ(messages(), (Rows{line(1, "finger_ok"), identified(ReceptionFinger)}));

    // A finger without a record gives -1 to the caller, yet its line has type 1: not being known
    // counts as an outcome, not as a failure.
    clearLine();
    kit->setFinger(QStringLiteral("zoli"));
    EXPECT_EQ(F_Main->FingerIdentify(), -1);
    EXPECT_EQ(messages(), Rows{line(1, "fr_nouser")});

    // Captures that bring no finger.
    clearLine();
    // Each queued error is used up by one capture, so the two calls get one error each. The line
    // is not cleared between them, which is why the expected list holds both rows in call order.
    // The cancel has a text of its own, while the time-out falls back to the line with the bare
    // code.
    kit->queueError(DactyraERROR_USER_CANCEL);
    EXPECT_EQ(F_Main->FingerIdentify(), -1);
    kit->queueError(DactyraERROR_CAPTURE_TIMEOUT);
    EXPECT_EQ(F_Main->FingerIdentify(), -1);
    EXPECT_EQ(messages(), (Rows{line(1, "fr_cancel"), other(DactyraERROR_CAPTURE_TIMEOUT)}));

    // The same removal twice: the first deletes the record and returns 0, the second finds nothing
    // and returns its own code with a type 0 line. Callers can thus tell "removed" from "was not
    // there".
    clearLine();
    EXPECT_EQ(F_Main->FingerRemove(ReceptionFinger), 0);
    EXPECT_EQ(F_Main->FingerRemove(ReceptionFinger), DactyraERROR_NOT_IN_DB);
    EXPECT_EQ(messages(), (Rows{line(1, "finger_ok"), line(0, "fre_fnd")}));
    EXPECT_TRUE(server.records().isEmpty());
}

// Checks FingerResult alone, without server or reader. The codes are written as numbers to pin the
// values themselves. A code with no text of its own, such as 515, must give type 0 and "515"
// followed by the text of fr_other, so an unexpected code still shows up with its number.
TEST_F(FingerTest, EveryResultCodeHasItsLine) {
    const struct {
        qint32 code;
        Row row;
    } cases[] = {
        {0, line(1, "finger_ok")},
        {513, line(1, "fr_cancel")},
        {10202, line(1, "fr_nouser")},
        {10001, line(0, "fre_ni")},
        {10101, line(0, "fre_mow")},
        {10102, line(0, "fre_dse")},
        {10103, line(0, "fre_dle")},
        {10104, line(0, "fre_etm")},
        {10201, line(0, "fre_ovl")},
        {10601, line(0, "fre_flss")},
        {10602, line(0, "fre_flsa")},
        {10701, line(0, "fre_fad")},
        {10702, line(0, "fre_fnd")},
        {15003, line(0, "fr_busy")},
        {TF_Main::FingerCallFailed, line(0, "fr_fail")},
        {515, other(515)},
        {10703, other(10703)},
        {10704, other(10704)},
        {10705, other(10705)},
        {15001, other(15001)},
        {4096, other(4096)},
    };
    for (const auto& c : cases) {
        clearLine();
        F_Main->FingerResult(c.code);
        EXPECT_EQ(messages(), Rows{c.row}) << c.code;
        // Every key has its text in both languages of the seed.
        EXPECT_FALSE(c.row.second.isEmpty()) << c.code;
    }
    // The count must be exactly 2, one non-empty text for HU and one for EN. A key missing or
    // empty in one language gives 1 and fails, even if the language in use has its text.
    for (const char* key : {"finger_ok", "fr_cancel", "fr_nouser", "fre_ni", "fre_mow", "fre_dse", "fre_dle",
                            "fre_etm", "fre_ovl", "fre_flss", "fre_flsa", "fre_fad", "fre_fnd", "fr_other",
                            "fr_aokfr", "fr_busy", "fr_fail", "fr_cliid", "fr_nochk"})
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from kv_lng_text where lt_code = '%1' and "
                                        "lt_lngcode in ('HU', 'EN') and lt_text <> ''")
                             .arg(QLatin1String(key)))
                      .toInt(),
                  2)
            << key;
}

// Each case sets up one fault, makes one call, checks the code and then restores the server. The
// delay of 3500 has to outlast the control's time-out, or the call would merely succeed late. In
// the "no key" case the identification itself is answered normally and the fault comes one step
// later, when the numeric key arrives as "nine" and cannot be read as a number.
TEST_F(FingerTest, AServerThatIsDownSlowOrAnswersGarbageFailsEveryCallWithItsCode) {
    server.addRecord(QStringLiteral("anna"), ReceptionFinger, QStringLiteral("Anna"), 0);
    kit->setFinger(QStringLiteral("anna"));
    enum class Call { Identify, Enrol, Remove };
    const struct {
        const char* name;
        std::function<void()> setup;
        Call call;
        qint32 code;
    } cases[] = {
        {"down", [&] { goDown(); }, Call::Identify, DactyraERROR_SERVER_NOT_CONNECTED},
        {"down", [&] { goDown(); }, Call::Enrol, DactyraERROR_SERVER_NOT_CONNECTED},
        {"down", [&] { goDown(); }, Call::Remove, DactyraERROR_SERVER_NOT_CONNECTED},
        {"slow", [&] { server.setDelay(3500); }, Call::Identify, DactyraERROR_SERVER_TIMEOUT},
        {"slow", [&] { server.setDelay(3500); }, Call::Enrol, DactyraERROR_SERVER_TIMEOUT},
        {"garbage", [&] { server.setAnswer(QStringLiteral("IdentifyFIR"), "OK!"); }, Call::Identify,
         DactyraERROR_SERVER_BAD_ANSWER},
        {"garbage", [&] { server.setAnswer(QStringLiteral("EnrollFIR"), "stored"); }, Call::Enrol,
         DactyraERROR_SERVER_BAD_ANSWER},
        {"garbage", [&] { server.setAnswer(QStringLiteral("RemoveKeyNumeric"), "\x01\x02"); }, Call::Remove,
         DactyraERROR_SERVER_BAD_ANSWER},
        {"no key", [&] { server.setAnswer(QStringLiteral("FkNumeric"), "nine"); }, Call::Identify,
         DactyraERROR_SERVER_BAD_ANSWER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        clearLine();
        // FingerIdentify returns -1 for every one of these faults, so its exact code can be
        // checked just through the message line. The other two calls return the code itself.
        switch (c.call) {
        case Call::Identify:
            EXPECT_EQ(F_Main->FingerIdentify(), -1);
            break;
        case Call::Enrol:
            EXPECT_EQ(F_Main->FingerEnroll(ManagerFinger, QStringLiteral("Uj_Ember")), c.code);
            break;
        case Call::Remove:
            EXPECT_EQ(F_Main->FingerRemove(ReceptionFinger), c.code);
            break;
        }
        EXPECT_EQ(messages(), Rows{other(c.code)});
        // All kinds of fault are lifted after each case, whichever one it used. An empty answer
        // withdraws the fixed one, so the fake server replies from its records again; the
        // identification after the loop depends on this.
        comeBack();
        server.setDelay(0);
        for (const char* command : {"IdentifyFIR", "EnrollFIR", "RemoveKeyNumeric", "FkNumeric"})
            server.setAnswer(QString::fromLatin1(command), {});
        ASSERT_EQ(server.records().size(), 1); // nothing stored, nothing removed
    }
    // The server is back: the next call works.
    clearLine();
    EXPECT_EQ(F_Main->FingerIdentify(), ReceptionFinger);
}

TEST_F(FingerTest, TheServerAddressComesFromTheSettingsAndDisconnectForgetsIt) {
    server.addRecord(QStringLiteral("anna"), ReceptionFinger, QStringLiteral("Anna"), 0);
    // The call is made for its side effect: the address reaches the control as part of a call, so
    // the properties can be read after it. It succeeds with 0 because the record was added just
    // above.
    EXPECT_EQ(F_Main->FingerRemove(ReceptionFinger), 0); // FINGERIP and FINGERPORT reach the server
    EXPECT_EQ(control->RemoteHost(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(control->RemotePort(), int(server.port()));
    EXPECT_EQ(control->RemoteTimeOut(), 2); // never set by the program

    F_Main->FingerDisconnect();
    EXPECT_EQ(control->RemoteHost(), QString());
    EXPECT_EQ(control->RemotePort(), 0);

    // Port texts that are not whole numbers fall back to 10001. "12x" is among them to show that
    // the leading 12 is not taken by itself. The result of the removal is not checked, since the
    // port is what matters here. Disconnecting at the end of each round puts the port back to 0,
    // so the next 10001 must have been set anew.
    for (const char* port : {"", "abc", "12x"}) {
        F_Main->FingerPortText = QString::fromLatin1(port);
        F_Main->FingerHost = QStringLiteral("127.0.0.1");
        F_Main->FingerRemove(ReceptionFinger);
        EXPECT_EQ(control->RemotePort(), 10001) << port;
        F_Main->FingerDisconnect();
    }
}

TEST_F(FingerTest, SilentIdentificationWritesNothingWhateverTheOutcome) {
    server.addRecord(QStringLiteral("anna"), ReceptionFinger, QStringLiteral("Anna"), 0);
    const struct {
        const char* name;
        std::function<void()> setup;
        int result;
    } cases[] = {
        {"known finger", [&] { kit->setFinger(QStringLiteral("anna")); }, ReceptionFinger},
        {"unknown finger", [&] { kit->setFinger(QStringLiteral("zoli")); }, -1},
        {"cancelled", [&] { kit->queueError(DactyraERROR_USER_CANCEL); }, -1},
        {"server down", [&] { goDown(); }, -1},
        {"kit fails", [&] { kit->failNextCall(QStringLiteral("Capture")); }, -1},
    };
    // The messages are not cleared in this loop, so the single check after it covers all five
    // outcomes together.
    for (const auto& c : cases) {
        c.setup();
        EXPECT_EQ(F_Main->FingerIdentifySilent(), c.result) << c.name;
        comeBack();
        // Puts the known finger back for the next case. The cancelled, server-down and failing-kit
        // cases therefore run with a finger that would be identified, and their -1 can come from
        // nothing but the fault.
        kit->setFinger(QStringLiteral("anna"));
    }
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(FingerTest, ACallIntoTheControlThatThrowsIsCaughtAndYieldsNoId) {
    server.addRecord(QStringLiteral("anna"), ReceptionFinger, QStringLiteral("Anna"), 0);
    kit->setFinger(QStringLiteral("anna"));

    // The injected failure hits the next Capture and no later one. The id must be -1, because 0
    // would look like an identification with id 0.
    kit->failNextCall(QStringLiteral("Capture"));
    EXPECT_EQ(F_Main->FingerIdentify(), -1); // the control's FkNumeric (0 after its reset) is not read
    EXPECT_EQ(messages(), Rows{line(0, "fr_fail")});

    clearLine();
    // Here the caller gets FingerCallFailed, a code that the result line translates to fr_fail.
    // The checks that follow also require that nothing was stored, that the log names the failing
    // method and that the reader was not left open after the exception.
    kit->failNextCall(QStringLiteral("Enroll"));
    EXPECT_EQ(F_Main->FingerEnroll(ManagerFinger, QStringLiteral("Uj_Ember")), TF_Main::FingerCallFailed);
    EXPECT_EQ(messages(), Rows{line(0, "fr_fail")});
    EXPECT_EQ(server.records().size(), 1);
    EXPECT_TRUE(env->readLog().contains(QStringLiteral("Dactyra.Enroll"))) << env->readLog().toStdString();
    EXPECT_TRUE(kit->openDevices().isEmpty());

    // The control is usable afterwards.
    clearLine();
    EXPECT_EQ(F_Main->FingerIdentify(), ReceptionFinger);
}

TEST_F(FingerTest, ASecondCallFromATimerInsideAWaitLeavesTheFirstCallAndTheSharedQueryAlone) {
    server.addRecord(QStringLiteral("anna"), ReceptionFinger, QStringLiteral("Anna"), 0);
    kit->setFinger(QStringLiteral("anna"));
    // The delay of 300 keeps the first call waiting well past the timer's 100, so the inner calls
    // run from the event loop while the outer one is still on its way. With a shorter delay the
    // timer might fire too late to find the control busy.
    server.setDelay(300);

    // A caller that holds the shared query, the SQL text and an error text across the call.
    env->loginAsRoot();
    QString error;
    ASSERT_TRUE(SqlSelect(F_Main->custQ,
                          Sql("select lt_code from kv_lng_text where lt_lngcode = 'HU' and lt_code like ? "
                              "order by lt_code",
                              {QStringLiteral("fre_%")}),
                          error));
    F_Main->custQ->next();
    const QString row = F_Main->custQ->str(QStringLiteral("lt_code"));
    const int count = F_Main->custQ->recordCount();
    // Marker values in the form's shared members. Any inner call that ran a query through them or
    // reported an error there would overwrite them, and the comparisons at the end of the test
    // would show it.
    F_Main->SqlText = Sql("select 'outer'");
    F_Main->LastError = QStringLiteral("outer error");

    // The start values differ from the expected ones, so a timer that never fired makes the test
    // fail. The lambda holds references to these locals, which is sound as long as it runs inside
    // the FingerIdentify call below.
    bool busy = false;
    int innerId = 0;
    qint32 innerRemove = 0, innerEnrol = 0;
    QTimer::singleShot(100, F_Main, [&] {
        busy = control->IsBusy();
        // Port 1 acts as a marker: had a refused call passed the address on, RemotePort would no
        // longer match the server's port at the end. The right text is put back before the lambda
        // returns.
        F_Main->FingerPortText = QStringLiteral("1"); // a refused call does not even set the address
        innerId = F_Main->FingerIdentify();
        innerRemove = F_Main->FingerRemove(ReceptionFinger);
        innerEnrol = F_Main->FingerEnroll(ManagerFinger, QStringLiteral("Uj_Ember"));
        F_Main->QuickLoginByFinger();
        F_Main->FingerPortText = QString::number(server.port());
    });
    EXPECT_EQ(F_Main->FingerIdentify(), ReceptionFinger);
    EXPECT_TRUE(busy);
    EXPECT_EQ(innerId, -1);
    EXPECT_EQ(innerRemove, DactyraERROR_BUSY);
    EXPECT_EQ(innerEnrol, DactyraERROR_BUSY);
    EXPECT_EQ(control->RemotePort(), int(server.port()));
    EXPECT_EQ(control->FkAlpha(), QStringLiteral("Anna"));
    EXPECT_EQ(server.records().size(), 1);
    EXPECT_EQ(server.records()[0].fkNumeric, ReceptionFinger);
    // The first line comes from a refused inner call, and the last two belong to the outer
    // identification, which finishes after them. How many busy lines stand between is left open.
    EXPECT_EQ(messages().value(0), line(0, "fr_busy"));
    EXPECT_EQ(messages().mid(messages().size() - 2),
              (Rows{line(1, "finger_ok"), identified(ReceptionFinger)}));

    EXPECT_EQ(F_Main->custQ->str(QStringLiteral("lt_code")), row);
    EXPECT_EQ(F_Main->custQ->recordCount(), count);
    EXPECT_EQ(F_Main->SqlText.text(), QStringLiteral("select 'outer'"));
    EXPECT_EQ(F_Main->LastError, QStringLiteral("outer error"));
    EXPECT_EQ(F_Main->LoginName, QStringLiteral("root")); // the inner F4 logged nobody in
}

TEST_F(FingerTest, TheControlStartsWithTheFormsKitSettingsKeptInTheHomeFolder) {
    const QString file = F_Main->FingerSettingsFile();
    EXPECT_TRUE(file.startsWith(F_Main->ExeDir));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    // The original bytes are kept because the test overwrites the file. They are written back and
    // loaded again at the end, so later tests find both file and control as before; EXPECT
    // failures do not stop the test before that point.
    const QByteArray saved = f.readAll();
    f.close();
    const QJsonObject o = QJsonDocument::fromJson(saved).object();
    EXPECT_EQ(o.value(QStringLiteral("MaxFingersForEnroll")).toInt(), 2);
    EXPECT_EQ(o.value(QStringLiteral("EnrollImageQuality")).toInt(), 50);
    EXPECT_EQ(o.value(QStringLiteral("VerifyImageQuality")).toInt(), 0);
    EXPECT_EQ(o.value(QStringLiteral("SecurityLevel")).toInt(), 5);
    EXPECT_EQ(control->MaxFingersForEnroll(), 2);
    EXPECT_EQ(control->EnrollImageQuality(), 50);
    EXPECT_EQ(control->VerifyImageQuality(), 0);
    EXPECT_EQ(control->SecurityLevel(), LEVEL_NORMAL);

    // The workstation's own values are taken at the next start.
    writeFile(file, R"({"SecurityLevel": 7, "MaxFingersForEnroll": 3})");
    // The file is read again without restarting the form. The stored level is a number that the
    // control reports as a LEVEL_ constant: 5 is LEVEL_NORMAL and 7 is LEVEL_HIGH.
    F_Main->LoadFingerSettings();
    EXPECT_EQ(control->SecurityLevel(), LEVEL_HIGH);
    EXPECT_EQ(control->MaxFingersForEnroll(), 3);
    writeFile(file, saved);
    F_Main->LoadFingerSettings();
    EXPECT_EQ(control->SecurityLevel(), LEVEL_NORMAL);
    EXPECT_EQ(control->MaxFingersForEnroll(), 2);
}

// ---- Login by fingerprint -------------------------------------------------------------------------

TEST_F(FingerTest, AnOperatorLogsInWithHisFingerByF4) {
    // Needed before F4: the id that the server returns is matched against the quick-login entries
    // in memory, and the user name and password come from the entry found.
    giveFingers(ReceptionFinger, ManagerFinger);
    server.addRecord(QStringLiteral("recfinger"), ReceptionFinger, QStringLiteral("Rec"), 0);
    server.addRecord(QStringLiteral("manfinger"), ManagerFinger, QStringLiteral("Man"), 0);
    kit->setFinger(QStringLiteral("recfinger"));
    press(Qt::Key_F4);
    EXPECT_EQ(F_Main->LoginName, accounts->reception.user);
    EXPECT_TRUE(F_Main->OperatorLoggedIn());
    ASSERT_GE(messages().size(), 3);
    // Just the first three lines are compared, since a successful login may write more after them.
    // Their order shows that the finger is identified before the database login begins.
    EXPECT_EQ(messages().mid(0, 3),
              (Rows{line(1, "finger_ok"), identified(ReceptionFinger), line(1, "db_loginok")}));
    // Login by finger must leave the input fields empty, so the stored name and password do not
    // stay on the screen.
    EXPECT_TRUE(FR_login->e_user->text().isEmpty());
    EXPECT_TRUE(FR_login->e_pwd->text().isEmpty());

    // Another finger while logged in: the first operator is logged out, the second in.
    kit->setFinger(QStringLiteral("manfinger"));
    press(Qt::Key_F4);
    EXPECT_EQ(F_Main->LoginName, accounts->manager.user);
    // Each row reads user|direction, with 1 for a login and 0 for a logout. Sorting by loginlog_id
    // proves the order: the receptionist's logout is written before the manager's login.
    EXPECT_EQ(rows(QStringLiteral(
                  "select loginlog_login, loginlog_direction from kv_login_log order by loginlog_id")),
              (QStringList{accounts->reception.user + QStringLiteral("|1"),
                           accounts->reception.user + QStringLiteral("|0"),
                           accounts->manager.user + QStringLiteral("|1")}));
}

TEST_F(FingerTest, FingersThatMustLogNobodyIn) {
    giveFingers(ReceptionFinger, ManagerFinger);
    server.addRecord(QStringLiteral("recfinger"), ReceptionFinger, QStringLiteral("Rec"), 0);
    server.addRecord(QStringLiteral("stranger"), 9050, QStringLiteral("Nobody"), 0);
    server.addRecord(QStringLiteral("zero"), 0, QStringLiteral("Zero"), 0);
    const QString recTemplate = SimulatedFingerprintKit::MakeTemplate(QStringLiteral("recfinger"), true);
    // The expected lines show how far each attempt gets. A template that does not fit the finger
    // stops it before the success line, so fr_nouser stands alone. A missing entry stops it after
    // the id is shown, and a client with the same id adds fr_cliid as a third line.
    const struct {
        const char* name;
        std::function<void()> setup;
        Rows expected;
    } cases[] = {
        {"unknown finger", [&] { kit->setFinger(QStringLiteral("zoli")); }, {line(1, "fr_nouser")}},
        {"no quick-login entry has the id",
         [&] { kit->setFinger(QStringLiteral("stranger")); },
         {line(1, "finger_ok"), identified(9050)}},
        {"id 0 is no finger",
         [&] { kit->setFinger(QStringLiteral("zero")); },
         {line(1, "finger_ok"), identified(0)}},
        {"a client holds the id",
         [&] {
             clientWithFinger(ReceptionFinger);
             kit->setFinger(QStringLiteral("recfinger"));
         },
         {line(1, "finger_ok"), identified(ReceptionFinger), line(0, "fr_cliid")}},
        // The server names the operator's record but returns a template of another finger.
        {"record's template does not match the finger",
         [&] {
             server.setAnswer(
                 QStringLiteral("FIR"),
                 SimulatedFingerprintKit::MakeTemplate(QStringLiteral("other"), true).toLatin1());
             kit->setFinger(QStringLiteral("recfinger"));
         },
         {line(1, "fr_nouser")}},
        // A false server that matches any finger to the operator's id.
        {"false server",
         [&] {
             // The fixed answers form a complete, well-formed record, including the receptionist's
             // genuine template. Nothing in them gives the mismatch away, so the login must be
             // refused by comparing the finger on the reader with that template.
             server.setAnswer(QStringLiteral("IdentifyFIR"), "0");
             server.setAnswer(QStringLiteral("FkAlpha"), "Rec");
             server.setAnswer(QStringLiteral("FkNumeric"), QByteArray::number(ReceptionFinger));
             server.setAnswer(QStringLiteral("Role"), "0");
             server.setAnswer(QStringLiteral("FIR"), recTemplate.toLatin1());
             kit->setFinger(QStringLiteral("intruder"));
         },
         {line(1, "fr_nouser")}},
        {"server down",
         [&] {
             goDown();
             kit->setFinger(QStringLiteral("recfinger"));
         },
         {other(DactyraERROR_SERVER_NOT_CONNECTED)}},
        {"reader fails",
         [&] {
             kit->setFinger(QStringLiteral("recfinger"));
             kit->failNextCall(QStringLiteral("Capture"));
         },
         {line(0, "fr_fail")}},
    };
    // Every case starts with nobody logged in, which holds because no case may log anyone in. The
    // closed database is checked as well as the empty name, so an attempt cannot leave a
    // connection open behind a refused login.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearLine();
        c.setup();
        press(Qt::Key_F4);
        EXPECT_EQ(messages(), c.expected);
        EXPECT_TRUE(F_Main->LoginName.isEmpty());
        EXPECT_FALSE(F_Main->DB->isOpen());
        EXPECT_TRUE(FR_login->e_user->text().isEmpty());
        EXPECT_TRUE(FR_login->e_pwd->text().isEmpty());
        // Removes what the case left on the server and in kv_users. Without it the fixed answers
        // or the extra client would decide the outcome of the cases that follow.
        comeBack();
        for (const char* command : {"IdentifyFIR", "FkAlpha", "FkNumeric", "Role", "FIR"})
            server.setAnswer(QString::fromLatin1(command), {});
        rootSql(QStringLiteral("DELETE FROM kv_users WHERE u_finger >= 9000;"));
    }
    // Checked once after the loop, so it covers all cases: not even a login undone at once may
    // have left an entry.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from kv_login_log")).toInt(), 0);
}

TEST_F(FingerTest, AClientsIdLeavesTheOperatorWhoIsLoggedInAndAWrongStoredPasswordLogsNobodyIn) {
    giveFingers(ReceptionFinger, ManagerFinger);
    server.addRecord(QStringLiteral("recfinger"), ReceptionFinger, QStringLiteral("Rec"), 0);
    server.addRecord(QStringLiteral("manfinger"), ManagerFinger, QStringLiteral("Man"), 0);
    // The manager logs in by typing, so the test begins with an operator whose session a refused
    // finger must leave alone.
    typeLogin(accounts->manager);
    ASSERT_EQ(F_Main->LoginName, accounts->manager.user);

    // A client also holds the receptionist's id (enrolled under it by mistake): the manager stays.
    clientWithFinger(ReceptionFinger);
    // A marker text: the look-up for a client with this id must not replace the error text that
    // another part of the program may still need.
    F_Main->LastError = QStringLiteral("kept");
    clearLine();
    kit->setFinger(QStringLiteral("recfinger"));
    press(Qt::Key_F4);
    EXPECT_EQ(messages().value(2), line(0, "fr_cliid"));
    EXPECT_EQ(F_Main->LoginName, accounts->manager.user);
    EXPECT_TRUE(F_Main->OperatorLoggedIn());
    EXPECT_EQ(F_Main->LastError, QStringLiteral("kept"));

    // The stored password no longer opens the account: the database's refusal, nobody logs in.
    F_Main->Logout();
    env->logout();
    // The loop takes each entry by reference, so the password changes in the list in memory, while
    // the row in kv_quicklogin stays as it was. The finger itself is still accepted, and the
    // refusal comes from the database login.
    for (Squicklogin& q : F_Main->QuickLogins)
        if (q.LoginName == accounts->manager.user)
            q.Password = QStringLiteral("not-the-password");
    clearLine();
    kit->setFinger(QStringLiteral("manfinger"));
    press(Qt::Key_F4);
    ASSERT_GE(messages().size(), 4);
    EXPECT_EQ(messages().value(2).first, 3); // the database's text
    EXPECT_EQ(messages().value(3), line(3, "db_loginer"));
    EXPECT_TRUE(F_Main->LoginName.isEmpty());
    EXPECT_FALSE(F_Main->DB->isOpen());
}

} // namespace
