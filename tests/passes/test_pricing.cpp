// The price routine without a database: which category and price a sale gets, which rules apply to
// it, how the kept rules sum into the payable price and the rebate, and the rounding to 5.

#include "main.h"
#include "money.h"
#include "pricing.h"

#include <gtest/gtest.h>

namespace {

// Prices are parsed from decimal text, so a value such as 3.55 never passes through a binary
// double on its way into a test.
Money M(const char* text) {
    return Money::fromString(QString::fromLatin1(text));
}

// A fixed day, handed to the routine as f.today; the date cases below are offsets from it, so
// their results don't depend on the day the tests run.
const QDate Today(2024, 5, 10);

// A pass template of product group 4 with prices in categories 1 (the default), 2, 3, 5 and 6 (0).
PriceFacts passFacts() {
    PriceFacts f;
    f.item = PricedItem::Pass;
    f.itemId = 7;
    f.productGroup = 4;
    f.clientId = 42;
    f.defaultCategory = 1;
    // Categories 4 and 8 have no row at all while 6 has a row of 0. The fallback cases need both
    // kinds of missing price, so adding a row for 4 or 8 would change what they test.
    f.prices = {{1, M("1000")}, {2, M("800")}, {3, M("700")}, {5, M("900")}, {6, M("0")}};
    f.today = Today;
    return f;
}

// Only the id and 10 percent are set. With every condition left at its default the rule fits any
// sale, and a test then narrows it by one field.
DiscountRule rule(int id) {
    DiscountRule r;
    r.id = id;
    r.percent = M("10");
    return r;
}

// An own category of 0 means the client has none, so the groups and then the default decide. The
// category and price columns hold the expected outcome.
struct CategoryCase {
    const char* what;
    int own;
    QList<PriceGroup> groups;
    int defaultCategory;
    int category;
    const char* price;
};

TEST(PriceRoutine, CategoryAndPriceOfASale) {
    // Each group is written as id, category, priority. With equal priorities {12, 2, 5} stands
    // before {8, 5, 5}, yet group 8 must win and give category 5 at 900; taking the first in the
    // list would give category 2 at 800.
    const CategoryCase cases[] = {
        {"own category beside groups of priority 5 and 9", 3, {{10, 2, 5}, {11, 5, 9}}, 1, 3, "700"},
        {"the group of the highest priority", 0, {{10, 2, 5}, {11, 5, 9}}, 1, 5, "900"},
        {"a group without a category hides none", 0, {{9, 0, 0}, {10, 2, 5}}, 1, 2, "800"},
        {"equal priorities: the lower group id", 0, {{12, 2, 5}, {8, 5, 5}}, 1, 5, "900"},
        {"no own and no group category: the default", 0, {{9, 0, 0}}, 1, 1, "1000"},
        {"no price row: the default's, read again", 4, {}, 1, 1, "1000"},
        {"a price of 0: the default's", 6, {}, 1, 1, "1000"},
        {"no price and no default", 4, {}, 0, 0, "0"},
        {"the default without a price is reported all the same", 4, {}, 8, 8, "0"},
        {"a negative priority still beats none", 0, {{9, 0, 0}, {10, 3, -2}}, 1, 3, "700"},
    };
    for (const CategoryCase& c : cases) {
        PriceFacts f = passFacts();
        f.ownCategory = c.own;
        f.groups = c.groups;
        f.defaultCategory = c.defaultCategory;
        const PriceOutcome p = PriceOf(f);
        // A sale counts as priced even when the price found is 0 and the category is 0, as in the
        // case without a default. The flag tells that a lookup took place, not that it found a
        // price.
        EXPECT_TRUE(p.priced) << c.what;
        EXPECT_EQ(p.category, c.category) << c.what;
        EXPECT_EQ(p.price, M(c.price)) << c.what;
    }

    // Item 0 looks nothing up.
    PriceFacts none = passFacts();
    // The own category has a price of 700 and the candidate rule fits any sale, so the empty
    // outcome can come only from the item id of 0.
    none.itemId = 0;
    none.ownCategory = 3;
    none.candidates = {rule(1)};
    const PriceOutcome p = PriceOf(none);
    EXPECT_FALSE(p.priced);
    EXPECT_EQ(p.category, 0);
    EXPECT_TRUE(p.price.isZero());
    EXPECT_TRUE(p.rules.isEmpty());
}

// Rules are matched against the category that finally priced the sale, not the one the client
// started with. Category 4 has no price, the sale falls back to 1, and the rule bound to 4 drops
// out while those for 1 and for any category stay.
TEST(PriceRoutine, RulesOfTheOwnCategoryGoWhenTheDefaultPricesTheSale) {
    PriceFacts f = passFacts();
    f.ownCategory = 4; // no price row
    DiscountRule own = rule(1), fallback = rule(2), any = rule(3);
    own.category = 4;
    fallback.category = 1;
    f.candidates = {own, fallback, any};
    const PriceOutcome p = PriceOf(f);
    ASSERT_EQ(p.category, 1);
    // This must be an ASSERT, since the lines below index the list. The kept rules come in the
    // order of the candidates.
    ASSERT_EQ(p.rules.size(), 2);
    EXPECT_EQ(p.rules[0].id, 2);
    EXPECT_EQ(p.rules[1].id, 3);
}

// One row changes both sides: the rule gets the condition under test, the sale gets the
// circumstances it is judged in.
struct RuleCase {
    const char* what;
    std::function<void(DiscountRule&)> rule;
    std::function<void(PriceFacts&)> sale; // changes to the client's pass sale
    bool applies;
};

TEST(PriceRoutine, EachConditionOfARuleAtItsEdges) {
    const auto none = [](PriceFacts&) {};
    // The product group of 4 from the base facts stays; only the item kind and its product
    // category change.
    const auto product = [](PriceFacts& f) {
        f.item = PricedItem::Product;
        f.productCategory = 2;
    };
    // A sale to a group has no client. It replaces the groups and the loyalty group that the loop
    // sets first, leaving membership of group 10 alone.
    const auto groupSale = [](PriceFacts& f) {
        f.clientId = 0;
        f.groups = {{10, 2, 0}};
        f.pointsGroup = 0;
    };
    const RuleCase cases[] = {
        {"any rule", [](DiscountRule&) {}, none, true},
        {"interval 0 ignores its dates",
         [](DiscountRule& r) {
             // Both dates lie in the past, so the rule would fail if they were looked at while the
             // interval is 0.
             r.start = Today.addYears(-2);
             r.stop = Today.addYears(-1);
         },
         none, true},
        {"stop day today applies",
         [](DiscountRule& r) {
             // The last day counts as part of the interval: 5 May to 10 May still covers a sale on
             // 10 May.
             r.interval = 1;
             r.start = Today.addDays(-5);
             r.stop = Today;
         },
         none, true},
        {"start day today applies",
         [](DiscountRule& r) {
             r.interval = 1;
             r.start = Today;
             r.stop = Today.addDays(5);
         },
         none, true},
        {"start tomorrow does not",
         [](DiscountRule& r) {
             r.interval = 1;
             r.start = Today.addDays(1);
             r.stop = Today.addDays(9);
         },
         none, false},
        {"stop yesterday does not",
         [](DiscountRule& r) {
             r.interval = 1;
             r.start = Today.addDays(-9);
             r.stop = Today.addDays(-1);
         },
         none, false},
        {"date-bound without a start never",
         [](DiscountRule& r) {
             // The stop day of today would still be in range, so it is the missing start that
             // rules the rule out.
             r.interval = 1;
             r.stop = Today;
         },
         none, false},
        {"date-bound without dates never", [](DiscountRule& r) { r.interval = 1; }, none, false},
        {"the category used", [](DiscountRule& r) { r.category = 2; }, none, true},
        {"another category", [](DiscountRule& r) { r.category = 3; }, none, false},
        {"the client's rule", [](DiscountRule& r) { r.client = 42; }, none, true},
        {"another client's rule", [](DiscountRule& r) { r.client = 43; }, none, false},
        {"a group of the client", [](DiscountRule& r) { r.clientGroup = 11; }, none, true},
        {"a group he is not in", [](DiscountRule& r) { r.clientGroup = 12; }, none, false},
        {"a product category never for a pass", [](DiscountRule& r) { r.productCategory = 2; }, none, false},
        {"the product's category", [](DiscountRule& r) { r.productCategory = 2; }, product, true},
        {"another product category", [](DiscountRule& r) { r.productCategory = 3; }, product, false},
        {"the template's product group", [](DiscountRule& r) { r.productGroup = 4; }, none, true},
        {"another product group", [](DiscountRule& r) { r.productGroup = 5; }, none, false},
        {"the client's loyalty group", [](DiscountRule& r) { r.pointsGroup = 3; }, none, true},
        {"another loyalty group", [](DiscountRule& r) { r.pointsGroup = 2; }, none, false},
        {"a group sale: the group's rule", [](DiscountRule& r) { r.clientGroup = 10; }, groupSale, true},
        {"a group sale: a rule without client", [](DiscountRule&) {}, groupSale, true},
        {"a group sale: never a client's rule", [](DiscountRule& r) { r.client = 42; }, groupSale, false},
        {"a group sale: never a loyalty rule", [](DiscountRule& r) { r.pointsGroup = 3; }, groupSale, false},
    };
    for (const RuleCase& c : cases) {
        PriceFacts f = passFacts();
        // Group 11 has no price category, but it still counts as a membership when a rule names a
        // client group.
        f.groups = {{10, 2, 5}, {11, 0, 0}};
        f.pointsGroup = 3;
        // The sale's changes come after the defaults above; in the other order the group sale
        // would get its client's groups and loyalty group back.
        c.sale(f);
        DiscountRule r = rule(1);
        c.rule(r);
        EXPECT_EQ(RuleApplies(r, f, 2), c.applies) << c.what;
        f.candidates = {r};
        // Category 2 has a price, so PriceOf settles on the same category that was passed to
        // RuleApplies directly, and both ways must give the same verdict.
        f.ownCategory = 2;
        EXPECT_EQ(PriceOf(f).rules.size(), c.applies ? 1 : 0) << c.what;
    }
}

struct SumCase {
    const char* what;
    const char* price;
    QList<DiscountRule> rules;
    const char *payable, *rebate;
    bool negative;
};

DiscountRule pct(const char* percent, bool rebate = false) {
    DiscountRule r;
    r.percent = M(percent);
    r.rebate = rebate;
    return r;
}
DiscountRule amt(const char* amount, bool rebate = false) {
    DiscountRule r;
    r.amount = M(amount);
    r.rebate = rebate;
    return r;
}

TEST(PriceRoutine, KeptRulesSumIntoThePriceAndTheRebate) {
    // Percentages are added, not compounded: 1000 less 15 percent and 50 is 800. The rebate is
    // taken from the category price, so 5 percent of 1000 plus 20 is 70, although the payable
    // price is 900. Halves go to the even number: 904.5 gives 904 and 913.5 gives 914. A result of
    // -100 gives 0 and sets the flag, while -0.4 rounds to 0 and doesn't.
    const SumCase cases[] = {
        {"no rule", "1000", {}, "1000", "0", false},
        {"percentages side by side, then the amount",
         "1000",
         {pct("10"), pct("5"), amt("50")},
         "800",
         "0",
         false},
        {"the rebate on the category price",
         "1000",
         {pct("10"), pct("5", true), amt("20", true)},
         "900",
         "70",
         false},
        {"a half goes down to even", "1005", {pct("10")}, "904", "0", false},
        {"a half goes up to even", "1015", {pct("10")}, "914", "0", false},
        {"exact decimals: 3.55 - 0.05 is a half", "3.55", {amt("0.05")}, "4", "0", false},
        {"a price with decimals", "2.5", {}, "2", "0", false},
        {"a rebate's half to even", "1010", {pct("5", true)}, "1010", "50", false},
        {"a rebate's half up to even", "1030", {pct("5", true)}, "1030", "52", false},
        {"a negative price gives 0", "1000", {pct("50"), amt("600")}, "0", "0", true},
        {"just below half a unit is no negative price", "1000", {amt("1000.4")}, "0", "0", false},
        {"a negative amount raises the price", "1000", {amt("-100")}, "1100", "0", false},
    };
    for (const SumCase& c : cases) {
        const DiscountSums s = SumDiscounts(M(c.price), c.rules);
        EXPECT_EQ(s.price, M(c.payable)) << c.what;
        EXPECT_EQ(s.rebate, M(c.rebate)) << c.what;
        EXPECT_EQ(s.negative, c.negative) << c.what;
        // The category price is handed back as it came in, without rounding: 2.5 stays 2.5
        // although the payable price is 2.
        EXPECT_EQ(s.categoryPrice, M(c.price)) << c.what;
    }
    // Rebate and price rules are mixed on purpose: 10 and 5 percent must meet in one sum although
    // rebate rules stand between them.
    const DiscountSums s =
        SumDiscounts(M("1000"), {pct("10"), amt("50"), pct("2.5", true), amt("30", true), pct("5")});
    EXPECT_EQ(s.percent, M("15"));
    EXPECT_EQ(s.amount, M("50"));
    EXPECT_EQ(s.rebatePercent, M("2.5"));
    EXPECT_EQ(s.rebateAmount, M("30"));
}

TEST(PriceRoutine, RoundTo5) {
    // 12 goes down to 10 and 13 up to 15. Negative amounts come back unchanged, so -13 is not
    // turned into -15.
    const std::pair<int64_t, int64_t> cases[] = {{10, 10}, {11, 10}, {12, 10}, {13, 15},   {14, 15},
                                                 {-3, -3}, {0, 0},   {15, 15}, {-13, -13}, {1002, 1000}};
    for (const auto& [amount, rounded] : cases) {
        EXPECT_EQ(RoundTo5(amount), rounded) << amount;
        // The same function is also reachable through TF_Main, and both must agree on every
        // amount.
        EXPECT_EQ(TF_Main::RoundTo5(amount), rounded) << amount;
    }
}

} // namespace
