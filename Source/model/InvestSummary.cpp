// The investing center's eight figures of the current month, in the book's base currency.
#include "Statistic.h"

#include "Book.h"
#include "InvestSurvey.h"
#include "PriceMemory.h"
#include "StatisticFormat.h"

#include <QDate>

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
    auto floatGain = [&](int ObjectType) {
        double value = 0, cost = 0;
        Query->SetFiltered(false);
        if (Query->OpenSQL(holdingSQL(ObjectType))) {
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
        const Currency total = currencies.GetInvestTotal(ReportSet, entries);
        currencyResult = total.toDouble() * (PriceMemory ? PriceMemory->GetRate(2, investSummaryBaseCurrency()) : 1.0);
        FreeCurrencyRecords(entries);
    }

    for (double figure : {stockIncome, stockInterest, stockGain, fundIncome, fundInterest, fundGain, bondInterest, currencyResult})
        Lines.append(moneyText(figure));
}
