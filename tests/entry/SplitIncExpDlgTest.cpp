// The split dialog: lines judged by category and amounts, the running total with the account's
// currency, the signs of the saved lines, and a split longer than the grid's 30 lines.
#include "EntryFixture.h"

#include "SplitIncExpDlg.h"

#include "Dropform.h"

#include "IncExp.h"
#include "TransType.h"

#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace split_inc_exp_dlg_test {

using namespace entrytest;

namespace {

using Split = TSplitIncExpDlgFm;

// One grid line as the user fills it: a category and the two amount cells ("" left empty).
struct Line
{
    // A line with category 0 has none: the judging table below uses 0 for lines that hold nothing
    // or only an amount.
    int category;
    const char *income;
    const char *expense;
    const char *note = "";
};

// Writes the lines into the grid from row 0 down, through the cells themselves and not through key
// strokes. The grid must already have a row for each line; a new dialog has 30. Rows past the end
// of the list keep what they held, and so does an amount cell whose text here is "", which makes a
// second call on a used grid an edit and not a fresh start.
void fill(Split *Dialog, const std::vector<Line> &Lines)
{
    QTableWidget *grid = Dialog->dxTreeList();
    for (int i = 0; i < int(Lines.size()); ++i) {
        Dialog->SetLineCategory(i, Lines[size_t(i)].category);
        // A cell left empty is not typed into.
        if (Lines[size_t(i)].income[0])
            grid->item(i, Split::ColInc)->setText(QString::fromLatin1(Lines[size_t(i)].income));
        if (Lines[size_t(i)].expense[0])
            grid->item(i, Split::ColExp)->setText(QString::fromLatin1(Lines[size_t(i)].expense));
        // The note is written even when it is "", so a second call replaces an earlier note,
        // unlike the amounts.
        grid->item(i, Split::ColDesp)->setText(QString::fromUtf8(Lines[size_t(i)].note));
    }
}

class SplitIncExpDlgTest : public EntryTest
{
};

// Follows one split through entry, book and reopening. The amounts go in without a sign, and the
// column gives it: 30 and 20 as expenses and 5 as income make -30 - 20 + 5 = -45.
TEST_F(SplitIncExpDlgTest, LinesAreSavedWithTheirSigns)
{
    QString total;
    // An ASSERT that fails in here leaves only the lambda; the checks after the dialog call still
    // run. Values needed later are therefore carried out through captured variables.
    whenModal<Split>([&](Split *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->dxTreeList()->rowCount(), 30);
        EXPECT_EQ(dialog->Label1()->text(), QStringLiteral("总计(人民币):"));
        fill(dialog, {{Meals, "", "30", "面包"}, {Clothes, "", "20"}, {Windfall, "5", ""}});
        total = dialog->EditTotal()->text();
        EXPECT_TRUE(dialog->EditTotal()->styleSheet().contains(QStringLiteral("#ff0000")));
        setText(dialog, "edDescription", QStringLiteral("超市"));
        shot(dialog, QStringLiteral("SplitIncExpDlg"));
        click(dialog, "btnSaveExit");
    });
    // The result is 1 when the dialog closes by saving; a cancelled dialog gives 2, as the
    // reopening below shows.
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_Split, CashAcct, 0, 0), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(total, QStringLiteral("-45.00"));
    const int id = lastTransId();
    // The helper gives amounts in ten-thousandths, in grid order: 30 as an expense reads -300000
    // and 5 as income 50000.
    EXPECT_EQ(lineAmounts(id, CashAcct), QStringLiteral("-300000,-200000,50000"));
    EXPECT_EQ(value(QStringLiteral("select TransType from TBTransaction where ID=%1").arg(id), QStringLiteral("TransType")).toInt(), 3);
    EXPECT_DOUBLE_EQ(cached(CashAcct, RMB), -45);
    EXPECT_EQ(sounds, QList<int>{1});

    // Reopened: every line with its category, the amount in its own column and the note.
    QStringList shown;
    whenModal<Split>([&](Split *dialog) {
        ASSERT_NE(dialog, nullptr);
        // The number takes %1 first, and the three texts then fill %2 to %4 in one call, so a
        // cell's text is not searched for place marks again.
        for (int i = 0; i < 3; ++i)
            shown << QStringLiteral("%1|%2|%3|%4")
                         .arg(dialog->LineCategory(i))
                         .arg(dialog->dxTreeList()->item(i, Split::ColInc)->text(),
                              dialog->dxTreeList()->item(i, Split::ColExp)->text(),
                              dialog->dxTreeList()->item(i, Split::ColCateId)->text());
        EXPECT_EQ(dialog->EditTotal()->text(), QStringLiteral("-45.00"));
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(id, 0), 2);
    // The side that was not used shows a plain "0", while the used one is formatted with two
    // decimals.
    EXPECT_EQ(shown, QStringList({QStringLiteral("111|0|30.00|早午晚餐"), QStringLiteral("129|0|20.00|衣服裤子"),
                                  QStringLiteral("109|5.00|0|意外来钱")}));
}

// A disk that refuses the book's write: the split entry says why and keeps its lines.
TEST_F(SplitIncExpDlgTest, ARefusedDiskSaysWhy)
{
    // The cast in the fill step relies on TTT_Split opening this very dialog, so the type given
    // here and the class cast to must be changed together.
    expectEveryRefusedSaveSaysWhy({{"Split", TTT_Split, CashAcct,
        [](TTransDlgFm *dialog) {
            fill(static_cast<Split *>(dialog), {{Meals, "", "30", "面包"}, {Windfall, "5", ""}});
            setText(dialog, "edDescription", QStringLiteral("超市"));
        }}});
}

TEST_F(SplitIncExpDlgTest, TheTotalIsRedBelowZeroAndNamesTheCurrency)
{
    whenModal<Split>([&](Split *dialog) {
        ASSERT_NE(dialog, nullptr);
        fill(dialog, {{Meals, "", "1234.5"}});
        EXPECT_EQ(dialog->EditTotal()->text(), QStringLiteral("-1,234.50"));
        EXPECT_TRUE(dialog->EditTotal()->styleSheet().contains(QStringLiteral("#ff0000")));
        // The same row now gets an income while the call leaves its expense cell alone. The total
        // must be 2,000.00 and not 2000 - 1234.5 = 765.50. It also shows that a category used for
        // expenses so far accepts an income: the column decides the sign.
        fill(dialog, {{Meals, "2000", ""}});
        EXPECT_EQ(dialog->EditTotal()->text(), QStringLiteral("2,000.00"));
        EXPECT_FALSE(dialog->EditTotal()->styleSheet().contains(QStringLiteral("#ff0000")));
        dialog->SelAcct()->SetKey(DollarAcct);
        // Setting the key by code is followed by the list's own close handler, called by hand as
        // if the user had just picked the account; the caption is expected to change with it.
        dialog->SelAcct()->OnCloseUp(dialog->SelAcct());
        EXPECT_EQ(dialog->Label1()->text(), QStringLiteral("总计(美元):"));
        // With no account there is no currency to name, so the brackets go as well.
        dialog->SelAcct()->SetKey(0);
        dialog->UpdateTotalCaption();
        EXPECT_EQ(dialog->Label1()->text(), QStringLiteral("总计:"));
        click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_Split, CashAcct, 0, 0);
}

// One case of the judging table: what is typed, and either the refusal with the row it points to
// or the amounts that reach the book.
struct Judged
{
    const char *name;
    std::vector<Line> lines;
    const char *message; // empty: saved
    // Counted from 0 and compared only when a message is expected; the cases that save carry -1 as
    // a filler.
    int focusLine;
    const char *saved; // the account's line amounts when saved
};

// gtest finds this function through the namespace of its argument, so it has to stay beside the
// struct; without it a failing case would be printed as raw bytes.
void PrintTo(const Judged &j, std::ostream *os) { *os << j.name; }

class SplitJudgeTest : public SplitIncExpDlgTest, public ::testing::WithParamInterface<Judged>
{
};

// Each case saves once and then takes one of two ways: a refusal must keep the dialog open, point
// to the row and write no transaction, while a good split must close the dialog without a box.
TEST_P(SplitJudgeTest, LinesAreJudgedFromTheTop)
{
    const Judged j = GetParam();
    int focusLine = -1;
    bool open = false;
    whenModal<Split>([&](Split *dialog) {
        ASSERT_NE(dialog, nullptr);
        fill(dialog, j.lines);
        click(dialog, "btnSaveExit");
        open = dialog->isVisible();
        focusLine = dialog->dxTreeList()->currentRow();
        // A refused save leaves the dialog up, and the modal call below returns only once it is
        // closed, so it is cancelled here. After a good save it is closed already.
        if (open)
            click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_Split, CashAcct, 0, 0);
    if (j.message[0]) {
        EXPECT_TRUE(open);
        EXPECT_EQ(lastBox(), QString::fromUtf8(j.message));
        EXPECT_EQ(focusLine, j.focusLine);
        EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0);
    } else {
        EXPECT_FALSE(open);
        EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
        EXPECT_EQ(lineAmounts(lastTransId(), CashAcct), QString::fromLatin1(j.saved));
    }
}

// The first faulty line wins: in BothAmounts rows 1 and 2 are both wrong and row 1 is focused. An
// amount without a category does not count as a line, so alone it gets the same message as an
// empty grid, and beside good lines it is skipped: in EmptyLinesSkipped the 9 is dropped and only
// -2 and 1 are saved, as -20000,10000. A category needs an amount, and blanks are none, but a
// typed 0 is one and is saved as 0.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitJudgeTest,
    ::testing::Values(
        Judged{"BothAmounts", {{Meals, "", "3"}, {Clothes, "4", "5"}, {Meals, "6", "7"}}, "请正确填写收支项目和收支金额!", 1, ""},
        Judged{"AllEmpty", {}, "请填写收支项目和收支金额!", 0, ""},
        Judged{"AmountsWithoutCategory", {{0, "", "3"}}, "请填写收支项目和收支金额!", 0, ""},
        Judged{"CategoryWithoutAmount", {{Windfall, "1", ""}, {Meals, "", ""}}, "请正确填写收支项目和收支金额!", 1, ""},
        Judged{"CategoryWithABlankAmount", {{Meals, "  ", ""}}, "请正确填写收支项目和收支金额!", 0, ""},
        Judged{"CategoryWithATypedZero", {{Meals, "0", ""}}, "", -1, "0"},
        Judged{"EmptyLinesSkipped", {{0, "", ""}, {Meals, "", "2"}, {0, "9", ""}, {Windfall, "1", "0"}}, "", -1,
               "-20000,10000"},
        Judged{"NegativeIncomeIsAnExpense", {{Meals, "-12", ""}}, "", -1, "-120000"}),
    [](const ::testing::TestParamInfo<Judged> &info) { return std::string(info.param.name); });

// Amounts come in here by two ways, real key strokes in the cell's editor and text set on the
// cell, and the total is followed across three rows.
TEST_F(SplitIncExpDlgTest, TypedAmountsKeepOneSideOfALine)
{
    whenModal<Split>([&](Split *dialog) {
        ASSERT_NE(dialog, nullptr);
        QTableWidget *grid = dialog->dxTreeList();
        dialog->SetLineCategory(0, Meals);
        grid->item(0, Split::ColExp)->setText(QStringLiteral("8"));
        // Typing an income clears the expense.
        grid->setFocus();
        grid->setCurrentCell(0, Split::ColInc);
        // The editor exists only while the cell is being edited, so it must be opened before it
        // can be looked up by its name.
        grid->editItem(grid->item(0, Split::ColInc));
        auto *editor = grid->findChild<QLineEdit *>(QStringLiteral("ColIncEdit"));
        ASSERT_NE(editor, nullptr);
        editor->clear();
        QTest::keyClicks(editor, QStringLiteral("10"));
        EXPECT_EQ(grid->item(0, Split::ColExp)->text(), QStringLiteral("0"));
        // Moving to another cell ends the edit. Only then are both sides formatted: "10" becomes
        // "10.00" and the "0" put in during typing becomes "0.00".
        grid->setCurrentCell(0, Split::ColDesp);
        EXPECT_EQ(grid->item(0, Split::ColInc)->text(), QStringLiteral("10.00"));
        EXPECT_EQ(grid->item(0, Split::ColExp)->text(), QStringLiteral("0.00"));
        EXPECT_EQ(dialog->EditTotal()->text(), QStringLiteral("10.00"));
        // A negative income becomes an expense of the same size.
        grid->item(1, Split::ColInc)->setText(QStringLiteral("-12"));
        EXPECT_EQ(grid->item(1, Split::ColExp)->text(), QStringLiteral("12.00"));
        EXPECT_EQ(grid->item(1, Split::ColInc)->text(), QStringLiteral("0.00"));
        // And a negative expense an income.
        grid->item(2, Split::ColExp)->setText(QStringLiteral("-3.5"));
        EXPECT_EQ(grid->item(2, Split::ColInc)->text(), QStringLiteral("3.50"));
        // 10 - 12 + 3.5 = 1.50. Rows 1 and 2 have no category, so the running total counts lines
        // that a save would skip.
        EXPECT_EQ(dialog->EditTotal()->text(), QStringLiteral("1.50"));
        // Text that is no number is refused by the cell.
        for (const QString &bad : {QStringLiteral("abc"), QStringLiteral("12,34.5")}) {
            // Emptied for each text, so that the box found afterwards belongs to this text and not
            // to the one before. The second text is a number with its comma in the wrong place.
            boxes.clear();
            EXPECT_FALSE(dialog->dxTreeListEditValidate(Split::ColInc, bad));
            EXPECT_EQ(lastBox(), QStringLiteral("请输入正确的收支金额!"));
        }
        // An empty cell is allowed, or an amount could not be deleted again.
        EXPECT_TRUE(dialog->dxTreeListEditValidate(Split::ColInc, QString()));
        // "清除" empties every line.
        click(dialog, "BtnClear");
        EXPECT_EQ(dialog->LineCategory(0), 0);
        EXPECT_EQ(dialog->EditTotal()->text(), QStringLiteral("0.00"));
        click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_Split, CashAcct, 0, 0);
}

// The split is saved without the dialog, since a new grid has too few rows for it, and is then
// opened and saved unchanged. Line n holds -n, so a lost or cut line shows in the count as well as
// in the sum.
TEST_F(SplitIncExpDlgTest, ASplitLongerThanTheGridKeepsEveryLine)
{
    TSplit split;
    split.SetAcctID(CashAcct);
    split.SetTransDate(jetdate::today());
    for (int i = 0; i < 35; ++i)
        split.Items.push_back({Meals, Currency::fromUnits(-(i + 1)), QStringLiteral("第%1行").arg(i + 1)});
    ASSERT_TRUE(split.Save());
    int rows = 0;
    whenModal<Split>([&](Split *dialog) {
        ASSERT_NE(dialog, nullptr);
        rows = dialog->dxTreeList()->rowCount();
        // Row 34 is the 35th line; its -35 stands without a sign in the expense column.
        EXPECT_EQ(dialog->dxTreeList()->item(34, Split::ColExp)->text(), QStringLiteral("35.00"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(split.ID, 0), 1);
    EXPECT_EQ(rows, 35);
    EXPECT_EQ(count(QStringLiteral("from TBStatement where TransId=%1 and AcctID=%2").arg(split.ID).arg(CashAcct)), 35);
    // 1 + 2 + ... + 35 = 35 * 36 / 2 = 630, all expenses. The sum takes every transaction of the
    // account, so lines left over from the first save would show up here. Unlike the helper's
    // texts, this amount is in whole units.
    EXPECT_EQ(value(QStringLiteral("select sum(Amount) as S from TBStatement where AcctID=%1").arg(CashAcct), QStringLiteral("S")).toDouble(),
              -630);
}

// Reopened from an account's row as a split ("活动类型改为"), every line shows and keeps its note.
TEST_F(SplitIncExpDlgTest, ASplitReopenedFromItsAccountKeepsEveryNote)
{
    TSplit split;
    split.SetAcctID(CashAcct);
    split.SetTransDate(jetdate::today());
    split.Items.push_back({Meals, Currency::fromUnits(-30), QStringLiteral("面包")});
    split.Items.push_back({Windfall, Currency::fromUnits(5), QStringLiteral("红包")});
    ASSERT_TRUE(split.Save());
    QStringList notes;
    whenModal<Split>([&](Split *dialog) {
        ASSERT_NE(dialog, nullptr);
        for (int i = 0; i < 2; ++i)
            notes << dialog->dxTreeList()->item(i, Split::ColDesp)->text();
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::EditAcctTransaction(split.ID, TTT_Split, CashAcct, 0), 1) << lastBox().toStdString();
    EXPECT_EQ(notes, QStringList({QStringLiteral("面包"), QStringLiteral("红包")}));
    TSplit back;
    ASSERT_TRUE(back.Load(split.ID));
    ASSERT_EQ(back.Items.size(), 2u);
    EXPECT_EQ(back.Items[0].Description, QStringLiteral("面包"));
    EXPECT_EQ(back.Items[1].Description, QStringLiteral("红包"));
}

// The account stays for the next entry while the lines are emptied, so several splits of one
// account can follow each other.
TEST_F(SplitIncExpDlgTest, SaveAndNewReturnsToThirtyEmptyLines)
{
    int rows = 0, category = -1;
    QString account;
    whenModal<Split>([&](Split *dialog) {
        ASSERT_NE(dialog, nullptr);
        fill(dialog, {{Meals, "", "3"}});
        click(dialog, "btnSaveNew");
        rows = dialog->dxTreeList()->rowCount();
        category = dialog->LineCategory(0);
        account = dialog->SelAcct()->text();
        click(dialog, "btnCancel");
    });
    // The result is that of the last step, the cancel, although one split was saved before it; the
    // count below shows that the emptied second entry added nothing.
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_Split, BankAcct, 0, 0), 2);
    EXPECT_EQ(rows, 30);
    EXPECT_EQ(category, 0);
    EXPECT_EQ(account, QStringLiteral("工资卡"));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 1);
}

// The lines are good here, so the missing account alone stops the save. The dialog has to be still
// open after it for the cancel to give 2.
TEST_F(SplitIncExpDlgTest, NoAccountNoSplit)
{
    whenModal<Split>([&](Split *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->SelAcct()->Key(), 0) << "no fallback to the first account";
        fill(dialog, {{Meals, "", "3"}});
        click(dialog, "btnSaveExit");
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_Split, 0, 0, 0), 2);
    EXPECT_EQ(lastBox(), QStringLiteral("请选择收支账户"));
}

// A line's category is chosen from the category list over its cell; "<无>" empties the line.
TEST_F(SplitIncExpDlgTest, TheCategoryListOverALine)
{
    QStringList names;
    // These start with values that neither choice can leave behind, so a popup that never ran
    // cannot pass for a right result; the "x" below does the same for the cell's text.
    int chosen = -1, cleared = -1;
    QString cellText = QStringLiteral("x");
    whenModal<Split>([&](Split *dialog) {
        ASSERT_NE(dialog, nullptr);
        // The handler is set before the button is pressed, because the list is opened and answered
        // within that call and the line's category is read straight after it.
        whenPopup<TDropFM>([&](TDropFM *popup) {
            ASSERT_NE(popup, nullptr);
            auto *list = popup->findChild<QTreeWidget *>();
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < 3 && i < list->topLevelItemCount(); ++i)
                names << list->topLevelItem(i)->text(TDropFM::colData1);
            // The search goes through all levels, as a category may stand below a parent, and
            // matches part of the text.
            const QList<QTreeWidgetItem *> rows = list->findItems(QStringLiteral("衣服裤子"), Qt::MatchContains | Qt::MatchRecursive,
                                                                  TDropFM::colData1);
            ASSERT_FALSE(rows.isEmpty());
            list->setCurrentItem(rows.first());
            QTest::keyClick(list, Qt::Key_Return);
        });
        dialog->ColCateIdEditButtonClick(2);
        chosen = dialog->LineCategory(2);
        whenPopup<TDropFM>([](TDropFM *popup) {
            ASSERT_NE(popup, nullptr);
            auto *list = popup->findChild<QTreeWidget *>();
            // The first entry is the one that empties the line; the names gathered from the first
            // popup confirm that below.
            list->setCurrentItem(list->topLevelItem(0));
            QTest::keyClick(list, Qt::Key_Return);
        });
        dialog->ColCateIdEditButtonClick(2);
        cleared = dialog->LineCategory(2);
        cellText = dialog->dxTreeList()->item(2, Split::ColCateId)->text();
        click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_Split, CashAcct, 0, 0);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.first(), QStringLiteral("<无>"));
    EXPECT_EQ(chosen, Clothes);
    EXPECT_EQ(cleared, 0);
    EXPECT_TRUE(cellText.isEmpty());
}

} // namespace
} // namespace split_inc_exp_dlg_test
