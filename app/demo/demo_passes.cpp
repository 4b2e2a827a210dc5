// The demo club's passes, sold through the pass sale at the reception register: for cash, by card and
// mixed, a group's pass paid from the group's balance, an instalment pass whose later instalments are
// paid twice, and a cash sale that was reversed.

#include "demo.h"
#include "passsale.h"
#include "priceservice.h"
#include "pricing.h"

#include <QDate>

namespace {

bool failed(const PassOutcome& outcome, QString& error) {
    if (outcome.ok)
        return false;
    error = outcome.messageKey.isEmpty() ? outcome.error : outcome.messageKey;
    return true;
}

// The demo's sales of today.
PassSaleForm priced(DemoContext& context, int clientId, int groupId, int templateId, int occasions,
                    int days) {
    return DemoPassForm(context.db, context.desk, clientId, groupId, templateId, occasions, days,
                        QDate::currentDate());
}

} // namespace

PassSaleForm DemoPassForm(DbConnection& db, const DeskInfo& desk, int clientId, int groupId, int templateId,
                          int occasions, int days, const QDate& from) {
    PriceService prices(db);
    const int points = clientId ? prices.PointsGroupOf(clientId) : 0;
    const PriceOutcome p = prices.GetPassPrice(clientId, groupId, templateId, points);
    const DiscountSums s = SumDiscounts(p.price, p.rules);
    PassSaleForm f;
    f.registerId = desk.registerId;
    f.clientId = clientId;
    f.groupId = groupId;
    f.templateId = templateId;
    f.occasions = occasions;
    f.days = days;
    f.validFrom = from;
    f.validTo = from.addDays(days);
    f.priceCategory = p.category;
    f.categoryPrice = p.price;
    f.price = s.price;
    f.rebate = s.rebate;
    f.discountPercent = s.percent;
    f.discountAmount = s.amount;
    f.rebatePercent = s.rebatePercent;
    f.rebateAmount = s.rebateAmount;
    return f;
}

KV_DEMO_STEP(510, "passes: sales by every means, a group's pass, instalments and a storno") {
    PassSale sale(context.db, context.desk);
    const PassRounding rounding;
    using Mode = PassPaymentMode::Mode;

    // Kovács (1) buys ten occasions for cash, Nagy (2) a month by card.
    if (failed(sale.SellPass(priced(context, 1, 0, 1, 10, 60), Mode::Cash, rounding), error) ||
        failed(sale.SellPass(priced(context, 2, 0, 2, 0, 30), Mode::Card, rounding), error))
        return false;
    // Szabó (3) pays the yoga pass partly in cash, the rest by card.
    const PassSaleForm yoga = priced(context, 3, 0, 3, 8, 30);
    const Money cash = Money::fromInt(5000);
    if (failed(sale.SellPass(yoga, Mode::Mixed, rounding,
                             {{CashType::PassCash, cash}, {CashType::PassCard, yoga.price - cash}}),
               error))
        return false;
    // The company group's pass from its balance.
    if (failed(sale.SellPass(priced(context, 0, 2, 1, 10, 60), Mode::Balance, rounding), error))
        return false;
    // Tóth (5) takes the yearly pass by instalments and pays two more.
    const PassOutcome yearly = sale.SellPass(priced(context, 5, 0, 6, 0, 365), Mode::Instalment, rounding);
    if (failed(yearly, error))
        return false;
    for (int i = 0; i < 2; ++i)
        if (failed(sale.PayInstalment(5, yearly.passId, Money::fromInt(15000)), error))
            return false;
    // A pass sold for cash by mistake and reversed.
    const PassOutcome mistake = sale.SellPass(priced(context, 6, 0, 2, 0, 30), Mode::Cash, rounding);
    if (failed(mistake, error))
        return false;
    return !failed(sale.StornoPass(mistake.passId, context.desk.registerId, false), error);
}
