// Register openings, closings and summary closings on the test database: the thirteen sums of a shift
// and of a club's day over items of every kind (all 27 types in both directions, reversed and reversing,
// on another register, of another club, in the opening's second, of the previous shift, of the days
// around); the carried-in amount; two desks closing or opening one register at once; bookings racing a
// closing; every unit cut at each of its statements; a sum that fails.

#include "closings.h"
#include "dataset.h"
#include "dbconnection.h"
#include "dbrow.h"
#include "killhelper.h"
#include "testdb.h"

#include <QMutex>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

Money M(qint64 whole) {
    return Money::fromInt(whole);
}

// The day of the fixture; the connections' server clock stands at noon of it.
const QDate Day(2024, 3, 15);
const char* const Noon = "SET timestamp = UNIX_TIMESTAMP('2024-03-15 12:00:00')";

class ClosingTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn = open();
        for (const char* t : {"DELETE FROM kv_osszpzaras", "DELETE FROM kv_ptetel", "DELETE FROM kv_pzaras",
                              "DELETE FROM kv_penztarak"})
            exec(t);
        exec(
            "INSERT INTO kv_penztarak (pz_id, pz_name, kv_klubid) VALUES (1, 'Recepció', 1), (2, 'Büfé', 1), "
            "(3, 'Fiók', 2), (4, 'Új pénztár', 1)");
        desk.login = QStringLiteral("anna");
        desk.clubId = 1;
        desk.registerId = 1;
        DataSet q(conn.get());
        ASSERT_TRUE(q.open(RegisterClosing::DenominationsSql()));
        for (int r = 0; r < q.recordCount(); ++r)
            denominations.append(
                {q.valueAt(r, "pp_id").toInt(), Money::fromVariant(q.valueAt(r, "pp_osszeg")), 0});
        ASSERT_EQ(denominations.size(), 12); // the forint's coins and notes
    }

    // A connection of a desk whose server clock stands at noon of the fixture's day, also after it is
    // opened again.
    static std::unique_ptr<DbConnection> open() {
        auto c = kvtest::OpenRoot();
        c->setSessionStatements({QString::fromLatin1(Noon)});
        return c;
    }
    void exec(const QString& sql, const QVariantList& values = {}) {
        QString err;
        ASSERT_TRUE(conn->run(Sql(sql, values), nullptr, &err))
            << sql.toStdString() << ": " << err.toStdString();
    }
    void exec(const char* sql) { exec(QString::fromUtf8(sql)); }
    int insert(const QString& sql, const QVariantList& values) {
        exec(sql, values);
        DataSet q(conn.get());
        EXPECT_TRUE(q.open(Sql("SELECT LAST_INSERT_ID() AS id")));
        return q.toInt(QStringLiteral("id"));
    }
    int opening(int reg, int club, const char* at, qint64 amount) {
        return insert(
            "INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, pz_bevetel, pz_egyenleg) "
            "VALUES (?, 1, ?, ?, ?, ?)",
            {at, reg, club, M(amount), M(amount)});
    }
    int closing(int reg, int club, const char* at, qint64 startedFrom, int openingId) {
        return insert("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, pz_elozonyitas, "
                      "pz_nyitasid) VALUES (?, 0, ?, ?, ?, ?)",
                      {at, reg, club, M(startedFrom), openingId == 0 ? QVariant() : QVariant(openingId)});
    }
    void item(int openingId, int reg, int club, int type, int dir, int storno, int reversed, Money amount,
              const char* at) {
        exec("INSERT INTO kv_ptetel (pt_date, pt_cash, pt_type, pt_irany, pt_storno, pt_stornozott, "
             "pt_penztar, "
             "kv_klubid, pt_nyitasid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {at, amount, type, dir, storno, reversed, reg, club, openingId});
    }
    // The counts of the forint's denominations: the given face values, every other one 0.
    QList<DenominationCount> counts(std::initializer_list<std::pair<int, int>> byFaceValue) const {
        QList<DenominationCount> list = denominations;
        for (auto [face, count] : byFaceValue)
            for (DenominationCount& c : list)
                if (c.faceValue == M(face))
                    c.count = count;
        return list;
    }
    static int count(const QString& sql, const QVariantList& values = {}) {
        return DbRow(sql, values).value(QStringLiteral("c")).toInt();
    }

    // Items of every kind on register 1 of club 1 around its second shift of the day (opening O1 at
    // 9:00 with 20 000), and on the club's register 2 and club 2's register 3:
    //  - under O1 at 10:00, each of the 27 types in direction 1 (+1000 x type + f) and direction 0
    //    (-(100 x type + f)), plain (f = 0), reversing (f = 1) and reversed (f = 2): 162 items;
    //  - under O1, +300 000 of type 2 in the opening's own second, and +4 000 000 of type 3 booked by
    //    club 2 at 10:30;
    //  - the first shift (O0 6:00-8:00, 5 000 carried) with +1 000 000 of type 1;
    //  - register 2: two closings of the day (the first by id carried 999, a later one by id but earlier
    //    by time 777), and a shift with +20 000 000 of type 4, +7 of type 1 on the day before and +70 of
    //    type 1 at the first second of the next day;
    //  - register 3 of club 2: +500 000 000 of type 1 and a closing that carried 99 999.
    void buildShiftFixture() {
        const int o0 = opening(1, 1, "2024-03-15 06:00:00", 5000);
        item(o0, 1, 1, 1, 1, 0, 0, M(1000000), "2024-03-15 07:00:00");
        closing(1, 1, "2024-03-15 08:00:00", 5000, o0);
        o1 = opening(1, 1, "2024-03-15 09:00:00", 20000);
        for (int type = 1; type <= 27; ++type)
            for (int f = 0; f <= 2; ++f) {
                item(o1, 1, 1, type, 1, f == 1, f == 2, M(1000 * type + f), "2024-03-15 10:00:00");
                item(o1, 1, 1, type, 0, f == 1, f == 2, M(-(100 * type + f)), "2024-03-15 10:00:00");
            }
        item(o1, 1, 1, 2, 1, 0, 0, M(300000), "2024-03-15 09:00:00");
        item(o1, 1, 2, 3, 1, 0, 0, M(4000000), "2024-03-15 10:30:00");

        const int o2a = opening(2, 1, "2024-03-14 07:00:00", 777);
        item(o2a, 2, 1, 1, 1, 0, 0, M(7), "2024-03-14 23:59:59");
        closing(2, 1, "2024-03-15 23:00:00", 999, o2a);
        closing(2, 1, "2024-03-15 00:30:00", 777, 0 /* no opening: a row of an older schema */);
        const int o2b = opening(2, 1, "2024-03-15 07:00:00", 1000);
        item(o2b, 2, 1, 4, 1, 0, 0, M(20000000), "2024-03-15 11:00:00");
        item(o2b, 2, 1, 1, 1, 0, 0, M(70), "2024-03-16 00:00:00");

        const int o3 = opening(3, 2, "2024-03-15 07:00:00", 99999);
        item(o3, 3, 2, 1, 1, 0, 0, M(500000000), "2024-03-15 08:00:00");
        closing(3, 2, "2024-03-15 09:00:00", 99999, o3);
    }

    std::unique_ptr<DbConnection> conn;
    DeskInfo desk;
    QList<DenominationCount> denominations;
    int o1 = 0;
};

TEST_F(ClosingTest, TheThirteenSumsOfAShiftAndOfAClubsDayTakeTheirItemsAndNoOthers) {
    buildShiftFixture();
    RegisterClosing registers(*conn, desk);
    RegisterClosingRow closed;
    const int closingId = registers.CloseRegister(1, M(15000), counts({{20000, 2}, {500, 1}}), &closed);
    ASSERT_NE(closingId, 0) << registers.lastError().toStdString();

    SummaryClosing summary(*conn, desk);
    ClosingSums club1, club2;
    ASSERT_TRUE(summary.ReadDaySums(1, Day, &club1));
    ASSERT_TRUE(summary.ReadDaySums(2, Day, &club2));

    // The shift: every item booked under O1, of whichever club or second. The club's day: its items of
    // the day on every register, of either shift. Club 2's day: its own two.
    struct Case {
        const char* sum;
        Money ClosingSums::*member;
        qint64 shift, clubDay, otherClubDay;
    };
    const Case cases[] = {
        {"cash in", &ClosingSums::cashIn, 4405021, 21405021, 504000000},
        {"cash out", &ClosingSums::cashOut, -10521, -10521, 0},
        {"card", &ClosingSums::card, 116100, 116100, 0},
        {"health fund", &ClosingSums::healthFund, 126900, 126900, 0},
        {"transfer", &ClosingSums::transfer, 245700, 245700, 0},
        {"voucher", &ClosingSums::voucher, 226800, 226800, 0},
        {"holiday cheque", &ClosingSums::holidayCheque, 210600, 210600, 0},
        {"reversing cash in", &ClosingSums::stornoIn, 35007, 35007, 0},
        {"reversing cash out", &ClosingSums::stornoOut, -3507, -3507, 0},
        {"reversed cash in", &ClosingSums::reversedIn, 35014, 35014, 0},
        {"reversed cash out", &ClosingSums::reversedOut, -3514, -3514, 0},
        {"reversing card out", &ClosingSums::cardStornoOut, -4304, -4304, 0},
        {"reversed card in", &ClosingSums::cardReversedIn, 43008, 43008, 0},
    };
    ClosingSums shift;
    ASSERT_TRUE(registers.ReadShiftSums(o1, &shift));
    EXPECT_EQ(shift, closed.sums);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sum);
        EXPECT_EQ(closed.sums.*c.member, M(c.shift));
        EXPECT_EQ(club1.*c.member, M(c.clubDay));
        EXPECT_EQ(club2.*c.member, M(c.otherClubDay));
    }

    // The closing's row as stored, and the list's columns computed from it.
    DataSet list(conn.get());
    ASSERT_TRUE(list.open(RegisterClosing::ListSql(1)));
    ASSERT_TRUE(list.locate("pz_id", closingId));
    const std::pair<const char*, qint64> stored[] = {
        {"pz_bevetel", 4425021},     {"pz_kiadas", -10521},
        {"pz_egyenleg", 4414500},    {"pz_teteles", 40500},
        {"pz_elteres", -4374000},    {"pz_nyitasra", 15000},
        {"pz_bank", 116100},         {"pz_egeszseg", 126900},
        {"pz_utalasos", 245700},     {"pz_utalvanyos", 226800},
        {"pz_udul_csekk", 210600},   {"pz_storno_be", 35007},
        {"pz_storno_ki", -3507},     {"pz_stornozott_be", 35014},
        {"pz_stornozott_ki", -3514}, {"pz_elozonyitas", 20000},
        {"pz_bank_stki", -4304},     {"pz_bank_sttbe", 43008},
        {"egyen", 4399500},          {"nyit", -15000},
        {"elszamolt", 25500},        {"real_be", 4335000},
        {"real_ki", -3500},
    };
    for (auto [field, value] : stored)
        EXPECT_EQ(list.money(field), M(value)) << field;
    EXPECT_EQ(list.toInt("pz_nyitas"), 0);
    EXPECT_EQ(list.toInt("pz_nyitasid"), o1);
    EXPECT_EQ(list.str("pz_login"), QStringLiteral("anna"));
    EXPECT_EQ(list.value("pz_date").toDateTime(), QDateTime(Day, QTime(12, 0)));
    EXPECT_EQ(list.toInt("year"), 2024);
    EXPECT_EQ(list.toInt("month"), 3);
    // Every denomination's count, zeros included, in the panel's order; the counts grid by face value.
    DataSet items(conn.get());
    ASSERT_TRUE(
        items.open(Sql("SELECT pzt_ppid, pzt_menny, kv_klubid FROM kv_pzaras_teteles WHERE pzt_zarasid = ? "
                       "ORDER BY pzt_id",
                       {closingId})));
    ASSERT_EQ(items.recordCount(), 12);
    for (int r = 0; r < 12; ++r) {
        EXPECT_EQ(items.valueAt(r, "pzt_ppid").toInt(), denominations[r].denominationId);
        EXPECT_EQ(items.valueAt(r, "kv_klubid").toInt(), 1);
    }
    ASSERT_TRUE(items.open(RegisterClosing::ItemsSql(closingId)));
    items.last();
    EXPECT_EQ(items.str("pp_megnevezes"), QStringLiteral("20 000 Ft"));
    EXPECT_EQ(items.money("ossz"), M(40000));

    // The day's carried-in amount: each register's first closing of the day by id (register 1: 5 000 of
    // the first shift, not the 20 000 of this closing; register 2: 999), nothing of club 2 nor of a day
    // around it.
    Money carried;
    ASSERT_TRUE(summary.ReadCarriedIn(1, Day, &carried));
    EXPECT_EQ(carried, M(5999));
    ASSERT_TRUE(summary.ReadCarriedIn(2, Day, &carried));
    EXPECT_EQ(carried, M(99999));
    ASSERT_TRUE(summary.ReadCarriedIn(1, Day.addDays(1), &carried));
    EXPECT_EQ(carried, Money());

    // The summary closing of club 1's day and its list's columns.
    SummaryClosingRow row;
    const int summaryId = summary.Close(1, Day, M(30000), counts({{20000, 3}}), &row);
    ASSERT_NE(summaryId, 0) << summary.lastError().toStdString();
    EXPECT_EQ(row.sums, club1);
    DataSet summaries(conn.get());
    ASSERT_TRUE(summaries.open(SummaryClosing::ListSql(1)));
    ASSERT_EQ(summaries.recordCount(), 1);
    const std::pair<const char*, qint64> summed[] = {
        {"pzo_ossz_be", 21411020},  {"pzo_ossz_ki", -10521},     {"pzo_egyenleg", 21400499},
        {"pzo_teteles", 60000},     {"pzo_ossznyitasra", 30000}, {"pzo_elteres", -21310499},
        {"pzo_nykapottpenz", 5999}, {"pzo_osszbank", 116100},    {"pzo_osszudulcsekk", 210600},
        {"pzo_bank_stki", -4304},   {"pzo_bank_sttbe", 43008},   {"real_be", 21335000},
        {"real_ki", -3500},         {"elszamolt", 90000},
    };
    for (auto [field, value] : summed)
        EXPECT_EQ(summaries.money(field), M(value)) << field;
    EXPECT_EQ(summaries.str("mikorra"), QStringLiteral("2024.03.15"));
    EXPECT_EQ(summaries.toInt("kv_klubid"), 1);
    EXPECT_EQ(
        count("SELECT count(*) AS c FROM kv_osszpzaras_teteles WHERE pzto_zarasid = ? AND kv_klubid = 1",
              {summaryId}),
        12);
    ASSERT_TRUE(summaries.open(SummaryClosing::ListSql(2)));
    EXPECT_EQ(summaries.recordCount(), 0);

    // A day without items: nothing but what the registers started from.
    ASSERT_TRUE(summary.ReadDaySums(1, Day.addDays(-10), &club1));
    EXPECT_EQ(club1, ClosingSums());
}

TEST_F(ClosingTest, OpeningAndClosingAlternateAndAnOpeningComparesItsAmountWithTheCashLeft) {
    RegisterClosing registers(*conn, desk);
    EXPECT_EQ(registers.ReadRegisterState(4), CashBook::RegisterState::NeverOpened);
    EXPECT_EQ(registers.CloseRegister(4, M(0), denominations), 0);
    EXPECT_EQ(registers.lastMessageKey(), QStringLiteral("pz_mar"));
    EXPECT_EQ(registers.OpenRegister(0, M(100), denominations), 0);
    EXPECT_EQ(registers.lastMessageKey(), QStringLiteral("e_nopz"));

    RegisterClosingRow row;
    const int first = registers.OpenRegister(4, M(20000), counts({{10000, 2}}), &row);
    ASSERT_NE(first, 0);
    EXPECT_EQ(row.counted, Money());
    EXPECT_EQ(row.difference, M(20000));
    EXPECT_EQ(registers.OpenRegister(4, M(20000), denominations), 0);
    EXPECT_EQ(registers.lastMessageKey(), QStringLiteral("pny_mar"));

    // A shift without items: the balance is the opening amount.
    const int closed = registers.CloseRegister(4, M(12000), counts({{10000, 2}, {5000, 1}}), &row);
    ASSERT_NE(closed, 0);
    EXPECT_EQ(row.openingId, first);
    EXPECT_EQ(row.income, M(20000));
    EXPECT_EQ(row.balance, M(20000));
    EXPECT_EQ(row.expense, Money());
    EXPECT_EQ(row.difference, M(5000));
    EXPECT_EQ(registers.CloseRegister(4, M(12000), denominations), 0);
    EXPECT_EQ(registers.lastMessageKey(), QStringLiteral("pz_mar"));

    Money left;
    ASSERT_TRUE(registers.ReadLastClosing(4, &left));
    EXPECT_EQ(left, M(12000));
    ASSERT_NE(registers.OpenRegister(4, M(11500), denominations, &row), 0);
    EXPECT_EQ(row.counted, M(12000));
    EXPECT_EQ(row.difference, M(-500));
    EXPECT_EQ(registers.ReadRegisterState(4), CashBook::RegisterState::Open);

    // A read-only database records nothing.
    auto ro = open();
    ro->setReadOnly(true);
    RegisterClosing readOnly(*ro, desk);
    EXPECT_EQ(readOnly.CloseRegister(4, M(1), denominations), 0);
    EXPECT_EQ(readOnly.lastMessageKey(), QStringLiteral("db_rosave"));
    EXPECT_EQ(count("SELECT count(*) AS c FROM kv_pzaras WHERE pz_penztar = 4"), 3);
}

// Runs the work on <threads> desks of their own at once, each after every desk is ready.
void atOnce(int threads, const std::function<void(DbConnection& db, int desk)>& work) {
    std::atomic<int> ready{0};
    QList<QThread*> list;
    for (int t = 0; t < threads; ++t)
        list << QThread::create([&, t] {
            auto db = kvtest::OpenRoot();
            db->setSessionStatements({QString::fromLatin1(Noon)});
            ++ready;
            while (ready.load() < threads)
                QThread::yieldCurrentThread();
            work(*db, t);
        });
    for (QThread* t : list)
        t->start();
    for (QThread* t : list) {
        t->wait();
        delete t;
    }
}

TEST_F(ClosingTest, TwoDesksClosingOrOpeningOneRegisterAtOnceRecordItOnce) {
    RegisterClosing registers(*conn, desk);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        std::atomic<int> opened{0}, closed{0};
        QStringList refusals;
        QMutex lock;
        atOnce(2, [&](DbConnection& db, int) {
            RegisterClosing mine(db, desk);
            if (mine.OpenRegister(4, M(1000), denominations) != 0)
                ++opened;
            else {
                QMutexLocker l(&lock);
                refusals << mine.lastMessageKey() + mine.lastError();
            }
        });
        atOnce(2, [&](DbConnection& db, int) {
            RegisterClosing mine(db, desk);
            if (mine.CloseRegister(4, M(1000), denominations) != 0)
                ++closed;
            else {
                QMutexLocker l(&lock);
                refusals << mine.lastMessageKey() + mine.lastError();
            }
        });
        EXPECT_EQ(opened.load(), 1);
        EXPECT_EQ(closed.load(), 1);
        EXPECT_EQ(refusals, (QStringList{"pny_mar", "pz_mar"}));
    }
    // Openings and closings alternate, each closing closing the opening before it.
    DataSet q(conn.get());
    ASSERT_TRUE(q.open(
        Sql("SELECT pz_id, pz_nyitas, pz_nyitasid FROM kv_pzaras WHERE pz_penztar = 4 ORDER BY pz_id")));
    ASSERT_EQ(q.recordCount(), 10);
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(q.valueAt(r, "pz_nyitas").toInt(), r % 2 == 0 ? 1 : 0);
        if (r % 2 == 1) {
            EXPECT_EQ(q.valueAt(r, "pz_nyitasid").toInt(), q.valueAt(r - 1, "pz_id").toInt());
        }
    }
    EXPECT_EQ(
        count("SELECT count(*) AS c FROM kv_pzaras_teteles t JOIN kv_pzaras p ON p.pz_id = t.pzt_zarasid "
              "WHERE p.pz_penztar = 4"),
        10 * 12);
}

TEST_F(ClosingTest, BookingsRacingTheClosingsOfTheirRegisterAreEachInExactlyOneClosing) {
    RegisterClosing registers(*conn, desk);
    ASSERT_NE(registers.OpenRegister(1, M(0), denominations), 0);
    std::atomic<bool> done{false};
    std::atomic<int> booked{0};
    QThread* desks = QThread::create([&] {
        atOnce(3, [&](DbConnection& db, int) {
            CashBook book(db, desk);
            while (!done.load())
                if (book.AddManualCash(1, 0, M(1), QStringLiteral("-"), 0) != 0)
                    ++booked;
        });
    });
    desks->start();
    int closings = 0;
    for (int round = 0; round < 12; ++round) {
        QThread::msleep(15);
        closings += registers.CloseRegister(1, M(0), denominations) != 0;
        ASSERT_NE(registers.OpenRegister(1, M(0), denominations), 0) << registers.lastError().toStdString();
    }
    done = true;
    desks->wait();
    delete desks;
    closings += registers.CloseRegister(1, M(0), denominations) != 0;
    EXPECT_EQ(closings, 13);
    EXPECT_GT(booked.load(), 0);

    // Every item booked is in one shift that one closing totalled, with nothing more and nothing less.
    EXPECT_EQ(count("SELECT count(*) AS c FROM kv_ptetel"), booked.load());
    EXPECT_EQ(count("SELECT CAST(coalesce(sum(pz_bevetel - pz_elozonyitas), 0) AS SIGNED) AS c FROM "
                    "kv_pzaras WHERE pz_nyitas = 0"),
              booked.load());
    EXPECT_EQ(
        count("SELECT count(*) AS c FROM kv_pzaras z WHERE pz_nyitas = 0 AND pz_bevetel - pz_elozonyitas <> "
              "(SELECT count(*) FROM kv_ptetel WHERE pt_nyitasid = z.pz_nyitasid)"),
        0);
    EXPECT_EQ(count("SELECT count(*) AS c FROM kv_ptetel WHERE pt_nyitasid NOT IN (SELECT pz_nyitasid FROM "
                    "kv_pzaras WHERE pz_nyitas = 0)"),
              0);
}

TEST_F(ClosingTest, EveryUnitCutAtAnyOfItsStatementsIsWhollyThereOnceOrAbsent) {
    buildShiftFixture();
    const QList<DenominationCount> twelve = counts({{1000, 7}});
    RegisterClosing registers(*conn, desk);
    SummaryClosing summary(*conn, desk);
    auto state = [](const char* sql) {
        return [sql] { return DbRow(QString::fromUtf8(sql)).value("s").toString(); };
    };
    struct UnitCase {
        const char* name;
        std::function<void()> setup;
        std::function<bool(QString& error)> operation;
        std::function<QString()> state;
        QString before, after;
    };
    auto deleteRowsAfter = [this](int id) {
        exec("DELETE FROM kv_pzaras WHERE pz_id > ? AND pz_penztar = 4", {id});
    };
    int registerFour = 0;
    const UnitCase cases[] = {
        {"an opening", [&] { exec("DELETE FROM kv_pzaras WHERE pz_penztar = 4"); },
         [&](QString& error) {
             const bool ok = registers.OpenRegister(4, M(7000), twelve) != 0;
             error = registers.lastMessageKey() + registers.lastError();
             return ok;
         },
         state("SELECT concat(count(*), '|', (SELECT count(*) FROM kv_pzaras_teteles t JOIN kv_pzaras p ON "
               "p.pz_id = t.pzt_zarasid WHERE p.pz_penztar = 4), '|', ifnull(sum(pz_elteres), '-')) AS s "
               "FROM kv_pzaras WHERE pz_penztar = 4"),
         "0|0|-", "1|12|7000.0000"},
        {"a closing",
         [&] {
             if (registerFour == 0) {
                 exec("DELETE FROM kv_pzaras WHERE pz_penztar = 4");
                 registerFour = opening(4, 1, "2024-03-15 09:00:00", 7000);
                 item(registerFour, 4, 1, 2, 1, 0, 0, M(2500), "2024-03-15 10:00:00");
             }
             deleteRowsAfter(registerFour);
         },
         [&](QString& error) {
             const bool ok = registers.CloseRegister(4, M(3000), twelve) != 0;
             error = registers.lastMessageKey() + registers.lastError();
             return ok;
         },
         state("SELECT concat(count(*), '|', (SELECT count(*) FROM kv_pzaras_teteles t JOIN kv_pzaras p ON "
               "p.pz_id = t.pzt_zarasid WHERE p.pz_penztar = 4 AND p.pz_nyitas = 0), '|', "
               "ifnull(sum(pz_egyenleg), '-')) AS s FROM kv_pzaras WHERE pz_penztar = 4 AND pz_nyitas = 0"),
         "0|0|-", "1|12|9500.0000"},
        {"a summary closing", [&] { exec("DELETE FROM kv_osszpzaras"); },
         [&](QString& error) {
             const bool ok = summary.Close(1, Day, M(1000), twelve) != 0;
             error = summary.lastMessageKey() + summary.lastError();
             return ok;
         },
         state("SELECT concat(count(*), '|', (SELECT count(*) FROM kv_osszpzaras_teteles), '|', "
               "ifnull(sum(pzo_ossz_be), '-')) AS s FROM kv_osszpzaras"),
         "0|0|-", "1|12|21420520.0000"},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<kvtest::KillRun> runs =
            kvtest::ForEachKillPoint(*conn, c.setup, c.operation, [&](const kvtest::KillRun& run) {
                const std::string where = run.describe().toStdString() + " " + run.error.toStdString();
                // With the server there, every cut unit runs again and records its row once.
                EXPECT_TRUE(run.ok) << where;
                EXPECT_EQ(c.state(), run.ok ? c.after : c.before) << where;
            });
        EXPECT_GE(runs.size(), 6);
    }
}

TEST_F(ClosingTest, ASumThatFailsRecordsNothingAndSaysWhy) {
    buildShiftFixture();
    RegisterClosing registers(*conn, desk);
    SummaryClosing summary(*conn, desk);
    exec("RENAME TABLE kv_ptetel TO kv_ptetel_away");
    const int closed = registers.CloseRegister(1, M(1000), denominations);
    const QString closingError = registers.lastError();
    const int summed = summary.Close(1, Day, M(1000), denominations);
    const QString summaryError = summary.lastError();
    exec("RENAME TABLE kv_ptetel_away TO kv_ptetel");
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(closingError.contains("kv_ptetel")) << closingError.toStdString();
    EXPECT_EQ(summed, 0);
    EXPECT_TRUE(summaryError.contains("kv_ptetel")) << summaryError.toStdString();
    EXPECT_EQ(count("SELECT count(*) AS c FROM kv_pzaras WHERE pz_nyitasid = ?", {o1}), 0);
    EXPECT_EQ(count("SELECT count(*) AS c FROM kv_osszpzaras"), 0);
    EXPECT_EQ(count("SELECT count(*) AS c FROM kv_pzaras_teteles"), 0);
    // Once the table is there again, the same closing goes through.
    EXPECT_NE(registers.CloseRegister(1, M(1000), denominations), 0) << registers.lastError().toStdString();
}

} // namespace
