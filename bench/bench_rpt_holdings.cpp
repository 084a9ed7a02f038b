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

constexpr int MoneyAccounts = 10;
constexpr int FirstStockAcct = 11, StockAccounts = 3, GoodsAcct = 14;
constexpr int Securities = 40, FirstSecurity = 100;
constexpr int GoodsItems = 200, FirstGoods = 300;
constexpr int YearTransactions = 10000;

int Transactions() { return benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000); }

double today() { return std::trunc(jetdate::today()); }
double yearAgo() { return today() - 365; }

// Writes the book's rows into the closed template copy File.
void generate(const QString &File, int Count)
{
    jet::Connection db;
    db.open(File);
    db.executeNative(QStringLiteral("PRAGMA synchronous=OFF"));
    jet::Transaction unit(db);
    db.executeNative(QStringLiteral("DELETE FROM TBPracType"));
    db.executeNative(QStringLiteral("INSERT INTO TBPracType (ID, TypeName) VALUES (1, '家用电器'), (2, '家具家私'), "
                                    "(3, '数码产品'), (4, '交通工具'), (5, '收藏品'), (6, '其他物品')"));
    for (int a = 1; a <= GoodsAcct; ++a) {
        const int kind = a <= MoneyAccounts ? 1 + a % 2 : a == GoodsAcct ? 11 : 8;
        db.executeNative(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (%1, '账户%1', %2, 1)")
                             .arg(a)
                             .arg(kind));
        if (kind == 8)
            db.executeNative(QStringLiteral("INSERT INTO TBSecurityAcct (AcctID, code1, code2, SecuAcctType) VALUES (%1, '', '', 1)").arg(a));
    }
    for (int s = 0; s < Securities; ++s) {
        const QString code = QString::number(600000 + s);
        db.executeNative(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES (%1, 3, '%2' || char(4) || '证券%3')")
                             .arg(FirstSecurity + s)
                             .arg(code)
                             .arg(s));
        db.executeNative(QStringLiteral("INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode, SecuType, CurrType, IsOptional) "
                                        "VALUES (%1, '证券%2', '%3', %4, 1, 0)")
                             .arg(FirstSecurity + s)
                             .arg(s)
                             .arg(code)
                             .arg(1 + s % 2));
    }
    for (int g = 0; g < GoodsItems; ++g) {
        db.executeNative(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES (%1, 2, '物品%2')")
                             .arg(FirstGoods + g)
                             .arg(g));
        db.executeNative(QStringLiteral("INSERT INTO TBPracObj (TransObjID, PracName, Type, Description, value, InitValue, MessureObjID) "
                                        "VALUES (%1, '物品%2', %3, '', %4, %4, 1)")
                             .arg(FirstGoods + g)
                             .arg(g)
                             .arg(1 + g % 6)
                             .arg(100 + g));
    }
    jet::Statement header = db.prepare(QStringLiteral(
        "INSERT INTO TBTransaction (TransType, TDate, CategoryID, AcctNo1, AssetID1, Sum1, Sum2, Price, Commission, TotalFee, "
        "Description) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, '')"));
    jet::Statement line = db.prepare(QStringLiteral(
        "INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, TransDate) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
    auto addHeader = [&](int Kind, double Date, int Category, int Acct, int Object, double Sum1, double Sum2, double Price,
                         double Fee) {
        header.bindInt(1, Kind);
        header.bindDouble(2, Date);
        header.bindInt(3, Category);
        header.bindInt(4, Acct);
        header.bindInt(5, Object);
        header.bindDouble(6, Sum1);
        header.bindDouble(7, Sum2);
        header.bindDouble(8, Price);
        header.bindDouble(9, Fee);
        header.bindDouble(10, Fee);
        header.run();
        header.reset();
        return db.lastInsertRowId();
    };
    auto addLine = [&](qint64 Id, int Acct, int Category, int Object, double Amount, double Cost, double ESum, double Date) {
        line.bindInt(1, Id);
        line.bindInt(2, Acct);
        line.bindInt(3, Category);
        line.bindInt(4, Object);
        line.bindDouble(5, Amount);
        line.bindDouble(6, Cost);
        line.bindDouble(7, ESum);
        line.bindDouble(8, Date);
        line.run();
        line.reset();
    };
    const double last = today();
    const double first = last - std::ceil(double(Count) * 365.25 / YearTransactions);
    for (qint64 t = 1; t <= Count; ++t) {
        const double date = std::trunc(first + double(t) * (last - first) / Count);
        const int slot = int(t % 10);
        if (slot < 3) {
            const int acct = FirstStockAcct + int(t % StockAccounts);
            const int security = FirstSecurity + int(t / 10 % Securities);
            const bool buy = t / 10 % 3 != 2;
            const double price = 5 + double(t % 2000) / 100;
            const double money = std::round(price * 100 * 100) / 100 + 5;
            const qint64 id = addHeader(buy ? 13 : 14, date, 20, acct, security, 100, 0, price, 5);
            addLine(id, acct, 20, security, buy ? 100 : -100, buy ? money : -money * 0.95, buy ? -money : money, date);
            addLine(id, acct, 20, 1, buy ? -money : money, 0, 0, date);
        } else if (slot == 3) {
            const int goods = FirstGoods + int(t / 10 % GoodsItems);
            const bool buy = t / 10 % 4 != 3;
            const double money = 100 + double(t % 500);
            const qint64 id = addHeader(buy ? 39 : 40, date, 0, GoodsAcct, goods, 1, money, 0, 0);
            addLine(id, GoodsAcct, 0, goods, buy ? 1 : -1, 0, 0, date);
        } else {
            const int acct = 1 + int(t % MoneyAccounts);
            const bool expense = t % 3 != 0;
            const int category = expense ? 110 + int(t % 40) : 100 + int(t % 10);
            const double amount = double(t * 7919 % 1000000) / 100.0;
            const double sum = expense ? -amount : amount;
            const qint64 id = addHeader(expense ? 2 : 1, date, category, acct, 1, sum, 0, 0, 0);
            addLine(id, acct, category, 1, sum, 0, 0, date);
            addLine(id, -1, category, 1, -sum, 0, 0, date);
        }
    }
    unit.commit();
    db.executeNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    db.close();
}

// The generated book of Count transactions, made once into bench/books/.
QString bookFile(int Count)
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("books"));
    QDir().mkpath(folder);
    const QString name = QDir(folder).filePath(QStringLiteral("holdings-%1-%2.ls4").arg(Count).arg(qint64(today())));
    if (QFile::exists(name))
        return name;
    const QString part = name + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(QStringLiteral(LARKSPEND_DATA_DIR "/blank4"), part)
        || !QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner))
        throw std::runtime_error("cannot copy the template book");
    generate(part, Count);
    if (!QFile::rename(part, name))
        throw std::runtime_error("cannot rename the generated book");
    return name;
}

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
    Book() : BenchBook(bookFile(Transactions()), InPlace)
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
            QStringLiteral("SELECT a.AcctID, a.TransObjectID, sum(iif(a.TransDate>=?1 AND a.Amount>0,a.Amount,0)), "
                           "sum(iif(a.TransDate>=?1 AND a.Amount<0,a.Amount,0)), sum(iif(a.TransDate>=?1 AND a.ESum<0,a.ESum,0)), "
                           "sum(iif(a.TransDate>=?1 AND a.ESum>0,a.ESum,0)), sum(iif(a.TransDate>=?1 AND a.ESum>0,a.ESum+a.Cost,0)), "
                           "sum(iif(a.TransDate>=?1,d.TotalFee,0)), sum(a.Amount), sum(a.Cost), b.SecuCode, b.SecuName "
                           "FROM TBSecurityAcct s CROSS JOIN TBStatement a ON a.AcctID=s.AcctID "
                           "JOIN TBStdAcct c ON c.ID=a.AcctID AND c.HideFlag=0 JOIN TBSecurities b ON b.TransObjID=a.TransObjectID "
                           "LEFT JOIN TBTransaction d ON d.ID=a.TransID WHERE s.SecuAcctType=1 AND a.TransDate<=?2 "
                           "GROUP BY a.AcctID, a.TransObjectID")};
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
            QStringLiteral("SELECT e.AcctNo1, e.AssetID1, a.TransID, a.TransDate, sum(iif(a.TransObjectID=c.CurrType,a.Amount,0)), "
                           "sum(a.Cost), e.TransType, t.Name, e.Price, e.Commission, e.TotalFee, e.Sum1 "
                           "FROM TBStdAcct c CROSS JOIN TBStatement a ON a.AcctID=c.ID "
                           "JOIN TBTransaction e ON e.ID=a.TransID JOIN TBTransType t ON t.ID=e.TransType "
                           "WHERE c.HideFlag=0 AND c.AcctType=8 AND a.TransDate>=?1 AND a.TransDate<=?2 "
                           "GROUP BY a.AcctID, a.TransID")};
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
            QStringLiteral("SELECT a.AcctID, a.TransObjectID, sum(a.Amount) AS Q, g.PracName, g.Type, p.TypeName, g.value "
                           "FROM TBStdAcct c CROSS JOIN TBStatement a ON a.AcctID=c.ID "
                           "JOIN TBPracObj g ON g.TransObjID=a.TransObjectID JOIN TBPracType p ON p.ID=g.Type "
                           "WHERE c.HideFlag=0 AND c.AcctType=11 AND a.TransDate<=?2 GROUP BY a.AcctID, a.TransObjectID HAVING Q>0")};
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
            QStringLiteral("SELECT a.AcctID, a.TransObjectID, a.TransID, a.TransDate, sum(a.Amount), e.TransType, t.Name, c.Name, "
                           "o.ObjName, g.MessureObjID, e.Sum2 FROM TBStdAcct c CROSS JOIN TBStatement a ON a.AcctID=c.ID "
                           "JOIN TBStdTransObject o ON o.TransObjID=a.TransObjectID AND "
                           "o.ObjectTypeID=2 JOIN TBTransaction e ON e.ID=a.TransID JOIN TBTransType t ON t.ID=e.TransType "
                           "LEFT JOIN TBPracObj g ON g.TransObjID=a.TransObjectID WHERE c.HideFlag=0 AND c.AcctType=11 AND "
                           "a.TransDate>=?1 AND a.TransDate<=?2 GROUP BY a.AcctID, a.TransObjectID, a.TransID")};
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
