// The loan register opens at its newest row as the cash register does: the last screen's rows and
// principal balances equal those of the list read whole, the oldest rows are not read yet, scrolling
// up meets them without a gap or a row twice, and the footer's sums are those of the whole list.
#include "DealFixture.h"
#include "LoanFixture.h"

#include "DealOptions.h"
#include "DebtRegister.h"
#include "TranslList.h"

#include <QLabel>
#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace debt_register_newest_rows_test {

using namespace registertest;

namespace {

QString money(double Value)
{
    const QString text = QLocale(QLocale::English, QLocale::UnitedStates).toString(Value, 'f', 2);
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

constexpr int Payments = 700; // several batches of the list's reading

class DebtNewestRowsTest : public DealTest
{
protected:
    struct Row
    {
        int id = 0;
        QString date;
        QString owed; // "应偿本金" after the row
    };

    void SetUp() override
    {
        DealTest::SetUp();
        if (HasFatalFailure())
            return;
        // A large debt repaid in instalments stored out of date order, several on one day, some
        // without interest; one more borrowing in the middle.
        loan = storeLoan({QStringLiteral("房贷"), -900000, -900000, 360, 360, dpmEqualPrincipal});
        ASSERT_GT(loan, 0);
        native(QStringLiteral("BEGIN"));
        auto borrow = [this](double Amount, TDateTime Day) {
            TDebtBorrow t;
            t.DebtAcct = loan;
            t.CashAcct = BankAcct;
            t.SetAmount(Currency::fromDouble(Amount));
            t.SetTransDate(Day);
            EXPECT_TRUE(t.Save());
        };
        borrow(900000, day(2024, 1, 31));
        for (int i = 0; i < Payments; ++i) {
            if (i == Payments / 2)
                borrow(5000, day(2024, 6, 1));
            TDebtPay t;
            t.DebtAcct = loan;
            t.CashAcct = BankAcct;
            t.SetPrincipal(Currency::fromDouble(100 + i % 13));
            t.SetInterest(Currency::fromDouble(i % 4 == 0 ? 0 : 7.25 + i % 5));
            t.SetTransDate(day(2024, 2, 1) + (i * 37) % 400);
            EXPECT_TRUE(t.Save());
        }
        native(QStringLiteral("COMMIT"));
        RebuildDicTables();
        InitAcctObjBalance();
    }
    void TearDown() override
    {
        delete page.data();
        DealTest::TearDown();
    }

    // The list read whole, oldest first, with the principal owed after each row, and its sums.
    std::vector<Row> wholeList(double &S, double &J)
    {
        TTranslList list;
        EXPECT_TRUE(list.OpenDebtTransList(loan, registers::DealNoBegin(), registers::DealNoEnd()));
        list.Query->GetADOQuery()->FetchAll();
        std::vector<Row> rows;
        double balance = 0;
        S = J = 0;
        for (list.Query->First(); !list.Query->Eof(); list.Query->Next()) {
            const double amount = list.Query->FieldByName(u"IterBala")->AsFloat();
            balance += amount;
            S += amount;
            J += list.Query->FieldByName(u"ISum")->AsFloat();
            rows.push_back({int(list.Query->FieldByName(u"ID")->AsInteger()),
                            jetdate::formatDate(list.Query->FieldByName(u"Transdate")->AsDateTime()),
                            balance < 0 ? money(-balance) : QString()});
        }
        return rows;
    }
    void openRegister()
    {
        page = new registers::TDebtRegisterFm;
        page->PageId = loan;
        page->resize(1000, 700);
        page->show();
        page->RefreshData();
        pump();
    }
    QString gridCell(int Row, const char *Field) const
    {
        const int c = page->DBGrid->ColumnOf(QLatin1String(Field));
        return c < 0 ? QString() : page->DBGrid->RowModel()->CellText(Row, c);
    }
    Row shown(int r) const
    {
        return {page->Rows.Value(r, QStringLiteral("ID")).toInt(), gridCell(r, "Transdate"), gridCell(r, "BalaOut")};
    }
    int sourceRowsRead() const { return page->Rows.Source()->FetchedCount(); }

    int loan = 0;
    QPointer<registers::TDebtRegisterFm> page;
};

} // namespace

TEST_F(DebtNewestRowsTest, OpensAtTheNewestRowWithTheLastScreenAndTheFooterOfTheWholeList)
{
    double s = 0, j = 0;
    const std::vector<Row> all = wholeList(s, j);
    ASSERT_EQ(all.size(), size_t(Payments + 2));
    openRegister();
    const int n = int(all.size());
    // The grid takes typing: the new row follows the list's last row.
    ASSERT_GE(page->Rows.StoredCount(), n);
    EXPECT_GE(page->Rows.CurrentRow(), n - 1);
    for (int r = n - 40; r < n; ++r) {
        const Row got = shown(r);
        EXPECT_EQ(got.id, all[size_t(r)].id) << r;
        EXPECT_EQ(got.date, all[size_t(r)].date) << r;
        EXPECT_EQ(got.owed, all[size_t(r)].owed) << r;
    }
    EXPECT_LT(sourceRowsRead(), n); // the oldest rows are not read yet
    // The footer covers every row, read or not.
    ASSERT_LT(s, 0);
    ASSERT_GT(j, 0);
    EXPECT_EQ(page->LbCorpus->text(), QStringLiteral("本期本金净收入"));
    EXPECT_EQ(page->EditEXp->text(), money(-s));
    EXPECT_EQ(page->LbInterest->text(), QStringLiteral("本期利息总支出"));
    EXPECT_EQ(page->EditInc->text(), money(j));
    EXPECT_EQ(page->LbBala->text(), QStringLiteral("应偿本金余额"));
    EXPECT_EQ(page->editBaba->text(), all.back().owed);
    shot(page, QStringLiteral("debt-register-newest-rows"));
}

TEST_F(DebtNewestRowsTest, ScrollingUpMeetsTheOldestRowsWithoutAGapOrATwice)
{
    double s = 0, j = 0;
    const std::vector<Row> all = wholeList(s, j);
    openRegister();
    const int n = int(all.size());
    QSet<int> seen;
    for (int r = n - 1; r >= 0; --r) {
        const Row got = shown(r);
        ASSERT_EQ(got.id, all[size_t(r)].id) << r;
        EXPECT_EQ(got.date, all[size_t(r)].date) << r;
        EXPECT_EQ(got.owed, all[size_t(r)].owed) << r;
        EXPECT_FALSE(seen.contains(got.id)) << r;
        seen.insert(got.id);
    }
    EXPECT_EQ(seen.size(), n);
    EXPECT_EQ(sourceRowsRead(), n);
    ASSERT_TRUE(page->Rows.MoveTo(0));
    page->DBGrid->ShowCurrentRow();
    pump();
    EXPECT_EQ(shown(0).id, all.front().id);
}

// A filtered period sums only its own rows, as the list of that period does.
TEST_F(DebtNewestRowsTest, TheFooterOfAPeriodSumsThatPeriodsRows)
{
    openRegister();
    page->Range.BeginDate = day(2024, 4, 1);
    page->Range.EndDate = day(2024, 8, 31);
    page->RefreshData();
    pump();
    TTranslList list;
    ASSERT_TRUE(list.OpenDebtTransList(loan, page->Range.BeginDate, page->Range.EndDate));
    double s = 0, j = 0;
    int rows = 0;
    for (; !list.Query->Eof(); list.Query->Next(), ++rows) {
        s += list.Query->FieldByName(u"IterBala")->AsFloat();
        j += list.Query->FieldByName(u"ISum")->AsFloat();
    }
    ASSERT_GT(rows, 50);
    ASSERT_LT(rows, Payments);
    EXPECT_EQ(page->EditEXp->text(), money(std::fabs(s)));
    EXPECT_EQ(page->EditInc->text(), money(std::fabs(j)));
}

} // namespace debt_register_newest_rows_test
