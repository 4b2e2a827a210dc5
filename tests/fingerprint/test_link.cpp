// The link to the fingerprint server against the fake server on loopback: the bytes on the wire,
// keeping and renewing the connection, time-outs, late and unasked data, cut and bad answers, and a
// second request from a handler that runs while the first one waits.
#include "dactyraserver.h"
#include "dactyratool.h"
#include "fakefingerserver.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QStringEncoder>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace DactyraTool;

namespace {
QByteArray cp1250(const QString& s) {
    return QStringEncoder("windows-1250").encode(s);
}

void pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        link.setRemoteHost(QStringLiteral("127.0.0.1"));
        link.setRemotePort(server.port());
        link.setRemoteTimeOut(1);
        link.setQuietInterval(50);
        link.Initialize();
    }
    FakeFingerServer server;
    DactyraServer link;
};
} // namespace

TEST_F(LinkTest, RequestsGoOnTheWireAsTheServerExpectsThem) {
    const QString fir = QStringLiteral("SIMFIR1.E.YQ.0");
    // U+0163 would be the separator byte 0xFE in code page 1250; a character the code page lacks
    // becomes '?'. Neither may split a text into two arguments.
    EXPECT_EQ(link.EnrollFIR(fir, -5, QString::fromUtf8("Őry_Ágnes ţ中"), 2), 0);
    ASSERT_EQ(server.records().size(), 1);
    EXPECT_EQ(server.records()[0].fkAlpha, QString::fromUtf8("Őry_Ágnes ??"));
    EXPECT_EQ(server.records()[0].role, 2);
    link.RemoveKeyAlpha(QString::fromUtf8("Kovács_Éva"));
    link.RemoveKeyNumeric(2147483647);
    link.RemoveFIR(fir);
    link.IdentifyFIR(fir);
    link.FkAlpha();
    link.EnrollFIR(fir, 3, QString(), 0, false);

    const QByteArray sep(1, char(0xFE));
    const QList<QByteArray> expected = {
        "EnrollFIR" + sep + fir.toLatin1() + sep + "-5" + sep + cp1250(QString::fromUtf8("Őry_Ágnes ")) +
            "??" + sep + "2" + sep + "-1",
        "RemoveKeyAlpha" + sep + cp1250(QString::fromUtf8("Kovács_Éva")),
        "RemoveKeyNumeric" + sep + "2147483647",
        "RemoveFIR" + sep + fir.toLatin1(),
        "IdentifyFIR" + sep + fir.toLatin1(),
        "FkAlpha" + sep,
        "EnrollFIR" + sep + fir.toLatin1() + sep + "3" + sep + sep + "0" + sep + "0",
    };
    EXPECT_EQ(server.requests(), expected);
}

TEST_F(LinkTest, AnswersAreReadInCodePage1250AndNoDataIsEmpty) {
    server.addRecord(QStringLiteral("anna"), 42, QString::fromUtf8("Őry_Ágnes"), 0);
    ASSERT_EQ(link.IdentifyFIR(QStringLiteral("SIMFIR1.C.YW5uYQ.0")), 0);
    EXPECT_EQ(link.FkAlpha().text, QString::fromUtf8("Őry_Ágnes"));
    DactyraReply n = link.FkNumeric();
    EXPECT_TRUE(n.ok());
    EXPECT_EQ(n.number, 42);

    server.setAnswer(QStringLiteral("FkAlpha"), "DACTYRA_NO_DATA");
    server.setAnswer(QStringLiteral("FIR"), "DACTYRA_NO_DATA");
    server.setAnswer(QStringLiteral("FkNumeric"), "DACTYRA_NO_DATA");
    server.setAnswer(QStringLiteral("Role"), "DACTYRA_NO_DATA");
    server.setAnswer(QStringLiteral("RemoveKeyNumeric"), "DACTYRA_NO_DATA");
    DactyraReply alpha = link.FkAlpha();
    EXPECT_TRUE(alpha.ok());
    EXPECT_EQ(alpha.text, QString());
    EXPECT_EQ(link.FIR().text, QString());
    // Where a number is expected, no data is not a success.
    EXPECT_EQ(link.FkNumeric().error, DactyraERROR_SERVER_BAD_ANSWER);
    EXPECT_EQ(link.Role().error, DactyraERROR_SERVER_BAD_ANSWER);
    EXPECT_EQ(link.RemoveKeyNumeric(1), DactyraERROR_SERVER_BAD_ANSWER);
}

TEST_F(LinkTest, ConnectionIsKeptAndRenewedOnlyWhenHostOrPortChange) {
    FakeFingerServer other;
    EXPECT_EQ(link.RemoveKeyNumeric(1), DactyraERROR_NOT_IN_DB);
    EXPECT_EQ(link.RemoveKeyNumeric(2), DactyraERROR_NOT_IN_DB);
    EXPECT_EQ(server.connectionCount(), 1);

    link.setRemotePort(other.port()); // stored only: nothing happens until the next request
    EXPECT_TRUE(link.IsConnected());
    EXPECT_EQ(link.RemoveKeyNumeric(3), DactyraERROR_NOT_IN_DB);
    EXPECT_EQ(other.connectionCount(), 1);
    EXPECT_EQ(other.commands(), QStringList{QStringLiteral("RemoveKeyNumeric")});

    link.setRemotePort(server.port());
    EXPECT_EQ(link.RemoveKeyNumeric(4), DactyraERROR_NOT_IN_DB);
    EXPECT_EQ(server.connectionCount(), 2);

    link.setRemoteHost(QStringLiteral("localhost"));
    EXPECT_EQ(link.RemoveKeyNumeric(5), DactyraERROR_NOT_IN_DB);
    EXPECT_EQ(server.connectionCount(), 3);
    EXPECT_EQ(link.RemoveKeyNumeric(6), DactyraERROR_NOT_IN_DB);
    EXPECT_EQ(server.connectionCount(), 3);
}

TEST_F(LinkTest, ServerDownOrNoAddressGivesNotConnectedAndNothingIsSent) {
    server.setDown(true);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(link.RemoveKeyNumeric(1), DactyraERROR_SERVER_NOT_CONNECTED);
    EXPECT_LT(t.elapsed(), 1500);

    link.setRemotePort(server.port() + 65536); // not cut down to the server's port
    server.setDown(false);
    EXPECT_EQ(link.RemoveKeyNumeric(1), DactyraERROR_SERVER_NOT_CONNECTED);
    link.setRemotePort(0);
    EXPECT_EQ(link.RemoveKeyNumeric(1), DactyraERROR_SERVER_NOT_CONNECTED);
    EXPECT_TRUE(server.requests().isEmpty());

    link.setRemotePort(server.port()); // up again: the next request gets through
    EXPECT_EQ(link.RemoveKeyNumeric(1), DactyraERROR_NOT_IN_DB);
}

TEST_F(LinkTest, SilentServerTimesOutAndTheConnectionIsDropped) {
    server.setSilent(true);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(link.RemoveKeyNumeric(1), DactyraERROR_SERVER_TIMEOUT);
    EXPECT_GE(t.elapsed(), 950);
    EXPECT_LT(t.elapsed(), 2500);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(link.RemoveKeyNumeric(1), DactyraERROR_SERVER_TIMEOUT);
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST_F(LinkTest, SlowServerWithinTheTimeOutIsAnswered) {
    server.setDelay(600);
    EXPECT_EQ(link.RemoveKeyNumeric(1), DactyraERROR_NOT_IN_DB);
}

TEST_F(LinkTest, LateAnswerIsNeverTakenForTheNextRequest) {
    server.addRecord(QStringLiteral("bela"), 7, QStringLiteral("B"), 0);
    // The first answer (10702) comes at 1.3 s, after the 1 s time-out and while the second request
    // waits for its own (slow) answer, 0 at about 1.5 s.
    server.setDelay(1300);
    EXPECT_EQ(link.RemoveKeyNumeric(99), DactyraERROR_SERVER_TIMEOUT);
    server.setDelay(500);
    EXPECT_EQ(link.RemoveKeyNumeric(7), 0);
    EXPECT_TRUE(server.records().isEmpty());
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST_F(LinkTest, BytesNobodyAskedForAreNeverAnAnswer) {
    // The unasked "0" arrives while no request waits: the next command goes over a new connection,
    // which carries nothing old, and gets its own answer.
    server.setUnsolicited(200, "0");
    EXPECT_EQ(link.RemoveKeyNumeric(1), DactyraERROR_NOT_IN_DB);
    pump(400);
    server.setUnsolicited(-1, {});
    EXPECT_EQ(link.RemoveKeyNumeric(2), DactyraERROR_NOT_IN_DB);
    EXPECT_EQ(server.connectionCount(), 2);

    // After an identification the queries must stay on its connection: out of step, they fail.
    server.addRecord(QStringLiteral("anna"), 42, QStringLiteral("A"), 0);
    server.setUnsolicited(100, "17");
    ASSERT_EQ(link.IdentifyFIR(QStringLiteral("SIMFIR1.C.YW5uYQ.0")), 0);
    server.setUnsolicited(-1, {});
    pump(250);
    EXPECT_EQ(link.FkNumeric().error, DactyraERROR_SERVER_BAD_ANSWER);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(server.connectionCount(), 2);

    // A copy of an answer that arrives after the next request was sent is taken in its place; the
    // real answer then comes out of step, and no later query of the identification is answered.
    ASSERT_EQ(link.IdentifyFIR(QStringLiteral("SIMFIR1.C.YW5uYQ.0")), 0);
    EXPECT_TRUE(link.StaysInStep());
    server.setDelay(200);
    server.setUnsolicited(80, "0");
    ASSERT_EQ(link.IdentifyFIR(QStringLiteral("SIMFIR1.C.YW5uYQ.0")), 0); // "0" at 200 ms, taken at 250
    EXPECT_EQ(link.FkAlpha().text, QStringLiteral("0")); // the copy at 280 ms; "A" comes at 450 ms
    EXPECT_EQ(link.FkNumeric().error, DactyraERROR_SERVER_BAD_ANSWER);
    server.setDelay(0);
    server.setUnsolicited(-1, {});
    pump(400); // the rest of the late answers arrives

    // Bytes after the last answer: the link is out of step.
    server.setUnsolicited(100, "0");
    ASSERT_EQ(link.IdentifyFIR(QStringLiteral("SIMFIR1.C.YW5uYQ.0")), 0);
    server.setUnsolicited(-1, {});
    pump(200);
    EXPECT_FALSE(link.StaysInStep());
}

TEST_F(LinkTest, BytesWaitingOnTheLinkBeforeARequestAreDroppedWithoutAnEventLoopBetween) {
    // Every answer comes twice: the copy 60 ms later, after the answer was taken, while the caller
    // runs no event loop before its next request (it sleeps instead).
    server.addRecord(QStringLiteral("anna"), 42, QStringLiteral("A"), 0);
    server.setAnswer(QStringLiteral("RemoveKeyNumeric"), "0");
    server.setUnsolicited(60, "0");
    ASSERT_EQ(link.RemoveKeyNumeric(1), 0);
    QThread::msleep(150);
    server.setAnswer(QStringLiteral("RemoveKeyNumeric"), {});
    server.setUnsolicited(-1, {});
    // A command: the copy is dropped with its connection, and the server's own answer (slow enough
    // that the copy would stand alone before it) is read.
    server.setDelay(200);
    EXPECT_EQ(link.RemoveKeyNumeric(2), DactyraERROR_NOT_IN_DB);
    EXPECT_EQ(server.connectionCount(), 2);
    server.setDelay(0);

    // A query about an identification cannot be asked on a new connection: it fails.
    server.setUnsolicited(60, "0");
    ASSERT_EQ(link.IdentifyFIR(QStringLiteral("SIMFIR1.C.YW5uYQ.0")), 0);
    QThread::msleep(150);
    server.setUnsolicited(-1, {});
    EXPECT_EQ(link.FkAlpha().error, DactyraERROR_SERVER_BAD_ANSWER);
    EXPECT_FALSE(link.IsConnected());
}

TEST_F(LinkTest, AnswerThatNeverEndsIsRefusedAtItsCap) {
    server.setFlood(true);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(link.RemoveKeyNumeric(1), DactyraERROR_SERVER_BAD_ANSWER);
    EXPECT_LT(t.elapsed(), 1500);
    EXPECT_FALSE(link.IsConnected());
    server.setFlood(false);
    EXPECT_EQ(link.RemoveKeyNumeric(1), DactyraERROR_NOT_IN_DB);
}

TEST_F(LinkTest, AnswerInPiecesIsReadWhole) {
    const QString fir = QStringLiteral("SIMFIR1.E.") + QString(3000, u'x') + QStringLiteral(".0");
    server.addRecord(QStringLiteral("cili"), 8, QStringLiteral("C"), 0);
    server.setAnswer(QStringLiteral("FIR"), fir.toLatin1());
    server.setAnswer(QStringLiteral("FkNumeric"), "10202");
    ASSERT_EQ(link.IdentifyFIR(QStringLiteral("SIMFIR1.C.Y2lsaQ.0")), 0);
    server.setSplitGap(25); // below the quiet interval
    EXPECT_EQ(link.FIR().text, fir);
    EXPECT_EQ(link.FkNumeric().number, 10202);
}

TEST_F(LinkTest, BadAnswersAreErrorsNeverSuccess) {
    struct Case {
        QByteArray answer;
        qint32 expected;
    };
    const Case cases[] = {
        {"0", 0},
        {" 10202\r\n", DactyraERROR_IDENTIFICATION_FAIL},
        {"-3", -3},
        {"10701.0", DactyraERROR_ALREADY_IN_DB},
        {"xyz", DactyraERROR_SERVER_BAD_ANSWER},
        // The code is the number the answer begins with.
        {"12abc", 12},
        {"0 0", 0},
        {"10702 not in db", DactyraERROR_NOT_IN_DB},
        {QByteArray("10202\0"
                    "10202",
                    11),
         DactyraERROR_IDENTIFICATION_FAIL}, // not 1020210202
        {QByteArray("0\0", 2), 0},
        {"x0", DactyraERROR_SERVER_BAD_ANSWER},
        {"DACTYRA_NO_DATA", DactyraERROR_SERVER_BAD_ANSWER},
        {"4294967296", DactyraERROR_SERVER_BAD_ANSWER},
        {QByteArray("\xFE\xFE", 2), DactyraERROR_SERVER_BAD_ANSWER},
    };
    for (const Case& c : cases) {
        server.setAnswer(QStringLiteral("RemoveKeyNumeric"), c.answer);
        EXPECT_EQ(link.RemoveKeyNumeric(1), c.expected) << c.answer.toStdString();
    }
}

TEST_F(LinkTest, QueryAnswersRunTogetherAreRefused) {
    server.addRecord(QStringLiteral("anna"), 42, QStringLiteral("A"), 2);
    ASSERT_EQ(link.IdentifyFIR(QStringLiteral("SIMFIR1.C.YW5uYQ.0")), 0);
    struct Case {
        const char* command;
        QByteArray answer;
        qint32 error;
        qint32 number;
    };
    const Case cases[] = {
        {"FkNumeric", QByteArray("42\0", 3), 0, 42},
        {"FkNumeric", "42 17", 0, 42},
        {"FkNumeric",
         QByteArray("42\0"
                    "17",
                    5),
         DactyraERROR_SERVER_BAD_ANSWER, 0},
        {"Role", "2", 0, 2},
        {"Role", "2 1", DactyraERROR_SERVER_BAD_ANSWER, 0},
        {"FkAlpha",
         QByteArray("A\0"
                    "B",
                    3),
         DactyraERROR_SERVER_BAD_ANSWER, 0},
    };
    for (const Case& c : cases) {
        const QString command = QString::fromLatin1(c.command);
        server.setAnswer(command, c.answer);
        const DactyraReply r = command == QLatin1String("Role")      ? link.Role()
                               : command == QLatin1String("FkAlpha") ? link.FkAlpha()
                                                                     : link.FkNumeric();
        EXPECT_EQ(r.error, c.error) << c.command << " " << c.answer.toStdString();
        if (c.error == 0 && command != QLatin1String("FkAlpha")) {
            EXPECT_EQ(r.number, c.number);
        }
        server.setAnswer(command, {});
    }
}

TEST_F(LinkTest, ConnectionClosedInTheMiddleOfAnAnswerIsABadAnswer) {
    server.setAnswer(QStringLiteral("RemoveKeyNumeric"), "10202");
    server.setCloseMidAnswer(true); // "10" arrives, then the connection closes
    EXPECT_EQ(link.RemoveKeyNumeric(1), DactyraERROR_SERVER_BAD_ANSWER);
    EXPECT_FALSE(link.IsConnected());

    server.setCloseMidAnswer(false);
    EXPECT_EQ(link.RemoveKeyNumeric(1), DactyraERROR_IDENTIFICATION_FAIL);
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST_F(LinkTest, QueriesNeverOpenANewConnection) {
    server.addRecord(QStringLiteral("dora"), 9, QStringLiteral("D"), 1);
    EXPECT_EQ(link.FkNumeric().error, DactyraERROR_SERVER_NOT_CONNECTED); // nothing identified yet
    ASSERT_EQ(link.IdentifyFIR(QStringLiteral("SIMFIR1.C.ZG9yYQ.0")), 0);

    // The host points the link elsewhere: the queries still ask the connection that matched.
    FakeFingerServer other;
    link.setRemotePort(other.port());
    EXPECT_EQ(link.Role().number, 1);
    EXPECT_EQ(other.connectionCount(), 0);

    link.Disconnect();
    EXPECT_EQ(link.FkNumeric().error, DactyraERROR_SERVER_NOT_CONNECTED);
    EXPECT_EQ(other.connectionCount(), 0);
}

TEST_F(LinkTest, SecondRequestWhileOneWaitsIsRefusedAndTheFirstGetsItsOwnAnswer) {
    server.addRecord(QStringLiteral("emil"), 10, QStringLiteral("E"), 0);
    server.setDelay(300);
    qint32 inner = -1;
    bool timerRan = false;
    QTimer::singleShot(50, [&] {
        timerRan = true; // the host's timer runs inside the wait
        EXPECT_TRUE(link.IsBusy());
        inner = link.RemoveKeyNumeric(10);
    });
    EXPECT_EQ(link.RemoveKeyNumeric(99), DactyraERROR_NOT_IN_DB);
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(inner, DactyraERROR_BUSY);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.records().size(), 1);
    EXPECT_FALSE(link.IsBusy());
    EXPECT_EQ(link.RemoveKeyNumeric(10), 0);
}

TEST_F(LinkTest, HostPointerIsBackAfterARequest) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
    server.setSilent(true);
    link.RemoveKeyNumeric(1);
    server.setSilent(false);
    link.RemoveKeyNumeric(1);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
