#pragma once

// The statistics' tables on the test database, emptied for each test, with small builders of clubs,
// registers, clients, entries, cash items, buffet sales and passes, each as the program stores it.

#include "dataset.h"
#include "dbconnection.h"
#include "money.h"
#include "testdb.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>
#include <gtest/gtest.h>

struct StatRows {
    static void clean() {
        for (const char* t :
             {"kv_bufe", "kv_bufehead", "kv_ptetel", "kv_pzaras", "kv_penztarak", "kv_kibe_lepesek",
              "kv_bentlevok", "kv_berletek", "kv_cikk", "kv_users", "kv_klubid"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }

    // Runs a statement as root on a connection of its own; the id it inserted.
    static int exec(const QString& sql, const QVariantList& values = {}) {
        auto db = kvtest::OpenRoot();
        QString err;
        EXPECT_TRUE(db->run(Sql(sql, values), nullptr, &err))
            << sql.toStdString() << ": " << err.toStdString();
        DataSet q(db.get());
        q.open(Sql(QStringLiteral("SELECT LAST_INSERT_ID() AS id")));
        return q.toInt(QStringLiteral("id"));
    }

    static void addClub(int id, const QString& name) {
        exec(QStringLiteral("INSERT INTO kv_klubid (ki_id, ki_name) VALUES (?, ?)"), {id, name});
    }
    // A register of the club with an opening its items are booked under; its id.
    static int addRegister(int club, const QString& name) {
        const int id =
            exec(QStringLiteral("INSERT INTO kv_penztarak (pz_name, kv_klubid) VALUES (?, ?)"), {name, club});
        opening[id] = exec(QStringLiteral("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid) "
                                          "VALUES (NOW(), 1, ?, ?)"),
                           {id, club});
        return id;
    }
    static int addClient(const QString& surname, int club, const QDate& registered = QDate(2024, 1, 1)) {
        return exec(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, kv_klubid, u_reg_date) "
                                   "VALUES (?, 'Teszt', ?, ?)"),
                    {surname, club, registered});
    }
    static void enter(int client, int club, const QDate& day, const QString& hhmmss, int direction = 0) {
        exec(
            QStringLiteral("INSERT INTO kv_kibe_lepesek (kb_user, kb_irany, kb_datum, kb_idopont, kv_klubid) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {client, direction, day.toString(QStringLiteral("yyyyMMdd")), hhmmss, club});
    }
    struct Cash {
        int type = 1;
        qint64 amount = 0;
        bool storno = false, stornozott = false;
    };
    static int addCash(int reg, int club, const QDateTime& when, const Cash& c) {
        return exec(
            QStringLiteral(
                "INSERT INTO kv_ptetel (pt_date, pt_cash, pt_type, pt_irany, pt_storno, "
                "pt_stornozott, pt_penztar, kv_klubid, pt_nyitasid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {when, Money::fromInt(c.amount), c.type, c.amount >= 0 ? 1 : 0, c.storno ? 1 : 0,
             c.stornozott ? 1 : 0, reg, club, opening.value(reg)});
    }
    static int addProduct(const QString& name, qint64 purchasePrice) {
        return exec(QStringLiteral("INSERT INTO kv_cikk (c_name, c_utolsobeker) VALUES (?, ?)"),
                    {name, Money::fromInt(purchasePrice)});
    }
    // A sale head: 0 a sale, 1 a reversed sale, 2 a reversal.
    static int addSale(int club, const QDateTime& when, int client = 0, int state = 0) {
        return exec(
            QStringLiteral("INSERT INTO kv_bufehead (bh_user, bh_date, bh_storno, bh_stornozott, kv_klubid) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {client, when, state == 2 ? 1 : 0, state == 1 ? 1 : 0, club});
    }
    static void addLine(int sale, int club, int product, qint64 quantity, qint64 gross, const QDateTime& when,
                        int client = 0) {
        exec(QStringLiteral(
                 "INSERT INTO kv_bufe (b_head, b_userid, b_cikk, b_date, b_menny, b_brutto, kv_klubid) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {sale, client, product, when, Money::fromInt(quantity), Money::fromInt(gross), club});
    }
    // A pass sold to the client: state 0 normal, others cancelled or reversed.
    static void addPass(int client, const QDateTime& sold, qint64 gross, int state = 0, int club = 0) {
        exec(QStringLiteral("INSERT INTO kv_berletek (b_user, b_eladas, b_brutto, b_allapot, kv_klubid) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {client, sold, Money::fromInt(gross), state, club});
    }

    static inline QHash<int, int> opening;
};

// A moment of a day.
inline QDateTime At(const QDate& day, int hour, int minute = 0) {
    return QDateTime(day, QTime(hour, minute));
}
