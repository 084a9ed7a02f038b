// The investing center's eight figures of the current month, in the book's base currency.
#include "Statistic.h"

#include "AcctObjBalance.h"
#include "Book.h"
#include "InvestSurvey.h"
#include "PriceMemory.h"
#include "StatisticFormat.h"

#include "DBAccess.h"
#include "ErrProcess.h"
#include "JetConnection.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <map>
#include <utility>

namespace {

// Money as the shortest decimal text, four decimals at most: "950.5", "-12", "0".
QString moneyText(double Value)
{
    QString text = Currency::fromDouble(Value).toString(4);
    while (text.endsWith(QLatin1Char('0')) && text.contains(QLatin1Char('.')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

int investSummaryBaseCurrency() { return TheBusiSetting ? TheBusiSetting->GetBaseCurrency() : 1; }

// The value of one unit of From in To at the latest cached price, as the statistics convert.
double investSummaryRate(int From, int To) { return PriceMemory ? PriceMemory->GetRate(From, To) : 1.0; }

// Income (realised gains) and interest of the accounts of one kind in the period, per currency.
QString incomeSQL(int AcctType, const QString &Begin, const QString &End)
{
    return SqlFormat("select Sum(iif(c.TransType not in (18,26,31,32) and a.ESum>0,a.Cost+a.ESum,0)) as Income,"
                     "Sum(iif(c.TransType in (18,26,31),a.Cost+a.ESum,iif(c.TransType=32,a.cost,0))) as Interest,b.CurrType  "
                     "from (TBStdAcct AS b Left join TBStatement as a  on a.AcctID=b.ID) left join TBTransaction  as c on "
                     "c.ID=a.TransID where AcctType=%d  and b.hideflag=0  and TransDate>=#%s# and TransDate<=#%s#  Group by b.CurrType",
                     AcctType, qUtf8Printable(Begin), qUtf8Printable(End));
}

// Quantity and cost held of every object of one type, per object and account currency.
QString holdingSQL(int ObjectType)
{
    return SqlFormat("select a.TransObjectID,b.CurrType, Sum(a.Amount) as TQuant,Sum(a.Cost) as TCost  from  TBStatement as a ,"
                     "TBStdAcct AS b,TBStdTransObject as c where a.AcctId=b.ID and a.TransObjectID=c.TransObjID and "
                     "c.ObjectTypeID=%d  and hideflag=0  Group By a.TransObjectID,b.CurrType",
                     ObjectType);
}

// What holdingSQL sums, from the balance cache: per object of the type and currency of the visible
// accounts holding it, the quantity over all dates and the cost (with the cost left by pairs that
// hold nothing), in exact ten-thousandths, in the order of the select's groups. Only the accounts'
// currencies and hidden flags and the objects' types are read from the book. Equal to the select's
// sums on a book whose lines all belong to a transaction (the book's writers make no other).
struct THeldSums
{
    qint64 Quant = 0, Cost = 0;
};
using THeldByObject = std::map<std::pair<int, int>, THeldSums>; // object, account currency

THeldByObject heldFromCache(jet::Connection &Db, int ObjectType)
{
    QHash<int, int> currencies; // the visible accounts' currencies
    {
        jet::Statement st = Db.prepare(QStringLiteral("SELECT ID, CurrType FROM TBStdAcct WHERE HideFlag=0"));
        while (st.step())
            currencies.insert(int(st.columnInt(0)), int(st.columnInt(1)));
    }
    QSet<int> objects; // the objects of the type
    {
        jet::Statement st = Db.prepare(QStringLiteral("SELECT TransObjID FROM TBStdTransObject WHERE ObjectTypeID=?1"));
        st.bindInt(1, ObjectType);
        while (st.step())
            objects.insert(int(st.columnInt(0)));
    }
    THeldByObject held;
    const auto add = [&](int Acct, int Object, double Quant, double Cost) {
        const auto curr = currencies.constFind(Acct);
        if (curr == currencies.constEnd() || !objects.contains(Object))
            return;
        THeldSums &sums = held[{Object, *curr}];
        sums.Quant += Currency::fromDouble(Quant).raw;
        sums.Cost += Currency::fromDouble(Cost).raw;
    };
    TAcctObjBalanceItemList items;
    AcctObjBalance->CopyItemsTo(items);
    for (const auto &[key, item] : items)
        add(item->AcctID, item->TransObjectID, item->LastSum, item->LastCost);
    for (const auto &[pair, cost] : AcctObjBalance->LeftCosts())
        add(pair.first, pair.second, 0, cost);
    return held;
}

} // namespace

void TStatistic::GetInvestSummary(QStringList &Lines)
{
    const QDate today = jetdate::toDate(jetdate::today());
    ReportSet.CategorySetStr.clear();
    ReportSet.SetBeginDate(jetdate::fromDate(QDate(today.year(), today.month(), 1)));
    ReportSet.SetEndDate(jetdate::fromDate(QDate(today.year(), today.month(), today.daysInMonth())));
    ReportSet.GroupDateSect = 0;
    Lines.clear();

    const QString begin = statisticfmt::sqlDate(ReportSet.GetBeginDate());
    const QString end = statisticfmt::sqlDate(ReportSet.GetEndDate());

    // A query that does not open leaves its figures 0.
    auto income = [&](int AcctType, double &Income, double &Interest) {
        Income = 0;
        Interest = 0;
        Query->SetFiltered(false);
        if (Query->OpenSQL(incomeSQL(AcctType, begin, end))) {
            SumInBaseCurrency(Query, QStringLiteral("Income"), QStringLiteral("Interest"), QStringLiteral("CurrType"),
                              QStringLiteral("CurrType"), Income, Interest);
            Query->Close();
        }
    };
    // The holdings are the balance cache's, which the book keeps; without one (no book's cache) they
    // are summed from every line of the type's objects.
    auto floatGain = [&](int ObjectType) {
        double value = 0, cost = 0;
        Query->SetFiltered(false);
        if (AcctObjBalance && Query->GetConnection()) {
            const int base = investSummaryBaseCurrency();
            try {
                for (const auto &[pair, sums] : heldFromCache(*Query->GetConnection()->GetConnection(), ObjectType)) {
                    value += investSummaryRate(pair.first, base) * Currency::fromRaw(sums.Quant).toDouble();
                    cost += investSummaryRate(pair.second, base) * Currency::fromRaw(sums.Cost).toDouble();
                }
            } catch (const std::exception &e) {
                TErrProcess::WriteExceptionLog(e, QStringLiteral("the holdings of the investing center"));
                value = cost = 0;
            }
        } else if (Query->OpenSQL(holdingSQL(ObjectType))) {
            SumInBaseCurrency(Query, QStringLiteral("TQuant"), QStringLiteral("TCost"), QStringLiteral("TransObjectID"),
                              QStringLiteral("CurrType"), value, cost);
            Query->Close();
        }
        return value - cost;
    };

    double stockIncome = 0, stockInterest = 0;
    income(8, stockIncome, stockInterest);
    const double stockGain = floatGain(3);
    double fundIncome = 0, fundInterest = 0;
    income(10, fundIncome, fundInterest);
    const double fundGain = floatGain(4);
    double bondIncome = 0, bondInterest = 0;
    income(9, bondIncome, bondInterest);

    double currencyResult = 0;
    {
        TCurrencyInvest currencies;
        std::vector<CurrencyRecord> entries;
        // The exchange accounts' balances are the cache's too: only the month's lines (and any
        // later ones) are read.
        const Currency total = currencies.GetInvestTotal(ReportSet, entries, TCurrencyBalances::FromCache);
        currencyResult = total.toDouble() * (PriceMemory ? PriceMemory->GetRate(2, investSummaryBaseCurrency()) : 1.0);
        FreeCurrencyRecords(entries);
    }

    for (double figure : {stockIncome, stockInterest, stockGain, fundIncome, fundInterest, fundGain, bondInterest, currencyResult})
        Lines.append(moneyText(figure));
}
