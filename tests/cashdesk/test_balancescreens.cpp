// The balance screens driven as an operator drives them: the debt screen opened for a client, paid
// through its payment frame (one means, a mixed payment, a pay-out), a balance item reversed, the rows
// opened by their keys; the four payment frames key by key; the group balance screen and its pay-in;
// the health funds with the invoice editor's GetFund.

#include "screenfixture.h"

#include "balances.h"
#include "cashlist.h"
#include "dbgrid.h"
#include "egeszsegpenztar.h"
#include "fizbutt.h"
#include "forms.h"
#include "hulocale.h"
#include "tartozasok.h"
#include "ucsegyen.h"
#include "ugyfelcsop.h"
#include "vegyesfiz.h"

#include <QLabel>
#include <QPushButton>

namespace {

Money M(const char* text) {
    return Money::fromString(QString::fromLatin1(text));
}

// The screens are global objects that outlive a single test, so whatever one test leaves in their
// fields, queries or flags is still there for the next. SetUp and TearDown therefore put back the
// tables, queries and flags the tests depend on, and a test that replaces a registered routine
// restores it itself.
class BalanceScreenTest : public CashScreenTest {
protected:
    void SetUp() override {
        CashScreenTest::SetUp();
        // The seed script runs once per test process. The flag is set only at the end of the
        // block, so if the file can't be opened, ASSERT_TRUE leaves SetUp early and the next test
        // tries again.
        static bool seeded = false;
        if (!seeded) {
            QFile f(kvtest::SourceDir() + QStringLiteral("/db/seed/04_cashdesk_balances.sql"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            // Read after the seed has run, because the expected messages are looked up by key
            // through text() and texts loaded earlier would not include anything the script
            // brings.
            F_Main->LoadMessageTexts(F_Main->LanguageCode);
            seeded = true;
        }
        // The tests insert their own passes, sales, invoices and funds and then assert exact
        // counts and sums, such as 3 rows in kv_ep, so leftovers from an earlier test would break
        // them.
        kvtest::MainFormEnv::sql(
            QStringLiteral("DELETE FROM kv_berletek; DELETE FROM kv_berletmintak; "
                           "DELETE FROM kv_bufehead; DELETE FROM kv_szla_fej; DELETE FROM kv_ep;"));
        FR_ugyfelcsop->OpenList();
        // One test switches rounding on. With it off, the proposal for a debt of 1234.56 is 1234
        // and not 1235.
        F_Main->RoundTotal = false;
    }
    void TearDown() override {
        // Closing the queries keeps rows read in this test from showing up as current rows in the
        // next one. A test that opens a further list on these screens should have its query added
        // here.
        for (DataSet* q : {FR_tartozasok->uepenzQ, FR_tartozasok->bufvQ, FR_tartozasok->bufQ,
                           FR_tartozasok->berlvQ, FR_tartozasok->berlQ, FR_ucsegyen->ucse_penztarQ,
                           FR_ucsegyen->ucse_berletQ, FR_egeszsegpenztar->epQ, FR_ugyfelcsop->ucsopQ})
            q->close();
        // openDebts and the pay-out test set this flag; left on, a later payment could end at the
        // reception desk instead of on the debt screen.
        FR_tartozasok->FromReception = false;
        CashScreenTest::TearDown();
    }

    // The debt screen for a client, as the client screen opens it.
    void openDebts(int clientId, bool fromDesk = false) {
        // The field is emptied before the id goes in, so that opening the same client a second
        // time still changes the text. The tests reopen one client after altering the balance or
        // the rows and expect fresh figures.
        SetScreenEditText(QStringLiteral("FR_tartozasok"), QStringLiteral("e_tartozas_uid"), QString());
        SetScreenEditText(QStringLiteral("FR_tartozasok"), QStringLiteral("e_tartozas_uid"),
                          QString::number(clientId));
        // Set before the frames are shown, so the screen already knows where it was opened from
        // when it appears.
        FR_tartozasok->FromReception = fromDesk;
        F_Main->ShowFrames(FR_tartozasok, FR_tartozasokbutt);
        kvtest::processEvents();
        // Messages caused by opening the screen are dropped here; what a test reads afterwards
        // comes from its own keys.
        env->resetMessageLine();
    }
    static QString balanceText(const char* amount) { return HuAmount(M(amount)); }
    // Returns the client's cash items in booking order as type:amount pairs, for example
    // "12:1234,4:400". Adding 0e0 turns the decimal column into a double, so 1234.00 prints as
    // 1234 while -999.44 keeps its fraction.
    static QString items(int clientId) {
        return value(QStringLiteral("SELECT group_concat(concat(pt_type, ':', pt_cash + 0e0) ORDER BY pt_id) "
                                    "FROM kv_ptetel WHERE pt_uid = ?"),
                     {clientId});
    }
    // Reads the colour from the widget's palette, so it sees a colour set through the Text role.
    static QColor textColor(QWidget* w) { return w->palette().color(QPalette::Text); }
};

// ---- The debt screen ------------------------------------------------------------------------------------

TEST_F(BalanceScreenTest, TheDebtScreenShowsTheClientProposesTheDebtAndTakesPayments) {
    // A negative balance is a debt. The fraction is there to show that the proposal drops it:
    // 1234.56 owed gives 1234 to pay.
    exec(QStringLiteral("UPDATE kv_users SET u_egyenleg = -1234.56, u_vonalkod = '0000042' WHERE u_id = ?"),
         {client});
    openDebts(client);
    TFR_tartozasok* s = FR_tartozasok;
    ASSERT_EQ(F_Main->ContentFrame, s);
    EXPECT_EQ(s->e_tartozas_uname->text(), QStringLiteral("Kiss Anna"));
    EXPECT_EQ(s->l_tartvonalkod->text(), QStringLiteral("*0000042*"));
    EXPECT_EQ(s->e_tartozas_egyenleg->text(), balanceText("-1234.56"));
    // Dark red marks a debt; the same field turns green further down once the balance is positive.
    EXPECT_EQ(textColor(s->e_tartozas_egyenleg), QColor(128, 0, 0));
    EXPECT_EQ(s->e_tartozas_befizet->text(), QStringLiteral("1234"));
    EXPECT_EQ(s->e_tart_penz->text(), QStringLiteral("1"));
    EXPECT_EQ(QApplication::focusWidget(), s->e_tartozas_uname);
    // Rounded to 5 when the settings say so.
    F_Main->RoundTotal = true;
    // The screen has to be opened again for the changed setting to reach the proposal: 1234.56
    // rounds to 1235, the nearest multiple of 5.
    openDebts(client);
    EXPECT_EQ(s->e_tartozas_befizet->text(), QStringLiteral("1235"));
    F_Main->RoundTotal = false;
    openDebts(client);

    // F12 puts the payment keys beside the screen; F7 pays the proposal by bank card.
    key(Qt::Key_F12);
    // Only the key frame changes on F12. The debt screen stays as the content, because the amount
    // to be paid is still typed there.
    ASSERT_EQ(F_Main->ButtonFrame, FR_fiz_tart);
    EXPECT_EQ(F_Main->ContentFrame, s);
    key(Qt::Key_F7);
    EXPECT_EQ(items(client), QStringLiteral("12:1234"));
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("ue_kifizet")));
    // -1234.56 + 1234 leaves -0.56. The next proposal is 0, since what is left of the debt is only
    // a fraction.
    EXPECT_EQ(s->e_tartozas_egyenleg->text(), balanceText("-0.56"));
    EXPECT_EQ(s->e_tartozas_befizet->text(), QStringLiteral("0"));
    // A booked payment puts the screen's own keys back, which is why each further payment in this
    // test starts with F12 again.
    EXPECT_EQ(F_Main->ButtonFrame, FR_tartozasokbutt);
    EXPECT_EQ(s->uepenzQ->recordCount(), 1);
    EXPECT_EQ(s->kv_penzsum->text(), balanceText("1234"));
    // Amounts look alike in the fields and the lists (the list's amount column is the 4th), and a sum
    // of nothing shows no sign.
    const QAbstractItemModel* list = s->dbg_->model();
    ASSERT_EQ(list->rowCount(), 1);
    // HuAmount ends its text with a blank that the list cell lacks, so one is appended before the
    // two are compared.
    EXPECT_EQ(list->data(list->index(0, 3)).toString() + QLatin1Char(' '), balanceText("1234"));
    EXPECT_EQ(list->data(list->index(0, 3), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(s->kv_bufsum->text(), balanceText("0"));
    EXPECT_EQ(s->kv_berl_sum->text(), balanceText("0"));

    // A pay-out larger than the balance is refused; a mixed pay-in books one item per part.
    key(Qt::Key_F12);
    type(s->e_tartozas_befizet, QStringLiteral("-500"));
    key(Qt::Key_F5);
    // The balance is -0.56 here, so nothing can be paid out. The refusal books nothing: the items
    // checked after the mixed payment contain no -500.
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("ue_kifiz")));
    type(s->e_tartozas_befizet, QStringLiteral("1000"));
    {
        // The handler answers the dialog that F10 opens and must be alive while the key is
        // handled, hence the block around both. A dialog of another type fails the test and is
        // answered with false.
        Dialogs::ScopedHandler operatorAnswers([](const Dialogs::Request& r) {
            auto dlg = qobject_cast<TVegyesFizDlg*>(r.dialog);
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return false;
            // The parts add up to the 1000 typed on the screen. Each field is emptied by selection
            // and Backspace first, so a value already in it can't mix with the typed digits.
            for (auto [edit, amount] :
                 {std::pair{dlg->e_keszpenz, "400"}, std::pair{dlg->e_bankkartya, "600"}}) {
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Backspace);
                QTest::keyClicks(edit, QString::fromLatin1(amount));
            }
            QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
            return true;
        });
        key(Qt::Key_F10);
    }
    // The two parts become separate items, cash as type 4 and card as type 12, the type the single
    // card payment also used.
    EXPECT_EQ(items(client), QStringLiteral("12:1234,4:400,12:600"));
    // -0.56 + 400 + 600 = 999.44.
    EXPECT_EQ(s->e_tartozas_egyenleg->text(), balanceText("999.44"));
    EXPECT_EQ(textColor(s->e_tartozas_egyenleg), QColor(0, 128, 0));
    // Cancelled, the mixed payment books nothing and says nothing.
    key(Qt::Key_F12);
    type(s->e_tartozas_befizet, QStringLiteral("300"));
    // Cleared just before the key, so the empty message list checked below speaks for the
    // cancelled payment alone.
    env->resetMessageLine();
    {
        Dialogs::ScopedHandler cancel([](const Dialogs::Request& r) {
            if (auto dlg = qobject_cast<TVegyesFizDlg*>(r.dialog))
                QTest::mouseClick(dlg->CancelBtn, Qt::LeftButton);
            return false;
        });
        key(Qt::Key_F10);
    }
    EXPECT_TRUE(env->messages().isEmpty());

    // A pay-out from the desk: "ue_negue", then back to the reception desk.
    s->FromReception = true;
    // Exactly the whole balance, which is the largest pay-out allowed. No F12 is needed first:
    // cancelling the mixed payment left the payment keys in place, so F5 still means cash.
    type(s->e_tartozas_befizet, QStringLiteral("-999.44"));
    key(Qt::Key_F5);
    EXPECT_EQ(items(client), QStringLiteral("12:1234,4:400,12:600,5:-999.44"));
    const auto messages = env->messages();
    // Checked before indexing from the end. The pay-out message is looked for in the last place
    // but one, because another message follows it on the way back to the reception desk.
    ASSERT_GE(messages.size(), 2);
    EXPECT_EQ(messages[messages.size() - 2], std::make_pair(1, text("ue_negue")));
    EXPECT_EQ(F_Main->ContentFrame, FindForm(QStringLiteral("FR_azon_ugyfelek")));
    EXPECT_EQ(value(QStringLiteral("SELECT u_egyenleg + 0e0 FROM kv_users WHERE u_id = ?"), {client}), "0");
}

TEST_F(BalanceScreenTest, ABalanceItemIsReversedAndTheRowKeysOpenWhatARowStandsFor) {
    // The pay-in is booked directly through BalancePayments, so this test starts from a known item
    // without going through the payment keys.
    BalancePayments pay(*F_Main->DB, desk);
    const BalanceOutcome in = pay.PayBalance(client, 1, M("2500"), BalancePaymentMode::Voucher);
    ASSERT_TRUE(in.ok);
    // What F1 to F4 open: the screens the buffet and pass screens register.
    const DocumentScreen* oldPass = FindDocumentScreen(CashDocument::Pass);
    const DocumentScreen* oldSale = FindDocumentScreen(CashDocument::Buffet);
    // The registered screens are copied by value, since the pointers may refer to entries that the
    // registrations below replace. An empty DocumentScreen stands for none registered.
    const DocumentScreen keepPass = oldPass ? *oldPass : DocumentScreen();
    const DocumentScreen keepSale = oldSale ? *oldSale : DocumentScreen();
    QStringList opened;
    // The recorders note the document id each key passes on, so the test can tell which row was
    // opened without needing the real pass and buffet screens.
    RegisterDocumentScreen(CashDocument::Pass,
                           {[&](const CashItem& i) {
                                opened << QStringLiteral("pass %1 of %2").arg(i.documentId).arg(i.clientId);
                            },
                            {}});
    RegisterDocumentScreen(
        CashDocument::Buffet,
        {[&](const CashItem& i) { opened << QStringLiteral("sale %1").arg(i.documentId); }, {}});

    openDebts(client);
    TFR_tartozasok* s = FR_tartozasok;
    // Empty lists: the keys do nothing.
    for (Qt::Key k : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4})
        key(k);
    EXPECT_TRUE(opened.isEmpty());

    // F7 asks, then reverses the selected pay-in.
    ASSERT_EQ(s->uepenzQ->recordCount(), 1);
    {
        Answers yes(true);
        key(Qt::Key_F7);
        EXPECT_EQ(yes.asked, QStringList{text("str_penz")});
    }
    // A reversal deletes nothing. It books a second item of the same type with the opposite sign,
    // and the screen's list then shows neither of the pair.
    EXPECT_EQ(items(client), QStringLiteral("22:2500,22:-2500"));
    EXPECT_EQ(s->uepenzQ->recordCount(), 0);
    EXPECT_EQ(s->e_tartozas_egyenleg->text(), balanceText("0"));
    // F7 on an empty list does nothing.
    {
        // The question would still be answered with yes here, so a wrongly started reversal would
        // show up as an extra item.
        Answers yes(true);
        key(Qt::Key_F7);
    }
    EXPECT_EQ(items(client), QStringLiteral("22:2500,22:-2500"));

    // Rows of every list: each key opens its row.
    exec(QStringLiteral("INSERT INTO kv_bufehead (bh_id, bh_user, bh_date, bh_kp) VALUES (71, ?, NOW(), 0), "
                        "(72, ?, NOW() - INTERVAL 1 DAY, 1)"),
         {client, client});
    // Each row is shaped for one list. Sale 72 carries the rebate of 30, and its price of 300
    // stays out of the total; sale 71 was bought on the balance and counts with 800.
    exec(QStringLiteral(
             "INSERT INTO kv_bufe (b_head, b_userid, b_brutto, b_visszaforgat) VALUES (71, ?, 800, 0), "
             "(72, ?, 300, 30)"),
         {client, client});
    // Pass 81 brings only its rebate of 900, not its price of 9000, because its payment mode is 1.
    // Pass 82 has mode 0 but state 1, so it is listed while its 6000 is left out of the sum.
    exec(QStringLiteral(
             "INSERT INTO kv_berletek (b_id, b_user, b_brutto, b_visszaforgat, b_fizmod, b_allapot, "
             "b_eladas) VALUES (81, ?, 9000, 900, 1, 0, NOW()), (82, ?, 6000, 0, 0, 1, NOW())"),
         {client, client});
    // The id is kept to check later that F5 lands on this very item. QList::value gives 0 instead
    // of failing if nothing was booked.
    const int third = pay.PayBalance(client, 1, M("100"), BalancePaymentMode::Cash).itemIds.value(0);
    auto passes = qobject_cast<TFrameBase*>(FindForm(QStringLiteral("FR_berletkezeles")));
    ASSERT_NE(passes, nullptr);
    // Set on purpose, so that finding it false after the keys proves that opening a pass from this
    // screen clears it.
    passes->FromReception = true;
    // Opened again so that the lists read the new rows. The expected total is 30 + 900 - 800 + 100
    // = 230; the reversed 2500 adds nothing.
    openDebts(client);
    // Rebates 30 and 900 in, 800 bought on the balance, the pass in state 1 not counted, 100 paid in.
    EXPECT_EQ(s->kv_ue_sum->text(), balanceText("230"));
    for (Qt::Key k : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4})
        key(k);
    // F1 opens the sale with the rebate, F2 the sale on the balance, F3 the pass with the rebate
    // and F4 the other pass.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("sale 72"), QStringLiteral("sale 71"),
                                   QStringLiteral("pass 81 of %1").arg(client),
                                   QStringLiteral("pass 82 of %1").arg(client)}));
    EXPECT_FALSE(passes->FromReception);
    EXPECT_EQ(PassStateColor(1), QColor(255, 0, 0));
    EXPECT_EQ(PassStateColor(2), QColor(255, 255, 0));
    // An invalid colour means the state has no colour of its own.
    EXPECT_FALSE(PassStateColor(0).isValid());
    // F5: the cash register screen shows the selected item.
    key(Qt::Key_F5);
    EXPECT_EQ(F_Main->ContentFrame, FR_penztar);
    EXPECT_EQ(FR_penztar->ptQ->toInt(QStringLiteral("pt_id")), third);

    // The recorders refer to the local list "opened", so the kept screens have to be registered
    // again before this function ends.
    RegisterDocumentScreen(CashDocument::Pass, keepPass);
    RegisterDocumentScreen(CashDocument::Buffet, keepSale);
}

TEST_F(BalanceScreenTest, TheDebtScreenOnAClosedRegisterHandsItToTheOpeningScreen) {
    F_Main->RegisterId = 2; // closed
    openDebts(client);
    EXPECT_EQ(F_Main->ContentFrame, FR_pzaras);
    F_Main->RegisterId = 1;
    openDebts(client);
    EXPECT_EQ(F_Main->ContentFrame, FR_tartozasok);
    // Picking a closed register asks the opening screen to open it.
    FR_tartozasok->e_tart_penz_name->setText(QStringLiteral("Büfé"));
    // The name was set first, so both fields agree by the time the id changes.
    FR_tartozasok->e_tart_penz->setText(QStringLiteral("2"));
    kvtest::processEvents();
    EXPECT_EQ(F_Main->ContentFrame, FR_pzaras);
    // The opening screen took the register handed to it.
    EXPECT_EQ(FR_pzaras->CurrentRegisterId, 2);
    EXPECT_EQ(FR_pzaras->e_pz_penztar->text(), QStringLiteral("2"));
    // The request is used up once taken over; left at 2, it could send a later visit to the
    // opening screen back to that register.
    EXPECT_EQ(FR_pzaras->RequestedRegisterId, 0);
}

// ---- The payment frames ---------------------------------------------------------------------------------

struct KeyCase {
    Qt::Key key;
    // What the recorders are expected to note for the key, in the form of the routine's arguments
    // or name. An empty string means the key must call nothing.
    QString call;
};

TEST_F(BalanceScreenTest, EveryPaymentFrameCallsItsRoutineWithTheModeOfItsKey) {
    QStringList calls;
    // The frame is shown anew for each key, and the list is cleared only after that, so just the
    // key's own calls are counted. Joining them with commas exposes a double call: "7,7" would not
    // equal "7".
    auto press = [&](QWidget* frame, const QList<KeyCase>& cases) {
        for (const KeyCase& c : cases) {
            SCOPED_TRACE(c.call.toStdString());
            // With nullptr as the content, only the key frame is replaced.
            F_Main->ShowFrames(nullptr, frame);
            kvtest::processEvents();
            calls.clear();
            key(c.key);
            EXPECT_EQ(calls.join(QLatin1Char(',')), c.call);
        }
    };

    // The pass sale: nothing until the pass screen registers its routine.
    F_Main->ShowFrames(FR_penztar, FR_penztarbutt);
    kvtest::processEvents();
    // The routines belong to frames that outlive this test, and the recorders refer to its locals,
    // so each section saves the old routine and sets it back at its end.
    const PassPaymentRoutine oldPass = FR_fiz_berlet_butt->Routine();
    FR_fiz_berlet_butt->SetRoutine({});
    F_Main->ShowFrames(nullptr, FR_fiz_berlet_butt);
    kvtest::processEvents();
    // Payment buttons depend on the routine, but F9 leads to the reception desk and stays usable
    // without one.
    EXPECT_FALSE(FR_fiz_berlet_butt->sb_fizm_5->isEnabled());
    EXPECT_TRUE(FR_fiz_berlet_butt->sb_fizm_9->isEnabled());
    bool party = false;
    // The second function decides whether F6 may be used. It refers to the local flag, so changing
    // the flag and showing the frame again is enough to open the key.
    FR_fiz_berlet_butt->SetRoutine(
        {[&](int mode) { calls << QString::number(mode); }, [&] { return party; }});
    // The digits are the pass sale's payment modes and don't follow the order of the keys.
    press(FR_fiz_berlet_butt, {{Qt::Key_F2, "7"},
                               {Qt::Key_F3, "3"},
                               {Qt::Key_F4, "4"},
                               {Qt::Key_F5, "1"},
                               {Qt::Key_F6, ""},
                               {Qt::Key_F7, "2"},
                               {Qt::Key_F8, "5"},
                               {Qt::Key_F10, "6"},
                               {Qt::Key_F11, "8"},
                               {Qt::Key_F1, ""}});
    party = true;
    press(FR_fiz_berlet_butt, {{Qt::Key_F6, "0"}});
    // A button the operator's rights disabled stays so, and its key does nothing.
    SetRightsDisabled(FR_fiz_berlet_butt->sb_fizm_7, true);
    // press shows the frame again before the key, so this also proves that showing it does not
    // re-enable a button the rights have switched off.
    press(FR_fiz_berlet_butt, {{Qt::Key_F7, ""}});
    EXPECT_FALSE(FR_fiz_berlet_butt->sb_fizm_7->isEnabled());
    SetRightsDisabled(FR_fiz_berlet_butt->sb_fizm_7, false);
    // F12: the pass screen's own keys beside the content that stays; F9 the reception desk.
    key(Qt::Key_F12);
    EXPECT_EQ(F_Main->ButtonFrame, FindForm(QStringLiteral("FR_berletkezelesbutt")));
    EXPECT_EQ(F_Main->ContentFrame, FR_penztar);
    // F12 has swapped the key frame, so the payment keys must come back before F9 can be tried on
    // them.
    F_Main->ShowFrames(nullptr, FR_fiz_berlet_butt);
    kvtest::processEvents();
    key(Qt::Key_F9);
    EXPECT_EQ(F_Main->ContentFrame, FindForm(QStringLiteral("FR_azon_ugyfelek")));
    FR_fiz_berlet_butt->SetRoutine(oldPass);

    // The buffet: each key its routine; a routine not registered leaves its key disabled.
    const BuffetPaymentRoutines oldBuffet = FR_fiz_bufe->Routines();
    // Builds a recorder for one routine: the shared list is held by reference, the name by value.
    auto rec = [&](const char* name) { return [&calls, name] { calls << QString::fromLatin1(name); }; };
    BuffetPaymentRoutines b;
    b.payByHolidayCheque = rec("cheque");
    b.payByHealthFund = rec("fund");
    b.payByVoucher = rec("voucher");
    b.payCash = rec("cash");
    b.payFromBalance = rec("balance");
    b.payByCard = rec("card");
    b.payByTransfer = rec("transfer");
    // payMixed is still unset at this point, which is what leaves F10 disabled in the first round.
    // It is filled in and the whole set handed over again below.
    FR_fiz_bufe->SetRoutines(b);
    press(FR_fiz_bufe, {{Qt::Key_F2, "cheque"},
                        {Qt::Key_F3, "fund"},
                        {Qt::Key_F4, "voucher"},
                        {Qt::Key_F5, "cash"},
                        {Qt::Key_F6, "balance"},
                        {Qt::Key_F7, "card"},
                        {Qt::Key_F8, "transfer"},
                        {Qt::Key_F10, ""},
                        {Qt::Key_F11, ""}});
    EXPECT_FALSE(FR_fiz_bufe->sb_fizbuf_10->isEnabled());
    b.payMixed = rec("mixed");
    FR_fiz_bufe->SetRoutines(b);
    press(FR_fiz_bufe, {{Qt::Key_F10, "mixed"}});
    key(Qt::Key_F12);
    EXPECT_EQ(F_Main->ButtonFrame, FindForm(QStringLiteral("FR_bufebutt")));
    FR_fiz_bufe->SetRoutines(oldBuffet);

    // The debt pay-in: balance payment modes.
    const TFR_fiz_tart::Routine oldDebt = FR_fiz_tart->CurrentRoutine();
    FR_fiz_tart->SetRoutine([&](int mode) { calls << QString::number(mode); });
    // These modes are numbered differently from the pass sale's: F5 gives 0 here and 1 there, F3
    // gives 1 here and 3 there. A mode must not be carried from one frame to the other.
    press(FR_fiz_tart, {{Qt::Key_F2, "7"},
                        {Qt::Key_F3, "1"},
                        {Qt::Key_F4, "3"},
                        {Qt::Key_F5, "0"},
                        {Qt::Key_F6, ""},
                        {Qt::Key_F7, "2"},
                        {Qt::Key_F8, "4"},
                        {Qt::Key_F10, "6"},
                        {Qt::Key_F11, ""}});
    key(Qt::Key_F12);
    EXPECT_EQ(F_Main->ButtonFrame, FR_tartozasokbutt);
    FR_fiz_tart->SetRoutine(oldDebt);

    // The group pay-in: the group and amount of the group balance screen, and the kind.
    const TFR_ucsegyfiz_butt::Routine oldGroup = FR_ucsegyfiz_butt->CurrentRoutine();
    // The frame reads the group and the amount from the fields of the group balance screen itself,
    // so the test only has to fill those fields and press a key.
    FR_ucsegyfiz_butt->SetRoutine([&](int group, Money amount, int kind) {
        calls << QStringLiteral("%1/%2/%3").arg(group).arg(amount.toString(2)).arg(kind);
    });
    FR_ucsegyen->e_ucse_ucsid->setText(QStringLiteral("7"));
    // A Hungarian amount with a blank between thousands and a decimal comma; it must arrive as
    // 1500.50.
    FR_ucsegyen->e_ucse_fizet->setText(QStringLiteral("1 500,5"));
    press(FR_ucsegyfiz_butt, {{Qt::Key_F3, "7/1500.50/2"},
                              {Qt::Key_F4, "7/1500.50/3"},
                              {Qt::Key_F5, "7/1500.50/0"},
                              {Qt::Key_F7, "7/1500.50/1"},
                              {Qt::Key_F8, "7/1500.50/4"},
                              {Qt::Key_F2, ""}});
    FR_ucsegyen->e_ucse_fizet->setText(QStringLiteral("sok"));
    // Text that is no number arrives as 0.00 and the routine is still called. Refusing a zero
    // amount is left to the booking, as the group balance test shows.
    press(FR_ucsegyfiz_butt, {{Qt::Key_F5, "7/0.00/0"}});
    key(Qt::Key_F12);
    EXPECT_EQ(F_Main->ButtonFrame, FR_ucsegyen_butt);
    FR_ucsegyfiz_butt->SetRoutine(oldGroup);
    FR_ucsegyen->e_ucse_ucsid->clear();
    FR_ucsegyen->e_ucse_fizet->clear();
}

// ---- The group balance screen ---------------------------------------------------------------------------

TEST_F(BalanceScreenTest, TheGroupBalanceScreenShowsAGroupAndTakesItsPayIns) {
    const int group =
        exec(QStringLiteral("INSERT INTO kv_ucsoportok (ucs_csoport, ucs_egyenleg) VALUES ('Úszók', 5000)"));
    exec(QStringLiteral(
             "INSERT INTO kv_berletek (b_csoport, b_user, b_brutto, b_fizmod, b_allapot, b_eladas, b_login) "
             "VALUES (?, ?, 1200, 0, 0, NOW(), 'anna')"),
         {group, client});
    // SetUp opened the group list before this group existed, so it is read again.
    FR_ugyfelcsop->OpenList();
    TFR_ucsegyen* s = FR_ucsegyen;
    // As the client group screen's F6 opens it.
    SetScreenEditText(QStringLiteral("FR_ucsegyen"), QStringLiteral("e_ucse_ucsid"), QStringLiteral("0"));
    // The id goes to 0 first and gets its real value last, so the group is loaded by a change of
    // text, with the name already in place.
    SetScreenEditText(QStringLiteral("FR_ucsegyen"), QStringLiteral("e_ucse_ucsname"),
                      QStringLiteral("Úszók"));
    SetScreenEditText(QStringLiteral("FR_ucsegyen"), QStringLiteral("e_ucse_ucsid"), QString::number(group));
    F_Main->ShowFrames(s, FR_ucsegyen_butt);
    kvtest::processEvents();
    EXPECT_EQ(s->e_ucse_penzid->text(), QStringLiteral("1"));
    EXPECT_EQ(s->s_ucse_egyen->text(), HuAmount(M("5000")));
    EXPECT_EQ(s->ucse_berletQ->recordCount(), 1);
    EXPECT_EQ(s->ucse_berletQ->str(QStringLiteral("name")), QStringLiteral("Kiss Anna"));
    EXPECT_EQ(s->kv_ucse_berlet->text(), HuAmount(M("1200")));
    // The total is pay-ins minus passes, 0 - 1200. The stored balance of 5000 is shown separately
    // and plays no part in it.
    EXPECT_EQ(s->kv_ucse_ossz->text(), HuAmount(M("-1200")));

    // F12, an amount, F4: a voucher pay-in, shown at once; the amount stays and nothing is said.
    key(Qt::Key_F12);
    ASSERT_EQ(F_Main->ButtonFrame, FR_ucsegyfiz_butt);
    type(s->e_ucse_fizet, QStringLiteral("20000"));
    env->resetMessageLine();
    key(Qt::Key_F4);
    // A group pay-in has no client, and ifnull turns the missing pt_uid into "-", because concat
    // would otherwise return NULL for the whole text. Type 24 is the voucher item.
    EXPECT_EQ(value(QStringLiteral(
                  "SELECT concat(pt_type, '/', ifnull(pt_uid, '-'), '/', pt_ucsop) FROM kv_ptetel")),
              QStringLiteral("24/-/%1").arg(group));
    EXPECT_EQ(s->ucse_penztarQ->recordCount(), 1);
    // 5000 + 20000 = 25000 for the stored balance, and 20000 - 1200 = 18800 for the total below.
    EXPECT_EQ(s->s_ucse_egyen->text(), HuAmount(M("25000")));
    EXPECT_EQ(s->kv_ucse_penztar->text(), HuAmount(M("20000")));
    EXPECT_EQ(s->kv_ucse_ossz->text(), HuAmount(M("18800")));
    EXPECT_EQ(s->e_ucse_fizet->text(), QStringLiteral("20000"));
    EXPECT_TRUE(env->messages().isEmpty());
    // Without an amount: "ucse_ossz"; on a register closed meanwhile: "e_pznn"; nothing booked.
    type(s->e_ucse_fizet, QStringLiteral("0"));
    // Unlike on the debt screen, the payment keys stay up after a pay-in, so F5 works without
    // another F12.
    key(Qt::Key_F5);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("ucse_ossz")));
    type(s->e_ucse_fizet, QStringLiteral("100"));
    // The closing is written straight to the table while the screen is open, so the refusal shows
    // that the register's state is checked at booking time and not only when the screen opens.
    exec(QStringLiteral(
        "INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid) VALUES (NOW(), 0, 1, 1)"));
    key(Qt::Key_F5);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("e_pznn")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_ptetel")), QStringLiteral("1"));
    EXPECT_EQ(s->s_ucse_egyen->text(), HuAmount(M("25000")));

    // Group 0: everything 0 and the lists closed; F6 of the screen's keys goes to the groups.
    s->e_ucse_ucsid->setText(QStringLiteral("0"));
    EXPECT_FALSE(s->ucse_penztarQ->isOpen());
    EXPECT_FALSE(s->ucse_berletQ->isOpen());
    for (QLabel* l : {s->s_ucse_egyen, s->kv_ucse_penztar, s->kv_ucse_berlet, s->kv_ucse_ossz})
        EXPECT_EQ(l->text(), HuAmount(Money()));
    // The payment keys are still beside the screen; its own keys must be shown for F6 to lead to
    // the groups.
    F_Main->ShowFrames(s, FR_ucsegyen_butt);
    kvtest::processEvents();
    key(Qt::Key_F6);
    EXPECT_EQ(F_Main->ContentFrame, FR_ugyfelcsop);
}

// ---- Health funds ---------------------------------------------------------------------------------------

TEST_F(BalanceScreenTest, HealthFundsAreKeptAndServeTheInvoiceEditor) {
    const int vitalis = exec(QStringLiteral("INSERT INTO kv_ep (ep_nev, ep_cim, ep_szamlaszam, kv_klubid) "
                                            "VALUES ('Vitális', 'Budapest', '1177', 1)"));
    // This fund belongs to another club and has no account number, which covers both the list
    // across clubs and an empty account in GetFund.
    const int other = exec(QStringLiteral("INSERT INTO kv_ep (ep_nev, ep_cim, ep_szamlaszam, kv_klubid) "
                                          "VALUES ('Fiók pénztár', 'Szeged', '', 2)"));
    TFR_egeszsegpenztar* s = FR_egeszsegpenztar;
    ASSERT_TRUE(s->LoadFunds());
    EXPECT_EQ(s->epQ->recordCount(), 2); // every club's
    F_Main->ShowFrames(s, FR_egeszsegpenztar_butt);
    kvtest::processEvents();
    F_Main->LocateInt(s->epQ, QStringLiteral("ep_id"), vitalis);
    EXPECT_EQ(s->e_ep_name->text(), QStringLiteral("Vitális"));

    // GetFund: the list's current row as the list holds it; any other fund from the database.
    exec(QStringLiteral("UPDATE kv_ep SET ep_nev = 'Vitális Új' WHERE ep_id = ?"), {vitalis});
    QString name, address, account;
    // The name was changed in the database without reopening the list, so getting the old name
    // back proves that the current row is answered from the list.
    s->GetFund(vitalis, name, address, account);
    EXPECT_EQ(QStringList({name, address, account}), QStringList({"Vitális", "Budapest", "1177"}));
    s->GetFund(other, name, address, account);
    EXPECT_EQ(QStringList({name, address, account}), QStringList({"Fiók pénztár", "Szeged", ""}));
    env->resetMessageLine();
    // The variables still hold the previous fund, so the empty strings show that an unknown id
    // overwrites them, and it does so without a message.
    s->GetFund(999999, name, address, account);
    EXPECT_EQ(QStringList({name, address, account}), QStringList({"", "", ""}));
    EXPECT_TRUE(env->messages().isEmpty());

    // F4 and F2: the name first, then the address; the account may stay empty.
    key(Qt::Key_F4);
    // The empty id marks a new fund: F2 then inserts and reports "ep_sav". Once saved, the id is
    // in the field and the next F2 updates the same row with "ep_upd".
    EXPECT_TRUE(s->e_ep_id->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), s->e_ep_name);
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("er_epnev")));
    s->e_ep_name->setText(QStringLiteral("Harmónia"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("er_epcim")));
    s->e_ep_cim->setText(QStringLiteral("Győr, Baross út 1."));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("ep_sav")));
    const int harmonia = s->e_ep_id->text().toInt();
    EXPECT_EQ(value(QStringLiteral("SELECT concat(ep_nev, '|', ep_cim, '|', ep_szamlaszam, '|', kv_klubid) "
                                   "FROM kv_ep WHERE ep_id = ?"),
                    {harmonia}),
              QStringLiteral("Harmónia|Győr, Baross út 1.||1"));
    type(s->e_ep_szlsz, QStringLiteral("1040-0000"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("ep_upd")));
    EXPECT_EQ(value(QStringLiteral("SELECT ep_szamlaszam FROM kv_ep WHERE ep_id = ?"), {harmonia}),
              "1040-0000");

    // F8: a fund an invoice names stays; another goes after the question.
    exec(QStringLiteral("INSERT INTO kv_szla_fej (szla_tipus_id, szla_fiz_mod, szla_epid) VALUES (2, 2, ?)"),
         {vitalis});
    F_Main->LocateInt(s->epQ, QStringLiteral("ep_id"), vitalis);
    {
        // The question comes even for a fund that can't be deleted; the refusal, naming the table
        // that refers to it, follows the yes.
        Answers yes(true);
        key(Qt::Key_F8);
        EXPECT_EQ(yes.asked, QStringList{text("del_ep")});
    }
    EXPECT_EQ(lastMessage().second, FormatDelRef(text("delref"), QStringLiteral("kv_szla_fej")));
    // The two inserted funds and the one saved through the screen are all still there.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_ep")), "3");
    F_Main->LocateInt(s->epQ, QStringLiteral("ep_id"), harmonia);
    {
        // Answering no must leave the row alone; the same key with yes then deletes it.
        Answers no(false);
        key(Qt::Key_F8);
    }
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_ep")), "3");
    {
        Answers yes(true);
        key(Qt::Key_F8);
    }
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("ep_del")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_ep WHERE ep_id = ?"), {harmonia}), "0");

    // F6: the invoice editor.
    key(Qt::Key_F6);
    EXPECT_EQ(F_Main->ContentFrame, FindForm(QStringLiteral("FR_szla")));
}

} // namespace
