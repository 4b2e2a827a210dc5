// Goods receipts: the pending receipt of a login, its commit with the stock, the last purchase prices
// and the money paid out, and the storno; the stock invariant after each.

#include "goodsfixture.h"

namespace {

TEST_F(GoodsTest, PendingLinesAreOnePerStoreAndProductAndRefusedInTheirOrder) {
    ReceiptService svc(*conn);
    ProductService products(*conn);
    ASSERT_EQ(products.ToggleStoreRestriction(water, back, true, false), ToggleOutcome::Added);

    struct Case {
        const char* name;
        int store, product;
        const char* qty;
        const char* key;
    };
    const Case refused[] = {
        // The restriction is read first, before the store and product are looked at.
        {"refused into the store", back, water, "0", "cikktobev"},
        {"no store", 0, cola, "1", "bev_nor"},
        {"no product", buffet, 0, "0", "bev_not"},
        {"quantity 0", buffet, cola, "0", "bev_nome"},
    };
    for (const Case& c : refused) {
        const GoodsResult r = svc.AddPendingLine(desk, c.store, c.product, Q(c.qty), Q("10"));
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.messageKey, QString::fromLatin1(c.key)) << c.name;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bevet_temp")), 0);

    // The same store and product again replaces quantity, price and total; a negative quantity and a
    // price of 0 pass; the other store is a line of its own.
    ASSERT_TRUE(svc.AddPendingLine(desk, buffet, cola, Q("5"), Q("100")).ok);
    ASSERT_TRUE(svc.AddPendingLine(desk, buffet, cola, Q("-2"), Q("120.5")).ok);
    ASSERT_TRUE(svc.AddPendingLine(desk, back, cola, Q("1.4"), Q("0")).ok);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bevet_temp WHERE bet_login = 'anna'")), 2);
    const QVariantMap line = row(
        QStringLiteral("SELECT * FROM kv_bevet_temp WHERE bet_raktar = ? AND bet_cikk = ?"), {buffet, cola});
    EXPECT_EQ(money(line.value("bet_menny")), Q("-2"));
    EXPECT_EQ(money(line.value("bet_bekerar")), Q("120.5"));
    EXPECT_EQ(money(line.value("bet_bekersum")), Q("-241"));
    EXPECT_EQ(line.value("kv_klubid").toInt(), 2);
    EXPECT_EQ(svc.PendingTotal(QStringLiteral("anna")), Q("-241"));

    // Another login's lines are his own; a line is deleted only by its own login.
    DeskInfo bela = desk;
    bela.login = QStringLiteral("bela");
    ASSERT_TRUE(svc.AddPendingLine(bela, buffet, cola, Q("1"), Q("1")).ok);
    const int belaLine =
        value(QStringLiteral("SELECT bet_id FROM kv_bevet_temp WHERE bet_login = 'bela'")).toInt();
    ASSERT_TRUE(svc.DeletePendingLine(desk, belaLine).ok);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bevet_temp WHERE bet_login = 'bela'")), 1);
    ASSERT_TRUE(svc.DeletePendingLine(bela, belaLine).ok);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bevet_temp WHERE bet_login = 'bela'")), 0);
}

TEST_F(GoodsTest, ACommitMovesWholeQuantitiesSetsPricesAndPaysOutOnlyForPurchases) {
    ReceiptService svc(*conn);
    stockUp(buffet, cola, "10");

    // Refusals before anything is written.
    EXPECT_EQ(svc.Commit(desk, 0, 1, PaidInCash).messageKey, QStringLiteral("e_nopz"));
    EXPECT_EQ(svc.Commit(desk, 1, 0, PaidInCash).messageKey, QStringLiteral("bev_type"));
    EXPECT_EQ(svc.Commit(desk, 1, 1, PaidInCash).messageKey, QStringLiteral("bevet_se"));

    // -2 lowers by 2, 1.4 raises by 1, 2.5 by 2; the receipt lines keep what was typed.
    ASSERT_TRUE(svc.AddPendingLine(desk, buffet, cola, Q("-2"), Q("200")).ok);
    ASSERT_TRUE(svc.AddPendingLine(desk, buffet, water, Q("1.4"), Q("100")).ok);
    ASSERT_TRUE(svc.AddPendingLine(desk, back, water, Q("2.5"), Q("110")).ok);
    ASSERT_TRUE(svc.AddPendingLine(desk, back, bar, Q("4"), Q("0")).ok);
    const GoodsResult cash = svc.Commit(desk, 1, 1, PaidInCash);
    ASSERT_TRUE(cash.ok) << cash.error.toStdString();
    EXPECT_EQ(cash.messageKey, QStringLiteral("str_sav"));
    EXPECT_EQ(cash.rows, 4);
    EXPECT_EQ(stock(buffet, cola), Q("8"));
    EXPECT_EQ(stock(buffet, water), Q("1"));
    EXPECT_EQ(stock(back, water), Q("2"));
    EXPECT_EQ(stock(back, bar), Q("4"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bevetelezes WHERE be_hid = ? AND be_menny = 1.4"),
                    {cash.id}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bevet_temp")), 0);
    // The newest line's price of a product that is not 0 becomes its last purchase price.
    EXPECT_EQ(money(value(QStringLiteral("SELECT c_utolsobeker FROM kv_cikk WHERE c_id = ?"), {water})),
              Q("110"));
    EXPECT_EQ(money(value(QStringLiteral("SELECT c_utolsobeker FROM kv_cikk WHERE c_id = ?"), {bar})),
              Q("0"));
    // Head and item take the total of the lines: -400 + 140 + 275 = 15; the item pays it out.
    QVariantMap h = head(cash.id);
    EXPECT_EQ(money(h.value("beh_summa")), Q("15"));
    EXPECT_EQ(h.value("beh_kp").toInt(), 1);
    EXPECT_EQ(h.value("beh_penztar").toInt(), 1);
    EXPECT_TRUE(h.value("beh_stornodate").isNull());
    EXPECT_EQ(h.value("beh_ptetel").toInt(), cash.cashItemId);
    QVariantMap it = item(cash.cashItemId);
    EXPECT_EQ(it.value("pt_type").toInt(), 6);
    EXPECT_EQ(money(it.value("pt_cash")), Q("-15"));
    EXPECT_EQ(it.value("pt_uid").toInt(), annaClient);
    EXPECT_EQ(it.value("pt_okid").toInt(), cash.id);
    EXPECT_EQ(it.value("pt_mire").toString(), QStringLiteral("-"));
    ExpectStockConsistent();

    // By transfer: type 11. Without payment (F3): nothing booked, beh_kp 3. Type 2 in cash: no item.
    struct Case {
        int type;
        ReceiptPayment payment;
        int itemType; // 0: none
    };
    for (const Case& c : {Case{1, PaidByTransfer, 11}, Case{1, NotPaid, 0}, Case{2, PaidInCash, 0}}) {
        ASSERT_TRUE(svc.AddPendingLine(desk, buffet, cola, Q("3"), Q("50")).ok);
        const GoodsResult r = svc.Commit(desk, 1, c.type, c.payment);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        h = head(r.id);
        EXPECT_EQ(h.value("beh_kp").toInt(), int(c.payment));
        EXPECT_EQ(h.value("beh_typ").toInt(), c.type);
        EXPECT_EQ(h.value("beh_ptetel").toInt(), r.cashItemId);
        if (c.itemType == 0) {
            EXPECT_EQ(r.cashItemId, 0);
        } else {
            EXPECT_EQ(item(r.cashItemId).value("pt_type").toInt(), c.itemType);
            EXPECT_EQ(money(item(r.cashItemId).value("pt_cash")), Q("-150"));
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_ptetel")), 2);
    EXPECT_EQ(stock(buffet, cola), Q("17"));
    ExpectStockConsistent();
}

TEST_F(GoodsTest, AClosedRegisterRefusesOnlyTheCommitsThatPayOut) {
    ReceiptService svc(*conn);
    DeskInfo root = desk;
    root.login = QStringLiteral("root");
    // Register 2 is closed: a purchase in cash is refused whole, its lines stay pending.
    ASSERT_TRUE(svc.AddPendingLine(root, buffet, cola, Q("2"), Q("100")).ok);
    GoodsResult r = svc.Commit(root, 2, 1, PaidInCash);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messageKey, QStringLiteral("e_pznn"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bevet_head")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bevet_temp WHERE bet_login = 'root'")), 1);
    EXPECT_EQ(stockRows(buffet, cola), 0);
    // Types 2 and 3, and a purchase without payment, need no open register.
    for (int type : {2, 3}) {
        r = svc.Commit(root, 2, type, PaidInCash);
        ASSERT_TRUE(r.ok) << type;
        ASSERT_TRUE(svc.AddPendingLine(root, buffet, cola, Q("2"), Q("100")).ok);
    }
    EXPECT_TRUE(svc.Commit(root, 2, 1, NotPaid).ok);
    EXPECT_EQ(stock(buffet, cola), Q("6"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_ptetel")), 0);
    ExpectStockConsistent();
}

TEST_F(GoodsTest, AStornoNegatesLinksAndReversesStockAndOnlyTheMoneyThatWasPaid) {
    ReceiptService svc(*conn);
    auto commit = [&](int type, ReceiptPayment payment) {
        EXPECT_TRUE(svc.AddPendingLine(desk, buffet, cola, Q("2.5"), Q("100")).ok);
        EXPECT_TRUE(svc.AddPendingLine(desk, back, water, Q("-1"), Q("40")).ok);
        const GoodsResult r = svc.Commit(desk, 1, type, payment);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r;
    };
    EXPECT_EQ(svc.Storno(desk, 0, 1).messageKey, QStringLiteral("bstr_noid"));

    // A purchase paid in cash: counter-head, counter-lines, stock and a linked counter-item.
    const GoodsResult paid = commit(1, PaidInCash);
    desk.login = QStringLiteral("bela"); // reversed by another operator: his client gets the item
    const int belaClient =
        insert(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_kategoria) VALUES ('Nagy', 1)"));
    linkLogin(QStringLiteral("bela"), belaClient);
    const GoodsResult st = svc.Storno(desk, paid.id, 1);
    ASSERT_TRUE(st.ok) << st.error.toStdString() << st.messageKey.toStdString();
    EXPECT_EQ(st.messageKey, QStringLiteral("bev_str"));
    const QVariantMap reversed = head(paid.id), counter = head(st.id);
    EXPECT_EQ(reversed.value("beh_stornozott").toInt(), 1);
    EXPECT_EQ(reversed.value("beh_kovetkezmeny").toInt(), st.id);
    EXPECT_FALSE(reversed.value("beh_stornodate").isNull());
    EXPECT_EQ(counter.value("beh_storno").toInt(), 1);
    EXPECT_EQ(counter.value("beh_elozmeny").toInt(), paid.id);
    EXPECT_EQ(money(counter.value("beh_summa")), Q("-210"));
    EXPECT_EQ(counter.value("beh_typ").toInt(), 1);
    EXPECT_EQ(counter.value("beh_kp").toInt(), 1);
    EXPECT_EQ(counter.value("beh_login").toString(), QStringLiteral("bela"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bevetelezes WHERE be_hid = ? AND be_menny = -2.5"
                                   " AND be_bekersum = -250"),
                    {st.id}),
              1);
    EXPECT_EQ(stock(buffet, cola), Q("0"));
    EXPECT_EQ(stock(back, water), Q("0"));
    const QVariantMap back1 = item(st.cashItemId);
    EXPECT_EQ(back1.value("pt_type").toInt(), 6);
    EXPECT_EQ(money(back1.value("pt_cash")), Q("210"));
    EXPECT_EQ(back1.value("pt_uid").toInt(), belaClient);
    EXPECT_EQ(back1.value("pt_okid").toInt(), st.id);
    EXPECT_EQ(back1.value("pt_elozmeny").toInt(), paid.cashItemId);
    EXPECT_EQ(item(paid.cashItemId).value("pt_kovetkezmeny").toInt(), st.cashItemId);
    EXPECT_EQ(counter.value("beh_ptetel").toInt(), st.cashItemId);
    ExpectStockConsistent();

    // Neither may be reversed again.
    EXPECT_EQ(svc.Storno(desk, paid.id, 1).messageKey, QStringLiteral("bevst_no"));
    EXPECT_EQ(svc.Storno(desk, st.id, 1).messageKey, QStringLiteral("bevst_no"));

    // A type-2 receipt committed with F2 booked no money: its storno books none either; so does one
    // committed with F3.
    for (auto [type, payment] : {std::pair{2, PaidInCash}, std::pair{1, NotPaid}}) {
        const GoodsResult r = commit(type, payment);
        const int items = count(QStringLiteral("SELECT count(*) FROM kv_ptetel"));
        const GoodsResult s = svc.Storno(desk, r.id, 1);
        ASSERT_TRUE(s.ok);
        EXPECT_EQ(s.cashItemId, 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_ptetel")), items);
    }
    ExpectStockConsistent();
}

TEST_F(GoodsTest, AStornoBooksItsMoneyWhereARegisterIsOpenOrNotAtAll) {
    ReceiptService svc(*conn);
    ASSERT_TRUE(svc.AddPendingLine(desk, buffet, cola, Q("3"), Q("100")).ok);
    const GoodsResult transfer = svc.Commit(desk, 1, 1, PaidByTransfer);
    ASSERT_TRUE(transfer.ok);
    // The receipt's register closes: with the screen's register closed too nothing is written.
    setRegister(1, false);
    GoodsResult s = svc.Storno(desk, transfer.id, 2);
    EXPECT_EQ(s.messageKey, QStringLiteral("e_pznn"));
    EXPECT_EQ(head(transfer.id).value("beh_stornozott").toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bevet_head")), 1);
    EXPECT_EQ(stock(buffet, cola), Q("3"));
    // The screen's register opens: the counter-item goes there, of the item's type.
    setRegister(2, true);
    s = svc.Storno(desk, transfer.id, 2);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    EXPECT_EQ(item(s.cashItemId).value("pt_penztar").toInt(), 2);
    EXPECT_EQ(item(s.cashItemId).value("pt_type").toInt(), 11);
    EXPECT_EQ(stock(buffet, cola), Q("0"));
    ExpectStockConsistent();
}

} // namespace
