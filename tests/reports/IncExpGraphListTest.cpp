// The chart buckets of the income and expense reports: the three finders, the adding rule and the
// three sorts.
#include "IncExpGraphList.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace incexpgraph_test {
namespace {

using namespace reports;

Currency units(double Value) { return Currency::fromDouble(Value); }

// Lists the captions in the list's current order, so comparing the result with a literal list
// checks both the content and the order.
QStringList captions(const TIncExpGraphList &List)
{
    QStringList out;
    for (int i = 0; i < List.Count(); ++i)
        out << List[i].Caption;
    return out;
}

TEST(IncExpGraphList, AddingSplitsIncomeAndExpenseAndZeroCountsAsIncome)
{
    // Expenses are kept as positive sums: 8000, -50 and -30 give income 8000, expense 80 and net
    // 7920. In the last case the two amounts cancel in the net, yet each still shows in its own
    // sum.
    struct Case
    {
        std::vector<double> amounts;
        double net, income, expense;
    } cases[] = {
        {{0}, 0, 0, 0},
        {{8000, -50, -30}, 7920, 8000, 80},
        {{-700}, -700, 0, 700},
        {{0.0001, -0.0001}, 0, 0.0001, 0.0001},
    };
    for (const Case &c : cases) {
        TIncExpGraphList list;
        TIncExpGraphItem &bucket = list.FindOrAddByCaption(QStringLiteral("2024-03"));
        bucket.Caption = QStringLiteral("2024-03");
        // The true argument makes Add keep Balance as well; the bucket added to without it after
        // the loop stays at zero.
        for (double a : c.amounts)
            bucket.Add(units(a), true);
        SCOPED_TRACE(c.amounts.size());
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(bucket.NetSum, units(c.net));
        EXPECT_EQ(bucket.IncomeSum, units(c.income));
        EXPECT_EQ(bucket.ExpenseSum, units(c.expense));
        EXPECT_EQ(bucket.Balance, units(c.income - c.expense));
    }
    TIncExpGraphItem plain;
    plain.Add(units(-5));
    EXPECT_EQ(plain.Balance, Currency()); // only the trend keeps the balance
}

TEST(IncExpGraphList, FindersMatchAsEachPromises)
{
    // Buckets are told apart by address, so a reference must stay valid while the list grows: food
    // is compared again after two more buckets were appended.
    TIncExpGraphList list;
    TIncExpGraphItem &march = list.FindOrAddByCaption(QStringLiteral("Mar"));
    march.Caption = QStringLiteral("Mar");
    EXPECT_EQ(&list.FindOrAddByCaption(QStringLiteral("MAR")), &march); // case is ignored
    EXPECT_EQ(list.Count(), 1);

    TIncExpGraphItem &food = list.FindOrAddByIDAndCaption(7, QStringLiteral("Food"));
    EXPECT_EQ(food.ID, 7);
    EXPECT_EQ(food.Caption, QStringLiteral("Food"));
    EXPECT_EQ(&list.FindOrAddByIDAndCaption(7, QStringLiteral("Food")), &food);
    TIncExpGraphItem &other = list.FindOrAddByIDAndCaption(7, QStringLiteral("food")); // case counts here
    EXPECT_NE(&other, &food);
    EXPECT_NE(&list.FindOrAddByIDAndCaption(7, QStringLiteral("午餐")), &food); // same ID, other name
    // Mar, Food, food and 午餐: the repeated lookup of Food added nothing.
    EXPECT_EQ(list.Count(), 4);

    TIncExpGraphItem &found = list.FindOrAddByID(7); // the first with that ID
    EXPECT_EQ(&found, &food);
    // No bucket has the ID 99, so one is appended, but its ID stays 0 until the caller sets it.
    TIncExpGraphItem &blank = list.FindOrAddByID(99);
    EXPECT_EQ(blank.ID, 0); // appended blank: the caller names it
    EXPECT_TRUE(blank.Caption.isEmpty());
    EXPECT_EQ(list.Count(), 5);
}

TEST(IncExpGraphList, SortsOrderByCaptionBytesAndByAbsoluteSums)
{
    TIncExpGraphList list;
    // The order is textual, not by month number: 2024-02 comes before 2024-1 because 0 is less
    // than 1, and 2024-1 before 2024-10 because it is a prefix of it.
    for (const char *c : {"2024-10", "2024-02", "2023-12", "2024-1"}) {
        TIncExpGraphItem &b = list.FindOrAddByCaption(QString::fromUtf8(c));
        b.Caption = QString::fromUtf8(c);
    }
    list.SortByCaption();
    EXPECT_EQ(captions(list), (QStringList{"2023-12", "2024-02", "2024-1", "2024-10"}));

    // 餐饮 (B2CD) before 工资 (B9A4) by GBK bytes, though the other way round in UTF-16.
    TIncExpGraphList names;
    // Zoo comes before apple because capitals have lower byte values than small letters.
    for (const char *c : {"工资", "餐饮", "Zoo", "apple"})
        names.FindOrAddByIDAndCaption(1, QString::fromUtf8(c));
    names.SortByCaption();
    EXPECT_EQ(captions(names), (QStringList{"Zoo", "apple", QString::fromUtf8("餐饮"), QString::fromUtf8("工资")}));

    TIncExpGraphList sums;
    const struct
    {
        const char *caption;
        double amount;
    } rows[] = {{"a", 300}, {"b", -50}, {"c", 20}, {"d", -700}, {"e", 0}};
    for (const auto &r : rows)
        sums.FindOrAddByIDAndCaption(0, QString::fromUtf8(r.caption)).Add(units(r.amount));
    // Ascending: b, d and e have no income and tie, so only the last two places, c with 20 and a
    // with 300, are fixed.
    sums.SortByIncome();
    EXPECT_EQ(captions(sums).mid(3), (QStringList{"c", "a"})); // the zero-income three first, any order
    // Ordered by size, not by sign: b with 50 comes before d with 700, though -700 is the lower
    // number.
    sums.SortByExpense();
    EXPECT_EQ(captions(sums).mid(3), (QStringList{"b", "d"}));
}

} // namespace
} // namespace incexpgraph_test
