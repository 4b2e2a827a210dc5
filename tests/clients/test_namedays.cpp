// Name-day status: the date list's rule on a fixed day, and the lookup of a given name.

#include "fixture.h"
#include "namedays.h"

namespace {

const QDate March8(2024, 3, 8);

TEST(NameDays, TheFirstDateOfTheListThatFallsOnTodayDecides) {
    struct Case {
        const char* list;
        int status;
    };
    for (const Case& c : {
             Case{"03-08*,05-17", 1},
             Case{"05-17,3-8", 0},
             Case{"05-17", 2},
             Case{"03-08,03-08*", 0}, // the first matching date decides
             Case{"05-17, 03-08", 2}, // a blank after the comma: that date never matches
             Case{"3-8*", 1},         // mark dropped, leading zeros added
             Case{"03-08x*", 2},      // only the last character goes
             Case{",,03-8", 0},       // empty dates are skipped
             Case{"03", 2},           // a month without a day
             Case{"", 2},
             Case{"12-24,03-08", 0},
         })
        EXPECT_EQ(NameDayStatusOf(QString::fromLatin1(c.list), March8), c.status) << c.list;
    EXPECT_EQ(NameDayStatusOf(QStringLiteral("3-8*"), QDate(2024, 8, 3)), 2);
}

TEST_F(ClientsTest, NameDayStatusLooksTheNameUpAsTypedAndUsesItsFirstRow) {
    exec(Sql("DELETE FROM kv_nevnapok"));
    auto add = [&](const char* name, const char* dates) {
        exec(Sql(QStringLiteral("INSERT INTO kv_nevnapok (nn_nev, nn_date) VALUES (?, ?)"),
                 {QString::fromUtf8(name), QString::fromLatin1(dates)}));
    };
    add("Zoé", "03-08*");
    add("O'Brien", "3-8");
    add("Zoé", "03-08");
    EXPECT_EQ(NameDayStatus(*conn, QStringLiteral("Zoé"), March8), 1);
    EXPECT_EQ(NameDayStatus(*conn, QStringLiteral("O'Brien"), March8), 0);
    EXPECT_EQ(NameDayStatus(*conn, QStringLiteral("Nobody"), March8), 2);
    EXPECT_EQ(NameDayStatus(*conn, QStringLiteral("Zoé"), QDate(2024, 5, 17)), 2);
}

} // namespace
