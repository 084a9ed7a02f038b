/*
 * Checks a grid that shows the records of a query: sorting by heading clicks, the tie between
 * current row and current record, row colours, fetching on demand and the row of a record not yet
 * posted. SetUp opens one select, gives its query to the grid and shows the grid in a small
 * window. The tests then act through the grid, its header or the data set under it, and compare
 * what the other side reports. Expected orders and counts are read by separate queries, so that
 * taking them does not move the cursor the grid follows.
 */
#include "LsBrowseGrid.h"
#include "ShellFixture.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

namespace browse_grid_test {

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *out) { *out << list.join(QStringLiteral(" / ")).toStdString(); }
QT_END_NAMESPACE

using namespace shelltest;
using shell::TLsBrowseGrid;
using shell::TLsGridColumn;
using shell::TLsGridModel;

namespace {

const QString PageSql = QStringLiteral("select * from TBCategory where ID1=0");

class BrowseGrid : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Names that sort differently from their IDs, so that every order shows.
        exec(QStringLiteral("insert into TBCategory (ID1, CName, CType) values (0, '甲乙', 1)"));
        exec(QStringLiteral("insert into TBCategory (ID1, CName, CType) values (0, 'AAA', 2)"));
        exec(QStringLiteral("insert into TBCategory (ID1, CName, CType) values (0, 'zzz', 2)"));
        // A fatal failure here makes gtest skip the test body, so no test goes on with a null
        // grid.
        ASSERT_TRUE(q->OpenSQL(PageSql));
        // The window owns the grid as its Qt parent, so nothing here deletes it.
        grid = new TLsBrowseGrid(&window);
        grid->setObjectName(QStringLiteral("dbgList"));
        // The tests name columns by their place in this list: 0 is ID, 1 CName, 2 CType and 3
        // Share. The flag on Share marks a column that a click must not sort.
        grid->SetColumns({{QStringLiteral("ID"), QStringLiteral("编号"), 0, 50},
                          {QStringLiteral("CName"), QStringLiteral("类别名称"), 100, 120},
                          {QStringLiteral("CType"), QStringLiteral("类型"), 0, 60},
                          {QStringLiteral("Share"), QStringLiteral("比例"), 0, 60, true}});
        grid->SetDataSet(q.get());
        window.resize(400, 300);
        grid->resize(window.size());
        window.show();
    }
    jet::DataSet *set() { return q->GetADOQuery(); }
    // The column as the grid shows it, top to bottom.
    QStringList shown(int column)
    {
        QStringList texts;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            texts << grid->model()->index(r, column).data().toString();
        return texts;
    }
    // Lets the database itself give the expected order, so no test has to know how it ranks
    // Chinese, upper and lower case names. It returns CName whatever the order is, so the result
    // compares with shown(1) and no other column.
    QStringList ordered(const QString &orderBy, const QString &select = PageSql)
    {
        TLsQuery other;
        other.OpenSQL(select + QStringLiteral(" order by ") + orderBy);
        QStringList texts;
        for (; !other.Eof(); other.Next())
            texts << other.FieldByName(QStringLiteral("CName"))->AsString();
        return texts;
    }
    // Counts on a query of its own: the fixture's query is the grid's.
    int countRows(const QString &fromWhere)
    {
        TLsQuery other;
        QString n;
        other.GetSQLValue(QStringLiteral("select count(*) as N ") + fromWhere, QStringLiteral("N"), n);
        return n.toInt();
    }
    // Emits the header's signal directly instead of sending a mouse event, so the click needs no
    // section position and works for each column alike.
    void click(int column) { grid->horizontalHeader()->sectionClicked(column); }
    // Reads the cursor of the set, not the grid's index, so a test can tell when the two have
    // parted.
    int currentId() { return set()->FieldByName(QStringLiteral("ID"))->AsInteger(); }

    QWidget window;
    TLsBrowseGrid *grid = nullptr;
};

TEST_F(BrowseGrid, HeadingClicksSortAscendingDescendingAscendingAndKeepTheRecord)
{
    ASSERT_GE(set()->RecordCount(), 3);
    // Rows count from 0 and records from 1, so row 2 is record 3.
    grid->setCurrentIndex(grid->model()->index(2, 0));
    ASSERT_EQ(set()->RecNo(), 3);
    const int id = currentId();

    const struct
    {
        QString direction;
        TLsBrowseGrid::SortMark mark;
    } steps[] = {{QStringLiteral("ASC"), TLsBrowseGrid::smUp},
                 {QStringLiteral("DESC"), TLsBrowseGrid::smDown},
                 {QStringLiteral("ASC"), TLsBrowseGrid::smUp}};
    // The base select must be wrapped afresh on each click. Wrapping the text already sorted would
    // nest one more select each time, and the expected SQL would fail from the second click on.
    for (const auto &step : steps) {
        click(1);
        EXPECT_EQ(set()->SQL(), QStringLiteral("select * from (select * from TBCategory where ID1=0) order by CName ")
                                    + step.direction);
        EXPECT_EQ(grid->SortMarkOf(1), step.mark);
        EXPECT_EQ(shown(1), ordered(QStringLiteral("CName ") + step.direction));
        EXPECT_EQ(currentId(), id) << "the same record stays current";
        // The record moves to another row when the order changes, so the row is worked out from
        // RecNo rather than compared with the old row 2.
        EXPECT_EQ(grid->currentIndex().row(), set()->RecNo() - 1);
        // The index still gives the ID, so the current column stayed 0 although the click was on
        // heading 1.
        EXPECT_EQ(grid->currentIndex().data().toString(), QString::number(id));
    }
    EXPECT_EQ(grid->BaseQueryText(), PageSql);

    // A heading without a mark starts at ASC, whatever direction the last sorted column had. AAA
    // and zzz share CType 2, so their order is open, and the test checks the SQL and the current
    // record instead of the list.
    click(2);
    EXPECT_EQ(grid->SortMarkOf(1), TLsBrowseGrid::smNone) << "another heading clears the first mark";
    EXPECT_EQ(grid->SortMarkOf(2), TLsBrowseGrid::smUp);
    EXPECT_EQ(set()->SQL(), QStringLiteral("select * from (select * from TBCategory where ID1=0) order by CType ASC"));
    EXPECT_EQ(currentId(), id);
    EXPECT_TRUE(boxes.empty());
}

// The new select holds the old one as its start: it is still a new select, so its extra condition
// stays in force when sorted.
TEST_F(BrowseGrid, AfterThePageReplacesItsSelectTheNextClickWrapsTheNewText)
{
    click(1);
    const QString replaced = QStringLiteral("select * from TBCategory where ID1=0 and CType=2");
    ASSERT_TRUE(q->OpenSQL(replaced));
    grid->Refresh();
    // The mark from the first click outlives the new select, so this click turns ASC into DESC
    // while the text it wraps is new.
    click(1);
    EXPECT_EQ(set()->SQL(), QStringLiteral("select * from (") + replaced + QStringLiteral(") order by CName DESC"));
    EXPECT_EQ(grid->BaseQueryText(), replaced);
    EXPECT_EQ(shown(1), ordered(QStringLiteral("CName DESC"), replaced));
    // AAA has CType 2 and 甲乙 has CType 1, so the pair shows whether the added condition is still
    // at work.
    EXPECT_TRUE(shown(1).contains(QStringLiteral("AAA")));
    EXPECT_FALSE(shown(1).contains(QStringLiteral("甲乙"))) << "the new condition holds";
}

TEST_F(BrowseGrid, ClicksThatMustNotSortLeaveTheSelectAlone)
{
    click(3); // a column the page computes
    EXPECT_EQ(set()->SQL(), PageSql);
    EXPECT_EQ(grid->SortMarkOf(3), TLsBrowseGrid::smNone);

    set()->Edit(); // the record is being edited
    // A sort closes and reopens the set, which would end the edit, so the click must leave both
    // the SQL and the Edit state as they are.
    click(1);
    EXPECT_EQ(set()->SQL(), PageSql);
    EXPECT_EQ(set()->State(), jet::DataSetState::Edit);
    set()->Cancel();
}

TEST_F(BrowseGrid, ASortTextOtherThanFieldNamesRunsTheBaseSelectWithoutMessage)
{
    // Each text breaks the rule in its own way: a second statement, an unknown field, an
    // expression, and a good first item followed by a direction that does not exist. The last one
    // shows that one bad item refuses the whole text.
    const QString texts[] = {QStringLiteral("CName; delete from TBCategory"), QStringLiteral("NoSuchField ASC"),
                             QStringLiteral("(select 1)"), QStringLiteral("CName ASC, ID SIDEWAYS")};
    const int all = countRows(QStringLiteral("from TBCategory"));
    for (const QString &text : texts) {
        // The handler gets the sort text by reference, and what it leaves there replaces the text
        // made from the heading.
        grid->OnBeforeUserSort = [&](TLsBrowseGrid *, QString &sortStr, int &) { sortStr = text; };
        click(1);
        EXPECT_EQ(set()->SQL(), PageSql) << text.toStdString();
        EXPECT_TRUE(set()->Active());
        EXPECT_EQ(grid->SortMarkOf(1), TLsBrowseGrid::smNone);
    }
    // An unchanged count shows that the delete in the first text never ran.
    EXPECT_EQ(countRows(QStringLiteral("from TBCategory")), all);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BrowseGrid, ASortThatFailsToOpenClearsTheMarkWithoutMessage)
{
    // The handler takes the table away between the close and the sorted select.
    grid->OnBeforeUserSort = [&](TLsBrowseGrid *, QString &, int &) {
        native(QStringLiteral("alter table TBCategory rename to TBCategoryAway"));
    };
    click(1);
    EXPECT_EQ(grid->SortMarkOf(1), TLsBrowseGrid::smNone);
    // A failed open leaves the set without rows, so neither the mark nor the header's arrow may go
    // on claiming an order.
    EXPECT_FALSE(grid->horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_TRUE(boxes.empty());

    // With the table back and the page's select open again, the next click sorts from the base.
    native(QStringLiteral("alter table TBCategoryAway rename to TBCategory"));
    // Without this the next click would rename the table away again.
    grid->OnBeforeUserSort = {};
    ASSERT_TRUE(q->OpenSQL(PageSql));
    grid->Refresh();
    // The failed click does not count as a first step: the mark was cleared, so this one gives ASC
    // and not DESC.
    click(1);
    EXPECT_EQ(set()->SQL(), QStringLiteral("select * from (select * from TBCategory where ID1=0) order by CName ASC"));
    EXPECT_EQ(grid->SortMarkOf(1), TLsBrowseGrid::smUp);
}

TEST_F(BrowseGrid, TheSetsOwnSortServesOtherSortTypes)
{
    // With sort type 2 the order goes into the set's Sort property, and the select stays the
    // page's own.
    grid->OnBeforeUserSort = [](TLsBrowseGrid *, QString &, int &sortType) { sortType = 2; };
    click(1);
    EXPECT_EQ(set()->SQL(), PageSql);
    EXPECT_EQ(set()->Sort(), QStringLiteral("CName ASC"));
    EXPECT_EQ(shown(1), ordered(QStringLiteral("CName ASC")));
}

TEST_F(BrowseGrid, SortTextsThatPass)
{
    // Field names match in any case and the direction may be left out. A name with a space passes
    // only in brackets, so "Two Words" is refused although it is in the list. A column position, a
    // COLLATE clause, a trailing comma or semicolon and a doubled bracket are refused too.
    const QStringList fields{QStringLiteral("ID"), QStringLiteral("CName"), QStringLiteral("Two Words")};
    const struct
    {
        QString text;
        bool safe;
    } cases[] = {
        {QStringLiteral("CName ASC"), true},
        {QStringLiteral("cname desc, ID ASC"), true},
        {QStringLiteral("[Two Words] DESC"), true},
        {QStringLiteral("ID"), true},
        {QStringLiteral("CName ASC;"), false},
        {QStringLiteral("CName ASC, "), false},
        {QStringLiteral("Two Words"), false},
        {QStringLiteral("CName COLLATE NOCASE"), false},
        {QStringLiteral("1"), false},
        {QStringLiteral("[CName]] ASC"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TLsBrowseGrid::IsSafeSortText(c.text, fields), c.safe) << c.text.toStdString();
}

TEST_F(BrowseGrid, TheCurrentRowIsTheCurrentRecord)
{
    int scrolls = 0;
    grid->AfterScroll = [&](jet::DataSet *s) {
        EXPECT_EQ(s, set());
        ++scrolls;
    };
    // Row 3 needs four records. SetUp adds three, so the base fixture has to supply at least one
    // more with ID1=0.
    grid->setCurrentIndex(grid->model()->index(3, 1));
    EXPECT_EQ(set()->RecNo(), 4);
    EXPECT_EQ(set()->FieldByName(QStringLiteral("CName"))->AsString(), grid->model()->index(3, 1).data().toString());
    EXPECT_EQ(scrolls, 1);

    set()->SetRecNo(2);
    grid->ShowCurrentRecord();
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(scrolls, 1) << "a move of the page's own is no scroll of the user";

    const QPoint row = grid->visualRect(grid->model()->index(0, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row);
    EXPECT_TRUE(grid->ClickedOnRow());
    EXPECT_EQ(set()->RecNo(), 1);
    // This point lies at the height of the first row but close to the right edge, beside the
    // columns. The flag speaks of the latest click, so it must drop back to false.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(grid->viewport()->width() - 3, 5));
    EXPECT_FALSE(grid->ClickedOnRow());
}

TEST_F(BrowseGrid, RowsAlternateByRecordNumber)
{
    const QColor odd(0xE9, 0xE8, 0xD1), even(0xE7, 0xFA, 0xF1);
    EXPECT_EQ(grid->ColorOdd(), odd);
    EXPECT_EQ(grid->Coloreven(), even);
    QAbstractItemModel *model = grid->model();
    for (int r = 0; r < 4; ++r) {
        // Row 0 is record 1, so the even row index takes the odd colour.
        EXPECT_EQ(model->index(r, 1).data(Qt::BackgroundRole).value<QColor>(), r % 2 == 0 ? odd : even) << r;
        EXPECT_EQ(model->index(r, 1).data(TLsGridModel::RecordNumberRole).toInt(), r + 1);
    }
    EXPECT_EQ(model->index(0, 1).data(TLsGridModel::CaptionRole).toString(), QStringLiteral("类别名称"));

    // Painted: a row that is not selected shows its colour.
    grid->setCurrentIndex(model->index(0, 0));
    const QImage image = renderOf(grid);
    // visualRect counts from the viewport, while the image covers the whole grid with its header,
    // so the rectangle is moved by the viewport's place.
    const QRect second = grid->visualRect(model->index(1, 1)).translated(grid->viewport()->pos());
    const QRect third = grid->visualRect(model->index(2, 1)).translated(grid->viewport()->pos());
    // One pixel under the top edge keeps the sample clear of the text in the middle of the cell.
    EXPECT_EQ(QColor(image.pixel(second.center().x(), second.top() + 1)), even);
    EXPECT_EQ(QColor(image.pixel(third.center().x(), third.top() + 1)), odd);
}

TEST_F(BrowseGrid, AnOnDemandSetIsReadAsTheGridScrolls)
{
    // Every pair of categories: more rows than one fetch.
    const QString sql = QStringLiteral("select a.ID as ID, b.CName as CName, a.CType as CType "
                                       "from TBCategory a, TBCategory b order by a.ID, b.ID");
    TLsQuery pairs;
    ASSERT_TRUE(pairs.OpenSQL(sql, jet::FetchMode::OnDemand));
    // The test means something only while rows are still waiting, so a set already read to its end
    // stops it here.
    ASSERT_FALSE(pairs.GetADOQuery()->AllFetched());
    grid->SetDataSet(&pairs);
    const int first = grid->model()->rowCount();
    EXPECT_LT(first, countRows(QStringLiteral("from TBCategory a, TBCategory b")));
    EXPECT_GT(first, 0);

    // Going to the end of the scroll bar makes the view ask for more rows. The maximum grows with
    // them and is read again each turn, and the limit of 1000 turns ends the test if the fetching
    // never finishes.
    for (int i = 0; i < 1000 && pairs.GetADOQuery()->AllFetched() == false; ++i) {
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    const int all = countRows(QStringLiteral("from TBCategory a, TBCategory b"));
    EXPECT_EQ(grid->model()->rowCount(), all);

    // A cell read by row is the value the cursor reads there.
    for (int r : {0, first - 1, first, all - 1}) {
        pairs.SetRecNo(r + 1);
        EXPECT_EQ(grid->model()->index(r, 1).data().toString(), pairs.FieldByName(QStringLiteral("CName"))->AsString()) << r;
    }
}

TEST_F(BrowseGrid, TheNewRowBeingAppendedShowsAtTheEnd)
{
    const int rows = grid->model()->rowCount();
    set()->Append();
    set()->FieldByName(QStringLiteral("CName"))->SetAsString(QStringLiteral("新的"));
    // The model takes up the appended record when told to sync. The old count is then the index of
    // the new row: with 5 records it stands at index 5.
    grid->GridModel()->SyncRows();
    ASSERT_EQ(grid->model()->rowCount(), rows + 1);
    EXPECT_EQ(grid->model()->index(rows, 1).data().toString(), QStringLiteral("新的"));
    set()->Cancel();
    grid->GridModel()->SyncRows();
    EXPECT_EQ(grid->model()->rowCount(), rows);
}

TEST_F(BrowseGrid, Picture)
{
    grid->setCurrentIndex(grid->model()->index(1, 0));
    const QString out = qEnvironmentVariable("LARKSPEND_GRAB_DIR");
    // The picture is written only when the variable names a directory; otherwise the test just
    // checks that the grid can be drawn.
    if (!out.isEmpty())
        grid->grab().save(out + QStringLiteral("/browse-grid.png"));
    EXPECT_FALSE(grid->grab().isNull());
}

} // namespace
} // namespace browse_grid_test
