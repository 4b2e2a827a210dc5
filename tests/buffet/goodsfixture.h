#pragma once

// The goods documents on the test database: the buffet's fixture with two stores, three products of
// the counted category priced 300 / 250 / 150 in the default price category, two registers (1 open,
// 2 closed after a shift), the desk's login "anna" linked to a client, and the cash, stocktaking and
// login tables emptied before each test.

#include "../cashdesk/dbrow.h"
#include "fixture.h"
#include "productservice.h"
#include "receiptservice.h"
#include "stockcheck.h"
#include "stocktakingservice.h"
#include "transferservice.h"

#include <QVariantMap>

class GoodsTest : public BuffetTest {
protected:
    void SetUp() override {
        BuffetTest::SetUp();
        for (const char* t : {"DELETE FROM kv_ptetel", "DELETE FROM kv_pzaras", "DELETE FROM kv_penztarak",
                              "DELETE FROM kv_logintart", "DELETE FROM kv_login_log",
                              "DELETE FROM kv_quicklogin", "DELETE FROM kv_users"})
            exec(Sql(QString::fromLatin1(t)));
        exec(Sql(
            QStringLiteral("INSERT INTO kv_arkategoriak (ak_id, ak_nev, ak_default) VALUES (1, 'Normál', 1),"
                           " (2, 'Diák', 0)")));
        exec(Sql(
            QStringLiteral("INSERT INTO kv_penztarak (pz_id, pz_name, kv_klubid) VALUES (1, 'Recepció', 2),"
                           " (2, 'Büfé', 2)")));
        setRegister(1, true);
        setRegister(2, true);
        setRegister(2, false);
        group = addGroup(QStringLiteral("Italok"));
        cola = addProduct(QStringLiteral("Kóla"), group);
        water = addProduct(QStringLiteral("Víz"), group);
        bar = addProduct(QStringLiteral("Szelet"), group);
        for (int p : {cola, water, bar})
            exec(Sql(QStringLiteral("UPDATE kv_cikk SET c_stand = 1 WHERE c_id = ?"), {p}));
        price(cola, 300);
        price(water, 250);
        price(bar, 150);
        buffet = addStore(QStringLiteral("Büfé"));
        back = addStore(QStringLiteral("Hátsó raktár"));
        annaClient = insert(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_kategoria)"
                                           " VALUES ('Kiss', 'Anna', 1)"));
        linkLogin(QStringLiteral("anna"), annaClient);
        desk.registerId = 1;
        desk.storeId = buffet;
    }

    void price(int product, int gross, int category = 1) {
        exec(
            Sql(QStringLiteral("REPLACE INTO kv_cikkarak (car_cikk, car_arkat, car_brutto) VALUES (?, ?, ?)"),
                {product, category, gross}));
    }
    // An opening (open) or a closing row of a register, as the register screen writes it.
    void setRegister(int registerId, bool open) {
        exec(Sql(QStringLiteral("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, pz_login)"
                                " VALUES (NOW(), ?, ?, 2, 'anna')"),
                 {open ? 1 : 0, registerId}));
    }
    void linkLogin(const QString& login, int client) {
        exec(Sql(QStringLiteral("INSERT INTO kv_quicklogin (ql_name, ql_uid) VALUES (?, ?)"),
                 {login, client}));
    }
    // A stock movement of a document of its own (a goods receipt line of type 2).
    void stockUp(int store, int product, const char* qty) {
        ASSERT_TRUE(receive(*conn, desk, store, product, Q(qty)));
    }

    // One row read on a connection of its own, its columns by name.
    static QVariantMap row(const QString& sql, const QVariantList& values = {}) { return DbRow(sql, values); }
    static QVariantMap head(int id) {
        return row(QStringLiteral("SELECT * FROM kv_bevet_head WHERE beh_id = ?"), {id});
    }
    static QVariantMap item(int id) {
        return row(QStringLiteral("SELECT * FROM kv_ptetel WHERE pt_id = ?"), {id});
    }
    static Money money(const QVariant& v) { return Money::fromVariant(v); }
    // Everything the goods documents write, as one text: heads, lines, pending lines, cash items and
    // their links, stocktaking states, shares, transfer states and every stock row.
    static QString goodsState() {
        return row(QStringLiteral(
                       "SELECT concat_ws(' | ',"
                       " (SELECT count(*) FROM kv_bevet_head), (SELECT ifnull(sum(beh_stornozott), 0) FROM "
                       "kv_bevet_head),"
                       " (SELECT count(*) FROM kv_bevetelezes), (SELECT count(*) FROM kv_bevet_temp),"
                       " (SELECT count(*) FROM kv_ptetel), (SELECT ifnull(sum(pt_cash), 0) FROM kv_ptetel),"
                       " (SELECT count(*) FROM kv_ptetel WHERE pt_stornozott = 1),"
                       " (SELECT count(*) FROM kv_bevet_head WHERE beh_ptetel <> 0),"
                       " (SELECT ifnull(group_concat(kv_lezart ORDER BY kv_id), '-') FROM kv_stand),"
                       " (SELECT count(*) FROM kv_standelteres), (SELECT count(*) FROM kv_logintart),"
                       " (SELECT ifnull(group_concat(tmh_closed ORDER BY tmh_id), '-') FROM kv_tm_head),"
                       " (SELECT count(*) FROM kv_tm_tetel),"
                       " (SELECT ifnull(group_concat(concat(rm_rakt, ':', rm_cikk, '=', rm_menny)"
                       " ORDER BY rm_rakt, rm_cikk), '-') FROM kv_raktmenny)) AS s"))
            .value(QStringLiteral("s"))
            .toString();
    }

    int group = 0, cola = 0, water = 0, bar = 0;
    int buffet = 0, back = 0;
    int annaClient = 0;
};
