// Times the price lookup of a pass on a database of a large club.
//
//   bench_pricing <server socket> [--keep]
//
// Creates the database kv_bench_pricing on that server from the schema and seed of the source tree and
// fills it with 200,000 clients (a tenth with a price category of their own, loyalty points), 2,000
// client groups (half with a category) with 100,000 memberships, 10 price categories, 200 pass
// templates priced in every category, 2,000 discount rules (bound to clients, groups, categories,
// product groups, loyalty groups or dates) and 1,000,000 sold passes (skipped with --keep when the
// database already holds them). Then it times, for random clients: the loyalty group and the price of
// a random template as a seller asks for them (every statement, the rule list filled), the price alone,
// and the price routine alone on facts read before.

#include "benchsupport.h"
#include "dataset.h"
#include "dbconnection.h"
#include "priceservice.h"
#include "pricing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>

namespace {
const char* const DbName = "kv_bench_pricing";
constexpr int Clients = 200000;
constexpr int Groups = 2000;
constexpr int Memberships = 100000;
constexpr int Categories = 10;
constexpr int Templates = 200;
constexpr int Rules = 2000;
constexpr int Passes = 1000000;

// The rows come from the server's sequence tables. Rules: 1,500 bound to single clients, 400 to groups,
// 40 to categories, 30 to the templates' product groups, 15 to loyalty groups and 15 to dates around
// today.
bool generate(DbConnection& c) {
    const QStringList statements = {
        QStringLiteral(
            "insert into kv_arkategoriak (ak_id, ak_nev, ak_priority, ak_negtart, ak_negmax, ak_default)"
            " select seq, concat('Kategória ', seq), seq, 1000 * seq, 500 * seq, seq = 1"
            " from seq_1_to_%1")
            .arg(Categories),
        QStringLiteral("insert into kv_pontcsoportok (pcs_id, pcs_tol, pcs_ig, pcs_megnevezes)"
                       " select seq, (seq - 1) * 20, seq * 20 - 1, concat('Sáv ', seq) from seq_1_to_5"),
        QStringLiteral("insert into kv_users (u_id, u_vezeteknev, u_keresztnev, u_arkategoria, u_kedv_pont)"
                       " select seq, concat('Vezeték', seq % 977), concat('Kereszt', seq % 89),"
                       " if(seq % 10 = 0, 1 + seq % %2, 0), seq % 120 from seq_1_to_%1")
            .arg(Clients)
            .arg(Categories),
        QStringLiteral(
            "insert into kv_ucsoportok (ucs_id, ucs_csoport, ucs_arkategoria)"
            " select seq, concat('Csoport ', seq), if(seq % 2 = 0, 1 + seq % %2, 0) from seq_1_to_%1")
            .arg(Groups)
            .arg(Categories),
        QStringLiteral("insert ignore into kv_ucsusers (uu_userid, uu_ucsop)"
                       " select 1 + (seq * 7919) % %1, 1 + (seq * 104729) % %2 from seq_1_to_%3")
            .arg(Clients)
            .arg(Groups)
            .arg(Memberships),
        QStringLiteral(
            "insert into kv_cikkcsop (ccs_id, ccs_name, ccs_berletminta) select seq, concat('Bérletek ',"
            " seq), 1 from seq_1_to_5"),
        QStringLiteral(
            "insert into kv_berletmintak (bm_id, bm_name, bm_alkalmak, bm_napok, bm_csoportos, bm_afa,"
            " bm_vonalkod, bm_cikkcsop) select seq, concat('Bérlet ', seq), seq % 20, 30, 1, 1,"
            " lpad(seq, 8, '0'), 1 + seq % 5 from seq_1_to_%1")
            .arg(Templates),
        QStringLiteral("insert into kv_bm_arkat (bma_berletminta, bma_arkat, bma_brutto)"
                       " select t.seq, a.seq, 5000 + t.seq * 100 - a.seq * 150 from seq_1_to_%1 t"
                       " join seq_1_to_%2 a")
            .arg(Templates)
            .arg(Categories),
        QStringLiteral(
            "insert into kv_globalkedv (gk_szazalek, gk_osszeg, gk_visszaforgat, gk_interval, gk_start,"
            " gk_stop, gk_user, gk_ucsop, gk_arkat, gk_cikkcsop, gk_pontcsop)"
            " select 1 + seq % 3, (seq % 3) * 50, seq % 11 = 0, seq > 1985,"
            " curdate() - interval seq % 30 day, curdate() + interval cast(seq % 40 as signed) - 20 day,"
            " if(seq <= 1500, 1 + (seq * 7919) % %2, 0),"
            " if(seq > 1500 and seq <= 1900, 1 + (seq * 104729) % %3, 0),"
            " if(seq > 1900 and seq <= 1940, 1 + seq % %4, 0),"
            " if(seq > 1940 and seq <= 1970, 1 + seq % 5, 0),"
            " if(seq > 1970 and seq <= 1985, 1 + seq % 5, 0) from seq_1_to_%1")
            .arg(Rules)
            .arg(Clients)
            .arg(Groups)
            .arg(Categories),
        QStringLiteral("insert into kv_berletek (b_minta, b_user, b_arkat)"
                       " select 1 + seq % %2, 1 + (seq * 7919) % %3, 1 + seq % %4 from seq_1_to_%1")
            .arg(Passes)
            .arg(Templates)
            .arg(Clients)
            .arg(Categories),
        QStringLiteral("analyze table kv_users, kv_ucsusers, kv_ucsoportok, kv_globalkedv, kv_bm_arkat,"
                       " kv_berletek, kv_berletmintak"),
    };
    for (const QString& s : statements)
        if (!kvbench::run(c, s))
            return false;
    return true;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString socket = kvbench::socketArgument(app.arguments(), "bench_pricing <server socket> [--keep]");
    if (socket.isEmpty())
        return 2;
    const QString db = QString::fromLatin1(DbName);
    const DbParams params = kvbench::rootParams(socket, db);
    DbConnection c;
    QString err;
    bool fresh = true;
    if (app.arguments().contains(QStringLiteral("--keep")) && c.open(params, &err)) {
        DataSet q(&c);
        fresh = !(q.open(Sql(QStringLiteral("select count(*) as n from kv_berletek"))) &&
                  q.toInt(QStringLiteral("n")) == Passes);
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
    if (fresh) {
        QElapsedTimer t;
        t.start();
        if (!generate(c))
            return 1;
        std::fprintf(stderr, "generated in %.1f s\n", t.elapsed() / 1000.0);
    }
    DataSet counts(&c);
    counts.open(Sql(QStringLiteral("select (select count(*) from kv_users) as u, (select count(*) from"
                                   " kv_ucsusers) as m, (select count(*) from kv_globalkedv) as r,"
                                   " (select count(*) from kv_berletek) as p")));
    std::printf(
        "%d clients, %d groups with %d memberships, %d rules, %d templates in %d categories, %d passes\n",
        counts.toInt(QStringLiteral("u")), Groups, counts.toInt(QStringLiteral("m")),
        counts.toInt(QStringLiteral("r")), Templates, Categories, counts.toInt(QStringLiteral("p")));

    PriceService prices(c);
    DataSet list(&c);
    prices.setRuleList(&list);
    QRandomGenerator rnd(20240510);
    auto client = [&] { return 1 + int(rnd.bounded(Clients)); };
    auto pass = [&] { return 1 + int(rnd.bounded(Templates)); };

    // Warm the server's caches and the prepared statements once.
    for (int i = 0; i < 50; ++i)
        prices.GetPassPrice(client(), 0, pass(), 0);

    int rulesSeen = 0;
    const kvbench::Figures seller = kvbench::measure(2000, [&](int) {
        const int id = client();
        bool found = false;
        const int points = prices.PointsGroupOf(id, &found);
        const PriceOutcome p = prices.GetPassPrice(id, 0, pass(), points);
        rulesSeen += int(p.rules.size());
    });
    kvbench::report("points group + GetPassPrice (a seller)", seller,
                    QStringLiteral("%1 rules a lookup on average").arg(rulesSeen / 2000.0, 0, 'f', 2));
    const kvbench::Figures points = kvbench::measure(2000, [&](int) { prices.PointsGroupOf(client()); });
    kvbench::report("points group alone (one statement)", points);
    const kvbench::Figures alone = kvbench::measure(
        2000, [&](int) { prices.GetPassPrice(client(), 0, pass(), 1 + int(rnd.bounded(5))); });
    kvbench::report("GetPassPrice", alone);
    const kvbench::Figures group =
        kvbench::measure(500, [&](int) { prices.GetPassPrice(0, 1 + int(rnd.bounded(Groups)), pass(), 0); });
    kvbench::report("GetPassPrice of a group sale", group);
    if (!prices.lastError().isEmpty()) {
        std::fprintf(stderr, "a lookup failed: %s\n", qPrintable(prices.lastError()));
        return 1;
    }

    // The price routine alone: the facts of 200 random lookups, each priced many times.
    std::vector<PriceFacts> facts;
    for (int i = 0; i < 200; ++i) {
        const int id = client();
        facts.push_back(prices.ReadPassFacts(id, 0, pass(), prices.PointsGroupOf(id)));
    }
    std::vector<double> us;
    int applied = 0, negative = 0;
    for (int round = 0; round < 20; ++round)
        for (const PriceFacts& f : facts) {
            QElapsedTimer t;
            t.start();
            const PriceOutcome p = PriceOf(f);
            const DiscountSums s = SumDiscounts(p.price, p.rules);
            us.push_back(t.nsecsElapsed() / 1e3);
            applied += int(p.rules.size());
            negative += s.negative ? 1 : 0;
        }
    const kvbench::Figures pure = kvbench::figuresOf(us);
    std::printf("%-46s median %8.3f us   p95 %8.3f us   %.2f rules a sale, %d of %d sums below 0\n",
                "PriceOf + SumDiscounts", pure.median, pure.p95, double(applied) / double(us.size()),
                negative, int(us.size()));
    return 0;
}
