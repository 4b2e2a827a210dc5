// The pass screen driven as an operator drives it: a client and a template picked, the price of the
// rules, a payment key of the payment frame, the storno by F8; the bar-code reader; the invoice offer
// into the invoice editor; and when the main timer takes the instalment run.

#include "screenfixture.h"

#include "berletreszletfiz.h"
#include "cashlist.h"
#include "fizbutt.h"
#include "forms.h"
#include "penztar.h"
#include "quicklocate.h"
#include "szla.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>

namespace {

// Gives every test one client with a balance of 50000 and one template of 10 occasions and 30 days
// that costs 12000 less 2000, so the screen must offer 10000. The forms are global objects that
// live on between tests; flags set on them have to be put back.
class PassScreenTest : public PricingScreenTest {
protected:
    void SetUp() override {
        PricingScreenTest::SetUp();
        // Shared by all tests of this class in the process, so the seed files run once although
        // SetUp runs before each test.
        static bool seeded = false;
        if (!seeded) {
            for (const char* seed : {"/db/seed/05_passes_sale.sql", "/db/seed/07_buffet_goods.sql"}) {
                QFile f(kvtest::SourceDir() + QString::fromLatin1(seed));
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            }
            // Set after both files have run: if one cannot be opened, the assertion leaves SetUp
            // first and the next test tries again.
            seeded = true;
            // The message texts are read again after the seed, because the tests compare the
            // messages shown with them.
            F_Main->LoadMessageTexts(F_Main->LanguageCode);
        }
        // Several tests read the cash items without a condition, such as the sum over the whole
        // table after a storno, so rows of an earlier test must be gone.
        kvtest::MainFormEnv::sql(QStringLiteral("DELETE FROM kv_ptetel; DELETE FROM kv_reszlet_fiz;"));
        const int category = addCategory(QStringLiteral("Alap"), 1, true);
        month = exec(QStringLiteral(
            "INSERT INTO kv_berletmintak (bm_name, bm_alkalmak, bm_napok, bm_csoportos, bm_afa,"
            " bm_vonalkod) VALUES ('Havi bérlet', 10, 30, 1, 1, '00000077')"));
        // The price belongs to a pair of template and price category, so both ids made above are
        // needed here.
        exec(QStringLiteral(
                 "INSERT INTO kv_bm_arkat (bma_berletminta, bma_arkat, bma_brutto) VALUES (?, ?, 12000)"),
             {month, category});
        // A general reduction of a flat 2000, no percentage and no rebate: 12000 - 2000 = 10000.
        // With the rebate at 0 a balance sale moves the balance by exactly the price.
        exec(QStringLiteral(
            "INSERT INTO kv_globalkedv (gk_szazalek, gk_osszeg, gk_visszaforgat) VALUES (0, 2000, 0)"));
        client = addClient(QStringLiteral("Kiss"), QStringLiteral("Anna"), QStringLiteral("50000"));
        // One of the tests sets this to true; it is cleared here so that a test does not depend on
        // which one ran before.
        FR_berletkezeles->FromReception = false;
    }
    void TearDown() override {
        // Left on, it would put the invoice question into the sales of the tests that follow.
        F_Main->InvoiceAfterPassSale = false;
        kvtest::MainFormEnv::sql(QStringLiteral("DELETE FROM kv_szla_tetelek"));
        PricingScreenTest::TearDown();
    }

    // The screen shown, the client and the template picked by name.
    void prepareSale() {
        // The id fields are checked after each pick because they, not the visible names, identify
        // the client and the template. A failed assertion leaves this helper but not the test that
        // called it.
        show(FR_berletkezeles, FR_berletkezelesbutt);
        pickByName(FR_berletkezeles->e_berlet_uname, QStringLiteral("Kiss"));
        ASSERT_EQ(FR_berletkezeles->e_berlet_uid->text(), QString::number(client));
        pickByName(FR_berletkezeles->e_berlet_bmname, QStringLiteral("Havi"));
        ASSERT_EQ(FR_berletkezeles->e_berlet_bmid->text(), QString::number(month));
    }
    // F12, then the payment key.
    void pay(Qt::Key paymentKey) {
        // The frame must have changed before the payment key is sent, since the same keys mean
        // other things on the pass screen: F6 pays from the balance here but opens the cash item
        // there, and F2 is the holiday cheque here but changes the pass there.
        key(Qt::Key_F12);
        ASSERT_EQ(F_Main->ButtonFrame, FR_fiz_berlet_butt);
        key(paymentKey);
    }
    static int passes() { return value(QStringLiteral("SELECT count(*) FROM kv_berletek")).toInt(); }

    int month = 0, client = 0;
};

// Follows one pass through its life on the screen: sale by cash, a second sale refused, storno,
// and the way back from the copy to the pass.
TEST_F(PassScreenTest, APassPickedPricedPaidByKeyThenCancelledByF8) {
    prepareSale();
    TFR_berletkezeles* s = FR_berletkezeles;
    EXPECT_EQ(s->e_berlet_alkalmak->text(), QStringLiteral("10"));
    // The end is the start plus the 30 days of the template, with no day taken off.
    EXPECT_EQ(s->dtp_berlet_ig->date(), s->dtp_berlet_tol->date().addDays(30));
    EXPECT_EQ(s->kv_berlet_ar->text(), QStringLiteral("10000"));

    pay(Qt::Key_F5);
    // Read without a condition, as this sale is expected to be the one row of the table. An empty
    // map means that nothing was sold, and the last message then tells why.
    const QVariantMap p = row(QStringLiteral("SELECT * FROM kv_berletek"));
    ASSERT_FALSE(p.isEmpty()) << lastMessage().second.toStdString();
    const int pass = p.value("b_id").toInt();
    EXPECT_EQ(p.value("b_user").toInt(), client);
    EXPECT_EQ(Money::fromVariant(p.value("b_brutto")), Money::fromInt(10000));
    // The price before the reduction is kept beside the booked 10000.
    EXPECT_EQ(Money::fromVariant(p.value("b_akar")), Money::fromInt(12000));
    EXPECT_EQ(p.value("b_penztar").toInt(), 1);
    EXPECT_EQ(
        value(QStringLiteral("SELECT CONCAT(pt_type, ':', ROUND(pt_cash)) FROM kv_ptetel WHERE pt_okid = ?"),
              {pass}),
        QStringLiteral("1:10000"));
    // The amount in the message is written with Hungarian digit grouping, so the expected text is
    // built with the same locale rather than typed out.
    EXPECT_EQ(lastMessage().second, text("berlet_kp") + QLatin1Char(' ') +
                                        QLocale(QLocale::Hungarian).toString(10000) + QLatin1Char(' ') +
                                        text("penznem"));
    EXPECT_EQ(F_Main->ButtonFrame, FR_berletkezelesbutt);
    // After a sale the form holds the new pass. This is what makes the next payment fail with
    // eb_mark.
    EXPECT_EQ(s->e_berlet_id->text(), QString::number(pass));

    // A second press sells nothing: the sold pass is loaded.
    pay(Qt::Key_F5);
    // The first value of the pair is 0 for a refusal and 1 for a completed action, as the storno
    // message below shows.
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("eb_mark")));
    EXPECT_EQ(passes(), 1);

    // F8, answered Yes: the pass cancelled, its money reversed, the copy loaded.
    F_Main->ShowFrames(FR_berletkezeles, FR_berletkezelesbutt);
    kvtest::processEvents();
    // Opens the screen on this pass. The timer that delays reading the selected row is then
    // stopped and ShowSelectedPass called directly, so the form is filled at once and the test
    // does not depend on waiting.
    s->OpenFor(client, 0, pass, false, false, false);
    kvtest::processEvents();
    s->berlet_read_timer->stop();
    s->ShowSelectedPass();
    ASSERT_EQ(s->e_berlet_id->text(), QString::number(pass));
    EXPECT_EQ(s->CurrentPass.b_id, pass);
    EXPECT_EQ(s->CurrentPass.bm_name, QStringLiteral("Havi bérlet"));
    {
        // The answering object lives for this block alone, so the Yes applies to the storno
        // question and to nothing after it.
        Answers yes(true);
        key(Qt::Key_F8);
        EXPECT_EQ(yes.asked, QStringList{text("str_berlet")});
    }
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("str_berl")));
    EXPECT_EQ(value(QStringLiteral("SELECT b_allapot FROM kv_berletek WHERE b_id = ?"), {pass}),
              QStringLiteral("2"));
    // Over the whole table: 10000 from the sale and -10000 from the storno.
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(pt_cash) FROM kv_ptetel")).toDouble(), 0.);
    const int copy =
        value(QStringLiteral("SELECT b_kovetkezmeny FROM kv_berletek WHERE b_id = ?"), {pass}).toInt();
    // The storno leaves the form on the copy, so F10 below starts from there and has a predecessor
    // to find.
    EXPECT_EQ(s->e_berlet_id->text(), QString::number(copy));
    // F10 from the copy goes back to the cancelled pass.
    key(Qt::Key_F10);
    s->berlet_read_timer->stop();
    EXPECT_EQ(s->berletQ->toInt(QStringLiteral("b_id")), pass);
}

// All three clients have names starting with K, but one is in the group, so the picker has to
// filter by membership to find the right one.
TEST_F(PassScreenTest, WithAGroupChosenTheClientPickerOffersItsMembersAndTheBalanceSaleNamesBoth) {
    const int other = addClient(QStringLiteral("Kovács"), QStringLiteral("Béla"));
    const int member = addClient(QStringLiteral("Kertész"), QStringLiteral("Cecília"));
    const int group =
        exec(QStringLiteral("INSERT INTO kv_ucsoportok (ucs_csoport, ucs_egyenleg) VALUES ('Cég', 30000)"));
    exec(QStringLiteral("INSERT INTO kv_ucsusers (uu_userid, uu_ucsop) VALUES (?, ?)"), {member, group});
    // Without this permission of the template a sale from the group's balance is refused.
    exec(QStringLiteral("UPDATE kv_berletmintak SET bm_ucsop_egyenleg = 1 WHERE bm_id = ?"), {month});
    show(FR_berletkezeles, FR_berletkezelesbutt);
    // The group was put straight into its table, so its list is opened now, before the picker
    // looks for it.
    FR_ugyfelcsop->OpenList();
    pickByName(FR_berletkezeles->e_berlet_ucsopname, QStringLiteral("Cég"));
    ASSERT_EQ(FR_berletkezeles->e_berlet_ucsop->text(), QString::number(group));
    // "K" finds the member, never the client outside the group.
    pickByName(FR_berletkezeles->e_berlet_uname, QStringLiteral("K"));
    EXPECT_EQ(FR_berletkezeles->e_berlet_uid->text(), QString::number(member));
    EXPECT_NE(FR_berletkezeles->e_berlet_uid->text(), QString::number(other));
    pickByName(FR_berletkezeles->e_berlet_bmname, QStringLiteral("Havi"));
    // F6 pays from the balance. With both owners given the group pays, 30000 - 10000 = 20000,
    // while the pass still names the member.
    pay(Qt::Key_F6);
    const QVariantMap p = row(QStringLiteral("SELECT b_user, b_csoport, b_fizmod FROM kv_berletek"));
    ASSERT_FALSE(p.isEmpty()) << lastMessage().second.toStdString();
    EXPECT_EQ(p.value("b_user").toInt(), member);
    EXPECT_EQ(p.value("b_csoport").toInt(), group);
    EXPECT_EQ(
        value(QStringLiteral("SELECT ROUND(ucs_egyenleg) FROM kv_ucsoportok WHERE ucs_id = ?"), {group}),
        QStringLiteral("20000"));
}

TEST_F(PassScreenTest, WithTrainersSoldTheTemplateAsksForTheTrainerAndThePassCarriesHim) {
    const int trainer = addClient(QStringLiteral("Edző"), QStringLiteral("Ede"));
    // Category 5 is what makes this client a trainer for the picker.
    exec(QStringLiteral("UPDATE kv_users SET u_kategoria = 5 WHERE u_id = ?"), {trainer});
    // Must be on before the template is chosen, because that choice opens the pop-up. It is
    // switched off right after, ahead of the assertions, so that a failure cannot leave it on for
    // other tests.
    F_Main->PassSaleTrainer = true;
    prepareSale(); // the trainer pop-up opened when the template was chosen
    F_Main->PassSaleTrainer = false;
    EXPECT_TRUE(FR_berletkezeles->e_edzo_id->isVisible());
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    // Return takes the row the pop-up stands on. The key goes to the widget that has the focus, as
    // it would from the keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    kvtest::processEvents();
    EXPECT_EQ(FR_berletkezeles->e_edzo_id->text(), QString::number(trainer));
    EXPECT_EQ(FR_berletkezeles->e_edzo_nev->text(), QStringLiteral("Edző Ede"));
    pay(Qt::Key_F5);
    EXPECT_EQ(value(QStringLiteral("SELECT b_edzoid FROM kv_berletek")), QString::number(trainer));
}

TEST_F(PassScreenTest, TheBalanceButtonShowsTheFormsClientOnTheDebtScreen) {
    prepareSale();
    // The state of the button is remembered and put back before the first fatal assertion, since
    // one that fails would leave the test with the module still enabled.
    const bool clientModule = F_Main->sb_sF2->isEnabled();
    F_Main->sb_sF2->setEnabled(true); // the client module as the operator's rights give it
    FR_berletkezeles->sb_ugyf_egyen->click();
    kvtest::processEvents();
    F_Main->sb_sF2->setEnabled(clientModule);
    ASSERT_EQ(F_Main->ContentFrame, FindForm(QStringLiteral("FR_tartozasok")))
        << F_Main->ContentFrame->objectName().toStdString() << " " << lastMessage().second.toStdString();
    // The field is looked up by its object name, so a renamed field gives a null pointer; this is
    // checked before the id is read.
    auto* id = F_Main->ContentFrame->findChild<QLineEdit*>(QStringLiteral("e_tartozas_uid"));
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->text(), QString::number(client));
}

TEST_F(PassScreenTest, TheBarCodeReaderChoosesATemplateAndAnUnknownCodeChoosesNothing) {
    show(FR_berletkezeles, FR_berletkezelesbutt);
    // The code is compared as text: its leading zeros are part of what the template stores.
    FR_berletkezeles->BarcodeRead(QStringLiteral("00000077"));
    EXPECT_EQ(FR_berletkezeles->e_berlet_bmid->text(), QString::number(month));
    EXPECT_EQ(FR_berletkezeles->e_berlet_napok->text(), QStringLiteral("30"));
    // Emptied first, or a template left over from the good code could not be told from one chosen
    // by the unknown code.
    FR_berletkezeles->e_berlet_bmid->clear();
    FR_berletkezeles->BarcodeRead(QStringLiteral("99999"));
    EXPECT_EQ(FR_berletkezeles->e_berlet_bmid->text(), QString());
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("vk_nincs") + QStringLiteral("99999")));
}

// Sells once per row and lets the screen offer an invoice. What is checked is which questions
// come, in which order, and what the editor opens with; then F10 returns to the pass screen, from
// which the next row starts.
TEST_F(PassScreenTest, TheInvoiceOfferOfEachModeOpensTheInvoiceEditorWithItsTypeMethodAndBuyer) {
    F_Main->InvoiceAfterPassSale = true;
    TFR_szla* editor = FR_szla;
    // The answers are used up in the order the questions appear. The type and the method are the
    // ids that the editor must show, and they count for nothing where invoiced is false.
    struct Case {
        Qt::Key key;
        QList<bool> answers; // "kerszla", then "epszla"
        QStringList asked;
        bool invoiced;
        int type, method;
        bool client; // the sale's client named on the invoice, the focus on the fund's name
    };
    // The second answer decides more than the type: card is method 2 for the health fund but 6 for
    // an ordinary invoice. The last row expects no question at all, so its answer must stay
    // unused.
    const Case cases[] = {
        {Qt::Key_F5, {true, true}, {"kerszla", "epszla"}, true, 2, 1, true},   // cash, health fund
        {Qt::Key_F5, {true, false}, {"kerszla", "epszla"}, true, 1, 1, false}, // cash, ordinary
        {Qt::Key_F7, {true, true}, {"kerszla", "epszla"}, true, 2, 2, true},   // card, health fund
        {Qt::Key_F7, {true, false}, {"kerszla", "epszla"}, true, 1, 6, false}, // card, ordinary
        {Qt::Key_F4, {}, {}, true, 2, 7, false},                               // voucher: no question
        {Qt::Key_F2, {true}, {"kerszla"}, true, 1, 7, false},                  // holiday cheque
        {Qt::Key_F5, {false}, {"kerszla"}, false, 0, 0, false},                // cash, answered No
        {Qt::Key_F3, {true}, {}, false, 0, 0, false},                          // health fund: no offer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.key << " answers " << c.answers.size());
        prepareSale();
        QStringList asked;
        QList<bool> answers = c.answers;
        // Answers in place of the dialog and notes what was asked. If more questions come than the
        // row has answers, the rest get Yes, and the comparison of the lists reports the surplus.
        Dialogs::ScopedHandler handler([&](const Dialogs::Request& r) {
            asked << r.text;
            return answers.isEmpty() ? true : answers.takeFirst();
        });
        pay(c.key);
        // The passes of earlier rows are still in the table, so the newest id is the one just
        // sold.
        const int pass = value(QStringLiteral("SELECT MAX(b_id) FROM kv_berletek")).toInt();
        ASSERT_EQ(FR_berletkezeles->e_berlet_id->text(), QString::number(pass));
        QStringList expected;
        for (const QString& k : c.asked)
            expected << text(k.toLatin1().constData());
        EXPECT_EQ(asked, expected);
        // The lines prepared for an invoice that has no head yet (head id 0). Joining the ids into
        // one text means that equality with the pass id also rules out a line left over from an
        // earlier row.
        const QString staged = value(QStringLiteral("SELECT GROUP_CONCAT(a_tetel_kod) FROM kv_szla_tetelek "
                                                    "WHERE a_tetel_fej_id = 0 AND a_tetel_tipus = 1"));
        if (!c.invoiced) {
            EXPECT_NE(F_Main->ContentFrame, editor);
            // Without an invoice the lines of an earlier row may still be there, so the check is
            // that this pass is not among them as the sole line, not that there are none.
            EXPECT_NE(staged, QString::number(pass));
            continue;
        }
        ASSERT_EQ(F_Main->ContentFrame, editor);
        EXPECT_EQ(F_Main->ButtonFrame, FR_szla_butt);
        EXPECT_EQ(staged, QString::number(pass));
        EXPECT_EQ(editor->e_szla_tipid->text(), QString::number(c.type));
        EXPECT_EQ(editor->e_szla_fmid->text(), QString::number(c.method));
        // An ordinary invoice opens with the buyer left open and the focus on the buyer's field.
        // The health fund rows have the client filled in already, so the focus goes to the fund's
        // name.
        EXPECT_EQ(editor->e_ugyfelid->text(), c.client ? QString::number(client) : QString());
        EXPECT_EQ(QApplication::focusWidget(), c.client ? editor->e_epname : editor->e_vevo);
        // F10 goes back to the pass screen.
        key(Qt::Key_F10);
        EXPECT_EQ(F_Main->ContentFrame, FR_berletkezeles);
        EXPECT_EQ(F_Main->ButtonFrame, FR_berletkezelesbutt);
    }
}

// The storno asked for by the cash register screen names its pass through the item. The list of
// the pass screen stands on another pass on purpose, to show that the selected row does not
// decide.
TEST_F(PassScreenTest, TheCashRegisterScreensStornoOfAPassItemCancelsThatPass) {
    show(FR_berletkezeles, FR_berletkezelesbutt);
    // Sells through the sale object itself on the connection of the main form, since the screen's
    // own sale is not what is tested here.
    PassSale sale(*F_Main->DB, CurrentDesk());
    PassSaleForm f;
    f.registerId = 1;
    f.clientId = client;
    f.templateId = month;
    f.occasions = 10;
    f.price = Money::fromInt(9000);
    const PassOutcome first = sale.SellPass(f, 2, PassRounding());
    const PassOutcome second = sale.SellPass(f, 1, PassRounding());
    ASSERT_TRUE(first.ok && second.ok)
        << first.messageKey.toStdString() << first.error.toStdString() << second.messageKey.toStdString();
    FR_berletkezeles->RefreshList(); // the list stands on the newer pass
    // The cash register finds the screen responsible for a document by its kind; a null result
    // would mean that none is registered for passes.
    const DocumentScreen* screen = FindDocumentScreen(CashDocument::Pass);
    ASSERT_NE(screen, nullptr);
    // Filled by hand as the cash register would hand it over. Type 9 is what a sale by card (mode
    // 2) books, and documentId leads to the pass.
    CashItem item;
    item.id = first.itemIds.value(0);
    item.clientId = client;
    item.type = 9;
    item.documentId = first.passId;
    {
        Answers yes(true);
        screen->storno(item);
        kvtest::processEvents();
    }
    EXPECT_EQ(value(QStringLiteral("SELECT b_allapot FROM kv_berletek WHERE b_id = ?"), {first.passId}), "2");
    // The newer pass, on which the list stood, must still be in state 0.
    EXPECT_EQ(value(QStringLiteral("SELECT b_allapot FROM kv_berletek WHERE b_id = ?"), {second.passId}),
              "0");
    EXPECT_EQ(F_Main->ContentFrame, FR_berletkezeles);
}

// After a sale the operator can go on working with the pass without choosing it from the list.
TEST_F(PassScreenTest, TheSoldPassIsLoadedSoThatF2ChangesItAndF6ShowsItsCashItem) {
    prepareSale();
    pay(Qt::Key_F5);
    const int pass = value(QStringLiteral("SELECT max(b_id) FROM kv_berletek")).toInt();
    ASSERT_NE(pass, 0) << lastMessage().second.toStdString();
    TFR_berletkezeles* s = FR_berletkezeles;
    EXPECT_EQ(s->CurrentPass.b_id, pass);
    // F2 on the form as it stands changes nothing of the occasions; a typed count changes them by its
    // difference.
    struct Case {
        const char* typed; // nullptr: left as shown
        int left;
    };
    // The rows build on each other: 10 shown and untouched stays 10; 12 typed over 10 adds 2; 11
    // typed over 12 takes 1 away. The last step works only if the form shows the new count after
    // each F2.
    const Case cases[] = {{nullptr, 10}, {"12", 12}, {"11", 11}};
    for (const Case& c : cases) {
        // A null pointer leaves the field alone, which differs from typing the same number into
        // it.
        if (c.typed)
            type(s->e_berl_real_alk, QString::fromLatin1(c.typed));
        key(Qt::Key_F2);
        EXPECT_EQ(lastMessage(), std::make_pair(1, text("berl_upd"))) << (c.typed ? c.typed : "-");
        EXPECT_EQ(value(QStringLiteral("SELECT b_akt_alk FROM kv_berletek WHERE b_id = ?"), {pass}).toInt(),
                  c.left)
            << (c.typed ? c.typed : "-");
    }
    // F6: the cash register screen on the pass's own cash item.
    const int item = value(QStringLiteral("SELECT pt_id FROM kv_ptetel WHERE pt_okid = ?"), {pass}).toInt();
    key(Qt::Key_F6);
    ASSERT_EQ(F_Main->ContentFrame, FR_penztar);
    // The list must stand on this very item, not merely be open: the operator acts on the row it
    // stands on.
    EXPECT_EQ(FR_penztar->ptQ->toInt(QStringLiteral("pt_id")), item);
}

// A pass sale started at the desk marks the screen with FromReception. The mark must fall when the
// screen is reached by another route, or the next sale would be treated as one of the desk.
TEST_F(PassScreenTest, OpenedByAnotherScreenThanTheDeskASaleStaysOnThePassScreen) {
    // A pass of the client, and its cash item on the cash register screen.
    prepareSale();
    pay(Qt::Key_F5);
    const int sold = value(QStringLiteral("SELECT max(b_id) FROM kv_berletek")).toInt();
    const int item = value(QStringLiteral("SELECT pt_id FROM kv_ptetel WHERE pt_okid = ?"), {sold}).toInt();
    struct Case {
        const char* name;
        std::function<void()> open; // the route by which the pass screen is opened
    };
    const Case cases[] = {
        {"F6 of the cash register screen",
         [&] {
             QTest::keyClick(F_Main, Qt::Key_F6, Qt::ShiftModifier);
             kvtest::processEvents();
             ASSERT_EQ(F_Main->ContentFrame, FR_penztar);
             // F6 of the cash register opens the document of the row the list stands on, so the
             // list is put on the pass's item first. An assertion that fails in here leaves the
             // lambda, and the check of the frame after open() then reports it.
             FR_penztar->ShowEntry(item); // the list on the pass's cash item
             ASSERT_EQ(FR_penztar->ptQ->toInt(QStringLiteral("pt_id")), item);
             key(Qt::Key_F6);
         }},
        {"F10 of the pass screen", [&] { key(Qt::Key_F10); }},
        {"F11 of the pass screen", [&] { key(Qt::Key_F11); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(FR_berletkezeles, FR_berletkezelesbutt);
        // Set after the screen is shown, so that its return to false can come from the tested
        // route alone.
        FR_berletkezeles->FromReception = true; // as the desk's pass sale leaves it
        F_Main->sb_sF6->setEnabled(true);
        c.open();
        kvtest::processEvents();
        ASSERT_EQ(F_Main->ContentFrame, FR_berletkezeles);
        EXPECT_FALSE(FR_berletkezeles->FromReception);
        // A new sale there returns to the pass screen's own keys.
        key(Qt::Key_F4);
        pickByName(FR_berletkezeles->e_berlet_uname, QStringLiteral("Kiss"));
        pickByName(FR_berletkezeles->e_berlet_bmname, QStringLiteral("Havi"));
        // Counted for each row, as the passes of the rows before remain.
        const int before = passes();
        pay(Qt::Key_F5);
        EXPECT_EQ(passes(), before + 1) << lastMessage().second.toStdString();
        EXPECT_EQ(F_Main->ContentFrame, FR_berletkezeles);
        EXPECT_EQ(F_Main->ButtonFrame, FR_berletkezelesbutt);
    }
}

// The two keys move along the storno chain: F10 to the predecessor, F11 to the successor. Where
// there is none, the screen turns to a new sale for the same owner.
TEST_F(PassScreenTest, F10AndF11OnTheShownScreenDoWhatShowingItDoes) {
    prepareSale();
    pay(Qt::Key_F5);
    const int pass = value(QStringLiteral("SELECT max(b_id) FROM kv_berletek")).toInt();
    TFR_berletkezeles* s = FR_berletkezeles;
    {
        Answers yes(true);
        key(Qt::Key_F8);
    }
    // The copy is found through the link of the cancelled pass; 0 would mean that the storno did
    // not happen and the rows below had nothing to walk along.
    const int copy =
        value(QStringLiteral("SELECT b_kovetkezmeny FROM kv_berletek WHERE b_id = ?"), {pass}).toInt();
    ASSERT_NE(copy, 0) << lastMessage().second.toStdString();
    struct Case {
        const char* name;
        Qt::Key key;
        int from;    // the list's row before the key
        int located; // the pass the list and the form stand on after it; 0: none
    };
    // The pass and its copy are the two ends of one chain: from the copy back to the pass, from
    // the pass on to the copy, and from the pass back to nothing.
    const Case cases[] = {{"F10 from the copy", Qt::Key_F10, copy, pass},
                          {"F11 from the cancelled pass", Qt::Key_F11, pass, copy},
                          {"F10 from a pass without predecessor", Qt::Key_F10, pass, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the filters off, both the cancelled pass and its copy can be in the list. It also
        // gives the checks below a known start: the filters must stay off when a pass is located
        // and are switched on when none is.
        s->cb_justerv->setChecked(false);
        s->cb_ervtelen->setChecked(false);
        s->cb_limit->setChecked(false);
        s->RefreshList();
        // The order matters: the list is loaded first, then put on its row, then the form is
        // filled from that row.
        F_Main->LocateInt(s->berletQ, QStringLiteral("b_id"), c.from);
        s->berlet_read_timer->stop();
        s->ShowSelectedPass();
        key(c.key);
        s->berlet_read_timer->stop();
        if (c.located) {
            EXPECT_EQ(s->berletQ->toInt(QStringLiteral("b_id")), c.located);
            EXPECT_EQ(s->e_berlet_id->text(), QString::number(c.located)) << "the form shows the listed pass";
            EXPECT_FALSE(s->cb_justerv->isChecked() || s->cb_ervtelen->isChecked() ||
                         s->cb_limit->isChecked());
            // The occasions left of a loaded pass stand on light blue.
            EXPECT_TRUE(
                s->e_berl_real_alk->styleSheet().contains(QStringLiteral("#A8D2FF"), Qt::CaseInsensitive));
        } else {
            // Nothing to locate: valid passes, at most 50, and a new sale for the owner.
            EXPECT_TRUE(s->cb_justerv->isChecked());
            EXPECT_FALSE(s->cb_ervtelen->isChecked());
            EXPECT_TRUE(s->cb_limit->isChecked());
            // An id of 0 is the form ready for a new sale. The filter still names the client of
            // the pass that was left.
            EXPECT_EQ(s->e_berlet_id->text(), QStringLiteral("0"));
            EXPECT_EQ(s->ClientFilter, client);
        }
    }
}

TEST_F(PassScreenTest, TheFilterButtonsListTheClientsOrTheGroupsPassesAndThePickerShowsOccasions) {
    const int group =
        exec(QStringLiteral("INSERT INTO kv_ucsoportok (ucs_csoport, ucs_egyenleg) VALUES ('Cég', 30000)"));
    const int other = addClient(QStringLiteral("Kovács"), QStringLiteral("Béla"));
    // Three passes with different owners and a validity from 2000 to 2099, so that the dates leave
    // none of them out of the list.
    for (auto [owner, ownerGroup] : {std::pair{client, 0}, std::pair{other, 0}, std::pair{0, group}})
        exec(QStringLiteral(
                 "INSERT INTO kv_berletek (b_minta, b_user, b_csoport, b_alkalmak, b_akt_alk, b_tol,"
                 " b_ig, b_eladas) VALUES (?, ?, ?, 10, 10, '20000101', '20991231', NOW())"),
             {month, owner, ownerGroup});
    show(FR_berletkezeles, FR_berletkezelesbutt);
    TFR_berletkezeles* s = FR_berletkezeles;
    // Client and group are both filled in before either button is pressed, so each button has to
    // take its own field and ignore the other.
    s->e_berlet_uid->setText(QString::number(client));
    s->e_berlet_ucsop->setText(QString::number(group));
    struct Case {
        QPushButton* button;
        int client, group; // the owner every listed pass has
    };
    for (const Case& c : {Case{s->sb_usrfilter, client, 0}, Case{s->sb_ucsopfilter, 0, group}}) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        // Clears what the previous button set. The count of three right after proves that a single
        // row later comes from the button.
        s->ClientFilter = s->GroupFilter = 0;
        s->RefreshList();
        ASSERT_EQ(s->berletQ->recordCount(), 3);
        QTest::mouseClick(c.button, Qt::LeftButton);
        ASSERT_EQ(s->berletQ->recordCount(), 1);
        EXPECT_EQ(s->berletQ->toInt(QStringLiteral("b_user")), c.client);
        EXPECT_EQ(s->berletQ->toInt(QStringLiteral("b_csoport")), c.group);
    }
    // The template picker shows each template's occasions.
    s->e_berlet_bmname->setFocus();
    // The first letter typed opens the picker, whose columns are then compared in their order.
    keys(s->e_berlet_bmname, QStringLiteral("H"));
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    QStringList columns;
    for (const QL_fileds& f : FR_QuickLocate->QuickFields)
        columns << f.field;
    EXPECT_EQ(columns, (QStringList{"bm_id", "bm_name", "bm_alkalmak"}));
    // Closes the pop-up so that it does not stay open over the tests that follow.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

// First two ways in which the price field ends up empty, each to be refused, then a sale from the
// balance with its storno, to see that the balance on the screen follows the database.
TEST_F(PassScreenTest, AnEmptyOrUnreadablePriceIsNeverBookedAndAStornoShowsTheBalanceAgain) {
    prepareSale();
    TFR_berletkezeles* s = FR_berletkezeles;
    // The price field emptied by the operator.
    s->kv_berlet_ar->clear();
    pay(Qt::Key_F5);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("eb_rosszar")));
    EXPECT_EQ(passes(), 0);
    // The rules cannot be read when a template is chosen: the price of the one chosen before is not
    // taken for it.
    key(Qt::Key_F12); // the payment keys' way back
    ASSERT_EQ(F_Main->ButtonFrame, FR_berletkezelesbutt);
    // Setting a line edit to the text it already has sends no change signal, so the field goes to
    // 0 first and the template then counts as newly chosen.
    s->e_berlet_bmid->setText(QStringLiteral("0"));
    // Takes the table of the reductions away, so that working out the price fails. It is put back
    // before the checks, as the later sale and the other tests need it.
    exec(QStringLiteral("RENAME TABLE kv_globalkedv TO kv_globalkedv_away"));
    s->e_berlet_bmid->setText(QString::number(month));
    exec(QStringLiteral("RENAME TABLE kv_globalkedv_away TO kv_globalkedv"));
    // Empty, and not the full 12000 without the reduction: a price that could not be worked out
    // must not look like a valid one.
    EXPECT_TRUE(s->kv_berlet_ar->text().isEmpty());
    pay(Qt::Key_F5);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("eb_rosszar")));
    EXPECT_EQ(passes(), 0);

    // Sold from the balance, then cancelled: the balance shown is the balance after the storno.
    key(Qt::Key_F12);
    s->e_berlet_bmid->setText(QStringLiteral("0"));
    // With the table back, choosing the template again fills in the price of 10000.
    s->e_berlet_bmid->setText(QString::number(month));
    pay(Qt::Key_F6);
    ASSERT_EQ(passes(), 1) << lastMessage().second.toStdString();
    // 50000 - 10000 = 40000. This is the figure that would stay on the screen if the storno did
    // not read the balance again.
    EXPECT_EQ(s->e_ugyf_egyen->text(), QStringLiteral("40000"));
    Answers yes(true);
    key(Qt::Key_F8);
    EXPECT_EQ(value(QStringLiteral("SELECT ROUND(u_egyenleg) FROM kv_users WHERE u_id = ?"), {client}),
              QStringLiteral("50000"));
    EXPECT_EQ(s->e_ugyf_egyen->text(), QStringLiteral("50000"));
}

// A pure decision without a screen or database, hence no fixture. Three conditions must hold
// together: an even tick of at least 2, a named workstation equal to this one, and the active
// state.
TEST(InstalmentTimerStep, RunsOnTheEvenTicksFromTwoOnTheNamedActiveWorkstation) {
    struct Case {
        int tick;
        const char* named;
        bool active;
        bool due;
    };
    // Tick 0 is even but not yet due. The names are compared with regard to case, so "Desk1" is
    // another workstation than "desk1", and an empty name matches none.
    const Case cases[] = {{0, "desk1", true, false},  {1, "desk1", true, false}, {2, "desk1", true, true},
                          {3, "desk1", true, false},  {4, "desk1", true, true},  {4, "Desk1", true, false},
                          {4, "desk1", false, false}, {4, "", true, false}};
    for (const Case& c : cases)
        EXPECT_EQ(InstalmentCheckDue(c.tick, QString::fromLatin1(c.named), QStringLiteral("desk1"), c.active),
                  c.due)
            << c.tick << " " << c.named << " " << c.active;
}

} // namespace
