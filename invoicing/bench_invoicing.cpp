// Times the saving of invoices at two desks at once while a third reverses and copies others, the
// invoice list of a month, the loading of an invoice among many lines, and the A4 form of a long invoice.
//
//   bench_invoicing <server socket> [--keep]
//
// Creates the database kv_bench_invoicing on that server from the schema and seed of the source tree
// and fills it with 200,000 invoices of another club with 1,000,000 lines (a pass and four lines of a
// buffet sale each, issued over ten years), their passes, sales and numbers (skipped with --keep
// when the database already holds them). Then two connections, each a desk of club 1, stage a pass line
// and a buffet line and save the invoice, 500 times each, while a third desk of club 1 makes the storno
// invoice of 100 of the other club's invoices and a copy of 100 more, all in series 1: the numbers must
// be exactly 1 to 1,200. Then the list of last month's invoices as the invoice list selects it, invoices
// loaded as the editor does (lines, totals, VAT groups, header), and an invoice of 30 lines laid out on
// the A4 form and written as PDF. The point select's median of the same run, the load average and the
// server's durability settings are printed with the figures.

#include "benchsupport.h"
#include "dataset.h"
#include "dbconnection.h"
#include "invoiceservice.h"
#include "printszla.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {
const char* const DbName = "kv_bench_invoicing";
constexpr int Invoices = 200000;
constexpr int SalesLines = 4;
constexpr int PerDesk = 500;
// The other club's invoices that the third desk reverses (the first half) or copies (the second half).
constexpr int Reworked = 200;
constexpr int Rounds = 1000;
// The items the two desks invoice: passes and sale lines above the generated ones.
constexpr int FirstItem = 10000000;

using kvbench::run;

// The other club's invoices were issued over ten years, in the order of their ids (about 1,700 a
// month): the day of invoice <seq> as days before today.
constexpr int Days = 3650;
QString daysBack() {
    return QStringLiteral("floor((%1 - seq) * %2 / %1)").arg(Invoices).arg(Days);
}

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
                      "select seq, seq, now() - interval %2 day, 900, seq, 2 from seq_1_to_%1")
                      .arg(Invoices)
                      .arg(daysBack())) &&
           run(c, QStringLiteral(
                      "insert into kv_bufe (b_id, b_head, b_cikk, b_enetto, b_afa, b_menny, b_szamla, "
                      "kv_klubid) select (h.bh_id - 1) * %1 + s.seq, h.bh_id, 1 + s.seq % 2, 236.22, 1, "
                      "s.seq, h.bh_id, 2 from kv_bufehead h join seq_1_to_%1 s")
                      .arg(SalesLines)) &&
           run(c, QStringLiteral("insert into kv_szla_fej (szla_id, szla_tipus_id, szla_fiz_mod, szla_szam, "
                                 "szla_kelt, szla_telj, szla_hat, szla_vevo_cegnev, szla_vevo_ugyfelcim, "
                                 "szla_kiall_login, szla_workstation, kv_klubid) select seq, 1, 1, seq, "
                                 "curdate() - interval %2 day, curdate() - interval %2 day, "
                                 "curdate() - interval %2 day, concat('Vevő ', seq), 'Győr', 'bench', "
                                 "'fiok1', 2 from seq_1_to_%1")
                      .arg(Invoices)
                      .arg(daysBack())) &&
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
    // The other club's invoices as generated: not reversed nor copied, each holding its items.
    return run(c, QStringLiteral("update kv_szla_fej set szla_allapot = 0, szla_kovetkezmeny = 0 where "
                                 "kv_klubid = 2 and szla_kovetkezmeny <> 0")) &&
           run(c,
               QStringLiteral("update kv_berletek set b_szamla = b_id where b_id <= %1 and b_szamla <> b_id")
                   .arg(Invoices)) &&
           run(c, QStringLiteral(
                      "update kv_bufe set b_szamla = b_head where b_head <= %1 and b_szamla <> b_head")
                      .arg(Invoices)) &&
           run(c, QStringLiteral("delete from kv_szla_tetelek where kv_klubid = 1")) &&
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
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
    // The third desk: storno invoices and copies of the other club's invoices, numbered in club 1.
    std::vector<double> stornos, copies;
    auto reworker = [&] {
        DbConnection conn;
        QString err;
        if (!conn.open(kvbench::rootParams(socket, QString::fromLatin1(DbName)), &err)) {
            std::fprintf(stderr, "cannot connect: %s\n", qPrintable(err));
            ++failures;
            return;
        }
        DeskInfo info;
        info.login = QStringLiteral("cecil");
        info.workstation = QStringLiteral("iroda1");
        info.clubId = 1;
        InvoiceService svc(conn, info);
        for (int i = 0; i < Reworked; ++i) {
            const int sign = i < Reworked / 2 ? -1 : 1;
            QElapsedTimer t;
            t.start();
            const SaveResult r = svc.CopyInvoice(1 + i, sign);
            (sign < 0 ? stornos : copies).push_back(t.nsecsElapsed() / 1e6);
            if (!r.ok) {
                std::fprintf(stderr, "a %s failed: %s %s\n", sign < 0 ? "storno" : "copy",
                             qPrintable(r.messageKey), qPrintable(r.error));
                ++failures;
                return;
            }
        }
    };
    QElapsedTimer wall;
    wall.start();
    std::thread second(desk, 1);
    std::thread third(reworker);
    desk(0);
    second.join();
    third.join();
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
    std::printf("%-46s p50 %8.3f ms   p99 %8.3f ms   (%.1f / %.1f point selects)\n",
                "storno invoice, beside the 2 saving desks", percentile(stornos, 0.5),
                percentile(stornos, 0.99), percentile(stornos, 0.5) / point,
                percentile(stornos, 0.99) / point);
    std::printf("%-46s p50 %8.3f ms   p99 %8.3f ms\n", "copy of an invoice, beside them",
                percentile(copies, 0.5), percentile(copies, 0.99));

    // The numbers: exactly 1 to 1,200, each once, each on its invoice.
    QSqlQuery* q = nullptr;
    if (!c.run(Sql(QStringLiteral(
                   "select count(*), count(distinct f.szla_szam), min(f.szla_szam), max(f.szla_szam), "
                   "sum(s.szla_sz_szla_id = f.szla_id) from kv_szla_fej f left join kv_szla_szam s on "
                   "s.kv_klubid = 1 and s.szla_sz_sorszamtip = 1 and s.szla_sz_szam = f.szla_szam "
                   "where f.kv_klubid = 1")),
               &q) ||
        !q || !q->next())
        return 1;
    const int numbered = 2 * PerDesk + Reworked;
    const bool exact = q->value(0).toInt() == numbered && q->value(1).toInt() == numbered &&
                       q->value(2).toInt() == 1 && q->value(3).toInt() == numbered &&
                       q->value(4).toInt() == numbered;
    std::printf("numbers: %d invoices, %d distinct, %d to %d, %d recorded: %s %d\n", q->value(0).toInt(),
                q->value(1).toInt(), q->value(2).toInt(), q->value(3).toInt(), q->value(4).toInt(),
                exact ? "exactly 1 to" : "NOT 1 to", numbered);

    // The invoice list of last month, as the list selects it into its data set; a year's for comparison.
    auto timeList = [&](const char* label, const InvoiceListFilter& filter) {
        std::vector<double> lists;
        int listed = 0;
        for (int i = 0; i < 30; ++i) {
            DataSet list(&c);
            QString err;
            if (!list.open(InvoiceService::InvoiceListSql(filter, QStringLiteral("HU")), &err)) {
                std::fprintf(stderr, "the list failed: %s\n", qPrintable(err));
                return false;
            }
            lists.push_back(list.lastOpenSeconds() * 1000);
            listed = list.recordCount();
        }
        std::printf("%-46s p50 %8.3f ms   p99 %8.3f ms   (%.1f point selects; %d invoices)\n", label,
                    percentile(lists, 0.5), percentile(lists, 0.99), percentile(lists, 0.5) / point, listed);
        return true;
    };
    InvoiceListFilter month;
    month.from = QDate::currentDate().addMonths(-1);
    month.from.setDate(month.from.year(), month.from.month(), 1);
    month.to = month.from.addMonths(1).addDays(-1);
    InvoiceListFilter year;
    year.from = QDate::currentDate().addYears(-1);
    year.to = QDate::currentDate();
    if (!timeList("the invoice list of a month", month) || !timeList("the invoice list of a year", year))
        return 1;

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

    // An invoice of 30 lines on the A4 form: filled from the database, laid out and written as PDF.
    const int longInvoice = Invoices + 1;
    if (!run(c, QStringLiteral("delete from kv_szla_tetelek where a_tetel_fej_id = %1").arg(longInvoice)) ||
        !run(c, QStringLiteral("delete from kv_szla_fej where szla_id = %1").arg(longInvoice)) ||
        !run(c, QStringLiteral(
                    "insert into kv_szla_fej (szla_id, szla_tipus_id, szla_fiz_mod, szla_szam, szla_kelt, "
                    "szla_telj, szla_hat, szla_vevo_cegnev, szla_vevo_ugyfelcim, szla_megj, kv_klubid) "
                    "values (%1, 1, 1, 9999, curdate(), curdate(), curdate(), 'Kovács Kft.', "
                    "'Budapest, Fő utca 1.', 'Havi elszámolás', 2)")
                    .arg(longInvoice)) ||
        !run(c, QStringLiteral(
                    "insert into kv_szla_tetelek (a_tetel_fej_id, a_tetel_sorszam, a_tetel_kod, "
                    "a_tetel_tipus, a_tetel_menny, a_tetel_afa, a_tetel_ear_netto, kv_klubid) select %1, "
                    "seq, seq, 2 - seq % 2, 1 + seq % 3, if(seq % 3 = 0, 0.05, 0.27), 1000 + seq, 2 "
                    "from seq_1_to_30")
                    .arg(longInvoice)))
        return 1;
    InvoiceTexts texts;
    QString err;
    if (!InvoiceTexts::Read(c, QStringLiteral("HU"), &texts, &err)) {
        std::fprintf(stderr, "the texts: %s\n", qPrintable(err));
        return 1;
    }
    InvoiceForm form(InvoiceFormKind::A4);
    InvoicePrinter printer(c, reader, QStringLiteral("HU"), texts, QStringLiteral("93.04.1"));
    std::vector<double> fills, pdfs;
    int pages = 0;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer t;
        t.start();
        InvoicePrintResult filled;
        if (!printer.Fill(form, longInvoice, 2, 0, &filled)) {
            std::fprintf(stderr, "the form: %s\n", qPrintable(filled.error));
            return 1;
        }
        fills.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        rpt::Document doc;
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        if (!form.report.layout(&doc, &err) || !rpt::writePdf(doc, &pdf, &err)) {
            std::fprintf(stderr, "the PDF: %s\n", qPrintable(err));
            return 1;
        }
        pdfs.push_back(t.nsecsElapsed() / 1e6);
        pages = doc.pageCount();
    }
    std::printf("%-46s p50 %8.3f ms   max %8.3f ms   (%d lines, %d page(s))\n",
                "A4 form: laid out and written as PDF", percentile(pdfs, 0.5), percentile(pdfs, 1.0),
                form.lines.recordCount(), pages);
    std::printf("%-46s p50 %8.3f ms\n", "A4 form: filled from the database", percentile(fills, 0.5));
    return exact ? 0 : 1;
}
