// A save while a register of many rows is open waits for none of the rows the register has not read
// yet: a row posted in the register's grid and an entry saved from the entry dialog leave the
// list's unread rows unread, and the register then shows the new row where it belongs, with every
// older row still there as the grid scrolls up to it.
#include "CashRegisterFixture.h"

#include "DealOptions.h"
#include "IncExpDlg.h"
#include "TransType.h"
#include "TranslList.h"

#include <gtest/gtest.h>

namespace open_register_save_test {

using namespace registertest;
using registers::TDealRowState;

namespace {

constexpr int Transactions = 600; // several batches of the list's reading

class OpenRegisterSaveTest : public CashRegisterTest
{
protected:
    void SetUp() override
    {
        CashRegisterTest::SetUp();
        if (HasFatalFailure())
            return;
        // Expenses and incomes of the cash account saved as the program saves them, in one unit.
        jet::Transaction unit(*conn.GetConnection());
        for (int i = 0; i < Transactions; ++i) {
            TIncExp t;
            const bool income = i % 4 == 0;
            t.SetCategory(income ? Windfall : Meals);
            t.SetAcctID(CashAcct);
            t.SetSum(Currency::fromDouble(income ? 50 + i % 7 : 3.5 + i % 11));
            t.SetTransDate(day(2024, 1, 1) + (i * 13) % 500);
            ASSERT_TRUE(t.Save()) << i;
            if (i == 0)
                firstSaved = t.ID;
        }
        unit.commit();
    }

    // The register open at its newest row, with most of its list not read yet.
    void openWithRowsUnread()
    {
        openCash();
        ASSERT_EQ(cash->Rows.StoredCount(), Transactions);
        ASSERT_NE(cash->Rows.Source(), nullptr);
        ASSERT_LT(cash->Rows.Source()->FetchedCount(), Transactions / 2);
    }
    int unread() const { return Transactions - cash->Rows.Source()->FetchedCount(); }
    int id(int Row) const { return cash->Rows.Value(Row, QStringLiteral("ID")).toInt(); }
    // The IDs the register shows, from its oldest row on (the grid reads the rest as it scrolls).
    QList<int> shownIds() const
    {
        QList<int> ids;
        for (int r = 0; r < cash->Rows.StoredCount(); ++r)
            ids << id(r);
        return ids;
    }
    QList<int> listedIds()
    {
        QList<int> ids;
        TTranslList list;
        EXPECT_TRUE(list.OpenCashTransList(CashAcct, 1, registers::DealNoBegin(), registers::DealNoEnd()));
        for (list.Query->First(); !list.Query->Eof(); list.Query->Next())
            ids << int(list.Query->FieldByName(u"ID")->AsInteger());
        return ids;
    }

    int firstSaved = 0;
};

} // namespace

TEST_F(OpenRegisterSaveTest, ARowPostedInTheGridLeavesTheUnreadRowsUnread)
{
    openWithRowsUnread();
    const int before = unread();
    ASSERT_EQ(cash->Rows.State(), TDealRowState::Insert);
    cash->Rows.SetValue(QStringLiteral("TransDate"), day(2025, 6, 1)); // after every stored row
    cash->ChooseCategory(Meals);
    cash->Rows.SetText(QStringLiteral("Exp"), QStringLiteral("12.5"));
    ASSERT_TRUE(cash->Rows.Post()) << lastBox();
    EXPECT_EQ(unread(), before) << "the save read the rest of the list";
    pump();
    EXPECT_GT(unread(), 0);
    // The new row is the newest, and every older row is still there, in order.
    EXPECT_EQ(cash->Rows.StoredCount(), Transactions + 1);
    EXPECT_EQ(id(Transactions), lastTransId());
    EXPECT_EQ(shownIds(), listedIds());
    EXPECT_EQ(id(0), listedIds().value(0));
    // The register refreshed lists it as the book does.
    cash->RefreshData();
    pump();
    EXPECT_EQ(cash->Rows.StoredCount(), Transactions + 1);
    EXPECT_EQ(id(Transactions), lastTransId());
    EXPECT_EQ(shownIds(), listedIds());
}

TEST_F(OpenRegisterSaveTest, AnEntrySavedInTheDialogLeavesTheUnreadRowsUnreadAndTheRegisterShowsIt)
{
    openWithRowsUnread();
    // The register is the page the dialog tells of its save.
    SetCurrentPageSource([this]() -> TChildForm * { return cash.data(); });
    const int before = unread();
    const quint64 serial = cash->Rows.Source()->OpenSerial();
    int unreadAfterSave = -1;
    bool saved = false;
    whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        dialog->SelCategory()->SetKey(Meals);
        dialog->edAmount()->setText(QStringLiteral("33"));
        click(dialog, "btnSaveExit");
        saved = !dialog->isVisible();
        if (cash->Rows.Source() && cash->Rows.Source()->OpenSerial() == serial)
            unreadAfterSave = unread();
    });
    const int lastBefore = lastTransId();
    TTransDlgFm::NewTransaction(TTT_Exp, CashAcct, 0, 0);
    ASSERT_TRUE(saved) << lastBox();
    EXPECT_EQ(unreadAfterSave, before) << "the save read the rest of the list";
    pump();
    // The notice of the save reloads the register: the new entry is there.
    const int newId = lastTransId();
    ASSERT_GT(newId, lastBefore);
    EXPECT_EQ(cash->Rows.StoredCount(), Transactions + 1);
    EXPECT_TRUE(shownIds().contains(newId));
    EXPECT_EQ(shownIds(), listedIds());
    EXPECT_TRUE(shownIds().contains(firstSaved));
}

} // namespace open_register_save_test
