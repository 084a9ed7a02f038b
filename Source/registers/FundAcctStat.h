#pragma once
// The scratch table _FundAcctStat of the open book: one row per fund an open-fund account holds
// (units, cost, market value, floating gain, average cost, latest net value and its rise over the
// average), made from the investment survey's records of the account. The table holds one account at
// a time: each fill empties it first, and the page reads it right after filling.
#include <QStringList>
#include <QString>

class TBaseQuery;

namespace registers {

// The statement that makes the table when the book has none.
extern const char FundAcctStatCreateSQL[];

// What one fill stored, in units of the account's currency (four decimals).
struct TFundAcctStatTotals
{
    double MarketTotal = 0; // market values of the rows stored
    double PALTotal = 0;    // their floating gains
    double Cash = 0;        // the account's own currency in the balance cache
    int Rows = 0;           // rows stored
    QStringList DealtPriced; // names of the funds without a net value, valued at their latest deal
    bool Ok = true;         // false: the table could not be made, emptied or opened (logged)
};

// Makes the table when missing (Query runs the statement). False when the book refuses.
bool CreateFundAcctStat(TBaseQuery &Query);

// Empties the table and writes a row for every fund of AcctID (currency CurrType) held at any date
// (units other than 0). The fund's ID is the survey record's own. A row the book refuses is left out
// and not counted; the other funds are still written.
TFundAcctStatTotals FillFundAcctStat(int AcctID, int CurrType);

// The name a holding shows: the code, a blank, the short name (CodeAndName is the two run together).
QString FundHoldingName(const QString &Code, const QString &CodeAndName);

// The rise of the net value over the average cost in per cent, rounded to two decimals (ties to
// even); 0 without an average cost.
double FundProfitRate(double NetValue, double AvgCost);

// The account's realised gain: sales' gains, dividends and interest of every statement line of the
// account, and the reinvested dividends' money (ten-thousandths rounded, in units).
double FundRealizedTotal(int AcctID);

// The account's cash: its currency's quantity over all dates in the balance cache; 0 without one.
double AcctCashBalance(int AcctID, int CurrType);

} // namespace registers
