// The entry road's screens driven by keys on the offscreen main form: the peak periods, the entry and
// exit list with its take-back and print form, the people inside, and the individual-ticket slip read
// back from its PDF.

#include "bekilista.h"
#include "bentlevok.h"
#include "csucsido.h"
#include "dbgrid.h"
#include "entryfixture.h"
#include "preview.h"
#include "printeblokk.h"
#include "reporttesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>

namespace {

// Adds two ways of running an action under a dialog handler, one catching a print preview and one
// giving a fixed answer. In both the handler is in place before the action starts, because the
// dialog comes up while the action is still running.
class EntryScreenTest : public EntryTest {
protected:
    // The text of the report that the action previews, its blanks folded; empty when none was.
    static QString previewed(const std::function<void()>& action) {
        // The directory is deleted with this object at the return, so the PDF has to be read
        // before the function ends.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("print.pdf"));
        bool shown = false;
        Dialogs::ScopedHandler handler([&](const Dialogs::Request& r) {
            // Requests whose dialog is not a preview fall through to the plain yes below, so a
            // question asked on the way to the print does not stop it.
            if (auto* preview = qobject_cast<rpt::PreviewDialog*>(r.dialog)) {
                shown = true;
                QString err;
                // The document belongs to the preview, so it is written out here, while the dialog
                // still exists, and the dialog is closed afterwards.
                EXPECT_TRUE(rpt::writePdf(preview->document(), path, &err)) << err.toStdString();
                preview->reject();
            }
            return true;
        });
        action();
        // Without a preview there is no file to read, and the empty text makes the caller's search
        // for a phrase fail.
        if (!shown)
            return QString();
        // Folding line breaks and runs of blanks lets a caller look for text that spans
        // neighbouring cells, such as a direction followed by its date and time.
        return rpt::testing::pdfText(path).simplified();
    }
    // The fixed answer holds for this one action; the handler is gone when the call returns.
    static void answering(bool yes, const std::function<void()>& action) {
        Dialogs::ScopedHandler handler([yes](const Dialogs::Request&) { return yes; });
        action();
    }
};

// One period goes through its whole life. The id field decides what F2 does: empty after F4 it
// inserts, filled after the save it updates the same row.
TEST_F(EntryScreenTest, PeakPeriodsAreAddedChangedAndDeletedByTheirKeys) {
    show("FR_csucsido", "FR_csucsido_butt");
    TFR_csucsido* s = FR_csucsido;
    EXPECT_EQ(s->cb_nap->count(), 7);
    // The days are indexed from 0 to 6, with Sunday last, and the index is what is stored: the row
    // saved below begins with 6.
    EXPECT_EQ(s->cb_nap->itemText(6), text("or_vasarna"));
    key(Qt::Key_F4);
    EXPECT_EQ(s->e_csucsid->text(), "");
    EXPECT_EQ(s->dt_csucstol->time(), QTime(18, 0));
    EXPECT_EQ(s->dt_csucsig->time(), QTime(19, 0));
    s->cb_nap->setCurrentIndex(6);
    s->dt_csucstol->setTime(QTime(17, 0));
    s->dt_csucsig->setTime(QTime(20, 0));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage().second, text("csucs_iok"));
    // The table keeps times as four digits, so 17:00 is stored as 1700, while the list read next
    // shows it with a colon.
    EXPECT_EQ(value("SELECT CONCAT_WS('|', csucs_day, csucs_tol, csucs_ig) FROM kv_csucsidok"),
              "6|1700|2000");
    ASSERT_EQ(s->csucsQ->recordCount(), 1);
    EXPECT_EQ(s->csucsQ->str("nap") + s->csucsQ->str("tol") + s->csucsQ->str("ig"),
              text("or_vasarna") + "17:0020:00");
    // The new row's id is now in the edit, which is why the next F2 changes this row and the count
    // stays at 1.
    EXPECT_EQ(s->e_csucsid->text(), s->csucsQ->str("csucs_id"));

    // A start after the end is taken as it stands.
    s->dt_csucstol->setTime(QTime(19, 0));
    s->dt_csucsig->setTime(QTime(18, 0));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage().second, text("csucs_uok"));
    EXPECT_EQ(value("SELECT CONCAT_WS('|', COUNT(*), MAX(csucs_tol), MAX(csucs_ig)) FROM kv_csucsidok"),
              "1|1900|1800");

    // F8 asks first: after a no the row is still there, after a yes it is gone.
    answering(false, [] { key(Qt::Key_F8); });
    EXPECT_EQ(count("kv_csucsidok"), 1);
    answering(true, [] { key(Qt::Key_F8); });
    EXPECT_EQ(count("kv_csucsidok"), 0);
    EXPECT_EQ(lastMessage().second, text("csucs_dok"));
}

// Five rows of two clients are seen first through the filters of the screen, then without them,
// then on paper, and at last one old visit is taken back. The later counts build on the earlier
// steps.
TEST_F(EntryScreenTest, TheEntryListFiltersTakesBackByF8AndPrintsItsRows) {
    const int anna = client(), bela = client("Nagy", "Béla");
    const int pass = addPass({.owner = anna, .templateId = addTemplate(), .left = 7});
    // The id is kept because F8 has to hit exactly this visit and not the one of 15 March.
    const int old = row(anna, 0, "20240301", "080000", pass, 1);
    row(anna, 1, "20240301", "093000");
    row(bela, 0, "20240310", "100000", pass, 2);
    const int today = row(anna, 0, "20240315", "070000", pass, 1);
    row(anna, 1, "20240315", "080000");
    // The clock is fixed before the screen opens because its start date is counted from it: 15
    // March less 14 days is 1 March.
    Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    F_Main->CurrentClientId = anna;
    show("FR_bekilista", "FR_beki_butt");
    TFR_bekilista* s = FR_bekilista;
    // His last two weeks: today's visit only, newest first.
    EXPECT_EQ(s->dt_bekitol->date(), QDate(2024, 3, 1));
    // Four of the five rows are Anna's. Those of 1 March are among them, so the start date itself
    // counts as inside the filter.
    EXPECT_EQ(s->kibeQ->recordCount(), 4);
    EXPECT_EQ(s->kibeQ->str("irany") + " " + s->kibeQ->str("datum") + " " + s->kibeQ->str("idopont"),
              text("i_kilepes") + " 2024.03.15 08:00:00");
    // Without the date filter and without a client: every row of every day.
    s->e_bekiuid->setText("0");
    // Clearing the box reloads the list at once. With the client already set to 0, Béla's entry
    // joins and makes five.
    s->cb_bekidfilter->setChecked(false);
    EXPECT_EQ(s->kibeQ->recordCount(), 5);
    EXPECT_EQ(s->kibeQ->str("name"), "Kiss Anna");

    const QString printed = previewed([] { FR_beki_butt->sb_bkl_7->click(); });
    EXPECT_TRUE(printed.contains("Be/Kilépések listája")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Dátum szűrés : nem")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Nagy Béla")) << printed.toStdString();
    EXPECT_TRUE(printed.contains(text("i_belepes") + " 2024.03.10 10:00:00")) << printed.toStdString();

    // F8 on an exit row refuses; on the old entry it takes back the entry with its exit.
    ASSERT_TRUE(s->kibeQ->locate("kb_irany", 1));
    // The question would be answered with yes, so it is the kind of row, an exit, that stops the
    // deletion.
    answering(true, [] { key(Qt::Key_F8); });
    EXPECT_EQ(lastMessage().second, text("kbs_nb"));
    ASSERT_TRUE(s->kibeQ->locate("kb_id", old));
    answering(false, [] { key(Qt::Key_F8); });
    EXPECT_EQ(count("kv_kibe_lepesek"), 5);
    // The entry of 1 March goes together with the exit that followed it, 5 rows less 2, and the
    // visit of 15 March stays whole.
    answering(true, [] { key(Qt::Key_F8); });
    EXPECT_EQ(lastMessage().second, text("kbs_ok"));
    EXPECT_EQ(count("kv_kibe_lepesek"), 3);
    EXPECT_EQ(s->kibeQ->recordCount(), 3);
    // The pass began with 7 left and gets back the one occasion of the entry taken away.
    EXPECT_EQ(leftOn(pass), 8);
    (void)today;
}

// A person counts as inside while the last entry has no exit after it. The list opens on both
// clubs and narrows to one by the club field.
TEST_F(EntryScreenTest, ThePeopleInsideFollowEntriesAndExitsOfEachClub) {
    const int anna = client(), bela = client("Nagy", "Béla");
    const int pass = addPass({.owner = anna, .templateId = addTemplate()});
    row(anna, 0, "20240315", "070000", pass, 1);
    // Written by hand because this entry has to carry club 2, the one the filter is tried with
    // below.
    exec("INSERT INTO kv_kibe_lepesek (kb_irany, kb_datum, kb_idopont, kb_user, kb_berlet, kv_klubid) "
         "VALUES (0, '20240315', '080000', ?, ?, 2)",
         {bela, pass});
    F_Main->CurrentClientId = anna;
    show("FR_bentlevok", "FR_bent_butt");
    TFR_bentlevok* s = FR_bentlevok;
    EXPECT_EQ(s->l_bent_recnum->text(), "2");
    EXPECT_EQ(s->bentQ->toInt("bent_uid"), anna);
    EXPECT_EQ(s->bentQ->str("datum") + " " + s->bentQ->str("idopont"), "2024.03.15 07:00:00");
    // Setting the text is enough to narrow the list; no key is pressed.
    s->e_bentl_klubid->setText("2");
    EXPECT_EQ(s->l_bent_recnum->text(), "1");
    EXPECT_EQ(s->bentQ->toInt("bent_uid"), bela);
    row(bela, 1, "20240315", "090000");
    // The exit was written straight to the table, which the open screen does not notice, so the
    // list has to be loaded again.
    s->LoadInsideList();
    EXPECT_EQ(s->l_bent_recnum->text(), "0");
}

TEST_F(EntryScreenTest, TheSlipCarriesItsFieldsAndThePairedMarkOnlyWhenAsked) {
    // The order matters: the same form prints the paired slip first, so the second round also
    // proves that Prepare clears the mark left by the first.
    for (bool paired : {true, false}) {
        EntrySlip slip;
        slip.passName = "Személyi edzés 10";
        slip.trainer = "Edző Ede";
        slip.date = "2024.03.15.";
        slip.clientId = 4711;
        slip.clientName = "Kiss Anna";
        slip.paired = paired;
        slip.left = 9;
        slip.validTo = "2024.04.14";
        F_print_eblokk->Prepare(slip);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("slip.pdf");
        QString err;
        ASSERT_TRUE(F_print_eblokk->qr_blokk.printToPdf(pdf, &err)) << err.toStdString();
        const QString t = rpt::testing::pdfText(pdf).simplified();
        for (const QString& s : {QString("Személyi edzés 10"), QString("Edző Ede"), QString("2024.03.15."),
                                 QString("4711"), QString("Kiss Anna"), text("eblkm1") + " " + text("eblkm2"),
                                 text("eblkha") + " 9 / 2024.04.14"})
            EXPECT_TRUE(t.contains(s)) << s.toStdString() << " in " << t.toStdString();
        // Compared in both directions: the mark has to be there for a paired slip and absent from
        // the other.
        EXPECT_EQ(t.contains(text("strparos")), paired) << t.toStdString();
        const auto info = rpt::testing::pdfInfo(pdf);
        // Has to stop the test on failure, because the next lines index the first page.
        ASSERT_EQ(info.pages, 1);
        EXPECT_NEAR(info.pageSizes[0].width(), 79.1, 0.5);
        EXPECT_NEAR(info.pageSizes[0].height(), 72.2, 0.5);
    }
    // A negative receipt printer setting prints nothing and is no failure.
    EXPECT_TRUE(F_print_eblokk->PrintOnReceiptPrinter("-1"));
}

} // namespace
