#pragma once

// The buffet sale on the test database: the goods fixture (registers 1 open and 2 closed, cola 300,
// water 250 and bar 150 in the default category, the stores "Büfé" and "Hátsó raktár") with the
// sales emptied, two clients with balances, and stock of cola and water in the buffet store.

#include "buffetservice.h"
#include "goodsfixture.h"

class SaleTest : public GoodsTest {
protected:
    void SetUp() override {
        GoodsTest::SetUp();
        // The negative maximum of the default category: a client may owe up to 100.
        exec(Sql(QStringLiteral("UPDATE kv_arkategoriak SET ak_negmax = 100 WHERE ak_id = 1")));
        eva = insert(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_egyenleg)"
                                    " VALUES ('Nagy', 'Éva', 1000)"));
        bela = insert(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_egyenleg)"
                                     " VALUES ('Kovács', 'Béla', 0)"));
        stockUp(buffet, cola, "10");
        stockUp(buffet, water, "10");
        svc = std::make_unique<BuffetService>(*conn);
    }

    // A cart line as the screen puts it in: the product at <price> with a unit rebate of <rebate>.
    CartLineInput line(int client, int product, const char* qty, int price, int rebate = 0, int store = 0) {
        CartLineInput l;
        l.clientId = client;
        l.productId = product;
        l.storeId = store ? store : buffet;
        l.vatId = 1;
        l.category = 1;
        l.quantity = Q(qty);
        l.sums.categoryPrice = Money::fromInt(price);
        l.sums.price = Money::fromInt(price);
        l.sums.rebate = Money::fromInt(rebate);
        return l;
    }
    void put(int client, int product, const char* qty, int price, int rebate = 0) {
        const AddItemResult r = svc->AddItem(desk, line(client, product, qty, price, rebate), true);
        ASSERT_TRUE(r.ok) << r.messageKey.toStdString() << r.error.toStdString();
    }
    SaleRequest pay(int client, int mode, int registerId = 1) {
        SaleRequest q;
        q.clientId = client;
        q.registerId = registerId;
        q.mode = mode;
        return q;
    }
    static Money balance(int client) {
        return Money::fromVariant(
            value(QStringLiteral("SELECT u_egyenleg FROM kv_users WHERE u_id = ?"), {client}));
    }
    static QVariantMap sale(int id) {
        return row(QStringLiteral("SELECT * FROM kv_bufehead WHERE bh_id = ?"), {id});
    }
    static int cartLines(int client) {
        return count(QStringLiteral("SELECT count(*) FROM kv_bufe_temp WHERE bt_userid = ?"), {client});
    }
    // Everything a sale or a reversal writes, as one text.
    static QString saleState() {
        return row(QStringLiteral(
                       "SELECT concat_ws(' | ',"
                       " (SELECT count(*) FROM kv_bufehead), (SELECT ifnull(sum(bh_summa), 0) FROM "
                       "kv_bufehead),"
                       " (SELECT ifnull(sum(bh_stornozott), 0) FROM kv_bufehead),"
                       " (SELECT count(*) FROM kv_bufehead JOIN kv_ptetel ON pt_id = bh_penztetel AND "
                       "pt_okid = bh_id),"
                       " (SELECT count(*) FROM kv_bufe), (SELECT ifnull(sum(b_brutto), 0) FROM kv_bufe),"
                       " (SELECT count(*) FROM kv_bufe_temp),"
                       " (SELECT count(*) FROM kv_ptetel), (SELECT ifnull(sum(pt_cash), 0) FROM kv_ptetel),"
                       " (SELECT count(*) FROM kv_ptetel WHERE pt_stornozott = 1),"
                       " (SELECT ifnull(group_concat(concat(u_id, '=', u_egyenleg) ORDER BY u_id), '-')"
                       "  FROM kv_users),"
                       " (SELECT ifnull(group_concat(concat(rm_rakt, ':', rm_cikk, '=', rm_menny)"
                       " ORDER BY rm_rakt, rm_cikk), '-') FROM kv_raktmenny)) AS s"))
            .value(QStringLiteral("s"))
            .toString();
    }

    int eva = 0, bela = 0;
    std::unique_ptr<BuffetService> svc;
};
