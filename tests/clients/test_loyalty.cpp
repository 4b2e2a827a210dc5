// The loyalty award on the test database: who gains and who loses a point for a rule and a period,
// which entries count, the rules that do nothing, an award interrupted by a lost connection (every
// client or none) and an award while another desk changes a client's balance. And the client list
// of the loyalty screen with overlapping groups.

#include "fixture.h"
#include "killhelper.h"
#include "loyalty.h"

#include <QThread>
#include <atomic>
#include <thread>

namespace {

class LoyaltyTest : public ClientsTest {
protected:
    void entries(int client, const char* day, int count, int direction = 0) {
        for (int i = 0; i < count; ++i)
            exec(Sql(
                QStringLiteral("INSERT INTO kv_kibe_lepesek (kb_user, kb_irany, kb_datum) VALUES (?, ?, ?)"),
                {client, direction, QString::fromLatin1(day)}));
    }
    int points(int client) { return column(client, QStringLiteral("u_kedv_pont")).toInt(); }
    static AwardRule rule(int minimum, int missable, bool decrease, QDate from, QDate to) {
        AwardRule r;
        r.minimumPerWeek = minimum;
        r.missable = missable;
        r.decrease = decrease;
        r.from = from;
        r.to = to;
        return r;
    }
};

const QDate March1(2024, 3, 1);
const QDate March29(2024, 3, 29); // 28 days after the first: four whole weeks

TEST_F(LoyaltyTest, TheRuleOfAPeriodGivesAndTakesOnePoint) {
    // Minimum 2 a week over four weeks with one missable entry: more than 7 entries are needed.
    const int eight = addClient(QStringLiteral("Nyolc"));
    entries(eight, "20240301", 4); // both ends of the period count
    entries(eight, "20240329", 4);
    const int seven = addClient(QStringLiteral("Hét"));
    entries(seven, "20240310", 7);
    entries(seven, "20240330", 3); // after the period
    entries(seven, "20240229", 3); // before it
    const int exits = addClient(QStringLiteral("Kilépő"));
    entries(exits, "20240315", 7);
    entries(exits, "20240315", 8, 1); // exits never count
    const int none = addClient(QStringLiteral("Semmi"));
    const int inactive = addClient(QStringLiteral("Inaktív"));
    entries(inactive, "20240320", 9);
    exec(Sql(
        QStringLiteral("UPDATE kv_users SET u_inaktiv = 1, kv_klubid = 7, u_kedv_pont = 3 WHERE u_id = ?"),
        {inactive}));

    LoyaltyService svc(*conn);
    struct Case {
        bool decrease;
        int eight, seven, exits, none, inactive;
    };
    // Without decrease first, then with it, on the points the first left.
    for (const Case& c : {Case{false, 1, 0, 0, 0, 4}, Case{true, 2, -1, -1, -1, 5}}) {
        SCOPED_TRACE(c.decrease);
        ASSERT_EQ(svc.AwardPoints(rule(2, 1, c.decrease, March1, March29)), LoyaltyService::Outcome::Awarded)
            << svc.lastError().toStdString();
        EXPECT_EQ(points(eight), c.eight);
        EXPECT_EQ(points(seven), c.seven);
        EXPECT_EQ(points(exits), c.exits);
        EXPECT_EQ(points(none), c.none);
        EXPECT_EQ(points(inactive), c.inactive);
    }
}

TEST_F(LoyaltyTest, WeeksAreWholeAndTheDaysMayComeInEitherOrder) {
    const int a = addClient(QStringLiteral("Aladár"));
    entries(a, "20240305", 3);
    const int b = addClient(QStringLiteral("Béla"));
    entries(b, "20240305", 2);
    LoyaltyService svc(*conn);
    struct Case {
        const char* name;
        AwardRule rule;
        LoyaltyService::Outcome outcome;
        int a, b; // points after the case, cumulative
    };
    const Case cases[] = {
        // 13 days are one week: more than 2 entries needed.
        {"13 days", rule(2, 0, true, March1, QDate(2024, 3, 14)), LoyaltyService::Outcome::Awarded, 1, -1},
        // The same period backwards counts the same entries (the days are put in order).
        {"13 days backwards", rule(2, 0, true, QDate(2024, 3, 14), March1), LoyaltyService::Outcome::Awarded,
         2, -2},
        {"6 days", rule(2, 0, true, March1, QDate(2024, 3, 7)), LoyaltyService::Outcome::Nothing, 2, -2},
        {"minimum 0", rule(0, 0, true, March1, March29), LoyaltyService::Outcome::Nothing, 2, -2},
        // Awarded again, the same period counts again.
        {"13 days once more", rule(2, 0, false, March1, QDate(2024, 3, 14)), LoyaltyService::Outcome::Awarded,
         3, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(svc.AwardPoints(c.rule), c.outcome);
        EXPECT_EQ(points(a), c.a);
        EXPECT_EQ(points(b), c.b);
    }
    const AwardPlan p = PlanAward(rule(2, 1, false, March29, March1));
    EXPECT_EQ(p.weeks, 4);
    EXPECT_EQ(p.required, 7);
    EXPECT_EQ(p.fromText, QStringLiteral("20240301"));
    EXPECT_EQ(p.toText, QStringLiteral("20240329"));
}

TEST_F(LoyaltyTest, TheListShowsAClientOncePerGroupThatHoldsHisPoints) {
    exec(Sql(QStringLiteral("INSERT INTO kv_pontcsoportok (pcs_tol, pcs_ig, pcs_megnevezes) VALUES "
                            "(0, 9, 'Bronz'), (5, 15, 'Ezüst'), (30, 1000, 'Arany')")));
    const int seven = addClient(QStringLiteral("Ács"), QStringLiteral("Hetes"));
    const int twenty = addClient(QStringLiteral("Bárány"), QStringLiteral("Húszas"));
    const int gone = addClient(QStringLiteral("Cserép"), QStringLiteral("Inaktív"));
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_kedv_pont = 7 WHERE u_id = ?"), {seven}));
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_kedv_pont = 20 WHERE u_id = ?"), {twenty}));
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_inaktiv = 1 WHERE u_id = ?"), {gone}));
    DataSet q(conn.get());
    ASSERT_TRUE(q.open(LoyaltyService::ClientListSql()));
    QStringList rows;
    for (int i = 0; i < q.recordCount(); ++i)
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(q.valueAt(i, "u_id").toInt())
                    .arg(q.valueAt(i, "ugyfel").toString())
                    .arg(q.valueAt(i, "u_kedv_pont").toInt())
                    .arg(q.valueAt(i, "pcs_megnevezes").toString());
    EXPECT_EQ(rows, QStringList({QStringLiteral("%1|Ács Hetes|7|Bronz").arg(seven),
                                 QStringLiteral("%1|Ács Hetes|7|Ezüst").arg(seven),
                                 QStringLiteral("%1|Bárány Húszas|20|").arg(twenty)}));
}

// The award of a week (more than one entry gains a point) on a connection of its own, in a thread;
// the outcome stays -1 until it ends.
std::thread awardInAThread(std::atomic<int>& outcome) {
    return std::thread([&outcome] {
        auto own = kvtest::OpenRoot();
        LoyaltyService svc(*own);
        AwardRule r;
        r.minimumPerWeek = 1;
        r.from = March1;
        r.to = QDate(2024, 3, 8);
        outcome = int(svc.AwardPoints(r));
    });
}

// The connection of the award, found among the server's threads by its statement.
int awardThread(DbConnection& root) {
    DataSet q(&root);
    q.open(
        Sql(QStringLiteral("SELECT id FROM information_schema.processlist "
                           "WHERE info LIKE 'UPDATE kv_users SET u_kedv_pont%' AND id <> CONNECTION_ID()")));
    return q.isEmpty() ? 0 : q.toInt(QStringLiteral("id"));
}

TEST_F(LoyaltyTest, AnAwardCutOffByALostConnectionAwardsEveryClientOrNone) {
    QList<int> clients;
    for (const char* name : {"Első", "Második", "Harmadik", "Negyedik"}) {
        clients << addClient(QString::fromUtf8(name));
        entries(clients.last(), "20240305", 2);
    }
    // Another desk holds the third client's row, so the award stops there with two clients done.
    auto desk = kvtest::OpenRoot();
    QString err;
    ASSERT_TRUE(desk->run(Sql(QStringLiteral("START TRANSACTION")), nullptr, &err));
    ASSERT_TRUE(
        desk->run(Sql(QStringLiteral("SELECT u_id FROM kv_users WHERE u_id = ? FOR UPDATE"), {clients[2]}),
                  nullptr, &err));

    std::atomic<int> outcome{-1};
    std::thread award = awardInAThread(outcome);
    auto root = kvtest::OpenRoot();
    int victim = 0;
    for (int i = 0; i < 200 && victim == 0; ++i) {
        QThread::msleep(20);
        victim = awardThread(*root);
    }
    ASSERT_NE(victim, 0);
    ASSERT_TRUE(root->run(Sql(QStringLiteral("KILL %1").arg(victim)), nullptr, &err)) << err.toStdString();

    // The statement died with its connection: no client has the point. The award runs again on a new
    // connection and waits for the same row; what it did so far is not committed.
    int again = 0;
    for (int i = 0; i < 200 && (again == 0 || again == victim); ++i) {
        QThread::msleep(20);
        again = awardThread(*root);
    }
    EXPECT_NE(again, 0);
    EXPECT_NE(again, victim);
    for (int c : clients)
        EXPECT_EQ(points(c), 0) << c;
    EXPECT_EQ(outcome.load(), -1);

    ASSERT_TRUE(desk->run(Sql(QStringLiteral("COMMIT")), nullptr, &err));
    award.join();
    EXPECT_EQ(outcome.load(), int(LoyaltyService::Outcome::Awarded));
    for (int c : clients)
        EXPECT_EQ(points(c), 1) << c;
}

TEST_F(LoyaltyTest, AnAwardCutAtAnyPointOfItsUnitAwardsEveryClientOnceOrNone) {
    QList<int> clients;
    for (const char* name : {"Egy", "Kettő", "Három"}) {
        clients << addClient(QString::fromUtf8(name));
        entries(clients.last(), "20240305", 8); // more than the 7 the rule below asks
    }
    LoyaltyService svc(*conn);
    kvtest::ForEachKillPoint(
        *conn,
        [&] { exec(QStringLiteral("UPDATE kv_users SET u_kedv_pont = 0")); },
        [&](QString& error) {
            const bool ok = svc.AwardPoints(rule(2, 1, false, March1, March29)) ==
                            LoyaltyService::Outcome::Awarded;
            error = svc.lastError();
            return ok;
        },
        [&](const kvtest::KillRun& run) {
            // A run that reports success awarded everyone exactly once (the unit ran again after a
            // cut before its commit); a failure left nobody awarded.
            for (int c : clients)
                EXPECT_EQ(points(c), run.ok ? 1 : 0) << run.describe().toStdString();
        });
}

TEST_F(LoyaltyTest, AnAwardAndADesksBalanceChangeBothStand) {
    const int a = addClient(QStringLiteral("Pénzes"));
    const int b = addClient(QStringLiteral("Pontos"));
    entries(a, "20240305", 2);
    entries(b, "20240305", 2);
    // The desk credits a client's balance and has not committed yet when the award starts.
    auto desk = kvtest::OpenRoot();
    QString err;
    ASSERT_TRUE(desk->run(Sql(QStringLiteral("START TRANSACTION")), nullptr, &err));
    ASSERT_TRUE(desk->run(
        Sql(QStringLiteral("UPDATE kv_users SET u_egyenleg = u_egyenleg + 500 WHERE u_id = ?"), {a}), nullptr,
        &err));
    std::atomic<int> outcome{-1};
    std::thread award = awardInAThread(outcome);
    auto root = kvtest::OpenRoot();
    for (int i = 0; i < 200 && awardThread(*root) == 0; ++i)
        QThread::msleep(20);
    EXPECT_EQ(outcome.load(), -1); // waits for the desk's row
    ASSERT_TRUE(desk->run(Sql(QStringLiteral("COMMIT")), nullptr, &err));
    award.join();
    EXPECT_EQ(outcome.load(), int(LoyaltyService::Outcome::Awarded));
    EXPECT_EQ(points(a), 1);
    EXPECT_EQ(points(b), 1);
    EXPECT_EQ(balanceOf(a), M("500"));
}

} // namespace
