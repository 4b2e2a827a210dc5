// The cash register screen driven as an operator: Shift+F6 shows it on the workstation's register; a
// manual entry is checked in its order and booked; F8 reverses a manual entry or answers for the
// other types; F10 / F11 walk the links; F6 and F8 hand a document to its screen; ShowEntry shows one
// item with the filters following it; F3 makes pending invoice lines through the editor's hooks.

#include "screenfixture.h"

#include "cashlist.h"
#include "dbgrid.h"
#include "forms.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

Money M(const char* text) {
    return Money::fromString(QString::fromLatin1(text));
}

TEST_F(CashScreenTest, AManualEntryIsCheckedInOrderAndBooked) {
    showCashScreen();
    TFR_penztar* s = FR_penztar;
    ASSERT_EQ(F_Main->ContentFrame, s);
    ASSERT_EQ(F_Main->ButtonFrame, FR_penztarbutt);
    EXPECT_EQ(s->e_ppenztar->text(), QStringLiteral("1"));
    EXPECT_EQ(s->RegisterFilter, 1);
    EXPECT_EQ(QApplication::focusWidget(), s->e_penztar_uname);

    // A pass sold at this desk shows in the list at once; shown in the editor, F2 refuses to change it.
    const int sold = s->AddPassCash(1, client, M("9000"), QStringLiteral("-"), 5);
    ASSERT_NE(sold, 0);
    ASSERT_EQ(s->ptQ->recordCount(), 1);
    s->dbg_ptetel->setFocus();
    kvtest::processEvents();
    EXPECT_EQ(s->ShownItemId, sold);
    EXPECT_EQ(s->e_penztar_osszeg->text(), QStringLiteral("9000"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("pt_ars")));

    // F4 empties the editor; the checks come in their order.
    key(Qt::Key_F4);
    EXPECT_TRUE(s->NewEntryFlag);
    EXPECT_TRUE(s->e_penztar_osszeg->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), s->e_penztar_uname);
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("penz_nou")));
    s->e_penztar_uname->setText(QStringLiteral("Kiss Anna")); // as the client picker writes them
    s->e_penztar_uid->setText(QString::number(client));
    EXPECT_EQ(s->ClientFilter, client);
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("pz_ndesc")));
    type(s->m_penz_comment, QStringLiteral("posta"));
    for (const char* unreadable : {"abc", "0", ""}) {
        type(s->e_penztar_osszeg, QString::fromLatin1(unreadable));
        key(Qt::Key_F2);
        EXPECT_EQ(lastMessage(), std::make_pair(0, text("ue_noossz"))) << unreadable;
    }
    // More than its column holds: refused by the program, never by the server.
    for (const char* tooLarge : {"1000000000000", "-1000000000000"}) {
        type(s->e_penztar_osszeg, QString::fromLatin1(tooLarge));
        key(Qt::Key_F2);
        EXPECT_EQ(lastMessage(), std::make_pair(0, text("ossz_tulnagy"))) << tooLarge;
    }
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_ptetel")), "1");

    // While typed, the direction follows the amount; moving in the list leaves the new entry alone.
    type(s->e_penztar_osszeg, QStringLiteral("-2 500"));
    EXPECT_EQ(s->e_penztar_irany->text(), text("kiadas"));
    s->ptQ->first();
    EXPECT_EQ(s->e_penztar_osszeg->text(), QStringLiteral("-2 500"));
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("penz_save")));
    const int id = value(QStringLiteral("SELECT max(pt_id) FROM kv_ptetel")).toInt();
    const QVariantMap r = row(QStringLiteral("SELECT * FROM kv_ptetel WHERE pt_id = ?"), {id});
    EXPECT_EQ(r.value("pt_type").toInt(), 3);
    EXPECT_EQ(r.value("pt_cash").toString(), QStringLiteral("-2500.0000"));
    EXPECT_EQ(r.value("pt_irany").toInt(), 0);
    EXPECT_EQ(r.value("pt_uid").toInt(), client);
    EXPECT_EQ(r.value("pt_penztar").toInt(), 1);
    EXPECT_EQ(r.value("pt_mire").toString(), QStringLiteral("posta"));
    EXPECT_EQ(r.value("pt_login").toString(), env->operatorUser());
    EXPECT_EQ(r.value("kv_klubid").toInt(), 1);
    // The list shows it and the editor stands on it; moving loads rows again.
    EXPECT_FALSE(s->NewEntryFlag);
    EXPECT_EQ(s->ShownItemId, id);
    EXPECT_EQ(s->ptQ->str(QStringLiteral("irany")), text("kiadas"));
    s->ptQ->last();
    EXPECT_EQ(s->ShownItemId, sold);

    // Another desk closes the register meanwhile: refused, nothing booked.
    exec(QStringLiteral(
        "INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid) VALUES (NOW(), 0, 1, 1)"));
    key(Qt::Key_F4);
    s->e_penztar_uid->setText(QString::number(client2));
    type(s->m_penz_comment, QStringLiteral("jatt"));
    type(s->e_penztar_osszeg, QStringLiteral("100"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("e_pznn")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_ptetel")), "2");
}

TEST_F(CashScreenTest, F8ReversesAManualEntryAndAnswersForEveryOtherKindOfItem) {
    TFR_penztar* s = FR_penztar;
    showCashScreen();
    const int manual = s->AddManualCash(1, client, M("5000"), QStringLiteral("kölcsön"), 0);
    const int balance = s->AddBalanceCash(1, client, M("1000"), QStringLiteral("-"), 0);
    const int groupPayIn = s->AddGroupBalanceCash(1, 0, M("2000"), QStringLiteral("-"), 0);
    const int pass = s->AddPassCard(1, client2, M("9000"), QStringLiteral("-"), 44);
    const int sale = s->AddBuffetCash(1, 0, M("450"), QStringLiteral("-"), 31);
    ASSERT_TRUE(manual && balance && groupPayIn && pass && sale);
    ASSERT_EQ(s->ptQ->recordCount(), 5);
    auto select = [&](int id) {
        ASSERT_TRUE(s->ptQ->locate(QStringLiteral("pt_id"), id));
        env->resetMessageLine();
    };
    auto items = [&] { return value(QStringLiteral("SELECT count(*) FROM kv_ptetel")).toInt(); };

    // No to the question: nothing.
    select(manual);
    {
        Answers no(false);
        key(Qt::Key_F8);
        EXPECT_EQ(no.asked, QStringList{text("str_penz")});
    }
    EXPECT_EQ(items(), 5);

    // Yes: the counter-row, listed and painted red; F10 and F11 walk between the two.
    Answers yes(true);
    key(Qt::Key_F8);
    ASSERT_EQ(items(), 6);
    const int counter =
        value(QStringLiteral("SELECT pt_id FROM kv_ptetel WHERE pt_elozmeny = ?"), {manual}).toInt();
    EXPECT_EQ(value(QStringLiteral("SELECT pt_type FROM kv_ptetel WHERE pt_id = ?"), {counter}), "5");
    ASSERT_TRUE(s->ptQ->locate(QStringLiteral("pt_id"), counter));
    EXPECT_EQ(s->ptQ->str(QStringLiteral("allapot")), text("storno"));
    EXPECT_EQ(CashRowColor(true, client, false), QColor(255, 0, 0));
    key(Qt::Key_F10);
    EXPECT_EQ(s->ptQ->toInt(QStringLiteral("pt_id")), manual);
    EXPECT_EQ(s->ptQ->str(QStringLiteral("allapot")), text("stornozott"));
    key(Qt::Key_F11);
    EXPECT_EQ(s->ptQ->toInt(QStringLiteral("pt_id")), counter);
    key(Qt::Key_F11); // a counter-row has no successor: the list stays
    EXPECT_EQ(s->ptQ->toInt(QStringLiteral("pt_id")), counter);

    // The counter-row and the reversed entry are never reversed again.
    for (int id : {counter, manual}) {
        select(id);
        key(Qt::Key_F8);
        EXPECT_EQ(lastMessage(), std::make_pair(0, text("er_pzs")));
    }
    // Balance and group-balance items: "ugyfens", nothing changed.
    for (int id : {balance, groupPayIn}) {
        select(id);
        key(Qt::Key_F8);
        EXPECT_EQ(lastMessage(), std::make_pair(1, text("ugyfens")));
    }
    // A pass item while no pass screen is registered: its text only.
    const DocumentScreen* registered = FindDocumentScreen(CashDocument::Pass);
    const DocumentScreen passScreen = registered ? *registered : DocumentScreen();
    RegisterDocumentScreen(CashDocument::Pass, {});
    select(pass);
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("psredir_br")));
    EXPECT_EQ(items(), 6);

    // With the passes' and the buffet's screens registered: F8 runs the pass screen's storno on the
    // item's pass and client, F6 shows the sale; this screen writes nothing.
    QStringList calls;
    RegisterDocumentScreen(
        CashDocument::Pass,
        {[&](const CashItem& i) { calls << QStringLiteral("show pass %1").arg(i.documentId); },
         [&](const CashItem& i) {
             calls << QStringLiteral("storno pass %1 of %2").arg(i.documentId).arg(i.clientId);
         }});
    RegisterDocumentScreen(
        CashDocument::Buffet,
        {[&](const CashItem& i) { calls << QStringLiteral("show sale %1").arg(i.documentId); },
         [&](const CashItem&) { calls << QStringLiteral("storno sale"); }});
    select(pass);
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("psredir_br")));
    select(sale);
    key(Qt::Key_F6);
    select(manual);
    key(Qt::Key_F6); // no document behind a manual entry
    RegisterDocumentScreen(CashDocument::Pass, passScreen);
    RegisterDocumentScreen(CashDocument::Buffet, {});
    EXPECT_EQ(calls, (QStringList{QStringLiteral("storno pass 44 of %1").arg(client2),
                                  QStringLiteral("show sale 31")}));
    EXPECT_EQ(items(), 6);
    EXPECT_EQ(yes.asked.size(), 7); // every F8 asked first
}

TEST_F(CashScreenTest, ShowEntryMovesTheFiltersToTheItemAndStandsOnIt) {
    exec(QStringLiteral(
        "INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid) VALUES (NOW(), 1, 2, 1)"));
    int past = 0;
    {
        auto db = kvtest::OpenRoot();
        CashBook book(*db, desk);
        QString err;
        db->run(Sql("SET timestamp = UNIX_TIMESTAMP('2024-05-06 10:00:00')"), nullptr, &err);
        past = book.AddBuffetCard(2, client2, M("1200"), QStringLiteral("-"), 8);
        ASSERT_NE(past, 0) << book.lastMessageKey().toStdString();
    }
    FR_penztar->AddManualCash(1, client, M("10"), QStringLiteral("ma"), 0);
    showCashScreen();
    F_Main->ShowFrames(FR_users, FR_usersbutt);
    kvtest::processEvents();

    TFR_penztar* s = FR_penztar;
    s->ShowEntry(past);
    kvtest::processEvents();
    EXPECT_EQ(F_Main->ContentFrame, s);
    EXPECT_EQ(s->e_ppenztar->text(), QStringLiteral("2"));
    EXPECT_EQ(s->e_ppenztar_name->text(), QStringLiteral("Büfé"));
    EXPECT_EQ(s->e_penztar_uid->text(), QString::number(client2));
    EXPECT_EQ(s->e_penztar_uname->text(), QStringLiteral("Nagy Béla"));
    EXPECT_EQ(s->dtp_pl_start->date(), QDate(2024, 5, 6));
    EXPECT_EQ(s->dtp_pl_stop->date(), QDate(2024, 5, 6));
    EXPECT_TRUE(s->cb_pl_interval->isChecked());
    EXPECT_EQ(s->RegisterFilter, 2);
    EXPECT_EQ(s->ClientFilter, client2);
    EXPECT_EQ(s->ptQ->recordCount(), 1);
    EXPECT_EQ(s->ptQ->toInt(QStringLiteral("pt_id")), past);

    // An item that does not exist changes nothing.
    s->ShowEntry(past + 1000);
    EXPECT_EQ(s->RegisterFilter, 2);
    EXPECT_EQ(s->ptQ->toInt(QStringLiteral("pt_id")), past);
}

TEST_F(CashScreenTest, PickingAClosedRegisterHandsItToTheOpeningScreen) {
    showCashScreen();
    TFR_penztar* s = FR_penztar;
    const Sql listed = s->ptQ->sql();

    // The register picker over the registers' list: "B" finds "Büfé", which is closed.
    s->e_ppenztar_name->setFocus();
    QTest::keyClick(s->e_ppenztar_name, Qt::Key_B, Qt::NoModifier);
    kvtest::processEvents();
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    kvtest::processEvents();
    EXPECT_EQ(s->e_ppenztar->text(), QStringLiteral("2"));
    EXPECT_EQ(F_Main->ContentFrame, FR_pzaras);
    // The opening screen took the register over, once.
    EXPECT_EQ(FR_pzaras->CurrentRegisterId, 2);
    EXPECT_EQ(FR_pzaras->e_pz_penztar_name->text(), QStringLiteral("Büfé"));
    EXPECT_EQ(FR_pzaras->RequestedRegisterId, 0);
    EXPECT_EQ(s->ptQ->sql().rendered(), listed.rendered()); // not reloaded

    // Shown again: the workstation's register, which is open.
    showCashScreen();
    EXPECT_EQ(F_Main->ContentFrame, s);
    EXPECT_EQ(s->RegisterFilter, 1);

    // The workstation's register closed: the screen hands over at once.
    exec(QStringLiteral(
        "INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid) VALUES (NOW(), 0, 1, 1)"));
    F_Main->ShowFrames(FR_users, FR_usersbutt);
    kvtest::processEvents();
    showCashScreen();
    EXPECT_EQ(F_Main->ContentFrame, FR_pzaras);
}

TEST_F(CashScreenTest, F3PutsEachPassAndEachSaleOnThePendingInvoiceOnce) {
    TFR_penztar* s = FR_penztar;
    s->AddPassCash(1, client, M("5000"), QStringLiteral("-"), 70); // a mixed payment of one pass
    s->AddPassCard(1, client, M("4000"), QStringLiteral("-"), 70);
    s->AddBuffetCash(1, client, M("300"), QStringLiteral("-"), 80); // and of one sale
    s->AddBuffetCard(1, client, M("200"), QStringLiteral("-"), 80);
    s->AddManualCash(1, client, M("100"), QStringLiteral("x"), 80); // a document id that is no sale
    const int line1 =
        exec(QStringLiteral("INSERT INTO kv_bufe (b_head, b_cikk, b_menny) VALUES (80, 501, 2)"));
    const int line2 =
        exec(QStringLiteral("INSERT INTO kv_bufe (b_head, b_cikk, b_menny) VALUES (80, 502, 1)"));
    exec(QStringLiteral("DELETE FROM kv_szla_tetelek"));
    auto staged = [] {
        return value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(a_tetel_tipus, ':', a_tetel_kod, 'x', "
                                    "a_tetel_menny) ORDER BY a_tetel_sorszam) FROM kv_szla_tetelek WHERE "
                                    "a_tetel_fej_id = 0"));
    };
    showCashScreen();
    ASSERT_TRUE(FR_penztarbutt->sb_pm_3->isEnabled());

    s->dbg_ptetel->selectAll();
    key(Qt::Key_F3);
    EXPECT_EQ(staged(), QStringLiteral("2:%1x2,2:%2x1,1:70x1").arg(line1).arg(line2));
    ASSERT_EQ(F_Main->ContentFrame, FindForm(QStringLiteral("FR_szla")));
    key(Qt::Key_F10); // back to the cash register screen
    EXPECT_EQ(F_Main->ContentFrame, FR_penztar);
    EXPECT_EQ(F_Main->ButtonFrame, FR_penztarbutt);

    // A sale without lines stops the command: what was pending is dropped, the editor is not shown.
    exec(QStringLiteral("DELETE FROM kv_bufe"));
    s->dbg_ptetel->selectAll();
    key(Qt::Key_F3);
    EXPECT_EQ(staged(), QString());
    EXPECT_EQ(F_Main->ContentFrame, FR_penztar);
    exec(QStringLiteral("DELETE FROM kv_szla_tetelek"));
}

} // namespace
