#pragma once

// The price routine of every seller, as one pure function: from the facts of one lookup (the client's
// own category, his groups' categories, the default category, the item's prices per category, its
// product group and category, the client's loyalty group, the candidate discount rules and the day)
// it gives the price category, the gross price in it and the discount rules that apply. SumDiscounts
// then turns a gross price and the rules the operator kept into the payable price and the rebate.
//
// Nothing here touches the database or a widget: PriceService (priceservice.h) reads the facts, and
// the pass sale and the buffet sale call these functions, so that both price alike.
//
// How the price is found:
//   1. The category is the client's own one when he has one, else the one of his groups with the
//      highest priority (ties to the lower group id; a group without a category never hides one
//      with), else the default category. A sale to a client group uses the group's category.
//   2. The price is the item's row in that category. When there is no row or its price is 0, the
//      default category is taken instead and its row read (0 without one); the category handed back is
//      then the default one, whatever its price, and 0 when there is no default at all.
//   3. A rule applies when all of these hold: it is not date-bound (interval 0), or it is (interval 1)
//      and today lies between its start and stop days, both included (without both days it never
//      applies); its price category is the one found or 0; its client is the sale's or 0; its client
//      group is one of the sale's groups or 0; its product category is 0, or for a product the
//      product's category (a rule bound to a product category never applies to a pass); its product
//      group is the item's group or 0; its loyalty group is the client's or 0.
//
// How the rules sum: the percentages and amounts of the rules that are no rebate are added up, and
// payable = price - price x percentages x 0.01 - amounts; the rebate rules' sums give
// rebate = price x percentages x 0.01 + amounts. Percentages apply side by side to the category price,
// never one after the other. Both are reckoned exactly and rounded once to whole units, an exact half
// to the even neighbour; a payable price below 0 becomes 0 and is flagged (the message "e_negar").

#include "money.h"

#include <QDate>
#include <QHash>
#include <QList>

enum class PricedItem {
    Pass,   // a pass template
    Product // a product of the buffet
};

// One client group of the sale with its price category (0: none) and that category's priority.
struct PriceGroup {
    int groupId = 0;
    int category = 0;
    int priority = 0;
};

// A discount rule as the routine matches and sums it (a row of kv_globalkedv; 0 means "any").
struct DiscountRule {
    int id = 0;
    Money percent;           // gk_szazalek: 10 is 10 %
    Money amount;            // gk_osszeg
    bool rebate = false;     // gk_visszaforgat 1: credited to the balance instead of lowering the price
    int interval = 0;        // gk_interval: 0 every day, 1 from start to stop
    QDate start, stop;       // gk_start, gk_stop; null when not stored
    int client = 0;          // gk_user
    int clientGroup = 0;     // gk_ucsop
    int category = 0;        // gk_arkat
    int productCategory = 0; // gk_cikkat
    int productGroup = 0;    // gk_cikkcsop
    int pointsGroup = 0;     // gk_pontcsop
};

// The facts of one lookup.
struct PriceFacts {
    PricedItem item = PricedItem::Pass;
    int itemId = 0;          // the template or product; 0 prices nothing
    int productGroup = 0;    // bm_cikkcsop of the template, c_csid of the product (0 without a row)
    int productCategory = 0; // c_kategoria of the product (0 for a pass)
    int clientId = 0;        // 0: a sale to a client group, or a product without a client
    int ownCategory = 0;     // u_arkategoria of the client (0: none)
    // The client's groups, or for a sale to a group that group alone (its category as it stands).
    QList<PriceGroup> groups;
    int defaultCategory = 0; // 0: there is none
    // The item's gross price per category: the rows that exist.
    QHash<int, Money> prices;
    int pointsGroup = 0; // the client's loyalty group (0: none)
    QDate today;
    // The rules to match: any set that holds every rule that may apply.
    QList<DiscountRule> candidates;
};

struct PriceOutcome {
    bool priced = false;       // false for item 0: nothing was looked up
    int category = 0;          // the price category of the sale
    Money price;               // the gross price in it (0 without a row)
    QList<DiscountRule> rules; // the rules that apply, in the candidates' order
};

// The category of the groups: the one with the highest priority among the groups that have one, ties
// to the lower group id; 0 when no group has one.
int GroupCategory(const QList<PriceGroup>& groups);
// Whether the rule applies to the sale of the facts priced in the category.
bool RuleApplies(const DiscountRule& rule, const PriceFacts& facts, int category);
PriceOutcome PriceOf(const PriceFacts& facts);

struct DiscountSums {
    Money categoryPrice;
    Money percent, amount;             // sums of the rules that lower the price
    Money rebatePercent, rebateAmount; // sums of the rebate rules
    Money price;                       // payable, in whole units; 0 when the discounts go below 0
    Money rebate;                      // credited to the balance, in whole units
    bool negative = false;             // the discounts would have made the price negative
};
DiscountSums SumDiscounts(Money categoryPrice, const QList<DiscountRule>& rules);
