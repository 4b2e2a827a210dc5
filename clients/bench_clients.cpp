// Times the client lookups, reading a client and the client list on a database of many clients.
//
//   bench_clients <server socket> [clients, default 200000] [--keep]
//
// Creates the database kv_bench_clients on that server from the schema and seed of the source tree,
// fills it with generated clients (skipped when it already holds that many and --keep was given
// before), runs each operation many times and prints the median and the 95th percentile.

#include "benchsupport.h"
#include "clientgroups.h"
#include "clientlist.h"
#include "clientservice.h"
#include "dataset.h"
#include "dbconnection.h"
#include "transaction.h"

#include <QCoreApplication>
#include <QRandomGenerator>

using namespace kvbench;

namespace {
// bench_labels opens this same database through a literal of its own, so the two names must stay
// equal.
const char* const DbName = "kv_bench_clients";

// Client ids run from 1 to count without gaps, and the card, barcode, phone, mobile and finger
// number of a client are computed from the id alone. main relies on this: it draws an id and
// rebuilds the stored value by the same formula, so a format changed here must be changed in its
// lookups too. Returns false at the first batch that fails.
bool generate(DbConnection& c, int count) {
    QRandomGenerator rng(20240315);
    const int perStatement = 500;
    // One statement in one transaction carries up to 500 rows of 15 values. With count 1200 the
    // batches start at 1, 501 and 1001, and the last one ends at 1200 instead of 1500.
    for (int start = 1; start <= count; start += perStatement) {
        QString err;
        const bool ok = RunInTransaction(
            c,
            [&](Transaction&) {
                Sql sql(QStringLiteral(
                    "insert into kv_users (u_id, u_vonalkod, u_tgsid, u_vezeteknev, u_keresztnev,"
                    " u_szuletett, u_irsz, u_ut, u_hsz, u_tel, u_mobil, u_egyenleg, u_inaktiv,"
                    " u_tagkod, u_finger) values "));
                const int end = std::min(count, start + perStatement - 1);
                for (int id = start; id <= end; ++id) {
                    const QString surname =
                        QString::fromUtf8(Surnames[rng.bounded(int(sizeof(Surnames) / sizeof(*Surnames)))]);
                    const QString given = QString::fromUtf8(
                        GivenNames[rng.bounded(int(sizeof(GivenNames) / sizeof(*GivenNames)))]);
                    // Only the first row of a statement goes without a leading comma. The card
                    // code is the id multiplied modulo 10000019: id 1 gives C00007919, id 2000
                    // gives 15838000 - 10000019, so C05837981. Factor and modulus have no common
                    // divisor, so ids below the modulus never share a card. Days stop at 28 to be
                    // valid in every month, balances run from -5000 to 14999 so that debtors
                    // occur, every 50th client is inactive, and every tenth has a finger number
                    // (id 10 has 11), the others null.
                    sql.append(Sql(QStringLiteral("%1(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                       .arg(id == start ? QString() : QStringLiteral(",")),
                                   {id, QStringLiteral("000000") + QString::number(id),
                                    QStringLiteral("C%1").arg(id * 7919 % 10000019, 8, 10, QLatin1Char('0')),
                                    surname, given,
                                    QStringLiteral("%1%2%3")
                                        .arg(1940 + rng.bounded(70))
                                        .arg(1 + rng.bounded(12), 2, 10, QLatin1Char('0'))
                                        .arg(1 + rng.bounded(28), 2, 10, QLatin1Char('0')),
                                    QString::number(1000 + rng.bounded(9000)), QStringLiteral("Fő utca"),
                                    QString::number(1 + rng.bounded(200)),
                                    QStringLiteral("+36 1 %1").arg(id, 7, 10, QLatin1Char('0')),
                                    QStringLiteral("+36 30 %1").arg(id, 7, 10, QLatin1Char('0')),
                                    QString::number(int(rng.bounded(20000)) - 5000), id % 50 == 0 ? 1 : 0,
                                    QStringLiteral("T-%1").arg(id),
                                    id % 10 == 0 ? QVariant(id / 10 + 10) : QVariant()}));
                }
                QString e;
                return c.run(sql, nullptr, &e);
            },
            err);
        if (!ok) {
            std::fprintf(stderr, "generating clients failed: %s\n", qPrintable(err));
            return false;
        }
        if (start % 20000 == 1)
            std::fprintf(stderr, "  %d clients...\n", start - 1);
    }
    // Groups with members and price categories, so the debt tests do their whole work.
    QString err;
    c.run(Sql(QStringLiteral(
              "insert into kv_arkategoriak (ak_nev, ak_priority, ak_negtart, ak_negmax, ak_default) "
              "values ('Alap', 0, 1000, 2000, 1), ('Diák', 2, 0, 500, 0), ('Céges', 5, 5000, 5000, 0)")),
          nullptr, &err);
    // The numbers 2 and 3 stand for 'Diák' and 'Céges' by their place in the insert above, so the
    // order of those rows matters.
    c.run(Sql(QStringLiteral("insert into kv_ucsoportok (ucs_csoport, ucs_arkategoria) "
                             "values ('Diákok', 2), ('Cég', 3), ('Jóga', 0)")),
          nullptr, &err);
    // Every fourth client joins one group, chosen by a remainder: client 4 goes to group 2, client
    // 8 to 3, client 12 to 1. The rows are selected from kv_users, so the clients must be in
    // before this runs.
    c.run(Sql(QStringLiteral("insert into kv_ucsusers (uu_userid, uu_ucsop) "
                             "select u_id, 1 + (u_id % 3) from kv_users where u_id % 4 = 0")),
          nullptr, &err);
    // The tables have just been filled in bulk; fresh statistics let the optimizer choose its
    // indexes by the real row counts when the lookups are timed.
    c.run(Sql(QStringLiteral("analyze table kv_users, kv_ucsusers")), nullptr, &err);
    return true;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_clients <server socket> [clients] [--keep]\n");
        return 2;
    }
    const QString socket = args.at(1);
    const int count = args.size() > 2 && args.at(2) != QLatin1String("--keep") ? args.at(2).toInt() : 200000;
    const bool keep = args.contains(QStringLiteral("--keep"));
    const QString db = QString::fromLatin1(DbName);

    DbParams params;
    params.socket = socket;
    params.user = QStringLiteral("root");
    params.database = db;
    DbConnection c;
    QString err;
    bool fresh = true;
    // A database found there is reused only if its client count equals the wanted one. A failed
    // open, a failed query or another count leaves fresh true, and the database is created again.
    if (keep && c.open(params, &err)) {
        DataSet q(&c);
        if (q.open(Sql(QStringLiteral("select count(*) as n from kv_users")), &err) &&
            q.toInt(QStringLiteral("n")) == count)
            fresh = false;
        c.close();
    }
    if (fresh) {
        QString out;
        std::fprintf(stderr, "creating %s with %d clients\n", DbName, count);
        if (!createDatabase(socket, db, &out)) {
            std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(out));
            return 1;
        }
    }
    if (!c.open(params, &err)) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(err));
        return 1;
    }
    if (fresh) {
        QElapsedTimer t;
        t.start();
        if (!generate(c, count))
            return 1;
        std::fprintf(stderr, "generated in %.1f s\n", t.elapsed() / 1000.0);
    }

    ClientService svc(c);
    QRandomGenerator rng(7);
    // bounded(count) yields 0 to count - 1, so adding 1 covers exactly the generated ids, and the
    // fixed seed repeats the same sequence of ids on the next run.
    auto anyId = [&] { return 1 + int(rng.bounded(count)); };
    constexpr int Rounds = 500;
    int found = 0;
    std::printf("%d clients\n", count);

    // The code must be built just as generate stored it, otherwise misses are timed instead of
    // hits.
    report("FindByCard", measure(Rounds, [&](int) {
               const int id = anyId();
               found += svc.FindByCard(
                            QStringLiteral("C%1").arg(id * 7919 % 10000019, 8, 10, QLatin1Char('0'))) != 0;
           }));
    report("FindByBarcode (as stored)", measure(Rounds, [&](int) {
               found += svc.FindByBarcode(QStringLiteral("000000") + QString::number(anyId())) != 0;
           }));
    // Asks for 1234 where 0000001234 is stored, so the time includes whatever the service does to
    // bridge the six zeros.
    report("FindByBarcode (without its leading zeros)",
           measure(Rounds, [&](int) { found += svc.FindByBarcode(QString::number(anyId())) != 0; }));
    report("FindByBarcode (unknown code)", measure(Rounds, [&](int) {
               found += svc.FindByBarcode(QStringLiteral("X%1").arg(anyId())) != 0;
           }));
    report("FindByPhone", measure(Rounds, [&](int) {
               found +=
                   svc.FindByPhone(QStringLiteral("+36 1 %1").arg(anyId(), 7, 10, QLatin1Char('0'))) != 0;
           }));
    report("FindByMobile", measure(Rounds, [&](int) {
               found +=
                   svc.FindByMobile(QStringLiteral("+36 30 %1").arg(anyId(), 7, 10, QLatin1Char('0'))) != 0;
           }));
    // Ids 10 to 19 all ask for number 11, the one client 10 carries. Ids 1 to 9 ask for 10, which
    // no generated client has.
    report("FindByFinger", measure(Rounds, [&](int) { found += svc.FindByFinger(10 + anyId() / 10) != 0; }));
    S_client record;
    report("ReadClient", measure(Rounds, [&](int) { found += svc.ReadClient(anyId(), record); }));
    report("WithinDebtTolerance", measure(Rounds, [&](int) {
               Money b;
               found += svc.WithinDebtTolerance(anyId(), &b);
           }));
    // This one writes: the changed balances stay in the database, and a later --keep run starts
    // from them.
    report("AddToBalance",
           measure(Rounds, [&](int) { found += svc.AddToBalance(anyId(), Money::fromInt(1)); }));
    // The commit token's cost: the unit as AddToBalance runs it (its update, its token, COMMIT) against
    // the same statements sent by hand without a token, taken in turns so both meet the same server.
    {
        constexpr int Pairs = 2000;
        std::vector<double> with, without;
        with.reserve(Pairs);
        without.reserve(Pairs);
        const Sql update(QStringLiteral("update kv_users set u_egyenleg = ROUND(u_egyenleg + CAST(? AS "
                                        "DECIMAL(19,4)), 4) where u_id = ?"));
        for (int i = 0; i < 2 * Pairs; ++i) {
            const int id = anyId();
            QElapsedTimer t;
            t.start();
            if (i % 2 == 0) {
                found += svc.AddToBalance(id, Money::fromInt(1));
                with.push_back(t.nsecsElapsed() / 1e6);
            } else {
                QString e;
                // The chain stops at the first statement that fails, so COMMIT is sent only after
                // a successful update, and the round counts as one hit only if all three succeed.
                found += c.run(Sql(QStringLiteral("START TRANSACTION")), nullptr, &e) &&
                         c.run(Sql(update.text(), {Money::fromInt(1), id}), nullptr, &e) &&
                         c.run(Sql(QStringLiteral("COMMIT")), nullptr, &e);
                without.push_back(t.nsecsElapsed() / 1e6);
            }
        }
        const Figures w = figuresOf(with);
        const Figures wo = figuresOf(without);
        report("Balance change, unit with its commit token", w);
        report("Balance change, same statements without token", wo,
               QStringLiteral("token costs %1 ms at the median").arg(w.median - wo.median, 0, 'f', 3));
    }
    report("NextFingerId", measure(100, [&](int) { found += svc.NextFingerId() != 0; }));

    ClientList list(c);
    const Figures bar = measure(100, [&](int) { list.BuildLetterBar(); });
    // letters() also holds the '*' entry, which is not a letter, hence the minus one; the loop
    // below skips it as well.
    report("BuildLetterBar", bar, QStringLiteral("%1 letters").arg(list.letters().size() - 1));
    // The letter with the most clients.
    QChar biggest;
    int most = 0;
    for (QChar l : list.letters()) {
        if (l == QLatin1Char('*'))
            continue;
        // Each call replaces the rows, so after the loop the list shows the last letter and not
        // the largest; it has to be filtered again before the next measurement. On equal counts
        // the earlier letter is kept.
        list.FilterByLetter(l, true);
        if (list.recordCount() > most) {
            most = list.recordCount();
            biggest = l;
        }
    }
    const Figures big = measure(30, [&](int) { list.FilterByLetter(biggest, true); });
    report("FilterByInitial (largest letter)", big,
           QStringLiteral("letter %1, %2 rows, of which the select %3 ms")
               .arg(biggest)
               .arg(list.recordCount())
               .arg(list.lastQuerySeconds() * 1000, 0, 'f', 0));
    // What the operator sees: the letter read and the grid's first screen of rows (the columns of the
    // list, as the grid asks for them; the rest of the rows are read as it scrolls).
    const QStringList shown = {QStringLiteral("u_id"),         QStringLiteral("u_sorszam"),
                               QStringLiteral("u_vonalkod"),   QStringLiteral("uk_chrcode"),
                               QStringLiteral("u_vezeteknev"), QStringLiteral("u_keresztnev"),
                               QStringLiteral("cim")};
    QString firstName;
    const Figures screen = measure(30, [&](int) {
        list.FilterByLetter(biggest, true);
        // Twelve rows of seven columns make 84 cell reads a round. left(0) takes each value
        // through its conversion to text but appends nothing, so firstName stays empty.
        for (int r = 0; r < 12; ++r)
            for (const QString& f : shown)
                firstName += list.usrQ()->valueAt(r, f).toString().left(0);
    });
    report("FilterByInitial + the grid's first screen", screen, QStringLiteral("letter %1").arg(biggest));
    const Figures scroll = measure(30, [&](int i) {
        // Works on the rows the previous measurement left, without a new select, so it must run
        // before the list is filtered by another letter. The modulus keeps the twelve rows inside
        // the list: with 10000 rows, i = 4 gives 10400 % 9988 = 412. It needs a letter of more
        // than 12 rows.
        const int from = (i * 2600) % (list.recordCount() - 12);
        for (int r = from; r < from + 12; ++r)
            for (const QString& f : shown)
                firstName += list.usrQ()->valueAt(r, f).toString().left(0);
    });
    report("Scrolling to another screen of the letter", scroll);
    const Figures o = measure(30, [&](int) { list.FilterByInitial('O', true); });
    report("FilterByInitial (letter O: O, Ó, Ö, Ő)", o, QStringLiteral("%1 rows").arg(list.recordCount()));
    const Figures u = measure(30, [&](int) { list.FilterByInitial('U', true); });
    report("FilterByInitial (letter U: U, Ú, Ü, Ű)", u, QStringLiteral("%1 rows").arg(list.recordCount()));
    // Runs on the list as the letter U left it; its result is not counted in found.
    report("LocateClient", measure(30, [&](int) { list.LocateClient(anyId()); }));
    std::printf("(%d lookups answered)\n", found);
    return 0;
}
