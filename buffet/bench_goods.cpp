// Times the goods documents on a database of many products and document lines.
//
//   bench_goods <server socket> [--keep]
//
// Creates the database kv_bench_goods on that server from the schema and seed of the source tree and
// fills it with 2,000 products in 5 stores, 100,000 goods receipts of two years with 1,000,000 lines,
// and the stock rows they give (skipped with --keep when the database already holds them). Then it
// times the commit of a receipt of 200 lines (in cash, so with its cash item), the save and the close
// of a stocktaking of the 2,000 products of one store, the close of a transfer of 200 lines, and the
// receipt list of one day; and checks that the stock still equals what the documents give.

#include "benchsupport.h"
#include "dataset.h"
#include "dbconnection.h"
#include "deskinfo.h"
#include "receiptservice.h"
#include "stockservice.h"
#include "stocktakingservice.h"
#include "transferservice.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

namespace {
const char* const DbName = "kv_bench_goods";
constexpr int Products = 2000;
constexpr int Stores = 5;
constexpr int Heads = 100000;
constexpr int LinesPerHead = 10;
constexpr int Days = 730;

using kvbench::run;

// The rows come from the server's sequence tables, so a million lines take seconds. Quantities are
// whole, so the stock rows are the plain sums of the lines, as the receipts' movements left them.
bool generate(DbConnection& c) {
    return run(c, QStringLiteral(
                      "insert into kv_cikkcsop (ccs_id, ccs_name, ccs_button, ccs_bufe)"
                      " select seq, concat('Csoport ', seq), concat('Cs', seq), 1 from seq_1_to_20")) &&
           run(c, QStringLiteral("insert into kv_raktarak (rakt_id, rakt_name, kv_klubid)"
                                 " select seq, concat('Raktár ', seq), 1 from seq_1_to_%1")
                      .arg(Stores)) &&
           run(c, QStringLiteral(
                      "insert into kv_cikk (c_id, c_name, c_csid, c_kategoria, c_afa, c_button,"
                      " c_vonalkod, c_stand, c_utolsobeker) select seq, concat('Termék ', lpad(seq, 5, '0')),"
                      " 1 + seq % 20, 2, 1, concat('T', seq), concat('000000', seq), 1, 100 + seq % 300"
                      " from seq_1_to_%1")
                      .arg(Products)) &&
           run(c, QStringLiteral("insert into kv_cikkarak (car_cikk, car_arkat, car_brutto)"
                                 " select seq, 1, 200 + seq % 500 from seq_1_to_%1")
                      .arg(Products)) &&
           run(c, QStringLiteral(
                      "insert into kv_arkategoriak (ak_id, ak_nev, ak_default) values (1, 'Normál', 1)")) &&
           run(c, QStringLiteral(
                      "insert into kv_bevet_head (beh_id, beh_date, beh_summa, beh_login, beh_typ, beh_kp,"
                      " kv_klubid) select seq, now() - interval (seq % %2) day - interval (seq % 600) minute,"
                      " 0, 'bench', 2, 3, 1 from seq_1_to_%1")
                      .arg(Heads)
                      .arg(Days)) &&
           run(c,
               QStringLiteral(
                   "insert into kv_bevetelezes (be_hid, be_date, be_raktar, be_cikk, be_menny,"
                   " be_bekerar, be_bekersum, kv_klubid)"
                   " select 1 + seq div %1, now(), 1 + seq % %2, 1 + ((seq div %2) * 7919) % %3, 1 + seq % 7,"
                   " 100, 100 * (1 + seq % 7), 1 from seq_0_to_%4")
                   .arg(LinesPerHead)
                   .arg(Stores)
                   .arg(Products)
                   .arg(Heads * LinesPerHead - 1)) &&
           run(c, QStringLiteral("insert into kv_raktmenny (rm_rakt, rm_cikk, rm_menny, kv_klubid)"
                                 " select be_raktar, be_cikk, sum(be_menny), 1 from kv_bevetelezes"
                                 " group by be_raktar, be_cikk")) &&
           run(c, QStringLiteral(
                      "insert into kv_penztarak (pz_id, pz_name, kv_klubid) values (1, 'Recepció', 1)")) &&
           run(c, QStringLiteral("insert into kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid) values "
                                 "(now(), 1, 1, 1)")) &&
           run(c, QStringLiteral("insert into kv_users (u_id, u_vezeteknev, u_kategoria) select seq, "
                                 "concat('Pult ', seq), 1"
                                 " from seq_1_to_5")) &&
           run(c, QStringLiteral("insert into kv_quicklogin (ql_name, ql_uid) select concat('pult', seq), "
                                 "seq from seq_1_to_5")) &&
           run(c, QStringLiteral("insert into kv_login_log (loginlog_login, loginlog_date) select "
                                 "concat('pult', 1 + seq % 5),"
                                 " now() - interval (seq % 30) day from seq_1_to_20000")) &&
           run(c, QStringLiteral(
                      "analyze table kv_bevet_head, kv_bevetelezes, kv_raktmenny, kv_cikk, kv_login_log"));
}

// Whether the stock of every store and product still equals the sum of its receipt lines (every
// line of the benchmark's documents is whole; transfers are added by their closed lines).
bool stockAgrees(DbConnection& c) {
    DataSet q(&c);
    if (!q.open(Sql(QStringLiteral(
            "select count(*) as n from kv_raktmenny r left join (select be_raktar s, be_cikk p, "
            "sum(round(be_menny, 0)) m"
            " from kv_bevetelezes group by be_raktar, be_cikk) b on b.s = rm_rakt and b.p = rm_cikk"
            " left join (select tmt_rakt s, tmt_cikkid p, sum(tmt_menny) m from kv_tm_tetel join kv_tm_head"
            " on tmh_id = tmt_headid where tmh_closed = 1 group by tmt_rakt, tmt_cikkid) o on o.s = rm_rakt "
            "and o.p = rm_cikk"
            " left join (select tmt_raktto s, tmt_cikkid p, sum(tmt_menny) m from kv_tm_tetel join kv_tm_head"
            " on tmh_id = tmt_headid where tmh_closed = 1 group by tmt_raktto, tmt_cikkid) i on i.s = "
            "rm_rakt and i.p = rm_cikk"
            " where rm_menny <> ifnull(b.m, 0) - ifnull(o.m, 0) + ifnull(i.m, 0)"))))
        return false;
    return q.toInt(QStringLiteral("n")) == 0;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString socket = kvbench::socketArgument(args, "bench_goods <server socket> [--keep]");
    if (socket.isEmpty())
        return 2;
    DbConnection c;
    if (!kvbench::openGenerated(c, socket, QString::fromLatin1(DbName), args.contains(QStringLiteral("--keep")),
                                QStringLiteral("select count(*) as n from kv_bevetelezes"), Heads * LinesPerHead, generate))
        return 1;
    std::printf("%d products, %d stores, %d receipts, %d receipt lines\n", Products, Stores, Heads,
                Heads * LinesPerHead);

    DeskInfo desk;
    desk.login = QStringLiteral("pult1");
    desk.clubId = 1;
    desk.registerId = 1;
    bool ok = true;
    auto check = [&](const GoodsResult& r, const char* what) {
        if (!r.ok) {
            std::fprintf(stderr, "%s failed: %s %s\n", what, qPrintable(r.messageKey), qPrintable(r.error));
            ok = false;
        }
    };

    // A receipt of 200 lines in cash: the lines added (not timed), then the commit.
    ReceiptService receipts(c);
    QRandomGenerator rng(7);
    std::vector<double> commits;
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 200; ++i)
            check(receipts.AddPendingLine(desk, 1 + (i + round) % Stores,
                                          1 + (round * 200 + i * 9) % Products, Money::fromInt(1 + i % 12),
                                          Money::fromInt(50 + i)),
                  "a pending line");
        QElapsedTimer t;
        t.start();
        const GoodsResult r = receipts.Commit(desk, 1, ReceiptPurchase, PaidInCash);
        commits.push_back(t.nsecsElapsed() / 1e6);
        check(r, "the commit");
        if (r.rows != 200 && r.ok) {
            std::fprintf(stderr, "the commit moved %d lines\n", r.rows);
            ok = false;
        }
    }
    kvbench::report("commit of a receipt of 200 lines (cash)", kvbench::figuresOf(commits));

    // Stocktakings of store 1: every product counted, one in three short by one.
    StocktakingService stocktaking(c);
    std::vector<double> saves, closes;
    int shares = 0;
    for (int round = 0; round < 3; ++round) {
        QList<StocktakingRow> rows;
        check(stocktaking.RowsToCount(1, true, &rows), "the rows to count");
        QList<CountedLine> counted;
        for (const StocktakingRow& row : rows)
            counted.append(
                {row.productId, row.productId % 3 == 0 ? row.stock - Money::fromInt(1) : row.stock});
        QElapsedTimer t;
        t.start();
        const GoodsResult saved = stocktaking.Save(desk, 1, counted);
        saves.push_back(t.nsecsElapsed() / 1e6);
        check(saved, "the save");
        t.restart();
        const GoodsResult closed = stocktaking.Close(desk, saved.id);
        closes.push_back(t.nsecsElapsed() / 1e6);
        check(closed, "the close");
        shares = closed.rows;
        if (round == 0)
            std::printf("stocktaking of %d lines\n", int(counted.size()));
    }
    kvbench::report("save of a stocktaking of one store", kvbench::figuresOf(saves));
    kvbench::report("close of a stocktaking of one store", kvbench::figuresOf(closes),
                    QStringLiteral("%1 login shares").arg(shares));

    // A transfer of 200 lines from store 2 to store 3.
    TransferService transfers(c);
    std::vector<double> transferCloses;
    for (int round = 0; round < 3; ++round) {
        int transfer = 0;
        for (int i = 0; i < 200; ++i) {
            const GoodsResult r = transfers.AddLine(
                desk, {transfer, 1 + (round * 200 + i * 7) % Products, 2, 3, Money::fromInt(1)}, true);
            check(r, "a transfer line");
            transfer = r.id;
        }
        QElapsedTimer t;
        t.start();
        check(transfers.Close(desk, transfer), "the transfer's close");
        transferCloses.push_back(t.nsecsElapsed() / 1e6);
    }
    kvbench::report("close of a transfer of 200 lines", kvbench::figuresOf(transferCloses));

    // The receipt list of one day, as the screen opens it.
    int rows = 0;
    const kvbench::Figures list = kvbench::measure(50, [&](int) {
        const QDate day = QDate::currentDate().addDays(-int(rng.bounded(Days)));
        DataSet q(&c);
        if (q.open(ReceiptService::ReceiptListSql(QStringLiteral("HU"), true, day, day)))
            rows = q.recordCount();
    });
    kvbench::report("receipt list of one day", list, QStringLiteral("%1 rows").arg(rows));

    const bool agrees = stockAgrees(c);
    std::printf("stock %s\n", agrees ? "equals the documents" : "DIFFERS FROM THE DOCUMENTS");
    return ok && agrees ? 0 : 1;
}
