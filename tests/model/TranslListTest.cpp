// The register lists: which transactions each account kind's list shows in a date window, in which
// order, and the columns the registers compute from.
#include "RegisterBook.h"

#include "DebtAcct.h"
#include "DebtTrans.h"

#include <functional>
#include <vector>

namespace transl_list_test {

using namespace modeltest;

namespace {

class TranslListTest : public RegisterBook
{
protected:
    const TDateTime from = day(2024, 3, 1);
    const TDateTime to = day(2024, 3, 31);
};

// Every row, column name and value of Got equal those of Want, in order; returns the rows compared.
int expectSameRows(jet::DataSet &got, jet::DataSet &want)
{
    EXPECT_EQ(got.FieldCount(), want.FieldCount());
    if (got.FieldCount() != want.FieldCount())
        return 0;
    for (int f = 0; f < want.FieldCount(); ++f)
        EXPECT_EQ(got.Fields(f)->FieldName().toLower(), want.Fields(f)->FieldName().toLower());
    int rows = 0;
    for (; !want.Eof(); want.Next(), got.Next(), ++rows) {
        EXPECT_FALSE(got.Eof()) << "row " << rows;
        if (got.Eof())
            return rows;
        for (int f = 0; f < want.FieldCount(); ++f) {
            const jet::Field *w = want.Fields(f), *g = got.Fields(f);
            EXPECT_EQ(g->IsNull() ? QStringLiteral("<null>") : g->AsString(),
                      w->IsNull() ? QStringLiteral("<null>") : w->AsString())
                << "row " << rows << " " << w->FieldName().toStdString();
        }
    }
    EXPECT_TRUE(got.Eof());
    EXPECT_EQ(got.RecordCount(), rows);
    return rows;
}

} // namespace

// Every variant over one book: account kinds, the kinds each leaves out, and a window that keeps
// both of its ends. Rows come by date, then transaction ID, whatever order they were stored in.
TEST_F(TranslListTest, EachListShowsTheAccountsTransactionsInTheWindow)
{
    // Money accounts. The end day's row is stored first: the list orders by date, not by ID.
    const int endDay = addIncExp(RA_Cash, day(2024, 3, 31), 5);
    addIncExp(RA_Cash, day(2024, 2, 29), 1000); // the day before the window
    const int firstDay = addIncExp(RA_Cash, day(2024, 3, 1), 200);
    const int expense = addIncExp(RA_Cash, day(2024, 3, 5), -30);
    const int transfer = addTransfer(RA_Cash, RA_Current, day(2024, 3, 5), 50);
    const int self = addTransfer(RA_Cash, RA_Cash, day(2024, 3, 5), 20);
    const int dollars = addIncExp(RA_Cash, day(2024, 3, 10), -7, 101, 2);
    addIncExp(RA_Cash, day(2024, 4, 1), 9);      // the day after the window
    const int other = addIncExp(RA_Current, day(2024, 3, 6), 11); // another account

    // Securities, bonds and funds: each of the kinds 62, 63 and 68 on each account, and a buy.
    auto deals = [&](int acct) {
        std::vector<int> out;
        for (int kind : {13, 62, 63, 68})
            out.push_back(addTrans(kind, day(2024, 3, 15), acct, RA_Current, 100, -1000,
                                   {{acct, 20, 100, 100}, {RA_Current, 20, 1, -1000}}, 100, 1));
        return out; // 13, 62, 63, 68
    };
    const std::vector<int> stock = deals(RA_Stock), bond = deals(RA_Bond), fund = deals(RA_Fund);
    // The kinds the cash list leaves out, seen from the cash account.
    const int mark62 = addTrans(62, day(2024, 3, 16), RA_Cash, RA_Fund, -10, 10, {{RA_Cash, 0, 1, -10}});
    const int mark63 = addTrans(63, day(2024, 3, 16), RA_Cash, RA_Stock, -10, 10, {{RA_Cash, 0, 1, -10}});
    const int order68 = addTrans(68, day(2024, 3, 16), RA_Cash, RA_Fund, 10, 0, {{RA_Cash, 0, 1, 10}});

    // Fixed deposit and insurance: only transactions with a line on the account in the window.
    const int deposit = addTrans(8, day(2024, 3, 2), RA_Current, RA_Fixed, -1000, 1000,
                                 {{RA_Current, 0, 1, -1000}, {RA_Fixed, 0, 1, 1000}});
    const int depositNoLines = addTrans(8, day(2024, 3, 3), RA_Current, RA_Fixed, -5, 5, {});
    const int premium = addTrans(46, day(2024, 3, 2), RA_Current, RA_Insure, -300, 300,
                                 {{RA_Current, 60, 1, -300}, {RA_Insure, 60, 1, 300}});
    const int premiumNoLine = addTrans(46, day(2024, 3, 3), RA_Current, RA_Insure, -5, 5, {{RA_Current, 60, 1, -5}});

    // Loans, assets, goods, exchange and gold: what touches the account, in the window.
    const int repay = addTrans(35, day(2024, 3, 20), RA_Loan, RA_Current, 1000, -1050,
                               {{RA_Loan, 50, 1, 1000}, {RA_Current, 50, 1, -1000}, {RA_Current, 52, 1, -50}, {-1, 52, 1, 50}});
    addTrans(35, day(2024, 4, 20), RA_Loan, RA_Current, 1000, -1000, {{RA_Loan, 50, 1, 1000}, {RA_Current, 50, 1, -1000}});
    const int invest = addTrans(42, day(2024, 3, 8), RA_Asset, RA_Current, 5000, -5000,
                                {{RA_Asset, 40, 1, 5000}, {RA_Current, 40, 1, -5000}});
    const int goods = addTrans(39, day(2024, 3, 9), RA_Goods, RA_Current, 2, -600,
                               {{RA_Goods, 30, 200, 2}, {RA_Current, 30, 1, -600}}, 200, 1);
    const int exchange = addTrans(5, day(2024, 3, 11), RA_Forex, RA_Forex, -700, 100,
                                  {{RA_Forex, 0, 1, -700}, {RA_Forex, 0, 2, 100}}, 1, 2);
    const int forex62 = addTrans(62, day(2024, 3, 11), RA_Forex, RA_Fund, -1, 1, {{RA_Forex, 0, 1, -1}});
    const int gold = addTrans(55, day(2024, 3, 12), RA_Gold, RA_Current, 10, -3000,
                              {{RA_Gold, 0, 9, 10}, {RA_Current, 0, 1, -3000}}, 9, 1);

    struct Case
    {
        const char *name;
        std::function<bool(TTranslList &)> open;
        QList<int> expected;
    };
    const std::vector<Case> cases = {
        // Kinds 62, 63 and 68 are left out even where they touch the account.
        {"cash", [&](TTranslList &l) { return l.OpenCashTransList(RA_Cash, 1, from, to); },
         {firstDay, expense, transfer, self, dollars, endDay}},
        {"current", [&](TTranslList &l) { return l.OpenCashTransList(RA_Current, 1, from, to); },
         {deposit, premium, depositNoLines, premiumNoLine, transfer, other, invest, goods, gold, stock[0], bond[0],
          fund[0], repay}},
        {"stock leaves out 62 and 68", [&](TTranslList &l) { return l.OpenInvestTransList(RA_Stock, from, to); },
         {stock[0], stock[2], mark63}},
        {"bond leaves out 62 and 63", [&](TTranslList &l) { return l.OpenInvestTransList(RA_Bond, from, to); },
         {bond[0], bond[3]}},
        {"fund leaves out 63", [&](TTranslList &l) { return l.OpenInvestTransList(RA_Fund, from, to); },
         {forex62, fund[0], fund[1], fund[3], mark62, order68}},
        {"invest list of a current account", [&](TTranslList &l) { return l.OpenInvestTransList(RA_Current, from, to); },
         {}},
        {"fixed deposit", [&](TTranslList &l) { return l.OpenFixedDepositTransList(RA_Fixed, from, to); }, {deposit}},
        {"insurance", [&](TTranslList &l) { return l.OpenInsureTransList(RA_Insure, from, to); }, {premium}},
        {"loan", [&](TTranslList &l) { return l.OpenDebtTransList(RA_Loan, from, to); }, {repay}},
        {"asset", [&](TTranslList &l) { return l.OpenAssetTransList(RA_Asset, from, to); }, {invest}},
        {"goods", [&](TTranslList &l) { return l.OpenPracTransList(RA_Goods, from, to); }, {goods}},
        {"exchange leaves out 62 and 63", [&](TTranslList &l) { return l.OpenExchangeTransList(RA_Forex, from, to); },
         {exchange}},
        {"gold", [&](TTranslList &l) { return l.OpenGoldTransList(RA_Gold, from, to); }, {gold}},
        {"one day", [&](TTranslList &l) { return l.OpenCashTransList(RA_Cash, 1, day(2024, 3, 5), day(2024, 3, 5)); },
         {expense, transfer, self}},
        // A window given with times of day still means whole days: both ends stay in.
        {"times of day",
         [&](TTranslList &l) { return l.OpenCashTransList(RA_Cash, 1, day(2024, 3, 1) + 0.75, day(2024, 3, 31) + 0.99); },
         {firstDay, expense, transfer, self, dollars, endDay}},
        {"reversed window", [&](TTranslList &l) { return l.OpenCashTransList(RA_Cash, 1, to, from); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TTranslList list;
        ASSERT_TRUE(c.open(list));
        EXPECT_EQ(ids(*list.Query), c.expected);
    }
    EXPECT_EQ(logRecords(), 0) << logText().toStdString();
}

// The cash register's own columns: money in and out in the account's currency, the signed change,
// the other account and the text of the category column.
// The cash list reads the account's rows from its own indexes, a screen at a time: every row,
// column and the order stay those of the one select over the whole window, for the account seen
// from either side of a transfer, for a window cut inside the busy days and for an empty window.
TEST_F(TranslListTest, CashListGivesTheRowsOfTheOneSelectOverTheWindow)
{
    const int days = addBusyDays(from);
    struct Case
    {
        const char *name;
        int acct, currency;
        TDateTime first, last;
    };
    const Case cases[] = {
        {"cash, whole stretch", RA_Cash, 1, from, from + days},
        {"cash, inside the stretch", RA_Cash, 1, from + 10, from + 20},
        {"cash in dollars", RA_Cash, 2, from, from + days},
        {"other side of the transfers", RA_Current, 1, from, from + days},
        {"no rows", RA_Cash, 1, from - 30, from - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLsQuery expected;
        ASSERT_TRUE(expected.OpenSQL(SqlFormat(CashListOneSelectSQL, c.acct, c.acct, c.acct, c.currency, c.currency,
                                               c.currency, c.currency, c.acct,
                                               jetdate::toDate(c.first).toString("yyyy-MM-dd").toLatin1().constData(),
                                               jetdate::toDate(c.last).toString("yyyy-MM-dd").toLatin1().constData())));
        TTranslList list;
        ASSERT_TRUE(list.OpenCashTransList(c.acct, c.currency, c.first, c.last));
        expectSameRows(*list.Query->GetADOQuery(), *expected.GetADOQuery());
    }
    EXPECT_EQ(logRecords(), 0) << logText().toStdString();
}

// Newest first, the cash list gives the same rows in the reverse order, and its count (made from the
// indexes, without reading the rows) is the number of its rows: kinds left out, a kind the kind
// table does not know, a transfer inside the account and the other side of transfers included.
TEST_F(TranslListTest, CashListNewestFirstIsTheListReversedAndCountedExactly)
{
    const int days = addBusyDays(from);
    addTrans(999, from + 3, RA_Cash, 0, -5, 0, {{RA_Cash, 0, 1, -5}});  // a kind TBTransType lacks
    addTrans(7, from + 4, 0, RA_Cash, 0, 6, {{RA_Cash, 0, 1, 6}});       // the account second only
    conn.GetConnection()->executeNative(QStringLiteral("UPDATE TBTransaction SET TransType=NULL WHERE ID=(SELECT max(ID) FROM TBTransaction)"));
    struct Case
    {
        const char *name;
        int acct, currency;
        TDateTime first, last;
    };
    const Case cases[] = {
        {"cash, whole stretch", RA_Cash, 1, from, from + days},
        {"cash, inside the stretch", RA_Cash, 1, from + 10, from + 20},
        {"other side of the transfers", RA_Current, 1, from, from + days},
        {"no rows", RA_Cash, 1, from - 30, from - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TTranslList list;
        ASSERT_TRUE(list.OpenCashTransList(c.acct, c.currency, c.first, c.last));
        list.Query->GetADOQuery()->FetchAll();
        std::vector<qint64> ids;
        for (list.Query->First(); !list.Query->Eof(); list.Query->Next())
            ids.push_back(list.Query->FieldByName(u"ID")->AsInteger());
        EXPECT_EQ(list.Total, -1);
        EXPECT_EQ(CashTransListCount(c.acct, c.first, c.last), int(ids.size()));

        TTranslList newest;
        newest.NewestFirst = true;
        ASSERT_TRUE(newest.OpenCashTransList(c.acct, c.currency, c.first, c.last));
        EXPECT_EQ(newest.Total, int(ids.size()));
        newest.Query->GetADOQuery()->FetchAll();
        std::vector<qint64> back;
        for (newest.Query->First(); !newest.Query->Eof(); newest.Query->Next())
            back.insert(back.begin(), newest.Query->FieldByName(u"ID")->AsInteger());
        EXPECT_EQ(back, ids);
    }
    EXPECT_EQ(logRecords(), 0) << logText().toStdString();
}

// The cash list reads the account's rows from the two indexes that lead with the account and the
// date, merged in order: nothing is sorted, and no other account's rows are read.
TEST_F(TranslListTest, CashListPlanReadsTheAccountsOwnIndexesInOrder)
{
    jet::Connection *db = conn.GetConnection();
    jet::Statement plan = db->prepare(QStringLiteral("EXPLAIN QUERY PLAN ")
                                      + db->translate(CashTransListSQL(RA_Cash, 1, from, to), false).sql);
    QStringList steps;
    while (plan.step())
        steps << plan.columnText(3);
    const std::string text = steps.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(steps.contains(QStringLiteral("MERGE (UNION ALL)"))) << text;
    EXPECT_TRUE(steps.contains(QStringLiteral("SEARCH a USING INDEX TBTransaction_Acct1Date (AcctNo1=? AND TDate>? AND TDate<?)"))) << text;
    EXPECT_TRUE(steps.contains(QStringLiteral("SEARCH a USING INDEX TBTransaction_Acct2Other (AcctNo2=? AND TDate>? AND TDate<?)"))) << text;
    EXPECT_FALSE(steps.join(QLatin1Char(' ')).contains(QLatin1String("TEMP B-TREE"))) << text;
}

// The investment list, read a screen at a time off the account's two indexes, gives the rows, columns
// and order of the one select over both account columns: trades inside the account (both accounts
// this one), money in and out, a row without a first account, kinds the account leaves out and other
// accounts' rows, stored out of date order.
TEST_F(TranslListTest, InvestListGivesTheRowsOfTheOneSelectOverTheWindow)
{
    const int days = 90;
    for (int d = days - 1; d >= 0; --d) {
        const TDateTime date = from + d;
        addTrans(13, date, RA_Stock, RA_Stock, 100 + d, -(1000 + d), {{RA_Stock, 20, 100, 100.0 + d}, {RA_Stock, 20, 1, -(1000.0 + d)}}, 100, 1);
        if (d % 2 == 0)
            addTrans(4, date, RA_Current, RA_Stock, -50, 50, {{RA_Current, 0, 1, -50}, {RA_Stock, 0, 1, 50}});
        if (d % 3 == 0)
            addTrans(4, date, RA_Stock, RA_Current, -20, 20, {{RA_Stock, 0, 1, -20}, {RA_Current, 0, 1, 20}});
        if (d % 5 == 0)
            addTrans(30, date, RA_Fund, RA_Fund, -10, 12, {{RA_Fund, 40, 300, -10}, {RA_Fund, 40, 1, 12}}, 300, 1);
        if (d % 7 == 0) {
            const int leftOut[] = {62, 63, 68};
            addTrans(leftOut[d / 7 % 3], date, RA_Current, d % 2 ? RA_Stock : RA_Fund, -1, 1, {{RA_Current, 0, 1, -1}});
        }
        addIncExp(RA_Current, date, 1);
    }
    const int orphan = addTrans(4, from + 3, RA_Current, RA_Stock, -5, 5, {{RA_Stock, 0, 1, 5}});
    native(QStringLiteral("UPDATE TBTransaction SET AcctNo1=NULL WHERE ID=%1").arg(orphan));
    struct Case
    {
        const char *name;
        int acct;
        TDateTime first, last;
    };
    const Case cases[] = {
        {"securities, whole stretch", RA_Stock, from, from + days},
        {"securities, inside the stretch", RA_Stock, from + 10, from + 50},
        {"funds", RA_Fund, from, from + days},
        {"bank account", RA_Current, from, from + days},
        {"no rows", RA_Stock, from - 30, from - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray b = jetdate::toDate(c.first).toString("yyyy-MM-dd").toLatin1();
        const QByteArray e = jetdate::toDate(c.last).toString("yyyy-MM-dd").toLatin1();
        TLsQuery expected;
        ASSERT_TRUE(expected.OpenSQL(SqlFormat(InvestListOneSelectSQL, c.acct, c.acct, c.acct, c.acct, c.acct, c.acct,
                                               b.constData(), e.constData())));
        TTranslList list;
        ASSERT_TRUE(list.OpenInvestTransList(c.acct, c.first, c.last));
        const int rows = expectSameRows(*list.Query->GetADOQuery(), *expected.GetADOQuery());
        if (c.acct == RA_Stock && c.first == from) {
            EXPECT_GT(rows, 150); // more than the list reads at open
        }
    }
    EXPECT_EQ(logRecords(), 0) << logText().toStdString();
}

// The investment list reads the account's rows the same way: its two indexes merged in order.
TEST_F(TranslListTest, InvestListPlanReadsTheAccountsOwnIndexesInOrder)
{
    jet::Connection *db = conn.GetConnection();
    jet::Statement plan = db->prepare(QStringLiteral("EXPLAIN QUERY PLAN ")
                                      + db->translate(InvestTransListSQL(RA_Stock, from, to), false).sql);
    QStringList steps;
    while (plan.step())
        steps << plan.columnText(3);
    const std::string text = steps.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(steps.contains(QStringLiteral("MERGE (UNION ALL)"))) << text;
    EXPECT_TRUE(steps.join(QLatin1Char(' ')).contains(QLatin1String("INDEX TBTransaction_Acct1Date (AcctNo1=?"))) << text;
    EXPECT_TRUE(steps.join(QLatin1Char(' ')).contains(QLatin1String("INDEX TBTransaction_Acct2Other (AcctNo2=?"))) << text;
    EXPECT_FALSE(steps.join(QLatin1Char(' ')).contains(QLatin1String("TEMP B-TREE"))) << text;
}

TEST_F(TranslListTest, CashListColumns)
{
    const int income = addIncExp(RA_Cash, day(2024, 3, 1), 200, 101);
    const int transfer = addTransfer(RA_Cash, RA_Current, day(2024, 3, 2), 50);
    const int self = addTransfer(RA_Cash, RA_Cash, day(2024, 3, 3), 20);
    const int dollars = addIncExp(RA_Cash, day(2024, 3, 4), -7, 101, 2);
    const int back = addTransfer(RA_Current, RA_Cash, day(2024, 3, 5), 12.5);

    TTranslList list;
    ASSERT_TRUE(list.OpenCashTransList(RA_Cash, 1, from, to));
    TLsQuery &q = *list.Query;
    EXPECT_EQ(ids(q), (QList<int>{income, transfer, self, dollars, back}));
    EXPECT_EQ(ids(q, "TransId"), ids(q));
    EXPECT_EQ(column(q, "AID"), QStringList(5, QString::number(RA_Cash)));
    EXPECT_EQ(column(q, "XX"), (QStringList{"0", "2", "0", "0", "2"}));
    EXPECT_EQ(column(q, "Inc"), (QStringList{"200", "<null>", "20", "<null>", "12.5"}));
    EXPECT_EQ(column(q, "Exp"), (QStringList{"<null>", "50", "20", "<null>", "<null>"}));
    // A transfer within the account nets to 0; money in another currency is no change at all.
    EXPECT_EQ(column(q, "Iterbala"), (QStringList{"200", "-50", "0", "<null>", "12.5"}));
    EXPECT_EQ(column(q, "CategoryName"),
              (QStringList{"工资收入", "账户2|资金转账", "资金转账", "工资收入", "账户2|资金转账"}));
    EXPECT_EQ(logRecords(), 0) << logText().toStdString();
}

// Securities: a dealing kind shows the traded quantity and money; a transfer from a bank account
// shows no quantity, the amount on the securities side and the bank account as counter account.
TEST_F(TranslListTest, InvestListColumns)
{
    const int in = addTrans(4, day(2024, 3, 1), RA_Current, RA_Stock, -500, 500,
                            {{RA_Current, 0, 1, -500}, {RA_Stock, 0, 1, 500}});
    const int buy = addTrans(13, day(2024, 3, 2), RA_Stock, RA_Stock, 100, -480,
                             {{RA_Stock, 20, 100, 100}, {RA_Stock, 20, 1, -480}}, 100, 1);
    const int exercise = addTrans(64, day(2024, 3, 3), RA_Stock, RA_Stock, -10, -30,
                                  {{RA_Stock, 80, 100, -10}}, 100, 1, 0, QString(), 2);

    TTranslList list;
    ASSERT_TRUE(list.OpenInvestTransList(RA_Stock, from, to));
    TLsQuery &q = *list.Query;
    EXPECT_EQ(ids(q), (QList<int>{in, buy, exercise}));
    EXPECT_EQ(column(q, "Quantity"), (QStringList{"<null>", "100", "20"}));
    EXPECT_EQ(column(q, "AMT"), (QStringList{"500", "480", "30"}));
    EXPECT_EQ(column(q, "CAcct"), (QStringList{"2", "0", "0"}));
    EXPECT_EQ(column(q, "XX"), (QStringList{"2", "0", "0"}));
    EXPECT_EQ(column(q, "TransObjectID"), (QStringList{"1", "100", "100"}));
    EXPECT_EQ(column(q, "Commission"), (QStringList{"0", "0", "0"}));
}

// Fixed deposits and loans take their change from the account's own lines.
TEST_F(TranslListTest, DepositAndLoanListColumns)
{
    const int open = addTrans(8, day(2024, 3, 1), RA_Current, RA_Fixed, -1000, 1000,
                              {{RA_Current, 0, 1, -1000}, {RA_Fixed, 0, 1, 1000}});
    const int mature = addTrans(10, day(2024, 3, 30), RA_Fixed, RA_Current, -1000, 1050,
                                {{RA_Fixed, 0, 1, -1000}, {RA_Current, 0, 1, 1050}, {-1, 3, 1, -50}});
    TTranslList fixed;
    ASSERT_TRUE(fixed.OpenFixedDepositTransList(RA_Fixed, from, to));
    EXPECT_EQ(ids(*fixed.Query), (QList<int>{open, mature}));
    EXPECT_EQ(column(*fixed.Query, "Iterbala"), (QStringList{"1000", "-1000"}));
    EXPECT_EQ(column(*fixed.Query, "Corpus"), (QStringList{"1000", "-1000"}));
    EXPECT_EQ(column(*fixed.Query, "Inc"), (QStringList{"1000", "0"}));
    EXPECT_EQ(column(*fixed.Query, "Decr"), (QStringList{"0", "1000"}));
    EXPECT_EQ(column(*fixed.Query, "Interest"), (QStringList{"0", "50"}));

    const int withInterest = addTrans(35, day(2024, 3, 20), RA_Loan, RA_Current, 1000, -1050,
                                      {{RA_Loan, 50, 1, 1000}, {RA_Current, 50, 1, -1000}, {RA_Current, 52, 1, -50}, {-1, 52, 1, 50}});
    const int without = addTrans(35, day(2024, 3, 20), RA_Loan, RA_Current, 400, -400,
                                 {{RA_Loan, 50, 1, 400}, {RA_Current, 50, 1, -400}});
    TTranslList loan;
    ASSERT_TRUE(loan.OpenDebtTransList(RA_Loan, from, to));
    TLsQuery &q = *loan.Query;
    EXPECT_EQ(ids(q), (QList<int>{withInterest, without}));
    // The transaction's ID, not the kind's: the register keys its balance by it.
    EXPECT_EQ(ids(q, "TransID"), (QList<int>{withInterest, without}));
    EXPECT_EQ(column(q, "IterBala"), (QStringList{"1000", "400"}));
    EXPECT_EQ(column(q, "Interest"), (QStringList{"50", "<null>"}));
    EXPECT_EQ(column(q, "Charge"), (QStringList{"1050", "400"}));
}

// The loan list read from its newest row is counted in the same pass that sums its principal and
// interest: the count is the list's, the sums those of its totals' select, given once after the open.
TEST_F(TranslListTest, LoanListNewestFirstIsCountedWithItsTotals)
{
    TDebtAcct loan;
    loan.Name = QStringLiteral("房贷");
    loan.CurrType = 1;
    loan.SetCorpusSum(-120000);
    loan.SetRemainSum(-120000);
    loan.SetAnnualRate(0.05);
    loan.SetPayFreq(1);
    loan.SetTimes(120);
    loan.SetRemainTimes(120);
    loan.SetBeginDate(day(2024, 1, 5));
    loan.SetPayMode(dpmEqualPayment);
    ASSERT_TRUE(loan.Save());
    TDebtBorrow borrow;
    borrow.DebtAcct = loan.ID;
    borrow.CashAcct = RA_Cash;
    borrow.SetAmount(Currency::fromUnits(120000));
    borrow.SetTransDate(day(2024, 1, 5));
    ASSERT_TRUE(borrow.Save());
    for (int month = 2; month <= 4; ++month) {
        TDebtPay pay;
        pay.DebtAcct = loan.ID;
        pay.CashAcct = RA_Cash;
        pay.SetPrincipal(Currency::fromUnits(1000 + month));
        pay.SetInterest(Currency::fromDouble(500.25 - month));
        pay.SetTransDate(day(2024, month, 5));
        ASSERT_TRUE(pay.Save());
    }
    const TDateTime first = day(2000, 1, 1), last = day(2100, 1, 1);

    TTranslList plain;
    ASSERT_TRUE(plain.OpenDebtTransList(loan.ID, first, last));
    int rows = 0;
    for (plain.Query->First(); !plain.Query->Eof(); plain.Query->Next())
        ++rows;
    ASSERT_EQ(rows, 4);
    double s = 0, j = 0;
    EXPECT_FALSE(plain.TakeDebtTotals(s, j)) << "a list read from its oldest row counts nothing";

    TLsQuery totals;
    ASSERT_TRUE(totals.OpenSQL(DebtTransTotalsSQL(loan.ID, first, last)));
    TTranslList newest;
    newest.NewestFirst = true;
    ASSERT_TRUE(newest.OpenDebtTransList(loan.ID, first, last));
    EXPECT_EQ(newest.Total, rows);
    EXPECT_EQ(totals.FieldByName(u"N")->AsInteger(), rows);
    ASSERT_TRUE(newest.TakeDebtTotals(s, j));
    EXPECT_DOUBLE_EQ(s, totals.FieldByName(u"S")->AsFloat());
    EXPECT_DOUBLE_EQ(j, totals.FieldByName(u"J")->AsFloat());
    EXPECT_NE(j, 0);
    EXPECT_FALSE(newest.TakeDebtTotals(s, j)) << "given once";
}

// The wealth-product page: the product's own lines (no category) of every kind-15 account,
// whatever their date, by date; finished, written-off and hidden accounts only when asked for.
TEST_F(TranslListTest, MoneyProductListHonoursThePageOptions)
{
    const int buy = addTrans(4, day(2023, 5, 1), RA_Current, RA_Product, -800, 800,
                             {{RA_Current, 0, 1, -800}, {RA_Product, 0, 1, 800}});
    const int earlier = addTrans(4, day(2022, 5, 1), RA_Current, RA_Product2, -300, 300,
                                 {{RA_Current, 0, 1, -300}, {RA_Product2, 0, 1, 300}});
    addTrans(58, day(2023, 6, 1), RA_Product, RA_Current, -10, 10, {{RA_Product, 24, 1, -10}}); // a categorised line

    TTranslList list;
    ASSERT_TRUE(list.OpenMoneyProductTransList(0, true, true, true));
    EXPECT_EQ(ids(*list.Query, "transId"), (QList<int>{earlier, buy}));
    EXPECT_EQ(column(*list.Query, "CAcct"), (QStringList{"2", "2"}));
    EXPECT_EQ(column(*list.Query, "TransSum"), (QStringList{"300", "800"}));
    EXPECT_EQ(column(*list.Query, "Income"), (QStringList{"0", "0"}));
    for (int hidden = 0; hidden < 3; ++hidden) {
        SCOPED_TRACE(hidden);
        ASSERT_TRUE(list.OpenMoneyProductTransList(0, hidden != 0, hidden != 1, hidden != 2));
        EXPECT_EQ(ids(*list.Query, "transId"), (QList<int>{buy}));
    }
    ASSERT_TRUE(list.OpenMoneyProductTransList(RA_Product2, true, true, true));
    EXPECT_EQ(ids(*list.Query, "transId"), (QList<int>{earlier}));
}

// A list that the book cannot give is logged and leaves no rows; a query given to the list is used
// and stays the caller's.
TEST_F(TranslListTest, RefusedListLeavesNoRowsAndBorrowedQueryStays)
{
    addIncExp(RA_Cash, day(2024, 3, 1), 200);
    TLsQuery own;
    {
        TTranslList list(&own);
        EXPECT_FALSE(list.OwnsQuery);
        ASSERT_TRUE(list.OpenCashTransList(RA_Cash, 1, from, to));
        EXPECT_EQ(own.RecordCount(), 1);
    }
    EXPECT_TRUE(own.GetActive()); // not freed, not closed
    native(QStringLiteral("DROP TABLE TBTransType"));
    TTranslList list(&own);
    EXPECT_FALSE(list.OpenCashTransList(RA_Cash, 1, from, to));
    EXPECT_FALSE(own.GetActive());
    EXPECT_EQ(logRecords(), 1);
}

// The dates of the text are whole days written from the serials; a serial far out of range still
// gives a date the book reads.
TEST(TranslListSQL, DatesAreWholeDaysFromTheSerial)
{
    const QString sql = CashTransListSQL(4, 1, day(2024, 3, 1) + 0.6, day(2024, 3, 31) + 0.2);
    EXPECT_TRUE(sql.contains(QStringLiteral("a.TDate>=#2024-03-01# and a.TDate<=#2024-03-31#"))) << sql.toStdString();
    const QString wide = DebtTransListSQL(4, -1e12, 1e12);
    EXPECT_EQ(wide.count(QStringLiteral("#0100-01-01#")), 3) << wide.toStdString();
    EXPECT_EQ(wide.count(QStringLiteral("#9999-12-31#")), 3);
}
} // namespace transl_list_test
