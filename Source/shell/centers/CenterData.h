#pragma once
// What the center pages read from the open book: whether one is open, its base currency and the
// amounts of one account from the balance cache.
#include <QString>

bool CenterBookOpen();
int CenterBaseCurrency();
QString CenterBaseCurrencyName();

// B: the balance over all dates in the account's own currency, rounded to four decimals; V: B to the
// cent in the base currency, as the balance sheet prints the account (AccountFigure); 0 while no
// balance cache exists.
struct TAcctAmounts
{
    double B = 0;
    double V = 0;
};
TAcctAmounts CenterAcctAmounts(int AcctID, int BaseCurrency);

// Sum + Value in exact ten-thousandths (sums of the centers: 100.10 + 200.20 - 300.30 is 0).
double AddExact(double Sum, double Value);

// "%.2n": thousands separators, two decimals, from the exact ten-thousandths (zero never "-0.00").
QString FormatMoney2n(double Value);
// FormatFloat(",0.00"), the same way.
QString FormatMoneyComma(double Value);
