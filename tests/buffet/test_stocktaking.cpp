// Stocktakings: the products to count, the save with the book quantities of its moment, the close with
// its receipt of type 3, its stock correction and the login shares, and the void.

#include "goodsfixture.h"

namespace {

TEST_F(GoodsTest, ANewStocktakingCountsTheStoresCountedProductsAndZeroRowsWhereGoodsMayCome) {
    StocktakingService svc(*conn);
    const int sweets = addProduct(QStringLiteral("Cukor"), group);
    const int sold = addProduct(QStringLiteral("Kávé"), group, 1); // category 1: never counted
    const int inactive = addProduct(QStringLiteral("Régi"), group);
    exec(Sql(QStringLiteral("UPDATE kv_cikk SET c_stand = 1 WHERE c_id IN (?, ?, ?)"),
             {sweets, sold, inactive}));
    exec(Sql(QStringLiteral("UPDATE kv_cikk SET c_inaktiv = 1 WHERE c_id = ?"), {inactive}));
    stockUp(buffet, cola, "5");
    stockUp(buffet, sold, "5");
    stockUp(buffet, inactive, "5");
    // Rows of stock 0: water without a restriction, the bar refused both ways, sweets received only.
    for (int p : {water, bar, sweets})
        stockUp(buffet, p, "0");
    ProductService products(*conn);
    ASSERT_EQ(products.ToggleStoreRestriction(bar, buffet, false, false), ToggleOutcome::Added);
    ASSERT_EQ(products.ToggleStoreRestriction(sweets, buffet, false, true), ToggleOutcome::Added);

    struct Case {
        bool zeroRows;
        QList<int> expected;
    };
    for (const Case& c : {Case{false, {cola}}, Case{true, {sweets, cola, water}}}) {
        QList<StocktakingRow> rows;
        const GoodsResult r = svc.RowsToCount(buffet, c.zeroRows, &rows);
        ASSERT_TRUE(r.ok) << c.zeroRows;
        QList<int> ids;
        for (const StocktakingRow& row : rows)
            ids << row.productId;
        EXPECT_EQ(ids, c.expected) << "STANDNUL " << c.zeroRows; // by group, then name
    }
    QList<StocktakingRow> rows;
    EXPECT_EQ(svc.RowsToCount(0, true, &rows).messageKey, QStringLiteral("kv_rakt"));
    EXPECT_EQ(svc.RowsToCount(back, true, &rows).messageKey, QStringLiteral("nostand"));

    // A product the grid's Insert adds: its stock in the store, or none.
    StocktakingRow added;
    ASSERT_TRUE(svc.ProductRow(buffet, cola, &added));
    EXPECT_TRUE(added.hasStock);
    EXPECT_EQ(added.stock, Q("5"));
    ASSERT_TRUE(svc.ProductRow(back, cola, &added));
    EXPECT_FALSE(added.hasStock);
    EXPECT_FALSE(svc.ProductRow(buffet, 999999, &added));
}

TEST_F(GoodsTest, TheSaveTakesTheBookQuantitiesOfItsMomentAndTheCloseBooksOnlyTheCountedDifference) {
    StocktakingService svc(*conn);
    stockUp(buffet, cola, "10");
    stockUp(buffet, water, "4");
    QList<StocktakingRow> rows;
    ASSERT_TRUE(svc.RowsToCount(buffet, false, &rows).ok);
    // While the operator counts, three colas are sold: the book at the save says 7.
    ASSERT_TRUE(sell(*conn, desk, buffet, cola, Q("3")));
    const GoodsResult saved = svc.Save(desk, buffet, {{cola, Q("6")}, {water, Money()}});
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    EXPECT_EQ(saved.messageKey, QStringLiteral("stand_ok"));
    const QVariantMap colaLine =
        row(QStringLiteral("SELECT * FROM kv_standelteres WHERE ste_id = ? AND ste_cikkid = ?"),
            {saved.id, cola});
    EXPECT_EQ(money(colaLine.value("ste_prgmenny")), Q("7"));
    EXPECT_EQ(money(colaLine.value("ste_mennydiff")), Q("-1"));
    // Uncounted: counted 0, the difference minus the book.
    const QVariantMap waterLine =
        row(QStringLiteral("SELECT * FROM kv_standelteres WHERE ste_id = ? AND ste_cikkid = ?"),
            {saved.id, water});
    EXPECT_EQ(money(waterLine.value("ste_realmenny")), Q("0"));
    EXPECT_EQ(money(waterLine.value("ste_mennydiff")), Q("-4"));
    const QVariantMap st = row(QStringLiteral("SELECT * FROM kv_stand WHERE kv_id = ?"), {saved.id});
    EXPECT_EQ(st.value("kv_lezart").toInt(), 0);
    EXPECT_EQ(st.value("kv_rakt").toInt(), buffet);
    EXPECT_EQ(st.value("kv_login").toString(), QStringLiteral("anna"));

    // Another sale between the save and the close: the close adds the counted difference to what is
    // held, so the stock ends as counted less what was sold since.
    ASSERT_TRUE(sell(*conn, desk, buffet, cola, Q("1")));
    const GoodsResult closed = svc.Close(desk, saved.id);
    ASSERT_TRUE(closed.ok) << closed.error.toStdString() << closed.messageKey.toStdString();
    EXPECT_EQ(closed.messageKey, QStringLiteral("kv_zar"));
    EXPECT_EQ(stock(buffet, cola), Q("5"));
    EXPECT_EQ(stock(buffet, water), Q("0"));
    const QVariantMap receipt = head(closed.id);
    EXPECT_EQ(receipt.value("beh_typ").toInt(), 3);
    EXPECT_EQ(receipt.value("beh_kp").toInt(), 0);
    EXPECT_EQ(row(QStringLiteral("SELECT kv_bevetid, kv_lezart FROM kv_stand WHERE kv_id = ?"), {saved.id}),
              (QVariantMap{{"kv_bevetid", closed.id}, {"kv_lezart", 1}}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bevetelezes WHERE be_hid = ?"), {closed.id}), 2);
    ExpectStockConsistent();
    // Closed: neither closed again nor voided.
    EXPECT_EQ(svc.Close(desk, saved.id).messageKey, QStringLiteral("ste_azar"));
    EXPECT_EQ(svc.Void(desk, saved.id).messageKey, QStringLiteral("ste_azar"));
}

TEST_F(GoodsTest, OnlyTheNewestOpenStocktakingClosesAndItVoidsTheOlderOnes) {
    StocktakingService svc(*conn);
    stockUp(buffet, cola, "2");
    const int older = svc.Save(desk, buffet, {{cola, Q("2")}}).id;
    const int newer = svc.Save(desk, buffet, {{cola, Q("1")}}).id;
    const int elsewhere = svc.Save(desk, back, {{cola, Q("1")}}).id;
    ASSERT_NE(older, 0);
    GoodsResult r = svc.Close(desk, older);
    EXPECT_EQ(r.messageKey, QStringLiteral("se_newer"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bevet_head")), 1); // the opening stock only
    r = svc.Close(desk, newer);
    ASSERT_TRUE(r.ok);
    auto state = [](int id) {
        return value(QStringLiteral("SELECT kv_lezart FROM kv_stand WHERE kv_id = ?"), {id}).toInt();
    };
    EXPECT_EQ(state(older), 2);
    EXPECT_EQ(state(newer), 1);
    EXPECT_EQ(state(elsewhere), 0); // another store's stays open
    EXPECT_EQ(stock(buffet, cola), Q("1"));
    // The void of an open one.
    r = svc.Void(desk, elsewhere);
    EXPECT_EQ(r.messageKey, QStringLiteral("kv_ront"));
    EXPECT_EQ(state(elsewhere), 2);
    ExpectStockConsistent();
}

TEST_F(GoodsTest, TheShortageAtSalePriceIsSharedByTheLoginsOfThePreviousShift) {
    StocktakingService svc(*conn);
    stockUp(buffet, cola, "5");
    // Staff clients (category 1), a client of category 3 and one of 10, and a login without client.
    for (const char* login : {"anna2", "bela", "cili", "feri", "gabi"}) {
        const int c = insert(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_kategoria) VALUES (?, 1)"),
                             {QString::fromLatin1(login)});
        linkLogin(QString::fromLatin1(login), c);
    }
    for (auto [login, category] : {std::pair{"dori", 3}, std::pair{"ede", 10}}) {
        const int c = insert(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_kategoria) VALUES (?, ?)"),
                             {QString::fromLatin1(login), category});
        linkLogin(QString::fromLatin1(login), c);
    }
    // The earlier closed stocktaking of the store, dated two days ago: the shift starts on its day.
    const int earlier = svc.Save(desk, buffet, {{cola, Q("5")}}).id;
    ASSERT_TRUE(svc.Close(desk, earlier).ok);
    exec(Sql(QStringLiteral("UPDATE kv_stand SET kv_datum = NOW() - INTERVAL 2 DAY WHERE kv_id = ?"),
             {earlier}));
    // In the shift: bela at the first moment of its first day, cili twice, anna2 yesterday. Out of it:
    // feri before it, gabi after the stocktaking's day, dori and ede by their category, nobody without
    // a client.
    exec(Sql(QStringLiteral("INSERT INTO kv_login_log (loginlog_login, loginlog_date) VALUES"
                            " ('bela', DATE(NOW() - INTERVAL 2 DAY)), ('cili', NOW()), ('cili', NOW()),"
                            " ('anna2', NOW() - INTERVAL 1 DAY), ('dori', NOW()), ('ede', NOW()),"
                            " ('nobody', NOW()), ('feri', DATE(NOW() - INTERVAL 2 DAY) - INTERVAL 1 SECOND),"
                            " ('gabi', DATE(NOW() + INTERVAL 1 DAY))")));

    // A shortage of 2 at 300: -600 shared by three logins.
    const int counted = svc.Save(desk, buffet, {{cola, Q("3")}}).id;
    GoodsResult r = svc.Close(desk, counted);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.rows, 3);
    DataSet q(conn.get());
    ASSERT_TRUE(q.open(Sql(QStringLiteral("SELECT lt_login, lt_tartozas, kv_klubid FROM kv_logintart"
                                          " WHERE lt_stand = ? ORDER BY lt_login"),
                           {counted})));
    QStringList shares;
    for (int i = 0; i < q.recordCount(); ++i)
        shares << q.valueAt(i, 0).toString() + QLatin1Char('=') + q.valueAt(i, 1).toString();
    EXPECT_EQ(shares, QStringList({"anna2=-200.00", "bela=-200.00", "cili=-200.00"}));
    EXPECT_EQ(q.valueAt(0, 2).toInt(), 2);
    // The receipt is valued at the last purchase price (none: 0) and corrects the stock.
    EXPECT_EQ(money(head(r.id).value("beh_summa")), Q("0"));
    EXPECT_EQ(stock(buffet, cola), Q("3"));

    // Nobody logged in since: no shares, the receipt and the stock correction still made.
    exec(Sql(QStringLiteral("DELETE FROM kv_login_log")));
    exec(Sql(QStringLiteral("UPDATE kv_cikk SET c_utolsobeker = 120 WHERE c_id = ?"), {cola}));
    const int surplus = svc.Save(desk, buffet, {{cola, Q("4")}}).id;
    r = svc.Close(desk, surplus);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.rows, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_logintart WHERE lt_stand = ?"), {surplus}), 0);
    EXPECT_EQ(money(head(r.id).value("beh_summa")), Q("120"));
    EXPECT_EQ(stock(buffet, cola), Q("4"));
    ExpectStockConsistent();
}

} // namespace
