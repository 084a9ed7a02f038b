// Executing a plan: its transaction is entered as a new book transaction through the dialog of its
// kind, and the plan counts one more execution, except for loan instalments.
#include "EntryFixture.h"

#include "IncExpDlg.h"
#include "TransDlgFactory.h"

#include "DicTable.h"
#include "IncExp.h"
#include "Schedule.h"
#include "DebtPayDlg.h"
#include "EntryDialogs.h"
#include "TransType.h"

#include <gtest/gtest.h>

namespace execute_plan_test {

using namespace entrytest;

namespace {

// A dialog that returns OK without showing anything.
class TOkStubDlg : public TTransDlgFm
{
public:
    // Both edits get their object names and are placed on RzPanel1 before BindBaseControls runs,
    // so they are already there when the base class binds its controls.
    TOkStubDlg()
    {
        (new TLsDatetimePicker(RzPanel1()))->setObjectName(QStringLiteral("edTransDate"));
        (new QLineEdit(RzPanel1()))->setObjectName(QStringLiteral("edDescription"));
        BindBaseControls();
    }
    // Records the kind of the transaction it is handed and returns 1 at once, without a modal
    // loop. A null transaction records -1, which the test can tell from a real kind.
    int Execute(TStdTransaction *ATrans) override
    {
        executed = ATrans ? ATrans->Category.TransType : -1;
        return 1;
    }
    void ControlsToTrans() override {}
    // Static because the factory creates the dialog and the test never holds the instance. The
    // value outlives the dialog, so a test has to reset it before relying on it.
    static inline int executed = -1;
};

class ExecutePlanTest : public EntryTest
{
protected:
    // Stores a monthly expense plan that begins today and returns its ID, or 0 when the plan does
    // not hand out a TIncExp. It uses EXPECT with an early return because gtest's ASSERT macros
    // need a function returning void; callers check for an ID above 0 instead.
    int storeExpensePlan(int Repeat)
    {
        TPlanTrans plan;
        plan.Describe = QStringLiteral("房租");
        plan.SetCyc(TSchedule::CycMonth);
        plan.Frequency = 1;
        plan.RepeatTimes = Repeat;
        plan.BeginDate = jetdate::today();
        auto *t = dynamic_cast<TIncExp *>(plan.NewTransaction(TTT_Exp));
        EXPECT_NE(t, nullptr);
        if (!t)
            return 0;
        t->SetCategory(Meals);
        t->SetAcctID(CashAcct);
        // The same 1500 units come back in two forms below: "1500.00" in the amount edit and
        // -15000000 in the stored line, since the book holds amounts in ten-thousandths (1500 ×
        // 10000).
        t->SetSum(Currency::fromUnits(1500));
        t->Description = QStringLiteral("每月房租");
        t->SetTransDate(plan.BeginDate);
        EXPECT_TRUE(plan.Save());
        return plan.ID;
    }
    int executed(int PlanId)
    {
        return value(QStringLiteral("select ExcutedTimes from TBSchedule where ID=%1").arg(PlanId), QStringLiteral("ExcutedTimes")).toInt();
    }
};

TEST_F(ExecutePlanTest, AnExpensePlanIsEnteredAndCounted)
{
    const int plan = storeExpensePlan(5);
    ASSERT_GT(plan, 0);
    QString caption, saveNew, description;
    // Starts as true so that the later EXPECT_FALSE can pass only if the handler ran and read the
    // button.
    bool saveExitShown = true;
    // The handler has to be set up before ExecutePlan, which does not return until the dialog is
    // closed. It copies what it reads into locals, because the checks run after that.
    whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        saveNew = dialog->btnSaveNew()->text();
        saveExitShown = dialog->btnSaveExit()->isVisible();
        description = dialog->edDescription()->text();
        EXPECT_EQ(dialog->SelCategory()->Key(), Meals);
        EXPECT_EQ(dialog->edAmount()->text(), QStringLiteral("1500.00"));
        shot(dialog, QStringLiteral("ExecutePlan"));
        click(dialog, "btnSaveNew");
    });
    // ExecutePlan returns 1 for an entered transaction, 2 for a cancelled dialog and -1 when no
    // dialog is opened.
    EXPECT_EQ(TTransDlgFm::ExecutePlan(plan), 1);
    EXPECT_EQ(caption, QStringLiteral("执行收支计划-普通收支"));
    EXPECT_EQ(saveNew, QStringLiteral("立即入账"));
    EXPECT_FALSE(saveExitShown);
    // The description the plan prepared for the occurrence is entered with it.
    EXPECT_FALSE(description.isEmpty());
    EXPECT_EQ(value(QStringLiteral("select Description from TBTransaction"), QStringLiteral("Description")), description);
    EXPECT_EQ(executed(plan), 1);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where TransType=2")), 1);
    EXPECT_EQ(lineAmounts(lastTransId(), CashAcct), QStringLiteral("-15000000"));
    // The plan's own transaction stays as it was.
    EXPECT_EQ(count(QStringLiteral("from TBPlanTransaction")), 1);
}

// The count is written with the entry: a count the book refuses undoes the entry and the use
// counts raised with it, and the dialog stays open to say so.
TEST_F(ExecutePlanTest, ARefusedCountLeavesNoEntry)
{
    const int plan = storeExpensePlan(5);
    ASSERT_GT(plan, 0);
    // Looks the category up afresh on each call, so the second call sees the table as it is after
    // the failed save. It yields -1 when the table, the category or its Extra is missing.
    auto dictionaryFreq = [] {
        TCategoryDicTable *table = DicTables ? DicTables->GetCategoryTable() : nullptr;
        const int at = table ? table->IndexOfID(Meals) : -1;
        return at >= 0 && table->GetItem(at).Extra ? table->GetItem(at).Extra->Freq : -1;
    };
    const int freq = dictionaryFreq();
    const int storedFreq = value(QStringLiteral("select Freq from TBCategory where ID=%1").arg(Meals), QStringLiteral("Freq")).toInt();
    // Set only after the plan has been stored. Refusing just updates of TBSchedule lets the save
    // get as far as the execution count before it fails.
    refuse(QStringLiteral("UPDATE"), QStringLiteral("TBSchedule"));
    QString refusal;
    bool stayed = false;
    whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        click(dialog, "btnSaveNew");
        refusal = lastBox();
        stayed = dialog->isVisible();
        // The refused save leaves the dialog open, so it must be cancelled here for ExecutePlan to
        // return; that is where the 2 comes from.
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::ExecutePlan(plan), 2);
    EXPECT_EQ(refusal, QStringLiteral("保存失败"));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0);
    EXPECT_EQ(executed(plan), 0);
    // The use count is kept twice, in TBCategory and in the dictionary in memory, and both must be
    // back at their values from before the save.
    EXPECT_EQ(value(QStringLiteral("select Freq from TBCategory where ID=%1").arg(Meals), QStringLiteral("Freq")).toInt(), storedFreq);
    EXPECT_EQ(dictionaryFreq(), freq);
}

TEST_F(ExecutePlanTest, ACancelledPlanIsNotCounted)
{
    const int plan = storeExpensePlan(5);
    whenModal<TIncExpDlgFm>([](TIncExpDlgFm *dialog) { click(dialog, "btnCancel"); });
    EXPECT_EQ(TTransDlgFm::ExecutePlan(plan), 2);
    EXPECT_EQ(executed(plan), 0);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0);
}

TEST_F(ExecutePlanTest, ALoanInstalmentLeavesTheScheduleToTheLoan)
{
    native(QStringLiteral("INSERT INTO TBPlanTransaction (ID, TransType, TDate, AcctNo1) VALUES (40, 37, %1, 0)")
               .arg(jetdate::today()));
    // Schedule 9 points to plan transaction 40 through PlanTransId and starts with ExcutedTimes 0,
    // so any counting would show as 1.
    native(QStringLiteral("INSERT INTO TBSchedule (ID, AcctID, Describe, Begindate, Cyc, Frequency, Type, RepeatTimes, "
                          "PlanTransId, ExcutedTimes) VALUES (9, 0, '还款', %1, 1, 1, 3, 12, 40, 0)")
                   .arg(jetdate::today()));
    RegisterEntryDialogs(); // first, or the first dialog made would put the real one over the stub
    ASSERT_TRUE(RegisterTransDialog(TTT_DebtStagePay, [] { return new TOkStubDlg; }));
    TOkStubDlg::executed = -1;
    // The stub reports success, so the count staying at 0 comes from the kind of transaction and
    // not from a cancelled dialog.
    EXPECT_EQ(TTransDlgFm::ExecutePlan(9), 1);
    // The registration outlives this test, so the real dialog is put back before the results are
    // checked.
    RegisterTransDialog(TTT_DebtStagePay, [] { return new TDebtStagePayDLGFM; }); // the real one back
    EXPECT_EQ(TOkStubDlg::executed, TTT_DebtStagePay);
    EXPECT_EQ(executed(9), 0);
}

TEST_F(ExecutePlanTest, AMissingPlanOpensNothing)
{
    // No handler is set up, since no dialog may appear: the failed read gives -1 and a log entry.
    EXPECT_EQ(TTransDlgFm::ExecutePlan(4711), -1);
    EXPECT_TRUE(logText().contains(QStringLiteral("读取失败")));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace execute_plan_test
