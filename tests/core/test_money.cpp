/*
 * Checks the Money type, which holds an amount as a 64-bit count of ten-thousandths, together with
 * the functions that print such amounts. The tests follow an amount from parsing through rounding
 * and arithmetic to its display with a decimal comma. Most of them run a table of inputs and
 * expected results through one call and name the failing row in the message. They share no state
 * and open no database, so they can run in any order.
 */
#include "dataset.h"
#include "hulocale.h"
#include "money.h"

#include <gtest/gtest.h>

// One unit is 0.0001, so "-12.5" must give -125000. A blank between digits is skipped and a comma
// counts as the decimal point, which makes "1 234,50" equal to 12345000 units.
TEST(Money, ParsesExactlyAndRejectsWhatItCannotHold) {
    struct Case {
        const char* text;
        bool ok;
        int64_t units;
    } cases[] = {
        {"0", true, 0},
        {"12", true, 120000},
        {"-12.5", true, -125000},
        {"+0.0001", true, 1},
        {"1 234,50", true, 12345000},
        {"12.34560", true, 123456}, // trailing zeros beyond four decimals are fine
        {"0.00001", false, 0},      // a fifth significant decimal is not
        {"", false, 0},
        {"abc", false, 0},
        {"1.2.3", false, 0},
        {"-", false, 0},
        {"99999999999.9999", true, 999999999999999},
    };
    for (const Case& c : cases) {
        Money m;
        EXPECT_EQ(Money::parse(QString::fromUtf8(c.text), &m), c.ok) << c.text;
        // The units are compared only after a successful parse; the 0 in the rejected rows is a
        // filler and promises nothing about what m holds after a failure.
        if (c.ok) {
            EXPECT_EQ(m.units(), c.units) << c.text;
        }
    }
}

// A tie moves away from zero on both sides: 1.005 is 10050 units, exactly halfway between 1.00 and
// 1.01, and gives 1.01, while -1.005 gives -1.01. A negative amount that rounds to nothing loses
// its sign, as -0.0049 shows.
TEST(Money, RoundsHalfAwayFromZeroLikeTheServer) {
    struct Case {
        const char* text;
        int decimals;
        const char* expected;
    } cases[] = {
        {"2.5", 0, "3"},       {"-2.5", 0, "-3"},      {"2.4999", 0, "2"},
        {"1.005", 2, "1.01"},  {"-1.005", 2, "-1.01"}, {"1.0049", 2, "1.00"},
        {"0.0001", 2, "0.00"}, {"-0.0049", 2, "0.00"}, {"123.4567", 4, "123.4567"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Money::fromString(QString::fromUtf8(c.text)).toString(c.decimals),
                  QString::fromUtf8(c.expected))
            << c.text << " to " << c.decimals;
}

// Only exact ties look at the neighbouring digit: 1.005 goes down to 1.00 and 1.015 up to 1.02,
// both ending on an even digit. -1.0151 is past the tie and simply goes to the nearer -1.02.
TEST(Money, RoundsHalfToEvenForWholeQuantitiesAndPrices) {
    struct Case {
        const char* text;
        int decimals;
        const char* expected;
    } cases[] = {
        {"2.5", 0, "2"},         {"3.5", 0, "4"},           {"-2.5", 0, "-2"},    {"-3.5", 0, "-4"},
        {"1.4", 0, "1"},         {"1.6", 0, "2"},           {"-0.5", 0, "0"},     {"0.5001", 0, "1"},
        {"2.4999", 0, "2"},      {"-1.6", 0, "-2"},         {"1.005", 2, "1.00"}, {"1.015", 2, "1.02"},
        {"-1.0151", 2, "-1.02"}, {"12.3456", 4, "12.3456"}, {"7", 0, "7"},
    };
    // Both sides are printed with four decimals, so toString has nothing left to round and cannot
    // hide an error of roundedHalfEven.
    for (const Case& c : cases)
        EXPECT_EQ(Money::fromString(QString::fromUtf8(c.text)).roundedHalfEven(c.decimals).toString(4),
                  Money::fromString(QString::fromUtf8(c.expected)).toString(4))
            << c.text << " to " << c.decimals;
}

TEST(Money, ArithmeticStaysExact) {
    // 0.1 + 0.2 is exactly 0.3, which doubles cannot say.
    EXPECT_EQ(Money::fromString("0.1") + Money::fromString("0.2"), Money::fromString("0.3"));
    // The sum relies on a default-constructed Money being zero; a thousand additions of one unit
    // must then give exactly 1000 units.
    Money sum;
    for (int i = 0; i < 1000; ++i)
        sum += Money::fromString("0.0001");
    EXPECT_EQ(sum, Money::fromString("0.1"));
    EXPECT_EQ(Money::fromString("10").dividedBy(3).toString(), QStringLiteral("3.3333"));
    EXPECT_EQ(Money::fromString("-10").dividedBy(3).toString(), QStringLiteral("-3.3333"));
    // Division by zero gives a zero amount instead of failing, so a caller that must tell the two
    // apart has to test the divisor first.
    EXPECT_EQ(Money::fromString("10").dividedBy(0), Money());
    EXPECT_EQ(Money::fromString("19.99").multipliedBy(0.5).toString(), QStringLiteral("9.9950"));
    EXPECT_EQ((Money::fromString("1.25") * 3).toString(2), QStringLiteral("3.75"));
    EXPECT_LT(Money::fromString("-1"), Money());
}

TEST(Money, ReadsWhatTheDatabaseAndModelsHandOver) {
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral("1234.5678"))).units(), 12345678);
    EXPECT_EQ(Money::fromVariant(QVariant(7)).units(), 70000);
    // A double cannot hold 0.1 exactly, so the conversion has to land on the nearest unit, 1000.
    EXPECT_EQ(Money::fromVariant(QVariant(0.1)).units(), 1000);
    EXPECT_EQ(Money::fromVariant(QVariant()).units(), 0);
    EXPECT_EQ(Money::fromVariant(QVariant::fromValue(Money::fromInt(5))).units(), 50000);
    EXPECT_EQ(Money::fromString("-0.5").toVariant().toString(), QStringLiteral("-0.5000"));
}

// 11 and 12 go down to 10, 13 and 14 up to 15. Negative amounts come back unchanged: -14 stays
// -14.
TEST(Money, RoundsWholeAmountsTo5AndShowsAmountsTheHungarianWay) {
    const std::pair<qint64, qint64> rounded[] = {{10, 10},     {11, 10},     {12, 10}, {13, 15}, {14, 15},
                                                 {1234, 1235}, {1231, 1230}, {0, 0},   {-3, -3}, {-14, -14}};
    for (const auto& [amount, expected] : rounded)
        EXPECT_EQ(RoundTo5(amount), expected) << amount;

    // "#,##0.00 ": thousands grouped, two decimals rounded half away from zero, a trailing blank.
    const QString nbsp(QChar(0xA0));
    // Thousands are separated by a no-break space, but the trailing blank is an ordinary one; text
    // compared with this output must use the same characters.
    const std::pair<const char*, QString> shown[] = {
        {"0", QStringLiteral("0,00 ")},
        {"1234.5", QStringLiteral("1") + nbsp + QStringLiteral("234,50 ")},
        {"-1234.56", QStringLiteral("-1") + nbsp + QStringLiteral("234,56 ")},
        {"-0.005", QStringLiteral("-0,01 ")},
        {"0.004", QStringLiteral("0,00 ")},
        {"1234567.891",
         QStringLiteral("1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("567,89 ")},
    };
    for (const auto& [amount, text] : shown)
        EXPECT_EQ(HuAmount(Money::fromString(QString::fromLatin1(amount))), text) << amount;
}

// Rounding comes before grouping: -999.995 becomes -1000.00 and so gains a separator.
TEST(Money, NumbersShowTheHungarianWayWithTheirDecimalsAndNoSignedZero) {
    const QString nbsp(QChar(0xA0));
    struct Case {
        const char* value;
        int decimals;
        QString shown;
    } cases[] = {
        {"0", 2, QStringLiteral("0,00")},
        {"-0.004", 2, QStringLiteral("0,00")}, // rounds to zero: no "-0,00"
        {"-0.0001", 0, QStringLiteral("0")},
        {"-0.005", 2, QStringLiteral("-0,01")},
        {"20000", 2, QStringLiteral("20") + nbsp + QStringLiteral("000,00")},
        {"48500", 0, QStringLiteral("48") + nbsp + QStringLiteral("500")},
        {"1234567.8915", 4,
         QStringLiteral("1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("567,8915")},
        {"1234567.8915", 3,
         QStringLiteral("1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("567,892")},
        {"-999.995", 2, QStringLiteral("-1") + nbsp + QStringLiteral("000,00")},
        {"12.5", 9, QStringLiteral("12,5000")}, // at most four decimals
        {"12.5", -1, QStringLiteral("13")},     // at least none
    };
    for (const Case& c : cases)
        EXPECT_EQ(HuNumber(Money::fromString(QString::fromLatin1(c.value)), c.decimals), c.shown)
            << c.value << " " << c.decimals;

    // A list's DECIMAL column without decimals of its own shows two, or as many as the value needs; a
    // column with its decimals shows those; other values as they come.
    const QMetaType decimal = QMetaType::fromType<double>();
    // The column type decides, not the value, which is text in each row: "20000.0000" is grouped
    // under the decimal type and left alone under the string type. With -1 decimals "1.1250" drops
    // its last zero and shows 1,125, and text that is no number, like "B 12", passes through.
    struct Cell {
        QVariant value;
        QMetaType type;
        int decimals;
        QString shown;
    } cells[] = {
        {QStringLiteral("20000.0000"), decimal, -1, QStringLiteral("20") + nbsp + QStringLiteral("000,00")},
        {QStringLiteral("-0.0000"), decimal, -1, QStringLiteral("0,00")},
        {QStringLiteral("1.1250"), decimal, -1, QStringLiteral("1,125")},
        {QStringLiteral("1.1250"), decimal, 2, QStringLiteral("1,13")},
        {QStringLiteral("20000.0000"), QMetaType::fromType<QString>(), -1, QStringLiteral("20000.0000")},
        {QStringLiteral("B 12"), decimal, 2, QStringLiteral("B 12")},
    };
    for (const Cell& c : cells)
        EXPECT_EQ(DataSetModel::displayText(c.value, c.type, c.decimals), c.shown)
            << c.value.toString().toStdString();
}
