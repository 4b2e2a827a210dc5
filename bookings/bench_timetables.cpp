// Times the weekly timetable of a busy club: loading a week of 84 classes into the grid, and saving that
// week with its bookings carried over to the classes' new rows; with a point select's time of the same
// run, the server's buffer pool and flush settings and the machine's load.
//
//   bench_timetables <server socket> [rounds, default 100] [--keep]
//
// Creates the database kv_bench_timetables on that server from the schema and seed of the source tree
// and fills it with two years of a club: 10 rooms of group classes open 06:00-22:00 in rows of 30
// minutes, a timetable for each room and week (1,050), 84 classes of an hour in each (88,200), and 23
// bookings in every class but those of the measured week (this week of room 1), which hold 15 each:
// 1,260 bookings to carry over at each save, about 2 million in all. With --keep a database that holds
// them already is used as it is.

#include "benchsupport.h"
#include "dataset.h"
#include "dbconnection.h"
#include "roomservice.h"
#include "timetablegrid.h"
#include "timetableweek.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

namespace {
const char* const DbName = "kv_bench_timetables";
constexpr int Rooms = 10;
constexpr int Weeks = 105;
constexpr int Booked = 23;
constexpr int BookedThisWeek = 15;

using kvbench::run;

// The measured week: this ISO week of room 1.
const char* const ThisWeek =
    "select or_id from kv_orarendek where or_terem = 1 and or_year * 100 + or_week = yearweek(curdate(), 3)";

bool generate(DbConnection& c) {
    if (!kvbench::runAll(
            c,
            {QStringLiteral("insert into kv_users (u_id, u_vezeteknev, u_keresztnev, u_kategoria) select seq,"
                            " 'Oktató', seq, 5 from seq_1_to_5"),
             QStringLiteral(
                 "insert into kv_termek (terem_id, terem_name, terem_ferohely, terem_orarendben,"
                 " terem_tol, terem_ig, terem_idohossz, kv_klubid) select seq, concat('Terem ', seq),"
                 " 25, 1, '060000', '220000', 30, 1 from seq_1_to_%1")
                 .arg(Rooms),
             QStringLiteral("insert into kv_oratipus (ot_id, ot_name, ot_hossz, kv_klubid) select seq,"
                            " concat('Óra ', seq), 60, 1 from seq_1_to_6"),
             QStringLiteral("insert into kv_orarendek (or_year, or_week, or_terem, kv_klubid)"
                            " select yearweek(curdate() - interval w.seq week, 3) div 100,"
                            " yearweek(curdate() - interval w.seq week, 3) mod 100, r.seq, 1"
                            " from seq_0_to_%1 w join seq_1_to_%2 r")
                 .arg(Weeks - 1)
                 .arg(Rooms),
             // 12 classes of an hour a day from 06:00, each two rows of the grid.
             QStringLiteral(
                 "insert into kv_hetiorarend (ho_orarendid, ho_nap, ho_idopont_tol, ho_idopont_ig,"
                 " ho_tanar, ho_oratipus, ho_sorok, ho_ferohely, ho_szabad, ho_terem, kv_klubid)"
                 " select or_id, d.seq, concat(lpad(6 + s.seq, 2, '0'), '00'),"
                 " concat(lpad(7 + s.seq, 2, '0'), '00'), 1 + (s.seq + d.seq) % 5, 1 + s.seq % 6, 2,"
                 " 25, 25, or_terem, 1 from kv_orarendek join seq_0_to_6 d join seq_0_to_11 s")}))
        return false;
    DataSet q(&c);
    if (!q.open(Sql(QString::fromLatin1(ThisWeek))) || q.isEmpty()) {
        std::fprintf(stderr, "no timetable of this week\n");
        return false;
    }
    const int week = q.toInt(QStringLiteral("or_id"));
    if (!q.open(Sql(QStringLiteral("select max(ho_id) as m from kv_hetiorarend"))))
        return false;
    const int last = q.toInt(QStringLiteral("m"));
    // The bookings in chunks of classes, each chunk one statement.
    for (int from = 0; from <= last; from += 5000) {
        if (!run(c, QStringLiteral(
                        "insert into kv_foglalas (f_user, f_date, f_terem, f_tol, f_ig, f_ok, f_orarendid,"
                        " f_aktdate) select 100 + n.seq, date_format(curdate(), '%Y%m%d'), ho_terem,"
                        " ho_idopont_tol, ho_idopont_ig, 1, ho_id, now() from kv_hetiorarend"
                        " join seq_1_to_%1 n on n.seq <= if(ho_orarendid = %2, %3, %1)"
                        " where ho_id > %4 and ho_id <= %5")
                        .arg(Booked)
                        .arg(week)
                        .arg(BookedThisWeek)
                        .arg(from)
                        .arg(from + 5000)))
            return false;
    }
    return kvbench::runAll(
        c, {QStringLiteral("update kv_hetiorarend set ho_szabad = 25 - if(ho_orarendid = %1, %2, %3)")
                .arg(week)
                .arg(BookedThisWeek)
                .arg(Booked),
            QStringLiteral("analyze table kv_foglalas, kv_hetiorarend, kv_orarendek")});
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool keep = args.removeAll(QStringLiteral("--keep")) > 0;
    const QString socket =
        kvbench::socketArgument(args, "bench_timetables <server socket> [rounds] [--keep]");
    if (socket.isEmpty())
        return 2;
    const int rounds = args.size() > 2 ? args[2].toInt() : 100;
    DbConnection c;
    if (!kvbench::openGenerated(c, socket, QString::fromLatin1(DbName), keep,
                                QStringLiteral("select count(*) as n from kv_foglalas"), 1900000, generate))
        return 1;
    DataSet q(&c);
    q.open(Sql(QStringLiteral(
        "select (select count(*) from kv_orarendek) as t, (select count(*) from kv_hetiorarend) as h,"
        " (select count(*) from kv_foglalas) as f")));
    std::printf("club: %d rooms, %s timetables, %s classes, %s bookings\n", Rooms,
                qPrintable(q.str(QStringLiteral("t"))), qPrintable(q.str(QStringLiteral("h"))),
                qPrintable(q.str(QStringLiteral("f"))));
    kvbench::printServerSettings(c);
    std::printf("load average before: %s\n", qPrintable(kvbench::loadAverage()));

    if (!q.open(Sql(QString::fromLatin1(ThisWeek))) || q.isEmpty()) {
        std::fprintf(stderr, "no timetable of this week\n");
        return 1;
    }
    TimetableContext context;
    context.timetableId = q.toInt(QStringLiteral("or_id"));
    RoomRecord room;
    if (!RoomService(c).RoomRow(1, &room))
        return 1;
    room.FillContext(context);

    // A point select of a class by its key.
    QRandomGenerator rng(11);
    const kvbench::Figures point = kvbench::measure(2000, [&](int) {
        DataSet p(&c);
        p.open(Sql(QStringLiteral("select ho_id, ho_szabad from kv_hetiorarend where ho_id = ?"),
                   {1 + int(rng.bounded(80000))}));
    });
    kvbench::report("point select (ho_id)", point);

    TimetableWeek week(c);
    TimetableGrid grid;
    int shown = 0;
    const kvbench::Figures load = kvbench::measure(rounds * 2, [&](int) {
        grid.Build(context);
        week.Load(grid);
        shown = int(grid.ClassesToWrite().size());
    });
    kvbench::report("load of a week into the grid", load, QStringLiteral("%1 classes").arg(shown));

    bool ok = true;
    int written = 0;
    std::vector<double> saves;
    for (int i = 0; i < rounds; ++i) {
        grid.Build(context);
        week.Load(grid);
        QElapsedTimer t;
        t.start();
        const TimetableWeek::SaveResult r = week.Save(grid, 1);
        saves.push_back(t.nsecsElapsed() / 1e6);
        written = r.written;
        if (!r.ok) {
            std::fprintf(stderr, "the save failed: %s %s\n", qPrintable(r.messageKey), qPrintable(r.error));
            ok = false;
            break;
        }
    }
    kvbench::report("save of the week, bookings carried over", kvbench::figuresOf(saves),
                    QStringLiteral("%1 classes, %2 bookings").arg(written).arg(written * BookedThisWeek));

    // Every booking of the week names one of its classes, and every class holds its places.
    q.open(Sql(
        QStringLiteral("select count(*) as n, sum(ho_ferohely - ho_szabad = (select count(*) from kv_foglalas"
                       " where f_orarendid = ho_id and f_ok in (0, 1, 2))) as agree from kv_hetiorarend"
                       " where ho_orarendid = ?"),
        {context.timetableId}));
    const bool agrees = q.toInt(QStringLiteral("n")) == 84 && q.toInt(QStringLiteral("agree")) == 84;
    std::printf("the week's places %s its bookings\n", agrees ? "agree with" : "DIFFER FROM");
    std::printf("load average after: %s\n", qPrintable(kvbench::loadAverage()));
    return ok && agrees ? 0 : 1;
}
