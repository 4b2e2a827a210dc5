// The twelve figures of a day: a club's registers together and one register, every club, a day of
// expenses only and an empty day; reversed items and their reversals left out, the day's ends kept,
// the visitors of the whole day counted once each, the people inside the same on any day.

#include "dailymeasures.h"
#include "fixture.h"

namespace {

constexpr int ClubA = 12, ClubB = 5;

TEST(DailyFiguresTest, TheDaysFiguresByClubAndRegister) {
    using S = StatRows;
    S::clean();
    S::addClub(ClubA, QStringLiteral("Központ"));
    S::addClub(ClubB, QStringLiteral("Fiók"));
    const QDate day(2024, 3, 5), before = day.addDays(-1), after = day.addDays(1), expenses(2024, 3, 7);

    // Two new clients of club A that day and one of club B; one of A the day before.
    const int u1 = S::addClient(QStringLiteral("Egy"), ClubA, day);
    const int u2 = S::addClient(QStringLiteral("Kettő"), ClubA, day);
    const int u3 = S::addClient(QStringLiteral("Három"), ClubB, day);
    const int u4 = S::addClient(QStringLiteral("Négy"), ClubA, before);
    // Visitors: u1 twice, u2 before five in the morning, u4 only leaves; u3 at club B.
    S::enter(u1, ClubA, day, QStringLiteral("080000"));
    S::enter(u1, ClubA, day, QStringLiteral("200000"));
    S::enter(u2, ClubA, day, QStringLiteral("030000"));
    S::enter(u4, ClubA, day, QStringLiteral("120000"), 1);
    S::enter(u3, ClubB, day, QStringLiteral("100000"));
    S::enter(u4, ClubA, before, QStringLiteral("100000"));
    // Inside now: three people at club A, one at club B.
    S::exec(QStringLiteral("DELETE FROM kv_bentlevok"));
    S::exec(QStringLiteral(
                "INSERT INTO kv_bentlevok (bent_uid, kv_klubid) VALUES (?, ?), (?, ?), (?, ?), (?, ?)"),
            {u1, ClubA, u2, ClubA, u4, ClubA, u3, ClubB});

    const int a1 = S::addRegister(ClubA, QStringLiteral("Recepció"));
    const int a2 = S::addRegister(ClubA, QStringLiteral("Büfé"));
    const int b1 = S::addRegister(ClubB, QStringLiteral("Fiók"));
    using C = S::Cash;
    const std::tuple<int, int, QDateTime, C> items[] = {
        {a1, ClubA, At(day, 8), C{1, 10000}},        {a1, ClubA, At(day, 9), C{3, -2000}},
        {a1, ClubA, At(day, 10), C{7, 3000}},        {a1, ClubA, At(day, 11), C{8, 1200}},
        {a1, ClubA, At(day, 12), C{11, -5000}},      {a1, ClubA, At(day, 13), C{18, 700}},
        {a1, ClubA, At(day, 14), C{26, 900}},        {a1, ClubA, At(day, 15), C{2, 1500, false, true}},
        {a1, ClubA, At(day, 16), C{2, -1500, true}}, {a2, ClubA, At(day, 17), C{14, 4000}},
        {a2, ClubA, At(day, 18), C{9, -600}},        {b1, ClubB, At(day, 9), C{1, 8000}},
        {b1, ClubB, At(day, 10), C{12, 2500}},       {a1, ClubA, At(before, 23, 59), C{1, 111}},
        {a1, ClubA, At(after, 0), C{1, 222}},        {a1, ClubA, At(expenses, 10), C{5, -3000}},
    };
    for (const auto& [reg, club, when, cash] : items)
        S::addCash(reg, club, when, cash);

    struct Case {
        const char* name;
        QDate day;
        int club, reg;
        qint64 figures[12]; // reg, lat, inside, cash in, cash out, card, fund, transfer, voucher, cheque,
                            // cash balance, total income
    };
    const Case cases[] = {
        {"every register of club A",
         day,
         ClubA,
         0,
         {2, 2, 3, 14000, -2000, 2400, 1200, -5000, 700, 900, 12000, 14200}},
        {"one register of club A",
         day,
         ClubA,
         a1,
         {2, 2, 3, 10000, -2000, 3000, 1200, -5000, 700, 900, 8000, 10800}},
        {"club 0 and register 0: every club",
         day,
         0,
         0,
         {3, 3, 4, 22000, -2000, 4900, 1200, -5000, 700, 900, 20000, 24700}},
        {"club B", day, ClubB, 0, {1, 1, 1, 8000, 0, 2500, 0, 0, 0, 0, 8000, 10500}},
        {"a day of expenses only", expenses, ClubA, 0, {0, 0, 3, 0, -3000, 0, 0, 0, 0, 0, -3000, 0}},
        {"an empty day: only the people inside",
         day.addDays(-10),
         0,
         0,
         {0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    auto db = kvtest::OpenRoot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DailyFigures f;
        QString error;
        ASSERT_TRUE(f.Read(*db, c.day, c.club, c.reg, &error)) << error.toStdString();
        const Money got[] = {Money::fromInt(f.registrations),
                             Money::fromInt(f.visitors),
                             Money::fromInt(f.inside),
                             f.cashIncome,
                             f.cashExpense,
                             f.card,
                             f.healthFund,
                             f.transfer,
                             f.voucher,
                             f.holidayCheque,
                             f.cashBalance(),
                             f.totalIncome()};
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(got[i], Money::fromInt(c.figures[i]))
                << "figure " << i << ": " << got[i].toString().toStdString();
    }
    S::clean();
}

} // namespace
