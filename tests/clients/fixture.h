/*
 * Gives each database test an open connection, emptied tables and a service built on that
 * connection, with helpers that plant rows and read results back. Rows are planted through the
 * connection handed to the service, while checks read through a fresh one. SetUp has to run before
 * the planting helpers, because they dereference the connection it opens.
 */
#pragma once

#include "clientservice.h"
#include "dataset.h"
#include "dbconnection.h"
#include "money.h"
#include "testdb.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

// A test of the client services on the test database, with the client tables emptied before each
// test and the logs in a folder of their own.
class ClientsTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn = kvtest::OpenRoot();
        // DELETE does not restart the id counters as TRUNCATE would, so a test should use the ids
        // the add helpers return instead of assuming 1.
        for (const char* t : {"kv_ucsusers", "kv_globalkedv", "kv_kibe_lepesek", "kv_berletek",
                              "kv_user_berlet", "kv_bentlevok", "kv_bufe", "kv_bufehead", "kv_bufe_temp",
                              "kv_foglalas", "kv_kiadott_termekek", "kv_kiadott_log", "kv_ucsoportok",
                              "kv_users", "kv_arkategoriak", "kv_media", "kv_quicklogin", "kv_pontcsoportok"})
            exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        svc = std::make_unique<ClientService>(*conn, QStringLiteral("HU"));
    }

    // ASSERT_TRUE needs a void function and leaves only this one on failure: the test is marked
    // failed, but the calling helper carries on.
    void exec(const Sql& sql) {
        QString err;
        ASSERT_TRUE(conn->run(sql, nullptr, &err))
            << sql.rendered().toStdString() << ": " << err.toStdString();
    }

    // A client written directly into the table; the fields not given take the table's defaults.
    int addClient(const QString& surname, const QString& given = QStringLiteral("Teszt"),
                  const QString& barcode = QString(), const QString& card = QString()) {
        // Null strings become empty ones here, so an omitted barcode or card is stored as ''; the
        // given name is passed on unchanged.
        exec(Sql(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_vonalkod, u_tgsid) "
                                "VALUES (?, ?, ?, ?)"),
                 {surname.isNull() ? QStringLiteral("") : surname, given,
                  barcode.isNull() ? QStringLiteral("") : barcode,
                  card.isNull() ? QStringLiteral("") : card}));
        return lastId();
    }
    int addGroup(const QString& name, int priceCategory = 0, const QString& balance = QStringLiteral("0")) {
        exec(Sql(QStringLiteral("INSERT INTO kv_ucsoportok (ucs_csoport, ucs_arkategoria, ucs_egyenleg) "
                                "VALUES (?, ?, ?)"),
                 {name, priceCategory, balance}));
        return lastId();
    }
    int addPriceCategory(const QString& name, int priority, int negtart, int negmax, bool isDefault = false) {
        exec(Sql(QStringLiteral("INSERT INTO kv_arkategoriak (ak_nev, ak_priority, ak_negtart, ak_negmax, "
                                "ak_default) VALUES (?, ?, ?, ?, ?)"),
                 {name, priority, negtart, negmax, isDefault ? 1 : 0}));
        return lastId();
    }
    void join(int client, int group) {
        exec(Sql(QStringLiteral("INSERT INTO kv_ucsusers (uu_userid, uu_ucsop) VALUES (?, ?)"),
                 {client, group}));
    }
    // LAST_INSERT_ID belongs to the connection, so this must run on conn straight after the
    // insert, before another one replaces the id.
    int lastId() {
        DataSet q(conn.get());
        EXPECT_TRUE(q.open(Sql(QStringLiteral("SELECT LAST_INSERT_ID() AS id"))));
        return q.toInt(QStringLiteral("id"));
    }

    // One value read on a connection of its own, so nothing of the service's connection stands between.
    QVariant value(const QString& sql, const QVariantList& values = {}) {
        auto c = kvtest::OpenRoot();
        DataSet q(c.get());
        QString err;
        EXPECT_TRUE(q.open(Sql(sql, values), &err)) << err.toStdString();
        // No row gives an invalid QVariant, which column() turns into an empty string, so there a
        // missing client looks like an empty field.
        return q.isEmpty() ? QVariant() : q.value(0);
    }
    Money balanceOf(int client) {
        return Money::fromVariant(
            value(QStringLiteral("SELECT u_egyenleg FROM kv_users WHERE u_id = ?"), {client}));
    }
    QString column(int client, const QString& col) {
        // A column name cannot be a bound parameter, so it is pasted into the text while the id
        // stays bound.
        return value(QStringLiteral("SELECT %1 FROM kv_users WHERE u_id = ?").arg(col), {client}).toString();
    }

    kvtest::LogFiles logs;
    // Declared before svc so that it is destroyed after the service built on it.
    std::unique_ptr<DbConnection> conn;
    std::unique_ptr<ClientService> svc;
};

inline Money M(const char* text) {
    return Money::fromString(QString::fromLatin1(text));
}
