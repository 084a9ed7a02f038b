/*
 * Tests the search over a grid's records, first the text comparison alone and then the dialog that
 * uses it. The comparison runs through a table of field and search texts and needs no window or
 * data. The dialog tests share a fixture with a three-row table, a grid over it and the global
 * pointer FindDlgFM, which is null while no dialog is open. A test opens the dialog on the data
 * set and the grid, picks a column and presses its buttons. Results are read from the data set's
 * current record, which a hit moves.
 */
#include "FindDlg.h"
#include "LsBrowseGrid.h"
#include "ShellFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace find_dlg_test {

using namespace shelltest;
using shell::TLsBrowseGrid;

namespace {

TEST(FindText, Matches)
{
    const struct
    {
        QString field, search;
        bool date, match;
    } cases[] = {
        {QStringLiteral("100.00"), QStringLiteral("100"), false, true},       // equal numbers
        {QStringLiteral("100.00"), QStringLiteral("10"), false, false},       // numbers that differ: no text match either
        {QStringLiteral("1,000.50"), QStringLiteral("1000.5"), false, true},  // commas left out
        {QStringLiteral("工资收入"), QStringLiteral("资收"), false, true},      // part of a text
        {QStringLiteral("工资收入"), QStringLiteral(" 资收 "), false, true},    // trimmed
        {QStringLiteral("工资收入"), QStringLiteral("奖金"), false, false},
        {QStringLiteral("2005-03-05"), QStringLiteral("2005-3-5"), true, true},
        {QStringLiteral("2005-03-5"), QStringLiteral("2005-3-5"), true, true},
        {QStringLiteral("2005-3-05"), QStringLiteral("2005-3-5"), true, true},
        {QStringLiteral("2005-03-05"), QStringLiteral("2005-3-5"), false, false}, // only date fields
        {QStringLiteral("2005-03-15"), QStringLiteral("2005-3-5"), true, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FindTextMatches(c.field, c.search, c.date), c.match)
            << c.field.toStdString() << " / " << c.search.toStdString();
}

class FindDialog : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Amount is a text field, so '100.00' keeps its decimals and a search for 100 has to
        // compare values. Memo holds 工资 in records 2 and 3, which gives that search a second hit
        // and then an end.
        native(QStringLiteral("create table TBFindProbe (ID integer primary key, Amount text(20), Memo text(50), "
                              "Day datetime)"));
        exec(QStringLiteral("insert into TBFindProbe (ID, Amount, Memo, Day) values (1, '50', '房租', #2005-01-01#)"));
        exec(QStringLiteral("insert into TBFindProbe (ID, Amount, Memo, Day) values (2, '100.00', '工资收入', #2005-03-05#)"));
        exec(QStringLiteral("insert into TBFindProbe (ID, Amount, Memo, Day) values (3, '7', '工资补发', #2006-01-02#)"));
        grid = new TLsBrowseGrid(&window);
        grid->setObjectName(QStringLiteral("dbgList"));
        // The order here differs from the table's: Amount is column 0, Memo 1, Day 2 and ID 3.
        // Tests that hide a column count by this order.
        grid->SetColumns({{QStringLiteral("Amount"), QStringLiteral("金额")},
                          {QStringLiteral("Memo"), QStringLiteral("说明"), 0, 120},
                          {QStringLiteral("Day"), QStringLiteral("日期"), 0, 100},
                          {QStringLiteral("ID"), QStringLiteral("编号")}});
        ASSERT_TRUE(q->OpenSQL(QStringLiteral("select * from TBFindProbe order by ID")));
        grid->SetDataSet(q.get());
        window.resize(400, 200);
        grid->resize(window.size());
        window.show();
    }
    void TearDown() override
    {
        // Closed first, while the grid and the data set it was opened with still exist; the grid
        // goes later, with the fixture's window.
        CloseFindDlg();
        ShellTest::TearDown();
    }
    jet::DataSet *set() { return q->GetADOQuery(); }
    // The list is not dropped down here, so the close-up handler is called by hand once the index
    // is set. A caption that is not listed gives index -1, which clears the selection.
    void choose(const QString &caption)
    {
        QComboBox *list = FindDlgFM->ComboBox1();
        list->setCurrentIndex(list->findText(caption));
        FindDlgFM->ComboBox1CloseUp();
    }
    // click() does nothing on a disabled button, so a search needs RzButtonOk to be enabled after
    // the text is set.
    void search(const QString &text)
    {
        FindDlgFM->Edit1()->setText(text);
        FindDlgFM->RzButtonOk()->click();
    }
    int currentId() { return set()->FieldByName(QStringLiteral("ID"))->AsInteger(); }

    // Owns the grid as its child, so the raw pointer below is not deleted by hand.
    QWidget window;
    TLsBrowseGrid *grid = nullptr;
};

TEST_F(FindDialog, OpensOverTheVisibleColumnsWithTheCurrentValue)
{
    // Column 2 is Day, so 日期 must be missing from the captions. Record 2 supplies the 100.00
    // expected in the edit field.
    grid->setColumnHidden(2, true);
    set()->SetRecNo(2);
    ShowFindDlg(set(), grid, 0);
    ASSERT_NE(FindDlgFM, nullptr);
    EXPECT_TRUE(FindDlgFM->isVisible());
    EXPECT_FALSE(FindDlgFM->isModal());
    EXPECT_TRUE(FindDlgFM->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(FindDlgFM->windowTitle(), QStringLiteral("查找"));
    QStringList captions;
    for (int i = 0; i < FindDlgFM->ComboBox1()->count(); ++i)
        captions << FindDlgFM->ComboBox1()->itemText(i);
    EXPECT_EQ(captions, QStringList({QStringLiteral("金额"), QStringLiteral("说明"), QStringLiteral("编号")}));
    EXPECT_EQ(FindDlgFM->Edit1()->text(), QStringLiteral("100.00"));
    EXPECT_TRUE(FindDlgFM->RzButtonOk()->isEnabled());

    // A second call while it is open does nothing.
    TFindDlgFM *first = FindDlgFM;
    ShowFindDlg(set(), grid, 0);
    EXPECT_EQ(FindDlgFM, first);

    CloseFindDlg();
    EXPECT_EQ(FindDlgFM, nullptr);
    ShowFindDlg(set(), grid, 2);
    ASSERT_NE(FindDlgFM, nullptr);
    EXPECT_EQ(FindDlgFM->ComboBox1()->count(), 2);
}

TEST_F(FindDialog, NothingOpensOnAnEmptySet)
{
    // No ID is above 99, so the query succeeds but has no current record to search from.
    ASSERT_TRUE(q->OpenSQL(QStringLiteral("select * from TBFindProbe where ID > 99")));
    grid->Refresh();
    ShowFindDlg(set(), grid, 0);
    EXPECT_EQ(FindDlgFM, nullptr);
    ShowFindDlg(nullptr, grid, 0);
    EXPECT_EQ(FindDlgFM, nullptr);
}

TEST_F(FindDialog, FindsNumbersTextsAndDatesAndReportsTheEnd)
{
    ShowFindDlg(set(), grid, 0);
    ASSERT_NE(FindDlgFM, nullptr);
    choose(QStringLiteral("金额"));
    search(QStringLiteral("100"));
    EXPECT_EQ(currentId(), 2);
    // Rows count from 0 and records from 1, so record 2 is row 1.
    EXPECT_EQ(grid->currentIndex().row(), 1) << "the grid shows the hit";

    choose(QStringLiteral("日期"));
    FindDlgFM->RzButton1()->click();
    search(QStringLiteral("2005-3-5"));
    EXPECT_EQ(currentId(), 2);

    // Record 2 is already current and still counts as the first hit for the new column and text.
    // The same button pressed again must go on to record 3.
    choose(QStringLiteral("说明"));
    search(QStringLiteral("工资"));
    EXPECT_EQ(currentId(), 2);
    FindDlgFM->RzButtonOk()->click();
    EXPECT_EQ(currentId(), 3) << "the next hit";
    ASSERT_TRUE(boxes.empty());
    FindDlgFM->RzButtonOk()->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("查找完毕，找不到\"工资\""));
    // The mask keeps the icon bits, so the button bits in the same value don't matter.
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(set()->RecNo(), set()->RecordCount()) << "the last record stays current";
    EXPECT_FALSE(FindDlgFM->RzButtonOk()->isEnabled());

    // The failed search left RzButtonOk disabled, so RzButton1 is pressed before the next one. 10
    // is part of the text 100.00, but as numbers they differ, and 50 and 7 don't match either: a
    // second box must come.
    choose(QStringLiteral("金额"));
    FindDlgFM->RzButton1()->click();
    search(QStringLiteral("10"));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, QStringLiteral("查找完毕，找不到\"10\""));
}

TEST_F(FindDialog, CancelClosesAndFreesIt)
{
    ShowFindDlg(set(), grid, 0);
    ASSERT_NE(FindDlgFM, nullptr);
    // A QPointer turns null when its object is deleted, which tells a freed dialog from one that
    // was merely hidden.
    QPointer<TFindDlgFM> dialog = FindDlgFM;
    const QString out = qEnvironmentVariable("LARKSPEND_GRAB_DIR");
    if (!out.isEmpty())
        dialog->grab().save(out + QStringLiteral("/find-dialog.png"));
    dialog->RzButton2()->click();
    pump();
    EXPECT_EQ(FindDlgFM, nullptr);
    EXPECT_TRUE(dialog.isNull());
    ShowFindDlg(set(), grid, 0);
    EXPECT_NE(FindDlgFM, nullptr) << "a new one opens";
}

} // namespace
} // namespace find_dlg_test
