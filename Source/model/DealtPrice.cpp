#include "DealtPrice.h"

#include "BusinessUT.h"

#include <cmath>

namespace {

// Exchange bonds (security types 3 and 4) are dealt per 100 of face value.
bool quotedPer100(int SecuType) { return SecuType == 3 || SecuType == 4; }

} // namespace

std::optional<TDealtPrice> LastDealtPrice(int Object, TDateTime UpTo)
{
    if (Object <= 0)
        return std::nullopt;
    TLsQuery q;
    QString sql = QStringLiteral("select t.Price, t.TDate, a.CurrType, s.SecuType from (TBTransaction as t left join TBStdAcct "
                                 "as a on a.ID=t.AcctNo1) left join TBSecurities as s on s.TransObjID=t.AssetID1 where "
                                 "t.AssetID1=%1 and t.Price>0 and t.TransType in (13,14,16,17,29,30,32)")
                      .arg(Object);
    if (UpTo > 0)
        sql += QStringLiteral(" and t.TDate<#%1#").arg(jetdate::formatDate(std::floor(UpTo) + 1));
    sql += QStringLiteral(" order by t.TDate desc, t.ID desc");
    try {
        if (!q.OpenSQL(sql, jet::FetchMode::ForwardOnly) || q.Eof())
            return std::nullopt;
        TDealtPrice dealt;
        dealt.Quoted = q.FieldByName(u"Price")->AsCurrency().toDouble();
        dealt.PerUnit = quotedPer100(q.FieldByName(u"SecuType")->AsInteger()) ? dealt.Quoted / 100 : dealt.Quoted;
        dealt.Currency = q.FieldByName(u"CurrType")->AsInteger();
        dealt.Date = q.FieldByName(u"TDate")->AsDateTime();
        return dealt;
    } catch (const std::exception &) {
        return std::nullopt; // a price that cannot be read is no price
    }
}

std::optional<TDealtPrice> TDealtPrices::Of(int Object)
{
    auto it = m_known.constFind(Object);
    if (it == m_known.constEnd())
        it = m_known.insert(Object, LastDealtPrice(Object));
    return *it;
}
