// The goods receipt, stocktaking and transfer screens driven as an operator: their keys, pick fields,
// bar codes, the walk between receipts, the entry grid's keys, and their print forms read back from
// the printed PDF.

#include "goodsscreenfixture.h"

#include "cashlist.h"
#include "dbgrid.h"
#include "goodsui.h"
#include "hulocale.h"
#include "quicklocate.h"
#include "transaction.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>

namespace {

TEST_F(GoodsScreenTest, ReceiptScreenAddsCommitsReversesAndWalksBetweenReceipts) {
    TFR_bevtelezes* s = FR_bevtelezes;
    // The workstation's register is closed: the register opening screen takes over.
    exec(QStringLiteral(
        "INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid) VALUES (NOW(), 0, 1, 3)"));
    showModule(F_Main->sb_sF9);
    EXPECT_EQ(F_Main->ContentFrame, FR_pzaras);
    exec(QStringLiteral(
        "INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid) VALUES (NOW(), 1, 1, 3)"));
    showModule(F_Main->sb_sF9);
    ASSERT_EQ(F_Main->ContentFrame, s);
    EXPECT_EQ(s->e_be_cimid->text(), QStringLiteral("1"));
    EXPECT_EQ(s->e_be_cimname->text(), text("btyp_1"));
    EXPECT_EQ(s->e_be_penz->text(), QStringLiteral("1"));
    EXPECT_EQ(s->e_bevet_raktname->text(), QStringLiteral("Büfé"));

    // A bar code chooses the product with its last purchase price and a quantity of 1; an unknown code
    // chooses nothing.
    s->BarcodeRead(QStringLiteral("nincs-ilyen"));
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("vk_nincs") + QStringLiteral("nincs-ilyen")));
    s->BarcodeRead(QStringLiteral("5990001"));
    EXPECT_EQ(s->e_bevet_cid->text(), QString::number(cola));
    EXPECT_EQ(s->e_bevet_bear->text(), QStringLiteral("120.0000"));
    EXPECT_EQ(s->e_bevet_menny->text(), QStringLiteral("1"));
    type(s->e_bevet_menny, QStringLiteral("2,5"));
    EXPECT_EQ(s->e_bevet_ossz->text(), HuAmount(Money::fromInt(300)));
    QTest::keyClick(s->e_bevet_menny, Qt::Key_Return);
    kvtest::processEvents();
    EXPECT_EQ(s->betempQ->recordCount(), 1);
    EXPECT_TRUE(s->e_bevet_cid->text().isEmpty() || s->e_bevet_cid->text() == QStringLiteral("0"));
    EXPECT_EQ(s->e_vegosszesen->text(), HuAmount(Money::fromInt(300)));
    // F5 without a product; then a second line, deleted with F6, and a third.
    key(Qt::Key_F5);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("bev_not")));
    for (const char* code : {"5990002", "5990003"}) {
        s->BarcodeRead(QString::fromLatin1(code));
        type(s->e_bevet_menny, QStringLiteral("4"));
        key(Qt::Key_F5);
    }
    ASSERT_EQ(s->betempQ->recordCount(), 3);
    s->betempQ->first(); // the newest line: the bar
    key(Qt::Key_F6);
    EXPECT_EQ(s->betempQ->recordCount(), 2);
    EXPECT_EQ(s->e_vegosszesen->text(), HuAmount(Money::fromInt(300 + 480)));

    // F2: committed in cash, the list on the new receipt, the editor ready for the next one.
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("str_sav")));
    const int receipt = value(QStringLiteral("SELECT max(beh_id) FROM kv_bevet_head")).toInt();
    EXPECT_EQ(s->bevetfejQ->toInt(QStringLiteral("beh_id")), receipt);
    EXPECT_EQ(s->bevetQ->recordCount(), 2);
    EXPECT_EQ(s->betempQ->recordCount(), 0);
    EXPECT_TRUE(s->e_vegosszesen->text().isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT pt_type FROM kv_ptetel WHERE pt_okid = ?"), {receipt}),
              QStringLiteral("6"));
    EXPECT_EQ(value(QStringLiteral("SELECT pt_uid FROM kv_ptetel WHERE pt_okid = ?"), {receipt}),
              QString::number(client));
    EXPECT_EQ(stock(buffet, cola), Money::fromInt(2));
    F_Main->ShowFrames(FR_raktar, FR_raktar_butt); // the stores screen shows the new stock
    kvtest::processEvents();
    EXPECT_GE(FR_raktar->raktlQ->find(QStringLiteral("rm_cikk"), cola), 0);
    F_Main->ShowFrames(s, FR_bevetelezes_butt);
    kvtest::processEvents();

    // F8 asks first; No reverses nothing, Yes reverses.
    {
        Operator no(this, false);
        key(Qt::Key_F8);
        EXPECT_EQ(no.questions, QStringList{text("str_bevet")});
    }
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_bevet_head")), QStringLiteral("1"));
    Operator yes(this);
    key(Qt::Key_F8);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("bev_str")));
    const int reversal =
        value(QStringLiteral("SELECT beh_kovetkezmeny FROM kv_bevet_head WHERE beh_id = ?"), {receipt})
            .toInt();
    ASSERT_NE(reversal, 0);
    EXPECT_EQ(stock(buffet, cola), Money());
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("bevst_no")));

    // F11 and F10 walk between the two, moving the day filter to the other's day.
    exec(QStringLiteral("UPDATE kv_bevet_head SET beh_date = beh_date - INTERVAL 3 DAY WHERE beh_id = ?"),
         {receipt});
    s->LoadReceiptList();
    F_Main->LocateInt(s->bevetfejQ, QStringLiteral("beh_id"), reversal);
    ASSERT_EQ(s->bevetfejQ->toInt(QStringLiteral("beh_id")), reversal);
    EXPECT_EQ(s->bevetfejQ->recordCount(), 1);
    key(Qt::Key_F10);
    EXPECT_EQ(s->dtp_be_start->date(), QDate::currentDate().addDays(-3));
    EXPECT_EQ(s->dtp_be_stop->date(), QDate::currentDate().addDays(-3));
    EXPECT_EQ(s->bevetfejQ->toInt(QStringLiteral("beh_id")), receipt);
    EXPECT_EQ(s->e_be_summa->text(), HuAmount(Money::fromInt(780)));
    key(Qt::Key_F11);
    EXPECT_EQ(s->dtp_be_start->date(), QDate::currentDate());
    EXPECT_EQ(s->bevetfejQ->toInt(QStringLiteral("beh_id")), reversal);

    // F7 prints the current receipt.
    key(Qt::Key_F7);
    ASSERT_FALSE(yes.pdf.isEmpty());
    const QString printed = pdfText(yes.pdf);
    for (const QString& t : {text("bev_tit"), text("storno"), QStringLiteral("Kóla"), QStringLiteral("Víz"),
                             QStringLiteral("-780,00"), QStringLiteral("1. oldal")})
        EXPECT_TRUE(printed.contains(t)) << t.toStdString() << "\n" << printed.toStdString();
    ExpectStockConsistent();
}

TEST_F(GoodsScreenTest, TheLastPurchasePriceKeepsItsFourDecimals) {
    exec(QStringLiteral("UPDATE kv_cikk SET c_utolsobeker = 41.6667 WHERE c_id = ?"), {cola});
    showModule(F_Main->sb_sF9);
    TFR_bevtelezes* s = FR_bevtelezes;
    ASSERT_EQ(F_Main->ContentFrame, s);
    s->BarcodeRead(QStringLiteral("5990001"));
    type(s->e_bevet_menny, QStringLiteral("24"));
    key(Qt::Key_F5);
    EXPECT_EQ(Money::fromVariant(value(QStringLiteral("SELECT bet_bekersum FROM kv_bevet_temp"))),
              Money::fromString(QStringLiteral("1000.0008")));
    EXPECT_EQ(Money::fromVariant(value(QStringLiteral("SELECT bet_bekerar FROM kv_bevet_temp"))),
              Money::fromString(QStringLiteral("41.6667")));
}

TEST_F(GoodsScreenTest, TheStocktakingListPricesItsDifferencesInTheDefaultCategoryOfItsActivation) {
    stockUp(buffet, cola, "10");
    StocktakingService svc(*F_Main->DB);
    ASSERT_TRUE(svc.Save(CurrentDesk(), buffet, {{cola, Money::fromInt(8)}}).ok);
    exec(QStringLiteral("INSERT INTO kv_arkategoriak (ak_id, ak_nev, ak_default) VALUES (2, 'Új', 0)"));
    exec(QStringLiteral("INSERT INTO kv_cikkarak (car_cikk, car_arkat, car_brutto) VALUES (?, 2, 500)"),
         {cola});
    showModule(F_Main->sb_sF10); // the login's load and a first activation: category 1, 300 a unit
    TFR_standolas* s = FR_standolas;
    ASSERT_EQ(s->standlQ->recordCount(), 1);
    EXPECT_EQ(s->kv_sumdiff->text(), HuAmount(Money::fromInt(-600)));
    // Another desk makes category 2 the default; the list is shown again.
    exec(QStringLiteral("UPDATE kv_arkategoriak SET ak_default = IF(ak_id = 2, 1, 0)"));
    F_Main->ShowFrames(FR_raktar, FR_raktar_butt);
    QTest::mouseClick(F_Main->sb_sF10, Qt::LeftButton);
    kvtest::processEvents();
    ASSERT_EQ(F_Main->ContentFrame, s);
    EXPECT_EQ(s->standlQ->valueAt(0, QStringLiteral("elteres")).toInt(), -1000);
    EXPECT_EQ(s->kv_sumdiff->text(), HuAmount(Money::fromInt(-1000)));
}

TEST_F(GoodsScreenTest, CashRegisterScreenReachesAReceiptThroughTheDocumentRegistry) {
    ReceiptService svc(*F_Main->DB);
    DeskInfo d = CurrentDesk();
    ASSERT_TRUE(svc.AddPendingLine(d, buffet, cola, Money::fromInt(3), Money::fromInt(100)).ok);
    const GoodsResult r = svc.Commit(d, 1, 1, PaidByTransfer);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    showModule(F_Main->sb_sF6);
    CashItem item;
    CashBook book(*F_Main->DB, d);
    ASSERT_TRUE(book.ReadItem(r.cashItemId, &item));
    const DocumentScreen* screen = FindDocumentScreen(CashDocument::Receipt);
    ASSERT_TRUE(screen && screen->show && screen->storno);
    screen->show(item);
    kvtest::processEvents();
    EXPECT_EQ(F_Main->ContentFrame, FR_bevtelezes);
    EXPECT_EQ(FR_bevtelezes->bevetfejQ->toInt(QStringLiteral("beh_id")), r.id);
    // The cash screen's storno runs this screen's, with its question.
    Operator yes(this);
    screen->storno(item);
    EXPECT_EQ(yes.questions, QStringList{text("str_bevet")});
    EXPECT_EQ(value(QStringLiteral("SELECT pt_stornozott FROM kv_ptetel WHERE pt_id = ?"), {r.cashItemId}),
              QStringLiteral("1"));
}

TEST_F(GoodsScreenTest, StocktakingIsCountedOnTheGridSavedClosedAndItsReceiptShown) {
    stockUp(buffet, cola, "10");
    stockUp(buffet, water, "5");
    stockUp(buffet, bar, "2");
    TFR_standolas* s = FR_standolas;
    showModule(F_Main->sb_sF10);
    ASSERT_EQ(F_Main->ContentFrame, s);
    EXPECT_EQ(s->e_stand_rakt->text(), QString::number(buffet));
    EXPECT_EQ(s->kv_stand_lezart->text(), text("keszit"));
    // An empty list: F2 and F3 ask nothing and do nothing.
    {
        Operator watch(this);
        key(Qt::Key_F2);
        key(Qt::Key_F3);
        EXPECT_TRUE(watch.questions.isEmpty());
    }
    // No store; a store with nothing to count.
    s->e_stand_raktname->clear();
    s->e_stand_rakt->setText(QStringLiteral("0"));
    key(Qt::Key_F4);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("kv_rakt")));
    s->e_stand_rakt->setText(QString::number(back));
    key(Qt::Key_F4);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("nostand")));

    // F4 on the buffet: the entry grid with the book column while STANDMENNY is yes.
    s->e_stand_rakt->setText(QString::number(buffet));
    key(Qt::Key_F4);
    ASSERT_EQ(F_Main->ContentFrame, FR_standuj);
    QTableWidget* g = FR_standuj->sg_ujstand;
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->horizontalHeaderItem(0)->text(), text("ujstand_1"));
    EXPECT_FALSE(g->isColumnHidden(TFR_standuj::ColBook));
    EXPECT_EQ(g->item(0, TFR_standuj::ColName)->text(), QStringLiteral("Kóla"));
    EXPECT_EQ(g->item(0, TFR_standuj::ColBook)->text(), QStringLiteral("10"));
    // Digits type the count, Backspace takes one back; another row starts a new count.
    g->setCurrentCell(0, TFR_standuj::ColCount);
    QTest::keyClicks(g, QStringLiteral("129"));
    QTest::keyClick(g, Qt::Key_Backspace);
    QTest::keyClicks(g, QStringLiteral("x"));
    if (FR_QuickLocate->isVisible())
        FR_QuickLocate->CloseWith(27);
    EXPECT_EQ(g->item(0, TFR_standuj::ColCount)->text(), QStringLiteral("12"));
    QTest::keyClick(g, Qt::Key_Down);
    QTest::keyClicks(g, QStringLiteral("4"));
    EXPECT_EQ(g->item(1, TFR_standuj::ColCount)->text(), QStringLiteral("4"));
    // Delete drops the water (the last row, by name after the bar).
    g->setCurrentCell(2, TFR_standuj::ColCount);
    QTest::keyClick(g, Qt::Key_Delete);
    ASSERT_EQ(g->rowCount(), 2);
    // Insert adds a product through the pop-up at the end; a product already listed is only selected.
    auto insertProduct = [&](int product) {
        QTest::keyClick(g, Qt::Key_Insert);
        kvtest::processEvents();
        ASSERT_TRUE(FR_QuickLocate->isVisible());
        F_Main->LocateInt(FR_termekek->cikkQ, QStringLiteral("c_id"), product);
        FR_QuickLocate->CloseWith(13);
        kvtest::processEvents();
    };
    insertProduct(water);
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->item(2, TFR_standuj::ColId)->text(), QString::number(water));
    EXPECT_EQ(g->item(2, TFR_standuj::ColBook)->text(), QStringLiteral("5"));
    EXPECT_EQ(g->currentRow(), 2);
    insertProduct(cola);
    EXPECT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->currentRow(), 0);

    // F2 saves after its question: the book quantities from the stock of that moment (a sale meanwhile
    // is in the book, not a shortage).
    {
        auto db = kvtest::OpenRoot();
        DeskInfo d;
        d.clubId = 3;
        StockService stockService(*db);
        QString err;
        ASSERT_TRUE(RunInTransaction(
            *db,
            [&](Transaction&) {
                return db->run(Sql(
                           QStringLiteral("INSERT INTO kv_bufe (b_cikk, b_raktar, b_menny) VALUES (?, ?, 1)"),
                           {cola, buffet})) &&
                       stockService.ChangeStock(cola, buffet, Money::fromInt(-1), d);
            },
            err));
    }
    Operator yes(this);
    key(Qt::Key_F2);
    EXPECT_EQ(yes.questions, QStringList{text("close_st")});
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("stand_ok")));
    ASSERT_EQ(F_Main->ContentFrame, s);
    const int id = FR_standuj->LastSavedId;
    EXPECT_EQ(s->CurrentId(), id);
    ASSERT_EQ(s->standlQ->recordCount(), 3);
    const int colaRow = s->standlQ->find(QStringLiteral("ste_cikkid"), cola);
    EXPECT_EQ(Money::fromVariant(s->standlQ->valueAt(colaRow, QStringLiteral("ste_prgmenny"))),
              Money::fromInt(9));
    EXPECT_EQ(Money::fromVariant(s->standlQ->valueAt(colaRow, QStringLiteral("ste_mennydiff"))),
              Money::fromInt(3));
    EXPECT_EQ(s->standlQ->valueAt(colaRow, QStringLiteral("elteres")).toInt(), 900);
    EXPECT_EQ(s->kv_sumdiff->text(), HuAmount(Money::fromInt(900)));

    // F7 prints it.
    key(Qt::Key_F7);
    const QString printed = pdfText(yes.pdf);
    for (const QString& t : {text("kv_title"), QStringLiteral("Büfé"), QStringLiteral("Kóla"),
                             QStringLiteral("Szelet"), QStringLiteral("900,00"), QStringLiteral("1. oldal")})
        EXPECT_TRUE(printed.contains(t)) << t.toStdString() << "\n" << printed.toStdString();

    // F2 closes it; F9 shows the receipt of type 3 it booked.
    yes.questions.clear();
    key(Qt::Key_F2);
    EXPECT_EQ(yes.questions, QStringList{text("lezar_st")});
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("kv_zar")));
    EXPECT_EQ(s->kv_stand_lezart->text(), text("lezart"));
    EXPECT_EQ(stock(buffet, cola), Money::fromInt(12));
    EXPECT_EQ(stock(buffet, bar), Money::fromInt(4));
    EXPECT_EQ(stock(buffet, water), Money()); // uncounted: counted 0
    const int receipt =
        value(QStringLiteral("SELECT kv_bevetid FROM kv_stand WHERE kv_id = ?"), {id}).toInt();
    key(Qt::Key_F9);
    kvtest::processEvents();
    EXPECT_EQ(FR_bevtelezes->bevetfejQ->toInt(QStringLiteral("beh_id")), receipt);
    EXPECT_EQ(FR_bevtelezes->bevetfejQ->toInt(QStringLiteral("beh_typ")), 3);
    ExpectStockConsistent();
}

TEST_F(GoodsScreenTest, ABlindCountHidesTheBookColumnAndStillSavesTheBook) {
    F_Main->StocktakeShowQuantities = false;
    stockUp(buffet, cola, "7");
    showModule(F_Main->sb_sF10);
    key(Qt::Key_F4);
    ASSERT_EQ(F_Main->ContentFrame, FR_standuj);
    EXPECT_TRUE(FR_standuj->sg_ujstand->isColumnHidden(TFR_standuj::ColBook));
    Operator yes(this);
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("stand_ok")));
    EXPECT_EQ(Money::fromVariant(value(QStringLiteral("SELECT ste_prgmenny FROM kv_standelteres"))),
              Money::fromInt(7));
    EXPECT_EQ(Money::fromVariant(value(QStringLiteral("SELECT ste_mennydiff FROM kv_standelteres"))),
              Money::fromInt(-7));
}

TEST_F(GoodsScreenTest, TransferScreenAddsLinesClosesAndPrints) {
    stockUp(buffet, cola, "10");
    TFR_termekmozgas* s = FR_termekmozgas;
    showModule(F_Main->sb_sF11);
    ASSERT_EQ(F_Main->ContentFrame, s);
    Operator yes(this);
    // An earlier transfer of water stands in the list; after F4 the screen has no transfer of its own
    // yet: F7 prints nothing (never the earlier one), and F2 moves nothing, still reported closed.
    ASSERT_TRUE(TransferService(*F_Main->DB)
                    .AddLine(CurrentDesk(), {0, water, buffet, back, Money::fromInt(1)}, true)
                    .ok);
    s->OpenTransfers();
    ASSERT_FALSE(s->rmheadQ->isEmpty());
    key(Qt::Key_F4);
    key(Qt::Key_F7);
    EXPECT_TRUE(yes.pdf.isEmpty());
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("tmclosed")));

    s->e_tm_rakt->setText(QString::number(buffet));
    s->e_tm_raktto->setText(QString::number(buffet));
    key(Qt::Key_F9);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("etm_rrt")));
    s->e_tm_raktto->setText(QString::number(back));
    // Only a product's own bar code is read here.
    exec(QStringLiteral("INSERT INTO kv_cikk_vonalkod (cv_cikk_id, cv_vonalkod) VALUES (?, 'TOVABBI')"),
         {water});
    s->BarcodeRead(QStringLiteral("TOVABBI"));
    EXPECT_EQ(lastMessage().second, text("vk_nincs") + QStringLiteral("TOVABBI"));
    s->BarcodeRead(QStringLiteral("5990001"));
    EXPECT_EQ(s->e_tm_cid->text(), QString::number(cola));
    type(s->e_tm_menny, QStringLiteral("2,5"));
    QTest::keyClick(s->e_tm_menny, Qt::Key_Return);
    kvtest::processEvents();
    ASSERT_NE(s->CurrentTransferId, 0);
    EXPECT_EQ(s->rmheadQ->toInt(QStringLiteral("tmh_id")), s->CurrentTransferId);
    ASSERT_EQ(s->rmtetelQ->recordCount(), 1);
    EXPECT_EQ(s->rmtetelQ->str(QStringLiteral("r2name")), QStringLiteral("Hátsó raktár"));
    EXPECT_EQ(s->e_tm_menny->text(), QStringLiteral("2,5")); // the editor keeps its values
    key(Qt::Key_F9);
    EXPECT_EQ(s->rmtetelQ->recordCount(), 2);
    key(Qt::Key_F8);
    EXPECT_EQ(s->rmtetelQ->recordCount(), 1);

    key(Qt::Key_F7);
    const QString printed = pdfText(yes.pdf);
    for (const QString& t : {QStringLiteral("Kóla"), QStringLiteral("Büfé"), QStringLiteral("Hátsó raktár"),
                             QStringLiteral("2,50"), text("tmhfg")})
        EXPECT_TRUE(printed.contains(t)) << t.toStdString() << "\n" << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("Víz"))) << printed.toStdString();

    yes.questions.clear();
    key(Qt::Key_F2);
    EXPECT_EQ(yes.questions, QStringList{text("cl_tm")});
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("tmclosed")));
    EXPECT_EQ(stock(buffet, cola), Money::fromString(QStringLiteral("7.5")));
    EXPECT_EQ(s->rmheadQ->toInt(QStringLiteral("tmh_closed")), 1);
    key(Qt::Key_F9);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("etm_cls")));
    ExpectStockConsistent();
}

} // namespace
