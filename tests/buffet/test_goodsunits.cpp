// The goods documents' units of work: each cut at every point where the desk's connection can be lost
// (all or nothing, reported as it happened; after a COMMIT whose answer was lost while the server stays
// out of reach, reported as not known), and two desks working on the same receipt, stocktaking or
// transfer at once.

#include "corecontext.h"
#include "goodsfixture.h"
#include "killhelper.h"
#include "otherdesk.h"

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <functional>
#include <thread>

namespace {

struct UnitCase {
    const char* name;
    std::function<void()> prepare; // on the fixture's own connection, after the reset
    std::function<GoodsResult()> operation;
};

TEST_F(GoodsTest, EveryGoodsUnitCutAtAnyPointWritesAllOrNothingAsReported) {
    auto other = kvtest::OpenRoot();
    ReceiptService prepReceipts(*other);
    StocktakingService prepStocktaking(*other);
    TransferService prepTransfers(*other);
    // The desk logs in with an account of its own, so that the server can be out of its reach.
    auto deskDb = kvtest::OpenLockableDesk();
    ASSERT_TRUE(deskDb);
    ReceiptService receipts(*deskDb);
    StocktakingService stocktaking(*deskDb);
    TransferService transfers(*deskDb);
    const QString unknown = Core().text(QStringLiteral("db_unitunk"));
    int document = 0; // what the prepared fixture holds for the operation

    auto reset = [&] {
        for (const char* t :
             {"kv_bevetelezes", "kv_bevet_head", "kv_bevet_temp", "kv_ptetel", "kv_standelteres", "kv_stand",
              "kv_logintart", "kv_tm_tetel", "kv_tm_head", "kv_raktmenny", "kv_login_log"})
            exec(Sql(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t))));
        ASSERT_TRUE(receive(*other, desk, buffet, cola, Q("10")));
        ASSERT_TRUE(receive(*other, desk, back, water, Q("6")));
        exec(Sql(QStringLiteral(
            "INSERT INTO kv_login_log (loginlog_login, loginlog_date) VALUES ('anna', NOW())")));
    };
    auto pending = [&] {
        ASSERT_TRUE(prepReceipts.AddPendingLine(desk, buffet, cola, Q("2.5"), Q("100")).ok);
        ASSERT_TRUE(prepReceipts.AddPendingLine(desk, back, water, Q("-1"), Q("50")).ok);
        ASSERT_TRUE(prepReceipts.AddPendingLine(desk, back, bar, Q("4"), Q("20")).ok);
    };
    const UnitCase cases[] = {
        {"a receipt committed in cash", pending, [&] { return receipts.Commit(desk, 1, 1, PaidInCash); }},
        {"the storno of a receipt paid by transfer",
         [&] {
             pending();
             document = prepReceipts.Commit(desk, 1, 1, PaidByTransfer).id;
             ASSERT_NE(document, 0);
         },
         [&] { return receipts.Storno(desk, document, 1); }},
        {"a stocktaking saved", [] {},
         [&] {
             return stocktaking.Save(desk, buffet, {{cola, Q("8")}, {water, Q("1")}});
         }},
        {"a stocktaking closed",
         [&] {
             document = prepStocktaking.Save(desk, buffet, {{cola, Q("8")}, {water, Q("1")}}).id;
             ASSERT_NE(document, 0);
         },
         [&] { return stocktaking.Close(desk, document); }},
        {"a stocktaking voided",
         [&] {
             document = prepStocktaking.Save(desk, buffet, {{cola, Q("8")}}).id;
             ASSERT_NE(document, 0);
         },
         [&] { return stocktaking.Void(desk, document); }},
        {"a transfer closed",
         [&] {
             document = prepTransfers.AddLine(desk, {0, cola, buffet, back, Q("2.5")}, true).id;
             ASSERT_NE(document, 0);
             ASSERT_TRUE(prepTransfers.AddLine(desk, {document, water, back, buffet, Q("1")}, true).ok);
         },
         [&] { return transfers.Close(desk, document); }},
        {"a transfer line added",
         [&] {
             document = prepTransfers.AddLine(desk, {0, cola, buffet, back, Q("1")}, true).id;
         },
         [&] {
             return transfers.AddLine(desk, {document, water, back, buffet, Q("2")}, false);
         }},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString before, after;
        int unreachable = 0;
        const QList<kvtest::KillRun> runs = kvtest::ForEachKillPoint(
            *deskDb,
            [&] {
                reset();
                c.prepare();
                before = goodsState();
            },
            [&](QString& error) {
                const GoodsResult r = c.operation();
                // A success names its information; a failure either a refusal or a text, never both.
                EXPECT_TRUE(r.ok || r.messageKey.isEmpty() || r.error.isEmpty()) << c.name;
                error = r.ok ? QString() : r.error + r.messageKey;
                return r.ok;
            },
            [&](const kvtest::KillRun& run) {
                const std::string where = run.describe().toStdString();
                const QString now = goodsState();
                if (run.point.ordinal == 0) {
                    after = now;
                    EXPECT_NE(after, before);
                }
                if (run.point.unreachable) {
                    // The unit committed, but the desk could not learn it: it says so, and the
                    // database holds the document once.
                    ++unreachable;
                    EXPECT_FALSE(run.ok) << where;
                    EXPECT_TRUE(run.error.startsWith(unknown)) << where;
                    EXPECT_EQ(now, after) << where;
                } else {
                    // The server is there: every cut is recovered by running the unit again.
                    EXPECT_TRUE(run.ok) << where << " " << run.error.toStdString();
                    EXPECT_EQ(now, run.ok ? after : before) << where;
                }
                ExpectStockConsistent();
            },
            kvtest::KillOptions{true});
        EXPECT_GE(runs.size(), 6);
        EXPECT_EQ(unreachable, 1);
    }
}

// One login on two desks: the second adds lines while the first commits again and again. Every line
// is committed exactly once or still pending; none is lost or booked twice.
TEST_F(GoodsTest, LinesAddedByTheSameLoginDuringACommitAreNeitherLostNorBookedTwice) {
    QList<int> products;
    for (int i = 0; i < 30; ++i)
        products << addProduct(QStringLiteral("Termék %1").arg(i), group);
    std::atomic<bool> adding{true};
    std::atomic<int> failed{0};
    kvtest::OtherDesk second([&](DbConnection& db) {
        ReceiptService svc(db);
        for (int i = 0; i < products.size(); ++i)
            if (!svc.AddPendingLine(desk, buffet, products[i], Money::fromInt(i + 1), Q("10")).ok)
                ++failed;
        adding = false;
    });
    ReceiptService svc(*conn);
    int commits = 0;
    // Every line is committed in a few rounds; a commit that leaves its lines pending must fail the
    // test, not keep it committing for ever.
    QDeadlineTimer deadline(30000);
    while ((adding.load() || count(QStringLiteral("SELECT count(*) FROM kv_bevet_temp")) > 0) &&
           !deadline.hasExpired()) {
        const GoodsResult r = svc.Commit(desk, 1, 1, PaidInCash);
        if (r.ok)
            ++commits;
        else
            EXPECT_EQ(r.messageKey, QStringLiteral("bevet_se")) << r.error.toStdString();
    }
    EXPECT_FALSE(deadline.hasExpired()) << "the pending lines were not all committed within 30 s";
    ASSERT_TRUE(second.finish());
    EXPECT_EQ(failed.load(), 0);
    EXPECT_GT(commits, 0);
    for (int i = 0; i < products.size(); ++i) {
        EXPECT_EQ(
            count(QStringLiteral("SELECT count(*) FROM kv_bevetelezes WHERE be_cikk = ?"), {products[i]}), 1);
        EXPECT_EQ(stock(buffet, products[i]), Money::fromInt(i + 1));
    }
    // Each head and its cash item hold exactly its own lines.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bevet_head h JOIN kv_ptetel ON pt_id = beh_ptetel"
                                   " WHERE beh_summa <> (SELECT sum(be_bekersum) FROM kv_bevetelezes"
                                   " WHERE be_hid = h.beh_id) OR pt_cash <> -beh_summa")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bevet_head")), commits);
    ExpectStockConsistent();
}

// Two desks close the same stocktaking, or the same transfer, at the same moment: it closes once.
TEST_F(GoodsTest, AStocktakingOrATransferClosedOnTwoDesksAtOnceClosesOnce) {
    stockUp(buffet, cola, "10");
    StocktakingService prep(*conn);
    const int stocktakingId = prep.Save(desk, buffet, {{cola, Q("7")}}).id;
    TransferService transfers(*conn);
    const int transferId = transfers.AddLine(desk, {0, cola, buffet, back, Q("2")}, true).id;
    ASSERT_NE(stocktakingId, 0);
    ASSERT_NE(transferId, 0);

    for (int round = 0; round < 2; ++round) {
        std::atomic<int> ready{0};
        GoodsResult results[2];
        auto closer = [&](int i) {
            auto db = kvtest::OpenRoot();
            ++ready;
            while (ready.load() < 2) {
            }
            results[i] = round == 0 ? StocktakingService(*db).Close(desk, stocktakingId)
                                    : TransferService(*db).Close(desk, transferId);
        };
        std::thread a(closer, 0), b(closer, 1);
        a.join();
        b.join();
        const QString done = QString::fromLatin1(round == 0 ? "kv_zar" : "tmclosed");
        const QString refused = QString::fromLatin1(round == 0 ? "ste_azar" : "");
        EXPECT_TRUE((results[0].messageKey == done && results[1].messageKey == refused) ||
                    (results[1].messageKey == done && results[0].messageKey == refused))
            << results[0].messageKey.toStdString() << " / " << results[1].messageKey.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bevet_head WHERE beh_typ = 3")), 1);
    EXPECT_EQ(stock(buffet, cola), Q("5")); // counted 7, then 2 moved out once
    EXPECT_EQ(stock(back, cola), Q("2"));
    ExpectStockConsistent();
}

// A line added while another desk closes the transfer waits for the close and is refused, so no line
// of a closed transfer is left unmoved.
TEST_F(GoodsTest, ALineAddedDuringATransfersCloseIsRefusedNotLeftUnmoved) {
    stockUp(buffet, cola, "10");
    stockUp(back, cola, "0");
    TransferService svc(*conn);
    const int t = svc.AddLine(desk, {0, cola, buffet, back, Q("3")}, true).id;
    ASSERT_NE(t, 0);
    // A third connection holds the stock row the close must move, so the close stops with the head
    // locked.
    auto blocker = kvtest::OpenRoot();
    exec(*blocker, Sql(QStringLiteral("START TRANSACTION")));
    exec(*blocker,
         Sql(QStringLiteral("SELECT rm_menny FROM kv_raktmenny WHERE rm_rakt = ? AND rm_cikk = ? FOR UPDATE"),
             {back, cola}));
    // Waits (up to 6 s) until that many transactions wait for a lock. The server refreshes that table
    // only when it was not read for 0.1 s, so it is read more slowly than that.
    auto waiting = [](int n) {
        for (int i = 0; i < 40; ++i) {
            QThread::msleep(150);
            if (count(QStringLiteral("SELECT count(*) FROM information_schema.INNODB_LOCK_WAITS")) >= n)
                return true;
        }
        return false;
    };
    GoodsResult closed, added;
    std::thread closer([&] {
        auto db = kvtest::OpenRoot();
        closed = TransferService(*db).Close(desk, t);
    });
    ASSERT_TRUE(waiting(1));
    std::thread adder([&] {
        auto db = kvtest::OpenRoot();
        added = TransferService(*db).AddLine(desk, {t, cola, buffet, back, Q("1")}, true);
    });
    ASSERT_TRUE(waiting(2));
    exec(*blocker, Sql(QStringLiteral("COMMIT")));
    closer.join();
    adder.join();
    EXPECT_EQ(closed.messageKey, QStringLiteral("tmclosed"));
    EXPECT_EQ(added.messageKey, QStringLiteral("etm_cls"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_tm_tetel WHERE tmt_headid = ?"), {t}), 1);
    EXPECT_EQ(stock(back, cola), Q("3"));
    ExpectStockConsistent();
}

// On a database marked read-only nothing of a goods document would be kept: every write says so and
// writes nothing.
TEST_F(GoodsTest, OnAReadOnlyDatabaseEveryGoodsWriteIsRefused) {
    stockUp(buffet, cola, "5");
    ReceiptService receipts(*conn);
    StocktakingService stocktaking(*conn);
    TransferService transfers(*conn);
    ASSERT_TRUE(receipts.AddPendingLine(desk, buffet, cola, Q("1"), Q("1")).ok);
    const int open = stocktaking.Save(desk, buffet, {{cola, Q("4")}}).id;
    const int transfer = transfers.AddLine(desk, {0, cola, buffet, back, Q("1")}, true).id;
    const int receipt = value(QStringLiteral("SELECT min(beh_id) FROM kv_bevet_head")).toInt();
    const QString before = goodsState();
    conn->setReadOnly(true);
    const std::pair<const char*, std::function<GoodsResult()>> writes[] = {
        {"AddPendingLine", [&] { return receipts.AddPendingLine(desk, buffet, water, Q("1"), Q("1")); }},
        {"Commit", [&] { return receipts.Commit(desk, 1, 2, NotPaid); }},
        {"Storno", [&] { return receipts.Storno(desk, receipt, 1); }},
        {"Save",
         [&] {
             return stocktaking.Save(desk, buffet, {{cola, Q("1")}});
         }},
        {"Close", [&] { return stocktaking.Close(desk, open); }},
        {"Void", [&] { return stocktaking.Void(desk, open); }},
        {"AddLine",
         [&] {
             return transfers.AddLine(desk, {transfer, cola, buffet, back, Q("1")}, true);
         }},
        {"transfer Close", [&] { return transfers.Close(desk, transfer); }},
    };
    for (const auto& [name, write] : writes) {
        const GoodsResult r = write();
        EXPECT_FALSE(r.ok) << name;
        EXPECT_EQ(r.messageKey, QStringLiteral("db_rosave")) << name;
    }
    conn->setReadOnly(false);
    EXPECT_EQ(goodsState(), before);
}

} // namespace
