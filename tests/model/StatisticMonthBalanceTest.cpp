// The month balances summed from one walk of the lines give the rows of the month-balance select,
// row for row and in its order, under every filter, also on a book with the odd lines a select
// treats in its own way: a line without its header, a header without a person, a line at a time of
// day that rounds to the next month, an account with two policy rows.
#include "Statistic.h"

#include "BalanceQueryBook.h"

#include <QStringList>

namespace statistic_month_balance_test {

namespace {

using namespace balquery;

class MonthBalances : public BalanceQueryBook
{
protected:
    // The rows of the select, with the columns the walk gives.
    std::vector<TMonthBalanceRow> selected(TReportSet &Set, TDateTime Begin)
    {
        TStatistic stat;
        QString sql;
        stat.GetMonthBalanceSQL(Set, sql, Begin);
        std::vector<TMonthBalanceRow> rows;
        EXPECT_TRUE(q->OpenSQL(sql)) << sql.toStdString();
        for (q->First(); !q->Eof(); q->Next()) {
            auto field = [&](const char *Name) { return q->FieldByName(QLatin1String(Name)); };
            rows.push_back({field("AcctId")->AsInteger(), field("AcctType")->AsInteger(), field("LocalCurr")->AsInteger(),
                            field("PersonID")->AsInteger(), field("TransObjectID")->AsInteger(),
                            field("ObjectTypeID")->AsInteger(), field("TransMonth")->AsInteger(), field("Bala")->AsFloat()});
        }
        q->Close();
        return rows;
    }

    static QString text(const TMonthBalanceRow &R)
    {
        return QStringList{QString::number(R.TransMonth), QString::number(R.AcctType), QString::number(R.AcctID),
                           QString::number(R.LocalCurr), QString::number(R.PersonID), QString::number(R.TransObjectID),
                           QString::number(R.ObjectTypeID)}
            .join(QLatin1Char(' '));
    }

    void expectSameRows(TReportSet &Set, TDateTime Begin, const char *What)
    {
        const std::vector<TMonthBalanceRow> want = selected(Set, Begin);
        std::vector<TMonthBalanceRow> got;
        TStatistic stat;
        EXPECT_TRUE(stat.GetMonthBalances(Set, Begin, got)) << What;
        ASSERT_EQ(got.size(), want.size()) << What;
        for (size_t r = 0; r < want.size(); ++r) {
            EXPECT_EQ(text(got[r]), text(want[r])) << What << " row " << r;
            EXPECT_NEAR(got[r].Bala, want[r].Bala, 1e-9) << What << " " << text(want[r]).toStdString();
        }
    }
};

struct Case
{
    const char *name;
    Filters filters;
    TDateTime begin, end;
};

const Case cases[] = {
    {"every month", {}, day(2023, 12, 1), day(2024, 4, 30)},
    {"from the middle of a month", {}, day(2023, 12, 22), day(2024, 3, 31)},
    {"up to the middle of a month", {}, day(2023, 12, 1), day(2024, 2, 10)},
    {"cash, loan and the plain policy", {"1,3,7", "", "", ""}, day(2023, 12, 1), day(2024, 4, 30)},
    {"stock and fund kinds", {"", "8,10", "", ""}, day(2023, 12, 1), day(2024, 4, 30)},
    {"dollars and the warrant", {"", "", "2,105", ""}, day(2023, 12, 1), day(2024, 4, 30)},
    {"persons 2 and 3", {"", "", "", "2,3"}, day(2023, 12, 1), day(2024, 4, 30)},
    {"no such person", {"", "", "", "9"}, day(2023, 12, 1), day(2024, 4, 30)},
};

TEST_F(MonthBalances, TheWalkGivesTheRowsOfTheSelect)
{
    for (const Case &c : cases) {
        TReportSet set;
        configure(set, c.filters, c.begin, c.end);
        expectSameRows(set, c.begin, c.name);
    }
}

TEST_F(MonthBalances, OddLinesCountAsTheSelectCountsThem)
{
    // A line whose header is gone, a header without a person, and a line a moment before midnight
    // at the end of February (the select's month rounds it into March).
    native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) "
                          "VALUES (99999, %1, 0, %2, 123, %3)")
               .arg(Cash)
               .arg(Rmb)
               .arg(day(2024, 2, 5)));
    const int nobody = add({0, day(2024, 2, 6), 1, Cash, 0, Rmb}, {{Cash, Rmb, 55}, {Loan, Rmb, 66}});
    native(QStringLiteral("UPDATE TBTransaction SET PersonID=NULL WHERE ID=%1").arg(nobody));
    const int late = add({0, day(2024, 2, 29), 3, Loan, 0, Rmb}, {{Loan, Rmb, 7.25}});
    native(QStringLiteral("UPDATE TBStatement SET TransDate=%1 WHERE TransID=%2").arg(day(2024, 2, 29) + 0.9999999, 0, 'f', 7).arg(late));
    // A line on the last day at noon lies after the end of a range that ends that day.
    const int noon = add({0, day(2024, 3, 31), 1, Cash, 0, Rmb}, {{Cash, Rmb, 8}});
    native(QStringLiteral("UPDATE TBStatement SET TransDate=%1 WHERE TransID=%2").arg(day(2024, 3, 31) + 0.5, 0, 'f', 1).arg(noon));
    // A second policy row of the savings policy: the select's join counts its lines twice.
    native(QStringLiteral("INSERT INTO TBInsure (AcctID, AsSave) VALUES (%1, -1)").arg(SavingInsure));

    for (const Case &c : cases) {
        TReportSet set;
        configure(set, c.filters, c.begin, day(2024, 3, 31));
        expectSameRows(set, c.begin, c.name);
    }
}

TEST_F(MonthBalances, ListsThatAreNoListsKeepNothing)
{
    for (const char *list : {"1) or (1=1", "1,2;--"}) {
        for (int which = 0; which < 4; ++which) {
            TReportSet set;
            QString *fields[] = {&set.AcctSetString, &set.AcctTypeSetStr, &set.ObjSetStr, &set.PersonSetStr};
            *fields[which] = QString::fromLatin1(list);
            set.SetEndDate(day(2024, 3, 31));
            std::vector<TMonthBalanceRow> rows;
            TStatistic stat;
            EXPECT_TRUE(stat.GetMonthBalances(set, day(2023, 12, 1), rows));
            EXPECT_TRUE(rows.empty()) << list << " " << which;
        }
    }
}

TEST_F(MonthBalances, NoBookGivesNoRows)
{
    TReportSet set;
    set.SetEndDate(day(2024, 3, 31));
    q->Close();
    TDBConnect *open = CurrentConnection;
    CurrentConnection = nullptr;
    std::vector<TMonthBalanceRow> rows{TMonthBalanceRow{}};
    TStatistic stat;
    EXPECT_FALSE(stat.GetMonthBalances(set, day(2023, 12, 1), rows));
    EXPECT_TRUE(rows.empty());
    CurrentConnection = open;
}

} // namespace
} // namespace statistic_month_balance_test
