// What the holdings are worth, for the investment reports and charts: the portfolio by kind of
// investment, and one row per treasury bond, fund or security. The figures come from the balance
// cache, the latest-price cache and the latest prices of the shared price history.
#include "AcctObjBalance.h"

#include "Book.h"
#include "DealtPrice.h"
#include "PriceMemory.h"

#include "BusiSetting.h"
#include "DecimalRound.h"
#include "DicList.h"

#include "JetField.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace {

double rate(int ObjectID, int MessureObjectID)
{
    if (ObjectID == MessureObjectID)
        return 1;
    return PriceMemory ? PriceMemory->GetRate(ObjectID, MessureObjectID) : 1;
}

// Report amounts are truncated toward zero; a value that stands for a whole number (4.35 * 100 is
// 434.99999999999994 in binary) counts as that number.
qint64 hundredths(double Value) { return qint64(decimalround::truncSteps(Value, 2)); }
qint64 wholeUnits(double Value) { return qint64(decimalround::truncSteps(Value, 0)); }

int baseCurrency()
{
    const int base = TheBusiSetting ? TheBusiSetting->GetBaseCurrency() : 0;
    return base > 0 ? base : 1;
}

// The integer column Field of every row of the list's open result.
QSet<int> idsOf(TDicList &List, const char *Field)
{
    QSet<int> ids;
    for (List.Query->First(); !List.Query->Eof(); List.Query->Next())
        ids.insert(List.Query->FieldByName(Field)->AsInteger());
    List.Query->Close();
    return ids;
}

// Objects of one kind that some statement line names, in the list's order.
struct TListedObject
{
    int ID = 0;
    QString Code;
    int SecuType = 0;
    int CurrType = 0;
};

QSet<int> hiddenAccts()
{
    TDicList list;
    return list.OpenHiddenAccts() ? idsOf(list, "ID") : QSet<int>();
}

// The accounts whose kind is in Kinds: every one of them, finished, hidden and written-off ones too.
QSet<int> acctsOfKinds(TDicList &List, TKindSet Kinds)
{
    if (!List.OpenAcctList(QString(), 0, Kinds, QString(), true, nullptr, false, true, true))
        return {};
    return idsOf(List, "ID");
}

// The items of the cache that count for the reports (not in a hidden account), grouped by object
// in key order. Items made by a save since the load do not know their account's currency yet: it
// is read from the accounts, as the balances do, so that they are converted and matched by
// currency like every other item.
class TVisibleItems
{
public:
    TVisibleItems(const TAcctObjBalance &Cache, bool NeedCurrency)
    {
        TAcctObjBalanceItemList all;
        Cache.CopyItemsTo(all);
        const QSet<int> hidden = hiddenAccts();
        bool unknownCurrency = false;
        for (const auto &entry : all) {
            TAcctObjBalanceItem *item = entry.second;
            if (hidden.contains(item->AcctID))
                continue;
            Items.append(item);
            ByObject[item->TransObjectID].append(item);
            unknownCurrency = unknownCurrency || item->CurrType == 0;
        }
        if (NeedCurrency && unknownCurrency)
            FillCurrencies();
    }

    QList<TAcctObjBalanceItem *> Items;
    QHash<int, QList<TAcctObjBalanceItem *>> ByObject;

private:
    void FillCurrencies()
    {
        TLsQuery query;
        if (!query.OpenSQL(QStringLiteral("select ID,CurrType from TBStdAcct")))
            return;
        QHash<int, int> currencies;
        for (; !query.Eof(); query.Next())
            currencies.insert(query.FieldByName("ID")->AsInteger(), query.FieldByName("CurrType")->AsInteger());
        query.Close();
        for (TAcctObjBalanceItem *item : std::as_const(Items))
            if (item->CurrType == 0)
                item->CurrType = currencies.value(item->AcctID, 0);
    }
};

// The latest shared price of every code of one object type on or before Date: the first row per
// code of a result ordered by code and newest date first. A failing read gives no prices.
QHash<QString, double> latestPrices(TLsQuery *Query, int ObjType, TDateTime Date)
{
    QHash<QString, double> prices;
    if (!Query)
        return prices;
    const QString sql = SqlFormat("select secucode,price,currtype FROM TbSecuPrice where objtype=%d and "
                                  "pricedate<=#%s# order by secucode ASC,pricedate DESC",
                                  ObjType, qUtf8Printable(jetdate::formatDateTime(Date)));
    if (!Query->OpenSQL(sql))
        return prices;
    for (; !Query->Eof(); Query->Next()) {
        const QString code = Query->FieldByName("secucode")->AsString();
        if (!prices.contains(code))
            prices.insert(code, Query->FieldByName("price")->AsCurrency().toDouble());
    }
    Query->Close();
    return prices;
}

// Exchange bonds (security types 3 and 4) are quoted per 100 of face value.
bool quotedPer100(int SecuType) { return SecuType == 3 || SecuType == 4; }

// The price of a security or fund without a shared price: its latest deal on or before Date as it
// was quoted; never dealt at a price: 100 for an exchange bond and 1 otherwise.
double dealtOrStandIn(int Object, int SecuType, TDateTime Date)
{
    if (const std::optional<TDealtPrice> dealt = LastDealtPrice(Object, Date))
        return dealt->Quoted;
    return quotedPer100(SecuType) ? 100 : 1;
}

// The price of a security: its latest shared price, else as dealtOrStandIn.
double secuPrice(const QHash<QString, double> &Prices, const QString &Code, int Object, int SecuType, TDateTime Date)
{
    const auto it = Prices.constFind(Code);
    if (it != Prices.constEnd())
        return *it;
    return dealtOrStandIn(Object, SecuType, Date);
}

} // namespace

void TAcctObjBalance::GetInvestDistribution(TStringValueList &List, int CurrType)
{
    try {
        TDicList dic;
        const QSet<int> funds = dic.OpenTransObjects(4, 0, true) ? idsOf(dic, "TransObjID") : QSet<int>();
        const QSet<int> bonds = dic.OpenTransObjects(5, 0, true) ? idsOf(dic, "TransObjID") : QSet<int>();
        // Every security (object type 3) counts as "股票", whatever its security type: the rows
        // "其它投资", "上市基金" and "上市股票" stay 0 and the pie never shows them.
        const QSet<int> securities = dic.OpenTransObjects(3, 0, true) ? idsOf(dic, "TransObjID") : QSet<int>();
        const QSet<int> forexAccts = acctsOfKinds(dic, KindSet({12}));
        const QSet<int> securityAccts = acctsOfKinds(dic, KindSet({8, 9, 10}));

        enum { Other, ListedFund, Share, ListedShare, Fund, Bond, Forex, SecurityCash, RowCount };
        std::array<double, RowCount> totals{};
        TDealtPrices holdings;
        const TVisibleItems visible(*this, true);
        for (const TAcctObjBalanceItem *item : visible.Items) {
            const int object = item->TransObjectID;
            const double value =
                rate(item->CurrType, CurrType) * holdings.UnitValue(object, item->CurrType) * item->CurrenctSum;
            if (securities.contains(object))
                totals[Share] += value;
            else if (funds.contains(object))
                totals[Fund] += value;
            else if (bonds.contains(object))
                totals[Bond] += value;

            if (forexAccts.contains(item->AcctID))
                totals[Forex] += rate(object, CurrType) * item->CurrenctSum;
            else if (securityAccts.contains(item->AcctID) && object == item->CurrType)
                totals[SecurityCash] += rate(object, CurrType) * item->CurrenctSum;
        }

        static const char *const captions[RowCount] = {"其它投资", "上市基金", "股票", "上市股票",
                                                       "基金",     "国债",     "外汇投资", "证券资金"};
        TStringValueList rows;
        for (int row = 0; row < RowCount; ++row)
            rows.append({QString::fromUtf8(captions[row]), wholeUnits(totals[size_t(row)])});
        List = rows;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TAcctObjBalance.GetInvestDistribution"));
    }
}

void TAcctObjBalance::GetBondValues(TStringValueList &List, int CurrType, int AcctCurrType)
{
    try {
        TDicList dic;
        QList<int> bonds;
        if (dic.OpenTransObjects(5, 0, true)) {
            for (; !dic.Query->Eof(); dic.Query->Next())
                bonds.append(dic.Query->FieldByName("TransObjID")->AsInteger());
            dic.Query->Close();
        }
        const TVisibleItems visible(*this, true);
        TStringValueList rows;
        for (int bond : std::as_const(bonds)) {
            double sum = 0;
            QString name;
            bool named = false;
            for (TAcctObjBalanceItem *item : visible.ByObject.value(bond)) {
                if (item->CurrType != AcctCurrType)
                    continue;
                if (!named) {
                    item->GetObjName(name);
                    named = true;
                }
                sum += rate(bond, CurrType) * item->LastSum;
            }
            rows.append({name, hundredths(sum)});
        }
        List += rows;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TAcctObjBalance.GetBondValues"));
    }
}

void TAcctObjBalance::GetFundValues(TStringValueList &List, int /*CurrType*/, int AcctCurrType, TDateTime Date)
{
    try {
        const QHash<QString, double> prices = latestPrices(GetQuery(), 4, Date);
        TDicList dic;
        QList<TListedObject> funds;
        if (dic.OpenTransObjects(4, 0, true)) {
            for (; !dic.Query->Eof(); dic.Query->Next())
                funds.append({dic.Query->FieldByName("TransObjID")->AsInteger(),
                              dic.Query->FieldByName("Code")->AsString(), 0, 0});
            dic.Query->Close();
        }
        const TVisibleItems visible(*this, true);
        TStringValueList rows;
        for (const TListedObject &fund : std::as_const(funds)) {
            // The fund's net value as the history gives it, in the fund's own terms (its latest deal
            // when it has none).
            const auto known = prices.constFind(fund.Code);
            const double price = known != prices.constEnd() ? *known : dealtOrStandIn(fund.ID, 0, Date);
            double sum = 0;
            QString name;
            bool named = false;
            for (TAcctObjBalanceItem *item : visible.ByObject.value(fund.ID)) {
                if (item->CurrType != AcctCurrType)
                    continue;
                if (!named) {
                    item->GetObjName(name);
                    named = true;
                }
                sum += price * item->LastSum;
            }
            rows.append({name, hundredths(sum)});
        }
        List += rows;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TAcctObjBalance.GetFundValues"));
    }
}

void TAcctObjBalance::GetSecuValues(TStringValueList &List, int /*CurrType*/, int SecuKind, TDateTime Date,
                                    bool AtCost)
{
    try {
        const QHash<QString, double> prices = latestPrices(GetQuery(), 3, Date);
        TDicList dic;
        QList<TListedObject> securities;
        if (dic.OpenBondList(SecuKind)) {
            for (; !dic.Query->Eof(); dic.Query->Next())
                securities.append({dic.Query->FieldByName("TransObjID")->AsInteger(),
                                   dic.Query->FieldByName("BondId")->AsString(),
                                   dic.Query->FieldByName("Bondtype")->AsInteger(),
                                   dic.Query->FieldByName("currtype")->AsInteger()});
            dic.Query->Close();
        }
        const int base = baseCurrency();
        const TVisibleItems visible(*this, false);
        TStringValueList rows;
        for (const TListedObject &security : std::as_const(securities)) {
            const QList<TAcctObjBalanceItem *> held = visible.ByObject.value(security.ID);
            if (held.isEmpty())
                continue; // no visible account holds it: no row
            const double price = secuPrice(prices, security.Code, security.ID, security.SecuType, Date);
            double sum = 0;
            QString name;
            held.first()->GetObjName(name);
            for (const TAcctObjBalanceItem *item : held)
                sum += AtCost ? item->LastCost : price * item->LastSum;
            double value = rate(security.CurrType, base) * sum;
            if (!AtCost && quotedPer100(security.SecuType))
                value /= 100;
            rows.append({name, hundredths(value)});
        }
        List += rows;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TAcctObjBalance.GetSecuValues"));
    }
}

void TAcctObjBalance::GetSecuCostValues(TCostPriceList &List, int CurrType, TDateTime Date)
{
    try {
        const QHash<QString, double> prices = latestPrices(GetQuery(), 3, Date);
        TLsQuery lines;
        if (!lines.OpenSQL(SqlFormat(
                "select a.transobjectid as TransObjID,d.SecuType as Bondtype,d.secuCode as BondId ,d.SecuName as "
                "BondName,a.Amount,a.Cost from TBStatement a ,TBStdAcct b ,TBStdTransObject c ,TBSecurities d  where "
                "b.hideflag=0 and a.acctid=b.id and a.transobjectid=c.transobjid and a.transobjectid=d.transobjid   "
                "and c.objecttypeid=3 and b.currtype=%d and a.transdate<=#%s# ORDER BY a.transobjectid",
                CurrType, qUtf8Printable(jetdate::formatDateTime(Date)))))
            return;

        TCostPriceList records;
        // The totals of the current group in ten-thousandths, each step rounded half to even.
        int object = 0;
        int secuType = 0;
        QString name;
        double costTotal = 0;
        double valueTotal = 0;
        double price = 0; // the group's security's
        bool open = false;
        auto close = [&] {
            if (!open)
                return;
            TCostPriceRec rec;
            rec.Name = name;
            rec.Cost = costTotal / double(Currency::Scale);
            rec.Value = valueTotal / double(Currency::Scale);
            if (quotedPer100(secuType))
                rec.Value /= 100;
            records.append(rec);
        };
        for (; !lines.Eof(); lines.Next()) {
            const int id = lines.FieldByName("TransObjID")->AsInteger();
            if (!open || id != object) {
                close();
                open = true;
                object = id;
                secuType = lines.FieldByName("Bondtype")->AsInteger();
                name = lines.FieldByName("BondName")->AsString();
                costTotal = valueTotal = 0;
                price = secuPrice(prices, lines.FieldByName("BondId")->AsString(), id, secuType, Date);
            }
            costTotal = std::nearbyint(costTotal + double(lines.FieldByName("Cost")->AsCurrency().raw));
            valueTotal = std::nearbyint(valueTotal + double(lines.FieldByName("Amount")->AsCurrency().raw) * price);
        }
        close();
        lines.Close();
        List += records;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TAcctObjBalance.GetSecuCostValues"));
    }
}

void SortStringsByObject(TStringValueList &List)
{
    // Each row goes before the first row already placed whose value is not below its own: the
    // result ascends, and a later row of an equal value comes first.
    TStringValueList sorted;
    sorted.reserve(List.size());
    for (const TStringValue &row : std::as_const(List)) {
        const auto at = std::lower_bound(sorted.begin(), sorted.end(), row.Value,
                                         [](const TStringValue &placed, qint64 value) { return placed.Value < value; });
        sorted.insert(at, row);
    }
    List = sorted;
}
