// Times the pass list and the monthly instalment run on the database of a large club.
//
//   bench_passes <server socket> [--keep]
//
// Creates the database kv_bench_passes on that server from the schema and seed of the source tree and
// fills it with 200,000 clients, 2,000 client groups, 200 pass templates (ten of them by instalments)
// and 1,000,000 passes sold over three years (a tenth to groups, one in twenty by instalments, a fifth
// still valid), skipped with --keep when the database already holds them. Then it times, for random
// clients: the client's usable passes as the desk asks for them, the pass screen's list (valid passes,
// at most 50) for everybody and for one client, and the monthly switch-off of the instalment passes.

#include "benchsupport.h"
#include "dataset.h"
#include "dbconnection.h"
#include "passsale.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>

namespace {
const char* const DbName = "kv_bench_passes";
constexpr int Clients = 200000;
constexpr int Groups = 2000;
constexpr int Templates = 200;
constexpr int Passes = 1000000;

bool generate(DbConnection& c) {
    return kvbench::runAll(
        c,
        {
            QStringLiteral(
                "insert into kv_users (u_id, u_vezeteknev, u_keresztnev) select seq, concat('Vezeték', seq %"
                " 977), concat('Kereszt', seq % 89) from seq_1_to_%1")
                .arg(Clients),
            QStringLiteral(
                "insert into kv_ucsoportok (ucs_id, ucs_csoport) select seq, concat('Csoport ', seq) from"
                " seq_1_to_%1")
                .arg(Groups),
            QStringLiteral(
                "insert into kv_berletmintak (bm_id, bm_name, bm_alkalmak, bm_napok, bm_csoportos, bm_afa,"
                " bm_vonalkod, bm_reszlet, bm_reszlet_ar) select seq, concat('Bérlet ', seq), seq % 20, 30,"
                " 1, 1, lpad(seq, 8, '0'), seq % 20 = 0, if(seq % 20 = 0, 10000, 0) from seq_1_to_%1")
                .arg(Templates),
            // Every tenth pass a group's, every twentieth (of the rest) by instalments; sold over three
            // years, valid for 30 days, so about a fifth of the last ones are valid; a few cancelled.
            QStringLiteral(
                "insert into kv_berletek (b_minta, b_user, b_csoport, b_alkalmak, b_napok, b_brutto, "
                "b_eladas, "
                "b_tol,"
                " b_ig, b_allapot, b_akt_alk, b_fizmod, b_aktiv, b_reszlet_date, kv_klubid)"
                " select if(seq % 20 = 3, 20, 1 + seq % %2), if(seq % 10 = 0, 0, 1 + (seq * 7919) % %3),"
                " if(seq % 10 = 0, 1 + seq % %4, 0), 10, 30, 12000,"
                " now() - interval (%1 - seq) * 95 second,"
                " date_format(now() - interval (%1 - seq) * 95 second, '%Y%m%d'),"
                " date_format(now() - interval (%1 - seq) * 95 second + interval 30 day, '%Y%m%d'),"
                " if(seq % 97 = 0, 2, 0), seq % 11, if(seq % 20 = 3, 8, 1), 1,"
                " if(seq % 20 = 3, date_format(now() - interval (%1 - seq) * 95 second, '%Y%m%d'), 0), 1"
                " from seq_1_to_%1")
                .arg(Passes)
                .arg(Templates)
                .arg(Clients)
                .arg(Groups),
            QStringLiteral("analyze table kv_users, kv_ucsoportok, kv_berletmintak, kv_berletek"),
        });
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString socket = kvbench::socketArgument(app.arguments(), "bench_passes <server socket> [--keep]");
    if (socket.isEmpty())
        return 2;
    DbConnection c;
    QString err;
    if (!kvbench::openGenerated(c, socket, QString::fromLatin1(DbName),
                                app.arguments().contains(QStringLiteral("--keep")),
                                QStringLiteral("select count(*) as n from kv_berletek"), Passes, generate))
        return 1;
    DataSet counts(&c);
    counts.open(
        Sql(QStringLiteral("select (select count(*) from kv_berletek) as p, (select count(*) from"
                           " kv_berletek where b_csoport <> 0) as g, (select count(*) from kv_berletek"
                           " where b_reszlet_date <> 0) as r, (select count(*) from kw_berletek where erv"
                           " = 1) as v")));
    std::printf("%d clients, %d groups, %d passes (%d of groups, %d by instalments, %d valid)\n", Clients,
                Groups, counts.toInt(QStringLiteral("p")), counts.toInt(QStringLiteral("g")),
                counts.toInt(QStringLiteral("r")), counts.toInt(QStringLiteral("v")));

    QRandomGenerator rnd(20261218);
    auto client = [&] { return 1 + int(rnd.bounded(Clients)); };
    int rows = 0;
    auto list = [&](const Sql& sql) {
        DataSet q(&c);
        if (!q.open(sql, &err)) {
            std::fprintf(stderr, "%s\n", qPrintable(err));
            std::exit(1);
        }
        rows += q.recordCount();
    };
    for (int i = 0; i < 50; ++i)
        list(Sql(QStringLiteral("select * from kw_berletek where b_user = ? and erv = 1"), {client()}));

    rows = 0;
    const kvbench::Figures usable = kvbench::measure(2000, [&](int) {
        list(Sql(QStringLiteral(
                     "select b_id, b_minta, bm_name, b_akt_alk, b_ig from kw_berletek where b_user = ? and"
                     " erv = 1 order by b_ig"),
                 {client()}));
    });
    kvbench::report("one client's usable passes (desk)", usable,
                    QStringLiteral("%1 passes on average").arg(rows / 2000.0, 0, 'f', 2));
    const kvbench::Figures all = kvbench::measure(200, [&](int) {
        list(Sql(QStringLiteral("select * from kw_berletek where 1=1 and erv = 1 order by f_eladas_date "
                                "desc, b_id desc limit 0, 50")));
    });
    kvbench::report("the list: valid passes, at most 50", all);
    rows = 0;
    const kvbench::Figures own = kvbench::measure(2000, [&](int) {
        list(Sql(QStringLiteral("select * from kw_berletek where 1=1 and erv = 1 and b_user = ? order by"
                                " f_eladas_date desc, b_id desc limit 0, 50"),
                 {client()}));
    });
    kvbench::report("the list of one client", own,
                    QStringLiteral("%1 rows on average").arg(rows / 2000.0, 0, 'f', 2));

    // The monthly run: due today (run day today, last month's run recorded).
    const QDate today = QDate::currentDate();
    kvbench::run(c, QStringLiteral("delete from kv_reszlet_datum"));
    kvbench::run(
        c, QStringLiteral("update kv_berletek set b_aktiv = 1 where b_reszlet_date > 0 and b_aktiv = 0"));
    kvbench::run(c, QStringLiteral("insert into kv_reszlet_datum (rd_datum) values ('%1')")
                        .arg(today.addMonths(-1).toString(QStringLiteral("yyyyMMdd"))));
    DeskInfo desk;
    desk.login = QStringLiteral("bench");
    PassSale sale(c, desk);
    bool ran = false;
    QElapsedTimer t;
    t.start();
    if (!sale.CheckInstalmentDay(today, today.day(), &ran, &err) || !ran) {
        std::fprintf(stderr, "the run failed: %s\n", qPrintable(err));
        return 1;
    }
    const double runMs = t.nsecsElapsed() / 1e6;
    DataSet off(&c);
    off.open(Sql(
        QStringLiteral("select count(*) as n from kv_berletek where b_reszlet_date > 0 and b_aktiv = 0")));
    std::printf("%-46s %8.1f ms   %d passes switched off\n", "the monthly instalment run", runMs,
                off.toInt(QStringLiteral("n")));
    return 0;
}
