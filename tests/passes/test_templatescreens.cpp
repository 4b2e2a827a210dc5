// The pass templates screen and its label list, and the discount picker as a seller lays it over
// itself: driven as an operator, with the labels read back from the printed PDF.

#include "screenfixture.h"

#include "pbm.h"
#include "preview.h"
#include "report.h"
#include "reporttesting.h"
#include "standins.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>

namespace {

// Walks one template through its whole life on the screen: refused saves, the save, a price, a
// copy, a refused delete and the delete that works. The steps build on each other, since ids and
// bar codes are taken from what earlier steps wrote.
TEST_F(PricingScreenTest, TemplatesTheirPricesBarCodesAndGuard) {
    const int normal = addCategory(QStringLiteral("Normál"), 1, true);
    exec(QStringLiteral(
        "INSERT INTO kv_cikkcsop (ccs_name, ccs_bufe, ccs_berletminta) VALUES ('Bérletek', 0, 1)"));
    // Read before the next insert: afterwards the highest id would belong to Büfé, which is no
    // template group.
    const int passes = value(QStringLiteral("SELECT max(ccs_id) FROM kv_cikkcsop")).toInt();
    exec(QStringLiteral(
        "INSERT INTO kv_cikkcsop (ccs_name, ccs_bufe, ccs_berletminta) VALUES ('Büfé', 1, 0)"));
    // The code 00000041 is the base of the codes expected below: the new template gets 00000042
    // and its copy 00000043.
    exec(
        QStringLiteral("INSERT INTO kv_berletmintak (bm_name, bm_alkalmak, bm_csoportos, bm_afa, bm_cikkcsop,"
                       " bm_vonalkod) VALUES ('Régi', 1, 1, 1, ?, '00000041')"),
        {passes});
    show(FR_berletmintak, FR_berletmintakbutt);
    TFR_berletmintak* s = FR_berletmintak;
    ASSERT_EQ(F_Main->ContentFrame, s);
    EXPECT_EQ(s->e_bm_name->text(), QStringLiteral("Régi"));
    EXPECT_EQ(s->e_bmtyp_name->text(), text("bmt_1"));

    // F4 empties the form; F2 refuses in order.
    key(Qt::Key_F4);
    // With the id empty the next successful F2 writes a new row instead of changing Régi.
    EXPECT_TRUE(s->e_bm_id->text().isEmpty());
    EXPECT_TRUE(s->cb_bm_aktiv->isChecked());
    EXPECT_EQ(s->e_bm_ossz_db->text(), QStringLiteral("0"));
    EXPECT_EQ(s->dtp_bm_tol->time(), QTime(0, 0));
    EXPECT_EQ(s->bmarakQ->recordCount(), 0);
    // Each save stops at the first thing missing, so one field is filled between two presses:
    // name, item group, days, VAT, type. A changed order of the checks in the screen shows up here
    // as the wrong message.
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("e_nobmnam")));
    type(s->e_bm_name, QStringLiteral("Havi bérlet"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("e_bmccsop")));
    // The group's pop-up offers only the groups of templates.
    pickByName(s->e_bm_cikkcsopname, QStringLiteral("B"));
    EXPECT_EQ(s->e_bm_cikkcsopid->text(), QString::number(passes));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("e_nobman")));
    type(s->e_bm_napok, QStringLiteral("30"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("e_nobmafa")));
    // The typed 2 is matched against the name, not the id; the row it finds has id 1.
    pickByName(s->e_bm_afaname, QStringLiteral("2"));
    EXPECT_EQ(s->e_bm_afaid->text(), QStringLiteral("1"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("e_nobmt")));
    // The first letter comes from the loaded message text, so the pick doesn't depend on the
    // wording of one language.
    pickByName(s->e_bmtyp_name, text("bmt_2").left(1));
    EXPECT_EQ(s->e_bmtyp_id->text(), QStringLiteral("2"));
    s->dtp_bm_tol->setTime(QTime(6, 0));
    key(Qt::Key_F2);
    // An assertion that stops the test, because without a saved row the highest id below would
    // still be that of Régi.
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("bm_save")));
    const int month = value(QStringLiteral("SELECT max(bm_id) FROM kv_berletmintak")).toInt();
    EXPECT_EQ(s->e_bm_id->text(), QString::number(month));
    EXPECT_EQ(s->e_bm_vonalkod->text(), QStringLiteral("00000042"));
    // The times are stored as four digits, 6:00 as 0600, and the end left at midnight by F4 as
    // 0000. concat_ws skips NULL columns, so a missing value would shorten the string and fail the
    // comparison.
    EXPECT_EQ(value(QStringLiteral("SELECT concat_ws('|', bm_napok, bm_csoportos, bm_tol, bm_ig, kv_klubid)"
                                   " FROM kv_berletmintak WHERE bm_id = ?"),
                    {month}),
              QStringLiteral("30|2|0600|0000|3"));

    // The bar-code edit takes digits, and small letters as capitals.
    s->e_bm_vonalkod->setFocus();
    // Puts the cursor behind the last character with nothing selected, so the keys are appended to
    // 00000042. The dash is dropped and the a arrives as A, which leaves 00000042A7.
    s->e_bm_vonalkod->end(false);
    QTest::keyClicks(s->e_bm_vonalkod, QStringLiteral("a-7"));
    EXPECT_EQ(s->e_bm_vonalkod->text(), QStringLiteral("00000042A7"));
    // Puts the saved code back, so the edit again agrees with the row before the price steps.
    s->e_bm_vonalkod->setText(QStringLiteral("00000042"));

    // Prices: F3 refuses a price that is no number (type 3); Enter in the price edit sets it.
    pickByName(s->e_bmar_name, QStringLiteral("N"));
    EXPECT_EQ(s->e_bmar_id->text(), QString::number(normal));
    type(s->e_ar, QStringLiteral("sok"));
    key(Qt::Key_F3);
    EXPECT_EQ(lastMessage(), std::make_pair(3, text("e_bmakar")));
    type(s->e_ar, QStringLiteral("16500"));
    // Enter goes to the price edit itself, not to the window as the function keys do.
    QTest::keyClick(s->e_ar, Qt::Key_Return);
    kvtest::processEvents();
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("bmar_add")));
    EXPECT_EQ(s->bmarakQ->recordCount(), 1);
    // The column comes back with its four decimals, while the price edit shows the same amount as
    // 16500.
    EXPECT_EQ(value(QStringLiteral("SELECT bma_brutto FROM kv_bm_arkat WHERE bma_berletminta = ?"), {month}),
              "16500.0000");

    // F5: a new template with a code of its own and no prices.
    key(Qt::Key_F5);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("bm_save")));
    const int copy = value(QStringLiteral("SELECT max(bm_id) FROM kv_berletmintak")).toInt();
    // Had F5 written over the open template, the highest id would still be the old one.
    EXPECT_NE(copy, month);
    EXPECT_EQ(value(QStringLiteral("SELECT bm_vonalkod FROM kv_berletmintak WHERE bm_id = ?"), {copy}),
              QStringLiteral("00000043"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_bm_arkat WHERE bma_berletminta = ?"), {copy}),
              "0");
    // The price list follows the new template: it held one row before F5 and is empty now.
    EXPECT_EQ(s->bmarakQ->recordCount(), 0);

    // F8 on the priced template: refused by its prices; F6 takes the price away, then F8 deletes.
    Answers yes(true);
    // F5 left the screen on the copy, so the priced template has to be picked again.
    pick(s->dbg_bm, QStringLiteral("bm_id"), month);
    // F8 works on the template in the edits; going on with another one there would delete the
    // wrong row.
    ASSERT_EQ(s->e_bm_id->text(), QString::number(month));
    key(Qt::Key_F8);
    // The question is asked once and answered yes before the refusal comes, and the refusal names
    // the table whose rows still point at the template.
    EXPECT_EQ(yes.asked, QStringList{text("del_bm")});
    EXPECT_EQ(lastMessage(), std::make_pair(0, delref("kv_bm_arkat")));
    // F6 needs the price row chosen; the category tells which one, as a template's prices differ
    // by category.
    pick(s->dbg_bmar, QStringLiteral("bma_arkat"), normal);
    EXPECT_EQ(s->e_ar->text(), QStringLiteral("16500"));
    key(Qt::Key_F6);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("bmar_del")));
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("bm_del")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_berletmintak WHERE bm_id = ?"), {month}), "0");

    // F12 goes to the pass screen, not as opened from the desk.
    FR_berletkezeles->FromReception = true;
    key(Qt::Key_F12);
    EXPECT_EQ(F_Main->ContentFrame, FR_berletkezeles);
    // The flag was set to true just before the key, so false here proves that F12 clears it.
    EXPECT_FALSE(FR_berletkezeles->FromReception);
}

TEST_F(PricingScreenTest, TheLabelListPrintsNamesAndReadableCodes) {
    // The third template is inactive and has a letter in its code; both its name and its code are
    // still expected on the list.
    exec(
        QStringLiteral("INSERT INTO kv_berletmintak (bm_name, bm_alkalmak, bm_csoportos, bm_afa, bm_cikkcsop,"
                       " bm_vonalkod, bm_aktiv) VALUES ('Havi bérlet', 0, 1, 1, 4, '00000042', 1),"
                       " ('Tíz alkalom', 10, 1, 1, 4, '00000043', 1), ('Régi jegy', 1, 1, 1, 4, 'R1', 0)"));
    show(FR_berletmintak, FR_berletmintakbutt);
    // The directory is removed when this object ends, so it has to outlive the reading of the PDF
    // below.
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("labels.pdf"));
    int previews = 0;
    // Stands in for the operator at the modal preview: it writes the previewed document to the PDF
    // while the dialog still exists. A request of another kind is answered with false and not
    // counted.
    Dialogs::ScopedHandler printer([&](const Dialogs::Request& r) {
        auto* preview = qobject_cast<rpt::PreviewDialog*>(r.dialog);
        if (r.kind != Dialogs::Kind::Modal || !preview)
            return false;
        ++previews;
        QString err;
        EXPECT_TRUE(rpt::writePdf(preview->document(), pdf, &err)) << err.toStdString();
        return true;
    });
    key(Qt::Key_F7);
    // Without a preview no PDF was written, and the reading below would have nothing to open.
    ASSERT_EQ(previews, 1);
    QString err;
    // From here on this local hides the fixture's text() function, so message texts can't be
    // looked up by key below it.
    const QString text = rpt::testing::pdfText(pdf, false, &err);
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    for (const char* name :
         {"Bérletminta etikett lista", "Havi bérlet", "Tíz alkalom", "Régi jegy", "1. oldal"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name;
    QStringList codes;
    // The codes are decoded from the printed page, not taken from its text, so a bar code that
    // can't be scanned fails here.
    for (const auto& found : rpt::testing::pdfBarcodes(pdf, 300, &err)) {
        EXPECT_EQ(found.type, QStringLiteral("CODE-39"));
        codes << found.data;
    }
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    // Sorting makes the comparison independent of the order in which the codes are found; a
    // missing, extra or doubled code still fails.
    codes.sort();
    EXPECT_EQ(codes,
              (QStringList{QStringLiteral("00000042"), QStringLiteral("00000043"), QStringLiteral("R1")}));
    EXPECT_EQ(rpt::testing::pdfInfo(pdf).pages, 1);
}

// A seller of the tests: it prices a template through the picker's list and sums what the operator
// kept, as the pass sale does.
struct TestSeller {
    int sums = 0;
    DiscountSums last;
    // The price before discounts; it has to be set before sum() runs, which takes it as the base.
    Money price;
    // Counts the call as well as storing its result, so a test can tell a fresh sum from an
    // unchanged one.
    void sum() {
        ++sums;
        last = SumDiscounts(price, FR_listgkedv->KeptRules());
    }
};

// Follows three rules on a price of 10000 through hiding, restoring and summing, with two sellers
// registered to show which one the picker calls.
TEST_F(PricingScreenTest, ThePickerHidesRulesAndOnlyEnterOrCloseSumsAgain) {
    const int normal = addCategory(QStringLiteral("Normál"), 1, true);
    exec(
        QStringLiteral("INSERT INTO kv_berletmintak (bm_name, bm_alkalmak, bm_csoportos, bm_afa, bm_cikkcsop)"
                       " VALUES ('Havi', 0, 1, 1, 4)"));
    const int month = value(QStringLiteral("SELECT max(bm_id) FROM kv_berletmintak")).toInt();
    exec(QStringLiteral("INSERT INTO kv_bm_arkat VALUES (?, ?, 10000)"), {month, normal});
    // Three kinds of rule: 10 % off, 500 off from yesterday to today, and 5 % given back as a
    // rebate instead of lowering the price.
    exec(QStringLiteral(
        "INSERT INTO kv_globalkedv (gk_szazalek, gk_osszeg, gk_visszaforgat, gk_interval, gk_start,"
        " gk_stop) VALUES (10, 0, 0, 0, NULL, NULL), (0, 500, 0, 1, CURDATE() - INTERVAL 1 DAY,"
        " CURDATE()), (5, 0, 1, 0, NULL, NULL)"));
    const int client = addClient(QStringLiteral("Kiss"), QStringLiteral("Anna"));
    show(FR_berletkezeles, FR_berletkezelesbutt);

    TestSeller pass, buffet;
    // The lambda refers to a local of this test, so the registration has to be taken back before
    // the test ends.
    TFR_listgkedv::RegisterSummer(TFR_listgkedv::PassSale, [&] { pass.sum(); });
    TFR_listgkedv::RegisterSummer(TFR_listgkedv::BuffetSale, [&] { buffet.sum(); });
    TFR_listgkedv* p = FR_listgkedv;
    const PriceOutcome price = p->GetPassPrice(client, 0, month, p->PointsGroupOf(client));
    pass.price = price.price;
    ASSERT_EQ(price.price, Money::fromInt(10000));
    ASSERT_EQ(p->lgkQ->recordCount(), 3);
    // Called directly, not by the picker, which is why the count stands at 1 before the panel is
    // first shown.
    pass.sum();
    // 10 % of 10000 is 1000, and with the 500 the price falls to 8500. Taking the 500 off first
    // and the percentage from the rest would give 8550.
    EXPECT_EQ(pass.last.price, Money::fromInt(8500));
    // The rebate is 5 % of the full 10000, not of the reduced 8500, which would give 425.
    EXPECT_EQ(pass.last.rebate, Money::fromInt(500));

    p->ShowOver(FR_berletkezeles, 120, TFR_listgkedv::PassSale);
    kvtest::processEvents();
    ASSERT_TRUE(p->isVisible());
    EXPECT_EQ(p->parentWidget(), FR_berletkezeles);
    // Centred across the screen with the given top: on a screen 1000 wide the left edge would be
    // at 184.
    EXPECT_EQ(p->geometry(), QRect((FR_berletkezeles->width() - 632) / 2, 120, 632, 250));
    EXPECT_TRUE(p->dbg_lgkedv->hasFocus());
    // Two line breaks make three lines, as many as there are rules.
    EXPECT_EQ(p->m_gkedv_info->toPlainText().count(QLatin1Char('\n')), 2);

    // The date-bound rule shows its days.
    p->lgkQ->locate(QStringLiteral("gk_interval"), 1);
    EXPECT_EQ(p->e_lgk_veg->text(), TodayStr());
    p->lgkQ->first();
    EXPECT_TRUE(p->e_lgk_kezd->text().isEmpty());

    // Delete hides the 10 % rule and then the amount; Escape brings both back; no sum meanwhile.
    QTest::keyClick(p->dbg_lgkedv, Qt::Key_Delete);
    QTest::keyClick(p->dbg_lgkedv, Qt::Key_Delete);
    EXPECT_EQ(p->lgkQ->recordCount(), 1);
    QTest::keyClick(p->dbg_lgkedv, Qt::Key_Escape);
    EXPECT_EQ(p->lgkQ->recordCount(), 3);
    // Still the direct call alone: neither Delete nor Escape has summed.
    EXPECT_EQ(pass.sums, 1);
    // Delete hides the first again; Enter sums without it and hides the panel.
    p->lgkQ->first();
    QTest::keyClick(p->dbg_lgkedv, Qt::Key_Delete);
    QTest::keyClick(p->dbg_lgkedv, Qt::Key_Return);
    EXPECT_EQ(pass.sums, 2);
    // Only the 500 is left to lower the price, so 10000 becomes 9500; the rebate stays as it was.
    EXPECT_EQ(pass.last.price, Money::fromInt(9500));
    EXPECT_EQ(pass.last.rebate, Money::fromInt(500));
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(buffet.sums, 0);

    // The close button sums for the buffet in its mode.
    buffet.price = Money::fromInt(1000);
    p->ShowOver(FR_berletkezeles, 312, TFR_listgkedv::BuffetSale);
    kvtest::processEvents();
    QTest::mouseClick(p->sb_close, Qt::LeftButton);
    EXPECT_EQ(buffet.sums, 1);
    // 1000 less 500 is 500; with the 10 % rule counted it would be 400. What was hidden in the
    // pass sale stays hidden when the panel opens again.
    EXPECT_EQ(buffet.last.price, Money::fromInt(500)) << "the amount rule still counts, the 10 % is hidden";
    EXPECT_EQ(pass.sums, 2);

    // The next lookup shows every rule again.
    p->GetPassPrice(client, 0, month, 0);
    EXPECT_EQ(p->lgkQ->recordCount(), 3);
    EXPECT_EQ(p->KeptRules().size(), 3);
    // Both lambdas refer to locals that end here, and the picker outlives the test; the empty
    // functions replace them.
    TFR_listgkedv::RegisterSummer(TFR_listgkedv::PassSale, {});
    TFR_listgkedv::RegisterSummer(TFR_listgkedv::BuffetSale, {});
}

} // namespace
