// A budget amount typed onto a disk that refuses the book's write: the page says "保存失败！" and,
// on the next line, why; the typed value stays in its cell and the book keeps what it had.
#include "PlanningFixture.h"

#include "Budget.h"
#include "BudgetFm.h"
#include "JetDate.h"

#include "RefusingDisk.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace planning_refused_disk_test {

using namespace plantest;
using testenv::DiskRefusal;

namespace {

constexpr int Interest = 52; // an income category without children

class BudgetOnRefusingDisk : public PlanningTest, public ::testing::WithParamInterface<DiskRefusal>
{
};

TEST_P(BudgetOnRefusingDisk, TheBudgetPageSaysWhyAndKeepsTheTypedValue)
{
    planning::TodaySource() = [] { return jetdate::encodeDate(2024, 3, 15); };
    EnsureDefaultBudget();
    const QString budgets = QStringLiteral("SELECT * FROM TBBudgetItem ORDER BY ID");
    const QString before = testenv::rowsText(*conn.GetConnection(), budgets);
    testenv::RefusingDisk disk(conn, book);
    auto page = std::make_unique<TBudgetFM>();
    page->resize(1000, 700);
    page->show();
    page->RefreshData();
    pump();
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

INSTANTIATE_TEST_SUITE_P(Disks, BudgetOnRefusingDisk, ::testing::ValuesIn(testenv::DiskRefusals),
                         [](const ::testing::TestParamInfo<DiskRefusal> &info) { return std::string(info.param.name); });

} // namespace
} // namespace planning_refused_disk_test
