// The category tree page and the category editor on a template book: filters, the new row's place,
// the editor's refusals, hide, moves, the sort-mode renumbering, collapsed rows, the click timing
// and the refused deletes.
#include "AccountsFixture.h"

#include "CategoryList.h"
#include "EditCategory.h"
#include "FindDlg.h"
#include "LsDropDownEdit.h"

#include "Category.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTreeView>

#include <set>
#include "AccountList.h"
#include "AccountSetup.h"
#include "PageTable.h"
#include "PersonList.h"

namespace category_pages_test {

using accountstest::AccountsTest;

namespace {

// Asks for type and name together, so a widget of another class under that name is a failure too.
// The failure is recorded and null is returned.
template <typename T>
T *child(QWidget &Parent, const char *Name)
{
    T *w = Parent.findChild<T *>(QLatin1String(Name));
    EXPECT_NE(w, nullptr) << Name;
    return w;
}

// Walks the whole tree depth first, collapsed branches included, since it reads the model and not
// the view. Column 5 holds the category ID, while child rows hang under column 0, so the recursion
// goes on from there.
void collect(const QStandardItemModel *Model, const QModelIndex &Parent, std::set<int> &Ids)
{
    for (int r = 0; r < Model->rowCount(Parent); ++r) {
        const QModelIndex row = Model->index(r, 0, Parent);
        Ids.insert(Model->index(r, 5, Parent).data().toInt());
        collect(Model, row, Ids);
    }
}

// Does nothing unless LARKSPEND_SHOT_DIR is set, so a normal run writes no pictures.
void shot(QWidget &Widget, const QString &Name)
{
    const QString dir = qEnvironmentVariable("LARKSPEND_SHOT_DIR");
    if (!dir.isEmpty())
        Widget.grab().save(dir + QLatin1Char('/') + Name + QStringLiteral(".png"));
}

class CategoryPageTest : public AccountsTest
{
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        // The lambda reads sortMode at the time of the call, so a test sets the member before it
        // creates the page.
        SetCategorySortModeSource([this] { return sortMode; });
        savedTick = TCategoryListFm::TickSource();
        savedEditor = TCategoryListFm::Editor();
    }
    // The sort-mode source captures this fixture and must be dropped before the fixture is gone.
    // The base class is torn down last, mirroring SetUp.
    void TearDown() override
    {
        TCategoryListFm::TickSource() = savedTick;
        TCategoryListFm::Editor() = savedEditor;
        SetCategorySortModeSource({});
        AccountsTest::TearDown();
    }
    // IDs found in the page's model at both levels, to be compared with bookIds.
    std::set<int> listed(TCategoryListFm &Page)
    {
        std::set<int> ids;
        collect(Page.Model, {}, ids);
        return ids;
    }
    // What the tree ought to list, taken straight from the table: named categories of type 1 or 2.
    // Where is appended as it stands, so it must be empty or begin with " and".
    std::set<int> bookIds(const QString &Where)
    {
        std::set<int> ids;
        q->OpenSQL(QStringLiteral("select ID from TBCategory where CName<>\"\" and CType in (1,2)") + Where);
        for (q->First(); !q->Eof(); q->Next())
            ids.insert(q->FieldByName(u"ID")->AsInteger());
        // The query object is shared, so it is closed before anyone else uses it.
        q->Close();
        return ids;
    }
    // The value arrives as text; a missing row would read as 0 here.
    int freq(int Id) { return value(QStringLiteral("select Freq from TBCategory where ID=%1").arg(Id), "Freq").toInt(); }
    int hidden(int Id) { return value(QStringLiteral("select HideFlag from TBCategory where ID=%1").arg(Id), "HideFlag").toInt(); }

    // 1 makes the page start in manual order; with 0 manual order is off.
    int sortMode = 0;
    std::function<qint64()> savedTick;
    std::function<int(int)> savedEditor;
};

TEST_F(CategoryPageTest, ShowOptionsFilterTheTree)
{
    // One user category is hidden, so that the filter on hidden rows has something to leave out.
    exec("update TBCategory set HideFlag=1 where ID=105");
    TCategoryListFm page;
    page.resize(700, 500);
    page.show();
    shot(page, QStringLiteral("CategoryList"));

    std::set<int> none = listed(page);
    // By default the page leaves out hidden rows and those with IDs below 100, the system ones.
    EXPECT_EQ(none, bookIds(QStringLiteral(" and HideFlag=0 and ID>=100")));
    EXPECT_FALSE(none.count(105));
    EXPECT_FALSE(none.empty());
    EXPECT_LT(*std::max_element(none.begin(), none.end()), 100000);
    // A std::set is ordered, so its first element is the smallest ID.
    EXPECT_GE(*none.begin(), 100);

    // With both switches on, no filter remains and the tree must equal the whole query.
    page.actShowHide->trigger();
    page.actShowSys->trigger();
    EXPECT_EQ(listed(page), bookIds(QString()));
    EXPECT_TRUE(listed(page).count(3)); // a hidden system category
}

TEST_F(CategoryPageTest, NewCategoryTopsItsLevelAndBecomesCurrent)
{
    TCategoryListFm page;
    // The page opens its editor through this hook. The replacement fills in a real editor without
    // showing it and returns its Tag, which carries the ID of the saved row back to the page.
    TCategoryListFm::Editor() = [](int Id) {
        TEditCategoryFm editor;
        editor.Prepare(Id);
        child<QLineEdit>(editor, "edtName")->setText(QStringLiteral(" 新项目 "));
        child<QRadioButton>(editor, "rbExpense")->setChecked(true);
        child<QPushButton>(editor, "btnOK")->click();
        return editor.Tag;
    };
    // Measured before adding: the new row takes the highest usage number of its level plus one,
    // which puts it on top.
    const int highest = value("select max(Freq) as M from TBCategory where ID1=0 and CType=2", "M").toInt();
    page.AddClick();
    // Found without the blanks that were typed around the name, so the editor trims it before
    // saving.
    const QString id = value("select ID from TBCategory where CName=\"新项目\"", "ID");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(freq(id.toInt()), highest + 1);
    EXPECT_EQ(page.CurrentId(), id.toInt());
    EXPECT_EQ(page.Model->index(0, 5).data().toInt(), id.toInt()); // expense tops come first
}

// The cases run into the editor's checks one at a time: an empty name, a name already taken at the
// top level, and a sub-category without a parent. A refusal shows one box, leaves Tag at 0 and
// adds no row.
TEST_F(CategoryPageTest, EditorRefusals)
{
    // Puts a known top-level name in the book for the second case, which types it with blanks
    // around it and must still be refused.
    exec("insert into TBCategory (ID, ID1, CName, CType, Freq, mandatory, Description, HideFlag) values "
         "(500, 0, \"工资\", 1, 1, 0, \"\", 0)");
    const int before = count("from TBCategory");
    struct Case
    {
        const char *name;
        bool sub;
        QString box;
    };
    for (const Case &c : {Case{"", false, QStringLiteral("请输入收支项目名称！")},
                          Case{" 工资 ", false, QStringLiteral("已有相同名称的收支项目存在，请重新输入收支项目名称！")},
                          Case{"新的", true, QStringLiteral("请选择所从属的一级项目！")}}) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        TEditCategoryFm editor;
        editor.Prepare(-1);
        child<QLineEdit>(editor, "edtName")->setText(QString::fromUtf8(c.name));
        child<QRadioButton>(editor, "rbSub")->setChecked(c.sub);
        // Key 0 means no parent is picked. It matters for the third case alone, where rbSub is
        // checked.
        child<shell::TLsDropDownList>(editor, "SelCategory")->SetKey(0);
        EXPECT_FALSE(editor.OkClick());
        // Stops the test if there is no box, since boxes[0] is read next.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.box);
        EXPECT_EQ(editor.Tag, 0);
    }
    EXPECT_EQ(count("from TBCategory"), before);
}

TEST_F(CategoryPageTest, EditorLoadsAndLimitsTheTree)
{
    TEditCategoryFm top;
    top.Prepare(100); // has children
    EXPECT_EQ(top.windowTitle(), QStringLiteral("修改收支项目"));
    // A category with children may not become a sub-category itself, so the choice is greyed.
    EXPECT_FALSE(child<QRadioButton>(top, "rbSub")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(top, "rbIncome")->isChecked());
    top.resize(400, 300);
    top.show();
    shot(top, QStringLiteral("EditCategory"));

    TEditCategoryFm sub;
    // 112 is a child of 110 with no children of its own, so it may move to another parent.
    sub.Prepare(112);
    EXPECT_TRUE(child<QRadioButton>(sub, "rbSub")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(sub, "rbSub")->isEnabled());
    EXPECT_EQ(child<shell::TLsDropDownList>(sub, "SelCategory")->Key(), 110);
    // Moving the child under an income top category: its type follows the parent.
    child<shell::TLsDropDownList>(sub, "SelCategory")->SetKey(100);
    ASSERT_TRUE(sub.OkClick());
    // 100 is an income category, and the moved child takes over its type 1 although it came from a
    // parent of another type.
    EXPECT_EQ(value("select ID1, CType from TBCategory where ID=112", "CType"), "1");

    TEditCategoryFm fresh;
    // -1 asks for a new category, which starts out as a fixed income item.
    fresh.Prepare(-1);
    EXPECT_EQ(fresh.windowTitle(), QStringLiteral("新建收支项目"));
    EXPECT_TRUE(child<QRadioButton>(fresh, "rbIncome")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(fresh, "cbMandatory")->isChecked());
}

TEST_F(CategoryPageTest, RefusedSaveKeepsTheEditorOpen)
{
    // Updates of the table are made to fail, so the editor passes its own checks and is stopped by
    // the save.
    refuse("UPDATE", "TBCategory");
    TEditCategoryFm editor;
    editor.Prepare(111);
    child<QLineEdit>(editor, "edtName")->setText(QStringLiteral("早餐"));
    editor.show();
    // Clicks the button instead of calling OkClick, because the test is about whether the dialog
    // closes.
    child<QPushButton>(editor, "btnOK")->click();
    EXPECT_TRUE(editor.isVisible());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("保存失败！"));
    // Tag still 0 tells the caller that nothing was saved.
    EXPECT_EQ(editor.Tag, 0);
    EXPECT_EQ(value("select CName from TBCategory where ID=111", "CName"), QStringLiteral("早午晚餐"));
}

TEST_F(CategoryPageTest, HidingFollowsTheTree)
{
    TCategoryListFm page;
    page.actShowHide->trigger(); // hidden rows stay listed
    ASSERT_TRUE(page.SelectId(110));
    EXPECT_EQ(page.actHideCategory->text(), QStringLiteral("隐藏项目"));
    // Hiding a parent takes its children along: 110 and with it 111 to 113.
    page.actHideCategory->trigger();
    for (int id : {110, 111, 112, 113})
        EXPECT_EQ(hidden(id), 1) << id;
    EXPECT_EQ(page.CurrentId(), 110);
    EXPECT_EQ(page.actHideCategory->text(), QStringLiteral("取消隐藏"));

    ASSERT_TRUE(page.SelectId(112));
    // Showing a child again must show its parent too, or the child would have no place in the
    // filtered tree. The sibling 111 stays hidden.
    page.actHideCategory->trigger();
    EXPECT_EQ(hidden(112), 0);
    EXPECT_EQ(hidden(110), 0);
    EXPECT_EQ(hidden(111), 1);
}

// In manual order a higher usage number stands higher up, and moving a row exchanges its number
// with that of its neighbour.
TEST_F(CategoryPageTest, MovesSwapUsageNumbers)
{
    sortMode = 1;
    // Gives two siblings under 110 the same number for the tie further down.
    exec("update TBCategory set Freq=2 where ID=112 or ID=113");
    TCategoryListFm page;
    EXPECT_TRUE(page.miSortManual->isChecked());
    EXPECT_TRUE(page.actMoveUp->isVisible() || !page.isVisible());
    ASSERT_TRUE(page.SelectId(114));
    EXPECT_TRUE(page.actMoveUp->isEnabled());
    page.actMoveUp->trigger();
    // 110 had 100 and 114 below it had 90; after the move the two numbers have changed places and
    // 114 is the first row.
    EXPECT_EQ(freq(114), 100);
    EXPECT_EQ(freq(110), 90);
    EXPECT_EQ(page.CurrentId(), 114);
    EXPECT_EQ(page.Model->index(0, 5).data().toInt(), 114);

    // Equal numbers: the swap changes nothing.
    ASSERT_TRUE(page.SelectId(113));
    // Remembered to show that the tied row does not move: exchanging 2 with 2 leaves the order as
    // it was.
    const int row = page.Tree->currentIndex().row();
    page.actMoveUp->trigger();
    EXPECT_EQ(freq(112), 2);
    EXPECT_EQ(freq(113), 2);
    EXPECT_EQ(page.Tree->currentIndex().row(), row);

    // The last sibling cannot move down; the first top cannot move up.
    ASSERT_TRUE(page.SelectId(114));
    // 114 was moved to the top above, so there is nothing left for it to move past.
    EXPECT_FALSE(page.actMoveUp->isEnabled());
}

TEST_F(CategoryPageTest, SortModeSwitchRenumbersListedTopsOnly)
{
    // Hides 105 with its children, so the page does not list it and the renumbering must pass it
    // by.
    exec("update TBCategory set HideFlag=1 where ID=105 or ID1=105");
    TCategoryListFm page;
    const int childFreq = freq(101);
    // The order shown before the switch, which the new numbers have to reproduce.
    std::vector<int> tops;
    for (int r = 0; r < page.Model->rowCount(); ++r)
        tops.push_back(page.Model->index(r, 5).data().toInt());
    ASSERT_FALSE(page.miSortManual->isChecked());
    // Switching to manual order writes fresh numbers for the listed top rows. With five of them,
    // the first gets 5 and the last 1. Children keep theirs.
    page.miSortManual->trigger();
    ASSERT_TRUE(page.miSortManual->isChecked());
    EXPECT_EQ(freq(105), 10); // filtered out: kept
    EXPECT_EQ(freq(101), childFreq);
    // Bottom row 1, then upwards; the order shown stays.
    for (size_t i = 0; i < tops.size(); ++i)
        EXPECT_EQ(freq(tops[i]), int(tops.size() - i)) << tops[i];
    std::vector<int> after;
    for (int r = 0; r < page.Model->rowCount(); ++r)
        after.push_back(page.Model->index(r, 5).data().toInt());
    EXPECT_EQ(after, tops);
    EXPECT_TRUE(page.actMoveUp->isVisible() || !page.isVisible());
}

TEST_F(CategoryPageTest, CollapsedTopsStayCollapsed)
{
    TCategoryListFm page;
    page.resize(600, 400);
    page.show();
    ASSERT_TRUE(page.SelectId(114));
    // The current index may lie in another column, while a tree view keeps the expanded state on
    // column 0.
    const QModelIndex top = page.Tree->currentIndex().siblingAtColumn(0);
    page.Tree->collapse(top);
    page.ReloadTree(0);
    // Indexes are fetched anew after the reload and 114 is recognised by its ID, not by its row.
    // The other tops with children must still be open.
    for (int r = 0; r < page.Model->rowCount(); ++r) {
        const QModelIndex i = page.Model->index(r, 0);
        if (page.Model->hasChildren(i))
            EXPECT_EQ(page.Tree->isExpanded(i), page.Model->index(r, 5).data().toInt() != 114) << r;
    }
    EXPECT_EQ(page.CurrentId(), 114);
}

// Two releases on the same row open the editor when less than 640 ms lie between them: 639 opens
// it, 640 does not.
TEST_F(CategoryPageTest, TwoReleasesUnder640MsOpenTheEditor)
{
    qint64 tick = 1000;
    // The clock returns the local tick by reference, so the test moves time on by adding to it.
    TCategoryListFm::TickSource() = [&tick] { return tick; };
    int opened = 0;
    // Counts the calls instead of opening a dialog and returns 0, as if nothing had been saved.
    TCategoryListFm::Editor() = [&opened](int) {
        ++opened;
        return 0;
    };
    TCategoryListFm page;
    ASSERT_TRUE(page.SelectId(111));
    for (const auto &[gap, expected] : {std::pair{639, 1}, std::pair{640, 0}}) {
        SCOPED_TRACE(gap);
        opened = 0;
        // No time passes between the two cases: the second begins at 1639, the tick at which the
        // first ended. Its first release must not pair up with the one before.
        page.ReloadTree(0);
        page.CellRelease(111);
        tick += gap;
        page.CellRelease(111);
        EXPECT_EQ(opened, expected);
    }
    // Another row in between starts again.
    opened = 0;
    // The three releases that follow share one tick, so the time alone would allow a pair. The
    // release on 112 in between is what prevents it.
    page.ReloadTree(0);
    page.CellRelease(111);
    page.CellRelease(112);
    page.CellRelease(111);
    EXPECT_EQ(opened, 0);
}

// Opening the menu where there is no row greys edit and delete for that menu, although a row is
// still current. Closing it must restore both, because the tool bar uses the same actions.
TEST_F(CategoryPageTest, AMenuOverBlankAreaGreysEditAndDeleteOnlyWhileItIsUp)
{
    TCategoryListFm page;
    page.resize(800, 900);
    page.show();
    ASSERT_TRUE(page.SelectId(111));
    // Together with the tall window this leaves free space under the rows for the click.
    page.Tree->collapseAll();
    page.Tree->setCurrentIndex(page.Tree->currentIndex());
    const bool edit = page.actEditCategory->isEnabled();
    const bool remove = page.actDeleteCategory->isEnabled();
    // Both actions must be enabled beforehand, otherwise finding them greyed later would say
    // nothing about the menu.
    ASSERT_TRUE(edit && remove);
    const QPoint blank(30, page.Tree->viewport()->height() - 5);
    ASSERT_FALSE(page.Tree->indexAt(blank).isValid()) << "the tree has blank area below its rows";

    // The click goes to the viewport, which is the widget that receives a tree view's mouse
    // events.
    QTest::mouseClick(page.Tree->viewport(), Qt::RightButton, {}, blank);
    auto *menu = page.findChild<QMenu *>(QStringLiteral("pmCategory"));
    ASSERT_TRUE(menu && menu->isVisible());
    EXPECT_FALSE(page.actEditCategory->isEnabled());
    EXPECT_FALSE(page.actDeleteCategory->isEnabled());
    menu->close();
    // Lets work queued by the closing menu run before the actions are looked at again.
    QCoreApplication::processEvents();
    EXPECT_EQ(page.actEditCategory->isEnabled(), edit) << "the tool bar's 修改 is not greyed for good";
    EXPECT_EQ(page.actDeleteCategory->isEnabled(), remove);
}

// A category counts as used when one of seven tables refers to it. The delete action stays enabled
// in that case, and the refusal comes when it is triggered.
TEST_F(CategoryPageTest, UsedCategoriesAreNotDeleted)
{
    for (const char *table : {"TBStatement", "TBTransaction", "TBOldStatement", "TBOldTransaction", "TBPlanStatement",
                              "TBPlanTransaction", "TBBudgetItem"}) {
        SCOPED_TRACE(table);
        native(QStringLiteral("INSERT INTO %1 (CategoryID) VALUES (111)").arg(QLatin1String(table)));
        boxes.clear();
        TCategoryListFm page;
        ASSERT_TRUE(page.SelectId(111));
        ASSERT_TRUE(page.actDeleteCategory->isEnabled());
        page.actDeleteCategory->trigger();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("您不能删除已经被使用的收支项目！"));
        EXPECT_EQ(count("from TBCategory where ID=111"), 1);
        // Empties the table again, so the next round depends on its own table alone.
        native(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }
}

TEST_F(CategoryPageTest, DeleteOnYesOnlyForLeafUserCategories)
{
    TCategoryListFm page;
    // Both filters are lifted because category 3 is a system row that is also hidden and could not
    // be selected otherwise.
    page.actShowSys->trigger();
    page.actShowHide->trigger();
    ASSERT_TRUE(page.SelectId(110));
    EXPECT_FALSE(page.actDeleteCategory->isEnabled()); // has children
    ASSERT_TRUE(page.SelectId(3));
    EXPECT_FALSE(page.actEditCategory->isEnabled()); // system
    EXPECT_FALSE(page.actDeleteCategory->isEnabled());
    // System categories cannot be edited or deleted, but hiding them is allowed.
    EXPECT_TRUE(page.actHideCategory->isEnabled());

    ASSERT_TRUE(page.SelectId(113));
    page.actDeleteCategory->trigger(); // the recorder answers OK, not Yes
    EXPECT_EQ(count("from TBCategory where ID=113"), 1);
    // From here on the boxes are still recorded but answered with Yes, the one reply that goes
    // through with the deletion.
    SetMessageBoxHook([this](const QString &text, const QString &caption, int flags) {
        boxes.push_back({text, caption, flags});
        return IDYES;
    });
    page.actDeleteCategory->trigger();
    EXPECT_EQ(boxes.back().text, QStringLiteral("您是否真的要删除此收支项目？"));
    EXPECT_EQ(count("from TBCategory where ID=113"), 0);
    // The row has to leave the page's tree as well as the table.
    EXPECT_FALSE(listed(page).count(113));
}

} // namespace


namespace {

// Pages are looked up by their class name as text, so a name passed here must match what the
// finished page reports as its own ClassName. The installer has to run first.
TEST_F(CategoryPageTest, PagesAreMadeByTheirClassNames)
{
    InstallCategoryAndPersonPages();
    for (const char *name : {"TCategoryListFm", "TPersonListFm", "TAccountManagerFm"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(pagetable::CanonicalName(QLatin1String(name)).isEmpty());
        const TPageFactory make = pagetable::FindPageClass(QLatin1String(name));
        ASSERT_TRUE(bool(make));
        // The factory hands over a page that the caller owns.
        std::unique_ptr<TChildForm> page(make());
        EXPECT_EQ(page->ClassName(), QLatin1String(name));
    }
}

} // namespace

namespace {

TEST_F(CategoryPageTest, ChoosingAParentCopiesItsFixedFlag)
{
    // The flag is stored as -1 here and must still show as checked.
    exec("update TBCategory set mandatory=-1 where ID=114");
    TEditCategoryFm editor;
    editor.Prepare(-1);
    editor.show();
    // Cleared first, so that a check mark afterwards can come from the parent alone.
    child<QCheckBox>(editor, "cbMandatory")->setChecked(false);
    child<shell::TLsDropDownList>(editor, "SelCategory")->SetKey(114);
    child<QRadioButton>(editor, "rbSub")->click();
    EXPECT_TRUE(child<QCheckBox>(editor, "cbMandatory")->isChecked());
    child<QLineEdit>(editor, "edtName")->setText(QStringLiteral("车位费"));
    ASSERT_TRUE(editor.OkClick());
    // After a successful save Tag holds the ID of the new row.
    EXPECT_EQ(value(QStringLiteral("select ID1 from TBCategory where ID=%1").arg(editor.Tag), "ID1"), "114");
    // A new item starts as income; type 2 shows that the parent's type was taken over on saving.
    EXPECT_EQ(value(QStringLiteral("select CType from TBCategory where ID=%1").arg(editor.Tag), "CType"), "2");
}

TEST_F(CategoryPageTest, FindLeavesTheHitCurrentInTheTree)
{
    // Picks a visible user sub-category, so the hit lies below a top row and within the page's
    // default filters.
    const int target = value("select min(ID) as M from TBCategory where ID1<>0 and ID>=100 and HideFlag=0", "M").toInt();
    ASSERT_GT(target, 0);
    exec(QStringLiteral("update TBCategory set CName=\"寻找目标\" where ID=%1").arg(target));
    TCategoryListFm page;
    page.show();
    ASSERT_TRUE(page.actFind->isEnabled());
    // Triggering the action creates the dialog and leaves it in the global FindDlgFM.
    page.actFind->trigger();
    ASSERT_NE(FindDlgFM, nullptr);
    QStringList choices;
    for (int i = 0; i < FindDlgFM->ComboBox1()->count(); ++i)
        choices << FindDlgFM->ComboBox1()->itemText(i);
    // The search choices in order. Index 1, used below, is the category's name.
    EXPECT_EQ(choices, (QStringList{QStringLiteral("隐藏"), QStringLiteral("项目名称"), QStringLiteral("类型"),
                                    QStringLiteral("固定收支"), QStringLiteral("说明")}));
    FindDlgFM->ComboBox1()->setCurrentIndex(1);
    FindDlgFM->Edit1()->setText(QStringLiteral("寻找目标"));
    FindDlgFM->RzButtonOk()->click();
    EXPECT_EQ(page.CurrentId(), target);
    EXPECT_TRUE(boxes.empty());

    FindDlgFM->Edit1()->setText(QStringLiteral("没有这个项目"));
    FindDlgFM->RzButtonOk()->click();
    // The hit above produced no box, so the one box here comes from the search that found nothing.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("查找完毕，找不到\"没有这个项目\""));
    // The dialog is global and would outlive this page, so it is closed while the page still
    // exists.
    CloseFindDlg();
}

} // namespace
} // namespace category_pages_test
