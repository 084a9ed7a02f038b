#pragma once
// An account's value as every page that adds accounts in one currency prints it (the balance sheet,
// the asset trend, the home page, the account lists): each account taken to the cent, so that one
// day's net worth is one figure on every page and every total the sum of the accounts' figures.
#include "Currency.h"

// To the cent as the pages print an amount: half away from zero, from the exact ten-thousandths.
Currency RoundToCents(Currency Value);

// Own, an account's value in its own currency, taken to the cent, converted at Rate (to
// ten-thousandths, half to even) and taken to the cent.
Currency AccountFigure(Currency Own, double Rate);
