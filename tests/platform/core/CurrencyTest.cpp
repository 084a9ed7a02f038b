/*
 * Checks how Currency turns text and doubles into raw, a 64-bit count of ten-thousandths, and
 * turns raw back into text. The tie rule depends on the direction: parse takes a tie at the fifth
 * decimal to the even unit, while toString(2) takes a tie away from zero.
 */
#include "Currency.h"

#include <gtest/gtest.h>

TEST(Currency, TextRoundTripsAtTheEdges)
{
    struct Case { const char *text; qint64 raw; const char *four; const char *two; };
    const Case cases[] = {
        {"0", 0, "0.0000", "0.00"},
        {"-12.34", -123400, "-12.3400", "-12.34"},
        {"0.0001", 1, "0.0001", "0.00"},
        {"-0.0001", -1, "-0.0001", "0.00"},
        {"1,234.5", 12345000, "1234.5000", "1234.50"},
        {"+7", 70000, "7.0000", "7.00"},
        {"0.005", 50, "0.0050", "0.01"},      // two decimals round half away from zero
        {"-0.005", -50, "-0.0050", "-0.01"},
        {"922337203685477.5807", 9223372036854775807LL, "922337203685477.5807", "922337203685477.58"},
    };
    for (const auto &c : cases) {
        Currency v;
        ASSERT_TRUE(Currency::parse(QString::fromLatin1(c.text), v)) << c.text;
        EXPECT_EQ(v.raw, c.raw) << c.text;
        EXPECT_EQ(v.toString(4), QString::fromLatin1(c.four)) << c.text;
        EXPECT_EQ(v.toString(2), QString::fromLatin1(c.two)) << c.text;
        Currency back;
        // Four decimals show every raw unit, so this text must parse back to an equal value; two
        // would lose raw 1, which prints as 0.00.
        ASSERT_TRUE(Currency::parse(v.toString(4), back));
        EXPECT_EQ(back, v);
    }
}

TEST(Currency, ParseRejectsWhatIsNotAnAmount)
{
    // The last two sit at the 64-bit edge: the lowest raw value is refused though it would fit,
    // and 922337203685477.58075 is a tie that rounds to one past the maximum.
    for (const char *bad : {"", "-", ".", "1.2.3", "abc", "12a", "1e5", "9999999999999999",
                            "999999999999999", "-922337203685477.5808", "922337203685477.58075"}) {
        Currency v;
        EXPECT_FALSE(Currency::parse(QString::fromLatin1(bad), v)) << bad;
    }
}

TEST(Currency, FifthDecimalRoundsHalfToEven)
{
    Currency v;
    ASSERT_TRUE(Currency::parse(QStringLiteral("0.00005"), v));
    EXPECT_EQ(v.raw, 0);
    ASSERT_TRUE(Currency::parse(QStringLiteral("0.00015"), v));
    EXPECT_EQ(v.raw, 2);
    ASSERT_TRUE(Currency::parse(QStringLiteral("0.000051"), v));
    EXPECT_EQ(v.raw, 1);
}

TEST(Currency, FromDoubleRoundsToTenThousandths)
{
    double sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += 0.1;
    // Ten binary additions of 0.1 end just under 1, so equality needs fromDouble to round, not
    // truncate.
    EXPECT_EQ(Currency::fromDouble(sum), Currency::fromUnits(1));
    EXPECT_EQ(Currency::fromDouble(-12.34).raw, -123400);
    EXPECT_EQ(Currency::fromDouble(0.00005).raw, 0);
}
