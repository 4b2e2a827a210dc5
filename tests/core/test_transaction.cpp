#include "dataset.h"
#include "testdb.h"
#include "transaction.h"

#include <QSemaphore>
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

TEST_F(TransactionTest, AConnectionLostInsideAUnitRunsTheUnitAgain) {
    DataSet q(conn.get());
    ASSERT_TRUE(q.open(Sql("SELECT CONNECTION_ID() AS id")));
    const qlonglong id = q.toLongLong(QStringLiteral("id"));
    auto admin = kvtest::OpenRoot();
    int attempts = 0;
    QString err;
    EXPECT_TRUE(RunInTransaction(
        *conn,
        [&](Transaction&) {
            ++attempts;
            QString e;
            if (!conn->run(Sql("UPDATE t_stock SET qty = qty - 1 WHERE id = 1"), nullptr, &e))
                return false;
            if (attempts == 1)
                admin->run(Sql(QStringLiteral("KILL %1").arg(id)), nullptr, &e);
            return conn->run(Sql("UPDATE t_stock SET qty = qty - 1 WHERE id = 2"), nullptr, &e);
        },
        err))
        << err.toStdString();
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(qty(1), 99);
    EXPECT_EQ(qty(2), 99);
}
