// The holdings and investment report pages themselves (nothing stood in for), each built to its
// first preview page painted as the user waits for it, on a generated book of 100,000 transactions
// (LARKSPEND_BENCH_TRANSACTIONS; 1,000,000 for the large run) at about 10,000 transactions a year up
// to today: stock deals of three A-share accounts in 40 securities with monthly closing prices,
// purchases and sales of 200 household goods, incomes and expenses of ten money accounts.
// - BM_StockOverview: "股票投资一览表" (the survey of the stock accounts);
// - BM_StockDealings: "股票交易明细表";
// - BM_GoodsList: "家居物品清单" (the goods account's holdings at the end of the period);
// - BM_GoodsMovements: "物品变动明细".
// Each over three periods: the last year up to today (/Year), "所有" (/All: the whole book) and the
// page's own default options (/Default: a page made without stored settings); and in two forms:
// _Cold, a new page right after the book's connection was opened again (the first click after the
// start); _Warm, the page's "刷新" again. Each iteration also times, one after the other, the page's
// own query through the data layer (query_ms) and a bare SQLite statement of the same rows on the
// same file (floor_ms: on a new connection for _Cold). Goal: the first preview page within twice the
// floor and 50 ms (goal_ms); peak_MiB: the memory the process took for the page.
//
// The generated book is made once per size into bench/books/ beside the benchmark and reused.
#include "RptBondInvest.h"
#include "RptBondInvestDetail.h"
#include "RptCheckPrac.h"
#include "RptPracChangeDetail.h"
#include "PeriodPresets.h"
#include "ReportForm.h"

#include "ThemeUI.h"

#include "AcctObjBalance.h"
#include "BusinessUT.h"
#include "DicTable.h"
#include "InvestSurvey.h"
#include "PriceMemory.h"
#include "ReportSet.h"
#include "Statistic.h"

#include "BenchBook.h"
#include "ReportBench.h"
#include "JetConnection.h"
#include "JetDate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPushButton>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int Securities = DealBookShape::Securities;
constexpr int YearTransactions = DealBookShape::YearTransactions;

int Transactions() { return benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000); }

double today() { return std::trunc(jetdate::today()); }
double yearAgo() { return today() - 365; }

QApplication &app()
{
    static int argc = 1;
    static char name[] = "bench_rpt_holdings";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the book and the pages outlive the benchmark's own statics.
    static QApplication *a = [] {
        auto *made = new QApplication(argc, argv);
        CreateThemeHolder();
        return made;
    }();
    return *a;
}

struct Book : BenchBook
{
    std::unique_ptr<TPriceMemory> prices;
    QString shared;
    Book() : BenchBook(DealBookFile(DealBook::Holdings, Transactions()), InPlace)
    {
        open();
        // The closing prices of the shared public database: the 15th of every month.
        shared = copyData(QStringLiteral("lslink.mdb"));
        {
            jet::Connection db;
            db.open(shared);
            jet::Transaction unit(db);
            jet::Statement price = db.prepare(QStringLiteral(
                "INSERT INTO TBSecuPrice (SecuCode, Pricedate, Price, ObjectQuant, CurrType, ObjType) VALUES (?1, ?2, ?3, 1, 1, 3)"));
            const double last = today();
            const double first = last - std::ceil(double(Transactions()) * 365.25 / YearTransactions);
            for (double d = first; d <= last; d += 30)
                for (int s = 0; s < Securities; ++s) {
                    price.bindText(1, QString::number(600000 + s));
                    price.bindDouble(2, d);
                    price.bindDouble(3, 5 + double(int(d) % 2000) / 100);
                    price.run();
                    price.reset();
                }
            unit.commit();
            db.close();
        }
        attach();
        prices = std::make_unique<TPriceMemory>();
        prices->Load();
        PriceMemory = prices.get();
        RebuildDicTables();
        InitAcctObjBalance();
    }
    void attach() { connection.GetConnection()->attach(shared, QStringLiteral("lslink")); }
    // The connection opened again: nothing read on it yet.
    void reopen()
    {
        connection.Close();
        connection.Open();
        attach();
    }
};

Book &book()
{
    static Book *b = new Book;
    return *b;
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
    return {maker<reports::TRptBondInvestFM>(),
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
            QStringLiteral("SELECT a.AcctID, a.TransObjectID, (iif(a.TransDate>=?1 AND a.Amount>0,a.Amount,0)), "
                           "(iif(a.TransDate>=?1 AND a.Amount<0,a.Amount,0)), (iif(a.TransDate>=?1 AND a.ESum<0,a.ESum,0)), "
                           "(iif(a.TransDate>=?1 AND a.ESum>0,a.ESum,0)), (iif(a.TransDate>=?1 AND a.ESum>0,a.ESum+a.Cost,0)), "
                           "(iif(a.TransDate>=?1,d.TotalFee,0)), (a.Amount), (a.Cost), b.SecuCode, b.SecuName "
                           "FROM TBSecurityAcct s CROSS JOIN TBStatement a ON a.AcctID=s.AcctID "
                           "JOIN TBStdAcct c ON c.ID=a.AcctID AND c.HideFlag=0 JOIN TBSecurities b ON b.TransObjID=a.TransObjectID "
                           "LEFT JOIN TBTransaction d ON d.ID=a.TransID WHERE s.SecuAcctType=1 AND a.TransDate<=?2 "
                           "")};
}

PageCase stockDealings()
{
    return {maker<reports::TRptBondInvestDetailFm>(),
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
            QStringLiteral("SELECT e.AcctNo1, e.AssetID1, a.TransID, a.TransDate, (iif(a.TransObjectID=c.CurrType,a.Amount,0)), "
                           "(a.Cost), e.TransType, t.Name, e.Price, e.Commission, e.TotalFee, e.Sum1 "
                           "FROM TBStdAcct c CROSS JOIN TBStatement a ON a.AcctID=c.ID "
                           "JOIN TBTransaction e ON e.ID=a.TransID JOIN TBTransType t ON t.ID=e.TransType "
                           "WHERE c.HideFlag=0 AND c.AcctType=8 AND a.TransDate>=?1 AND a.TransDate<=?2 "
                           "")};
}

PageCase goodsList()
{
    return {maker<reports::TRptCheckPracFM>(),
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
    return {maker<reports::TRptPracChangeDetailFm>(),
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

reportbench::BookAccess access()
{
    Book &b = book();
    return {b.file, b.shared, [&b] { b.reopen(); }};
}

void runCold(benchmark::State &state, const PageCase &c, Period P)
{
    app();
    reportbench::runPageCold(state, c, P, access(), Transactions());
}

void runWarm(benchmark::State &state, const PageCase &c, Period P)
{
    app();
    reportbench::runPageWarm(state, c, P, access(), Transactions());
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
