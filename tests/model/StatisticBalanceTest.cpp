// The balance, holding and dealing-line queries on a small book: each text is opened and its rows
// are checked against sums the test works out from the lines it stored, under the filters of the
// report set.
#include "Statistic.h"

#include "BalanceQueryBook.h"

#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace statistic_balance_test {

namespace {

using namespace balquery;

// What every query asks of a line: a visible account of the book passing the account, kind and
// object filters, on or before End.
bool visibleLine(const BookLine &l, const Filters &f, TDateTime end)
{
    // Persons are left to the callers, because the queries differ: the balances filter by the
    // person of the line, the asset accounts by the owner of the account. A line whose account is
    // not in the book's list is not visible, so callers may use accountOf() without a null check
    // once this has returned true.
    const Account *a = accountOf(l.acct);
    return a && !a->hidden && Filters::keeps(f.accts, a->id) && Filters::keeps(f.kinds, a->kind)
        && Filters::keeps(f.objs, l.obj) && l.date <= end;
}

// The tests build a query text, run it through rows() and add up what comes back, while the same
// sums are worked out from the stored lines. The short readers below take their field from the
// current row of the shared query q, so they mean something only inside the function handed to
// rows(), and that function must not open or move q itself.
class BalanceQueries : public BalanceQueryBook
{
protected:
    // Runs Each on every row of SQL.
    template <class Each>
    void rows(const QString &sql, Each each)
    {
        // A failed assertion leaves just rows(), not the test that called it. The caller goes on
        // with whatever it has gathered, and its own comparison then reports the difference. The
        // same holds for an ASSERT inside Each, which ends the handling of that one row.
        ASSERT_TRUE(q->OpenSQL(sql)) << sql.toStdString();
        for (q->First(); !q->Eof(); q->Next())
            each();
        // Closed so that the next call can open another text on the same query.
        q->Close();
    }
    int i(const char *name) const { return q->FieldByName(QLatin1String(name))->AsInteger(); }
    double f(const char *name) const { return q->FieldByName(QLatin1String(name))->AsFloat(); }
    // Lets a test demand a NULL itself, as for the missing side of an exchange or a missing fee,
    // rather than the number a reader would make of it.
    bool null(const char *name) const { return q->FieldByName(QLatin1String(name))->IsNull(); }
    QString s(const char *name) const { return q->FieldByName(QLatin1String(name))->AsString(); }
    // On a query of its own: q is walking the rows meanwhile.
    static QString kindName(int kind)
    {
        TLsQuery own;
        QString name;
        own.GetSQLValue(QStringLiteral("select Name from TBTransType where ID=%1").arg(kind), QStringLiteral("Name"), name);
        return name;
    }
};

// Compares two maps of paired sums. The second sum is the cost or the quantity, depending on the
// query; where a query has just one sum, both sides leave it at 0. Keys count even when their sums
// are 0, so a group the test expects must come back as a row although nothing adds up in it.
template <class K>
void expectSameSums(const std::map<K, std::pair<double, double>> &got, const std::map<K, std::pair<double, double>> &want,
                    const char *what, bool expectRows = true)
{
    EXPECT_EQ(!want.empty(), expectRows) << what; // a case meant to have rows has some to compare
    // Equal sizes together with each wanted key being found mean that the key sets are the same,
    // so surplus rows need no second loop.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (const auto &[key, sums] : want) {
        const auto it = got.find(key);
        // Must be fatal, because the iterator is dereferenced next.
        ASSERT_NE(it, got.end()) << what;
        // The database and the test may add the same doubles in a different order, hence a small
        // tolerance instead of equality.
        EXPECT_NEAR(it->second.first, sums.first, 1e-9) << what;
        EXPECT_NEAR(it->second.second, sums.second, 1e-9) << what;
    }
}

// ---------------------------------------------------------------------------------------------
// Balances per account, person and object: up to a date, over a period, and without given-up rights.

enum class BalanceKind { UpTo, Period, Asset };

TEST_F(BalanceQueries, BalancesMatchTheLinesUnderEveryFilter)
{
    struct Case
    {
        const char *name;
        BalanceKind which;
        Filters filters;
        // Only the Period cases use begin; the others pass 0, and the expected sums ignore it.
        TDateTime begin, end;
    } cases[] = {
        {"everything to March", BalanceKind::UpTo, {}, 0, day(2024, 3, 31)},
        {"everything to mid January", BalanceKind::UpTo, {}, 0, day(2024, 1, 15)},
        {"cash and loan", BalanceKind::UpTo, {"1,3", "", "", ""}, 0, day(2024, 3, 31)},
        {"stock and fund kinds", BalanceKind::UpTo, {"", "8,10", "", ""}, 0, day(2024, 3, 31)},
        {"one share", BalanceKind::UpTo, {"", "", "100", ""}, 0, day(2024, 3, 31)},
        {"person 4", BalanceKind::UpTo, {"", "", "", "4"}, 0, day(2024, 3, 31)},
        {"February", BalanceKind::Period, {}, day(2024, 2, 1), day(2024, 2, 29)},
        {"February, loan only", BalanceKind::Period, {"3", "", "", ""}, day(2024, 2, 1), day(2024, 2, 29)},
        {"February, currencies", BalanceKind::Period, {"", "", "1,2", ""}, day(2024, 2, 1), day(2024, 2, 29)},
        {"assets to March", BalanceKind::Asset, {}, 0, day(2024, 3, 31)},
        {"assets of the stock account", BalanceKind::Asset, {"4", "", "", ""}, 0, day(2024, 3, 31)},
    };
    using Key = std::tuple<int, int, int>; // account, person, object
    for (const Case &c : cases) {
        TReportSet set;
        configure(set, c.filters, c.begin, c.end);
        TStatistic stat;
        QString sql;
        // The three builders share the set and the row layout, so one loop can check them; they
        // differ in the lines they keep, which the conditions below repeat.
        switch (c.which) {
        case BalanceKind::UpTo: stat.GetBalanceSQL(set, sql); break;
        case BalanceKind::Period: stat.GetPeriodBalanceSQL(set, sql); break;
        case BalanceKind::Asset: stat.GetAssetBalanceSQL(set, sql); break;
        }
        std::map<Key, std::pair<double, double>> want;
        for (const BookLine &l : lines) {
            // The person is that of the line, not the owner of the account.
            if (!visibleLine(l, c.filters, c.end) || !Filters::keeps(c.filters.persons, l.person))
                continue;
            // Both ends belong to the period: a line of 1 February counts for February, and
            // visibleLine has already admitted one of the 29th.
            if (c.which == BalanceKind::Period && l.date < c.begin)
                continue;
            const Account *a = accountOf(l.acct);
            // The asset balance drops a line of kind 65 only where its object is the account's own
            // currency. A line of the same kind on another object still counts.
            if (c.which == BalanceKind::Asset && l.kind == 65 && l.obj == a->currency)
                continue;
            // Accounts of kind 6 are kept apart per person, the others are gathered under person
            // 0. The entry is created even if its lines cancel out.
            auto &sums = want[{l.acct, a->kind == 6 ? l.person : 0, l.obj}];
            sums.first += l.amount;
            sums.second += l.cost;
        }
        // Rows of other kinds stay split per transaction person with PersonID 0: the caller adds them.
        std::map<Key, std::pair<double, double>> got;
        rows(sql, [&] {
            const Account *a = accountOf(i("AcctId"));
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(i("AcctType"), a->kind) << c.name;
            EXPECT_EQ(i("LocalCurr"), a->currency) << c.name;
            EXPECT_FALSE(s("AcctName").isEmpty()) << c.name;
            // Added up rather than assigned, because one account and object can come in several
            // rows. Cash lines of four persons, for example, all land under the cash account with
            // person 0.
            auto &sums = got[{a->id, i("PersonID"), i("TransObjectID")}];
            sums.first += f("Bala");
            sums.second += f("HoldCost");
        });
        expectSameSums(got, want, c.name);
    }
}

// Looks at the rows as they come, without folding them first, to pin down which rows carry a
// person.
TEST_F(BalanceQueries, LoanBalanceSplitsPerPersonOthersShowNone)
{
    TReportSet set;
    configure(set, {}, 0, day(2024, 3, 31));
    TStatistic stat;
    QString sql;
    stat.GetBalanceSQL(set, sql);
    std::map<std::pair<int, int>, double> loan;
    // Counts rows, not money: the point is that cash comes split although its PersonID does not
    // show by whom.
    int cashRows = 0;
    rows(sql, [&] {
        if (i("AcctId") == Loan)
            loan[{i("PersonID"), i("TransObjectID")}] += f("Bala");
        if (i("AcctId") == Cash) {
            ++cashRows;
            EXPECT_EQ(i("PersonID"), 0);
        }
    });
    // Person 3 was lent 1000 and paid back 400, which leaves 600. Person 4 was lent 300 and paid
    // back 100, which leaves 200. The fee lines of the repayments do not change the loan.
    EXPECT_EQ(loan, (std::map<std::pair<int, int>, double>{{{3, Rmb}, 600}, {{4, Rmb}, 200}}));
    EXPECT_GT(cashRows, 1); // cash lines of persons 1, 2, 3 and 4 come as separate rows
}

// ---------------------------------------------------------------------------------------------
// Holdings and the accounts that hold anything.

TEST_F(BalanceQueries, HoldingQuantitiesLeaveOutGivenUpRightsReservesAndPlainInsurance)
{
    // No case sets a person, as the expected sums below take no account of one.
    struct Case
    {
        Filters filters;
        TDateTime end;
    } cases[] = {
        {{}, day(2024, 3, 31)},
        {{}, day(2024, 2, 5)},
        {{"", "8,10", "", ""}, day(2024, 3, 31)},
        {{"", "", "100,105", ""}, day(2024, 3, 31)},
        {{"4,7", "", "", ""}, day(2024, 3, 31)},
    };
    using Key = std::pair<int, int>;
    for (const Case &c : cases) {
        TReportSet set;
        configure(set, c.filters, 0, c.end);
        TStatistic stat;
        QString sql;
        stat.GetHoldingSQL(set, sql);
        // The builder also keeps its text in LastSQL, which must be the one handed out.
        EXPECT_EQ(stat.LastSQL, sql);
        std::map<Key, std::pair<double, double>> want; // ASum, Quant
        for (const BookLine &l : lines) {
            if (!visibleLine(l, c.filters, c.end))
                continue;
            // Category 23 is left out only together with kind 65, while categories 71 and 76 are
            // left out on a line of any kind.
            const bool counted = !((l.kind == 65 && l.category == 23) || l.category == 71 || l.category == 76);
            // The entry is made before the line is judged, so a holding made up only of left-out
            // lines is still expected as a row, with sums of 0.
            auto &sums = want[{l.acct, l.obj}];
            sums.first += counted ? l.amount : 0;
            // The plain insurance account keeps its money sum but has no quantity.
            sums.second += counted && l.acct != PlainInsure ? l.amount : 0;
        }
        std::map<Key, std::pair<double, double>> got;
        rows(sql, [&] {
            const Account *a = accountOf(i("AcctID"));
            ASSERT_NE(a, nullptr);
            const Key key{a->id, i("TransObjectID")};
            // Unlike the balances, a holding must be one row per account and object. That is why
            // the sums are assigned below, and a second row for a key fails here instead of
            // silently replacing the first.
            EXPECT_EQ(got.count(key), 0u);
            got[key] = {f("ASum"), f("Quant")};
            EXPECT_EQ(i("ObjType"), objectType(key.second));
            EXPECT_EQ(i("AType"), a->kind);
            // Here PersonID is the owner of the account, not the person of a transaction.
            EXPECT_EQ(i("PersonID"), a->owner);
            EXPECT_EQ(i("LocalCurr"), a->currency);
        });
        expectSameSums(got, want, "holding");
    }
    // The plain insurance account: the sum stays, the quantity is 0.
    TReportSet set;
    configure(set, {"7", "", "", ""}, 0, day(2024, 3, 31));
    TStatistic stat;
    QString sql;
    stat.GetHoldingSQL(set, sql);
    // Checks the insurance account with fixed numbers as well, so the expectation does not rest on
    // the calculation above alone.
    rows(sql, [&] {
        EXPECT_EQ(f("ASum"), 50);
        EXPECT_EQ(f("Quant"), 0);
    });
}

TEST_F(BalanceQueries, AssetAccountsOnceEachByOwner)
{
    struct Case
    {
        Filters filters;
        TDateTime end;
    } cases[] = {
        {{}, day(2024, 3, 31)},
        {{}, day(2024, 1, 4)},
        {{"", "", "", "2"}, day(2024, 3, 31)},
        {{"", "13", "", ""}, day(2024, 3, 31)},
        {{"", "", "102", ""}, day(2024, 3, 31)},
    };
    for (const Case &c : cases) {
        TReportSet set;
        configure(set, c.filters, 0, c.end);
        TStatistic stat;
        QString sql;
        stat.GetAssetAcctSQL(set, sql);
        EXPECT_EQ(stat.LastSQL, sql);
        // A set for what is wanted and a multiset for what comes back: an account listed twice
        // would pass unnoticed if both were sets.
        std::set<int> want;
        // One passing line is enough to list the account, whatever its lines add up to. The person
        // filter is held against the account's owner, so a line entered for person 2 on somebody
        // else's account does not bring that account in.
        for (const BookLine &l : lines)
            if (visibleLine(l, c.filters, c.end) && l.acct != PlainInsure
                && Filters::keeps(c.filters.persons, accountOf(l.acct)->owner))
                want.insert(l.acct);
        std::multiset<int> got;
        rows(sql, [&] {
            const Account *a = accountOf(i("AcctID"));
            ASSERT_NE(a, nullptr);
            got.insert(a->id);
            EXPECT_EQ(i("AType"), a->kind);
            EXPECT_EQ(i("PersonID"), a->owner);
            EXPECT_EQ(i("LocalCurr"), a->currency);
        });
        EXPECT_EQ(got, std::multiset<int>(want.begin(), want.end()));
    }
}

TEST_F(BalanceQueries, CashOfSecuritiesAndFundAccounts)
{
    // The account list of the second set names account 1 too, which must not appear unless its
    // kind is 8 or 10: the fixed kinds hold in addition to the chosen accounts.
    for (const Filters &filters : {Filters{}, Filters{"4,5,1", "", "", ""}, Filters{"", "", "", "2"}}) {
        TReportSet set;
        configure(set, filters, 0, day(2024, 3, 31));
        set.AcctTypeSetStr = QStringLiteral("1"); // the kinds are fixed: the set's kinds do not count
        set.ObjSetStr = QStringLiteral("100");    // nor its objects
        TStatistic stat;
        QString sql;
        stat.GetSecuCashBalanceSQL(set, sql);
        std::map<std::pair<int, int>, std::pair<double, double>> want, got;
        for (const BookLine &l : lines) {
            // The conditions are written out because visibleLine would apply the kinds and objects
            // of the filters. This query fixes them instead: accounts of kind 8 or 10 and objects
            // of type 1, less the lines of kind 65 in the account's own currency, as in the asset
            // balance.
            const Account *a = accountOf(l.acct);
            if (!a || a->hidden || (a->kind != 8 && a->kind != 10) || objectType(l.obj) != 1
                || !Filters::keeps(filters.accts, a->id) || !Filters::keeps(filters.persons, l.person)
                || (l.kind == 65 && l.obj == a->currency))
                continue;
            // Only the first sum is used; this query gives no cost.
            want[{l.acct, l.obj}].first += l.amount;
        }
        rows(sql, [&] {
            // The key has no person, so rows of the same account and currency are added together.
            got[{i("AcctId"), i("TransObjectID")}].first += f("Bala");
            EXPECT_EQ(i("LocalCurr"), accountOf(i("AcctId"))->currency);
        });
        expectSameSums(got, want, "securities cash");
    }
}

// ---------------------------------------------------------------------------------------------
// The monthly balance trend.

TEST_F(BalanceQueries, MonthlyBalancesPerMonthInOrder)
{
    struct Case
    {
        Filters filters;
        TDateTime begin, end;
        // The months that must appear. A month without a passing line gives no row, so person 2
        // with object 2 shows just January although the period runs to March.
        std::set<int> months;
    } cases[] = {
        {{}, day(2023, 12, 20), day(2024, 2, 10), {202312, 202401, 202402}},
        {{}, day(2024, 1, 1), day(2024, 4, 30), {202401, 202402, 202403, 202404}},
        {{"3", "", "", ""}, day(2024, 1, 1), day(2024, 3, 31), {202401, 202402, 202403}},
        {{"", "8", "", ""}, day(2024, 2, 1), day(2024, 2, 29), {202402}},
        {{"", "13", "", ""}, day(2024, 1, 1), day(2024, 1, 31), {202401}},
        {{"", "", "2", "2"}, day(2024, 1, 1), day(2024, 3, 31), {202401}},
    };
    using Key = std::tuple<int, int, int, int>; // month, account, person, object
    for (const Case &c : cases) {
        TReportSet set;
        configure(set, c.filters, day(2000, 1, 1), c.end); // the set's own begin date plays no part
        TStatistic stat;
        QString sql;
        // The first day is handed over separately from the set, whose begin date is set to the
        // year 2000 above to show that it is not read.
        stat.GetMonthBalanceSQL(set, sql, c.begin);
        std::map<Key, std::pair<double, double>> want, got;
        for (const BookLine &l : lines) {
            // The plain insurance account is left out altogether here, whereas the holding query
            // keeps it with a quantity of 0. Persons are matched by line.
            if (!visibleLine(l, c.filters, c.end) || l.date < c.begin || l.acct == PlainInsure
                || !Filters::keeps(c.filters.persons, l.person))
                continue;
            const QDate d = jetdate::toDate(l.date);
            const Account *a = accountOf(l.acct);
            // Each month holds the movement of its own lines, not a running balance. The key is
            // year times 100 plus month, so 10 February 2024 goes to 202402. A line of kind 65 and
            // category 23 adds 0 but still creates its key, so its row is expected.
            want[{d.year() * 100 + d.month(), l.acct, a->kind == 6 ? l.person : 0, l.obj}].first +=
                l.kind == 65 && l.category == 23 ? 0 : l.amount;
        }
        int lastMonth = 0;
        std::set<int> months;
        rows(sql, [&] {
            const int month = i("TransMonth");
            // Months may repeat but never go back; the order of rows within a month is not
            // checked.
            EXPECT_GE(month, lastMonth);
            lastMonth = month;
            months.insert(month);
            EXPECT_EQ(i("ObjectTypeID"), objectType(i("TransObjectID")));
            got[{month, i("AcctId"), i("PersonID"), i("TransObjectID")}].first += f("Bala");
        });
        // Compared apart from the sums, so that the months written into the case are held against
        // the query directly and not just through the calculated map.
        EXPECT_EQ(months, c.months);
        expectSameSums(got, want, "monthly");
    }
}

// ---------------------------------------------------------------------------------------------
// Dealing lines.

TEST_F(BalanceQueries, DebtLinesWithTheirFeeLines)
{
    // One expected row of the query. A transaction with several fee lines comes once per fee line
    // and repeats its quantity each time, so quantities must not be added up over these rows:
    // repay2 shows -100 twice, with fees -6 and -4, for a single repayment of 100.
    struct Row
    {
        int trans;
        double quant;
        int fundid;
        double fee; // NAN: no fee line
        int person;
    };
    struct Case
    {
        Filters filters;
        // The two sides of a repayment differ by the fees. The loan falls by 400 while cash rises
        // by 420, the fee line being -20; for repay2 it is 100 against 110, that is 100 + 6 + 4.
        // Seen from the loan the row names the cash account and the person, seen from cash it
        // names the loan and person 0.
        std::vector<Row> rows;
    } cases[] = {
        {{"3", "", "", ""},
         {{lend, 1000, Cash, NAN, 3}, {repay1, -400, Cash, -20, 3}, {repay2, -100, Cash, -6, 4},
          {repay2, -100, Cash, -4, 4}, {lend2, 300, Cash, NAN, 4}}},
        {{"", "6", "", "4"}, {{repay2, -100, Cash, -6, 4}, {repay2, -100, Cash, -4, 4}, {lend2, 300, Cash, NAN, 4}}},
        // The cash side of the same transactions: the other account is the loan, no person shown.
        {{"1", "", "", "3,4"}, {{lend, -1000, Loan, NAN, 0}, {repay1, 420, Loan, -20, 0}, {repay2, 110, Loan, -6, 0},
                                {repay2, 110, Loan, -4, 0}, {lend2, -300, Loan, NAN, 0}}},
    };
    for (const Case &c : cases) {
        TReportSet set;
        configure(set, c.filters, day(2024, 1, 1), day(2024, 3, 31));
        TStatistic stat;
        QString sql;
        stat.GetDebtTransSQL(set, sql);
        std::multiset<std::tuple<int, double, int, double, int>> got, want;
        // NAN is not equal to itself and has no place in an ordering, so it could be neither
        // sorted nor matched in a multiset. A missing fee becomes 1e9 on both sides, a value no
        // fee in the cases comes near.
        for (const Row &r : c.rows)
            want.insert({r.trans, r.quant, r.fundid, std::isnan(r.fee) ? 1e9 : r.fee, r.person});
        rows(sql, [&] {
            got.insert({i("id"), f("quant"), i("fundid"), null("fee") ? 1e9 : f("fee"), i("PersonID")});
            EXPECT_EQ(i("AType"), accountOf(i("acctid"))->kind);
            EXPECT_EQ(i("LocalCurr"), Rmb);
            EXPECT_EQ(s("TransName"), kindName(i("transtype")));
            EXPECT_EQ(i("transobjectid"), Rmb);
        });
        // Compared exactly, which works because the amounts are whole numbers. The multiset keeps
        // the number of equal rows but not their order.
        EXPECT_EQ(got, want) << c.filters.accts.toStdString() << c.filters.persons.toStdString();
    }
}

TEST_F(BalanceQueries, CapitalDetailOfCashLines)
{
    struct Case
    {
        // An empty list means no restriction by category.
        QString categories;
        TDateTime begin, end;
    } cases[] = {
        {QString(), day(2024, 1, 1), day(2024, 3, 31)},
        {QString(), day(2023, 12, 1), day(2024, 4, 30)},
        {QStringLiteral("111"), day(2023, 12, 1), day(2024, 4, 30)},
        {QStringLiteral("101,111"), day(2024, 1, 1), day(2024, 3, 31)},
        {QStringLiteral("60"), day(2024, 1, 1), day(2024, 3, 31)}, // only incomes and expenses: none
    };
    // The account kinds whose lines this query lists; the account must also be visible and the
    // object of type 1.
    const std::set<int> kinds{1, 2, 3, 4, 8, 9, 10, 12};
    for (const Case &c : cases) {
        TReportSet set;
        configure(set, {}, c.begin, c.end);
        set.CategorySetStr = c.categories;
        TStatistic stat;
        QString sql;
        stat.GetAcctCapitalDetailSQL(set, sql);
        using Key = std::tuple<int, int, int>; // account, transaction, other account
        std::map<Key, std::pair<double, double>> want, got;
        for (const BookLine &l : lines) {
            const Account *a = accountOf(l.acct);
            // Lines of kinds 60, 61, 66 and 67 are left out even when account, object and date
            // fit.
            if (!a || a->hidden || !kinds.count(a->kind) || objectType(l.obj) != 1 || l.date < c.begin || l.date > c.end
                || l.kind == 60 || l.kind == 61 || l.kind == 66 || l.kind == 67)
                continue;
            // Once categories are chosen, only lines of kinds 1 and 2 can pass, and then only with
            // a chosen category. A list with 60 therefore gives no rows, although without a list
            // lines of other kinds are shown.
            if (!c.categories.isEmpty() && (!(l.kind == 1 || l.kind == 2) || !Filters::keeps(c.categories, l.category)))
                continue;
            // The other account as seen from this line: the second account if it differs, else the
            // first, else 0. With accounts 5 and 9, the line on 5 shows 9 and the line on 9 shows
            // 5; if both are the line's own account, it shows 0.
            const int other = l.acct2 != l.acct ? l.acct2 : l.acct1 != l.acct ? l.acct1 : 0;
            // Several lines of one transaction on the same account and with the same other account
            // make one sum, which leaves the query free to return them separately.
            want[{l.acct, l.trans, other}].first += l.amount;
        }
        rows(sql, [&] {
            const Account *a = accountOf(i("AcctID"));
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(i("AcctType"), a->kind);
            EXPECT_EQ(i("AcctCurrType"), a->currency);
            EXPECT_FALSE(s("AcctTypeName").isEmpty());
            EXPECT_EQ(s("TransName"), kindName(i("transType")));
            got[{a->id, i("TransID"), i("CAcct")}].first += f("Amount");
        });
        // The category list serves as the label, and only the case with 60 is meant to have no
        // rows.
        expectSameSums(got, want, c.categories.toUtf8().constData(), c.categories != QStringLiteral("60"));
    }
}

TEST_F(BalanceQueries, GoodsChangesWithTheirMoneySide)
{
    TReportSet set;
    configure(set, {}, day(2024, 1, 1), day(2024, 3, 31));
    TStatistic stat;
    QString sql;
    stat.GetPracChangeDetailSQL(set, sql);
    // Counted because the checks sit inside the row function and would not run at all on an empty
    // result.
    int n = 0;
    rows(sql, [&] {
        ++n;
        EXPECT_EQ(i("AcctID"), Goods);
        EXPECT_EQ(i("TransID"), goodsBuy);
        EXPECT_EQ(i("TransObjectID"), Sofa);
        EXPECT_EQ(f("Amount"), 1);
        EXPECT_EQ(i("MessureObjID"), Rmb);
        EXPECT_EQ(i("CAcct"), Cash);
        // The money side comes as a positive 3000 next to the one piece received, although it was
        // paid out of the cash account.
        EXPECT_EQ(f("CurrSum"), 3000);
        EXPECT_EQ(s("ObjName"), QStringLiteral("沙发"));
        EXPECT_EQ(s("AcctName"), QStringLiteral("家居"));
    });
    EXPECT_EQ(n, 1);
    // Another object, or a period without the purchase, lists nothing.
    set.ObjSetStr = QStringLiteral("100");
    stat.GetPracChangeDetailSQL(set, sql);
    rows(sql, [&] { ADD_FAILURE() << "row of another object"; });
    // The object filter is taken off before the period is shortened, so that the date alone is
    // what empties the second list.
    set.ObjSetStr.clear();
    set.SetEndDate(day(2024, 1, 31));
    stat.GetPracChangeDetailSQL(set, sql);
    rows(sql, [&] { ADD_FAILURE() << "row outside the period"; });
}

TEST_F(BalanceQueries, ExchangeTransactionsOutAndIn)
{
    struct Case
    {
        QString objects;
        // Labels, not IDs, because the real IDs are known only at run time: 0 is the transfer into
        // the foreign-exchange account, 1 the exchange of currencies. An exchange is listed only
        // if both its currencies are chosen. With list 1 the transfer in yuan passes and the
        // exchange fails on its dollar side; with list 2 both fail on the yuan.
        std::set<int> transactions;
    } cases[] = {
        {QString(), {0, 1}},
        {QStringLiteral("1"), {0}},
        {QStringLiteral("1,2"), {0, 1}},
        {QStringLiteral("2"), {}},
    };
    // Found by its kind and receiving account, then used to tell the two transactions apart in the
    // rows.
    const int transferIn = value(QStringLiteral("select ID from TBTransaction where TransType=4 and AcctNo2=9"),
                                 QStringLiteral("ID")).toInt();
    for (const Case &c : cases) {
        TReportSet set;
        configure(set, {}, day(2024, 1, 1), day(2024, 3, 31));
        set.ObjSetStr = c.objects;
        TStatistic stat;
        QString sql;
        stat.GetExchangeDetailSQL(set, sql);
        std::set<int> got;
        rows(sql, [&] {
            EXPECT_EQ(i("AcctId"), Forex);
            const int id = i("ID");
            if (id == transferIn) {
                got.insert(0);
                // A transfer in has no outgoing side, and this must be NULL rather than a sum of
                // 0.
                EXPECT_TRUE(null("OutCurrID"));
                EXPECT_TRUE(null("OutSum"));
                EXPECT_EQ(i("InCurrId"), Rmb);
                EXPECT_EQ(f("InSum"), 1000);
                EXPECT_EQ(i("CAcct"), Cash);
                EXPECT_EQ(s("TransName"), kindName(4));
            } else {
                EXPECT_EQ(id, exchange);
                got.insert(1);
                EXPECT_EQ(i("OutCurrID"), Rmb);
                EXPECT_EQ(f("OutSum"), 710);
                EXPECT_EQ(i("InCurrId"), Usd);
                EXPECT_EQ(f("InSum"), 100);
                // Both sides of the exchange lie in the same account, so there is no other account
                // to name.
                EXPECT_EQ(i("CAcct"), 0);
            }
        });
        EXPECT_EQ(got, c.transactions) << c.objects.toStdString();
    }
}

TEST_F(BalanceQueries, InvestDetailByKindAndSecuritiesFilter)
{
    struct Expect
    {
        // What a row must show. The money is signed, -300 for the buy and 160 for the sale,
        // whereas the quantity is positive for both, 100 and 40.
        int acct, object;
        double amt, quantity;
    };
    // Looked up by kind and receiving account, as in the exchange test, to serve as a key of the
    // map below.
    const int transferIn = value(QStringLiteral("select ID from TBTransaction where TransType=4 and AcctNo2=4"),
                                 QStringLiteral("ID")).toInt();
    const std::map<int, Expect> stocks = {
        {transferIn, {Stocks, Rmb, 500, 0}},
        {stockBuy, {Stocks, Share, -300, 100}},
        {stockSell, {Stocks, Share, 160, 40}},
        {giveUp, {Stocks, Warrant, 0, 10}}, // a given-up right on its loss category counts nothing
    };
    struct Case
    {
        quint8 investKind;
        QString secuType;
        // The accounts that may appear and must all appear. Kind 3 reaches the two stock accounts
        // and kind 4 the two fund accounts; the securities type then picks one of each pair. Kind
        // 5 gives nothing, and so does a type that is not a plain number.
        std::set<int> accounts;
    } cases[] = {
        {3, QString(), {Stocks, BStocks}},
        {3, QStringLiteral("1"), {Stocks}},
        {3, QStringLiteral("2"), {BStocks}},
        {3, QStringLiteral("1) or (1=1"), {}},
        {4, QString(), {Funds, UsdFunds}},
        {4, QStringLiteral("2"), {UsdFunds}},
        {4, QStringLiteral("2 or 1=1"), {}},
        {5, QString(), {}},
    };
    for (const Case &c : cases) {
        TReportSet set;
        configure(set, {}, day(2024, 1, 1), day(2024, 3, 31));
        set.InvestKind = c.investKind;
        set.SecuTypeStr = c.secuType;
        TStatistic stat;
        QString sql;
        stat.GetInvestDetailSQL(set, sql);
        // A type text that is no number must not reach the SQL at all; finding no rows would not
        // prove that by itself.
        EXPECT_FALSE(sql.contains(QStringLiteral("1=1"))) << c.secuType.toStdString();
        std::set<int> accounts;
        rows(sql, [&] {
            const int acct = i("AcctId");
            accounts.insert(acct);
            EXPECT_EQ(i("MessureID"), accountOf(acct)->currency);
            // Only the transactions in the map have their figures checked. Rows of others still
            // add their account to the set and have their currency checked.
            const auto it = stocks.find(i("TransID"));
            if (it != stocks.end()) {
                EXPECT_EQ(acct, it->second.acct);
                EXPECT_EQ(i("TransObjectID"), it->second.object);
                EXPECT_EQ(f("AMT"), it->second.amt) << i("TransID");
                EXPECT_EQ(f("Quantity"), it->second.quantity) << i("TransID");
            }
            if (i("TransID") == fundOrder) { // the reserve line counts, negated; the other cash line not
                EXPECT_EQ(i("TransObjectID"), Fund);
                EXPECT_EQ(f("AMT"), 1000);
                EXPECT_EQ(f("Quantity"), 50);
            }
        });
        // Reached also when the query gives no rows, so the cases with an empty set are really
        // tested.
        EXPECT_EQ(accounts, c.accounts) << int(c.investKind) << " " << c.secuType.toStdString();
    }
}

TEST_F(BalanceQueries, IdListsThatAreNoListsKeepNothing)
{
    TReportSet set;
    // The bad text stands in the account list, which each of the queries below has to turn into a
    // condition that keeps nothing.
    configure(set, {"1) or (1=1", "", "", ""}, day(2024, 1, 1), day(2024, 3, 31));
    TStatistic stat;
    using Builder = void (TStatistic::*)(TReportSet &, QString &);
    // These builders share one signature and can run in a loop. The monthly balance takes its
    // begin date as a further argument, so it is called on its own at the end.
    const Builder builders[] = {&TStatistic::GetHoldingSQL,        &TStatistic::GetAssetAcctSQL,
                                &TStatistic::GetPeriodBalanceSQL,  &TStatistic::GetBalanceSQL,
                                &TStatistic::GetAssetBalanceSQL,   &TStatistic::GetSecuCashBalanceSQL,
                                &TStatistic::GetDebtTransSQL,      &TStatistic::GetAcctCapitalDetailSQL,
                                &TStatistic::GetPracChangeDetailSQL, &TStatistic::GetExchangeDetailSQL,
                                &TStatistic::GetInvestDetailSQL};
    for (Builder b : builders) {
        QString sql;
        (stat.*b)(set, sql);
        EXPECT_FALSE(sql.contains(QStringLiteral("1=1")));
        // rows() requires the text to open, so an unusable list must still give valid SQL, only
        // without rows. The start of the text is printed to show which builder failed.
        rows(sql, [&] { ADD_FAILURE() << sql.left(60).toStdString(); });
    }
    QString sql;
    stat.GetMonthBalanceSQL(set, sql, day(2024, 1, 1));
    rows(sql, [&] { ADD_FAILURE() << "monthly row"; });
}

} // namespace
} // namespace statistic_balance_test
