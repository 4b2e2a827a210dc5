// Measures how long a list of 500 rows and 10 columns takes to lay out and to write as a PDF.
//
//   bench_report [socket]     the database server's socket (default $KELVORAT_TEST_DB_SOCKET)
//
// The rows come from the server (a generated select), so the data set is the one the program uses;
// the time of the select itself is not counted.

#include "dataset.h"
#include "dbconnection.h"
#include "report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

// Returns 0 when the slowest counted run, layout and PDF together, stays under 1000 ms, 1 when it
// is slower or a step fails, and 2 when no socket is given, so a script can use it as a check.
int main(int argc, char** argv) {
    // Lets the program run without a display. It must be set before QApplication is created, which
    // reads it; a platform chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString socket =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("KELVORAT_TEST_DB_SOCKET");
    if (socket.isEmpty()) {
        std::fprintf(stderr, "usage: bench_report <database socket> (or set KELVORAT_TEST_DB_SOCKET)\n");
        return 2;
    }
    DbParams params;
    params.socket = socket;
    params.user = QStringLiteral("root");
    DbConnection connection;
    QString error;
    if (!connection.open(params, &error)) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(error));
        return 1;
    }
    // Declared after the connection it uses, so it is destroyed before it.
    DataSet rows(&connection);
    // The numbers 1 to 500 drive every column. Integer division by 100 makes six groups: Klub 0
    // with 99 rows, Klub 1 to 4 with 100 each and Klub 5 with only row 500. Row 10 has the price
    // 12.5, the count 3 and so the amount 37.5.
    if (!rows.open(Sql("with recursive seq(n) as (select 1 union all select n + 1 from seq where n < 500) "
                       "select n as id, concat('Ügyfél ', n) as nev, concat('Klub ', n div 100) as klub, "
                       "date_add('2026-01-01', interval n day) as datum, '093000' as ido, "
                       "cast(n * 1.2500 as decimal(15,4)) as ar, n mod 7 as menny, "
                       "cast(n * 1.2500 * (n mod 7) as decimal(15,4)) as osszeg, "
                       "concat('KV', lpad(n, 6, '0')) as kod, 'Bérlet, 10 alkalom' as megjegyzes from seq"),
                   &error)) {
        std::fprintf(stderr, "cannot select the rows: %s\n", qPrintable(error));
        return 1;
    }

    rpt::Report r(QStringLiteral("bench"));
    r.setTitle(QStringLiteral("Teljesítmény lista"));
    r.setPage(rpt::PageSetup::a4(10));
    r.setDataSet(&rows);
    // A group ends when klub changes from one row to the next, so the rows of a club have to be
    // adjacent, as the rising numbers make them.
    r.setGroup(1, QStringLiteral("klub"));
    r.pageHeader().height(8).expr(QStringLiteral("TITLE"), {0, 0, 0, 6}).font(rpt::font(12, rpt::Bold));
    r.pageHeader().hline(7.5).pen(0.3);
    const struct {
        const char* field;
        const char* title;
        double x, w;
        rpt::Format format;
    } columns[] = {
        {"id", "Id", 0, 10, rpt::Format()},
        {"nev", "Név", 10, 30, rpt::Format()},
        {"klub", "Klub", 40, 15, rpt::Format()},
        {"datum", "Dátum", 55, 22, rpt::Format::date()},
        {"ido", "Idő", 77, 12, rpt::Format::time(QStringLiteral("HH:mm"))},
        {"ar", "Ár", 89, 18, rpt::Format::money(2)},
        {"menny", "Db", 107, 8, rpt::Format::number(0)},
        {"osszeg", "Összeg", 115, 22, rpt::Format::money(2)},
        {"kod", "Kód", 137, 18, rpt::Format()},
        {"megjegyzes", "Megjegyzés", 155, 35, rpt::Format()},
    };
    // Title and field share x and width, so each heading stands above its values. The columns join
    // without gaps and end at 155 + 35 = 190.
    for (const auto& c : columns) {
        r.columnHeader()
            .height(6)
            .text(QString::fromUtf8(c.title), {c.x, 0, c.w, 5})
            .font(rpt::font(8, rpt::Bold));
        r.detail()
            .height(4.5)
            .field(QString::fromUtf8(c.field), {c.x, 0, c.w, 4})
            .font(rpt::font(8))
            .format(c.format);
    }
    r.groupHeader(1).height(6).field(QStringLiteral("klub"), {0, 0, 80, 5}).font(rpt::font(10, rpt::Bold));
    // The sums use the position and width of the osszeg column, 115 and 22, so they stand under
    // the amounts they add up.
    r.groupFooter(1)
        .height(6)
        .expr(QStringLiteral("SUM(osszeg)"), {115, 0, 22, 5})
        .format(rpt::Format::money(2));
    r.summary().height(8).expr(QStringLiteral("SUM(osszeg)"), {115, 1, 22, 5}).format(rpt::Format::money(2));
    r.pageFooter()
        .height(6)
        .expr(QStringLiteral("PAGE + ' / ' + PAGECOUNT"), {0, 0, 0, 5})
        .align(Qt::AlignRight);

    // The directory and the PDF in it are removed when main returns.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));
    // The first run loads the fonts; it is not counted.
    if (!r.printToPdf(pdf, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const int runs = 10;
    std::vector<double> layoutMs, totalMs;
    int pages = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        // Each run lays out into a new document, so no pages are carried over from the run before.
        rpt::Document doc;
        r.layout(&doc);
        layoutMs.push_back(t.nsecsElapsed() / 1e6);
        rpt::writePdf(doc, pdf);
        // The timer was not restarted after the layout, so this is the sum of both steps: 40 ms of
        // layout and 25 ms of writing are stored as 65.
        totalMs.push_back(t.nsecsElapsed() / 1e6);
        pages = doc.pageCount();
    }
    // Each list is sorted by itself, so the two medians may come from different runs.
    std::sort(layoutMs.begin(), layoutMs.end());
    std::sort(totalMs.begin(), totalMs.end());
    std::printf("500 rows x 10 columns, %d pages, %d runs\n", pages, runs);
    // With ten runs the median is element 5, the sixth smallest and so the upper of the two middle
    // values; the last element is the slowest.
    std::printf("layout:        median %.1f ms, worst %.1f ms\n", layoutMs[runs / 2], layoutMs.back());
    std::printf("layout + PDF:  median %.1f ms, worst %.1f ms\n", totalMs[runs / 2], totalMs.back());
    return totalMs.back() < 1000 ? 0 : 1;
}
