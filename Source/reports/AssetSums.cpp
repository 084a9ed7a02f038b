#include "AssetSums.h"

#include <algorithm>

#include "CenterData.h"

#include "DBAccess.h"
#include "PriceMemory.h"
#include "ReportSet.h"
#include "Statistic.h"

#include <cmath>

namespace reports {

namespace {

bool isSecuAccount(int Kind) { return Kind == 8 || Kind == 10; }

} // namespace

double RoundAmount(double Value) { return std::round(Value * 10000.0) / 10000.0; }

double TRateBook::Rate(int Object, int Measure)
{
    if (Object == Measure || Object <= 0 || Measure <= 0)
        return 1;
    if (!PriceMemory) {
        m_missing.insert(Object);
        return 1;
    }
    if (!PriceMemory->IsRateKnown(Object, Measure))
        m_missing.insert(PriceMemory->IsRateKnown(Object, BaseCurrencyId()) ? Measure : Object);
    return PriceMemory->GetRate(Object, Measure);
}

bool FillSecuCashMap(TReportSet &Set, TRateBook &Rates, TSecuCashMap &Map)
{
    Map.clear();
    TLsQuery q;
    TStatistic statistic(&q);
    QString sql;
    statistic.GetSecuCashBalanceSQL(Set, sql);
    if (!q.OpenSQL(sql, jet::FetchMode::ForwardOnly))
        return false;
    for (; !q.Eof(); q.Next()) {
        const int acct = q.FieldByName(u"AcctId")->AsInteger();
        const double bala = q.FieldByName(u"Bala")->AsFloat();
        Map[acct] = RoundAmount(Map.value(acct)
                                + Rates.Convert(bala, q.FieldByName(u"TransObjectID")->AsInteger(),
                                                q.FieldByName(u"LocalCurr")->AsInteger()));
    }
    return true;
}

bool FillAcctSums(TReportSet &Set, bool AtCost, const TSecuCashMap &Cash, TRateBook &Rates, QList<TAcctSum> &Sums)
{
    Sums.clear();
    TLsQuery q;
    TStatistic statistic(&q);
    QString sql;
    statistic.GetAssetBalanceSQL(Set, sql);
    if (!q.OpenSQL(sql, jet::FetchMode::ForwardOnly))
        return false;
    QHash<int, qsizetype> index;
    for (; !q.Eof(); q.Next()) {
        const int acct = q.FieldByName(u"AcctId")->AsInteger();
        auto it = index.find(acct);
        if (it == index.end()) {
            TAcctSum s;
            s.AcctId = acct;
            s.AcctName = q.FieldByName(u"AcctName")->AsString();
            s.AType = q.FieldByName(u"AcctType")->AsInteger();
            s.LocalCurr = q.FieldByName(u"LocalCurr")->AsInteger();
            // The cash of an account valued at cost is counted once, with its first row.
            if (AtCost && isSecuAccount(s.AType))
                s.Quant = RoundAmount(Cash.value(acct));
            it = index.insert(acct, Sums.size());
            Sums << s;
        }
        TAcctSum &s = Sums[*it];
        if (AtCost && isSecuAccount(s.AType))
            s.Quant = RoundAmount(s.Quant + q.FieldByName(u"HoldCost")->AsFloat());
        else
            s.Quant = RoundAmount(s.Quant + Rates.Convert(q.FieldByName(u"Bala")->AsFloat(),
                                                          q.FieldByName(u"TransObjectID")->AsInteger(), s.LocalCurr));
    }
    return true;
}

bool FillAssetAccounts(TReportSet &Set, QHash<int, int> &OwnerOf)
{
    OwnerOf.clear();
    TLsQuery q;
    TStatistic statistic(&q);
    statistic.PrepareFilters(Set);
    // The accounts' own rows only: the callers ask for accounts of their balance rows, which have
    // lines of the set's objects up to its end date, so the lines are not read a second time.
    const QString sql = QStringLiteral("select b.ID as AcctID, b.Owner as PersonID from TBStdAcct as b left join TBInsure as d "
                                       "on d.AcctID=b.ID where b.Id %1 in (%2) and b.hideflag=0 and b.AcctType %3 in (%4) "
                                       "and (IsNull(d.AsSave) or d.AsSave=true) and b.Owner %5 in (%6)")
                            .arg(statistic.AcctNot, statistic.AcctList, statistic.KindNot, statistic.KindList,
                                 statistic.PersonNot, statistic.PersonList);
    if (!q.OpenSQL(sql, jet::FetchMode::ForwardOnly))
        return false;
    for (; !q.Eof(); q.Next())
        OwnerOf.insert(q.FieldByName(u"AcctID")->AsInteger(), q.FieldByName(u"PersonID")->AsInteger());
    return true;
}

QString CurrencyName(int Id)
{
    TLsQuery q;
    if (q.OpenSQL(QStringLiteral("select ChineseName from TBCurrency where TransObjID=%1").arg(Id)) && !q.Eof())
        return q.FieldByName(u"ChineseName")->AsString();
    return QString();
}

QString MissingRatesText(const QSet<int> &Missing)
{
    QList<int> ids(Missing.cbegin(), Missing.cend());
    std::sort(ids.begin(), ids.end());
    QStringList names;
    for (int id : ids)
        names << CurrencyName(id);
    return QStringLiteral("缺少汇率：") + names.join(QStringLiteral("、"));
}

QString PersonName(int Id)
{
    if (Id <= 0)
        return QStringLiteral("无");
    TLsQuery q;
    if (q.OpenSQL(QStringLiteral("select Name from TBPerson where ID=%1").arg(Id)) && !q.Eof())
        return q.FieldByName(u"Name")->AsString();
    return QString();
}

int BaseCurrencyId() { return CenterBaseCurrency(); }

} // namespace reports
