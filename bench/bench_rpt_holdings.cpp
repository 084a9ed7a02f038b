// The holdings and investment report pages themselves (nothing stood in for), each opened through
// the main window's controller by class name as the user opens it, on options stored as the pages
// store them, and timed to its first preview page painted, on a generated book of 100,000 transactions
// (LARKSPEND_BENCH_TRANSACTIONS; 1,000,000 for the large run) at about 10,000 transactions a year up
// to today: stock deals of three A-share accounts in 40 securities with monthly closing prices,
// purchases and sales of 200 household goods, incomes and expenses of ten money accounts.
// - BM_StockOverview: "股票投资一览表" (the survey of the stock accounts);
// - BM_StockDealings: "股票交易明细表";
// - BM_GoodsList: "家居物品清单" (the goods account's holdings at the end of the period);
// - BM_GoodsMovements: "物品变动明细".
// Each over three periods: the last year up to today (/Year), "所有" (/All: the whole book) and the
// page's own default options (/Default: a page opened without stored settings); and in two forms:
// _Cold, the page of the last iteration closed and the page opened anew right after the book's
// connection was opened again (the first click after the start); _Warm, the page's "刷新" again. Each
// iteration also times, one after the other, a bare SQLite statement of the same rows without
// grouping or sorting (floor_ms: on a new connection for _Cold, on one kept open for _Warm) and the
// page's own query through the data layer (query_ms). Goal: the first preview page within twice the
// floor and 50 ms (goal_ms); peak_MiB: the memory the process took for the page.
//
// The generated book is made once per size into bench/books/ beside the benchmark and reused; the
// closing prices are written into the installation's public database, which the main window's first
// open copies into the user's data folder and attaches.
#include "RptBondInvest.h"
#include "RptBondInvestDetail.h"
#include "RptCheckPrac.h"
#include "RptPracChangeDetail.h"
#include "PeriodPresets.h"
#include "ReportForm.h"

#include "BusinessUT.h"
#include "InvestSurvey.h"
#include "ReportSet.h"
#include "Statistic.h"

#include "BenchBook.h"
#include "ReportBench.h"
#include "JetConnection.h"
#include "JetDate.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

int Transactions() { return benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000); }

double today() { return std::trunc(jetdate::today()); }
double yearAgo() { return today() - 365; }

reportbench::MainWindowBook &mainWindow()
{
    static auto *m = new reportbench::MainWindowBook("bench_rpt_holdings", DealBookFile(DealBook::Holdings, Transactions()),
                                                     [](const QString &Shared) { AddDealBookPrices(Shared, Transactions(), false); });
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

PageCase stockOverview()
{
    return {QStringLiteral("TRptBondInvestFM"), maker<reports::TRptBondInvestFM>(),
            [](double Begin, double End) {
                TReportSet set;
                queryPeriod(set, Begin, End);
                set.InvestKind = 3;
                set.SecuTypeStr = QStringLiteral("1");
                TBondInvestSurvey survey;
                std::vector<BondInvestRecord> list;
                survey.GetSurveyItems(set, list);
                return qint64(list.size());
            },
            // Each column the page needs read bare (the page works out what counts in the period).
            QStringLiteral("SELECT a.AcctID, a.TransObjectID, a.TransDate, a.Amount, a.ESum, a.Cost, d.TotalFee, b.SecuCode, "
                           "b.SecuName "
                           "FROM TBSecurityAcct s CROSS JOIN TBStatement a ON a.AcctID=s.AcctID "
                           "JOIN TBStdAcct c ON c.ID=a.AcctID AND c.HideFlag=0 JOIN TBSecurities b ON b.TransObjID=a.TransObjectID "
                           "LEFT JOIN TBTransaction d ON d.ID=a.TransID WHERE s.SecuAcctType=1 AND a.TransDate<=?2")};
}

PageCase stockDealings()
{
    return {QStringLiteral("TRptBondInvestDetailFm"), maker<reports::TRptBondInvestDetailFm>(),
            [](double Begin, double End) {
                TReportSet set;
                queryPeriod(set, Begin, End);
                set.InvestKind = 3;
                set.SecuTypeStr = QStringLiteral("1");
                TStatistic statistic;
                QString sql;
                statistic.GetInvestDetailSQL(set, sql);
                return walk(sql);
            },
            // The line's object and its account's currency read bare: the page tells cash from shares.
            QStringLiteral("SELECT e.AcctNo1, e.AssetID1, a.TransID, a.TransDate, a.TransObjectID, c.CurrType, a.Amount, "
                           "a.Cost, e.TransType, t.Name, e.Price, e.Commission, e.TotalFee, e.Sum1 "
                           "FROM TBStdAcct c CROSS JOIN TBStatement a ON a.AcctID=c.ID "
                           "JOIN TBTransaction e ON e.ID=a.TransID JOIN TBTransType t ON t.ID=e.TransType "
                           "WHERE c.HideFlag=0 AND c.AcctType=8 AND a.TransDate>=?1 AND a.TransDate<=?2 "
                           "")};
}

PageCase goodsList()
{
    return {QStringLiteral("TRptCheckPracFM"), maker<reports::TRptCheckPracFM>(),
            [](double, double End) {
                TReportSet set;
                set.AcctTypeSetStr = QStringLiteral("11");
                set.SetEndDate(End);
                TStatistic statistic;
                QString sql;
                statistic.GetHoldingSQL(set, sql);
                return walk(sql);
            },
            QStringLiteral("SELECT a.AcctID, a.TransObjectID, (a.Amount) AS Q, g.PracName, g.Type, p.TypeName, g.value "
                           "FROM TBStdAcct c CROSS JOIN TBStatement a ON a.AcctID=c.ID "
                           "JOIN TBPracObj g ON g.TransObjID=a.TransObjectID JOIN TBPracType p ON p.ID=g.Type "
                           "WHERE c.HideFlag=0 AND c.AcctType=11 AND a.TransDate<=?2")};
}

PageCase goodsMovements()
{
    return {QStringLiteral("TRptPracChangeDetailFm"), maker<reports::TRptPracChangeDetailFm>(),
            [](double Begin, double End) {
                TReportSet set;
                queryPeriod(set, Begin, End);
                set.AcctTypeSetStr = QStringLiteral("11");
                TStatistic statistic;
                QString sql;
                statistic.GetPracChangeDetailSQL(set, sql);
                return walk(sql);
            },
            QStringLiteral("SELECT a.AcctID, a.TransObjectID, a.TransID, a.TransDate, (a.Amount), e.TransType, t.Name, c.Name, "
                           "o.ObjName, g.MessureObjID, e.Sum2 FROM TBStdAcct c CROSS JOIN TBStatement a ON a.AcctID=c.ID "
                           "JOIN TBStdTransObject o ON o.TransObjID=a.TransObjectID AND "
                           "o.ObjectTypeID=2 JOIN TBTransaction e ON e.ID=a.TransID JOIN TBTransType t ON t.ID=e.TransType "
                           "LEFT JOIN TBPracObj g ON g.TransObjID=a.TransObjectID WHERE c.HideFlag=0 AND c.AcctType=11 AND "
                           "a.TransDate>=?1 AND a.TransDate<=?2")};
}

void runCold(benchmark::State &state, const PageCase &c, Period P)
{
    reportbench::runPageCold(state, c, P, mainWindow(), Transactions());
}

void runWarm(benchmark::State &state, const PageCase &c, Period P)
{
    reportbench::runPageWarm(state, c, P, mainWindow(), Transactions());
}

void BM_StockOverview_Cold(benchmark::State &state, Period P) { runCold(state, stockOverview(), P); }
void BM_StockOverview_Warm(benchmark::State &state, Period P) { runWarm(state, stockOverview(), P); }
void BM_StockDealings_Cold(benchmark::State &state, Period P) { runCold(state, stockDealings(), P); }
void BM_StockDealings_Warm(benchmark::State &state, Period P) { runWarm(state, stockDealings(), P); }
void BM_GoodsList_Cold(benchmark::State &state, Period P) { runCold(state, goodsList(), P); }
void BM_GoodsList_Warm(benchmark::State &state, Period P) { runWarm(state, goodsList(), P); }
void BM_GoodsMovements_Cold(benchmark::State &state, Period P) { runCold(state, goodsMovements(), P); }
void BM_GoodsMovements_Warm(benchmark::State &state, Period P) { runWarm(state, goodsMovements(), P); }

REPORT_PERIOD_BENCHMARKS(BM_StockOverview_Cold, 5)
REPORT_PERIOD_BENCHMARKS(BM_StockOverview_Warm, 9)
REPORT_PERIOD_BENCHMARKS(BM_StockDealings_Cold, 5)
REPORT_PERIOD_BENCHMARKS(BM_StockDealings_Warm, 9)
REPORT_PERIOD_BENCHMARKS(BM_GoodsList_Cold, 5)
REPORT_PERIOD_BENCHMARKS(BM_GoodsList_Warm, 9)
REPORT_PERIOD_BENCHMARKS(BM_GoodsMovements_Cold, 5)
REPORT_PERIOD_BENCHMARKS(BM_GoodsMovements_Warm, 9)

} // namespace
