// Times the stock reads and the recalculation on a database of many products and movements.
//
//   bench_stock <server socket> [--keep]
//
// Creates the database kv_bench_stock on that server from the schema and seed of the source tree and
// fills it with 2,000 products in 5 stores and 1,000,000 document lines (half buffet sale lines, half
// goods receipt lines with quantities that a whole-number reading rounds), the stock rows set from
// them (skipped with --keep when the database already holds them). Then it times the stock list of one
// store (what the stores screen and the buffet show), one product's stock in one store (the cart's
// check), a stock movement, and the recalculation of one store, and checks that the recalculation kept
// the stock it found.

#include "benchsupport.h"
#include "dataset.h"
#include "dbconnection.h"
#include "deskinfo.h"
#include "stockservice.h"
#include "transaction.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

namespace {
const char* const DbName = "kv_bench_stock";
constexpr int Products = 2000;
constexpr int Stores = 5;
constexpr int SaleLines = 500000;
constexpr int ReceiptLines = 500000;

using kvbench::run;

// The rows come from the server's sequence tables, so a million lines take seconds. The stock rows
// are then what the documents give, as the program's movements would have left them.
bool generate(DbConnection& c) {
    return kvbench::run(
               c, QStringLiteral(
                      "insert into kv_cikkcsop (ccs_id, ccs_name, ccs_button, ccs_bufe)"
                      " select seq, concat('Csoport ', seq), concat('Cs', seq), 1 from seq_1_to_20")) &&
           kvbench::run(c, QStringLiteral("insert into kv_raktarak (rakt_id, rakt_name, kv_klubid)"
                                                   " select seq, concat('Raktár ', seq), 1 from seq_1_to_%1")
                                        .arg(Stores)) &&
           kvbench::run(
               c, QStringLiteral(
                      "insert into kv_cikk (c_id, c_name, c_csid, c_kategoria, c_afa, c_button, c_vonalkod)"
                      " select seq, concat('Termék ', lpad(seq, 5, '0')), 1 + seq % 20, 2, 1,"
                      " concat('T', seq), concat('000000', seq) from seq_1_to_%1")
                      .arg(Products)) &&
           kvbench::run(
               c, QStringLiteral("insert into kv_bufe (b_cikk, b_raktar, b_menny)"
                                 " select 1 + (seq * 7919) % %1, 1 + seq % %2, 1 + (seq % 4) * 0.25"
                                 " from seq_1_to_%3")
                      .arg(Products)
                      .arg(Stores)
                      .arg(SaleLines)) &&
           kvbench::run(
               c, QStringLiteral("insert into kv_bevetelezes (be_hid, be_raktar, be_cikk, be_menny)"
                                 " select 1, 1 + seq % %2, 1 + (seq * 104729) % %1, 2 + (seq % 5) * 0.5"
                                 " from seq_1_to_%3")
                      .arg(Products)
                      .arg(Stores)
                      .arg(ReceiptLines)) &&
           kvbench::run(
               c, QStringLiteral("insert into kv_raktmenny (rm_rakt, rm_cikk, rm_menny, kv_klubid)"
                                 " select r.seq, p.seq, 0, 1 from seq_1_to_%1 r join seq_1_to_%2 p")
                      .arg(Stores)
                      .arg(Products)) &&
           kvbench::run(
               c, QStringLiteral("analyze table kv_bufe, kv_bevetelezes, kv_raktmenny, kv_cikk"));
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_stock <server socket> [--keep]\n");
        return 2;
    }
    const QString socket = args.at(1);
    const QString db = QString::fromLatin1(DbName);
    DbParams params;
    params.socket = socket;
    params.user = QStringLiteral("root");
    params.database = db;
    DbConnection c;
    QString err;
    bool fresh = true;
    if (args.contains(QStringLiteral("--keep")) && c.open(params, &err)) {
        DataSet q(&c);
        fresh =
            !(q.open(Sql(QStringLiteral(
                  "select (select count(*) from kv_bufe) + (select count(*) from kv_bevetelezes) as n"))) &&
              q.toInt(QStringLiteral("n")) == SaleLines + ReceiptLines);
        c.close();
    }
    QString out;
    if (fresh && !kvbench::createDatabase(socket, db, &out)) {
        std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(out));
        return 1;
    }
    if (!c.open(params, &err)) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(err));
        return 1;
    }
    StockService stock(c);
    if (fresh) {
        QElapsedTimer t;
        t.start();
        if (!generate(c))
            return 1;
        for (int s = 1; s <= Stores; ++s)
            if (!stock.RecalculateStock(s).ok) {
                std::fprintf(stderr, "setting the stock failed: %s\n", qPrintable(stock.lastError()));
                return 1;
            }
        std::fprintf(stderr, "generated in %.1f s\n", t.elapsed() / 1000.0);
    }
    std::printf("%d products, %d stores, %d sale lines, %d receipt lines\n", Products, Stores, SaleLines,
                ReceiptLines);

    QRandomGenerator rng(11);
    int rows = 0;
    const kvbench::Figures list = kvbench::measure(50, [&](int i) {
        DataSet q(&c);
        if (q.open(StockService::StoreStockSql(1 + i % Stores)))
            rows = q.recordCount();
    });
    kvbench::report("stock list of one store", list, QStringLiteral("%1 rows").arg(rows));
    const kvbench::Figures totals = kvbench::measure(20, [&](int) {
        DataSet q(&c);
        if (q.open(StockService::StockTotalsSql()))
            rows = q.recordCount();
    });
    kvbench::report("stock totals over all stores", totals, QStringLiteral("%1 rows").arg(rows));
    Money seen;
    kvbench::report("one product's stock in one store", kvbench::measure(1000, [&](int) {
                        seen += stock.StockOf(1 + int(rng.bounded(Stores)), 1 + int(rng.bounded(Products)));
                    }));
    DeskInfo desk;
    desk.clubId = 1;
    kvbench::report("a sale line's movement (own transaction)", kvbench::measure(500, [&](int) {
                        QString e;
                        RunInTransaction(
                            c,
                            [&](Transaction&) {
                                return stock.ChangeStock(1 + int(rng.bounded(Products)),
                                                         1 + int(rng.bounded(Stores)), Money::fromInt(0),
                                                         desk);
                            },
                            e);
                    }));

    // The recalculation of one store must keep what the documents gave before.
    DataSet before(&c);
    before.open(StockService::StoreStockSql(1));
    RecalculationResult r;
    const kvbench::Figures recalc = kvbench::measure(5, [&](int) { r = stock.RecalculateStock(1); });
    DataSet after(&c);
    after.open(StockService::StoreStockSql(1));
    bool same = before.recordCount() == after.recordCount();
    for (int i = 0; same && i < before.recordCount(); ++i)
        same = before.valueAt(i, QStringLiteral("rm_menny")) == after.valueAt(i, QStringLiteral("rm_menny"));
    kvbench::report("recalculation of one store", recalc,
                    QStringLiteral("%1 rows set, %2").arg(r.rows).arg(same ? "stock kept" : "STOCK CHANGED"));
    return r.ok && same ? 0 : 1;
}
