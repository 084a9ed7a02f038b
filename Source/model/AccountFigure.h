#pragma once
// An account's value as every page that adds accounts in one currency prints it (the balance sheet,
// the asset trend, the home page, the account lists): each account taken to the cent, so that one
// day's net worth is one figure on every page and every total the sum of the accounts' figures.
#include "Currency.h"

// To the cent as the pages print an amount: half away from zero, from the exact ten-thousandths
// (as Currency's text shows it). Not the book's own money rounding, which takes a tie to the even
// cent (CentsHalfEven): a printed figure keeps the text the page has always shown.
Currency CentsHalfAway(Currency Value);

// Own, an account's value in its own currency, taken to the cent, converted at Rate and taken to the
// cent once, from the exact product (0.03 dollars at 6.8317 are 0.204951 yuan: 0.20, never first
// 0.2050 and then 0.21).
Currency AccountFigure(Currency Own, double Rate);

// The figure in CurrType of an account whose value in its own currency is Balance, at the account's
// rate in the balance cache (0 while there is no cache): what every account list adds.
Currency AccountFigureIn(int AcctID, double Balance, int CurrType);
