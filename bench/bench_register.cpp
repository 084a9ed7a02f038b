// The register of one account on a generated book: the cash account under test has 50,000
// transactions (incomes, expenses and transfers, several a day over ten years) among as many
// transactions of other accounts. Figures:
// - opening the account's register list (the cash list over all its dates) and reading its first
//   100 rows, as the grid shows them: the time the user waits for the first screen;
// - the same select through SQLite itself, stepping only the first 100 rows (the floor of a cursor
//   that does not read every row before the first is shown), and stepping all of them;
// - the register's first screen: the list opened, its running balance loaded and the first
//   screen's data read, against the same rows stepped bare in the same iteration (ratio printed);
// - the running balance of the whole account;
// - the first screen of a securities account of as many transactions (buys, sells and dividends of
//   20 securities) on a book of its own: the investment list opened, the running balance of its cash
//   loaded, the first screen read and the footer's figures (holdings at their prices, money tied up
//   in applications) computed;
// - the holdings tab of an open-fund account of as many transactions (subscriptions, redemptions and
//   dividends of 200 funds, a year of net values each in the shared history): the survey of its
//   funds, the scratch table filled and read back, and the footer's figures; against the floor in the
//   same run, the survey's records alone.
//
// LARKSPEND_BENCH_REGISTER sets the number of the account's transactions (default 50000).
#include "AcctObjBalance.h"
#include "BusinessUT.h"
#include "FillDropDown.h"
#include "FundAcctStat.h"
#include "InvestSurvey.h"
#include "IterBalance.h"
#include "PriceMemory.h"
#include "StdAcct.h"
#include "TranslList.h"
#include "TransType.h"

#include "BenchBook.h"
#include "JetConnection.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int Accounts = 20;   // 1 is the register's account, 2..20 others
constexpr int FirstRows = 100; // one screen and a half

int Transactions() { return benchSize("LARKSPEND_BENCH_REGISTER", 50000); }

// Accounts 1..Accounts in yuan: account 1 of RegisterKind, the others current accounts.
void insertAccounts(jet::Connection &db, int RegisterKind)
{
    jet::Statement acct =
        db.prepare(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (?1, ?2, ?3, 1)"));
    for (int a = 1; a <= Accounts; ++a) {
        acct.bindInt(1, a);
        acct.bindText(2, QStringLiteral("账户%1").arg(a));
        acct.bindInt(3, a == 1 ? RegisterKind : 2);
        acct.run();
        acct.reset();
    }
}

struct Book : BenchBook
{
    int rows = 0; // of account 1

    Book() : BenchBook(QStringLiteral("Register.ls4"))
    {
        {
            jet::Connection db;
            db.open(file);
            jet::Transaction unit(db);
            insertAccounts(db, 1);
            jet::Statement header = db.prepare(QStringLiteral(
                "INSERT INTO TBTransaction (TransType, TDate, CategoryID, AcctNo1, AcctNo2, AssetID1, AssetID2, Sum1, "
                "Sum2, Description) VALUES (?1, ?2, ?3, ?4, ?5, 1, 1, ?6, ?7, ?8)"));
            jet::Statement line = db.prepare(QStringLiteral(
                "INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) VALUES (?1, ?2, ?3, 1, ?4, ?5)"));
            auto addLine = [&](qint64 id, int acctID, int category, double amount, double date) {
                line.bindInt(1, id);
                line.bindInt(2, acctID);
                line.bindInt(3, category);
                line.bindDouble(4, amount);
                line.bindDouble(5, date);
                line.run();
                line.reset();
            };
            const int n = Transactions();
            const double today = jetdate::today();
            // Every other transaction is the register account's; the rest move money between others.
            for (int t = 1; t <= 2 * n; ++t) {
                const double date = std::trunc(today - 3650 + double(t) * 3650 / (2 * n));
                const bool mine = t % 2 == 0;
                const int a1 = mine ? 1 : 2 + t % (Accounts - 1);
                const double amount = double(t * 7919 % 1000000) / 100.0;
                const int kind = t % 5 == 0 ? TTT_CashXfer : (t % 3 ? TTT_Exp : TTT_Inc);
                const int category = kind == TTT_CashXfer ? 0 : 100 + t % 50;
                const int a2 = kind == TTT_CashXfer ? 2 + (t / 5) % (Accounts - 1) : 0;
                const double sum1 = kind == TTT_Inc ? amount : -amount;
                header.bindInt(1, kind);
                header.bindDouble(2, date);
                header.bindInt(3, category);
                header.bindInt(4, a1);
                header.bindInt(5, a2);
                header.bindDouble(6, sum1);
                header.bindDouble(7, a2 ? amount : 0);
                header.bindText(8, QStringLiteral("午餐 %1").arg(t % 97));
                header.run();
                header.reset();
                const qint64 id = db.lastInsertRowId();
                addLine(id, a1, category, sum1, date);
                addLine(id, a2 ? a2 : -1, category, -sum1, date);
                if (a1 == 1 || a2 == 1)
                    ++rows;
            }
            unit.commit();
        }
        open();
    }
};

Book &book()
{
    static Book b;
    return b;
}

const TDateTime AllFrom = 1;      // 1899-12-31
const TDateTime AllTo = 401768.0; // 2999-12-31

// What the grid reads of a row.
double readRow(TLsQuery &q)
{
    double sum = q.FieldByName(u"ID")->AsInteger() + q.FieldByName(u"TransDate")->AsDateTime()
                 + q.FieldByName(u"Iterbala")->AsFloat() + q.FieldByName(u"XX")->AsInteger();
    sum += q.FieldByName(u"CategoryName")->AsString().size() + q.FieldByName(u"Description")->AsString().size();
    return sum;
}

void BM_CashRegister_OpenReadAllRowsCountedAndFirst100(benchmark::State &state)
{
    Book &b = book();
    int count = 0;
    for (auto _ : state) {
        TTranslList list;
        if (!list.OpenCashTransList(1, 1, AllFrom, AllTo))
            state.SkipWithError("the list did not open");
        double sum = 0;
        TLsQuery &q = *list.Query;
        for (int i = 0; i < FirstRows && !q.Eof(); ++i, q.Next())
            sum += readRow(q);
        benchmark::DoNotOptimize(sum);
        count = q.RecordCount();
    }
    state.counters["account_rows"] = double(b.rows);
    state.counters["list_rows"] = double(count);
}
BENCHMARK(BM_CashRegister_OpenReadAllRowsCountedAndFirst100)->Unit(benchmark::kMillisecond);

// A small account of the same book (about 1/19 of the other half): the date-ordered walk reads the
// whole window, so this is the price of the plan that makes the large register fast.
void BM_CashRegister_SmallAccountAllRowsCounted(benchmark::State &state)
{
    book();
    int count = 0;
    for (auto _ : state) {
        TTranslList list;
        if (!list.OpenCashTransList(2, 1, AllFrom, AllTo))
            state.SkipWithError("the list did not open");
        count = list.Query->RecordCount();
    }
    state.counters["list_rows"] = double(count);
}
BENCHMARK(BM_CashRegister_SmallAccountAllRowsCounted)->Unit(benchmark::kMillisecond);

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// What the register does before it shows anything: the list opened, its running balance loaded and
// the first screen's data read (the grid's columns and each row's balance).
double firstScreenWithBalance()
{
    TTranslList list;
    if (!list.OpenCashTransList(1, 1, AllFrom, AllTo))
        return -1;
    TIterBalance balance;
    balance.SetIDFieldName(QStringLiteral("TransId"));
    balance.Load(list.Query, Currency());
    TLsQuery &q = *list.Query;
    double sum = 0;
    QString key;
    for (int i = 0; i < FirstRows && !q.Eof(); ++i, q.Next()) {
        sum += readRow(q);
        FormatIterKey(int(q.FieldByName(u"TransId")->AsInteger()), key, q.FieldByName(u"TransDate")->AsDateTime());
        if (const TSumIter *row = balance.FindItem(key))
            sum += row->Balance;
    }
    return sum;
}

// The floor, in the same iteration: the translated select stepped through SQLite for the same rows,
// every column read, with a running sum.
double bareFirstScreen(jet::Statement &st)
{
    double sum = 0, balance = 0;
    const int columns = st.columnCount();
    for (int i = 0; i < FirstRows && st.step(); ++i)
        for (int c = 0; c < columns; ++c)
            if (sqlite3_column_type(st.handle(), c) == SQLITE_TEXT)
                sum += double(st.columnText(c).size());
            else
                balance += st.columnDouble(c);
    st.reset();
    return sum + balance;
}

void BM_CashRegister_FirstScreenWithRunningBalance(benchmark::State &state)
{
    Book &b = book();
    const jet::Translation t = b.connection.GetConnection()->translate(CashTransListSQL(1, 1, AllFrom, AllTo), false);
    std::vector<double> times, floor;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            jet::Statement st = b.connection.GetConnection()->prepare(t.sql);
            benchmark::DoNotOptimize(bareFirstScreen(st));
        }
        floor.push_back(seconds(start));
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(firstScreenWithBalance());
        times.push_back(seconds(start));
        state.SetIterationTime(times.back());
    }
    const double ratio = median(floor) > 0 ? median(times) / median(floor) : 0;
    state.counters["account_rows"] = double(b.rows);
    state.counters["bare_median_ms"] = median(floor) * 1e3;
    state.counters["ratio"] = ratio;
    std::printf("\nregister first screen with running balance (%d rows of the account): %.2f ms (goal < 50 ms); "
                "the same rows stepped bare: %.2f ms; ratio %.2f\n",
                b.rows, median(times) * 1e3, median(floor) * 1e3, ratio);
}
BENCHMARK(BM_CashRegister_FirstScreenWithRunningBalance)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

// The running balance of the whole account, every row read (what a register pays when it is
// scrolled to its end or its totals are shown).
void BM_IterBalance_WholeAccount(benchmark::State &state)
{
    book();
    TTranslList list;
    list.OpenCashTransList(1, 1, AllFrom, AllTo);
    for (auto _ : state) {
        TIterBalance balance;
        balance.SetIDFieldName(QStringLiteral("TransId"));
        balance.Load(list.Query, Currency());
        benchmark::DoNotOptimize(balance.InSum());
    }
    state.counters["rows"] = double(list.Query->RecordCount());
}
BENCHMARK(BM_IterBalance_WholeAccount)->Unit(benchmark::kMillisecond);

// The translated select stepped on the book's own connection, without the data set: the first 100
// rows (argument 100) or all of them (argument 0).
void BM_BareSqlite_CashList(benchmark::State &state)
{
    Book &b = book();
    const int limit = int(state.range(0));
    const jet::Translation t = b.connection.GetConnection()->translate(CashTransListSQL(1, 1, AllFrom, AllTo), false);
    jet::Statement st = b.connection.GetConnection()->prepare(t.sql);
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        double sum = 0;
        while ((limit == 0 || rows < limit) && st.step()) {
            sum += double(st.columnInt(0));
            ++rows;
        }
        st.reset();
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_BareSqlite_CashList)->Arg(100)->Arg(0)->Unit(benchmark::kMillisecond);

// --- the securities register ------------------------------------------------------------------------

constexpr int Securities = 20; // objects 100..119

// Account 1 a securities account (A shares, yuan) with Transactions() deals; accounts 2..20 money
// accounts with as many incomes and expenses.
struct SecuBook : BenchBook
{
    int rows = 0;

    SecuBook() : BenchBook(QStringLiteral("SecuRegister.ls4"))
    {
        {
            jet::Connection db;
            db.open(file);
            jet::Transaction unit(db);
            insertAccounts(db, 8);
            db.executeNative(QStringLiteral("INSERT INTO TBSecurityAcct (AcctID, SecuAcctType) VALUES (1, 1)"));
            jet::Statement object = db.prepare(
                QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES (?1, 3, ?2)"));
            jet::Statement security = db.prepare(QStringLiteral(
                "INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode, SecuType, CurrType) VALUES (?1, ?2, ?3, 2, 1)"));
            for (int o = 0; o < Securities; ++o) {
                object.bindInt(1, 100 + o);
                object.bindText(2, QStringLiteral("证券%1").arg(o));
                object.run();
                object.reset();
                security.bindInt(1, 100 + o);
                security.bindText(2, QStringLiteral("证券%1").arg(o));
                security.bindText(3, QStringLiteral("6000%1").arg(10 + o));
                security.run();
                security.reset();
            }
            jet::Statement header = db.prepare(QStringLiteral(
                "INSERT INTO TBTransaction (TransType, TDate, CategoryID, AcctNo1, AcctNo2, AssetID1, AssetID2, Sum1, "
                "Sum2, Price, Commission, TotalFee, Description) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, ?7, ?8, ?9, 0, 0, '')"));
            jet::Statement line = db.prepare(QStringLiteral(
                "INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
            auto addLine = [&](qint64 id, int acctID, int category, int objectID, double amount, double cost, double date) {
                line.bindInt(1, id);
                line.bindInt(2, acctID);
                line.bindInt(3, category);
                line.bindInt(4, objectID);
                line.bindDouble(5, amount);
                line.bindDouble(6, cost);
                line.bindDouble(7, date);
                line.run();
                line.reset();
            };
            const int n = Transactions();
            const double today = jetdate::today();
            for (int t = 1; t <= 2 * n; ++t) {
                const double date = std::trunc(today - 3650 + double(t) * 3650 / (2 * n));
                if (t % 2 == 0) {
                    // The securities account: buys, sells and now and then a dividend.
                    const int kind = t % 10 == 0 ? TTT_StockInterest : (t % 4 ? TTT_StockBuy : TTT_StockSell);
                    const int objectID = 100 + t % Securities;
                    const double quantity = kind == TTT_StockInterest ? 0 : 100.0 * (1 + t % 7);
                    const double price = 5 + double(t % 300) / 10.0;
                    const double money = kind == TTT_StockInterest ? 12.5 : quantity * price;
                    const double sign = kind == TTT_StockBuy ? 1 : -1;
                    header.bindInt(1, kind);
                    header.bindDouble(2, date);
                    header.bindInt(3, 20);
                    header.bindInt(4, 1);
                    header.bindInt(5, 1);
                    header.bindInt(6, objectID);
                    header.bindDouble(7, sign * quantity);
                    header.bindDouble(8, -sign * money);
                    header.bindDouble(9, price);
                    header.run();
                    header.reset();
                    const qint64 id = db.lastInsertRowId();
                    addLine(id, 1, 20, objectID, sign * quantity, sign * money, date);
                    addLine(id, 1, 20, 1, -sign * money, 0, date);
                    ++rows;
                } else {
                    const int a1 = 2 + t % (Accounts - 1);
                    const double amount = double(t * 7919 % 1000000) / 100.0;
                    header.bindInt(1, TTT_Exp);
                    header.bindDouble(2, date);
                    header.bindInt(3, 100 + t % 50);
                    header.bindInt(4, a1);
                    header.bindInt(5, 0);
                    header.bindInt(6, 1);
                    header.bindDouble(7, -amount);
                    header.bindDouble(8, 0);
                    header.bindDouble(9, 0);
                    header.run();
                    header.reset();
                    const qint64 id = db.lastInsertRowId();
                    addLine(id, a1, 100 + t % 50, 1, -amount, 0, date);
                }
            }
            unit.commit();
        }
        open();
        InitAcctObjBalance();
    }
};

SecuBook &secuBook()
{
    static SecuBook b;
    CurrentConnection = &b.connection;
    return b;
}

// What the securities register does before it shows anything: its rows opened, the running balance of
// its cash loaded, the first screen read with each row's balance, and the footer's figures.
double secuFirstScreen()
{
    TTranslList list;
    if (!list.OpenInvestTransList(1, AllFrom, AllTo))
        return -1;
    std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(1);
    if (!acct)
        return -1;
    TLsQuery flow;
    flow.SetConnection(CurrentConnection);
    const Currency opening = acct->GetCapitalBalance(AllFrom);
    if (!acct->OpenBalanceFlow(&flow, acct->CurrType, AllFrom, AllTo))
        return -1;
    TIterBalance balance;
    balance.SetIDFieldName(QStringLiteral("TransId"));
    balance.DateField = QStringLiteral("Transdate");
    balance.AmountField = QStringLiteral("IterBala");
    balance.Load(&flow, opening);
    TLsQuery &q = *list.Query;
    double sum = 0;
    QString key;
    for (int i = 0; i < FirstRows && !q.Eof(); ++i, q.Next()) {
        sum += q.FieldByName(u"ID")->AsInteger() + q.FieldByName(u"Transdate")->AsDateTime()
               + q.FieldByName(u"Quantity")->AsFloat() + q.FieldByName(u"AMT")->AsFloat()
               + q.FieldByName(u"Price")->AsFloat() + q.FieldByName(u"TransObjectID")->AsInteger()
               + q.FieldByName(u"TransName")->AsString().size();
        FormatIterKey(int(q.FieldByName(u"ID")->AsInteger()), key, q.FieldByName(u"Transdate")->AsDateTime());
        if (const TSumIter *row = balance.FindItem(key))
            sum += row->Balance;
    }
    // The footer: the holdings at their latest prices, the free cash and the money of applications.
    TAcctObjBalanceItemList items;
    AcctObjBalance->CopyItemsTo(items);
    for (const auto &entry : std::as_const(items))
        if (entry.second->AcctID == 1)
            sum += entry.second->LastSum * (PriceMemory ? PriceMemory->GetRate(entry.second->TransObjectID, 1) : 1);
    return sum + GetPendingOrderBuySum(1);
}

void BM_SecurityRegister_FirstScreenAndFooter(benchmark::State &state)
{
    SecuBook &b = secuBook();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double sum = secuFirstScreen();
        if (sum == -1)
            state.SkipWithError("the register's rows did not open");
        benchmark::DoNotOptimize(sum);
        times.push_back(seconds(start));
        state.SetIterationTime(times.back());
    }
    state.counters["account_rows"] = double(b.rows);
    std::printf("\nsecurities register first screen and footer (%d rows of the account): %.2f ms (goal < 150 ms)\n", b.rows,
                median(times) * 1e3);
}
BENCHMARK(BM_SecurityRegister_FirstScreenAndFooter)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

// --- the open-fund holdings -------------------------------------------------------------------------

constexpr int Funds = 200;        // objects 1000..1199
constexpr int FundPriceDays = 250; // a year of net values of each fund

// Account 1 an open-fund account (yuan) with Transactions() deals over Funds funds, a year of net
// values of each in the shared history; accounts 2..20 money accounts with as many expenses.
struct FundBook : BenchBook
{
    int rows = 0;

    FundBook() : BenchBook(QStringLiteral("FundRegister.ls4"))
    {
        const QString shared = copyData(QStringLiteral("lslink.mdb"));
        {
            jet::Connection db;
            db.open(file);
            db.attach(shared, QStringLiteral("lslink"));
            jet::Transaction unit(db);
            insertAccounts(db, 10);
            jet::Statement object = db.prepare(
                QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES (?1, 4, ?2)"));
            jet::Statement fund = db.prepare(QStringLiteral(
                "INSERT INTO TBOpenFund (TransObjID, FullName, ShortName, Code, CurrType) VALUES (?1, ?2, ?2, ?3, 1)"));
            jet::Statement price = db.prepare(
                QStringLiteral("INSERT INTO lslink.TBSecuPrice (SecuCode, Pricedate, Price, ObjectQuant, CurrType, ObjType) "
                               "VALUES (?1, ?2, ?3, 1, 1, 4)"));
            const double today = jetdate::today();
            for (int f = 0; f < Funds; ++f) {
                const QString code = QString::number(510000 + f);
                object.bindInt(1, 1000 + f);
                object.bindText(2, QStringLiteral("基金%1").arg(f));
                object.run();
                object.reset();
                fund.bindInt(1, 1000 + f);
                fund.bindText(2, QStringLiteral("基金%1").arg(f));
                fund.bindText(3, code);
                fund.run();
                fund.reset();
                for (int d = 0; d < FundPriceDays; ++d) {
                    price.bindText(1, code);
                    price.bindDouble(2, today - FundPriceDays + d);
                    price.bindDouble(3, 1 + double((f * 7 + d * 13) % 100) / 100.0);
                    price.run();
                    price.reset();
                }
            }
            jet::Statement header = db.prepare(QStringLiteral(
                "INSERT INTO TBTransaction (TransType, TDate, CategoryID, AcctNo1, AcctNo2, AssetID1, AssetID2, Sum1, "
                "Sum2, Price, Commission, TotalFee, Description) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, ?7, ?8, ?9, 0, 0, '')"));
            jet::Statement line = db.prepare(QStringLiteral(
                "INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, TransDate) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
            auto addLine = [&](qint64 id, int acctID, int category, int objectID, double amount, double cost, double esum,
                               double date) {
                line.bindInt(1, id);
                line.bindInt(2, acctID);
                line.bindInt(3, category);
                line.bindInt(4, objectID);
                line.bindDouble(5, amount);
                line.bindDouble(6, cost);
                line.bindDouble(7, esum);
                line.bindDouble(8, date);
                line.run();
                line.reset();
            };
            auto addHeader = [&](int kind, double date, int category, int a1, int objectID, double sum1, double sum2,
                                 double unitPrice) {
                header.bindInt(1, kind);
                header.bindDouble(2, date);
                header.bindInt(3, category);
                header.bindInt(4, a1);
                header.bindInt(5, a1 == 1 ? 1 : 0);
                header.bindInt(6, objectID);
                header.bindDouble(7, sum1);
                header.bindDouble(8, sum2);
                header.bindDouble(9, unitPrice);
                header.run();
                header.reset();
                return db.lastInsertRowId();
            };
            const int n = Transactions();
            for (int t = 1; t <= 2 * n; ++t) {
                const double date = std::trunc(today - 3650 + double(t) * 3650 / (2 * n));
                if (t % 2 == 0) {
                    // The fund account: subscriptions, redemptions of part of them and now and then a dividend.
                    // Each fund in turn; its own deals cycle: three subscriptions, then a redemption of
                    // fewer units, and every fifth round a dividend.
                    const int round = t / 2 / Funds;
                    const int kind = round % 5 == 4 ? TTT_FundInterest : (round % 4 == 3 ? TTT_FundSell : TTT_FundBuy);
                    const int objectID = 1000 + (t / 2) % Funds;
                    const double units =
                        kind == TTT_FundInterest ? 0 : (kind == TTT_FundSell ? 100.0 : 100.0 * (1 + t % 7));
                    const double unitPrice = 1 + double(t % 50) / 100.0;
                    const double money = kind == TTT_FundInterest ? 12.5 : units * unitPrice;
                    const double sign = kind == TTT_FundBuy ? 1 : -1;
                    const qint64 id = addHeader(kind, date, 20, 1, objectID, sign * units, -sign * money, unitPrice);
                    if (kind != TTT_FundInterest)
                        addLine(id, 1, 20, objectID, sign * units, sign * units * 1.2, kind == TTT_FundSell ? money : 0, date);
                    addLine(id, 1, 20, 1, -sign * money, 0, 0, date);
                    ++rows;
                } else {
                    const int a1 = 2 + t % (Accounts - 1);
                    const double amount = double(t * 7919 % 1000000) / 100.0;
                    const qint64 id = addHeader(TTT_Exp, date, 100 + t % 50, a1, 1, -amount, 0, 0);
                    addLine(id, a1, 100 + t % 50, 1, -amount, 0, 0, date);
                }
            }
            unit.commit();
        }
        open();
        connection.GetConnection()->attach(shared, QStringLiteral("lslink"));
        InitAcctObjBalance();
    }
};

FundBook &fundBook()
{
    static FundBook b;
    CurrentConnection = &b.connection;
    return b;
}

double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// The holdings tab's rebuild without its widgets: the survey into the scratch table, the table read
// back in the grid's order, the realised gain and the footer's figures.
double fundHoldingsRebuild(int &Rows)
{
    const registers::TFundAcctStatTotals totals = registers::FillFundAcctStat(1, 1);
    if (!totals.Ok)
        return -1;
    TLsQuery q;
    if (!q.OpenSQL(QStringLiteral("select * from _FundAcctStat order by ObjName")))
        return -1;
    double sum = 0;
    Rows = 0;
    for (; !q.Eof(); q.Next(), ++Rows)
        sum += q.FieldByName(u"TheValue")->AsFloat() + q.FieldByName(u"ObjName")->AsString().size();
    const double realized = registers::FundRealizedTotal(1);
    return sum + totals.MarketTotal + totals.PALTotal + realized + totals.Cash - GetPendingOrderBuySum(1);
}

// The survey's records of the account's funds, as the rebuild asks for them.
size_t fundSurvey()
{
    TReportSet set;
    set.InvestKind = 4;
    set.AcctSetString = QStringLiteral("1");
    set.SecuTypeStr = QStringLiteral("1");
    set.SetBeginDate(jetdate::encodeDate(1800, 1, 1));
    set.SetEndDate(jetdate::encodeDate(2999, 12, 12));
    set.ShowHidden = true;
    TBondInvestSurvey survey;
    std::vector<BondInvestRecord> records;
    survey.GetSurveyItems(set, records);
    return records.size();
}

void BM_FundHoldings_Rebuild(benchmark::State &state)
{
    FundBook &b = fundBook();
    std::vector<double> wall, cpu;
    int rows = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds();
        const double sum = fundHoldingsRebuild(rows);
        if (sum == -1)
            state.SkipWithError("the scratch table could not be filled");
        benchmark::DoNotOptimize(sum);
        cpu.push_back(cpuSeconds() - cpuStart);
        wall.push_back(seconds(start));
        state.SetIterationTime(wall.back());
    }
    state.counters["account_rows"] = double(b.rows);
    state.counters["holdings"] = double(rows);
    std::printf("\nfund holdings rebuild (%d rows of the account, %d funds held): %.2f ms wall, %.2f ms CPU (goal < 300 ms)\n",
                b.rows, rows, median(wall) * 1e3, median(cpu) * 1e3);
}
BENCHMARK(BM_FundHoldings_Rebuild)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

void BM_FundHoldings_SurveyFloor(benchmark::State &state)
{
    fundBook();
    std::vector<double> wall, cpu;
    size_t records = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds();
        records = fundSurvey();
        benchmark::DoNotOptimize(records);
        cpu.push_back(cpuSeconds() - cpuStart);
        wall.push_back(seconds(start));
        state.SetIterationTime(wall.back());
    }
    state.counters["records"] = double(records);
    std::printf("\nfund survey records alone (%zu funds): %.2f ms wall, %.2f ms CPU\n", records, median(wall) * 1e3,
                median(cpu) * 1e3);
}
BENCHMARK(BM_FundHoldings_SurveyFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

} // namespace
