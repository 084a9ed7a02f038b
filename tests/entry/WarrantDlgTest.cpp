// Warrants exercised and given up: the exercise objects a warrant's kind offers, the costs and
// quantities taken from the balance cache and kept on the transaction, and the refusals.
#include "StockFixture.h"

#include "ExertionRightsDlg.h"

#include "TransType.h"
#include "WarrantTrans.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace warrant_dlg_test {

using namespace entrytest;

namespace {

// Each test below arms a handler with whenModal before it opens a dialog, because NewTransaction
// and EditTransaction return only once the dialog has closed. The handler drives the dialog from
// inside that call.
class WarrantDlgTest : public StockTest
{
};

TEST_F(WarrantDlgTest, TheWarrantsKindChoosesTheExerciseObjects)
{
    // These live outside the handler so that what it reads from the dialog can be checked after
    // the dialog has gone.
    QList<int> warrants, kind1Objects, kind2Objects;
    Currency warrantCost;
    int kind1 = 0, kind2 = 0;
    whenModal<TExertionRightsDlgFm>([&](TExertionRightsDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        warrants = keys(dialog, "selCode");
        setKey(dialog, "selCode", CallWarrant);
        // As with a pick by hand, the drop-down closes after the key is set. The kind, the objects
        // and the cost are read only after that.
        closeUp(dialog, "selCode");
        kind1 = dialog->ExerciseKind;
        kind1Objects = keys(dialog, "selExObj");
        warrantCost = dialog->WarrantUnitCost;
        setKey(dialog, "selCode", PutWarrant);
        closeUp(dialog, "selCode");
        kind2 = dialog->ExerciseKind;
        kind2Objects = keys(dialog, "selExObj");
        shot(dialog, QStringLiteral("ExertionRights"));
        click(dialog, "btnCancel");
    });
    // No warrant is preselected here, and 2 is the result of a cancelled dialog; a saved one gives
    // 1.
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_ExertionRight, StockAcct, 0, 0), 2);
    EXPECT_EQ(warrants, (QList<int>{PutWarrant, CallWarrant}));
    EXPECT_EQ(kind1, 1);
    EXPECT_EQ(kind2, 2);
    // Held shares and bonds only, no warrants, nothing never held.
    std::sort(kind1Objects.begin(), kind1Objects.end());
    // The list was sorted first, so the order shown in the dialog is not tested and the expected
    // ids must stand in ascending order.
    EXPECT_EQ(kind1Objects, (QList<int>{Pufa, Bond, Sfz}));
    // Kind 2 also offers objects that the account does not hold, and other warrants; both are
    // absent from the exact kind 1 list above.
    EXPECT_TRUE(kind2Objects.contains(NeverHeld));
    EXPECT_TRUE(kind2Objects.contains(CallWarrant));
    // 2000 warrants at a cost of 1000: 0.5 each.
    EXPECT_EQ(warrantCost, Currency::fromRaw(5000));
}

TEST_F(WarrantDlgTest, AnExerciseKeepsItsSnapshotAndIsChecked)
{
    std::vector<QString> refusals;
    whenModal<TExertionRightsDlgFm>([&](TExertionRightsDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->selCode()->Key(), CallWarrant);
        EXPECT_EQ(dialog->ExerciseKind, 1);
        setKey(dialog, "selExObj", Pufa);
        closeUp(dialog, "selExObj");
        setText(dialog, "edPrice", QStringLiteral("5"));
        setText(dialog, "edQuantity", QStringLiteral("1000"));
        setText(dialog, "edFee", QStringLiteral("-1"));
        // This save has two faults, a fee of -1 and no ratio, and the box names the fee. The
        // dialog stays open after a refusal, so the next click tests the ratio.
        click(dialog, "btnSaveExit");
        refusals.push_back(lastBox());
        setText(dialog, "edFee", QStringLiteral("0"));
        click(dialog, "btnSaveExit");
        refusals.push_back(lastBox());
        setText(dialog, "edQuanPercent", QStringLiteral("1"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_ExertionRight, StockAcct, CallWarrant, 0), 1);
    EXPECT_EQ(refusals, (std::vector<QString>{QStringLiteral("行权费用不能为负数"), QStringLiteral("请输入行权比例")}));
    const int id = lastTransId();
    TExertionRight stored;
    ASSERT_TRUE(stored.Load(id));
    EXPECT_EQ(stored.WarrantCost, Currency::fromRaw(5000));
    EXPECT_EQ(stored.TargetCost, Currency::fromUnits(10));
    // The transaction keeps the whole holding of 10000 shares, not just the 1000 being exercised.
    EXPECT_EQ(stored.TargetHeld, Currency::fromUnits(10000));
    EXPECT_EQ(stored.Quantity, Currency::fromUnits(1000));
    EXPECT_EQ(stored.Fee, Currency());

    // The holding moves on; the edit shows what was stored.
    buy(StockAcct, Pufa, 10000, 20);
    Currency shownCost, shownHeld;
    whenModal<TExertionRightsDlgFm>([&](TExertionRightsDlgFm *dialog) {
        shownCost = dialog->TargetUnitCost;
        shownHeld = dialog->TargetQuantity;
        EXPECT_EQ(dialog->selExObj()->Key(), Pufa);
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(id, 0), 2);
    // The second purchase makes the holding 20000 shares at an average of (100000 + 200000) /
    // 20000 = 15. Seeing 10 and 10000 proves that the edit does not read the cache afresh.
    EXPECT_EQ(shownCost, Currency::fromUnits(10));
    EXPECT_EQ(shownHeld, Currency::fromUnits(10000));
}

TEST_F(WarrantDlgTest, AbandonmentNeedsALineAndTakesItsCost)
{
    int flags = -1;
    QString refusal;
    // Starting at -1 keeps a handler that never ran from passing as an empty list.
    int lines = -1;
    whenModal<TQuitExertionRightFM>([&](TQuitExertionRightFM *dialog) {
        ASSERT_NE(dialog, nullptr);
        lines = dialog->RzLBWarrantList()->count();
        // A quantity is filled in so that the missing warrant is what the save refuses.
        setText(dialog, "edQuantity", QStringLiteral("100"));
        click(dialog, "btnSaveExit");
        refusal = lastBox();
        flags = boxes.empty() ? -1 : boxes.back().flags;
        click(dialog, "btnCancel");
    });
    // Without an account the list stays empty.
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_ExertionRightNo, 0, 0, 0), 2);
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(refusal, QStringLiteral("请选择权证"));
    EXPECT_EQ(flags, MB_OK);

    whenModal<TQuitExertionRightFM>([&](TQuitExertionRightFM *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->RzLBWarrantList()->count(), 2);
        EXPECT_EQ(dialog->WarrantUnitCost, Currency::fromRaw(5000));
        setText(dialog, "edQuantity", QStringLiteral("2000"));
        shot(dialog, QStringLiteral("QuitExertionRight"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_ExertionRightNo, StockAcct, CallWarrant, 0), 1);
    // The refusal from the first dialog is the one box expected, so this save must not have raised
    // another.
    EXPECT_TRUE(boxes.size() == 1) << lastBox().toStdString();
    TQuitExerRight stored;
    ASSERT_TRUE(stored.Load(lastTransId()));
    EXPECT_EQ(stored.WarrantID, CallWarrant);
    EXPECT_EQ(stored.UnitCost, Currency::fromRaw(5000));
    EXPECT_EQ(stored.Quantity, Currency::fromUnits(2000));
}

TEST_F(WarrantDlgTest, AWarrantChosenByKeyboardGivesUpItsCost)
{
    Currency cost;
    whenModal<TQuitExertionRightFM>([&](TQuitExertionRightFM *dialog) {
        ASSERT_NE(dialog, nullptr);
        QListWidget *list = dialog->RzLBWarrantList();
        ASSERT_TRUE(list->selectedItems().isEmpty());
        list->setFocus();
        int row = -1;
        // The row is looked up by warrant id, so the test does not depend on the order of the
        // list.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toInt() == CallWarrant)
                row = i;
        ASSERT_GE(row, 0);
        // Home goes to row 0, and one Down for each further row then reaches the warrant: row 1
        // takes one Down, row 0 none.
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        ASSERT_EQ(list->selectedItems().size(), 1);
        ASSERT_EQ(list->selectedItems().first()->data(Qt::UserRole).toInt(), CallWarrant);
        // No mouse click or preselection has happened, so moving the selection by key must itself
        // have set the cost.
        cost = dialog->WarrantUnitCost;
        setText(dialog, "edQuantity", QStringLiteral("2000"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_ExertionRightNo, StockAcct, 0, 0), 1) << lastBox().toStdString();
    EXPECT_EQ(cost, Currency::fromRaw(5000));
    TQuitExerRight stored;
    ASSERT_TRUE(stored.Load(lastTransId()));
    EXPECT_EQ(stored.WarrantID, CallWarrant);
    EXPECT_EQ(stored.UnitCost, Currency::fromRaw(5000));
}

TEST_F(WarrantDlgTest, AHoldingOfNothingHasNoAverageCost)
{
    TAcctObjBalanceItem *item = AcctObjBalance->FindItem(StockAcct, PutWarrant);
    ASSERT_NE(item, nullptr);
    // This leaves a cost of 200 over a quantity of zero, where a plain average would divide by
    // zero. The change is made directly on the cached item.
    item->LastSum = 0;
    item->LastCost = 200;
    EXPECT_EQ(TExertionRightsDlgFm::GetHolding(StockAcct, PutWarrant, 1), Currency());
    EXPECT_EQ(TExertionRightsDlgFm::GetHolding(StockAcct, PutWarrant, 2), Currency());
    EXPECT_EQ(TExertionRightsDlgFm::GetHolding(StockAcct, NeverHeld, 1), Currency());
    // A real holding still gives its average, so the zeros above come from the empty holdings.
    EXPECT_EQ(TQuitExertionRightFM::GetUnitCost(StockAcct, Sfz), Currency::fromUnits(8));
}

} // namespace
} // namespace warrant_dlg_test
