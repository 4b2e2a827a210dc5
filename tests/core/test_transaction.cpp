#include "dataset.h"
#include "killhelper.h"
#include "privateserver.h"
#include "sqlhelpers.h"
#include "testdb.h"
#include "transaction.h"

#include <QDateTime>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

namespace {
class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn = kvtest::OpenRoot();
        run("DROP TABLE IF EXISTS t_stock");
        run("CREATE TABLE t_stock (id INT PRIMARY KEY, qty INT NOT NULL) ENGINE=InnoDB");
        run("INSERT INTO t_stock VALUES (1, 100), (2, 100)");
    }
    void run(const char* sql) {
        QString err;
        ASSERT_TRUE(conn->run(Sql(sql), nullptr, &err)) << sql << ": " << err.toStdString();
    }
    int qty(int id) {
        auto c = kvtest::OpenRoot();
        DataSet q(c.get());
        EXPECT_TRUE(q.open(Sql("SELECT qty FROM t_stock WHERE id = ?", {id})));
        return q.toInt(QStringLiteral("qty"));
    }
    std::unique_ptr<DbConnection> conn;
};
} // namespace

TEST_F(TransactionTest, AFailedUnitLeavesNothingAndSkipsItsSideEffects) {
    QString err;
    bool printed = false;
    EXPECT_FALSE(RunInTransaction(
        *conn,
        [&](Transaction& tx) {
            tx.afterCommit([&] { printed = true; });
            QString e;
            EXPECT_TRUE(conn->run(Sql("UPDATE t_stock SET qty = qty - ? WHERE id = ?", {5, 1}), nullptr, &e));
            return conn->run(Sql("INSERT INTO t_stock VALUES (?, ?)", {1, 0}), nullptr, &e); // duplicate key
        },
        err));
    EXPECT_TRUE(err.contains(QLatin1String("Duplicate")));
    EXPECT_FALSE(printed);
    EXPECT_EQ(qty(1), 100);
    EXPECT_EQ(conn->transactionDepth(), 0);

    // A unit that gives up on its own rule (not enough stock) also leaves nothing.
    EXPECT_FALSE(RunInTransaction(
        *conn,
        [&](Transaction&) {
            QString e;
            conn->run(Sql("UPDATE t_stock SET qty = qty - ? WHERE id = ?", {5, 2}), nullptr, &e);
            conn->run(Sql("UPDATE t_stock SET qty = qty - ? WHERE id = ? AND qty >= ?", {500, 1, 500}),
                      nullptr, &e);
            if (conn->lastRowsAffected() != 1) {
                err = QStringLiteral("not enough");
                return false;
            }
            return true;
        },
        err));
    EXPECT_EQ(err, QStringLiteral("not enough"));
    EXPECT_EQ(qty(2), 100);

    EXPECT_TRUE(RunInTransaction(
        *conn,
        [&](Transaction& tx) {
            tx.afterCommit([&] { printed = true; });
            EXPECT_FALSE(printed); // not before the commit
            QString e;
            return conn->run(Sql("UPDATE t_stock SET qty = qty - ? WHERE id = ?", {5, 1}), nullptr, &e);
        },
        err));
    EXPECT_TRUE(printed);
    EXPECT_EQ(qty(1), 95);
}

TEST_F(TransactionTest, InnerUnitsJoinTheOuterOne) {
    QString err;
    EXPECT_FALSE(RunInTransaction(
        *conn,
        [&](Transaction&) {
            QString e;
            conn->run(Sql("UPDATE t_stock SET qty = 1 WHERE id = 1"), nullptr, &e);
            // The inner unit succeeds and commits nothing of its own ...
            EXPECT_TRUE(RunInTransaction(
                *conn,
                [&](Transaction&) {
                    return conn->run(Sql("UPDATE t_stock SET qty = 2 WHERE id = 2"), nullptr, &e);
                },
                e));
            return false; // ... so the outer failure undoes both
        },
        err));
    EXPECT_EQ(qty(1), 100);
    EXPECT_EQ(qty(2), 100);

    // An inner failure dooms the outer unit even if the outer one would go on.
    EXPECT_FALSE(RunInTransaction(
        *conn,
        [&](Transaction&) {
            QString e;
            conn->run(Sql("UPDATE t_stock SET qty = 1 WHERE id = 1"), nullptr, &e);
            RunInTransaction(
                *conn, [&](Transaction&) { return false; }, e);
            return true;
        },
        err));
    EXPECT_EQ(qty(1), 100);
}

TEST_F(TransactionTest, ADeadlockRetriesTheWholeUnitAndLosesNothing) {
    // Two units take the same two rows in opposite order: one of them is chosen as the deadlock victim
    // and must run again from the start.
    QSemaphore firstLocked, secondLocked;
    std::atomic<int> attemptsA{0}, attemptsB{0};
    auto unit = [&](DbConnection& c, int firstRow, int secondRow, int amount, QSemaphore& mine,
                    QSemaphore& other, std::atomic<int>& attempts) {
        return [&, firstRow, secondRow, amount](Transaction&) {
            const int attempt = ++attempts;
            QString e;
            if (!c.run(Sql("UPDATE t_stock SET qty = qty + ? WHERE id = ?", {amount, firstRow}), nullptr, &e))
                return false;
            if (attempt == 1) {
                mine.release();
                other.acquire();
            }
            return c.run(Sql("UPDATE t_stock SET qty = qty + ? WHERE id = ?", {amount, secondRow}), nullptr,
                         &e);
        };
    };
    bool okB = false;
    QString errB;
    QThread* other = QThread::create([&] {
        auto c = kvtest::OpenRoot();
        okB = RunInTransaction(*c, unit(*c, 2, 1, 10, secondLocked, firstLocked, attemptsB), errB);
    });
    other->start();
    QString errA;
    const bool okA =
        RunInTransaction(*conn, unit(*conn, 1, 2, 1, firstLocked, secondLocked, attemptsA), errA);
    other->wait();
    delete other;
    EXPECT_TRUE(okA) << errA.toStdString();
    EXPECT_TRUE(okB) << errB.toStdString();
    EXPECT_EQ(attemptsA + attemptsB, 3); // exactly one of them ran twice
    EXPECT_EQ(qty(1), 111);
    EXPECT_EQ(qty(2), 111);
}

namespace {
// A careless unit: it takes one from each of two rows, ignores the failures of its statements and says
// it succeeded. Whatever happens to its connection, it must book both rows once or nothing.
struct TwoRowUnit {
    DbConnection& conn;
    int attempts = 0;
    int actions = 0;
    bool operator()(QString& error) {
        return RunInTransaction(
            conn,
            [&](Transaction& tx) {
                ++attempts;
                tx.afterCommit([&] { ++actions; });
                QString e;
                conn.run(Sql("UPDATE t_stock SET qty = qty - ? WHERE id = ?", {1, 1}), nullptr, &e);
                conn.run(Sql("UPDATE t_stock SET qty = qty - ? WHERE id = ?", {1, 2}), nullptr, &e);
                return true;
            },
            error);
    }
};
} // namespace

TEST_F(TransactionTest, AKillAtAnyPointBooksTheUnitOnceRunsItsActionsOnceAndReportsIt) {
    TwoRowUnit unit{*conn};
    const QList<kvtest::KillRun> runs = kvtest::ForEachKillPoint(
        *conn,
        [&] {
            run("UPDATE t_stock SET qty = 100");
            unit.attempts = unit.actions = 0;
        },
        [&](QString& error) { return unit(error); },
        [&](const kvtest::KillRun& r) {
            const std::string where = r.describe().toStdString();
            // The server is there: every cut is recovered, and what is reported is what is stored.
            EXPECT_TRUE(r.ok) << where;
            EXPECT_EQ(qty(1), 99) << where;
            EXPECT_EQ(qty(2), 99) << where;
            EXPECT_EQ(unit.actions, 1) << where;
            // A unit runs again only when it had begun and did not commit: not after a kill before its
            // START TRANSACTION, nor when the answer to a COMMIT that the server ran was lost.
            const bool again = r.point.at == kvtest::KillAt::BeforeCommit ||
                               (r.point.at == kvtest::KillAt::BeforeStatement && r.point.ordinal > 1);
            EXPECT_EQ(unit.attempts, again ? 2 : 1) << where;
        });
    // The run without a kill, then START TRANSACTION, two updates, the unit's token, COMMIT and its
    // answer.
    ASSERT_EQ(runs.size(), 7);
    EXPECT_EQ(runs[4].point.at, kvtest::KillAt::BeforeStatement);
    EXPECT_TRUE(runs[4].point.statement.contains(QLatin1String("kv_unit_token")));
    EXPECT_EQ(runs[5].point.at, kvtest::KillAt::BeforeCommit);
    EXPECT_EQ(runs[6].point.at, kvtest::KillAt::AfterCommit);
}

TEST_F(TransactionTest, AConnectionLostInsideAUnitRunsTheUnitAgainAndNothingOfTheDeadUnitRuns) {
    // Killed after its first update, an outer unit whose inner unit goes on writing, and which goes on
    // itself: neither the inner unit's statements nor the outer one's later statements may run on the
    // new session; the whole unit runs again.
    kvtest::KillSwitch kill(*conn);
    int attempts = 0;
    QString err;
    EXPECT_TRUE(RunInTransaction(
        *conn,
        [&](Transaction&) {
            ++attempts;
            QString e;
            conn->run(Sql("UPDATE t_stock SET qty = qty - ? WHERE id = ?", {1, 1}), nullptr, &e);
            if (attempts == 1)
                kill.killNow();
            const bool inner = RunInTransaction(
                *conn,
                [&](Transaction&) {
                    return conn->run(Sql("UPDATE t_stock SET qty = qty - ? WHERE id = ?", {1, 2}), nullptr,
                                     &e);
                },
                e);
            EXPECT_EQ(inner, attempts > 1);
            conn->run(Sql("INSERT INTO t_stock VALUES (?, ?)", {3, attempts}), nullptr, &e);
            return true;
        },
        err))
        << err.toStdString();
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(qty(1), 99);
    EXPECT_EQ(qty(2), 99);
    EXPECT_EQ(qty(3), 2); // the row of the second attempt only
}

TEST(UnitOutcome, ALostCommitAnswerWhileTheServerStaysDownIsReportedAsUnknownAndNothingRunsTwice) {
    kvtest::PrivateServer server(QStringLiteral("down"));
    QString err;
    ASSERT_TRUE(server.start(&err)) << err.toStdString();
    ASSERT_TRUE(server.createDatabase(QStringLiteral("kvt_down"), &err)) << err.toStdString();
    DbConnection desk;
    ASSERT_TRUE(desk.open(server.params(QStringLiteral("kvt_down")), &err)) << err.toStdString();
    ASSERT_TRUE(desk.run(Sql("CREATE TABLE t_stock (id INT PRIMARY KEY, qty INT NOT NULL) ENGINE=InnoDB"),
                         nullptr, &err));
    ASSERT_TRUE(desk.run(Sql("INSERT INTO t_stock VALUES (1, 100), (2, 100)"), nullptr, &err));
    QSignalSpy lost(&desk, &DbConnection::connectionLost);

    // The server stops after it ran the COMMIT, before the answer arrives, and stays down.
    desk.setStatementHook([&](DbConnection::HookPoint point, const Sql&) {
        if (point != DbConnection::HookPoint::CommitAnswer)
            return false;
        server.stop();
        return true;
    });
    TwoRowUnit unit{desk};
    EXPECT_FALSE(unit(err));
    EXPECT_TRUE(err.startsWith(QLatin1String("db_unitunk ("))) << err.toStdString();
    EXPECT_EQ(unit.attempts, 1);
    EXPECT_EQ(unit.actions, 0);
    EXPECT_EQ(lost.count(), 1);
    EXPECT_FALSE(desk.isOpen());
    EXPECT_EQ(desk.transactionDepth(), 0);
    desk.setStatementHook({});

    // While it is down, a read is no answer rather than "no row", and a unit fails before it begins.
    DataSet q(&desk);
    EXPECT_FALSE(SqlSelect(&q, Sql("select qty from t_stock where id = ?", {1}), err));
    EXPECT_TRUE(err.startsWith(QLatin1String("Not connected to the database"))) << err.toStdString();
    EXPECT_FALSE(q.open(Sql("select qty from t_stock where id = ?", {1}), &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(unit(err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(unit.attempts, 1);

    // Back again: the server had committed the unit, once.
    ASSERT_TRUE(server.start(&err)) << err.toStdString();
    DbConnection check;
    ASSERT_TRUE(check.open(server.params(QStringLiteral("kvt_down")), &err)) << err.toStdString();
    DataSet rows(&check);
    ASSERT_TRUE(
        rows.open(Sql("select sum(qty) as s, (select count(*) from kv_unit_token) as tokens from t_stock")));
    EXPECT_EQ(rows.toInt(QStringLiteral("s")), 198);
    EXPECT_EQ(rows.toInt(QStringLiteral("tokens")), 1);
}

TEST(SessionSettings, AServerWithoutStrictModeStillRefusesWhatDoesNotFitAlsoAfterAReconnect) {
    kvtest::PrivateServer server(QStringLiteral("loose"), {QStringLiteral("--sql-mode=")});
    QString err;
    ASSERT_TRUE(server.start(&err)) << err.toStdString();
    ASSERT_TRUE(server.runScript(QStringLiteral("CREATE DATABASE kvt_loose"), &err)) << err.toStdString();
    DbConnection c;
    ASSERT_TRUE(c.open(server.params(QStringLiteral("kvt_loose")), &err)) << err.toStdString();
    ASSERT_TRUE(
        c.run(Sql("CREATE TABLE t (name VARCHAR(10) NOT NULL, amount DECIMAL(6,2) NOT NULL) ENGINE=InnoDB"),
              nullptr, &err));
    auto settings = [&] {
        DataSet q(&c);
        QString e;
        EXPECT_TRUE(
            q.open(Sql("select @@global.sql_mode as g, @@session.sql_mode as s, @@session.time_zone as tz, "
                       "@@collation_connection as coll, @@session.wsrep_sync_wait as sw"),
                   &e))
            << e.toStdString();
        EXPECT_EQ(q.str(QStringLiteral("g")), QString()); // the server really is loose
        EXPECT_EQ(q.str(QStringLiteral("s")), QLatin1String(DbConnection::SessionSqlMode));
        EXPECT_NE(q.str(QStringLiteral("tz")), QStringLiteral("SYSTEM"));
        EXPECT_EQ(q.str(QStringLiteral("coll")), QStringLiteral("utf8mb4_hungarian_ci"));
        // A single server is no cluster node: its reads wait for nothing.
        EXPECT_FALSE(c.clusterNode());
        EXPECT_EQ(q.toInt(QStringLiteral("sw")), 0);
    };
    auto refused = [&] {
        EXPECT_FALSE(
            c.run(Sql("INSERT INTO t VALUES (?, ?)", {QString(2000, QLatin1Char('x')), 1}), nullptr, &err));
        EXPECT_TRUE(err.contains(QLatin1String("Data too long"))) << err.toStdString();
        EXPECT_FALSE(
            c.run(Sql("INSERT INTO t VALUES (?, ?)", {QStringLiteral("ok"), QStringLiteral("123456789")}),
                  nullptr, &err));
        EXPECT_TRUE(err.contains(QLatin1String("Out of range"))) << err.toStdString();
        DataSet q(&c);
        EXPECT_TRUE(q.open(Sql("select count(*) as n from t")));
        EXPECT_EQ(q.toInt(QStringLiteral("n")), 0);
    };
    settings();
    refused();
    // The session is killed on the server; the connection opened again sets its own settings again.
    kvtest::KillSwitch(c).killNow();
    settings();
    refused();
    // The server's clock read in the session's zone is the workstation's clock.
    DataSet q(&c);
    ASSERT_TRUE(q.open(Sql("select NOW() as now")));
    EXPECT_LE(qAbs(q.value(QStringLiteral("now")).toDateTime().secsTo(QDateTime::currentDateTime())), 120);
}
