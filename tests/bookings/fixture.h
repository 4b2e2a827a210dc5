#pragma once

// The timetables' tables on the test database, emptied for each test, with small builders of rooms,
// class types, timetables, classes and bookings, and connections whose server clock stands at a given
// moment (also after a reconnect).

#include "dataset.h"
#include "dbconnection.h"
#include "isoweek.h"
#include "testdb.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

// The builders and readers, for the tests of the operations and of the screens alike.
struct TimetableRows {
    static void clean() {
        for (const char* t :
             {"kv_foglalas", "kv_szabadidok", "kv_hetiorarend", "kv_orarendek", "kv_oratipus", "kv_termek"})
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
    // The first column of the first row ("" without a row).
    static QString value(const QString& sql, const QVariantList& values = {}) {
        auto db = kvtest::OpenRoot();
        DataSet q(db.get());
        QString err;
        EXPECT_TRUE(q.open(Sql(sql, values), &err)) << err.toStdString();
        return q.isEmpty() ? QString() : q.value(0).toString();
    }
    static int count(const QString& table, const QString& where = QStringLiteral("1"),
                     const QVariantList& v = {}) {
        return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), v).toInt();
    }

    // A desk's connection; with a moment ("YYYY-MM-DD hh:mm:ss") its server clock stands there.
    static std::unique_ptr<DbConnection> desk(const QString& moment = QString()) {
        auto db = kvtest::OpenRoot();
        if (!moment.isEmpty())
            db->setSessionStatements({QStringLiteral("SET timestamp = UNIX_TIMESTAMP('%1')").arg(moment)});
        return db;
    }

    static int addRoom(const QString& name, int capacity = 20,
                       const QString& opens = QStringLiteral("060000"),
                       const QString& closes = QStringLiteral("220000"), int division = 30, int club = 1,
                       int inTimetable = 1) {
        return exec(
            QStringLiteral("INSERT INTO kv_termek (terem_name, terem_ferohely, terem_tol, terem_ig,"
                           " terem_idohossz, kv_klubid, terem_orarendben) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {name, capacity, opens, closes, division, club, inTimetable});
    }
    static int addClassType(const QString& name, int minutes = 60) {
        return exec(QStringLiteral("INSERT INTO kv_oratipus (ot_name, ot_hossz, kv_klubid) VALUES (?, ?, 1)"),
                    {name, minutes});
    }
    static int addTimetable(int room, const IsoWeek& week, int club = 1) {
        return exec(
            QStringLiteral(
                "INSERT INTO kv_orarendek (or_year, or_week, or_terem, kv_klubid) VALUES (?, ?, ?, ?)"),
            {week.year, week.week, room, club});
    }
    struct ClassRow {
        int weekday = 0;
        const char* start = "0800";
        const char* end = "0900";
        int type = 0;
        int instructor = 0;
        int span = 2;
        int capacity = 20;
        int free = 20;
        int club = 1;
    };
    static int addClass(int timetable, int room, const ClassRow& c) {
        return exec(
            QStringLiteral("INSERT INTO kv_hetiorarend (ho_orarendid, ho_nap, ho_idopont_tol, ho_idopont_ig,"
                           " ho_oratipus, ho_tanar, ho_sorok, ho_ferohely, ho_szabad, ho_terem, kv_klubid)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {timetable, c.weekday, QString::fromLatin1(c.start), QString::fromLatin1(c.end), c.type,
             c.instructor, c.span, c.capacity, c.free, room, c.club});
    }
    // A booking of a class (it takes its place when its state is 0 to 2).
    static int book(int classId, int room = 0, int state = 0) {
        return exec(QStringLiteral("INSERT INTO kv_foglalas (f_orarendid, f_terem, f_ok) VALUES (?, ?, ?)"),
                    {classId, room, state});
    }
    // Books as a booking desk does, in one unit: the room's row, the class's row (a place while one is
    // free), the booking. False when no place was free or the class is gone.
    static bool bookAsADesk(DbConnection& db, int classId, int room) {
        QString err;
        if (!db.run(Sql(QStringLiteral("START TRANSACTION")), nullptr, &err))
            return false;
        bool ok =
            db.run(Sql(QStringLiteral("UPDATE kv_termek SET terem_rev = terem_rev + 1 WHERE terem_id = ?"),
                       {room}),
                   nullptr, &err) &&
            db.run(Sql(QStringLiteral("UPDATE kv_hetiorarend SET ho_szabad = ho_szabad - 1 WHERE ho_id = ?"
                                      " AND ho_szabad > 0"),
                       {classId}),
                   nullptr, &err) &&
            db.lastRowsAffected() == 1 &&
            db.run(
                Sql(QStringLiteral("INSERT INTO kv_foglalas (f_orarendid, f_terem, f_ok) VALUES (?, ?, 0)"),
                    {classId, room}),
                nullptr, &err);
        db.run(Sql(ok ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")), nullptr, &err);
        return ok;
    }

    // The timetables' invariant: every class's booked places are its bookings in states 0 to 2, and
    // every booking names an existing class. "" when it holds, else what breaks it.
    static QString placesAgree() {
        const QString wrong = value(QStringLiteral(
            "SELECT GROUP_CONCAT(ho_id) FROM kv_hetiorarend h WHERE ho_ferohely - ho_szabad <>"
            " (SELECT COUNT(*) FROM kv_foglalas WHERE f_orarendid = h.ho_id AND f_ok IN (0, 1, 2))"));
        const QString dangling = value(QStringLiteral(
            "SELECT GROUP_CONCAT(f_id) FROM kv_foglalas LEFT JOIN kv_hetiorarend ON ho_id = f_orarendid"
            " WHERE f_orarendid <> 0 AND ho_id IS NULL"));
        QString r;
        if (!wrong.isEmpty())
            r += QStringLiteral("places of classes %1 ").arg(wrong);
        if (!dangling.isEmpty())
            r += QStringLiteral("bookings %1 name no class").arg(dangling);
        return r;
    }
};

class BookingsTest : public ::testing::Test, public TimetableRows {
protected:
    void SetUp() override { clean(); }
};
