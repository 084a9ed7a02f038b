#include "JetDate.h"

#include <gtest/gtest.h>

TEST(JetDate, SerialsMatchTheBookCalendar)
{
    struct Case { int y, m, d; double serial; };
    const Case cases[] = {
        {1899, 12, 30, 0}, {1899, 12, 31, 1}, {1900, 1, 1, 2}, {2003, 1, 1, 37622},
        {2024, 1, 15, 45306}, {2999, 12, 31, 401768}, {3000, 1, 1, 401769},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(jetdate::encodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(jetdate::toDate(c.serial), QDate(c.y, c.m, c.d));
    }
}

TEST(JetDate, ValidityIsStrictlyBetweenZeroAndTheYear3000)
{
    EXPECT_FALSE(jetdate::isValidDate(0));
    EXPECT_TRUE(jetdate::isValidDate(1));
    EXPECT_TRUE(jetdate::isValidDate(401768));
    EXPECT_FALSE(jetdate::isValidDate(401769));
    EXPECT_FALSE(jetdate::isValidDate(-1));
}

TEST(JetDate, TextRoundTrips)
{
    for (const char *text : {"1899-12-31", "2000-02-29", "2024-01-15", "2999-12-31", "2024-01-15 13:45:30"}) {
        TDateTime d = 0;
        ASSERT_TRUE(jetdate::parseDate(QString::fromLatin1(text), d)) << text;
        EXPECT_EQ(jetdate::formatDateTime(d), QString::fromLatin1(text));
    }
    TDateTime d = 0;
    ASSERT_TRUE(jetdate::parseDate(QStringLiteral("2024-1-5"), d));
    EXPECT_EQ(jetdate::formatDate(d), QStringLiteral("2024-01-05"));
    EXPECT_EQ(jetdate::formatDate(d + 0.75), QStringLiteral("2024-01-05"));
    for (const char *bad : {"", "2024-13-01", "2023-02-29", "2024/01", "abc", "2024-01-15x"})
        EXPECT_FALSE(jetdate::parseDate(QString::fromLatin1(bad), d)) << bad;
}
