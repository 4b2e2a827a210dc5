// Laying reports out: pages, groups, sums, roll paper, label columns, expressions and formats.

#include "fixture.h"

#include "clock.h"

#include <QPainter>

using rpt::Format;

namespace {

// The payment list: page header, column header, groups by club with sums and counts, a summary and a
// page footer with the page number and count.
void describePaymentList(rpt::Report& r, DataSet* ds) {
    // The title set here is what the TITLE expression prints in the page header below, so the test
    // can look for the same word on the pages.
    r.setTitle(QStringLiteral("Befizetések"));
    r.setPage(rpt::PageSetup::a4(10));
    // The report gets a plain pointer and the caller keeps the data set. It has to stay alive
    // through the layout and the later printing, since both read rows from it.
    r.setDataSet(ds);
    r.setGroup(1, QStringLiteral("klub"));
    // A width of 0 stretches the control to the right end of the printable area instead of making
    // it invisible. The vertical offset counts from the top of the band, not from the page.
    r.pageHeader().height(10).expr(QStringLiteral("TITLE"), {0, 0, 0, 8}).name(QStringLiteral("ph_title"));
    auto& ch = r.columnHeader().height(8);
    ch.text(QStringLiteral("Név"), {0, 0, 80, 6})
        .name(QStringLiteral("ch_name"))
        .font(rpt::font(10, rpt::Bold));
    ch.text(QStringLiteral("Összeg"), {100, 0, 40, 6}).align(Qt::AlignRight);
    r.groupHeader(1).height(8).field(QStringLiteral("klub"), {0, 1, 50, 6}).name(QStringLiteral("gh_klub"));
    auto& d = r.detail().height(6);
    d.field(QStringLiteral("nev"), {0, 0, 80, 6}).name(QStringLiteral("d_nev"));
    d.field(QStringLiteral("osszeg"), {100, 0, 40, 6})
        .name(QStringLiteral("d_osszeg"))
        .format(Format::money(2))
        .align(Qt::AlignRight);
    auto& gf = r.groupFooter(1).height(8);
    // Aggregates in a group footer cover the rows of the group that has just ended. The same
    // SUM(osszeg) in the summary covers the whole list, so the band decides the range, not the
    // expression.
    gf.expr(QStringLiteral("COUNT"), {60, 1, 20, 6}).name(QStringLiteral("gf_count"));
    gf.expr(QStringLiteral("SUM(osszeg)"), {100, 1, 40, 6})
        .name(QStringLiteral("gf_sum"))
        .format(Format::money(2))
        .align(Qt::AlignRight);
    auto& s = r.summary().height(10).background(QColor(0xE9, 0xE9, 0xE9));
    // A text joined to a number with + gives text, so this yields "Oldalak: 3". The total is not
    // yet known while the bands are being placed.
    s.expr(QStringLiteral("'Oldalak: ' + PAGECOUNT"), {0, 2, 40, 6}).name(QStringLiteral("s_pages"));
    s.expr(QStringLiteral("SUM(osszeg)"), {100, 2, 40, 6})
        .name(QStringLiteral("s_sum"))
        .format(Format::money(2))
        .align(Qt::AlignRight);
    r.pageFooter()
        .height(8)
        .expr(QStringLiteral("PAGE + ' / ' + PAGECOUNT"), {0, 1, 0, 6})
        .name(QStringLiteral("pf_page"))
        .align(Qt::AlignRight);
}

// Gathers the items one control left on one page, in the order in which the layout placed them.
// The page counts from 0 and must exist, because the index is not checked. A name that printed
// nothing there gives an empty vector. The pointers lead into the document, which must outlive the
// result and stay unchanged.
std::vector<const rpt::Item*> onPage(const rpt::Document& doc, int page, const QString& name) {
    std::vector<const rpt::Item*> found;
    for (const rpt::Item& it : doc.pages[size_t(page)].items)
        if (it.control == name)
            found.push_back(&it);
    return found;
}

} // namespace

TEST_F(ReportTest, ListBreaksOverThreePagesWithHeadersRepeatedAndGroupSumsRight) {
    createPayments();
    // Ordering by id keeps the rows of a club together: 1 to 30 are A, 31 to 75 are B and 76 to
    // 100 are C. The expected counts 30, 45 and 25 depend on this.
    auto ds = select(Sql("select id, klub, nev, osszeg from rpt_befiz order by id"));
    rpt::Report r(QStringLiteral("TF_befiz"));
    describePaymentList(r, ds.get());
    QString error;
    rpt::Document doc;
    ASSERT_TRUE(r.layout(&doc, &error)) << qPrintable(error);

    // 251 mm between the headers and the footer: club A and 7 rows of B on page 1, the rest of B and
    // the first row of C on page 2, the rest on page 3.
    ASSERT_EQ(doc.pageCount(), 3) << qPrintable(doc.dump());
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        auto title = onPage(doc, p, QStringLiteral("ph_title"));
        ASSERT_EQ(title.size(), 1u);
        // Item positions are measured from the corner of the paper, with the margin included. The
        // title has offset 0 in the first band, so it lands exactly on the 10 mm margin.
        EXPECT_DOUBLE_EQ(title[0]->rect.y(), 10);
        EXPECT_EQ(title[0]->text, QStringLiteral("Befizetések"));
        auto header = onPage(doc, p, QStringLiteral("ch_name"));
        ASSERT_EQ(header.size(), 1u);
        // The column header follows the 10 mm page header: margin 10 + header 10 = 20.
        EXPECT_DOUBLE_EQ(header[0]->rect.y(), 20);
        auto footer = onPage(doc, p, QStringLiteral("pf_page"));
        ASSERT_EQ(footer.size(), 1u);
        // Paper height less the bottom margin and the footer's own height gives 279 for the top of
        // the band, and the control sits 1 mm lower, at 280. The footer keeps to this place on
        // page 3 too, where the rows end far above it.
        EXPECT_DOUBLE_EQ(footer[0]->rect.y(), 297 - 10 - 8 + 1);
        EXPECT_EQ(footer[0]->text, QStringLiteral("%1 / 3").arg(p + 1));
        for (const rpt::Item* it : onPage(doc, p, QStringLiteral("d_nev"))) {
            // Rows may use the space from 28 (10 + 10 + 8) to 279. The tiny tolerance absorbs the
            // rounding of adding up many heights as doubles.
            EXPECT_GE(it->rect.y(), 28 - 1e-9);
            EXPECT_LE(it->rect.bottom(), 279 + 1e-9);
        }
    }
    // Group A takes 8 + 30 x 6 + 8 = 196 mm and the header of B brings it to 204. Seven more rows
    // reach 246, and an eighth would need 252 of the 251 mm, so the page holds 30 + 7 = 37 rows.
    EXPECT_EQ(onPage(doc, 0, QStringLiteral("d_nev")).size(), 37u);
    EXPECT_EQ(onPage(doc, 1, QStringLiteral("d_nev")).front()->text, QStringLiteral("Tag 038"));
    // The first row of page 2 starts directly under the column header at 28. A repeated group
    // header would push it down to 36.
    EXPECT_DOUBLE_EQ(onPage(doc, 1, QStringLiteral("d_nev")).front()->rect.y(), 28);

    // Comparing the complete list catches a row lost or printed twice at a page break, which the
    // counts per page could miss. The numbers are padded to three digits, so 1 becomes "Tag 001".
    QStringList names;
    for (int id = 1; id <= 100; ++id)
        names << QStringLiteral("Tag %1").arg(id, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(doc.texts(QStringLiteral("d_nev")), names);
    // A group that goes on over a page break does not print its header again.
    EXPECT_EQ(doc.texts(QStringLiteral("gh_klub")), QStringList({"A", "B", "C"}));
    // The count starts again with each group, and the break inside B does not split it: 7 rows on
    // page 1 and 38 on page 2 still give 45.
    EXPECT_EQ(doc.texts(QStringLiteral("gf_count")), QStringList({"30", "45", "25"}));
    EXPECT_EQ(doc.texts(QStringLiteral("gf_sum")),
              QStringList({huMoney("488,25"), huMoney("2 504,25"), huMoney("2 310,00")}));
    // Ties the expected literals to the data of the fixture: 488.25 + 2504.25 + 2310.00 = 5302.50.
    // If the generated payments change, this fails together with the sums and shows where to look.
    EXPECT_EQ(paymentsSum(1, 100).toString(2), QStringLiteral("5302.50"));
    EXPECT_EQ(doc.texts(QStringLiteral("s_sum")), QStringList({huMoney("5 302,50")}));
    // A page count outside the page bands is filled in once the last page is known.
    EXPECT_EQ(doc.texts(QStringLiteral("s_pages")), QStringList({"Oldalak: 3"}));

    // The same in the PDF.
    ASSERT_TRUE(r.printToPdf(file("befiz.pdf"), &error)) << qPrintable(error);
    EXPECT_EQ(rpt::testing::pdfInfo(file("befiz.pdf")).pages, 3);
    const QString text = rpt::testing::pdfText(file("befiz.pdf"), true, &error);
    ASSERT_FALSE(text.isEmpty()) << qPrintable(error);
    // The column header carries this word once a page, so three hits mean that the header was
    // repeated in the file as well.
    EXPECT_EQ(text.count(QStringLiteral("Összeg")), 3);
    EXPECT_EQ(text.count(QStringLiteral("Befizetések")), 3);
    // Both sides go through squeezed, because text taken out of a PDF need not keep the spacing
    // with which it was laid out.
    for (const char* s : {"1 / 3", "2 / 3", "3 / 3", "Tag 001", "Tag 100", "488,25", "5 302,50"})
        EXPECT_TRUE(squeezed(text).contains(squeezed(QString::fromUtf8(s)))) << s;
}

TEST_F(ReportTest, TwoGroupLevelsPrintHeadersOuterFirstAndFootersInnerFirst) {
    // Both clubs have rows of 2026, and they stand next to each other. This is the case that shows
    // whether a change of the outer group also closes the inner one when the inner value stays the
    // same.
    auto ds = select(Sql("select 'A' as klub, 2025 as ev, 1.50 as osszeg union all select 'A', 2025, 2.25 "
                         "union all select 'A', 2026, 10 union all select 'B', 2026, 0.25 "
                         "union all select 'B', 2026, 0.75"));
    rpt::Report r;
    r.setDataSet(ds.get());
    // The higher level number is the outer group: clubs are level 2 and the years inside them
    // level 1.
    r.setGroup(2, QStringLiteral("klub"));
    r.setGroup(1, QStringLiteral("ev"));
    r.groupHeader(2).height(5).field(QStringLiteral("klub"), {0, 0, 20, 5}).name(QStringLiteral("h2"));
    r.groupHeader(1).height(5).field(QStringLiteral("ev"), {0, 0, 20, 5}).name(QStringLiteral("h1"));
    r.detail().height(5).field(QStringLiteral("osszeg"), {0, 0, 20, 5}).name(QStringLiteral("d"));
    r.groupFooter(1).height(5).expr(QStringLiteral("SUM(osszeg)"), {0, 0, 20, 5}).name(QStringLiteral("f1"));
    // When this footer prints, the row that ended the group already belongs to the next club. The
    // text must still name the club that is closing, so the first one reads "A: 13.75" and not "B:
    // 13.75".
    r.groupFooter(2)
        .height(5)
        .expr(QStringLiteral("klub + ': ' + SUM(osszeg)"), {0, 0, 40, 5})
        .name(QStringLiteral("f2"));
    r.summary().height(5).expr(QStringLiteral("SUM(osszeg)"), {0, 0, 20, 5}).name(QStringLiteral("s"));
    QString error;
    rpt::Document doc;
    ASSERT_TRUE(r.layout(&doc, &error)) << qPrintable(error);
    QStringList seen;
    for (const rpt::Item& it : doc.pages[0].items)
        seen << it.control + QLatin1Char('=') + it.text;
    // The step from A to B closes year 2026 and opens it again, though the year is equal on both
    // sides. The sums restart at their own level: 1.50 + 2.25 = 3.75 for the year, 13.75 for the
    // club, 14.75 for the list. A field keeps the scale of its column ("10.00"), while a sum drops
    // trailing zeros ("10").
    EXPECT_EQ(seen, QStringList({"h2=A", "h1=2025", "d=1.50", "d=2.25", "f1=3.75", "h1=2026", "d=10.00",
                                 "f1=10", "f2=A: 13.75", "h2=B", "h1=2026", "d=0.25", "d=0.75", "f1=1",
                                 "f2=B: 1", "s=14.75"}));
    // No page was set, so the positions also pin down the default top margin of 10 mm. The sixteen
    // bands follow without gaps, the last one at 10 + 15 x 5 = 85.
    double y = 0;
    for (const rpt::Item& it : doc.pages[0].items) { // one under the other, 5 mm apart
        EXPECT_DOUBLE_EQ(it.rect.y(), 10 + y);
        y += 5;
    }
}

TEST_F(ReportTest, RollSlipHeightFollowsItsRows) {
    createPayments();
    for (int rows : {1, 4, 12}) {
        SCOPED_TRACE(rows);
        // The ids start at 1 without gaps, so the bound value is also the number of rows that come
        // back.
        auto ds = select(Sql("select nev, osszeg from rpt_befiz where id <= ? order by id", {rows}));
        rpt::Report r(QStringLiteral("TF_print_blokk"));
        // Without a length the roll takes its page height from what is printed. The margins are
        // given in the order top, bottom, left, right, so here there is 8 mm at the top and
        // nothing elsewhere.
        r.setPage(rpt::PageSetup::roll(79.1).margins(8, 0, 0, 0));
        r.setDataSet(ds.get());
        r.title()
            .height(20)
            .text(QStringLiteral("Kelvorat"), {0, 0, 0, 10})
            .align(Qt::AlignHCenter)
            .font(rpt::font(22, rpt::Bold))
            .color(Qt::white)
            .background(Qt::black);
        r.detail().height(5).field(QStringLiteral("nev"), {2, 0, 50, 5}).name(QStringLiteral("d_nev"));
        // Calling detail() again returns the same band, so this adds a second control beside the
        // name and does not start another band.
        r.detail()
            .field(QStringLiteral("osszeg"), {50, 0, 27, 5})
            .format(Format::money(0, QStringLiteral(" Ft")))
            .align(Qt::AlignRight);
        r.summary()
            .height(10)
            .expr(QStringLiteral("SUM(osszeg)"), {50, 2, 27, 6})
            .format(Format::money(0))
            .align(Qt::AlignRight);
        // On a roll there is no fixed bottom edge to hold the footer, so it follows the summary
        // directly.
        r.pageFooter()
            .height(6)
            .text(QStringLiteral("Köszönjük!"), {0, 0, 0, 6})
            .name(QStringLiteral("pf"))
            .align(Qt::AlignHCenter);
        QString error;
        rpt::Document doc;
        ASSERT_TRUE(r.layout(&doc, &error)) << qPrintable(error);
        ASSERT_EQ(doc.pageCount(), 1);
        // Top margin, title, rows, summary and footer: 49 mm for one row, 64 for four and 104 for
        // twelve. Only the detail part depends on the data.
        const double height = 8 + 20 + 5 * rows + 10 + 6;
        EXPECT_NEAR(doc.pages[0].size.height(), height, 1e-9);
        EXPECT_DOUBLE_EQ(doc.pages[0].size.width(), 79.1);
        ASSERT_EQ(doc.items(QStringLiteral("pf")).size(), 1u);
        // With no bottom margin the 6 mm footer ends exactly where the paper ends.
        EXPECT_DOUBLE_EQ(doc.items(QStringLiteral("pf"))[0]->rect.y(), height - 6);
        EXPECT_EQ(doc.texts(QStringLiteral("d_nev")).size(), rows);

        ASSERT_TRUE(r.printToPdf(file("slip.pdf"), &error)) << qPrintable(error);
        const auto info = rpt::testing::pdfInfo(file("slip.pdf"), &error);
        ASSERT_EQ(info.pages, 1) << qPrintable(error);
        // PDF measures pages in points of 1/72 inch, about 0.35 mm. A size rounded to whole points
        // can be off by nearly 0.18 mm, hence the looser tolerance here than for the layout
        // itself.
        EXPECT_NEAR(info.pageSizes[0].width(), 79.1, 0.2);
        EXPECT_NEAR(info.pageSizes[0].height(), height, 0.2);
        EXPECT_TRUE(rpt::testing::pdfText(file("slip.pdf")).contains(QStringLiteral("Köszönjük!")));
    }
}

// Lays out the same slip with a short and a long message and compares the page heights. On roll
// paper the page height follows the band, so growth of the band can be read directly from the page
// size.
TEST_F(ReportTest, StretchedMessageWrapsAndGrowsItsBand) {
    const QString shortText = QStringLiteral("Jó edzést!");
    const QString longText =
        QStringLiteral("Kérjük, a foglalt órára legalább tíz perccel a kezdés előtt érkezzen, "
                       "mert a késve érkezők helyét a recepció másnak adhatja ki.");
    double heights[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        rpt::Report r;
        r.setPage(rpt::PageSetup::roll(79.1).margins(8, 0, 0, 0));
        auto& t = r.title().height(20);
        t.text(QStringLiteral("Terem 2"), {0, 0, 0, 8}).align(Qt::AlignHCenter);
        // The box is designed 5 mm high and ends at 17 mm, inside the 20 mm band. wrap() lets the
        // text run over several lines and stretch() lets the box grow with them.
        t.text(i ? longText : shortText, {4, 12, 70, 5})
            .name(QStringLiteral("qrm_uzenet"))
            .wrap()
            .stretch()
            .font(rpt::font(12));
        t.hline(18).pen(0.3).name(QStringLiteral("rule"));
        QString error;
        rpt::Document doc;
        ASSERT_TRUE(r.layout(&doc, &error)) << qPrintable(error);
        heights[i] = doc.pages[0].size.height();
        const rpt::Item* memo = doc.items(QStringLiteral("qrm_uzenet"))[0];
        if (i == 0) {
            EXPECT_DOUBLE_EQ(heights[0], 28); // a short message fits in the designed band
        } else {
            // Asks for at least three lines without fixing the exact number, which depends on the
            // font found on the machine. The 0.01 keeps a height of exactly three lines from
            // failing.
            EXPECT_GT(memo->rect.height(), 3 * rpt::lineHeight(rpt::font(12)) - 0.01);
            // The band grew just as far as the control that stretched, with no extra space below
            // it. As the bottom margin is 0, the paper ends at the same point.
            EXPECT_NEAR(heights[1], memo->rect.bottom(), 1e-9);
            ASSERT_TRUE(r.printToPdf(file("memo.pdf"), &error)) << qPrintable(error);
            // The wrapped message comes back with line breaks in it. simplified() turns them into
            // single spaces, so the whole sentence can be found as one run.
            QString text = rpt::testing::pdfText(file("memo.pdf"), false).simplified();
            EXPECT_TRUE(text.contains(longText)) << qPrintable(text);
        }
    }
    EXPECT_GT(heights[1], heights[0]);
}

TEST_F(ReportTest, ABandTallerThanThePageContinuesOnTheNextPages) {
    // A text of some thousand words in a stretched band, under a page header and above a page
    // footer.
    QStringList words;
    // Numbered words make a lost, doubled or swapped piece visible at the page breaks, which
    // repeated filler text would hide.
    for (int i = 1; i <= 1500; ++i)
        words << QStringLiteral("szó%1").arg(i);
    const QString longText = words.join(QLatin1Char(' '));
    // One row makes the detail band print once, so the same expectations hold for the title, the
    // detail and the summary.
    const auto oneRow = select(Sql("select 1 as x"));
    for (const rpt::BandKind kind : {rpt::BandKind::Title, rpt::BandKind::Detail, rpt::BandKind::Summary}) {
        SCOPED_TRACE(int(kind));
        rpt::Report r;
        r.setPage(rpt::PageSetup::a4(10));
        r.setDataSet(oneRow.get());
        r.pageHeader().height(8).text(QStringLiteral("Fejléc"), {0, 0, 0, 6}).name(QStringLiteral("ph"));
        r.pageFooter()
            .height(8)
            .expr(QStringLiteral("PAGE + ' / ' + PAGECOUNT"), {0, 1, 0, 6})
            .name(QStringLiteral("pf"));
        // The three calls return references of one type, so the choice binds to the real band of
        // the report and not to a copy. The band is designed at 20 mm and has to grow over several
        // pages.
        auto& band = (kind == rpt::BandKind::Title    ? r.title()
                      : kind == rpt::BandKind::Detail ? r.detail()
                                                      : r.summary())
                         .height(20);
        band.text(longText, {0, 0, 0, 10}).name(QStringLiteral("memo")).wrap().stretch().font(rpt::font(12));
        QString error;
        rpt::Document doc;
        ASSERT_TRUE(r.layout(&doc, &error)) << qPrintable(error);
        // Three pages ensure that at least one lies between the first and the last, filled by the
        // continued band alone.
        ASSERT_GE(doc.pageCount(), 3);
        // Nothing of the band runs into the page footer or off the paper: 297 - 10 - 8.
        for (int p = 0; p < doc.pageCount(); ++p) {
            for (const rpt::Item& it : doc.pages[size_t(p)].items) {
                // The page header and footer lie outside the body by design, so the limits below
                // do not apply to them.
                if (it.control == QLatin1String("pf") || it.control == QLatin1String("ph"))
                    continue;
                EXPECT_LE(it.rect.bottom(), 297 - 10 - 8 + 1e-6) << p << " " << qPrintable(it.control);
                // A continued piece must start below the repeated page header, at 10 + 8 = 18 mm,
                // and not at the top margin.
                EXPECT_GE(it.rect.top(), 10 + 8 - 1e-6) << p << " " << qPrintable(it.control);
            }
            EXPECT_EQ(onPage(doc, p, QStringLiteral("pf")).size(), 1u) << p;
        }
        // Every word once, in order.
        QStringList printed;
        // The pieces are joined with a space, and line breaks inside them are folded into spaces.
        // A word cut in two at a page break would therefore show up as a difference.
        for (const QString& t : doc.texts(QStringLiteral("memo")))
            printed << t;
        EXPECT_EQ(printed.join(QLatin1Char(' ')).simplified(), longText);
        // One arg() call fills both places, because it replaces all occurrences of %1: three pages
        // give "3 / 3".
        EXPECT_EQ(doc.texts(QStringLiteral("pf")).last(), QStringLiteral("%1 / %1").arg(doc.pageCount()));
        ASSERT_TRUE(r.printToPdf(file("tall.pdf"), &error)) << qPrintable(error);
        EXPECT_EQ(rpt::testing::pdfInfo(file("tall.pdf")).pages, doc.pageCount());
    }
}

TEST_F(ReportTest, LabelSheetFillsColumnsTopToBottomAndBarcodesReadBack) {
    createPayments();
    // Eight labels are two more than a sheet holds, so both the change of column and the change of
    // page occur. The asterisks are the start and stop signs of Code 39.
    auto ds = select(Sql("select concat(id, ' - ', nev) as etikett, concat('*', id, '*') as vonalkod "
                         "from rpt_befiz where id <= 8 order by id"));
    rpt::Report r(QStringLiteral("TF_printusers"));
    rpt::PageSetup page;
    // Top 21.4, bottom 20, left 9.7 and right 9.6 mm, then two columns with a gap of 2.54 mm. The
    // height left for labels is 297 - 21.4 - 20 = 255.6 mm.
    page.margins(21.4, 20, 9.7, 9.6).setColumns(2, 2.54);
    r.setPage(page);
    r.setDataSet(ds.get());
    // Naming the band matters here: its frame becomes an item under this name, which is how the
    // frames are counted further down.
    auto& d = r.detail().name(QStringLiteral("print_users_detail")).height(80).frame(rpt::AllSides, Qt::gray);
    // In a layout with columns a width of 0 means the width of the column, not of the page, so the
    // text is centred on its own label.
    d.field(QStringLiteral("etikett"), {0, 30, 0, 8})
        .name(QStringLiteral("dbt_etikett"))
        .align(Qt::AlignHCenter);
    d.field(QStringLiteral("vonalkod"), {15, 41, 60, 15})
        .name(QStringLiteral("dbt_vonalkod"))
        .barcode(rpt::Symbology::Code39);
    QString error;
    rpt::Document doc;
    ASSERT_TRUE(r.layout(&doc, &error)) << qPrintable(error);
    // Three labels fit down a column (255.6 mm / 80 mm); label n sits in column n div 3, row n mod 3.
    ASSERT_EQ(doc.pageCount(), 2);
    // What is left of the paper after the margins and the gap, split in two: 188.16 / 2 = 94.08
    // mm.
    const double width = (210 - 9.7 - 9.6 - 2.54) / 2;
    const auto labels = doc.items(QStringLiteral("dbt_etikett"));
    ASSERT_EQ(labels.size(), 8u);
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        // The position on the sheet starts over after six labels. For n = 4 it is 4, column 1 and
        // row 1, so x = 9.7 + 96.62 = 106.32 and y = 21.4 + 80 + 30 = 131.4. For n = 7 it is 1,
        // the second label of page 2.
        const int onPage = n % 6;
        EXPECT_EQ(labels[size_t(n)]->text,
                  QStringLiteral("%1 - Tag %2").arg(n + 1).arg(n + 1, 3, 10, QLatin1Char('0')));
        EXPECT_NEAR(labels[size_t(n)]->rect.x(), 9.7 + (onPage / 3) * (width + 2.54), 1e-9);
        EXPECT_NEAR(labels[size_t(n)]->rect.y(), 21.4 + (onPage % 3) * 80 + 30, 1e-9);
        EXPECT_NEAR(labels[size_t(n)]->rect.width(), width, 1e-9);
    }
    const auto frames = doc.items(QStringLiteral("print_users_detail"));
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_EQ(frames[0]->sides, int(rpt::AllSides));

    ASSERT_TRUE(r.printToPdf(file("labels.pdf"), &error)) << qPrintable(error);
    const auto codes = rpt::testing::pdfBarcodes(file("labels.pdf"), 300, &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    QStringList read;
    for (const auto& c : codes) {
        EXPECT_EQ(c.type, QStringLiteral("CODE-39"));
        // Pages count from 1 in the barcode results, unlike the index into doc.pages. Labels 1 to
        // 6 are on the first sheet, 7 and 8 on the second.
        EXPECT_EQ(c.page, c.data.toInt() <= 6 ? 1 : 2);
        read << c.data;
    }
    // Sorted first, so that the order in which the reader finds the codes on a page does not
    // matter.
    read.sort();
    EXPECT_EQ(read, QStringList({"1", "2", "3", "4", "5", "6", "7", "8"}));
}

TEST_F(ReportTest, ExpressionsSumExactlyAndReportWhatTheyCannotRead) {
    // Three times 0.10 is a sum that binary doubles miss (0.30000000000000004), so the plain "0.3"
    // below needs decimal arithmetic. The rows are deliberately not sorted by name, so MIN(nev)
    // cannot pass by taking the first one.
    auto ds = select(Sql("select 'Béla' as nev, 0.10 as ar, 2 as db union all select 'Anna', 0.10, 3 "
                         "union all select 'Cili', 0.10, 4"));
    // The expressions are evaluated in the summary, where a bare field reads the last row, Cili
    // with db = 4. So statQ.db * 2 - 1 is 7 and (db + 1) / 2 is 2.5. SUM(ar * db) multiplies row
    // by row: 0.2 + 0.3 + 0.4 = 0.9. A division by zero gives an empty text and not an error.
    struct Case {
        const char* expression;
        Format format;
        const char* expected;
    } cases[] = {
        {"SUM(ar)", Format(), "0.3"},
        {"SUM(ar)", Format::money(2), "0,30"},
        {"SUM(db)", Format(), "9"},
        {"COUNT", Format(), "3"},
        {"count()", Format(), "3"},
        {"AVG(db)", Format(), "3"},
        {"AVERAGE(ar)", Format::number(4), "0,1000"},
        {"MIN(nev)", Format(), "Anna"},
        {"MAX(db)", Format(), "4"},
        {"SUM(ar * db)", Format(), "0.9"},
        {"'Összesen: ' + SUM(db) + ' db'", Format(), "Összesen: 9 db"},
        {"nev + ' (' + db + ')'", Format(), "Cili (4)"},
        {"statQ.db * 2 - 1", Format(), "7"},
        {"(db + 1) / 2", Format(), "2.5"},
        {"db / 0", Format(), ""},
        {"-SUM(ar)", Format::money(2), "-0,30"},
        {"TITLE", Format(), "Lista"},
        {"PAGE + '. oldal'", Format(), "1. oldal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        rpt::Report r;
        r.setTitle(QStringLiteral("Lista"));
        r.setDataSet(ds.get());
        r.summary()
            .height(6)
            .expr(QString::fromUtf8(c.expression), {0, 0, 50, 6})
            .format(c.format)
            .name(QStringLiteral("e"));
        QString error;
        rpt::Document doc;
        ASSERT_TRUE(r.layout(&doc, &error)) << qPrintable(error);
        // The expected list has one element even when the text is empty, so db / 0 must still
        // leave an item on the page.
        EXPECT_EQ(doc.texts(QStringLiteral("e")), QStringList(QString::fromUtf8(c.expected)));
    }

    // In the detail band an aggregate is a running total.
    rpt::Report running;
    running.setDataSet(ds.get());
    running.detail().height(5).expr(QStringLiteral("SUM(db)"), {0, 0, 20, 5}).name(QStringLiteral("e"));
    // The total is taken after the current row has been added: 2, then 2 + 3 = 5, then 5 + 4 = 9.
    EXPECT_EQ(running.layout().texts(QStringLiteral("e")), QStringList({"2", "5", "9"}));

    // Pairs a broken expression with a part of the message it must cause. The cases cover unknown
    // names, a nested aggregate and three ways of ending too early.
    struct Bad {
        const char* expression;
        const char* reason;
    } bad[] = {{"SUM(nincs)", "unknown field 'nincs'"}, {"SUM(db", "missing )"},
               {"FOO(db)", "unknown function 'FOO'"},   {"SUM(SUM(db))", "aggregate inside an aggregate"},
               {"'abc", "unterminated text"},           {"db +", "unexpected end"}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.expression);
        rpt::Report r(QStringLiteral("TF_rep"));
        r.setDataSet(ds.get());
        r.summary()
            .height(6)
            .expr(QString::fromUtf8(b.expression), {0, 0, 50, 6})
            .name(QStringLiteral("qrgsumexpr"));
        QString error;
        EXPECT_FALSE(r.printToPdf(file("broken.pdf"), &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(b.reason))) << qPrintable(error);
        // The message leads to the control by report name, band and control name, so a mistake in
        // a large form can be found without searching.
        EXPECT_TRUE(error.contains(QStringLiteral("TF_rep:summary.qrgsumexpr"))) << qPrintable(error);
        // A failed layout must leave no file behind, not even an empty one that could be taken for
        // a finished report.
        EXPECT_FALSE(QFile::exists(file("broken.pdf")));
    }
    rpt::Report r;
    r.setDataSet(ds.get());
    // A plain field is held to the same rule as an expression: an unknown column stops the layout
    // and does not print as blank.
    r.detail().height(5).field(QStringLiteral("nincs"), {0, 0, 20, 5});
    QString error;
    rpt::Document doc;
    EXPECT_FALSE(r.layout(&doc, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("unknown field 'nincs'"))) << qPrintable(error);
}

TEST_F(ReportTest, BandBoundToAnotherDataSetShowsItsCurrentRow) {
    createPayments();
    auto lines = select(Sql("select nev, osszeg from rpt_befiz where id between 31 and 33 order by id"));
    auto list = select(Sql("select id, klub from rpt_befiz where id in (1, 31, 76) order by id"));
    // Rows count from 0, so this selects the second one, id 31 of club B. The layout has to leave
    // the cursor there while it walks through the rows of the other data set.
    list->moveTo(1);
    rpt::Report r;
    r.setDataSet(lines.get());
    r.detail().height(5).field(QStringLiteral("nev"), {0, 0, 30, 5}).name(QStringLiteral("d"));
    // The data set of a band takes precedence over the one of the report, for fields and for
    // computed values alike.
    auto& s = r.summary().height(5).dataSet(list.get());
    s.field(QStringLiteral("klub"), {0, 0, 10, 5}).name(QStringLiteral("s_klub"));
    // The function reads through the context of its band. The list being printed has no id column,
    // so 31 x 10 = 310 can come from the bound data set alone.
    s.value([](const rpt::Context& c) { return c.value(QStringLiteral("id")).toInt() * 10; }, {10, 0, 10, 5})
        .name(QStringLiteral("s_fn"));
    const rpt::Document doc = r.layout();
    EXPECT_EQ(doc.texts(QStringLiteral("d")), QStringList({"Tag 031", "Tag 032", "Tag 033"}));
    EXPECT_EQ(doc.texts(QStringLiteral("s_klub")), QStringList({"B"}));
    EXPECT_EQ(doc.texts(QStringLiteral("s_fn")), QStringList({"310"}));
}

TEST_F(ReportTest, EmptyDataSetPrintsTheFrameOfTheFormOrNothing) {
    // The condition is false for the one row, so the result has columns but no rows. The field
    // names are still known, and the layout can succeed.
    auto ds = select(Sql("select 1 as id, 2.5 as ar from dual where 1 = 0"));
    rpt::Report r;
    r.setDataSet(ds.get());
    r.title().height(10).text(QStringLiteral("Foglalás Lista"), {0, 0, 0, 8}).name(QStringLiteral("t"));
    r.detail().height(5).field(QStringLiteral("id"), {0, 0, 20, 5}).name(QStringLiteral("d"));
    r.summary().height(5).expr(QStringLiteral("SUM(ar)"), {0, 0, 20, 5}).name(QStringLiteral("s"));
    rpt::Document doc = r.layout();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.texts(QStringLiteral("t")), QStringList({"Foglalás Lista"}));
    EXPECT_TRUE(doc.texts(QStringLiteral("d")).isEmpty());
    // A sum over no rows prints as 0, not as an empty text.
    EXPECT_EQ(doc.texts(QStringLiteral("s")), QStringList({"0"}));
    // The switch drops the whole report, title and summary included, so the document has no pages
    // at all.
    r.setPrintIfEmpty(false);
    EXPECT_EQ(r.layout().pageCount(), 0);
}

TEST(ReportFormat, ValuesBecomeTheTextsTheFormsPrint) {
    // Thousands are separated by a no-break space, which looks like an ordinary space in a failure
    // message but does not compare equal to one.
    const QString nb(QChar(0x00A0));
    // Halves round away from zero, so 1234567.5 ends in 568 and -2.5 becomes -3, while -0.4 gives
    // "0" without a minus sign. Text that is no number passes through a number format unchanged,
    // and a null value becomes an empty text. Dates and times are accepted as Qt values, as bare
    // digits or in the ISO-like form of the database.
    struct Case {
        Format format;
        QVariant value;
        QString expected;
    } cases[] = {
        {Format::money(2), QStringLiteral("1234.5000"), "1" + nb + "234,50"},
        {Format::money(0, QStringLiteral(" Ft")), QStringLiteral("1234567.5"),
         "1" + nb + "234" + nb + "568 Ft"},
        {Format::money(0), QStringLiteral("-2.5"), "-3"},
        {Format::money(0), QStringLiteral("-0.4"), "0"},
        {Format::money(2), 0.1 + 0.2, "0,30"},
        {Format::number(0, false), qlonglong(1234567), "1234567"},
        {Format::number(3), QStringLiteral("abc"), "abc"},
        {Format::number(2).withSuffix(QStringLiteral(" HUF")), 12, "12,00 HUF"},
        {[] {
             // blankZero is a plain field with no chaining setter, so a small function builds the
             // format in place. The value "0.0000" shows that zero is recognised by value and not
             // by its spelling.
             Format f = Format::number(0);
             f.blankZero = true;
             return f;
         }(),
         QStringLiteral("0.0000"), ""},
        {Format::money(2), QVariant(), ""},
        {Format::date(), QDate(2026, 12, 17), "2026. 12. 17."},
        {Format::date(QStringLiteral("yyyy.MM.dd")), QStringLiteral("20261217"), "2026.12.17"},
        {Format::date(QStringLiteral("yyyy.MM.dd")), QStringLiteral("2026-03-05 10:20:30"), "2026.03.05"},
        {Format::time(QStringLiteral("HH:mm")), QStringLiteral("093005"), "09:30"},
        {Format::time(), QTime(9, 5, 7), "9:05:07"},
        {Format::dateTime(), QDateTime(QDate(2026, 1, 2), QTime(13, 4, 5)), "2026. 01. 02. 13:04:05"},
        {Format(), QDate(2026, 12, 17), "2026. 12. 17."},
        {Format(), QStringLiteral("1234.5000"), "1234.5000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.format.apply(c.value), c.expected) << qPrintable(c.value.toString());
}

TEST_F(ReportTest, LayoutDumpShowsBandControlPositionAndText) {
    // The class-booking slip: one title band on roll paper 79 x 95 mm, each line 70.6 mm wide and centred.
    rpt::Report r(QStringLiteral("TF_print_blokk"));
    // With a second argument the roll has a fixed length, here 95 mm = 8 mm margin + 87 mm band,
    // and the page no longer follows its content.
    r.setPage(rpt::PageSetup::roll(79, 95).margins(8, 0, 0, 0));
    auto& t = r.title().name(QStringLiteral("qr_title")).height(87);
    const struct {
        const char* name;
        double top, height, points;
        bool inverse;
    } lines[] = {{"qrl_oratipus", 0, 9, 22, true},
                 {"qrl_tanar", 10.1, 9, 22, true},
                 {"qrl_datum", 23.3, 8, 18, false},
                 {"qrl_terem", 42.3, 9, 22, false},
                 {"qrm_uzenet", 72.0, 17.2, 12, false}};
    for (const auto& l : lines) {
        // The controls start empty and get their texts later by name. A form can so be described
        // once and filled again for another print.
        auto& c = t.text(QString(), {4.2, l.top, 70.6, l.height}).name(QString::fromUtf8(l.name));
        c.font(rpt::font(l.points)).align(Qt::AlignHCenter).wrap();
        if (l.inverse)
            c.color(Qt::white).background(Qt::black);
    }
    t.hline(20, 4.2, 70.6).name(QStringLiteral("rule"));
    // Filled in before each print, as the desk does.
    r.control(QStringLiteral("qrl_oratipus"))->setText(QStringLiteral("Spinning"));
    r.control(QStringLiteral("qrl_tanar"))->setText(QStringLiteral("Kovács Éva"));
    r.control(QStringLiteral("qrl_datum"))->setText(QStringLiteral("2026.12.17"));
    r.control(QStringLiteral("qrl_terem"))->setText(QStringLiteral("Terem 2"));
    r.control(QStringLiteral("qrm_uzenet"))->setText(QStringLiteral("Jó edzést!"));
    // Positions include the top margin: 10.1 + 8 = 18.1. The items appear in the order in which
    // they were added, so the rule comes last though it lies at 28 mm. The message box is not
    // stretched and keeps its 17.2 mm, even though it ends at 97.2, below the end of the 95 mm
    // page.
    EXPECT_EQ(r.layout().dump(),
              QStringLiteral("page 1 79.0x95.0\n"
                             "1 qr_title qrl_oratipus text 4.2,8.0 70.6x9.0 \"Spinning\"\n"
                             "1 qr_title qrl_tanar text 4.2,18.1 70.6x9.0 \"Kovács Éva\"\n"
                             "1 qr_title qrl_datum text 4.2,31.3 70.6x8.0 \"2026.12.17\"\n"
                             "1 qr_title qrl_terem text 4.2,50.3 70.6x9.0 \"Terem 2\"\n"
                             "1 qr_title qrm_uzenet text 4.2,80.0 70.6x17.2 \"Jó edzést!\"\n"
                             "1 qr_title rule line 4.2,28.0 70.6x0.0 \"\"\n"));
    EXPECT_EQ(r.control(QStringLiteral("qrl_tanar"))->className(), QStringLiteral("TQRLabel"));
}

TEST_F(ReportTest, TextWiderThanItsControlIsCutAtTheControlsEdge) {
    rpt::Report r;
    r.setPage(rpt::PageSetup::roll(80).margins(0, 0, 0, 0));
    auto& t = r.title().height(30);
    t.text(QStringLiteral("Szentgyörgyvölgyi-Kiskovácsi Bernadett"), {0, 0, 20, 6})
        .name(QStringLiteral("long"));
    t.text(QStringLiteral("Rövid"), {0, 10, 20, 6}).name(QStringLiteral("short"));
    t.text(QStringLiteral("Két sor\nnem fér el"), {0, 20, 40, 5}).name(QStringLiteral("lines"));
    const rpt::Document doc = r.layout();
    // Text is marked for clipping when it is too wide for its box, and likewise when its lines are
    // too high, as with two lines in 5 mm. Text that fits carries no mark.
    EXPECT_TRUE(doc.items(QStringLiteral("long"))[0]->clip);
    EXPECT_FALSE(doc.items(QStringLiteral("short"))[0]->clip);
    EXPECT_TRUE(doc.items(QStringLiteral("lines"))[0]->clip);

    // Painted: ink inside the first control, none right of it.
    const double dpi = 200;
    // Millimetres become pixels at 200 dots per inch: 80 mm are 630 pixels and 30 mm are 236.
    QImage page(qRound(80 / 25.4 * dpi), qRound(30 / 25.4 * dpi), QImage::Format_RGB32);
    // The image has to carry its resolution, because Qt derives the pixel size of fonts given in
    // points from it. 200 / 0.0254 is 7874 dots per metre.
    page.setDotsPerMeterX(qRound(dpi / 0.0254));
    page.setDotsPerMeterY(qRound(dpi / 0.0254));
    page.fill(Qt::white);
    {
        // The painter lives in a block of its own, so that it has finished with the image before
        // the pixels are read.
        QPainter p(&page);
        rpt::paintPage(p, doc.pages[0]);
    }
    // Takes the rectangle in millimetres, x range first, and stops at the first pixel darker than
    // middle grey. The end of a range is not included, so neighbouring areas do not overlap.
    auto inkIn = [&](double x1, double x2, double y1, double y2) {
        for (int y = int(y1 / 25.4 * dpi); y < int(y2 / 25.4 * dpi); ++y)
            for (int x = int(x1 / 25.4 * dpi); x < int(x2 / 25.4 * dpi); ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(inkIn(0, 20, 0, 6));
    // The search starts 0.3 mm, about two pixels, right of the edge at 20 mm, so a pixel lying
    // across the boundary does not count as overflowing text.
    EXPECT_FALSE(inkIn(20.3, 80, 0, 6));
    EXPECT_TRUE(inkIn(0, 20, 10, 16));
}
