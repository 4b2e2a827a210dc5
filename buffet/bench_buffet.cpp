// Times the buffet sale on a database of many clients and sale lines.
//
//   bench_buffet <server socket> [--keep]
//
// Creates the database kv_bench_buffet on that server from the schema and seed of the source tree and
// fills it with 200,000 clients, 50 products in one store, 200,000 sales of a year with 1,000,000
// lines and the stock rows they give (skipped with --keep when the database already holds them). Then
// it times the sale of a 5-line cart in cash through the sale operation against the same rows written
// by hand-written bound statements in one transaction (the minimal unit), each on carts filled
// beforehand, and the sales list of one day.

#include "benchsupport.h"
#include "buffetservice.h"
#include "dataset.h"
#include "dbconnection.h"
#include "deskinfo.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

namespace {
const char* const DbName = "kv_bench_buffet";
constexpr int Clients = 200000;
constexpr int Products = 50;
constexpr int Heads = 200000;
constexpr int LinesPerHead = 5;
constexpr int Days = 365;
constexpr int Rounds = 200;

using kvbench::run;

// Fills the tables in order, and the && chain stops at the first statement that fails. The heads
// must exist before the lines, because each head is joined with the numbers 1 to 5 to give its
// five lines. Head 1 gets products 3 to 7 (1 + (seq + 1) % 50), and 5 lines of 300 give the 1500
// written as bh_summa. The multiplier 7919 shares no factor with 200,000, so each client gets
// exactly one sale: head 1 goes to client 7920. Each product gets a stock row, since the timed
// updates change only rows that exist.
bool generate(DbConnection& c) {
    return run(c, QStringLiteral("insert into kv_cikkcsop (ccs_id, ccs_name, ccs_button, ccs_bufe)"
                                 " values (1, 'Italok', 'Italok', 1)")) &&
           run(c, QStringLiteral(
                      "insert into kv_raktarak (rakt_id, rakt_name, kv_klubid) values (1, 'Büfé', 1)")) &&
           run(c, QStringLiteral("insert into kv_cikk (c_id, c_name, c_csid, c_kategoria, c_afa, c_button)"
                                 " select seq, concat('Termék ', seq), 1, 2, 1, concat('T', seq)"
                                 " from seq_1_to_%1")
                      .arg(Products)) &&
           run(c, QStringLiteral(
                      "insert into kv_users (u_id, u_vezeteknev, u_keresztnev, u_kategoria, u_egyenleg)"
                      " select seq, concat('Vásárló ', seq), 'Bench', 1, 0 from seq_1_to_%1")
                      .arg(Clients)) &&
           run(c,
               QStringLiteral(
                   "insert into kv_bufehead (bh_id, bh_user, bh_date, bh_summa, bh_login, bh_kp, bh_penztar,"
                   " kv_klubid) select seq, 1 + (seq * 7919) % %2, now() - interval (seq % %3) day"
                   " - interval (seq % 600) minute, 1500, 'bench', 1, 1, 1 from seq_1_to_%1")
                   .arg(Heads)
                   .arg(Clients)
                   .arg(Days)) &&
           run(c, QStringLiteral("insert into kv_bufe (b_head, b_userid, b_cikk, b_date, b_ebrutto, b_menny,"
                                 " b_brutto, b_afa, b_raktar, b_ervenyes, kv_klubid)"
                                 " select h.bh_id, h.bh_user, 1 + (s.seq + h.bh_id) % %1, h.bh_date, 300, 1,"
                                 " 300, 1, 1, 1, 1 from kv_bufehead h join seq_1_to_%2 s")
                      .arg(Products)
                      .arg(LinesPerHead)) &&
           run(c, QStringLiteral("insert into kv_raktmenny (rm_rakt, rm_cikk, rm_menny, kv_klubid)"
                                 " select 1, c_id, 0, 1 from kv_cikk")) &&
           run(c, QStringLiteral(
                      "insert into kv_penztarak (pz_id, pz_name, kv_klubid) values (1, 'Büfé', 1)")) &&
           run(c, QStringLiteral("insert into kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid) values "
                                 "(now(), 1, 1, 1)")) &&
           run(c, QStringLiteral("analyze table kv_bufehead, kv_bufe, kv_users, kv_raktmenny"));
}

// Takes the samples by value, so sorting leaves the caller's list in its order. The rank is p
// times the count, cut to a whole index: with 200 samples, 0.5 reads index 100 and 0.99 reads
// index 198, the second largest. The cap at the last index covers p = 1. The list must not be
// empty; main keeps to this by recording both times in each round, even a failed one.
double percentile(std::vector<double> ms, double p) {
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(double(ms.size()) * p))];
}

void report(const char* what, const std::vector<double>& ms) {
    std::printf("%-46s p50 %8.3f ms   p99 %8.3f ms\n", what, percentile(ms, 0.5), percentile(ms, 0.99));
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString socket = kvbench::socketArgument(args, "bench_buffet <server socket> [--keep]");
    if (socket.isEmpty())
        return 2;
    DbConnection c;
    if (!kvbench::openGenerated(c, socket, QString::fromLatin1(DbName), args.contains(QStringLiteral("--keep")),
                                QStringLiteral("select count(*) as n from kv_bufe"), Heads * LinesPerHead, generate))
        return 1;
    std::printf("%d clients, %d products, %d sales, %d sale lines\n", Clients, Products, Heads,
                Heads * LinesPerHead);

    // The desk has to match the generated rows: club 1, register 1 and store 1 are the ones that
    // generate creates, and the register's opening row belongs to register 1.
    DeskInfo desk;
    desk.login = QStringLiteral("bench");
    desk.clubId = 1;
    desk.registerId = 1;
    desk.storeId = 1;
    BuffetService buffet(c);
    // The fixed seed makes every run draw the same sequence of clients and list days, so runs can
    // be compared.
    QRandomGenerator rng(11);
    bool ok = true;
    // Puts five lines into the client's cart. The product steps by 3 within 50, so the five
    // differ: client 10 gets products 11, 14, 17, 20 and 23, in quantities 1, 2, 3, 1, 2 and at
    // prices from 250 to 290. A failed line only clears ok; the current round still runs to its
    // end and the loop stops before the next.
    auto fill = [&](int client) {
        for (int i = 0; i < 5; ++i) {
            CartLineInput l;
            l.clientId = client;
            l.productId = 1 + (client + i * 3) % Products;
            l.storeId = 1;
            l.vatId = 1;
            l.category = 1;
            l.quantity = Money::fromInt(1 + i % 3);
            l.sums.categoryPrice = l.sums.price = Money::fromInt(250 + 10 * i);
            if (!buffet.AddItem(desk, l, true).ok) {
                std::fprintf(stderr, "a cart line failed: %s\n", qPrintable(buffet.lastError()));
                ok = false;
            }
        }
    };

    // The sale operation, and the same rows by hand in one transaction, alternating.
    std::vector<double> sales, minimal;
    // Alternating the two ways inside one loop lets both meet the same growth of the tables and
    // the same state of the server's caches.
    for (int round = 0; round < Rounds && ok; ++round) {
        const int client = 1 + int(rng.bounded(Clients));
        // Filled before the timer starts, so that building the cart is not counted as part of the
        // sale.
        fill(client);
        SaleRequest q;
        q.clientId = client;
        q.registerId = 1;
        q.mode = BuffetMode::Cash;
        QElapsedTimer t;
        t.start();
        const SaleResult r = buffet.Sell(desk, q);
        sales.push_back(t.nsecsElapsed() / 1e6);
        // The line count is checked as well, because a sale of more or fewer lines would not be
        // comparable with the hand-written one.
        if (!r.ok || r.lines != 5) {
            std::fprintf(stderr, "the sale failed: %s %s\n", qPrintable(r.messageKey), qPrintable(r.error));
            ok = false;
        }

        const int other = 1 + int(rng.bounded(Clients));
        fill(other);
        // Restarted only after the second cart is filled. The time then runs from the start of the
        // transaction to its commit, as the cost of making the rows durable belongs to the sale.
        t.restart();
        // From here on done carries the first failure forward: each later step is guarded by it,
        // so nothing more is written after an error. The select locks the cart rows until the
        // transaction ends.
        DataSet lines(&c);
        bool done =
            c.run(Sql(QStringLiteral("start transaction"))) &&
            lines.open(Sql(QStringLiteral("select bt_id, bt_cikk, bt_raktar, bt_menny, bt_brutto from"
                                          " kv_bufe_temp where bt_userid = ? order by bt_id for update"),
                           {other}));
        // One pass over the cart gives both the head's total and the row ids. The statements below
        // have exactly five placeholders for these ids, so the cart must hold five lines.
        Money total;
        QVariantList ids;
        for (; done && !lines.eof(); lines.next()) {
            total += lines.money(QStringLiteral("bt_brutto"));
            ids << lines.toInt(QStringLiteral("bt_id"));
        }
        // LAST_INSERT_ID belongs to the connection and changes with the next insert that generates
        // an id, so it is read directly after the insert it is wanted for. The same data set later
        // reads the id of the cash item.
        DataSet last(&c);
        done =
            done &&
            c.run(Sql(QStringLiteral("insert into kv_bufehead (bh_user, bh_date, bh_summa, bh_login, bh_kp,"
                                     " bh_penztar, kv_klubid) values (?, NOW(), ?, 'bench', 1, 1, 1)"),
                      {other, total})) &&
            last.open(Sql(QStringLiteral("select LAST_INSERT_ID() as id")));
        const int head = done ? last.toInt(QStringLiteral("id")) : 0;
        // The values follow the order of the question marks: the head id in the select list comes
        // first, then the five cart ids. The lines are copied before the cart rows are deleted, as
        // the copy reads from them.
        done = done &&
               c.run(Sql(QStringLiteral(
                             "insert into kv_bufe (b_head, b_userid, b_cikk, b_date, b_enetto, b_ebrutto,"
                             " b_menny, b_netto, b_brutto, b_afa, b_raktar, b_ervenyes, kv_klubid)"
                             " select ?, bt_userid, bt_cikk, bt_date, bt_enetto, bt_ebrutto, bt_menny,"
                             " bt_netto, bt_brutto, bt_afa, bt_raktar, 1, 1 from kv_bufe_temp"
                             " where bt_id in (?, ?, ?, ?, ?)"),
                         QVariantList{head} + ids)) &&
               c.run(Sql(QStringLiteral("delete from kv_bufe_temp where bt_id in (?, ?, ?, ?, ?)"), ids));
        // Goes through the cart a second time from the rows already fetched; by now they are
        // deleted from the table. Each line lowers the stock of its own store and product.
        for (lines.first(); done && !lines.eof(); lines.next())
            done =
                c.run(Sql(QStringLiteral("update kv_raktmenny set rm_menny = rm_menny - ? where rm_rakt = ?"
                                         " and rm_cikk = ?"),
                          {lines.money(QStringLiteral("bt_menny")), lines.toInt(QStringLiteral("bt_raktar")),
                           lines.toInt(QStringLiteral("bt_cikk"))}));
        // The cash item refers to the newest opening row of register 1, found by max(pz_id). An
        // aggregate without grouping returns one row, so exactly one item is inserted. Its id is
        // then written back to the head, which had to exist first because the item itself carries
        // the head's id.
        done = done &&
               c.run(Sql(QStringLiteral(
                             "insert into kv_ptetel (pt_date, pt_uid, pt_cash, pt_login, pt_mire, pt_type,"
                             " pt_irany, pt_okid, pt_penztar, kv_klubid, pt_nyitasid) select NOW(), ?,"
                             " ?, 'bench', '-', 2, 1, ?, 1, 1, max(pz_id) from kv_pzaras"
                             " where pz_penztar = 1"),
                         {other, total, head})) &&
               last.open(Sql(QStringLiteral("select LAST_INSERT_ID() as id"))) &&
               c.run(Sql(QStringLiteral("update kv_bufehead set bh_penztetel = ? where bh_id = ?"),
                         {last.toInt(QStringLiteral("id")), head})) &&
               c.run(Sql(QStringLiteral("commit")));
        // Recorded before the outcome is tested, so a rollback is not timed.
        minimal.push_back(t.nsecsElapsed() / 1e6);
        if (!done) {
            // Ends the transaction left open by the failed step and releases its row locks.
            c.run(Sql(QStringLiteral("rollback")));
            std::fprintf(stderr, "the hand-written sale failed\n");
            ok = false;
        }
    }
    report("sale of a 5-line cart in cash", sales);
    report("the same rows by hand in one transaction", minimal);
    // A ratio above 1 means that the sale operation takes longer than the bare statements; 1.50
    // would be half as long again.
    std::printf("ratio of the medians %.2f\n", percentile(sales, 0.5) / percentile(minimal, 0.5));

    // The sales list of one day, as the screen opens it.
    int rows = 0;
    std::vector<double> lists;
    // The days are drawn from 0 to 364 days back, the span over which generate spread the sales,
    // about 548 a day. The data set is created anew inside the timed part, and rows keeps the
    // count of the latest list that opened.
    for (int i = 0; i < 50; ++i) {
        const QDate day = QDate::currentDate().addDays(-int(rng.bounded(Days)));
        QElapsedTimer t;
        t.start();
        DataSet q(&c);
        if (q.open(BuffetService::SaleListSql(0, QString(), day, day, 0)))
            rows = q.recordCount();
        lists.push_back(t.nsecsElapsed() / 1e6);
    }
    report("sales list of one day", lists);
    std::printf("(%d rows in the last day listed)\n", rows);
    return ok ? 0 : 1;
}
