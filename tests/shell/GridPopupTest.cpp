/*
 * Tests the popup that lists a grid's columns and hides or shows them, and the saving of a grid's
 * column layout in an ini file. The fixture puts five columns with different tags over the
 * category table, and the tests compare the popup's rows with the grid's own column state. Most
 * call the popup directly; one goes through the heading's context menu signal. The layout test
 * saves from one grid and reads back through others, where object name, section and column count
 * decide whether the layout is taken.
 */
#include "GridPopup.h"
#include "LsEditGrid.h"
#include "PopupDriver.h"
#include "PrivateProfile.h"
#include "ShellFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace grid_popup_test {

using namespace shelltest;
using shell::TCustColumnFm;
using shell::TLsBrowseGrid;
using shell::TLsEditGrid;
using shell::TLsGridColumn;

namespace {

class ColumnChooser : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(q->OpenSQL(QStringLiteral("select * from TBCategory order by ID")));
        grid = new TLsEditGrid(&window);
        grid->setObjectName(QStringLiteral("dbgList"));
        grid->SetColumns(columns());
        grid->SetDataSet(q.get());
        // The window stays hidden here. Tests that need it on screen show it themselves, and the
        // layout test must first set the ini names.
        window.resize(500, 260);
        grid->resize(window.size());
    }
    // The third value is the tag the chooser goes by: -1 keeps a column out of the list, 100 lists
    // it as fixed, and 0 lets it be switched. The fourth is the width, so column 2 starts at 140.
    static QList<TLsGridColumn> columns()
    {
        return {{QStringLiteral("ID"), QStringLiteral("编号"), -1, 40},
                {QStringLiteral("CName"), QStringLiteral("类别名称"), 100, 120},
                {QStringLiteral("Description"), QStringLiteral("说明"), 0, 140},
                {QStringLiteral("CType"), QStringLiteral("类型"), 0, 60},
                {QStringLiteral("Freq"), QStringLiteral("次数"), 0, 60}};
    }
    // Gives -1 for a caption that is not listed, which is how the tests see that a column was left
    // out.
    int rowOf(const TCustColumnFm &form, const QString &caption)
    {
        for (int r = 0; r < form.RowCount(); ++r)
            if (form.CaptionOfRow(r) == caption)
                return r;
        return -1;
    }
    // Sends a real mouse click to the middle of the row. The rectangle is in viewport coordinates,
    // so the viewport gets the click, and the form has to be shown for the row to have a place.
    void clickRow(TCustColumnFm &form, int row)
    {
        QTreeWidget *list = form.DtlCustColumn;
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    QWidget window;
    TLsEditGrid *grid = nullptr;
};

TEST_F(ColumnChooser, ListsTheColumnsByTheirTags)
{
    grid->setColumnHidden(4, true);
    TCustColumnFm form;
    form.Fill(grid);
    ASSERT_EQ(form.RowCount(), 4) << "the column tagged -1 is not listed";
    EXPECT_EQ(rowOf(form, QStringLiteral("编号")), -1);
    const struct
    {
        QString caption;
        int column;
        QString value;
    } rows[] = {{QStringLiteral("类别名称"), 1, QStringLiteral("NotCheck")},
                {QStringLiteral("说明"), 2, QStringLiteral("True")},
                {QStringLiteral("类型"), 3, QStringLiteral("True")},
                {QStringLiteral("次数"), 4, QStringLiteral("False")}};
    // Column 0 is not listed, so row r stands for column r + 1. A row number must not be used as a
    // column number.
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(form.CaptionOfRow(r), rows[r].caption);
        EXPECT_EQ(form.ColumnOfRow(r), rows[r].column);
        EXPECT_EQ(form.CheckValueOfRow(r), rows[r].value);
    }
    // Four rows give 4 * 16 + 36 = 100. The column left out adds no height.
    EXPECT_EQ(form.height(), 4 * 16 + 36);
    EXPECT_EQ(form.width(), 138);
}

TEST_F(ColumnChooser, AClickHidesAndShowsAColumnButNeverTheFixedOne)
{
    window.show();
    TCustColumnFm form;
    form.Fill(grid);
    form.show();
    const int type = rowOf(form, QStringLiteral("类型"));
    clickRow(form, type);
    EXPECT_TRUE(grid->isColumnHidden(3));
    EXPECT_EQ(form.CheckValueOfRow(type), QStringLiteral("False"));
    clickRow(form, type);
    EXPECT_FALSE(grid->isColumnHidden(3));
    EXPECT_EQ(form.CheckValueOfRow(type), QStringLiteral("True"));

    const int fixed = rowOf(form, QStringLiteral("类别名称"));
    // The fixed row is tried by mouse and by a direct call, since neither way may hide column 1.
    clickRow(form, fixed);
    form.ClickRow(fixed);
    EXPECT_FALSE(grid->isColumnHidden(1));
    EXPECT_EQ(form.CheckValueOfRow(fixed), QStringLiteral("NotCheck"));
}

TEST_F(ColumnChooser, AnEditPendingInTheColumnIsWrittenBeforeItGoes)
{
    window.show();
    QApplication::setActiveWindow(&window);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 2));
    grid->edit(grid->currentIndex());
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(editor, nullptr);
    // The text is now in the editor alone. Hiding the column has to write it to the field before
    // the editor goes, or the entry would be lost.
    editor->setText(QStringLiteral("写进记录"));
    TCustColumnFm form;
    form.Fill(grid);
    form.ClickRow(rowOf(form, QStringLiteral("说明")));
    EXPECT_TRUE(grid->isColumnHidden(2));
    EXPECT_FALSE(grid->Editing());
    EXPECT_EQ(q->GetADOQuery()->FieldByName(QStringLiteral("Description"))->AsString(), QStringLiteral("写进记录"));
    q->GetADOQuery()->Cancel();
}

// A popup that doesn't fit is moved by its own size to the other side of the point: 900 + 138
// passes 1000, so x becomes 900 - 138 = 762. The edges differ: 862 + 138 = 1000 still fits across,
// but 600 + 100 = 700 already flips to 500, and 599 stays.
TEST_F(ColumnChooser, OpensWhereTheScreenHasRoom)
{
    const QRect screen(0, 0, 1000, 700);
    const QSize size(138, 100);
    const struct
    {
        QPoint at, expected;
    } cases[] = {{{10, 10}, {10, 10}},           {{900, 10}, {762, 10}},   {{862, 10}, {862, 10}},
                 {{863, 10}, {725, 10}},         {{10, 600}, {10, 500}},   {{10, 599}, {10, 599}},
                 {{950, 650}, {812, 550}}};
    for (const auto &c : cases)
        EXPECT_EQ(TCustColumnFm::PlaceAt(c.at, size, screen), c.expected) << c.at.x() << "," << c.at.y();
}

TEST_F(ColumnChooser, ARightClickOnTheHeadingsOpensItWhenTheGridAllowsIt)
{
    window.show();
    int opened = 0;
    // Emits the heading's signal directly, so the test does not depend on how the platform turns a
    // right click into a menu request.
    const auto rightClick = [&] {
        QHeaderView *header = grid->horizontalHeader();
        emit header->customContextMenuRequested(QPoint(20, 5));
    };
    whenPopup<TCustColumnFm>([&](TCustColumnFm *form) {
        if (!form)
            return;
        ++opened;
        EXPECT_EQ(shell::CustColumnFm, form);
        EXPECT_EQ(form->RowCount(), 4);
        QTest::keyClick(form, Qt::Key_Return);
    });
    rightClick();
    EXPECT_EQ(opened, 0) << "the grid does not offer the chooser by default";
    pump();

    grid->ShowColumnListPopup = true;
    whenPopup<TCustColumnFm>([&](TCustColumnFm *form) {
        if (!form)
            return;
        ++opened;
        EXPECT_EQ(form->RowCount(), 4);
        shot(form, QStringLiteral("column-chooser"));
        const QString out = qEnvironmentVariable("LARKSPEND_GRAB_DIR");
        if (!out.isEmpty())
            form->grab().save(out + QStringLiteral("/column-chooser.png"));
        QTest::keyClick(form, Qt::Key_Return);
    });
    // The checks follow with no pump() between, so the chooser must have opened, taken the Return
    // key and cleared its global pointer before the signal returns.
    rightClick();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(shell::CustColumnFm, nullptr);
}

TEST_F(ColumnChooser, TheLayoutIsKeptPerGridInItsIniSection)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("DealOption.ini"));
    grid->IniFileName = ini;
    grid->IniSectionName = QStringLiteral("TCashRegisterFmGridOptions");
    window.show();
    // Three changes that differ from a fresh grid: column 3 hidden, column 2 at 177 instead of
    // 140, and column 4 moved to second place.
    grid->setColumnHidden(3, true);
    grid->setColumnWidth(2, 177);
    grid->horizontalHeader()->moveSection(4, 1);
    ASSERT_TRUE(grid->SaveLayout());
    // The grid's object name is the key within the section. The default is empty, so any text read
    // back shows that the key was written.
    EXPECT_FALSE(win::getPrivateProfileString(QStringLiteral("TCashRegisterFmGridOptions"), QStringLiteral("dbgList"),
                                              QString(), ini)
                     .isEmpty());

    // A grid of the same columns takes the layout when it is first shown.
    QWidget other;
    auto *again = new TLsBrowseGrid(&other);
    again->setObjectName(QStringLiteral("dbgList"));
    again->SetColumns(columns());
    again->IniFileName = ini;
    again->IniSectionName = QStringLiteral("TCashRegisterFmGridOptions");
    // Showing the grid is what loads the layout; RestoreLayout is not called here. Name, columns
    // and ini settings must therefore be in place before this.
    other.show();
    EXPECT_TRUE(again->isColumnHidden(3));
    EXPECT_EQ(again->columnWidth(2), 177);
    // A moved column keeps its logical index 4, and its visual index alone changes.
    EXPECT_EQ(again->horizontalHeader()->visualIndex(4), 1);

    // Another grid name, or other columns, keep their own layout.
    for (const auto &[name, count] : {std::pair{QStringLiteral("dbgOther"), 5}, std::pair{QStringLiteral("dbgList"), 4}}) {
        TLsBrowseGrid third;
        third.setObjectName(name);
        third.SetColumns(columns().mid(0, count));
        third.IniFileName = ini;
        third.IniSectionName = QStringLiteral("TCashRegisterFmGridOptions");
        // The first grid has no entry under its name. The second finds the entry for dbgList, but
        // that was saved with five columns and it has four. Column 3 exists in both, so the check
        // that it stays visible holds for either.
        EXPECT_FALSE(third.RestoreLayout()) << name.toStdString() << count;
        EXPECT_FALSE(third.isColumnHidden(3));
    }

    // A value that is no layout leaves the columns as the form made them.
    for (const QString &garbage : {QStringLiteral("5:not base64 at all"), QStringLiteral("5:AAAA"), QStringLiteral("5")}) {
        // The broken values go under a name of their own and leave the good entry alone. All three
        // start with 5, the number of columns here, so the count by itself must not be enough to
        // accept them.
        win::writePrivateProfileString(QStringLiteral("TCashRegisterFmGridOptions"), QStringLiteral("dbgBad"), garbage, ini);
        TLsBrowseGrid bad;
        bad.setObjectName(QStringLiteral("dbgBad"));
        bad.SetColumns(columns());
        bad.IniFileName = ini;
        bad.IniSectionName = QStringLiteral("TCashRegisterFmGridOptions");
        EXPECT_FALSE(bad.RestoreLayout()) << garbage.toStdString();
        // 140 is the width from columns(): a refused value must not leave the grid half changed.
        EXPECT_EQ(bad.columnWidth(2), 140);
        EXPECT_FALSE(bad.isColumnHidden(3));
    }
}

} // namespace
} // namespace grid_popup_test
