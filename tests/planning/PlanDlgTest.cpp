// The plan dialog: what a plan stores, the checks in their order, and the offer to enter the
// occurrences that fell due before today.
#include "PlanningFixture.h"

#include "PlanUDG.h"

#include "IncExpDlg.h"
#include "LsCalcuEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace plan_dlg_test {

using namespace plantest;

namespace {

// Drives the plan dialog through its fields and buttons and checks what reaches the book's tables
// and the message boxes. Tests that call btnSaveClick() on a local dialog look at storing, editing
// and refusing. Those that go through TPlanDlg::AddPlan() run it modally and also cover the
// overdue occurrences, so their whenModal handler has to be registered before that call blocks.
// fillExpense() supplies a valid plan which a test then alters in one respect. No test here queues
// an answer, so each question is answered Yes and each notice OK.
class PlanDlgTest : public PlanningTest
{
protected:
    void SetUp() override
    {
        PlanningTest::SetUp();
        // A failed ASSERT in the base SetUp() only leaves that function, so without this check the
        // inserts below would run on a book that was never set up.
        if (HasFatalFailure())
            return;
        // Account 5 and fund 700 serve the fund page; the fund's two rows are tied together by
        // TransObjID. RebuildDicTables() comes after the inserts so that the rebuilt tables can
        // take them in.
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (5, '基金账户', 10, 1)"));
        native(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES (700, 4, '稳健基金')"));
        native(QStringLiteral("INSERT INTO TBOpenFund (TransObjID, FullName, ShortName, Code, CurrType) VALUES (700, '稳健基金', '稳健', '000001', 1)"));
        RebuildDicTables();
    }
    // A monthly expense of 100.00 from the cash account, named Name, from Begin.
    static void fillExpense(TPlanDlg &D, const QString &Name, TDateTime Begin, bool Auto)
    {
        D.edName->setText(Name);
        D.dpkDate->SetDate(Begin);
        D.Rd2->setChecked(true);
        D.cbFreq->setCurrentIndex(2);
        D.edFreq->setText(QStringLiteral("1"));
        // 9999 is the largest count the dialog accepts, as 10000 is refused below, so the number
        // of repeats never limits how many occurrences are due.
        D.edTimes->setText(QStringLiteral("9999"));
        D.RdIncExp->click();
        D.SelTrans->SetKey(Meals);
        D.SelAcct->SetKey(CashAcct);
        D.edAmount->setText(QStringLiteral("100.00"));
        // Set after the transaction kind is chosen, because choosing a kind can change this box:
        // the fund choice clears and disables it.
        D.chkAutoExecute->setChecked(Auto);
    }
    // Due dates of a monthly plan from Begin up to today.
    static int dueCount(TDateTime Begin)
    {
        // n is both the index of the date being tried and the count of dates already passed. Begin
        // itself is index 0 and today still counts, so a plan begun three months ago gives dates 0
        // to 3 and the result 4. A Begin after today gives 0.
        int n = 0;
        while (TSchedule::CalcDate(n, TSchedule::CycMonth, 1, Begin) <= jetdate::today())
            ++n;
        return n;
    }
    // QDate::addMonths() falls back to the last day of a shorter month, so three months before 31
    // May is 28 or 29 February. Tests therefore take the expected number from dueCount() instead
    // of deriving it from Months.
    static TDateTime monthsAgo(int Months) { return jetdate::fromDate(QDate::currentDate().addMonths(-Months)); }
};

TEST_F(PlanDlgTest, AOneTimePlanStoresOnceWhateverTheCountShows)
{
    TPlanDlg d;
    d.ShowNew(today() + 5);
    d.edName->setText(QStringLiteral("交学费"));
    d.Rd1->click();
    // Values that would matter to a repeating plan are typed on purpose: the 5 must not reach
    // RepeatTimes, which is stored as 1 for a one-time plan.
    d.edTimes->setText(QStringLiteral("5"));
    d.edFreq->setText(QStringLiteral("3"));
    d.btnSaveClick();
    ASSERT_GT(d.SavedID(), 0) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(QStringLiteral("select Cyc from TBSchedule"), QStringLiteral("Cyc")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select RepeatTimes from TBSchedule"), QStringLiteral("RepeatTimes")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("select [Type] from TBSchedule"), QStringLiteral("Type")), QStringLiteral("2"));
}

TEST_F(PlanDlgTest, ChecksRefuseInTheirOrderAndStoreNothing)
{
    // This row gives the "taken name" case something to collide with, and it is the one plan that
    // planCount() must still find after each refusal.
    addPlan(QStringLiteral("房租"), 2, TSchedule::CycMonth, 1, today(), 12);
    struct Case
    {
        // name labels the case in a failure trace, change spoils an otherwise valid expense plan,
        // and message is the exact text of the box that must come last.
        const char *name;
        std::function<void(TPlanDlg &)> change;
        QString message;
    };
    // Several inputs sit just past a limit. The taken name is typed with blanks around it, so it
    // has to be trimmed before it is compared. 2024-02-30 has the right form but is no day, 1e309
    // exceeds what a double can hold (about 1.8e308), and 12,34.5 has its comma in the wrong
    // place. 0.001 is above zero, yet gets the message about cents and not the one about amounts
    // above 0.
    const Case cases[] = {
        {"blank name", [](TPlanDlg &d) { d.edName->setText(QStringLiteral("   ")); }, QStringLiteral("请输入计划名称")},
        {"taken name", [](TPlanDlg &d) { d.edName->setText(QStringLiteral(" 房租 ")); }, QStringLiteral("该计划名已存在，请重新输入")},
        {"no day", [](TPlanDlg &d) { d.dpkDate->setText(QStringLiteral("2024-02-30")); },
         QStringLiteral("开始日期“2024-02-30”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。")},
        {"day out of range", [](TPlanDlg &d) { d.dpkDate->SetDate(day(1900, 1, 1)); }, QStringLiteral("请输入正确的日期格式")},
        {"frequency 0", [](TPlanDlg &d) { d.edFreq->setText(QStringLiteral("0")); }, QStringLiteral("请输入正确的频率")},
        {"frequency 10000", [](TPlanDlg &d) { d.edFreq->setText(QStringLiteral("10000")); }, QStringLiteral("请输入正确的频率")},
        {"frequency text", [](TPlanDlg &d) { d.edFreq->setText(QStringLiteral("x1")); }, QStringLiteral("频率必须是数字，请重新输入。")},
        {"times 0", [](TPlanDlg &d) { d.edTimes->setText(QStringLiteral("0")); }, QStringLiteral("请输入你执行计划的次数")},
        {"times 10000", [](TPlanDlg &d) { d.edTimes->setText(QStringLiteral("10000")); }, QStringLiteral("请输入正确的发生次数")},
        {"no account", [](TPlanDlg &d) { d.SelAcct->SetKey(0); }, QStringLiteral("请选择一个资金账户")},
        {"no category", [](TPlanDlg &d) { d.SelTrans->SetKey(0); }, QStringLiteral("请选择一个收支项目或转入账户")},
        {"amount 0", [](TPlanDlg &d) { d.edAmount->setText(QStringLiteral("0")); }, QStringLiteral("请输入大于0的金额")},
        {"amount text", [](TPlanDlg &d) { d.edAmount->setText(QStringLiteral("1e309")); }, QStringLiteral("金额必须是数字，请重新输入。")},
        {"amount misgrouped", [](TPlanDlg &d) { d.edAmount->setText(QStringLiteral("12,34.5")); }, QStringLiteral("金额必须是数字，请重新输入。")},
        {"amount below the cent", [](TPlanDlg &d) { d.edAmount->setText(QStringLiteral("0.001")); },
         QStringLiteral("金额只能精确到分（最多两位小数），请重新输入。")},
        {"transfer below the cent",
         [](TPlanDlg &d) {
             // The transfer page has an amount field of its own, so the valid 100.00 left in
             // edAmount by fillExpense() has no bearing here.
             d.RdXfer->click();
             d.SelOutAcct->SetKey(CashAcct);
             d.SelInAcct->SetKey(BankAcct);
             d.edAmountXfer->setText(QStringLiteral("10.005"));
         },
         QStringLiteral("金额只能精确到分（最多两位小数），请重新输入。")},
        {"same accounts",
         [](TPlanDlg &d) {
             d.RdXfer->click();
             d.SelOutAcct->SetKey(CashAcct);
             d.SelInAcct->SetKey(CashAcct);
             d.edAmountXfer->setText(QStringLiteral("10"));
         },
         QStringLiteral("转出转入账户不能相同")},
        {"currencies differ",
         [](TPlanDlg &d) {
             d.RdXfer->click();
             d.SelOutAcct->SetKey(CashAcct);
             // Both accounts exist and differ, which gets past the same-account check; the dollar
             // account against the yuan cash account leaves the currency as the one thing wrong.
             d.SelInAcct->SetKey(DollarAcct);
             d.edAmountXfer->setText(QStringLiteral("10"));
         },
         QStringLiteral("转出转入账户货币不相同，不能转账")},
        {"no fund",
         [](TPlanDlg &d) {
             d.RdFund->click();
             // Account and amount are valid, so the empty fund choice, key 0, is what gets
             // refused.
             d.SelFundAccount->SetKey(5);
             d.SelFund->SetKey(0);
             d.edAmtFund->setText(QStringLiteral("10"));
         },
         QStringLiteral("请选择一种基金")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, or a case that raised no box could pass on the message of the one
        // before.
        boxes.clear();
        TPlanDlg d;
        d.ShowNew(today());
        // A start of tomorrow keeps the question about a date before today out of the way, so the
        // last box can come from the check under test.
        fillExpense(d, QStringLiteral("伙食"), today() + 1, false);
        c.change(d);
        d.btnSaveClick();
        EXPECT_EQ(lastBox(), c.message);
        // A result of 0 shows the dialog was not accepted, so the user could go on correcting the
        // input.
        EXPECT_EQ(d.result(), 0);
        EXPECT_EQ(planCount(), 1);
        EXPECT_EQ(count(QStringLiteral("from TBPlanTransaction")), 0);
    }
}

TEST_F(PlanDlgTest, AFundSubscriptionCannotRunByItself)
{
    TPlanDlg d;
    d.ShowNew(today());
    d.RdIncExp->click();
    // Checked first, so that the fund choice below has a tick to remove; on an empty box the later
    // check would prove nothing.
    d.chkAutoExecute->setChecked(true);
    EXPECT_TRUE(d.chkAutoExecute->isEnabled());
    d.RdFund->click();
    EXPECT_FALSE(d.chkAutoExecute->isEnabled());
    EXPECT_FALSE(d.chkAutoExecute->isChecked());
    EXPECT_EQ(d.PageInc->currentIndex(), 2);
    // The link also works in the other direction: changing the page selects the matching radio
    // button, and leaving the fund page makes the box available again.
    d.PageInc->setCurrentIndex(1); // the page checks its choice
    EXPECT_TRUE(d.RdXfer->isChecked());
    EXPECT_TRUE(d.chkAutoExecute->isEnabled());
}

TEST_F(PlanDlgTest, AnAutomaticPlanBegunMonthsAgoEntersEveryDueOccurrence)
{
    const TDateTime begin = monthsAgo(3);
    int id = 0;
    // AddPlan() does not return until its dialog closes, so the handler that fills and saves it is
    // registered beforehand.
    whenModal<TPlanDlg>([&](TPlanDlg *d) {
        ASSERT_NE(d, nullptr);
        fillExpense(*d, QStringLiteral("伙食"), begin, true);
        shot(d, QStringLiteral("PlanDlg"));
        d->btnSave->click();
    });
    id = TPlanDlg::AddPlan();
    ASSERT_GT(id, 0) << boxTexts().join(QLatin1Char('|')).toStdString();
    // Two questions are expected in this order: one while saving, because the start lies in the
    // past, and one before the overdue transactions are entered. Asserting the size first keeps
    // the indexing below valid.
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("该计划的执行日期早于当前日期，可能会自动插入多条交易记录\r您是否确定保存？"));
    EXPECT_TRUE(boxes[1].text.startsWith(QStringLiteral("现在将自动插入多条今天之前的交易，是否确认插入？\r")));
    const int due = dueCount(begin);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), due);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where Description=\"伙食计划自动入账\"")), due);
    // The plan's own counter must agree with the number of transactions entered, or a later run
    // would start from the wrong occurrence.
    EXPECT_EQ(value(QStringLiteral("select ExcutedTimes from TBSchedule"), QStringLiteral("ExcutedTimes")).toInt(), due);
    // The earliest entry is dated on the start day itself, so the run begins at occurrence 0. The
    // first ten characters are the date without a time.
    EXPECT_EQ(value(QStringLiteral("select min(TDate) as D from TBTransaction"), QStringLiteral("D")).left(10), jetdate::formatDate(begin));
}

TEST_F(PlanDlgTest, WithoutAutoExecutionTheOldestOccurrenceIsOffered)
{
    const TDateTime begin = monthsAgo(2);
    QString offeredDate;
    int dialogs = 0;
    whenModal<TPlanDlg>([&](TPlanDlg *d) {
        ASSERT_NE(d, nullptr);
        fillExpense(*d, QStringLiteral("伙食"), begin, false);
        // Nested so that it is in place before the save, after which the entry window opens.
        // Rejecting that window stands for a user who declines the offer.
        whenModal<TTransDlgFm>([&](TTransDlgFm *t) {
            ASSERT_NE(t, nullptr);
            ++dialogs;
            offeredDate = t->edTransDate()->text();
            t->reject();
        });
        d->btnSave->click();
    });
    ASSERT_GT(TPlanDlg::AddPlan(), 0);
    // With a start two months back three occurrences are due, yet one window appears: declining
    // the oldest ends the offer, and nothing is entered.
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(offeredDate, jetdate::formatDate(begin));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().text.startsWith(QStringLiteral("您当前的计算机日期为[%1]，该计划需要执行\r").arg(jetdate::formatDate(today()))));
}

TEST_F(PlanDlgTest, EditingAPlanTwiceKeepsOnePlannedTransaction)
{
    int id = 0;
    {
        // The block closes the first dialog before the plan is opened again, so the edits below
        // read what was stored.
        TPlanDlg d;
        d.ShowNew(today());
        fillExpense(d, QStringLiteral("伙食"), today() + 3, false);
        d.btnSaveClick();
        id = d.SavedID();
    }
    ASSERT_GT(id, 0);
    // Two rounds, because each save replaces the planned transaction; a leftover would show as a
    // second row.
    for (const char *amount : {"120", "150"}) {
        TPlanDlg d;
        ASSERT_TRUE(d.ShowPlan(id));
        EXPECT_TRUE(d.RdIncExp->isChecked());
        EXPECT_EQ(d.SelTrans->Key(), Meals);
        d.edAmount->setText(QString::fromLatin1(amount));
        d.btnSaveClick();
        EXPECT_EQ(d.SavedID(), id);
    }
    EXPECT_EQ(count(QStringLiteral("from TBPlanTransaction")), 1);
    const QString transId = value(QStringLiteral("select PlanTransId from TBSchedule"), QStringLiteral("PlanTransId"));
    EXPECT_EQ(value(QStringLiteral("select ID from TBPlanTransaction"), QStringLiteral("ID")), transId);
    // Equal counts mean no statement belongs to a replaced transaction. The check after it rules
    // out that they are equal merely because both are 0.
    EXPECT_EQ(count(QStringLiteral("from TBPlanStatement")), count(QStringLiteral("from TBPlanStatement where TransID=") + transId));
    EXPECT_GT(count(QStringLiteral("from TBPlanStatement")), 0);
    // Made a plan without transaction, its planned transaction goes too.
    TPlanDlg d;
    ASSERT_TRUE(d.ShowPlan(id));
    // Switching to no transaction has to remove the planned transaction along with its statements,
    // while the plan itself is being edited.
    d.RdNo->click();
    d.btnSaveClick();
    EXPECT_EQ(count(QStringLiteral("from TBPlanTransaction")), 0);
    EXPECT_EQ(count(QStringLiteral("from TBPlanStatement")), 0);
}

// The new planned transaction and the end of the old one are one unit.
TEST_F(PlanDlgTest, AnEditWhoseOldTransactionCannotGoChangesNothing)
{
    TPlanDlg first;
    first.ShowNew(today());
    fillExpense(first, QStringLiteral("伙食"), today() + 3, false);
    first.btnSaveClick();
    const int id = first.SavedID();
    ASSERT_GT(id, 0);
    // The rows of TBSchedule are added to the snapshot so that a changed PlanTransId would show as
    // well.
    const QString before = bookState() + testenv::rowsText(*conn.GetConnection(), QStringLiteral("SELECT * FROM TBSchedule"));
    // Set only after the first save, which needs a working book. From here removing the old
    // planned transaction fails, and the new one must be undone with it.
    refuse(QStringLiteral("DELETE"), QStringLiteral("TBPlanTransaction"));
    TPlanDlg d;
    ASSERT_TRUE(d.ShowPlan(id));
    d.edAmount->setText(QStringLiteral("300"));
    d.btnSaveClick();
    EXPECT_EQ(lastBox(), QStringLiteral("保存失败"));
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(bookState() + testenv::rowsText(*conn.GetConnection(), QStringLiteral("SELECT * FROM TBSchedule")), before);
}

TEST_F(PlanDlgTest, ARefusedOccurrenceStopsTheRunAndSaysSo)
{
    // The condition lets two transactions in and refuses the third. A start four months back makes
    // five due, so the run breaks off in the middle.
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBTransaction"), QStringLiteral("(SELECT count(*) FROM TBTransaction) >= 2"));
    const TDateTime begin = monthsAgo(4);
    whenModal<TPlanDlg>([&](TPlanDlg *d) {
        ASSERT_NE(d, nullptr);
        fillExpense(*d, QStringLiteral("伙食"), begin, true);
        d->btnSave->click();
    });
    ASSERT_GT(TPlanDlg::AddPlan(), 0);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 2);
    // What was entered before the failure stays and is counted, so the counter and the
    // transactions both stand at 2.
    EXPECT_EQ(value(QStringLiteral("select ExcutedTimes from TBSchedule"), QStringLiteral("ExcutedTimes")).toInt(), 2);
    EXPECT_TRUE(lastBox().contains(QStringLiteral("已入账2笔"))) << lastBox().toStdString();
}

// A run that stops because the next date lies beyond the calendar says so like any other stop, and
// the offer still ends as it should: the plan is kept and today's reminders show again.
TEST_F(PlanDlgTest, AnOccurrenceBeyondTheCalendarStopsTheRunAndSaysSo)
{
    // Set to true so that the final check can see the flag being cleared.
    BookReminder->SetNoRemindToday(true);
    whenModal<TPlanDlg>([&](TPlanDlg *d) {
        ASSERT_NE(d, nullptr);
        fillExpense(*d, QStringLiteral("伙食"), day(2020, 1, 1), true);
        // Comes after fillExpense(), which chose monthly. From 2020 the second date would fall in
        // the year 12019, so one occurrence can be entered.
        d->cbFreq->setCurrentIndex(3); // every 9999 years: the second date lies beyond the year 9999
        d->edFreq->setText(QStringLiteral("9999"));
        d->btnSave->click();
    });
    int id = 0;
    EXPECT_NO_THROW(id = TPlanDlg::AddPlan());
    EXPECT_GT(id, 0) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 1);
    EXPECT_EQ(lastBox(), QStringLiteral("计划“伙食”自动入账时下一次的日期超出范围，已入账1笔，其余的交易未入账。"));
    EXPECT_FALSE(BookReminder->IsNoRemindToday());
}

// Names are values: quotes and SQL in them are stored as typed and compared as a whole.
TEST_F(PlanDlgTest, NamesWithQuotesAreStoredAsTyped)
{
    // Placed unescaped between double quotes in a query, this text would close the literal and add
    // a condition that is true for each row.
    const QString tricky = QStringLiteral("x\" or \"1\"=\"1");
    // With this plan present, such a widened condition would find a row and wrongly report the
    // name as taken in round 0. Round 1 then shows that the same name is recognised when it really
    // exists.
    addPlan(QStringLiteral("房租"), 2, TSchedule::CycMonth, 1, today(), 12);
    for (int round = 0; round < 2; ++round) {
        boxes.clear();
        TPlanDlg d;
        d.ShowNew(today() + 1);
        d.edName->setText(tricky);
        d.RdNo->click();
        d.btnSaveClick();
        if (round == 0)
            EXPECT_GT(d.SavedID(), 0) << lastBox().toStdString();
        else
            EXPECT_EQ(lastBox(), QStringLiteral("该计划名已存在，请重新输入"));
    }
    EXPECT_EQ(planCount(), 2);
    EXPECT_EQ(value(QStringLiteral("select [Describe] from TBSchedule where ID=(select max(ID) from TBSchedule)"), QStringLiteral("Describe")), tricky);
}

TEST_F(PlanDlgTest, AFinishedPlanOpensReadOnly)
{
    // Two executions out of two repeats make the plan finished.
    const int id = addPlan(QStringLiteral("旧计划"), 2, TSchedule::CycMonth, 1, day(2020, 1, 1), 2, 2);
    TPlanDlg d;
    ASSERT_TRUE(d.ShowPlan(id));
    // The dialog is never shown, so isVisible() would be false in any case; isHidden() tells
    // whether the button itself was hidden.
    EXPECT_TRUE(d.btnSave->isHidden());
    EXPECT_EQ(d.btnClose->text(), QStringLiteral("关闭"));
    EXPECT_FALSE(d.edName->isEnabled());
    EXPECT_FALSE(d.gbFreq->isEnabled());
    EXPECT_FALSE(d.gbTrans->isEnabled());
}

} // namespace
} // namespace plan_dlg_test
