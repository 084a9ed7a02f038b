/*
 * Rounds amounts along two paths: binary values pass through cleanSteps before each rule, while
 * Currency is rounded on its raw integer of ten-thousandths.
 */
#include "DecimalRound.h"

#include "Currency.h"

#include <cmath>

namespace decimalround {

double cleanSteps(double Value, int Decimals)
{
    const double steps = Value * std::pow(10.0, Decimals);
    // Doubling makes ties whole numbers too: 1051.4999... doubles to 2102.999..., rounds to 2103
    // and halves to the tie 1051.5.
    const double half = std::nearbyint(steps * 2.0) / 2.0;
    // A millionth of a step is far above binary noise and far below anything an amount means.
    return std::fabs(steps - half) <= 1e-6 + 1e-14 * std::fabs(steps) ? half : steps;
}

double halfUpSteps(double Value, int Decimals) { return std::trunc(cleanSteps(Value, Decimals) + 0.5); }

double halfEvenSteps(double Value, int Decimals) { return std::nearbyint(cleanSteps(Value, Decimals)); }

double ceilSteps(double Value, int Decimals) { return std::ceil(cleanSteps(Value, Decimals)); }

double truncSteps(double Value, int Decimals) { return std::trunc(cleanSteps(Value, Decimals)); }

} // namespace decimalround

Currency CentsHalfEven(Currency Value)
{
    qint64 cents = Value.raw / 100;
    // The remainder takes the sign of the value, hence the mirrored branch: raw -23550 gives -235
    // and -50, and the odd -235 moves to -236.
    const qint64 rest = Value.raw % 100;
    if (rest > 50 || (rest == 50 && cents % 2 != 0))
        ++cents;
    else if (rest < -50 || (rest == -50 && cents % 2 != 0))
        --cents;
    return Currency::fromRaw(cents * 100);
}

double RoundToCent(double Units) { return CentsHalfEven(Currency::fromDouble(Units)).toDouble(); }
