// The cash-flow movements read from one walk of the lines give, row for row and in the same order,
// what the movement select gives, listed and summed per kind (per account or over every account), on
// a book written by the program's own writers: incomes and expenses (descriptions that differ only in
// the case of their letters, empty and missing ones), transfers, a foreign-exchange trade, dollars on
// a yuan account, a stock deal, a fund subscription (left out), an instalment, hidden and linked
// accounts, and lines on the period's first and last day; under a table of filters.
#include "WrittenBook.h"

#include "DebtTrans.h"
#include "RptAcctCapitalDetail.h"
#include "Statistic.h"
#include "Transfer.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace cash_flow_moves_test {
namespace {

using namespace writtenbook;

// Compares two ways to the same cash-flow rows: selectedRows() runs the movement select as SQL,
// while walked() calls ReadAcctCapitalMoves and, for summed reports, SumCapitalMoves. Both results
// pass through rowText(), so a test compares plain text, row by row and in order. SetUp() first
// writes a fixed book through the program's own writer classes, and the tests reach its accounts
// through the members it fills. Further tests set the report page beside the same select, sum a
// movement that comes to zero, and read with unusable lists and with no connection.
class CashFlowMoves : public WrittenBook
{
protected:
    void SetUp() override
    {
        WrittenBook::SetUp();
        // A failed ASSERT in the base only leaves the base's SetUp, so without this check the
        // writers below would go on after a failed start.
        if (HasFatalFailure())
            return;
        cash = account(1, QStringLiteral("现金"));
        card = account(2, QStringLiteral("工资卡"));
        dollars = account(2, QStringLiteral("美元卡"), Usd);
        stocks = account(8, QStringLiteral("股票"));
        funds = account(10, QStringLiteral("基金"));
        forex = account(12, QStringLiteral("外汇"));
        owed = account(6, QStringLiteral("房贷"));
        hidden = account(1, QStringLiteral("旧钱包"));
        linked = account(3, QStringLiteral("附属卡"));
        {
            // One object serves both accounts in turn, so the hidden flag has to be saved before
            // the second Load brings in the linked account.
            std::unique_ptr<TStdAcct> a = NewAcctOfType(1);
            ASSERT_TRUE(a->Load(hidden));
            a->HideFlag = true;
            ASSERT_TRUE(a->Save());
            ASSERT_TRUE(a->Load(linked));
            a->CAcct = card;
            ASSERT_TRUE(a->Save());
        }
        // Incomes and expenses over two years with a few persons; some descriptions differ only
        // in the case of their ASCII letters.
        const int categories[] = {Salary, Bonus, Meals, Fruit, Food, JobIncome};
        // The summed select groups by description, so texts that differ only in case show whether
        // the walk joins and splits groups as the database does. The null QString stands for a
        // description that was never set.
        const QString texts[] = {QString(), QStringLiteral("Taxi"), QStringLiteral("TAXI"), QStringLiteral("taxi 回家"),
                                 QStringLiteral("午餐"), QStringLiteral("Taxi回家")};
        // A fixed seed gives the same 80 entries on every run, so a difference can be reproduced.
        // Changing it, or the order of the shifts below, changes the whole book.
        unsigned seed = 7;
        for (int i = 0; i < 80; ++i) {
            // Unsigned overflow wraps by definition, so the sequence is the same on every platform
            // with a 32-bit unsigned. The first step gives 7 * 1103515245 + 12345 = 7724619060,
            // which wraps to 3429651764.
            seed = seed * 1103515245u + 12345u;
            // The tests run from left to right, so a later account is reached only when the
            // earlier ones are refused. For the first seed, (seed >> 4) % 4 is 3 and (seed >> 5) %
            // 3 is 0, which picks the linked account.
            const int acct = (seed >> 4) % 4 == 0 ? dollars : (seed >> 5) % 3 == 0 ? linked : (seed >> 6) % 2 ? cash : card;
            // Days stop at 28, so each month gives a valid date. The first seed gives month 1 +
            // 3270 % 12 = 7 and day 1 + 52332 % 28 = 1, that is 1 July 2024.
            const QDate d(2024, 1 + (seed >> 20) % 12, 1 + (seed >> 16) % 28);
            // The added 0.01 keeps the amount above zero: the range is 0.01 to 500.00. The first
            // entry is a Bonus of 373.18 without a description. Persons run from 1 to 3, and
            // person() sets them in a second save on the ID that incExp() returns.
            person(incExp(acct, categories[(seed >> 8) % 6], jetdate::fromDate(d), double((seed >> 12) % 50000) / 100.0 + 0.01,
                          texts[(seed >> 24) % 6]),
                   int((seed >> 26) % 3) + 1);
        }
        // Four entries sit around the limits of the year 2024 that the tests ask for: its first
        // and last day must be in, and the days just before and after must be out. A bound that is
        // off by one day would show up here.
        incExp(cash, Meals, day(2024, 1, 1), 12.5, QStringLiteral("第一天"));
        incExp(card, Salary, day(2024, 12, 31), 9000, QStringLiteral("最后一天"));
        incExp(cash, Meals, day(2023, 12, 31), 7, QStringLiteral("前一天"));
        incExp(cash, Meals, day(2025, 1, 1), 8, QStringLiteral("后一天"));
        // The large amount on the hidden account would stand out in the sums if one side counted
        // it and the other did not.
        incExp(hidden, Meals, day(2024, 5, 5), 900);
        // An empty description is apart from a missing one.
        TIncExp empty;
        // Written field by field so that the description is an empty string that is not null,
        // beside the null ones from the loop above.
        empty.SetAcctID(cash);
        empty.SetCategory(Meals);
        empty.SetSum(Currency::fromDouble(3));
        empty.SetTransDate(day(2024, 2, 2));
        empty.Description = QStringLiteral("");
        ASSERT_TRUE(empty.Save());
        // Transfers, one of them twice on one day, and a trade in the exchange account.
        for (int i = 0; i < 3; ++i)
            transfer<TCashXfer>(card, i == 2 ? stocks : cash, day(2024, 3, 3 + i / 2), 100 + i);
        // The money goes to the fund account, so the book also holds a transfer between accounts
        // of different types.
        transfer<TCashXfer>(cash, funds, day(2024, 4, 4), 2000);
        // Both sides of the trade lie in one account, yuan going out and dollars coming in, so a
        // single account carries movements in two currencies.
        TCurrExchange trade;
        trade.SetAcct(forex);
        trade.FromObject = Rmb;
        trade.ToObject = Usd;
        trade.SetOutAmount(Currency::fromDouble(710));
        trade.InAmount = Currency::fromDouble(100);
        trade.SetTransDate(day(2024, 6, 6));
        ASSERT_TRUE(trade.Save());
        // One transaction with lines in yuan and dollars on the yuan card, and a fund subscription
        // (kind 60), whose money lines the cash flow leaves out.
        for (const int kind : {int(TTT_Inc), 60}) {
            // Both kinds get the same lines, so the two transactions differ only in their kind and
            // in the account that holds them.
            TStdTransaction t;
            t.Category.TransType = TTransType(kind);
            t.SetTransDate(day(2024, 7, 7));
            t.Description = QStringLiteral("两种钱");
            for (const int object : {Usd, Rmb}) {
                // Each currency gets a pair of lines, one on the account and one on account -1
                // with the opposite amount, so the lines of each currency add up to zero.
                TStatement own, counter;
                own.AcctID = kind == 60 ? funds : card;
                counter.AcctID = -1;
                own.CategoryID = counter.CategoryID = Bonus;
                own.TransObjectID = counter.TransObjectID = object;
                // The signs differ on purpose: one transaction then holds an inflow of 10.25
                // dollars and an outflow of 33.50 yuan, which must stay two rows with two
                // directions.
                own.Amount = Currency::fromDouble(object == Usd ? 10.25 : -33.5);
                counter.Amount = -own.Amount;
                t.Statements.Add(own);
                t.Statements.Add(counter);
            }
            ASSERT_TRUE(t.Save()) << kind;
        }
        // The security is written first because both deals refer to it by the ID returned here.
        const int share = security(QStringLiteral("600000"), QStringLiteral("浦发银行"), ShanghaiShare);
        deal(13, stocks, share, day(2024, 3, 10), 100, 1500, 15);
        deal(14, stocks, share, day(2024, 9, 10), 50, 900, 18);
        // A fee of the stock account (kind 52 on category 25): no income or expense kind.
        TInvestFee fee;
        fee.SetAcctID(stocks);
        fee.SetIsFee(true);
        fee.SetSum(Currency::fromDouble(20));
        fee.SetTransDate(day(2024, 3, 11));
        ASSERT_TRUE(fee.Save());
        // Read back from the fee object rather than written as a number, so the filter table can
        // ask for the very category that this fee uses.
        feeCategory = fee.Category.CategoryID;
        // An expense without a person, as books of older versions hold it.
        exec(QStringLiteral("update TBTransaction set PersonID=NULL where ID=%1")
                 .arg(incExp(cash, Meals, day(2024, 10, 10), 66, QStringLiteral("无人"))));
        // Principal and interest are set apart, 800 and 50, so one payment from the card holds
        // both a repayment and a cost.
        TDebtStagePay instalment;
        instalment.SetTransDate(day(2024, 8, 8));
        instalment.DebtAcct = owed;
        instalment.CashAcct = card;
        instalment.SetPrincipal(Currency::fromDouble(800));
        instalment.SetInterest(Currency::fromDouble(50));
        ASSERT_TRUE(instalment.Save());
    }

    // Loads a saved entry, sets its person and saves it again through the same writer. The ASSERT
    // macros need a void function, and a failure leaves only this helper: SetUp goes on, but the
    // test is still marked as failed.
    void person(int Trans, int Person)
    {
        ASSERT_GT(Trans, 0);
        TIncExp t;
        ASSERT_TRUE(t.Load(Trans));
        t.PersonID = Person;
        ASSERT_TRUE(t.Save());
    }

    // Works for a transfer class with these setters. The object is fixed to yuan. The loop in
    // SetUp calls it with days 3, 3 and 4 March and amounts 100, 101 and 102; the last one goes to
    // the stock account.
    template <class T>
    void transfer(int From, int To, TDateTime Day, double Amount)
    {
        T t;
        t.SetFromAcct(From);
        t.SetToAcct(To);
        t.SetObject(Rmb);
        t.SetAmount(Currency::fromDouble(Amount));
        t.SetTransDate(Day);
        ASSERT_TRUE(t.Save());
    }

    // The one format for both sides: a column added here is compared in every test that uses text
    // rows, and both callers must then supply it. Six decimals of a day keep the time to about a
    // tenth of a second. The parameter called Currency hides the type of that name, hence
    // ::Currency for the amount.
    static QString rowText(int Acct, int AcctType, int Currency, int Object, int Kind, int Category, double Date, qint64 Trans,
                           ::Currency Amount, bool Inflow, const QString &Name, const QString &Description)
    {
        return QStringList{QString::number(Acct), QString::number(AcctType), QString::number(Currency), QString::number(Object),
                           QString::number(Kind), QString::number(Category), QString::number(Date, 'f', 6),
                           QString::number(Trans), Amount.toString(), Inflow ? QStringLiteral("流入") : QStringLiteral("流出"),
                           Name, Description}
            .join(QLatin1Char('|'));
    }

    // One row of the movement select as the page reads it.
    struct Selected
    {
        // The member Currency hides the type here as well, so the amount below is declared with
        // ::Currency. The order of the members matters, because selectedRows() fills the struct by
        // position.
        int Acct, AcctType, Currency, Object, Kind, Category;
        double Date;
        qint64 Trans;
        ::Currency Amount;
        bool Inflow;
        QString Name, Description;
        // Goes through rowText() so that a selected row and a walked row can differ only in their
        // values, not in their format.
        QString text() const
        {
            return rowText(Acct, AcctType, Currency, Object, Kind, Category, Date, Trans, Amount, Inflow, Name, Description);
        }
    };

    // The rows of the movement select, wrapped and grouped as the page once opened it.
    std::vector<Selected> selectedRows(TReportSet &Set)
    {
        // The statistic class supplies only the inner select of the movements; direction and
        // grouping are wrapped around it here.
        QString movements;
        TStatistic().GetAcctCapitalDetailSQL(Set, movements);
        // Zero counts as an inflow: 0 gives 流入 and only an amount below zero gives 流出. The walk's
        // Inflow() has to follow the same rule.
        QString sql = QStringLiteral("select *,iif(Amount>=0,\"流入\",\"流出\")as Cashflow from (") + movements + QLatin1Char(')');
        // Cashflow is one of the grouping columns, so inflows and outflows do not cancel: +5 and
        // -3 of one kind stay two rows and do not become 2. Category and date are not grouped, so
        // the highest of each group is taken. Without grouping by account, the account columns
        // become constants and accounts merge, yet AcctCurrType still keeps account currencies
        // apart. All forms use the same column names, so one loop can read them.
        if (!Set.ListDetail) {
            if (Set.GroupByAcct)
                sql = QStringLiteral("select acctid, Cashflow,sum(b.Amount) as Amount,max(b.categoryID) as categoryID ,"
                                     "max(b.TransDate) as TransDate,Transname ,TransObjectID,transType,AcctCurrType,AcctType,"
                                     "AcctTypeName, description from (")
                    + sql
                    + QStringLiteral(") b  group by acctid,Transname ,TransObjectID, transType,TransName,AcctCurrType,AcctType,"
                                     "AcctTypeName,Cashflow,description");
            else
                sql = QStringLiteral("select 0 as acctid,Cashflow, sum(b.Amount) as Amount,max(b.categoryID) as categoryID ,"
                                     "max(b.TransDate) as TransDate,Transname ,TransObjectID,transType,AcctCurrType,0 as "
                                     "AcctType,\"\" as AcctTypeName, description from (")
                    + sql
                    + QStringLiteral(") b  group by Transname ,TransObjectID, transType,TransName,AcctCurrType,Cashflow,description");
        }
        TLsQuery q;
        std::vector<Selected> rows;
        // EXPECT is used because an ASSERT cannot return from a function that gives back a value.
        // When the select does not open, the failure is noted and the GetActive() test below skips
        // the loop. TransID exists only in the listed form, so summed rows carry 0 there.
        EXPECT_TRUE(q.OpenSQL(sql, jet::FetchMode::ForwardOnly)) << sql.toStdString();
        for (; q.GetActive() && !q.Eof(); q.Next())
            rows.push_back({q.FieldByName(u"AcctID")->AsInteger(), q.FieldByName(u"AcctType")->AsInteger(),
                            q.FieldByName(u"AcctCurrType")->AsInteger(), q.FieldByName(u"TransObjectID")->AsInteger(),
                            q.FieldByName(u"transType")->AsInteger(), q.FieldByName(u"categoryID")->AsInteger(),
                            q.FieldByName(u"TransDate")->AsFloat(),
                            Set.ListDetail ? qint64(q.FieldByName(u"TransID")->AsInteger()) : 0,
                            q.FieldByName(u"Amount")->AsCurrency(), q.FieldByName(u"Cashflow")->AsString() == QStringLiteral("流入"),
                            q.FieldByName(u"TransName")->AsString(), q.FieldByName(u"description")->AsString()});
        return rows;
    }
    // Nothing is sorted here or in walked(), so comparing the two lists also compares the order of
    // the rows.
    QStringList selected(TReportSet &Set)
    {
        QStringList rows;
        for (const Selected &r : selectedRows(Set))
            rows << r.text();
        return rows;
    }

    // Produces the rows from the walk in the same text form. Reading gives single movements; a
    // summed report needs the second step, which folds them in place within moves.
    QStringList walked(TReportSet &Set)
    {
        TCapitalFlowMoves moves;
        EXPECT_TRUE(TStatistic().ReadAcctCapitalMoves(Set, moves));
        if (!Set.ListDetail)
            TStatistic::SumCapitalMoves(moves, Set.GroupByAcct);
        // Names and descriptions are held as positions in moves.Texts, so they are looked up
        // there, and the raw amount is turned back into a Currency. A summed row must have
        // transaction 0 to match the select's side.
        QStringList rows;
        for (const TCapitalFlowMove &m : moves.Rows)
            rows << rowText(m.AcctID, m.AcctType, m.AcctCurrType, m.TransObjectID, m.TransType, m.CategoryID, m.TransDate,
                            m.TransID, Currency::fromRaw(m.Amount), m.Inflow(), moves.Texts.at(m.TransName),
                            moves.Texts.at(m.Description));
        return rows;
    }

    // Set near the end of SetUp, once the fee has been saved.
    int feeCategory = 0;
    // Account IDs, filled by SetUp. GoogleTest builds a new fixture object for each test, so no
    // test sees the IDs of another.
    int cash = 0, card = 0, dollars = 0, stocks = 0, funds = 0, forex = 0, owed = 0, hidden = 0, linked = 0;
};

// Runs 8 filters, listed and summed, with and without grouping by account: 32 comparisons on one
// book. The select is the standard and the walk has to match it, including the order of the rows.
TEST_F(CashFlowMoves, TheWalkGivesTheRowsOfTheSelectInItsOrder)
{
    struct Filter
    {
        const char *what;
        // Names the list of the report set that gets the filter text. A null pointer means that no
        // list is set and the whole book in the period is read.
        QString TReportSet::*field;
        QString list;
    };
    // Each entry narrows one list only, so a difference points at the handling of that list.
    // Values that SetUp creates, such as account IDs and the fee's category, are put in at run
    // time.
    const Filter filters[] = {
        {"everything", nullptr, {}},
        {"persons 2 and 3", &TReportSet::PersonSetStr, QStringLiteral("2,3")},
        {"person 0 alone", &TReportSet::PersonSetStr, QStringLiteral("0")},
        {"meals and salary", &TReportSet::CategorySetStr, QStringLiteral("%1,%2").arg(Meals).arg(Salary)},
        {"no category", &TReportSet::CategorySetStr, QStringLiteral("0")},
        {"the fee and meals", &TReportSet::CategorySetStr, QStringLiteral("%1,%2").arg(feeCategory).arg(Meals)},
        {"dollars", &TReportSet::ObjSetStr, QStringLiteral("%1").arg(Usd)},
        {"two accounts", &TReportSet::AcctSetString, QStringLiteral("%1,%2").arg(cash).arg(dollars)},
    };
    for (const Filter &f : filters)
        for (const bool detail : {true, false})
            for (const bool byAcct : {false, true}) {
                SCOPED_TRACE(testing::Message() << f.what << (detail ? " listed" : " summed") << (byAcct ? " by account" : ""));
                // A new set for each combination, so no filter is carried over from the one
                // before.
                TReportSet set;
                set.SetBeginDate(day(2024, 1, 1));
                set.SetEndDate(day(2024, 12, 31));
                set.ListDetail = detail;
                set.GroupByAcct = byAcct;
                // The dot binds tighter than .*, so this reads f.field first and then assigns to
                // the member of set that it points to.
                if (f.field)
                    set.*f.field = f.list;
                const QStringList want = selected(set);
                // Guards against two empty results being equal. Only the unfiltered case is held
                // to more than 20 rows, since a narrow filter may rightly leave few.
                if (!f.field) {
                    ASSERT_GT(want.size(), 20);
                }
                // Joined into one string per side, so a failure shows the differing lines next to
                // each other.
                EXPECT_EQ(walked(set).join(QLatin1Char('\n')).toStdString(), want.join(QLatin1Char('\n')).toStdString());
            }
}

// The page lists the rows of the select in its order of old: by account kind and account with
// grouping, else inflows first and then by account kind; within that by day (listed) or by kind and
// currency (summed), rows that tie in the select's order.
TEST_F(CashFlowMoves, ThePageListsTheSelectsRowsInItsOrder)
{
    for (const bool detail : {true, false})
        for (const bool byAcct : {false, true}) {
            SCOPED_TRACE(testing::Message() << (detail ? "listed" : "summed") << (byAcct ? " by account" : ""));
            // The settings belong to the page's own report set, and the reference changes that set
            // in place. BuildReport() below and the select for the expected rows therefore work
            // from the same values.
            auto *page = newPage<reports::TRptAcctCapitalDetailFm>();
            TReportSet &set = *page->ReportSet;
            set.DateSectIndex = 11;
            set.SetBeginDate(day(2024, 1, 1));
            set.SetEndDate(day(2024, 12, 31));
            set.ListDetail = detail;
            set.GroupByAcct = byAcct;
            set.Showdescribe = true;
            // The select's own order is kept at first, as it decides between rows that tie in the
            // sort below.
            std::vector<Selected> want = selectedRows(set);
            ASSERT_GT(want.size(), 10u);
            // The sort has to be stable: the keys leave many ties, such as two movements of one
            // account on one day, and those must stay in the select's order.
            std::stable_sort(want.begin(), want.end(), [byAcct, detail](const Selected &a, const Selected &b) {
                const auto order = [detail](const Selected &r) {
                    // Listed rows compare by whole day, with the time cut off (45362.75 counts as
                    // 45362); summed rows compare by kind and then by currency. The zeros give
                    // both forms the same tuple type, which the conditional needs.
                    return detail ? std::tuple(int(std::floor(r.Date)), 0, 0) : std::tuple(0, r.Kind, r.Object);
                };
                // Inflows get 0 and so come before outflows. An amount of zero ranks as an inflow,
                // as it does in the select.
                const auto in = [](const Selected &r) { return r.Amount >= ::Currency() ? 0 : 1; };
                if (byAcct)
                    return std::tuple(a.AcctType, a.Acct, order(a)) < std::tuple(b.AcctType, b.Acct, order(b));
                return std::tuple(in(a), a.AcctType, order(a)) < std::tuple(in(b), b.AcctType, order(b));
            });
            page->BuildReport();
            ASSERT_TRUE(page->HasData());
            // The page's rows hold a whole day, so the expected date is cut in the same way.
            // Transaction IDs and texts are not part of this comparison.
            QStringList wanted, got;
            for (const Selected &r : want)
                wanted << QStringList{QString::number(r.Acct), QString::number(r.AcctType), QString::number(r.Currency),
                                      QString::number(r.Object), QString::number(r.Kind), QString::number(r.Category),
                                      QString::number(int(std::floor(r.Date))), r.Amount.toString()}
                              .join(QLatin1Char('|'));
            for (const reports::TCapitalFlowRow &r : page->Rows())
                got << QStringList{QString::number(r.AcctID), QString::number(r.AcctType), QString::number(r.AcctCurrType),
                                   QString::number(r.TransObjectID), QString::number(r.TransType), QString::number(r.CategoryID),
                                   QString::number(r.Day), r.Amount.toString()}
                           .join(QLatin1Char('|'));
            EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(), wanted.join(QLatin1Char('\n')).toStdString());
        }
}

// A movement whose lines add up to nothing is no outflow: summed without details it joins the
// inflows of its kind and currency instead of making a row of its own (added as binary fractions,
// 0.3 - 0.1 - 0.2 lies a hair below zero).
TEST_F(CashFlowMoves, AMovementOfNothingJoinsTheInflowsOfItsKind)
{
    // The date lies after all that SetUp wrote, so the period of this one day holds only the two
    // entries made here.
    TStdTransaction t;
    t.Category.TransType = TTT_Inc;
    t.SetTransDate(day(2025, 6, 1));
    // Three lines on one account in one category and currency: as fixed-point amounts they come to
    // exactly zero, so the movement's direction depends on the rule for zero alone.
    for (const double amount : {0.3, -0.1, -0.2}) {
        TStatement own, counter;
        own.AcctID = cash;
        counter.AcctID = -1;
        own.CategoryID = counter.CategoryID = Salary;
        own.TransObjectID = counter.TransObjectID = Rmb;
        own.Amount = Currency::fromDouble(amount);
        counter.Amount = -own.Amount;
        t.Statements.Add(own);
        t.Statements.Add(counter);
    }
    ASSERT_TRUE(t.Save());
    // The partner row: an inflow of the same kind and currency on another account, which the
    // movement of zero has to join when accounts are merged.
    incExp(card, Salary, day(2025, 6, 1), 5);
    for (const bool byAcct : {false, true}) {
        TReportSet set;
        set.SetBeginDate(day(2025, 6, 1));
        set.SetEndDate(day(2025, 6, 1));
        set.ListDetail = false;
        set.GroupByAcct = byAcct;
        TCapitalFlowMoves moves;
        ASSERT_TRUE(TStatistic().ReadAcctCapitalMoves(set, moves));
        TStatistic::SumCapitalMoves(moves, byAcct);
        // By account there are two rows, one for the cash account and one for the card. Merged
        // there must be one; taking the zero for an outflow would make two.
        ASSERT_EQ(moves.Rows.size(), byAcct ? 2u : 1u) << byAcct;
        for (const TCapitalFlowMove &m : moves.Rows)
            EXPECT_TRUE(m.Inflow()) << m.AcctID;
        // By account, the first row is the cash account's and holds 0. Merged, the single row
        // holds 0 + 5, given in raw units as 5 times the scale.
        EXPECT_EQ(moves.Rows.front().Amount, byAcct ? 0 : 5 * Currency::Scale);
    }
}

// An unusable list counts as a filter that matches nothing, so the read succeeds with no rows; a
// read without a connection reports failure. The caller can tell the two apart by the return
// value.
TEST_F(CashFlowMoves, AListThatIsNoListKeepsNothingAndNoBookGivesNoRows)
{
    for (QString TReportSet::*field :
         {&TReportSet::AcctSetString, &TReportSet::ObjSetStr, &TReportSet::CategorySetStr, &TReportSet::PersonSetStr})
        for (const char *list : {"1) or (1=1", "1,2;--"}) {
            // Only the one list is spoiled and the period is a full one, so the empty result must
            // come from that list.
            TReportSet set;
            set.SetBeginDate(day(2024, 1, 1));
            set.SetEndDate(day(2024, 12, 31));
            set.*field = QString::fromLatin1(list);
            TCapitalFlowMoves moves;
            EXPECT_TRUE(TStatistic().ReadAcctCapitalMoves(set, moves)) << list;
            EXPECT_TRUE(moves.Rows.empty()) << list;
        }
    // The same period without a filter does give rows. This shows that the lists emptied the
    // results above, and it leaves moves filled for the next check.
    TReportSet set;
    set.SetBeginDate(day(2024, 1, 1));
    set.SetEndDate(day(2024, 12, 31));
    TCapitalFlowMoves moves;
    ASSERT_TRUE(TStatistic().ReadAcctCapitalMoves(set, moves));
    ASSERT_FALSE(moves.Rows.empty());
    // The connection is a global that other code relies on, so it is kept here and put back at the
    // end. The checks in between are EXPECT and not ASSERT, because an early return would leave it
    // null.
    TDBConnect *open = CurrentConnection;
    CurrentConnection = nullptr;
    EXPECT_FALSE(TStatistic().ReadAcctCapitalMoves(set, moves));
    // Rows from the earlier successful read must be gone: a failed read may not leave old data in
    // the caller's object.
    EXPECT_TRUE(moves.Rows.empty());
    CurrentConnection = open;
}

} // namespace
} // namespace cash_flow_moves_test
