// The budget page, its new-table dialog and the diary on a disk that refuses the book's write: each
// says its failure text and, on the next line, why; what was typed stays and the book keeps what it had.
#include "PlanningFixture.h"

#include "Budget.h"
#include "AddBudget.h"
#include "BudgetFm.h"
#include "EditDiary.h"
#include "JetDate.h"

#include "RefusingDisk.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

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

TEST_P(BudgetOnRefusingDisk, TheBudgetPageSaysWhyAndKeepsTheTypedValue)
{
    planning::TodaySource() = [] { return jetdate::encodeDate(2024, 3, 15); };
    EnsureDefaultBudget();
    const QString budgets = QStringLiteral("SELECT * FROM TBBudgetItem ORDER BY ID");
    const QString before = testenv::rowsText(*conn.GetConnection(), budgets);
    testenv::RefusingDisk disk(conn, book);
    auto page = openPage();
    QTreeWidgetItem *row = page->CategoryRow(Interest);
    ASSERT_NE(row, nullptr);
    disk.failNextWrite(GetParam().Errno);
    EXPECT_FALSE(page->TypeCell(row, 3, QStringLiteral("77")));
    disk.failNothing();
    EXPECT_EQ(lastBox(), QStringLiteral("保存失败！\n") + QString::fromUtf8(GetParam().reason));
    EXPECT_EQ(row->text(3), QStringLiteral("77"));
    EXPECT_TRUE(page->Edited());
    EXPECT_EQ(testenv::rowsText(*conn.GetConnection(), budgets), before);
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
    EXPECT_EQ(lastBox(), QStringLiteral("保存失败！\n") + QString::fromUtf8(GetParam().reason));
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
    EXPECT_EQ(lastBox(), QStringLiteral("日记保存失败，请重试。\n") + QString::fromUtf8(GetParam().reason));
    EXPECT_EQ(testenv::rowsText(*conn.GetConnection(), notes), before);
}

INSTANTIATE_TEST_SUITE_P(Disks, BudgetOnRefusingDisk, ::testing::ValuesIn(testenv::DiskRefusals),
                         [](const ::testing::TestParamInfo<DiskRefusal> &info) { return std::string(info.param.name); });

} // namespace
} // namespace planning_refused_disk_test
