// The buffet screen and the sales list driven as an operator drives them: activation, touch panels,
// the cart filled and paid through the payment keys, the register rules of "root", the way back, and
// the reversal from the list.

#include "goodsscreenfixture.h"

#include "bufe.h"
#include "bufelista.h"
#include "cashbook.h"
#include "fizbutt.h"
#include "forms.h"
#include "listgkedv.h"
#include "quicklocate.h"
#include "vegyesfiz.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

namespace {

// Drives the application's global forms and its database, both of which outlive a single test, so
// SetUp puts them back to a known state and TearDown closes what the screens left open. A test
// typically calls showBuffet to load the lists and open the buffet, fills the cart with buy, pays
// or navigates with key, and then checks the outcome with said for the message line and count for
// the tables.
class BuffetSaleScreenTest : public GoodsScreenTest {
protected:
    void SetUp() override {
        GoodsScreenTest::SetUp();
        // The seed script runs once per process although SetUp runs for each test. The flag is set
        // only after the script has been executed, so a file that failed to open is tried again by
        // the next test.
        static bool seeded = false;
        if (!seeded) {
            QFile f(kvtest::SourceDir() + QStringLiteral("/db/seed/07_buffet_sale.sql"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            seeded = true;
        }
        // The tests count whole tables without a filter, so a sale, cart line or price rule left
        // by an earlier test would change their results.
        kvtest::MainFormEnv::sql(
            QStringLiteral("DELETE FROM kv_bufe_temp; DELETE FROM kv_bufehead; DELETE FROM kv_globalkedv;"));
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        // These switches are fields of the shared main form and are set for each test rather than
        // inherited from the previous one. With rounding off, the expected totals are plain
        // products such as 2 x 300 = 600.
        F_Main->BuffetButtons = true;
        F_Main->RoundTotal = false;
        F_Main->ProductBelowZero = true;
        // The 1000 is the client's opening balance: paying a cola at 300 from it leaves the 700
        // that the root test expects.
        eva = addClient(QStringLiteral("Nagy"), QStringLiteral("Éva"), QStringLiteral("1000"));
        // The first test sets this to true, and a value left over would send later sales back to
        // the reception screen instead of the buffet keys.
        FR_bufe->FromReception = false;
    }
    void TearDown() override {
        // The result sets belong to global forms and would otherwise stay open past the test,
        // still holding rows that the statement below deletes.
        for (DataSet* q : {FR_bufe->bufeQ, FR_bufelista->blQ, FR_bufelista->bltQ})
            q->close();
        kvtest::MainFormEnv::sql(QStringLiteral("DELETE FROM kv_globalkedv; DELETE FROM kv_bufe_temp;"));
        GoodsScreenTest::TearDown();
    }
    // Leaves the screen as the F4 button opens it, which need not be the buffet: with the register
    // closed the opening screen comes up, so callers check ContentFrame themselves. The message
    // line is reset last, so that said sees only what happens after activation.
    void showBuffet() {
        loadLists();
        FR_bufe->OpenCart();
        FR_bufelista->OpenList();
        // A disabled button ignores the click.
        F_Main->sb_sF4->setEnabled(true);
        QTest::mouseClick(F_Main->sb_sF4, Qt::LeftButton);
        kvtest::processEvents();
        env->resetMessageLine();
    }
    // Sends the key to the main window, not to the focused edit, and lets pending events run so
    // that the caller can check the result at once.
    void key(Qt::Key k) {
        QTest::keyClick(F_Main, k);
        kvtest::processEvents();
    }
    // The client chosen, a product's touch button pressed and the quantity entered with Enter.
    void buy(int client, int product, const QString& qty) {
        // Set on each call because a completed sale empties the client field.
        FR_bufe->e_bufe_uid->setText(QString::number(client));
        QPushButton* b = nullptr;
        for (QPushButton* p : FR_bufe->ProductButtons)
            if (p->isVisible() && p->property("Tag").toInt() == product)
                b = p;
        // A product without a visible button fails the test here, but a fatal assertion leaves
        // only this function, so the caller continues with its next statement.
        ASSERT_TRUE(b) << product;
        QTest::mouseClick(b, Qt::LeftButton);
        // The quantity may be prefilled, so it is selected first; typing 2 behind a 1 would order
        // 12.
        FR_bufe->kv_bufe_menny->selectAll();
        QTest::keyClicks(FR_bufe->kv_bufe_menny, qty);
        QTest::keyClick(FR_bufe->kv_bufe_menny, Qt::Key_Return);
        kvtest::processEvents();
    }
    // True if any collected message has this type and contains the text, not just the latest one.
    // Reset the message line before a step whose message must not be confused with an earlier one.
    bool said(int type, const QString& text) {
        for (const auto& [t, m] : env->messages())
            if (t == type && m.contains(text))
                return true;
        return false;
    }

    static int count(const QString& sql, const QVariantList& values = {}) {
        return value(sql, values).toInt();
    }

    int eva = 0;
};

TEST_F(BuffetSaleScreenTest, OneGroupIsChosenAtActivationAndACartIsPaidInCashBackToTheBuffetKeys) {
    // A product's icon, its name stored with the separators of the system that wrote it, shows on its
    // touch button.
    QTemporaryDir icons;
    ASSERT_TRUE(QDir().mkpath(icons.filePath(QStringLiteral("italok"))));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(icons.filePath(QStringLiteral("italok/kola.bmp"))));
    const QString iconDir = F_Main->IconDir;
    F_Main->IconDir = icons.path() + QLatin1Char('/');
    exec(QStringLiteral("UPDATE kv_cikk SET c_icon = ? WHERE c_id = ?"),
         {QStringLiteral("italok\\kola.bmp"), cola});
    showBuffet();
    // The buttons got their icons inside showBuffet, so the shared folder setting can be restored
    // now, before an assertion below can end the test early.
    F_Main->IconDir = iconDir;
    ASSERT_EQ(F_Main->ContentFrame, FR_bufe);
    EXPECT_EQ(FR_bufe->e_bufe_csid->text().toInt(), group);
    EXPECT_EQ(FR_bufe->e_bufe_raktname->text(), QStringLiteral("Büfé"));
    int shown = 0;
    for (QPushButton* p : FR_bufe->ProductButtons) {
        shown += p->isVisible();
        // Compares two truth values, so it checks both directions: the cola's button must have an
        // icon and the other visible buttons must have none.
        if (p->isVisible())
            EXPECT_EQ(p->icon().isNull(), p->property("Tag").toInt() != cola) << p->text().toStdString();
    }
    EXPECT_EQ(shown, 3);

    buy(eva, cola, QStringLiteral("2"));
    EXPECT_EQ(FR_bufe->kv_bufe_sum->text(), QStringLiteral("600"));
    ASSERT_EQ(FR_bufe->bufeQ->recordCount(), 1);
    // Digits only in the quantity.
    FR_bufe->kv_bufe_menny->clear();
    QTest::keyClicks(FR_bufe->kv_bufe_menny, QStringLiteral("1x"));
    EXPECT_EQ(FR_bufe->kv_bufe_menny->text(), QStringLiteral("1"));

    key(Qt::Key_F12);
    ASSERT_TRUE(FR_fiz_bufe->isVisible());
    key(Qt::Key_F5);
    // The blanks around the amount keep 600 from matching inside a longer number such as 1600.
    EXPECT_TRUE(said(1, F_Main->GetLngText(QStringLiteral("pz_buf_kp")) + QStringLiteral(" 600 ")))
        << env->readLog().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bufehead WHERE bh_kp = 1 AND bh_summa = 600")),
              1);
    // Payment turns the cart into a sale head, so the temporary lines must be gone afterwards.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bufe_temp")), 0);
    EXPECT_TRUE(FR_bufebutt->isVisible());
    EXPECT_EQ(F_Main->ContentFrame, FR_bufe);
    EXPECT_TRUE(FR_bufe->e_bufe_uid->text().isEmpty());
    ExpectStockConsistent();

    // From the reception desk the desk comes back after the sale.
    FR_bufe->FromReception = true;
    buy(eva, water, QStringLiteral("1"));
    key(Qt::Key_F12);
    key(Qt::Key_F7);
    EXPECT_EQ(F_Main->ContentFrame, FindForm(QStringLiteral("FR_azon_ugyfelek")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bufehead WHERE bh_kp = 2")), 1);
}

// The cart is 5 x 300 = 1500. The first F10 is cancelled and must write nothing; the second splits
// the same cart into 1000 by card and 500 in cash.
TEST_F(BuffetSaleScreenTest, MixedPaymentSplitsOneSaleAndACancelledOneLeavesTheCartForCash) {
    showBuffet();
    buy(eva, cola, QStringLiteral("5"));
    key(Qt::Key_F12);
    {
        // The handler answers the dialog that the key press opens, so it must be installed before
        // the key is sent. The surrounding braces remove it before the second attempt installs its
        // own.
        Dialogs::ScopedHandler cancel([](const Dialogs::Request& r) {
            if (auto dlg = qobject_cast<TVegyesFizDlg*>(r.dialog))
                QTest::mouseClick(dlg->CancelBtn, Qt::LeftButton);
            return false;
        });
        key(Qt::Key_F10);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bufehead")), 0);
    // The flag is a field of the screen and outlives the dialog, so cancelling has to clear it as
    // well.
    EXPECT_FALSE(FR_bufe->MixedPayment);
    {
        Dialogs::ScopedHandler split([](const Dialogs::Request& r) {
            auto dlg = qobject_cast<TVegyesFizDlg*>(r.dialog);
            // ASSERT macros return without a value and cannot be used in a lambda that returns
            // bool, hence the expectation followed by an explicit return.
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return false;
            for (auto [edit, amount] :
                 {std::pair{dlg->e_bankkartya, "1000"}, std::pair{dlg->e_keszpenz, "500"}}) {
                // Each field is emptied before typing, so that a prefilled amount cannot mix with
                // the new digits.
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Backspace);
                QTest::keyClicks(edit, QString::fromLatin1(amount));
            }
            QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
            return true;
        });
        key(Qt::Key_F10);
    }
    // Read without a filter: this relies on the cancelled attempt having left no head behind.
    const QVariantMap head = row(QStringLiteral("SELECT * FROM kv_bufehead"));
    EXPECT_EQ(head["bh_kp"].toInt(), int(BuffetMode::Mixed));
    // Joins the payment items in the order they were written: type 7 with 1000 first, then type 2
    // with 500. Rounding removes the decimals, so the text comparison does not depend on the
    // column's scale.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(concat(pt_type, ':', round(pt_cash)) ORDER BY pt_id)"
                                   " FROM kv_ptetel WHERE pt_okid = ?"),
                    {head["bh_id"]}),
              QStringLiteral("7:1000,2:500"));
    // One sale has two payment items, and the head refers to the cash one.
    EXPECT_EQ(head["bh_penztetel"].toInt(),
              value(QStringLiteral("SELECT max(pt_id) FROM kv_ptetel WHERE pt_type = 2")).toInt());
    // Only the first digit of the 1000 is matched, so the check does not depend on how thousands
    // are grouped.
    EXPECT_TRUE(said(1, F_Main->GetLngText(QStringLiteral("pz_buf_ban")) + QStringLiteral(" 1")));
    EXPECT_TRUE(said(1, F_Main->GetLngText(QStringLiteral("pz_buf_kp")) + QStringLiteral(" 500 ")));
    EXPECT_TRUE(FR_bufebutt->isVisible());
}

TEST_F(BuffetSaleScreenTest, TheQuantityIsTypedOverAndAfterASaleEveryProductIsOfferedAgain) {
    // A second group is needed because a single one is chosen at activation; with two, the test
    // can show that the group filter is cleared after the sale.
    const int drinks = addGroup(QStringLiteral("Üdítők"));
    const int lemonade = addProduct(QStringLiteral("Limonádé"), drinks);
    showBuffet();
    // Picks a product by name in the product edit's pop-up.
    auto pickProduct = [](const QString& typed) {
        QLineEdit* name = FR_bufe->e_bufe_cname;
        name->clear();
        name->setFocus();
        QTest::keyClicks(name, typed);
        kvtest::processEvents();
        // Enter goes to whichever widget has the focus once the pop-up is open. If no pop-up
        // appears, no key is sent and the caller's check of the product id decides.
        if (FR_QuickLocate->isVisible())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        kvtest::processEvents();
    };
    struct Case {
        const char* name;
        std::function<void()> choose;
    };
    // Each way of choosing the cola must end in the same state: the product set, the focus in the
    // quantity and its content ready to be typed over.
    const Case cases[] = {
        {"a touch button",
         [&] {
             // With several groups the cola's button appears only after its group is chosen, so
             // the group is pressed first.
             for (QPushButton* b : FR_bufe->GroupButtons)
                 if (b->isVisible() && b->property("Tag").toInt() == group)
                     QTest::mouseClick(b, Qt::LeftButton);
             for (QPushButton* b : FR_bufe->ProductButtons)
                 if (b->isVisible() && b->property("Tag").toInt() == cola)
                     QTest::mouseClick(b, Qt::LeftButton);
         }},
        {"the pick list", [&] { pickProduct(QStringLiteral("K")); }},
        {"the bar code", [&] { FR_bufe->BarcodeRead(QStringLiteral("5990001")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FR_bufe->ClearSaleForm();
        FR_bufe->e_bufe_uid->setText(QString::number(eva));
        c.choose();
        ASSERT_EQ(FR_bufe->e_bufe_cid->text().toInt(), cola);
        ASSERT_EQ(QApplication::focusWidget(), FR_bufe->kv_bufe_menny);
        // Unlike buy, nothing is selected here: the screen itself must have done it, or a
        // prefilled 1 would become 12 instead of 2.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
        EXPECT_EQ(FR_bufe->kv_bufe_menny->text(), QStringLiteral("2"));
        EXPECT_EQ(FR_bufe->kv_bufe_mar->text(), QStringLiteral("600"));
    }
    // Sold with the cola's group chosen: afterwards the product pick list offers every group's products.
    QTest::keyClick(FR_bufe->kv_bufe_menny, Qt::Key_Return);
    kvtest::processEvents();
    key(Qt::Key_F12);
    key(Qt::Key_F5);
    ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bufehead")), 1) << env->readLog().toStdString();
    // An empty group id means no filter, which is why typing L below can find the lemonade
    // although it belongs to the other group.
    EXPECT_TRUE(FR_bufe->e_bufe_csid->text().isEmpty());
    FR_bufe->e_bufe_uid->setText(QString::number(eva));
    pickProduct(QStringLiteral("L"));
    EXPECT_EQ(FR_bufe->e_bufe_cid->text().toInt(), lemonade);
}

TEST_F(BuffetSaleScreenTest, ABarCodeChoosesAndPricesItsProductAndAClosedRegisterIsHandedToTheOpening) {
    showBuffet();
    FR_bufe->e_bufe_uid->setText(QString::number(eva));
    FR_bufe->BarcodeRead(QStringLiteral("5990001"));
    EXPECT_EQ(FR_bufe->e_bufe_cid->text().toInt(), cola);
    EXPECT_EQ(FR_bufe->e_bufe_csid->text().toInt(), group);
    EXPECT_EQ(FR_bufe->kv_bufe_ar->text(), QStringLiteral("300"));
    EXPECT_EQ(FR_bufe->kv_bufe_menny->text(), QStringLiteral("1"));
    // Clears earlier messages, so the check below can only match the one caused by the unknown
    // code.
    env->resetMessageLine();
    FR_bufe->BarcodeRead(QStringLiteral("123"));
    EXPECT_TRUE(said(0, F_Main->GetLngText(QStringLiteral("vk_nincs"))));
    EXPECT_EQ(FR_bufe->e_bufe_cid->text().toInt(), cola) << "an unknown code chooses nothing";

    // Register 2 is closed: choosing it hands it to the opening screen.
    FR_bufe->e_buf_penzname->setText(QStringLiteral("Büfé"));
    FR_bufe->e_buf_penzid->setText(QStringLiteral("2"));
    kvtest::processEvents();
    EXPECT_EQ(F_Main->ContentFrame, FR_pzaras);
    EXPECT_EQ(FR_pzaras->CurrentRegisterId, 2);
}

TEST_F(BuffetSaleScreenTest, RulesShownInThePickerAndTheOnesKeptPriceTheLine) {
    // The first rule takes 10 percent off, so 300 becomes 270. The second has the amount 5 with
    // the give-back flag set, so it leaves the price alone and becomes a rebate of 5.
    exec(QStringLiteral(
        "INSERT INTO kv_globalkedv (gk_szazalek, gk_osszeg, gk_visszaforgat) VALUES (10, 0, 0),"
        " (0, 5, 1)"));
    showBuffet();
    buy(eva, cola, QStringLiteral("1"));
    // Both rules apply: the picker was laid over the buffet, and the line went in at 270 with 5 back.
    EXPECT_EQ(row(QStringLiteral("SELECT round(bt_ebrutto) AS p, round(bt_visszaear) AS r FROM kv_bufe_temp"))
                  .value(QStringLiteral("p"))
                  .toInt(),
              270);
    // Going through 0 makes the second assignment a real change; setting an edit to the text it
    // already holds would not bring the picker up again.
    FR_bufe->e_bufe_cid->setText(QStringLiteral("0"));
    FR_bufe->e_bufe_cid->setText(QString::number(cola));
    ASSERT_TRUE(FR_listgkedv->isVisible());
    EXPECT_EQ(FR_bufe->kv_bufe_ar->text(), QStringLiteral("270"));
    // The operator drops the discount: the rebate stays, the price is the category's.
    FR_listgkedv->lgkQ->first();
    // Acts on the row made current by first(), here the 10 percent rule. Closing the picker then
    // prices the product with the rules that remain.
    FR_listgkedv->HideRule();
    FR_listgkedv->Close();
    EXPECT_EQ(FR_bufe->kv_bufe_ar->text(), QStringLiteral("300"));
    EXPECT_EQ(FR_bufe->e_bufe_vissza->text(), QStringLiteral("5"));
    QTest::keyClick(FR_bufe->kv_bufe_menny, Qt::Key_Return);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bufe_temp")), 2) << "another price, another line";
    // One line at 270 and one at 300 make 570. The differing price keeps them from being merged
    // into a single line with quantity 2.
    EXPECT_EQ(FR_bufe->kv_bufe_sum->text(), QStringLiteral("570"));
}

TEST_F(BuffetSaleScreenTest, TwentyThreeGroupsScrollToTheirLastRow) {
    for (int i = 2; i <= 23; ++i)
        addGroup(QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0')));
    // The fixture's own group becomes G01, and the two-digit numbers make the names sort as text
    // in numeric order, with G02 ahead of G10.
    exec(QStringLiteral("UPDATE kv_cikkcsop SET ccs_name = 'G01', ccs_button = 'G01' WHERE ccs_id = ?"),
         {group});
    showBuffet();
    EXPECT_TRUE(FR_bufe->e_bufe_csid->text().isEmpty() || FR_bufe->e_bufe_csid->text() == QLatin1String("0"));
    EXPECT_EQ(FR_bufe->GroupButtons[0]->text(), QStringLiteral("G01"));
    // Six clicks are more than the list can scroll, so this also checks that it stops at the last
    // row.
    for (int i = 0; i < 6; ++i)
        QTest::mouseClick(FR_bufe->sb_cikkcsop_le, Qt::LeftButton);
    // Buttons stand five to a row: an offset of 4 skips 20 groups, so the first button shows G21
    // and only three are in use. One row up skips 15 and starts at G16.
    EXPECT_EQ(FR_bufe->GroupRowOffset, 4);
    EXPECT_EQ(FR_bufe->GroupButtons[0]->text(), QStringLiteral("G21"));
    EXPECT_EQ(FR_bufe->GroupButtons[2]->text(), QStringLiteral("G23"));
    EXPECT_FALSE(FR_bufe->GroupButtons[3]->isVisible());
    QTest::mouseClick(FR_bufe->sb_cikkcsop_fel, Qt::LeftButton);
    EXPECT_EQ(FR_bufe->GroupButtons[0]->text(), QStringLiteral("G16"));
    // A group's button shows its products.
    QTest::mouseClick(FR_bufe->GroupButtons[0], Qt::LeftButton);
    EXPECT_EQ(FR_bufe->e_bufe_csname->text(), QStringLiteral("G16"));
}

TEST_F(BuffetSaleScreenTest, RootSellsFromTheBalanceOnAClosedRegisterButNotInCash) {
    // This row with a zero pz_nyitas makes register 1 count as closed.
    exec(QStringLiteral(
        "INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid) VALUES (NOW(), 0, 1, 3)"));
    showBuffet();
    EXPECT_EQ(F_Main->ContentFrame, FR_pzaras) << "another login is sent to open the register";

    const QString login = F_Main->LoginName;
    F_Main->LoginName = QStringLiteral("root");
    // The register is checked on activation, so the buffet has to be opened again for the new
    // login to take effect.
    showBuffet();
    ASSERT_EQ(F_Main->ContentFrame, FR_bufe);
    buy(eva, cola, QStringLiteral("1"));
    FR_bufe->PayCash();
    EXPECT_TRUE(said(0, F_Main->GetLngText(QStringLiteral("e_pznn"))));
    // The refused cash payment must leave the cart line in place, because the balance payment
    // below sells that same line.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bufe_temp WHERE bt_userid = ?"), {eva}), 1);
    // Set again so that the second payment does not depend on what the refusal left in the field.
    FR_bufe->e_bufe_uid->setText(QString::number(eva));
    FR_bufe->PayFromBalance();
    F_Main->LoginName = login;
    EXPECT_EQ(
        count(QStringLiteral("SELECT count(*) FROM kv_bufehead WHERE bh_kp = 0 AND bh_user = ?"), {eva}), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT u_egyenleg FROM kv_users WHERE u_id = ?"), {eva}).toDouble(), 700);
}

TEST_F(BuffetSaleScreenTest, F11ListsTheClientsSalesAndF8ReversesWithTheChain) {
    showBuffet();
    buy(eva, cola, QStringLiteral("1"));
    FR_bufe->PayCash();
    // This second purchase is never paid. It gives the form a client for F11 to list, must not
    // appear among the sales, and is the open cart checked at the end.
    buy(eva, cola, QStringLiteral("1"));
    key(Qt::Key_F11);
    ASSERT_EQ(F_Main->ContentFrame, FR_bufelista);
    EXPECT_EQ(FR_bufelista->e_bl_vasarloid->text().toInt(), eva);
    ASSERT_EQ(FR_bufelista->blQ->recordCount(), 1);
    const int sale = FR_bufelista->blQ->toInt(QStringLiteral("bh_id"));
    EXPECT_EQ(FR_bufelista->blQ->str(QStringLiteral("fm")), F_Main->GetLngText(QStringLiteral("fm_kp")));
    EXPECT_EQ(FR_bufelista->bltQ->recordCount(), 1);
    {
        // Collects the questions asked while it exists; the braces limit it to this one key press.
        Operator op(this, true);
        key(Qt::Key_F8);
        EXPECT_EQ(op.questions.size(), 1);
    }
    // A reversal deletes nothing: it adds a second head marked bh_storno and flags the original
    // with bh_stornozott.
    EXPECT_EQ(FR_bufelista->blQ->recordCount(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bufehead WHERE bh_stornozott = 1 AND bh_id = ?"),
                    {sale}),
              1);
    // With both the sale and its reversal listed, the cash amount is expected to read 300, neither
    // 600 nor 0.
    EXPECT_EQ(FR_bufelista->GetAmountOfType(CashType::BuffetCash), Money::fromInt(300));
    {
        Operator op(this, true);
        key(Qt::Key_F8);
    }
    // A sale can be reversed only once; the second F8 is refused with a message.
    EXPECT_TRUE(said(0, F_Main->GetLngText(QStringLiteral("ebu_all"))));
    // Inside the list F11 and F10 walk the chain, forward to the reversal and back to the original
    // sale, whereas on the buffet screen F11 opens the list.
    key(Qt::Key_F11);
    EXPECT_EQ(FR_bufelista->blQ->toInt(QStringLiteral("bh_storno")), 1);
    key(Qt::Key_F10);
    EXPECT_EQ(FR_bufelista->blQ->toInt(QStringLiteral("bh_id")), sale);
    ExpectStockConsistent();
    // F12 goes back to the buffet, where the cart kept its line.
    key(Qt::Key_F12);
    EXPECT_EQ(F_Main->ContentFrame, FR_bufe);
    EXPECT_TRUE(FR_bufe->HasOpenCart(eva));
}

} // namespace
