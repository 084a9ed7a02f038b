#pragma once
// Money as users read it: "1,234,567.50", group separators every three digits, rounded from the
// exact ten-thousandths (so binary noise never shows, and a zero is never "-0.00"). Every amount,
// price and quantity the program prints is rounded here: an exact half cent such as -4,367,616.9350
// goes away from zero (.94), however its double falls.
#include "Currency.h"

#include <QString>

namespace moneytext {

// Value with the given decimals (0 to 4), rounded half away from zero, grouped by ','.
QString Grouped(Currency Value, int Decimals = 2);
// The same for a value held as a double: first taken to the ten-thousandth.
QString Grouped(double Value, int Decimals = 2);
// The same rounding without group separators: "-1234567.50".
QString Plain(double Value, int Decimals = 2);
// The value to the ten-thousandth without trailing zeros or separators, as a plain number reads:
// "1234.5", "5000", "-0.0001".
QString Trimmed(Currency Value);
QString Trimmed(double Value);

} // namespace moneytext
