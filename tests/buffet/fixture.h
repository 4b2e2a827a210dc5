/*
 * Sets up test data in two ways: plain inserts that return the new id, and whole documents that
 * write their lines and move the stock through StockService in one transaction. The inserts run on
 * the fixture's own connection, while the reading helpers open a new one and so see what has been
 * committed. The document writers are static and take the connection and the desk as arguments, so
 * a test can run them for several desks at once, each on its own connection.
 */
#pragma once

// Tests of the product, group and stock services on the test database: the buffet's tables emptied
// before each test, the logs in a folder of their own, and a desk of club 2.

#include "dataset.h"
#include "dbconnection.h"
#include "deskinfo.h"
#include "money.h"
#include "qtprint.h"
#include "stockservice.h"
#include "testdb.h"
#include "transaction.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

// Takes the amount as text, so a fraction written in a test does not pass through a floating-point
// literal.
inline Money Q(const char* text) {
    return Money::fromString(QString::fromLatin1(text));
}

class BuffetTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn = kvtest::OpenRoot();
        // Lines are emptied before their heads, and products before the groups and stores they
        // belong with. A new table that refers to one of these belongs ahead of it.
        for (const char* t : {"kv_bufe",
                              "kv_bufehead",
                              "kv_bufe_temp",
                              "kv_raktmenny",
                              "kv_cikkarak",
                              "kv_standelteres",
                              "kv_stand",
                              "kv_bevetelezes",
                              "kv_bevet_head",
                              "kv_bevet_temp",
                              "kv_kiadott_termekek",
                              "kv_kiadhato",
                              "kv_tm_tetel",
                              "kv_tm_head",
                              "kv_cikk_vonalkod",
                              "kv_cikk_mozg_rakt",
                              "kv_cikk",
                              "kv_cikkcsop",
                              "kv_raktarak",
                              "kv_berletmintak",
                              "kv_arkategoriak",
                              "kv_machine_type"})
            exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        desk.login = QStringLiteral("anna");
        // The same club as the fixed 2 in addStore; the two have to change together.
        desk.clubId = 2;
        desk.registerId = 1;
        desk.storeId = 0;
    }

    void exec(const Sql& sql) { exec(*conn, sql); }
    // A failed ASSERT returns from this function only: the test is marked as failed, but the
    // caller goes on with its next line.
    static void exec(DbConnection& db, const Sql& sql) {
        QString err;
        ASSERT_TRUE(db.run(sql, nullptr, &err)) << sql.rendered().toStdString() << ": " << err.toStdString();
    }
    // LAST_INSERT_ID() is kept per connection, so it has to be read on conn right after the
    // insert; inserts of other connections do not disturb it.
    int insert(const QString& sql, const QVariantList& values = {}) {
        exec(Sql(sql, values));
        DataSet q(conn.get());
        EXPECT_TRUE(q.open(Sql(QStringLiteral("SELECT LAST_INSERT_ID() AS id"))));
        return q.toInt(QStringLiteral("id"));
    }
    // One value read on a connection of its own.
    static QVariant value(const QString& sql, const QVariantList& values = {}) {
        // Rows that the test's connection has not committed stay out of sight here, as they would
        // for another desk. With no row the answer is an invalid QVariant, which count turns into
        // 0.
        auto c = kvtest::OpenRoot();
        DataSet q(c.get());
        QString err;
        EXPECT_TRUE(q.open(Sql(sql, values), &err)) << err.toStdString();
        return q.isEmpty() ? QVariant() : q.value(0);
    }
    static int count(const QString& sql, const QVariantList& values = {}) {
        return value(sql, values).toInt();
    }

    int addGroup(const QString& name, bool bufe = true) {
        return insert(
            QStringLiteral(
                "INSERT INTO kv_cikkcsop (ccs_name, ccs_button, ccs_ikon, ccs_bufe) VALUES (?, ?, ?, ?)"),
            {name, name, QStringLiteral("italok\\kola.bmp"), bufe ? 1 : 0});
    }
    int addProduct(const QString& name, int group, int category = 2, int vat = 1) {
        return insert(QStringLiteral("INSERT INTO kv_cikk (c_name, c_csid, c_kategoria, c_afa, c_button) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {name, group, category, vat, name});
    }
    int addStore(const QString& name) {
        return insert(QStringLiteral("INSERT INTO kv_raktarak (rakt_name, kv_klubid) VALUES (?, 2)"), {name});
    }
    // Use stockRows to tell a missing stock row from one that holds zero.
    static Money stock(int store, int product) {
        return Money::fromVariant(
            value(QStringLiteral("SELECT rm_menny FROM kv_raktmenny WHERE rm_rakt = ? AND rm_cikk = ?"),
                  {store, product}));
    }
    static int stockRows(int store, int product) {
        return count(QStringLiteral("SELECT count(*) FROM kv_raktmenny WHERE rm_rakt = ? AND rm_cikk = ?"),
                     {store, product});
    }

    // ---- Documents as their writers store them: the line and its stock movement in one unit ----------
    // A goods receipt line (its head of the given type); the stock rises by the whole number.
    static bool receive(DbConnection& db, const DeskInfo& d, int store, int product, Money qty,
                        int type = 2) {
        QString err;
        StockService stock(db);
        return RunInTransaction(
            db,
            [&](Transaction&) {
                // LAST_INSERT_ID() in the second statement is the head's id, so nothing may be
                // inserted between the two. The && chain stops at the first failure. The line
                // keeps qty as given, while the stock moves by WholeQuantity(qty).
                return db.run(Sql(QStringLiteral(
                                      "INSERT INTO kv_bevet_head (beh_date, beh_typ, beh_login, kv_klubid)"
                                      " VALUES (NOW(), ?, ?, ?)"),
                                  {type, d.login, d.clubId})) &&
                       db.run(Sql(QStringLiteral(
                                      "INSERT INTO kv_bevetelezes (be_hid, be_date, be_raktar, be_cikk,"
                                      " be_menny, kv_klubid) VALUES (LAST_INSERT_ID(), NOW(), ?, ?, ?, ?)"),
                                  {store, product, qty, d.clubId})) &&
                       stock.ChangeStock(product, store, StockService::WholeQuantity(qty), d);
            },
            err);
    }
    // A buffet sale line (negative: a reversing line); the stock falls by the quantity.
    static bool sell(DbConnection& db, const DeskInfo& d, int store, int product, Money qty) {
        QString err;
        StockService stock(db);
        return RunInTransaction(
            db,
            [&](Transaction&) {
                // The sign is turned here: a sale of 3 changes the stock by -3, a reversing line
                // of -3 by +3.
                return db.run(Sql(
                           QStringLiteral("INSERT INTO kv_bufe (b_cikk, b_raktar, b_menny) VALUES (?, ?, ?)"),
                           {product, store, qty})) &&
                       stock.ChangeStock(product, store, -qty, d);
            },
            err);
    }
    // A transfer of one line; a closed one has moved the stock.
    static bool transfer(DbConnection& db, const DeskInfo& d, int from, int to, int product, Money qty,
                         bool closed) {
        QString err;
        StockService stock(db);
        return RunInTransaction(
            db,
            [&](Transaction&) {
                // An open transfer stores head and line and ends there, as !closed is already
                // true. A closed one of 4 also takes 4 from the first store and adds 4 to the
                // second, both within the same unit.
                return db.run(Sql(QStringLiteral("INSERT INTO kv_tm_head (tmh_closed) VALUES (?)"),
                                  {closed ? 1 : 0})) &&
                       db.run(Sql(
                           QStringLiteral("INSERT INTO kv_tm_tetel (tmt_headid, tmt_cikkid, tmt_rakt,"
                                          " tmt_raktto, tmt_menny) VALUES (LAST_INSERT_ID(), ?, ?, ?, ?)"),
                           {product, from, to, qty})) &&
                       (!closed || (stock.ChangeStock(product, from, -qty, d) &&
                                    stock.ChangeStock(product, to, qty, d)));
            },
            err);
    }

    // Members are destroyed in reverse order, so with logs declared first the connection is closed
    // while the log folder object still exists.
    kvtest::LogFiles logs;
    std::unique_ptr<DbConnection> conn;
    DeskInfo desk;
};
