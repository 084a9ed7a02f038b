#pragma once
// The price of a holding's latest deal, for securities and funds that have no closing price: a
// holding is then valued at what it was last bought or sold for, never at 1 a unit. The deals are the
// purchases and sales that carry a price (13, 14, 16, 17 for securities, 29, 30, 32 for funds); the
// price is the one on the transaction, in the currency of its holdings account.
#include "JetDate.h"

#include <QHash>
#include <QList>

#include <optional>

struct TDealtPrice
{
    double Quoted = 0;  // as the deal was entered: per 100 of face value for an exchange bond
    double PerUnit = 0; // the price of one unit held
    int Currency = 0;   // the holdings account's currency
    TDateTime Date = 0;
};

// The latest deal of Object dated on or before UpTo (0: any date) with a price above 0; none when
// there is none or the book cannot be read.
std::optional<TDealtPrice> LastDealtPrice(int Object, TDateTime UpTo = 0);

// Every deal of Object with a price above 0, oldest first (one read for a report that prices an
// object at many dates); empty when there is none or the book cannot be read.
QList<TDealtPrice> DealtPriceHistory(int Object);

// The same, each object read once (for one build of a report).
class TDealtPrices
{
public:
    std::optional<TDealtPrice> Of(int Object);
    // The value of one unit of Object held in Currency: the price memory's rate when it knows one;
    // for a security or fund it knows none of, the latest deal's price per unit (IsDealt then says
    // so); otherwise the memory's answer (1 for an unknown rate).
    double UnitValue(int Object, int Currency, bool *IsDealt = nullptr);

private:
    QHash<int, std::optional<TDealtPrice>> m_known;
};
