/*
 * Drives the entry grid with key presses over a live query and checks both sides: what the widget
 * shows and what reaches the table. Moving to another record is what posts or drops a pending one,
 * so the tests leave a row to see its edit in the book. The grid and the tests share the fixture's
 * query, while stored values are read through a separate one. The cell editor opens from a queued
 * message, so pump() has to run before a test looks for it.
 */
#include "LsEditGrid.h"
#include "PopupDriver.h"
#include "ShellFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace edit_grid_test {

using namespace shelltest;
using shell::TLsEditGrid;
using shell::TLsGridColumn;
using shell::TLsGridModel;

namespace {

// Sorting by ID gives the records a fixed order, which the tests need because they name rows by
// number; a record posted from the last line is found again at the same row.
const QString PageSql = QStringLiteral("select * from TBCategory where ID1=900 order by ID");

class EditGrid : public ShellTest
{
protected:
    // The order counts: the records are inserted before the query opens, so that it holds them,
    // and the window is shown and activated before the grid takes the focus, since the key and
    // focus checks depend on an active window.
    void SetUp() override
    {
        ShellTest::SetUp();
        for (const char *name : {"房租", "水电", "交通"})
            exec(QStringLiteral("insert into TBCategory (ID1, CName, CType) values (900, '%1', 2)").arg(QString::fromUtf8(name)));
        ASSERT_TRUE(q->OpenSQL(PageSql));
        // The window owns the grid as its Qt parent, so the fixture keeps a plain pointer and does
        // not delete it.
        grid = new TLsEditGrid(&window);
        grid->setObjectName(QStringLiteral("DBGrid"));
        TLsGridColumn type{QStringLiteral("CType"), QStringLiteral("类型"), 0, 70};
        // Counting the calls lets a test tell a move that opens a selection box from one that does
        // not.
        type.OnButtonClick = [this] { ++buttonClicks; };
        // The tests address cells by these positions: 0 CName, 1 Description, 2 CType with the
        // button, 3 ID1. Column 3 has to stay the last one, because Enter and Tab append a record
        // from there; adding or moving a column shifts the numbers used below.
        grid->SetColumns({{QStringLiteral("CName"), QStringLiteral("类别名称"), 0, 120},
                          {QStringLiteral("Description"), QStringLiteral("说明"), 0, 140},
                          type,
                          {QStringLiteral("ID1"), QStringLiteral("上级"), 0, 60}});
        grid->SetDataSet(q.get());
        window.resize(480, 240);
        grid->resize(window.size());
        window.show();
        QApplication::setActiveWindow(&window);
        grid->setFocus();
        pump();
    }
    jet::DataSet *set() { return q->GetADOQuery(); }
    // Goes through the view's current index, so leaving a record this way has the same posting or
    // dropping effect as leaving it by key.
    void goTo(int row, int column) { grid->setCurrentIndex(grid->model()->index(row, column)); }
    // RowsHeld leaves out a record still being inserted: with three rows held this gives 2, and
    // the new line is row 3, reached as lastRow() + 1.
    int lastRow() { return set()->RowsHeld() - 1; }
    // Read on a query of its own: the fixture's query is the grid's.
    QString sqlValue(const QString &sql, const QString &field)
    {
        TLsQuery other;
        QString v;
        other.GetSQLValue(sql, field, v);
        return v;
    }
    // Counts in the table, not among the rows the grid holds, so a difference shows what was
    // really written.
    int rowsInBook() { return sqlValue(QStringLiteral("select count(*) as N from TBCategory where ID1=900"), QStringLiteral("N")).toInt(); }

    QWidget window;
    TLsEditGrid *grid = nullptr;
    int buttonClicks = 0;
};

// Where the focus stands, the key pressed, and whether a new record follows.
TEST_F(EditGrid, KeysThatAppendANewRecord)
{
    // With three records these stand for the cells (2, 3), (2, 1) and (0, 3), as row and column.
    enum At { LastCellOfLastRow, MiddleCellOfLastRow, LastCellOfFirstRow };
    const struct
    {
        const char *what;
        At at;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool appends;
    } cases[] = {
        {"Enter in the last cell of the last row", LastCellOfLastRow, Qt::Key_Return, {}, true},
        {"Tab in the last cell of the last row", LastCellOfLastRow, Qt::Key_Tab, {}, true},
        {"Shift+Tab in the last cell of the last row", LastCellOfLastRow, Qt::Key_Backtab, Qt::ShiftModifier, false},
        {"Down on the last row", MiddleCellOfLastRow, Qt::Key_Down, {}, true},
        {"Enter in a middle cell of the last row", MiddleCellOfLastRow, Qt::Key_Enter, {}, false},
        {"Down on the first row", LastCellOfFirstRow, Qt::Key_Down, {}, false},
        {"Tab in the last cell of the first row", LastCellOfFirstRow, Qt::Key_Tab, {}, false},
    };
    for (const auto &c : cases) {
        // Names the table row in a failure message, since the checks below are the same lines for
        // each case.
        SCOPED_TRACE(c.what);
        set()->Cancel();
        // An appending case leaves its new record open. Cancel drops it and Refresh brings the
        // grid back in step, so that the row count taken next starts from the stored records
        // again.
        grid->Refresh();
        const int rows = set()->RowsHeld();
        goTo(c.at == LastCellOfFirstRow ? 0 : lastRow(), c.at == MiddleCellOfLastRow ? 1 : 3);
        const QModelIndex before = grid->currentIndex();
        QTest::keyClick(grid, c.key, c.modifiers);
        EXPECT_EQ(set()->State() == jet::DataSetState::Insert, c.appends);
        EXPECT_EQ(grid->model()->rowCount(), rows + (c.appends ? 1 : 0));
        if (c.appends) {
            // Rows count from 0, so the old count is also the index of the added line: three
            // records held, new line at row 3.
            EXPECT_EQ(grid->currentIndex().row(), rows) << "the new row is current";
            // Down keeps the column it started from, here 1, while Enter and Tab begin the new
            // record at column 0.
            EXPECT_EQ(grid->currentIndex().column(), c.key == Qt::Key_Down ? before.column() : 0);
            // The focus may already have passed to an editor, which is a child of the grid and
            // counts as inside it.
            EXPECT_TRUE(grid->hasFocus() || grid->isAncestorOf(QApplication::focusWidget())) << "stays in the grid";
        } else {
            EXPECT_NE(grid->currentIndex(), before) << "the key moved as usual";
        }
    }
    set()->Cancel();
}

// Two rounds over the same new line: the first leaves it empty and expects no trace in the grid or
// table, the second fills two cells and expects one more stored record.
TEST_F(EditGrid, TypedTextIsPostedWhenTheNewRowIsLeftAndAnUntouchedOneIsDropped)
{
    const int inBook = rowsInBook();
    goTo(lastRow(), 3);
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_EQ(set()->State(), jet::DataSetState::Insert);
    goTo(0, 0); // left without a word typed
    EXPECT_EQ(set()->State(), jet::DataSetState::Browse);
    EXPECT_EQ(grid->model()->rowCount(), set()->RowsHeld());
    EXPECT_EQ(rowsInBook(), inBook);

    goTo(lastRow(), 3);
    QTest::keyClick(grid, Qt::Key_Down);
    const int newRow = grid->currentIndex().row();
    grid->model()->setData(grid->model()->index(newRow, 0), QStringLiteral("医疗"));
    // ID1 is filled because rowsInBook counts the records under 900 and the check below relies on
    // that number.
    grid->model()->setData(grid->model()->index(newRow, 3), QStringLiteral("900"));
    EXPECT_EQ(grid->EntryLineText(0), QStringLiteral("医疗"));
    goTo(0, 0);
    EXPECT_EQ(rowsInBook(), inBook + 1);
    EXPECT_EQ(set()->State(), jet::DataSetState::Browse);
    // The posted record keeps the row it was typed in; it has the highest ID, so the order of the
    // query agrees.
    EXPECT_EQ(grid->model()->index(newRow, 0).data().toString(), QStringLiteral("医疗"));
    EXPECT_EQ(sqlValue(QStringLiteral("select CName from TBCategory where ID1=900 order by ID desc"), QStringLiteral("CName")),
              QStringLiteral("医疗"));
}

TEST_F(EditGrid, TheEditorOpensOnTheNewCellAndEnterWritesAndMovesOn)
{
    goTo(1, 0);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 1));
    pump(); // the grid's own message opens the editor
    // The view hands out the open editor as the widget of its cell; the cast gives null when there
    // is none, so the ASSERT must come before the first use.
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->hasFrame());
    editor->setText(QStringLiteral("每月"));
    // The key goes to the editor, not the grid, so this covers the path where the editor has the
    // focus and the grid must still write the text and move on.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 2)) << "Enter went on like Tab";
    // The text is in the record's field already, though the record is posted only by the move to
    // another row below.
    EXPECT_EQ(set()->FieldByName(QStringLiteral("Description"))->AsString(), QStringLiteral("每月"));
    goTo(0, 2); // another record: the edit is posted
    EXPECT_EQ(sqlValue(QStringLiteral("select count(*) as N from TBCategory where Description='每月'"), QStringLiteral("N")),
              QStringLiteral("1"));
    EXPECT_EQ(buttonClicks, 0) << "a record that is not new opens no selection box";
}

TEST_F(EditGrid, TheEditorStaysOpenAsUpAndDownMoveBetweenRecords)
{
    goTo(0, 1);
    pump();
    ASSERT_TRUE(grid->Editing());
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("第一条"));
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 1));
    // RecNo counts from 1 and grid rows from 0, so row 1 is record 2.
    EXPECT_EQ(set()->RecNo(), 2);
    EXPECT_EQ(sqlValue(QStringLiteral("select count(*) as N from TBCategory where Description='第一条'"), QStringLiteral("N")),
              QStringLiteral("1"))
        << "leaving the record posted its edit";
    pump();
    EXPECT_TRUE(grid->Editing()) << "the editor opened again on the next record";
    // The editor is fetched anew, because the earlier pointer belonged to the cell that was left.
    editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Up);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 1));
    pump();
    EXPECT_TRUE(grid->Editing());
}

TEST_F(EditGrid, MovingIntoAButtonColumnOnANewRowRunsItsHandlerUnlessRefused)
{
    int asked = 0;
    bool allow = true;
    // The grid passes canPopup by reference and reads the answer back from it; allow lets the test
    // change that answer midway without setting another handler.
    grid->OnPopupCellSelBoxEvent = [&](TLsEditGrid *sender, int column, bool &canPopup) {
        EXPECT_EQ(sender, grid);
        EXPECT_EQ(column, grid->currentIndex().column());
        ++asked;
        canPopup = allow;
    };
    goTo(lastRow(), 3);
    QTest::keyClick(grid, Qt::Key_Return); // a new row, in its first cell
    EXPECT_EQ(buttonClicks, 0) << "taking the new row is no move into a button column";
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(buttonClicks, 0) << "column 1 has no button";
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->currentIndex().column(), 2);
    EXPECT_EQ(buttonClicks, 1);
    // Two questions but one click: being asked does not by itself mean that a box opens.
    EXPECT_EQ(asked, 2);

    allow = false;
    // Going back to column 1 and forward again makes a fresh move into the button column, this
    // time with the handler refusing.
    QTest::keyClick(grid, Qt::Key_Backtab);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(buttonClicks, 1) << "the handler kept the box shut";
    set()->Cancel();
}

TEST_F(EditGrid, RowColoursAndTheEntryLine)
{
    const QColor odd(0xE9, 0xE8, 0xD1), even(0xE7, 0xFA, 0xF1);
    QAbstractItemModel *model = grid->model();
    // Colours alternate from row 0: rows 0 and 2 take the first colour, row 1 the second.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(model->index(r, 0).data(Qt::BackgroundRole).value<QColor>(), r % 2 == 0 ? odd : even) << r;

    goTo(lastRow(), 3);
    QTest::keyClick(grid, Qt::Key_Down);
    // This moves within the new record, so the record is not dropped although nothing has been
    // typed yet.
    goTo(lastRow() + 1, 1);
    bool caption = false;
    EXPECT_EQ(grid->EntryLineText(0, &caption), QStringLiteral("类别名称"));
    EXPECT_TRUE(caption) << "an empty cell shows what it expects";
    EXPECT_EQ(grid->EntryLineText(1, &caption), QString());
    EXPECT_FALSE(caption) << "the focused cell shows its own (empty) text";
    EXPECT_EQ(grid->EntryLineText(2, &caption), QStringLiteral("类型"));
    EXPECT_TRUE(caption);
    // Once a cell has a value, the value replaces the caption, even while another cell has the
    // focus.
    grid->model()->setData(model->index(lastRow() + 1, 2), QStringLiteral("3"));
    EXPECT_EQ(grid->EntryLineText(2, &caption), QStringLiteral("3"));
    EXPECT_FALSE(caption);

    // Painted: the entry line is white under its text, framed in black.
    const QImage image = renderOf(grid);
    // visualRect counts from the viewport while the image covers the whole grid, so the viewport's
    // position is added before pixels are read.
    const QRect cell = grid->visualRect(model->index(lastRow() + 1, 3)).translated(grid->viewport()->pos());
    EXPECT_EQ(QColor(image.pixel(cell.right() - 4, cell.center().y())), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(cell.center().x(), cell.top() - 1)), QColor(Qt::black));
    const QRect other = grid->visualRect(model->index(1, 3)).translated(grid->viewport()->pos());
    EXPECT_EQ(QColor(image.pixel(other.right() - 4, other.center().y())), even);
    set()->Cancel();
}

TEST_F(EditGrid, AnUntouchedNewRecordIsDroppedWhenTheFocusLeavesTheGrid)
{
    auto *other = new QLineEdit(&window);
    other->move(0, 200);
    other->show();
    const int rows = set()->RowsHeld();
    goTo(lastRow(), 3);
    QTest::keyClick(grid, Qt::Key_Down);
    pump(); // the editor opens on the new record: still inside the grid
    // The editor taking the focus must not count as leaving the grid, or the record would be gone
    // here.
    ASSERT_EQ(set()->State(), jet::DataSetState::Insert);
    other->setFocus(Qt::TabFocusReason);
    pump();
    EXPECT_EQ(set()->State(), jet::DataSetState::Browse);
    EXPECT_EQ(grid->model()->rowCount(), rows);
    // The dropped line was current, so the grid falls back to the last stored record: with three
    // rows, row 2.
    EXPECT_EQ(grid->currentIndex().row(), rows - 1);

    // A record with something typed stays for the page to post.
    grid->setFocus();
    goTo(lastRow(), 3);
    QTest::keyClick(grid, Qt::Key_Down);
    // Down kept column 3, so the text goes into ID1; a single filled cell is enough to keep the
    // record.
    grid->model()->setData(grid->currentIndex(), QStringLiteral("900"));
    other->setFocus(Qt::TabFocusReason);
    pump();
    EXPECT_EQ(set()->State(), jet::DataSetState::Insert);
    set()->Cancel();
}

TEST_F(EditGrid, BrowseModeSelectsWholeRowsAndTakesNoEdits)
{
    EXPECT_TRUE(grid->IsEditGrid());
    EXPECT_TRUE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable);
    grid->SetIsEditGrid(false);
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable);
    // Both keys are tried where they would append in entry mode, or after moving on from there.
    goTo(lastRow(), 1);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(set()->State(), jet::DataSetState::Browse) << "no new record outside entry mode";
    goTo(0, 1);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 0)) << "Tab goes to the next row's first column";
    QTest::keyClick(grid, Qt::Key_Backtab);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 3)) << "Shift+Tab to the previous row's last column";
    grid->SetIsEditGrid(true);
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectItems);
}

TEST_F(EditGrid, ACellOnlyTakesEditsOnTheCurrentRecord)
{
    goTo(0, 0);
    EXPECT_FALSE(grid->model()->setData(grid->model()->index(1, 0), QStringLiteral("别处")));
    EXPECT_EQ(set()->State(), jet::DataSetState::Browse);
    EXPECT_TRUE(grid->model()->setData(grid->model()->index(0, 0), grid->model()->index(0, 0).data()));
    EXPECT_EQ(set()->State(), jet::DataSetState::Browse) << "the same text leaves the record alone";
    // CType holds a number, so the text is refused and the field keeps the 2 that SetUp stored.
    EXPECT_FALSE(grid->model()->setData(grid->model()->index(0, 2), QStringLiteral("两")));
    EXPECT_EQ(set()->FieldByName(QStringLiteral("CType"))->AsInteger(), 2) << "a text the field cannot hold";
    set()->Cancel();
}

TEST_F(EditGrid, Picture)
{
    goTo(lastRow(), 3);
    QTest::keyClick(grid, Qt::Key_Down);
    // Column 2 is entered from column 1 of the same new record, so it counts as a move into the
    // button column.
    goTo(lastRow() + 1, 1);
    goTo(lastRow() + 1, 2);
    pump(); // the editor of the button column opens
    EXPECT_TRUE(grid->Editing());
    shot(&window, QStringLiteral("edit-grid"));
    const QString out = qEnvironmentVariable("LARKSPEND_GRAB_DIR");
    // Without the environment variable nothing is saved here, and the test still checks that the
    // window can be grabbed.
    if (!out.isEmpty())
        window.grab().save(out + QStringLiteral("/edit-grid.png"));
    EXPECT_FALSE(window.grab().isNull());
    set()->Cancel();
}

} // namespace
} // namespace edit_grid_test
