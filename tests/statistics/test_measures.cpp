// The bars of the daily statistics' chart: every measure and grouping on a small fixture whose rows are
// counted by hand (the own club, every club, the time window's ends, one count per client and group,
// whole months, the cash types of a day against those of a week, reversed items and sales, a product
// that is gone, the filters, the week that spans New Year as one bar), and the same builders against the
// statements that compare formatted dates, on a generated spring month.

#include "dailymeasures.h"
#include "fixture.h"

#include <QDateTime>
#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it stands outside the unnamed namespace.
// It also prints the elements when two lists of rows differ.
void PrintTo(const MeasureRow& row, std::ostream* out) {
    *out << row.label.toStdString() << " (" << row.key << ") = " << row.value.toString().toStdString();
}

namespace {

// Neither id may be 0, because a request with club 0 means every club.
constexpr int ClubA = 4, ClubB = 7;

// Values are whole numbers, for counts and money alike, and the labels are plain ASCII since they
// are read as Latin-1.
struct Expected {
    const char* label;
    qint64 value;
};

// A bar's key as its label names it: the Unix time of the day, of the month's first day or of the first
// day of the quarter's last month; the year and week; the year.
qint64 KeyOf(DailyGrouping g, const QString& label) {
    const QStringList p = label.split(QLatin1Char('.'));
    switch (g) {
    case DailyGrouping::Day:
        // startOfDay works in the local time zone of the test process, so the keys agree only if
        // the database computes its Unix times in the same zone.
        return QDate(p[0].toInt(), p[1].toInt(), p[2].toInt()).startOfDay().toSecsSinceEpoch();
    case DailyGrouping::Week:
        // The week has no leading zero in the label but takes two digits in the key: 2024.9
        // becomes 202409 and 2023.53 becomes 202353.
        return p[0].toInt() * 100 + p[1].toInt();
    case DailyGrouping::Month:
        return QDate(p[0].toInt(), p[1].toInt(), 1).startOfDay().toSecsSinceEpoch();
    case DailyGrouping::Quarter:
        // The quarter's number times three is its last month, so 2024.3 gives 1 September 2024.
        return QDate(p[0].toInt(), p[1].toInt() * 3, 1).startOfDay().toSecsSinceEpoch();
    case DailyGrouping::Year:
        return p[0].toInt();
    }
    return 0;
}

// Rows are cleared before as well as after each test, so leftovers of an interrupted run cannot
// change the counts. Both clubs exist before a test adds anything to them.
class MeasuresTest : public ::testing::Test {
protected:
    void SetUp() override {
        StatRows::clean();
        StatRows::addClub(ClubA, QStringLiteral("Központ"));
        StatRows::addClub(ClubB, QStringLiteral("Fiók"));
    }
    void TearDown() override { StatRows::clean(); }
};

// All rows go in first, then each case is run through DailyMeasures::Run against the same data. A
// row added for one case therefore changes every other case whose period, club and filter take it
// in.
TEST_F(MeasuresTest, EveryMeasureAndGroupingOnHandCountedRows) {
    using S = StatRows;
    // 4 March 2024 is a Monday, so the 5th and the 12th are the Tuesdays that weekday filter 2
    // keeps.
    const QDate mar4(2024, 3, 4), mar5(2024, 3, 5), mar6(2024, 3, 6), mar12(2024, 3, 12);
    const int u1 = S::addClient(QStringLiteral("Első"), ClubA, mar4);
    const int u2 = S::addClient(QStringLiteral("Második"), ClubA, mar4);
    const int u3 = S::addClient(QStringLiteral("Harmadik"), ClubB, QDate(2024, 3, 20));
    const int u4 = S::addClient(QStringLiteral("Negyedik"), ClubB, QDate(2024, 4, 2));
    // The ids of these three are not kept, as they never visit; they serve the registration
    // counts. With the four above, the first quarter of 2024 has 4 and the whole of 2024 has 6.
    S::addClient(QStringLiteral("Ötödik"), ClubA, QDate(2024, 2, 15));
    S::addClient(QStringLiteral("Hatodik"), ClubA, QDate(2023, 8, 1));
    S::addClient(QStringLiteral("Hetedik"), ClubB, QDate(2024, 7, 15));

    // New Year: Sunday 31 December 2023 and the Monday and Tuesday after it are one week of mode 0.
    S::enter(u1, ClubA, QDate(2023, 12, 31), QStringLiteral("100000"));
    S::enter(u2, ClubA, QDate(2024, 1, 1), QStringLiteral("100000"));
    // This is the first client's second visit in the week, so the week's bar is 2 clients although
    // the three days have a bar of 1 each.
    S::enter(u1, ClubA, QDate(2024, 1, 2), QStringLiteral("100000"));
    // March: week 9 is 3-9 March, week 10 is 10-16 March.
    S::enter(u1, ClubA, mar4, QStringLiteral("080000"));
    S::enter(u1, ClubA, mar4, QStringLiteral("090000"), 1); // an exit
    S::enter(u1, ClubA, mar5, QStringLiteral("090000"));
    // A second entry on the same day adds nothing: with the next row the 5th counts 2 clients, not
    // 3.
    S::enter(u1, ClubA, mar5, QStringLiteral("180000"));
    S::enter(u2, ClubA, mar5, QStringLiteral("050000")); // at the from-time
    // Left out while the to-time is 23:00 and counted once it is 23:01, which gives the 6th its
    // bar in the own club's third case.
    S::enter(u2, ClubA, mar6, QStringLiteral("230000")); // at the to-time
    S::enter(u3, ClubB, mar6, QStringLiteral("225900"));
    // This client has no other entry, so any visitor count that is one too high points to the
    // from-time.
    S::enter(u4, ClubB, mar5, QStringLiteral("045900")); // before the from-time
    S::enter(u3, ClubB, mar12, QStringLiteral("100000"));

    const int regA = S::addRegister(ClubA, QStringLiteral("A pénztár"));
    const int regB = S::addRegister(ClubB, QStringLiteral("B pénztár"));
    S::addCash(regA, ClubA, At(mar4, 10), {1, 10000});
    // Its 3000 is missing from the income by day, 10000 + 500 = 10500 on the 4th, but is part of
    // the week's 10000 + 3000 + 500 + 1500 = 15000.
    S::addCash(regA, ClubA, At(mar4, 11), {7, 3000}); // bank card: not a cash type
    S::addCash(regA, ClubA, At(mar4, 12), {3, -2000});
    S::addCash(regA, ClubA, At(mar4, 23, 30), {1, 500});            // outside the visitors' time window
    S::addCash(regA, ClubA, At(mar5, 10), {2, 1500, false, true});  // reversed
    // The pair cancels in the balance, yet the 5th still has a bar of 0. Taken by direction, the
    // two stay apart as 1500 of income and -1500 of expense.
    S::addCash(regA, ClubA, At(mar5, 11), {2, -1500, true, false}); // its reversal
    // Only the cases for every club see this: the week's balance is 11500 for club A and 15500
    // with it.
    S::addCash(regB, ClubB, At(mar5, 9), {1, 4000});

    const int p1 = S::addProduct(QStringLiteral("Víz"), 100);
    const int p2 = S::addProduct(QStringLiteral("Szendvics"), 200);
    // An id far above the last product added, so that no product row answers to it.
    const int gone = p2 + 1000;
    const int s1 = S::addSale(ClubA, At(mar4, 10));
    S::addLine(s1, ClubA, p1, 2, 500, At(mar4, 10));    // 500 - 2 * 100
    S::addLine(s1, ClubA, p2, 1, 450, At(mar4, 10));    // 450 - 200
    // The first two lines give 300 + 250 = 550, the expected bar. Counting this one at no purchase
    // price would make it 1550.
    S::addLine(s1, ClubA, gone, 1, 1000, At(mar4, 10)); // a product that is gone: nothing
    const int s2 = S::addSale(ClubA, At(mar5, 10), 0, 1);
    S::addLine(s2, ClubA, p1, 1, 250, At(mar5, 10));
    const int s3 = S::addSale(ClubA, At(mar5, 11), 0, 2);
    // Left in, the two sales would add 150 and -150 and draw a bar of 0 on the 5th. The expected
    // list has no bar there, so the test tells leaving them out from letting them cancel.
    S::addLine(s3, ClubA, p1, -1, -250, At(mar5, 11));
    const int s4 = S::addSale(ClubB, At(mar12, 15));
    S::addLine(s4, ClubB, p2, 3, 1200, At(mar12, 15)); // 1200 - 3 * 200

    using M = DailyMeasure;
    using G = DailyGrouping;
    using D = CashDirection;
    // The cases are filled by position, so the order of the fields matters: the to-time comes
    // before the from-time, and a case that sets only the to-time can stop there. Filter 0 means
    // no filter.
    struct Case {
        const char* name;
        M measure;
        G grouping;
        int club;
        QDate from, to;
        // Bars are listed in the order of their keys, as the comparison below minds the order too.
        QList<Expected> expected;
        int filter = 0;
        D direction = D::Balance;
        QTime toTime = QTime(23, 0);
        QTime fromTime = QTime(5, 0);
    };
    const QDate m1(2024, 3, 1), m31(2024, 3, 31);
    const QDate wide1(2023, 1, 1), wide2(2024, 12, 31);
    // The filter numbers follow the grouping: a weekday from Monday as 1, a place in a cycle of
    // four weeks, a month or a quarter. Week 9 passes filter 1 because 9 - 1 divides by 4, and
    // week 10 passes filter 2 likewise.
    const Case cases[] = {
        {"visitors by day, own club; the to-time's entry out, the from-time's in",
         M::Visitors,
         G::Day,
         ClubA,
         m1,
         m31,
         {{"2024.03.04", 1}, {"2024.03.05", 2}}},
        {"visitors by day, club 0 is every club",
         M::Visitors,
         G::Day,
         0,
         m1,
         m31,
         {{"2024.03.04", 1}, {"2024.03.05", 2}, {"2024.03.06", 1}, {"2024.03.12", 1}}},
        {"visitors: the to-time's minute counts once the to-time is past it",
         M::Visitors,
         G::Day,
         ClubA,
         m1,
         m31,
         {{"2024.03.04", 1}, {"2024.03.05", 2}, {"2024.03.06", 1}},
         0,
         D::Balance,
         QTime(23, 1)},
        {"visitors by week count a client once a week",
         M::Visitors,
         G::Week,
         0,
         m1,
         m31,
         {{"2024.9", 3}, {"2024.10", 1}}},
        {"the week that spans New Year is one bar",
         M::Visitors,
         G::Week,
         0,
         QDate(2023, 12, 25),
         QDate(2024, 1, 10),
         {{"2023.53", 2}}},
        {"visitors by day over New Year",
         M::Visitors,
         G::Day,
         ClubA,
         QDate(2023, 12, 25),
         QDate(2024, 1, 10),
         {{"2023.12.31", 1}, {"2024.01.01", 1}, {"2024.01.02", 1}}},
        {"weekly filter 2 keeps weeks 2, 6, 10", M::Visitors, G::Week, 0, m1, m31, {{"2024.10", 1}}, 2},
        {"weekly filter 1 keeps weeks 1, 5, 9", M::Visitors, G::Week, 0, m1, m31, {{"2024.9", 3}}, 1},
        {"weekday filter 2 keeps Tuesdays",
         M::Visitors,
         G::Day,
         0,
         m1,
         m31,
         {{"2024.03.05", 2}, {"2024.03.12", 1}},
         2},
        {"registrations by month, 15th to 10th, count both months whole",
         M::Registrations,
         G::Month,
         0,
         QDate(2024, 3, 15),
         QDate(2024, 4, 10),
         {{"2024.03", 3}, {"2024.04", 1}}},
        {"registrations by day count the period's days",
         M::Registrations,
         G::Day,
         0,
         QDate(2024, 3, 15),
         QDate(2024, 4, 10),
         {{"2024.03.20", 1}, {"2024.04.02", 1}}},
        {"registrations ignore the time window",
         M::Registrations,
         G::Day,
         ClubB,
         m1,
         m31,
         {{"2024.03.20", 1}},
         0,
         D::Balance,
         QTime(23, 30),
         QTime(23, 0)},
        {"quarterly filter 3 keeps the third quarter of each year",
         M::Registrations,
         G::Quarter,
         0,
         wide1,
         wide2,
         {{"2023.3", 1}, {"2024.3", 1}},
         3},
        {"registrations by quarter",
         M::Registrations,
         G::Quarter,
         0,
         wide1,
         wide2,
         {{"2023.3", 1}, {"2024.1", 4}, {"2024.2", 1}, {"2024.3", 1}}},
        {"registrations by year", M::Registrations, G::Year, 0, wide1, wide2, {{"2023", 1}, {"2024", 6}}},
        {"monthly filter 3 keeps March",
         M::Registrations,
         G::Month,
         0,
         QDate(2024, 1, 1),
         wide2,
         {{"2024.03", 3}},
         3},
        {"income by day: cash types only, reversed items too",
         M::Cash,
         G::Day,
         ClubA,
         m1,
         m31,
         {{"2024.03.04", 10500}, {"2024.03.05", 1500}},
         0,
         D::Income},
        {"income by week: every means of payment",
         M::Cash,
         G::Week,
         ClubA,
         m1,
         m31,
         {{"2024.9", 15000}},
         0,
         D::Income},
        {"expense by day is negative, the reversal in it",
         M::Cash,
         G::Day,
         ClubA,
         m1,
         m31,
         {{"2024.03.04", -2000}, {"2024.03.05", -1500}},
         0,
         D::Expense},
        {"balance by day", M::Cash, G::Day, ClubA, m1, m31, {{"2024.03.04", 8500}, {"2024.03.05", 0}}},
        {"balance by week, every club", M::Cash, G::Week, 0, m1, m31, {{"2024.9", 15500}}},
        {"buffet profit: a product that is gone and reversed sales add nothing",
         M::BuffetProfit,
         G::Day,
         0,
         m1,
         m31,
         {{"2024.03.04", 550}, {"2024.03.12", 600}}},
        {"buffet profit by month of the own club",
         M::BuffetProfit,
         G::Month,
         ClubA,
         m1,
         m31,
         {{"2024.03", 550}}},
        {"buffet profit by week of the line's club",
         M::BuffetProfit,
         G::Week,
         ClubB,
         m1,
         m31,
         {{"2024.10", 600}}},
    };
    auto db = kvtest::OpenRoot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeasureRequest r;
        r.measure = c.measure;
        r.grouping = c.grouping;
        r.direction = c.direction;
        r.from = c.from;
        r.to = c.to;
        r.fromTime = c.fromTime;
        r.toTime = c.toTime;
        r.clubId = c.club;
        r.filter = c.filter;
        QList<MeasureRow> rows;
        QString error;
        // A query that fails ends the whole test here, while a wrong bar is only recorded and the
        // next case still runs.
        ASSERT_TRUE(DailyMeasures::Run(*db, r, &rows, &error)) << error.toStdString();
        QStringList got, want;
        for (const MeasureRow& row : rows) {
            got << QStringLiteral("%1=%2").arg(row.label, row.value.toString(0));
            // The key is worked out again from the label, so a bar whose label and key name
            // different periods fails even if its value is right.
            EXPECT_EQ(row.key, KeyOf(c.grouping, row.label)) << row.label.toStdString();
        }
        for (const Expected& e : c.expected)
            want << QStringLiteral("%1=%2").arg(QLatin1String(e.label)).arg(e.value);
        // Joining the bars into one text compares number, order and values at once, and a failure
        // shows both full lists, such as 2024.03.04=1 2024.03.05=2.
        EXPECT_EQ(got.join(QLatin1Char(' ')).toStdString(), want.join(QLatin1Char(' ')).toStdString());
    }
}

// The statement of a series as comparisons of formatted dates: every row's date written in the
// grouping's form and compared with the period's ends written the same way, labelled and keyed from the
// row's date, grouped by label and key.
Sql FormattedDateSql(const MeasureRequest& r) {
    QString d, from, where, value;
    switch (r.measure) {
    case DailyMeasure::Visitors:
        // The entry times have six digits and the bounds only four, and they are compared as text.
        // '050000' comes after '0500' and is in; '230000' comes after '2300' and is out, while
        // '225959' is in.
        d = QStringLiteral("kb_datum");
        from = QStringLiteral("kv_kibe_lepesek");
        where =
            QStringLiteral("kb_irany = 0 and kb_idopont >= '%1' and kb_idopont <= '%2'")
                .arg(r.fromTime.toString(QStringLiteral("HHmm")), r.toTime.toString(QStringLiteral("HHmm")));
        value = QStringLiteral("count(distinct kb_user)");
        break;
    case DailyMeasure::Registrations:
        d = QStringLiteral("u_reg_date");
        from = QStringLiteral("kv_users");
        where = QStringLiteral("1 = 1");
        value = QStringLiteral("count(u_id)");
        break;
    case DailyMeasure::Cash:
        d = QStringLiteral("pt_date");
        from = QStringLiteral("kv_ptetel");
        where = r.direction == CashDirection::Income    ? QStringLiteral("pt_irany = 1")
                : r.direction == CashDirection::Expense ? QStringLiteral("pt_irany = 0")
                                                        : QStringLiteral("1 = 1");
        // Only bars by day are held to these types; longer groupings sum every type, as the
        // hand-counted cases also expect.
        if (r.grouping == DailyGrouping::Day)
            where += QStringLiteral(" and pt_type in (1, 2, 3, 4, 5, 6, 14)");
        value = QStringLiteral("round(sum(pt_cash), 4)");
        break;
    case DailyMeasure::BuffetProfit:
        // The date is that of the sale's head. The generated lines carry NOW() as their own date,
        // which would put them outside the period.
        d = QStringLiteral("bh_date");
        from = QStringLiteral(
            "kv_bufe left join kv_bufehead on b_head = bh_id left join kv_cikk on b_cikk = c_id");
        where = QStringLiteral("bh_stornozott = 0 and bh_storno = 0");
        // A product that is gone leaves its purchase price null through the left join, so the
        // whole difference is null and SUM skips the line, gross price included.
        value = QStringLiteral("round(sum(b_brutto - c_utolsobeker * b_menny), 4)");
        break;
    }
    // Lines and heads both have a kv_klubid, so the bare name would be ambiguous in the join. The
    // line's club decides, and the generated rows often give a sale's head another one.
    const QString club = r.measure == DailyMeasure::BuffetProfit ? QStringLiteral("kv_bufe.kv_klubid")
                                                                 : QStringLiteral("kv_klubid");
    if (r.clubId != 0)
        where += QStringLiteral(" and %1 = %2").arg(club).arg(r.clubId);
    // Days are compared whole unless the grouping replaces the form, which only the month does. A
    // filter left empty means that the grouping has none.
    QString label, key, form = QStringLiteral("%Y%m%d"), filter;
    switch (r.grouping) {
    case DailyGrouping::Day:
        // QString::arg fills only a percent sign followed by a number, so the date formats of the
        // database pass through untouched.
        label = QStringLiteral("date_format(%1, '%Y.%m.%d')");
        key = QStringLiteral("unix_timestamp(date(date_format(%1, '%Y-%m-%d')))");
        // WEEKDAY counts from 0 for Monday, so one is added to match a filter that starts at 1.
        filter = QStringLiteral("weekday(%1) + 1 = %2");
        break;
    case DailyGrouping::Week:
        // Label and key part at New Year: for 2 January 2024 the label is 2024.0 but the key is
        // 202353. Since the rows are grouped by both, this statement is a fair reference only for
        // periods that stay within a year.
        label = QStringLiteral("concat(year(%1), '.', week(%1, 0))");
        key = QStringLiteral("yearweek(%1, 0)");
        filter = QStringLiteral("(week(%1, 0) - %2) mod 4 = 0");
        break;
    case DailyGrouping::Month:
        label = QStringLiteral("date_format(%1, '%Y.%m')");
        key = QStringLiteral("unix_timestamp(date(date_format(%1, '%Y-%m-01')))");
        // Comparing year and month alone takes in whole months: 25 April to 20 May becomes 202404
        // to 202405, so 20 April and 31 May count too.
        form = QStringLiteral("%Y%m");
        filter = QStringLiteral("month(%1) = %2");
        break;
    case DailyGrouping::Quarter:
        label = QStringLiteral("concat(year(%1), '.', quarter(%1))");
        key = QStringLiteral("unix_timestamp(date(concat(year(%1), '-', quarter(%1) * 3, '-01')))");
        filter = QStringLiteral("quarter(%1) = %2");
        break;
    case DailyGrouping::Year:
        label = QStringLiteral("date_format(%1, '%Y')");
        key = QStringLiteral("year(%1)");
        break;
    }
    where += QStringLiteral(
                 " and date_format(%1, '%2') between date_format('%3', '%2') and date_format('%4', '%2')")
                 .arg(d, form, r.from.toString(Qt::ISODate), r.to.toString(Qt::ISODate));
    if (r.filter > 0 && !filter.isEmpty())
        where += QStringLiteral(" and ") + filter.arg(d).arg(r.filter);
    // The value column gets the builder's own name so that RowsOf can read this result as well.
    const QString column = DailyMeasures::ValueColumn(r.measure);
    return Sql(
        QStringLiteral("select %1 as dispdatum, %2 as datum, %3 as %4 from %5 where %6 group by dispdatum, "
                       "datum order by datum")
            .arg(label.arg(d), key.arg(d), value, column, from, where));
}

TEST_F(MeasuresTest, TheRangesGiveTheRowsOfTheFormattedDatesOnASpringMonth) {
    using S = StatRows;
    // From 20 April to 10 June: entries at any minute (the window's ends among them), new clients,
    // cash items of every type in both directions with reversals, and sales with reversed ones and a
    // product that is gone.
    const QString first = QStringLiteral("'2024-04-20'");
    // The seq_1_to_n tables come from MariaDB's Sequence engine, which the test database must
    // offer. As 7 and 52 have no common divisor, the 90 clients reach each of the 52 days. Row 3,
    // for example, is a client of club B 21 days on, on 11 May.
    S::exec(QStringLiteral(
                "INSERT INTO kv_users (u_vezeteknev, kv_klubid, u_reg_date) SELECT CONCAT('Ügyfél', "
                "seq), IF(seq MOD 3 = 0, %1, %2), DATE(%3) + INTERVAL (seq * 7) MOD 52 DAY FROM seq_1_to_90")
                .arg(ClubB)
                .arg(ClubA)
                .arg(first));
    // The 60 user ids are made up, which is enough for counting distinct ones. One row in five is
    // an exit. ELT counts from 1, hence the + 1; its fifth choice spreads times over the day, and
    // the others sit on or beside the ends of the window.
    S::exec(
        QStringLiteral("INSERT INTO kv_kibe_lepesek (kb_user, kb_irany, kb_datum, kb_idopont, kv_klubid) "
                       "SELECT 1000 + seq MOD 60, seq MOD 5 = 4, DATE_FORMAT(DATE(%1) + INTERVAL (seq * 13) "
                       "MOD 52 DAY, '%Y%m%d'), ELT(seq MOD 7 + 1, '050000', '230000', '045959', '225959', "
                       "TIME_FORMAT(SEC_TO_TIME((seq * 7919) MOD 86400), '%H%i%s'), '120000', '230100'), "
                       "IF(seq MOD 2 = 0, %2, %3) FROM seq_1_to_3000")
            .arg(first)
            .arg(ClubA)
            .arg(ClubB));
    const int regA = S::addRegister(ClubA, QStringLiteral("A"));
    const int regB = S::addRegister(ClubB, QStringLiteral("B"));
    // seq is unsigned, so without the cast the factor -1 would run out of range. Every sixth item
    // is negative with direction 0: row 6 is -(100 + 222) + 0.25 = -321.75. Even rows take
    // register, club and opening from club A and odd ones from club B, so the bound values must
    // keep their order.
    S::exec(QStringLiteral(
                "INSERT INTO kv_ptetel (pt_date, pt_cash, pt_type, pt_irany, pt_storno, pt_stornozott, "
                "pt_penztar, kv_klubid, pt_nyitasid) SELECT DATE(%1) + INTERVAL (seq * 11) MOD 52 DAY + "
                "INTERVAL (seq * 7919) MOD 86400 SECOND, IF(seq MOD 6 = 0, -1, 1) * CAST(100 + seq * 37 "
                "MOD 9000 AS SIGNED) + 0.25, seq MOD 27 + 1, seq MOD 6 <> 0, seq MOD 13 = 0, seq MOD 17 = 0, "
                "IF(seq MOD 2 = 0, ?, ?), IF(seq MOD 2 = 0, %2, %3), IF(seq MOD 2 = 0, ?, ?) FROM "
                "seq_1_to_400")
                .arg(first)
                .arg(ClubA)
                .arg(ClubB),
            {regA, regB, S::opening.value(regA), S::opening.value(regB)});
    const int p1 = S::addProduct(QStringLiteral("Víz"), 90);
    const int p2 = S::addProduct(QStringLiteral("Kávé"), 135);
    // The ids are set to 1 to 150 because the lines below refer to them by number, so the table
    // must hold none of these yet. Each sale whose number divides by 11 is marked reversed and the
    // one after it is a reversal.
    S::exec(
        QStringLiteral("INSERT INTO kv_bufehead (bh_id, bh_date, bh_storno, bh_stornozott, kv_klubid) SELECT "
                       "seq, DATE(%1) + INTERVAL (seq * 5) MOD 52 DAY + INTERVAL seq * 300 MOD 80000 SECOND, "
                       "seq MOD 11 = 1, seq MOD 11 = 0, IF(seq MOD 2 = 0, %2, %3) FROM seq_1_to_150")
            .arg(first)
            .arg(ClubA)
            .arg(ClubB));
    // Three lines fall on each sale, all with the same product, as 150 divides by 3. Every piece
    // costs 320.5, so one of the first product earns 320.5 - 90 = 230.5. The third product id has
    // no product row.
    S::exec(
        QStringLiteral("INSERT INTO kv_bufe (b_head, b_cikk, b_menny, b_brutto, b_date, kv_klubid) SELECT "
                       "1 + seq MOD 150, ELT(seq MOD 3 + 1, ?, ?, ?), 1 + seq MOD 4, (1 + seq MOD 4) * "
                       "320.5, NOW(), IF(seq "
                       "MOD 3 = 0, %1, %2) FROM seq_1_to_450")
            .arg(ClubA)
            .arg(ClubB),
        {p1, p2, p2 + 1000});

    auto db = kvtest::OpenRoot();
    // Two empty lists are equal as well, so the comparisons that had bars are counted apart.
    int compared = 0, nonEmpty = 0;
    for (DailyMeasure m : {DailyMeasure::Visitors, DailyMeasure::Registrations, DailyMeasure::Cash,
                           DailyMeasure::BuffetProfit})
        for (CashDirection dir : {CashDirection::Balance, CashDirection::Income, CashDirection::Expense}) {
            // Direction matters to cash alone; the other measures run once, under Balance.
            if (m != DailyMeasure::Cash && dir != CashDirection::Balance)
                continue;
            for (DailyGrouping g : {DailyGrouping::Day, DailyGrouping::Week, DailyGrouping::Month,
                                    DailyGrouping::Quarter, DailyGrouping::Year})
                for (int club : {0, ClubA})
                    for (int filter : {0, 2}) {
                        // The reference has no filter for years, so there is nothing to compare.
                        if (g == DailyGrouping::Year && filter != 0)
                            continue;
                        MeasureRequest r;
                        r.measure = m;
                        r.grouping = g;
                        r.direction = dir;
                        // The period starts five days after the first rows and ends three weeks
                        // before the last, so a statement that is too wide at either end picks up
                        // rows it should not.
                        r.from = QDate(2024, 4, 25);
                        r.to = QDate(2024, 5, 20);
                        r.fromTime = QTime(5, 0);
                        r.toTime = QTime(23, 0);
                        r.clubId = club;
                        r.filter = filter;
                        SCOPED_TRACE(DailyMeasures::SeriesSql(r).rendered().toStdString());
                        QList<MeasureRow> ours;
                        QString error;
                        ASSERT_TRUE(DailyMeasures::Run(*db, r, &ours, &error)) << error.toStdString();
                        DataSet reference(db.get());
                        ASSERT_TRUE(reference.open(FormattedDateSql(r), &error)) << error.toStdString();
                        // Lists compare element by element, so the order of the bars has to agree
                        // along with their contents.
                        EXPECT_EQ(ours, DailyMeasures::RowsOf(reference, m));
                        ++compared;
                        nonEmpty += !ours.isEmpty();
                    }
        }
    // Every comparison but the odd filtered one has bars.
    EXPECT_GT(nonEmpty, compared * 3 / 4);
}

} // namespace
