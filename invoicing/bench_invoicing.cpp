// Times the saving of invoices at two desks at once and the loading of an invoice among many lines.
//
//   bench_invoicing <server socket> [--keep]
//
// Creates the database kv_bench_invoicing on that server from the schema and seed of the source tree
// and fills it with 250,000 invoices of another club with 1,000,000 lines (a pass and three lines of a
// buffet sale each), their passes, sales and numbers (skipped with --keep when the database already
// holds them). Then two connections, each a desk of club 1, stage a pass line and a buffet line and save
// the invoice, 500 times each at once, in series 1: the numbers must be exactly 1 to 1,000. Last it
// loads invoices as the editor does (lines, totals, VAT groups, header). The point select's median of
// the same run, the load average and the server's durability settings are printed with the figures.

#include "benchsupport.h"
#include "dataset.h"
#include "dbconnection.h"
#include "invoiceservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {
const char* const DbName = "kv_bench_invoicing";
constexpr int Invoices = 250000;
constexpr int SalesLines = 3;
constexpr int PerDesk = 500;
constexpr int Rounds = 1000;
// The items the two desks invoice: passes and sale lines above the generated ones.
constexpr int FirstItem = 10000000;

using kvbench::run;

bool generate(DbConnection& c) {
    // The VAT rates of the seed: 1 is 27 %, 3 is 5 %.
    return run(c, QStringLiteral(
                      "insert into kv_berletmintak (bm_id, bm_name, bm_afa) values (1, 'Havi bérlet', 3)")) &&
           run(c, QStringLiteral(
                      "insert into kv_cikk (c_id, c_name, c_afa, c_vtsz) values (1, 'Ásványvíz', 1, 2201), "
                      "(2, 'Szendvics', 1, 1905)")) &&
           run(c, QStringLiteral(
                      "insert into kv_klubid (ki_id, ki_name, ki_cegnev) values (1, 'Központ', 'Lendület "
                      "Kft.'), (2, 'Fiók', 'Lendület Fiók Kft.')")) &&
           run(c, QStringLiteral(
                      "insert into kv_berletek (b_id, b_minta, b_user, b_netto, b_afa, b_szamla, kv_klubid) "
                      "select seq, 1, seq, 10000, 3, seq, 2 from seq_1_to_%1")
                      .arg(Invoices)) &&
           run(c, QStringLiteral(
                      "insert into kv_bufehead (bh_id, bh_user, bh_date, bh_summa, bh_szamla, kv_klubid) "
                      "select seq, seq, now() - interval (seq % 365) day, 900, seq, 2 from seq_1_to_%1")
                      .arg(Invoices)) &&
           run(c, QStringLiteral(
                      "insert into kv_bufe (b_id, b_head, b_cikk, b_enetto, b_afa, b_menny, b_szamla, "
                      "kv_klubid) select (h.bh_id - 1) * %1 + s.seq, h.bh_id, 1 + s.seq % 2, 236.22, 1, "
                      "s.seq, h.bh_id, 2 from kv_bufehead h join seq_1_to_%1 s")
                      .arg(SalesLines)) &&
           run(c,
               QStringLiteral("insert into kv_szla_fej (szla_id, szla_tipus_id, szla_fiz_mod, szla_szam, "
                              "szla_kelt, szla_telj, szla_hat, szla_vevo_cegnev, szla_vevo_ugyfelcim, "
                              "szla_kiall_login, szla_workstation, kv_klubid) select seq, 1, 1, seq, "
                              "curdate() - interval (seq % 365) day, curdate() - interval (seq % 365) day, "
                              "curdate() - interval (seq % 365) day, concat('Vevő ', seq), 'Győr', 'bench', "
                              "'fiok1', 2 from seq_1_to_%1")
                   .arg(Invoices)) &&
           run(c, QStringLiteral("insert into kv_szla_szam (szla_sz_szam, szla_sz_sorszamtip, kv_klubid, "
                                 "szla_sz_szla_id) select seq, 1, 2, seq from seq_1_to_%1")
                      .arg(Invoices)) &&
           run(c, QStringLiteral(
                      "insert into kv_szla_tetelek (a_tetel_fej_id, a_tetel_sorszam, a_tetel_kod, "
                      "a_tetel_tipus, a_tetel_menny, a_tetel_afa, a_tetel_ear_netto, a_tetel_login, "
                      "a_tetel_workstation, kv_klubid) select seq, 1, seq, 1, 1, 0.05, 10000, 'bench', "
                      "'fiok1', 2 from seq_1_to_%1")
                      .arg(Invoices)) &&
           run(c, QStringLiteral(
                      "insert into kv_szla_tetelek (a_tetel_fej_id, a_tetel_sorszam, a_tetel_kod, "
                      "a_tetel_tipus, a_tetel_menny, a_tetel_afa, a_tetel_ear_netto, a_tetel_login, "
                      "a_tetel_workstation, kv_klubid) select b_head, 1 + (b_id - 1) % %1 + 1, b_id, 2, "
                      "b_menny, 0.27, 236.22, 'bench', 'fiok1', 2 from kv_bufe")
                      .arg(SalesLines)) &&
           run(c, QStringLiteral(
                      "insert into kv_szla_sorozat (szs_sorszamtip, kv_klubid, szs_utolso) values (1, 2, "
                      "%1)")
                      .arg(Invoices)) &&
           run(c, QStringLiteral(
                      "analyze table kv_szla_tetelek, kv_szla_fej, kv_szla_szam, kv_berletek, kv_bufe"));
}

// The items of the save run, not invoiced, and no invoice, number or staged line of club 1.
bool prepareSaves(DbConnection& c) {
    const int items = 2 * PerDesk;
    return run(c, QStringLiteral("delete from kv_szla_tetelek where kv_klubid = 1")) &&
           run(c, QStringLiteral("delete from kv_szla_szam where kv_klubid = 1")) &&
           run(c, QStringLiteral("delete from kv_szla_fej where kv_klubid = 1")) &&
           run(c, QStringLiteral("delete from kv_szla_sorozat where kv_klubid = 1")) &&
           run(c, QStringLiteral("delete from kv_berletek where b_id > %1").arg(FirstItem)) &&
           run(c, QStringLiteral("delete from kv_bufe where b_id > %1").arg(FirstItem)) &&
           run(c, QStringLiteral("delete from kv_bufehead where bh_id > %1").arg(FirstItem)) &&
           run(c, QStringLiteral(
                      "insert into kv_berletek (b_id, b_minta, b_user, b_netto, b_afa, kv_klubid) select "
                      "%1 + seq, 1, seq, 10000, 3, 1 from seq_1_to_%2")
                      .arg(FirstItem)
                      .arg(items)) &&
           run(c,
               QStringLiteral("insert into kv_bufehead (bh_id, bh_user, bh_date, bh_summa, kv_klubid) select "
                              "%1 + seq, seq, now(), 300, 1 from seq_1_to_%2")
                   .arg(FirstItem)
                   .arg(items)) &&
           run(c, QStringLiteral(
                      "insert into kv_bufe (b_id, b_head, b_cikk, b_enetto, b_afa, b_menny, kv_klubid) "
                      "select %1 + seq, %1 + seq, 1, 236.22, 1, 1, 1 from seq_1_to_%2")
                      .arg(FirstItem)
                      .arg(items));
}

double percentile(std::vector<double> ms, double p) {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[std::min(ms.size() - 1, size_t(double(ms.size()) * p))];
}

QString serverSetting(DbConnection& c, const char* name) {
    QSqlQuery* q = nullptr;
    if (!c.run(Sql(QStringLiteral("select @@%1").arg(QLatin1String(name))), &q) || !q || !q->next())
        return QStringLiteral("?");
    return q->value(0).toString();
}

QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
                                       : QStringLiteral("?");
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString socket = kvbench::socketArgument(args, "bench_invoicing <server socket> [--keep]");
    if (socket.isEmpty())
        return 2;
    DbConnection c;
    if (!kvbench::openGenerated(
            c, socket, QString::fromLatin1(DbName), args.contains(QStringLiteral("--keep")),
            QStringLiteral("select count(*) as n from kv_szla_tetelek where kv_klubid = 2"),
            Invoices * (1 + SalesLines), generate))
        return 1;
    std::printf("%d invoices of club 2 with %d lines\n", Invoices, Invoices * (1 + SalesLines));
    std::printf("load average %s; innodb_flush_log_at_trx_commit %s, sync_binlog %s, log_bin %s\n",
                qPrintable(loadAverage()), qPrintable(serverSetting(c, "innodb_flush_log_at_trx_commit")),
                qPrintable(serverSetting(c, "sync_binlog")), qPrintable(serverSetting(c, "log_bin")));
    if (!prepareSaves(c))
        return 1;

    // The point select of this run: what the other figures are measured against.
    QRandomGenerator rng(17);
    std::vector<double> points;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer t;
        t.start();
        QSqlQuery* q = nullptr;
        c.run(Sql(QStringLiteral("select b_id from kv_berletek where b_id = ?"),
                  {1 + int(rng.bounded(Invoices))}),
              &q);
        while (q && q->next()) {
        }
        points.push_back(t.nsecsElapsed() / 1e6);
    }
    const double point = percentile(points, 0.5);
    std::printf("%-46s p50 %8.3f ms\n", "point select (b_id)", point);

    // Two desks saving at once.
    std::vector<double> saves[2], stagings[2];
    std::atomic<int> failures{0};
    auto desk = [&](int d) {
        DbConnection conn;
        QString err;
        if (!conn.open(kvbench::rootParams(socket, QString::fromLatin1(DbName)), &err)) {
            std::fprintf(stderr, "cannot connect: %s\n", qPrintable(err));
            ++failures;
            return;
        }
        DeskInfo info;
        info.login = d ? QStringLiteral("bela") : QStringLiteral("anna");
        info.workstation = QStringLiteral("pult%1").arg(d + 1);
        info.clubId = 1;
        InvoiceService svc(conn, info);
        InvoiceHeader h;
        h.typeId = 1;
        h.paymentMode = 1;
        h.issue = h.fulfilment = h.due = QDate::currentDate();
        h.buyerName = QStringLiteral("Kovács Kft.");
        h.buyerAddress = QStringLiteral("Budapest");
        for (int i = 0; i < PerDesk; ++i) {
            const int item = FirstItem + 1 + d * PerDesk + i;
            QElapsedTimer t;
            t.start();
            if (!svc.AddPassLine(item, 1).ok || !svc.AddBuffetLine(item, 1, 1).ok) {
                std::fprintf(stderr, "staging failed: %s\n", qPrintable(svc.lastError()));
                ++failures;
                return;
            }
            stagings[d].push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            const SaveResult r = svc.SaveInvoice(0, h);
            saves[d].push_back(t.nsecsElapsed() / 1e6);
            if (!r.ok) {
                std::fprintf(stderr, "a save failed: %s %s\n", qPrintable(r.messageKey), qPrintable(r.error));
                ++failures;
                return;
            }
        }
    };
    QElapsedTimer wall;
    wall.start();
    std::thread second(desk, 1);
    desk(0);
    second.join();
    const double seconds = wall.nsecsElapsed() / 1e9;
    if (failures)
        return 1;
    std::vector<double> allSaves = saves[0], allStagings = stagings[0];
    allSaves.insert(allSaves.end(), saves[1].begin(), saves[1].end());
    allStagings.insert(allStagings.end(), stagings[1].begin(), stagings[1].end());
    std::printf("%-46s p50 %8.3f ms   p99 %8.3f ms   (%.1f / %.1f point selects)\n",
                "save of an invoice, 2 desks", percentile(allSaves, 0.5), percentile(allSaves, 0.99),
                percentile(allSaves, 0.5) / point, percentile(allSaves, 0.99) / point);
    std::printf("%-46s p50 %8.3f ms   p99 %8.3f ms\n", "staging a pass line and a buffet line",
                percentile(allStagings, 0.5), percentile(allStagings, 0.99));
    double busiest = 0; // the longer of the two desks' save times, in seconds
    for (const std::vector<double>& d : saves) {
        double sum = 0;
        for (double v : d)
            sum += v;
        busiest = std::max(busiest, sum / 1000.0);
    }
    std::printf("%-46s %.0f invoices a second saving, %.0f with the staging (%.2f s)\n", "two desks together",
                double(allSaves.size()) / busiest, double(allSaves.size()) / seconds, seconds);

    // The numbers: exactly 1 to 1,000, each once, each on its invoice.
    QSqlQuery* q = nullptr;
    if (!c.run(Sql(QStringLiteral(
                   "select count(*), count(distinct f.szla_szam), min(f.szla_szam), max(f.szla_szam), "
                   "sum(s.szla_sz_szla_id = f.szla_id) from kv_szla_fej f left join kv_szla_szam s on "
                   "s.kv_klubid = 1 and s.szla_sz_sorszamtip = 1 and s.szla_sz_szam = f.szla_szam "
                   "where f.kv_klubid = 1")),
               &q) ||
        !q || !q->next())
        return 1;
    const bool exact = q->value(0).toInt() == 2 * PerDesk && q->value(1).toInt() == 2 * PerDesk &&
                       q->value(2).toInt() == 1 && q->value(3).toInt() == 2 * PerDesk &&
                       q->value(4).toInt() == 2 * PerDesk;
    std::printf("numbers: %d invoices, %d distinct, %d to %d, %d recorded: %s\n", q->value(0).toInt(),
                q->value(1).toInt(), q->value(2).toInt(), q->value(3).toInt(), q->value(4).toInt(),
                exact ? "exactly 1 to 1000" : "NOT 1 to 1000");

    // Loading an invoice as the editor does: its lines, totals, VAT groups and header.
    DeskInfo reader;
    reader.login = QStringLiteral("anna");
    reader.workstation = QStringLiteral("pult1");
    reader.clubId = 2;
    InvoiceService svc(c, reader);
    std::vector<double> loads;
    int lines = 0;
    for (int i = 0; i < Rounds; ++i) {
        const int id = 1 + int(rng.bounded(Invoices));
        QElapsedTimer t;
        t.start();
        DataSet tetel(&c), afa(&c), sum(&c), fej(&c);
        const bool ok = tetel.open(svc.LinesSql(id, QStringLiteral("HU"), QStringLiteral("9311"))) &&
                        sum.open(svc.TotalsSql(id)) && afa.open(svc.VatGroupsSql(id)) &&
                        fej.open(svc.HeaderSql(id, QStringLiteral("HU")));
        loads.push_back(t.nsecsElapsed() / 1e6);
        if (!ok) {
            std::fprintf(stderr, "a load failed\n");
            return 1;
        }
        lines += tetel.recordCount();
    }
    std::printf("%-46s p50 %8.3f ms   p99 %8.3f ms   (%.1f point selects; %.1f lines each)\n",
                "loading an invoice (4 selects)", percentile(loads, 0.5), percentile(loads, 0.99),
                percentile(loads, 0.5) / point, double(lines) / Rounds);
    return exact ? 0 : 1;
}
