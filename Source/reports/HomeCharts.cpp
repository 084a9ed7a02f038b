#include "HomeCharts.h"
#include "InvestCharts.h"
#include "RptTotalAsset.h"

#include "CenterData.h"
#include "CenterHooks.h"
#include "LsChart.h"

#include "AcctObjBalance.h"
#include "Book.h"
#include "BusinessUT.h"
#include "DBAccess.h"
#include "ReportSet.h"
#include "Statistic.h"
#include "PriceMemory.h"
#include "Currency.h"
#include "Gbk.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <cstdlib>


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
    // One item per kind and parent category, in the base currency.
    struct Item
    {
        QString Name;
        qint64 Sum = 0; // ten-thousandths
    };
    QList<Item> items;
    if (CenterBookOpen()) {
        TReportSet set;
        set.ReportIndex = 2;
        set.AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
        set.AcctTypeSet = 0x3E;
        set.GroupByCategory = true;
        TDateTime first = 0, last = 0;
        MonthBounds(jetdate::today(), first, last);
        set.SetBeginDate(first);
        set.SetEndDate(last);
        TLsQuery q;
        TStatistic statistic(&q);
        QString sql;
        statistic.GetIncExpSQL(set, false, sql);
        const int base = CenterBaseCurrency();
        QHash<QString, int> index;
        QHash<int, double> rates;
        QHash<int, QString> parents;
        if (q.OpenSQL(sql, jet::FetchMode::ForwardOnly)) {
            for (; !q.Eof(); q.Next()) {
                const double quant = q.FieldByName(u"Quant")->AsFloat();
                if (quant == 0)
                    continue;
                const int object = q.FieldByName(u"TransObjectID")->AsInteger();
                auto rate = rates.find(object);
                if (rate == rates.end())
                    rate = rates.insert(object, PriceMemory ? PriceMemory->GetRate(object, base) : 1.0);
                const qint64 value = Currency::fromDouble(quant * *rate).raw;
                const int father = q.FieldByName(u"FatherID")->AsInteger();
                const QString key = q.FieldByName(u"CType")->AsString() + QLatin1Char(',') + QString::number(father);
                auto it = index.find(key);
                if (it != index.end()) {
                    items[*it].Sum += value;
                    continue;
                }
                QString name = q.FieldByName(u"CName")->AsString();
                if (father > 0) {
                    auto known = parents.find(father);
                    if (known == parents.end()) {
                        TLsQuery c;
                        QString parentName = name;
                        if (c.OpenSQL(QStringLiteral("select CName from TBCategory where ID=%1").arg(father)) && !c.Eof())
                            parentName = c.FieldByName(u"CName")->AsString();
                        known = parents.insert(father, parentName);
                    }
                    name = *known;
                }
                index.insert(key, int(items.size()));
                items << Item{name, value};
            }
        }
    }
    for (const Item &i : items) {
        if (i.Sum > 0)
            Income += i.Sum;
        else
            Expense -= i.Sum;
    }
    if (!Chart)
        return;
    Chart->Clear();
    if (Kind == 0) {
        Chart->SetTitle(QStringLiteral("本月收支对比图"));
        Chart->ShowBars({QStringLiteral("本月")}, {TBarSeriesData{QStringLiteral("收入"), QColor(0, 160, 0), {Income / 10000.0}},
                                     TBarSeriesData{QStringLiteral("支出"), QColor(220, 40, 40), {Expense / 10000.0}}});
        return;
    }
    Chart->SetTitle(Kind == 1 ? QStringLiteral("本月收入构成图") : QStringLiteral("本月支出构成图"));
    // The largest first: eight slices, the rest in one "其它" slice.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return std::llabs(a.Sum) > std::llabs(b.Sum); });
    QList<TChartPoint> slices;
    qint64 other = 0;
    bool marks = true;
    for (const Item &i : items) {
        if (!((Kind == 1 && i.Sum > 0) || (Kind == 2 && i.Sum < 0)))
            continue;
        if (slices.size() < 8) {
            slices << TChartPoint{i.Name, i.Sum / 10000.0};
            if (gbk::byteLength(i.Name) > 10)
                marks = false;
        } else {
            other += i.Sum;
        }
    }
    if (other != 0)
        slices << TChartPoint{QStringLiteral("其它"), other / 10000.0};
    if (slices.isEmpty())
        Chart->ShowNoData();
    else
        Chart->ShowSlices(slices, marks);
}

void InstallCenterChartHooks()
{
    CenterChartHooks().FillAssetChart = [](TLsChart *Chart, int Kind, bool Detail) { FillAssetChart(Chart, Kind, Detail); };
    CenterChartHooks().FillMonthIncExpChart = [](TLsChart *Chart, int Kind, qint64 &Income, qint64 &Expense) {
        FillMonthIncExpChart(Chart, Kind, Income, Expense);
    };
    CenterChartHooks().FillInvestPieChart = [](TLsChart *Chart) { FillInvestPieChart(Chart); };
    // The home page's asset chart reads every line of the book: that read runs beside the open's
    // own loads, so the first window does not wait for both in turn.
    TBook::Hooks().StartFirstWindowReads = [] { reports::PrefetchHomeAssetChart(); };
}
