// Transfers between stores: the refusals of a line in their order, the stock check of MOZGMODULMIN,
// the store restriction, and the close that moves every line exactly once.

#include "goodsfixture.h"

namespace {

TransferLine line(int transfer, int product, int from, int to, const char* qty) {
    TransferLine l;
    l.transferId = transfer;
    l.productId = product;
    l.fromStore = from;
    l.toStore = to;
    l.quantity = Q(qty);
    return l;
}

TEST_F(GoodsTest, ALineIsRefusedInTheOrderOfItsChecks) {
    TransferService svc(*conn);
    ProductService products(*conn);
    ASSERT_EQ(products.ToggleStoreRestriction(water, back, false, true), ToggleOutcome::Added);
    stockUp(buffet, cola, "3.6");
    stockUp(buffet, water, "5");
    struct Case {
        const char* name;
        TransferLine line;
        bool belowZero;
        const char* key; // nullptr: added
        int club = 0;    // the desk's club; 0: the fixture's desk
    };
    const Case cases[] = {
        {"no source", line(0, cola, 0, back, "1"), true, "etm_r"},
        {"no target", line(0, 0, buffet, 0, "0"), true, "etm_rt"},
        {"same store, before the product", line(0, 0, buffet, buffet, "0"), true, "etm_rrt"},
        {"no product", line(0, 0, buffet, back, "0"), true, "etm_cid"},
        {"quantity 0", line(0, cola, buffet, back, "0.001"), true, "etm_men"},
        // 3.6 in stock counts as 4: 4 may go, 4.5 may not.
        {"more than the stock", line(0, cola, buffet, back, "4.5"), false, "minmenny"},
        {"refused into the target", line(0, water, buffet, back, "1"), true, "cikktorak"},
        {"the whole stock", line(0, cola, buffet, back, "4"), false, nullptr},
        // The store is shared: a desk of another club sees the same stock row.
        {"another club's desk, more than the stock", line(0, cola, buffet, back, "4.5"), false, "minmenny",
         7},
        {"another club's desk, within the stock", line(0, cola, buffet, back, "2"), false, nullptr, 7},
    };
    for (const Case& c : cases) {
        DeskInfo d = desk;
        if (c.club)
            d.clubId = c.club;
        const GoodsResult r = svc.AddLine(d, c.line, c.belowZero);
        EXPECT_EQ(r.ok, c.key == nullptr) << c.name;
        EXPECT_EQ(r.messageKey, c.key ? QString::fromLatin1(c.key) : QString()) << c.name;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_tm_tetel")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_tm_head")), 2);

    // A product without a stock row in the source adds nothing and says nothing.
    const GoodsResult silent = svc.AddLine(desk, line(0, bar, buffet, back, "1"), false);
    EXPECT_FALSE(silent.ok);
    EXPECT_TRUE(silent.messageKey.isEmpty());
    EXPECT_TRUE(silent.error.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_tm_tetel")), 2);
    // Any quantity may go while the stock may go below zero.
    EXPECT_TRUE(svc.AddLine(desk, line(0, bar, buffet, back, "7"), true).ok);
}

TEST_F(GoodsTest, TheCloseMovesEveryLineOnceAndAClosedTransferTakesNoMore) {
    TransferService svc(*conn);
    stockUp(buffet, cola, "10");
    stockUp(back, water, "1");
    // The first line creates the transfer with the login and the time; the next ones join it.
    const GoodsResult first = svc.AddLine(desk, line(0, cola, buffet, back, "2.5"), true);
    ASSERT_TRUE(first.ok);
    const int t = first.id;
    const QVariantMap h = row(QStringLiteral("SELECT * FROM kv_tm_head WHERE tmh_id = ?"), {t});
    EXPECT_EQ(h.value("tmh_login").toString(), QStringLiteral("anna"));
    EXPECT_EQ(h.value("tmh_closed").toInt(), 0);
    EXPECT_FALSE(h.value("tmh_date").isNull());
    ASSERT_EQ(svc.AddLine(desk, line(t, water, back, buffet, "3"), true).id, t);
    // A negative line moves from the target back to the source.
    ASSERT_EQ(svc.AddLine(desk, line(t, cola, back, buffet, "-1.25"), true).id, t);
    const int removed = svc.AddLine(desk, line(t, bar, buffet, back, "9"), true).id == t
                            ? value(QStringLiteral("SELECT max(tmt_id) FROM kv_tm_tetel")).toInt()
                            : 0;
    ASSERT_TRUE(svc.DeleteLine(desk, removed).ok);
    EXPECT_EQ(stock(buffet, cola), Q("10")); // nothing moves before the close

    GoodsResult r = svc.Close(desk, t);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.messageKey, QStringLiteral("tmclosed"));
    EXPECT_EQ(r.rows, 3);
    EXPECT_EQ(stock(buffet, cola), Q("6.25")); // 10 - 2.5 - 1.25
    EXPECT_EQ(stock(back, cola), Q("3.75"));
    EXPECT_EQ(stock(back, water), Q("-2")); // no lower limit at the close
    EXPECT_EQ(stock(buffet, water), Q("3"));
    EXPECT_EQ(stockRows(buffet, bar), 0);
    ExpectStockConsistent();

    // Closed: a second close does nothing; lines are neither added nor deleted.
    r = svc.Close(desk, t);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.messageKey.isEmpty());
    EXPECT_EQ(stock(buffet, cola), Q("6.25"));
    EXPECT_EQ(svc.AddLine(desk, line(t, cola, buffet, back, "1"), true).messageKey,
              QStringLiteral("etm_cls"));
    const int kept =
        value(QStringLiteral("SELECT min(tmt_id) FROM kv_tm_tetel WHERE tmt_headid = ?"), {t}).toInt();
    EXPECT_EQ(svc.DeleteLine(desk, kept).messageKey, QStringLiteral("etm_cls"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_tm_tetel WHERE tmt_headid = ?"), {t}), 3);

    // A close with no transfer yet (right after F4) moves nothing and says it is closed.
    r = svc.Close(desk, 0);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.messageKey, QStringLiteral("tmclosed"));
    ExpectStockConsistent();
}

} // namespace
