// The next coupon date of a treasury bond: which of its two yearly coupons comes next, seen on a
// given day.
#include "BondPayDate.h"

#include <gtest/gtest.h>

namespace {

TDateTime date(int Year, int Month, int Day) { return jetdate::encodeDate(Year, Month, Day); }

struct CouponCase
{
    // Also becomes the suffix of the test's name, so it must be unique and hold only letters and
    // digits.
    const char *name;
    // Zero in either date means that the bond has no such coupon.
    TDateTime pay1;
    TDateTime pay2;
    TDateTime today;
    const char *expected;
};

class NextPayDateTest : public ::testing::TestWithParam<CouponCase>
{
};

TEST_P(NextPayDateTest, NamesTheComingCoupon)
{
    const CouponCase c = GetParam();
    EXPECT_EQ(NextPayDateText(c.pay1, c.pay2, c.today).toStdString(), std::string(c.expected));
}

// Coupon dates of other years: only month and day count.
const TDateTime March15 = date(2020, 3, 15);
const TDateTime September15 = date(2021, 9, 15);
// Encoded in a leap year, because 29 February exists in no other.
const TDateTime Leap29 = date(2024, 2, 29);
const TDateTime August29 = date(2024, 8, 29);

// The cases cover both orders of the two dates, since pay2 may fall earlier in the year than pay1.
// After the later coupon the answer wraps round to the earlier one: on 2025-10-01, 15 March comes
// next. On the day of the first coupon that coupon is still named, while on the day of the second
// the first is. A leap-day coupon keeps its text in a common year: 28 February 2025 still gives
// 02月29日, and 1 March moves on to 08月29日. A lone coupon is named even after its day has passed,
// and no coupon gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Coupons, NextPayDateTest,
    ::testing::Values(CouponCase{"BeforeTheFirst", March15, September15, date(2025, 3, 10), "03月15日"},
                      CouponCase{"OnTheFirst", March15, September15, date(2025, 3, 15), "03月15日"},
                      CouponCase{"AfterTheFirst", March15, September15, date(2025, 3, 16), "09月15日"},
                      CouponCase{"OnTheSecond", March15, September15, date(2025, 9, 15), "03月15日"},
                      CouponCase{"AfterBoth", March15, September15, date(2025, 9, 20), "03月15日"},
                      CouponCase{"SecondEarlierInTheYear", September15, March15, date(2025, 1, 2), "03月15日"},
                      CouponCase{"SecondEarlierBetween", September15, March15, date(2025, 5, 1), "09月15日"},
                      CouponCase{"SecondEarlierAfterBoth", September15, March15, date(2025, 10, 1), "03月15日"},
                      CouponCase{"OnlyTheSecond", 0, September15, date(2025, 10, 1), "09月15日"},
                      CouponCase{"OnlyTheFirst", March15, 0, date(2025, 10, 1), "03月15日"},
                      CouponCase{"None", 0, 0, date(2025, 10, 1), ""},
                      CouponCase{"LeapDayInACommonYear", Leap29, August29, date(2025, 2, 28), "02月29日"},
                      CouponCase{"AfterTheLeapDayInACommonYear", Leap29, August29, date(2025, 3, 1), "08月29日"},
                      CouponCase{"LeapDayInALeapYear", Leap29, August29, date(2028, 2, 29), "02月29日"}),
    [](const auto &Info) { return std::string(Info.param.name); });

} // namespace
