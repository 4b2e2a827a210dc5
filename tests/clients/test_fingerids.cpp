// Fingerprint ids of clients: a new id reserved under the counter's lock (two desks at once, ids never
// handed out twice), the take-over of an id the server knows, both as units cut at every kill point,
// operators' ids.

#include "fixture.h"
#include "killhelper.h"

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

// The take-over and the reservation with the desk's session cut at every point: all or nothing, reported
// as it happened, and every cut recovered by running the unit again.
TEST_F(FingerIdTest, TakeOverAndReservationBookWhollyOnceAtEveryKillPoint) {
    const int holder = addClient(QStringLiteral("Tartó"));
    const int taker = addClient(QStringLiteral("Átvevő"));
    auto fingers = [&] {
        const QVariant a = fingerOf(holder), b = fingerOf(taker);
        return (a.isNull() ? QStringLiteral("-") : a.toString()) + QLatin1Char('|') +
               (b.isNull() ? QStringLiteral("-") : b.toString());
    };
    int reserved = 0;
    const struct {
        const char* name;
        std::function<void()> setup;
        std::function<bool(QString&)> operation;
        std::function<QString()> state;
        QString before, after;
    } cases[] = {
        {"TakeOverFingerId",
         [&] {
             exec(Sql(QStringLiteral("UPDATE kv_users SET u_finger = NULL WHERE u_id = ?"), {taker}));
             exec(Sql(QStringLiteral("UPDATE kv_users SET u_finger = 5002 WHERE u_id = ?"), {holder}));
         },
         [&](QString& error) {
             const bool ok = svc->TakeOverFingerId(taker, 5002);
             error = svc->lastError();
             return ok;
         },
         fingers, QStringLiteral("5002|-"), QStringLiteral("-|5002")},
        {"ReserveFingerId",
         [&] {
             exec(Sql(QStringLiteral("UPDATE kv_users SET u_finger = NULL")));
             exec(Sql(QStringLiteral("UPDATE kv_fingerseq SET fs_last = 100")));
         },
         [&](QString& error) {
             reserved = svc->ReserveFingerId();
             error = svc->lastError();
             return reserved != 0;
         },
         [&] { return value(QStringLiteral("SELECT fs_last FROM kv_fingerseq")).toString(); },
         QStringLiteral("100"), QStringLiteral("101")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<kvtest::KillRun> runs =
            kvtest::ForEachKillPoint(*conn, c.setup, c.operation, [&](const kvtest::KillRun& run) {
                const std::string where = run.describe().toStdString();
                EXPECT_EQ(c.state(), run.ok ? c.after : c.before) << where;
                EXPECT_TRUE(run.ok) << where;
                if (run.ok && QLatin1String(c.name) == QLatin1String("ReserveFingerId")) {
                    EXPECT_EQ(reserved, 101) << where; // the id handed out is the one the counter keeps
                }
            });
        EXPECT_GE(runs.size(), 6);
    }
}
