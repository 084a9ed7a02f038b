#include "DecimalRound.h"

#include <gtest/gtest.h>

namespace decimal_round_test {

using namespace decimalround;

// Products the way the program forms them: rates and prices are not exact in binary, and the rule
// must see the decimal amount they stand for.
TEST(DecimalRound, RulesSeeTheDecimalAmountOfABinaryProduct)
{
    struct Case
    {
        const char *what;
        double value;
        int decimals;
        double halfUp, halfEven, ceil, trunc;
    } cases[] = {
        {"commission tie 35,050 x 0.0003", 35050 * 0.0003, 2, 1052, 1052, 1052, 1051},
        {"fee tie 1000 x 3.05 x 0.0015", 1000 * 3.05 * 0.0015, 2, 458, 458, 458, 457},
        {"half cent to even 2.45 / 2", 2.45 / 2, 2, 123, 122, 123, 122},
        {"interest 4000 x 4.35% / 4", 4000 * 0.0435 / 4, 2, 4350, 4350, 4350, 4350},
        {"4.35 x 100 is whole", 4.35, 2, 435, 435, 435, 435},
        {"just below a half stays below", 11.7249, 2, 1172, 1172, 1173, 1172},
        {"not a whole number", 1999.919999, 2, 199992, 199992, 199992, 199991},
        {"negative tie", -10.515, 2, -1051, -1052, -1051, -1051},
        {"whole units", 1440.99996, 0, 1441, 1441, 1441, 1440},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(halfUpSteps(c.value, c.decimals), c.halfUp);
        EXPECT_EQ(halfEvenSteps(c.value, c.decimals), c.halfEven);
        EXPECT_EQ(ceilSteps(c.value, c.decimals), c.ceil);
        EXPECT_EQ(truncSteps(c.value, c.decimals), c.trunc);
    }
}
} // namespace decimal_round_test
