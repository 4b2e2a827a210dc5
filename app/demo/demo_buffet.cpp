// The demo club's buffet: a few sales of demo clients priced as the buffet screen prices them (one in
// cash, one paid partly by card and partly in cash, one from the balance, one in cash reversed) and an
// open cart, all through the buffet's sale operation.

#include "buffetservice.h"
#include "cashbook.h"
#include "demo.h"
#include "priceservice.h"

namespace {

bool failed(const QString& key, const QString& text, QString& error) {
    error = key.isEmpty() ? text : key + QStringLiteral(" ") + text;
    return false;
}

// Puts the products into the client's cart from the desk's store, each priced for him.
bool fillCart(BuffetService& buffet, PriceService& prices, const DeskInfo& desk, int client,
              const QList<std::pair<int, int>>& items, QString& error) {
    for (const auto& [product, quantity] : items) {
        CartLineInput line;
        if (!buffet.PriceProduct(prices, client, product, &line))
            return failed(QString(), QStringLiteral("product %1 not priced").arg(product), error);
        line.storeId = desk.storeId;
        line.quantity = Money::fromInt(quantity);
        const AddItemResult r = buffet.AddItem(desk, line, true);
        if (!r.ok)
            return failed(r.messageKey, r.error, error);
    }
    return true;
}

} // namespace

KV_DEMO_STEP(770, "buffet: sales and an open cart") {
    BuffetService buffet(context.db);
    PriceService prices(context.db);
    const DeskInfo& desk = context.desk;
    struct Sale {
        int client;
        QList<std::pair<int, int>> items;
        int mode;
        bool reverse;
    };
    const Sale sales[] = {{1, {{1, 2}, {3, 1}}, BuffetMode::Cash, false},
                          {2, {{2, 1}}, BuffetMode::Balance, false},
                          {3, {{1, 1}, {2, 2}}, BuffetMode::Mixed, false},
                          {4, {{3, 1}}, BuffetMode::Cash, true}};
    for (const Sale& s : sales) {
        if (!fillCart(buffet, prices, desk, s.client, s.items, error))
            return false;
        SaleRequest q;
        q.clientId = s.client;
        q.registerId = desk.registerId;
        q.mode = s.mode;
        if (s.mode == BuffetMode::Mixed) {
            // Half (in whole forints) by card, the rest in cash.
            const Money total = buffet.Totals(s.client).total;
            const Money card = Money::fromInt(total.units() / Money::Scale / 2);
            q.parts = {{CashType::BuffetCard, card}, {CashType::BuffetCash, total - card}};
        }
        const SaleResult r = buffet.Sell(desk, q);
        if (!r.ok)
            return failed(r.messageKey, r.error, error);
        if (s.reverse) {
            const SaleResult back = buffet.StornoSale(desk, r.saleId, desk.registerId, false);
            if (!back.ok)
                return failed(back.messageKey, back.error, error);
        }
    }
    return fillCart(buffet, prices, desk, 5, {{1, 1}, {2, 1}}, error);
}
