// Fingerprint ids of clients: a new id reserved under the counter's lock (two desks at once, ids never
// handed out twice), the take-over of an id the server knows as one unit (a connection killed between
// its two statements leaves both clients as they were until the unit runs again), operators' ids.

#include "fixture.h"

#include <QSet>
#include <QThread>
#include <atomic>
#include <thread>

namespace {

QVariant scalar(DbConnection& c, const QString& sql, const QVariantList& values = {}) {
    DataSet q(&c);
    QString err;
    EXPECT_TRUE(q.open(Sql(sql, values), &err)) << err.toStdString();
    return q.isEmpty() ? QVariant() : q.value(0);
}

} // namespace

class FingerIdTest : public ClientsTest {
protected:
    void SetUp() override {
        ClientsTest::SetUp();
        exec(Sql(QStringLiteral("UPDATE kv_fingerseq SET fs_last = 0")));
    }
    QVariant fingerOf(int client) {
        return value(QStringLiteral("SELECT u_finger FROM kv_users WHERE u_id = ?"), {client});
    }
};

TEST_F(FingerIdTest, ReservedIdsGoAboveEveryHeldIdAndAreNeverHandedOutAgain) {
    EXPECT_EQ(svc->ReserveFingerId(), 11); // nothing held
    EXPECT_EQ(svc->ReserveFingerId(), 12); // 11 was sent to the server, whatever became of it
    const int a = addClient(QStringLiteral("Ujj"));
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_finger = 25 WHERE u_id = ?"), {a}));
    EXPECT_EQ(svc->ReserveFingerId(), 26);
    exec(Sql(QStringLiteral("INSERT INTO kv_quicklogin (ql_name, ql_fingerid) VALUES ('recepcio', 40)")));
    EXPECT_EQ(svc->ReserveFingerId(), 41); // operators share the server's key space
    EXPECT_EQ(svc->IsOperatorFinger(40), 1);
    EXPECT_EQ(svc->IsOperatorFinger(25), 0);

    EXPECT_TRUE(svc->SetFingerId(a, 41));
    EXPECT_EQ(svc->GetFingerId(a), 41);
    EXPECT_FALSE(svc->SetFingerId(a + 1000, 42)); // no such client
    EXPECT_TRUE(svc->ClearFingerId(a, 40));       // not his id any more: nothing cleared
    EXPECT_EQ(svc->GetFingerId(a), 41);
    EXPECT_TRUE(svc->ClearFingerId(a, 41));
    EXPECT_TRUE(fingerOf(a).isNull());
    EXPECT_EQ(svc->GetFingerId(a), 0);
}

TEST_F(FingerIdTest, TwoDesksReservingAtOnceGetDifferentIds) {
    std::atomic<int> failures{0};
    QList<int> ids[2];
    auto desk = [&](int n) {
        auto c = kvtest::OpenRoot();
        ClientService s(*c);
        for (int i = 0; i < 25; ++i) {
            const int id = s.ReserveFingerId();
            if (id == 0)
                ++failures;
            else
                ids[n] << id;
        }
    };
    std::thread one(desk, 0), two(desk, 1);
    one.join();
    two.join();
    EXPECT_EQ(failures.load(), 0);
    QSet<int> all;
    for (const QList<int>& l : ids)
        for (int id : l)
            all.insert(id);
    EXPECT_EQ(all.size(), 50);
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT fs_last FROM kv_fingerseq")).toInt(), 60);
}

TEST_F(FingerIdTest, TakeOverMovesTheIdOrChangesNothing) {
    const int a = addClient(QStringLiteral("Első"));
    const int b = addClient(QStringLiteral("Második"));
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_finger = 5001 WHERE u_id = ?"), {a}));
    EXPECT_TRUE(svc->TakeOverFingerId(b, 5001));
    EXPECT_TRUE(fingerOf(a).isNull());
    EXPECT_EQ(fingerOf(b).toInt(), 5001);
    // A client that is not there takes nothing away from the holder.
    EXPECT_FALSE(svc->TakeOverFingerId(b + 1000, 5001));
    EXPECT_EQ(fingerOf(b).toInt(), 5001);
}

// The take-over killed between its two statements (the connection dies while the second waits for a
// row lock): the first statement's change is gone with the connection, and the unit runs again once
// the lock is free, so the end is the whole take-over, reported as done.
TEST_F(FingerIdTest, AKilledTakeOverLeavesBothOrNeither) {
    const int a = addClient(QStringLiteral("Tartó"));
    const int b = addClient(QStringLiteral("Átvevő"));
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_finger = 5002 WHERE u_id = ?"), {a}));

    auto holder = kvtest::OpenRoot();
    QString err;
    ASSERT_TRUE(holder->run(Sql(QStringLiteral("START TRANSACTION")), nullptr, &err));
    ASSERT_FALSE(
        scalar(*holder, QStringLiteral("SELECT u_id FROM kv_users WHERE u_id = ? FOR UPDATE"), {b}).isNull());

    std::atomic<int> deskId{0};
    std::atomic<int> result{-1};
    std::thread desk;
    // Whatever fails below, the lock goes and the desk ends before the test does.
    struct Release {
        DbConnection& holder;
        std::thread& desk;
        ~Release() {
            QString e;
            holder.run(Sql(QStringLiteral("ROLLBACK")), nullptr, &e);
            if (desk.joinable())
                desk.join();
        }
    } release{*holder, desk};
    desk = std::thread([&] {
        auto c = kvtest::OpenRoot();
        deskId = scalar(*c, QStringLiteral("SELECT CONNECTION_ID()")).toInt();
        ClientService s(*c);
        result = s.TakeOverFingerId(b, 5002) ? 1 : 0;
    });
    // The server refreshes its list of transactions only when nobody read it for 100 ms.
    auto waitsForLock = [&] {
        for (int i = 0; i < 60; ++i) {
            if (deskId != 0 &&
                scalar(*conn,
                       QStringLiteral("SELECT COUNT(*) FROM information_schema.INNODB_TRX WHERE "
                                      "trx_mysql_thread_id = ? AND trx_state = 'LOCK WAIT'"),
                       {deskId.load()})
                        .toInt() == 1)
                return true;
            QThread::msleep(150);
        }
        return false;
    };
    ASSERT_TRUE(waitsForLock());
    const int killed = deskId;
    ASSERT_TRUE(conn->run(Sql(QStringLiteral("KILL CONNECTION %1").arg(killed)), nullptr, &err))
        << err.toStdString();
    // The killed unit left nothing: the holder still has the id. The unit runs again on a new connection
    // and waits for the lock once more.
    int again = 0;
    for (int i = 0; i < 60 && again == 0; ++i) {
        again = scalar(*conn,
                       QStringLiteral(
                           "SELECT IFNULL(MAX(trx_mysql_thread_id), 0) FROM information_schema.INNODB_TRX "
                           "WHERE trx_state = 'LOCK WAIT' AND trx_mysql_thread_id <> ?"),
                       {killed})
                    .toInt();
        if (again == 0)
            QThread::msleep(150);
    }
    EXPECT_NE(again, 0);
    EXPECT_EQ(fingerOf(a).toInt(), 5002);
    EXPECT_TRUE(fingerOf(b).isNull());
    EXPECT_EQ(result.load(), -1); // not reported yet

    ASSERT_TRUE(holder->run(Sql(QStringLiteral("ROLLBACK")), nullptr, &err));
    desk.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_TRUE(fingerOf(a).isNull());
    EXPECT_EQ(fingerOf(b).toInt(), 5002);
}
