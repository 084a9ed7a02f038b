// The fixed-deposit register opens at its newest row as the cash register does: the last screen's
// rows and balances equal those of the list read whole, the oldest rows are not read yet, and
// scrolling up meets them without a gap or a row twice.
#include "DealFixture.h"

#include "DealOptions.h"
#include "FixedAcctRegister.h"
#include "TranslList.h"
#include "TransType.h"

#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace register_newest_rows_kinds_test {

using namespace registertest;

namespace {

// Fills a deposit account with 700 transactions and compares what the register shows with a
// separate, complete reading of the same list. SetUp stores the account and its rows, then
// rebuilds the dictionaries and balances over them. Each test calls wholeList for the expected
// ids, dates and running balances, then openRegister, and compares the two by row index, with the
// oldest row at 0.
QString money(double Value)
{
    const QString text = QLocale(QLocale::English, QLocale::UnitedStates).toString(Value, 'f', 2);
    // A tiny negative value such as -0.001 prints as "-0.00"; dropping the sign makes it equal to
    // a plain zero.
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

constexpr int Transactions = 700; // several batches of the list's reading
// SetUp writes this ID as a literal 20 in its two account inserts, so they must change together.
constexpr int Deposit = 20;

class DepositNewestRowsTest : public DealTest
{
protected:
    struct Row
    {
        int id = 0;
        QString date;
        QString balance;
        double amount = 0;
    };

    void SetUp() override
    {
        DealTest::SetUp();
        if (HasFatalFailure())
            return;
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (20, '一年定期', 5, 1)"));
        native(QStringLiteral("INSERT INTO TBDepositAcct (AcctID, type, term, InitSum, TaxDeduct, EndAmount, BeginDate, "
                              "EndDate, Yrate, InformDate, RemindFlag) VALUES (20, 1, 12, 10000, 1, 10225, '2024-01-01', "
                              "'2025-01-01', 2250000, 3, 1)"));
        // Stored out of date order, several on one day, both signs.
        native(QStringLiteral("BEGIN"));
        for (int i = 0; i < Transactions; ++i) {
            // 37 and 400 share no factor, so i = 0 to 399 lands once on each of 400 days and the
            // other 300 rows double up: i = 0 and i = 400 both fall on 2024-02-01, i = 1 on
            // 2024-03-09.
            const TDateTime d = day(2024, 2, 1) + (i * 37) % 400;
            // Every third row is positive: i = 3 gives 103.25, i = 1 gives -13.5. All amounts are
            // multiples of 0.25, which a double holds exactly, so the running sums gather no
            // rounding error.
            const double amount = i % 3 == 0 ? 100.25 + i : -(12.5 + i % 11);
            native(QStringLiteral("INSERT INTO TBTransaction (TransType, TDate, AcctNo1, AssetID1, Sum1, AcctNo2, AssetID2, "
                                  "Sum2) VALUES (%1, %2, %3, 1, %4, %5, 1, %6)")
                       .arg(TTT_LZCashDeposit)
                       .arg(d)
                       .arg(Deposit)
                       .arg(amount)
                       .arg(BankAcct)
                       .arg(-amount));
            // last_insert_rowid() ties this row to the transaction stored just before it, so no
            // other insert may come between the two.
            native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) "
                                  "VALUES (last_insert_rowid(), %1, 0, 1, %2, %3)")
                       .arg(Deposit)
                       .arg(amount)
                       .arg(d));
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

    // The list read whole, oldest first, with the balance after each row.
    std::vector<Row> wholeList()
    {
        // A list of its own, so reading everything here does not add to the register's count in
        // sourceRowsRead.
        TTranslList list;
        EXPECT_TRUE(list.OpenFixedDepositTransList(Deposit, registers::DealNoBegin(), registers::DealNoEnd()));
        list.Query->GetADOQuery()->FetchAll();
        std::vector<Row> rows;
        double balance = 0;
        for (list.Query->First(); !list.Query->Eof(); list.Query->Next()) {
            const double amount = list.Query->FieldByName(u"Iterbala")->AsFloat();
            balance += amount;
            rows.push_back({int(list.Query->FieldByName(u"ID")->AsInteger()),
                            jetdate::formatDate(list.Query->FieldByName(u"TransDate")->AsDateTime()), money(balance), amount});
        }
        return rows;
    }
    void openRegister()
    {
        page = new registers::TFixedAcctRegisterFm;
        page->PageId = Deposit;
        page->resize(1000, 700);
        page->show();
        page->RefreshData();
        pump();
    }
    QString gridCell(int Row, const char *Field) const
    {
        const int c = page->DBGrid->ColumnOf(QLatin1String(Field));
        // A field without a column gives empty text, so the comparison fails instead of the model
        // being asked for a negative column.
        return c < 0 ? QString() : page->DBGrid->RowModel()->CellText(Row, c);
    }
    Row shown(int r) const
    {
        return {page->Rows.Value(r, QStringLiteral("ID")).toInt(), gridCell(r, "TransDate"), gridCell(r, "Bala")};
    }
    int sourceRowsRead() const { return page->Rows.Source()->FetchedCount(); }

    QPointer<registers::TFixedAcctRegisterFm> page;
};

} // namespace

TEST_F(DepositNewestRowsTest, OpensAtTheNewestRowWithTheLastScreenRightAndTheRestUnread)
{
    const std::vector<Row> all = wholeList();
    ASSERT_GT(all.size(), 600u);
    openRegister();
    const int n = int(all.size());
    ASSERT_EQ(page->Rows.StoredCount(), n);
    EXPECT_EQ(page->Rows.CurrentRow(), n - 1);
    for (int r = n - 40; r < n; ++r) {
        const Row got = shown(r);
        EXPECT_EQ(got.id, all[size_t(r)].id) << r;
        EXPECT_EQ(got.date, all[size_t(r)].date) << r;
        EXPECT_EQ(got.balance, all[size_t(r)].balance) << r;
    }
    // Must come before anything looks further up than the last 40 rows: walking to row 0, as the
    // next test does, makes the register read the rest.
    EXPECT_LT(sourceRowsRead(), n); // the oldest rows are not read yet
    // The footer covers every row, read or not.
    double in = 0, out = 0;
    // The sign picks the total and the size is added to it: 103.25 adds to in, -13.5 adds 13.5 to
    // out.
    for (const Row &r : all)
        (r.amount >= 0 ? in : out) += std::abs(r.amount);
    EXPECT_EQ(page->EditInc->text(), money(in));
    EXPECT_EQ(page->EditEXp->text(), money(out));
    shot(page, QStringLiteral("deposit-register-newest-rows"));
}

TEST_F(DepositNewestRowsTest, ScrollingUpMeetsTheOldestRowsWithoutAGapOrATwice)
{
    const std::vector<Row> all = wholeList();
    openRegister();
    const int n = int(all.size());
    ASSERT_EQ(page->Rows.StoredCount(), n);
    QSet<int> seen;
    for (int r = n - 1; r >= 0; --r) {
        const Row got = shown(r);
        // Stops at the first wrong id, since one missing or repeated row would shift the rows
        // above it too.
        ASSERT_EQ(got.id, all[size_t(r)].id) << r;
        EXPECT_EQ(got.date, all[size_t(r)].date) << r;
        EXPECT_EQ(got.balance, all[size_t(r)].balance) << r;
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

} // namespace register_newest_rows_kinds_test
