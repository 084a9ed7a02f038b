// The statistics queries on a small book in two currencies: category totals, the two-period
// comparison and the monthly averages, checked against sums the test works out from the lines it
// stored and the book's exchange rates.
#include "Statistic.h"

#include "DicTable.h"
#include "ModelBook.h"
#include "PriceMemory.h"

#include <QMap>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace statistic_test {

namespace {

using modeltest::ModelBook;

// The ids are those of the rows SetUp inserts into TBStdAcct. Their order counts too: the monthly
// average test takes every account up to Dollars as one that counts, so a further account to be
// left out needs a higher id than Dollars.
constexpr int Cash = 1;      // RMB
constexpr int Dollars = 2;   // USD, in the same filters as Cash
constexpr int Hidden = 3;    // hidden: left out
constexpr int Linked = 4;    // with a linked capital account: left out
// The currency's object id, stored as TransObjectID and looked up as ObjectID in TBStdPrice. It
// has the same number as the account Dollars but is a different key, so the two must not be
// exchanged.
constexpr int Usd = 2;

TDateTime date(int y, int m, int d) { return jetdate::encodeDate(y, m, d); }

// One movement as the test remembers it. The book gets it through add, and the expected sums are
// worked out from this copy, so they do not lean on the selects under test.
struct Line
{
    int acct;
    int category;
    // Written to TransType. The tests use 1 for income, 2 for expense, 8 for an investment line
    // and 37 and 38 for instalments.
    int kind;
    TDateTime day;
    double amount; // signed: income positive
};

// The fixture keeps two accounts of the same facts: the rows in the book, which the statistics
// read, and the lines in memory, from which the tests work out what to expect. Rows must go in
// through add to keep both in step; a test that changes rows by its own SQL compares select with
// walk instead of using the remembered lines.
class Statistic : public ModelBook
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the book is used.
        ModelBook::SetUp();
        if (HasFatalFailure())
            return;
        // The four rows differ in what decides whether an account counts: the third has HideFlag
        // 1, the fourth a cacct other than 0. The first two have neither and differ in currency,
        // so sums over both need the exchange rate.
        exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, HideFlag, cacct) values (1, \"现金\", 1, 1, 0, 0)"));
        exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, HideFlag, cacct) values (2, \"美元\", 2, 2, 0, 0)"));
        exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, HideFlag, cacct) values (3, \"隐藏\", 1, 1, 1, 0)"));
        exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, HideFlag, cacct) values (4, \"关联\", 2, 1, 0, 9)"));
        // PriceMemory is a global pointer. The old value is kept for TearDown, and the new object
        // is loaded from this test's book before the global points to it.
        savedPrices = PriceMemory;
        prices = std::make_unique<TPriceMemory>();
        prices->Load();
        PriceMemory = prices.get();
        // Comes after the account rows are in. A test that renames a category has to call this
        // again before names are read from DicTables.
        RebuildDicTables();
    }
    void TearDown() override
    {
        FreeDicTables();
        // The global is put back before the object it pointed to is destroyed, so it does not
        // point to a dead price memory in between.
        PriceMemory = savedPrices;
        prices.reset();
        ModelBook::TearDown();
    }

    // One transaction of Kind: the account's line and the outside world's counter-line.
    void add(const Line &l, int person = 0)
    {
        // Must agree with the CurrType of the accounts in SetUp: only Dollars holds currency 2,
        // the hidden and the linked account are in currency 1 like Cash.
        const int currency = l.acct == Dollars ? Usd : 1;
        const QString day = jetdate::toDate(l.day).toString(QStringLiteral("yyyy-MM-dd"));
        exec(QStringLiteral("insert into TBTransaction (TransType, TDate, CategoryID, AcctNo1, PersonID, Description) "
                            "values (%1, #%2#, %3, %4, %5, \"\")")
                 .arg(l.kind).arg(day).arg(l.category).arg(l.acct).arg(person));
        // The key of the header just inserted is read back as the highest ID, which both lines
        // then carry as TransID.
        const int trans = value(QStringLiteral("select max(ID) as M from TBTransaction"), QStringLiteral("M")).toInt();
        // The counter-line on account -1 has the opposite sign, so the two lines of a transaction
        // add up to zero. A query that let account -1 in would therefore cancel its own sums.
        // Amounts are stored with two decimals, so a Line with more would no longer equal what the
        // book holds.
        for (int acct : {l.acct, -1})
            exec(QStringLiteral("insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) "
                                "values (%1, %2, %3, %4, %5, #%6#)")
                     .arg(trans).arg(acct).arg(l.category).arg(currency)
                     .arg(QString::number(acct == -1 ? -l.amount : l.amount, 'f', 2), day));
        // Only the account's own line is remembered, not the counter-line, because that is what
        // the statistics are expected to count.
        lines.push_back(l);
    }

    // A year of incomes and expenses on both accounts, and lines every query must leave out.
    void fillBook()
    {
        // Ids below 110 are income and the others expense. 100 and 110 are parents themselves, so
        // the book also has lines booked directly on a parent category.
        const int categories[] = {101, 102, 106, 111, 112, 115, 121, 110, 100};
        // A fixed seed makes the same book on each run. The generator relies on unsigned
        // arithmetic wrapping at 32 bits, so the type must stay unsigned.
        unsigned seed = 7;
        for (int i = 0; i < 240; ++i) {
            // Each property below is cut from other bits of the one number. In the first round the
            // seed becomes 3429651764, which gives category 102, account Cash, amount 373.18 and
            // the date 1 July 2023.
            seed = seed * 1103515245u + 12345u;
            const int category = categories[(seed >> 8) % 9];
            const bool income = category < 110;
            const int acct = (seed >> 4) % 3 == 0 ? Dollars : Cash;
            // Ranges from 0.01 to 1000.00, so no line has a zero amount, which would make a
            // missing line invisible in the sums.
            const double amount = double((seed >> 12) % 100000) / 100.0 + 0.01;
            // Every fifth line, 48 of the 240, falls in 2023 and gives the comparison its second
            // period.
            const int year = i % 5 == 0 ? 2023 : 2024;
            // Days stop at 28, so the date exists in each month. The amount is made negative for
            // expenses, as the stored lines are signed.
            add({acct, category, income ? 1 : 2, date(year, 1 + (seed >> 20) % 12, 1 + (seed >> 16) % 28),
                 income ? amount : -amount});
        }
        // This and the next three lines each break one condition for being counted. Their amounts
        // are large and round, so one that slips in shows clearly in a sum.
        add({Hidden, 111, 2, date(2024, 5, 5), -900});
        add({Linked, 111, 2, date(2024, 5, 5), -800});
        add({Cash, 20, 8, date(2024, 5, 5), -700});   // investment category
        // This is also the latest day in the book, on which the whole-book test ends one of its
        // periods.
        add({Cash, 111, 2, date(2025, 1, 1), -600});  // after the period
    }

    // Gives the units of currency 1 for one unit of the currency. Currency 1 is the base and needs
    // no price row; for the others the price is a quotient of two quantities, 7.1 for Usd in this
    // book.
    TDateTime rateOf(int currency)
    {
        if (currency == 1)
            return 1;
        const QString sql = QStringLiteral("select MessureQuant/ObjectQuant as R from TBStdPrice where ObjectID=%1 and MessureObjectID=1")
                                .arg(currency);
        return value(sql, QStringLiteral("R")).toDouble();
    }

    // The rows of a category select as sorted text.
    QStringList rowsOf(const QString &sql, bool byPerson)
    {
        // Both overloads must build the same fields in the same order, since their results are
        // compared as plain text.
        QStringList rows;
        // A select that fails to open gives a marker row, so that it cannot pass for a select that
        // opened and found nothing.
        if (!q->OpenSQL(sql))
            return QStringList{QStringLiteral("does not open")};
        // The person is read only when the grouping asks for it and is otherwise left blank, in
        // both overloads. The sum is taken as currency and not as a double, so equal amounts give
        // equal text.
        for (q->First(); !q->Eof(); q->Next())
            rows << QStringList{q->FieldByName(u"ctype")->AsString(),
                                byPerson ? q->FieldByName(u"personid")->AsString() : QString(),
                                q->FieldByName(u"Fatherid")->AsString(),
                                q->FieldByName(u"CategoryID")->AsString(),
                                q->FieldByName(u"Acctid")->AsString(),
                                q->FieldByName(u"ccname")->AsString(),
                                q->FieldByName(u"Cquant")->AsCurrency().toString()}
                        .join(QLatin1Char('|'));
        q->Close();
        // The order of the rows is not part of the comparison, but sorting keeps duplicates, so a
        // key given twice still makes a difference.
        rows.sort();
        return rows;
    }
    // The rows of the walk of the lines in the same text.
    static QStringList rowsOf(const std::vector<TCategoryIncExpSum> &sums, bool byPerson)
    {
        QStringList rows;
        // Sum holds the raw integer of a Currency; it has to go through fromRaw to come out in the
        // text form the select's field gives.
        for (const TCategoryIncExpSum &r : sums)
            rows << QStringList{QString::number(r.CType), byPerson ? QString::number(r.PersonID) : QString(),
                                QString::number(r.ParentID), QString::number(r.CategoryID), QString::number(r.AcctID),
                                r.CName, Currency::fromRaw(r.Sum).toString()}
                        .join(QLatin1Char('|'));
        rows.sort();
        return rows;
    }

    // ctype, parent, category (the parent too unless listing children) -> base-currency sum.
    using Key = std::tuple<int, int, int>;
    // Adds up the remembered lines under the rules the category statistics should follow, with
    // both ends of the period included. Nothing is rounded here, so callers compare with a small
    // tolerance.
    std::map<Key, double> expected(TDateTime from, TDateTime to, bool listChild)
    {
        std::map<Key, double> sums;
        const double usd = rateOf(Usd);
        for (const Line &l : lines) {
            // Categories below 100 are dropped whatever their kind. Instalment lines (category 50,
            // kinds 37 and 38) do count in the statistics, so this method gives no right answer
            // for a book that holds them.
            if (l.acct == Hidden || l.acct == Linked || l.category < 100 || l.day < from || l.day > to)
                continue;
            // The parent categories are listed by hand and stand for themselves; the parent of any
            // other category is its ID1 in the book. A new parent category used by a test has to
            // be added to this list.
            const int parent = l.category % 100 == 0 || l.category == 105 || l.category == 110 || l.category == 114
                    || l.category == 120 ? l.category
                                         : value(QStringLiteral("select ID1 from TBCategory where ID=%1").arg(l.category),
                                                 QStringLiteral("ID1")).toInt();
            const int ctype = l.category < 110 ? 1 : 2;
            // Without children the parent takes the category's place too, so siblings fall
            // together: a line of 111 goes to {2, 110, 111} with children and to {2, 110, 110}
            // without. Dollar amounts are converted before they are added.
            sums[{ctype, parent, listChild ? l.category : parent}] += l.amount * (l.acct == Dollars ? usd : 1);
        }
        return sums;
    }

    // Reads type, parent and category from the front of a comma key. toInt drops the zero padding,
    // so 0000000110 becomes 110, and whatever the name after them holds is ignored. Month keys
    // start with a person, which callers must cut off first.
    static Key keyOf(const QString &k)
    {
        const QStringList p = k.split(QLatin1Char(','));
        return {p.value(0).toInt(), p.value(1).toInt(), p.value(2).toInt()};
    }

    std::vector<Line> lines;
    // Not owned: it is merely the global's earlier value, while prices owns the object this
    // fixture puts in its place.
    TPriceMemory *savedPrices = nullptr;
    std::unique_ptr<TPriceMemory> prices;
};

TEST_F(Statistic, ComparisonMatchesIndependentSumsInBothCurrencies)
{
    fillBook();
    // Other tests write the rate as 7.1 or as amounts worked out from it, so this check tells a
    // changed price row apart from a wrong sum.
    ASSERT_NEAR(rateOf(Usd), 7.1, 1e-9);
    for (bool listChild : {false, true}) {
        TReportSet set;
        set.ListChild = listChild;
        set.SetBeginDate(date(2024, 1, 1));
        set.SetEndDate(date(2024, 12, 31) + 0.75); // a time of day is cut off
        set.SetBeginDate2(date(2023, 1, 1));
        set.SetEndDate2(date(2023, 12, 31));
        TStatistic stat;
        std::vector<TCompareIncExpEntry> list;
        stat.GetCompareIncExp(list, set);
        // The end was set with a time of 18:00 on that day; after the call the set holds the bare
        // date.
        EXPECT_EQ(set.GetEndDate(), date(2024, 12, 31));

        const auto first = expected(date(2024, 1, 1), date(2024, 12, 31), listChild);
        const auto second = expected(date(2023, 1, 1), date(2023, 12, 31), listChild);
        std::map<Key, std::pair<double, double>> got;
        for (const TCompareIncExpEntry &e : list) {
            // Checked before storing, because the map would quietly overwrite a key that the list
            // gives twice.
            EXPECT_EQ(got.count(keyOf(e.Key)), 0u) << e.Key.toStdString();
            got[keyOf(e.Key)] = {e.FirstSum, e.SecondSum};
        }
        // A key with lines in only one of the two periods must have an entry too, so the wanted
        // keys are the union of both. Equal size plus each key being present means that the list
        // holds exactly these.
        std::set<Key> keys;
        for (const auto &[k, v] : first)
            keys.insert(k);
        for (const auto &[k, v] : second)
            keys.insert(k);
        ASSERT_EQ(got.size(), keys.size()) << "listChild " << listChild;
        for (const Key &k : keys) {
            ASSERT_EQ(got.count(k), 1u) << std::get<2>(k);
            // The side on which a key has no lines must be 0.
            EXPECT_NEAR(got[k].first, first.count(k) ? first.at(k) : 0.0, 1e-6) << std::get<2>(k);
            EXPECT_NEAR(got[k].second, second.count(k) ? second.at(k) : 0.0, 1e-6) << std::get<2>(k);
        }
        // Sorted by type, then parent, then category; a child's name is indented under its parent.
        for (size_t i = 1; i < list.size(); ++i)
            EXPECT_LT(keyOf(list[i - 1].Key), keyOf(list[i].Key));
        // The name is the fourth field of the key. Four spaces in front mark a child, which is any
        // entry whose category differs from its parent, so without children no name may be
        // indented.
        for (const TCompareIncExpEntry &e : list) {
            const auto [ctype, parent, category] = keyOf(e.Key);
            const QString name = e.Key.section(QLatin1Char(','), 3, 3);
            EXPECT_EQ(name.startsWith(QStringLiteral("    ")), parent != category) << e.Key.toStdString();
            EXPECT_EQ(name.trimmed(), DicTables->GetCategoryTable()->GetItemName(category).trimmed());
        }
    }
}

// The period's lines are read through the date index, whatever else the book holds: the year of a
// large book costs what its own lines cost.
TEST_F(Statistic, ThePlanLeadsWithTheDateOfTheLines)
{
    TReportSet set;
    set.SetBeginDate(date(2024, 1, 1));
    set.SetEndDate(date(2024, 12, 31));
    // Both the nested category select and the narrower one that sums per key have to keep this
    // plan.
    for (bool narrow : {false, true}) {
        QString sql;
        if (narrow)
            TStatistic().GetCategoryIncExpSumSQL(set, false, sql);
        else
            TStatistic().GetCategoryIncExpSQL(set, false, sql);
        jet::Connection *db = conn.GetConnection();
        // The select is first translated from its Jet form to SQLite's, then only explained, not
        // run. The empty book is therefore enough for this test.
        jet::Statement plan = db->prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + db->translate(sql, false).sql);
        QStringList steps;
        // Column 3 holds the text of a step. Only SEARCH and SCAN steps read a table; others, such
        // as sorting into a temporary tree, are passed over so that the first kept step is the
        // table the plan starts from.
        while (plan.step())
            if (plan.columnText(3).startsWith(QLatin1String("SEARCH")) || plan.columnText(3).startsWith(QLatin1String("SCAN")))
                steps << plan.columnText(3);
        ASSERT_FALSE(steps.isEmpty());
        // The text is compared whole, so renaming the alias a or the index breaks the test even if
        // the plan is as good. SQLite writes > and < here for inclusive bounds as well, so the
        // text says nothing about the edges of the period.
        EXPECT_EQ(steps.first().toStdString(), "SEARCH a USING INDEX TBStatement_TransDate (TransDate>? AND TransDate<?)")
            << steps.join(QLatin1Char('\n')).toStdString();
    }
}

// The money movements of a period are read through the date index as well: a year of a large book
// costs what its own lines cost, not what its accounts hold.
TEST_F(Statistic, TheMovementsPlanLeadsWithTheDateOfTheLines)
{
    TReportSet set;
    set.SetBeginDate(date(2024, 1, 1));
    set.SetEndDate(date(2024, 12, 31));
    QString sql;
    TStatistic().GetAcctCapitalDetailSQL(set, sql);
    jet::Connection *db = conn.GetConnection();
    jet::Statement plan = db->prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + db->translate(sql, false).sql);
    QStringList steps;
    while (plan.step())
        if (plan.columnText(3).startsWith(QLatin1String("SEARCH")) || plan.columnText(3).startsWith(QLatin1String("SCAN")))
            steps << plan.columnText(3);
    ASSERT_FALSE(steps.isEmpty());
    // With the account index in the lead, the plan would go through what the accounts hold over
    // all years and test the date afterwards.
    EXPECT_EQ(steps.first().toStdString(), "SEARCH a USING INDEX TBStatement_TransDate (TransDate>? AND TransDate<?)")
        << steps.join(QLatin1Char('\n')).toStdString();
}

// The goods movements of a period read each goods account's lines of that period from the account and
// date index, and the transactions by their key: a year of a large book costs what the goods lines of
// that year cost, never a pass over every transaction.
TEST_F(Statistic, TheGoodsMovementsPlanReadsTheGoodsAccountsLinesOfThePeriod)
{
    TReportSet set;
    set.SetBeginDate(date(2024, 1, 1));
    set.SetEndDate(date(2024, 12, 31));
    QString sql;
    TStatistic().GetPracChangeDetailSQL(set, sql);
    jet::Connection *db = conn.GetConnection();
    jet::Statement plan = db->prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + db->translate(sql, false).sql);
    QStringList steps;
    // All steps are kept here, not only the table reads, because the check at the end also looks
    // for MATERIALIZE.
    while (plan.step())
        steps << plan.columnText(3);
    const std::string all = steps.join(QLatin1Char('\n')).toStdString();
    // Either form will do, since both read the same stretch of the index: one account, then its
    // dates within the period. Covering only means that the table's rows need not be fetched as
    // well.
    EXPECT_TRUE(steps.contains(QStringLiteral("SEARCH a USING COVERING INDEX TBStatement_AcctDate (AcctID=? AND TransDate>? AND TransDate<?) LEFT-JOIN"))
                || steps.contains(QStringLiteral("SEARCH a USING INDEX TBStatement_AcctDate (AcctID=? AND TransDate>? AND TransDate<?) LEFT-JOIN")))
        << all;
    EXPECT_TRUE(steps.contains(QStringLiteral("SEARCH e USING INTEGER PRIMARY KEY (rowid=?) LEFT-JOIN"))) << all;
    // MATERIALIZE would build a subquery in full before the join, and a scan of TBTransaction
    // would read each header in the book; either makes the cost grow with the whole book. as_const
    // keeps the loop from detaching the list.
    for (const QString &step : std::as_const(steps))
        EXPECT_FALSE(step.startsWith(QLatin1String("MATERIALIZE")) || step.startsWith(QLatin1String("SCAN TBTransaction"))) << all;
}

// The statistics read their keys from a narrower select that sums the lines per key at once; it must
// give the rows of the nested category select for every grouping, filter and period, on a book with
// two currencies, persons, instalment kinds and lines every select leaves out.
TEST_F(Statistic, TheNarrowSumsGiveTheRowsOfTheNestedSelect)
{
    fillBook();
    // These lines have category 50, which is below 100, so they count by their kind alone. Their
    // persons 3 and 4, with the lines below, give the person filter and the grouping something to
    // find.
    add({Cash, 50, 37, date(2024, 4, 1), -120}, 3);
    add({Dollars, 50, 38, date(2024, 4, 2), 80}, 3);
    add({Cash, 111, 2, date(2024, 4, 2), -33.33}, 4);
    add({Cash, 111, 2, date(2024, 4, 2), -0.01}, 4); // the same transaction's key twice
    struct Filter
    {
        const char *what;
        // A pointer to the list member of the set that the filter fills; null stands for no
        // filter.
        QString TReportSet::*field;
        const char *list;
    };
    const Filter filters[] = {{"none", nullptr, ""},
                              {"categories", &TReportSet::CategorySetStr, "111,101,50"},
                              {"one account", &TReportSet::AcctSetString, "2"},
                              {"persons", &TReportSet::PersonSetStr, "3,4"}};
    // Four filters with both values of three switches make 32 pairs of selects, hence the trace
    // that names the combination in a failure.
    for (const Filter &filter : filters)
        for (bool listChild : {false, true})
            for (bool byPerson : {false, true})
                for (bool second : {false, true}) {
                    SCOPED_TRACE(testing::Message() << filter.what << " listChild " << listChild << " byPerson "
                                                    << byPerson << " second period " << second);
                    TReportSet set;
                    set.ListChild = listChild;
                    set.GroupByPerson = byPerson;
                    set.SetBeginDate(date(2024, 1, 1));
                    set.SetEndDate(date(2024, 12, 31));
                    set.SetBeginDate2(date(2023, 1, 1));
                    set.SetEndDate2(date(2023, 12, 31));
                    // A null member pointer must not be applied to the set, so the case without a
                    // filter leaves all lists as they are.
                    if (filter.field)
                        set.*filter.field = QString::fromUtf8(filter.list);
                    TStatistic stat;
                    QString nested, narrow;
                    stat.GetCategoryIncExpSQL(set, second, nested);
                    stat.GetCategoryIncExpSumSQL(set, second, narrow);
                    const QStringList want = rowsOf(nested, byPerson);
                    if (!second) { // the persons' lines are all in the first period
                        EXPECT_FALSE(want.isEmpty());
                    }
                    // Joined into one text, so a failure prints all rows of both sides.
                    EXPECT_EQ(rowsOf(narrow, byPerson).join(QLatin1Char('\n')).toStdString(),
                              want.join(QLatin1Char('\n')).toStdString());
                }
}

// The walk of the lines counts the odd lines as the select counts them: a line whose header is gone,
// a header without a person, a header without a kind (counted under its category when it has one).
TEST_F(Statistic, TheWalkCountsOddLinesAsTheSelectDoes)
{
    fillBook();
    add({Cash, 50, 37, date(2024, 4, 1), -120}, 3);
    add({Dollars, 50, 38, date(2024, 4, 2), 80}, 3);
    add({Cash, 111, 2, date(2024, 4, 3), -10}, 4);
    add({Cash, 112, 2, date(2024, 4, 4), -20}, 4);
    add({Cash, 101, 1, date(2024, 4, 5), 30}, 4);
    // The three changes below count back from the newest header: last is the income on 101, last -
    // 1 the expense on 112, last - 2 the one on 111. Adding another line before this point would
    // shift which transaction gets which change.
    const int last = value(QStringLiteral("select max(ID) as M from TBTransaction"), QStringLiteral("M")).toInt();
    // Only the header goes; its two lines stay in TBStatement with a TransID that leads nowhere.
    exec(QStringLiteral("delete from TBTransaction where ID=%1").arg(last - 2));
    exec(QStringLiteral("update TBTransaction set PersonID=NULL where ID=%1").arg(last - 1));
    exec(QStringLiteral("update TBTransaction set TransType=NULL where ID=%1").arg(last));
    for (bool listChild : {false, true})
        for (bool byPerson : {false, true}) {
            SCOPED_TRACE(testing::Message() << "listChild " << listChild << " byPerson " << byPerson);
            TReportSet set;
            set.ListChild = listChild;
            set.GroupByPerson = byPerson;
            set.SetBeginDate(date(2024, 1, 1));
            set.SetEndDate(date(2024, 12, 31));
            TStatistic stat;
            QString narrow;
            stat.GetCategoryIncExpSumSQL(set, false, narrow);
            std::vector<TCategoryIncExpSum> sums;
            // The walk is measured against the narrow select, which the test above holds against
            // the nested one. Sums worked out from the remembered lines would not do, as they know
            // nothing of the changed headers.
            ASSERT_TRUE(stat.ReadCategoryIncExpSums(set, false, sums));
            EXPECT_EQ(rowsOf(sums, byPerson).join(QLatin1Char('\n')).toStdString(),
                      rowsOf(narrow, byPerson).join(QLatin1Char('\n')).toStdString());
        }
}

// A period that holds every dated line of the book is read as the lines with a date, without the
// object filter that keeps every object: the walk still leaves out what the select leaves out, a
// line without a date, without an object or with the object -1, also when 0 or -1 names a money
// object. The same where the book lacks the index of the lines by account and date (the walk then
// reads the lines row by row).
TEST_F(Statistic, TheWalkOfTheWholeBookLeavesOutWhatTheSelectDoes)
{
    fillBook();
    // The round with the index has to come first, because dropping it is not undone before the
    // test ends.
    for (bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "indexed" : "without the index");
        if (!indexed)
            native(QStringLiteral("DROP INDEX TBStatement_AcctDate"));
        struct Odd
        {
            const char *what;
            const char *set; // the odd value given to one line of the account's own
            const char *money; // a money object made for it, or none
        };
        const Odd odds[] = {{"no date", "TransDate=NULL", nullptr},
                            {"no object", "TransObjectID=NULL", nullptr},
                            {"object -1", "TransObjectID=-1", nullptr},
                            {"no object, 0 a money object", "TransObjectID=NULL", "0"},
                            {"object -1, a money object", "TransObjectID=-1", "-1"}};
        for (const Odd &odd : odds) {
            SCOPED_TRACE(odd.what);
            add({Cash, 111, 2, date(2024, 6, 6), -44.44});
            // Restricting to the account finds its own line; the plain highest ID could be the
            // counter-line on -1.
            const int line = value(QStringLiteral("select max(ID) as M from TBStatement where AcctID=%1").arg(Cash),
                                   QStringLiteral("M")).toInt();
            exec(QStringLiteral("update TBStatement set %1 where ID=%2").arg(QString::fromLatin1(odd.set)).arg(line));
            // Here the odd value does name a money object. A walk that read a missing object as 0
            // and then looked it up would find one and count a line that the select leaves out.
            if (odd.money)
                exec(QStringLiteral("insert into TBStdTransObject (TransObjID, ObjectTypeID, ObjName) values (%1, 1, \"odd\")")
                         .arg(QString::fromLatin1(odd.money)));
            struct Period
            {
                const char *what;
                TDateTime from, to;
            };
            // The first two periods hold every dated line, the second with its end right on the
            // last line's day. The year leaves lines outside, so it sets the ordinary reading
            // beside the reading of the whole book.
            const Period periods[] = {{"the whole book", date(1990, 1, 1), date(2090, 12, 31)},
                                      {"the book's first to last day", date(2023, 1, 1), date(2025, 1, 1)},
                                      {"a year", date(2024, 1, 1), date(2024, 12, 31)}};
            for (const Period &period : periods)
                for (bool listChild : {false, true}) {
                    SCOPED_TRACE(testing::Message() << period.what << " listChild " << listChild);
                    TReportSet set;
                    set.ListChild = listChild;
                    set.SetBeginDate(period.from);
                    set.SetEndDate(period.to);
                    TStatistic stat;
                    QString narrow;
                    stat.GetCategoryIncExpSumSQL(set, false, narrow);
                    std::vector<TCategoryIncExpSum> sums;
                    ASSERT_TRUE(stat.ReadCategoryIncExpSums(set, false, sums));
                    const QStringList want = rowsOf(narrow, false);
                    // Without this, two empty results would agree and prove nothing.
                    EXPECT_FALSE(want.isEmpty());
                    EXPECT_EQ(rowsOf(sums, false).join(QLatin1Char('\n')).toStdString(), want.join(QLatin1Char('\n')).toStdString());
                }
            // The changed line and its money object go before the next case, so that object 0 or
            // -1 is not still known when a case without one runs. The header and the counter-line
            // stay; they do no harm, as walk and select read the same book.
            exec(QStringLiteral("delete from TBStatement where ID=%1").arg(line));
            if (odd.money)
                exec(QStringLiteral("delete from TBStdTransObject where TransObjID=%1").arg(QString::fromLatin1(odd.money)));
        }
    }
}

// Each category has lines in one period only: 117 in 2023, 111 in 2024. The entry for 111 comes
// first because its parent 110 sorts before 114, and the side without lines is 0.
TEST_F(Statistic, CategoryOnlyInSecondPeriodHasNoFirstSum)
{
    add({Cash, 117, 2, date(2023, 6, 1), -50});
    add({Cash, 111, 2, date(2024, 6, 1), -20});
    TReportSet set;
    set.ListChild = true;
    set.SetBeginDate(date(2024, 1, 1));
    set.SetEndDate(date(2024, 12, 31));
    set.SetBeginDate2(date(2023, 1, 1));
    set.SetEndDate2(date(2023, 12, 31));
    TStatistic stat;
    std::vector<TCompareIncExpEntry> list;
    stat.GetCompareIncExp(list, set);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(keyOf(list[0].Key), Key(2, 110, 111));
    EXPECT_EQ(list[0].FirstSum, -20);
    EXPECT_EQ(list[0].SecondSum, 0);
    EXPECT_EQ(keyOf(list[1].Key), Key(2, 114, 117));
    EXPECT_EQ(list[1].FirstSum, 0);
    EXPECT_EQ(list[1].SecondSum, -50);
}

TEST_F(Statistic, MonthlyAverageInHundredthsOfTheBaseCurrency)
{
    fillBook();
    TReportSet set;
    set.SetBeginDate(date(2024, 1, 1));
    set.SetEndDate(date(2024, 12, 31));
    TStatistic stat;
    std::vector<TMonthIncExpEntry> list;
    stat.GetMonthIncExp(list, set);
    // Each account's row is cut to hundredths before the rows of a key are added.
    std::map<Key, std::map<int, double>> perAcct;
    for (const Line &l : lines)
        if (l.acct <= Dollars && l.category >= 100 && l.day >= set.GetBeginDate() && l.day <= set.GetEndDate()) {
            // A category with ID1 0 is a parent and stands for itself. Children are not listed
            // here, so the parent fills both places of the key.
            const int parent = value(QStringLiteral("select iif(ID1=0,ID,ID1) as P from TBCategory where ID=%1").arg(l.category),
                                     QStringLiteral("P")).toInt();
            // Kept per account and in the account's own currency; the rate is applied below, once
            // for each account's sum.
            perAcct[{l.category < 110 ? 1 : 2, parent, parent}][l.acct] += l.amount;
        }
    ASSERT_EQ(list.size(), perAcct.size());
    for (const TMonthIncExpEntry &e : list) {
        // Without grouping by person the key starts with a bare 0, while the grouped keys of the
        // next test have ten digits there.
        ASSERT_TRUE(e.Key.startsWith(QStringLiteral("0,")));
        // Drops the person in front, so that keyOf finds type, parent and category in its first
        // three fields.
        const Key k = keyOf(e.Key.section(QLatin1Char(','), 1));
        ASSERT_EQ(perAcct.count(k), 1u) << e.Key.toStdString();
        qint64 total = 0;
        for (const auto &[acct, sum] : perAcct[k])
            total += qint64(std::trunc(sum * (acct == Dollars ? 7.1 : 1) * 100));
        // Integer division by the twelve months, again toward zero: -7121 / 12 gives -593.
        EXPECT_EQ(e.Value, total / 12) << e.Key.toStdString();
    }
}

TEST_F(Statistic, MonthsOfThePeriodAndTinyAverages)
{
    add({Cash, 111, 2, date(2024, 2, 1), -10});
    add({Cash, 101, 1, date(2024, 2, 1), 0.02});
    TReportSet set;
    set.ListChild = true;
    set.GroupByPerson = true;
    // Mid-January to mid-March touches three calendar months, and each counts in full. The -10.00
    // is -1000 hundredths, and a third of it is cut to -333.
    set.SetBeginDate(date(2024, 1, 15));
    set.SetEndDate(date(2024, 3, 14));
    TStatistic stat;
    std::vector<TMonthIncExpEntry> list;
    stat.GetMonthIncExp(list, set);
    std::map<QString, qint32> got;
    for (const auto &e : list)
        got[e.Key] = e.Value;
    // The full form of a key: person, type, parent, category and name, with ids padded to ten
    // digits, the type unpadded and a comma at the end. The income of 0.02 averages to 0, as 2 / 3
    // is cut, and still keeps its entry.
    const QMap<QString, qint32> want{
        {QStringLiteral("0000000000,2,0000000110,0000000111,    早午晚餐,"), -333},
        {QStringLiteral("0000000000,1,0000000100,0000000101,    工资收入,"), 0},
    };
    ASSERT_EQ(got.size(), size_t(want.size()));
    for (auto it = want.begin(); it != want.end(); ++it)
        EXPECT_EQ(got[it.key()], it.value()) << it.key().toStdString();

    // 1 to 31 March is one month.
    add({Cash, 111, 2, date(2024, 3, 2), -9});
    set.SetBeginDate(date(2024, 3, 1));
    set.SetEndDate(date(2024, 3, 31));
    // The list still holds the earlier entries. It must come back with the one entry of March, so
    // the call replaces the contents and does not append.
    stat.GetMonthIncExp(list, set);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Value, -900);
}

// Amounts that double arithmetic puts a hair below a whole fen (0.29 x 100, 7.1 x 0.10 x 100) still
// count as that fen: the average of one month is the amount itself.
TEST_F(Statistic, MonthlyAverageKeepsEveryFen)
{
    // In double arithmetic 0.29 x 100 is 28.999999999999996 and 0.57 x 100 is 56.99999999999999,
    // so plain cutting would give 28 and 56. The period is a single month, so no division hides
    // the lost fen.
    add({Cash, 111, 2, date(2024, 3, 5), -0.29});
    add({Cash, 101, 1, date(2024, 3, 6), 0.57});
    add({Dollars, 117, 2, date(2024, 3, 7), -0.10});
    TReportSet set;
    set.ListChild = true;
    set.SetBeginDate(date(2024, 3, 1));
    set.SetEndDate(date(2024, 3, 31));
    TStatistic stat;
    std::vector<TMonthIncExpEntry> list;
    stat.GetMonthIncExp(list, set);
    std::map<int, qint32> byCategory;
    for (const TMonthIncExpEntry &e : list)
        byCategory[std::get<2>(keyOf(e.Key.section(QLatin1Char(','), 1)))] = e.Value;
    EXPECT_EQ(byCategory, (std::map<int, qint32>{{101, 57}, {111, -29}, {117, -71}}));
}

// The first and the last day of a period both count; the days around them do not.
TEST_F(Statistic, PeriodEdgesAreInclusive)
{
    // Each line has an amount of its own size, so a wrong sum shows which day was counted wrongly:
    // -111 for March would mean that 29 February got in.
    add({Cash, 111, 2, date(2024, 2, 29), -1});
    add({Cash, 111, 2, date(2024, 3, 1), -10});
    add({Cash, 111, 2, date(2024, 3, 31), -100});
    add({Cash, 111, 2, date(2024, 4, 1), -1000});
    add({Cash, 111, 2, date(2024, 4, 30), -5});
    TReportSet set;
    set.ListChild = true;
    set.SetBeginDate(date(2024, 3, 1));
    set.SetEndDate(date(2024, 3, 31));
    // The second period starts the day after the first ends. The line of 1 April must be in the
    // second sum only.
    set.SetBeginDate2(date(2024, 4, 1));
    set.SetEndDate2(date(2024, 4, 30));
    TStatistic stat;
    std::vector<TCompareIncExpEntry> list;
    stat.GetCompareIncExp(list, set);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].FirstSum, -110);
    EXPECT_EQ(list[0].SecondSum, -1005);
}

TEST_F(Statistic, InstalmentKindsCountWithoutCategory)
{
    add({Cash, 50, 37, date(2024, 4, 1), -120});
    add({Cash, 50, 38, date(2024, 4, 2), 80});
    TReportSet set;
    set.SetBeginDate(date(2024, 4, 1));
    set.SetEndDate(date(2024, 4, 30));
    // An instalment row bears the name of its transaction kind in place of a category name, so the
    // wanted names are read from the book.
    const QString names[] = {value(QStringLiteral("select Name from TBTransType where ID=37"), QStringLiteral("Name")),
                             value(QStringLiteral("select Name from TBTransType where ID=38"), QStringLiteral("Name"))};
    // Two empty names would let the comparison of the names pass without testing anything.
    ASSERT_FALSE(names[0].isEmpty());
    TStatistic stat;
    QString sql;
    stat.GetIncExpSQL(set, false, sql);
    ASSERT_TRUE(q->OpenSQL(sql));
    ASSERT_EQ(q->RecordCount(), 2);
    for (q->First(); !q->Eof(); q->Next()) {
        const int kind = q->FieldByName(u"transType")->AsInteger();
        // The lines were stored under category 50, but the select gives category and parent as 0
        // for these kinds. Kind 37 is an expense and 38 an income, and both amounts come out
        // positive, each in its own column.
        EXPECT_EQ(q->FieldByName(u"CategoryID")->AsInteger(), 0);
        EXPECT_EQ(q->FieldByName(u"FatherID")->AsInteger(), 0);
        EXPECT_EQ(q->FieldByName(u"CType")->AsInteger(), kind == 37 ? 2 : 1);
        EXPECT_EQ(q->FieldByName(u"CName")->AsString(), names[kind - 37]);
        EXPECT_EQ(q->FieldByName(u"OutQuant")->AsFloat(), kind == 37 ? 120 : 0);
        EXPECT_EQ(q->FieldByName(u"InQuant")->AsFloat(), kind == 37 ? 0 : 80);
    }
    q->Close();
}

TEST_F(Statistic, FiltersOfTheSet)
{
    TStatistic stat;
    TReportSet set;
    // For an empty set each filter is the word not with a list of one id, so it excludes that id
    // and keeps the rest. The account filter uses 0 for this, the others -1.
    stat.PrepareFilters(set);
    EXPECT_EQ(QStringList({stat.AcctNot, stat.AcctList, stat.KindNot, stat.KindList, stat.ObjNot, stat.ObjList,
                           stat.CateNot, stat.CateList, stat.PersonNot, stat.PersonList}),
              QStringList({"not", "0", "not", "-1", "not", "-1", "not", "-1", "not", "-1"}));

    // The bit number is the account kind. Bits 0, 14 and 15 are set as well but do not reach the
    // list, which leaves 1 and 3 in rising order.
    set.AcctTypeSet = (1u << 0) | (1u << 3) | (1u << 1) | (1u << 14) | (1u << 15);
    // The spaces go, but the order stays as written: 2,1 is not sorted.
    set.AcctSetString = QStringLiteral(" 2, 1 ");
    stat.PrepareFilters(set);
    EXPECT_EQ(stat.AcctNot, QString());
    EXPECT_EQ(stat.AcctList, QStringLiteral("2,1"));
    EXPECT_EQ(stat.KindNot, QString());
    EXPECT_EQ(stat.KindList, QStringLiteral("1,3"));
    // The bits for 1 and 3 are still set, so this shows that the text list, when given, wins over
    // them.
    set.AcctTypeSetStr = QStringLiteral("2");
    stat.PrepareFilters(set);
    EXPECT_EQ(stat.KindList, QStringLiteral("2"));
}

TEST_F(Statistic, TextInAnIdListNeverReachesTheSql)
{
    add({Cash, 111, 2, date(2024, 4, 1), -120});
    add({Dollars, 111, 2, date(2024, 4, 1), -10});
    struct Case
    {
        const char *field;
        const char *list;
        int rows;
    } cases[] = {
        {"acct", "1", 1},
        {"acct", "1) or (1=1", 0},
        {"acct", "1,2", 2},
        {"cate", "111", 2},
        {"cate", "111\" or \"1\"=\"1", 0},
        {"person", "0); delete from TBStatement; --", 0},
        {"obj", "2", 1},
    };
    for (const Case &c : cases) {
        TReportSet set;
        set.SetBeginDate(date(2024, 1, 1));
        set.SetEndDate(date(2024, 12, 31));
        // Wrapped in QByteArray so that the texts are compared; == on the bare pointers would
        // compare addresses.
        QString &target = QByteArray(c.field) == "acct" ? set.AcctSetString
                          : QByteArray(c.field) == "cate" ? set.CategorySetStr
                          : QByteArray(c.field) == "person" ? set.PersonSetStr
                                                            : set.ObjSetStr;
        target = QString::fromUtf8(c.list);
        TStatistic stat;
        QString sql;
        stat.GetIncExpSQL(set, false, sql);
        EXPECT_FALSE(sql.contains(QStringLiteral("1=1")) || sql.contains(QStringLiteral("delete"))) << c.list;
        ASSERT_TRUE(q->OpenSQL(sql)) << c.list;
        EXPECT_EQ(q->RecordCount(), c.rows) << c.list;
        q->Close();
    }
    // Two transactions with two lines each: all four are still there after the last select.
    EXPECT_EQ(count(QStringLiteral("from TBStatement")), 4);
}

TEST_F(Statistic, AcctIncExpOfOneAccount)
{
    add({Cash, 111, 2, date(2024, 4, 1), -120});
    add({Dollars, 111, 2, date(2024, 4, 1), -10});
    TStatistic stat;
    QString sql;
    stat.GetAcctIncExpSQL(Dollars, sql, date(2024, 4, 1), date(2024, 4, 30));
    ASSERT_TRUE(q->OpenSQL(sql));
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(u"AcctID")->AsInteger(), Dollars);
    // The sum stays in the account's own currency: -10 dollars, not -71.
    EXPECT_EQ(q->FieldByName(u"Quant")->AsFloat(), -10);
    q->Close();
    double s1 = 0, s2 = 0;
    // Leaves out the counter-lines on account -1, which would bring the total to zero. The first
    // sum is then -120 plus -10 x 7.1, converted by the currency in TransObjectID.
    ASSERT_TRUE(q->OpenSQL(QStringLiteral("select Amount, TransObjectID from TBStatement where AcctID>0")));
    SumInBaseCurrency(q.get(), QStringLiteral("Amount"), QString(), QStringLiteral("TransObjectID"), QString(), s1, s2);
    EXPECT_NEAR(s1, -120 - 71, 1e-9);
    EXPECT_EQ(s2, 0);
    q->Close();
}

// The numeric key fields say what the comma key says, for both statistics, with and without
// children and persons; a name holding a comma changes neither.
TEST_F(Statistic, NumericKeyFieldsMatchTheKey)
{
    fillBook();
    add({Cash, 111, 2, date(2024, 4, 2), -33.33}, 4);
    // Rebuilding the tables afterwards is needed for the new name to reach the entries.
    exec(QStringLiteral("update TBCategory set CName=\"餐,饮\" where ID=111"));
    RebuildDicTables();
    const int parentOf111 = value(QStringLiteral("select ID1 from TBCategory where ID=111"), QStringLiteral("ID1")).toInt();
    for (bool listChild : {false, true})
        for (bool byPerson : {false, true}) {
            SCOPED_TRACE(testing::Message() << "listChild " << listChild << " byPerson " << byPerson);
            TReportSet set;
            set.ListChild = listChild;
            set.GroupByPerson = byPerson;
            set.SetBeginDate(date(2024, 1, 1));
            set.SetEndDate(date(2024, 12, 31));
            set.SetBeginDate2(date(2023, 1, 1));
            set.SetEndDate2(date(2023, 12, 31));
            TStatistic stat;
            std::vector<TCompareIncExpEntry> compare;
            stat.GetCompareIncExp(compare, set);
            ASSERT_FALSE(compare.empty());
            bool sawComma = false;
            for (const TCompareIncExpEntry &e : compare) {
                const QStringList f = e.Key.split(QLatin1Char(','));
                EXPECT_EQ(e.CType, f[0].toInt()) << e.Key.toStdString();
                EXPECT_EQ(e.ParentID, f[1].toInt()) << e.Key.toStdString();
                EXPECT_EQ(e.CategoryID, f[2].toInt()) << e.Key.toStdString();
                // The name is the last part of the key, so a comma inside it leaves the numeric
                // fields in front where they were. The end of the key is therefore compared with
                // the whole name, not with one split field.
                EXPECT_TRUE(e.Key.endsWith(e.Name + QLatin1Char(','))) << e.Key.toStdString();
                if (e.CategoryID == 111) {
                    sawComma = true;
                    EXPECT_TRUE(e.Name.startsWith(QStringLiteral("    餐"))) << e.Key.toStdString();
                    EXPECT_EQ(e.ParentID, parentOf111);
                }
            }
            // Category 111 has an entry of its own only when children are listed; otherwise it is
            // folded into its parent.
            EXPECT_EQ(sawComma, listChild);
            std::vector<TMonthIncExpEntry> months;
            stat.GetMonthIncExp(months, set);
            ASSERT_FALSE(months.empty());
            for (const TMonthIncExpEntry &e : months) {
                const QStringList f = e.Key.split(QLatin1Char(','));
                // The person comes first in a month key, so the type and the ids stand one place
                // further back than in the comparison's key.
                EXPECT_EQ(e.PersonID, f[0].toInt()) << e.Key.toStdString();
                EXPECT_EQ(e.CType, f[1].toInt()) << e.Key.toStdString();
                EXPECT_EQ(e.ParentID, f[2].toInt()) << e.Key.toStdString();
                EXPECT_EQ(e.CategoryID, f[3].toInt()) << e.Key.toStdString();
                EXPECT_TRUE(e.Key.endsWith(e.Name + QLatin1Char(','))) << e.Key.toStdString();
                if (e.CategoryID == 111) {
                    EXPECT_EQ(e.ParentID, parentOf111);
                }
            }
            if (byPerson) {
                // Person 4 has just the one line added above, so this shows that grouping fills
                // the field; the comparison with the key alone would also hold if both were 0.
                EXPECT_TRUE(std::any_of(months.begin(), months.end(), [](const TMonthIncExpEntry &e) { return e.PersonID == 4; }));
            }
        }
}

// A custom range of whole months in another year keeps all its months whatever today's month
// number is, and the set keeps its dates; a range reaching into today's month stops before it.
TEST_F(Statistic, MonthlyAverageOfACustomRangeSeenFromAnotherYear)
{
    // Food is 400, 350 and 250. Three months give 1000.00 / 3, cut to 333.33, while January and
    // February alone give 750.00 / 2 = 375.00.
    for (int m = 1; m <= 3; ++m) {
        add({Cash, 101, 1, date(2024, m, 10), 5000});
        add({Cash, 111, 2, date(2024, m, 12), m == 1 ? -400.0 : m == 2 ? -350.0 : -250.0});
    }
    struct Case
    {
        TDateTime today;
        qint32 salary, food;
    } cases[] = {
        {date(2025, 2, 10), 500000, -33333}, // 1000.00 / 3, cut to the fen
        {date(2026, 12, 14), 500000, -33333},
        {date(2024, 3, 10), 500000, -37500}, // March is not over: two months
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(jetdate::formatDate(c.today).toStdString());
        TReportSet set;
        set.ListChild = true;
        // Preset 11 is the custom range, whose end is moved back to the last whole month as seen
        // from the day passed in.
        set.DateSectIndex = 11;
        set.SetBeginDate(date(2024, 1, 1));
        set.SetEndDate(date(2024, 3, 31));
        TStatistic stat;
        std::vector<TMonthIncExpEntry> list;
        stat.GetMonthIncExp(list, set, c.today);
        // In the last case the calculation stops at the end of February, yet the set must still
        // say 31 March, so the shortened end may not be written back to it.
        EXPECT_EQ(set.GetBeginDate(), date(2024, 1, 1));
        EXPECT_EQ(set.GetEndDate(), date(2024, 3, 31)) << "the caller's set keeps its end";
        std::map<int, qint32> byCategory;
        for (const TMonthIncExpEntry &e : list)
            byCategory[e.CategoryID] = e.Value;
        EXPECT_EQ(byCategory, (std::map<int, qint32>{{101, c.salary}, {111, c.food}}));
    }
}

TEST(StatisticText, AdjustEndDateByPreset)
{
    const TDateTime today = jetdate::today();
    const QDate t = jetdate::toDate(today);
    const QDate lastMonthEnd = QDate(t.year(), t.month(), 1).addDays(-1);
    struct Case
    {
        int preset;
        QDate end;
        QDate want;
    } cases[] = {
        {1, QDate(2000, 5, 5), t},
        {6, QDate(2000, 5, 5), t},
        {10, QDate(2024, 1, 20), QDate(2023, 12, 31)},
        {10, QDate(2024, 7, 20), QDate(2024, 6, 30)},
        {11, t, lastMonthEnd},
        {0, QDate(2024, 7, 20), QDate(2024, 7, 20)},
    };
    // Only dates are worked out here, so the object gets no database and the tests need no book.
    TStatistic stat(nullptr);
    for (const Case &c : cases) {
        TReportSet set;
        set.DateSectIndex = c.preset;
        set.SetEndDate(jetdate::fromDate(c.end));
        stat.AdjustEndDate(set);
        EXPECT_EQ(jetdate::toDate(set.GetEndDate()), c.want) << c.preset;
    }
    // Today given: months are compared with their years.
    struct Seen
    {
        int preset;
        QDate end, today, want;
    } seen[] = {
        {11, QDate(2024, 3, 15), QDate(2025, 2, 10), QDate(2024, 3, 31)},  // a later month number, an earlier year
        {11, QDate(2024, 12, 1), QDate(2025, 2, 10), QDate(2024, 12, 31)},
        {11, QDate(2025, 1, 31), QDate(2025, 2, 10), QDate(2025, 1, 31)},
        {11, QDate(2025, 2, 28), QDate(2025, 2, 10), QDate(2025, 1, 31)},  // today's month is not whole
        {11, QDate(2026, 5, 31), QDate(2025, 2, 10), QDate(2025, 1, 31)},  // nor are later ones
        {11, QDate(2025, 3, 31), QDate(2025, 1, 5), QDate(2024, 12, 31)},  // January: the month before is December
        {10, QDate(2025, 2, 10), QDate(2025, 2, 10), QDate(2025, 1, 31)},
        {1, QDate(2000, 1, 1), QDate(2025, 2, 10), QDate(2025, 2, 10)},
        {3, QDate(2025, 12, 31), QDate(2025, 2, 10), QDate(2025, 12, 31)},
    };
    for (const Seen &c : seen) {
        TReportSet set;
        set.DateSectIndex = c.preset;
        set.SetEndDate(jetdate::fromDate(c.end));
        stat.AdjustEndDate(set, jetdate::fromDate(c.today));
        EXPECT_EQ(jetdate::toDate(set.GetEndDate()), c.want) << c.preset << " " << c.end.toString().toStdString();
    }
    // In January there is no earlier month in the same year, so the case is left out then.
    // Otherwise 10 January becomes 31 January, the end of its own month and not of the last whole
    // one.
    if (t.month() > 1) { // an end month before today's month goes to that month's last day
        TReportSet set;
        set.DateSectIndex = 11;
        set.SetEndDate(jetdate::fromDate(QDate(t.year(), 1, 10)));
        stat.AdjustEndDate(set);
        EXPECT_EQ(jetdate::toDate(set.GetEndDate()), QDate(t.year(), 1, 31));
    }
}

TEST(StatisticText, SmallTextRoutines)
{
    QString r;
    PadLeftChar(QLatin1Char('0'), QStringLiteral("42"), 5, r);
    EXPECT_EQ(r, QStringLiteral("00042"));
    // A text already longer than the width comes back whole; nothing is cut off.
    PadLeftChar(QLatin1Char('0'), QStringLiteral("123456"), 3, r);
    EXPECT_EQ(r, QStringLiteral("123456"));
    QStringList s{"b", "B", "a", "b", "A"};
    SortStringsByText(s);
    // Capitals sort before small letters, so B comes before a, and the second b is kept.
    EXPECT_EQ(s, QStringList({"A", "B", "a", "b", "b"}));
}

} // namespace
} // namespace statistic_test
