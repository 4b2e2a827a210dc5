// Times the entry road of the reception desk on a large club: from the card text as the reader hands
// it over to the committed entry row (identify the client, the desk's load with his usable passes, the
// checks F1 reads at its moment, the entry), and prints beside it the same run's point select on the
// same connection, the statements each road sends and the server's settings.
//
//   bench_entry <server socket> [rounds, default 2000] [clients, default 200000] [entry rows, default
//   5000000] [--keep]
//
// Creates the database kv_bench_entry on that server from the schema and seed of the source tree and
// fills it with the generator of entrybenchdata.h (with --keep, the one a former run left there is used
// again). Every client's usable passes stand listed as his earlier identifications left them (a club
// that has run a while). Two roads, taking turns, each <rounds> times on clients picked at random:
//  - the usual swipe: his passes are as they were at his last visit;
//  - a changed list: one of his passes was changed since (its valid-to day), so the desk lists them anew.
// Each round lets the client out again afterwards (the exit is not timed). The road sends no controller
// command.

#include "clientservice.h"
#include "clock.h"
#include "dbconnection.h"
#include "entrybenchdata.h"
#include "entrydesk.h"
#include "foglalaslista.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

namespace {
const char* const DbName = "kv_bench_entry";
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool keep = args.removeAll(QStringLiteral("--keep")) > 0;
    const QString socket =
        kvbench::socketArgument(args, "bench_entry <server socket> [rounds, default 2000] [clients, default "
                                      "200000] [entry rows, default 5000000] [--keep]");
    if (socket.isEmpty())
        return 2;
    const int rounds = args.size() > 2 ? args[2].toInt() : 2000;
    kvbench::EntryClub club;
    if (args.size() > 3)
        club.clients = args[3].toInt();
    if (args.size() > 4)
        club.entryRows = args[4].toLongLong();

    std::printf("load average at the start: %s\n", qPrintable(kvbench::loadAverage()));
    DbConnection c;
    if (!kvbench::openEntryClub(c, socket, QString::fromLatin1(DbName), keep, club))
        return 1;
    std::printf("club: %d clients, %lld entry rows\n", club.clients, club.entryRows);

    // Nobody inside from a former run that stopped half way, and every client's passes listed.
    if (!kvbench::run(c, QStringLiteral("insert into kv_kibe_lepesek (kb_irany, kb_datum, kb_idopont, kb_user, "
                                        "kv_klubid, kb_login) select 1, date_format(now(), '%Y%m%d'), "
                                        "time_format(now(), '%H%i%s'), bent_uid, 1, 'bench' from kv_bentlevok")) ||
        !kvbench::listEveryClient(c))
        return 1;
    kvbench::printServerSettings(c);

    QRandomGenerator rnd(4711);
    auto someone = [&] { return 21 + int(rnd.bounded(quint32(club.clients - 20))); };
    kvbench::PointSelects points(c, club.clients);

    // The bookings answer the desk's pending tests, as in the program.
    InstallBookingHooks();
    DeskInfo desk;
    desk.login = QStringLiteral("bench");
    desk.clubId = 1;
    int entered = 0, refused = 0;
    // The road as the desk runs it: the card's client, his load (a list to write anew kept for his
    // entry), F1 with its checks of the moment and the entry.
    int round = 0;
    auto road = [&](kvbench::RoadMeter& meter, int client) {
        const QString card = QStringLiteral("C%1").arg(client);
        points.before(round++);
        meter.start();
        const int id = ClientService(c).FindByCard(card);
        EntryDesk d(c, desk);
        const DeskLoad load = d.Load(id, true);
        int entry = 0;
        if (load.ok && !load.passes.empty()) {
            EnterRequest r;
            r.clientId = id;
            r.pass = load.passes.front();
            r.pendingClassBooking = load.pendingClassBooking;
            r.pendingRoomBooking = load.pendingRoomBooking;
            entry = d.CheckAndEnter(r, load.client, Clock::now()).entryId;
        }
        meter.stop();
        if (entry != 0) {
            ++entered;
            d.ExitClient(id);
        } else {
            ++refused;
        }
    };

    // The two roads take turns, so that both see the machine as it is.
    kvbench::RoadMeter usual(c), changed(c);
    for (int i = 0; i < rounds; ++i) {
        road(usual, someone());
        const int client = someone();
        // His own pass was extended (or shortened back) since his last visit (untimed): the listed row
        // no longer matches.
        if (!kvbench::run(c, QStringLiteral("update kv_berletek set b_ig = if(b_ig = '20991231', '20981231', "
                                            "'20991231') where b_user = %1 and b_csoport = 0 and b_alkalmak = 0")
                                 .arg(client)))
            return 1;
        road(changed, client);
    }

    const double point = points.median();
    std::printf("point select by primary key, same connection, 20 in a row every 20 rounds: median %.3f ms (%zu)\n",
                point, points.count());
    std::printf("targets: p50 at most 15 point selects, p99 at most 50; at most 9 statements on the usual "
                "swipe\n");
    usual.report("card to committed entry, usual swipe (listed passes unchanged)", point);
    changed.report("card to committed entry, listed passes changed", point);
    std::printf("entered %d, refused %d\n", entered, refused);
    std::printf("load average at the end: %s\n", qPrintable(kvbench::loadAverage()));
    if (!keep) {
        QString out;
        kvbench::runScript(socket, QStringLiteral("mysql"),
                           QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(DbName), &out);
    }
    return 0;
}
