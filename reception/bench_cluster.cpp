// Times the three operations of a busy desk, a pass sale, a buffet sale (a cart of three lines) and an
// entry (card to committed entry), on one server, on one node of a cluster, and on two nodes at once.
//
//   bench_cluster <server socket> [<second server socket>] [rounds, default 300]
//
// Creates the database kv_bench_cluster on the first server from the schema and seed of the source
// tree (a club of 4,000 clients with their passes, the reception's generator) with two clubs, each a
// register and a store of its own. With one socket a desk of club 1 works there alone; with two (two
// nodes of one cluster) a desk of club 1 on the first and a desk of club 2 on the second work at once,
// each on its own clients. Prints, per desk, the median and the 99th percentile of each operation, the
// point select's median of the same run, whether the server is a cluster node, the server's settings
// and the machine's load.

#include "benchsupport.h"
#include "buffetservice.h"
#include "clientservice.h"
#include "clock.h"
#include "dataset.h"
#include "dbconnection.h"
#include "entrybenchdata.h"
#include "entrydesk.h"
#include "passsale.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>
#include <latch>
#include <thread>

namespace {
const char* const DbName = "kv_bench_cluster";
constexpr int Clients = 4000;
constexpr int Products = 50;

bool generate(DbConnection& c) {
    return kvbench::runAll(
        c,
        {
            QStringLiteral("insert into kv_penztarak (pz_id, pz_name, kv_klubid) values (1, 'Recepció', 1), "
                           "(2, 'Recepció', 2)"),
            QStringLiteral("insert into kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid) values "
                           "(now(), 1, 1, 1), (now(), 1, 2, 2)"),
            QStringLiteral("insert into kv_cikkcsop (ccs_id, ccs_name, ccs_button, ccs_bufe) values (1, "
                           "'Italok', 'Italok', 1)"),
            QStringLiteral("insert into kv_raktarak (rakt_id, rakt_name, kv_klubid) values (1, 'Büfé', 1), "
                           "(2, 'Büfé', 2)"),
            QStringLiteral("insert into kv_cikk (c_id, c_name, c_csid, c_kategoria, c_afa, c_button) select "
                           "seq, concat('Termék ', seq), 1, 2, 1, concat('T', seq) from seq_1_to_%1")
                .arg(Products),
            QStringLiteral("insert into kv_raktmenny (rm_rakt, rm_cikk, rm_menny, kv_klubid) select r.seq, "
                           "c_id, 1000000, r.seq from kv_cikk join seq_1_to_2 r"),
        });
}

struct Desk {
    DeskInfo info;
    QString socket;
    int parity = 0; // its clients: the odd ones (1) or the even ones (0)
    std::vector<double> passSale, buffetSale, entry, point;
    QString failure;
    bool node = false;
};

void work(Desk& d, int rounds, std::latch& start) {
    DbConnection c;
    QString err;
    if (!c.open(kvbench::rootParams(d.socket, QString::fromLatin1(DbName)), &err)) {
        d.failure = err;
        start.count_down();
        return;
    }
    d.node = c.clusterNode();
    QRandomGenerator rnd(4711 + d.parity);
    auto someone = [&] { return 21 + 2 * int(rnd.bounded(quint32(Clients / 2 - 20))) + d.parity; };
    PassSale passes(c, d.info);
    BuffetService buffet(c);
    start.arrive_and_wait();
    for (int i = 0; i < rounds && d.failure.isEmpty(); ++i) {
        QElapsedTimer t;
        t.start();
        DataSet q(&c);
        q.open(Sql("select u_id, u_egyenleg from kv_users where u_id = ?", {someone()}));
        d.point.push_back(t.nsecsElapsed() / 1e6);

        PassSaleForm f;
        f.registerId = d.info.registerId;
        f.clientId = someone();
        f.templateId = 1;
        f.days = 30;
        f.validFrom = QDate::currentDate();
        f.validTo = f.validFrom.addDays(30);
        f.categoryPrice = f.price = Money::fromInt(12000);
        t.restart();
        const PassOutcome sold = passes.SellPass(f, 1, PassRounding());
        d.passSale.push_back(t.nsecsElapsed() / 1e6);
        if (!sold.ok) {
            d.failure = QStringLiteral("pass sale: ") + sold.messageKey + QLatin1Char(' ') + sold.error;
            break;
        }

        const int client = someone();
        t.restart();
        for (int line = 0; line < 3; ++line) {
            CartLineInput l;
            l.clientId = client;
            l.productId = 1 + (client + line * 7) % Products;
            l.storeId = d.info.storeId;
            l.vatId = 1;
            l.category = 1;
            l.quantity = Money::fromInt(1);
            l.sums.categoryPrice = l.sums.price = Money::fromInt(250 + 10 * line);
            if (!buffet.AddItem(d.info, l, true).ok)
                d.failure = QStringLiteral("cart line: ") + buffet.lastError();
        }
        SaleRequest s;
        s.clientId = client;
        s.registerId = d.info.registerId;
        s.mode = BuffetMode::Cash;
        const SaleResult r = buffet.Sell(d.info, s);
        d.buffetSale.push_back(t.nsecsElapsed() / 1e6);
        if (!r.ok)
            d.failure = QStringLiteral("buffet sale: ") + r.messageKey + QLatin1Char(' ') + r.error;

        const int guest = someone();
        t.restart();
        const int id = ClientService(c).FindByCard(QStringLiteral("C%1").arg(guest));
        EntryDesk desk(c, d.info);
        const DeskLoad load = desk.Load(id);
        int entered = 0;
        if (load.ok && !load.passes.empty()) {
            const UsablePass& pass = load.passes.front();
            if (EntryRule(&pass, load.client, Clock::now(), load.peakNow).verdict == EntryVerdict::Enter) {
                EnterRequest e;
                e.clientId = id;
                e.pass = pass;
                e.pendingClassBooking = load.pendingClassBooking;
                e.pendingRoomBooking = load.pendingRoomBooking;
                entered = desk.EnterClient(e).entryId;
            }
        }
        if (entered != 0) {
            d.entry.push_back(t.nsecsElapsed() / 1e6);
            desk.ExitClient(id); // not timed
        }
    }
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString socket = kvbench::socketArgument(
        args, "bench_cluster <server socket> [<second server socket>] [rounds, default 300]");
    if (socket.isEmpty())
        return 2;
    QString second;
    int rounds = 300;
    for (int i = 2; i < args.size(); ++i) {
        bool number = false;
        const int n = args[i].toInt(&number);
        if (number)
            rounds = n;
        else
            second = args[i];
    }

    QString out;
    if (!kvbench::createDatabase(socket, QString::fromLatin1(DbName), &out)) {
        std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(out));
        return 1;
    }
    DbConnection c;
    QString err;
    if (!c.open(kvbench::rootParams(socket, QString::fromLatin1(DbName)), &err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    kvbench::EntryClub club;
    club.clients = Clients;
    club.entryRows = 20000;
    club.groups = 50;
    if (!kvbench::buildEntryClub(socket, QString::fromLatin1(DbName), c, club) || !generate(c))
        return 1;
    kvbench::printServerSettings(c);

    std::vector<Desk> desks(second.isEmpty() ? 1 : 2);
    for (size_t i = 0; i < desks.size(); ++i) {
        Desk& d = desks[i];
        d.info.login = QStringLiteral("bench");
        d.info.clubId = int(i) + 1;
        d.info.registerId = int(i) + 1;
        d.info.storeId = int(i) + 1;
        d.socket = i == 0 ? socket : second;
        d.parity = int(i == 0);
    }
    std::latch start(std::ptrdiff_t(desks.size()));
    std::vector<std::thread> threads;
    for (Desk& d : desks)
        threads.emplace_back([&] { work(d, rounds, start); });
    for (std::thread& t : threads)
        t.join();

    int status = 0;
    for (size_t i = 0; i < desks.size(); ++i) {
        const Desk& d = desks[i];
        std::printf("desk %zu of %zu on %s (%s), %d rounds\n", i + 1, desks.size(), qPrintable(d.socket),
                    d.node ? "a cluster node" : "a single server", rounds);
        if (!d.failure.isEmpty()) {
            std::printf("  failed: %s\n", qPrintable(d.failure));
            status = 1;
            continue;
        }
        std::printf("  point select (u_id)                     median %8.3f ms\n",
                    kvbench::percentile(d.point, 0.5));
        for (const auto& [what, ms] :
             {std::pair{"pass sale", &d.passSale}, std::pair{"buffet sale (3 lines)", &d.buffetSale},
              std::pair{"entry (card to committed entry)", &d.entry}})
            if (!ms->empty())
                std::printf("  %-38s  p50 %8.3f ms   p99 %8.3f ms\n", what, kvbench::percentile(*ms, 0.5),
                            kvbench::percentile(*ms, 0.99));
    }
    std::printf("load average %s\n", qPrintable(kvbench::loadAverage()));
    kvbench::runScript(socket, QStringLiteral("mysql"),
                       QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(DbName), &out);
    return status;
}
