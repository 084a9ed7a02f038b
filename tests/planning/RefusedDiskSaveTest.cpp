// The budget page, its new-table dialog and the diary on a disk that refuses the book's write: each
// says its failure text and, on the next line, why; what was typed stays and the book keeps what it had.
#include "PlanningFixture.h"

#include "Budget.h"
#include "BusiSetting.h"
#include "AddBudget.h"
#include "BudgetFm.h"
#include "EditDiary.h"
#include "JetDate.h"
#include "PlanList.h"
#include "PlanUDG.h"
#include "RemindRows.h"
#include "RemindSetDlg.h"
#include "Reminder.h"

#include "RefusingDisk.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>

namespace planning_refused_disk_test {

using namespace plantest;
using testenv::DiskRefusal;

namespace {

constexpr int Interest = 52; // an income category without children

class BudgetOnRefusingDisk : public PlanningTest, public ::testing::WithParamInterface<DiskRefusal>
{
protected:
    // The budget page, shown and loaded.
    static std::unique_ptr<TBudgetFM> openPage()
    {
        auto page = std::make_unique<TBudgetFM>();
        page->resize(1000, 700);
        page->show();
        page->RefreshData();
        pump();
        return page;
    }
};

// Every kind of budget cell the user types into: the page says why, then shows the book's figures
// again (the row, its parent and "_其它" rows, the totals), with nothing left to save.
struct BudgetCell
{
    const char *name;
    int category;
    bool other;     // the category's "_其它" row
    bool collapsed; // the parent row, folded, takes the whole
    int view;       // 1 month, 3 quarter, 12 year
    int column;
};

const BudgetCell BudgetCells[] = {
    {"plain", Interest, false, false, 1, 3},
    {"child", Meals, false, false, 1, 3},
    {"other", MealsTop, true, false, 1, 4},
    {"parent", MealsTop, false, true, 1, 3},
    {"quarter", Meals, false, false, 3, TBudgetFM::ColQuarter1 + 1},
    {"year", Interest, false, false, 12, TBudgetFM::ColYear},
};

// Every text of both trees, row by row.
QString pageText(TBudgetFM &Page)
{
    QStringList lines;
    for (QTreeWidget *tree : {Page.BudgetTreeList, Page.TolTreeList})
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            QStringList cells;
            for (int c = 0; c < tree->columnCount(); ++c)
                cells << (*it)->text(c);
            lines << cells.join(QLatin1Char('|'));
        }
    return lines.join(QLatin1Char('\n'));
}

TEST_P(BudgetOnRefusingDisk, EveryBudgetCellSaysWhyAndShowsTheStoredFigures)
{
    planning::TodaySource() = [] { return jetdate::encodeDate(2024, 3, 15); };
    EnsureDefaultBudget();
    const QString budgets = QStringLiteral("SELECT * FROM TBBudgetItem ORDER BY ID");
    {
        // Figures stored through the page first, so that the rows, their parent and the totals hold some.
        auto page = openPage();
        page->CategoryRow(MealsTop)->setExpanded(false); // a folded parent takes its whole
        ASSERT_TRUE(page->TypeCell(page->CategoryRow(MealsTop), 3, QStringLiteral("500")));
        page->CategoryRow(MealsTop)->setExpanded(true);
        ASSERT_TRUE(page->TypeCell(page->CategoryRow(Meals), 3, QStringLiteral("120")));
        ASSERT_TRUE(page->TypeCell(page->CategoryRow(Interest), 3, QStringLiteral("40")));
    }
    for (const BudgetCell &cell : BudgetCells) {
        SCOPED_TRACE(cell.name);
        auto page = openPage();
        page->SetPeriodView(cell.view);
        QTreeWidgetItem *row = page->CategoryRow(cell.category);
        ASSERT_NE(row, nullptr);
        if (cell.other)
            row = page->OtherRow(row);
        ASSERT_NE(row, nullptr);
        if (cell.collapsed)
            row->setExpanded(false);
        const QString shown = pageText(*page);
        const QString before = testenv::rowsText(*conn.GetConnection(), budgets);
        {
            testenv::RefusingDisk disk(conn, book);
            boxes.clear();
            disk.failNextWrite(GetParam().Errno);
            EXPECT_FALSE(page->TypeCell(row, cell.column, QStringLiteral("77")));
            disk.failNothing();
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(lastBox(), QStringLiteral("保存失败！\n") + PlacedFailureReason(GetParam().Errno, testenv::RefusingDisk::WrittenFile(book)));
        EXPECT_EQ(pageText(*page), shown);
        EXPECT_FALSE(page->Edited());
        EXPECT_EQ(testenv::rowsText(*conn.GetConnection(), budgets), before);
        // Nothing typed is left to save, and the book holds what the page shows.
        boxes.clear();
        page->SBrefurbishClick();
        if (cell.collapsed)
            page->CategoryRow(cell.category)->setExpanded(false);
        EXPECT_EQ(pageText(*page), shown);
        EXPECT_TRUE(boxes.empty());
    }
}

// A new budget table named in its dialog, opened from the page: the dialog stays with the name.
TEST_P(BudgetOnRefusingDisk, TheNewBudgetDialogSaysWhyAndKeepsTheName)
{
    EnsureDefaultBudget();
    const QString budgets = QStringLiteral("SELECT * FROM TBBudget ORDER BY ID");
    const QString before = testenv::rowsText(*conn.GetConnection(), budgets);
    testenv::RefusingDisk disk(conn, book);
    auto page = openPage();
    bool openAfter = false;
    QString nameAfter;
    whenModal<TAddBudgetFm>([&](TAddBudgetFm *d) {
        ASSERT_NE(d, nullptr);
        d->edtName->setText(QStringLiteral("旅行"));
        boxes.clear();
        disk.failNextWrite(GetParam().Errno);
        d->btnOK->click();
        disk.failNothing();
        openAfter = d->isVisible();
        nameAfter = d->edtName->text();
        d->reject();
    });
    page->sbAppendClick();
    EXPECT_TRUE(openAfter);
    EXPECT_EQ(nameAfter, QStringLiteral("旅行"));
    EXPECT_EQ(lastBox(), QStringLiteral("保存失败！\n") + PlacedFailureReason(GetParam().Errno, testenv::RefusingDisk::WrittenFile(book)));
    EXPECT_EQ(testenv::rowsText(*conn.GetConnection(), budgets), before);
}

// The day's note: the editor stays open with the text.
TEST_P(BudgetOnRefusingDisk, TheDiarySaysWhyAndKeepsTheNote)
{
    const QString notes = QStringLiteral("SELECT * FROM TBDiary ORDER BY ID");
    const QString before = testenv::rowsText(*conn.GetConnection(), notes);
    testenv::RefusingDisk disk(conn, book);
    const TDateTime day = jetdate::encodeDate(2024, 3, 15);
    TEditDiaryFm d;
    d.Prepare(FindDiaryID(day), day);
    d.show();
    d.RzMemo->setPlainText(QStringLiteral("买菜"));
    boxes.clear();
    disk.failNextWrite(GetParam().Errno);
    d.RzBtnSaveClick();
    disk.failNothing();
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.RzMemo->toPlainText(), QStringLiteral("买菜"));
    EXPECT_EQ(lastBox(), QStringLiteral("日记保存失败，请重试。\n") + PlacedFailureReason(GetParam().Errno, testenv::RefusingDisk::WrittenFile(book)));
    EXPECT_EQ(testenv::rowsText(*conn.GetConnection(), notes), before);
}

// The reminder settings, the plan dialog and the plan list's commands, on a plan made through the
// plan dialog: each refused write says its failure text and why, and the book keeps what it had.
struct PlanningWrite
{
    const char *name;
    // Does the write as the user does, with Refuse armed just before the press that writes.
    std::function<void(int Plan, const std::function<void()> &Refuse)> run;
    const char *said;
};

// The plan list's command Command on the plan, the refusal armed just before it.
std::function<void(int, const std::function<void()> &)> onPlanList(QAction *TPlanListFm::*Command)
{
    return [Command](int Plan, const std::function<void()> &Refuse) {
        TPlanListFm page;
        page.Reload();
        ASSERT_TRUE(page.SelectRow(Plan, 2));
        Refuse();
        (page.*Command)->trigger();
    };
}

// The reminder settings changed by Change and saved, the refusal armed just before the save: the
// dialog stays.
std::function<void(int, const std::function<void()> &)> onReminders(const std::function<void(TRemindSetDlgFm &)> &Change)
{
    return [Change](int, const std::function<void()> &Refuse) {
        TRemindSetDlgFm d;
        d.show();
        Change(d);
        if (::testing::Test::HasFatalFailure())
            return;
        Refuse();
        d.btnSaveClick();
        EXPECT_NE(d.result(), QDialog::Accepted);
    };
}

const PlanningWrite PlanningWrites[] = {
    {"ReminderSwitch", onReminders([](TRemindSetDlgFm &d) {
         d.RemindSetList->item(4)->setCheckState(d.RemindSetList->item(4)->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
     }),
     "保存失败"},
    {"ReminderTolerance", onReminders([](TRemindSetDlgFm &d) {
         d.edtPercent->setText(QStringLiteral("15"));
         d.edtPercent->setModified(true);
     }),
     "保存失败"},
    {"ReminderCondition", onReminders([](TRemindSetDlgFm &d) {
         ASSERT_TRUE(d.SelectItem(0));
         d.btnAddClick();
         QTableWidget *g = d.Grid(1);
         const int row = g->rowCount() - 1;
         ASSERT_GE(row, 0);
         auto *account = qobject_cast<QComboBox *>(g->cellWidget(row, 0));
         ASSERT_NE(account, nullptr);
         account->setCurrentIndex(account->findData(CashAcct));
         g->item(row, 2)->setText(QStringLiteral("100"));
         g->item(row, 3)->setText(QStringLiteral("5000"));
     }),
     "保存失败"},
    {"NewPlan",
     [](int, const std::function<void()> &Refuse) {
         TPlanDlg d;
         d.ShowNew(jetdate::today() + 5);
         d.edName->setText(QStringLiteral("交学费"));
         d.Rd1->click();
         Refuse();
         d.btnSaveClick();
         EXPECT_LE(d.SavedID(), 0);
         EXPECT_EQ(d.edName->text(), QStringLiteral("交学费"));
     },
     "保存失败"},
    {"StopReminding",
     [](int, const std::function<void()> &Refuse) {
         TReminder *own = nullptr;
         TReminder &engine = remindrows::Engine(own);
         const std::unique_ptr<TReminder> made(own);
         const std::unique_ptr<QTreeWidget> list(remindrows::MakeList(nullptr, QStringLiteral("RemindList")));
         remindrows::AddRow(list.get(), 5, 0, QString(), QString(), QStringLiteral("预算超支"), QString());
         Refuse();
         EXPECT_FALSE(remindrows::Stop(list->topLevelItem(0), engine));
     },
     "操作失败！"},
    {"SkipDuePlan",
     [](int Plan, const std::function<void()> &Refuse) {
         const std::unique_ptr<QTreeWidget> list(remindrows::MakeList(nullptr, QStringLiteral("RemindList")));
         remindrows::AddRow(list.get(), 6, Plan, QStringLiteral("房租"), QString(), QString(), QString());
         Refuse();
         EXPECT_FALSE(remindrows::Skip(list->topLevelItem(0)));
     },
     "跳过失败！"},
    {"SkipPlan", onPlanList(&TPlanListFm::actCancel), "跳过失败！"},
    {"EndPlan", onPlanList(&TPlanListFm::actEnd), "保存失败"},
    {"DeletePlan", onPlanList(&TPlanListFm::actDel), "删除失败！"},
};

TEST_P(BudgetOnRefusingDisk, EveryPlanningWriteSaysWhy)
{
    // A monthly plan of the user's own, made through its dialog.
    int plan = 0;
    {
        TPlanDlg d;
        d.ShowNew(jetdate::today() + 5);
        d.edName->setText(QStringLiteral("房租"));
        d.Rd2->setChecked(true);
        d.cbFreq->setCurrentIndex(2);
        d.edFreq->setText(QStringLiteral("1"));
        d.edTimes->setText(QStringLiteral("12"));
        d.btnSaveClick();
        plan = d.SavedID();
    }
    ASSERT_GT(plan, 0) << lastBox().toStdString();
    SetMessageBoxHook([this](const QString &text, const QString &, int flags) {
        boxes.push_back({text, flags});
        return IDYES;
    });
    const QString state = QStringLiteral(
        "SELECT * FROM TBSchedule ORDER BY ID; SELECT * FROM TBRemindTypeSet ORDER BY 1; SELECT * FROM TBRemindSetting ORDER BY ID");
    for (const PlanningWrite &row : PlanningWrites) {
        SCOPED_TRACE(row.name);
        QString before;
        for (const QString &sql : state.split(QStringLiteral("; ")))
            before += testenv::rowsText(*conn.GetConnection(), sql);
        testenv::RefusingDisk disk(conn, book);
        boxes.clear();
        row.run(plan, [&] { disk.failNextWrite(GetParam().Errno); });
        disk.failNothing();
        EXPECT_EQ(lastBox(), QString::fromUtf8(row.said) + QLatin1Char('\n') + PlacedFailureReason(GetParam().Errno, testenv::RefusingDisk::WrittenFile(book)));
        QString after;
        for (const QString &sql : state.split(QStringLiteral("; ")))
            after += testenv::rowsText(*conn.GetConnection(), sql);
        EXPECT_EQ(after, before);
    }
}

// Every window that makes another budget the book's current one, with the refusal armed just
// before the write (Other is the budget chosen); each leaves the old one shown.
struct CurrentBudgetChoice
{
    const char *name;
    std::function<void(int Other, const std::function<void()> &Refuse, int Current)> run;
    const char *said;
};

std::unique_ptr<TBudgetFM> shownBudgetPage()
{
    auto page = std::make_unique<TBudgetFM>();
    page->resize(1000, 700);
    page->show();
    page->RefreshData();
    return page;
}

const CurrentBudgetChoice CurrentBudgetChoices[] = {
    {"ReminderBudgetBox",
     [](int Other, const std::function<void()> &Refuse, int Current) {
         TRemindSetDlgFm d;
         d.show();
         const int index = d.RzComBudget->findData(Other);
         ASSERT_GE(index, 0);
         ASSERT_EQ(d.RzComBudget->currentData().toInt(), Current);
         d.RzComBudget->setCurrentIndex(index);
         Refuse();
         emit d.RzComBudget->activated(index);
         EXPECT_EQ(d.RzComBudget->currentData().toInt(), Current);
     },
     "保存失败"},
    {"BudgetPageMenu",
     [](int Other, const std::function<void()> &Refuse, int Current) {
         auto page = shownBudgetPage();
         ASSERT_EQ(page->BudgetID(), Current);
         QAction *choice = nullptr;
         for (QAction *a : page->BuildBudgetMenu()->actions())
             if (a->data().toInt() == Other)
                 choice = a;
         ASSERT_NE(choice, nullptr);
         Refuse();
         choice->trigger();
         EXPECT_EQ(page->BudgetID(), Current);
         EXPECT_EQ(page->lblTitle->text(), QStringLiteral("收支预算-我的预算"));
     },
     "保存失败！"},
    {"BudgetPageNewTable",
     [](int, const std::function<void()> &Refuse, int Current) {
         auto page = shownBudgetPage();
         whenModal<TAddBudgetFm>([&](TAddBudgetFm *d) {
             ASSERT_NE(d, nullptr);
             d->edtName->setText(QStringLiteral("旅行"));
             d->btnOK->click();
             // The table is stored; what is refused is making it the current one.
             Refuse();
         });
         page->sbAppendClick();
         EXPECT_EQ(page->BudgetID(), Current);
         EXPECT_EQ(page->lblTitle->text(), QStringLiteral("收支预算-我的预算"));
     },
     "保存失败！"},
};

TEST_P(BudgetOnRefusingDisk, EveryChoiceOfTheCurrentBudgetSaysWhyAndKeepsTheOld)
{
    EnsureDefaultBudget();
    const int current = TheBusiSetting ? TheBusiSetting->GetCurrBudgetID() : TBusiSetting().GetCurrBudgetID();
    ASSERT_GT(current, 0);
    TBudget other;
    other.Clear();
    other.Name = QStringLiteral("第二");
    other.CurrTypeID = 1;
    ASSERT_TRUE(other.Save());
    const QString setting = QStringLiteral("SELECT * FROM TBSystem ORDER BY ID");
    for (const CurrentBudgetChoice &row : CurrentBudgetChoices) {
        SCOPED_TRACE(row.name);
        const QString before = testenv::rowsText(*conn.GetConnection(), setting);
        testenv::RefusingDisk disk(conn, book);
        boxes.clear();
        row.run(other.ID, [&] { disk.failNextWrite(GetParam().Errno); }, current);
        disk.failNothing();
        EXPECT_EQ(lastBox(), QString::fromUtf8(row.said) + QLatin1Char('\n') + PlacedFailureReason(GetParam().Errno, testenv::RefusingDisk::WrittenFile(book)));
        EXPECT_EQ(testenv::rowsText(*conn.GetConnection(), setting), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, BudgetOnRefusingDisk, ::testing::ValuesIn(testenv::DiskRefusals),
                         [](const ::testing::TestParamInfo<DiskRefusal> &info) { return std::string(info.param.name); });

} // namespace
} // namespace planning_refused_disk_test
