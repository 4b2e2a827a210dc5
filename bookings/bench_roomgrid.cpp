// Times the room booking grid on a club of two years: the grid of a week (every room's seven days
// loaded into its cell model), a day's save that changes five blocks, and a repeated booking of 52
// weekly occasions checked and stored; with a point select's time of the same run, the server's
// settings and the machine's load.
//
//   bench_roomgrid <server socket> [rounds, default 50] [--keep]
//
// Creates the database kv_bench_roomgrid on that server from the schema and seed of the source tree and
// fills it with two years (a year back and a year ahead of today) of a club of 200,000 clients: 20
// individually booked rooms of 6 courts open 06:00-22:00 in 15-minute rows, each court booked nine
// times a day for an hour (eight in the sixth court), about 774,000 room bookings; and 8 rooms of
// group classes with six classes a day of 37 bookers each, about 1,296,000 class bookings. With --keep
// a database that holds them already is used as it is.

#include "benchsupport.h"
#include "roombookings.h"
#include "roomservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>

namespace {
const char* const DbName = "kv_bench_roomgrid";
constexpr int Clients = 200000;
constexpr int Rooms = 20;
constexpr int Courts = 6;
constexpr int GroupRooms = 8;
constexpr int Days = 730;
constexpr int Chunk = 73; // days of bookings in one statement

using kvbench::run;

// The first day of the bookings: a year back.
const char* const FirstDay = "(curdate() - interval 365 day)";

bool generate(DbConnection& c) {
    if (!kvbench::runAll(
            c, {QStringLiteral(
                    "insert into kv_users (u_id, u_vezeteknev, u_keresztnev, u_kategoria, u_foglalhat)"
                    " select seq, elt(1 + seq % 6, 'Nagy', 'Kovács', 'Tóth', 'Szabó', 'Kiss', 'Varga'),"
                    " concat('Ügyfél ', seq), 1, 1 from seq_1_to_%1")
                    .arg(Clients),
                QStringLiteral(
                    "insert into kv_termek (terem_id, terem_name, terem_ferohely, terem_orarendben,"
                    " terem_tol, terem_ig, terem_idohossz, kv_klubid) select seq, concat('Pálya ', seq),"
                    " if(seq <= %1, %2, 20), seq > %1, '060000', '220000', if(seq <= %1, 15, 30), 1"
                    " from seq_1_to_%3")
                    .arg(Rooms)
                    .arg(Courts)
                    .arg(Rooms + GroupRooms)}))
        return false;
    for (int from = 0; from < Days; from += Chunk) {
        const QString day = QStringLiteral("(%1 + interval d.seq day)").arg(QLatin1String(FirstDay));
        // Nine hours of a court from 06:00 every 105 minutes (the sixth court eight), mostly valid.
        if (!run(
                c,
                QStringLiteral(
                    "insert into kv_foglalas (f_user, f_date, f_het, f_terem, f_szoba, f_nap, f_tol, f_ig,"
                    " f_ok, f_sorok, f_color, kv_klubid, f_aktdate) select 1 + (d.seq * 104729 + r.seq * 7919"
                    " + s.seq * 31 + k.seq) % %1, date_format(%2, '%Y%m%d'), week(%2, 3), r.seq, s.seq,"
                    " dayofweek(%2) - 1, concat(lpad((360 + k.seq * 105) div 60, 2, '0'),"
                    " lpad((360 + k.seq * 105) mod 60, 2, '0')), concat(lpad((420 + k.seq * 105) div 60, 2,"
                    " '0'), lpad((420 + k.seq * 105) mod 60, 2, '0')), elt(1 + (d.seq + k.seq) % 10, 0, 2, 3,"
                    " 1, 1, 1, 1, 1, 1, 1), 4, (r.seq + s.seq + k.seq) % 10, 1, now() from seq_%3_to_%4 d"
                    " join seq_1_to_%5 r join seq_1_to_%6 s join seq_0_to_8 k where s.seq < %6 or k.seq < 8")
                    .arg(Clients)
                    .arg(day)
                    .arg(from)
                    .arg(std::min(from + Chunk, Days) - 1)
                    .arg(Rooms)
                    .arg(Courts)))
            return false;
        // Six classes a day in each group room, 37 bookers in each.
        if (!run(c,
                 QStringLiteral(
                     "insert into kv_foglalas (f_user, f_date, f_het, f_terem, f_nap, f_tol, f_ig, f_ok,"
                     " f_sorok, f_orarendid, f_sorszam, kv_klubid, f_aktdate) select 1 + (d.seq * 7919 +"
                     " r.seq * 104729 + k.seq * 1009 + n.seq) % %1, date_format(%2, '%Y%m%d'), week(%2, 3),"
                     " r.seq, weekday(%2), concat(lpad(7 + 2 * k.seq, 2, '0'), '00'), concat(lpad(8 + 2 *"
                     " k.seq, 2, '0'), '00'), 1, 2, 1 + d.seq * 100 + r.seq * 6 + k.seq, n.seq, 1, now()"
                     " from seq_%3_to_%4 d join seq_%5_to_%6 r join seq_0_to_5 k join seq_1_to_37 n")
                     .arg(Clients)
                     .arg(day)
                     .arg(from)
                     .arg(std::min(from + Chunk, Days) - 1)
                     .arg(Rooms + 1)
                     .arg(Rooms + GroupRooms)))
            return false;
    }
    return run(c, QStringLiteral("analyze table kv_foglalas, kv_termek, kv_users"));
}

template <class Op> double timed(Op op) {
    QElapsedTimer t;
    t.start();
    op();
    return t.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool keep = args.removeAll(QStringLiteral("--keep")) > 0;
    const QString socket = kvbench::socketArgument(args, "bench_roomgrid <server socket> [rounds] [--keep]");
    if (socket.isEmpty())
        return 2;
    const int rounds = args.size() > 2 ? args[2].toInt() : 50;
    DbConnection c;
    if (!kvbench::openGenerated(c, socket, QString::fromLatin1(DbName), keep,
                                QStringLiteral("select count(*) as n from kv_foglalas"), 2000000, generate))
        return 1;
    // The last hour of the day is booked by the runs below alone: an earlier run's bookings of it go.
    if (!run(c, QStringLiteral("delete from kv_foglalas where f_szoba > 0 and f_tol >= '2100'")))
        return 1;
    DataSet q(&c);
    q.open(Sql(QStringLiteral("select (select count(*) from kv_users) as u, (select count(*) from "
                              "kv_foglalas where f_szoba > 0) as r,"
                              " (select count(*) from kv_foglalas where f_szoba = 0) as k")));
    std::printf("club: %s clients, %d rooms of %d courts, %s room bookings, %s class bookings\n",
                qPrintable(q.str(QStringLiteral("u"))), Rooms, Courts, qPrintable(q.str(QStringLiteral("r"))),
                qPrintable(q.str(QStringLiteral("k"))));
    kvbench::printServerSettings(c);
    std::printf("load average before: %s\n", qPrintable(kvbench::loadAverage()));

    QRandomGenerator rng(38);
    std::vector<double> point;
    for (int i = 0; i < 2000; ++i)
        point.push_back(timed([&] {
            DataSet p(&c);
            p.open(Sql(QStringLiteral("select f_id, f_ok from kv_foglalas where f_id = ?"),
                       {1 + int(rng.bounded(2000000))}));
        }));
    kvbench::reportPercentiles("point select (f_id)", point);

    // The rooms' grids, as the screen builds them from the room list.
    QList<RoomGridLayout> layouts;
    RoomService roomService(c);
    for (int id = 1; id <= Rooms; ++id) {
        RoomRecord r;
        if (!roomService.RoomRow(id, &r))
            return 1;
        layouts << RoomGridLayout::Of(r);
    }
    DeskInfo desk;
    desk.clubId = 1;
    desk.workstation = QStringLiteral("BENCH");
    RoomBookings bookings(c, desk);
    const QDate first = QDate::currentDate().addDays(-365);

    // The grid of a week: every room's seven days, each loaded into its cell model (a room's week in
    // one read); a week of the two years in each round. Beside it the same a day at a time, as the
    // screen loads its day.
    std::vector<double> weeks, byDay;
    int shown = 0, shownByDay = 0;
    for (int i = 0; i < rounds; ++i) {
        const QDate monday = first.addDays(7 * int(rng.bounded(Days / 7 - 1)));
        weeks.push_back(timed([&] {
            for (const RoomGridLayout& l : std::as_const(layouts)) {
                QList<RoomGrid> grids(7);
                for (RoomGrid& g : grids)
                    g.Build(l);
                for (const RoomDay& d : bookings.LoadDays(grids, monday))
                    shown += int(d.shown.size());
            }
        }));
        byDay.push_back(timed([&] {
            for (const RoomGridLayout& l : std::as_const(layouts)) {
                RoomGrid grid;
                grid.Build(l);
                for (int d = 0; d < 7; ++d)
                    shownByDay += int(bookings.LoadDay(grid, monday.addDays(d)).shown.size());
            }
        }));
    }
    kvbench::reportPercentiles("the grid of a week (20 rooms x 7 days)", weeks,
                               QStringLiteral("%1 bookings shown a week").arg(shown / std::max(1, rounds)));
    kvbench::reportPercentiles(
        "... loaded a day at a time (140 loads)", byDay,
        QStringLiteral("%1 bookings shown a week").arg(shownByDay / std::max(1, rounds)));

    // A day's save changing five blocks: two freed, one moved a row down, two painted.
    std::vector<double> saves;
    int failed = 0;
    for (int i = 0; i < rounds * 4; ++i) {
        const RoomGridLayout& l = layouts[int(rng.bounded(Rooms))];
        const QDate day = first.addDays(int(rng.bounded(Days)));
        RoomGrid grid;
        grid.Build(l);
        const RoomDay loaded = bookings.LoadDay(grid, day);
        const QList<GridBlock> before = grid.Blocks();
        if (before.size() < 3)
            continue;
        auto rowOf = [&](const QString& hhmm) {
            for (int r = 1; r <= grid.TimeRows(); ++r)
                if (grid.Cell(0, r).TimeFrom == hhmm)
                    return r;
            return 0;
        };
        const int client = 1 + int(rng.bounded(Clients));
        for (int b = 0; b < 2; ++b) {
            const GridBlock& gone = before[b];
            for (int r = rowOf(gone.from); r < rowOf(gone.from) + gone.rows; ++r)
                grid.Free(gone.subRoom, r);
        }
        const GridBlock& moved = before[2];
        grid.Free(moved.subRoom, rowOf(moved.from));
        grid.Book(moved.subRoom, rowOf(moved.from) + moved.rows, moved.clientId, QString(), moved.colour);
        // The last hour of the day in the first two courts is free (the repetitions below keep off them).
        for (int court = 1; court <= 2; ++court)
            for (int r = grid.TimeRows() - 3; r <= grid.TimeRows(); ++r)
                grid.Book(court, r, client, QString(), 1);
        RoomSaveResult r;
        saves.push_back(timed([&] { r = bookings.SaveDay(loaded, grid.Blocks()); }));
        failed += !r.ok;
        // The day's blocks as they were, so that the club stays as generated for the next run.
        if (r.ok)
            failed += !bookings.SaveDay(r.day, before).ok;
    }
    kvbench::reportPercentiles("a day's save changing five blocks", saves,
                               QStringLiteral("%1 not saved").arg(failed));

    // A repetition of 52 weekly occasions from the first weeks, checked, then stored under the room's
    // lock: its hour 21:00-22:00 is free, in a room, court (of the last four) and weekday of its own
    // each time.
    std::vector<double> checks, stores;
    int refused = 0;
    for (int i = 0; i < rounds * 4 && i < Rooms * (Courts - 2) * 7; ++i) {
        RecurringBooking b;
        b.room = layouts[i % Rooms];
        b.subRoom = 3 + (i / Rooms) % (Courts - 2);
        b.firstDate = first.addDays(i / (Rooms * (Courts - 2)));
        b.from = QTime(21, 0);
        b.to = QTime(22, 0);
        b.interval = 7;
        b.count = 52;
        b.clientId = 1 + int(rng.bounded(Clients));
        RoomSaveResult r;
        checks.push_back(timed([&] { r = bookings.CheckRecurring(b); }));
        refused += !r.ok;
        stores.push_back(timed([&] { r = bookings.SaveRecurring(b); }));
        refused += !r.ok;
    }
    kvbench::reportPercentiles("a repetition of 52 weeks checked", checks);
    kvbench::reportPercentiles("a repetition of 52 weeks stored", stores,
                               QStringLiteral("%1 refused").arg(refused));
    std::printf("load average after: %s\n", qPrintable(kvbench::loadAverage()));
    return failed == 0 && refused == 0 ? 0 : 1;
}
