// The register opening and closing screen and the summary closing screen driven as an operator: Ctrl+F1
// and a register handed over by a selling screen, F2 / F3 in turn with their messages and questions,
// the count panel (its key filter, "pzt_int", negative counts, 16 denominations scrolled and all
// written), the list with its computed columns and F8 / F9 / F10 and the club filter, the summary
// closing's F2 / F4 and a failed sum, and the three printouts read back from their PDF.

#include "screenfixture.h"

#include "clock.h"
#include "closingprint.h"
#include "countpanel.h"
#include "osszpenztar.h"
#include "preview.h"
#include "reporttesting.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

// Fixture shared by the tests below. SetUp brings the database and the two closing screens to a
// known state, the helpers read and drive the screens, and TearDown removes what a test added on
// top of the seeded denominations, so that the tests can run in any order.
class ClosingScreenTest : public CashScreenTest {
protected:
    void SetUp() override {
        CashScreenTest::SetUp();
        // The seed script is run once per process. The flag is set after the script has run, so if
        // the file can't be opened the next test tries again.
        static bool seeded = false;
        if (!seeded) {
            QFile f(kvtest::SourceDir() + QStringLiteral("/db/seed/04_cashdesk_closings.sql"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            seeded = true;
        }
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        // Summary closings are emptied before the lists are loaded: the summary test relies on an
        // empty list at its start (ShownSummaryId 0) and later on a count of exactly 2.
        kvtest::MainFormEnv::sql(QStringLiteral("DELETE FROM kv_osszpzaras;"));
        // What the login loads for these screens.
        FR_pzaras->LoadClosingList();
        FR_osszpenztar->LoadSummaryList();
        FR_osszpenztar->OpenSummaryItems();
    }
    void TearDown() override {
        // Done here and not at the end of the test that fixes the clock, because TearDown also
        // runs after a failed ASSERT has cut a test short.
        Clock::release();
        // The seed's denominations have the ids 1 to 12, so anything above was added by a test.
        // The count rows go before the denominations, so that no count is left pointing at a
        // missing one.
        kvtest::MainFormEnv::sql(QStringLiteral(
            "DELETE FROM kv_pzaras_teteles WHERE pzt_ppid > 12; DELETE FROM kv_osszpzaras_teteles WHERE "
            "pzto_ppid > 12; DELETE FROM kv_ppenzek WHERE pp_id > 12;"));
        {
            // Clearing the club ids must not start the screens' own reaction to a changed club,
            // which reads the list again. The braces end the blocking before the base class tears
            // down.
            const QSignalBlocker a(FR_pzaras->e_pz_klubid), b(FR_osszpenztar->e_osszpz_klubid);
            FR_pzaras->e_pz_klubid->clear();
            FR_osszpenztar->e_osszpz_klubid->clear();
        }
        CashScreenTest::TearDown();
        FR_pzaras->pzarasQ->close();
        FR_osszpenztar->osszpzQ->close();
        FR_osszpenztar->osszpztQ->close();
    }

    // To open the screen on another register, set RequestedRegisterId and RequestedRegisterName
    // before the call. A failed ASSERT in here leaves this helper but not the calling test.
    void showClosingScreen() {
        key(Qt::Key_F1, Qt::ControlModifier);
        ASSERT_EQ(F_Main->ContentFrame, FR_pzaras);
        ASSERT_EQ(F_Main->ButtonFrame, FR_pzaras_butt);
    }
    // The count edit of a face value.
    static QLineEdit* countEdit(CountPanel* panel, qint64 face) {
        // Rows are found by face value because their place in the panel follows the id and not the
        // value: with the extra denominations, 50 fillér stands at index 12 and 1 Ft at 15.
        // Callers use the result at once, so the face value must be one the panel has.
        for (const KV_Penzek& row : std::as_const(panel->Counts))
            if (row.faceValue == Money::fromInt(face))
                return row.edit;
        ADD_FAILURE() << "no denomination of " << face;
        return nullptr;
    }
    // Searches the messages gathered since the last resetMessageLine(), for cases where the wanted
    // one need not be the last. In these tests type 0 goes with a refusal, 1 with a success and 3
    // with a database error.
    bool sawMessage(int type, const char* key) const {
        return env->messages().contains(std::make_pair(type, text(key)));
    }
    // An amount as the fields and the printouts show it, the blanks of the grouping plain.
    static QString shown(const QString& text) {
        QString s = text;
        // Either no-break blank can stand between the groups of digits, so both are replaced. A
        // blank at the end of a field stays, which is why expected field values read "20 000,00 ".
        s.replace(QChar(0x00A0), QLatin1Char(' '));
        s.replace(QChar(0x202F), QLatin1Char(' '));
        return s;
    }

    // Every expected line is in the printout.
    static void expectPrinted(const QString& pdf, const QStringList& expected) {
        for (const QString& e : expected)
            EXPECT_TRUE(shown(pdf).contains(e)) << e.toStdString() << "\n" << pdf.toStdString();
    }

    // The text of the printout that the key previews (empty when nothing is previewed), its blanks
    // folded into one.
    QString printout(Qt::Key k) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("print.pdf"));
        bool previewed = false;
        // The PDF has to be written inside the handler, while the preview dialog and its document
        // exist. The dialog is then rejected so that the key press can return.
        Dialogs::ScopedHandler handler([&](const Dialogs::Request& r) {
            if (auto* preview = qobject_cast<rpt::PreviewDialog*>(r.dialog)) {
                previewed = true;
                QString err;
                EXPECT_TRUE(rpt::writePdf(preview->document(), path, &err)) << err.toStdString();
                preview->reject();
            }
            return true;
        });
        key(k);
        // Without a preview no file was written, so there is nothing to read back.
        if (!previewed)
            return QString();
        QString err;
        const QString text = rpt::testing::pdfText(path, true, &err);
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        // Folding the blanks lets an expected text run across columns, such as a caption and its
        // amount, whatever space the layout puts between them.
        return text.simplified();
    }
};

TEST_F(ClosingScreenTest, OpeningAndClosingInTurnWithTheirMessagesQuestionsAndAmounts) {
    exec(QStringLiteral("INSERT INTO kv_penztarak (pz_id, pz_name, kv_klubid) VALUES (4, 'Új pénztár', 1)"));
    TFR_pzaras* s = FR_pzaras;

    // Register 0: F2 and F3 say so.
    F_Main->RegisterId = 0;
    showClosingScreen();
    env->resetMessageLine();
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("e_nopz")));
    key(Qt::Key_F3);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("e_nopz")));
    F_Main->RegisterId = 1;

    // A selling screen hands over a register that was never opened.
    s->RequestedRegisterId = 4;
    s->RequestedRegisterName = QStringLiteral("Új pénztár");
    env->resetMessageLine();
    showClosingScreen();
    EXPECT_EQ(s->CurrentRegisterId, 4);
    EXPECT_EQ(s->e_pz_penztar->text(), QStringLiteral("4"));
    EXPECT_EQ(s->e_pz_penztar_name->text(), QStringLiteral("Új pénztár"));
    EXPECT_EQ(s->RequestedRegisterId, 0);
    EXPECT_TRUE(sawMessage(0, "pzny_err"));
    EXPECT_EQ(s->RegisterOpen, 0);
    EXPECT_EQ(s->e_pz_tipus->text(), text("pz_nyit"));
    EXPECT_FALSE(s->e_nyitas->isHidden());
    EXPECT_TRUE(s->e_pz_bevetel->isHidden());
    // No earlier closing left any cash in this register, so the proposed opening amount is 0.
    // After the closing below, the same field proposes 15000.
    EXPECT_EQ(s->e_nyitas->text(), QStringLiteral("0"));
    EXPECT_EQ(QApplication::focusWidget(), s->e_nyitas);
    EXPECT_EQ(s->e_pz_login->text(), env->operatorUser());

    // F3 shows the closing panel first; then the register is not open.
    key(Qt::Key_F3);
    EXPECT_TRUE(s->e_nyitas->isHidden());
    EXPECT_FALSE(s->e_nyitasra->isHidden());
    key(Qt::Key_F3);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("pz_mar")));

    // F2 shows the opening panel; the counts become the opening amount; an amount of 0 is asked about.
    key(Qt::Key_F2);
    EXPECT_FALSE(s->e_nyitas->isHidden());
    {
        // Answers no to what is asked while it is in scope and keeps the texts. Comparing the
        // whole list also proves that no second question came up.
        Answers no(false);
        key(Qt::Key_F2);
        EXPECT_EQ(no.asked, QStringList{text("pzt_nye")});
    }
    // Declining the question must leave the table untouched.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_pzaras WHERE pz_penztar = 4")), "0");
    // Setting the text is enough to recalculate: 2 x 10 000 goes straight into the opening amount.
    countEdit(s->p_penzek, 10000)->setText(QStringLiteral("2"));
    EXPECT_EQ(s->e_nyitas->text(), QStringLiteral("20000"));
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("pny_ok")));
    const int opened = value(QStringLiteral("SELECT max(pz_id) FROM kv_pzaras WHERE pz_penztar = 4")).toInt();
    QVariantMap r = row(QStringLiteral("SELECT * FROM kv_pzaras WHERE pz_id = ?"), {opened});
    EXPECT_EQ(r.value("pz_nyitas").toInt(), 1);
    // In an opening row pz_bevetel holds the opening amount and pz_teteles the cash left by the
    // previous closing. Here nothing was left, so the difference is 20000 - 0 = 20000.
    EXPECT_EQ(r.value("pz_bevetel").toString(), QStringLiteral("20000.0000"));
    EXPECT_EQ(r.value("pz_teteles").toString(), QStringLiteral("0.0000"));
    EXPECT_EQ(r.value("pz_elteres").toString(), QStringLiteral("20000.0000"));
    EXPECT_EQ(r.value("pz_login").toString(), env->operatorUser());
    EXPECT_EQ(r.value("kv_klubid").toInt(), 1);
    // The list stands on it; the counts grid shows its 12 counts by face value.
    EXPECT_EQ(s->pzarasQ->toInt(QStringLiteral("pz_id")), opened);
    EXPECT_EQ(s->pzarasQ->str(QStringLiteral("nyz")), text("pz_nyit"));
    // A count row is written for each denomination, zeros included. Just one of the twelve has the
    // count 2, so locating by that count finds the 10 000 row.
    ASSERT_EQ(s->pztetelesQ->recordCount(), 12);
    s->pztetelesQ->locate(QStringLiteral("pzt_menny"), 2);
    EXPECT_EQ(s->pztetelesQ->str(QStringLiteral("pp_megnevezes")), QStringLiteral("10 000 Ft"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("pny_mar")));

    // Closing: nothing left for the next opening is asked about; then 15 000 stays.
    key(Qt::Key_F3);
    {
        Answers no(false);
        key(Qt::Key_F3);
        EXPECT_EQ(no.asked, QStringList{text("pz_0nyit")});
    }
    type(s->e_nyitasra, QStringLiteral("15x000")); // the key filter takes no letter
    EXPECT_EQ(s->e_nyitasra->text(), QStringLiteral("15000"));
    key(Qt::Key_F3);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("pz_ok")));
    r = row(QStringLiteral("SELECT * FROM kv_pzaras WHERE pz_penztar = 4 AND pz_nyitas = 0"));
    // The closing points back to its opening through pz_nyitasid. The counts entered for the
    // opening still stand in the panel, so 20000 is counted against a balance of 20000 and the
    // difference is 0. The 15000 left for the next opening does not enter into that difference.
    EXPECT_EQ(r.value("pz_nyitasid").toInt(), opened);
    EXPECT_EQ(r.value("pz_bevetel").toString(), QStringLiteral("20000.0000"));
    EXPECT_EQ(r.value("pz_egyenleg").toString(), QStringLiteral("20000.0000"));
    EXPECT_EQ(r.value("pz_teteles").toString(), QStringLiteral("20000.0000"));
    EXPECT_EQ(r.value("pz_elteres").toString(), QStringLiteral("0.0000"));
    EXPECT_EQ(r.value("pz_nyitasra").toString(), QStringLiteral("15000.0000"));
    EXPECT_EQ(shown(s->e_pz_bevetel->text()), QStringLiteral("20 000,00 "));
    EXPECT_EQ(shown(s->e_pz_elteres->text()), QStringLiteral("0,00 "));
    EXPECT_EQ(shown(s->e_pz_bank->text()), QStringLiteral("0,00 "));
    EXPECT_EQ(s->pzarasQ->toInt(QStringLiteral("pz_id")), r.value("pz_id").toInt());
    key(Qt::Key_F3);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("pz_mar")));

    // The next opening starts from the cash left; counting 500 less keeps the difference.
    s->RequestedRegisterId = 4;
    s->RequestedRegisterName = QStringLiteral("Új pénztár");
    showClosingScreen();
    EXPECT_EQ(s->RegisterOpen, 0);
    EXPECT_EQ(s->e_nyitas->text(), QStringLiteral("15000"));
    // The amount is typed over the proposal and not counted: 14500 - 15000 gives the difference of
    // -500. The twelve count rows are written all the same.
    type(s->e_nyitas, QStringLiteral("14500"));
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("pny_ok")));
    r = row(QStringLiteral("SELECT * FROM kv_pzaras WHERE pz_penztar = 4 ORDER BY pz_id DESC LIMIT 1"));
    EXPECT_EQ(r.value("pz_teteles").toString(), QStringLiteral("15000.0000"));
    EXPECT_EQ(r.value("pz_elteres").toString(), QStringLiteral("-500.0000"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_pzaras_teteles WHERE pzt_zarasid = ?"),
                    {r.value("pz_id")}),
              "12");
}

TEST_F(ClosingScreenTest, TheCountPanelScrollsBeyondFourteenRowsAndWritesEveryRow) {
    // Four more denominations make 16 rows, two more than the panel shows at once. They are out of
    // order by value, and one is a fraction, to test the sum. They must be in the table before the
    // screen is shown, as the panel picks them up then.
    exec(QStringLiteral(
        "INSERT INTO kv_ppenzek (pp_id, pp_osszeg, pp_megnevezes) VALUES (13, 0.5, '50 fillér'), "
        "(14, 50000, '50 000 Ft'), (15, 100000, '100 000 Ft'), (16, 1, '1 Ft')"));
    TFR_pzaras* s = FR_pzaras;
    showClosingScreen(); // register 1, open
    CountPanel* p = s->p_penzek;
    ASSERT_EQ(p->Counts.size(), 16);
    EXPECT_EQ(p->Counts[0].label->text(), QStringLiteral("5 Ft x "));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p->Counts[i].edit->isVisible(), i < 14) << i;
    // Rows stand 25 pixels apart from a top of 10, so row 1 is at 35. The scroll maximum is the
    // number of rows out of view: 16 - 14 = 2.
    EXPECT_EQ(p->Counts[1].edit->geometry(), QRect(10, 35, 80, 21));
    EXPECT_TRUE(p->upDown()->isEnabled());
    EXPECT_EQ(p->upDown()->maximum(), 2);

    // The key filter, a count that is no whole number, a negative count.
    env->resetMessageLine();
    p->Counts[0].edit->setFocus();
    // With the whole text selected, a letter that got through would replace the "0". The text
    // staying "0" without a message shows that the key was dropped before it reached the edit.
    p->Counts[0].edit->selectAll();
    QTest::keyClick(p->Counts[0].edit, Qt::Key_A);
    EXPECT_EQ(p->Counts[0].edit->text(), QStringLiteral("0"));
    EXPECT_TRUE(env->messages().isEmpty());
    // setText goes past the key filter, so the check of the number itself has to catch "1-2". It
    // resets both the edit and the stored count to 0.
    p->Counts[0].edit->setText(QStringLiteral("1-2"));
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("pzt_int")));
    EXPECT_EQ(p->Counts[0].edit->text(), QStringLiteral("0"));
    EXPECT_EQ(p->Counts[0].count, 0);
    env->resetMessageLine();
    // A negative count is accepted and lowers the total: -3 x 5 + 2 x 20 000 = 39 985.
    p->Counts[0].edit->setText(QStringLiteral("-3"));
    countEdit(p, 20000)->setText(QStringLiteral("2"));
    EXPECT_TRUE(env->messages().isEmpty());
    EXPECT_EQ(p->CountedTotal, Money::fromInt(39985));
    EXPECT_EQ(shown(s->e_szamolt->text()), QStringLiteral("39 985,00 "));

    // Two steps down: rows 2 to 15 in view; the last rows take their counts.
    p->upDown()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    p->upDown()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(p->FirstCountRow, 2);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p->Counts[i].edit->isVisible(), i >= 2) << i;
    // The last row now stands in the fourteenth place on the panel, so scrolling moves the edits
    // themselves: 10 + 25 x 13 = 335.
    EXPECT_EQ(p->Counts[15].edit->geometry().top(), 10 + 25 * 13);
    // 4 x 1 and 3 x 0.5 add 5.50 to the 39 985 from before, giving 39 990.50. The rows scrolled
    // out of view still count.
    p->Counts[15].edit->setText(QStringLiteral("4")); // 1 Ft
    p->Counts[12].edit->setText(QStringLiteral("3")); // 50 fillér
    EXPECT_EQ(shown(s->e_szamolt->text()), QStringLiteral("39 990,50 "));

    // An amount left for the next opening keeps F3 from asking about zero, so no answer has to be
    // prepared.
    type(s->e_nyitasra, QStringLiteral("10000"));
    key(Qt::Key_F3);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("pz_ok")));
    const int closed = value(QStringLiteral("SELECT max(pz_id) FROM kv_pzaras")).toInt();
    EXPECT_EQ(value(QStringLiteral("SELECT pz_teteles FROM kv_pzaras WHERE pz_id = ?"), {closed}),
              QStringLiteral("39990.5000"));
    // Each pair is denomination id and count, in the order written. The -3 of the first row was
    // out of view when F3 was pressed and must be there too.
    EXPECT_EQ(
        value(QStringLiteral("SELECT group_concat(concat(pzt_ppid, ':', pzt_menny) ORDER BY pzt_id) FROM "
                             "kv_pzaras_teteles WHERE pzt_zarasid = ?"),
              {closed}),
        QStringLiteral("1:-3,2:0,3:0,4:0,5:0,6:0,7:0,8:0,9:0,10:0,11:0,12:2,13:3,14:0,15:0,16:4"));
}

TEST_F(ClosingScreenTest, TheListShowsEachRowsTypeAndComputedColumnsAndItsFiltersChooseTheRows) {
    // The filters for this year and this month depend on today, so the clock is fixed in March
    // 2024 to match the dates of the rows below.
    Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    exec(QStringLiteral("DELETE FROM kv_pzaras"));
    // The four rows are chosen so that each narrower view loses a different one: register 1 drops
    // the row of register 3, this year drops the one from 2023, and March drops the one from
    // January. Each of the three views therefore shows 3 rows.
    exec(QStringLiteral("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, pz_bevetel, "
                        "pz_egyenleg, pz_elteres) VALUES "
                        "('2023-03-05 07:00:00', 1, 1, 1, 10000, 10000, 0.4)"));
    exec(
        QStringLiteral("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, pz_elteres) VALUES "
                       "('2024-01-20 20:00:00', 0, 1, 1, 2.7), ('2024-03-11 20:00:00', 0, 3, 2, -0.9)"));
    exec(QStringLiteral("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, pz_bevetel, "
                        "pz_kiadas, pz_egyenleg, "
                        "pz_teteles, pz_elteres, pz_nyitasra, pz_storno_be, pz_stornozott_be, pz_storno_ki, "
                        "pz_stornozott_ki, "
                        "pz_elozonyitas) VALUES ('2024-03-10 18:00:00', 0, 1, 1, 50000, -2000, 48000, 47000, "
                        "-1000, 20000, 300, "
                        "200, -100, -50, 10000)"));
    TFR_pzaras* s = FR_pzaras;
    showClosingScreen();
    DataSet* q = s->pzarasQ;
    ASSERT_EQ(q->recordCount(), 3); // register 1's rows, newest first
    EXPECT_EQ(q->valueAt(0, "pz_date").toDateTime(), QDateTime(QDate(2024, 3, 10), QTime(18, 0)));
    EXPECT_EQ(q->valueAt(0, "nyz").toString(), text("pz_zar"));
    EXPECT_EQ(q->valueAt(2, "nyz").toString(), text("pz_nyit"));
    // Worked from the row of 10 March: egyen = 48000 - 20000, nyit = the 20000 left with its sign
    // turned, elszamolt = 47000 - 20000, real_be = 50000 - 10000 - 300 - 200, real_ki = -2000 +
    // 100 + 50.
    const std::pair<const char*, const char*> computed[] = {{"egyen", "28000"},
                                                            {"nyit", "-20000"},
                                                            {"elszamolt", "27000"},
                                                            {"real_be", "39500"},
                                                            {"real_ki", "-1850"}};
    for (auto [field, amount] : computed)
        EXPECT_EQ(Money::fromVariant(q->valueAt(0, field)), Money::fromString(amount)) << field;
    EXPECT_EQ(s->dbg_pzaras->model()->data(s->dbg_pzaras->model()->index(0, 0)).toString(), text("pz_zar"));

    key(Qt::Key_F8); // every register
    EXPECT_EQ(q->recordCount(), 4);
    key(Qt::Key_F9); // this year, of every register
    EXPECT_EQ(q->recordCount(), 3);
    // The filters replace one another. If F10 narrowed the result of F9, the row of 2023 would
    // stay out and 2 would be left. As the count is the same as for F9, the loop over the months
    // tells the two apart.
    key(Qt::Key_F10); // March, of every year
    EXPECT_EQ(q->recordCount(), 3);
    for (int i = 0; i < q->recordCount(); ++i)
        EXPECT_EQ(q->valueAt(i, "month").toInt(), 3);

    // The club filter reads the list again with the club's rows only.
    s->e_pz_klubname->setText(QStringLiteral("Fiók"));
    // Club 2 has a single row, on register 3. F8 is needed as well, because a view limited to
    // register 1 would hide it.
    s->e_pz_klubid->setText(QStringLiteral("2"));
    key(Qt::Key_F8);
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->toInt(QStringLiteral("pz_penztar")), 3);

    // Row colours by the difference taken as a whole number.
    struct Colour {
        const char* difference;
        QColor plain, selected;
    };
    // The fraction is cut off towards zero and not rounded: -0.9 becomes 0 and gets no colour,
    // where rounding would give -1 and red. 2.7 becomes 2 and is green. An invalid QColor stands
    // for no colour of its own.
    const Colour colours[] = {{"-1000", QColor(255, 0, 0), QColor(128, 0, 0)},
                              {"-0.9", QColor(), QColor()},
                              {"0.4", QColor(), QColor()},
                              {"2.7", QColor(0, 255, 0), QColor(0, 128, 0)},
                              {"1", QColor(0, 255, 0), QColor(0, 128, 0)}};
    for (const Colour& c : colours) {
        EXPECT_EQ(ClosingRowColor(Money::fromString(c.difference), false), c.plain) << c.difference;
        EXPECT_EQ(ClosingRowColor(Money::fromString(c.difference), true), c.selected) << c.difference;
    }
}

TEST_F(ClosingScreenTest, TheSummaryClosingRecordsOnceUntilF4AndRecordsNothingWhenASumFails) {
    // One cash and one card booking, made before the summary is recorded, so that its sums can
    // tell them apart: the 5000 is income, the 700 appears under the bank amount alone.
    bookAs([&](CashBook& b) {
        return b.AddManualCash(1, client, Money::fromInt(5000), QStringLiteral("-"), 0);
    });
    bookAs([&](CashBook& b) {
        return b.AddBalanceCard(1, client, Money::fromInt(700), QStringLiteral("-"), 0);
    });
    showClosingScreen();
    key(Qt::Key_F11);
    TFR_osszpenztar* s = FR_osszpenztar;
    ASSERT_EQ(F_Main->ContentFrame, s);
    EXPECT_EQ(s->dt_osszzaras->date(), Clock::today());
    EXPECT_EQ(s->e_opklubid->text(), QStringLiteral("1"));
    EXPECT_EQ(s->ClosingClubId, 1);
    EXPECT_EQ(s->ShownSummaryId, 0); // an empty list: F2 needs no F4
    ASSERT_EQ(s->p_osszpenzek->Counts.size(), 12);
    // Emptied so that F2 has to ask about nothing being left for the opening. As something is
    // counted, that is the sole question expected the first time.
    type(s->e_osszp_nyitasra, QString());

    countEdit(s->p_osszpenzek, 20000)->setText(QStringLiteral("1"));
    EXPECT_EQ(shown(s->e_osszszamolt->text()), QStringLiteral("20 000,00 "));
    {
        Answers yes(true);
        key(Qt::Key_F2);
        EXPECT_EQ(yes.asked, QStringList{text("ony_0ok")});
    }
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("pz_ok")));
    const int first = value(QStringLiteral("SELECT max(pzo_id) FROM kv_osszpzaras")).toInt();
    EXPECT_EQ(s->ShownSummaryId, first);
    QVariantMap r = row(QStringLiteral("SELECT * FROM kv_osszpzaras WHERE pzo_id = ?"), {first});
    EXPECT_EQ(r.value("pzo_mikorra").toDate(), Clock::today());
    EXPECT_EQ(r.value("pzo_ossz_be").toString(), QStringLiteral("5000.0000")); // the card pay-in is no income
    EXPECT_EQ(r.value("pzo_osszbank").toString(), QStringLiteral("700.0000"));
    // Counted cash plus the cash left in the registers: 20000 + 0. The difference is that sum less
    // the balance, 20000 - 5000 = 15000.
    EXPECT_EQ(r.value("pzo_teteles").toString(), QStringLiteral("20000.0000"));
    EXPECT_EQ(r.value("pzo_elteres").toString(), QStringLiteral("15000.0000"));
    EXPECT_EQ(r.value("kv_klubid").toInt(), 1);
    EXPECT_EQ(shown(s->e_osszpz_bevetel->text()), QStringLiteral("5 000,00 "));
    EXPECT_EQ(shown(s->e_osszpz_bank->text()), QStringLiteral("700,00 "));
    EXPECT_EQ(s->e_osszpz_login->text(), env->operatorUser());
    EXPECT_EQ(s->osszpztQ->recordCount(), 12);

    // A recorded summary is still shown, so F2 refuses to record it twice. F4 clears
    // ShownSummaryId and opens the way for another.
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("opz_ezid")));

    // F4: a new one, the same day again.
    key(Qt::Key_F4);
    EXPECT_EQ(s->ShownSummaryId, 0);
    EXPECT_TRUE(s->e_osszpz_bevetel->text().isEmpty());
    EXPECT_EQ(s->osszpztQ->recordCount(), 0);
    EXPECT_EQ(s->CountedTotal(), Money());
    {
        Answers yes(true);
        key(Qt::Key_F2);
        // F4 also cleared the counts, so now both questions come, first the one about the zero
        // count and then the one about the zero opening. A second summary for the same day is
        // allowed.
        EXPECT_EQ(yes.asked, (QStringList{text("pz_0ok"), text("ony_0ok")}));
    }
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("pz_ok")));
    EXPECT_EQ(s->osszpzQ->recordCount(), 2);

    // No club chosen.
    key(Qt::Key_F4);
    s->e_opklubname->setFocus();
    // The Delete key in the club's name field drops the chosen club, and F2 then refuses.
    QTest::keyClick(s->e_opklubname, Qt::Key_Delete);
    EXPECT_EQ(s->ClosingClubId, 0);
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("opz_nklub")));

    // A sum that fails: the database's text, nothing recorded.
    key(Qt::Key_F4);
    // Renaming the table makes the query fail inside the database. The name is put back straight
    // after the key press and before any check, because later tests need the table.
    exec(QStringLiteral("RENAME TABLE kv_ptetel TO kv_ptetel_away"));
    {
        Answers yes(true);
        key(Qt::Key_F2);
    }
    exec(QStringLiteral("RENAME TABLE kv_ptetel_away TO kv_ptetel"));
    EXPECT_EQ(lastMessage().first, 3);
    EXPECT_TRUE(lastMessage().second.contains(QStringLiteral("kv_ptetel")))
        << lastMessage().second.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_osszpzaras")), "2");
    EXPECT_EQ(s->ShownSummaryId, 0);

    // Moving in the list shows the row.
    s->osszpzQ->last();
    EXPECT_EQ(s->ShownSummaryId, first);
    EXPECT_EQ(shown(s->e_osszszamolt->text()), QStringLiteral("20 000,00 "));
}

// A function key pressed as the keyboard sends it, to whatever control has the focus: the frame's key
// acts, and a box or a date picker opens no list of its own on it.
TEST_F(ClosingScreenTest, F4StartsANewSummaryClosingWhateverControlHasTheFocus) {
    showClosingScreen();
    key(Qt::Key_F11);
    TFR_osszpenztar* s = FR_osszpenztar;
    ASSERT_EQ(F_Main->ContentFrame, s);
    // A control to press F4 in and a probe telling whether that control opened its own list. The
    // plain edit has no list, so its probe is constantly false.
    struct Case {
        QWidget* focus;
        std::function<bool()> listShown;
    };
    const Case cases[] = {
        {s->e_osszp_nyitasra, [] { return false; }},
        {F_Main->cb_lng, [] { return F_Main->cb_lng->view()->isVisible(); }},
        {s->dt_osszzaras, [s] { return s->dt_osszzaras->calendarWidget()->isVisible(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus->objectName().toStdString());
        // The typed amount is the marker: F4 empties it when it starts a new summary. The focus is
        // set after the typing, so that the key goes to the control under test.
        type(s->e_osszp_nyitasra, QStringLiteral("1234"));
        c.focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.focus);
        // Sent to the focused control itself, which gets the chance to use the key first. A
        // QComboBox left to itself opens its list on F4.
        QTest::keyClick(c.focus, Qt::Key_F4);
        kvtest::processEvents();
        EXPECT_TRUE(s->e_osszp_nyitasra->text().isEmpty()) << "F4 started a new summary closing";
        EXPECT_FALSE(c.listShown());
        // Closes a list that did open, so that one failing case can't disturb the next.
        if (auto* box = qobject_cast<QComboBox*>(c.focus))
            box->hidePopup();
    }
}

TEST_F(ClosingScreenTest, TheClosingOpeningAndSummaryPrintoutsCarryTheirCaptionsAndAmounts) {
    // Cash in of 12 500 and cash out of 1 500 give the balance of 11 000 on which the register's
    // closing and the summary printout are both based.
    bookAs([&](CashBook& b) {
        return b.AddManualCash(1, client, Money::fromInt(12500), QStringLiteral("-"), 0);
    });
    bookAs([&](CashBook& b) {
        return b.AddManualCash(1, client, Money::fromInt(-1500), QStringLiteral("-"), 0);
    });
    TFR_pzaras* s = FR_pzaras;
    showClosingScreen();

    // The fixture's opening has no counts: nothing is printed.
    ASSERT_EQ(s->pzarasQ->toInt(QStringLiteral("pz_nyitas")), 1);
    EXPECT_TRUE(printout(Qt::Key_F7).isEmpty());

    // A closing: 2 x 20 000 counted, 15 000 left.
    countEdit(s->p_penzek, 20000)->setText(QStringLiteral("2"));
    type(s->e_nyitasra, QStringLiteral("15000"));
    key(Qt::Key_F3);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("pz_ok")));
    QString pdf = printout(Qt::Key_F7);
    // 40 000 counted less 15 000 left gives 25 000 accounted for. The balance line also takes off
    // the cash left: 11 000 - 15 000 = -4 000. The difference is 25 000 - (-4 000) = 29 000, the
    // same as 40 000 - 11 000.
    expectPrinted(
        pdf,
        {text("pz_zar"), QStringLiteral("Recepció (1)"), QStringLiteral("Tételes mennyiség Pénznem Összeg"),
         QStringLiteral("2 * 20 000 Ft = 40 000,00 HUF"), QStringLiteral("0 * 5 Ft = 0,00 HUF"),
         QStringLiteral("Pénztár zárás dátuma :"),
         QStringLiteral("Pénztár zárást készítette : ") + env->operatorUser(),
         QStringLiteral("Tételes Összeg : 40 000,00 HUF"),
         QStringLiteral("Nyitásra pénztárban maradt : -15 000,00 HUF Elszámolt összeg : 25 000,00 HUF"),
         QStringLiteral("Tényleges bevétel : 12 500,00 HUF"),
         QStringLiteral("Tényleges kiadás : -1 500,00 HUF"),
         QStringLiteral("Kiadást okzó stornózott : 0,00 HUF"),
         QStringLiteral("Bevétel - Kiadás : 11 000,00 HUF"), QStringLiteral("Egyenleg : -4 000,00 HUF"),
         QStringLiteral("Eltérés : 29 000,00 HUF"), QStringLiteral("Bankártyás vásárlások : 0,00 HUF"),
         QStringLiteral("Üdülési csekk : 0,00 HUF"), QStringLiteral("1. oldal")});

    // An opening: 17 000 counted against the 15 000 left.
    countEdit(s->p_penzek, 20000)->setText(QStringLiteral("0"));
    countEdit(s->p_penzek, 10000)->setText(QStringLiteral("1"));
    countEdit(s->p_penzek, 5000)->setText(QStringLiteral("1"));
    countEdit(s->p_penzek, 2000)->setText(QStringLiteral("1"));
    key(Qt::Key_F2); // the opening panel
    type(s->e_nyitas, QStringLiteral("17000"));
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("pny_ok")));
    pdf = printout(Qt::Key_F7);
    // The printed difference is the opening amount less the cash left by the closing: 17 000 - 15
    // 000 = 2 000.
    expectPrinted(pdf,
                  {text("pz_nyit"), QStringLiteral("1 * 10 000 Ft = 10 000,00 HUF"),
                   QStringLiteral("Pénztár nyitás átuma :"), QStringLiteral("Pénztár nyitást készítette :"),
                   QStringLiteral("Tételes Összeg : 17 000,00 HUF"),
                   QStringLiteral("Előző napról nyitásra hagyott összeg: 15 000,00 HUF"),
                   QStringLiteral("Eltérés : 2 000,00 HUF")});

    // The summary closing of the day: 25 000 counted, 15 000 left in the registers.
    key(Qt::Key_F11);
    TFR_osszpenztar* o = FR_osszpenztar;
    EXPECT_TRUE(printout(Qt::Key_F7).isEmpty()); // nothing shown yet
    countEdit(o->p_osszpenzek, 20000)->setText(QStringLiteral("1"));
    countEdit(o->p_osszpenzek, 5000)->setText(QStringLiteral("1"));
    // With both a count and an amount left, F2 has nothing to ask, so no answers are prepared
    // here.
    type(o->e_osszp_nyitasra, QStringLiteral("15000"));
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("pz_ok")));
    pdf = printout(Qt::Key_F7);
    // 25 000 counted plus 15 000 left in the registers makes 40 000, and less the balance of 11
    // 000 the difference is 29 000. Here the amount left is added to the count, whereas the
    // register's closing takes it off.
    expectPrinted(pdf, {text("ossz_tit"), QStringLiteral("Összesítő Pénztár Zárás"),
                        QStringLiteral("1 20 000 Ft = 20 000,00 HUF"), QStringLiteral("Klub : 1"),
                        QStringLiteral("Pénztár zárás átuma :"),
                        QStringLiteral("Elszámolt összeg összesen : 25 000,00 HUF"),
                        QStringLiteral("Nyitásra pénztárakban maradt : 15 000,00 HUF"),
                        QStringLiteral("Tételes összeg összesen : 40 000,00 HUF"),
                        QStringLiteral("Bevétel összesen : 12 500,00 HUF"),
                        QStringLiteral("Egyenleg (Bevétel - Kiadás): 11 000,00 HUF"),
                        QStringLiteral("Eltérés (Tételes összeg összesen - Egyenleg): 29 000,00 HUF")});
}

} // namespace
