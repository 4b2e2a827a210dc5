#pragma once

// Tests of the pricing services on the test database: the pricing, client and product tables emptied
// before each test, the logs in a folder of their own, and a desk of club 2.

#include "../buffet/fixture.h"

// The buffet's fixture (its tables emptied, a desk of club 2) with the tables of the clients and of the
// pricing emptied too.
class PricingTest : public BuffetTest {
protected:
    void SetUp() override {
        BuffetTest::SetUp();
        for (const char* t : {"kv_globalkedv", "kv_bm_arkat", "kv_berletek", "kv_ucsusers", "kv_ucsoportok",
                              "kv_users", "kv_pontcsoportok"})
            exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    }

    int addCategory(const QString& name, int priority = 1, bool isDefault = false) {
        return insert(
            QStringLiteral("INSERT INTO kv_arkategoriak (ak_nev, ak_priority, ak_default) VALUES (?, ?, ?)"),
            {name, priority, isDefault ? 1 : 0});
    }
    int addClient(const QString& surname, int category = 0, int points = 0) {
        return insert(
            QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_arkategoria, u_kedv_pont)"
                           " VALUES (?, 'Anna', ?, ?)"),
            {surname, category, points});
    }
    int addClientGroup(const QString& name, int category = 0) {
        return insert(
            QStringLiteral("INSERT INTO kv_ucsoportok (ucs_csoport, ucs_arkategoria) VALUES (?, ?)"),
            {name, category});
    }
    void join(int client, int group) {
        exec(Sql(QStringLiteral("INSERT INTO kv_ucsusers (uu_userid, uu_ucsop) VALUES (?, ?)"),
                 {client, group}));
    }
    int addTemplate(const QString& name, int productGroup = 4, const QVariant& code = QVariant()) {
        return insert(
            QStringLiteral("INSERT INTO kv_berletmintak (bm_name, bm_alkalmak, bm_csoportos, bm_afa,"
                           " bm_cikkcsop, bm_vonalkod) VALUES (?, 10, 1, 1, ?, ?)"),
            {name, productGroup, code});
    }
    void setPassPrice(int templateId, int category, const char* price) {
        exec(Sql(QStringLiteral(
                     "INSERT INTO kv_bm_arkat (bma_berletminta, bma_arkat, bma_brutto) VALUES (?, ?, ?)"),
                 {templateId, category, Q(price)}));
    }
    // A rule: the columns given, "any" for the rest.
    int addRule(const QString& columns, const QVariantList& values) {
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << QStringLiteral("?");
        return insert(
            QStringLiteral("INSERT INTO kv_globalkedv (%1) VALUES (%2)").arg(columns, marks.join(',')),
            values);
    }
};
