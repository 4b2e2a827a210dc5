/*
 * Stages rows for the pass sale before each test and reads back what the sale wrote. SetUp lets
 * PricingTest clear its tables first, then inserts registers, client, group and template and keeps
 * their ids for form() and the balance readers. A test fills a form, hands it to the sale service
 * and compares the rows found afterwards with the staged amounts. The row reader opens a
 * connection of its own, apart from the one the service works on.
 */
#pragma once

// The pass sale on the test database: the pricing fixture with the cash tables emptied, register 1
// open and register 2 closed (club 2), a client and a client group with balances of 50,000 and a
// template of 10 occasions and 30 days, 27 % VAT, payable from a group balance and by instalments of
// 4,000, and a sale form of it for 10,000 with a rebate of 500.

#include "fixture.h"

#include "passsale.h"

#include <QDate>
#include <QVariantMap>

class PassSaleTest : public PricingTest {
protected:
    void SetUp() override {
        PricingTest::SetUp();
        for (const char* t : {"kv_ptetel", "kv_pzaras", "kv_penztarak", "kv_reszlet_fiz", "kv_reszlet_datum"})
            exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        exec(QStringLiteral("INSERT INTO kv_penztarak (pz_id, pz_name, kv_klubid) VALUES "
                            "(1, 'Recepció', 2), (2, 'Büfé', 2)"));
        // Register 2 gets an opening row and then a closing one, in that order, so its last row is
        // the closing; register 1 gets only the opening.
        for (auto [reg, open] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{2, 0}})
            exec(Sql(
                QStringLiteral("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, pz_login) "
                               "VALUES (NOW(), ?, ?, 2, 'anna')"),
                {open, reg}));
        client = addClient(QStringLiteral("Kiss"));
        group = addClientGroup(QStringLiteral("Cég Kft."));
        exec(Sql(QStringLiteral("UPDATE kv_users SET u_egyenleg = 50000 WHERE u_id = ?"), {client}));
        exec(Sql(QStringLiteral("UPDATE kv_ucsoportok SET ucs_egyenleg = 50000 WHERE ucs_id = ?"), {group}));
        tmpl = addTemplate(QStringLiteral("Havi bérlet"));
        // addTemplate already stored the 10 occasions and the VAT; this adds what its insert has
        // no columns for.
        exec(Sql(
            QStringLiteral("UPDATE kv_berletmintak SET bm_napok = 30, bm_ucsop_egyenleg = 1, bm_reszlet = 1, "
                           "bm_reszlet_ar = 4000 WHERE bm_id = ?"),
            {tmpl}));
        // Set before the service is built from desk, so the service starts with the open register.
        desk.registerId = 1;
        sale = std::make_unique<PassSale>(*conn, desk);
    }

    // The amounts agree with each other: 12,000 less the discount of 2,000 is the price of 10,000.
    // The rebate of 500 is not taken off the price here. The ids are passed on unchecked.
    PassSaleForm form(int clientId, int groupId) const {
        PassSaleForm f;
        f.registerId = 1;
        f.clientId = clientId;
        f.groupId = groupId;
        f.templateId = tmpl;
        f.occasions = 10;
        f.days = 30;
        f.validFrom = QDate::currentDate();
        f.validTo = f.validFrom.addDays(30);
        f.categoryPrice = Q("12000");
        f.price = Q("10000");
        f.rebate = Q("500");
        f.discountAmount = Q("2000");
        f.rebateAmount = Q("500");
        return f;
    }

    // One row as a map by field name. No row gives an empty map; a failed query also marks the
    // test as failed.
    static QVariantMap row(const QString& sql, const QVariantList& values = {}) {
        auto c = kvtest::OpenRoot();
        DataSet q(c.get());
        QString err;
        EXPECT_TRUE(q.open(Sql(sql, values), &err)) << err.toStdString();
        QVariantMap m;
        if (!q.isEmpty())
            for (const QString& f : q.fieldNames())
                m.insert(f, q.value(f));
        return m;
    }
    static QString text(const QString& sql, const QVariantList& values = {}) {
        return value(sql, values).toString();
    }
    static Money money(const QString& sql, const QVariantList& values = {}) {
        return Money::fromVariant(value(sql, values));
    }
    Money clientBalance() const {
        return money(QStringLiteral("SELECT u_egyenleg FROM kv_users WHERE u_id = ?"), {client});
    }
    Money groupBalance() const {
        return money(QStringLiteral("SELECT ucs_egyenleg FROM kv_ucsoportok WHERE ucs_id = ?"), {group});
    }
    // The cash items of a document: "type:amount:client:group" each, in booking order.
    static QString items(int passId) {
        // A row of type 3 with 9500.00, client 7 and no group reads "3:9500:7:-". The inner
        // IFNULLs matter: CONCAT with a NULL is NULL, and GROUP_CONCAT would silently skip that
        // item. The outer one turns no items into an empty string.
        return text(QStringLiteral(
                        "SELECT IFNULL(GROUP_CONCAT(CONCAT(pt_type, ':', ROUND(pt_cash), ':', "
                        "IFNULL(pt_uid, '-'), ':', IFNULL(pt_ucsop, '-')) ORDER BY pt_id SEPARATOR ' '), '') "
                        "FROM kv_ptetel WHERE pt_okid = ?"),
                    {passId});
    }

    std::unique_ptr<PassSale> sale;
    // Ids the database gave in SetUp, new for each test; 0 until then.
    int client = 0, group = 0, tmpl = 0;
};
