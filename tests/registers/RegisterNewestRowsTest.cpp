// A register of many rows opens at its newest row: the last screen is read first, with its running
// balances and the footer right, and the older rows come as the grid scrolls up, meeting the newest
// ones without a gap or a row twice; rows typed there post and balance as at any other place.
#include "CashRegisterFixture.h"

#include "DealOptions.h"
#include "TranslList.h"

#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace register_newest_rows_test {

using namespace registertest;
using registers::TDealRowState;

namespace {

QString money(double Value, char = 'f', int = 2)
{
    const QString text = QLocale(QLocale::English, QLocale::UnitedStates).toString(Value, 'f', 2);
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

constexpr int Transactions = 700; // several batches of the list's reading

class RegisterNewestRowsTest : public CashRegisterTest
{
protected:
    struct Row
    {
        int id = 0;
        QString date;
        QString balance;
        double value = 0;
    };

    void SetUp() override
    {
        CashRegisterTest::SetUp();
        if (HasFatalFailure())
            return;
        // Stored out of date order, several on one day; every seventh a transfer to the bank.
        native(QStringLiteral("BEGIN"));
        for (int i = 0; i < Transactions; ++i) {
            const TDateTime d = day(2024, 1, 1) + (i * 37) % 400;
            const bool transfer = i % 7 == 3;
            const double amount = transfer ? -(20 + i % 9) : (i % 3 == 0 ? 100.25 + i : -(12.5 + i % 11));
            const int kind = transfer ? 4 : (amount > 0 ? 1 : 2);
            const int category = transfer ? 0 : (amount > 0 ? Windfall : Meals);
            native(QStringLiteral("INSERT INTO TBTransaction (TransType, TDate, CategoryID, AcctNo1, AssetID1, Sum1, "
                                  "AcctNo2, AssetID2, Sum2) VALUES (%1, %2, %3, %4, 1, %5, %6, 1, %7)")
                       .arg(kind)
                       .arg(d)
                       .arg(category)
                       .arg(CashAcct)
                       .arg(amount)
                       .arg(transfer ? BankAcct : 0)
                       .arg(transfer ? -amount : 0));
            native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) "
                                  "VALUES (last_insert_rowid(), %1, %2, 1, %3, %4)")
                       .arg(CashAcct)
                       .arg(category)
                       .arg(amount)
                       .arg(d));
        }
        native(QStringLiteral("COMMIT"));
        InitAcctObjBalance();
    }

    // The list read whole, oldest first, with the balance after each row.
    std::vector<Row> wholeList()
    {
        TTranslList list;
        EXPECT_TRUE(list.OpenCashTransList(CashAcct, 1, registers::DealNoBegin(), registers::DealNoEnd()));
        list.Query->GetADOQuery()->FetchAll();
        std::vector<Row> rows;
        double balance = 0;
        for (list.Query->First(); !list.Query->Eof(); list.Query->Next()) {
            balance += list.Query->FieldByName(u"Iterbala")->AsFloat();
            rows.push_back({int(list.Query->FieldByName(u"ID")->AsInteger()),
                            jetdate::formatDate(list.Query->FieldByName(u"TransDate")->AsDateTime()),
                            money(balance, 'f', 2), balance});
        }
        return rows;
    }
    Row shown(int r)
    {
        return {cash->Rows.Value(r, QStringLiteral("ID")).toInt(), cell(r, "TransDate"), cell(r, "Bala")};
    }
    int sourceRowsRead() const { return cash->Rows.Source()->FetchedCount(); }
};

} // namespace

TEST_F(RegisterNewestRowsTest, OpensAtTheNewestRowWithTheLastScreenRightAndTheRestUnread)
{
    const std::vector<Row> all = wholeList();
    ASSERT_GT(all.size(), 600u);
    openCash();
    const int n = int(all.size());
    ASSERT_EQ(cash->Rows.StoredCount(), n);
    // The empty row to type into follows the newest row, and the grid shows it.
    EXPECT_EQ(cash->Rows.State(), TDealRowState::Insert);
    EXPECT_EQ(cash->Rows.CurrentRow(), n);
    for (int r = n - 40; r < n; ++r) {
        const Row got = shown(r);
        EXPECT_EQ(got.id, all[size_t(r)].id) << r;
        EXPECT_EQ(got.date, all[size_t(r)].date) << r;
        EXPECT_EQ(got.balance, all[size_t(r)].balance) << r;
    }
    EXPECT_LT(sourceRowsRead(), n); // the oldest rows are not read yet
    // The footer covers every row, read or not.
    double in = 0, out = 0;
    TTranslList list;
    ASSERT_TRUE(list.OpenCashTransList(CashAcct, 1, registers::DealNoBegin(), registers::DealNoEnd()));
    for (list.Query->First(); !list.Query->Eof(); list.Query->Next()) {
        const double v = list.Query->FieldByName(u"Iterbala")->AsFloat();
        (v >= 0 ? in : out) += std::abs(v);
    }
    EXPECT_EQ(cash->EditInc->text(), money(in, 'f', 2));
    EXPECT_EQ(cash->EditEXp->text(), money(out, 'f', 2));
    shot(cash, QStringLiteral("cash-register-newest-rows"));
}

TEST_F(RegisterNewestRowsTest, ScrollingUpMeetsTheOldestRowsWithoutAGapOrATwice)
{
    const std::vector<Row> all = wholeList();
    openCash();
    const int n = int(all.size());
    ASSERT_EQ(cash->Rows.StoredCount(), n);
    // Up from the newest row, a screen at a time, as the grid asks for them.
    QSet<int> seen;
    for (int r = n - 1; r >= 0; --r) {
        const Row got = shown(r);
        ASSERT_EQ(got.id, all[size_t(r)].id) << r;
        EXPECT_EQ(got.date, all[size_t(r)].date) << r;
        EXPECT_EQ(got.balance, all[size_t(r)].balance) << r;
        EXPECT_FALSE(seen.contains(got.id)) << r;
        seen.insert(got.id);
    }
    EXPECT_EQ(seen.size(), n);
    EXPECT_EQ(sourceRowsRead(), n);
    // The grid's own scrolling reaches the oldest row as well.
    cash->Rows.Cancel();
    ASSERT_TRUE(cash->Rows.MoveTo(0));
    cash->DBGrid->ShowCurrentRow();
    pump();
    EXPECT_EQ(shown(0).id, all.front().id);
}

TEST_F(RegisterNewestRowsTest, ARowTypedAtTheEndPostsAndTakesTheBalanceAfterTheNewest)
{
    const std::vector<Row> all = wholeList();
    openCash();
    const int n = int(all.size());
    ASSERT_EQ(cash->Rows.State(), TDealRowState::Insert);
    cash->Rows.SetValue(QStringLiteral("TransDate"), day(2025, 6, 1)); // after every stored row
    cash->ChooseCategory(Windfall);
    cash->Rows.SetText(QStringLiteral("Inc"), QStringLiteral("10"));
    ASSERT_TRUE(cash->Rows.Post()) << lastBox();
    pump();
    EXPECT_EQ(cash->Rows.StoredCount(), n + 1);
    EXPECT_EQ(cash->Rows.Value(n, QStringLiteral("ID")).toInt(), lastTransId());
    const double before = all.back().value;
    EXPECT_EQ(cell(n, "Bala"), money(before + 10, 'f', 2));
    // The rows before it are unchanged and still in order.
    EXPECT_EQ(shown(n - 1).id, all.back().id);
    EXPECT_EQ(shown(0).id, all.front().id);
    // A refresh lists the new row as the newest.
    cash->RefreshData();
    pump();
    EXPECT_EQ(cash->Rows.StoredCount(), n + 1);
    EXPECT_EQ(shown(n).id, lastTransId());
}
} // namespace register_newest_rows_test
