/*
 * Tables of amounts and expected texts pin down how moneytext writes numbers: Grouped with
 * thousands commas, Plain with the same rounding but no commas, Trimmed without trailing zeros.
 * The checks are non-fatal, so one bad row does not hide the next.
 */
#include "MoneyText.h"

#include <gtest/gtest.h>

TEST(MoneyText, GroupsThousandsAndNeverShowsMinusZero)
{
    struct Case { double value; int decimals; const char *text; };
    // Separators and sign depend on the rounded value: 999.999 gains a fourth integer digit, and
    // -0.004 becomes zero.
    const Case cases[] = {
        {0, 2, "0.00"},
        {1234567.5, 2, "1,234,567.50"},
        {-1234567.5, 2, "-1,234,567.50"},
        {999.999, 2, "1,000.00"},
        {123456, 0, "123,456"},
        {-100, 2, "-100.00"},
        {100.10 + 200.20 - 300.30, 2, "0.00"}, // binary noise below zero
        {-0.004, 2, "0.00"},
        {1234.5678, 4, "1,234.5678"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(moneytext::Grouped(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value;
    // The raw integer counts ten-thousandths of a unit.
    EXPECT_EQ(moneytext::Grouped(Currency::fromRaw(-9999999999999900LL)), QStringLiteral("-999,999,999,999.99"));
}

TEST(MoneyText, HalfCentsGoAwayFromZeroWithAndWithoutSeparators)
{
    struct Case { double value; int decimals; const char *grouped, *plain; };
    // 0.125 is exact in binary, so it tells half away from zero (0.13) from half to even (0.12).
    const Case cases[] = {
        {1.005, 2, "1.01", "1.01"},          // 1.00499999999999989 in binary
        {-4367616.935, 2, "-4,367,616.94", "-4367616.94"},
        {2.675, 2, "2.68", "2.68"},
        {0.125, 2, "0.13", "0.13"},
        {-0.005, 2, "-0.01", "-0.01"},
        {1234.5, 0, "1,235", "1235"},
        {10.0005, 3, "10.001", "10.001"},
        {-0.0001, 2, "0.00", "0.00"},     // never "-0.00"
    };
    for (const auto &c : cases) {
        EXPECT_EQ(moneytext::Grouped(c.value, c.decimals), QString::fromLatin1(c.grouped)) << c.value;
        EXPECT_EQ(moneytext::Plain(c.value, c.decimals), QString::fromLatin1(c.plain)) << c.value;
    }
}

TEST(MoneyText, TrimmedKeepsTheBooksDigitsOnly)
{
    struct Case { double value; const char *text; };
    // 2.00005 must not become 2.0001, so the half-away rule of Grouped and Plain does not hold
    // here.
    const Case cases[] = {
        {1234.5, "1234.5"}, {5000, "5000"}, {-0.0001, "-0.0001"}, {0, "0"},
        {1234567.89, "1234567.89"}, // a plain number, never "1.23457e+06"
        {2.00005, "2"},             // beyond the fourth place: the book's value
        {100.10 + 200.20 - 300.30, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(moneytext::Trimmed(c.value), QString::fromLatin1(c.text)) << c.value;
}
