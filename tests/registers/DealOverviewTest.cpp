// The overview tab of the register base: the balance detail converted into the account's currency,
// the empty account, and the question about attribute edits when the tab is left. Also the grid
// typed into through its model, and a look at the page.
#include "DealFixture.h"

#include "AcctObjBalance.h"
#include "MoneyPanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace deal_overview_test {

using namespace registertest;
using registers::TDealRowState;

namespace {

// Two lines in two currencies must add up to one total in the account's own. The cash account
// holds 100 yuan and -10 dollars, so the dollar line converts to -10 × 7.8 = -78.00 and the total
// is 100 - 78 = 22.00.
TEST_F(DealTest, AForeignCurrencyLineShowsItsOwnAndTheConvertedAmount)
{
    TKnownDollarRate rate; // one dollar is 7.8 yuan
    addTrans(CashAcct, 100, day(2026, 12, 1));
    // The dollar amount is put straight into the balance table, with no transaction behind it. The
    // detail therefore has to come from the stored balances of the account.
    AcctObjBalance->ChangeLineBalance(CashAcct, USD, day(2026, 12, 1), -10);
    open();
    reg->RzTabControl->setCurrentIndex(1);
    pump();
    QTreeWidget *tree = reg->dxTreeList;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem *dollar = nullptr;
    // The dollar line is found by its own amount in column 1, so the test does not depend on the
    // order in which the currencies are listed.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(1) == QStringLiteral("-10"))
            dollar = tree->topLevelItem(i);
    ASSERT_NE(dollar, nullptr);
    EXPECT_FALSE(dollar->text(0).isEmpty());
    EXPECT_EQ(dollar->text(2), QStringLiteral("-78.00"));
    // Red marks a negative amount, here in the converted column.
    EXPECT_EQ(dollar->foreground(2).color(), QColor(Qt::red));
    EXPECT_EQ(reg->RzLabelAllSum->text(), QStringLiteral("22.00"));
    EXPECT_TRUE(reg->RzLabelCost->text().startsWith(QStringLiteral("折合")));
    EXPECT_TRUE(tree->isVisible());
}

// The two rows cancel out, 100 - 100 = 0. An account with history but no balance left must show
// the caption in place of the tree, and a total of 0.00 rather than a blank.
TEST_F(DealTest, AnAccountWithoutBalancesSaysSo)
{
    const int a = addTrans(CashAcct, 100, day(2026, 12, 1));
    const int b = addTrans(CashAcct, -100, day(2026, 12, 2));
    Q_UNUSED(a);
    Q_UNUSED(b);
    open();
    reg->RzTabControl->setCurrentIndex(1);
    pump();
    EXPECT_EQ(reg->dxTreeList->topLevelItemCount(), 0);
    EXPECT_FALSE(reg->dxTreeList->isVisible());
    EXPECT_TRUE(reg->RzPanelBCaption->isVisible());
    EXPECT_EQ(reg->RzPanelBCaption->text(), QStringLiteral("此账户目前没有交易对象。"));
    EXPECT_EQ(reg->RzLabelAllSum->text(), QStringLiteral("0.00"));
}

// Types into the attribute row's editor as a user does.
void typeAttr(TTestRegisterFm *Reg, const QString &Text)
{
    // The text is left in an open editor: there is no Enter and no change of focus, so nothing has
    // been committed when this returns. The tests of leaving the page rely on that. A failed
    // ASSERT here ends this helper alone, and the calling test runs on.
    QTreeWidgetItem *row = Reg->tvInspAttr->topLevelItem(0);
    ASSERT_NE(row, nullptr);
    Reg->tvInspAttr->setCurrentItem(row, TtvInspector::ColValue);
    Reg->tvInspAttr->editItem(row, TtvInspector::ColValue);
    pump();
    // The item view creates its editor as a child of the viewport, which is why it is looked up
    // there and after the events have been pumped.
    auto *editor = Reg->tvInspAttr->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    // Selecting the old text first makes the typed text replace it instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, Text);
}

// Cancel and No are tried one after the other on the same pending edit, so the second half also
// shows that Cancel kept the edit alive.
TEST_F(DealTest, LeavingTheOverviewWithATypedAttributeAsks)
{
    open();
    reg->RzTabControl->setCurrentIndex(1);
    pump();
    typeAttr(reg, QStringLiteral("Pocket"));
    ASSERT_TRUE(reg->AttrPending);

    // The answer has to be queued before the tab changes, because the question is asked while
    // setCurrentIndex is still running.
    answers = {IDCANCEL};
    reg->RzTabControl->setCurrentIndex(0);
    // Exactly one box: putting the tab back after Cancel is itself a tab change and must not ask a
    // second time.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().text, reg->lblAccount->text() + QStringLiteral("已经改变，保存吗？"));
    // The mask strips the icon and default-button bits, leaving the set of buttons to compare.
    EXPECT_EQ(boxes.back().flags & MB_TYPEMASK, MB_YESNOCANCEL);
    EXPECT_EQ(reg->GetPage(), 1); // Cancel stays
    EXPECT_EQ(reg->RzTabControl->currentIndex(), 1);
    EXPECT_TRUE(reg->AttrPending);

    answers = {IDNO};
    reg->RzTabControl->setCurrentIndex(0);
    EXPECT_EQ(reg->GetPage(), 0); // No undoes and leaves
    EXPECT_EQ(reg->attrSaves, 0);
    EXPECT_EQ(value(QStringLiteral("select Name from TBStdAcct where ID=1"), QStringLiteral("Name")), QStringLiteral("现金"));
}

// Leaving is asked for by message here instead of by a tab click. The reply is -1 while the save
// fails and 1 once it succeeds. The text is typed once, so the second Yes saves what survived the
// first failure.
TEST_F(DealTest, YesSavesTheAttributeAndAFailedSaveKeepsTheUserThere)
{
    open();
    reg->RzTabControl->setCurrentIndex(1);
    pump();
    typeAttr(reg, QStringLiteral("Pocket"));
    reg->failSaveAttr = true;
    answers = {IDYES};
    EXPECT_EQ(win::SendMessageToWindow(reg, UM_CANLEAVE), -1);
    // The last box is the failure report, which comes after the question answered with Yes.
    EXPECT_EQ(boxes.back().text, QStringLiteral("保存失败"));
    EXPECT_TRUE(reg->AttrPending);

    reg->failSaveAttr = false;
    answers = {IDYES};
    EXPECT_EQ(win::SendMessageToWindow(reg, UM_CANLEAVE), 1);
    EXPECT_EQ(value(QStringLiteral("select Name from TBStdAcct where ID=1"), QStringLiteral("Name")), QStringLiteral("Pocket"));
    EXPECT_FALSE(reg->AttrPending);
}

// Unlike the tests that leave the editor open, this one commits the value, so the save is tried at
// once without a question. When it is refused, the row must show the stored name again.
TEST_F(DealTest, AnAttributeSaveRefusedAtTheEndOfTheEditIsReported)
{
    open();
    reg->RzTabControl->setCurrentIndex(1);
    pump();
    reg->failSaveAttr = true;
    QTreeWidgetItem *row = reg->tvInspAttr->topLevelItem(0);
    ASSERT_NE(row, nullptr);
    reg->tvInspAttr->setCurrentItem(row);
    row->setText(TtvInspector::ColValue, QStringLiteral("Pocket")); // as the editor does when it closes
    pump();
    // The counter includes the refused attempt.
    EXPECT_EQ(reg->attrSaves, 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("保存失败"));
    // The item is fetched again instead of using the earlier pointer, so the check holds even if
    // the rows were rebuilt after the refusal.
    ASSERT_NE(reg->tvInspAttr->topLevelItem(0), nullptr);
    EXPECT_EQ(reg->tvInspAttr->topLevelItem(0)->text(TtvInspector::ColValue), QStringLiteral("现金"));
    EXPECT_EQ(value(QStringLiteral("select Name from TBStdAcct where ID=1"), QStringLiteral("Name")), QStringLiteral("现金"));
}

// The check runs before the save: when it fails after a Yes, no save is attempted, the counter
// stays at 0 and the edit is still pending.
TEST_F(DealTest, AFailingAttributeCheckKeepsTheUserThere)
{
    open();
    reg->RzTabControl->setCurrentIndex(1);
    pump();
    typeAttr(reg, QStringLiteral("Pocket"));
    reg->failCheckAttr = true;
    answers = {IDYES};
    reg->RzTabControl->setCurrentIndex(0);
    EXPECT_EQ(reg->GetPage(), 1);
    EXPECT_TRUE(reg->AttrPending);
    EXPECT_EQ(reg->attrSaves, 0);
}

TEST_F(DealTest, TheAccountMenuListsTheRegistersAccounts)
{
    open();
    const QList<QAction *> items = reg->pmAccount->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("现金"));
    EXPECT_TRUE(items.at(0)->isChecked());
    EXPECT_FALSE(items.at(1)->isChecked());
    // Each entry checked here carries its account's ID as data, so the choice does not hang on the
    // displayed name.
    EXPECT_EQ(items.at(1)->data().toInt(), BankAcct);
    EXPECT_EQ(reg->pmAccountAttr->actions().at(0)->text(), QStringLiteral("创建新账户"));
    EXPECT_EQ(reg->pmAccountStat->actions().at(0)->text(), QStringLiteral("查看账户列表"));
}

// --- the grid typed into --------------------------------------------------------------------------

TEST_F(DealTest, TypingIntoTheGridAndPressingEnterPostsTheRow)
{
    addTrans(CashAcct, 50, day(2026, 12, 1));
    open();
    registers::TDealGrid *grid = reg->DBGrid;
    auto *model = grid->RowModel();
    // Row 0 is the stored transaction, so the new row waiting for input is row 1.
    const int row = reg->Rows.CurrentRow();
    ASSERT_EQ(row, 1);
    const QModelIndex exp = model->index(row, grid->ColumnOf(QStringLiteral("Exp")));
    EXPECT_TRUE(model->flags(exp) & Qt::ItemIsEditable);
    // The balance is computed from the rows and must not accept typing.
    EXPECT_FALSE(model->flags(model->index(row, grid->ColumnOf(QStringLiteral("Bala")))) & Qt::ItemIsEditable);
    ASSERT_TRUE(model->setData(exp, QStringLiteral("20")));
    EXPECT_TRUE(reg->AmountChanged.value(1));
    EXPECT_TRUE(reg->SbCancel->isEnabled());
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    // Posted, and the next new row is ready in its date.
    EXPECT_EQ(reg->Rows.State(), TDealRowState::Insert);
    EXPECT_EQ(reg->Rows.CurrentRow(), row + 1);
    EXPECT_EQ(grid->currentIndex(), model->index(row + 1, grid->ColumnOf(QStringLiteral("TransDate"))));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 2);
    // 50 received less 20 spent gives 30.00.
    EXPECT_EQ(model->data(model->index(row, grid->ColumnOf(QStringLiteral("Bala")))).toString(), QStringLiteral("30.00"));
    EXPECT_EQ(model->data(model->index(row, grid->ColumnOf(QStringLiteral("TransType")))).toString(),
              reg->Rows.Value(row, QStringLiteral("TransName")).toString());
    // A date cell takes only a date.
    reg->AppendClick();
    EXPECT_FALSE(model->setData(model->index(reg->Rows.CurrentRow(), grid->ColumnOf(QStringLiteral("TransDate"))),
                                QStringLiteral("not a day")));
}

// The rows add up to 1200 - 35.5 - 2000 = -835.50, a negative balance, so that the red colouring
// shows as well.
TEST_F(DealTest, ThePageLooksRight)
{
    addTrans(CashAcct, 1200, day(2026, 12, 1));
    addTrans(CashAcct, -35.5, day(2026, 12, 3));
    addTrans(CashAcct, -2000, day(2026, 12, 8));
    open();
    shot(reg, QStringLiteral("register-transactions"));
    EXPECT_TRUE(reg->DBGrid->isVisible());
    EXPECT_EQ(reg->DBGrid->RowModel()->rowCount(), 4); // three rows and the empty one
    EXPECT_EQ(reg->editBaba->text(), QStringLiteral("-835.50"));
    reg->RzTabControl->setCurrentIndex(1);
    pump();
    shot(reg, QStringLiteral("register-overview"));
    EXPECT_TRUE(reg->mpAccountDetail->isVisible());
    EXPECT_EQ(reg->tvInspStat->topLevelItem(0)->foreground(TtvInspector::ColValue).color(), QColor(Qt::red));
    // The statistics panel must stand to the right of the attributes with a gap of at least 16
    // pixels.
    EXPECT_GE(reg->mpAccountStat->x(), reg->mpAccountAttr->x() + reg->mpAccountAttr->width() + 16);
    EXPECT_FALSE(reg->DBGrid->isVisible());
}

} // namespace
} // namespace deal_overview_test
