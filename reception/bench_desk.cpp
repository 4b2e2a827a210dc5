// Times the reception desk on the offscreen main form: loading a swiped client with every panel, grid
// and memo filled (his photo, groups, usable passes, lent item, open cart and the money of his visit),
// and opening the desk's three name lists over many clients.
//
//   bench_desk <server socket> [clients, default 200000] [entry rows, default 5000000]
//
// Creates the database kv_bench_desk on that server from the schema and seed of the source tree and
// fills it with the entry road's club (entrybenchdata.h); one client in a hundred is inside today on
// his pass, with a photo, a lent item, an open cart and money rows of his visit.

#include "azonugyfelek.h"
#include "benchsupport.h"
#include "entrybenchdata.h"
#include "main.h"
#include "msgbox.h"
#include "users.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace kvbench;

namespace {
const char* const DbName = "kv_bench_desk";

// On the entry road's club: one client in a hundred is inside today on his pass, with a photo, a lent
// key, an open cart, money rows of his visit and a note.
bool addDeskRows(DbConnection& c, int count, const QString& photo) {
    const QStringList statements = {
        QStringLiteral(
            "update kv_users set u_fenykep = '%1', u_megjegyzes = 'Törzsvendég', u_egyenleg = -300 "
            "where u_id % 100 = 0")
            .arg(photo),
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
    const QStringList args = app.arguments();
    const QString socket = socketArgument(args, "bench_desk <server socket> [clients] [entry rows]");
    if (socket.isEmpty())
        return 2;
    EntryClub club;
    if (args.size() > 2)
        club.clients = args.at(2).toInt();
    if (args.size() > 3)
        club.entryRows = args.at(3).toLongLong();
    const int count = club.clients;
    const QString db = QString::fromLatin1(DbName);
    QTemporaryDir pics;
    const QString photo = pics.filePath(QStringLiteral("photo.jpg"));
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(photo, "JPG");

    QString out;
    std::fprintf(stderr, "creating %s with %d clients\n", DbName, count);
    if (!createDatabase(socket, db, &out)) {
        std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(out));
        return 1;
    }
    {
        DbConnection c;
        QString err;
        if (!c.open(rootParams(socket, db), &err) || !buildEntryClub(socket, db, c, club) ||
            !addDeskRows(c, count, photo)) {
            std::fprintf(stderr, "cannot fill the database: %s\n", qPrintable(err));
            return 1;
        }
    }

    // The screens the desk reads, on the main form's connection.
    F_Main = new TF_Main();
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

    QRandomGenerator rng(20241218);
    const int swiped = std::max(1, count / 100);
    int filled = 0;
    std::vector<double> ms;
    const Figures show = measure(1000, [&](int) {
        QElapsedTimer t;
        t.start();
        const int id = 100 * (1 + int(rng.bounded(swiped)));
        desk->CardRead(QStringLiteral("C%1").arg(id));
        if (desk->Status.inside && desk->Status.usablePasses > 0 && desk->penzinfoQ->recordCount() == 2 &&
            desk->Status.lentItems && desk->Status.openCart && desk->ugyf_ucsopQ->recordCount() >= 1 &&
            !desk->i_aok->pixmap().isNull())
            ++filled;
        ms.push_back(t.nsecsElapsed() / 1e6);
    });
    std::sort(ms.begin(), ms.end());
    report("ShowClient of a swiped client", show,
           QStringLiteral("p99 %1 ms; %2 of 1000 loads fully filled")
               .arg(ms[ms.size() * 99 / 100], 0, 'f', 3)
               .arg(filled));
    delete FR_azon_ugyfelek;
    delete FR_users;
    return 0;
}
