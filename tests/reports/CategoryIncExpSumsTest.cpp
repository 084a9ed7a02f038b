// The income and expense lines that the monthly trend reads and the sums per category key and
// account that the monthly averages and the two-period comparison read come from one walk of the
// lines; on a book written by the program's own writers (incomes and expenses in two currencies and
// of several persons, sub-categories, instalments paid and received on loan accounts, a hidden
// account, lines of other kinds and years) the walk gives row for row what the line select and the
// category select give, under every grouping, filter and period, and an unusable list keeps nothing.
// The budget's actual amounts per section and category are those of the select of the lines per
// category, object and day.
#include "WrittenBook.h"

#include "BudgetQuery.h"
#include "DebtTrans.h"
#include "PracTrans.h"
#include "StatisticFormat.h"
#include "Statistic.h"
#include "TransObject.h"

#include <QStringList>

#include <algorithm>

namespace category_inc_exp_sums_test {
namespace {

using namespace writtenbook;

// Holds the walk over income and expense lines against the SQL selects that give the same figures,
// at three levels: single lines, sums per category and account, and the budget's actual amounts.
// SetUp() writes a fixed book over 2023 and 2024, with one entry after both. The helpers then turn
// each select into rows of text, and the tests format the rows of WalkIncExpLines and
// ReadCategoryIncExpSums in the same way. Budget amounts are compared as numbers, since they are
// converted by exchange rates.
class CategoryIncExpSums : public WrittenBook
{
protected:
    void SetUp() override
    {
        WrittenBook::SetUp();
        // Stops here when the base could not finish, because its failed ASSERT does not end this
        // function.
        if (HasFatalFailure())
            return;
        cash = account(1, QStringLiteral("现金"));
        card = account(2, QStringLiteral("工资卡"));
        dollars = account(2, QStringLiteral("美元卡"), Usd);
        hidden = account(1, QStringLiteral("隐藏"));
        owed = account(6, QStringLiteral("房贷"));
        lent = account(6, QStringLiteral("借给老王"));
        const int categories[] = {Salary, Bonus, Meals, Fruit, Food, JobIncome};
        // The fixed seed makes the 90 entries the same on every run; unsigned arithmetic wraps, so
        // no step can overflow into undefined behaviour.
        unsigned seed = 11;
        for (int i = 0; i < 90; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The first seed becomes 3548745448. Its (seed >> 4) % 3 is 2, so the dollar account
            // is passed over, and (seed >> 5) % 2 is 1, which picks cash.
            const int acct = (seed >> 4) % 3 == 0 ? dollars : (seed >> 5) % 2 ? cash : card;
            // Gives 0.01 to 1000.00 and so never zero. The first entry is 66392 / 100 + 0.01 =
            // 663.93.
            const double amount = double((seed >> 12) % 100000) / 100.0 + 0.01;
            // Every fourth entry falls in 2023 and the rest in 2024, so both periods of the
            // comparison have data: 23 entries against 67. The first one lands on 26 January 2023.
            const QDate d(i % 4 == 0 ? 2023 : 2024, 1 + (seed >> 20) % 12, 1 + (seed >> 16) % 28);
            // Persons run from 2 to 4, so the filter on persons 3 and 4 used by the tests has
            // entries to leave out.
            write(acct, categories[(seed >> 8) % 6], jetdate::fromDate(d), amount, int((seed >> 24) % 3) + 2);
        }
        // A large amount on a hidden account, so that counting it on one side only would change
        // the sums plainly.
        write(hidden, Meals, day(2024, 5, 5), 900, 3);
        write(cash, Meals, day(2025, 1, 1), 600, 3); // after both periods
        // Two instalments fall in 2024 and one in 2023, so each period has at least one. They
        // cover money paid on a debt and money received on a loan.
        instalment<TDebtStagePay>(owed, day(2024, 4, 1), 800, 50, 3);
        instalment<TDebtStageWithdrawal>(lent, day(2024, 4, 2), 1000, 20, 4);
        instalment<TDebtPay>(owed, day(2023, 6, 1), 300, 30, 2);
    }

    // Sets the person before the single save. A failed save is noted but does not stop SetUp, so
    // the later entries are still written.
    void write(int Acct, int Category, TDateTime Day, double Amount, int Person)
    {
        TIncExp t;
        t.SetAcctID(Acct);
        t.SetCategory(Category);
        t.SetSum(Currency::fromDouble(Amount));
        t.SetTransDate(Day);
        t.PersonID = Person;
        EXPECT_TRUE(t.Save());
    }

    // Serves the three instalment classes, which share these fields. The money side is the card
    // account in each case, so card has to exist before the first call.
    template <class T>
    void instalment(int Debt, TDateTime Day, double Principal, double Interest, int Person)
    {
        T t;
        t.SetTransDate(Day);
        t.DebtAcct = Debt;
        t.CashAcct = card;
        t.SetPrincipal(Currency::fromDouble(Principal));
        t.SetInterest(Currency::fromDouble(Interest));
        t.PersonID = Person;
        EXPECT_TRUE(t.Save());
    }

    // The rows of the category select, as text, in its group order.
    QStringList selected(TReportSet &Set, bool Second)
    {
        // The flag Second chooses which of the set's two periods the select covers.
        QString sql;
        TStatistic().GetCategoryIncExpSumSQL(Set, Second, sql);
        TLsQuery q;
        QStringList rows;
        // A select that fails to open gives a single marker row. No walked row has that text, so
        // the comparison fails and shows why, where an empty list could pass for a result without
        // rows. Without grouping by person, the person column is not read and 0 stands in its
        // place, which the walk's rows have to match.
        if (!q.OpenSQL(sql))
            return {QStringLiteral("does not open")};
        for (q.First(); !q.Eof(); q.Next())
            rows << text(q.FieldByName(u"ctype")->AsInteger(), Set.GroupByPerson ? q.FieldByName(u"personid")->AsInteger() : 0,
                         q.FieldByName(u"Fatherid")->AsInteger(), q.FieldByName(u"CategoryID")->AsInteger(),
                         q.FieldByName(u"Acctid")->AsInteger(), q.FieldByName(u"ccname")->AsString(),
                         q.FieldByName(u"Cquant")->AsCurrency());
        return rows;
    }
    // Shared by the select's and the walk's side of the sum test, so both write their columns in
    // one order.
    static QString text(int CType, int Person, int Parent, int Category, int Acct, const QString &Name, Currency Sum)
    {
        return QStringList{QString::number(CType), QString::number(Person), QString::number(Parent), QString::number(Category),
                           QString::number(Acct), Name, Sum.toString()}
            .join(QLatin1Char('|'));
    }

    // The rows of the line select as sorted text (the walk hands on no header ID).
    QStringList selectedLines(TReportSet &Set)
    {
        // Reads the lines one by one, before any summing, for the same report set that the walk is
        // given.
        QString sql;
        TStatistic().GetIncExpSQL(Set, false, sql);
        TLsQuery q;
        QStringList rows;
        if (!q.OpenSQL(sql))
            return {QStringLiteral("does not open")};
        for (q.First(); !q.Eof(); q.Next())
            rows << lineText(q.FieldByName(u"AcctID")->AsInteger(), q.FieldByName(u"TransObjectID")->AsInteger(),
                             q.FieldByName(u"TransDate")->AsFloat(), q.FieldByName(u"CType")->AsInteger(),
                             q.FieldByName(u"personID")->AsInteger(), q.FieldByName(u"FatherID")->AsInteger(),
                             q.FieldByName(u"CategoryID")->AsInteger(), q.FieldByName(u"CName")->AsString(),
                             q.FieldByName(u"Quant")->AsCurrency());
        // The order is not part of this comparison, so both sides are sorted. Repeated rows stay
        // in the list, so a line that is lost or read twice still shows.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Carries no transaction ID and no description; the test that also checks order has a fuller
    // format of its own.
    static QString lineText(int Acct, int Object, double Day, int CType, int Person, int Parent, int Category,
                            const QString &Name, Currency Sum)
    {
        return QStringList{QString::number(Acct), QString::number(Object), QString::number(Day, 'f', 6), QString::number(CType),
                           QString::number(Person), QString::number(Parent), QString::number(Category), Name, Sum.toString()}
            .join(QLatin1Char('|'));
    }

    int cash = 0, card = 0, dollars = 0, hidden = 0, owed = 0, lent = 0;
};

// Calls the walk without options and compares the lines as a sorted collection, once for all
// persons and once for two of them.
TEST_F(CategoryIncExpSums, TheWalkGivesTheRowsOfTheLineSelect)
{
    // An empty list stands for no filter on persons.
    const std::pair<const char *, QString> persons[] = {{"every person", QString()}, {"persons 3 and 4", QStringLiteral("3,4")}};
    for (const auto &[what, list] : persons) {
        SCOPED_TRACE(what);
        TReportSet set;
        set.AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
        set.PersonSetStr = list;
        set.SetBeginDate(day(2023, 1, 1));
        set.SetEndDate(day(2024, 12, 31));
        const QStringList want = selectedLines(set);
        QStringList got;
        // The walk hands over one line at a time and the name through a pointer. The text is built
        // inside the callback, so nothing has to outlive the call.
        ASSERT_TRUE(TStatistic().WalkIncExpLines(set, false, [&](const TIncExpLineSum &l) {
            got << lineText(l.AcctID, l.TransObjectID, l.TransDate, l.CType, l.PersonID, l.ParentID, l.CategoryID, *l.Name,
                            Currency::fromRaw(l.Sum));
        }));
        std::sort(got.begin(), got.end());
        // Two empty lists would be equal too, so the select must have found something.
        EXPECT_FALSE(want.isEmpty());
        EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(), want.join(QLatin1Char('\n')).toStdString());
    }
}
// The daily report and the yearly overview read the walk with the select's order and its
// descriptions: row for row, in the same order, what the line select gives, also on an account that
// holds lines in two currencies (the select orders an account's rows by currency first), beside
// goods bought and sold (whose categories are no income or expense) and on descriptions with blanks.
TEST_F(CategoryIncExpSums, TheWalkInTheSelectsOrderGivesTheLineSelectRowByRow)
{
    // An account with lines in yuan and in dollars, written as one transaction of two lines each.
    for (int i = 0; i < 6; ++i) {
        // Odd rounds are incomes and even rounds expenses, with category and sign to match. Round
        // 1, for example, is a Bonus on 11 April 2024 with a description that has two blanks
        // before it and one after. Rounds 0 and 3 have no description.
        TStdTransaction t;
        t.Category.TransType = i % 2 ? TTT_Inc : TTT_Exp;
        t.SetTransDate(day(2024, 3 + i % 3, 10 + i));
        t.Description = i % 3 ? QStringLiteral("  两种钱 %1 ").arg(i) : QString();
        const double sign = i % 2 ? 1 : -1;
        // Each round puts both currencies on the card account, so ordering by currency within an
        // account can be told from ordering by date alone.
        for (const int object : {Usd, Rmb}) {
            TStatement own, counter;
            own.AcctID = card;
            counter.AcctID = -1;
            own.CategoryID = counter.CategoryID = i % 2 ? Bonus : Fruit;
            own.TransObjectID = counter.TransObjectID = object;
            // The object's number is part of the amount, so the yuan and dollar lines of a round
            // differ in amount as well.
            own.Amount = Currency::fromDouble(sign * (12.34 + i + object));
            counter.Amount = -own.Amount;
            t.Statements.Add(own);
            t.Statements.Add(counter);
        }
        ASSERT_TRUE(t.Save()) << i;
    }
    // Goods bought and sold with and without a description.
    const int goodsAcct = account(11, QStringLiteral("家居物品"));
    // Saved before the purchases because they refer to it by its ID.
    TPracObject chair;
    chair.PracName = QStringLiteral("椅子");
    chair.SetPracType(1);
    ASSERT_TRUE(chair.Save());
    for (int i = 0; i < 3; ++i) {
        // The last round is a sale. It fits the same pointer because TPracAssetSell derives from
        // TPracAssetBuy, so the fields below are set in one way for both.
        std::unique_ptr<TPracAssetBuy> t = i == 2 ? std::make_unique<TPracAssetSell>() : std::make_unique<TPracAssetBuy>();
        t->GoodsAcct = goodsAcct;
        t->GoodsObj = chair.ID;
        t->CashAcct = i ? cash : card;
        t->SetQuantity(Currency::fromDouble(1));
        t->SetAmount(Currency::fromDouble(100 + i));
        t->SetTransDate(day(2024, 6, 1 + i));
        // Only the second purchase has no description; the others have a blank at each end, which
        // brings the trimming into the goods entries too.
        t->Description = i == 1 ? QString() : QStringLiteral(" 旧的 ");
        ASSERT_TRUE(t->Save()) << i;
    }
    // Descriptions that differ only in blanks at their ends are one text; other white space stays.
    const QString descriptions[] = {QStringLiteral("   "), QStringLiteral("早餐"), QStringLiteral(" 早餐"), QStringLiteral("早餐  "),
                                    QStringLiteral("\t早餐"), QStringLiteral("早餐\u3000"), QStringLiteral("早 餐")};
    // The seven texts alternate between 1 and 2 August, so several share a day and their order is
    // put to the test. The amounts -3 to -9 tell rows apart whose texts become equal: 早餐 and 早餐
    // with two trailing blanks are both on 2 August, with -4 and -6.
    for (int i = 0; i < int(std::size(descriptions)); ++i) {
        TStdTransaction t;
        t.Category.TransType = TTT_Exp;
        t.SetTransDate(day(2024, 8, 1 + i % 2));
        t.Description = descriptions[i];
        TStatement own, counter;
        own.AcctID = cash;
        counter.AcctID = -1;
        own.CategoryID = counter.CategoryID = Meals;
        own.TransObjectID = counter.TransObjectID = Rmb;
        own.Amount = Currency::fromDouble(-3 - i);
        counter.Amount = -own.Amount;
        t.Statements.Add(own);
        t.Statements.Add(counter);
        ASSERT_TRUE(t.Save()) << i;
    }
    // Reads the same book for one year and for two, so that the walk is also checked with a period
    // that leaves part of the lines out.
    for (const bool year : {false, true}) {
        SCOPED_TRACE(year ? "2024" : "both years");
        TReportSet set;
        set.AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
        set.SetBeginDate(year ? day(2024, 1, 1) : day(2023, 1, 1));
        set.SetEndDate(day(2024, 12, 31));
        // Unlike lineText(), this format includes the kind, the transaction ID and the
        // description, so that two similar lines in the wrong order are noticed.
        auto rowText = [](int Kind, int Acct, int Object, qint64 Trans, double Day, Currency Quant, int Person,
                          const QString &Description, int CType, const QString &Name, int Father, int Category) {
            return QStringList{QString::number(Kind), QString::number(Acct), QString::number(Object), QString::number(Trans),
                               QString::number(Day, 'f', 6), Quant.toString(), QString::number(Person), Description,
                               QString::number(CType), Name, QString::number(Father), QString::number(Category)}
                .join(QLatin1Char('|'));
        };
        QString sql;
        TStatistic().GetIncExpSQL(set, false, sql);
        TLsQuery q;
        // Opened for a single pass forward and read from the first row on. The rows are not sorted
        // afterwards, since the order itself is being compared.
        ASSERT_TRUE(q.OpenSQL(sql, jet::FetchMode::ForwardOnly));
        QStringList want;
        for (; !q.Eof(); q.Next())
            want << rowText(q.FieldByName(u"transType")->AsInteger(), q.FieldByName(u"AcctID")->AsInteger(),
                            q.FieldByName(u"TransObjectID")->AsInteger(), q.FieldByName(u"TransID")->AsInteger(),
                            q.FieldByName(u"TransDate")->AsFloat(), q.FieldByName(u"Quant")->AsCurrency(),
                            q.FieldByName(u"personID")->AsInteger(), q.FieldByName(u"description")->AsString(),
                            q.FieldByName(u"CType")->AsInteger(), q.FieldByName(u"CName")->AsString(),
                            q.FieldByName(u"FatherID")->AsInteger(), q.FieldByName(u"CategoryID")->AsInteger());
        QStringList got;
        // The two options ask for the descriptions and for the select's order. The callback reads
        // l.Description, so the first option has to stay as long as that column is compared.
        ASSERT_TRUE(TStatistic().WalkIncExpLines(
            set, false,
            [&](const TIncExpLineSum &l) {
                got << rowText(l.Kind, l.AcctID, l.TransObjectID, l.TransID, l.TransDate, Currency::fromRaw(l.Sum), l.PersonID,
                               *l.Description, l.CType, *l.Name, l.ParentID, l.CategoryID);
            },
            IncExpWalkDescriptions | IncExpWalkSelectOrder));
        // Shows that the select really returned these rows: the blanks at the ends are gone, while
        // the tab on the next line is kept. Without this, a book that lacked them would still
        // pass.
        EXPECT_TRUE(want.join(QLatin1Char('\n')).contains(QStringLiteral("|两种钱 1|")));
        EXPECT_TRUE(want.join(QLatin1Char('\n')).contains(QStringLiteral("|\t早餐|")));
        EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(), want.join(QLatin1Char('\n')).toStdString());
    }
}

// Covers 6 filters, with and without sub-categories, with and without persons, in both periods: 48
// comparisons. Neither side is sorted, so the group order counts as well.
TEST_F(CategoryIncExpSums, TheWalkGivesTheRowsOfTheSelect)
{
    struct Filter
    {
        // Only a label for the failure message; the pointer below names the list to fill, and null
        // leaves the lists as they are.
        const char *what;
        QString TReportSet::*field;
        QString list;
    };
    const Filter filters[] = {{"none", nullptr, {}},
                              {"categories", &TReportSet::CategorySetStr, QStringLiteral("111,101,53")},
                              {"the dollar and the card account", &TReportSet::AcctSetString, QStringLiteral("%1,%2").arg(dollars).arg(card)},
                              {"persons", &TReportSet::PersonSetStr, QStringLiteral("3,4")},
                              {"cash kinds only", &TReportSet::AcctTypeSetStr, QStringLiteral("1")},
                              {"dollars only", &TReportSet::ObjSetStr, QString::number(Usd)}};
    // Collected over all combinations and checked at the end, because a narrow filter may rightly
    // show neither case.
    bool sawInstalment = false, sawDollars = false;
    for (const Filter &filter : filters)
        for (bool listChild : {false, true})
            for (bool byPerson : {false, true})
                for (bool second : {false, true}) {
                    SCOPED_TRACE(testing::Message() << filter.what << " listChild " << listChild << " byPerson " << byPerson
                                                    << " second period " << second);
                    TReportSet set;
                    // Set before the filter is applied, as the filter on cash kinds replaces this
                    // very list.
                    set.AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
                    set.ListChild = listChild;
                    set.GroupByPerson = byPerson;
                    set.SetBeginDate(day(2024, 1, 1));
                    set.SetEndDate(day(2024, 12, 31));
                    // Both periods are always set and the argument second alone decides which one
                    // is read. A mix-up of the two would bring in the other year's figures.
                    set.SetBeginDate2(day(2023, 1, 1));
                    set.SetEndDate2(day(2023, 12, 31));
                    if (filter.field)
                        set.*filter.field = filter.list;
                    const QStringList want = selected(set, second);
                    EXPECT_FALSE(want.isEmpty());
                    std::vector<TCategoryIncExpSum> rows;
                    ASSERT_TRUE(TStatistic().ReadCategoryIncExpSums(set, second, rows));
                    QStringList got;
                    for (const TCategoryIncExpSum &r : rows) {
                        got << text(r.CType, r.PersonID, r.ParentID, r.CategoryID, r.AcctID, r.CName, Currency::fromRaw(r.Sum));
                        // Rows with category 0 serve as the sign that instalments took part in the
                        // sums.
                        sawInstalment = sawInstalment || r.CategoryID == 0;
                        sawDollars = sawDollars || r.AcctID == dollars;
                    }
                    EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(), want.join(QLatin1Char('\n')).toStdString());
                }
    // These two make sure that the comparisons met the special cases and not just plain yuan
    // entries.
    EXPECT_TRUE(sawInstalment);
    EXPECT_TRUE(sawDollars);
}

// The select the budget's actual amounts were summed from: the lines per category, object and day.
const char BudgetDayRowsSQL[] =
    "SELECT %s AS categoryID,c.TransObjectID,c.TransDate,Sum(c.Amount) AS ActualAMT FROM ((TBStatement AS c INNER JOIN "
    "TBStdAcct AS d ON d.ID=c.AcctID) INNER JOIN TBCategory AS a ON a.ID=c.categoryID) INNER JOIN TBStdTransObject AS o "
    "ON o.TransObjID=+c.TransObjectID WHERE d.ID %s in (%s) and d.hideflag=0 and d.AcctType %s in (%s) and d.CAcct=0 "
    "and a.Id %s In (%s) and o.ObjectTypeID=1 and c.TransDate>=#%s# And c.TransDate<#%s# and c.categoryID<>0 "
    "GROUP BY %s,c.TransObjectID,c.TransDate";

// Builds the expected amounts from rows per category, currency and day, then compares them with
// ReadActuals for 3 filters, both category levels, 4 groupings and 2 target currencies.
TEST_F(CategoryIncExpSums, TheBudgetActualsAreThoseOfTheDayRows)
{
    struct Filter
    {
        const char *what;
        QString TReportSet::*field;
        QString list;
    };
    const Filter filters[] = {{"none", nullptr, {}},
                              {"categories", &TReportSet::CategorySetStr, QStringLiteral("110,111,101,53")},
                              {"the dollar account", &TReportSet::AcctSetString, QString::number(dollars)}};
    // The period starts and ends inside a year and inside a quarter, so the first and last
    // sections are only partly filled and a section that read beyond the period would differ.
    const QDate first(2023, 3, 1), last(2024, 11, 30);
    for (const Filter &filter : filters)
        for (bool listChild : {false, true})
            for (int grouping : {-1, 0, 1, 2})
                for (int currency : {Rmb, Usd}) {
                    SCOPED_TRACE(testing::Message() << filter.what << " listChild " << listChild << " grouping " << grouping
                                                    << " currency " << currency);
                    TReportSet set;
                    set.AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
                    set.ListChild = listChild;
                    if (filter.field)
                        set.*filter.field = filter.list;
                    TBudgetQuery query;
                    // Has to come before both uses of the query: the select below takes its lists
                    // from these fields.
                    query.PrepareFilters(set);
                    // With sub-categories listed, each one counts for itself. Otherwise a
                    // sub-category counts for its parent in ID1, and one whose ID1 is 0 for
                    // itself. The same expression fills the first and the last placeholder, so the
                    // select groups by what it returns.
                    const QString category = listChild ? QStringLiteral("a.ID") : QStringLiteral("iif(a.ID1=0,a.ID,a.ID1)");
                    TBudgetActuals want;
                    TLsQuery q;
                    // The ten arguments follow the ten placeholders strictly in order. The end
                    // date is exclusive, so the day after the last is passed: 2024-12-01 keeps all
                    // of 30 November in.
                    ASSERT_TRUE(q.OpenSQL(statisticfmt::fillArgs(
                        BudgetDayRowsSQL, {category, query.AcctNot, query.AcctList, query.KindNot, query.KindList, query.CateNot,
                                           query.CateList, first.toString(QStringLiteral("yyyy-MM-dd")),
                                           last.addDays(1).toString(QStringLiteral("yyyy-MM-dd")), category})));
                    for (q.First(); !q.Eof(); q.Next()) {
                        const QDate d = jetdate::toDate(q.FieldByName(u"TransDate")->AsDateTime());
                        // Whole-number division maps months 1 to 3 to quarter 1 and so on; August
                        // gives (8 - 1) / 3 + 1 = 3.
                        const int quarter = (d.month() - 1) / 3 + 1;
                        // The key is year, quarter, month and category, with 0 for parts that the
                        // grouping does not use. For 15 August 2024, grouping 0 gives 2024, 3, 8;
                        // grouping 1 gives 2024, 3, 0; grouping 2 gives 2024, 0, 0; and -1 gives
                        // three zeros, one section for the whole period.
                        const std::tuple<int, int, int, int> key{grouping < 0 ? 0 : d.year(), grouping < 0 || grouping == 2 ? 0 : quarter,
                                                                 grouping == 0 ? d.month() : 0,
                                                                 q.FieldByName(u"categoryID")->AsInteger()};
                        // A new key starts at zero, and each day's sum is converted to the target
                        // currency before it is added. Yuan and dollar rows of one category can
                        // therefore share a section.
                        want[key] += PriceMemory->GetRate(q.FieldByName(u"TransObjectID")->AsInteger(), currency)
                                   * q.FieldByName(u"ActualAMT")->AsFloat();
                    }
                    EXPECT_FALSE(want.empty());
                    const TBudgetActuals got = query.ReadActuals(set, first, last, grouping, currency);
                    // Must stop the test on a difference, because the loop below walks both maps
                    // together and checks only the end of got.
                    ASSERT_EQ(got.size(), want.size());
                    for (auto g = got.cbegin(), w = want.cbegin(); g != got.cend(); ++g, ++w) {
                        EXPECT_EQ(g->first, w->first);
                        // Both sides add fractions, perhaps in another order or grouping, so the
                        // last digits may differ; the keys above must be equal exactly.
                        EXPECT_NEAR(g->second, w->second, 1e-6);
                    }
                }
}

// Tries each of the five lists in turn with a text that is not a list of numbers. The read must
// still report success, with no rows.
TEST_F(CategoryIncExpSums, AListThatIsNoListKeepsNothing)
{
    for (QString TReportSet::*field : {&TReportSet::AcctSetString, &TReportSet::AcctTypeSetStr, &TReportSet::ObjSetStr,
                                       &TReportSet::CategorySetStr, &TReportSet::PersonSetStr}) {
        TReportSet set;
        // A usable list of account types comes first and is overwritten only when that list is the
        // one under test, so a single list is spoiled each time.
        set.AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
        set.SetBeginDate(day(2023, 1, 1));
        set.SetEndDate(day(2024, 12, 31));
        set.*field = QStringLiteral("1) or (1=1");
        std::vector<TCategoryIncExpSum> rows;
        EXPECT_TRUE(TStatistic().ReadCategoryIncExpSums(set, false, rows));
        EXPECT_TRUE(rows.empty()) << rows.size();
    }
}

} // namespace
} // namespace category_inc_exp_sums_test
