#pragma once

// Tests of the pricing services on the test database: the pricing, client and product tables emptied
// before each test, the logs in a folder of their own, and a desk of club 2.

#include "dataset.h"
#include "dbconnection.h"
#include "deskinfo.h"
#include "money.h"
#include "testdb.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline Money M(const char* text) {
    return Money::fromString(QString::fromLatin1(text));
}

class PricingTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn = kvtest::OpenRoot();
        for (const char* t : {"kv_globalkedv", "kv_bm_arkat", "kv_berletek", "kv_berletmintak", "kv_cikkarak",
                              "kv_bufe", "kv_bufe_temp", "kv_cikk", "kv_cikkcsop", "kv_ucsusers",
                              "kv_ucsoportok", "kv_users", "kv_arkategoriak", "kv_pontcsoportok"})
            exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        desk.login = QStringLiteral("anna");
        desk.clubId = 2;
        desk.registerId = 1;
    }

    void exec(const Sql& sql) { exec(*conn, sql); }
    static void exec(DbConnection& db, const Sql& sql) {
        QString err;
        ASSERT_TRUE(db.run(sql, nullptr, &err)) << sql.rendered().toStdString() << ": " << err.toStdString();
    }
    int insert(const QString& sql, const QVariantList& values = {}) {
        exec(Sql(sql, values));
        DataSet q(conn.get());
        EXPECT_TRUE(q.open(Sql(QStringLiteral("SELECT LAST_INSERT_ID() AS id"))));
        return q.toInt(QStringLiteral("id"));
    }
    // One value read on a connection of its own.
    static QVariant value(const QString& sql, const QVariantList& values = {}) {
        auto c = kvtest::OpenRoot();
        DataSet q(c.get());
        QString err;
        EXPECT_TRUE(q.open(Sql(sql, values), &err)) << err.toStdString();
        return q.isEmpty() ? QVariant() : q.value(0);
    }
    static int count(const QString& sql, const QVariantList& values = {}) {
        return value(sql, values).toInt();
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
    int addGroup(const QString& name, int category = 0) {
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
                 {templateId, category, M(price)}));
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

    kvtest::LogFiles logs;
    std::unique_ptr<DbConnection> conn;
    DeskInfo desk;
};
