// The buffet sale: pricing, the cart, the sale by every means of payment, its reversal, both cut at
// every point where the desk's connection can be lost, and two desks selling and reversing at once.

#include "cashbook.h"
#include "killhelper.h"
#include "otherdesk.h"
#include "priceservice.h"
#include "salefixture.h"

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <thread>
#include <tuple>

namespace {

// Takes the numbers as text to keep them exact. With rebate true, percent and amount go into the
// sum credited back to the client and leave the price alone.
DiscountRule rule(const char* percent, const char* amount, bool rebate) {
    DiscountRule r;
    r.percent = Q(percent);
    r.amount = Q(amount);
    r.rebate = rebate;
    return r;
}

// Gives the amount of the first part with this cash type, or zero if the sale booked none.
Money partOf(const QList<BookedPart>& parts, int type) {
    for (const BookedPart& p : parts)
        if (p.type == type)
            return p.amount;
    return Money();
}

// The percentages are added before they are applied, not applied one after the other. For 300 with
// 10 % and 5 % plus 20 that is 300 - 45 - 20 = 235; chained percentages would give 236.5.
TEST(BuffetPricing, ApplyGlobalDiscountsSumsTheRulesOnTheCategoryPrice) {
    struct Case {
        const char* name;
        int price;
        QList<DiscountRule> rules;
        const char *percent, *amount, *rebatePercent, *rebateAmount, *payable, *rebate;
        bool negative;
    };
    // The rebate is worked out on 250, not on the discounted 225, and leaves the payable 225
    // untouched. In the half case 125 - 12.5 = 112.5 becomes 112, where rounding up would give
    // 113. The last case would come to 100 - 50 - 80 = -30, so the price is held at 0 and the flag
    // is set.
    const Case cases[] = {
        {"no rule", 300, {}, "0", "0", "0", "0", "300", "0", false},
        {"percent and amount side by side",
         300,
         {rule("10", "0", false), rule("5", "20", false)},
         "15",
         "20",
         "0",
         "0",
         "235",
         "0",
         false},
        {"rebate on the category price",
         250,
         {rule("10", "0", false), rule("5", "3", true)},
         "10",
         "0",
         "5",
         "3",
         "225",
         "16",
         false}, // 12.5 + 3 = 15.5 -> 16 (half to even)
        {"a half to the even neighbour",
         125,
         {rule("10", "0", false)},
         "10",
         "0",
         "0",
         "0",
         "112",
         "0",
         false},
        {"below zero: 0 and e_negar", 100, {rule("50", "80", false)}, "50", "80", "0", "0", "0", "0", true},
    };
    for (const Case& c : cases) {
        // Puts the case's name into a failure, since the checks below are the same lines for the
        // whole table.
        SCOPED_TRACE(c.name);
        const DiscountSums s = BuffetService::ApplyGlobalDiscounts(Money::fromInt(c.price), c.rules);
        EXPECT_EQ(s.categoryPrice, Money::fromInt(c.price));
        EXPECT_EQ(s.percent, Q(c.percent));
        EXPECT_EQ(s.amount, Q(c.amount));
        EXPECT_EQ(s.rebatePercent, Q(c.rebatePercent));
        EXPECT_EQ(s.rebateAmount, Q(c.rebateAmount));
        // The column called payable is the unit price after discounts, with the rebate still in
        // it.
        EXPECT_EQ(s.price, Q(c.payable));
        EXPECT_EQ(s.rebate, Q(c.rebate));
        EXPECT_EQ(s.negative, c.negative);
    }
}

// Rounding goes to the nearest multiple of 5. The first flag is the main switch: with it off, 1234
// in cash stays 1234 even though the second flag is set. A card payment needs both flags, and a
// balance payment stays exact even with both.
TEST(BuffetPricing, AmountToBookRoundsOnlyWhereThePaymentRounds) {
    struct Case {
        const char* total;
        int mode;
        bool round, roundEvery;
        const char* booked;
    };
    // 1231.6 lies 1.6 above 1230 and 3.4 below 1235, so it is booked as 1230.
    const Case cases[] = {
        {"1234", BuffetMode::Cash, true, false, "1235"}, {"1234", BuffetMode::Card, true, false, "1234"},
        {"1234", BuffetMode::Card, true, true, "1235"},  {"1231.6", BuffetMode::Cash, true, false, "1230"},
        {"1234", BuffetMode::Cash, false, true, "1234"}, {"1234", BuffetMode::Balance, true, true, "1234"},
        {"1232", BuffetMode::Mixed, true, true, "1230"}, {"1232", BuffetMode::Voucher, true, false, "1232"},
    };
    for (const Case& c : cases) {
        SaleRequest q;
        q.mode = c.mode;
        q.roundTotal = c.round;
        q.roundEveryTotal = c.roundEvery;
        EXPECT_EQ(BuffetService::AmountToBook(Q(c.total), q), Q(c.booked)) << c.total << " mode " << c.mode;
    }
}

// ---- The cart -----------------------------------------------------------------------------------------

TEST_F(SaleTest, PriceProductFindsTheCategoryPriceAndAddItemStoresTheLineWithItsSums) {
    PriceService prices(*conn);
    CartLineInput l;
    // Éva was inserted without naming a category, and the line still comes back with category 1
    // and its price of 300.
    ASSERT_TRUE(svc->PriceProduct(prices, eva, cola, &l));
    EXPECT_EQ(l.category, 1);
    EXPECT_EQ(l.sums.price, Money::fromInt(300));
    EXPECT_FALSE(svc->PriceProduct(prices, 999999, cola, &l)) << "an unknown client prices nothing";

    // A line priced with a discount and a rebate keeps its sums; the line's discount is the category
    // price times the quantity less its gross.
    CartLineInput d = line(eva, cola, "2", 300);
    // 300 less 10 % is 270 a unit. For quantity 2 that makes a gross of 540, a discount of 600 -
    // 540 = 60 and a rebate of 2 * 5 = 10, and these are the figures checked below. The columns
    // bt_ebrutto and bt_visszaear hold the values for one unit.
    d.sums = BuffetService::ApplyGlobalDiscounts(Money::fromInt(300),
                                                 {rule("10", "0", false), rule("0", "5", true)});
    const AddItemResult r = svc->AddItem(desk, d, true);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QVariantMap c = row(QStringLiteral("SELECT * FROM kv_bufe_temp WHERE bt_id = ?"), {r.lineId});
    EXPECT_EQ(money(c["bt_ebrutto"]), Money::fromInt(270));
    EXPECT_EQ(money(c["bt_brutto"]), Money::fromInt(540));
    EXPECT_EQ(money(c["bt_kedvezmeny"]), Money::fromInt(60));
    EXPECT_EQ(money(c["bt_visszaforgat"]), Money::fromInt(10));
    EXPECT_EQ(money(c["bt_visszaear"]), Money::fromInt(5));
    EXPECT_EQ(money(c["bt_kedv"]), Money::fromInt(10));
    EXPECT_EQ(money(c["bt_vkedvo"]), Money::fromInt(5));
    EXPECT_EQ(money(c["bt_akar"]), Money::fromInt(300));
    // VAT id 1 of the seed; the net unit price is the gross without it, to four decimals.
    const double rate = value(QStringLiteral("SELECT afa_percent FROM kv_afa WHERE afa_id = 1")).toDouble();
    // Despite its name the column afa_percent is used as a fraction: a rate of 0.25 would give 270
    // / 1.25 = 216.
    EXPECT_EQ(money(c["bt_enetto"]), Money::fromDouble(270 / (1 + rate)));
    EXPECT_EQ(c["kv_klubid"].toInt(), 2);
    // A cart belongs to a client, so Éva's line does not open one for Béla.
    EXPECT_TRUE(svc->HasOpenCart(eva));
    EXPECT_FALSE(svc->HasOpenCart(bela));
}

TEST_F(SaleTest, AddItemChecksInOrderAndMergesOnlyTheSameNetPrice) {
    // In the store column 0 stands for the buffet store and -1 for no store at all; the loop
    // translates them.
    struct Check {
        int client, product, store;
        const char* qty;
        bool belowZero;
        const char* key; // "" with ok false: no stock row, nothing said
    };
    // The rows show the order of the checks: client, quantity, product, store, stock. The first
    // row lacks a client, a quantity and a product, yet gets the client's message, because the
    // first refusal ends the call. The next rows mend one fault at a time. Of cola 10 are in
    // stock, so 11 are refused; bar has no stock row.
    const Check checks[] = {
        {0, 0, 0, "0", true, "bufeuid"},         {eva, 0, 0, "0", true, "b_nomenny"},
        {eva, 0, 0, "1", true, "b_notid"},       {eva, cola, -1, "1", true, "b_norakt"},
        {eva, cola, 0, "11", false, "minmenny"}, {eva, bar, 0, "1", false, ""},
    };
    for (const Check& c : checks) {
        CartLineInput l = line(c.client, c.product, c.qty, 300);
        l.storeId = c.store < 0 ? 0 : (c.store ? c.store : buffet);
        const AddItemResult r = svc->AddItem(desk, l, c.belowZero);
        EXPECT_FALSE(r.ok) << c.key;
        EXPECT_EQ(r.messageKey, QString::fromLatin1(c.key));
    }
    // None of the refusals may leave a line behind.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bufe_temp")), 0);
    // With the setting yes the stock is not asked at all.
    EXPECT_TRUE(svc->AddItem(desk, line(bela, bar, "5", 150), true).ok);

    // The same product, store and net price grows the line; another price stands on its own.
    put(eva, cola, "2", 300, 10);
    // Sets the line's time back an hour, so that the check for a time within the last minute can
    // pass just if the merge renews it.
    exec(Sql(QStringLiteral("UPDATE kv_bufe_temp SET bt_date = NOW() - INTERVAL 1 HOUR")));
    // The rebate of 10 is repeated as well, so this line differs from the first in its quantity
    // alone.
    const AddItemResult merged = svc->AddItem(desk, line(eva, cola, "3", 300, 10), false);
    EXPECT_TRUE(merged.ok && merged.merged);
    // 280 is not the net price of the line at 300, so a second line appears for the same product
    // and store.
    put(eva, cola, "1", 280);
    const QVariantMap m = row(QStringLiteral("SELECT * FROM kv_bufe_temp WHERE bt_id = ?"), {merged.lineId});
    // 2 + 3 = 5 units, and the sums grow with them: 5 * 300 = 1500 gross and 5 * 10 = 50 rebate.
    EXPECT_EQ(money(m["bt_menny"]), Money::fromInt(5));
    EXPECT_EQ(money(m["bt_brutto"]), Money::fromInt(1500));
    EXPECT_EQ(money(m["bt_visszaforgat"]), Money::fromInt(50));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bufe_temp WHERE bt_id = ? AND bt_date > NOW() - "
                                   "INTERVAL 1 MINUTE"),
                    {merged.lineId}),
              1);
    EXPECT_EQ(cartLines(eva), 2);
    const CartTotals t = svc->Totals(eva);
    // 1500 from the merged line and 280 from the other. The total is a multiple of 5 already, so
    // rounding leaves it as it is.
    EXPECT_EQ(t.total, Money::fromInt(1780));
    EXPECT_EQ(t.rebate, Money::fromInt(50));
    EXPECT_EQ(t.rounded(), Money::fromInt(1780));

    // A timed product goes in with quantity 1, and again at the same price changes nothing.
    exec(Sql(QStringLiteral("UPDATE kv_cikk SET c_percek = 30 WHERE c_id = ?"), {water}));
    // Asks for 4 on purpose: the quantity stored in the end is 1.
    CartLineInput timed = line(bela, water, "4", 250);
    timed.minutes = 30;
    ASSERT_TRUE(svc->AddItem(desk, timed, true).ok);
    // The repeat counts as a merge and returns the id of the existing line, whose quantity is then
    // read.
    const AddItemResult again = svc->AddItem(desk, timed, true);
    EXPECT_TRUE(again.ok && again.merged);
    EXPECT_EQ(
        money(value(QStringLiteral("SELECT bt_menny FROM kv_bufe_temp WHERE bt_id = ?"), {again.lineId})),
        Money::fromInt(1));

    // Takes out the merged line with its 5 units; the line at 280 stays.
    EXPECT_TRUE(svc->DeleteItem(merged.lineId));
    EXPECT_EQ(cartLines(eva), 1);
}

// ---- The sale -----------------------------------------------------------------------------------------

TEST_F(SaleTest, EveryModeBooksItsCashItemTypeAndTheBalanceModeDebits) {
    // Type 0 stands for a mode that books no cash item.
    struct Case {
        int mode, type;
    };
    const Case cases[] = {{BuffetMode::Balance, 0},
                          {BuffetMode::Cash, CashType::BuffetCash},
                          {BuffetMode::Card, CashType::BuffetCard},
                          {BuffetMode::HealthFund, CashType::BuffetHealthFund},
                          {BuffetMode::Transfer, CashType::BuffetTransfer},
                          {BuffetMode::Voucher, CashType::BuffetVoucher},
                          {BuffetMode::HolidayCheque, CashType::BuffetHolidayCheque}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The cart is the same in each round: 300 + 2 * 250 = 800, with a rebate of 20 on the
        // cola.
        put(eva, cola, "1", 300, 20);
        put(eva, water, "2", 250);
        // Read anew in each round, because the rebates of earlier rounds stay on the balance.
        const Money before = balance(eva);
        const SaleResult r = svc->Sell(desk, pay(eva, c.mode));
        ASSERT_TRUE(r.ok) << r.messageKey.toStdString() << r.error.toStdString();
        const QVariantMap h = sale(r.saleId);
        EXPECT_EQ(h["bh_kp"].toInt(), c.mode);
        EXPECT_EQ(money(h["bh_summa"]), Money::fromInt(800));
        EXPECT_EQ(money(h["bh_visszaforgat"]), Money::fromInt(20));
        EXPECT_EQ(h["bh_user"].toInt(), eva);
        EXPECT_EQ(h["bh_login"].toString(), QStringLiteral("anna"));
        EXPECT_EQ(h["bh_penztar"].toInt(), 1);
        EXPECT_TRUE(h["bh_stornodate"].isNull());
        // Added up so that one check covers the three columns, which are 0 on a fresh sale.
        EXPECT_EQ(h["bh_szamla"].toInt() + h["bh_elozmeny"].toInt() + h["bh_kovetkezmeny"].toInt(), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bufe WHERE b_head = ? AND b_ervenyes = 1"
                                       " AND b_szamla = 0 AND b_userid = ?"),
                        {r.saleId, eva}),
                  2);
        EXPECT_EQ(cartLines(eva), 0);
        // The balance sale is the first round: 1000 - 800 + 20 = 220. No cash item may refer to
        // it, neither from the head nor through pt_okid.
        if (c.type == 0) {
            EXPECT_EQ(h["bh_penztetel"].toInt(), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_ptetel WHERE pt_okid = ?"), {r.saleId}),
                      0);
            EXPECT_EQ(balance(eva), before - Money::fromInt(800) + Money::fromInt(20));
        } else {
            // Head and cash item point at each other: bh_penztetel leads to the item, and its
            // pt_okid leads back to the sale.
            const QVariantMap it = item(h["bh_penztetel"].toInt());
            EXPECT_EQ(it["pt_type"].toInt(), c.type);
            EXPECT_EQ(money(it["pt_cash"]), Money::fromInt(800));
            EXPECT_EQ(it["pt_okid"].toInt(), r.saleId);
            EXPECT_EQ(it["pt_uid"].toInt(), eva);
            EXPECT_EQ(it["pt_mire"].toString(), QStringLiteral("-"));
            EXPECT_EQ(balance(eva), before + Money::fromInt(20)) << "the rebate is credited";
        }
        // Replaces what this round sold, so the next one starts from 10 again. It goes through a
        // receipt, which keeps the documents and the stock rows in step for the check after the
        // loop.
        stockUp(buffet, cola, "1");
        stockUp(buffet, water, "2");
    }
    ExpectStockConsistent();
    EXPECT_EQ(stock(buffet, cola), Money::fromInt(10));
}

TEST_F(SaleTest, RoundedPaymentsMixedPartsAndRefusals) {
    // 1234 in cash with rounding books 1235 while the lines keep 1234; by card it stays 1234.
    put(eva, cola, "1", 1234);
    SaleRequest q = pay(eva, BuffetMode::Cash);
    q.roundTotal = true;
    SaleResult r = svc->Sell(desk, q);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(money(sale(r.saleId)["bh_summa"]), Money::fromInt(1235));
    // One part is booked even for a simple payment, so its cash item is found at index 0.
    EXPECT_EQ(money(item(r.parts[0].cashItemId)["pt_cash"]), Money::fromInt(1235));
    EXPECT_EQ(money(value(QStringLiteral("SELECT sum(b_brutto) FROM kv_bufe WHERE b_head = ?"), {r.saleId})),
              Money::fromInt(1234));
    put(eva, cola, "1", 1234);
    // The request keeps roundTotal from the cash sale; the mode is the one thing that changes.
    q.mode = BuffetMode::Card;
    r = svc->Sell(desk, q);
    EXPECT_EQ(money(sale(r.saleId)["bh_summa"]), Money::fromInt(1234));

    // Mixed: 1000 by card and 500 cash, card first; bh_penztetel the cash item.
    put(eva, cola, "5", 300);
    // 5 * 300 = 1500 is covered by 500 + 1000. The voucher part of zero books nothing, which is
    // why two parts come back for the three given.
    SaleRequest m = pay(eva, BuffetMode::Mixed);
    m.parts = {{CashType::BuffetCash, Money::fromInt(500)},
               {CashType::BuffetCard, Money::fromInt(1000)},
               {CashType::BuffetVoucher, Money()}};
    r = svc->Sell(desk, m);
    ASSERT_TRUE(r.ok) << r.messageKey.toStdString() << r.error.toStdString();
    ASSERT_EQ(r.parts.size(), 2);
    EXPECT_EQ(r.parts[0].type, int(CashType::BuffetCard));
    EXPECT_EQ(r.parts[1].type, int(CashType::BuffetCash));
    EXPECT_EQ(sale(r.saleId)["bh_penztetel"].toInt(), r.parts[1].cashItemId);
    EXPECT_EQ(sale(r.saleId)["bh_kp"].toInt(), int(BuffetMode::Mixed));

    // A split that no longer matches the cart (another desk added a line) writes nothing.
    put(eva, cola, "5", 300);
    // The cart now comes to 1750 while the request still splits 1500, so the sale is refused
    // before it writes.
    put(eva, water, "1", 250);
    const QString before = saleState();
    EXPECT_EQ(svc->Sell(desk, m).messageKey, QStringLiteral("bufe_chg"));
    EXPECT_EQ(saleState(), before);

    // The balance: Béla has 0 and may owe 100.
    put(bela, bar, "1", 150);
    EXPECT_EQ(svc->Sell(desk, pay(bela, BuffetMode::Balance)).messageKey, QStringLiteral("ue_limit"));
    // The balance needs an owner, so client 0 is refused; the next line refuses a cash sale
    // without a register.
    EXPECT_EQ(svc->Sell(desk, pay(0, BuffetMode::Balance)).messageKey, QStringLiteral("ueki_nou"));
    EXPECT_EQ(svc->Sell(desk, pay(bela, BuffetMode::Cash, 0)).messageKey, QStringLiteral("e_nopz"));
    // A closed register refuses the cash and the whole sale; the balance sale books no money there.
    EXPECT_EQ(svc->Sell(desk, pay(bela, BuffetMode::Cash, 2)).messageKey, QStringLiteral("e_pznn"));
    // The refusals left Béla's line in place, and the balance sale below sells that same line.
    EXPECT_EQ(cartLines(bela), 1);
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_egyenleg = 100 WHERE u_id = ?"), {bela}));
    // Register 2 is closed, which does not matter here. 100 - 150 = -50 stays within the limit of
    // 100.
    EXPECT_TRUE(svc->Sell(desk, pay(bela, BuffetMode::Balance, 2)).ok);
    EXPECT_EQ(balance(bela), Money::fromInt(-50));
    // The sale before emptied the cart, so there is nothing left to sell.
    EXPECT_EQ(svc->Sell(desk, pay(bela, BuffetMode::Cash)).messageKey, QStringLiteral("bufe_nm"));
    ExpectStockConsistent();
}

// ---- The reversal -------------------------------------------------------------------------------------

TEST_F(SaleTest, StornoOfEveryModeTakesBackStockMoneyBalanceAndRebate) {
    const QList<int> modes = {BuffetMode::Balance,       BuffetMode::Cash,     BuffetMode::Card,
                              BuffetMode::HealthFund,    BuffetMode::Transfer, BuffetMode::Voucher,
                              BuffetMode::HolidayCheque, BuffetMode::Mixed};
    // Enough to pay 1500 from the balance. The amount holds for the whole loop, since each
    // reversal restores it.
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_egyenleg = 5000 WHERE u_id = ?"), {eva}));
    for (int mode : modes) {
        SCOPED_TRACE(mode);
        // 2 * 750 = 1500 with a rebate of 2 * 25 = 50; the counter-head below carries both with a
        // minus sign.
        put(eva, cola, "2", 750, 25);
        const Money before = balance(eva);
        SaleRequest q = pay(eva, mode);
        if (mode == BuffetMode::Mixed)
            q.parts = {{CashType::BuffetCard, Money::fromInt(1000)},
                       {CashType::BuffetCash, Money::fromInt(500)}};
        const SaleResult s = svc->Sell(desk, q);
        ASSERT_TRUE(s.ok) << s.messageKey.toStdString() << s.error.toStdString();
        // The reversing desk differs from the selling one in club and login, so the checks can
        // tell which values come from the sale and which from the desk.
        DeskInfo other = desk;
        other.clubId = 3;
        other.login = QStringLiteral("bea");
        // The last argument, false, lets a desk of another club reverse the sale.
        const SaleResult r = svc->StornoSale(other, s.saleId, 1, false);
        ASSERT_TRUE(r.ok) << r.messageKey.toStdString() << r.error.toStdString();
        // h is the sold head, read again after the reversal, and c is its counter-head. They are
        // linked both ways: bh_kovetkezmeny leads forward and bh_elozmeny back.
        const QVariantMap h = sale(s.saleId), c = sale(r.saleId);
        EXPECT_EQ(h["bh_stornozott"].toInt(), 1);
        EXPECT_EQ(h["bh_kovetkezmeny"].toInt(), r.saleId);
        EXPECT_FALSE(h["bh_stornodate"].isNull());
        EXPECT_EQ(c["bh_storno"].toInt(), 1);
        EXPECT_EQ(c["bh_elozmeny"].toInt(), s.saleId);
        EXPECT_EQ(money(c["bh_summa"]), Money::fromInt(-1500));
        EXPECT_EQ(money(c["bh_visszaforgat"]), Money::fromInt(-50));
        EXPECT_EQ(c["bh_login"].toString(), QStringLiteral("anna")) << "the seller of the sale";
        EXPECT_EQ(c["kv_klubid"].toInt(), 3) << "the club of the reversing desk";
        EXPECT_EQ(c["bh_kp"].toInt(), mode);
        EXPECT_EQ(
            money(value(QStringLiteral("SELECT sum(b_menny) FROM kv_bufe WHERE b_head = ?"), {r.saleId})),
            Money::fromInt(-2));
        EXPECT_EQ(balance(eva), before) << "balance and rebate both back";
        // A balance sale has no parts, so both counts are 0 and the loop below does not run.
        EXPECT_EQ(r.parts.size(), s.parts.size());
        for (int i = 0; i < r.parts.size(); ++i) {
            const QVariantMap it = item(r.parts[i].cashItemId);
            // Matched by type and not by position: a card part of 1000 must come back as a card
            // item of -1000.
            EXPECT_EQ(money(it["pt_cash"]), -partOf(s.parts, it["pt_type"].toInt()));
            EXPECT_EQ(it["pt_okid"].toInt(), r.saleId);
            EXPECT_EQ(it["pt_penztar"].toInt(), 1);
            // Follows the link from the counter-item to the item it reverses and from there
            // forward again, so both directions must agree.
            EXPECT_EQ(item(it["pt_elozmeny"].toInt())["pt_kovetkezmeny"].toInt(), r.parts[i].cashItemId);
        }
        // A head holds one cash item, the last of the parts. For the mixed sale that is the cash
        // item.
        EXPECT_EQ(c["bh_penztetel"].toInt(), r.parts.isEmpty() ? 0 : r.parts.last().cashItemId);
        // 10 - 2 + 2 = 10, so the next round finds the same stock.
        EXPECT_EQ(stock(buffet, cola), Money::fromInt(10));
        // Neither the reversed sale nor the counter-head is reversed again.
        EXPECT_EQ(svc->StornoSale(desk, s.saleId, 1, false).messageKey, QStringLiteral("ebu_all"));
        EXPECT_EQ(svc->StornoSale(desk, r.saleId, 1, false).messageKey, QStringLiteral("ebu_all"));
    }
    ExpectStockConsistent();
}

TEST_F(SaleTest, StornoRefusesAnotherClubsSaleAndBooksWhereTheRegistersAreOpen) {
    put(eva, cola, "1", 300);
    const SaleResult s = svc->Sell(desk, pay(eva, BuffetMode::Cash));
    DeskInfo other = desk;
    other.clubId = 3;
    // With the last argument true a desk may reverse just its own club's sales, and this desk
    // belongs to club 3.
    EXPECT_EQ(svc->StornoSale(other, s.saleId, 1, true).messageKey, QStringLiteral("stornown"));
    // A second sale, reversed while register 1 is still open, supplies the already reversed case
    // of the table.
    put(eva, cola, "1", 300);
    const SaleResult reversed = svc->Sell(desk, pay(eva, BuffetMode::Cash));
    ASSERT_TRUE(svc->StornoSale(desk, reversed.saleId, 1, false).ok);
    // The sale's register closed: the counter-item goes to the reversing screen's open register; with
    // none open, nothing is written, and the sale's own refusals come first all the same.
    setRegister(1, false);
    const QString before = saleState();
    // The desk is held by reference, so the two desks must outlive the table; both are declared
    // outside it.
    struct Case {
        const char* name;
        int sale;
        const DeskInfo& desk;
        bool ownClubOnly;
        const char* key;
    };
    // The first two cases would also fail for want of an open register, yet they get their own
    // message. The third has no other fault and reaches the register check.
    const Case cases[] = {{"another club's sale", s.saleId, other, true, "stornown"},
                          {"a reversed sale", reversed.saleId, desk, false, "ebu_all"},
                          {"a sale that may be reversed", s.saleId, desk, false, "e_pznn"}};
    for (const Case& c : cases)
        EXPECT_EQ(svc->StornoSale(c.desk, c.sale, 2, c.ownClubOnly).messageKey, QString::fromLatin1(c.key))
            << c.name;
    EXPECT_EQ(saleState(), before);
    setRegister(2, true);
    const SaleResult r = svc->StornoSale(desk, s.saleId, 2, false);
    ASSERT_TRUE(r.ok);
    // The sale was booked on register 1, its reversal on register 2, the one the screen passed in.
    EXPECT_EQ(item(r.parts[0].cashItemId)["pt_penztar"].toInt(), 2);
}

// ---- Lost connections and a second desk ---------------------------------------------------------------

TEST_F(SaleTest, SaleAndStornoCutAtAnyPointWriteAllOrNothingAsReported) {
    // The cuts hit the fixture's connection, so each run is prepared on a connection of its own.
    auto other = kvtest::OpenRoot();
    BuffetService prep(*other);
    // Written by the set-up and read by the operation, so it must live outside both.
    int saleId = 0;
    struct Case {
        const char* name;
        int mode;
        bool storno;
    };
    const Case cases[] = {{"a mixed sale", BuffetMode::Mixed, false},
                          {"a balance sale", BuffetMode::Balance, false},
                          {"the storno of a mixed sale", BuffetMode::Mixed, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaleRequest q = pay(eva, c.mode);
        // Makes the sale check the stock, so that step is among those being cut.
        q.stockBelowZero = false;
        // The parts match the cart built below: 2 * 300 + 450 = 1050.
        if (c.mode == BuffetMode::Mixed)
            q.parts = {{CashType::BuffetCard, Money::fromInt(600)},
                       {CashType::BuffetCash, Money::fromInt(450)}};
        // The state before is taken anew in each set-up. The state after comes from the run with
        // ordinal 0 and serves as the measure for the later runs.
        QString before, after;
        kvtest::ForEachKillPoint(
            *conn,
            [&] {
                // Each run starts from the same rows, whatever the run before it left behind.
                for (const char* t : {"kv_bufe", "kv_bufehead", "kv_bufe_temp", "kv_ptetel"})
                    exec(Sql(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t))));
                exec(Sql(QStringLiteral("UPDATE kv_raktmenny SET rm_menny = 10")));
                // The balance sale of 1050 leaves -50 plus the rebate, within the 100 that may be
                // owed.
                exec(Sql(QStringLiteral("UPDATE kv_users SET u_egyenleg = 1000 WHERE u_id = ?"), {eva}));
                ASSERT_TRUE(prep.AddItem(desk, line(eva, cola, "2", 300, 15), true).ok);
                ASSERT_TRUE(prep.AddItem(desk, line(eva, water, "1", 450), true).ok);
                // A reversal needs a sale to reverse, which is made here on the connection that is
                // not cut.
                if (c.storno) {
                    saleId = prep.Sell(desk, q).saleId;
                    ASSERT_NE(saleId, 0);
                }
                // The text holds counts and sums but no sale ids, so runs whose sales get
                // different ids can still be compared.
                before = saleState();
            },
            [&](QString& error) {
                const SaleResult r = c.storno ? svc->StornoSale(desk, saleId, 1, false) : svc->Sell(desk, q);
                // Joins the message key to the error, so that a plain refusal also shows its
                // reason in the failure text.
                error = r.error + r.messageKey;
                return r.ok;
            },
            [&](const kvtest::KillRun& run) {
                const std::string where = run.describe().toStdString();
                const QString now = saleState();
                // This run must change something; otherwise comparing the others with it would
                // prove nothing.
                if (run.point.ordinal == 0) {
                    after = now;
                    EXPECT_NE(after, before);
                }
                // A cut run is expected to report success as well. The checks below still hold a
                // failed run to the state before it, so that the report and the data cannot
                // disagree.
                EXPECT_TRUE(run.ok) << where << " " << run.error.toStdString();
                EXPECT_EQ(now, run.ok ? after : before) << where;
                if (!run.ok) {
                    // A failed sale must leave its two cart lines. For a reversal the cart is
                    // empty already, because the sale took the lines.
                    EXPECT_EQ(cartLines(eva), c.storno ? 0 : 2) << where;
                }
            });
    }
    // The kill runs leave the stock rows reset by hand; the sums of the lines no longer hold there.
}

// Two clients' carts hold the last unit; two desks sell them at once, on one register or on two (where
// nothing but the stock row keeps the sales apart).
TEST_F(SaleTest, TwoDesksSellingTheLastUnit) {
    // The fixture leaves register 2 closed, and half of the rounds sell there.
    setRegister(2, true);
    for (bool belowZero : {false, true}) {
        for (int secondRegister : {1, 2}) {
            SCOPED_TRACE(::testing::Message()
                         << "below zero " << belowZero << ", registers 1 and " << secondRegister);
            // A refused sale of the previous round leaves its line in the cart.
            exec(Sql(QStringLiteral("DELETE FROM kv_bufe_temp")));
            // One cola left: both clients have it in their carts.
            const Money need = Money::fromInt(1) - stock(buffet, cola);
            // The first round starts with 10 and sells 9. The next two start with 0 and receive 1,
            // the last starts with -1 and receives 2. Going through documents keeps the stock
            // check at the end of the round valid.
            if (need > Money()) {
                ASSERT_TRUE(receive(*conn, desk, buffet, cola, need));
            } else if (need < Money()) {
                ASSERT_TRUE(sell(*conn, desk, buffet, cola, -need));
            }
            put(eva, cola, "1", 300);
            put(bela, cola, "1", 300);
            // The other desk's thread fills in the second result, so it is read after finish() has
            // returned.
            SaleResult first, second;
            {
                kvtest::OtherDesk other([&](DbConnection& db) {
                    // A service of its own on the other desk's connection; it hides the fixture's
                    // member of the same name.
                    BuffetService svc(db);
                    SaleRequest q = pay(bela, BuffetMode::Cash, secondRegister);
                    q.stockBelowZero = belowZero;
                    second = svc.Sell(desk, q);
                });
                SaleRequest q = pay(eva, BuffetMode::Cash);
                q.stockBelowZero = belowZero;
                first = svc->Sell(desk, q);
                ASSERT_TRUE(other.finish());
            }
            if (belowZero) {
                // With stock below zero allowed both sales go through: 1 - 2 = -1.
                EXPECT_TRUE(first.ok && second.ok);
                EXPECT_EQ(stock(buffet, cola), Money::fromInt(-1));
            } else {
                // Either desk may win, so the checks ask for one winner and then look at the
                // loser.
                EXPECT_NE(first.ok, second.ok) << "one sale, the other refused";
                EXPECT_EQ((first.ok ? second : first).messageKey, QStringLiteral("minmenny"));
                EXPECT_EQ(cartLines(first.ok ? bela : eva), 1) << "the refused cart is kept";
                EXPECT_EQ(stock(buffet, cola), Money());
            }
            ExpectStockConsistent();
        }
    }
}

TEST_F(SaleTest, TwoDesksReversingOneSaleAtOnceReverseItOnce) {
    put(eva, cola, "2", 300);
    const SaleResult s = svc->Sell(desk, pay(eva, BuffetMode::Cash));
    ASSERT_TRUE(s.ok);
    // Which desk wins is left open here too.
    SaleResult mine, theirs;
    {
        kvtest::OtherDesk other(
            [&](DbConnection& db) { theirs = BuffetService(db).StornoSale(desk, s.saleId, 1, false); });
        mine = svc->StornoSale(desk, s.saleId, 1, false);
        ASSERT_TRUE(other.finish());
    }
    EXPECT_NE(mine.ok, theirs.ok);
    // The loser finds the sale already reversed and gets the same message as a later second
    // attempt would.
    EXPECT_EQ((mine.ok ? theirs : mine).messageKey, QStringLiteral("ebu_all"));
    // One counter-head and one counter-item: the losing desk added neither.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bufehead WHERE bh_storno = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_ptetel WHERE pt_storno = 1")), 1);
}

// Another desk puts a line into Éva's cart while her sale holds the cart: the sale sells exactly the
// lines it read under its lock, the new line (another product, or one more of the same) stays for
// the next sale.
TEST_F(SaleTest, ALineAddedToTheCartDuringASaleStaysForTheNextSale) {
    struct Case {
        const char* name;
        int product;
        int price;
    };
    const Case cases[] = {{"another product", water, 250}, {"one more of the same product", cola, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The line added during the previous round is still in the cart and would be sold with
        // this one.
        exec(Sql(QStringLiteral("DELETE FROM kv_bufe_temp")));
        put(eva, cola, "1", 300);
        // Declared outside the hook because the addition may have to wait until the sale lets go
        // of the cart. Waiting for its end inside the hook would hold up the sale it is waiting
        // for.
        std::unique_ptr<kvtest::OtherDesk> adder;
        std::atomic<bool> added{false};
        svc->afterCartLocked = [&] {
            adder = std::make_unique<kvtest::OtherDesk>([&](DbConnection& db) {
                EXPECT_TRUE(BuffetService(db).AddItem(desk, line(eva, c.product, "1", c.price), true).ok);
                added = true;
            });
            QThread::msleep(300); // time for the addition, were the cart not locked
        };
        const SaleResult r = svc->Sell(desk, pay(eva, BuffetMode::Cash));
        // The hook refers to variables of this round and must not outlive them.
        svc->afterCartLocked = nullptr;
        // Waits for the addition, so the cart is read after the new line is in.
        ASSERT_TRUE(adder && adder->finish());
        ASSERT_TRUE(r.ok) << r.messageKey.toStdString() << r.error.toStdString();
        // One line of one unit for 300 was sold, although a second line was on its way.
        EXPECT_EQ(r.lines, 1);
        EXPECT_EQ(money(sale(r.saleId)["bh_summa"]), Money::fromInt(300));
        EXPECT_EQ(Money::fromVariant(
                      value(QStringLiteral("SELECT sum(b_menny) FROM kv_bufe WHERE b_head = ?"), {r.saleId})),
                  Money::fromInt(1));
        EXPECT_EQ(Money::fromVariant(value(
                      QStringLiteral("SELECT sum(b_brutto) FROM kv_bufe WHERE b_head = ?"), {r.saleId})),
                  Money::fromInt(300));
        // In the second case the same product at the same price comes in. It must not be merged
        // into the line being sold but stand as a new line of 1. Rounding to two places fixes the
        // text, for example "7:1.00" for product 7.
        EXPECT_EQ(
            value(QStringLiteral("SELECT concat(bt_cikk, ':', round(bt_menny, 2)) FROM kv_bufe_temp WHERE "
                                 "bt_userid = ?"),
                  {eva})
                .toString(),
            QStringLiteral("%1:1.00").arg(c.product));
        ExpectStockConsistent();
    }
}

// While a desk's sale of Éva's cart holds its locks, a desk serving Béla never waits for it: carts of
// different clients do not meet at the cart's index. (Béla's cart is sold at his desk's register: two
// sales on one register take turns at the register's row.)
TEST_F(SaleTest, ADeskServingAnotherClientNeverWaitsForASale) {
    setRegister(2, true);
    // The first function runs before the sale on the fixture's connection, the second during it on
    // the other desk's.
    struct Case {
        const char* name;
        std::function<void(BuffetService&)> prepare; // Béla's cart before Éva's sale
        std::function<bool(BuffetService&)> op;      // on the other desk, during it
    };
    // Carries the id of the line from the preparation to the operation that deletes it.
    int belasLine = 0;
    const Case cases[] = {
        {"a line put into his empty cart", [](BuffetService&) {},
         [&](BuffetService& b) { return b.AddItem(desk, line(bela, cola, "1", 300), true).ok; }},
        {"a line taken out of his cart",
         [&](BuffetService& b) { belasLine = b.AddItem(desk, line(bela, water, "1", 250), true).lineId; },
         [&](BuffetService& b) { return b.DeleteItem(belasLine); }},
        {"his cart sold",
         [&](BuffetService& b) { ASSERT_TRUE(b.AddItem(desk, line(bela, water, "1", 250), true).ok); },
         [&](BuffetService& b) { return b.Sell(desk, pay(bela, BuffetMode::Card, 2)).ok; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(Sql(QStringLiteral("DELETE FROM kv_bufe_temp")));
        put(eva, cola, "2", 300);
        c.prepare(*svc);
        // Kept apart because they answer two questions: whether the other desk finished in time,
        // and whether its operation succeeded.
        bool done = false, ended = false;
        // Here the other desk is waited for inside the hook, while the sale still holds its locks.
        // If it needed one of them, it could not finish, because the sale goes on just after the
        // hook returns.
        svc->afterCartLocked = [&] {
            kvtest::OtherDesk other([&](DbConnection& db) {
                BuffetService b(db);
                done = c.op(b);
            });
            // The limit turns such a wait into a failed check instead of a test that hangs.
            ended = other.finish(5000);
        };
        const SaleResult r = svc->Sell(desk, pay(eva, BuffetMode::Cash));
        svc->afterCartLocked = nullptr;
        EXPECT_TRUE(ended) << "the other desk waited for the sale";
        EXPECT_TRUE(done);
        EXPECT_TRUE(r.ok) << r.messageKey.toStdString() << r.error.toStdString();
        ExpectStockConsistent();
    }
}

// A unit that another desk still blocks after every retry is refused in our words, and writes nothing.
TEST_F(SaleTest, AUnitStillBlockedAfterItsRetriesIsRefusedInOurWords) {
    put(eva, cola, "1", 300);
    // One second for each wait on a lock, so the retries are used up quickly. It applies to this
    // connection alone and is reset below.
    exec(Sql(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")));
    // A third desk holds Éva's row.
    std::atomic<bool> release{false}, holding{false};
    // Holds the row in a thread of its own. Two atomic flags pass the signals: one says that the
    // lock is taken, the other that it may go.
    kvtest::OtherDesk holder([&](DbConnection& db) {
        QString err;
        RunInTransaction(
            db,
            [&](Transaction&) {
                // FOR UPDATE locks the row until the transaction ends, so the body stays in its
                // loop to keep it.
                db.run(Sql(QStringLiteral("SELECT u_id FROM kv_users WHERE u_id = ? FOR UPDATE"), {eva}));
                holding = true;
                // Ends the holder even if the test stops at an ASSERT before it sets the release
                // flag.
                QDeadlineTimer limit(30000);
                while (!release.load() && !limit.hasExpired())
                    QThread::msleep(10);
                // There is nothing to commit; leaving the transaction is what frees the row.
                return false;
            },
            err);
    });
    // Without this wait the sale could reach Éva's row before the holder does and simply succeed.
    QDeadlineTimer wait(10000);
    while (!holding.load() && !wait.hasExpired())
        QThread::msleep(10);
    ASSERT_TRUE(holding.load());
    // A plain SELECT does not wait for the row lock, so the state can be read while the row is
    // held.
    const QString before = saleState();
    const SaleResult sold = svc->Sell(desk, pay(eva, BuffetMode::Cash));
    // Putting a line into Éva's cart is blocked by the same row, so it is refused like the sale.
    const AddItemResult put = svc->AddItem(desk, line(eva, water, "1", 250), true);
    // Set before the results are checked, so that the holder can end whatever they are.
    release = true;
    ASSERT_TRUE(holder.finish());
    exec(Sql(QStringLiteral("SET SESSION innodb_lock_wait_timeout = DEFAULT")));
    // Both operations must give the message key and leave the error text empty, so no server text
    // reaches the operator.
    for (const auto& [what, key, error] : {std::tuple{"the sale", sold.messageKey, sold.error},
                                           std::tuple{"the line", put.messageKey, put.error}}) {
        EXPECT_EQ(key, QStringLiteral("bufe_foglalt")) << what;
        EXPECT_TRUE(error.isEmpty()) << what << ": " << error.toStdString();
    }
    EXPECT_EQ(saleState(), before);
}

TEST_F(SaleTest, ServicesOfOtherSubsystems) {
    put(eva, cola, "1", 300);
    put(eva, water, "1", 254);
    // The split matches the cart: 300 + 254 = 554 = 54 + 500.
    const SaleResult s = svc->Sell(desk, [&] {
        SaleRequest q = pay(eva, BuffetMode::Mixed);
        q.parts = {{CashType::BuffetCash, Money::fromInt(54)},
                   {CashType::BuffetVoucher, Money::fromInt(500)}};
        return q;
    }());
    ASSERT_TRUE(s.ok);
    // The voucher stands second among the booked parts, after the cash.
    EXPECT_EQ(svc->FindCashItem(s.saleId, CashType::BuffetVoucher), s.parts[1].cashItemId);
    // The sale has no card part, and the answer for that is 0.
    EXPECT_EQ(svc->FindCashItem(s.saleId, CashType::BuffetCard), 0);
    // Takes the sale's lowest line id. Both lines have a gross of at most 300, so the bounds on
    // the net below hold for either.
    const int lineId =
        value(QStringLiteral("SELECT min(b_id) FROM kv_bufe WHERE b_head = ?"), {s.saleId}).toInt();
    // Starts at -1, a value the call must replace for the checks to pass.
    float vat = -1;
    double net = -1;
    ASSERT_TRUE(svc->GetItemNetAndVat(lineId, &vat, &net));
    EXPECT_FLOAT_EQ(vat, value(QStringLiteral("SELECT afa_percent FROM kv_afa WHERE afa_id = 1")).toFloat());
    EXPECT_GT(net, 0);
    // The bound lies slightly above 300 to leave room for rounding in the double.
    EXPECT_LT(net, 300.0001);
    // An unknown line sets both values to 0, so the caller does not go on with those of the line
    // before.
    EXPECT_FALSE(svc->GetItemNetAndVat(999999, &vat, &net));
    EXPECT_EQ(vat, 0);
    EXPECT_EQ(net, 0);
}

} // namespace
