// F7: the printed list, checked on its laid-out pages (positions in layout pixels from the margins).

#include "statfixture.h"

#include "dbgrid.h"
#include "hulocale.h"

namespace {

constexpr double Margin = 12.7;

double pixels(double mm) {
    return mm * 96.0 / 25.4;
}

// The left edge of an item in layout pixels from the page's margin.
double left(const rpt::Item* item) {
    return pixels(item->rect.left() - Margin);
}

QStringList texts(const rpt::Document& d, const char* control) {
    return d.texts(QString::fromLatin1(control));
}

} // namespace

class StatReportTest : public StatScreenTest {
protected:
    void SetUp() override {
        StatScreenTest::SetUp();
        kvtest::MainFormEnv::sql(QStringLiteral("INSERT INTO stat_minta (id, klub, nev, osszeg) VALUES (1, "
                                                "1, 'Anna', 100), (2, 1, 'Béla', 250.5),"
                                                " (3, 2, 'Cili', 40), (4, 3, 'Dénes', 10)"));
        showStatScreen();
    }
    // The document that F7 previews (none when it previews nothing).
    std::optional<rpt::Document> print() {
        Previews previews;
        key(Qt::Key_F7);
        if (previews.documents.empty())
            return std::nullopt;
        return previews.documents.front();
    }
    static QString columns(const QList<std::tuple<const char*, const char*, int>>& list) {
        QString s = QStringLiteral("[Columns]\nColumn_num=%1\n").arg(list.size());
        int i = 0;
        for (const auto& [label, field, width] : list) {
            ++i;
            s += QStringLiteral("Column%1_Label=%2\nColumn%1_Field=%3\nColumn%1_Width=%4\n")
                     .arg(i)
                     .arg(QString::fromUtf8(label), QString::fromLatin1(field))
                     .arg(width);
        }
        return s;
    }
};

TEST_F(StatReportTest, ColumnsGroupsAndTheRows) {
    run(QStringLiteral("lista.ini"),
        QStringLiteral(
            "[Settings]\nTitle=Befizetések\nGraph=0\n[Query]\nQuery=select id, klub, nev, osszeg from "
            "stat_minta order by klub, id\n") +
            columns({{"Azonosító", "id", 100}, {"Név", "nev", 50}, {"Összeg", "osszeg", 80}}) +
            QStringLiteral("[Group]\nlevel=1\nl1_expression=klub\nl1_fields=klub\nl1_footer_text=Klub "
                           "összesen:\nl1_footer_expression=SUM(osszeg)\n"));
    ASSERT_EQ(rows(), 4);
    const auto doc = print();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->title, QStringLiteral("Befizetések"));
    EXPECT_FALSE(doc->pages.front().landscape);
    // Headers at 4, 114 and 169 pixels: each column 1.1 times its width further right.
    const struct {
        const char* control;
        double x;
    } headers[] = {{"qrh_id", 4}, {"qrh_nev", 114}, {"qrh_osszeg", 169}};
    for (const auto& h : headers) {
        const auto items = doc->items(QString::fromLatin1(h.control));
        ASSERT_FALSE(items.empty()) << h.control;
        EXPECT_NEAR(left(items.front()), h.x, 0.01) << h.control;
    }
    // One inner group per club: its field before the group, its caption and sum after it.
    EXPECT_EQ(texts(*doc, "qrg_inner"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(texts(*doc, "qrd_nev"), QStringList({"Anna", "Béla", "Cili", "Dénes"}));
    EXPECT_EQ(texts(*doc, "grplabel"), QStringList({"Klub összesen:", "Klub összesen:", "Klub összesen:"}));
    EXPECT_EQ(texts(*doc, "qrgsumexpr"), QStringList({"350.5", "40", "10"}));
    EXPECT_TRUE(doc->items(QStringLiteral("qr_topgroupheader")).empty());
    EXPECT_TRUE(doc->items(QStringLiteral("qr_topgfooter")).empty());
    // Without filters and without the grid filter there is no title band.
    EXPECT_TRUE(doc->items(QStringLiteral("l_qrfilter")).empty());
    // The run-time controls go when the preview closes.
    EXPECT_EQ(F_rep->qr.control(QStringLiteral("qrh_id")), nullptr);
}

TEST_F(StatReportTest, PicturesTakeTheSignatureSize) {
    ASSERT_TRUE(kvtest::OpenRoot()->run(
        Sql(QStringLiteral("UPDATE stat_minta SET kep = ?"), {signatureBmp(120, 40)})));
    const int saved = F_Main->SignatureSize;
    F_Main->SignatureSize = 150;
    run(QStringLiteral("alairas.ini"),
        QStringLiteral("[Settings]\nGraph=0\n[Query]\nQuery=select nev, kep from stat_minta order by id\n") +
            columns({{"Név", "nev", 100}, {"Aláírás", "kep", 200}}) + QStringLiteral("Column2_Blob=1\n"));
    EXPECT_EQ(FR_statisztika->dbg_stat->dataModel()->columnCount(), 1); // pictures stay out of the grid
    const auto doc = print();
    F_Main->SignatureSize = saved;
    ASSERT_TRUE(doc);
    const auto pictures = doc->items(QStringLiteral("qrd_kep"));
    ASSERT_EQ(pictures.size(), 4u);
    EXPECT_EQ(pictures.front()->kind, rpt::Control::Kind::Image);
    EXPECT_NEAR(pixels(pictures.front()->rect.width()), 150, 0.01);
    EXPECT_NEAR(pixels(pictures.front()->rect.height()), 150, 0.01);
    EXPECT_NEAR(left(pictures.front()), 114, 0.01);
    // The detail band is as high as a picture.
    if (pictures[0]->rect.top() < pictures[1]->rect.top()) {
        EXPECT_NEAR(pixels(pictures[1]->rect.top() - pictures[0]->rect.top()), 150, 0.01);
    }
}

TEST_F(StatReportTest, SummariesFromAStatementAndFromExpressions) {
    // A summary statement of two rows and three columns: six values in two lines 23 pixels apart.
    run(QStringLiteral("osszesito.ini"),
        QStringLiteral(
            "[Settings]\nGraph=0\nOrientation=Landscape\n[Query]\nQuery=select id, nev from stat_minta\n"
            "[Summary]\nSummary=select klub, count(*) as db, sum(osszeg) as ossz from stat_minta where klub "
            "< 3 group by klub order by klub\nsum_col=3\nsum_label1=Klub\nsum_field1=klub\nsum_width1=50\n"
            "sum_label2=Darab\nsum_field2=db\nsum_label3=Összeg\nsum_field3=ossz\n"));
    auto doc = print();
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->pages.front().landscape);
    const auto values = doc->items(QStringLiteral("qrs_value"));
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(texts(*doc, "qrs_value"), QStringList({"1", "2", "350,50", "2", "1", "40,00"}));
    EXPECT_NEAR(pixels(values[3]->rect.top() - values[0]->rect.top()), 23, 0.01);
    // Captions at 10, then each further by its width + 50; the values under their captions.
    const auto captions = doc->items(QStringLiteral("qrs_caption"));
    ASSERT_EQ(captions.size(), 3u);
    const double x[] = {10, 110, 200};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(left(captions[size_t(i)]), x[i], 0.01);
        EXPECT_NEAR(left(values[size_t(i)]), x[i], 0.01);
    }
    EXPECT_NEAR(pixels(F_rep->qr.summary().height()), 93, 0.01);

    // Without a statement: report expressions over the printed rows, each right of its caption, whose
    // right edge is at 200 pixels.
    run(QStringLiteral("kifejezes.ini"),
        QStringLiteral(
            "[Settings]\nGraph=0\nOrientation=portrait\n[Query]\nQuery=select id, osszeg from stat_minta\n"
            "[Summary]\nsum_col=2\nsum_label1=Összesen:\nsum_field1=SUM(osszeg)\nsum_label2=Tételek:\n"
            "sum_field2=COUNT(id)\n"));
    doc = print();
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->pages.front().landscape);
    const auto exprCaptions = doc->items(QStringLiteral("qrs_caption"));
    const auto exprValues = doc->items(QStringLiteral("qrs_value"));
    ASSERT_EQ(exprCaptions.size(), 2u);
    ASSERT_EQ(exprValues.size(), 2u);
    EXPECT_EQ(exprValues[0]->text, QStringLiteral("400.5"));
    EXPECT_EQ(exprValues[1]->text, QStringLiteral("4"));
    for (int i = 0; i < 2; ++i) {
        const double captionWidth = pixels(exprCaptions[size_t(i)]->rect.width());
        EXPECT_NEAR(left(exprCaptions[size_t(i)]) + captionWidth, 200, 1);
        EXPECT_NEAR(left(exprValues[size_t(i)]), 200 + captionWidth, 1);
    }
    EXPECT_NEAR(pixels(exprValues[1]->rect.top() - exprValues[0]->rect.top()), 23, 0.01);
    EXPECT_NEAR(pixels(F_rep->qr.summary().height()), 86, 0.01);

    // A summary field that the statement does not give: the print stops with an error.
    run(QStringLiteral("hibas.ini"),
        QStringLiteral(
            "[Settings]\nGraph=0\n[Query]\nQuery=select id from stat_minta\n[Summary]\nSummary=select 1 as "
            "egy\nsum_col=1\nsum_field1=ketto\n"));
    env->resetMessageLine();
    EXPECT_FALSE(print());
    EXPECT_EQ(messages().last(), std::make_pair(0, line("stat_nofld", QStringLiteral(" (ketto)"))));
}

TEST_F(StatReportTest, TheTitleBandPrintsTheGridFilterAndTheShownPanels) {
    TFR_statisztika* s = FR_statisztika;
    s->dt_stat_tol->setDate(QDate(2024, 1, 5));
    s->dt_stat_ig->setDate(QDate(2024, 2, 29));
    run(QStringLiteral("szurt.ini"),
        QStringLiteral(
            "[Settings]\nGraph=0\n[Query]\nQuery=select id, nev from stat_minta where !!klub = 0 or "
            "klub = !!klub order by id\n[Filter]\nfilter_num=2\nfilter1_typ=date klub\nfilter2_typ=rakt\n") +
            columns({{"Azonosító", "id", 60}, {"Név", "nev", 120}}));
    {
        const QSignalBlocker quiet(s->e_klubid);
        s->e_klubid->setText(QStringLiteral("1"));
        s->e_klubname->setText(QStringLiteral("Belváros"));
    }
    s->RefreshStatistic();
    ASSERT_EQ(rows(), 2);
    auto doc = print();
    ASSERT_TRUE(doc);
    // The date range and the club; the store's panel is not printed.
    EXPECT_EQ(texts(*doc, "qrf_caption"), QStringList({line("datum"), line("sta_klub")}));
    EXPECT_EQ(texts(*doc, "qrf_value"), QStringList({HuShortDate(QDate(2024, 1, 5)) + QStringLiteral(" - ") +
                                                         HuShortDate(QDate(2024, 2, 29)),
                                                     QStringLiteral("1 - Belváros")}));
    const auto captions = doc->items(QStringLiteral("qrf_caption"));
    EXPECT_NEAR(pixels(captions[1]->rect.top() - captions[0]->rect.top()), 20, 0.01);
    EXPECT_NEAR(left(captions[0]), 20, 0.01);
    EXPECT_NEAR(left(doc->items(QStringLiteral("qrf_value")).front()), 200, 0.01);
    EXPECT_FALSE(doc->items(QStringLiteral("l_qrfilter")).empty());
    EXPECT_NEAR(pixels(F_rep->qr.title().height()), 40 + 61, 0.01);

    // The grid filter (F1): its lines come first, and the rows it lets through are printed.
    key(Qt::Key_F1);
    ASSERT_TRUE(FR_filter->isVisible());
    const QVector<KV_FF>& filterRows = FR_filter->FilterRows();
    ASSERT_EQ(filterRows.size(), 2);
    filterRows[1].from->setText(QStringLiteral("B*"));
    ASSERT_TRUE(FR_filter->ApplyFilter());
    ASSERT_EQ(rows(), 1);
    doc = print();
    ASSERT_TRUE(doc);
    EXPECT_EQ(texts(*doc, "qrf_caption"),
              QStringList({filterRows[0].label->text(), filterRows[1].label->text(), line("datum"),
                           line("sta_klub")}));
    EXPECT_TRUE(filterRows[1].label->text().startsWith(QStringLiteral("Név")));
    EXPECT_EQ(texts(*doc, "qrf_value").mid(0, 2),
              QStringList({QStringLiteral(" - "), QStringLiteral("B* - ") + filterRows[1].to->text()}));
    EXPECT_EQ(texts(*doc, "qrd_nev"), QStringList({"Béla"}));
}
