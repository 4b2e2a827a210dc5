// Times a list statistic of many rows on the offscreen statistics screen: the statement alone (run and
// every row read), the same statistic run by the screen until its grid is painted, and its export to
// .xlsx (F9); with the same run's point-select median, the load average and the server's settings.
//
//   bench_statlist <server socket> [cash items, default 100000] [--keep]
//
// Creates the database kv_bench_statlist on that server from the schema and seed of the source tree
// (--keep reuses one that holds enough rows) with 20,000 clients and the cash items spread over the
// last 30 days; the statistic lists every item with its client: 10 columns.

#include "benchsupport.h"
#include "dataset.h"
#include "dbgrid.h"
#include "main.h"
#include "rep.h"
#include "statisztika.h"
#include "statsql.h"

#include <QApplication>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

using namespace kvbench;

namespace {
const char* const DbName = "kv_bench_statlist";
constexpr int Clients = 20000;

const char* const Definition = R"([Settings]
Title=Pénztártételek ügyfelekkel
Graph=0
[Query]
Query=SELECT t.pt_id AS tetel, DATE_FORMAT(t.pt_date, '%Y.%m.%d %H:%i') AS idopont, CONCAT(u.u_vezeteknev, ' ', u.u_keresztnev) AS nev, u.u_varos AS varos, t.pt_login AS kezelo, t.pt_mire AS megjegyzes, t.pt_type AS tipus, t.pt_penztar AS penztar, t.kv_klubid AS klub, t.pt_cash AS osszeg FROM kv_ptetel t JOIN kv_users u ON u.u_id = t.pt_uid WHERE t.pt_date >= !!tol AND t.pt_date < DATE(!!ig) + INTERVAL 1 DAY ORDER BY t.pt_date, t.pt_id
[Columns]
Column_num=10
Column1_Label=Tétel
Column1_Field=tetel
Column1_Width=60
Column2_Label=Időpont
Column2_Field=idopont
Column2_Width=110
Column3_Label=Név
Column3_Field=nev
Column3_Width=160
Column4_Label=Város
Column4_Field=varos
Column4_Width=100
Column5_Label=Kezelő
Column5_Field=kezelo
Column5_Width=70
Column6_Label=Megjegyzés
Column6_Field=megjegyzes
Column6_Width=150
Column7_Label=Típus
Column7_Field=tipus
Column7_Width=40
Column8_Label=Pénztár
Column8_Field=penztar
Column8_Width=50
Column9_Label=Klub
Column9_Field=klub
Column9_Width=40
Column10_Label=Összeg
Column10_Field=osszeg
Column10_Width=80
[Filter]
filter_num=1
filter1_typ=date
)";

bool generate(DbConnection& c, int items) {
    return runAll(
        c, {QStringLiteral("insert into kv_klubid (ki_id, ki_name) values (1, 'Belváros')"),
            QStringLiteral("insert into kv_penztarak (pz_id, pz_name, kv_klubid) values (1, 'Recepció', 1), "
                           "(2, 'Büfé', 1)"),
            QStringLiteral("insert into kv_pzaras (pz_id, pz_date, pz_nyitas, pz_penztar, kv_klubid) values "
                           "(1, now(), 1, 1, 1), (2, now(), 1, 2, 1)"),
            QStringLiteral(
                "insert into kv_users (u_id, u_vezeteknev, u_keresztnev, u_varos) select seq, "
                "elt(1 + seq % 10, 'Nagy', 'Kovács', 'Tóth', 'Szabó', 'Horváth', 'Varga', 'Kiss', "
                "'Molnár', 'Németh', 'Farkas'), elt(1 + seq % 7, 'Anna', 'Béla', 'Csilla', 'Dénes', "
                "'Éva', 'Ferenc', 'Gábor'), elt(1 + seq % 4, 'Budapest', 'Győr', 'Pécs', 'Szeged') from "
                "seq_1_to_%1")
                .arg(Clients),
            QStringLiteral(
                "insert into kv_ptetel (pt_date, pt_uid, pt_cash, pt_login, pt_mire, pt_type, pt_penztar, "
                "kv_klubid, pt_nyitasid) select now() - interval (seq % 30) day - interval (seq % 600) "
                "minute, 1 + seq % %2, 500 + (seq % 97) * 50 + 0.5 * (seq % 2), elt(1 + seq % 3, 'anna', "
                "'bela', 'cili'), concat('Bérlet ', seq % 13), 1 + seq % 5, 1 + seq % 2, 1, 1 + seq % 2 "
                "from seq_1_to_%1")
                .arg(items)
                .arg(Clients)});
}

} // namespace

// The "open" action of the export: nothing is started during the benchmark.
class OpenSink : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl&) {}
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString socket = socketArgument(args, "bench_statlist <server socket> [cash items] [--keep]");
    if (socket.isEmpty())
        return 2;
    const int items = args.size() > 2 && args.at(2).toInt() > 0 ? args.at(2).toInt() : 100000;
    const QString db = QString::fromLatin1(DbName);
    {
        DbConnection c;
        if (!openGenerated(c, socket, db, args.contains(QStringLiteral("--keep")),
                           QStringLiteral("select count(*) as n from kv_ptetel"), items,
                           [&](DbConnection& g) { return generate(g, items); }))
            return 1;
        // The point select of this run, on a client.
        QRandomGenerator rng(45);
        const Figures point = measure(2000, [&](int) {
            QSqlQuery* q = nullptr;
            c.run(Sql(QStringLiteral("select u_id, u_vezeteknev from kv_users where u_id = ?"),
                      {1 + int(rng.bounded(Clients))}),
                  &q);
            if (q)
                while (q->next()) {
                }
        });
        report("point select (u_id)", point);
        std::printf("load average %s\n", qPrintable(kvbench::loadAverage()));
        kvbench::printServerSettings(c);
    }

    QTemporaryDir home;
    const QString language = QStringLiteral("HU");
    QDir().mkpath(home.filePath(QStringLiteral("list/HU")));
    const QString path = home.filePath(QStringLiteral("list/HU/tetelek.ini"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(Definition);
    }

    F_Main = new TF_Main();
    QString err;
    if (!F_Main->DB->open(rootParams(socket, db), &err)) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(err));
        return 1;
    }
    F_Main->SetLoginName(QStringLiteral("root"));
    F_Main->LanguageCode = language;
    F_Main->LoadMessageTexts(language);
    F_Main->ExeDir = home.path() + QLatin1Char('/');
    F_Main->ListDir = F_Main->ExeDir + QStringLiteral("list/");
    F_Main->WorkstationName = QStringLiteral("BENCH");
    F_Main->Ready = true;
    OpenSink sink;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "open");
    F_rep = new TF_rep();
    FR_statisztika = new TFR_statisztika();
    TFR_statisztika* s = FR_statisztika;
    s->show();
    s->dt_stat_tol->setDate(QDate::currentDate().addDays(-40));
    s->dt_stat_ig->setDate(QDate::currentDate());
    s->DefinitionName = QStringLiteral("tetelek.ini");
    s->LoadDefinition(path);
    if (s->statQ->recordCount() != items || s->statQ->fieldCount() != 10) {
        std::fprintf(stderr, "the statistic gave %d rows of %d columns\n", s->statQ->recordCount(),
                     s->statQ->fieldCount());
        return 1;
    }

    // The statement alone: run with its values bound and every value of every row read.
    Sql statement;
    StatSql::Fill(s->Definition.query, s->FilterValues(), &statement);
    const Figures alone = measure(5, [&](int) {
        QSqlQuery* q = nullptr;
        F_Main->DB->forgetPrepared(statement.text());
        if (!F_Main->DB->run(statement, &q) || !q)
            return;
        long long cells = 0;
        while (q->next())
            for (int i = 0; i < 10; ++i)
                cells += q->value(i).isValid() ? 1 : 0;
        q->finish();
    });
    report("the statement alone, every row read", alone, QStringLiteral("%1 rows").arg(items));

    // The screen: the same statistic run again by its refresh, until the grid is painted.
    const Figures screen = measure(5, [&](int) {
        s->RefreshStatistic();
        s->dbg_stat->viewport()->repaint();
    });
    report("on screen (refresh until the grid is painted)", screen,
           QStringLiteral("%1 ms over the statement").arg(screen.median - alone.median, 0, 'f', 0));

    // F9.
    const Figures xlsx = measure(3, [&](int) { s->ExportToXls(); });
    const QString file = home.filePath(QStringLiteral("stat/BENCH_tetelek.ini_stat.xlsx"));
    report("export to .xlsx (F9)", xlsx, QStringLiteral("%1 KiB").arg(QFileInfo(file).size() >> 10));
    if (!QFileInfo::exists(file))
        std::fprintf(stderr, "no export was written\n");

    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    delete FR_statisztika;
    delete F_rep;
    if (!args.contains(QStringLiteral("--keep")))
        runScript(socket, QStringLiteral("mysql"), QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(db),
                  &err);
    return 0;
}

#include "bench_statlist.moc"
