// The balance adjustment and the reconciliation: direction and amount of an adjustment, the
// currency that follows the account, the book balance a reconciliation compares with, and the
// difference booked as income or expense.
#include "EntryFixture.h"

#include "CashAdjustDlg.h"
#include "ReconcileDlg.h"

#include "BalaAdjust.h"
#include "TransType.h"

#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace adjust_dlg_test {

using namespace entrytest;

namespace {

// Shared base for the adjustment and reconciliation tests. A test first queues a callback with
// whenModal, then calls NewTransaction, EditTransaction or EditAcctTransaction, which opens the
// dialog the callback drives. The callback must end in a successful save or a cancel so that the
// call returns, 1 after a save and 2 after a cancel. Values read from the dialog are copied into
// locals and compared once the call is back, together with the rows and cached balances in the
// database.
class AdjustDlgTest : public EntryTest
{
protected:
    // A stored opening balance of Units on Acct, dated Day.
    int storeAdjustment(int Acct, qint64 Units, TDateTime Day)
    {
        TCashAdjust adjust;
        adjust.SetAcct(Acct);
        adjust.ObjectID = RMB;
        // The quantity is passed without a sign and the direction carries it: -500 becomes
        // quantity 500 with direction -1. Zero counts as an increase.
        adjust.SetQuantity(Currency::fromUnits(Units < 0 ? -Units : Units));
        adjust.SetDirection(Units < 0 ? -1 : 1);
        adjust.SetTransDate(Day);
        EXPECT_TRUE(adjust.Save());
        // A failed save is reported but does not stop the helper, so the ID is returned in that
        // case too.
        return adjust.ID;
    }
};

TEST_F(AdjustDlgTest, ADecreaseIsStoredNegativeAndShownAsTyped)
{
    whenModal<TCashAdjustDlgFm>([](TCashAdjustDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->RdAdd()->isChecked());
        setKey(dialog, "selAcct", CashAcct);
        // The key is set from code, so the close-up handler is called by hand to let the dialog
        // react to the chosen account.
        dialog->selAcct()->OnCloseUp(dialog->selAcct());
        dialog->RdDec()->setChecked(true);
        setText(dialog, "edAmount", QStringLiteral("500"));
        shot(dialog, QStringLiteral("CashAdjustDlg"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_CashAdjust, 0, 0, 0), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    const int id = lastTransId();
    // Line amounts are compared in ten-thousandths: a decrease of 500 is -500 * 10000 = -5000000.
    // The cached balance below is in whole currency units.
    EXPECT_EQ(lineAmounts(id, CashAcct), QStringLiteral("-5000000"));
    EXPECT_DOUBLE_EQ(cached(CashAcct, RMB), -500);

    bool dec = false;
    QString amount;
    whenModal<TCashAdjustDlgFm>([&](TCashAdjustDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        dec = dialog->RdDec()->isChecked();
        amount = dialog->edAmount()->text();
        EXPECT_EQ(dialog->selCurr()->Key(), RMB);
        // Turned into an increase, the same transaction changes sign.
        dialog->RdAdd()->setChecked(true);
        // The edit has to replace the old line, not add to it. The cached balance goes from -500
        // to 500; if the old line still counted, it would end at 0.
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(id, 0), 1);
    EXPECT_TRUE(dec);
    EXPECT_EQ(amount, QStringLiteral("500.00"));
    EXPECT_EQ(lineAmounts(id, CashAcct), QStringLiteral("5000000"));
    EXPECT_DOUBLE_EQ(cached(CashAcct, RMB), 500);
}

// One refused input: the text typed as the amount and the message box expected for it.
struct AmountCase
{
    const char *text;
    const char *message;
};

class AdjustAmountTest : public AdjustDlgTest, public ::testing::WithParamInterface<AmountCase>
{
};

// A refused save must leave the dialog open with the focus back on the amount.
TEST_P(AdjustAmountTest, TheAmountMustBeAboveZero)
{
    QString focused;
    whenModal<TCashAdjustDlgFm>([&](TCashAdjustDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setText(dialog, "edAmount", QString::fromLatin1(GetParam().text));
        click(dialog, "btnSaveExit");
        // Read before the cancel, while the dialog is still open. With no focus widget the name
        // stays empty, so the comparison below fails instead of a null pointer being used.
        focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_CashAdjust, CashAcct, 0, 0), 2);
    // This is the last box after the cancel as well, so cancelling must not raise a message of its
    // own.
    EXPECT_EQ(lastBox(), QString::fromUtf8(GetParam().message));
    EXPECT_EQ(focused, QStringLiteral("edAmount"));
}

// Zero and negative amounts share one message. An empty text and one of spaces only both count as
// missing and get the other.
INSTANTIATE_TEST_SUITE_P(Amounts, AdjustAmountTest,
                         ::testing::Values(AmountCase{"0", "金额不能为零和负数"}, AmountCase{"0.00", "金额不能为零和负数"},
                                           AmountCase{"-5", "金额不能为零和负数"}, AmountCase{"", "请输入金额"},
                                           AmountCase{"  ", "请输入金额"}));

TEST_F(AdjustDlgTest, AnAccountIsNeededFirst)
{
    whenModal<TCashAdjustDlgFm>([&](TCashAdjustDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->selCurr()->Key(), RMB) << "the base currency without an account";
        EXPECT_TRUE(dialog->selCurr()->isEnabled());
        click(dialog, "btnSaveExit");
        click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_CashAdjust, 0, 0, 0);
    EXPECT_EQ(lastBox(), QStringLiteral("请输入调整账户"));
}

// The currency follows the account; only the adjustment of a foreign-exchange account lets the
// user choose it.
TEST_F(AdjustDlgTest, TheCurrencyFollowsTheAccount)
{
    struct Seen
    {
        int key;
        bool enabled;
    };
    // Filled inside the two callbacks and compared after both dialogs have closed.
    Seen adjustDollar{}, adjustExchange{}, reconcileDollar{}, reconcileExchange{};
    whenModal<TCashAdjustDlgFm>([&](TCashAdjustDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        adjustDollar = {dialog->selCurr()->Key(), dialog->selCurr()->isEnabled()};
        dialog->selAcct()->SetKey(ExchangeAcct);
        dialog->selAcct()->OnCloseUp(dialog->selAcct());
        adjustExchange = {dialog->selCurr()->Key(), dialog->selCurr()->isEnabled()};
        click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_CashAdjust, DollarAcct, 0, 0);
    whenModal<TReconcileDlgFm>([&](TReconcileDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        reconcileDollar = {dialog->selCurr()->Key(), dialog->selCurr()->isEnabled()};
        dialog->selAcct()->SetKey(ExchangeAcct);
        dialog->selAcct()->OnCloseUp(dialog->selAcct());
        reconcileExchange = {dialog->selCurr()->Key(), dialog->selCurr()->isEnabled()};
        shot(dialog, QStringLiteral("ReconcileDlg"));
        click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_Reconcile, DollarAcct, 0, 0);
    EXPECT_EQ(adjustDollar.key, USD);
    EXPECT_FALSE(adjustDollar.enabled);
    // For the exchange account only the freedom to choose is checked, not which currency is
    // preselected.
    EXPECT_TRUE(adjustExchange.enabled);
    EXPECT_EQ(reconcileDollar.key, USD);
    EXPECT_FALSE(reconcileDollar.enabled);
    EXPECT_FALSE(reconcileExchange.enabled);
}

TEST_F(AdjustDlgTest, AReconciliationRecordsTheDifferenceToTheBook)
{
    storeAdjustment(CashAcct, 1200, jetdate::today() - 1);
    QString shown;
    whenModal<TReconcileDlgFm>([&](TReconcileDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        shown = dialog->LbOrigin()->text();
        setText(dialog, "edNewBalance", QStringLiteral("1200"));
        // The entered balance equals the book balance of 1200, so this save is refused and the
        // dialog stays open for the second try.
        click(dialog, "btnSaveExit");
        EXPECT_EQ(lastBox(), QStringLiteral("账面余额与真实余额相同，不能添加对账记录!"));
        setText(dialog, "edNewBalance", QStringLiteral("1000"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_Reconcile, CashAcct, 0, 0), 1);
    EXPECT_EQ(shown, QStringLiteral("1200.00"));
    const int id = lastTransId();
    EXPECT_EQ(value(QStringLiteral("select TransType from TBTransaction where ID=%1").arg(id), QStringLiteral("TransType")).toInt(), 7);
    // What is stored is the difference, not the entered balance: 1000 - 1200 = -200, or -2000000
    // in ten-thousandths.
    EXPECT_EQ(lineAmounts(id, CashAcct), QStringLiteral("-2000000"));
    EXPECT_DOUBLE_EQ(cached(CashAcct, RMB), 1000);
}

// The balance includes the lines of the chosen day itself: 0 the day before, 1200 on the first
// day, 1200 + 300 = 1500 on the next.
TEST_F(AdjustDlgTest, TheBookBalanceFollowsTheDate)
{
    const TDateTime day = jetdate::today() - 10;
    storeAdjustment(CashAcct, 1200, day);
    storeAdjustment(CashAcct, 300, day + 1);
    QStringList shown;
    whenModal<TReconcileDlgFm>([&](TReconcileDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        // The label is read straight after each date change, so it has to be updated within
        // SetDate.
        for (TDateTime d : {day - 1, day, day + 1})
            dialog->edTransDate()->SetDate(d), shown << dialog->LbOrigin()->text();
        click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_Reconcile, CashAcct, 0, 0);
    EXPECT_EQ(shown, QStringList({QStringLiteral("0.00"), QStringLiteral("1200.00"), QStringLiteral("1500.00")}));
}

// A stored reconciliation compares with what the book held before it: lines of the same day with
// a larger transaction ID came after it.
TEST_F(AdjustDlgTest, AStoredReconciliationLeavesOutLaterLinesOfItsDay)
{
    const TDateTime day = jetdate::today() - 2;
    storeAdjustment(CashAcct, 1200, day);
    TReconcile reconcile;
    reconcile.AcctID = CashAcct;
    reconcile.ObjectID = RMB;
    reconcile.SetTransDate(day);
    reconcile.SetNewBalance(Currency::fromUnits(1000));
    ASSERT_TRUE(reconcile.Save());
    // Saved last to get the larger ID on the same day. If it counted, the book would show 1500
    // instead of 1200; with the reconciliation's own -200 as well, 1300.
    storeAdjustment(CashAcct, 300, day);
    QString book, real;
    whenModal<TReconcileDlgFm>([&](TReconcileDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        book = dialog->LbOrigin()->text();
        real = dialog->edNewBalance()->text();
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(reconcile.ID, 0), 2);
    EXPECT_EQ(book, QStringLiteral("1200.00"));
    EXPECT_EQ(real, QStringLiteral("1000.00"));
}

TEST_F(AdjustDlgTest, ADifferenceBookedAsIncomeOrExpenseIsKnownAgain)
{
    storeAdjustment(CashAcct, 1200, jetdate::today() - 1);
    whenModal<TReconcileDlgFm>([](TReconcileDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        dialog->RdIncExp()->setChecked(true);
        setText(dialog, "edNewBalance", QStringLiteral("1150.5"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_Reconcile, CashAcct, 0, 0), 1);
    const int id = lastTransId();
    // Booked this way the row has type 2, where the plain reconciliation above is expected as 7.
    // Comparing the whole text also proves that one row matches.
    EXPECT_EQ(testenv::rowsText(*conn.GetConnection(),
                                QStringLiteral("SELECT TransType, CategoryID FROM TBTransaction WHERE ID=%1").arg(id)),
              QStringLiteral("2|7\n"));
    // 1150.5 - 1200 = -49.5, which is -495000 in ten-thousandths.
    EXPECT_EQ(lineAmounts(id, CashAcct), QStringLiteral("-495000"));

    // Opened again as a reconciliation, the difference is still booked as an expense.
    bool asIncExp = false;
    QString real;
    whenModal<TReconcileDlgFm>([&](TReconcileDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        asIncExp = dialog->RdIncExp()->isChecked();
        real = dialog->edNewBalance()->text();
        // Saved without any change, so type and category must come out as they were.
        click(dialog, "btnSaveExit");
    });
    // The row is stored as type 2, so the reconciliation type is passed explicitly to get this
    // dialog.
    EXPECT_EQ(TTransDlgFm::EditAcctTransaction(id, TTT_Reconcile, CashAcct, 0), 1);
    EXPECT_TRUE(asIncExp);
    EXPECT_EQ(real, QStringLiteral("1150.50"));
    EXPECT_EQ(testenv::rowsText(*conn.GetConnection(),
                                QStringLiteral("SELECT TransType, CategoryID FROM TBTransaction WHERE ID=%1").arg(id)),
              QStringLiteral("2|7\n"));
}

// The account is checked before the balance. Each message is collected right after its click,
// since the next box replaces the last one.
TEST_F(AdjustDlgTest, ReconciliationChecksInOrder)
{
    QStringList messages;
    whenModal<TReconcileDlgFm>([&](TReconcileDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        click(dialog, "btnSaveExit");
        messages << lastBox();
        dialog->selAcct()->SetKey(CashAcct);
        dialog->CurrencyFollowsAccount();
        // Emptied explicitly, so the second refusal does not depend on what the dialog had filled
        // in.
        setText(dialog, "edNewBalance", QString());
        click(dialog, "btnSaveExit");
        messages << lastBox();
        click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_Reconcile, 0, 0, 0);
    EXPECT_EQ(messages, QStringList({QStringLiteral("请输入调整账户"), QStringLiteral("请输入真实余额")}));
}

} // namespace
} // namespace adjust_dlg_test
