/*
 * Values holdings per account and supplies the names and notes that go with the figures. Balance
 * rows are read first; FillSecuCashMap can then condense the cash rows into one figure per
 * account, which FillAcctSums takes in when valuing at cost. Conversions go through a TRateBook,
 * which remembers the objects it had no rate for or valued at their last deal. MissingRatesText
 * turns that memory into a note, so it belongs after the sums have been filled.
 */
#include "AssetSums.h"

#include "AccountFigure.h"

#include <algorithm>

#include "CenterData.h"
#include "Currency.h"

#include "DBAccess.h"
#include "PriceMemory.h"
#include "ReportSet.h"
#include "Statistic.h"
#include "tvUtils.h"

#include <cmath>

namespace reports {

namespace {

// The account kinds that FillAcctSums values by holding cost plus cash when it works at cost.
bool isSecuAccount(int Kind) { return Kind == 8 || Kind == 10; }

} // namespace

double RoundAmount(double Value) { return RoundCurrency(Value); }

Currency RoundCents(Currency Value) { return CentsHalfAway(Value); }

double CentsIn(double Quant, double Rate) { return AccountFigure(Currency::fromDouble(Quant), Rate).toDouble(); }

// The inner call picks the Currency overload, so this does not call itself.
double RoundCents(double Value) { return RoundCents(Currency::fromDouble(Value)).toDouble(); }

// Rounds the double directly, without passing through Currency as RoundCents does: 12.3456 becomes
// 1234.56, then 1235, then 12.35.
double CentsOf(double Exact) { return double(std::llround(Exact * 100.0)) / 100.0; }

// Equal or non-positive IDs count as 1 and leave no trace in the missing set. Otherwise a known
// rate is used, then the last deal for an object with no price in the base currency, and finally
// whatever GetRate returns, with the gap recorded.
double TRateBook::Rate(int Object, int Measure)
{
    if (Object == Measure || Object <= 0 || Measure <= 0)
        return 1;
    if (!PriceMemory) {
        m_missing.insert(Object);
        return 1;
    }
    if (!PriceMemory->IsRateKnown(Object, Measure)) {
        // Finds out which side lacks the rate. If the object is priced in the base currency, the
        // gap lies with Measure, and that is the ID recorded below.
        const bool objectKnown = PriceMemory->IsRateKnown(Object, BaseCurrencyId());
        if (!objectKnown) {
            // A holding that was never priced is worth what it was last dealt at.
            if (const std::optional<TDealtPrice> dealt = m_dealtPrices.Of(Object)) {
                m_dealt.insert(Object);
                // The deal's price is in the deal's own currency, so a second lookup brings it to
                // Measure: 12.5 per unit at a rate of 0.9 gives 11.25. If that currency has no
                // rate, the inner call records it.
                return dealt->PerUnit * Rate(dealt->Currency, Measure);
            }
        }
        m_missing.insert(objectKnown ? Measure : Object);
    }
    return PriceMemory->GetRate(Object, Measure);
}

bool ReadAssetBalances(TReportSet &Set, bool WithCash, TBalanceRows &Rows)
{
    TStatistic statistic;
    return statistic.ReadBalances(Set, TBalanceRows::Asset | (WithCash ? TBalanceRows::SecuCash : 0u), Rows);
}

// An account may hold cash in several currencies; each row is converted into the account's own
// currency and the sum is rounded after every addition.
void FillSecuCashMap(const QList<TBalanceRow> &CashRows, TRateBook &Rates, TSecuCashMap &Map)
{
    Map.clear();
    for (const TBalanceRow &r : CashRows)
        Map[r.AcctId] = RoundAmount(Map.value(r.AcctId) + Rates.Convert(r.Bala, r.TransObjectID, r.LocalCurr));
}

void FillAcctSums(const QList<TBalanceRow> &AssetRows, bool AtCost, const TSecuCashMap &Cash, TRateBook &Rates,
                  QList<TAcctSum> &Sums)
{
    Sums.clear();
    // Maps an account to its position in Sums, which keeps the accounts in order of first
    // appearance. Accounts are created from asset rows alone, so one found just in Cash gets no
    // entry.
    QHash<int, qsizetype> index;
    for (const TBalanceRow &r : AssetRows) {
        auto it = index.find(r.AcctId);
        if (it == index.end()) {
            TAcctSum s;
            s.AcctId = r.AcctId;
            s.AcctName = r.AcctName;
            s.AType = r.AcctType;
            s.LocalCurr = r.LocalCurr;
            // The cash of an account valued at cost is counted once, with its first row.
            if (AtCost && isSecuAccount(s.AType))
                s.Quant = RoundAmount(Cash.value(r.AcctId));
            it = index.insert(r.AcctId, Sums.size());
            Sums << s;
        }
        TAcctSum &s = Sums[*it];
        // HoldCost is added without conversion, while the other branch converts the balance into
        // the account's currency. At cost, cash of 1000 and rows costing 300 and 200 run 1000,
        // 1300, 1500.
        if (AtCost && isSecuAccount(s.AType))
            s.Quant = RoundAmount(s.Quant + r.HoldCost);
        else
            s.Quant = RoundAmount(s.Quant + Rates.Convert(r.Bala, r.TransObjectID, s.LocalCurr));
    }
}

bool FillAssetAccounts(TReportSet &Set, QHash<int, int> &OwnerOf)
{
    OwnerOf.clear();
    TLsQuery q;
    TStatistic statistic(&q);
    // Has to run before the select is put together, which reads the filter texts from statistic.
    // In that select an account without an insurance record has a null AsSave and passes; one with
    // a record needs AsSave to be true.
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
    // An account joined to several insurance records comes up more than once, but the owner is the
    // same each time, so overwriting is harmless.
    for (; !q.Eof(); q.Next())
        OwnerOf.insert(q.FieldByName(u"AcctID")->AsInteger(), q.FieldByName(u"PersonID")->AsInteger());
    return true;
}

// Id is matched against TransObjID, not the ID column by which the journal's select joins the same
// table. A failed select and an unknown currency both give an empty string.
QString CurrencyName(int Id)
{
    TLsQuery q;
    if (q.OpenSQL(QStringLiteral("select ChineseName from TBCurrency where TransObjID=%1").arg(Id)) && !q.Eof())
        return q.FieldByName(u"ChineseName")->AsString();
    return QString();
}

QString MissingRatesText(const QSet<int> &Missing, const QSet<int> &Dealt)
{
    QSet<int> all = Missing;
    all.unite(Dealt);
    if (all.isEmpty())
        return QString();
    // Each object by its kind: a currency by its Chinese name, anything else by its own name (a
    // security's code and name stand apart by the character 4).
    struct Named
    {
        bool Currency = false;
        QString Name;
    };
    // Stays empty if the select fails. The text is still produced then: nameOf falls back to the
    // number, and IDs outside Dealt are listed under prices, as Currency defaults to false.
    QHash<int, Named> names;
    QStringList ids;
    for (int id : all)
        ids << QString::number(id);
    TLsQuery q;
    if (q.OpenSQL(QStringLiteral("select a.TransObjID, a.ObjectTypeID, a.ObjName, b.ChineseName from TBStdTransObject as a "
                                 "left join TBCurrency as b on b.TransObjID=a.TransObjID where a.TransObjID in (%1)")
                      .arg(ids.join(QLatin1Char(','))),
                  jet::FetchMode::ForwardOnly)) {
        for (; !q.Eof(); q.Next()) {
            Named n;
            n.Currency = q.FieldByName(u"ObjectTypeID")->AsInteger() == 1;
            n.Name = (n.Currency ? q.FieldByName(u"ChineseName")->AsString() : QString()).trimmed();
            if (n.Name.isEmpty())
                n.Name = q.FieldByName(u"ObjName")->AsString().replace(QChar(4), QLatin1Char(' ')).trimmed();
            names.insert(q.FieldByName(u"TransObjID")->AsInteger(), n);
        }
    }
    auto nameOf = [&](int Id) {
        const QString name = names.value(Id).Name;
        return name.isEmpty() ? QStringLiteral("编号%1").arg(Id) : name;
    };
    QStringList currencies, objects, dealt;
    // A QSet has no dependable order, so sorting by ID keeps the text the same from run to run.
    QList<int> sorted(all.cbegin(), all.cend());
    std::sort(sorted.begin(), sorted.end());
    // Dealt is tested first, so an ID in both sets is listed once: with Missing {7, 12} and Dealt
    // {12}, 12 appears just among the last-deal prices.
    for (int id : sorted) {
        if (Dealt.contains(id))
            dealt << nameOf(id);
        else if (names.value(id).Currency)
            currencies << nameOf(id);
        else
            objects << nameOf(id);
    }
    QStringList parts;
    const QString sep = QStringLiteral("、");
    if (!currencies.isEmpty())
        parts << QStringLiteral("缺少汇率：") + currencies.join(sep);
    if (!objects.isEmpty())
        parts << QStringLiteral("缺少价格：") + objects.join(sep);
    if (!dealt.isEmpty())
        parts << QStringLiteral("按最近成交价计：") + dealt.join(sep);
    return parts.join(QStringLiteral("；"));
}

QString MissingRatesText(const TRateBook &Rates) { return MissingRatesText(Rates.Missing(), Rates.Dealt()); }

// Without a person the answer is the fixed word, with no query; an ID that is not found gives an
// empty string, so callers can tell the two apart.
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
