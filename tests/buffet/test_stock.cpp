// Stock movements, reads, the store register and the recalculation, with the invariant checked after
// each case.

#include "fixture.h"
#include "killhelper.h"
#include "stockcheck.h"

#include <QThread>
#include <atomic>
#include <latch>
#include <thread>

namespace {

TEST_F(BuffetTest, AMovementIsPartOfItsDocumentsUnitAndNeverRunsAlone) {
    const int group = addGroup(QStringLiteral("Italok"));
    const int p = addProduct(QStringLiteral("Kóla"), group);
    const int bar = addStore(QStringLiteral("Pult"));
    StockService svc(*conn);

    // Outside a transaction it refuses and writes nothing.
    EXPECT_FALSE(svc.ChangeStock(p, bar, Q("5"), desk));
    EXPECT_FALSE(svc.lastError().isEmpty());
    EXPECT_EQ(stockRows(bar, p), 0);

    // The first movement creates the row (a sale from an empty store goes below zero), later ones
    // add; the row carries the club of the desk that created it.
    ASSERT_TRUE(sell(*conn, desk, bar, p, Q("1.5")));
    EXPECT_EQ(stock(bar, p), Q("-1.5"));
    EXPECT_EQ(count(QStringLiteral("SELECT kv_klubid FROM kv_raktmenny WHERE rm_rakt = ? AND rm_cikk = ?"),
                    {bar, p}),
              2);
    ASSERT_TRUE(receive(*conn, desk, bar, p, Q("1.4")));
    ASSERT_TRUE(receive(*conn, desk, bar, p, Q("2.5")));
    EXPECT_EQ(stock(bar, p), Q("1.5")); // -1.5 + 1 + 2
    ExpectStockConsistent();
    bool found = false;
    EXPECT_EQ(svc.StockOf(bar, p, &found), Q("1.5"));
    EXPECT_TRUE(found);
    EXPECT_EQ(svc.StockOf(bar, p + 1, &found), Money());
    EXPECT_FALSE(found);

    // A caller that fails after its movement keeps neither the line nor the stock.
    QString err;
    EXPECT_FALSE(RunInTransaction(
        *conn,
        [&](Transaction&) {
            return conn->run(
                       Sql(QStringLiteral("INSERT INTO kv_bufe (b_cikk, b_raktar, b_menny) VALUES (?, ?, 3)"),
                           {p, bar})) &&
                   svc.ChangeStock(p, bar, Q("-3"), desk) && false;
        },
        err));
    EXPECT_EQ(stock(bar, p), Q("1.5"));
    ExpectStockConsistent();

    // A movement that fails fails its caller: the document line goes too.
    exec(QStringLiteral("CREATE TRIGGER kv_test_refuse_stock BEFORE UPDATE ON kv_raktmenny FOR EACH ROW"
                        " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'stock refused'"));
    EXPECT_FALSE(sell(*conn, desk, bar, p, Q("1")));
    exec(QStringLiteral("DROP TRIGGER kv_test_refuse_stock"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bufe")), 1);
    EXPECT_EQ(stock(bar, p), Q("1.5"));
    ExpectStockConsistent();

    // A quantity of 0 still creates a missing row.
    ASSERT_TRUE(transfer(*conn, desk, bar, addStore(QStringLiteral("Raktár")), p, Q("0"), true));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_raktmenny WHERE rm_cikk = ?"), {p}), 2);
    ExpectStockConsistent();
}

// Two desks move the same new product into the same store at the same moment: one row holds both.
TEST_F(BuffetTest, FirstMovementsFromTwoDesksAtOnceMakeOneRowWithBoth) {
    const int group = addGroup(QStringLiteral("Italok"));
    const int p = addProduct(QStringLiteral("Kóla"), group);
    const int bar = addStore(QStringLiteral("Pult"));
    std::latch ready(2);
    std::atomic<int> done{0};
    auto desk2 = desk;
    desk2.clubId = 3;
    auto mover = [&](const DeskInfo& d, const char* qty) {
        auto db = kvtest::OpenRoot();
        StockService svc(*db);
        QString err;
        const bool ok = RunInTransaction(
            *db,
            [&](Transaction&) {
                if (!db->run(Sql(
                        QStringLiteral("INSERT INTO kv_bufe (b_cikk, b_raktar, b_menny) VALUES (?, ?, ?)"),
                        {p, bar, Q(qty)})))
                    return false;
                ready.arrive_and_wait();
                return svc.ChangeStock(p, bar, -Q(qty), d);
            },
            err, 1);
        if (ok)
            ++done;
        else
            ADD_FAILURE() << err.toStdString();
    };
    std::thread a(mover, desk, "2");
    std::thread b(mover, desk2, "3.25");
    a.join();
    b.join();
    EXPECT_EQ(done, 2);
    EXPECT_EQ(stockRows(bar, p), 1);
    EXPECT_EQ(stock(bar, p), Q("-5.25"));
    ExpectStockConsistent();
}

TEST_F(BuffetTest, StoresNeedANameAndAreHeldByEveryMovementTable) {
    StockService svc(*conn);
    EXPECT_EQ(svc.SaveStore(0, QString(), 2).messageKey, QStringLiteral("err_raktna"));
    const StoreSaveResult r = svc.SaveStore(0, QStringLiteral("Hátsó raktár"), 2);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.messageKey, QStringLiteral("rakt_save"));
    const StoreSaveResult u = svc.SaveStore(r.id, QStringLiteral("Raktár"), 5);
    EXPECT_EQ(u.messageKey, QStringLiteral("rakt_upd"));
    EXPECT_EQ(
        value(QStringLiteral("SELECT concat(rakt_name, '|', kv_klubid) FROM kv_raktarak WHERE rakt_id = ?"),
              {r.id})
            .toString(),
        QStringLiteral("Raktár|2"));

    const int s = r.id;
    struct Case {
        const char* table;
        QString insert;
    } cases[] = {
        {"kv_raktmenny",
         QStringLiteral("INSERT INTO kv_raktmenny (rm_rakt, rm_cikk, rm_menny) VALUES (%1, 1, 0)")},
        {"kv_stand", QStringLiteral("INSERT INTO kv_stand (kv_rakt) VALUES (%1)")},
        {"kv_tm_tetel", QStringLiteral("INSERT INTO kv_tm_tetel (tmt_rakt, tmt_raktto) VALUES (%1, 99)")},
        {"kv_tm_tetel", QStringLiteral("INSERT INTO kv_tm_tetel (tmt_rakt, tmt_raktto) VALUES (99, %1)")},
        {"kv_bevetelezes", QStringLiteral("INSERT INTO kv_bevetelezes (be_raktar) VALUES (%1)")},
    };
    for (const Case& c : cases) {
        exec(c.insert.arg(s));
        const DeleteResult d = svc.DeleteStore(s);
        EXPECT_EQ(d.outcome, DeleteOutcome::Referenced) << c.insert.toStdString();
        EXPECT_EQ(d.refTable, QString::fromLatin1(c.table));
        exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(c.table)));
    }
    const DeleteResult d = svc.DeleteStore(s);
    EXPECT_EQ(d.outcome, DeleteOutcome::Deleted);
    EXPECT_EQ(d.messageKey, QStringLiteral("rakt_del"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_raktarak")), 0);
}

// The recalculation sets a store's rows to what the documents give, as their movements moved them.
TEST_F(BuffetTest, RecalculationGivesWhatTheDocumentsMovedAndTouchesNothingElse) {
    const int group = addGroup(QStringLiteral("Italok"));
    const int bar = addStore(QStringLiteral("Pult"));
    const int back = addStore(QStringLiteral("Raktár"));
    struct Case {
        const char* name;
        const char* expected; // in the bar after the recalculation; "-" without a row
    };
    const Case cases[] = {
        {"receipts 1.4 and 2.5 and a reversal of 2.5", "1"},
        {"sale and its reversal, then a sale", "-0.75"},
        {"closed transfer in and out", "2.5"},
        {"open transfer", "4"},
        {"movements in the back room only", "-"},
        {"no movements at all", "0"},
    };
    QList<int> products;
    for (const Case& c : cases)
        products << addProduct(QString::fromLatin1(c.name), group);
    auto d = desk;
    ASSERT_TRUE(receive(*conn, d, bar, products[0], Q("1.4")));
    ASSERT_TRUE(receive(*conn, d, bar, products[0], Q("2.5")));
    ASSERT_TRUE(receive(*conn, d, bar, products[0], Q("-2.5"))); // a reversal moves -2
    ASSERT_TRUE(sell(*conn, d, bar, products[1], Q("1.25")));
    ASSERT_TRUE(sell(*conn, d, bar, products[1], Q("-1.25")));
    ASSERT_TRUE(sell(*conn, d, bar, products[1], Q("0.75")));
    ASSERT_TRUE(receive(*conn, d, back, products[2], Q("10")));
    ASSERT_TRUE(transfer(*conn, d, back, bar, products[2], Q("4"), true));
    ASSERT_TRUE(transfer(*conn, d, bar, back, products[2], Q("1.5"), true));
    ASSERT_TRUE(receive(*conn, d, bar, products[3], Q("4")));
    ASSERT_TRUE(transfer(*conn, d, bar, back, products[3], Q("3"), false));
    ASSERT_TRUE(receive(*conn, d, back, products[4], Q("6")));
    exec(Sql(QStringLiteral("INSERT INTO kv_raktmenny (rm_rakt, rm_cikk, rm_menny) VALUES (?, ?, 0)"),
             {bar, products[5]}));
    ExpectStockConsistent();

    // The stock drifts (as an old program left it); the back room's drift must stay.
    exec(Sql(QStringLiteral("UPDATE kv_raktmenny SET rm_menny = rm_menny + 7")));
    StockService svc(*conn);
    EXPECT_EQ(svc.RecalculateStock(0).messageKey, QStringLiteral("ra_kot"));
    const RecalculationResult r = svc.RecalculateStock(bar);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.messageKey, QStringLiteral("rb_kesz"));
    EXPECT_EQ(r.rows, 5);
    for (int i = 0; i < products.size(); ++i) {
        if (QByteArray(cases[i].expected) == "-")
            EXPECT_EQ(stockRows(bar, products[i]), 0) << cases[i].name;
        else
            EXPECT_EQ(stock(bar, products[i]), Q(cases[i].expected)) << cases[i].name;
    }
    EXPECT_EQ(stock(back, products[4]), Q("13"));
    EXPECT_EQ(stock(back, products[2]), Q("14.5")); // 10 - 4 + 1.5 + 7
    EXPECT_FALSE(StockConsistent());

    // One product of the back room only; then the whole back room agrees again.
    ASSERT_TRUE(svc.RecalculateStock(back, products[4]).ok);
    EXPECT_EQ(stock(back, products[4]), Q("6"));
    EXPECT_EQ(stock(back, products[2]), Q("14.5"));
    ASSERT_TRUE(svc.RecalculateStock(back).ok);
    ExpectStockConsistent();
}

// A sale booked by another desk while the recalculation runs waits for it and is kept.
TEST_F(BuffetTest, AMovementDuringTheRecalculationIsKept) {
    const int group = addGroup(QStringLiteral("Italok"));
    const int bar = addStore(QStringLiteral("Pult"));
    const int p = addProduct(QStringLiteral("Kóla"), group);
    const int fresh = addProduct(QStringLiteral("Tea"), group);
    ASSERT_TRUE(receive(*conn, desk, bar, p, Q("10")));
    exec(Sql(QStringLiteral("UPDATE kv_raktmenny SET rm_menny = 3")));

    StockService svc(*conn);
    std::atomic<bool> otherDone{false};
    std::atomic<bool> otherOk{false};
    std::thread other;
    svc.afterSumsRead = [&] {
        other = std::thread([&] {
            auto db = kvtest::OpenRoot();
            // The first movement of a product new in the store, then a sale of a held one.
            otherOk = receive(*db, desk, bar, fresh, Q("5")) && sell(*db, desk, bar, p, Q("2"));
            otherDone = true;
        });
        QThread::msleep(300);
        EXPECT_FALSE(otherDone) << "the other desk's movement did not wait for the recalculation";
    };
    const RecalculationResult r = svc.RecalculateStock(bar);
    other.join();
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(otherOk);
    EXPECT_EQ(stock(bar, p), Q("8"));
    EXPECT_EQ(stock(bar, fresh), Q("5"));
    ExpectStockConsistent();
}

// The recalculation's connection cut at every point: the rows are all set or none is, as reported.
TEST_F(BuffetTest, ARecalculationCutAtAnyPointSetsEveryRowOrNone) {
    const int group = addGroup(QStringLiteral("Italok"));
    const int bar = addStore(QStringLiteral("Pult"));
    const int first = addProduct(QStringLiteral("Kóla"), group);
    const int second = addProduct(QStringLiteral("Tea"), group);
    ASSERT_TRUE(receive(*conn, desk, bar, first, Q("10")));
    ASSERT_TRUE(receive(*conn, desk, bar, second, Q("20")));
    StockService svc(*conn);
    const QList<kvtest::KillRun> runs = kvtest::ForEachKillPoint(
        *conn, [&] { exec(Sql(QStringLiteral("UPDATE kv_raktmenny SET rm_menny = 99"))); },
        [&](QString& error) {
            const RecalculationResult r = svc.RecalculateStock(bar);
            error = r.error;
            return r.ok;
        },
        [&](const kvtest::KillRun& run) {
            const std::string where = run.describe().toStdString();
            EXPECT_TRUE(run.ok) << where;
            EXPECT_EQ(stock(bar, first), run.ok ? Q("10") : Q("99")) << where;
            EXPECT_EQ(stock(bar, second), run.ok ? Q("20") : Q("99")) << where;
        });
    // START TRANSACTION, the lock, four sums, two updates, the token, COMMIT and its lost answer.
    EXPECT_GE(runs.size(), 12);
    ExpectStockConsistent();
}

} // namespace
