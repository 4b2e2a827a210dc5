// The gross total in words, with the number words that the database brings: the Hungarian words as they
// stand inside a number, the English ones with their blanks; a table that lacks a word, and codes without
// leading zeros.

#include "fixture.h"

#include "amountinwords.h"

namespace {

using AmountInWordsTest = InvoiceTest;

TEST_F(AmountInWordsTest, TheSeedsWordsSpellEveryRangeOfAmounts) {
    NumberWords hu, en;
    QString error;
    ASSERT_TRUE(ReadNumberWords(*db, QStringLiteral("HU"), &hu, &error)) << error.toStdString();
    ASSERT_TRUE(ReadNumberWords(*db, QStringLiteral("EN"), &en, &error)) << error.toStdString();
    ASSERT_EQ(hu.missing(), QString());
    ASSERT_EQ(en.missing(), QString());
    struct Case {
        qint64 amount;
        const char* words; // before the currency word
    };
    const Case cases[] = {
        {1, "egy"},
        {10, "tíz"},
        {11, "tizenegy"},
        {19, "tizenkilenc"},
        {20, "húsz"},
        {21, "huszonegy"},
        {100, "egyszáz"},
        {101, "egyszázegy"},
        {999, "kilencszázkilencvenkilenc"},
        {1000, "egyezer"},
        {1001, "egyezeregy"},
        {2000, "kétezer"},
        {12700, "tizenkétezerhétszáz"},
        {100500, "egyszázezerötszáz"},
        {1000000, "egymillió"},
        {1234567, "egymilliókétszázharmincnégyezerötszázhatvanhét"},
        {100000000, "egyszázmillió"},
        {999999999, "kilencszázkilencvenkilencmilliókilencszázkilencvenkilencezerkilencszázkilencvenkilenc"},
        {-10000, "mínusz tízezer"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AmountInWords(c.amount, hu), QString::fromUtf8(c.words) + QStringLiteral(" forint"))
            << c.amount;
    }
    EXPECT_EQ(AmountInWords(0, hu), QStringLiteral("forint"));
    EXPECT_EQ(AmountInWords(1000000000, hu), QStringLiteral("?"));
    EXPECT_EQ(AmountInWords(-1000000000, hu), QStringLiteral("?"));
    EXPECT_EQ(
        AmountInWords(1234567, en),
        QStringLiteral("one million two hundred thirty-four thousand five hundred sixty-seven forints"));
    EXPECT_EQ(AmountInWords(-10000, en), QStringLiteral("minus ten thousand forints"));
    EXPECT_EQ(AmountInWords(0, en), QStringLiteral("forints"));
}

TEST_F(AmountInWordsTest, WordsAreKeyedByTheNumberInTheirCodeAndAMissingOneGivesDigits) {
    QStringList codes, texts;
    for (int n = 0; n < 100; ++n) {
        // Codes with and without leading zeros, in no particular order.
        codes << (n % 3 ? QStringLiteral("szszov_%1").arg(n)
                        : QStringLiteral("SZSZOV_%1").arg(n, 3, 10, QLatin1Char('0')));
        texts << QStringLiteral("<%1>").arg(n);
    }
    std::reverse(codes.begin(), codes.end());
    std::reverse(texts.begin(), texts.end());
    codes << QStringLiteral("minusz") << QStringLiteral("szaz") << QStringLiteral("ezer")
          << QStringLiteral("millio") << QStringLiteral("penz") << QStringLiteral("szszov_x")
          << QStringLiteral("szszov_100");
    texts << QStringLiteral("-") << QStringLiteral("C") << QStringLiteral("K") << QStringLiteral("M")
          << QStringLiteral(" Ft") << QStringLiteral("never") << QStringLiteral("never");
    const NumberWords full = NumberWords::FromTexts(codes, texts);
    EXPECT_EQ(full.missing(), QString());
    EXPECT_EQ(AmountInWords(205007, full), QStringLiteral("<2>C<5>K<7> Ft"));
    EXPECT_EQ(AmountInWords(-42, full), QStringLiteral("-<42> Ft"));

    // One word gone: no later word moves into its place; the amount is given in digits.
    const qsizetype at = codes.indexOf(QStringLiteral("szszov_37"));
    ASSERT_GE(at, 0);
    codes.removeAt(at);
    texts.removeAt(at);
    const NumberWords gap = NumberWords::FromTexts(codes, texts);
    EXPECT_EQ(gap.missing(), QStringLiteral("szszov_37"));
    EXPECT_EQ(gap.number(38), QStringLiteral("<38>"));
    EXPECT_EQ(AmountInWords(-10000, gap), QStringLiteral("-10000 Ft"));
    EXPECT_EQ(AmountInWords(36, gap), QStringLiteral("36 Ft"));

    // Fewer than a hundred words, and no table at all.
    const NumberWords few = NumberWords::FromTexts(codes.mid(0, 10), texts.mid(0, 10));
    EXPECT_FALSE(few.missing().isEmpty());
    EXPECT_EQ(AmountInWords(123, few), QStringLiteral("123"));
    EXPECT_EQ(NumberWords().missing(), QStringLiteral("szszov_01"));
}

} // namespace
