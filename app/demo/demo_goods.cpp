// The demo club's goods: a purchase of drinks paid in cash at the reception and reversed (one line was
// typed wrong), a transfer from the back room to the buffet that has moved its stock, and an open
// stocktaking of the buffet with a shortage of colas, all booked through the goods services as the
// screens book them.

#include "demo.h"
#include "money.h"
#include "receiptservice.h"
#include "stocktakingservice.h"
#include "transferservice.h"

namespace {
bool failed(const GoodsResult& r, QString& error) {
    error = r.messageKey.isEmpty() ? r.error : r.messageKey + QStringLiteral(" ") + r.error;
    return false;
}
} // namespace

KV_DEMO_STEP(740, "goods: a purchase reversed") {
    ReceiptService receipts(context.db);
    const DeskInfo& desk = context.desk;
    struct Line {
        int store, product;
        int quantity, price;
    };
    // Products 1 to 3 are drinks; store 2 is the back room.
    for (const Line& l : {Line{2, 1, 48, 215}, Line{2, 2, 60, 85}, Line{2, 3, 240, 300}}) {
        const GoodsResult r = receipts.AddPendingLine(desk, l.store, l.product, Money::fromInt(l.quantity),
                                                      Money::fromInt(l.price));
        if (!r.ok)
            return failed(r, error);
    }
    const GoodsResult purchase = receipts.Commit(desk, desk.registerId, ReceiptPurchase, PaidInCash);
    if (!purchase.ok)
        return failed(purchase, error);
    const GoodsResult reversal = receipts.Storno(desk, purchase.id, desk.registerId);
    return reversal.ok || failed(reversal, error);
}

KV_DEMO_STEP(750, "goods: a transfer to the buffet") {
    TransferService transfers(context.db);
    const DeskInfo& desk = context.desk;
    int transfer = 0;
    for (auto [product, quantity] : {std::pair{1, 24}, std::pair{2, 24}, std::pair{8, 10}}) {
        const GoodsResult r =
            transfers.AddLine(desk, {transfer, product, 2, desk.storeId, Money::fromInt(quantity)}, false);
        if (!r.ok)
            return failed(r, error);
        transfer = r.id;
    }
    const GoodsResult closed = transfers.Close(desk, transfer);
    return closed.ok || failed(closed, error);
}

KV_DEMO_STEP(760, "goods: an open stocktaking of the buffet") {
    StocktakingService stocktaking(context.db);
    QList<StocktakingRow> rows;
    const GoodsResult toCount = stocktaking.RowsToCount(context.desk.storeId, false, &rows);
    if (!toCount.ok)
        return failed(toCount, error);
    // Everything as the books say but two colas short.
    QList<CountedLine> counted;
    for (const StocktakingRow& row : rows)
        counted.append({row.productId, row.productId == 1 ? row.stock - Money::fromInt(2) : row.stock});
    const GoodsResult saved = stocktaking.Save(context.desk, context.desk.storeId, counted);
    return saved.ok || failed(saved, error);
}
