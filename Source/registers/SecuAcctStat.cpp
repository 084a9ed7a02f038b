/*
 * Turns the cached balances of one account into rows of _SecuAcctStat and into totals.
 * FillSecuAcctStat makes sure the table exists, empties it, values each holding through
 * TDealtPrices and, for securities, gets the selling fee from TBondCalc. SecuBreakEvenPrice works
 * out the break-even price of a single holding without touching the table. Bond averages are
 * worked out per unit and multiplied by 100 for the fee calculation and for the prices shown.
 */
#include "SecuAcctStat.h"

#include "AcctObjBalance.h"
#include "BondCalc.h"
#include "BusinessUT.h"
#include "DBAccess.h"
#include "JetDataSet.h"
#include "JetError.h"
#include "DealtPrice.h"
#include "TransObject.h"


#include <cmath>

namespace registers {

const char SecuAcctStatCreateSQL[] =
    "Create Table _SecuAcctStat(ObjID integer Constraint IDPK Primary Key, ObjName text(50), Amount money, "
    "Cost money, TheValue money, PAL money, PALWithFee money, Price money, MarketPrice money, LowPrice money, "
    "ProfitRate money)";

namespace {

// The security type of an object; 0 for anything that is no stored security (the gold object).
int secuTypeOf(int ObjectID)
{
    TSecuritiesObj security;
    return security.Load(ObjectID) ? security.SecuType : 0;
}

// Rounds to four decimals: 1.23456 becomes 1.2346.
double secuAcctStatRound4(double Value) { return std::round(Value * 10000) / 10000; }

} // namespace

// A table that already exists is left as it is, rows included; emptying it is up to
// FillSecuAcctStat.
bool CreateSecuAcctStat(TBaseQuery &Query)
{
    QStringList names;
    if (TableExists(Query.GetConnection() ? Query.GetConnection() : CurrentConnection,
                    QStringLiteral("_SecuAcctStat"), &names))
        return true;
    return Query.ExecSQL(QString::fromLatin1(SecuAcctStatCreateSQL));
}

// For a bond costing 9800 with quantity 10000, the average 0.98 becomes 98 per 100; a fee of 5
// adds 5 * 100 / 10000, giving 98.05.
double SecuBreakEvenPrice(int ObjectID, int SecuType, double Cost, double Quantity, int AcctID)
{
    if (Quantity <= 0)
        return 0;
    const bool bond = IsBondSecuType(SecuType);
    double average = Cost / Quantity;
    if (bond)
        average *= 100;
    TBondCalc calc;
    double fee = 0, commission = 0;
    calc.CalcTradeFee(ObjectID, Quantity, average, fee, commission, AcctID);
    // The fee is money for the whole holding; shown per 100 of face value like the price.
    return average + (bond ? fee * 100 : fee) / Quantity;
}

TSecuAcctStatTotals FillSecuAcctStat(int AcctID, int CurrType, TSecuStatKind Kind)
{
    TSecuAcctStatTotals totals;
    TLsQuery query;
    if (!CreateSecuAcctStat(query) || !query.ExecSQL(QStringLiteral("delete from _SecuAcctStat"))) {
        totals.Ok = false;
        return totals;
    }
    // Without the balance cache the table stays empty and the totals stay 0, but Ok remains true
    // because no statement failed.
    if (!AcctObjBalance)
        return totals;
    TAcctObjBalanceItemList items;
    AcctObjBalance->CopyItemsTo(items);
    TBondCalc calc;
    TDealtPrices prices; // a holding never priced counts at its latest deal
    try {
        if (!query.OpenSQL(QStringLiteral("select * from _SecuAcctStat"))) {
            totals.Ok = false;
            return totals;
        }
        for (const auto &entry : items) {
            TAcctObjBalanceItem *item = entry.second;
            if (item->AcctID != AcctID || item->LastSum == 0)
                continue;
            const double q = item->LastSum;
            const double c = item->LastCost;
            // The account's money is cached as an item whose object id is the currency. It goes to
            // Cash only and gets no row and no share in the totals.
            if (item->TransObjectID == CurrType) {
                totals.Cash = secuAcctStatRound4(q);
                continue;
            }
            QString name;
            item->GetObjName(name);
            // The separator inside the cached name becomes a blank, both in the row and in the
            // DealtPriced list.
            name.replace(ObjNameSeparator, QLatin1Char(' '));
            bool dealt = false;
            const double marketPrice = prices.UnitValue(item->TransObjectID, CurrType, &dealt);
            if (dealt)
                totals.DealtPriced << name;
            const double value = marketPrice * q;
            const double pal = value - c;
            double average = 0, price = 0, fee = 0, lowPrice = 0, palWithFee = pal;
            bool bond = false;
            if (Kind == TSecuStatKind::Securities) {
                bond = IsBondSecuType(secuTypeOf(item->TransObjectID));
                // A negative quantity skips the average and the fee, so price and break-even stay
                // 0 while value and gain are still worked out.
                if (q > 0) {
                    average = c / q;
                    price = bond ? average * 100 : average;
                    double commission = 0;
                    calc.CalcTradeFee(item->TransObjectID, q, price, fee, commission, AcctID);
                }
                palWithFee = pal - fee;
                // Kept per unit here and scaled for bonds when stored: 0.98 plus a fee of 5 on
                // 10000 gives 0.9805, written as 98.05.
                lowPrice = q > 0 ? fee / q + average : average;
            } else {
                price = q > 0 ? c / q : 0;
                lowPrice = price;
            }
            query.Append();
            query.FieldByName(u"ObjID")->SetAsInteger(item->TransObjectID);
            query.FieldByName(u"ObjName")->SetAsString(name);
            query.FieldByName(u"Amount")->SetAsFloat(q);
            query.FieldByName(u"Cost")->SetAsFloat(c);
            query.FieldByName(u"TheValue")->SetAsFloat(value);
            query.FieldByName(u"PAL")->SetAsFloat(pal);
            query.FieldByName(u"PALWithFee")->SetAsFloat(palWithFee);
            query.FieldByName(u"Price")->SetAsFloat(price);
            query.FieldByName(u"MarketPrice")->SetAsFloat(bond ? marketPrice * 100 : marketPrice);
            query.FieldByName(u"LowPrice")->SetAsFloat(bond ? lowPrice * 100 : lowPrice);
            // The floating gain in percent of cost: a gain of 150 on 2000 gives 7.5. A cost of 0
            // or less gives 0, which also avoids dividing by zero.
            query.FieldByName(u"ProfitRate")->SetAsFloat(c > 0 ? pal * 100 / c : 0);
            query.Post();
            totals.MarketTotal += value;
            totals.CostTotal += c;
            totals.QuantityTotal += q;
            totals.PALTotal += pal;
            ++totals.Rows;
        }
        query.Close();
    } catch (const jet::Error &e) {
        // A failure halfway would leave some rows written, so the table is emptied again and the
        // totals start afresh; the caller sees Ok false and no partial sums.
        LogEntityError(e, QStringLiteral("_SecuAcctStat"));
        query.Close();
        query.ExecSQL(QStringLiteral("delete from _SecuAcctStat"));
        totals = TSecuAcctStatTotals();
        totals.Ok = false;
    }
    return totals;
}

} // namespace registers
