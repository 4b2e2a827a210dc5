// The units of work on a three-node cluster (started by scripts/test-cluster, which names the nodes'
// sockets and the cluster's folder): sessions on a node read what the cluster confirmed, also after a
// reconnect; a register's closings and the pay-ins booked on it from another node are each in exactly
// one closing; a node that does not take statements costs a retry or the program's own message; a node
// restarted under booking desks loses nothing. The subsystems' own two-desk races run on the cluster
// beside these (scripts/test-cluster).

#include "closings.h"
#include "dataset.h"
#include "dbconnection.h"
#include "testdb.h"
#include "transaction.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

Money M(qint64 whole) {
    return Money::fromInt(whole);
}

// Rounds of a race: $KELVORAT_CLUSTER_ROUNDS, or a number that keeps the suite short.
int Rounds(int fallback) {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("KELVORAT_CLUSTER_ROUNDS", &ok);
    return ok && n > 0 ? n : fallback;
}

class ClusterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = qEnvironmentVariable("KELVORAT_TEST_CLUSTER_DIR");
        node2 = qEnvironmentVariable("KELVORAT_TEST_DB_SOCKET2");
        if (folder.isEmpty() || node2.isEmpty())
            GTEST_SKIP() << "no cluster: these tests run through scripts/test-cluster";
        conn = kvtest::OpenRoot();
    }

    // A desk on node 1 or node 2.
    std::unique_ptr<DbConnection> desk(int node) const {
        DbParams p = kvtest::TestDb::get().params();
        if (node == 2)
            p.socket = node2;
        auto c = std::make_unique<DbConnection>();
        QString err;
        EXPECT_TRUE(c->open(p, &err)) << err.toStdString();
        return c;
    }
    void exec(DbConnection& c, const QString& sql, const QVariantList& values = {}) {
        QString err;
        ASSERT_TRUE(c.run(Sql(sql, values), nullptr, &err)) << sql.toStdString() << ": " << err.toStdString();
    }
    qlonglong number(DbConnection& c, const QString& sql, const QVariantList& values = {}) {
        DataSet q(&c);
        QString err;
        EXPECT_TRUE(q.open(Sql(sql, values), &err)) << sql.toStdString() << ": " << err.toStdString();
        return q.isEmpty() ? -1 : q.valueAt(0, 0).toLongLong();
    }
    // db-cluster with its arguments; false (with its output in the test's log) when it fails.
    bool cluster(const QStringList& args) const {
        QProcess p;
        p.setProgram(kvtest::SourceDir() + QStringLiteral("/scripts/db-cluster"));
        p.setArguments(QStringList{args.first(), folder} + args.mid(1));
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start();
        p.waitForFinished(180000);
        const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        EXPECT_TRUE(ok) << "db-cluster " << args.join(QLatin1Char(' ')).toStdString() << ": "
                        << p.readAll().toStdString();
        return ok;
    }
    QList<DenominationCount> denominations() {
        QList<DenominationCount> list;
        DataSet q(conn.get());
        EXPECT_TRUE(q.open(RegisterClosing::DenominationsSql()));
        for (int r = 0; r < q.recordCount(); ++r)
            list.append({q.valueAt(r, "pp_id").toInt(), Money::fromVariant(q.valueAt(r, "pp_osszeg")), 0});
        return list;
    }
    // A register of club 1 of its own, open.
    int openRegister(const DeskInfo& d) {
        exec(*conn, QStringLiteral("INSERT INTO kv_penztarak (pz_name, kv_klubid) VALUES (?, 1)"),
             {QUuid::createUuid().toString(QUuid::Id128).left(20)});
        const int id = int(number(*conn, QStringLiteral("SELECT LAST_INSERT_ID()")));
        RegisterClosing closing(*conn, d);
        EXPECT_NE(closing.OpenRegister(id, M(0), denominations()), 0) << closing.lastError().toStdString();
        return id;
    }

    QString folder, node2;
    std::unique_ptr<DbConnection> conn;
};

} // namespace

TEST_F(ClusterTest, ASessionOnANodeReadsEveryConfirmedCommitAlsoAfterAReconnect) {
    auto reader = desk(2);
    ASSERT_TRUE(conn->clusterNode());
    ASSERT_TRUE(reader->clusterNode());
    // Cut off: the session that the connection opens again sets it again.
    auto killer = desk(2);
    const qlonglong session = reader->serverConnectionId();
    exec(*killer, QStringLiteral("KILL %1").arg(session));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "after the reconnect" : "still");
        EXPECT_EQ(number(*reader, QStringLiteral("SELECT @@session.wsrep_sync_wait")),
                  DbConnection::ClusterSyncWait);
    }
    EXPECT_NE(reader->serverConnectionId(), session);

    // Every value committed on node 1 is what node 2 reads next.
    exec(*conn, QStringLiteral("CREATE TABLE IF NOT EXISTS t_causal (id INT PRIMARY KEY, v INT NOT NULL)"));
    exec(*conn, QStringLiteral("REPLACE INTO t_causal VALUES (1, 0)"));
    int stale = 0;
    for (int v = 1; v <= Rounds(200); ++v) {
        exec(*conn, QStringLiteral("UPDATE t_causal SET v = ? WHERE id = 1"), {v});
        stale += number(*reader, QStringLiteral("SELECT v FROM t_causal WHERE id = 1")) != v;
    }
    EXPECT_EQ(stale, 0);
}

// Desks on node 1 book pay-ins on a register while a desk on node 2 closes and opens it again: every
// item is in the shift of exactly one closing, and each closing recorded what its shift holds.
TEST_F(ClusterTest, PayInsBookedOnOneNodeAreEachInExactlyOneClosingRecordedOnAnother) {
    DeskInfo d;
    d.login = QStringLiteral("anna");
    d.clubId = 1;
    const int reg = openRegister(d);
    const QList<DenominationCount> counts = denominations();
    std::atomic<bool> done{false};
    std::atomic<int> booked{0}, failed{0};
    std::vector<std::thread> payers;
    for (int i = 0; i < 2; ++i)
        payers.emplace_back([&] {
            auto db = desk(1);
            CashBook book(*db, d);
            while (!done.load()) {
                // A busy desk: a booking every 20-40 ms.
                QThread::msleep(20 + QRandomGenerator::global()->bounded(20));
                if (book.AddManualCash(reg, 0, M(100), QStringLiteral("-"), 0) != 0)
                    ++booked;
                else if (book.lastMessageKey() != QLatin1String("e_pznn")) {
                    // a closed register refuses; nothing else may fail
                    if (++failed == 1)
                        ADD_FAILURE() << "a pay-in failed: " << book.lastMessageKey().toStdString() << " "
                                      << book.lastError().toStdString();
                }
            }
        });
    auto closer = desk(2);
    RegisterClosing closing(*closer, d);
    int closings = 0;
    const int rounds = Rounds(40);
    for (int round = 0; round < rounds; ++round) {
        QThread::msleep(10);
        if (closing.CloseRegister(reg, M(0), counts) != 0)
            ++closings;
        else
            ADD_FAILURE() << "round " << round << ": " << closing.lastMessageKey().toStdString() << " "
                          << closing.lastError().toStdString();
        if (closing.OpenRegister(reg, M(0), counts) == 0) {
            ADD_FAILURE() << "round " << round << ": " << closing.lastMessageKey().toStdString() << " "
                          << closing.lastError().toStdString();
            break;
        }
    }
    done = true;
    for (std::thread& t : payers)
        t.join();
    closings += closing.CloseRegister(reg, M(0), counts) != 0;
    EXPECT_EQ(closings, rounds + 1);
    EXPECT_GT(booked.load(), 0);
    EXPECT_EQ(failed.load(), 0);

    EXPECT_EQ(number(*conn, QStringLiteral("SELECT count(*) FROM kv_ptetel WHERE pt_penztar = ?"), {reg}),
              booked.load());
    EXPECT_EQ(
        number(*conn,
               QStringLiteral("SELECT CAST(coalesce(sum(pz_bevetel - pz_elozonyitas), 0) AS SIGNED) FROM "
                              "kv_pzaras WHERE pz_nyitas = 0 AND pz_penztar = ?"),
               {reg}),
        100 * booked.load());
    EXPECT_EQ(number(*conn,
                     QStringLiteral(
                         "SELECT count(*) FROM kv_pzaras z WHERE pz_nyitas = 0 AND pz_penztar = ? AND "
                         "pz_bevetel - pz_elozonyitas <> (SELECT coalesce(sum(pt_cash), 0) FROM kv_ptetel "
                         "WHERE pt_nyitasid = z.pz_nyitasid)"),
                     {reg}),
              0);
    EXPECT_EQ(
        number(*conn,
               QStringLiteral("SELECT count(*) FROM kv_ptetel WHERE pt_penztar = ? AND pt_nyitasid NOT IN "
                              "(SELECT pz_nyitasid FROM kv_pzaras WHERE pz_nyitas = 0)"),
               {reg}),
        0);
}

// A node that takes no statements for a moment (as while it rejoins the cluster) costs the unit a
// retry; one that stays so makes the unit fail with the program's message, never the server's text.
TEST_F(ClusterTest, ANodeNotReadyCostsARetryOrTheProgramsOwnMessage) {
    DeskInfo d;
    d.login = QStringLiteral("anna");
    d.clubId = 1;
    const int reg = openRegister(d);
    auto db = desk(2);
    auto admin = desk(2);
    CashBook book(*db, d);
    struct Case {
        const char* name;
        int readyAfterMs; // -1: not ready again during the unit's attempts
        bool booked;
    };
    for (const Case& c : {Case{"ready again soon", 400, true}, Case{"not ready", -1, false}}) {
        SCOPED_TRACE(c.name);
        const qlonglong before =
            number(*conn, QStringLiteral("SELECT count(*) FROM kv_ptetel WHERE pt_penztar = ?"), {reg});
        exec(*admin, QStringLiteral("SET GLOBAL wsrep_reject_queries = ALL"));
        std::thread ready;
        if (c.readyAfterMs >= 0)
            ready = std::thread([&, ms = c.readyAfterMs] {
                auto own = desk(2);
                QThread::msleep(ms);
                exec(*own, QStringLiteral("SET GLOBAL wsrep_reject_queries = NONE"));
            });
        QString error;
        int item = 0;
        const bool ok = RunInTransaction(
            *db,
            [&](Transaction&) {
                item = book.AddManualCash(reg, 0, M(100), QStringLiteral("-"), 0);
                error = book.lastError();
                return item != 0;
            },
            error);
        if (ready.joinable())
            ready.join();
        else
            exec(*admin, QStringLiteral("SET GLOBAL wsrep_reject_queries = NONE"));
        EXPECT_EQ(ok, c.booked) << error.toStdString();
        if (!ok) {
            EXPECT_TRUE(error.contains(QLatin1String("db_notready"))) << error.toStdString();
            EXPECT_FALSE(error.contains(QLatin1String("WSREP"), Qt::CaseInsensitive)) << error.toStdString();
        }
        EXPECT_EQ(number(*conn, QStringLiteral("SELECT count(*) FROM kv_ptetel WHERE pt_penztar = ?"), {reg}),
                  before + (c.booked ? 1 : 0));
    }
}

// Desks on nodes 1 and 2 book pay-ins while node 2 is stopped and started again: every booking that
// reported success is there once, every one that failed is absent (or, its outcome unknown, at most
// there once), and the desk on node 2 books again once its node is back.
TEST_F(ClusterTest, ANodeRestartedUnderBookingDesksLosesNothing) {
    DeskInfo d;
    d.login = QStringLiteral("anna");
    d.clubId = 1;
    // Each desk books on its own register, as a workstation does.
    const int registers[] = {openRegister(d), openRegister(d)};
    std::atomic<bool> done{false};
    std::atomic<int> booked{0}, unknown{0}, bookedAfter{0};
    std::atomic<bool> restarted{false};
    std::vector<std::thread> desks;
    for (int node : {1, 2})
        desks.emplace_back([&, node] {
            auto db = desk(node);
            CashBook book(*db, d);
            while (!done.load()) {
                if (!db->isOpen() && !db->reconnect()) {
                    QThread::msleep(50); // the program's own timer tries again
                    continue;
                }
                QString error;
                const bool ok = RunInTransaction(
                    *db,
                    [&](Transaction&) {
                        return book.AddManualCash(registers[node - 1], 0, M(1), QStringLiteral("-"), 0) != 0;
                    },
                    error);
                if (ok) {
                    ++booked;
                    if (node == 2 && restarted.load())
                        ++bookedAfter;
                } else if (error.contains(QLatin1String("db_unitunk"))) {
                    ++unknown;
                }
            }
        });
    QThread::msleep(300);
    EXPECT_TRUE(cluster({QStringLiteral("stop-node"), QStringLiteral("2")}));
    QThread::msleep(300);
    EXPECT_TRUE(cluster({QStringLiteral("start-node"), QStringLiteral("2")}));
    restarted = true;
    for (int i = 0; i < 100 && bookedAfter.load() < 5; ++i)
        QThread::msleep(100);
    done = true;
    for (std::thread& t : desks)
        t.join();
    EXPECT_GE(bookedAfter.load(), 5);
    const qlonglong items =
        number(*conn, QStringLiteral("SELECT count(*) FROM kv_ptetel WHERE pt_penztar IN (?, ?)"),
               {registers[0], registers[1]});
    EXPECT_GE(items, booked.load());
    EXPECT_LE(items, booked.load() + unknown.load());
    // The node that came back holds the same.
    auto back = desk(2);
    EXPECT_EQ(number(*back, QStringLiteral("SELECT count(*) FROM kv_ptetel WHERE pt_penztar IN (?, ?)"),
                     {registers[0], registers[1]}),
              items);
}
