// The client print screen driven as an operator: the start position that moves on at each showing, the
// choice lists from the language texts, the client screen's F7 with the list's client, the filter and
// choices, the label sheet in the preview, and the card: printed at once on a card-only workstation,
// with the stripe record of the client id, the check file, no printer, a printer not in the list and a
// printer whose settings cannot be read.

#include "cardsfixture.h"

#include "controls.h"
#include "dbgrid.h"
#include "forms.h"
#include "preview.h"
#include "privatecups.h"
#include "reporttesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

using kvtest::CardsScreenTest;

namespace {

// Reads prnuQ, the print screen's own result set, row by row, so comparing the ids checks which
// clients were chosen and also their order.
QStringList listedIds() {
    QStringList ids;
    DataSet* q = FR_usrprint->prnuQ;
    for (int r = 0; r < q->recordCount(); ++r)
        ids << q->valueAt(r, QStringLiteral("u_id")).toString();
    return ids;
}

// Switches screens through the main form. A call counts as a showing even when the print screen is
// already in front, so two calls in a row move the start position on twice. Running the events
// lets the boxes take their new texts.
void showPrintScreen() {
    F_Main->ShowFrames(FR_usrprint, FR_usrprint_butt);
    kvtest::processEvents();
}

// Clicks the button at a zero-based index as the operator would. When there is no such button the
// ASSERT leaves just this helper: the test is marked failed but goes on with the old choice.
void clickChoice(KvRadioGroup* group, int index) {
    QAbstractButton* b = group->Button(index);
    ASSERT_NE(b, nullptr) << index;
    QTest::mouseClick(b, Qt::LeftButton);
    kvtest::processEvents();
}

} // namespace

// Gives each test a known start position and an empty filter, a way to put clients in the table,
// and readers for the preview and the start boxes. The screen objects outlive a single test, so
// SetUp has to put back what the one before changed.
class PrintScreenTest : public CardsScreenTest {
protected:
    // The base SetUp runs first because the SQL helper and the screens come from it. Category 2 is
    // the one client() uses, and its letter B is expected later in e_mc_ukat_chr.
    void SetUp() override {
        CardsScreenTest::SetUp();
        kvtest::MainFormEnv::sql(QStringLiteral(
            "INSERT IGNORE INTO kv_ukategoriak (uk_id, uk_name, uk_chrcode) VALUES (2, 'ukat_2', 'B');"));
        // A showing moves the row on before the boxes are filled, so row 0 gives 1/1/0 at the
        // first showing; row 1 would give 2/1/1.
        FR_usrprint->StartRow = 0;
        FR_usrprint->StartColumn = 1;
        // The screen keeps its filter from one visit to the next: each test starts without one.
        for (QLineEdit* e : {FR_usrprint->e_uid_tol, FR_usrprint->e_uid_ig, FR_usrprint->e_eucsopid,
                             FR_usrprint->e_eucsopname, FR_usrprint->e_usr_katid, FR_usrprint->e_usr_katname,
                             FR_usrprint->e_kat_chr, FR_usrprint->e_vezeteknev, FR_usrprint->e_keresztnev}) {
            // Some of these boxes act on a change of text: setting e_eucsopid refills the list.
            // Blocked signals keep filters from running on a half-cleared screen. The blocker ends
            // with each pass, so the box answers again in the test.
            const QSignalBlocker block(e);
            e->clear();
        }
        F_printusers->ApplySettings();
    }
    // Inserts a client in category 2 and returns his id. With id 0 the database hands out the
    // number and exec returns it; a test that needs a fixed one, such as 1042, passes it.
    int client(const QString& surname, const QString& given, const QString& card, const QString& code,
               int id = 0) {
        // A null QString becomes an empty one, so a client without card or bar code is stored with
        // '' there and not with NULL.
        auto text = [](const QString& s) { return s.isNull() ? QStringLiteral("") : s; };
        const int made =
            exec(QStringLiteral("INSERT INTO kv_users (u_id, u_vezeteknev, u_keresztnev, u_tgsid, "
                                "u_vonalkod, u_kategoria) VALUES (?, ?, ?, ?, ?, 2)"),
                 {id, surname, given, text(card), text(code)});
        return id != 0 ? id : made;
    }
    // F7 on the print screen: the sheet its preview shows.
    rpt::Document previewedSheet() {
        rpt::Document sheet;
        // The handler must be in place before the key is sent, because it gets the dialog while F7
        // is still being handled. It copies the document out, and is removed before the return
        // since it refers to the local sheet. If the dialog is no preview, the caller gets an
        // empty sheet.
        onModal = [&](QDialog* d) {
            auto preview = qobject_cast<rpt::PreviewDialog*>(d);
            ASSERT_NE(preview, nullptr);
            sheet = preview->document();
            previewTitle = preview->windowTitle();
        };
        key(Qt::Key_F7);
        onModal = nullptr;
        return sheet;
    }
    QString previewTitle;
    // Row, column and number of labels skipped before that place, in one string, so a comparison
    // also checks that the three boxes agree.
    QString start() const {
        return FR_usrprint->e_kezd_sor->text() + QLatin1Char('/') + FR_usrprint->e_kezd_oszlop->text() +
               QLatin1Char('/') + FR_usrprint->e_kihagyott->text();
    }
};

// Labels are counted down the columns, 12 rows in each of 4, so the skipped count is (column - 1)
// * 12 + row - 1: row 12 of column 1 skips 11, row 1 of column 2 skips 12. StartRow and
// StartColumn are set directly to reach the edges without dozens of showings.
TEST_F(PrintScreenTest, EachShowingStartsOneLabelFurtherAndRefillsTheChoices) {
    showClientScreen();
    showPrintScreen();
    EXPECT_EQ(start(), QStringLiteral("1/1/0"));
    EXPECT_EQ(FR_usrprint->e_etsorok->text(), QStringLiteral("12"));
    EXPECT_EQ(FR_usrprint->e_etikett_oszlop->text(), QStringLiteral("4"));
    EXPECT_EQ(FR_usrprint->rg_szures->Items(),
              (QStringList{QStringLiteral("&Kijelölt ügyfél"), QStringLiteral("Ö&sszes ügyfél"),
                           QStringLiteral("&Utolsó ügyfél"), QStringLiteral("Utolsó 5 ügyfél"),
                           QStringLiteral("Utolsó 10 ügyfél"), QStringLiteral("Első ügyfél"),
                           QStringLiteral("Első 5 ügyfél"), QStringLiteral("Első 10 ügyfél")}));
    EXPECT_EQ(FR_usrprint->rg_irany->Items(),
              (QStringList{QStringLiteral("Csökkenő"), QStringLiteral("Növekvő")}));
    EXPECT_EQ(FR_usrprint->rg_order->Items().size(), 5);
    EXPECT_EQ(FR_usrprint->rg_szures->ItemIndex(), -1); // the refill clears the choice

    key(Qt::Key_F2); // to the client screen and back
    showPrintScreen();
    EXPECT_EQ(start(), QStringLiteral("2/1/1"));
    FR_usrprint->StartRow = 11;
    showPrintScreen();
    EXPECT_EQ(start(), QStringLiteral("12/1/11"));
    showPrintScreen();
    EXPECT_EQ(start(), QStringLiteral("1/2/12")); // past the last row: the next column
    FR_usrprint->StartRow = 12;
    FR_usrprint->StartColumn = 4;
    showPrintScreen();
    EXPECT_EQ(start(), QStringLiteral("1/1/0")); // past the last column: the sheet's start

    // Typing moves the start too, and the count follows: row 3 of column 2 skips 12 + 2 = 14.
    type(FR_usrprint->e_kezd_sor, QStringLiteral("3"));
    type(FR_usrprint->e_kezd_oszlop, QStringLiteral("2"));
    EXPECT_EQ(start(), QStringLiteral("3/2/14"));
    type(FR_usrprint->e_kezd_sor, QStringLiteral("0"));
    EXPECT_EQ(start(), QStringLiteral("1/2/12"));
}

// One walk through the filter in which a step starts from the state the step before left, so the
// order of the clicks matters.
TEST_F(PrintScreenTest, F7TakesTheListsClientAndTheSheetShowsTheChosenClients) {
    const int anna = client(QStringLiteral("Kovács"), QStringLiteral("Anna"), QStringLiteral("K-77"),
                            QStringLiteral("00000077"));
    const int bela = client(QStringLiteral("Kovács"), QStringLiteral("Béla"), QString(), QString());
    const int cili = client(QStringLiteral("Nagy"), QStringLiteral("Cili"), QString(), QString());
    showClientScreen();
    ASSERT_TRUE(formShows(anna));
    key(Qt::Key_F4); // a new client's form: F7 still takes the list's client
    key(Qt::Key_F7);
    ASSERT_EQ(F_Main->ContentFrame, FR_usrprint);
    EXPECT_EQ(FR_usrprint->e_magnet_uid->text(), QString::number(anna));
    EXPECT_EQ(FR_usrprint->e_magnet_uname->text(), QStringLiteral("Kovács Anna"));
    EXPECT_EQ(FR_usrprint->e_umagnet->text(), QStringLiteral("K-77"));
    EXPECT_EQ(FR_usrprint->e_mc_ukat_chr->text(), QStringLiteral("B"));
    EXPECT_EQ(FR_usrprint->e_uid_ig->text(), QString::number(anna));
    EXPECT_EQ(listedIds(), QStringList{QString::number(anna)});
    EXPECT_EQ(FR_usrprint->e_uesel->text(), QStringLiteral("1"));

    // F7 here: the sheet of the chosen client in the preview.
    const rpt::Document sheet = previewedSheet();
    // The sheet has no title of its own: the preview takes the screen's caption.
    EXPECT_EQ(previewTitle, QStringLiteral("Ügyfél etikett nyomtatás"));
    EXPECT_EQ(sheet.texts(QStringLiteral("dbt_etikett")),
              QStringList{QStringLiteral("%1 - Kovács Anna").arg(anna)});
    EXPECT_EQ(sheet.items(QStringLiteral("dbt_vonalkod")).size(), size_t(1));

    // All clients; then the surname filter with Enter; then the selected client again.
    clickChoice(FR_usrprint->rg_szures, 1);
    EXPECT_EQ(FR_usrprint->e_uid_tol->text(), QString());
    EXPECT_EQ(listedIds().size(), 3);
    // Index 0 of rg_irany is descending. Anna, Béla and Cili were inserted in that order and their
    // names sort the same way, so the list must come out reversed.
    clickChoice(FR_usrprint->rg_order, 2);
    clickChoice(FR_usrprint->rg_irany, 0);
    EXPECT_EQ(listedIds(),
              (QStringList{QString::number(cili), QString::number(bela), QString::number(anna)}));
    type(FR_usrprint->e_vezeteknev, QStringLiteral("Kov"));
    EXPECT_EQ(listedIds().size(), 3); // the filter runs on Enter
    QTest::keyClick(FR_usrprint->e_vezeteknev, Qt::Key_Return);
    EXPECT_EQ(listedIds(), (QStringList{QString::number(bela), QString::number(anna)}));
    clickChoice(FR_usrprint->rg_szures, 2); // the last one in this order
    EXPECT_EQ(listedIds(), QStringList{QString::number(anna)});
    clickChoice(FR_usrprint->rg_szures, 0);
    EXPECT_EQ(FR_usrprint->e_vezeteknev->text(), QString());
    EXPECT_EQ(listedIds(), QStringList{QString::number(anna)});

    // A group chosen: its members.
    const int g = exec(QStringLiteral("INSERT INTO kv_ucsoportok (ucs_csoport) VALUES ('Úszók')"));
    // One statement adds two memberships, its values running user, group, user, group. Anna stays
    // outside, so a list still tied to her could not give two rows.
    exec(QStringLiteral("INSERT INTO kv_ucsusers (uu_userid, uu_ucsop) VALUES (?, ?), (?, ?)"),
         {bela, g, cili, g});
    // Setting the text from code is enough to run the filter; no Enter is needed as with the
    // surname. The group replaces the client chosen before.
    FR_usrprint->e_eucsopid->setText(QString::number(g));
    kvtest::processEvents();
    EXPECT_EQ(FR_usrprint->e_uid_tol->text(), QString());
    EXPECT_EQ(listedIds().size(), 2);
}

// With no client chosen the filter has to match no row. Two clients are in the table, so a filter
// that simply fell away would list them.
TEST_F(PrintScreenTest, TheSelectedClientWithNoClientChosenSelectsNobody) {
    const int anna = client(QStringLiteral("Címke"), QStringLiteral("Anna"), QString(), QString());
    client(QStringLiteral("Címke"), QStringLiteral("Béla"), QString(), QString());
    showClientScreen();
    FR_usrprint->SetCardClient(0);
    showPrintScreen();
    clickChoice(FR_usrprint->rg_szures, 0);
    EXPECT_TRUE(listedIds().isEmpty());
    EXPECT_EQ(FR_usrprint->e_uesel->text(), QStringLiteral("0"));
    for (const QString& label : previewedSheet().texts(QStringLiteral("dbt_etikett")))
        EXPECT_TRUE(label.isEmpty()) << label.toStdString();

    // With a client chosen the same choice takes him alone.
    FR_usrprint->SetCardClient(anna);
    clickChoice(FR_usrprint->rg_szures, 0);
    EXPECT_EQ(listedIds(), QStringList{QString::number(anna)});
}

// Prints through a CUPS server started for this test, so a real queue decides the outcome. Where
// it cannot run, the test is skipped and not failed.
TEST_F(PrintScreenTest, ThePreviewsPrintButtonSaysPrintedOnlyWhenThePrintServerTookTheSheet) {
    kvtest::PrivateCups cups;
    if (!cups.isRunning())
        GTEST_SKIP() << "no print server of the test's own: " << cups.error().toStdString();
    ASSERT_TRUE(cups.addPdfQueue(QStringLiteral("Iroda"))) << cups.error().toStdString();
    ASSERT_TRUE(cups.setDefault(QStringLiteral("Iroda"))) << cups.error().toStdString();
    const int id = client(QStringLiteral("Nyomtatott"), QStringLiteral("Nóra"), QString(), QString());
    showClientScreen();
    ASSERT_TRUE(formShows(id));
    key(Qt::Key_F7);
    ASSERT_EQ(F_Main->ContentFrame, FR_usrprint);
    // F7 here, and the preview's print button.
    auto printFromPreview = [&] {
        QString said;
        onModal = [&](QDialog* d) {
            auto preview = qobject_cast<rpt::PreviewDialog*>(d);
            ASSERT_NE(preview, nullptr);
            preview->printButton()->click();
            said = preview->message();
        };
        key(Qt::Key_F7);
        onModal = nullptr;
        return said;
    };
    EXPECT_EQ(printFromPreview(), QStringLiteral("Kinyomtatva: Iroda"));
    // A job is handed over first and worked off later, so the output is read only once the queue
    // is idle.
    ASSERT_TRUE(cups.waitIdle(QStringLiteral("Iroda")));
    const auto got = cups.printed(QStringLiteral("Iroda"));
    ASSERT_TRUE(got.ok) << got.error.toStdString();
    // 210 mm is the width of A4; half a millimetre is left for rounding.
    EXPECT_NEAR(got.paper.width(), 210, 0.5);
    EXPECT_TRUE(got.text.contains(QStringLiteral("%1 - Nyomtatott Nóra").arg(id))) << got.text.toStdString();

    // The queue stays but refuses new jobs, and the message must then give that reason instead of
    // success.
    ASSERT_TRUE(cups.reject(QStringLiteral("Iroda"))) << cups.error().toStdString();
    const QString said = printFromPreview();
    EXPECT_TRUE(said.contains(QLatin1String("not accepting jobs"))) << said.toStdString();
}

TEST_F(PrintScreenTest, ACheckFileThatCannotBeWrittenIsReportedAndTheCardStillPrints) {
    F_Main->CardCheckFile = true;
    // MAGNETIC is the card printer's place in the list, counted from 0; place 1 is the printer
    // named Kartya.
    F_Main->WriteInt(QStringLiteral("PRINTERS"), QStringLiteral("MAGNETIC"), 1);
    const int id =
        client(QStringLiteral("Ellenőrzött"), QStringLiteral("Edit"), QStringLiteral("E-5"), QString());
    // A folder where the check file would go: the file cannot be put in its place.
    const QString check = QDir(F_Main->PictureDir).filePath(QStringLiteral("magnet.jpg"));
    // An ordinary file left under this name would make mkpath fail, so it goes first.
    QFile::remove(check);
    ASSERT_TRUE(QDir().mkpath(check));
    showClientScreen();
    ASSERT_TRUE(formShows(id));
    key(Qt::Key_F7);
    ASSERT_EQ(F_Main->ContentFrame, FR_usrprint);
    env->resetMessageLine();
    key(Qt::Key_F5);
    // The folder goes before the checks, because a failing ASSERT ends the test and would leave it
    // behind. The second F5 also needs the name free.
    QDir(check).removeRecursively();
    ASSERT_FALSE(env->messages().isEmpty());
    EXPECT_EQ(env->messages().last().first, 0);
    EXPECT_TRUE(env->messages().last().second.startsWith(text("mc_chkerr")))
        << env->messages().last().second.toStdString();
    EXPECT_TRUE(env->messages().last().second.contains(QStringLiteral("magnet.jpg")));
    EXPECT_EQ(printer->jobs, QStringList{QStringLiteral("Kartya")});

    // Written whole when it can be.
    key(Qt::Key_F5);
    EXPECT_EQ(QImage(check).size(), QSize(1016, 648));
    QFile::remove(check);
}

// On this workstation F7 on the client screen prints without leaving it. The fixed id 1042 makes
// the stripe bytes, the photo's name and the card number known beforehand; the card id T-9 differs
// from it, which shows which of the two was used.
TEST_F(PrintScreenTest, ACardOnlyWorkstationPrintsTheCardAtOnceWithItsStripe) {
    F_Main->MagnetPrinter = true;
    F_Main->UidIsCard = true;
    F_Main->CardEncodeStripe = true;
    F_Main->CardCheckFile = true;
    F_Main->WriteInt(QStringLiteral("PRINTERS"), QStringLiteral("MAGNETIC"), 1);
    client(QStringLiteral("Kártyás"), QStringLiteral("Kata"), QStringLiteral("T-9"),
           QStringLiteral("00001042"), 1042);
    QImage photo(320, 240, QImage::Format_RGB32);
    photo.fill(qRgb(0, 150, 0));
    const QString photoFile = QDir(F_Main->PictureDir).filePath(QStringLiteral("1042.jpg"));
    QDir().mkpath(F_Main->PictureDir);
    ASSERT_TRUE(photo.save(photoFile, "JPG", 95));
    exec(QStringLiteral("UPDATE kv_users SET u_fenykep = ? WHERE u_id = 1042"), {photoFile});
    const QString check = QDir(F_Main->PictureDir).filePath(QStringLiteral("magnet.jpg"));
    QFile::remove(check);

    showClientScreen();
    ASSERT_TRUE(formShows(1042));
    key(Qt::Key_F7);
    EXPECT_EQ(F_Main->ContentFrame, FR_users); // the screen stays
    EXPECT_EQ(printer->jobs, QStringList{QStringLiteral("Kartya")});
    ASSERT_EQ(raw.jobs.size(), 1);
    EXPECT_EQ(raw.jobs[0].first, QStringLiteral("Kartya"));
    EXPECT_EQ(raw.jobs[0].second, QByteArray::fromHex("1B446D3B323B313034320D"));
    EXPECT_EQ(FR_usrprint->CardNumber, QStringLiteral("1042"));
    QString err;
    const auto info = rpt::testing::pdfInfo(printer->pdf(1), &err);
    EXPECT_EQ(info.pages, 1) << err.toStdString();
    // The check file is the composed card: the photo at the right.
    const QImage card(check);
    ASSERT_EQ(card.size(), QSize(1016, 648));
    const QRgb p = card.pixel(800, 150);
    // JPEG does not keep colours exactly, so the distances of the three channels from (0, 150, 0)
    // are added and must stay below 40. A pixel of (3, 148, 5) gives 10; a white one gives 105 +
    // 255 + 255 = 615.
    EXPECT_LT(qAbs(qGreen(p) - 150) + qRed(p) + qBlue(p), 40);
    QFile::remove(photoFile);
    QFile::remove(check);

    // Without the stripe setting no raw job goes out; the card number is the card id without
    // UID_EQ_MAGNET.
    F_Main->CardEncodeStripe = false;
    F_Main->UidIsCard = false;
    // The settings change between two presses, so they must be read at each print. The job lists
    // grow through the test: there are now 2 cards, while the 1 raw job is still the earlier one.
    key(Qt::Key_F7);
    EXPECT_EQ(printer->jobs.size(), 2);
    EXPECT_EQ(raw.jobs.size(), 1);
    EXPECT_EQ(FR_usrprint->CardNumber, QStringLiteral("T-9"));
}

TEST_F(PrintScreenTest, NoCardPrinterPrintsNothingAndABadOneSaysSo) {
    const int id =
        client(QStringLiteral("Nyomtató"), QStringLiteral("Nóra"), QStringLiteral("N-1"), QString());
    showClientScreen();
    ASSERT_TRUE(formShows(id));
    key(Qt::Key_F7);
    ASSERT_EQ(F_Main->ContentFrame, FR_usrprint);
    // Stripe encoding is on throughout, so an empty raw list below means the stripe was held back
    // with the card, not that it was never asked for.
    F_Main->CardEncodeStripe = true;
    env->resetMessageLine();

    // -1 means no card printer is set: F5 prints nothing and says nothing.
    F_Main->WriteInt(QStringLiteral("PRINTERS"), QStringLiteral("MAGNETIC"), -1);
    key(Qt::Key_F5);
    EXPECT_TRUE(printer->jobs.isEmpty());
    EXPECT_TRUE(raw.jobs.isEmpty());
    EXPECT_TRUE(env->messages().isEmpty());

    // With places 0 and 1 taken, 2 is the first outside the list. Unlike -1 this is reported, but
    // again nothing goes out.
    F_Main->WriteInt(QStringLiteral("PRINTERS"), QStringLiteral("MAGNETIC"), 2); // two printers are installed
    key(Qt::Key_F5);
    EXPECT_TRUE(printer->jobs.isEmpty());
    EXPECT_TRUE(raw.jobs.isEmpty());
    ASSERT_FALSE(env->messages().isEmpty());
    EXPECT_EQ(env->messages().last().first, 0);
    EXPECT_TRUE(env->messages().last().second.startsWith(text("mc_noprn")));

    // Settings that cannot be read: the box "Error", and the card is printed as the printer stands.
    F_Main->WriteInt(QStringLiteral("PRINTERS"), QStringLiteral("MAGNETIC"), 1);
    printer->orientationError = QStringLiteral("a sor nem olvasható");
    key(Qt::Key_F5);
    EXPECT_EQ(shownBoxes, QStringList{QStringLiteral("Error|a sor nem olvasható")});
    EXPECT_EQ(printer->jobs, QStringList{QStringLiteral("Kartya")});
    EXPECT_EQ(raw.jobs.size(), 1);
}

TEST_F(PrintScreenTest, ThePopUpsFillTheirBoxesAndTheReadOnlyBoxesPassTheFocusOn) {
    const int anna =
        client(QStringLiteral("Kovács"), QStringLiteral("Anna"), QStringLiteral("K-1"), QString());
    const int zoli =
        client(QStringLiteral("Zsiga"), QStringLiteral("Zoli"), QStringLiteral("Z-9"), QString());
    const int group =
        exec(QStringLiteral("INSERT INTO kv_ucsoportok (ucs_csoport) VALUES ('Reggeli torna')"));
    exec(QStringLiteral("INSERT INTO kv_ucsusers (uu_userid, uu_ucsop) VALUES (?, ?)"), {zoli, group});
    showClientScreen();
    ASSERT_TRUE(formShows(anna));
    key(Qt::Key_F7);
    ASSERT_EQ(F_Main->ContentFrame, FR_usrprint);

    // The client pop-up over the client list, filtered by the letter typed: Enter loads the client.
    FR_usrprint->e_magnet_uname->setFocus();
    keys(FR_usrprint->e_magnet_uname, QStringLiteral("Z"));
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    EXPECT_EQ(FR_QuickLocate->QuickDataSet(), FR_users->usrQ);
    // The pop-up has taken the focus, so Enter goes to the widget that holds it now, not to the
    // box typed into.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    kvtest::processEvents();
    EXPECT_EQ(FR_usrprint->e_magnet_uid->text(), QString::number(zoli));
    EXPECT_EQ(FR_usrprint->e_umagnet->text(), QStringLiteral("Z-9"));
    EXPECT_EQ(listedIds(), QStringList{QString::number(zoli)});

    // The group pop-up: the group's members.
    FR_usrprint->e_eucsopname->setFocus();
    keys(FR_usrprint->e_eucsopname, QStringLiteral("R"));
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    kvtest::processEvents();
    EXPECT_EQ(FR_usrprint->e_eucsopid->text(), QString::number(group));
    EXPECT_EQ(FR_usrprint->e_eucsopname->text(), QStringLiteral("Reggeli torna"));
    EXPECT_EQ(listedIds(), QStringList{QString::number(zoli)});

    // Read-only boxes hand the focus to the box the operator types into.
    const struct {
        QLineEdit* entered;
        QLineEdit* focused;
    } moves[] = {{FR_usrprint->e_magnet_uid, FR_usrprint->e_magnet_uname},
                 {FR_usrprint->e_mc_ukat_chr, FR_usrprint->e_magnet_uname},
                 {FR_usrprint->e_etsorok, FR_usrprint->e_kezd_sor},
                 {FR_usrprint->e_uesel, FR_usrprint->e_uid_tol},
                 {FR_usrprint->e_eucsopid, FR_usrprint->e_eucsopname},
                 {FR_usrprint->e_usr_katid, FR_usrprint->e_usr_katname}};
    for (const auto& m : moves) {
        m.entered->setFocus();
        kvtest::processEvents();
        EXPECT_TRUE(m.focused->hasFocus()) << m.entered->objectName().toStdString();
    }
}
