// An account's figure in another currency is its value to the cent, converted and taken to the cent
// once, from the exact product: never first to ten-thousandths and then to the cent.
#include "AccountFigure.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

struct TFigureCase
{
    const char *Own;
    double Rate;
    const char *Figure;
};

TEST(AccountFigure, ConvertsTheCentsAndRoundsOnce)
{
    const double cross = 1 / 6.8317; // a rate worked out through another currency
    const TFigureCase cases[] = {
        {"0.03", 6.8317, "0.20"},     // 0.204951, not 0.2050 and then 0.21
        {"-0.03", 6.8317, "-0.20"},
        {"2.05", 6.8317, "14.00"},    // 14.004985
        {"12.27", 6.8317, "83.82"},   // 83.824959
        {"1.33", 6.8317, "9.09"},     // 9.086161
        {"0.50", 6.8317, "3.42"},     // 3.41585
        {"48.50", 6.8317, "331.34"},  // 331.33745
        {"1.00", 6.845, "6.85"},      // an exact half cent: away from zero, as the pages print
        {"-1.00", 6.845, "-6.85"},
        {"0.005", 1.0, "0.01"},       // the value itself to the cent first
        {"0.0049", 6.8317, "0.00"},   // 0.00 in its own currency
        {"2.22", cross, "0.32"},      // 0.324955…, not 0.3250 and then 0.33
        {"3.45", cross, "0.50"},      // 0.504998…
        {"100.00", cross, "14.64"},
        {"90000000000.00", 6.8317, "614853000000.00"}, // no overflow in the exact product
    };
    for (const TFigureCase &c : cases) {
        Currency own;
        ASSERT_TRUE(Currency::parse(QString::fromLatin1(c.Own), own)) << c.Own;
        EXPECT_EQ(AccountFigure(own, c.Rate).toString(4), QString::fromLatin1(c.Figure) + QStringLiteral("00"))
            << c.Own << " at " << c.Rate;
    }
}

} // namespace
