// Times the instructors' statistics and the booking page on the bookings' club of five years
// (bookingbenchdata.h): one year's summary and the pay detail of its busiest instructor, each and
// together as the screen reads them (one unit on one connection); and the booking page of each day of
// this week, every individually booked room written and uploaded to a local FTP server
// (tests/support/ftpserver.py on Debian's python3), with a room's day read alone; beside them a point
// select's time of the same run, the server's settings and the machine's load.
//
//   bench_instructors <server socket> [rounds, default 20] [--keep]
//
// Makes the club's database as bench_bookings does (with --keep the one there is used) and gives every
// instructor a fee row: the even ones a normal fee, the odd ones fee bands.

#include "bookingbenchdata.h"
#include "bookingpage.h"
#include "instructorstats.h"
#include "transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace {
using namespace kvbench::bookings;
using kvbench::Figures;
using kvbench::measure;
using kvbench::report;

// The instructors' fee rows and bands (made once).
bool payInstructors(DbConnection& c) {
    return kvbench::runAll(
        c, {QStringLiteral("insert ignore into kv_edzodij (edj_userid, edj_normaldij) select seq,"
                           " if(seq % 2 = 0, 5000, 0) from seq_1_to_20"),
            QStringLiteral(
                "insert into kv_dijszabas (dj_edid, dj_fotol, dj_foig, dj_penz) select edj_id, b.f, b.t,"
                " b.p from kv_edzodij join (select 1 as f, 5 as t, 3000 as p union all select 6, 10, 4000"
                " union all select 11, 20, 5000) b where edj_normaldij = 0 and not exists (select 1 from"
                " kv_dijszabas where dj_edid = edj_id)")});
}

// The local FTP server of the upload, in a temporary folder.
struct FtpServer {
    QProcess process;
    QTemporaryDir dir;
    QString address;
    bool start() {
        process.start(QStringLiteral("/usr/bin/python3"),
                      {kvbench::sourceDir() + QStringLiteral("/tests/support/ftpserver.py"),
                       QStringLiteral("--root"), dir.path(), QStringLiteral("--user"),
                       QStringLiteral("bench"), QStringLiteral("--password"), QStringLiteral("bench"),
                       QStringLiteral("--until-stdin-closes")});
        QByteArray line;
        while (!line.contains('\n') && process.waitForReadyRead(15000))
            line += process.readAllStandardOutput();
        if (!line.startsWith("PORT "))
            return false;
        address = QStringLiteral("127.0.0.1:%1").arg(line.mid(5).trimmed().toInt());
        return true;
    }
    ~FtpServer() {
        process.closeWriteChannel();
        process.waitForFinished(5000);
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool keep = args.removeAll(QStringLiteral("--keep")) > 0;
    const QString socket =
        kvbench::socketArgument(args, "bench_instructors <server socket> [rounds, default 20] [--keep]");
    if (socket.isEmpty())
        return 2;
    const int rounds = args.size() > 2 ? args[2].toInt() : 20;
    DbConnection c;
    if (!openClub(c, socket, keep) || !payInstructors(c))
        return 1;
    DataSet q(&c);
    q.open(Sql(
        QStringLiteral("select (select count(*) from kv_hetiorarend) as h, (select count(*) from kv_foglalas)"
                       " as f, (select count(*) from kv_termek where terem_orarendben = 0) as r")));
    std::printf("club: %s classes, %s bookings, %s individually booked rooms\n",
                qPrintable(q.str(QStringLiteral("h"))), qPrintable(q.str(QStringLiteral("f"))),
                qPrintable(q.str(QStringLiteral("r"))));
    kvbench::printServerSettings(c);
    std::printf("load average before: %s\n", qPrintable(kvbench::loadAverage()));

    QRandomGenerator rng(39);
    report("point select (ho_id)", measure(2000, [&](int) {
               DataSet p(&c);
               p.open(Sql(QStringLiteral("select ho_id, ho_szabad from kv_hetiorarend where ho_id = ?"),
                          {1 + int(rng.bounded(90000))}));
           }));

    // One year up to today.
    const QDate today = QDate::currentDate();
    const QString from = today.addYears(-1).addDays(1).toString(QStringLiteral("yyyyMMdd"));
    const QString to = today.toString(QStringLiteral("yyyyMMdd"));
    const Sql summary = InstructorStatistics::SummarySql(from, to);
    DataSet sum(&c);
    QString err;
    if (!sum.open(summary, &err)) {
        std::fprintf(stderr, "summary: %s\n", qPrintable(err));
        return 1;
    }
    int busiest = 0, most = -1;
    for (sum.first(); !sum.eof(); sum.next())
        if (sum.toInt(QStringLiteral("osszl")) > most) {
            most = sum.toInt(QStringLiteral("osszl"));
            busiest = sum.toInt(QStringLiteral("u_id"));
        }
    const int summaryRows = sum.recordCount();
    InstructorPay pay;
    report("a year's summary", measure(rounds, [&](int) { sum.open(summary); }),
           QStringLiteral("%1 instructors").arg(summaryRows));
    const Figures detail =
        measure(rounds, [&](int) { InstructorStatistics(c).ReadPay(busiest, from, to, &pay); });
    report("the busiest instructor's pay detail", detail,
           QStringLiteral("instructor %1: %2 rows, %3 visitors, total %4")
               .arg(busiest)
               .arg(pay.rows.size())
               .arg(most)
               .arg(pay.total));
    report("both in one unit, as the screen reads them", measure(rounds, [&](int) {
               RunInTransaction(
                   c,
                   [&](Transaction&) {
                       return sum.open(summary) && InstructorStatistics(c).ReadPay(busiest, from, to, &pay);
                   },
                   err);
           }));

    // The booking page of each day of this week.
    FtpServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the FTP server did not start\n");
        return 1;
    }
    QTemporaryDir home;
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    FtpUpload::Settings ftp;
    ftp.server = server.address;
    ftp.user = ftp.password = QStringLiteral("bench");
    int files = 0, put = 0;
    report("a room's day read", measure(rounds * 10, [&](int i) {
               std::vector<S_fog> bookings;
               BookingPageExport(c).ReadBookings(GroupRooms + 1 + i % Courts,
                                                 monday.addDays(i % 7).toString(QStringLiteral("yyyyMMdd")),
                                                 &bookings);
           }));
    const int weekRounds = std::max(3, rounds / 4);
    const Figures week = measure(weekRounds, [&](int) {
        for (int d = 0; d < 7; ++d) {
            const BookingPageRun run = BookingPageExport(c).Write(
                monday.addDays(d).toString(QStringLiteral("yyyyMMdd")), 0, home.path());
            files += int(run.files.size());
            put += UploadBookingPages(run, ftp, [](const QString& box, const QString& reason) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(box), qPrintable(reason));
            });
        }
    });
    report("a week's pages written and uploaded", week,
           QStringLiteral("%1 files written, %2 uploaded").arg(files).arg(put));
    std::printf("load average after: %s\n", qPrintable(kvbench::loadAverage()));
    return files == put && files == weekRounds * 7 * Courts ? 0 : 1;
}
