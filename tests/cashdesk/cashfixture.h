#pragma once

// The cash book on the test database: three registers of club 1 (1 open, 2 closed after a shift,
// 3 never opened), two clients and a client group, the cash tables emptied before each test.

#include "cashbook.h"
#include "dataset.h"
#include "dbconnection.h"
#include "dbrow.h"
#include "money.h"
#include "testdb.h"
#include "transaction.h"

#include <QString>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <memory>

class CashBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn = kvtest::OpenRoot();
        for (const char* t : {"DELETE FROM kv_ptetel", "DELETE FROM kv_pzaras", "DELETE FROM kv_penztarak",
                              "DELETE FROM kv_ucsoportok", "DELETE FROM kv_users", "DELETE FROM kv_berletek"})
            exec(QString::fromLatin1(t));
        exec(QStringLiteral("INSERT INTO kv_penztarak (pz_id, pz_name, kv_klubid) VALUES "
                            "(1, 'Recepció', 1), (2, 'Büfé', 1), (3, 'Új pénztár', 1)"));
        opening1 = openRegister(1);
        openRegister(2);
        closeRegister(2);
        client = insert(
            QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev) VALUES ('Kiss', 'Anna')"));
        client2 = insert(
            QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev) VALUES ('Nagy', 'Béla')"));
        group = insert(QStringLiteral("INSERT INTO kv_ucsoportok (ucs_csoport) VALUES ('Cég Kft.')"));
        desk.login = QStringLiteral("anna");
        desk.clubId = 1;
        desk.registerId = 1;
        book = std::make_unique<CashBook>(*conn, desk);
    }

    void exec(const QString& sql, const QVariantList& values = {}) {
        QString err;
        ASSERT_TRUE(conn->run(Sql(sql, values), nullptr, &err))
            << sql.toStdString() << ": " << err.toStdString();
    }
    int insert(const QString& sql, const QVariantList& values = {}) {
        exec(sql, values);
        DataSet q(conn.get());
        EXPECT_TRUE(q.open(Sql(QStringLiteral("SELECT LAST_INSERT_ID() AS id"))));
        return q.toInt(QStringLiteral("id"));
    }
    // An opening or a closing row of a register, as the register opening and closing screen writes it.
    int openRegister(int registerId) {
        return insert(
            QStringLiteral("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, pz_login) "
                           "VALUES (NOW(), 1, ?, 1, 'anna')"),
            {registerId});
    }
    int closeRegister(int registerId) {
        return insert(
            QStringLiteral("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, pz_login) "
                           "VALUES (NOW(), 0, ?, 1, 'anna')"),
            {registerId});
    }

    // One row read on a connection of its own, so nothing of the booking connection stands between.
    static QVariantMap row(const QString& sql, const QVariantList& values = {}) { return DbRow(sql, values); }
    static QVariantMap item(int id) {
        return row(QStringLiteral("SELECT * FROM kv_ptetel WHERE pt_id = ?"), {id});
    }
    static int count(const QString& where = QStringLiteral("1=1"), const QVariantList& values = {}) {
        return row(QStringLiteral("SELECT count(*) AS c FROM kv_ptetel WHERE ") + where, values)
            .value(QStringLiteral("c"))
            .toInt();
    }

    kvtest::LogFiles logs;
    std::unique_ptr<DbConnection> conn;
    DeskInfo desk;
    std::unique_ptr<CashBook> book;
    int opening1 = 0;
    int client = 0, client2 = 0, group = 0;
};

inline Money M(const char* text) {
    return Money::fromString(QString::fromLatin1(text));
}
