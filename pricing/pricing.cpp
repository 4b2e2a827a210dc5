/*
 * Settles a price category, reads the gross price in it, picks the discount rules that match and
 * sums them in 128-bit integers. PriceOf fixes the category before RuleApplies sees any rule,
 * because rules are matched against the category finally used. SumDiscounts is a separate second
 * step on whatever rules its caller passes. The results depend on the arguments alone.
 */
#include "pricing.h"

namespace {

using Wide = __int128;

// Ten-thousandths of a unit (Money) to 1e-10 units: the scale of a price times a percentage times 0.01.
constexpr Wide FineScale = 1000000;
constexpr Wide WholeUnit = Wide(10000) * FineScale;

// An amount in 1e-10 units to whole units, an exact half to the even neighbour.
int64_t wholeHalfEven(Wide fine) {
    // Division truncates toward zero, so r carries the sign of fine and only its size is compared
    // with a half.
    Wide q = fine / WholeUnit;
    const Wide r = fine % WholeUnit;
    const Wide twice = (r < 0 ? -r : r) * 2;
    // 2.5 gives q = 2 with an exact half and stays 2, while 3.5 gives q = 3 and becomes 4. The
    // direction comes from fine because q has lost the sign at -0.7, where it is 0.
    if (twice > WholeUnit || (twice == WholeUnit && q % 2 != 0))
        q += fine < 0 ? -1 : 1;
    return int64_t(q);
}

// price x percent x 0.01 + amount, in 1e-10 units.
Wide fine(Money price, Money percent, Money amount) {
    // Two factors in 1e-4 units multiply to 1e-8, and the 0.01 makes that 1e-10 without a
    // division. A price of 1000 at 10 % is 10,000,000 x 100,000 = 1e12, which is 100 units.
    return Wide(price.units()) * Wide(percent.units()) + Wide(amount.units()) * FineScale;
}

// Only the rule's 0 is a wildcard. A sale value of 0 matches no rule that names a client, group or
// category.
bool anyOr(int ruleValue, int saleValue) {
    return ruleValue == 0 || ruleValue == saleValue;
}

} // namespace

int GroupCategory(const QList<PriceGroup>& groups) {
    const PriceGroup* best = nullptr;
    for (const PriceGroup& g : groups) {
        if (g.category == 0)
            continue;
        if (!best || g.priority > best->priority ||
            (g.priority == best->priority && g.groupId < best->groupId))
            best = &g;
    }
    return best ? best->category : 0;
}

bool RuleApplies(const DiscountRule& rule, const PriceFacts& facts, int category) {
    if (rule.interval == 1) {
        if (!rule.start.isValid() || !rule.stop.isValid() || !facts.today.isValid())
            return false;
        if (rule.start > facts.today || rule.stop < facts.today)
            return false;
    } else if (rule.interval != 0) {
        return false;
    }
    if (!anyOr(rule.category, category) || !anyOr(rule.client, facts.clientId))
        return false;
    if (rule.clientGroup != 0) {
        bool member = false;
        for (const PriceGroup& g : facts.groups)
            member = member || g.groupId == rule.clientGroup;
        if (!member)
            return false;
    }
    if (rule.productCategory != 0 &&
        (facts.item == PricedItem::Pass || rule.productCategory != facts.productCategory))
        return false;
    return anyOr(rule.productGroup, facts.productGroup) && anyOr(rule.pointsGroup, facts.pointsGroup);
}

PriceOutcome PriceOf(const PriceFacts& facts) {
    PriceOutcome out;
    if (facts.itemId == 0)
        return out;
    out.priced = true;
    out.category = facts.ownCategory;
    if (out.category == 0)
        out.category = GroupCategory(facts.groups);
    if (out.category == 0)
        out.category = facts.defaultCategory;
    out.price = facts.prices.value(out.category);
    if (out.price.isZero()) {
        // No price (or a price of 0) in the category: the default one's, read again.
        out.category = facts.defaultCategory;
        out.price = facts.prices.value(out.category);
    }
    // Matching waits for the fallback above: once the default category has replaced the client's,
    // rules bound to the client's category no longer match.
    for (const DiscountRule& r : facts.candidates)
        if (RuleApplies(r, facts, out.category))
            out.rules.append(r);
    return out;
}

DiscountSums SumDiscounts(Money categoryPrice, const QList<DiscountRule>& rules) {
    DiscountSums s;
    s.categoryPrice = categoryPrice;
    for (const DiscountRule& r : rules) {
        if (r.rebate) {
            s.rebatePercent += r.percent;
            s.rebateAmount += r.amount;
        } else {
            s.percent += r.percent;
            s.amount += r.amount;
        }
    }
    const Wide payable = Wide(categoryPrice.units()) * FineScale - fine(categoryPrice, s.percent, s.amount);
    const int64_t price = wholeHalfEven(payable);
    // The flag follows the rounded price: -0.5 rounds to 0 and is not flagged, -0.6 rounds to -1
    // and is.
    s.negative = price < 0;
    s.price = Money::fromInt(s.negative ? 0 : price);
    s.rebate = Money::fromInt(wholeHalfEven(fine(categoryPrice, s.rebatePercent, s.rebateAmount)));
    return s;
}
