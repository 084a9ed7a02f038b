#pragma once
#include "Currency.h"

// Rounding of amounts worked out in binary floating point to a number of decimals. Rates and prices
// are not exact in binary, so a product that stands for a decimal tie or a whole amount arrives a
// hair off it (35,050 x 0.0003 is 10.514999..., 4.35 x 100 is 434.99999999999994); a rounding rule
// applied to it as it is would add or drop a cent. Each routine here first takes a value within
// binary noise of a multiple of half a step as that multiple, then applies its rule. Results are
// counts of steps of 10^-Decimals (hundredths for 2).
namespace decimalround {

// Value in steps of 10^-Decimals with the binary noise taken off.
double cleanSteps(double Value, int Decimals);
// The whole part of (steps + 0.5): a tie goes up.
double halfUpSteps(double Value, int Decimals);
// The nearest step, a tie to the even one.
double halfEvenSteps(double Value, int Decimals);
double ceilSteps(double Value, int Decimals);
// Toward zero.
double truncSteps(double Value, int Decimals);

} // namespace decimalround

// An amount rounded to the cent, half to even like the book's currency columns.
Currency CentsHalfEven(Currency Value);
// The same for an amount in binary floating point: exact to the ten-thousandth first, then to the
// cent (2.345 gives 2.34, 2.355 gives 2.36, 0.001 gives 0).
double RoundToCent(double Units);
