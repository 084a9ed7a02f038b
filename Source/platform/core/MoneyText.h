#pragma once
// Money as users read it: "1,234,567.50", group separators every three digits, rounded from the
// exact ten-thousandths (so binary noise never shows, and a zero is never "-0.00").
#include "Currency.h"

#include <QString>

namespace moneytext {

// Value with the given decimals (0 to 4), rounded half away from zero, grouped by ','.
QString Grouped(Currency Value, int Decimals = 2);
// The same for a value held as a double: first taken to the ten-thousandth.
QString Grouped(double Value, int Decimals = 2);

} // namespace moneytext
