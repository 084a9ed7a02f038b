#include "MoneyText.h"

#include <gtest/gtest.h>

TEST(MoneyText, GroupsThousandsAndNeverShowsMinusZero)
{
    struct Case { double value; int decimals; const char *text; };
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
    EXPECT_EQ(moneytext::Grouped(Currency::fromRaw(-9999999999999900LL)), QStringLiteral("-999,999,999,999.99"));
}
