// Times the entry road of the reception desk on a large club: from the card text as the reader hands
// it over to the committed entry row (identify the client, the desk's load with his usable passes
// rebuilt, the entry checks, the entry), and prints the road's statement count, a point select's time
// in the same run and the server's buffer pool and flush settings.
//
//   bench_entry <server socket> [rounds, default 2000] [clients, default 200000] [entry rows, default
//   5000000]
//
// Creates the database kv_bench_entry on that server from the schema and seed of the source tree and
// fills it with the generator of entrybenchdata.h. Each round enters one client picked at random and lets
// him out again afterwards (the exit is not timed). The road sends no controller command.

#include "benchsupport.h"
#include "clientservice.h"
#include "clock.h"
#include "dataset.h"
#include "dbconnection.h"
#include "entrybenchdata.h"
#include "entrydesk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>

namespace {
const char* const DbName = "kv_bench_entry";

double percentile(std::vector<double> ms, double p) {
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(ms.size() * p))];
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString socket =
        kvbench::socketArgument(args, "bench_entry <server socket> [rounds, default 2000] [clients, default "
                                      "200000] [entry rows, default 5000000]");
    if (socket.isEmpty())
        return 2;
    const int rounds = args.size() > 2 ? args[2].toInt() : 2000;
    kvbench::EntryClub club;
    if (args.size() > 3)
        club.clients = args[3].toInt();
    if (args.size() > 4)
        club.entryRows = args[4].toLongLong();

    QString out;
    QElapsedTimer build;
    build.start();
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
    if (!kvbench::buildEntryClub(socket, QString::fromLatin1(DbName), c, club))
        return 1;
    std::printf("club: %d clients, %lld entry rows, built in %.1f s\n", club.clients, club.entryRows,
                build.elapsed() / 1000.0);

    // KV_BENCH_LISTED: every client's usable passes stand listed as his earlier identifications left
    // them (a club that has run a while); without it every first identification lists them anew.
    if (qEnvironmentVariableIsSet("KV_BENCH_LISTED")) {
        const QString fields = QStringLiteral("b_id, b_minta, b_tol, b_ig, b_user, b_csoport, b_login, "
                                              "b_alkalmak, b_napok, 1 from kv_berletek ");
        const QString usable = QStringLiteral(" and (b_ig >= date_format(curdate(), '%Y%m%d') or b_napok = "
                                              "0) and (b_alkalmak = 0 or b_akt_alk <> "
                                              "0) and b_allapot = 0");
        if (!kvbench::run(c,
                          QStringLiteral("insert into kv_user_berlet (ub_belepo, ub_berletid, ub_bminta, "
                                         "ub_tol, ub_ig, ub_user, ub_ucsop, ub_login, ub_alkalmak, ub_napok, "
                                         "kv_klubid) select b_user, ") +
                              fields + QStringLiteral("where b_user <> 0 and b_csoport = 0") + usable +
                              QStringLiteral(" union all select uu_userid, ") + fields +
                              QStringLiteral("join kv_ucsusers on uu_ucsop = b_csoport where b_csoport <> 0 "
                                             "and (b_user = 0 or b_user = uu_userid)") +
                              usable))
            return 1;
        std::printf("listed passes: as earlier identifications left them\n");
    }

    DataSet v(&c);
    v.open(Sql("SELECT @@innodb_buffer_pool_size AS pool, @@innodb_flush_log_at_trx_commit AS flush, "
               "@@sync_binlog AS sync_binlog, @@log_bin AS log_bin, @@innodb_flush_method AS method"));
    std::printf(
        "server: innodb_buffer_pool_size %s, innodb_flush_log_at_trx_commit %s, sync_binlog %s, log_bin %s, "
        "innodb_flush_method %s\n",
        qPrintable(v.str("pool")), qPrintable(v.str("flush")), qPrintable(v.str("sync_binlog")),
        qPrintable(v.str("log_bin")), qPrintable(v.str("method")));

    QRandomGenerator rnd(4711);
    auto someone = [&] { return 21 + int(rnd.bounded(quint32(club.clients - 20))); };
    std::vector<double> point;
    for (int i = 0; i < rounds; ++i) {
        DataSet q(&c);
        QElapsedTimer t;
        t.start();
        q.open(Sql("select u_id, u_egyenleg from kv_users where u_id = ?", {someone()}));
        point.push_back(t.nsecsElapsed() / 1e6);
    }

    DeskInfo desk;
    desk.login = QStringLiteral("bench");
    desk.clubId = 1;
    int statements = 0;
    QElapsedTimer since;
    since.start();
    const bool trace = qEnvironmentVariableIsSet("KV_BENCH_TRACE");
    c.setStatementHook([&](DbConnection::HookPoint p, const Sql& sql) {
        if (p != DbConnection::HookPoint::CommitAnswer)
            ++statements;
        if (trace)
            std::printf("%8.3f %s\n", since.nsecsElapsed() / 1e6, qPrintable(sql.text().left(70)));
        since.restart();
        return false;
    });
    std::vector<double> road;
    int entered = 0, refused = 0, roadStatements = 0;
    for (int i = 0; i < rounds; ++i) {
        const QString card = QStringLiteral("C%1").arg(someone());
        statements = 0;
        QElapsedTimer t;
        t.start();
        const int id = ClientService(c).FindByCard(card);
        EntryDesk d(c, desk);
        const DeskLoad load = d.Load(id);
        int entry = 0;
        if (load.ok && !load.passes.empty()) {
            const UsablePass& pass = load.passes.front();
            const EntryRuling rule = EntryRule(&pass, load.client, Clock::now(), load.peakNow);
            if (rule.verdict == EntryVerdict::Enter) {
                EnterRequest r;
                r.clientId = id;
                r.pass = pass;
                r.pendingClassBooking = load.pendingClassBooking;
                r.pendingRoomBooking = load.pendingRoomBooking;
                entry = d.EnterClient(r).entryId;
            }
        }
        road.push_back(t.nsecsElapsed() / 1e6);
        if (i == 0)
            roadStatements = statements;
        if (entry != 0) {
            ++entered;
            d.ExitClient(id);
        } else {
            ++refused;
        }
    }
    c.setStatementHook({});
    std::printf("point select (u_id)                   median %8.3f ms\n", percentile(point, 0.5));
    std::printf("card to committed entry (%d rounds)  median %8.3f ms   p99 %8.3f ms   max %8.3f ms\n",
                rounds, percentile(road, 0.5), percentile(road, 0.99), percentile(road, 1.0));
    std::printf(
        "statements on the road: %d (units' begin, token and commit included); entered %d, refused %d\n",
        roadStatements, entered, refused);
    if (!qEnvironmentVariableIsSet("KV_BENCH_KEEP"))
        kvbench::runScript(socket, QStringLiteral("mysql"),
                           QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(DbName), &out);
    return 0;
}
