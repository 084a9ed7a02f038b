// The holdings, available funds and foreign exchange report pages themselves (nothing stood in
// for), each opened through the main window's controller by class name as the user opens it, on
// options stored as the pages store them, and timed to its first preview page painted, on a generated book of
// 100,000 transactions (LARKSPEND_BENCH_TRANSACTIONS; 1,000,000 for the large run) at about 10,000
// transactions a year up to today: stock deals of three A-share accounts in 40 securities with
// monthly closing prices, currency exchanges in two foreign-exchange accounts, incomes and expenses
// of ten money accounts.
// - BM_Holdings: "股票持仓及盈亏" (the holdings list of the stock accounts);
// - BM_FundUse: "可用资金" (the cash balances of every account at the end of the period);
// - BM_Exchange: "外汇交易一览表";
// - BM_ExchangeDetail: "外汇交易明细表";
// - BM_StockTrend: "市值大势分析图", priced every day of the last year (the market value, cash and
//   index lines of the stock accounts), against its reads stepped bare (it has no model query):
//   the stock accounts' lines read once and the period's prices;
// - BM_PortfolioPie: "投资组合图" (the pie of the holdings by kind of investment, valued today), whose
//   figures come from the balance cache the open loaded, against the bare reads of the rows it takes
//   from the book: the securities, funds and treasury bonds that statement lines name and the
//   accounts' kinds, currencies and hidden flags;
// - BM_InvestingCenter: "投资中心" (its accounts, this month's investment gains and the same pie),
//   against the bare reads of what it must read (centerCase says which rows and why no fewer): this
//   month's lines of the stock, bond and fund accounts, the foreign-exchange accounts' lines from the
//   month's start on, every object's type and the pie's reads; the holdings and the balances over
//   all dates are the balance cache's.
// Each page over three periods (the pie shows today's holdings whatever its period; the center has
// none): the last year up to today (/Year), "所有" (/All: from the book's first
// transaction) and the page's own default options (/Default: a page opened without stored settings);
// and in two forms: _Cold, the page of the last iteration closed and the page opened anew right after
// the book's connection was opened again (the first click after the start); _Warm, the page's "刷新"
// again. Each iteration also times, one after the other, a bare SQLite statement of the same rows
// without grouping or sorting (floor_ms: on a new connection for _Cold, on one kept open for _Warm)
// and the page's own query through the data layer (query_ms; the trend has none). Goal: the first
// preview page within twice the floor and 50 ms (goal_ms); peak_MiB: the memory the process took for
// the page.
//
// The generated book is made once per size into bench/books/ beside the benchmark and reused; the
// closing prices are written into the installation's public database, which the main window's first
// open copies into the user's data folder and attaches.
#include "RptExchange.h"
#include "RptExchangeDetail.h"
#include "RptFundUse.h"
#include "RptHoldSecuInvest.h"
#include "RptStockTrend.h"
#include "RptinvestChart.h"
#include "HomeCharts.h"
#include "PeriodPresets.h"
#include "ReportForm.h"

#include "InvestingCenter.h"
#include "LsChart.h"
#include "tvDatetimePicker.h"

#include "AcctObjBalance.h"
#include "AssetSums.h"
#include "BusinessUT.h"
#include "InvestSurvey.h"
#include "ReportSet.h"
#include "Statistic.h"

#include "BenchBook.h"
#include "ReportBench.h"
#include "JetConnection.h"
#include "JetDate.h"

#include <QApplication>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int FirstStockAcct = DealBookShape::FirstStockAcct;

int Transactions() { return benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000); }

double today() { return std::trunc(jetdate::today()); }
double yearAgo() { return today() - 365; }

reportbench::MainWindowBook &mainWindow()
{
    InstallCenterChartHooks(); // the centers' charts, as the program installs them before its window
    static auto *m = new reportbench::MainWindowBook("bench_rpt_invest", DealBookFile(DealBook::Invest, Transactions()),
                                                     [](const QString &Shared) { AddDealBookPrices(Shared, Transactions(), true); });
    return *m;
}

using reportbench::Period;
using reportbench::PageCase;

// The page's own query over the period, through the data layer, walked forward: its rows.
qint64 walk(const QString &Sql)
{
    TLsQuery q;
    qint64 n = 0;
    if (q.OpenSQL(Sql, jet::FetchMode::ForwardOnly))
        for (; !q.Eof(); q.Next())
            ++n;
    return n;
}

// A report set over the period of a case's query.
void queryPeriod(TReportSet &Set, double Begin, double End)
{
    Set.DateSectIndex = reports::PeriodCustom;
    Set.SetBeginDate(Begin);
    Set.SetEndDate(End);
}

template <class T>
std::function<reports::TReportFormFm *(Period)> maker()
{
    return [](Period P) { return reportbench::makePage<T>(P, yearAgo(), today()); };
}

PageCase holdings()
{
    return {QStringLiteral("TRptHoldSecuInvestFM"), maker<reports::TRptHoldSecuInvestFM>(),
            [](double Begin, double End) {
                TReportSet set;
                queryPeriod(set, Begin, End);
                set.InvestKind = 3;
                set.SecuTypeStr = QStringLiteral("1");
                TBondInvestSurvey survey;
                std::vector<BondInvestRecord> list;
                survey.GetHoldSecuList(set, list);
                return qint64(list.size());
            },
            QStringLiteral("SELECT a.AcctID, a.TransObjectID, (iif(a.TransDate>=?1 AND a.Amount>0,a.Amount,0)), "
                           "(iif(a.TransDate>=?1 AND a.Amount<0,a.Amount,0)), (iif(a.TransDate>=?1 AND a.ESum<0,a.ESum,0)), "
                           "(iif(a.TransDate>=?1 AND a.ESum>0,a.ESum,0)), (iif(a.TransDate>=?1 AND a.ESum>0,a.ESum+a.Cost,0)), "
                           "(iif(a.TransDate>=?1,d.TotalFee,0)), (a.Amount), (a.Cost), b.SecuCode, b.SecuName "
                           "FROM TBSecurityAcct s CROSS JOIN TBStatement a ON a.AcctID=s.AcctID "
                           "JOIN TBStdAcct c ON c.ID=a.AcctID AND c.HideFlag=0 JOIN TBSecurities b ON b.TransObjID=a.TransObjectID "
                           "LEFT JOIN TBTransaction d ON d.ID=a.TransID WHERE s.SecuAcctType=1 AND a.TransDate<=?2 "
                           "")};
}

PageCase fundUse()
{
    return {QStringLiteral("TRptFundUseFm"), maker<reports::TRptFundUseFm>(),
            [](double, double End) {
                TReportSet set;
                set.AcctTypeSetStr = QStringLiteral("1,2,3,4,5,8,9,10,12");
                set.SetEndDate(End);
                TStatistic statistic;
                QString sql;
                statistic.GetHoldingSQL(set, sql);
                return walk(sql);
            },
            QStringLiteral("SELECT a.AcctID, a.TransObjectID, (a.Amount) AS Q, c.AcctType, c.CurrType "
                           "FROM TBStdAcct c CROSS JOIN TBStatement a ON a.AcctID=c.ID "
                           "JOIN TBStdTransObject o ON o.TransObjID=a.TransObjectID AND o.ObjectTypeID=1 "
                           "WHERE c.HideFlag=0 AND c.AcctType IN (1,2,3,4,5,8,9,10,12) AND a.TransDate<=?2 "
                           "")};
}

PageCase exchange()
{
    return {QStringLiteral("TRptExchangeFm"), maker<reports::TRptExchangeFm>(),
            [](double Begin, double End) {
                TReportSet set;
                queryPeriod(set, Begin, End);
                TCurrencyInvest invest;
                std::vector<CurrencyRecord> list;
                invest.GetInvestItems(set, list);
                return qint64(list.size());
            },
            QStringLiteral("SELECT a.AcctID, a.TransObjectID, (iif(a.TransDate>=?1 AND a.Amount>0 AND b.TransType=5,a.Amount,0)), "
                           "(iif(a.TransDate>=?1 AND a.Amount<0 AND b.TransType=5,a.Amount,0)), (a.Amount), "
                           "(iif(a.TransDate<?1,a.Amount,0)), (iif(a.TransDate>=?1 AND a.Amount>0 AND b.TransType<>5,a.Amount,0)), "
                           "(iif(a.TransDate>=?1 AND a.Amount<0 AND b.TransType<>5,a.Amount,0)) "
                           "FROM TBStdAcct c CROSS JOIN TBStatement a ON a.AcctID=c.ID "
                           "LEFT JOIN TBTransaction b ON b.ID=a.TransID WHERE c.HideFlag=0 AND c.AcctType=12 AND a.TransDate<=?2 "
                           "")};
}

PageCase exchangeDetail()
{
    return {QStringLiteral("TRptExchangeDetailFm"), maker<reports::TRptExchangeDetailFm>(),
            [](double Begin, double End) {
                TReportSet set;
                queryPeriod(set, Begin, End);
                TStatistic statistic;
                QString sql;
                statistic.GetExchangeDetailSQL(set, sql);
                return walk(sql);
            },
            QStringLiteral("SELECT c.ID, c.Name, a.*, t.Name FROM TBStdAcct c JOIN TBTransaction a ON (a.AcctNo1=c.ID OR "
                           "(a.AcctNo2=c.ID AND a.AcctNo2<>a.AcctNo1)) JOIN TBTransType t ON t.ID=a.TransType "
                           "WHERE c.AcctType=12 AND c.HideFlag=0 AND a.TDate>=?1 AND a.TDate<=?2")};
}

void runCold(benchmark::State &state, const PageCase &c, Period P)
{
    reportbench::runPageCold(state, c, P, mainWindow(), Transactions());
}

void runWarm(benchmark::State &state, const PageCase &c, Period P)
{
    reportbench::runPageWarm(state, c, P, mainWindow(), Transactions());
}

// The trend page: a page of its own, not a report page; its period set on the pickers as the user
// types it (the page's own for Default; from the book's first transaction for All).
reports::TRptStockTrendFM *newTrend(Period P)
{
    auto *p = new reports::TRptStockTrendFM;
    if (P == Period::Default)
        return p;
    double begin = yearAgo(), end = today();
    if (P == Period::All)
        reportbench::allDates(begin, end);
    p->edBeginDate->SetDate(begin);
    p->edEndDate->SetDate(end);
    return p;
}

// What the trend page must read, stepped bare (no grouping, no sort): the stock accounts' lines
// (their securities and their cash) once up to the period's end, and the period's prices.
qint64 trendFloor(reportbench::BareBook &B, double From, double To)
{
    const QString accts = QStringLiteral("%1,%2,%3").arg(FirstStockAcct).arg(FirstStockAcct + 1).arg(FirstStockAcct + 2);
    return B.run(QStringLiteral("SELECT a.AcctID,a.TransDate,a.TransObjectID,a.Amount FROM TBStatement a "
                                "WHERE a.AcctID IN (%1) AND a.TransDate<=?2")
                     .arg(accts),
                 From, To)
        + B.run(QStringLiteral("SELECT a.TransObjID,b.PriceDate,b.Price/b.ObjectQuant FROM TBSecurities a JOIN lslink.TBSecuPrice b "
                               "ON a.SecuCode=b.SecuCode WHERE b.ObjType=3 AND b.PriceDate>=?1 AND b.PriceDate<=?2"),
                From, To);
}

// The trend page as the user opens it through the controller, its period stored as the page stores
// it (nothing stored for Default), against the floor of its reads over the days it shows.
reportbench::ControllerCase trendCase(Period P)
{
    reportbench::ControllerCase c;
    c.Name = QStringLiteral("TRptStockTrendFM");
    if (P != Period::Default)
        c.Store = [P] { const std::unique_ptr<reports::TRptStockTrendFM> model(newTrend(P)); }; // stored as it closes
    c.Floor = trendFloor;
    c.Done = [](TChildForm *Page) { return !static_cast<reports::TRptStockTrendFM *>(Page)->Dates.isEmpty(); };
    c.Refresh = [](TChildForm *Page) { static_cast<reports::TRptStockTrendFM *>(Page)->Sprefurbish->click(); };
    c.Counters = [](benchmark::State &State, TChildForm *Page) {
        State.counters["days"] = static_cast<reports::TRptStockTrendFM *>(Page)->Dates.size();
    };
    return c;
}

void BM_StockTrend_Cold(benchmark::State &state, Period P)
{
    reportbench::runThroughController(state, mainWindow(), trendCase(P), true, Transactions());
}

void BM_StockTrend_Warm(benchmark::State &state, Period P)
{
    reportbench::runThroughController(state, mainWindow(), trendCase(P), false, Transactions());
}

// What the portfolio pie reads from the book, bare: the securities, funds and treasury bonds that
// some statement line names (each found in the lines' object index) and every account's kind,
// currency and hidden flag. Its holdings are the balance cache's, loaded when the book opened.
qint64 pieFloor(reportbench::BareBook &B)
{
    return B.run(QStringLiteral("SELECT b.TransObjID, b.SecuType FROM TBStdTransObject a JOIN TBSecurities b ON "
                                "b.TransObjID=a.TransObjID WHERE EXISTS (SELECT 1 FROM TBStatement s WHERE "
                                "s.TransObjectID=b.TransObjID)"))
        + B.run(QStringLiteral("SELECT f.TransObjID FROM TBOpenFund f WHERE EXISTS (SELECT 1 FROM TBStatement s WHERE "
                               "s.TransObjectID=f.TransObjID)"))
        + B.run(QStringLiteral("SELECT d.TransObjID FROM TBDebtObject d WHERE EXISTS (SELECT 1 FROM TBStatement s WHERE "
                               "s.TransObjectID=d.TransObjID)"))
        + B.run(QStringLiteral("SELECT ID, AcctType, CurrType, HideFlag FROM TBStdAcct"));
}

TLsChart *pieOf(TChildForm *Page)
{
    if (auto *pie = qobject_cast<reports::TRptinvestChartFM *>(Page))
        return pie->ChartProperty;
    return Page ? Page->findChild<TLsChart *>(QStringLiteral("ChartProperty")) : nullptr;
}

// The slices the page's pie shows.
bool pieShown(TChildForm *Page)
{
    const TLsChart *chart = pieOf(Page);
    return chart && chart->PointCount() > 0;
}

void pieCounters(benchmark::State &State, TChildForm *Page) { State.counters["slices"] = pieOf(Page)->PointCount(); }

reportbench::ControllerCase pieCase(Period P)
{
    PageCase page{QStringLiteral("TRptinvestChartFM"), maker<reports::TRptinvestChartFM>(),
                  [](double, double) {
                      TStringValueList rows;
                      AcctObjBalance->GetInvestDistribution(rows, reports::BaseCurrencyId());
                      return qint64(rows.size());
                  },
                  QString(), pieShown, pieCounters};
    reportbench::ControllerCase c = reportbench::reportCase(page, P);
    c.Floor = [](reportbench::BareBook &B, double, double) { return pieFloor(B); };
    return c;
}

void BM_PortfolioPie_Cold(benchmark::State &state, Period P)
{
    reportbench::runThroughController(state, mainWindow(), pieCase(P), true, Transactions());
}

void BM_PortfolioPie_Warm(benchmark::State &state, Period P)
{
    reportbench::runThroughController(state, mainWindow(), pieCase(P), false, Transactions());
}

// Whether the center's eight figures of the month, taken from the balance cache, are those that the
// selects over every line give (the figures the page showed before it used the cache), printed as
// same_figures (1: equal). Run once, after the timed iterations.
bool sameFiguresAsEveryLine()
{
    QStringList fromCache, fromLines;
    TStatistic().GetInvestSummary(fromCache);
    TAcctObjBalance *cache = AcctObjBalance;
    AcctObjBalance = nullptr; // without a cache the summary sums every line
    TStatistic().GetInvestSummary(fromLines);
    AcctObjBalance = cache;
    if (fromCache != fromLines)
        std::fprintf(stderr, "the center's figures: %s from the cache, %s from every line\n",
                     qPrintable(fromCache.join(QLatin1Char(' '))), qPrintable(fromLines.join(QLatin1Char(' '))));
    return fromCache.size() == 8 && fromCache == fromLines;
}

// This month, the period of the center's gains.
bool thisMonth(TChildForm *, double &Begin, double &End)
{
    const QDate d = QDate::currentDate();
    Begin = jetdate::fromDate(QDate(d.year(), d.month(), 1));
    End = jetdate::fromDate(QDate(d.year(), d.month(), d.daysInMonth()));
    return true;
}

// The investing center as the user opens it from the side bar, on its own sections (its pie drawn by
// the report subsystem's filler, as the program installs it), against the bare reads of what it
// must read, over this month (Begin to End):
// - this month's lines of the visible stock, bond and fund accounts with their transaction's kind:
//   the month's realised gains and interest, which no cache holds;
// - the lines of the visible foreign-exchange accounts from the month's first day on, with their
//   transaction's kind: the month's purchases, sales and other money in and out, and what the
//   accounts' balances over all dates (the balance cache's) hold after the month's end;
// - every object's type (which objects are securities and funds) and the pie's reads, the
//   accounts' kinds, currencies and hidden flags among them.
// No fewer: the holdings of securities and funds with their cost, and each account's balance of
// each currency over all dates, are the balance cache's, loaded when the book opened (no line
// before the month is read); a month's gains, interest and dealings are sums of that month's lines
// alone, and no cache holds them.
reportbench::ControllerCase centerCase()
{
    reportbench::ControllerCase c;
    c.Name = QStringLiteral("TInvestingCenterFm");
    c.Shown = thisMonth;
    c.Floor = [](reportbench::BareBook &B, double Begin, double End) {
        return B.run(QStringLiteral("SELECT a.AcctID, a.TransDate, a.Cost, a.ESum, c.TransType "
                                    "FROM TBStdAcct b CROSS JOIN TBStatement a ON a.AcctID=b.ID LEFT JOIN TBTransaction c "
                                    "ON c.ID=a.TransID WHERE b.AcctType IN (8,9,10) AND b.HideFlag=0 AND a.TransDate>=?1 "
                                    "AND a.TransDate<=?2"),
                     Begin, End)
            + B.run(QStringLiteral("SELECT a.AcctID, a.TransObjectID, a.Amount, a.TransDate, t.TransType FROM TBStdAcct c "
                                   "CROSS JOIN TBStatement a ON a.AcctID=c.ID LEFT JOIN TBTransaction t ON t.ID=a.TransID "
                                   "WHERE c.HideFlag=0 AND c.AcctType=12 AND a.TransDate>=?1"),
                    Begin, End)
            + B.run(QStringLiteral("SELECT TransObjID, ObjectTypeID FROM TBStdTransObject")) + pieFloor(B);
    };
    c.Done = [](TChildForm *Page) { return pieShown(Page); };
    c.Refresh = [](TChildForm *Page) { Page->RefreshData(); };
    c.Counters = [](benchmark::State &State, TChildForm *Page) {
        pieCounters(State, Page);
        State.counters["same_figures"] = sameFiguresAsEveryLine() ? 1 : 0;
    };
    return c;
}

void BM_InvestingCenter_Cold(benchmark::State &state)
{
    reportbench::runThroughController(state, mainWindow(), centerCase(), true, Transactions());
}

void BM_InvestingCenter_Warm(benchmark::State &state)
{
    reportbench::runThroughController(state, mainWindow(), centerCase(), false, Transactions());
}

void BM_Holdings_Cold(benchmark::State &state, Period P) { runCold(state, holdings(), P); }
void BM_Holdings_Warm(benchmark::State &state, Period P) { runWarm(state, holdings(), P); }
void BM_FundUse_Cold(benchmark::State &state, Period P) { runCold(state, fundUse(), P); }
void BM_FundUse_Warm(benchmark::State &state, Period P) { runWarm(state, fundUse(), P); }
void BM_Exchange_Cold(benchmark::State &state, Period P) { runCold(state, exchange(), P); }
void BM_Exchange_Warm(benchmark::State &state, Period P) { runWarm(state, exchange(), P); }
void BM_ExchangeDetail_Cold(benchmark::State &state, Period P) { runCold(state, exchangeDetail(), P); }
void BM_ExchangeDetail_Warm(benchmark::State &state, Period P) { runWarm(state, exchangeDetail(), P); }

REPORT_PERIOD_BENCHMARKS(BM_Holdings_Cold, 5)
REPORT_PERIOD_BENCHMARKS(BM_Holdings_Warm, 9)
REPORT_PERIOD_BENCHMARKS(BM_FundUse_Cold, 5)
REPORT_PERIOD_BENCHMARKS(BM_FundUse_Warm, 9)
REPORT_PERIOD_BENCHMARKS(BM_Exchange_Cold, 5)
REPORT_PERIOD_BENCHMARKS(BM_Exchange_Warm, 9)
REPORT_PERIOD_BENCHMARKS(BM_ExchangeDetail_Cold, 5)
REPORT_PERIOD_BENCHMARKS(BM_ExchangeDetail_Warm, 9)
REPORT_PERIOD_BENCHMARKS(BM_StockTrend_Cold, 5)
REPORT_PERIOD_BENCHMARKS(BM_StockTrend_Warm, 9)
REPORT_PERIOD_BENCHMARKS(BM_PortfolioPie_Cold, 5)
REPORT_PERIOD_BENCHMARKS(BM_PortfolioPie_Warm, 9)
BENCHMARK(BM_InvestingCenter_Cold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(reportbench::iterations(5));
BENCHMARK(BM_InvestingCenter_Warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(reportbench::iterations(9));

} // namespace
