// Times the bookings of a club of five years: a week's booking list read into the list (and, beside it,
// the same list with the days compared through DATE_FORMAT), a class booked by four desks at once, and
// the reception's two pending tests; with a point select's time of the same run, the server's settings
// and the machine's load.
//
//   bench_bookings <server socket> [rounds, default 50] [--keep]
//
// Creates the database kv_bench_bookings on that server from the schema and seed of the source tree and
// fills it with five years (261 weeks up to this one) of a club of 200,000 clients: 8 rooms of group
// classes, each with a timetable every week of 45 classes (93,960 classes), 13 bookings in each class in
// every state; and 6 individually booked rooms of 4 sub-rooms, each booked 6 hours a day (about
// 1,485,000 bookings in all, some 5,700 in a week). With --keep a database that holds them already is
// used as it is.

#include "bookingbenchdata.h"
#include "bookingservice.h"
#include "dataset.h"
#include "dbconnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <atomic>
#include <cstdio>
#include <latch>
#include <mutex>
#include <thread>

namespace {
using namespace kvbench::bookings;
using kvbench::run;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool keep = args.removeAll(QStringLiteral("--keep")) > 0;
    const QString socket = kvbench::socketArgument(args, "bench_bookings <server socket> [rounds] [--keep]");
    if (socket.isEmpty())
        return 2;
    const int rounds = args.size() > 2 ? args[2].toInt() : 50;
    DbConnection c;
    if (!openClub(c, socket, keep))
        return 1;
    DataSet q(&c);
    q.open(Sql(QStringLiteral(
        "select (select count(*) from kv_users) as u, (select count(*) from kv_hetiorarend) as h,"
        " (select count(*) from kv_foglalas) as f")));
    std::printf("club: %s clients, %d group rooms, %d courts, %s classes, %s bookings\n",
                qPrintable(q.str(QStringLiteral("u"))), GroupRooms, Courts,
                qPrintable(q.str(QStringLiteral("h"))), qPrintable(q.str(QStringLiteral("f"))));
    kvbench::printServerSettings(c);
    std::printf("load average before: %s\n", qPrintable(kvbench::loadAverage()));

    QRandomGenerator rng(37);
    std::vector<double> point;
    for (int i = 0; i < 2000; ++i) {
        QElapsedTimer t;
        t.start();
        DataSet p(&c);
        p.open(Sql(QStringLiteral("select ho_id, ho_szabad from kv_hetiorarend where ho_id = ?"),
                   {1 + int(rng.bounded(90000))}));
        point.push_back(t.nsecsElapsed() / 1e6);
    }
    kvbench::reportPercentiles("point select (ho_id)", point);

    // This week's list, as the booking list opens it: every booking of the seven days in both kinds of room.
    BookingListFilter week;
    week.byDate = true;
    week.from = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    week.to = week.from.addDays(6);
    const QStringList days{QStringLiteral("Hétfő"),     QStringLiteral("Kedd"),   QStringLiteral("Szerda"),
                           QStringLiteral("Csütörtök"), QStringLiteral("Péntek"), QStringLiteral("Szombat"),
                           QStringLiteral("Vasárnap")};
    DataSet list(&c);
    std::vector<double> loads;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        list.open(BookingService::ListSql(week, days));
        loads.push_back(t.nsecsElapsed() / 1e6);
    }
    kvbench::reportPercentiles("a week's booking list into the list", loads,
                               QStringLiteral("%1 rows").arg(list.recordCount()));
    // The same with the days compared through DATE_FORMAT, which no index serves.
    const Sql all = BookingService::ListSql(BookingListFilter(), days);
    const Sql formatted(QString(all.text())
                            .replace(QStringLiteral(" order by"),
                                     QStringLiteral(" and date_format(str_to_date(f_date, '%Y%m%d'),"
                                                    " '%Y.%m.%d') between ? and ? order by")),
                        all.values() + QVariantList{week.from.toString(QStringLiteral("yyyy.MM.dd")),
                                                    week.to.toString(QStringLiteral("yyyy.MM.dd"))});
    std::vector<double> slow;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        list.open(formatted);
        slow.push_back(t.nsecsElapsed() / 1e6);
    }
    kvbench::reportPercentiles("... the days through DATE_FORMAT", slow,
                               QStringLiteral("%1 rows").arg(list.recordCount()));

    // Four desks booking one class (of the oldest week, so that the week's list above stays as it is)
    // at once; its places made many enough for every try.
    const int tries = rounds * 4;
    if (!q.open(
            Sql(QStringLiteral("select ho_id from kv_hetiorarend join kv_orarendek on or_id = ho_orarendid"
                               " order by or_year, or_week, ho_id limit 1"))))
        return 1;
    const int classId = q.toInt(QStringLiteral("ho_id"));
    run(c,
        QStringLiteral("update kv_hetiorarend set ho_ferohely = ho_ferohely + %1, ho_szabad = ho_szabad + %1"
                       " where ho_id = %2")
            .arg(tries * 4)
            .arg(classId));
    std::vector<double> books;
    std::mutex guard;
    std::atomic<int> failed{0};
    std::latch start(4);
    std::vector<std::thread> desks;
    for (int d = 0; d < 4; ++d)
        desks.emplace_back([&, d] {
            DbConnection db;
            QString err;
            if (!db.open(kvbench::rootParams(socket, QString::fromLatin1(DbName)), &err)) {
                ++failed;
                start.count_down();
                return;
            }
            DeskInfo desk;
            desk.clubId = 1;
            desk.workstation = QStringLiteral("DESK%1").arg(d);
            std::vector<double> mine;
            start.arrive_and_wait();
            for (int i = 0; i < tries; ++i) {
                QElapsedTimer t;
                t.start();
                const BookingResult r = BookingService(db, desk).BookClass(classId, 100 + d);
                mine.push_back(t.nsecsElapsed() / 1e6);
                failed += !r.ok;
            }
            std::lock_guard<std::mutex> lock(guard);
            books.insert(books.end(), mine.begin(), mine.end());
        });
    for (std::thread& t : desks)
        t.join();
    kvbench::reportPercentiles("BookClass, four desks on one class", books,
                               QStringLiteral("%1 failed").arg(failed.load()));
    q.open(Sql(QStringLiteral(
                   "select ho_ferohely - ho_szabad = (select count(*) from kv_foglalas where"
                   " f_orarendid = ho_id and f_ok in (0, 1, 2)) as agree, (select count(distinct f_sorszam)"
                   " from kv_foglalas where f_orarendid = ho_id) = (select count(*) from kv_foglalas where"
                   " f_orarendid = ho_id) as serials from kv_hetiorarend where ho_id = ?"),
               {classId}));
    const bool agrees = q.toInt(QStringLiteral("agree")) == 1;
    std::printf("the class's places %s its bookings\n", agrees ? "agree with" : "DIFFER FROM");

    // The reception's pending tests: every other client picked among today's pending bookers, the
    // others at random.
    QList<int> bookers;
    if (q.open(Sql(
            QStringLiteral("select f_user from kv_foglalas where f_date = date_format(curdate(), '%Y%m%d')"
                           " and f_ok in (0, 2)"))))
        for (q.first(); !q.eof(); q.next())
            bookers << q.toInt(QStringLiteral("f_user"));
    BookingService pending(c, DeskInfo());
    std::vector<double> classTests, roomTests;
    int found = 0;
    for (int i = 0; i < 1000; ++i) {
        const int client = i % 2 == 0 && !bookers.isEmpty() ? bookers[int(rng.bounded(int(bookers.size())))]
                                                            : 21 + int(rng.bounded(Clients - 21));
        QElapsedTimer t;
        t.start();
        found += pending.HasPendingClassBookingToday(client);
        classTests.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        found += pending.HasPendingRoomBookingToday(client);
        roomTests.push_back(t.nsecsElapsed() / 1e6);
    }
    kvbench::reportPercentiles("pending class booking today", classTests,
                               QStringLiteral("%1 found").arg(found));
    kvbench::reportPercentiles("pending room booking today", roomTests);
    std::printf("load average after: %s\n", qPrintable(kvbench::loadAverage()));
    return agrees && failed == 0 ? 0 : 1;
}
