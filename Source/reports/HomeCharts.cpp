#include "HomeCharts.h"
#include "InvestCharts.h"
#include "RptTotalAsset.h"

#include "CenterData.h"
#include "CenterHooks.h"
#include "LsChart.h"

#include "AcctObjBalance.h"
#include "BusinessUT.h"
#include "DBAccess.h"
#include "ReportSet.h"
#include "Statistic.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QMap>

#include <cmath>


void MonthBounds(TDateTime Today, TDateTime &First, TDateTime &Last)
{
    const QDate d = jetdate::toDate(Today);
    First = jetdate::fromDate(QDate(d.year(), d.month(), 1));
    Last = jetdate::fromDate(QDate(d.year(), d.month(), d.daysInMonth()));
}

void FillAssetChart(TLsChart *Chart, int Kind, bool ByType)
{
    // The centers know no report set: all accounts up to the last transaction date.
    if (!CenterBookOpen()) {
        if (Chart) {
            Chart->Clear();
            static const char *titles[] = {"资产构成图 ()", "债权构成图 ()", "债务构成图 ()"};
            Chart->SetTitle(QString::fromUtf8(titles[Kind == 0 ? 0 : Kind == 1 ? 1 : 2]));
            Chart->ShowNoData();
        }
        return;
    }
    reports::FillAssetChart(Chart, Kind, ByType, nullptr);
}

void FillMonthIncExpChart(TLsChart *Chart, int Kind, qint64 &Income, qint64 &Expense)
{
    Income = Expense = 0;
    if (Kind < 0 || Kind > 2)
        return;
    // One item per kind and top category, in the base currency.
    struct Item
    {
        QString Name;
        double Sum = 0;
    };
    QList<Item> items;
    if (CenterBookOpen()) {
        TReportSet set;
        set.AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
        set.AcctTypeSet = 0x3E;
        set.ListChild = false;
        TDateTime first = 0, last = 0;
        MonthBounds(jetdate::today(), first, last);
        set.SetBeginDate(first);
        set.SetEndDate(last);
        TLsQuery q;
        TStatistic statistic(&q);
        QString sql;
        statistic.GetCategoryIncExpSQL(set, false, sql);
        const int base = CenterBaseCurrency();
        QHash<QString, int> index;
        if (q.OpenSQL(sql, jet::FetchMode::ForwardOnly)) {
            for (; !q.Eof(); q.Next()) {
                const QString key = q.FieldByName(u"ctype")->AsString() + QLatin1Char(',') + q.FieldByName(u"Fatherid")->AsString();
                const int acct = q.FieldByName(u"Acctid")->AsInteger();
                const double quant = q.FieldByName(u"Cquant")->AsFloat();
                const double value = AcctObjBalance ? AcctObjBalance->ConvertAcctSum(acct, base, quant) : quant;
                auto it = index.find(key);
                if (it == index.end()) {
                    const int father = q.FieldByName(u"Fatherid")->AsInteger();
                    QString name = q.FieldByName(u"ccname")->AsString();
                    if (father > 0) {
                        TLsQuery c;
                        if (c.OpenSQL(QStringLiteral("select CName from TBCategory where ID=%1").arg(father)) && !c.Eof())
                            name = c.FieldByName(u"CName")->AsString();
                    }
                    index.insert(key, int(items.size()));
                    items << Item{name, value};
                } else {
                    items[*it].Sum += value;
                }
            }
        }
    }
    double income = 0, expense = 0;
    for (const Item &i : items) {
        if (i.Sum > 0)
            income += i.Sum;
        else
            expense += -i.Sum;
    }
    Income = qint64(std::llround(income * 10000.0));
    Expense = qint64(std::llround(expense * 10000.0));
    if (!Chart)
        return;
    Chart->Clear();
    if (Kind == 0) {
        Chart->SetTitle(QStringLiteral("本月收支对比图"));
        Chart->ShowBars({QStringLiteral("本月")}, {TBarSeriesData{QStringLiteral("收入"), QColor(0, 160, 0), {income}},
                                     TBarSeriesData{QStringLiteral("支出"), QColor(220, 40, 40), {expense}}});
        return;
    }
    Chart->SetTitle(Kind == 1 ? QStringLiteral("本月收入构成图") : QStringLiteral("本月支出构成图"));
    QList<TChartPoint> points;
    for (const Item &i : items)
        if ((Kind == 1 && i.Sum > 0) || (Kind == 2 && i.Sum < 0))
            points << TChartPoint{i.Name, i.Sum};
    Chart->ShowPie(points);
}

void InstallCenterChartHooks()
{
    CenterChartHooks().FillAssetChart = [](TLsChart *Chart, int Kind, bool Detail) { FillAssetChart(Chart, Kind, Detail); };
    CenterChartHooks().FillMonthIncExpChart = [](TLsChart *Chart, int Kind, qint64 &Income, qint64 &Expense) {
        FillMonthIncExpChart(Chart, Kind, Income, Expense);
    };
    CenterChartHooks().FillInvestPieChart = [](TLsChart *Chart) { FillInvestPieChart(Chart); };
}
