#pragma once
// The scratch table _SecuAcctStat of the open book: one row per holding of one securities or gold
// account (quantity, cost, market value, floating and trading gain, average, latest and break-even
// price, yield), made from the balance cache and the latest prices. The table is shared by every
// register that shows holdings: each fill empties it first, so it always holds the last filled
// account, and the page reads it right after filling.
#include <QString>
#include <QStringList>

class TBaseQuery;

namespace registers {

// The statement that makes the table when the book has none.
extern const char SecuAcctStatCreateSQL[];

// What one fill found, in units of the account's currency.
struct TSecuAcctStatTotals
{
    double MarketTotal = 0;   // market values of the holdings
    double CostTotal = 0;     // their costs
    double QuantityTotal = 0; // their quantities
    double PALTotal = 0;      // their floating gains
    double Cash = 0;          // the account's own currency item (4 decimals)
    int Rows = 0;             // holdings written
    QStringList DealtPriced;  // names of the holdings without a closing price, valued at their latest deal
    bool Ok = true;           // false: a statement on the table failed (logged), the table is empty
};

enum class TSecuStatKind {
    Securities, // bonds (security types 3, 4) priced per 100 of face value, selling fees counted
    Gold,       // no selling fee: the trading gain is the floating gain, break-even = average
};

// Makes the table when missing (Query runs the statement). False when the book refuses.
bool CreateSecuAcctStat(TBaseQuery &Query);

// Empties the table and writes a row for every cached item of AcctID with a quantity other than 0
// except the account's currency CurrType, which is the cash. Securities fees come from the
// account's own fee schedule.
TSecuAcctStatTotals FillSecuAcctStat(int AcctID, int CurrType, TSecuStatKind Kind);

// The break-even price of a holding: the average cost per unit plus the fee of selling the whole
// holding at that average, per unit; per 100 of face value for a bond. 0 for no quantity.
double SecuBreakEvenPrice(int ObjectID, int SecuType, double Cost, double Quantity, int AcctID);

// Whether a security type is a bond priced per 100 of face value.
inline bool IsBondSecuType(int SecuType) { return SecuType == 3 || SecuType == 4; }

} // namespace registers
