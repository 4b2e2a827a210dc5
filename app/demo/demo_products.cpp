// The demo club's opening stock: one goods receipt of type 2 (opening stock) into the buffet's store
// and the back room, booked as the goods receipt books it: head and lines with their stock movements
// and the products' last purchase prices, in one transaction.

#include "dataset.h"
#include "dbconnection.h"
#include "demo.h"
#include "money.h"
#include "productservice.h"
#include "stockservice.h"
#include "transaction.h"

namespace {
struct OpeningLine {
    int store;
    int product;
    int quantity;
    int price; // purchase unit price
};

// In store and product order, as every writer moves its lines.
const OpeningLine OpeningStock[] = {
    {1, 1, 24, 220}, {1, 2, 36, 90},  {1, 3, 12, 310}, {1, 7, 8, 480},  {1, 8, 20, 300},
    {1, 9, 15, 70},  {2, 1, 96, 220}, {2, 2, 120, 90}, {2, 3, 48, 310}, {2, 8, 60, 300},
};
} // namespace

KV_DEMO_STEP(700, "opening stock of the buffet") {
    DbConnection& db = context.db;
    const DeskInfo& desk = context.desk;
    StockService stock(db);
    ProductService products(db);
    Money total;
    for (const OpeningLine& l : OpeningStock)
        total += Money::fromInt(l.price) * l.quantity;
    return RunInTransaction(
        db,
        [&](Transaction&) {
            if (!db.run(Sql(QStringLiteral(
                                "insert into kv_bevet_head (beh_date, beh_summa, beh_login, beh_typ, beh_kp,"
                                " kv_klubid) values (NOW(), ?, ?, 2, 3, ?)"),
                            {total, desk.login, desk.clubId}),
                        nullptr, &error))
                return false;
            DataSet q(&db);
            if (!q.open(Sql(QStringLiteral("select LAST_INSERT_ID() as id")), &error))
                return false;
            const int head = q.toInt(QStringLiteral("id"));
            for (const OpeningLine& l : OpeningStock) {
                const Money qty = Money::fromInt(l.quantity);
                const Money price = Money::fromInt(l.price);
                if (!db.run(
                        Sql(QStringLiteral(
                                "insert into kv_bevetelezes (be_hid, be_date, be_raktar, be_cikk, be_menny,"
                                " be_bekerar, be_bekersum, kv_klubid) values (?, NOW(), ?, ?, ?, ?, ?, ?)"),
                            {head, l.store, l.product, qty, price, price * l.quantity, desk.clubId}),
                        nullptr, &error))
                    return false;
                if (!stock.ChangeStock(l.product, l.store, StockService::WholeQuantity(qty), desk)) {
                    error = stock.lastError();
                    return false;
                }
                if (!products.SetLastPurchasePrice(l.product, price)) {
                    error = products.lastError();
                    return false;
                }
            }
            return true;
        },
        error);
}
