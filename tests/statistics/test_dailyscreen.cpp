// The daily statistics screen driven as an operator: what every showing resets and what it keeps, the
// two boxes written to the ini file and the clock followed every five seconds (also while the screen is
// hidden), F1's figures in the Hungarian form, F2 with and without a compared club, the chart's pages
// and its track bar, the bars' colours and marks read from the painted chart, F7 to the print system
// and F10 to the list statistics.

#include "barchart.h"
#include "napistat.h"
#include "privatecups.h"
#include "report.h"
#include "screenfixture.h"
#include "statisztika.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimeEdit>
#include <QTimer>

namespace {

class DailyScreenTest : public DailyStatScreenTest {
protected:
    void SetUp() override {
        DailyStatScreenTest::SetUp();
        s = FR_napistat;
        // A new run of the program: no box ticked, the design's choices.
        s->cb_eveleje->setChecked(false);
        s->cb_followt->setChecked(false);
        s->cb_osszehas->setChecked(false);
        s->cb_cimkek->setChecked(true);
        s->rb_napok->setChecked(true);
        s->rb_latogat->setChecked(true);
        s->e_nsklubid2->setText(QStringLiteral("0"));
        s->e_nsklubname2->clear();
        s->tb_pointperpage->setValue(15);
    }
    void show() {
        F_Main->ShowFrames(FR_napistat, FR_napistat_butt);
        kvtest::processEvents();
        ASSERT_EQ(F_Main->ContentFrame, FR_napistat);
        env->resetMessageLine();
    }
    // The ini file's value of a key of section STAT.
    QString stat(const char* key) const {
        QFile f(F_Main->IniFile);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        QString section;
        for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char('[')))
                section = line;
            else if (section.compare(QStringLiteral("[STAT]"), Qt::CaseInsensitive) == 0 &&
                     line.section(QLatin1Char('='), 0, 0).trimmed() == QLatin1String(key))
                return line.section(QLatin1Char('='), 1).trimmed();
        }
        return QString();
    }
    // A visitor of the own club on 4 and 5 March, one of club B on 5 and 7 March; the screen shown with
    // the period from 1 March.
    void visitsOfBothClubs() {
        const QDate mar(2024, 3, 4);
        const int a = StatRows::addClient(QStringLiteral("Egy"), ClubA),
                  b = StatRows::addClient(QStringLiteral("Kettő"), ClubB);
        StatRows::enter(a, ClubA, mar, QStringLiteral("090000"));
        StatRows::enter(a, ClubA, mar.addDays(1), QStringLiteral("090000"));
        StatRows::enter(b, ClubB, mar.addDays(1), QStringLiteral("100000"));
        StatRows::enter(b, ClubB, mar.addDays(3), QStringLiteral("100000"));
        show();
        s->dt_napi_dtol->setDate(QDate(2024, 3, 1));
    }
    TFR_napistat* s = nullptr;
};

TEST_F(DailyScreenTest, EveryShowingResetsThePeriodTheClubAndTheRegisterAndKeepsTheRest) {
    show();
    const QDate today(2024, 3, 20);
    EXPECT_EQ(s->dt_napi_dtol->date(), today);
    EXPECT_EQ(s->dt_napi_dig->date(), today);
    EXPECT_EQ(s->dt_ns_napi->date(), today);
    EXPECT_EQ(s->dt_napi_ttol->time(), QTime(5, 0));
    EXPECT_EQ(s->dt_napi_tig->time(), QTime(23, 0));
    EXPECT_EQ(s->e_nsklubid->text(), QString::number(ClubA));
    EXPECT_EQ(s->e_nsklubname->text(), QStringLiteral("Központ"));
    EXPECT_EQ(s->e_penztarns->text(), QString::number(regA));
    EXPECT_EQ(s->e_penztar_namens->text(), QStringLiteral("Recepció"));
    EXPECT_EQ(QApplication::focusWidget(), s->e_nsklubname);
    // The filter lists: "all" first, then the weekdays from Monday, the phases, the months, the quarters.
    ASSERT_EQ(s->cb_napok->count(), 8);
    EXPECT_EQ(s->cb_napok->itemText(0), text("mind"));
    EXPECT_EQ(s->cb_napok->itemText(1), text("or_hetfo"));
    EXPECT_EQ(s->cb_napok->itemText(7), text("or_vasarna"));
    EXPECT_EQ(s->cb_heti->count(), 5);
    ASSERT_EQ(s->cb_havi->count(), 13);
    EXPECT_EQ(s->cb_havi->itemText(12), text("dec"));
    EXPECT_EQ(s->cb_negyedev->count(), 5);

    // The operator chooses another club, register, compared club, period, lists and choices.
    pick(s->e_nsklubname, FR_klubok->klubQ, QStringLiteral("ki_id"), ClubB);
    EXPECT_EQ(s->e_nsklubid->text(), QString::number(ClubB));
    pick(s->e_penztar_namens, FR_penztarak->penztarakQ, QStringLiteral("pz_id"), regB);
    EXPECT_EQ(s->e_penztar_namens->text(), QStringLiteral("Fiók pénztár"));
    pick(s->e_nsklubname2, FR_klubok->klubQ, QStringLiteral("ki_id"), ClubA);
    s->dt_napi_dtol->setDate(QDate(2024, 1, 5));
    s->dt_napi_ttol->setTime(QTime(8, 0));
    s->cb_havi->setCurrentIndex(3);
    click(s->rb_havi);
    click(s->rb_ns_bufe);
    click(s->cb_osszehas);

    // Shown again: the period, own club, register and lists as at the first showing; the compared
    // club, the measure, the grouping and the boxes as the operator left them.
    F_Main->ShowFrames(FR_login, FR_loginbutt);
    show();
    EXPECT_EQ(s->dt_napi_dtol->date(), today);
    EXPECT_EQ(s->dt_napi_ttol->time(), QTime(5, 0));
    EXPECT_EQ(s->e_nsklubid->text(), QString::number(ClubA));
    EXPECT_EQ(s->e_penztarns->text(), QString::number(regA));
    EXPECT_EQ(s->e_penztar_namens->text(), QStringLiteral("Recepció"));
    EXPECT_EQ(s->cb_havi->currentIndex(), 0);
    EXPECT_EQ(s->e_nsklubid2->text(), QString::number(ClubA));
    EXPECT_EQ(s->e_nsklubname2->text(), QStringLiteral("Központ"));
    EXPECT_TRUE(s->rb_havi->isChecked());
    EXPECT_TRUE(s->rb_ns_bufe->isChecked());
    EXPECT_TRUE(s->cb_osszehas->isChecked());

    // Delete in a pick field: no club, that is every club.
    clearPick(s->e_nsklubname);
    EXPECT_EQ(s->e_nsklubid->text(), QStringLiteral("0"));
    EXPECT_TRUE(s->e_nsklubname->text().isEmpty());
}

TEST_F(DailyScreenTest, TheBoxesAreWrittenToTheIniFileAndTheClockIsFollowedWhileHidden) {
    show();
    // From the start of the year: ticking moves the from-date, unticking leaves it.
    click(s->cb_eveleje);
    EXPECT_EQ(s->dt_napi_dtol->date(), QDate(2024, 1, 1));
    EXPECT_EQ(stat("EVELEJETOL"), QStringLiteral("igen"));
    EXPECT_TRUE(F_Main->StatFromYearStart);
    click(s->cb_eveleje);
    EXPECT_EQ(s->dt_napi_dtol->date(), QDate(2024, 1, 1));
    EXPECT_EQ(stat("EVELEJETOL"), QStringLiteral("nem"));
    EXPECT_FALSE(F_Main->StatFromYearStart);

    // After start-up the main form ticks the boxes from the settings: each handler runs once and
    // writes its value back.
    F_Main->StatFromYearStart = true;
    F_Main->StatFollowTime = true;
    s->dt_napi_dtol->setDate(QDate(2024, 3, 1));
    emit F_Main->FillFramesFromSettings();
    EXPECT_TRUE(s->cb_eveleje->isChecked());
    EXPECT_TRUE(s->cb_followt->isChecked());
    EXPECT_EQ(s->dt_napi_dtol->date(), QDate(2024, 1, 1));
    EXPECT_EQ(s->dt_napi_tig->time(), QTime(10, 17));
    EXPECT_EQ(stat("EVELEJETOL"), QStringLiteral("igen"));
    EXPECT_EQ(stat("IDOKOVETES"), QStringLiteral("igen"));
    // A showing with both ticked: the year's first day and the current hour and minute.
    Clock::setFixed(QDateTime(QDate(2024, 3, 20), QTime(10, 19, 5)));
    show();
    EXPECT_EQ(s->dt_napi_dtol->date(), QDate(2024, 1, 1));
    EXPECT_EQ(s->dt_napi_tig->time(), QTime(10, 19));

    // The clock is followed every five seconds, also while another screen is shown.
    ASSERT_TRUE(s->tidokovet->isActive());
    EXPECT_EQ(s->tidokovet->interval(), 5000);
    F_Main->ShowFrames(FR_login, FR_loginbutt);
    Clock::setFixed(QDateTime(QDate(2024, 3, 20), QTime(10, 26, 40)));
    QTest::qWait(5300);
    EXPECT_EQ(s->dt_napi_tig->time(), QTime(10, 26));
    // Unticked, the to-time stays where it stood.
    show();
    click(s->cb_followt);
    EXPECT_FALSE(s->tidokovet->isActive());
    EXPECT_EQ(stat("IDOKOVETES"), QStringLiteral("nem"));
    EXPECT_FALSE(F_Main->StatFollowTime);
    Clock::setFixed(QDateTime(QDate(2024, 3, 20), QTime(11, 0)));
    QTest::qWait(200);
    EXPECT_EQ(s->dt_napi_tig->time(), QTime(10, 26));
}

TEST_F(DailyScreenTest, F1ShowsTheFiguresOfTheDayInTheHungarianForm) {
    const QDate today(2024, 3, 20);
    const int client = StatRows::addClient(QStringLiteral("Új"), ClubA, today);
    StatRows::enter(client, ClubA, today, QStringLiteral("090000"));
    StatRows::addCash(regA, ClubA, At(today, 9), {1, 1234567});
    StatRows::addCash(regA, ClubA, At(today, 10), {5, -2000});
    StatRows::addCash(regA, ClubA, At(today, 11), {7, 15000});
    StatRows::addCash(regB, ClubB, At(today, 11), {1, 999});
    show();
    key(Qt::Key_F1);
    const std::pair<QLabel*, const char*> shown[] = {
        {s->kv_ns_reg, "1"},
        {s->kv_ns_lat, "1"},
        {s->kv_ns_bentlevok, "1"},
        {s->kv_ns_bevet, "1 234 567"},
        {s->kv_ns_kiad, "-2 000"},
        {s->kv_nsbankk, "15 000"},
        {s->kv_ns_ep, "0"},
        {s->kv_ns_utal, "0"},
        {s->kv_ns_utalv, "0"},
        {s->kv_ns_udulesicsekk, "0"},
        {s->kv_ns_egyenleg, "1 232 567"},
        {s->kv_ns_osszbe, "1 249 567"},
    };
    for (const auto& [field, expected] : shown)
        EXPECT_EQ(plain(field->text()), QString::fromUtf8(expected)) << field->objectName().toStdString();
    // Register 0 (Delete) and club 0: every register of every club.
    clearPick(s->e_penztar_namens);
    clearPick(s->e_nsklubname);
    key(Qt::Key_F1);
    EXPECT_EQ(plain(s->kv_ns_bevet->text()), QStringLiteral("1 235 566"));
}

TEST_F(DailyScreenTest, F2ChartsTheOwnClubBesideTheComparedOneOrEveryClub) {
    visitsOfBothClubs();
    KvBarChart* chart = s->dbc_latogatok;
    auto labels = [&](int series) {
        QStringList out;
        for (const MeasureRow& r : chart->Series(series))
            out << QStringLiteral("%1=%2").arg(r.label, r.value.toString(0));
        return out.join(QLatin1Char(' ')).toStdString();
    };
    struct Case {
        const char* name;
        bool compare;
        int comparedClub; // -1: none chosen
        const char* own;
        const char* second;
    };
    const Case cases[] = {
        {"no comparison: no second series", false, -1, "2024.03.04=1 2024.03.05=1", ""},
        {"comparison with no club: every club", true, -1, "2024.03.04=1 2024.03.05=1",
         "2024.03.04=1 2024.03.05=2 2024.03.07=1"},
        {"a compared club without the box", false, ClubB, "2024.03.04=1 2024.03.05=1",
         "2024.03.05=1 2024.03.07=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (s->cb_osszehas->isChecked() != c.compare)
            click(s->cb_osszehas);
        if (c.comparedClub > 0)
            pick(s->e_nsklubname2, FR_klubok->klubQ, QStringLiteral("ki_id"), c.comparedClub);
        else
            clearPick(s->e_nsklubname2);
        key(Qt::Key_F2);
        EXPECT_EQ(labels(0), c.own);
        EXPECT_EQ(labels(1), c.second);
        EXPECT_EQ(s->latogatokQ2->isOpen(), c.compare || c.comparedClub > 0);
    }
    // Own club 0 is every club; a grouping's click redraws at once.
    clearPick(s->e_nsklubname2);
    clearPick(s->e_nsklubname);
    click(s->rb_heti);
    EXPECT_EQ(labels(0), "2024.9=2");
    // So does the weekday list: Thursdays only.
    click(s->rb_napok);
    s->cb_napok->setFocus();
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(s->cb_napok, Qt::Key_Down);
    EXPECT_EQ(s->cb_napok->currentIndex(), 4);
    EXPECT_EQ(labels(0), "2024.03.07=1");
    // The measures have no handler: they wait for F2.
    click(s->rb_ujreg);
    EXPECT_EQ(labels(0), "2024.03.07=1");
    key(Qt::Key_F2);
    EXPECT_EQ(labels(0), "");
}

TEST_F(DailyScreenTest, ThePagesOfTheChartAndItsTrackBar) {
    // Twenty days with a visitor each: two pages of fifteen.
    const int a = StatRows::addClient(QStringLiteral("Egy"), ClubA);
    for (int d = 0; d < 20; ++d)
        StatRows::enter(a, ClubA, QDate(2024, 3, 1).addDays(d), QStringLiteral("090000"));
    show();
    s->dt_napi_dtol->setDate(QDate(2024, 3, 1));
    KvBarChart* chart = s->dbc_latogatok;
    key(Qt::Key_F2);
    ASSERT_EQ(chart->Keys().size(), 20);
    EXPECT_EQ(chart->PageCount(), 2);
    EXPECT_EQ(chart->PageKeys().size(), 15);
    // Back from the first page, forward from the last: nothing.
    EXPECT_FALSE(chart->sb_left->isEnabled());
    QTest::mouseClick(chart->sb_left, Qt::LeftButton);
    EXPECT_EQ(chart->Page(), 0);
    QTest::mouseClick(chart->sb_right, Qt::LeftButton);
    EXPECT_EQ(chart->Page(), 1);
    EXPECT_EQ(chart->PageKeys(), chart->Keys().mid(15));
    EXPECT_FALSE(chart->sb_right->isEnabled());
    QTest::mouseClick(chart->sb_right, Qt::LeftButton);
    EXPECT_EQ(chart->Page(), 1);
    // Every redraw starts on the first page.
    key(Qt::Key_F2);
    EXPECT_EQ(chart->Page(), 0);
    // The track bar: 0 puts every bar on one page; a chart past its new last page moves to it.
    QTest::mouseClick(chart->sb_right, Qt::LeftButton);
    s->tb_pointperpage->setFocus();
    QTest::keyClick(s->tb_pointperpage, Qt::Key_PageDown); // 15 -> 5 (a page step of 10)
    EXPECT_EQ(chart->PointsPerPage(), s->tb_pointperpage->value());
    EXPECT_EQ(chart->Page(), 1);
    QTest::keyClick(s->tb_pointperpage, Qt::Key_End);
    EXPECT_EQ(chart->PointsPerPage(), 40);
    EXPECT_EQ(chart->Page(), 0);
    QTest::keyClick(s->tb_pointperpage, Qt::Key_Home);
    EXPECT_EQ(chart->PointsPerPage(), 0);
    EXPECT_EQ(chart->PageCount(), 1);
    EXPECT_EQ(chart->PageKeys().size(), 20);
    EXPECT_FALSE(chart->sb_left->isEnabled());
    EXPECT_FALSE(chart->sb_right->isEnabled());
}

// The pixels of a slot of the painted chart in a colour.
int PixelsOf(const QImage& image, const QRectF& slot, const QColor& color) {
    int n = 0;
    const QRect r = slot.toAlignedRect().intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixelColor(x, y) == color;
    return n;
}

TEST_F(DailyScreenTest, TheBarsOfBothClubsStandSideBySideWithTheirMarks) {
    visitsOfBothClubs();
    pick(s->e_nsklubname2, FR_klubok->klubQ, QStringLiteral("ki_id"), ClubB);
    key(Qt::Key_F2);
    KvBarChart* chart = s->dbc_latogatok;
    ASSERT_EQ(chart->PageKeys().size(), 3);
    const QColor own = KvBarChart::SeriesColor(0), compared = KvBarChart::SeriesColor(1);
    ASSERT_NE(own, compared);
    QImage image = chart->grab().toImage();
    const struct {
        int slot;
        bool own, compared;
    } expected[] = {{0, true, false}, {1, true, true}, {2, false, true}};
    for (const auto& sl : expected) {
        SCOPED_TRACE(sl.slot);
        EXPECT_EQ(PixelsOf(image, chart->SlotRect(sl.slot), own) > 0, sl.own);
        EXPECT_EQ(PixelsOf(image, chart->SlotRect(sl.slot), compared) > 0, sl.compared);
        // The marks stand above the bars, in the slot's column.
        const QRectF slot = chart->SlotRect(sl.slot);
        EXPECT_GT(
            PixelsOf(image, QRectF(slot.left(), 0, slot.width(), slot.bottom()), KvBarChart::MarkColor()), 0);
    }
    // Without "Cimkék" the next drawing has no marks.
    click(s->cb_cimkek);
    key(Qt::Key_F2);
    image = chart->grab().toImage();
    EXPECT_EQ(PixelsOf(image, QRectF(chart->rect()), KvBarChart::MarkColor()), 0);
    EXPECT_GT(PixelsOf(image, QRectF(chart->rect()), own), 0);
}

TEST_F(DailyScreenTest, F7PrintsTheChartOnTheDefaultPrinterAsOneJob) {
    kvtest::PrivateCups cups;
    if (!cups.isRunning())
        GTEST_SKIP() << "no print server of the test's own: " << cups.error().toStdString();
    ASSERT_TRUE(cups.addPdfQueue(QStringLiteral("Iroda"))) << cups.error().toStdString();
    ASSERT_TRUE(cups.setDefault(QStringLiteral("Iroda"))) << cups.error().toStdString();
    const int a = StatRows::addClient(QStringLiteral("Egy"), ClubA);
    StatRows::enter(a, ClubA, QDate(2024, 3, 4), QStringLiteral("090000"));
    StatRows::enter(StatRows::addClient(QStringLiteral("Kettő"), ClubA), ClubA, QDate(2024, 3, 4),
                    QStringLiteral("091500"));
    show();
    s->dt_napi_dtol->setDate(QDate(2024, 3, 1));
    key(Qt::Key_F2);
    // The print is the chart's own report: one landscape page titled with the chart's name.
    rpt::Report report;
    s->dbc_latogatok->BuildReport(report);
    EXPECT_EQ(report.layout().title, QStringLiteral("dbc_latogatok"));
    EXPECT_EQ(report.layout().pageCount(), 1);
    key(Qt::Key_F7);
    ASSERT_TRUE(cups.waitIdle(QStringLiteral("Iroda")));
    const auto printed = cups.printed(QStringLiteral("Iroda"));
    ASSERT_TRUE(printed.ok) << printed.error.toStdString();
    EXPECT_NEAR(std::max(printed.paper.width(), printed.paper.height()), 297, 1);
    EXPECT_TRUE(printed.text.contains(QStringLiteral("2024.03.04"))) << printed.text.toStdString();
    EXPECT_FALSE(sawMessage(0, text("ns_prnerr")));
}

TEST_F(DailyScreenTest, TheListStatisticsOpenItAndItsF10GoesBack) {
    // Ctrl+F2, then the list statistics' "F10 - Napi statisztika" button.
    key(Qt::Key_F2, Qt::ControlModifier);
    ASSERT_EQ(F_Main->ContentFrame, FR_statisztika);
    s->dt_napi_dig->setDate(QDate(2024, 1, 1));
    QTest::mouseClick(FR_statisztikabutt->sb_stat_10, Qt::LeftButton);
    kvtest::processEvents();
    ASSERT_EQ(F_Main->ContentFrame, FR_napistat);
    EXPECT_EQ(F_Main->ButtonFrame, FR_napistat_butt);
    EXPECT_EQ(s->dt_napi_dig->date(), QDate(2024, 3, 20));
    key(Qt::Key_F10);
    EXPECT_EQ(F_Main->ContentFrame, FR_statisztika);
    EXPECT_EQ(F_Main->ButtonFrame, FR_statisztikabutt);
}

} // namespace
