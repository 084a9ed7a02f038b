// A row posted from the cash register's grid while another program holds the book (its own write
// under way for longer than a post waits): Return is refused with the box that says the book is in
// use, the row stays in editing with what was typed (a stored row with the user's change), nothing
// is stored, and once the holder lets go the same Return stores the row once; the grid then offers
// its new row again.
#include "CashRegisterFixture.h"

#include "GridKeys.h"

#include "BookHolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace held_book_post_test {

using namespace registertest;
using registers::TDealRowState;

namespace {

struct HeldRow
{
    const char *name;
    bool stored; // an edited stored row, else a new row
};

void PrintTo(const HeldRow &R, std::ostream *Os) { *Os << R.name; }

class HeldBookPost : public CashRegisterTest, public ::testing::WithParamInterface<HeldRow>
{
protected:
    // Another program with a write of its own begun on the book, until release.
    void hold()
    {
        holder.emplace(book, testenv::BookHolder::Write);
        ASSERT_TRUE(holder->ready()) << holder->why();
    }
    void release() { holder.reset(); }
    std::optional<testenv::BookHolder> holder;
};

TEST_P(HeldBookPost, TheRefusedRowStaysAndTheSameReturnStoresItOnce)
{
    const bool stored = GetParam().stored;
    const int kept = addTrans(CashAcct, -25, day(2026, 12, 1));
    openCash();
    auto *g = focusedGrid();
    int row = newRow();
    QString typed;
    if (stored) {
        row = 0;
        ASSERT_EQ(cash->Rows.Value(row, QStringLiteral("ID")).toInt(), kept);
        ASSERT_TRUE(cash->Rows.MoveTo(row));
        typed = QStringLiteral("30");
    } else {
        cash->ChooseCategory(Meals);
        typed = QStringLiteral("8");
    }
    ASSERT_TRUE(cash->Rows.SetText(QStringLiteral("Exp"), typed));
    g->setCurrentIndex(g->RowModel()->index(row, g->ColumnOf(QStringLiteral("Exp"))));
    pump();
    const TDealRowState editing = stored ? TDealRowState::Edit : TDealRowState::Insert;
    ASSERT_EQ(cash->Rows.State(), editing);
    const QString before = bookState();
    const int transactions = bookCount();

    hold();
    ASSERT_FALSE(HasFatalFailure());
    boxes.clear();
    press(g, Qt::Key_Return);
    pump();
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().text.startsWith(QStringLiteral("保存失败\n账簿正在被其他程序或用户使用"))) << boxes.back().text;
    EXPECT_EQ(cash->Rows.State(), editing) << "the refused row stays in editing";
    EXPECT_EQ(cash->Rows.CurrentRow(), row);
    EXPECT_EQ(cash->Rows.Value(QStringLiteral("Exp")).toDouble(), typed.toDouble());
    if (!stored)
        EXPECT_EQ(cash->Rows.Value(QStringLiteral("CategoryID")).toInt(), Meals);
    EXPECT_EQ(bookState(), before);
    shot(cash, QStringLiteral("CashRegister_Held_") + QLatin1String(GetParam().name));
    release();

    // The holder let go: the same Return stores the row, once, and the grid offers its new row.
    boxes.clear();
    press(g, Qt::Key_Return);
    pump();
    for (const auto &box : boxes)
        EXPECT_FALSE(box.text.startsWith(QStringLiteral("保存失败"))) << box.text;
    EXPECT_EQ(bookCount(), transactions + (stored ? 0 : 1));
    const int id = stored ? kept : lastTransId();
    EXPECT_EQ(lineAmounts(id, CashAcct), QString::number(-typed.toInt() * 10000));
    EXPECT_EQ(cash->Rows.State(), TDealRowState::Insert);
    EXPECT_EQ(cash->Rows.CurrentRow(), cash->Rows.StoredCount()) << "the grid's new row";
    EXPECT_EQ(cash->Rows.Value(stored ? row : cash->Rows.StoredCount() - 1, QStringLiteral("ID")).toInt(), id);

    // Return on the empty new row stores nothing more.
    press(g, Qt::Key_Return);
    pump();
    EXPECT_EQ(bookCount(), transactions + (stored ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(Rows, HeldBookPost, ::testing::Values(HeldRow{"NewRow", false}, HeldRow{"StoredRow", true}),
                         [](const ::testing::TestParamInfo<HeldRow> &I) { return std::string(I.param.name); });

} // namespace
} // namespace held_book_post_test
