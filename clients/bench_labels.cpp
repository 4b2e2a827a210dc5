// Times the label sheets and the client card on the clients of bench_clients' database.
//
//   bench_clients <server socket> [clients] --keep     (builds kv_bench_clients, 200 000 clients)
//   bench_labels <server socket>
//
// Prints the median and the 95th percentile of: the count and list statements of the print screen for
// one id, for a group of 500 clients and for a surname prefix; the sheet of 1 000 labels with bar codes
// laid out and written as a PDF; composing and turning a card.

#include "benchsupport.h"
#include "cardimage.h"
#include "dataset.h"
#include "dbconnection.h"
#include "labels.h"
#include "printusers.h"
#include "settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace kvbench;

namespace {

int scalar(DbConnection& c, const Sql& sql) {
    DataSet q(&c);
    QString err;
    if (!q.open(sql, &err) || q.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql.rendered()), qPrintable(err));
        return -1;
    }
    return q.value(0).toInt();
}

// What BuildLabelQueries runs for the filter: the count, then the list.
int buildLabelQueries(DbConnection& c, const LabelFilter& f) {
    DataSet count(&c), list(&c);
    count.open(LabelCountSql(f));
    list.open(BuildLabelStatements(f, count.toInt(QStringLiteral("c"))).list);
    return list.recordCount();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_labels <server socket>\n");
        return 2;
    }
    DbParams params;
    params.socket = QString::fromLocal8Bit(argv[1]);
    params.user = QStringLiteral("root");
    params.database = QStringLiteral("kv_bench_clients");
    DbConnection c;
    QString err;
    if (!c.open(params, &err)) {
        std::fprintf(stderr, "cannot connect (run bench_clients <socket> --keep first): %s\n",
                     qPrintable(err));
        return 1;
    }
    const int clients = scalar(c, Sql(QStringLiteral("select count(*) from kv_users")));
    // A group of 500 clients of its own.
    int group = scalar(c, Sql(QStringLiteral("select ifnull(max(ucs_id), 0) from kv_ucsoportok where "
                                             "ucs_csoport = 'Címkék'")));
    if (group == 0) {
        c.run(Sql(QStringLiteral("insert into kv_ucsoportok (ucs_csoport) values ('Címkék')")), nullptr,
              &err);
        group = scalar(c, Sql(QStringLiteral("select max(ucs_id) from kv_ucsoportok")));
        c.run(Sql(QStringLiteral("insert into kv_ucsusers (uu_userid, uu_ucsop) select u_id, ? from kv_users "
                                 "where u_inaktiv = 0 order by u_id limit 500"),
                  {group}),
              nullptr, &err);
    }
    std::printf("%d clients\n", clients);

    int rows = 0;
    LabelFilter one;
    one.idFrom = one.idTo = clients / 2 + 1; // an active client
    one.choice = 0;
    Figures f = measure(100, [&](int) { rows = buildLabelQueries(c, one); });
    report("BuildLabelQueries: one id", f, QStringLiteral("%1 row").arg(rows));
    LabelFilter members;
    members.group = group;
    members.order = 2;
    f = measure(50, [&](int) { rows = buildLabelQueries(c, members); });
    report("BuildLabelQueries: a group of 500", f, QStringLiteral("%1 rows").arg(rows));
    LabelFilter prefix;
    prefix.surname = QStringLiteral("Kovács");
    prefix.firstName = QStringLiteral("Év");
    prefix.order = 2;
    f = measure(50, [&](int) { rows = buildLabelQueries(c, prefix); });
    report("BuildLabelQueries: surname and given name prefix", f, QStringLiteral("%1 rows").arg(rows));
    LabelFilter surname;
    surname.surname = QStringLiteral("Szil");
    surname.choice = 4;
    surname.order = 1;
    f = measure(50, [&](int) { rows = buildLabelQueries(c, surname); });
    report("BuildLabelQueries: surname prefix, last 10", f, QStringLiteral("%1 rows").arg(rows));

    // 1 000 labels with bar codes: read, laid out and written as a PDF.
    TF_printusers form;
    form.LayOut(WorkstationSettings());
    LabelFilter many;
    many.idTo = 1020; // bench_clients makes every 50th client inactive: 1 000 active clients
    DataSet count(&c);
    count.open(LabelCountSql(many));
    const Sql sheetSelect = BuildLabelStatements(many, count.toInt(QStringLiteral("c"))).label;
    QTemporaryDir dir;
    int pages = 0, labelCount = 0;
    f = measure(5, [&](int i) {
        DataSet sheetRows;
        ReadLabelRows(c, sheetSelect, 0, &sheetRows, &err);
        labelCount = sheetRows.recordCount();
        const rpt::Document doc = form.Sheet(&sheetRows, &err);
        pages = doc.pageCount();
        rpt::writePdf(doc, dir.filePath(QStringLiteral("labels%1.pdf").arg(i)), &err);
    });
    report("1 000 labels with bar codes to PDF", f,
           QStringLiteral("%1 labels, %2 pages").arg(labelCount).arg(pages));

    // A card: background, photo and texts composed, then turned.
    CardFace face;
    face.background = QImage(1016, 648, QImage::Format_RGB32);
    face.background.fill(qRgb(200, 220, 250));
    face.photo = QImage(320, 240, QImage::Format_RGB888);
    face.photo.fill(qRgb(40, 120, 40));
    face.text = QStringLiteral("B1042");
    face.surname = QStringLiteral("Kovács");
    face.firstName = QStringLiteral("Éva");
    report("ComposeCardImage + RotateCardImage",
           measure(50, [&](int) { rows = RotateCardImage(ComposeCardImage(face)).width(); }));
    return 0;
}
