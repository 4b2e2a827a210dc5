// Chart statistics: the series loaded into the main form's ChartSeries and drawn by the chart library,
// checked on the pixels of the screen's and the print's pictures.

#include "statfixture.h"

#include <QImage>
#include <cmath>

namespace {

// qRgb gives opaque colours, so they equal a pixel() result only when that pixel is opaque too.
// The pictures are therefore converted to Format_RGB32, whose pixels read with full alpha, before
// they are compared.
const QRgb Red = qRgb(255, 0, 0);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb White = qRgb(255, 255, 255);

// Where the library puts the points of a chart of the given size (margins 0): the plot box 40 pixels
// inside the picture, the lowest y lowered by 35.
QList<QPoint> mapped(const QList<QPoint>& all, const QList<QPoint>& points, const QSize& size) {
    // The ranges come from all, while only points are mapped, because series in one chart share
    // their axes. all must hold at least one point, and two different x values, as maxX - minX is
    // a divisor below.
    int minX = all[0].x(), maxX = minX, minY = all[0].y(), maxY = minY;
    for (const QPoint& p : all) {
        minX = qMin(minX, p.x());
        maxX = qMax(maxX, p.x());
        minY = qMin(minY, p.y());
        maxY = qMax(maxY, p.y());
    }
    // Besides leaving room under the lowest point, this keeps the y range above zero when the y
    // values are equal. For y from 10 to 40 the axis runs from -25 to 40, a range of 65.
    minY -= 35;
    const int pw = size.width() - 80, ph = size.height() - 80, bottom = size.height() - 40;
    QList<QPoint> out;
    // Rows count downwards, so the height is taken off bottom. In a 480 by 280 picture pw is 400,
    // ph 200 and bottom 240. With x from 1 to 4 and y from 10 to 40, the point (2, 30) lands at
    // column 40 + trunc(400 * 1 / 3) = 173 and row 240 - trunc(200 * 55 / 65) = 71.
    for (const QPoint& p : points)
        out << QPoint(40 + int(std::trunc(double(pw) * (p.x() - minX) / (maxX - minX))),
                      bottom - int(std::trunc(double(ph) * (p.y() - minY) / (maxY - minY))));
    return out;
}

int count(const QImage& image, QRgb colour, const QRect& area = QRect()) {
    // A default QRect is null and stands for the whole image. Other areas are cut to the image, so
    // pixel() isn't asked for a place outside it; an area wholly outside becomes empty and counts
    // 0.
    const QRect r = area.isNull() ? image.rect() : area.intersected(image.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixel(x, y) == colour ? 1 : 0;
    return n;
}

// Whether the colour is at the point or right beside it (lines meet their end points within a pixel).
bool near(const QImage& image, const QPoint& p, QRgb colour) {
    return count(image, colour, QRect(p - QPoint(1, 1), QSize(3, 3))) > 0;
}

// The first row from the top that holds the colour, -1 when none does.
int firstRow(const QImage& image, QRgb colour, int rows) {
    // rows limits the search to the top of the picture. With 40 it ends just above the plot box,
    // so a hit there belongs to a legend and not to a series' line.
    for (int y = 0; y < rows && y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                return y;
    return -1;
}

} // namespace

class StatChartTest : public StatScreenTest {
protected:
    void SetUp() override {
        StatScreenTest::SetUp();
        // Club 1 has four points, club 2 two and club 3 three, with no point at x = 3. The tests
        // rely on these sizes: two points are too few for a series, three are enough.
        kvtest::MainFormEnv::sql(
            QStringLiteral("INSERT INTO stat_minta (id, klub, x, y) VALUES (1, 1, 1, 10), (2, 1, 2, 30), (3, "
                           "1, 3, 20), (4, 1, 4, 40),"
                           " (5, 2, 1, 7), (6, 2, 2, 9), (7, 3, 1, 5), (8, 3, 2, 15), (9, 3, 4, 25)"));
        showStatScreen();
    }
    // The first arg() fills each %1, so one index numbers the three keys. The colour has red in
    // its low byte: 255 is drawn red, 65280 is green and 16711680 (0xFF0000) is drawn blue.
    static QString series(int i, int club, const char* name, uint32_t colour) {
        return QStringLiteral(
                   "Graph%1=select x, y from stat_minta where klub = %2 order by x\nGraph%1_name=%3\n"
                   "Graph%1_color=%4\n")
            .arg(i)
            .arg(club)
            .arg(QString::fromUtf8(name))
            .arg(colour);
    }
    // The series' keys belong to the [Graph] section, so their text is appended last. count is the
    // highest Graph number in that text. The Garph_ spelling is that of the definition's keys and
    // must stay.
    static QString chart(int count, const QString& series) {
        return QStringLiteral(
                   "[Settings]\nTitle=Grafikon\nGraph=1\n[Graph]\nGarph_title=Napi forgalom\nGarph_num=%1\n"
                   "x_title=nap\ny_title=fő\n%2")
            .arg(count)
            .arg(series);
    }
    static QImage screen() {
        return FR_statisztika->I_graf->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(StatChartTest, ASeriesIsDrawnInItsColourAtItsPointsAndRedrawnWithCrossesWithoutAQuery) {
    run(QStringLiteral("egy.ini"), chart(1, series(1, 1, "Első", 255)));
    ASSERT_EQ(F_Main->ChartSeries.count(), 1);
    EXPECT_EQ(F_Main->ChartSeries.at(0).graph.flags, uint32_t(GRAPH_POLYLINE));
    EXPECT_EQ(FR_statisztika->l_stat_title->text(), QStringLiteral("Napi forgalom"));
    QImage image = screen();
    ASSERT_EQ(image.size(), FR_statisztika->I_graf->size());
    const QList<QPoint> data = {{1, 10}, {2, 30}, {3, 20}, {4, 40}};
    // With a single series the same points give both the axis ranges and the places to check.
    const QList<QPoint> points = mapped(data, data, image.size());
    for (const QPoint& p : points)
        EXPECT_TRUE(near(image, p, Red)) << p.x() << "," << p.y();
    // This pixel lies in the 40 pixel margin outside the plot box, so it shows the background.
    EXPECT_EQ(image.pixel(2, 2), Black);
    // The crosses' arms, not drawn yet.
    const QPoint arm = points[1] + QPoint(0, 4);
    // The second point is a peak (30 between 10 and 20), so the line falls away on both sides of
    // it. Four pixels straight below the peak nothing is red until a cross is drawn there.
    EXPECT_NE(image.pixel(arm), Red);

    // "Pontok": the same series with crosses, drawn again without running its statement.
    StatementCounter statements(QStringLiteral("stat_minta"));
    // The click goes near the left edge, where a check box has its indicator. The middle of a wide
    // check box may lie beyond its label, where a click doesn't toggle it.
    QTest::mouseClick(FR_statisztika->cb_point, Qt::LeftButton, {},
                      QPoint(4, FR_statisztika->cb_point->height() / 2));
    kvtest::processEvents();
    ASSERT_TRUE(FR_statisztika->cb_point->isChecked());
    EXPECT_EQ(statements.count, 0);
    EXPECT_EQ(F_Main->ChartSeries.at(0).graph.flags, uint32_t(GRAPH_POLYLINE | GRAPH_CROSSES));
    const QImage crossed = screen();
    EXPECT_EQ(crossed.pixel(arm), Red);
    EXPECT_GT(count(crossed, Red), count(image, Red));

    // Shown again, the screen starts with the line alone, and a chart loaded then uses it.
    showStatScreen();
    EXPECT_FALSE(FR_statisztika->cb_point->isChecked());
    EXPECT_TRUE(FR_statisztika->cb_line->isChecked());
    FR_statisztika->RefreshStatistic();
    EXPECT_EQ(F_Main->ChartSeries.at(0).graph.flags, uint32_t(GRAPH_POLYLINE));
    // The counter has run since before the click on the check box, so this one statement is the
    // refresh's. Neither the crosses nor showing the screen again ran the query.
    EXPECT_EQ(statements.count, 1);
}

TEST_F(StatChartTest, AShortSeriesIsLeftOutAndThePrintShowsTheLastSeriesInBlackOnWhite) {
    run(QStringLiteral("harom.ini"), chart(3, series(1, 1, "Első", 255) + series(2, 2, "Második", 65280) +
                                                  series(3, 3, "Harmadik", 16711680)));
    EXPECT_EQ(messages(),
              (QList<std::pair<int, QString>>{{0, line("e_nedat", QStringLiteral(" (Második)"))}}));
    ChartSeriesList& held = F_Main->ChartSeries;
    // The third series moves up to place 1, so the list has no gap where the short one was left
    // out.
    ASSERT_EQ(held.count(), 2);
    EXPECT_EQ(QString::fromUtf8(held.at(1).graph.name), QStringLiteral("Harmadik"));
    EXPECT_EQ(held.indexes, (std::vector<int>{0, 1}));
    // Two legends above the plot, the first series' over the other's; the short series is nowhere.
    const QImage image = screen();
    const int redTop = firstRow(image, Red, 40), blueTop = firstRow(image, Blue, 40);
    ASSERT_GE(redTop, 0);
    ASSERT_GE(blueTop, 0);
    EXPECT_LT(redTop, blueTop);
    EXPECT_EQ(count(image, qRgb(0, 255, 0)), 0);
    // The points of both kept series set the scale. The lowest y is 5, so the axis runs from -30
    // to 40 and the blue point (2, 15) stands at 45/70 of the plot's height.
    const QList<QPoint> all = {{1, 10}, {2, 30}, {3, 20}, {4, 40}, {1, 5}, {2, 15}, {4, 25}};
    for (const QPoint& p : mapped(all, {{1, 5}, {2, 15}, {4, 25}}, image.size()))
        EXPECT_TRUE(near(image, p, Blue)) << p.x() << "," << p.y();

    // F6: the chart's title over the last series alone, black on white.
    Previews previews;
    key(Qt::Key_F6);
    ASSERT_EQ(previews.documents.size(), 1u);
    EXPECT_EQ(previews.documents[0].texts(QStringLiteral("qr_graphtitle")), QStringList({"Napi forgalom"}));
    EXPECT_EQ(FR_statisztika->TreeWidth(), 20);
    const QImage print = F_grafprint->Picture().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(print.size(), FR_statisztika->I_graf->size());
    EXPECT_EQ(print.pixel(2, 2), White);
    // The print holds one series and is scaled to it alone: y now runs from -30 to 25, so the same
    // point (2, 15) stands at 45/55 of the height, higher than on the screen.
    const QList<QPoint> last = {{1, 5}, {2, 15}, {4, 25}};
    for (const QPoint& p : mapped(last, last, print.size()))
        EXPECT_TRUE(near(print, p, Black)) << p.x() << "," << p.y();
    EXPECT_EQ(count(print, Red) + count(print, Blue), 0);
    const auto pictures = previews.documents[0].items(QStringLiteral("diraraze"));
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->image.size(), print.size());
}

TEST_F(StatChartTest, NoSeriesGivesABlackChartAndTheMessageAtMostThreeTimesRunning) {
    QString five;
    // Club 2 gives two points, so the five series are all too short. The temporary UTF-8 bytes
    // live until the end of this statement, by which time series() has copied them into its
    // result.
    for (int i = 1; i <= 5; ++i)
        five += series(i, 2, QString::number(i).toUtf8().constData(), 255);
    run(QStringLiteral("ures.ini"), chart(5, five));
    const QList<std::pair<int, QString>> shown = messages();
    // Five series fail but three messages appear, and they name the first three series.
    ASSERT_EQ(shown.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shown[i], std::make_pair(0, line("e_nedat", QStringLiteral(" (%1)").arg(i + 1))));
    EXPECT_TRUE(F_Main->ChartSeries.isEmpty());
    const QImage image = screen();
    EXPECT_EQ(count(image, Black), image.width() * image.height());
}

TEST_F(StatChartTest, ASeriesWithoutWholeXAndYStopsTheLoadNamingIt) {
    // The bad series comes second, after a good one, to show that a failure also drops what was
    // already loaded. In the case beyond 32 bits the first y, 10, still gives 1000000000, but 30
    // gives 3000000000, above the limit of 2147483647.
    const struct {
        const char* name;
        const char* statement;
    } cases[] = {
        {"no y", "select x, y as ertek from stat_minta where klub = 1"},
        {"no x", "select y from stat_minta where klub = 1"},
        {"beyond 32 bits", "select x, y * 100000000 as y from stat_minta where klub = 1"},
        {"not a number", "select x, 'sok' as y from stat_minta where klub = 1"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The message line is emptied for each case, so the last message can't be one left by the
        // case before. The file name is numbered so that each case loads a new definition.
        env->resetMessageLine();
        run(QStringLiteral("hibas%1.ini").arg(++n),
            chart(2, series(1, 3, "Jó", 255) + QStringLiteral("Graph2=%1\nGraph2_name=Rossz\n")
                                                   .arg(QString::fromLatin1(c.statement))));
        EXPECT_EQ(messages().last(), std::make_pair(0, line("stat_xy", QStringLiteral(" (Graph2: Rossz)"))));
        EXPECT_TRUE(F_Main->ChartSeries.isEmpty());
        EXPECT_EQ(count(screen(), Red), 0);
    }
    // Whole numbers given as decimals are taken.
    run(QStringLiteral("decimalis.ini"),
        chart(1,
              QStringLiteral(
                  "Graph1=select x, sum(osszeg) + y as y from stat_minta where klub = 1 group by x, y\n")));
    // This definition gives neither a name nor a colour, so the series is also kept without them.
    EXPECT_EQ(F_Main->ChartSeries.count(), 1);
}
