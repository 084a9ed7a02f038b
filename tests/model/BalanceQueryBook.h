/*
 * Builds one fixed data set twice, as table rows and as plain structs, so that a test can compute
 * expected figures independently of the queries. SetUp writes the accounts and objects, then fill
 * passes each transaction to add, which inserts the header, reads back its ID, inserts the lines
 * and appends the same lines to a vector. Filters::keeps applies a filter text to those lines in
 * memory, while configure hands the same text to a TReportSet. The constants, the account list and
 * the literal SQL have to agree on IDs.
 */
#pragma once
// A small book for the balance, holding and dealing-line queries: accounts of most kinds in two
// currencies, a handful of transactions from December 2023 to April 2024 written straight into the
// tables, and the same lines kept in memory so that a test can work out its own sums.
//
// Accounts (ID kind currency owner): 1 cash (1, RMB, 1), 2 current (2, USD, 2), 3 loan (6, RMB, 1),
// 4 stocks with securities-account kind 1 (8, RMB, 1), 5 funds (10, RMB, 2), 6 insurance counted
// as savings (13, RMB, 1), 7 insurance not counted as savings (13, RMB, 1), 8 household goods
// (11, RMB, 1), 9 foreign exchange (12, RMB, 1), 10 hidden cash (1, RMB, 1), 11 B-share stocks
// with securities-account kind 2 (8, USD, 2), 12 funds in dollars (10, USD, 2).
// Objects: 1 RMB and 2 USD (currencies), 100 a share, 101 a B share, 105 a warrant (securities),
// 102 a fund, 110 a household good measured in RMB.
#include "ModelBook.h"

#include "JetDate.h"
#include "ReportSet.h"

#include <QString>

#include <map>
#include <set>
#include <vector>

namespace balquery {

// SetUp repeats 4, 11, 6 and 7 as literals in its securities-account and insurance inserts, so
// renumbering an account means changing both places.
inline constexpr int Cash = 1, Current = 2, Loan = 3, Stocks = 4, Funds = 5, SavingInsure = 6, PlainInsure = 7,
                     Goods = 8, Forex = 9, HiddenCash = 10, BStocks = 11, UsdFunds = 12;
inline constexpr int Rmb = 1, Usd = 2, Share = 100, BShare = 101, Fund = 102, Warrant = 105, Sofa = 110;

inline TDateTime day(int y, int m, int d) { return jetdate::encodeDate(y, m, d); }

struct Account
{
    int id, kind, currency, owner, hidden;
};

inline const std::vector<Account> &accounts()
{
    static const std::vector<Account> list = {
        {Cash, 1, Rmb, 1, 0},    {Current, 2, Usd, 2, 0},       {Loan, 6, Rmb, 1, 0},        {Stocks, 8, Rmb, 1, 0},
        {Funds, 10, Rmb, 2, 0},  {SavingInsure, 13, Rmb, 1, 0}, {PlainInsure, 13, Rmb, 1, 0}, {Goods, 11, Rmb, 1, 0},
        {Forex, 12, Rmb, 1, 0},  {HiddenCash, 1, Rmb, 1, 1},    {BStocks, 8, Usd, 2, 0},     {UsdFunds, 10, Usd, 2, 0}};
    return list;
}

// Returns null for an unknown ID. That includes -1, which many stored lines carry as their
// account, so callers looping over the lines must test the result.
inline const Account *accountOf(int id)
{
    for (const Account &a : accounts())
        if (a.id == id)
            return &a;
    return nullptr;
}

// The object type of each object of the book.
inline int objectType(int obj)
{
    // Must match the ObjectTypeID values that SetUp inserts. An object missing here yields 0
    // instead of an error.
    static const std::map<int, int> types = {{Rmb, 1}, {Usd, 1}, {Share, 3}, {BShare, 3}, {Warrant, 3}, {Fund, 4}, {Sofa, 2}};
    const auto it = types.find(obj);
    return it == types.end() ? 0 : it->second;
}

struct Header
{
    int kind;
    TDateTime date;
    int person;
    int acct1, acct2 = 0, asset1 = 0, asset2 = 0;
    // These sums reach only TBTransaction. Opening entries leave them at 0 although their line
    // holds the amount, so balances have to be added up from the lines.
    double sum1 = 0, sum2 = 0;
    int category = 0;
};

struct LineSpec
{
    int acct;
    int obj;
    double amount;
    int category = 0;
    // Carries the same sign as the amount: buying 100 shares adds 300, selling 40 of them adds
    // -120.
    double cost = 0;
};

// One stored line with its transaction's columns, as the tests see it.
struct BookLine
{
    int trans;
    int kind;
    int person;
    TDateTime date;
    int acct;
    int obj;
    double amount;
    double cost;
    // The line's own category, not the header's: the insurance payments have 60 on the cash line
    // and 0 in the header.
    int category;
    int acct1, acct2;
};

class BalanceQueryBook : public modeltest::ModelBook
{
protected:
    void SetUp() override
    {
        ModelBook::SetUp();
        // A fatal assertion leaves only the function it occurs in, so a failed base set-up has to
        // be detected here before anything is inserted.
        if (HasFatalFailure())
            return;
        // Matched to accounts() by position, so both lists need the same length and order.
        const char *names[] = {"现金", "美元活期", "借出款", "股票账户", "基金账户", "分红险", "意外险",
                               "家居", "外汇账户", "旧钱包", "B股账户", "美元基金"};
        int n = 0;
        for (const Account &a : accounts())
            native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, cacct, CurrType, Owner, HideFlag) "
                                  "VALUES (%1, '%2', %3, 0, %4, %5, %6)")
                       .arg(a.id)
                       .arg(QString::fromUtf8(names[n++]))
                       .arg(a.kind)
                       .arg(a.currency)
                       .arg(a.owner)
                       .arg(a.hidden));
        native(QStringLiteral("INSERT INTO TBSecurityAcct (AcctID, SecuAcctType) VALUES (4, 1), (11, 2)"));
        native(QStringLiteral("INSERT INTO TBInsure (AcctID, AsSave) VALUES (6, -1), (7, 0)"));
        native(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES "
                              "(100, 3, '浦发银行'), (101, 3, '某B股'), (105, 3, '认购权证'), (102, 4, '成长基金'), (110, 2, '沙发')"));
        native(QStringLiteral("INSERT INTO TBPracObj (TransObjID, PracName, MessureObjID) VALUES (110, '沙发', 1)"));
        fill();
    }

    // Writes a transaction and its lines (on the header's date) and remembers the lines.
    int add(const Header &h, const std::vector<LineSpec> &specs, const QString &description = QString())
    {
        native(QStringLiteral("INSERT INTO TBTransaction (TransType, TDate, CategoryID, AcctNo1, AcctNo2, AssetID1, AssetID2, "
                              "Sum1, Sum2, PersonID, Description) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, '%11')")
                   .arg(h.kind)
                   .arg(h.date, 0, 'f', 1)
                   .arg(h.category)
                   .arg(h.acct1)
                   .arg(h.acct2)
                   .arg(h.asset1)
                   .arg(h.asset2)
                   .arg(h.sum1)
                   .arg(h.sum2)
                   .arg(h.person)
                   .arg(description));
        // The row just inserted is found as the highest ID, which holds as long as IDs grow with
        // each insert.
        const int trans = value(QStringLiteral("select max(ID) as M from TBTransaction"), QStringLiteral("M")).toInt();
        for (const LineSpec &s : specs) {
            // QString::arg writes a double with six significant digits by default, so longer
            // amounts would be rounded in the table but not in the remembered lines.
            native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) "
                                  "VALUES (%1, %2, %3, %4, %5, %6, %7)")
                       .arg(trans)
                       .arg(s.acct)
                       .arg(s.category)
                       .arg(s.obj)
                       .arg(s.amount)
                       .arg(s.cost)
                       .arg(h.date, 0, 'f', 1));
            lines.push_back({trans, h.kind, h.person, h.date, s.acct, s.obj, s.amount, s.cost, s.category, h.acct1, h.acct2});
        }
        return trans;
    }

    void fill()
    {
        add({0, day(2023, 12, 20), 1, Cash, 0, Rmb}, {{Cash, Rmb, 10000}});
        // The line with account -1 carries the other side under the same category, so the pair
        // sums to zero. Cash stands at 9800 when 2024 begins.
        add({2, day(2023, 12, 25), 2, Cash, 0, Rmb, 0, -200, 0, 111}, {{Cash, Rmb, -200, 111}, {-1, Rmb, 200, 111}}, "午餐");
        add({0, day(2024, 1, 1), 1, HiddenCash, 0, Rmb}, {{HiddenCash, Rmb, 777}});
        add({4, day(2024, 1, 3), 1, Cash, Forex, Rmb, Rmb, -1000, 1000}, {{Cash, Rmb, -1000}, {Forex, Rmb, 1000}});
        // Dated a day before the entry above, so neither transaction IDs nor the remembered lines
        // run in date order.
        add({0, day(2024, 1, 2), 2, Funds, 0, Rmb}, {{Funds, Rmb, 2000}});
        add({0, day(2024, 1, 4), 2, BStocks, 0, Usd}, {{BStocks, Usd, 500}});
        add({1, day(2024, 1, 5), 1, Current, 0, Usd, 0, 100, 0, 101}, {{Current, Usd, 100, 101}, {-1, Usd, -100, 101}});
        add({0, day(2024, 1, 6), 2, UsdFunds, 0, Usd}, {{UsdFunds, Usd, 300}});
        add({4, day(2024, 1, 10), 1, Cash, Stocks, Rmb, Rmb, -500, 500}, {{Cash, Rmb, -500}, {Stocks, Rmb, 500}});
        stockBuy = add({13, day(2024, 1, 12), 1, Stocks, 0, Share, Rmb, 100, 300},
                       {{Stocks, Share, 100, 0, 300}, {Stocks, Rmb, -300}});
        add({46, day(2024, 1, 15), 1, Cash, SavingInsure, Rmb, Rmb, -300, 300}, {{Cash, Rmb, -300, 60}, {SavingInsure, Rmb, 300}});
        add({46, day(2024, 1, 16), 1, Cash, PlainInsure, Rmb, Rmb, -50, 50}, {{Cash, Rmb, -50, 60}, {PlainInsure, Rmb, 50}});
        lend = add({33, day(2024, 1, 20), 3, Loan, Cash, Rmb, Rmb, 1000, -1000}, {{Loan, Rmb, 1000}, {Cash, Rmb, -1000}}, "借给小王");
        add({11, day(2024, 1, 25), 1, Stocks, 0, Warrant, 0, 10}, {{Stocks, Warrant, 10, 0, 0}});
        add({13, day(2024, 1, 26), 2, BStocks, 0, BShare, Usd, 200, 400}, {{BStocks, BShare, 200, 0, 400}, {BStocks, Usd, -400}});
        // The same fund is also bought in RMB by the other fund account below, so its total cost
        // mixes two currencies unless split by account.
        add({29, day(2024, 1, 27), 2, UsdFunds, 0, Fund, Usd, 100, 250}, {{UsdFunds, Fund, 100, 0, 250}, {UsdFunds, Usd, -250}});
        goodsBuy = add({39, day(2024, 2, 1), 1, Goods, Cash, Sofa, Rmb, 1, 3000},
                       {{Goods, Sofa, 1, 0, 3000}, {Cash, Rmb, -3000, 30}}, "客厅");
        // The shares cost 3 each, so 40 sold for 160 take out 120 of cost and leave a gain of 40,
        // booked as -40 on the -1 line. 60 shares costing 180 remain.
        stockSell = add({14, day(2024, 2, 3), 1, Stocks, 0, Share, Rmb, 40, 160},
                        {{Stocks, Share, -40, 0, -120}, {Stocks, Rmb, 160}, {-1, Rmb, -40, 22}});
        // Brings the warrant holding back to exactly zero, a position with lines but no balance.
        giveUp = add({65, day(2024, 2, 10), 1, Stocks, 0, Warrant, Rmb, 10, 0},
                     {{Stocks, Warrant, -10, 23}, {Stocks, Rmb, 5, 23}, {-1, Rmb, 5, 23}});
        fundOrder = add({60, day(2024, 2, 15), 2, Funds, 0, Fund, Rmb, 50, 1000},
                        {{Funds, Fund, 50, 76, 1000}, {Funds, Rmb, -1000, 71}, {Funds, Rmb, 40, 0}});
        // Cash receives 420 but the loan falls by only 400; the remaining 20 goes to category 52.
        // Person 3 still owes 600.
        repay1 = add({36, day(2024, 2, 20), 3, Loan, Cash, Rmb, Rmb, -400, 420},
                     {{Loan, Rmb, -400}, {Cash, Rmb, 420}, {-1, Rmb, -20, 52}});
        // Both sides are the same account, which then holds 290 RMB and 100 USD despite its single
        // listed currency.
        exchange = add({5, day(2024, 2, 25), 1, Forex, Forex, Rmb, Usd, -710, 100}, {{Forex, Rmb, -710}, {Forex, Usd, 100}});
        // Here the 10 above the principal is split over two categories, 6 and 4.
        repay2 = add({36, day(2024, 3, 5), 4, Loan, Cash, Rmb, Rmb, -100, 110},
                     {{Loan, Rmb, -100}, {Cash, Rmb, 110}, {-1, Rmb, -6, 52}, {-1, Rmb, -4, 3}});
        // Person 4 now stands at 200 (-100 + 300) and person 3 at 600, which makes up the loan
        // account's 800.
        lend2 = add({33, day(2024, 3, 8), 4, Loan, Cash, Rmb, Rmb, 300, -300}, {{Loan, Rmb, 300}, {Cash, Rmb, -300}});
        // The only April entry: Cash is 4180 at the end of March and 4150 after it.
        add({2, day(2024, 4, 2), 1, Cash, 0, Rmb, 0, -30, 0, 111}, {{Cash, Rmb, -30, 111}, {-1, Rmb, 30, 111}});
    }

    std::vector<BookLine> lines;
    // Transaction IDs, 0 until fill has run, for tests that need one particular transaction.
    int stockBuy = 0, stockSell = 0, lend = 0, lend2 = 0, repay1 = 0, repay2 = 0, goodsBuy = 0, giveUp = 0, fundOrder = 0,
        exchange = 0;
};

// A report set's filters as the tests write them: empty text keeps everything.
struct Filters
{
    QString accts, kinds, objs, persons;
    static bool keeps(const QString &list, int id)
    {
        if (list.isEmpty())
            return true;
        // Compares whole numbers, so "11, 12" keeps 11 but not 1. An item that is not a number
        // counts as 0.
        for (const QString &item : list.split(QLatin1Char(',')))
            if (item.trimmed().toInt() == id)
                return true;
        return false;
    }
};

// Set with the filters F and the dates Begin to End.
inline void configure(TReportSet &Set, const Filters &F, TDateTime Begin, TDateTime End)
{
    // All four texts are assigned even when empty, replacing whatever an earlier call put there.
    Set.AcctSetString = F.accts;
    Set.AcctTypeSetStr = F.kinds;
    Set.ObjSetStr = F.objs;
    Set.PersonSetStr = F.persons;
    Set.SetBeginDate(Begin);
    Set.SetEndDate(End);
}

} // namespace balquery
