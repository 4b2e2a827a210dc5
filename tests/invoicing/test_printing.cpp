// The invoice forms on roll paper and A4 read back from their PDFs, and the print runs driven from the
// editor: the first run with F2 (from the screen that opened the editor), certified copies with F3, the
// copies labelled and counted only when printed, a form kind, a printer or a number word missing, a job
// that fails, and the settings' test print of the roll form.

#include "screenfixture.h"

#include "fixture.h"
#include "pdfcopies.h"
#include "printszla.h"

#include <QRegularExpression>
#include <thread>

namespace {

// Fixture for the print tests. It swaps the printer device for a PDF capture, so a test reads back
// text, page size and number of copies. Test bodies start with form kind 0 and a chosen printer,
// and the cases that need a fault change one of these after the editor is open.
class InvoicePrintTest : public InvoiceScreenTest {
protected:
    // The base set-up comes first because the lines after it already use F_Main. The
    // PRINTERS/BLOKK value matters as well as the device override: with "-1" there, F2 is refused
    // with szla_noprn even though a device is set.
    void SetUp() override {
        InvoiceScreenTest::SetUp();
        InvoiceDeviceOverride() = pdf.device();
        F_Main->InvoiceFormKind = 0;
        F_Main->WriteSetting(QStringLiteral("PRINTERS"), QStringLiteral("BLOKK"), QStringLiteral("0"));
    }
    // The override is a global that hands out devices of the pdf member, and googletest destroys
    // the fixture after this call. Left set, it would point a later test at a dead object.
    void TearDown() override {
        InvoiceDeviceOverride() = {};
        InvoiceScreenTest::TearDown();
    }
    // "szla_print/szla_ossz_print" of an invoice.
    static QString counts(int id) {
        // Joins both counters so that one comparison checks them together: "2/1" means two copies
        // in one run. The printer raises the first per copy, while the second rises once for a
        // whole run.
        return value(
            QStringLiteral(
                "SELECT CONCAT(szla_print, '/', szla_ossz_print) FROM kv_szla_fej WHERE szla_id = ?"),
            {id});
    }
    // The editor opened by the pass list with a pass staged, a type and a buyer.
    void openWithPass() {
        // Stages the invoice through the hooks before the editor is shown. Clearing first drops
        // lines left from an earlier round, which matters where a test calls this in a loop.
        InvoiceHooks().clearInvoice(true);
        InvoiceHooks().addPassLine(addPass(), 1);
        InvoiceHooks().setInvoiceType(1);
        // The two frames passed here are where F2 returns to after a successful print; the F2 test
        // checks both.
        InvoiceHooks().showEditor(FR_berletkezeles, FR_berletkezelesbutt);
        kvtest::processEvents();
        type(FR_szla->e_vevo, QStringLiteral("Kovacs Kft."));
        type(FR_szla->e_vevo_cim, QStringLiteral("Szeged, Tisza utca 4."));
        // Resets the message line after the typing, before the key presses whose messages the
        // tests examine.
        env->resetMessageLine();
    }
    // Keeps the texts and drops the number paired with them, which these tests expect as 1 for a
    // success and 0 for a refusal. Tests search the list or print it to explain a failure.
    QStringList messageTexts() const {
        QStringList l;
        for (const auto& m : env->messages())
            l << m.second;
        return l;
    }
    // Looks for a copy's place such as "1/2", with or without spaces round the slash. The word
    // boundaries keep 1 of 2 from matching inside "11/2" or "1/20".
    static bool hasCopyPlace(const QString& text, int copy, int copies) {
        return text.contains(QRegularExpression(QStringLiteral("\\b%1\\s*/\\s*%2\\b").arg(copy).arg(copies)));
    }

    // Holds one PDF per printed copy, numbered from 0 in print order. The count runs on over
    // several print runs until clear(), so tests work out indexes from the runs done so far.
    PdfCopies pdf;
};

// Saves two invoices through the service, prints both on both forms without the editor, then
// checks the layout of the forms. The fund invoice covers the optional parts; the ordinary one
// shows that they disappear when there is no fund.
TEST_F(InvoicePrintTest, BothFormsCarryTheInvoiceOnTheirPaperWithARowPerVatRateAndTheTotalInWords) {
    // A health fund's invoice of the other club: passes at 27 % and 5 %, two buffet items at 27 %.
    const int vat5 = exec(QStringLiteral("INSERT INTO kv_afa (afa_percent, afa_text) VALUES (0.05, '5%')"));
    // The product gives the buffet line its printed name and its code 2201. The sale line is
    // linked to it further down, before the line is added to the invoice.
    const int product =
        exec(QStringLiteral("INSERT INTO kv_cikk (c_name, c_vtsz) VALUES ('Ásványvíz', 2201)"));
    const int pass27 = addPass(), pass5 = addPass();
    exec(QStringLiteral("UPDATE kv_berletek SET b_afa = ? WHERE b_id = ?"), {vat5, pass5});
    QList<int> saleLines;
    addSale({2}, &saleLines);
    exec(QStringLiteral("UPDATE kv_bufe SET b_cikk = ? WHERE b_id = ?"), {product, saleLines[0]});
    DeskInfo branch = CurrentDesk();
    // Only the service that saves is moved to club 2; the printer below is built from
    // CurrentDesk(). The seller expected on paper therefore has to come from the saved invoice,
    // not from the desk that prints it.
    branch.clubId = 2;
    InvoiceService svc(*F_Main->DB, branch);
    ASSERT_TRUE(svc.AddPassLine(pass27, 1).ok);
    ASSERT_TRUE(svc.AddPassLine(pass5, 1).ok);
    ASSERT_TRUE(svc.AddBuffetLine(saleLines[0], product, 2).ok);
    InvoiceHeader h;
    h.typeId = 2;
    h.paymentMode = 2;
    h.issue = h.fulfilment = QDate(2026, 3, 2);
    h.due = QDate(2026, 3, 10);
    h.fundId = fund;
    h.clientId = client;
    h.clientName = QStringLiteral("Kiss Anna");
    h.memberCode = QStringLiteral("EP-17");
    h.buyerName = QStringLiteral("Vitalitás Pénztár");
    h.buyerAddress = QStringLiteral("Pécs, Rákóczi út 3.");
    h.buyerAccount = QStringLiteral("10400000-5");
    h.remark = QStringLiteral("Márciusi bérletek");
    // Id 0 saves a new invoice from the lines added to the service so far. The lines do not carry
    // over: the next invoice gets one pass and is expected to total 12700 alone.
    const SaveResult fundInvoice = svc.SaveInvoice(0, h);
    ASSERT_TRUE(fundInvoice.ok) << fundInvoice.error.toStdString();
    // An ordinary invoice, without a fund.
    ASSERT_TRUE(svc.AddPassLine(addPass(), 1).ok);
    h.typeId = 1;
    h.paymentMode = 1;
    // The same header is used again, so the fund, client and member code must be emptied by hand.
    // Otherwise EP-17 would go into the ordinary invoice, and the checks for its absence further
    // down would mean nothing.
    h.fundId = h.clientId = 0;
    h.clientName = h.memberCode = QString();
    h.buyerName = QStringLiteral("Kovács Kft.");
    const SaveResult ordinary = svc.SaveInvoice(0, h);
    ASSERT_TRUE(ordinary.ok) << ordinary.error.toStdString();

    const InvoiceTexts texts = InvoiceTexts::FromLists(F_Main->LngCodes, F_Main->LngTexts);
    InvoicePrinter printer(*F_Main->DB, CurrentDesk(), QStringLiteral("HU"), texts,
                           QStringLiteral("93.04.1"));
    // Ties a form to the frame that owns it, whose name labels a failure, and to its paper size in
    // millimetres.
    struct Form {
        TFormBase* owner;
        InvoiceForm* form;
        QSizeF paper;
    };
    // The order matters: both forms print the same fund invoice and its copy count adds up, so 2/0
    // is expected after the roll form and 4/0 after A4.
    const Form forms[] = {{F_print_blokk_szla, &F_print_blokk_szla->form, QSizeF(79.1, 317.5)},
                          {F_print_a4_szla, &F_print_a4_szla->form, QSizeF(210, 297)}};
    for (const Form& f : forms) {
        SCOPED_TRACE(f.owner->objectName().toStdString());
        // Starts the numbering again, so that indexes 0 and 1 are this form's two copies.
        pdf.clear();
        // Prints two copies as run 0, which labels them "Eredeti"; a run above 0 labels them as
        // certified copies of that number. Print() raises the copy count but not the run count,
        // hence the "/0" in the counts below.
        const InvoicePrintResult r =
            printer.Print(*f.form, fundInvoice.invoiceId, 2, 0, {QString(), pdf.device()}, 0);
        ASSERT_EQ(r.printed, 2) << r.error.toStdString();
        ASSERT_EQ(pdf.count(), 2);
        // One page per PDF shows that the lines, the rate rows and the totals fit the form without
        // running over to a second page.
        const rpt::testing::PdfInfo info = pdf.info(0);
        ASSERT_EQ(info.pages, 1);
        EXPECT_NEAR(info.pageSizes[0].width(), f.paper.width(), 0.5);
        EXPECT_NEAR(info.pageSizes[0].height(), f.paper.height(), 0.5);
        const QString first = pdf.text(0), second = pdf.text(1);
        // The sums follow from the lines. At 27 % the pass is 10000 + 2700 = 12700 and the two
        // buffet items 200 + 54 = 254, so the row reads 10200, 2754, 12954. At 5 % the pass is
        // 10000 + 500 = 10500. Together that is 20200 + 3254 = 23454, the amount expected in
        // words. A changed price in the fixture changes these figures.
        for (const char* expected :
             {"SZÁMLA", "Példány:", "Eredeti", "Számla sorszáma:", "Bankkártya (egészségpénztár)",
              "2026. 03. 02.", "2026. 03. 10.",
              // the seller is the invoice's club
              "Lendület Fiók Kft.", "Győr, Híd utca 2.", "87654321-2-08", "11700000-2",
              // the buyer, the client and his member code on a fund's invoice
              "Vitalitás Pénztár", "Pécs, Rákóczi út 3.", "10400000-5", "Kiss Anna", "Tagazonosító:", "EP-17",
              // the lines
              "Havi bérlet", "Ásványvíz", "2201", "93.04.1", "Fiz. közérzet javító szolg.", "darab", "12700",
              "10500", "254",
              // a row per rate, the totals and the words
              "27%", "5%", "10200", "2754", "12954", "20200", "3254", "23454",
              "huszonháromezernégyszázötvennégy forint", "Márciusi bérletek", "Aláírás, bélyegző"})
            EXPECT_TRUE(first.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                     << first.toStdString();
        // The lines use two rates, so no other rate may get a row, not even an empty one.
        EXPECT_FALSE(first.contains(QStringLiteral("TAM")));
        EXPECT_FALSE(first.contains(QStringLiteral("15%")));
        EXPECT_TRUE(hasCopyPlace(first, 1, 2)) << first.toStdString();
        EXPECT_TRUE(hasCopyPlace(second, 2, 2)) << second.toStdString();
        // A page of its own per copy, and the counts rose per copy.
        EXPECT_EQ(counts(fundInvoice.invoiceId),
                  f.form->kind() == InvoiceFormKind::Roll ? QStringLiteral("2/0") : QStringLiteral("4/0"));

        pdf.clear();
        // Print() takes the run number as given, so run 3 works although this invoice never had an
        // original run. With a single copy no place is printed, which is why "1/1" must be missing
        // below.
        ASSERT_EQ(printer.Print(*f.form, ordinary.invoiceId, 1, 3, {QString(), pdf.device()}, 0).printed, 1);
        const QString one = pdf.text(0);
        EXPECT_TRUE(one.contains(QStringLiteral("Kovács Kft.")));
        EXPECT_TRUE(one.contains(QStringLiteral("3. hiteles másolat")));
        EXPECT_FALSE(one.contains(QStringLiteral("Tagazonosító:")));
        EXPECT_FALSE(one.contains(QStringLiteral("EP-17")));
        EXPECT_FALSE(hasCopyPlace(one, 1, 1));
        EXPECT_TRUE(one.contains(QStringLiteral("tizenkétezerhétszáz forint")));
    }

    // Every control of the forms, by its name and class.
    const std::pair<const char*, const char*> controls[] = {{"QRL_szamla_szoveg", "TQRLabel"},
                                                            {"QRL_pld", "TQRLabel"},
                                                            {"QRDB_pld", "TQRDBText"},
                                                            {"qrpld_per", "TQRLabel"},
                                                            {"qrl_perpld", "TQRLabel"},
                                                            {"qrdb_pld_name", "TQRDBText"},
                                                            {"qdb_allapot", "TQRDBText"},
                                                            {"qdb_allpotcomm", "TQRDBText"},
                                                            {"QRL_szla_szam_szoveg", "TQRLabel"},
                                                            {"QRDB_szla_szam", "TQRDBText"},
                                                            {"QRL_fiz_mod_szoveg", "TQRLabel"},
                                                            {"QRDB_fiz_mod", "TQRDBText"},
                                                            {"QRL_szla_kelt_szoveg", "TQRLabel"},
                                                            {"QRDB_szla_kelt", "TQRDBText"},
                                                            {"QRL_szla_telj_szoveg", "TQRLabel"},
                                                            {"QRDB_szla_telj", "TQRDBText"},
                                                            {"QRL_szla_fiz_hat_szoveg", "TQRLabel"},
                                                            {"QRDB_fiz_hat", "TQRDBText"},
                                                            {"QRL_elado_szoveg", "TQRLabel"},
                                                            {"qrl_cegnev", "TQRDBText"},
                                                            {"qrl_cegcim", "TQRDBText"},
                                                            {"QRL_adoszam_szoveg", "TQRLabel"},
                                                            {"qrl_adosz", "TQRDBText"},
                                                            {"QRL_szamla_szam_szoveg", "TQRLabel"},
                                                            {"qrl_szlsz", "TQRDBText"},
                                                            {"QRL_vevo_szoveg", "TQRLabel"},
                                                            {"QRDB_vevo_cegnev", "TQRDBText"},
                                                            {"QRDB_vevo_cim", "TQRDBText"},
                                                            {"QRDBszlsz", "TQRDBText"},
                                                            {"QRDB_vevo_nev", "TQRDBText"},
                                                            {"QRL_felirat_azonosito_szoveg_kod", "TQRLabel"},
                                                            {"QRDB_tagkod", "TQRDBText"},
                                                            {"qrl_tetelek", "TQRLabel"},
                                                            {"qrl_megnevezes", "TQRLabel"},
                                                            {"qrl_vtszszj", "TQRLabel"},
                                                            {"qrl_menny", "TQRLabel"},
                                                            {"qrl_afap", "TQRLabel"},
                                                            {"qrl_nettoear", "TQRLabel"},
                                                            {"qrl_netto", "TQRLabel"},
                                                            {"qrl_afa", "TQRLabel"},
                                                            {"qrl_brutto", "TQRLabel"},
                                                            {"QRDB_termek_neve", "TQRDBText"},
                                                            {"QRL_termek_alt", "TQRLabel"},
                                                            {"QRDB_vtsz", "TQRDBText"},
                                                            {"QRDB_mennyiseg_db", "TQRDBText"},
                                                            {"QRL_mee", "TQRLabel"},
                                                            {"QRDB_afa_ertek", "TQRDBText"},
                                                            {"QRDB_netto_egyseg_ertek", "TQRDBText"},
                                                            {"QRDB_netto_ertek_", "TQRDBText"},
                                                            {"QRDB_afa_ertek_szam", "TQRDBText"},
                                                            {"QRDB_brutto_ertek_szam", "TQRDBText"},
                                                            {"qrl_safa", "TQRLabel"},
                                                            {"qrl_snetto", "TQRLabel"},
                                                            {"qrl_safae", "TQRLabel"},
                                                            {"qrl_sbrutto", "TQRLabel"},
                                                            {"qrl_afa27", "TQRLabel"},
                                                            {"qrl_netto27", "TQRLabel"},
                                                            {"qrl_afas27", "TQRLabel"},
                                                            {"qrl_brutto27", "TQRLabel"},
                                                            {"qrl_ossz", "TQRLabel"},
                                                            {"qrdb_sumnetto", "TQRDBText"},
                                                            {"qrdb_sumafa", "TQRDBText"},
                                                            {"qrdb_sumbrutto", "TQRDBText"},
                                                            {"qr_line", "TQRShape"},
                                                            {"qrl_azaz", "TQRLabel"},
                                                            {"qrl_azazft", "TQRLabel"},
                                                            {"qdb_megj", "TQRDBText"},
                                                            {"QRL_kiallitotta", "TQRLabel"},
                                                            {"QRDB_szla_kiall", "TQRDBText"},
                                                            {"QRL_vasarlo_signo", "TQRLabel"},
                                                            {"QRL_alairas_belyegzo", "TQRLabel"},
                                                            {"QRL_koszonjuk_stb", "TQRLabel"},
                                                            {"QRL_szoftver_cegnev", "TQRLabel"}};
    // Looks controls up by name in the report itself, not on paper, so a renamed or retyped
    // control fails here even if the printed text stays the same.
    for (const Form& f : forms) {
        const rpt::Report& r = f.form->report;
        EXPECT_EQ(r.name(), QStringLiteral("qr_szla1"));
        for (const auto& [name, cls] : controls) {
            const rpt::Control* c = r.control(QString::fromLatin1(name));
            // Must be an ASSERT: the next line dereferences the control, so a missing name has to
            // end the test.
            ASSERT_NE(c, nullptr) << name;
            EXPECT_EQ(c->className(), QLatin1String(cls)) << name;
        }
        // The two forms share the controls listed above and differ in the rest: QRShape1 and
        // QRShape2 exist on A4 alone, and the roll form has a smaller top margin and no left
        // margin.
        const bool a4 = f.form->kind() == InvoiceFormKind::A4;
        EXPECT_EQ(r.control(QStringLiteral("QRShape1")) != nullptr, a4);
        EXPECT_EQ(r.control(QStringLiteral("QRShape2")) != nullptr, a4);
        EXPECT_EQ(r.page().top, a4 ? 10 : 8);
        EXPECT_EQ(r.page().bottom, 10);
        EXPECT_EQ(r.page().left, a4 ? 10 : 0);
    }
}

// Follows one invoice through its print life. F2 saves it, prints the originals and leaves the
// editor; afterwards F2 is refused, and each F3 makes a new numbered run. A second invoice, saved
// but not printed, then shows that F3 needs an original run first.
TEST_F(InvoicePrintTest, F2PrintsTheOriginalsAndGoesBackF3PrintsNumberedRunsOfCertifiedCopies) {
    TFR_szla* e = FR_szla;
    openWithPass();
    key(Qt::Key_F2);
    // The editor keeps the invoice id after F2 has gone back to the calling screen, so it can
    // still be read here. Zero would mean that nothing was saved, and the message list then tells
    // why.
    const int id = e->InvoiceId;
    ASSERT_NE(id, 0) << messageTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(pdf.count(), 2);
    for (int copy = 0; copy < 2; ++copy) {
        const QString t = pdf.text(copy);
        EXPECT_TRUE(hasCopyPlace(t, copy + 1, 2)) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Eredeti")));
        EXPECT_TRUE(t.contains(QStringLiteral("Kovacs Kft.")));
    }
    // Two originals in one run. The copies number 2 because that is what the e_peldany field
    // holds, as checked below.
    EXPECT_EQ(counts(id), QStringLiteral("2/1"));
    EXPECT_EQ(F_Main->ContentFrame, FR_berletkezeles);
    EXPECT_EQ(F_Main->ButtonFrame, FR_berletkezelesbutt);
    EXPECT_EQ(e->e_peldany->text(), QStringLiteral("2"));

    // Back in the editor: a printed invoice is not saved again; F3 prints runs 1 and 2 of certified copies.
    showEditor();
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("sze_apsz")));
    EXPECT_EQ(pdf.count(), 2);
    // PDFs 0 and 1 are the originals, so run 1 lands at 2 and 3 and run 2 at 4 and 5, which is 2 *
    // run + copy.
    for (int run = 1; run <= 2; ++run) {
        key(Qt::Key_F3);
        ASSERT_EQ(pdf.count(), 2 + 2 * run) << messageTexts().join(QLatin1Char('|')).toStdString();
        for (int copy = 0; copy < 2; ++copy) {
            const QString t = pdf.text(2 * run + copy);
            EXPECT_TRUE(t.contains(QStringLiteral("%1. hiteles másolat").arg(run))) << t.toStdString();
            EXPECT_TRUE(hasCopyPlace(t, copy + 1, 2));
            EXPECT_FALSE(t.contains(QStringLiteral("Eredeti")));
        }
        // Certified copies leave the first counter at 2 and raise the second. The original run
        // took the first count, so certified run 1 brings the total to 2 and run 2 to 3: the label
        // is always one less than the total.
        EXPECT_EQ(counts(id), QStringLiteral("2/%1").arg(run + 1));
    }
    // Unlike F2, F3 stays in the editor.
    EXPECT_EQ(F_Main->ContentFrame, e);

    // The settings' test print of the roll form: what it holds, and no invoice counts it.
    const QString before = value(QStringLiteral(
        "SELECT GROUP_CONCAT(szla_print, '/', szla_ossz_print ORDER BY szla_id) FROM kv_szla_fej"));
    QString error;
    // Six PDFs exist by now, so the test print is the seventh, at index 6. The counters are
    // compared over the whole table, since the invoice chosen for the test print is not known
    // here.
    ASSERT_TRUE(F_print_blokk_szla->TestPrint({QString(), pdf.device()}, &error)) << error.toStdString();
    ASSERT_EQ(pdf.count(), 7);
    EXPECT_TRUE(pdf.text(6).contains(QStringLiteral("Kovacs Kft.")));
    EXPECT_EQ(
        value(QStringLiteral("SELECT GROUP_CONCAT(szla_print, '/', szla_ossz_print ORDER BY szla_id) FROM "
                             "kv_szla_fej")),
        before);

    // An invoice saved without printing has no certified copy.
    key(Qt::Key_F4);
    openWithPass();
    key(Qt::Key_F1);
    // A different id proves that F1 saved a new invoice instead of writing over the printed one.
    ASSERT_NE(e->InvoiceId, id);
    env->resetMessageLine();
    key(Qt::Key_F3);
    // The run count is still 0, so there is no original to certify. F3 reports this, prints
    // nothing and leaves both counters alone.
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("sze_opsz")));
    EXPECT_EQ(pdf.count(), 7);
    EXPECT_EQ(counts(e->InvoiceId), QStringLiteral("0/0"));
}

// Checks that saving and printing are separate steps: F2 stores the invoice first, and a failure
// to print neither undoes the save nor marks the invoice as printed.
TEST_F(InvoicePrintTest, WithoutAFormAPrinterOrAJobNothingCountsAndTheInvoiceStaysOpen) {
    TFR_szla* e = FR_szla;
    struct Case {
        const char* name;
        // Runs once the editor is filled and before F2, so the fault is met by the print step and
        // not while the invoice is being entered.
        std::function<void()> arrange;
        const char* key; // the message after "szla_sav"
    };
    // A PDF printer whose target folder does not exist, so the job cannot start. It is declared
    // outside the loop because the last case hands out its address.
    QPrinter broken(QPrinter::HighResolution);
    broken.setOutputFormat(QPrinter::PdfFormat);
    broken.setOutputFileName(QStringLiteral("/nonexistent-folder/copy.pdf"));
    // Kinds -1 and 2 test both ends of the valid range. The last case passes the checks on form
    // and printer and fails in the job itself.
    const Case cases[] = {
        {"no form kind", [] { F_Main->InvoiceFormKind = -1; }, "szla_nyform"},
        {"form kind 2", [] { F_Main->InvoiceFormKind = 2; }, "szla_nyform"},
        {"no printer",
         [] {
             F_Main->WriteSetting(QStringLiteral("PRINTERS"), QStringLiteral("BLOKK"), QStringLiteral("-1"));
         },
         "szla_noprn"},
        {"the job fails", [&] { InvoiceDeviceOverride() = [&](int) { return &broken; }; }, "szla_nyprn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openWithPass();
        c.arrange();
        key(Qt::Key_F2);
        const int id = e->InvoiceId;
        ASSERT_NE(id, 0);
        const auto m = env->messages();
        ASSERT_GE(m.size(), 2);
        // The save is reported as a success first and the print failure after it, so the last two
        // messages are compared in that order.
        EXPECT_EQ(m[m.size() - 2], std::make_pair(1, text("szla_sav")));
        EXPECT_EQ(m.last().first, 0);
        // Compares the beginning alone, so a detail that follows the message text does not matter
        // here.
        EXPECT_TRUE(m.last().second.startsWith(text(c.key))) << m.last().second.toStdString();
        EXPECT_EQ(pdf.count(), 0);
        EXPECT_EQ(counts(id), QStringLiteral("0/0"));
        EXPECT_EQ(F_Main->ContentFrame, e);
        // Nothing printed: the invoice may still be changed, and F3 has no run to copy.
        type(e->e_vevo, QStringLiteral("Kovacs es Tarsa Kft."));
        // F1 writes over the same invoice: the query below finds the new buyer under the old id.
        // After a real print the editor refuses to save, as the F2 test shows.
        key(Qt::Key_F1);
        EXPECT_EQ(lastMessage(), std::make_pair(1, text("szla_sav")));
        EXPECT_EQ(value(QStringLiteral("SELECT szla_vevo_cegnev FROM kv_szla_fej WHERE szla_id = ?"), {id}),
                  QStringLiteral("Kovacs es Tarsa Kft."));
        // Undoes all three settings whichever one the case changed, so that the next case fails
        // for its own reason and not for one left over.
        F_Main->InvoiceFormKind = 0;
        F_Main->WriteSetting(QStringLiteral("PRINTERS"), QStringLiteral("BLOKK"), QStringLiteral("0"));
        InvoiceDeviceOverride() = pdf.device();
        key(Qt::Key_F4);
    }
}

// A gap in the number words must not stop an invoice: it prints with the amount in digits, counts
// as usual, and the message names the missing code so that it can be added.
TEST_F(InvoicePrintTest, AMissingNumberWordPrintsTheAmountInDigitsAndNamesTheWord) {
    const QString seed = kvtest::SourceDir() + QStringLiteral("/db/seed/09_invoicing_print.sql");
    kvtest::MainFormEnv::sql(
        QStringLiteral("DELETE FROM kv_lng_text WHERE lt_lngcode = 'HU' AND lt_code = 'szszov_37'"));
    // The forms take their words from the lists held by the main form, so the deletion has no
    // effect until these are loaded again.
    F_Main->LoadMessageTexts(QStringLiteral("HU"));
    openWithPass();
    key(Qt::Key_F2);
    // The word is put back before the results are checked, because a failed ASSERT ends the test
    // and would leave the table short for later ones. The whole seed runs again over rows that are
    // still there, so it must stay repeatable.
    QFile f(seed);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
    F_Main->LoadMessageTexts(QStringLiteral("HU"));
    ASSERT_EQ(pdf.count(), 2);
    EXPECT_TRUE(pdf.text(0).contains(QStringLiteral("12700 forint"))) << pdf.text(0).toStdString();
    EXPECT_TRUE(messageTexts().contains(text("szla_szohiany") + QStringLiteral(" (szszov_37)")))
        << messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(counts(FR_szla->InvoiceId), QStringLiteral("2/1"));
}

// Two desks starting runs of certified copies of one invoice at once never get the same run number.
TEST_F(InvoiceTest, CertifiedRunsStartedAtTwoDesksAtOnceAreNumberedOnce) {
    InvoiceService svc(*db, desk);
    const SaveResult r = saveOne(svc, addPass(), 0);
    ASSERT_TRUE(r.ok);
    // Before an original run is counted, a certified run is refused with the same message key that
    // F3 shows. An unknown invoice gives run 0, which is never a valid number.
    EXPECT_EQ(svc.StartCertifiedRun(r.invoiceId).messageKey, QStringLiteral("sze_opsz"));
    EXPECT_EQ(svc.StartCertifiedRun(r.invoiceId + 1000).run, 0);
    // Counts an original run, which opens the way for certified ones and makes the run total 1.
    ASSERT_TRUE(svc.CountPrintedCopy(r.invoiceId) && svc.CountPrintRun(r.invoiceId));
    constexpr int perDesk = 25;
    QList<int> runs[2];
    // Each desk has its own connection and service, as two real desks would, and writes to its own
    // list. The lists therefore need no lock, and they are joined only after the thread has ended.
    auto desk2 = [&](int d) {
        auto conn = kvtest::OpenRoot();
        InvoiceService s(*conn, desk);
        for (int i = 0; i < perDesk; ++i)
            runs[d] << s.StartCertifiedRun(r.invoiceId).run;
    };
    std::thread other(desk2, 1);
    desk2(0);
    other.join();
    QList<int> all = runs[0] + runs[1];
    // How the two desks interleave is not fixed, so the numbers are sorted first. Comparing with 1
    // to 50 catches a number given twice, a gap, and a failed call that returned 0.
    std::sort(all.begin(), all.end());
    QList<int> expected;
    for (int i = 1; i <= 2 * perDesk; ++i)
        expected << i;
    EXPECT_EQ(all, expected);
    // Fifty certified runs and the one original run make 51, so no increase was lost between the
    // desks.
    EXPECT_EQ(
        count(QStringLiteral("SELECT szla_ossz_print FROM kv_szla_fej WHERE szla_id = ?"), {r.invoiceId}),
        2 * perDesk + 1);
    EXPECT_EQ(count(QStringLiteral("SELECT szla_print FROM kv_szla_fej WHERE szla_id = ?"), {r.invoiceId}),
              0);
}

} // namespace
