// Times the daily statistics and the consumption ranking on a database of five years of three clubs:
// every series of every chart builder over one year for one club and for every club, the screen's
// default chart (visitors by day, a year, every club compared), the twelve figures of a day and a
// month's ranking; with each statement's plan, the server's buffer pool, the load of the machine and a
// point select's median of the same run.
//
//   bench_napistat <server socket> [--keep]
//
// Creates the database kv_bench_napistat on that server from the schema and seed of the source tree and
// fills it (NapistatData below); with --keep an existing filled database is used as it is.

#include "benchsupport.h"
#include "consumption.h"
#include "dailymeasures.h"
#include "dataset.h"
#include "dbconnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

namespace {
using namespace kvbench;

const char* const DbName = "kv_bench_napistat";

// The shape of the data: ids grow with time, as the program writes them.
struct NapistatData {
    int clients = 200000;
    qint64 entryRows = 5000000; // entries and exits, in pairs
    int cashItems = 1000000;
    int buffetLines = 900000; // three lines a sale
    int passes = 300000;
    int clubs = 3;
    int registersPerClub = 3;
    int products = 200; // the lines also name ten products that are gone
    QDate first = QDate(2020, 1, 1);
    QDate last = QDate(2024, 12, 31);
    int days() const { return int(first.daysTo(last)) + 1; }
};

// The day of the n-th of <count> rows spread evenly over the days, as an SQL expression of n.
QString DayOf(const NapistatData& d, const QString& n, qint64 count) {
    return QStringLiteral("(DATE('%1') + INTERVAL (%2 * %3 DIV %4) DAY)")
        .arg(d.first.toString(Qt::ISODate), n)
        .arg(d.days())
        .arg(count);
}

// A time of the day between 6:00 and 22:00 made from n, as an SQL expression of seconds.
QString SecondsOf(const QString& n) {
    return QStringLiteral("(21600 + (%1 * 7919) MOD 57600)").arg(n);
}

// The rows a table holds.
qint64 RowsOf(DbConnection& c, const QString& table) {
    QSqlQuery* q = nullptr;
    if (!c.run(Sql(QStringLiteral("select count(*) from ") + table), &q) || !q || !q->next())
        return -1;
    return q->value(0).toLongLong();
}

// Runs INSERT ... SELECT over seq 0..count-1 in chunks (the chunk's rows as seq), from the first chunk
// the table does not hold yet (a run stopped half way goes on where it stopped).
bool Chunked(DbConnection& c, const QString& table, const char* idColumn, qint64 count,
             const QString& insertFromSeq) {
    const qint64 chunk = 500000;
    const qint64 held = RowsOf(c, table);
    if (held < 0)
        return false;
    for (qint64 start = held / chunk * chunk; start < count; start += chunk) {
        if (!run(c, QStringLiteral("DELETE FROM %1 WHERE %2 > %3")
                        .arg(table, QLatin1String(idColumn))
                        .arg(start)))
            return false;
        const qint64 end = std::min(count, start + chunk) - 1;
        if (!run(c, insertFromSeq.arg(QStringLiteral("seq_%1_to_%2").arg(start).arg(end))))
            return false;
    }
    return true;
}

bool GenerateLarge(DbConnection& c, const NapistatData& d);

bool Generate(DbConnection& c, const NapistatData& d) {
    if (RowsOf(c, QStringLiteral("kv_users")) > 0) // the small tables are there: go on with the large ones
        return GenerateLarge(c, d);
    QStringList s = {
        QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"),
        QStringLiteral("SET UNIQUE_CHECKS = 0"),
        QStringLiteral("DROP TRIGGER IF EXISTS tr_kibe_lepesek_ai"),
        QStringLiteral("DROP TRIGGER IF EXISTS tr_kibe_lepesek_ad"),
        QStringLiteral("DELETE FROM kv_klubid"),
        QStringLiteral("INSERT INTO kv_klubid (ki_id, ki_name) SELECT seq, CONCAT('Klub ', seq) FROM "
                       "seq_1_to_%1")
            .arg(d.clubs),
        QStringLiteral("INSERT INTO kv_penztarak (pz_id, pz_name, kv_klubid) SELECT seq, "
                       "CONCAT('Pénztár ', seq), (seq - 1) DIV %1 + 1 FROM seq_1_to_%2")
            .arg(d.registersPerClub)
            .arg(d.clubs * d.registersPerClub),
        QStringLiteral("INSERT INTO kv_cikk (c_id, c_name, c_utolsobeker) SELECT seq, CONCAT('Termék ', "
                       "seq), 100 + seq * 3 FROM seq_1_to_%1")
            .arg(d.products),
        QStringLiteral("INSERT INTO kv_users (u_id, u_vezeteknev, u_keresztnev, u_tel, kv_klubid, "
                       "u_reg_date) SELECT seq, CONCAT('Vendég', seq), 'Anna', CONCAT('+3630', seq), "
                       "seq MOD %1 + 1, %2 FROM seq_1_to_%3")
            .arg(d.clubs)
            .arg(DayOf(d, QStringLiteral("(seq - 1)"), d.clients))
            .arg(d.clients),
        QStringLiteral("INSERT INTO kv_bentlevok (bent_uid, kv_klubid, bent_belep) SELECT seq, seq MOD "
                       "%1 + 1, NOW() FROM seq_1_to_300")
            .arg(d.clubs)};
    return runAll(c, s) && GenerateLarge(c, d);
}

bool GenerateLarge(DbConnection& c, const NapistatData& d) {
    if (!runAll(c, {QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"), QStringLiteral("SET UNIQUE_CHECKS = 0")}))
        return false;
    const qint64 pairs = d.entryRows / 2;
    // Pairs of an entry and an exit an hour later; the client's own club.
    const QString user = QStringLiteral("(1 + (seq DIV 2 * 48271) MOD %1)").arg(d.clients);
    if (!Chunked(
            c, QStringLiteral("kv_kibe_lepesek"), "kb_id", d.entryRows,
            QStringLiteral("INSERT INTO kv_kibe_lepesek (kb_id, kb_user, kb_irany, kb_datum, kb_idopont, "
                           "kb_berlet, kv_klubid) SELECT seq + 1, %1, seq MOD 2, DATE_FORMAT(%2, '%Y%m%d'), "
                           "TIME_FORMAT(SEC_TO_TIME(LEAST(86399, %3 + (seq MOD 2) * 3600)), '%H%i%s'), 1, "
                           "%1 MOD %4 + 1 FROM %5")
                .arg(user, DayOf(d, QStringLiteral("(seq DIV 2)"), pairs),
                     SecondsOf(QStringLiteral("(seq DIV 2)")))
                .arg(d.clubs)
                .arg(QStringLiteral("%1"))))
        return false;
    // Cash items of every type, a tenth of them money out, every fiftieth reversed or reversing.
    const int registers = d.clubs * d.registersPerClub;
    if (!Chunked(
            c, QStringLiteral("kv_ptetel"), "pt_id", d.cashItems,
            QStringLiteral(
                "INSERT INTO kv_ptetel (pt_id, pt_date, pt_uid, pt_cash, pt_type, pt_irany, pt_storno, "
                "pt_stornozott, pt_penztar, kv_klubid, pt_nyitasid) SELECT seq + 1, %1 + INTERVAL %2 "
                "SECOND, 1 + seq MOD %3, IF(seq MOD 10 = 0, -1, 1) * CAST(500 + (seq * 104729) MOD 20000 AS "
                "SIGNED), "
                "seq MOD 27 + 1, IF(seq MOD 10 = 0, 0, 1), IF(seq MOD 100 = 1, 1, 0), "
                "IF(seq MOD 100 = 0, 1, 0), seq MOD %4 + 1, (seq MOD %4) DIV %5 + 1, 1 FROM %6")
                .arg(DayOf(d, QStringLiteral("seq"), d.cashItems), SecondsOf(QStringLiteral("seq")))
                .arg(d.clients)
                .arg(registers)
                .arg(d.registersPerClub)
                .arg(QStringLiteral("%1"))))
        return false;
    // Sales of three lines; every fifth without a client, a few reversed with their reversal.
    const int sales = d.buffetLines / 3;
    const QString saleUser = QStringLiteral("IF(seq MOD 5 = 0, 0, 1 + (seq * 31) MOD %1)").arg(d.clients);
    if (!Chunked(c, QStringLiteral("kv_bufehead"), "bh_id", sales,
                 QStringLiteral(
                     "INSERT INTO kv_bufehead (bh_id, bh_user, bh_date, bh_storno, bh_stornozott, "
                     "kv_klubid) SELECT seq + 1, %1, %2 + INTERVAL %3 SECOND, IF(seq MOD 97 = 1, 1, 0), "
                     "IF(seq MOD 97 = 0, 1, 0), seq MOD %4 + 1 FROM %5")
                     .arg(saleUser, DayOf(d, QStringLiteral("seq"), sales), SecondsOf(QStringLiteral("seq")))
                     .arg(d.clubs)
                     .arg(QStringLiteral("%1"))))
        return false;
    const QString head = QStringLiteral("(seq DIV 3)");
    const QString product = QStringLiteral("(1 + seq MOD %1)").arg(d.products + 10);
    if (!Chunked(c, QStringLiteral("kv_bufe"), "b_id", d.buffetLines,
                 QStringLiteral(
                     "INSERT INTO kv_bufe (b_id, b_head, b_userid, b_cikk, b_date, b_menny, b_brutto, "
                     "kv_klubid) SELECT seq + 1, %1 + 1, %2, %3, %4 + INTERVAL %5 SECOND, 1 + seq MOD 3, "
                     "(1 + seq MOD 3) * (300 + %3 * 5), %1 MOD %6 + 1 FROM %7")
                     .arg(head, QString(saleUser).replace(QStringLiteral("seq"), head), product,
                          DayOf(d, head, sales), SecondsOf(head))
                     .arg(d.clubs)
                     .arg(QStringLiteral("%1"))))
        return false;
    if (!Chunked(
            c, QStringLiteral("kv_berletek"), "b_id", d.passes,
            QStringLiteral("INSERT INTO kv_berletek (b_id, b_minta, b_user, b_brutto, b_eladas, b_allapot, "
                           "kv_klubid) SELECT seq + 1, 1, 1 + (seq * 7) MOD %1, 10000 + (seq MOD 10) * 1000, "
                           "%2 + INTERVAL %3 SECOND, IF(seq MOD 20 = 0, 2, 0), seq MOD %4 + 1 FROM %5")
                .arg(d.clients)
                .arg(DayOf(d, QStringLiteral("seq"), d.passes), SecondsOf(QStringLiteral("seq")))
                .arg(d.clubs)
                .arg(QStringLiteral("%1"))))
        return false;
    return runAll(c,
                  {QStringLiteral("ANALYZE TABLE kv_users, kv_kibe_lepesek, kv_ptetel, kv_bufehead, kv_bufe, "
                                  "kv_berletek, kv_cikk, kv_bentlevok")});
}

// The rows of a select, or -1 on a failure (printed). Prepared afresh, as the screens run it.
int Open(DbConnection& c, const Sql& sql) {
    DataSet q(&c);
    c.forgetPrepared(sql.text());
    QString err;
    if (!q.open(sql, &err)) {
        std::fprintf(stderr, "failed: %s\n  %s\n", qPrintable(err), qPrintable(sql.text().left(300)));
        return -1;
    }
    return q.recordCount();
}

// The plan of a select, one line per table.
void PrintPlan(DbConnection& c, const Sql& sql) {
    QSqlQuery* q = nullptr;
    QString err;
    if (!c.run(Sql(QStringLiteral("EXPLAIN ") + sql.text(), sql.values()), &q, &err) || !q) {
        std::printf("      plan failed: %s\n", qPrintable(err));
        return;
    }
    while (q->next()) {
        const QSqlRecord r = q->record();
        auto v = [&](const char* f) { return r.value(QString::fromLatin1(f)).toString(); };
        std::printf("      %-3s %-12s %-16s %-7s %-28s rows %-9s %s\n", qPrintable(v("id")),
                    qPrintable(v("table")), qPrintable(v("select_type")), qPrintable(v("type")),
                    qPrintable(v("key")), qPrintable(v("rows")), qPrintable(v("Extra")));
    }
}

const char* MeasureName(DailyMeasure m) {
    switch (m) {
    case DailyMeasure::Visitors:
        return "visitors";
    case DailyMeasure::Registrations:
        return "registrations";
    case DailyMeasure::Cash:
        return "cash";
    case DailyMeasure::BuffetProfit:
        return "buffet profit";
    }
    return "";
}

const char* GroupingName(DailyGrouping g) {
    switch (g) {
    case DailyGrouping::Day:
        return "day";
    case DailyGrouping::Week:
        return "week";
    case DailyGrouping::Month:
        return "month";
    case DailyGrouping::Quarter:
        return "quarter";
    case DailyGrouping::Year:
        return "year";
    }
    return "";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString socket = socketArgument(args, "bench_napistat <server socket> [--keep]");
    if (socket.isEmpty())
        return 2;
    const NapistatData data;
    DbConnection c;
    // With --keep a database that is there is used, and filled further when a run stopped half way.
    const DbParams params = rootParams(socket, QString::fromLatin1(DbName));
    QString out;
    if (!(args.contains(QStringLiteral("--keep")) && c.open(params, &out))) {
        if (!createDatabase(socket, QString::fromLatin1(DbName), &out) || !c.open(params, &out)) {
            std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(out));
            return 1;
        }
    }
    if (RowsOf(c, QStringLiteral("kv_berletek")) < data.passes) {
        QElapsedTimer t;
        t.start();
        if (!Generate(c, data))
            return 1;
        std::fprintf(stderr, "generated in %.1f s\n", t.elapsed() / 1000.0);
    }

    QFile load(QStringLiteral("/proc/loadavg"));
    const QString loadavg =
        load.open(QIODevice::ReadOnly) ? QString::fromLatin1(load.readAll()).trimmed() : QString();
    QSqlQuery* q = nullptr;
    c.run(Sql(QStringLiteral("select @@innodb_buffer_pool_size, version()")), &q);
    const bool haveServer = q && q->next();
    std::printf("load average %s\n", qPrintable(loadavg));
    if (haveServer)
        std::printf("server %s, innodb_buffer_pool_size %lld MiB\n", qPrintable(q->value(1).toString()),
                    q->value(0).toLongLong() / (1024 * 1024));
    std::printf("data: %d clients, %lld entry rows, %d cash items, %d buffet lines, %d passes, %d clubs, %s "
                "to %s\n\n",
                data.clients, data.entryRows, data.cashItems, data.buffetLines, data.passes, data.clubs,
                qPrintable(data.first.toString(Qt::ISODate)), qPrintable(data.last.toString(Qt::ISODate)));

    // The point select of this run, what the other figures are measured against.
    const Figures point = measure(2000, [&](int i) {
        Open(c, Sql(QStringLiteral("select u_vezeteknev from kv_users where u_id = ?"),
                    {1 + (i * 7919) % data.clients}));
    });
    report("point select (u_id)", point);
    std::printf("\n");

    const QDate yearFrom(2024, 1, 1), yearTo(2024, 12, 31);
    const DailyMeasure measures[] = {DailyMeasure::Visitors, DailyMeasure::Registrations, DailyMeasure::Cash,
                                     DailyMeasure::BuffetProfit};
    const DailyGrouping groupings[] = {DailyGrouping::Day, DailyGrouping::Week, DailyGrouping::Month,
                                       DailyGrouping::Quarter, DailyGrouping::Year};
    const bool plans = !args.contains(QStringLiteral("--no-plans"));
    for (DailyMeasure m : measures)
        for (DailyGrouping g : groupings)
            for (int club : {1, 0}) {
                MeasureRequest r;
                r.measure = m;
                r.grouping = g;
                r.from = yearFrom;
                r.to = yearTo;
                r.fromTime = QTime(5, 0);
                r.toTime = QTime(23, 0);
                r.clubId = club;
                const Sql sql = DailyMeasures::SeriesSql(r);
                int rows = 0;
                const Figures f = measure(3, [&](int) { rows = Open(c, sql); });
                const QString what = QStringLiteral("%1 by %2, %3")
                                         .arg(QLatin1String(MeasureName(m)), QLatin1String(GroupingName(g)),
                                              club ? QStringLiteral("club 1") : QStringLiteral("all clubs"));
                report(qPrintable(what), f,
                       QStringLiteral("%1 bars, %2 point selects")
                           .arg(rows)
                           .arg(f.median / point.median, 0, 'f', 0));
                if (plans && (g == DailyGrouping::Day || g == DailyGrouping::Week))
                    PrintPlan(c, sql);
            }
    std::printf("\n");

    // The screen's default chart: visitors by day for the year, club 1 beside every club.
    MeasureRequest own;
    own.from = yearFrom;
    own.to = yearTo;
    own.fromTime = QTime(5, 0);
    own.toTime = QTime(23, 0);
    own.clubId = 1;
    MeasureRequest all = own;
    all.clubId = 0;
    const Figures f2 = measure(3, [&](int) {
        Open(c, DailyMeasures::SeriesSql(own));
        Open(c, DailyMeasures::SeriesSql(all));
    });
    report("F2: visitors by day, a year, club 1 and all", f2);

    // F1: the figures of a day.
    const QDate day(2024, 6, 12);
    for (auto [club, reg] : {std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 0}}) {
        const Sql sql = DailyFigures::FiguresSql(day, club, reg);
        const Figures f = measure(20, [&](int) { Open(c, sql); });
        report(qPrintable(QStringLiteral("F1: the day's figures, club %1 register %2").arg(club).arg(reg)), f,
               QStringLiteral("%1 point selects").arg(f.median / point.median, 0, 'f', 0));
        if (plans)
            PrintPlan(c, sql);
    }

    // A month's ranking: the two tables and the list.
    DataSet scratch(&c);
    const QDate monthFrom(2024, 5, 1), monthTo(2024, 5, 31);
    int listed = 0;
    const Figures rank = measure(5, [&](int) {
        QString err;
        if (!ConsumptionRanking::Rebuild(&scratch, monthFrom, monthTo, &err))
            std::fprintf(stderr, "ranking failed: %s\n", qPrintable(err));
        listed = Open(c, ConsumptionRanking::ListSql(0, false, QStringLiteral("HU")));
    });
    report("a month's consumption ranking", rank, QStringLiteral("%1 clients listed").arg(listed));
    if (plans) {
        const QList<Sql> rebuild = ConsumptionRanking::RebuildSql(monthFrom, monthTo);
        for (int i : {2, 5}) {
            const QString text = rebuild[i].text();
            PrintPlan(c, Sql(text.mid(text.indexOf(QStringLiteral("select"))), rebuild[i].values()));
        }
        PrintPlan(c, ConsumptionRanking::ListSql(0, false, QStringLiteral("HU")));
    }
    return 0;
}
