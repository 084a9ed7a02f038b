#include "DealtPrice.h"

#include "BusinessUT.h"
#include "PriceMemory.h"

#include <cmath>

namespace {

// Exchange bonds (security types 3 and 4) are dealt per 100 of face value.
bool dealtPriceQuotedPer100(int SecuType) { return SecuType == 3 || SecuType == 4; }

// The deals of Object with a price (dated on or before UpTo unless it is 0), newest first when
// NewestFirst; at most one when Newest is asked.
QList<TDealtPrice> readDeals(int Object, TDateTime UpTo, bool NewestFirst, bool OnlyOne)
{
    QList<TDealtPrice> deals;
    if (Object <= 0)
        return deals;
    TLsQuery q;
    QString sql = QStringLiteral("select t.Price, t.TDate, a.CurrType, s.SecuType from (TBTransaction as t left join TBStdAcct "
                                 "as a on a.ID=t.AcctNo1) left join TBSecurities as s on s.TransObjID=t.AssetID1 where "
                                 "t.AssetID1=%1 and t.Price>0 and t.TransType in (13,14,16,17,29,30,32)")
                      .arg(Object);
    if (UpTo > 0)
        sql += QStringLiteral(" and t.TDate<#%1#").arg(jetdate::formatDate(std::floor(UpTo) + 1));
    sql += NewestFirst ? QStringLiteral(" order by t.TDate desc, t.ID desc") : QStringLiteral(" order by t.TDate, t.ID");
    try {
        if (!q.OpenSQL(sql, jet::FetchMode::ForwardOnly))
            return deals;
        for (; !q.Eof(); q.Next()) {
            TDealtPrice dealt;
            dealt.Quoted = q.FieldByName(u"Price")->AsCurrency().toDouble();
            dealt.PerUnit = dealtPriceQuotedPer100(q.FieldByName(u"SecuType")->AsInteger()) ? dealt.Quoted / 100 : dealt.Quoted;
            dealt.Currency = q.FieldByName(u"CurrType")->AsInteger();
            dealt.Date = q.FieldByName(u"TDate")->AsDateTime();
            deals << dealt;
            if (OnlyOne)
                break;
        }
    } catch (const std::exception &) {
        deals.clear(); // a price that cannot be read is no price
    }
    return deals;
}

} // namespace

std::optional<TDealtPrice> LastDealtPrice(int Object, TDateTime UpTo)
{
    const QList<TDealtPrice> deals = readDeals(Object, UpTo, true, true);
    if (deals.isEmpty())
        return std::nullopt;
    return deals.first();
}

QList<TDealtPrice> DealtPriceHistory(int Object) { return readDeals(Object, 0, false, false); }

std::optional<TDealtPrice> TDealtPrices::Of(int Object)
{
    auto it = m_known.constFind(Object);
    if (it == m_known.constEnd())
        it = m_known.insert(Object, LastDealtPrice(Object));
    return *it;
}

double TDealtPrices::UnitValue(int Object, int Currency, bool *IsDealt)
{
    if (IsDealt)
        *IsDealt = false;
    if (Object == Currency)
        return 1;
    if (!PriceMemory)
        return 1;
    if (!PriceMemory->IsRateKnown(Object, Currency)) {
        if (const std::optional<TDealtPrice> dealt = Of(Object)) {
            if (IsDealt)
                *IsDealt = true;
            return dealt->PerUnit * (dealt->Currency == Currency ? 1 : PriceMemory->GetRate(dealt->Currency, Currency));
        }
    }
    return PriceMemory->GetRate(Object, Currency);
}
