// The instructors: their statistics for a period (summary and pay detail) for the cases that shape them,
// read through the statistics screen's F2 by the refresh and a click on the summary, cleared when a step
// fails or the instructor has no fee setting, and the pay list read back from its PDF; the fee setup
// driven by its keys, refusing overlapping bands, every save all or nothing wherever its connection is
// cut, and two desks saving one instructor's first band at once.

#include "screenfixture.h"

#include "feebands.h"
#include "instructorstats.h"
#include "killhelper.h"
#include "oraadokstat.h"
#include "oraadokstatsetup.h"
#include "preview.h"
#include "printberezes.h"
#include "quicklocate.h"
#include "report.h"
#include "reporttesting.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <latch>
#include <thread>

namespace {

// The instructors' rows: staff, classes dated by their timetable's week with bookings in given states,
// fee rows and bands.
struct InstructorRows : TimetableRows {
    // Bands are deleted before the fee rows they point to (dj_edid holds an edj_id), so no band is
    // left hanging on a fee row that is gone. Both tables are emptied whole, not just for one
    // instructor.
    static void cleanPay() {
        clean();
        exec(QStringLiteral("DELETE FROM kv_dijszabas"));
        exec(QStringLiteral("DELETE FROM kv_edzodij"));
    }
    // What exec() gives back for the INSERT is used as the new user's id: it goes into the classes
    // and fee rows as the instructor. The category is 5 unless given; Sára is stored with 6 and
    // still has her line in the summary.
    static int staff(const QString& surname, const QString& given, int category = 5) {
        return exec(
            QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_kategoria) VALUES (?, ?, ?)"),
            {surname, given, category});
    }
    // A class of the instructor on the weekday of the week, with one booking in each of the states; its
    // free places are its capacity less the bookings in states 0 to 2.
    static int classWith(int room, int type, int instructor, const IsoWeek& week, int weekday,
                         const char* from, const char* to, const QList<int>& states, int capacity = 30) {
        // The room's timetable of that week is looked up first, so several classes in one week
        // share it. With none stored the value converts to 0, and 0 makes the next line add one.
        const int timetable =
            value(QStringLiteral(
                      "SELECT or_id FROM kv_orarendek WHERE or_terem = ? AND or_year = ? AND or_week = ?"),
                  {room, week.year, week.week})
                .toInt();
        const int t = timetable ? timetable : addTimetable(room, week);
        // States 0, 1 and 2 take a place, a booking in state 3 does not. With 30 places, {1, 1, 0}
        // leaves 27 free and {3, 3} leaves all 30.
        const int held = int(std::count_if(states.begin(), states.end(), [](int s) { return s <= 2; }));
        const int cls = addClass(t, room,
                                 {.weekday = weekday,
                                  .start = from,
                                  .end = to,
                                  .type = type,
                                  .instructor = instructor,
                                  .capacity = capacity,
                                  .free = capacity - held});
        // Weekday 0 is Monday, so week 10 of 2026 with weekday 0 gives 20260302. The date comes
        // from the week, which is how a class of week 1 can carry a date of the year before.
        const QString day = DayOfWeek(week, weekday).toString(QStringLiteral("yyyyMMdd"));
        // Numbers the bookings of this class from 1 in the order of the states. They all belong to
        // user 0, so no client rows are needed, and f_orarendid takes the id of the class, not
        // that of the timetable.
        int serial = 0;
        for (int s : states)
            exec(QStringLiteral(
                     "INSERT INTO kv_foglalas (f_user, f_date, f_het, f_ev, f_terem, f_nap, f_tol, f_ig,"
                     " f_ok, f_oratipus, f_tanar, f_orarendid, f_sorszam) VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?,"
                     " ?, ?, ?, ?)"),
                 {day, week.week, week.year, room, weekday, QString::fromLatin1(from),
                  QString::fromLatin1(to), s, type, instructor, cls, ++serial});
        return cls;
    }
    // The round brackets matter: QList<int>(n, 1) is n copies of 1, while braces would make the
    // two-element list {n, 1}.
    static QList<int> valid(int n) { return QList<int>(n, 1); }
    // Returns the id that band() needs as its first argument. A normal fee of 0 leaves the pay to
    // the bands; any other fee used here is paid for each held class.
    static int feeRow(int instructor, int normal) {
        return exec(QStringLiteral("INSERT INTO kv_edzodij (edj_userid, edj_normaldij) VALUES (?, ?)"),
                    {instructor, normal});
    }
    // Writes the band straight into the table without going through FeeBands, so bands that
    // overlap can be stored too. FeeBands::SaveBand() would answer Overlap for those.
    static int band(int feeRowId, int from, int to, int amount) {
        return exec(QStringLiteral(
                        "INSERT INTO kv_dijszabas (dj_edid, dj_fotol, dj_foig, dj_penz) VALUES (?, ?, ?, ?)"),
                    {feeRowId, from, to, amount});
    }
    // One pay row as text, its cells in the order the screen's detail query has its fields. A row
    // without an amount ends in "-", which keeps "no band fits" apart from a class that pays 0.
    static QString detailLine(const PayRow& r) {
        return QStringList{r.date,
                           r.day,
                           r.from,
                           r.to,
                           r.room,
                           r.classType,
                           QString::number(r.visitors),
                           r.hasAmount ? QString::number(r.amount) : QStringLiteral("-")}
            .join(QLatin1Char(' '));
    }
};

// The week of 2 March 2026 (week 10): a club's instructors, one per way of being paid.
struct Club : InstructorRows {
    // Starts by emptying the tables, so it can run before each test whatever the one before left.
    // The ids it gets are kept in the fields below, through which the tests name the instructors.
    void build() {
        cleanPay();
        hall = addRoom(QStringLiteral("Nagyterem"), 30);
        yoga = addClassType(QStringLiteral("Jóga"));
        helga = staff(QStringLiteral("Havi"), QStringLiteral("Helga"));
        sara = staff(QStringLiteral("Sávos"), QStringLiteral("Sára"), 6);
        odon = staff(QStringLiteral("Üres"), QStringLiteral("Ödön"));
        noemi = staff(QStringLiteral("Nagy"), QStringLiteral("Noémi"));
        const IsoWeek w{2026, 10};
        // Normal fee 5000: Monday 2 valid and 1 pending, Tuesday and Wednesday one valid each, Thursday none.
        classWith(hall, yoga, helga, w, 0, "0800", "0900", {1, 1, 0});
        classWith(hall, yoga, helga, w, 1, "0800", "0900", valid(1));
        classWith(hall, yoga, helga, w, 2, "0800", "0900", valid(1));
        // A class without any booking counts as not held: it gives Helga her 1 missed class in the
        // summary and a detail row that pays 0.
        classWith(hall, yoga, helga, w, 3, "0800", "0900", {});
        feeRow(helga, 5000);
        // By bands 1-5 and 6-20: 8 on Monday, 3 on Wednesday, 4 on Friday; a class of the week before.
        classWith(hall, yoga, sara, w, 0, "1000", "1100", valid(8));
        classWith(hall, yoga, sara, w, 2, "1000", "1100", valid(3));
        classWith(hall, yoga, sara, w, 4, "1000", "1100", valid(4));
        // This class falls on Friday 27 February, outside the period from 2 March. Were it
        // counted, Sára would have 20 visitors instead of 15 and 14000 instead of 11000.
        classWith(hall, yoga, sara, {2026, 9}, 4, "1000", "1100", valid(5));
        // The normal fee of 0 makes her pay go by the bands. The upper band is stored first, so
        // the band found for a head count does not follow from the order of the rows.
        const int saraFee = feeRow(sara, 0);
        band(saraFee, 6, 20, 5000);
        band(saraFee, 1, 5, 3000);
        // Every booking swept: the class is not held.
        classWith(hall, yoga, odon, w, 1, "1200", "1300", {3, 3});
        // A fee row with the fee 0 and no bands: his setting is found, yet no amount can come from
        // it. That differs from an instructor without a fee row, who gets no detail at all.
        feeRow(odon, 0);
        band(feeRow(noemi, 0), 1, 20, 3000);
        // 25 visitors fit no band.
        classWith(hall, yoga, noemi, w, 5, "1400", "1500", valid(25));
    }
    // Set by build() and 0 before it. They are plain public fields so that a test's table can name
    // one by a pointer to member.
    int hall = 0, yoga = 0, helga = 0, sara = 0, odon = 0, noemi = 0;
};

class InstructorStatsTest : public ::testing::Test, public Club {
protected:
    // The rows are built anew for each test, so a test may add classes or fees without a later one
    // seeing them.
    void SetUp() override { build(); }
};

TEST_F(InstructorStatsTest, TheSummaryCountsHeldClassesAndVisitorsOfThePeriod) {
    auto db = desk();
    DataSet q(db.get());
    QString err;
    ASSERT_TRUE(q.open(
        InstructorStatistics::SummarySql(QStringLiteral("20260302"), QStringLiteral("20260308")), &err))
        << err.toStdString();
    // Each line holds the name, the classes missed, held and in total, the visitors and their
    // average per held class. Helga: Monday's pending booking is left out, so 2 + 1 + 1 = 4
    // visitors over 3 held classes give 1.33.
    QStringList rows;
    for (q.first(); !q.eof(); q.next())
        rows << QStringList{q.str(QStringLiteral("usernev")), q.str(QStringLiteral("elmaradt")),
                            q.str(QStringLiteral("tartott")), q.str(QStringLiteral("ossz")),
                            q.str(QStringLiteral("osszl")),   q.str(QStringLiteral("atlagl"))}
                    .join(QLatin1Char('|'));
    // By name; Üres Ödön had no valid booking and is left out.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Havi Helga|1|3|4|4|1.33"),
                                 QStringLiteral("Nagy Noémi|0|1|1|25|25.00"),
                                 QStringLiteral("Sávos Sára|0|3|3|15|5.00")}));
}

TEST_F(InstructorStatsTest, TheDetailPaysByNormalFeeOrByBands) {
    struct Case {
        const char* name;
        // A pointer to one of Club's id fields; this->*c.instructor reads the id that build()
        // stored there for the running test.
        int Club::*instructor;
        QStringList rows;
        int total;
        // One line per different amount with the number of classes paid it. The rows run from the
        // latest date back, so Sára's 3000 of Friday comes before the 5000 of Monday. Classes
        // without an amount are gathered under 0; pay by normal fee has no memo.
        QStringList memo;
    } const cases[] = {
        {"normal fee: held classes pay it, a class not held 0",
         &Club::helga,
         {"2026.03.05 Csütörtök 08:00 09:00 Nagyterem Jóga 0 0",
          "2026.03.04 Szerda 08:00 09:00 Nagyterem Jóga 1 5000",
          "2026.03.03 Kedd 08:00 09:00 Nagyterem Jóga 1 5000",
          "2026.03.02 Hétfő 08:00 09:00 Nagyterem Jóga 2 5000"},
         15000,
         {}},
        {"bands: the memo in the order the amounts first occur",
         &Club::sara,
         {"2026.03.06 Péntek 10:00 11:00 Nagyterem Jóga 4 3000",
          "2026.03.04 Szerda 10:00 11:00 Nagyterem Jóga 3 3000",
          "2026.03.02 Hétfő 10:00 11:00 Nagyterem Jóga 8 5000"},
         11000,
         {"2 * 3000 Ft = 6000 Ft", "1 * 5000 Ft = 5000 Ft"}},
        {"all swept: not held, no band from 0 pays it",
         &Club::odon,
         {"2026.03.03 Kedd 12:00 13:00 Nagyterem Jóga 0 -"},
         0,
         {"1 * 0 Ft = 0 Ft"}},
        {"a head count above every band pays nothing",
         &Club::noemi,
         {"2026.03.07 Szombat 14:00 15:00 Nagyterem Jóga 25 -"},
         0,
         {"1 * 0 Ft = 0 Ft"}},
    };
    auto db = desk();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstructorStatistics s(*db);
        InstructorPay pay;
        // The instructor and both ends of the period go in, the ends as yyyyMMdd like f_date. The
        // result is only whether the reading worked; what was found is told by the pay's own
        // fields.
        ASSERT_TRUE(
            s.ReadPay(this->*c.instructor, QStringLiteral("20260302"), QStringLiteral("20260308"), &pay))
            << s.error().toStdString();
        EXPECT_TRUE(pay.feeFound);
        QStringList rows, memo;
        for (const PayRow& r : pay.rows)
            rows << detailLine(r);
        for (const STetelek& i : pay.items)
            memo << InstructorStatistics::ItemLine(i);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(pay.total, c.total);
        EXPECT_EQ(memo, c.memo);
    }
    // No fee row: no detail at all.
    InstructorStatistics s(*db);
    InstructorPay pay;
    // He gets a class with two valid bookings but no row in kv_edzodij, so an empty detail can
    // come only from the missing fee setting and not from a lack of classes.
    const int newcomer = staff(QStringLiteral("Új"), QStringLiteral("Ugor"));
    classWith(hall, yoga, newcomer, {2026, 10}, 0, "1800", "1900", valid(2));
    // A missing fee row is no failure: ReadPay() still returns true, and the caller has to look at
    // feeFound before using the rows.
    ASSERT_TRUE(s.ReadPay(newcomer, QStringLiteral("20260302"), QStringLiteral("20260308"), &pay));
    EXPECT_FALSE(pay.feeFound);
    EXPECT_TRUE(pay.rows.empty());
}

// A class of week 1 of 2026 on its Monday lies on 29 December 2025; bands that overlap (stored before
// the fee setup refused them) count the head count once and pay the band with the lowest start, once.
TEST_F(InstructorStatsTest, WeekOneOf2026BeginsIn2025AndOverlappingBandsPayOnce) {
    const int ev = staff(QStringLiteral("Év"), QStringLiteral("Eleje"));
    // The bookings carry the year 2026 and week 1 beside the date 20251229, so a period compared
    // with year and week would give another answer than one compared with the date.
    classWith(hall, yoga, ev, {2026, 1}, 0, "0900", "1000", valid(8));
    const int fee = feeRow(ev, 0);
    band(fee, 6, 20, 5000);
    // Eight visitors lie in both 6-20 and 1-10. The band starting at 1 wins although it was stored
    // second, so the pay is 3000, not 5000 and not the 8000 of both.
    band(fee, 1, 10, 3000);
    auto db = desk();
    InstructorStatistics s(*db);
    InstructorPay pay;
    // The period lies wholly in December 2025, and the class is found by its date although its
    // booking says 2026.
    ASSERT_TRUE(s.ReadPay(ev, QStringLiteral("20251229"), QStringLiteral("20251231"), &pay));
    ASSERT_EQ(pay.rows.size(), 1u);
    EXPECT_EQ(detailLine(pay.rows.front()),
              QStringLiteral("2025.12.29 Hétfő 09:00 10:00 Nagyterem Jóga 8 3000"));
    EXPECT_EQ(pay.total, 3000);
    DataSet q(db.get());
    ASSERT_TRUE(
        q.open(InstructorStatistics::SummarySql(QStringLiteral("20251229"), QStringLiteral("20251231"))));
    // Club's other classes are in weeks 9 and 10, so only this instructor can have a line here.
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.toInt(QStringLiteral("u_id")), ev);
    // Eight, not sixteen: the two bands that fit must not double the bookings they are matched
    // with.
    EXPECT_EQ(q.toInt(QStringLiteral("osszl")), 8);
    // The rest of the same ISO week, 1 to 4 January. Nothing may be found, because the class was
    // on the Monday before the new year.
    ASSERT_TRUE(
        q.open(InstructorStatistics::SummarySql(QStringLiteral("20260101"), QStringLiteral("20260104"))));
    EXPECT_EQ(q.recordCount(), 0);
}

// ---- The screens ----------------------------------------------------------------------------------

class InstructorScreenTest : public TimetableScreenTest, public Club {
protected:
    using TimetableScreenTest::exec;
    using TimetableScreenTest::value;
    // The screens come up first, then the rows are built, and the client lists are opened after
    // that so that they are read with the new staff in them. The message line is emptied last, so
    // a test meets only its own messages.
    void SetUp() override {
        TimetableScreenTest::SetUp();
        build();
        FR_azon_ugyfelek->OpenClientLists();
        env->resetMessageLine();
    }
    // The two screens are globals that outlive a test, so their queries would stay open on rows
    // the next test deletes. Both have a query called reszletesQ, and each is closed on its own
    // screen.
    void TearDown() override {
        for (DataSet* q : {FR_OraadokStat->osszegzettQ, FR_OraadokStat->reszletesQ,
                           FR_OraadokStatSetup->normalQ, FR_OraadokStatSetup->reszletesQ})
            q->close();
        TimetableScreenTest::TearDown();
    }

    // The statistics screen by its module key, then its F2; the period typed into the pickers and
    // refreshed by a click.
    TFR_OraadokStat* showStatistics(const QDate& from, const QDate& to) {
        key(Qt::Key_F2, Qt::ControlModifier);
        key(Qt::Key_F2);
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value and so cannot stand
        // in a function that returns one.
        EXPECT_EQ(F_Main->ContentFrame, FR_OraadokStat);
        EXPECT_EQ(F_Main->ButtonFrame, FR_OraadokStat_Butt);
        TFR_OraadokStat* s = FR_OraadokStat;
        s->dtp_oraadostat_start->setDate(from);
        s->dtp_oraadostat_stop->setDate(to);
        QTest::mouseClick(s->sb_orastat_refresh, Qt::LeftButton);
        kvtest::processEvents();
        return s;
    }
    // Reads the cells by row and column index, leaving the current row to the screen. The joined
    // text has the same form as detailLine(), so the screen and the figures can be held against
    // the same strings.
    static QStringList detailShown() {
        DataSet* q = FR_OraadokStat->reszletesQ;
        QStringList rows;
        for (int r = 0; r < q->recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < q->fieldCount(); ++c)
                cells << q->valueAt(r, c).toString();
            rows << cells.join(QLatin1Char(' '));
        }
        return rows;
    }
    // F2 of the statistics' keys: the preview's document as a PDF, or "" when nothing was previewed.
    QString printPayList() {
        const QString pdf = dir.filePath(QStringLiteral("berezes.pdf"));
        // Takes away the file of an earlier print in this test, so its text cannot pass for that
        // of a print that did not happen.
        QFile::remove(pdf);
        bool previewed = false;
        // The handler must stand before F2 is pressed, since the preview opens while that key is
        // being handled. The PDF is written while the preview is still there, and reject() then
        // closes it so that key() can return.
        Dialogs::ScopedHandler handler([&](const Dialogs::Request& r) {
            if (auto* preview = qobject_cast<rpt::PreviewDialog*>(r.dialog)) {
                previewed = rpt::writePdf(preview->document(), pdf);
                preview->reject();
            }
            return true;
        });
        key(Qt::Key_F2);
        // Runs of spaces and line breaks in the PDF's text become single spaces, which lets the
        // tests look for whole table rows written with one space between the cells.
        return previewed ? rpt::testing::pdfText(pdf).simplified() : QString();
    }

    QTemporaryDir dir;
};

TEST_F(InstructorScreenTest, TheStatisticsShowTheSummaryAndEachInstructorsPayAndPrintThePayList) {
    TFR_OraadokStat* s = showStatistics(QDate(2026, 3, 2), QDate(2026, 3, 8));
    // Three of the four instructors: Ödön's bookings are all cancelled. The refresh stands on the
    // first line, Helga's, and has already read her pay.
    ASSERT_EQ(s->osszegzettQ->recordCount(), 3);
    EXPECT_EQ(s->osszegzettQ->toInt(QStringLiteral("u_id")), helga);
    // value(3) is the fourth row, her Monday, and gives an empty string instead of stopping the
    // program when there are fewer rows.
    EXPECT_EQ(detailShown().value(3), QStringLiteral("2026.03.02 Hétfő 08:00 09:00 Nagyterem Jóga 2 5000"));
    EXPECT_EQ(s->e_vegosszeg->text(), QStringLiteral("15000"));
    EXPECT_TRUE(s->Complete());

    // A click on Sávos Sára's row: her pay by bands.
    pick(s->dbg_osszesito, QStringLiteral("u_id"), sara);
    EXPECT_EQ(s->Instructor(), sara);
    EXPECT_EQ(detailShown(),
              (QStringList{QStringLiteral("2026.03.06 Péntek 10:00 11:00 Nagyterem Jóga 4 3000"),
                           QStringLiteral("2026.03.04 Szerda 10:00 11:00 Nagyterem Jóga 3 3000"),
                           QStringLiteral("2026.03.02 Hétfő 10:00 11:00 Nagyterem Jóga 8 5000")}));
    EXPECT_EQ(s->e_vegosszeg->text(), QStringLiteral("11000"));

    const QString printed = printPayList();
    ASSERT_FALSE(printed.isEmpty());
    for (const QString& t :
         {QStringLiteral("Bérszámítás"), QStringLiteral("Időintervallum : 2026.03.02 - 2026.03.08"),
          QStringLiteral("Edző : Sávos Sára"), QStringLiteral("Készítette : ") + F_Main->LoginName,
          QStringLiteral("Dátum Nap -tól -ig Terem Óratípus Létszám Összeg"),
          QStringLiteral("2026.03.06 Péntek 10:00 11:00 Nagyterem Jóga 4 3000"),
          QStringLiteral("Végösszeg : 11000"), QStringLiteral("Összesítés"),
          QStringLiteral("Összes órák száma : 3"), QStringLiteral("Megtartott órák száma : 3"),
          QStringLiteral("Elmaradt órák száma : 0"), QStringLiteral("Összes látogatók száma : 15"),
          QStringLiteral("Átlag látogató : 5.00"), QStringLiteral("2 * 3000 Ft = 6000 Ft"),
          QStringLiteral("1 * 5000 Ft = 5000 Ft"), QStringLiteral("1. oldal")})
        EXPECT_TRUE(printed.contains(t)) << t.toStdString() << "\n" << printed.toStdString();
    // The list is for the chosen instructor alone; Helga, whose pay was on the screen before, must
    // not appear on it.
    EXPECT_FALSE(printed.contains(QStringLiteral("Havi Helga")));
    // The form as laid out: A4, its fields where the print put them.
    QString err;
    // The form is laid out once more after the preview is closed, from the fields the print left
    // set. This checks each field by its name, where the PDF's text cannot tell which field a word
    // came from.
    const rpt::Document doc = F_PrintBerezes->qr_berezes.layout(&err);
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages.front().size, QSizeF(210, 297));
    EXPECT_EQ(doc.texts(QStringLiteral("qrl_edzo")), QStringList{QStringLiteral("Sávos Sára")});
    EXPECT_EQ(doc.texts(QStringLiteral("qrdb_dj_penz")),
              (QStringList{QStringLiteral("3000"), QStringLiteral("3000"), QStringLiteral("5000")}));
    EXPECT_EQ(doc.texts(QStringLiteral("qrm_tetelek")),
              QStringList{QStringLiteral("2 * 3000 Ft = 6000 Ft\n1 * 5000 Ft = 5000 Ft")});

    // The same period again keeps her row.
    QTest::mouseClick(s->sb_orastat_refresh, Qt::LeftButton);
    kvtest::processEvents();
    // Falling back to the first line would show Helga and 15000, so both the row and the total
    // prove that the choice was kept.
    EXPECT_EQ(s->Instructor(), sara);
    EXPECT_EQ(s->e_vegosszeg->text(), QStringLiteral("11000"));
}

// Without a fee setting, or when a step fails, the figures of the instructor before are not left on the
// screen, and the pay list prints nothing.
TEST_F(InstructorScreenTest, AMissingFeeRowOrAFailedStepClearsTheFigures) {
    // Only the fee row goes; her classes stay, so she still has a line in the summary that can be
    // clicked.
    exec(QStringLiteral("DELETE FROM kv_edzodij WHERE edj_userid = ?"), {noemi});
    TFR_OraadokStat* s = showStatistics(QDate(2026, 3, 2), QDate(2026, 3, 8));
    // Sára's figures are put on the screen first. Without them the empty fields below would prove
    // nothing about clearing.
    pick(s->dbg_osszesito, QStringLiteral("u_id"), sara);
    ASSERT_EQ(s->e_vegosszeg->text(), QStringLiteral("11000"));
    env->resetMessageLine();
    pick(s->dbg_osszesito, QStringLiteral("u_id"), noemi);
    EXPECT_EQ(s->reszletesQ->recordCount(), 0);
    EXPECT_TRUE(s->e_vegosszeg->text().isEmpty());
    EXPECT_TRUE(s->Pay().items.isEmpty());
    EXPECT_FALSE(s->Complete());
    // A missing fee setting is told at level 0 with the instructor's name; the failed query
    // further down is told at level 3 with the database's error.
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("ostat_nodij") + QStringLiteral(" Nagy Noémi")));
    EXPECT_TRUE(printPayList().isEmpty());
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("ostat_nopr")));

    pick(s->dbg_osszesito, QStringLiteral("u_id"), sara);
    ASSERT_TRUE(s->Complete());
    // With the bands' table renamed the reading fails at that step, while the summary and the fee
    // row can still be read.
    exec(QStringLiteral("RENAME TABLE kv_dijszabas TO kv_dijszabas_away"));
    // Puts the table back when the test's body ends, also when an ASSERT leaves it early. That is
    // before TearDown(), and the next cleanPay() needs the table under its own name.
    auto back = qScopeGuard(
        [] { TimetableRows::exec(QStringLiteral("RENAME TABLE kv_dijszabas_away TO kv_dijszabas")); });
    env->resetMessageLine();
    QTest::mouseClick(s->sb_orastat_refresh, Qt::LeftButton);
    kvtest::processEvents();
    EXPECT_EQ(s->reszletesQ->recordCount(), 0);
    EXPECT_TRUE(s->e_vegosszeg->text().isEmpty());
    EXPECT_FALSE(s->Complete());
    const auto m = lastMessage();
    EXPECT_EQ(m.first, 3);
    EXPECT_TRUE(m.second.contains(QStringLiteral("kv_dijszabas"))) << m.second.toStdString();
    EXPECT_TRUE(printPayList().isEmpty());
}

// The fee setup by its keys, from the statistics' F1 and back by F12.
TEST_F(InstructorScreenTest, TheFeeSetupSavesFeesAndBandsByItsKeys) {
    showStatistics(QDate(2026, 3, 2), QDate(2026, 3, 8));
    key(Qt::Key_F1);
    ASSERT_EQ(F_Main->ContentFrame, FR_OraadokStatSetup);
    TFR_OraadokStatSetup* s = FR_OraadokStatSetup;
    // The normal fees: Helga's first.
    ASSERT_EQ(s->normalQ->recordCount(), 4);
    // The screen opens on the first line of the normal fees, which holds one line per fee row:
    // Helga, Sára, Ödön and Noémi, ordered by name.
    EXPECT_EQ(s->e_tss_name->text(), QStringLiteral("Havi Helga"));
    EXPECT_EQ(s->e_tss_normal->text(), QStringLiteral("5000"));

    // A newcomer picked by the quick-locate: his bands (none) load, the normal fee edit stays as it was.
    const int ugor = staff(QStringLiteral("Újonc"), QStringLiteral("Ugor"));
    // Ugor was added after SetUp() had opened the lists, so they and the screen's user query are
    // read again before he can be located by typing.
    FR_azon_ugyfelek->OpenClientLists();
    s->usersQ->refresh();
    s->e_tss_name->setFocus();
    keys(s->e_tss_name, QStringLiteral("Ú"));
    choose();
    EXPECT_EQ(s->e_tss_id->text(), QString::number(ugor));
    EXPECT_EQ(s->e_tss_normal->text(), QStringLiteral("5000"));
    // A query that is closed and one that is open without rows both mean that no bands are shown
    // for him.
    EXPECT_FALSE(s->reszletesQ->isOpen() && s->reszletesQ->recordCount() > 0);

    // F2, a band, F3: his fee row appears with the fee 0; the normal fees show him only when read again.
    key(Qt::Key_F2);
    // The id 0 marks a new band, as in SaveBand(), whose last argument is 0 for a band not stored
    // yet.
    EXPECT_EQ(s->e_kat_id->text(), QStringLiteral("0"));
    type(s->e_tss_letszam_tol, QStringLiteral("1"));
    type(s->e_tss_letszam_ig, QStringLiteral("10"));
    type(s->e_tss_osszeg, QStringLiteral("3000"));
    key(Qt::Key_F3);
    EXPECT_EQ(value(QStringLiteral("SELECT edj_normaldij FROM kv_edzodij WHERE edj_userid = ?"), {ugor}),
              QStringLiteral("0"));
    ASSERT_EQ(s->reszletesQ->recordCount(), 1);
    EXPECT_EQ(s->e_tss_letszam_ig->text(), QStringLiteral("10"));
    // Still four: saving a band makes his fee row but does not read the list of normal fees again.
    // The fifth line comes with F1 below.
    EXPECT_EQ(s->normalQ->recordCount(), 4);

    struct BandCase {
        const char* name;
        const char* from;
        const char* to;
        const char* amount;
        // The cases build on each other, so their order matters: the first band 1-10 is there at
        // the start, 8-20 meets it and is refused, 11-20 begins just after it and makes two, and
        // 30-25 makes three.
        int bands;     // his bands afterwards
        QString shown; // the message line's last row
    } const cases[] = {
        {"a band meeting the first is refused", "8", "20", "5000", 1, text("dij_atfed")},
        {"one after it is saved", "11", "20", "5000", 2, QString()},
        {"reversed ends are kept as typed", "30", "25", "9000", 3, QString()},
        {"no amount: nothing", "40", "50", "", 3, QString()},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before each case, so a refusal's text does not linger into the next one, where
        // an empty message is expected.
        env->resetMessageLine();
        key(Qt::Key_F2);
        type(s->e_tss_letszam_tol, QString::fromLatin1(c.from));
        type(s->e_tss_letszam_ig, QString::fromLatin1(c.to));
        type(s->e_tss_osszeg, QString::fromLatin1(c.amount));
        key(Qt::Key_F3);
        // Counts through his fee row, since the bands of Sára and Noémi are in the same table.
        EXPECT_EQ(count(QStringLiteral("kv_dijszabas"),
                        QStringLiteral("dj_edid = (SELECT edj_id FROM kv_edzodij"
                                       " WHERE edj_userid = ?)"),
                        {ugor}),
                  c.bands);
        EXPECT_EQ(lastMessage().second, c.shown);
    }
    EXPECT_EQ(
        value(QStringLiteral("SELECT CONCAT(dj_fotol, '-', dj_foig) FROM kv_dijszabas WHERE dj_penz = 9000")),
        QStringLiteral("30-25"));

    // F4 after F2 deletes nothing; on a band's row it deletes that band, without a question.
    key(Qt::Key_F2);
    key(Qt::Key_F4);
    // Sára's two bands, Noémi's one and Ugor's three. After F2 the screen stands on a new band
    // with the id 0, so there is nothing for F4 to delete.
    EXPECT_EQ(count(QStringLiteral("kv_dijszabas")), 6);
    pick(s->dbg_user_dij, QStringLiteral("dj_penz"), 9000);
    key(Qt::Key_F4);
    EXPECT_EQ(count(QStringLiteral("kv_dijszabas")), 5);
    EXPECT_EQ(count(QStringLiteral("kv_dijszabas"), QStringLiteral("dj_penz = 9000")), 0);

    // F1: his normal fee; the list read again stands on him.
    type(s->e_tss_normal, QStringLiteral("4000"));
    key(Qt::Key_F1);
    EXPECT_EQ(value(QStringLiteral("SELECT edj_normaldij FROM kv_edzodij WHERE edj_userid = ?"), {ugor}),
              QStringLiteral("4000"));
    // The fee row made along with his first band is changed, not joined by a second one.
    EXPECT_EQ(count(QStringLiteral("kv_edzodij"), QStringLiteral("edj_userid = ?"), {ugor}), 1);
    EXPECT_EQ(s->normalQ->recordCount(), 5);
    // After the list is read again its current line is his, not the first one, so what the screen
    // shows still belongs to the instructor just saved.
    EXPECT_EQ(s->normalQ->toInt(QStringLiteral("u_id")), ugor);

    key(Qt::Key_F12);
    EXPECT_EQ(F_Main->ContentFrame, FR_OraadokStat);
}

// ---- The fee writes as units ------------------------------------------------------------------------

class FeeUnitsTest : public ::testing::Test, public InstructorRows {
protected:
    // One instructor without a fee row or classes, which is what the first band's save needs: it
    // has to make the fee row as well.
    void SetUp() override {
        cleanPay();
        ida = staff(QStringLiteral("Ideiglenes"), QStringLiteral("Ida"));
    }
    int ida = 0;
};

// Every fee write cut at every point of its desk's connection: all or nothing, as reported.
TEST_F(FeeUnitsTest, EveryFeeWriteIsAllOrNothingWhereverItsConnectionIsCut) {
    auto db = desk();
    // Given a new value by each reset. The operations take it by reference, so they work on the
    // band of the current run and not on one already deleted.
    int bandId = 0;
    // Both tables as one text, fees before the bar and bands after it. GROUP_CONCAT over no rows
    // is NULL and would make the whole CONCAT NULL, hence the '-' for an empty table. A band 1-5
    // paying 3000 under the fee 0 reads "0|1-5:3000".
    const QString state =
        QStringLiteral("SELECT CONCAT(IFNULL((SELECT GROUP_CONCAT(edj_normaldij) FROM kv_edzodij), '-'), '|',"
                       " IFNULL((SELECT GROUP_CONCAT(CONCAT(dj_fotol, '-', dj_foig, ':', dj_penz) ORDER BY "
                       "dj_fotol) FROM kv_dijszabas),"
                       " '-'))");
    auto reset = [&](bool withBand) {
        exec(QStringLiteral("DELETE FROM kv_dijszabas"));
        exec(QStringLiteral("DELETE FROM kv_edzodij"));
        if (withBand)
            bandId = band(feeRow(ida, 0), 1, 5, 3000);
    };
    struct UnitCase {
        const char* name;
        bool withBand;
        std::function<bool(QString&)> operation;
        QString before, after;
    } const cases[] = {
        {"the first band of an instructor", false,
         [&](QString& e) {
             // Writes two rows, the fee row and the band. Stopped halfway it would leave "0|-", a
             // state that is neither the before nor the after of this case.
             FeeBands f(*db);
             const bool ok = f.SaveBand(ida, 1, 5, 3000, 0) == FeeBands::BandSave::Saved;
             e = f.error();
             return ok;
         },
         "-|-", "0|1-5:3000"},
        {"a band changed", true,
         [&](QString& e) {
             // The band's own id is passed, so it is changed in place. The new range 1-8 covers
             // its old range 1-5, and that must not count as an overlap.
             FeeBands f(*db);
             const bool ok = f.SaveBand(ida, 1, 8, 3500, bandId) == FeeBands::BandSave::Saved;
             e = f.error();
             return ok;
         },
         "0|1-5:3000", "0|1-8:3500"},
        {"a normal fee", true,
         [&](QString& e) {
             FeeBands f(*db);
             const bool ok = f.SaveNormalFee(ida, 5000);
             e = f.error();
             return ok;
         },
         "0|1-5:3000", "5000|1-5:3000"},
        {"a band deleted", true,
         [&](QString& e) {
             FeeBands f(*db);
             // The fee row stays when its last band goes, hence "0|-" and not "-|-".
             const bool ok = f.DeleteBand(bandId);
             e = f.error();
             return ok;
         },
         "0|1-5:3000", "0|-"},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<kvtest::KillRun> runs = kvtest::ForEachKillPoint(
            *db, [&] { reset(c.withBand); }, c.operation,
            [&](const kvtest::KillRun& run) {
                // The tables must agree with what the write reported: the new state after a
                // success, the old one after a failure. Beyond that each run is expected to
                // succeed, even the ones whose connection was cut.
                EXPECT_EQ(value(state), run.ok ? c.after : c.before) << run.describe().toStdString();
                EXPECT_TRUE(run.ok) << run.describe().toStdString() << " " << run.error.toStdString();
            });
        // A lower bound on the runs, so the case cannot pass by hardly cutting anything.
        EXPECT_GE(runs.size(), 3);
    }
}

// Two desks saving the first bands of one instructor at once: one fee row; of two bands that meet, one.
TEST_F(FeeUnitsTest, TwoDesksSavingAnInstructorsFirstBandMakeOneFeeRow) {
    struct Case {
        // The first desk saves 1-5 each time. Against it 6-10 leaves both bands standing, while
        // 4-10 shares the head counts 4 and 5, so one of the two has to give way.
        const char* name;
        int from2, to2;
        int bands;
    } const cases[] = {{"bands apart", 6, 10, 2}, {"bands that meet", 4, 10, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // How the two saves interleave differs from run to run, so each case is tried eight times
        // from empty tables.
        for (int round = 0; round < 8; ++round) {
            exec(QStringLiteral("DELETE FROM kv_dijszabas"));
            exec(QStringLiteral("DELETE FROM kv_edzodij"));
            std::latch start(2);
            FeeBands::BandSave outcome[2];
            QString errors[2];
            // Each desk opens its own connection and is ready before the latch lets both go
            // together. It writes only its own element of outcome and errors, so no lock is
            // needed; both are read after the join.
            auto work = [&](int d, int from, int to) {
                auto db = kvtest::OpenRoot();
                FeeBands f(*db);
                start.arrive_and_wait();
                outcome[d] = f.SaveBand(ida, from, to, 1000 * (d + 1), 0);
                errors[d] = f.error();
            };
            // The lambda works on locals of this round by reference, so the thread has to be
            // joined before they go out of scope. The test's own thread plays desk 0 in the
            // meantime.
            std::thread other(work, 1, c.from2, c.to2);
            work(0, 1, 5);
            other.join();
            EXPECT_EQ(count(QStringLiteral("kv_edzodij")), 1) << round;
            EXPECT_EQ(count(QStringLiteral("kv_dijszabas")), c.bands) << round;
            int saved = 0;
            for (int d = 0; d < 2; ++d) {
                // Losing the race is an ordinary answer, Overlap, and no database error: neither
                // desk may end with an error text.
                EXPECT_TRUE(errors[d].isEmpty()) << errors[d].toStdString();
                saved += outcome[d] == FeeBands::BandSave::Saved;
                EXPECT_TRUE(outcome[d] == FeeBands::BandSave::Saved ||
                            outcome[d] == FeeBands::BandSave::Overlap);
            }
            // The number of saves reported must equal the bands stored, so no desk is told "saved"
            // for a band that is not there.
            EXPECT_EQ(saved, c.bands);
        }
    }
}

} // namespace
