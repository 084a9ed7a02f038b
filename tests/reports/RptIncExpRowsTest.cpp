// The daily report's rows on a book written by the program's own writers, with lines in four
// currencies at four-decimal rates whose conversions round differently line by line than summed:
// without its lines the report prints every group row exactly as it does with them (each line
// converted at its own rate before it is summed), keeping one row per group rather than one per
// line; with its lines they go by group, then by day and amount as chosen, equal ones as entered.
#include "WrittenBook.h"

#include "RptIncExp.h"

#include <QRegularExpression>

#include <map>

namespace rptincexp_rows_test {
namespace {

using namespace writtenbook;
using reports::TRptIncExpFm;

constexpr int Hkd = 3, Eur = 4;

class DailyRows : public WrittenBook
{
protected:
    void SetUp() override
    {
        WrittenBook::SetUp();
        if (HasFatalFailure())
            return;
        rate(Usd, 6.8317);
        rate(Hkd, 0.8791);
        rate(Eur, 7.6543);
        if (HasFatalFailure())
            return;
        cash = account(1, QStringLiteral("现金"));
        dollars = account(2, QStringLiteral("美元活期"), Usd);
        hk = account(1, QStringLiteral("港币钱包"), Hkd);
        euros = account(3, QStringLiteral("欧元卡"), Eur);
    }
    // An income or expense with its person, as the transaction's window saves it.
    void line(int Acct, int Category, int Day, double Amount, const QString &Description, int Person = 0)
    {
        TIncExp t;
        t.SetAcctID(Acct);
        t.SetCategory(Category);
        t.SetSum(Currency::fromDouble(Amount));
        t.SetTransDate(day(2024, 1, Day));
        t.Description = Description;
        t.PersonID = Person;
        ASSERT_TRUE(t.Save());
    }
    TRptIncExpFm *built(const std::function<void(TReportSet &)> &Options)
    {
        auto *page = newPage<TRptIncExpFm>();
        TReportSet &s = *page->ReportSet;
        s.DateSectIndex = 11;
        s.SetBeginDate(day(2024, 1, 1));
        s.SetEndDate(day(2024, 1, 31));
        Options(s);
        page->OptionsChanged();
        page->RefreshData();
        return page;
    }
    // The printed rows: the visible texts of each, trimmed, joined by "|".
    static QList<QStringList> rows(TRptIncExpFm *Page)
    {
        QList<QStringList> out;
        for (int p = 0; p < Page->Report.PageCount(); ++p) {
            std::map<int, QStringList> byTop;
            for (const reports::TPlacedMemo &m : Page->Report.PageMemos(p))
                if (!m.Memo.Text.trimmed().isEmpty())
                    byTop[m.Top] << m.Memo.Text.trimmed();
            for (const auto &[top, cells] : byTop)
                out << cells;
        }
        return out;
    }
    // A listed line shows its date.
    static int dateAt(const QStringList &Row)
    {
        static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        for (int i = 0; i < Row.size(); ++i)
            if (date.match(Row[i]).hasMatch())
                return i;
        return -1;
    }
    // The group and closing rows (a name, an amount in the base currency).
    static QStringList groupRows(TRptIncExpFm *Page)
    {
        QStringList out;
        for (const QStringList &row : rows(Page))
            if (dateAt(row) < 0 && row.size() == 3 && row.last() == QStringLiteral("人民币"))
                out << row.join(QLatin1Char('|'));
        return out;
    }
    // The descriptions of the listed lines, in order.
    static QStringList listed(TRptIncExpFm *Page)
    {
        QStringList out;
        for (const QStringList &row : rows(Page))
            if (const int at = dateAt(row); at >= 0)
                out << row.value(at + 1);
        return out;
    }
    int cash = 0, dollars = 0, hk = 0, euros = 0;
};

TEST_F(DailyRows, WithoutItsLinesTheReportPrintsTheSameGroupsAndKeepsOneRowAGroup)
{
    // Halves and sums that round differently line by line than summed, in every currency.
    line(dollars, Bonus, 10, 0.01, QStringLiteral("奖金"));
    line(dollars, Bonus, 11, 0.02, QStringLiteral("奖金"), 1);
    line(dollars, Salary, 12, 0.50, QString());
    line(hk, Salary, 12, 0.50, QStringLiteral("  "));
    line(euros, Meals, 13, 48.50, QStringLiteral("午饭"), 2);
    line(hk, Meals, 13, 48.50, QStringLiteral("午饭"));
    line(euros, Fruit, 14, 0.35, QString(), 1);
    line(cash, Fruit, 14, 12.34, QStringLiteral("苹果"), 2);
    line(cash, Food, 15, 99.99, QStringLiteral("午饭"));
    line(dollars, JobIncome, 16, 3.08, QStringLiteral("奖金"), 2);
    line(hk, Meals, 17, 0.05, QString(), 1);
    constexpr int Lines = 11;
    struct Case
    {
        const char *name;
        int mode;
        bool byDescription, byAcct, byPerson;
    };
    for (const Case &c : {Case{"kinds", 0, false, false, false}, Case{"parents", 1, false, false, false},
                          Case{"children", 2, false, false, false}, Case{"descriptions", 2, true, false, false},
                          Case{"accounts", 1, false, true, false}, Case{"persons", 2, false, false, true},
                          Case{"all groups", 2, true, true, true}, Case{"all groups, kinds", 0, true, true, true}}) {
        SCOPED_TRACE(c.name);
        auto options = [&](bool Detail) {
            return [&c, Detail](TReportSet &s) {
                s.ListCategory = c.mode;
                s.GroupByDescri = c.byDescription;
                s.GroupByAcct = c.byAcct;
                s.GroupByPerson = c.byPerson;
                s.ListDetail = Detail;
                s.Showdescribe = Detail;
            };
        };
        TRptIncExpFm *summary = built(options(false));
        TRptIncExpFm *detail = built(options(true));
        ASSERT_EQ(detail->Rows().size(), size_t(Lines));
        EXPECT_EQ(listed(detail).size(), Lines);
        EXPECT_TRUE(listed(summary).isEmpty());
        const QStringList groups = groupRows(summary);
        EXPECT_EQ(groups, groupRows(detail));
        EXPECT_FALSE(groups.isEmpty());
        // One row a group of lines: by kind alone, one for the income and one for the expense.
        EXPECT_LE(summary->Rows().size(), size_t(Lines));
        if (c.mode == 0 && !c.byAcct)
            EXPECT_EQ(summary->Rows().size(), size_t(2));
    }
}

TEST_F(DailyRows, ListedLinesGoByGroupThenByDayAndAmountAsChosenEqualOnesAsEntered)
{
    // Read by account (the cash first), then day: c, e, a on the cash, b, d on the dollars.
    line(cash, Meals, 5, 10.00, QStringLiteral("a"));
    line(dollars, Meals, 3, 2.00, QStringLiteral("b"));
    line(cash, Fruit, 3, 10.00, QStringLiteral("c"));
    line(dollars, Fruit, 5, 10.00, QStringLiteral("d"));
    line(cash, Meals, 3, 5.00, QStringLiteral("e"));
    line(cash, Salary, 4, 1.00, QStringLiteral("f")); // income: before every expense
    struct Case
    {
        int mode;
        bool byDate, dateUp, bySum, sumUp;
        const char *order;
    };
    // Amounts are compared in the line's own currency (expenses below 0): a -10, b -2, c -10, d -10, e -5.
    for (const Case &c : {Case{0, true, true, false, false, "fcebad"}, Case{0, true, false, false, false, "fadceb"},
                          Case{0, true, true, true, false, "fbecad"}, Case{0, true, false, true, true, "fadceb"},
                          Case{0, false, false, true, true, "fcadeb"}, Case{0, false, false, true, false, "fbecad"},
                          Case{0, false, false, false, false, "fceabd"}, Case{2, true, true, false, false, "febacd"},
                          Case{2, true, false, true, false, "fabedc"}}) {
        SCOPED_TRACE(std::string(c.order));
        TRptIncExpFm *page = built([&](TReportSet &s) {
            s.ListCategory = c.mode;
            s.ListDetail = true;
            s.Showdescribe = true;
            s.OrderByDate = c.byDate;
            s.DateOrderAscending = c.dateUp;
            s.OrderBySum = c.bySum;
            s.SumOrderAscending = c.sumUp;
        });
        EXPECT_EQ(listed(page).join(QString()), QString::fromLatin1(c.order));
    }
}

} // namespace
} // namespace rptincexp_rows_test
