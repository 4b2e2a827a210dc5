// Lock rows: taken by one holder at a time, waited for, given back, lost when a lease runs out (then
// a unit that renews it commits nothing), taken by one of two desks at once, and taken or not taken,
// never half, wherever the connection is cut.

#include "dataset.h"
#include "killhelper.h"
#include "lockrow.h"
#include "testdb.h"
#include "transaction.h"

#include <QElapsedTimer>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace {
class LockRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn = kvtest::OpenRoot();
        name = QStringLiteral("test.") + QUuid::createUuid().toString(QUuid::Id128);
    }
    // The holder's token of the lock's row as another session sees it; empty when there is no row.
    QString owner() {
        auto c = kvtest::OpenRoot();
        DataSet q(c.get());
        if (!q.open(Sql("select lk_owner from kv_lock where lk_name = ?", {name})) || q.isEmpty())
            return QString();
        return q.str(QStringLiteral("lk_owner"));
    }
    int rows() {
        auto c = kvtest::OpenRoot();
        DataSet q(c.get());
        EXPECT_TRUE(q.open(Sql("select count(*) as n from kv_lock where lk_name = ?", {name})));
        return q.toInt(QStringLiteral("n"));
    }
    // Lets the lease of whoever holds the lock run out.
    void expire() {
        QString err;
        ASSERT_TRUE(conn->run(
            Sql("update kv_lock set lk_until = UTC_TIMESTAMP() - INTERVAL 1 SECOND where lk_name = ?",
                {name}),
            nullptr, &err))
            << err.toStdString();
    }
    std::unique_ptr<DbConnection> conn;
    QString name;
};
} // namespace

TEST_F(LockRowTest, OneHolderAtATimeAndAWaitingOneTakesItWhenItIsGivenBack) {
    // The first holder is another workstation (a thread with its own connection); it gives the lock
    // back when told to.
    std::latch taken(1), giveBack(1);
    LockRow::Result firstResult = LockRow::Result::Failed, again = LockRow::Result::Failed;
    std::thread holder([&] {
        auto c = kvtest::OpenRoot();
        LockRow first(*c, name, 60);
        firstResult = first.take(0);
        again = first.take(0); // taken again by its holder: still its own
        taken.count_down();
        giveBack.wait();
        QThread::msleep(300);
    });
    taken.wait();
    ASSERT_EQ(firstResult, LockRow::Result::Taken);
    EXPECT_EQ(again, LockRow::Result::Taken);
    EXPECT_EQ(rows(), 1);
    LockRow second(*conn, name, 60);
    EXPECT_EQ(second.take(0), LockRow::Result::Busy);
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(second.take(1), LockRow::Result::Busy);
    EXPECT_GE(waited.elapsed(), 900);
    EXPECT_FALSE(second.held());
    EXPECT_FALSE(second.renew());

    // Given back while the other waits: the waiting one has it at once, long before its time-out.
    giveBack.count_down();
    waited.restart();
    EXPECT_EQ(second.take(20), LockRow::Result::Taken);
    EXPECT_LT(waited.elapsed(), 5000);
    holder.join();
    EXPECT_TRUE(second.held());
    second.release();
    EXPECT_EQ(rows(), 0);
}

TEST_F(LockRowTest, ALeaseThatRanOutIsTakenByAnotherAndTheOldHoldersUnitCommitsNothing) {
    QString err;
    ASSERT_TRUE(conn->run(Sql("DROP TABLE IF EXISTS t_lockwork"), nullptr, &err));
    ASSERT_TRUE(conn->run(Sql("CREATE TABLE t_lockwork (id INT PRIMARY KEY) ENGINE=InnoDB"), nullptr, &err));
    auto other = kvtest::OpenRoot();
    LockRow old(*conn, name, 60);
    ASSERT_EQ(old.take(0), LockRow::Result::Taken);
    // Its holder works on: the lease is renewed inside its units.
    auto unit = [&](LockRow& lock, int id) {
        QString e;
        return RunInTransaction(
            *conn,
            [&](Transaction&) {
                return lock.renew() && conn->run(Sql("insert into t_lockwork values (?)", {id}), nullptr, &e);
            },
            e);
    };
    EXPECT_TRUE(unit(old, 1));
    expire();
    LockRow taker(*other, name, 60);
    ASSERT_EQ(taker.take(0), LockRow::Result::Taken);
    // The old holder finds it lost: its unit commits nothing, and its release leaves the new holder's
    // row alone.
    EXPECT_FALSE(unit(old, 2));
    EXPECT_FALSE(old.held());
    old.release();
    EXPECT_EQ(rows(), 1);
    DataSet q(conn.get());
    ASSERT_TRUE(q.open(Sql("select group_concat(id order by id) as ids from t_lockwork")));
    EXPECT_EQ(q.str(QStringLiteral("ids")), QStringLiteral("1"));
    ASSERT_TRUE(conn->run(Sql("DROP TABLE t_lockwork"), nullptr, &err));
}

TEST_F(LockRowTest, TwoDesksTakingItAtOnceTakeItOnce) {
    for (int round = 0; round < 20; ++round) {
        std::latch start(2), answered(2);
        LockRow::Result results[2];
        auto desk = [&](int i) {
            auto c = kvtest::OpenRoot();
            LockRow lock(*c, name, 60);
            start.arrive_and_wait();
            results[i] = lock.take(0);
            // Held (or not) until the other desk has its answer too: on the nodes of a cluster the
            // other one may learn only at its commit, and run again, that the lock is taken.
            answered.arrive_and_wait();
        };
        std::thread a(desk, 0), b(desk, 1);
        a.join();
        b.join();
        const int taken =
            int(results[0] == LockRow::Result::Taken) + int(results[1] == LockRow::Result::Taken);
        const int busy = int(results[0] == LockRow::Result::Busy) + int(results[1] == LockRow::Result::Busy);
        EXPECT_EQ(taken, 1) << "round " << round;
        EXPECT_EQ(busy, 1) << "round " << round;
        EXPECT_EQ(rows(), 0) << "round " << round; // both objects gone: given back
    }
}

TEST_F(LockRowTest, ACutConnectionTakesTheLockOnceOrNotAtAll) {
    auto desk = kvtest::OpenLockableDesk();
    ASSERT_TRUE(desk);
    std::unique_ptr<LockRow> lock;
    kvtest::ForEachKillPoint(
        *desk,
        [&] {
            lock.reset();
            QString err;
            ASSERT_TRUE(conn->run(Sql("delete from kv_lock where lk_name = ?", {name}), nullptr, &err));
            lock = std::make_unique<LockRow>(*desk, name, 60);
        },
        [&](QString& error) {
            const bool taken = lock->take(0) == LockRow::Result::Taken;
            error = lock->error();
            return taken;
        },
        [&](const kvtest::KillRun& run) {
            const std::string where = run.describe().toStdString();
            // Taken exactly when it says so: then the row is its own, else there is none (but when the
            // outcome could not be learnt: then it may be there, its lease keeps it).
            EXPECT_EQ(lock->held(), run.ok) << where;
            if (!run.point.unreachable) {
                EXPECT_EQ(rows(), run.ok ? 1 : 0) << where;
            }
            if (run.ok) {
                // Its own row: it renews it and another holder cannot take it.
                EXPECT_TRUE(lock->renew()) << where;
                LockRow other(*conn, name, 60);
                EXPECT_EQ(other.take(0), LockRow::Result::Busy) << where;
            }
        },
        kvtest::KillOptions{true});
    lock.reset();
}

TEST_F(LockRowTest, OnAReadOnlyDatabaseNothingIsWrittenAndNothingWaits) {
    LockRow holder(*conn, name, 60);
    ASSERT_EQ(holder.take(0), LockRow::Result::Taken);
    auto reader = kvtest::OpenRoot();
    reader->setReadOnly(true);
    LockRow lock(*reader, name, 60);
    EXPECT_EQ(lock.take(0), LockRow::Result::Taken);
    EXPECT_TRUE(lock.renew());
    lock.release();
    EXPECT_FALSE(owner().isEmpty()); // the writer's row stays
}
