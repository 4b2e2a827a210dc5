// Times the reception desk on the offscreen main form: loading a swiped client with every panel, grid
// and memo filled (his photo, groups, usable passes, lent item, open cart and the money of his visit),
// and opening the desk's three name lists over many clients. Beside its figures it prints the same
// run's point select on the desk's connection, the statements a swipe sends and the server's settings.
//
//   bench_desk <server socket> [rounds, default 2000] [clients, default 200000] [entry rows, default
//   5000000] [--keep]
//
// Creates the database kv_bench_desk on that server from the schema and seed of the source tree and
// fills it with the entry road's club (entrybenchdata.h; with --keep, the one a former run left there
// is used again); one client in a hundred is inside today on his pass, in debt, with a photo of his
// own, a lent item, an open cart and money rows of his visit. Those are the clients swiped.

#include "azonugyfelek.h"
#include "benchsupport.h"
#include "entrybenchdata.h"
#include "foglalaslista.h"
#include "kiadott.h"
#include "main.h"
#include "msgbox.h"
#include "users.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace kvbench;

namespace {
const char* const DbName = "kv_bench_desk";

// On the entry road's club: one client in a hundred is inside today on his pass, with a photo, a lent
// key, an open cart, money rows of his visit and a note.
bool addDeskRows(DbConnection& c, int count) {
    const QStringList statements = {
        QStringLiteral("update kv_users set u_megjegyzes = 'Törzsvendég', u_egyenleg = -300 where u_id % 100 = 0"),
        QStringLiteral(
            "insert ignore into kv_ucsusers (uu_userid, uu_ucsop) select seq, 1 from seq_1_to_%1 where "
            "seq % 100 = 0")
            .arg(count),
        QStringLiteral("insert into kv_arkategoriak (ak_nev, ak_negtart, ak_negmax, ak_default) values "
                       "('Alap', 1000, 2000, 1)"),
        QStringLiteral(
            "insert into kv_kibe_lepesek (kb_irany, kb_datum, kb_idopont, kb_user, kb_berlet, kb_dec_alk, "
            "kv_klubid) select 0, date_format(curdate(), '%Y%m%d'), '080000', seq, 0, 1, 1 from "
            "seq_1_to_%1 where seq % 100 = 0")
            .arg(count),
        QStringLiteral(
            "insert into kv_kiadott_termekek (kit_uid, kit_cikk, kit_gyariszam, kv_klubid) select seq, 1, "
            "seq, 1 from seq_1_to_%1 where seq % 100 = 0")
            .arg(count),
        QStringLiteral("insert into kv_bufe_temp (bt_userid, bt_cikk) select seq, 1 from seq_1_to_%1 where "
                       "seq % 100 = 0")
            .arg(count),
        QStringLiteral(
            "insert into kv_penz_info (pi_uid, pi_cash, pi_type, pi_okid) select seq, 12000, 1, 0 from "
            "seq_1_to_%1 where seq % 100 = 0 union all select seq, 800, 2, 0 from seq_1_to_%1 where "
            "seq % 100 = 0")
            .arg(count),
    };
    for (const QString& s : statements)
        if (!run(c, s))
            return false;
    return true;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool keep = args.removeAll(QStringLiteral("--keep")) > 0;
    const QString socket =
        socketArgument(args, "bench_desk <server socket> [rounds] [clients] [entry rows] [--keep]");
    if (socket.isEmpty())
        return 2;
    const int rounds = args.size() > 2 ? args.at(2).toInt() : 2000;
    EntryClub club;
    if (args.size() > 3)
        club.clients = args.at(3).toInt();
    if (args.size() > 4)
        club.entryRows = args.at(4).toLongLong();
    const int count = club.clients;
    const QString db = QString::fromLatin1(DbName);
    std::printf("load average at the start: %s\n", qPrintable(loadAverage()));
    {
        DbConnection c;
        if (!openGenerated(c, socket, db, keep,
                           QStringLiteral("select (select count(*) from kv_users) = %1 and (select count(*) "
                                          "from kv_kibe_lepesek) >= %2 and exists(select 1 from kv_bufe_temp) "
                                          "as n")
                               .arg(club.clients)
                               .arg(club.entryRows),
                           1, [&](DbConnection& g) {
                               return buildEntryClub(socket, db, g, club) && addDeskRows(g, count);
                           }))
            return 1;
        // Each swiped client has a photo of his own (a webcam's picture), in a folder of this run.
        static QTemporaryDir pics;
        QImage picture(640, 480, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 255) / 640, (y * 255) / 480, ((x ^ y) & 0xff)));
        for (int id = 100; id <= count; id += 100)
            if (!picture.save(pics.filePath(QStringLiteral("%1.jpg").arg(id)), "JPG"))
                return 1;
        if (!run(c, QStringLiteral("update kv_users set u_fenykep = concat('%1/', u_id, '.jpg') where "
                                   "u_id % 100 = 0")
                        .arg(pics.path())) ||
            !listEveryClient(c))
            return 1;
        printServerSettings(c);
    }

    // The screens the desk reads, on the main form's connection.
    F_Main = new TF_Main();
    // The bookings answer the desk's pending tests, as in the program.
    InstallBookingHooks();
    QString err;
    if (!F_Main->DB->open(rootParams(socket, db), &err)) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(err));
        return 1;
    }
    F_Main->SetLoginName(QStringLiteral("root"));
    F_Main->LanguageCode = QStringLiteral("HU");
    F_Main->LoadMessageTexts(F_Main->LanguageCode);
    F_Main->ClubId = 1;
    F_Main->Ready = true;
    f_msg = new Tf_msg();
    FR_users = new TFR_users();
    FR_kiadott = new TFR_kiadott();
    FR_azon_ugyfelek = new TFR_azon_ugyfelek();
    TFR_azon_ugyfelek* desk = FR_azon_ugyfelek;
    desk->resize(1016, 655);
    desk->show();

    const Figures lists = measure(3, [&](int) { desk->OpenClientLists(); });
    report("OpenClientLists", lists,
           QStringLiteral("%1 + %2 + %3 rows")
               .arg(desk->ao_ugyf->recordCount())
               .arg(desk->ao_cegesugyfQ->recordCount())
               .arg(desk->ao_dolgozok->recordCount()));

    PointSelects points(*F_Main->DB, count);
    QRandomGenerator rng(20241218);
    const int swiped = std::max(1, count / 100);
    int filled = 0;
    RoadMeter meter(*F_Main->DB);
    for (int i = 0; i < rounds; ++i) {
        const int id = 100 * (1 + int(rng.bounded(swiped)));
        points.before(i);
        meter.start();
        desk->CardRead(QStringLiteral("C%1").arg(id));
        meter.stop();
        if (desk->Status.inside && desk->Status.usablePasses > 0 && desk->penzinfoQ->recordCount() == 2 &&
            desk->Status.lentItems && desk->Status.openCart && desk->ugyf_ucsopQ->recordCount() >= 1 &&
            !desk->i_aok->pixmap().isNull() && desk->e_aok_id->text() == QString::number(id) &&
            desk->dbg_akt_kiadott->dataSet() == FR_kiadott->kiatQ && FR_kiadott->kiatQ->recordCount() == 1)
            ++filled;
    }
    const double point = points.median();
    std::printf("point select by primary key, same connection, 20 in a row every 20 rounds: median %.3f ms (%zu)\n",
                point, points.count());
    std::printf("targets: p50 at most 30 point selects, p99 at most 100\n");
    meter.report("ShowClient of a swiped client (card text to the filled desk)", point);
    std::printf("%d of %d loads fully filled\n", filled, rounds);
    std::printf("load average at the end: %s\n", qPrintable(loadAverage()));
    delete FR_azon_ugyfelek;
    delete FR_kiadott;
    delete FR_users;
    return 0;
}
