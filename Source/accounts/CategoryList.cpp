/*
 * Shows the income and expense categories as a tree of two levels and runs the commands on them.
 * ReloadTree is the centre: it opens and filters the list query, rebuilds the model and puts back
 * the selection, the collapsed branches and the scroll place. Commands on a row take its ID from a
 * hidden column, write through the shared TCategory object or the editor, and then reload.
 * UpdateActions follows the current row and sets the actions that the tool bar and the popup menu
 * share.
 */
#include "CategoryList.h"
#include "RefusedWrite.h"

#include "EditCategory.h"
#include "FindDlg.h"
#include "JetDataSet.h"
#include "MainCtrl.h"
#include "PrintGR.h"

#include "BusinessUT.h"
#include "Category.h"
#include "DicList.h"
#include "IniUnt.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include <QActionGroup>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTimer>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

#include <set>

namespace {

// The order must match the header labels, the items ReloadTree puts into a row and the field names
// given to the find dialog. The columns from colId on are hidden and carry numbers that cellInt
// reads back.
enum Column { colHide, colName, colType, colMandatory, colDescription, colId, colFreq, colId1, colCount };

const QString CategoryListSecPage = QStringLiteral("TCategoryListFm");

// Reads a number from another column of the row Index stands on, so the index may lie in any
// column. An invalid index or a text that is no number gives 0, which the callers treat as no
// category.
int cellInt(const QStandardItemModel *Model, const QModelIndex &Index, int Column)
{
    return Index.isValid() ? Model->itemFromIndex(Index.siblingAtColumn(Column))->text().toInt() : 0;
}

QToolButton *toolButton(QWidget *Bar, QAction *Action, const QString &Name)
{
    auto *b = new QToolButton(Bar);
    b->setObjectName(Name);
    b->setDefaultAction(Action);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A hidden action hides its button too (the move buttons outside the manual order).
    QObject::connect(Action, &QAction::changed, b, [b, Action] { b->setVisible(Action->isVisible()); });
    Bar->layout()->addWidget(b);
    return b;
}

} // namespace

// Hands out the click clock by reference, so a caller may put another source in its place. The
// built-in one counts milliseconds from its own first call, so only the difference between two
// readings has a meaning.
std::function<qint64()> &TCategoryListFm::TickSource()
{
    static std::function<qint64()> source = [] {
        static QElapsedTimer timer;
        if (!timer.isValid())
            timer.start();
        return timer.elapsed();
    };
    return source;
}

// The editor gets a category's ID, or -1 for a new one; the callers reload on a result above 0 and
// otherwise leave the tree as it is. Like the clock, it can be replaced through the reference.
std::function<int(int)> &TCategoryListFm::Editor()
{
    static std::function<int(int)> editor = [](int Id) { return EditCategory(Id); };
    return editor;
}

TCategoryListFm::TCategoryListFm(QWidget *parent)
    : TChildForm(parent), List(std::make_unique<TDicList>()), Category(std::make_unique<TCategory>())
{
    setObjectName(QStringLiteral("CategoryListFm"));
    setWindowTitle(GetTitle());

    auto action = [this](const QString &Name, const QString &Text) {
        auto *a = new QAction(Text, this);
        a->setObjectName(Name);
        return a;
    };
    actAddCategory = action(QStringLiteral("actAddCategory"), QStringLiteral("新建"));
    actEditCategory = action(QStringLiteral("actEditCategory"), QStringLiteral("修改"));
    actDeleteCategory = action(QStringLiteral("actDeleteCategory"), QStringLiteral("删除"));
    actHideCategory = action(QStringLiteral("actHideCategory"), QStringLiteral("隐藏项目"));
    actMoveUp = action(QStringLiteral("actMoveUp"), QStringLiteral("位置移前"));
    actMoveDown = action(QStringLiteral("actMoveDown"), QStringLiteral("位置移后"));
    actFind = action(QStringLiteral("actFind"), QStringLiteral("查找"));
    actShowHide = action(QStringLiteral("actShowHide"), QStringLiteral("显示隐藏类别"));
    actShowSys = action(QStringLiteral("actShowSys"), QStringLiteral("显示系统类别"));
    miSortByFreq = action(QStringLiteral("miSortByFreq"), QStringLiteral("按使用频率排序"));
    miSortManual = action(QStringLiteral("miSortManual"), QStringLiteral("手动调整排序"));
    for (QAction *a : {actShowHide, actShowSys, miSortByFreq, miSortManual})
        a->setCheckable(true);
    auto *sortGroup = new QActionGroup(this);
    sortGroup->addAction(miSortByFreq);
    sortGroup->addAction(miSortManual);

    // Restoring the check marks emits no triggered signal, and the handlers below are connected to
    // triggered, so nothing is reloaded or renumbered by it.
    if (Settings) {
        actShowHide->setChecked(Settings->IniFile()->ReadBool(CategoryListSecPage, QStringLiteral("ShowHide"), false));
        actShowSys->setChecked(Settings->IniFile()->ReadBool(CategoryListSecPage, QStringLiteral("ShowSys"), false));
    }
    (CategorySortMode() == 1 ? miSortManual : miSortByFreq)->setChecked(true);

    QWidget *bar = ToolBar();
    toolButton(bar, actAddCategory, QStringLiteral("btnAdd"));
    toolButton(bar, actEditCategory, QStringLiteral("btnEdit"));
    toolButton(bar, actDeleteCategory, QStringLiteral("btnDelete"));
    toolButton(bar, actHideCategory, QStringLiteral("btnHide"));
    toolButton(bar, actMoveUp, QStringLiteral("btnMoveUp"));
    toolButton(bar, actMoveDown, QStringLiteral("btnMoveDown"));
    toolButton(bar, actFind, QStringLiteral("btnFind"));
    auto *howTo = new QAction(QStringLiteral("如何做"), this);
    connect(howTo, &QAction::triggered, this, &TChildForm::ShowHelp);
    toolButton(bar, howTo, QStringLiteral("btnHowTo"));
    auto *options = new QMenu(this);
    options->setObjectName(QStringLiteral("pmSortMode"));
    options->addAction(miSortByFreq);
    options->addAction(miSortManual);
    QToolButton *btnOptions = toolButton(bar, new QAction(QStringLiteral("选项"), this), QStringLiteral("btnOptions"));
    btnOptions->setMenu(options);
    btnOptions->setPopupMode(QToolButton::InstantPopup);
    auto *show = new QMenu(this);
    show->setObjectName(QStringLiteral("pmShowOptions"));
    show->addAction(actShowHide);
    show->addAction(actShowSys);
    QToolButton *btnShow = toolButton(bar, new QAction(QStringLiteral("显示选项"), this), QStringLiteral("btnShowOptions"));
    btnShow->setMenu(show);
    btnShow->setPopupMode(QToolButton::InstantPopup);
    static_cast<QHBoxLayout *>(bar->layout())->addStretch(1);

    pmCategory = new QMenu(this);
    pmCategory->setObjectName(QStringLiteral("pmCategory"));
    for (QAction *a : {actAddCategory, actEditCategory, actDeleteCategory, actHideCategory, actMoveUp, actMoveDown})
        pmCategory->addAction(a);
    // The menu on blank area greys the row commands only while it is up: the tool bar's buttons
    // share them.
    connect(pmCategory, &QMenu::aboutToHide, this, [this] { QTimer::singleShot(0, this, &TCategoryListFm::UpdateActions); });

    Model = new QStandardItemModel(0, colCount, this);
    Model->setHorizontalHeaderLabels({QStringLiteral("隐藏"), QStringLiteral("项目名称"), QStringLiteral("类型"),
                                      QStringLiteral("固定收支"), QStringLiteral("说明"), QStringLiteral("ID"),
                                      QStringLiteral("Freq"), QStringLiteral("ID1")});
    Tree = new QTreeView(ClientArea());
    Tree->setObjectName(QStringLiteral("tlCategory"));
    Tree->setModel(Model);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tree->setAlternatingRowColors(true);
    Tree->setExpandsOnDoubleClick(false);
    Tree->setContextMenuPolicy(Qt::NoContextMenu);
    for (int c : {colId, colFreq, colId1})
        Tree->setColumnHidden(c, true);
    Tree->header()->setMinimumSectionSize(20);
    Tree->setColumnWidth(colHide, 40);
    Tree->header()->setSectionResizeMode(colHide, QHeaderView::Fixed);
    Tree->setColumnWidth(colName, 180);
    Tree->setColumnWidth(colType, 60);
    Tree->setColumnWidth(colMandatory, 80);
    // An item view receives its mouse events on the viewport, so a filter on the tree itself would
    // miss them. Their positions are in viewport coordinates, as indexAt expects.
    Tree->viewport()->installEventFilter(this);
    ClientArea()->layout()->addWidget(Tree);
    ApplyGridColors(Tree);

    connect(actAddCategory, &QAction::triggered, this, &TCategoryListFm::AddClick);
    connect(actEditCategory, &QAction::triggered, this, &TCategoryListFm::EditClick);
    connect(actDeleteCategory, &QAction::triggered, this, &TCategoryListFm::DeleteClick);
    connect(actHideCategory, &QAction::triggered, this, &TCategoryListFm::HideClick);
    connect(actMoveUp, &QAction::triggered, this, [this] { MoveClick(true); });
    connect(actMoveDown, &QAction::triggered, this, [this] { MoveClick(false); });
    connect(actShowHide, &QAction::triggered, this, [this] { ReloadTree(0); });
    connect(actShowSys, &QAction::triggered, this, [this] { ReloadTree(0); });
    connect(miSortByFreq, &QAction::triggered, this, &TCategoryListFm::SortModeClick);
    connect(miSortManual, &QAction::triggered, this, &TCategoryListFm::SortModeClick);
    connect(actFind, &QAction::triggered, this, [this] {
        if (!List->Query->GetActive())
            return;
        // One choice per visible column of the tree, searched in the filtered rows it shows.
        static const char *const fields[colId] = {"HideFlag", "CNameStr", "TypeName", "Mandatory", "Description"};
        QList<std::pair<QString, QString>> columns;
        for (int c = 0; c < colId; ++c)
            if (!Tree->isColumnHidden(c))
                columns.append({Model->headerData(c, Qt::Horizontal).toString(), QString::fromLatin1(fields[c])});
        jet::DataSet *set = List->Query->GetADOQuery();
        ShowFindDlg(set, Tree, columns, [this, set] {
            if (set->Active() && !set->IsEmpty())
                SelectId(set->FieldByName(u"ID")->AsInteger());
        });
    });
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(Tree->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { UpdateActions(); });

    ReloadTree(-1);
}

TCategoryListFm::~TCategoryListFm()
{
    if (Settings) {
        Settings->IniFile()->WriteBool(CategoryListSecPage, QStringLiteral("ShowHide"), actShowHide->isChecked());
        Settings->IniFile()->WriteBool(CategoryListSecPage, QStringLiteral("ShowSys"), actShowSys->isChecked());
    }
}

bool TCategoryListFm::GetCanPrint() { return Model->rowCount() > 0; }

void TCategoryListFm::RefreshData()
{
    ReloadTree(0);
    TChildForm::RefreshData();
}

int TCategoryListFm::CurrentId() const { return cellInt(Model, Tree->currentIndex(), colId); }

// Searches child rows too and compares the whole text, so 12 does not find 112. The current index
// goes to the name column because the ID column is hidden. The result is false when the row is not
// in the tree, for example because a filter leaves it out.
bool TCategoryListFm::SelectId(int Id)
{
    const QModelIndexList hits = Model->match(Model->index(0, colId), Qt::DisplayRole, QString::number(Id), 1,
                                              Qt::MatchExactly | Qt::MatchRecursive);
    if (hits.isEmpty())
        return false;
    Tree->setCurrentIndex(hits.first().siblingAtColumn(colName));
    return true;
}

// Rebuilds the tree from the query. A KeepId above 0 selects that category afterwards, 0 keeps the
// current one and -1 selects none. What must survive is remembered as IDs, since the model indexes
// become invalid when the rows are removed.
void TCategoryListFm::ReloadTree(int KeepId)
{
    if (KeepId == 0)
        KeepId = List->Query->GetActive() && CurrentId() > 0 ? CurrentId() : -1;

    Tree->setUpdatesEnabled(false);
    const int topVisible = cellInt(Model, Tree->indexAt(QPoint(1, 1)), colId);
    std::set<int> collapsed;
    for (int r = 0; r < Model->rowCount(); ++r) {
        const QModelIndex top = Model->index(r, 0);
        if (Model->hasChildren(top) && !Tree->isExpanded(top))
            collapsed.insert(cellInt(Model, top, colId));
    }

    Model->removeRows(0, Model->rowCount());
    List->OpenCategoryList(0, 1);
    // With both options off the filter reads HideFlag = 0 and ID >= 100; the blanks around each
    // condition keep it apart from the joining word. System categories are thus those with an ID
    // below 100. With both options on the query is not filtered.
    QStringList conditions;
    if (!actShowHide->isChecked())
        conditions << QStringLiteral(" HideFlag = 0 ");
    if (!actShowSys->isChecked())
        conditions << QStringLiteral(" ID >= 100 ");
    List->Query->SetFilter(conditions.join(QStringLiteral("and")));
    List->Query->SetFiltered(!conditions.isEmpty());

    const QIcon hiddenIcon = style()->standardIcon(QStyle::SP_DialogCancelButton);
    QHash<int, QStandardItem *> tops;
    struct Row
    {
        int id, id1;
        QList<QStandardItem *> items;
    };
    std::vector<Row> rows;
    if (List->Query->GetActive()) {
        for (List->Query->First(); !List->Query->Eof(); List->Query->Next()) {
            auto text = [this](const char *Name) { return List->Query->FieldByName(QLatin1String(Name))->AsString(); };
            const int id = List->Query->FieldByName(u"ID")->AsInteger();
            const int id1 = List->Query->FieldByName(u"ID1")->AsInteger();
            const bool hidden = List->Query->FieldByName(u"HideFlag")->AsInteger() != 0;
            const QString typeName = text("TypeName");
            QList<QStandardItem *> row;
            // The icon is also the record of the hidden state: UpdateActions looks at it to choose
            // between the hide and un-hide captions.
            auto *hide = new QStandardItem;
            if (hidden)
                hide->setIcon(hiddenIcon);
            row << hide << new QStandardItem(text("CNameStr")) << new QStandardItem(typeName)
                << new QStandardItem(
                       (List->Query->FieldByName(u"Mandatory")->AsBoolean() ? QStringLiteral("固定") : QStringLiteral("额外"))
                       + typeName)
                << new QStandardItem(text("Description")) << new QStandardItem(QString::number(id))
                << new QStandardItem(text("Freq")) << new QStandardItem(QString::number(id1));
            rows.push_back({id, id1, row});
            if (id1 == 0)
                tops.insert(id, row.first());
        }
    }
    // A child may come before its parent in the list: place the rows once all are known, the
    // children under their detached parents first, then the top rows into the model.
    for (const auto &r : rows)
        if (QStandardItem *parent = r.id1 > 0 ? tops.value(r.id1) : nullptr)
            parent->appendRow(r.items);
    // Takes exactly the rows the loop above passed over: top categories, and children whose parent
    // is filtered out, which then stand at the top level instead of vanishing. Each row is placed
    // once, and its items then belong to the model.
    for (const auto &r : rows)
        if (!(r.id1 > 0 && tops.contains(r.id1)))
            Model->appendRow(r.items);
    actFind->setEnabled(List->Query->GetActive() && List->Query->RecordCount() > 0);

    // Everything is opened first and only the branches remembered as closed are closed again, so a
    // category that is new in the tree starts open.
    Tree->expandAll();
    for (int r = 0; r < Model->rowCount(); ++r) {
        const QModelIndex top = Model->index(r, 0);
        if (collapsed.count(cellInt(Model, top, colId)))
            Tree->collapse(top);
    }
    if (topVisible > 0) {
        const QModelIndexList hits = Model->match(Model->index(0, colId), Qt::DisplayRole, QString::number(topVisible),
                                                  1, Qt::MatchExactly | Qt::MatchRecursive);
        if (!hits.isEmpty())
            Tree->scrollTo(hits.first(), QAbstractItemView::PositionAtTop);
    }
    Tree->setUpdatesEnabled(true);
    // A click made before the reload must not pair with one made after it and open the editor.
    m_lastTick = 0;
    m_lastRow = 0;

    if (KeepId > 0)
        SelectId(KeepId);
    UpdateActions();
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
}

// Looks only among rows with the same parent, so a move cannot take a category out of its branch.
// On row 0, going up asks for row -1, which gives an invalid index and so 0.
int TCategoryListFm::SiblingId(bool Up) const
{
    const QModelIndex current = Tree->currentIndex();
    if (!current.isValid())
        return 0;
    const QModelIndex s = current.siblingAtRow(current.row() + (Up ? -1 : 1));
    return s.isValid() ? cellInt(Model, s, colId) : 0;
}

void TCategoryListFm::UpdateActions()
{
    const QModelIndex current = Tree->currentIndex();
    const int id = CurrentId();
    const bool editable = id >= 1 && !Category->IsSysCategory(id);
    actEditCategory->setEnabled(editable);
    const bool hasChildren = current.isValid() && Model->hasChildren(current.siblingAtColumn(0));
    // The tree may lack children that the filters leave out, so the category object is asked as
    // well; otherwise a parent with only hidden children would seem free to delete.
    actDeleteCategory->setEnabled(editable && !hasChildren && !(current.isValid() && Category->HasSubCategories(id)));
    actHideCategory->setEnabled(id > 0);
    const bool hidden = current.isValid() && !Model->itemFromIndex(current.siblingAtColumn(colHide))->icon().isNull();
    actHideCategory->setText(hidden ? QStringLiteral("取消隐藏") : QStringLiteral("隐藏项目"));
    actAddCategory->setEnabled(true);
    actMoveUp->setEnabled(SiblingId(true) != 0);
    actMoveDown->setEnabled(SiblingId(false) != 0);
    actMoveUp->setVisible(miSortManual->isChecked());
    actMoveDown->setVisible(miSortManual->isChecked());
}

void TCategoryListFm::AddClick()
{
    const int id = Editor()(-1);
    if (id > 0)
        ReloadTree(id);
}

void TCategoryListFm::EditClick()
{
    // CellRelease calls this directly on a double click, where a greyed action does not stop the
    // call by itself.
    if (!actEditCategory->isEnabled())
        return;
    const int id = Editor()(CurrentId());
    if (id > 0)
        ReloadTree(id);
}

void TCategoryListFm::DeleteClick()
{
    const int id = CurrentId();
    if (!actDeleteCategory->isEnabled() || id <= 0)
        return;
    if (Category->IsUsed(id)) {
        ShowMsgBox(QStringLiteral("您不能删除已经被使用的收支项目！"));
        return;
    }
    if (!AskYesNo(QStringLiteral("您是否真的要删除此收支项目？")))
        return;
    // Category serves several commands of the page and may hold another row, so it is loaded when
    // its ID differs from the one to delete.
    if (Category->ID != id && !Category->Load(id))
        return;
    if (!WriteOrSay(QStringLiteral("删除失败！"), [&] { return Category->Delete(); }))
        return;
    ReloadTree(-1);
}

void TCategoryListFm::HideClick()
{
    const int id = CurrentId();
    if (id <= 0)
        return;
    if (!WriteOrSay(QStringLiteral("保存失败！"), [&] { return Category->ToggleHidden(id); }))
        return;
    // While hidden categories are not shown, a category just hidden drops out of the tree here and
    // its selection goes with it.
    ReloadTree(0);
}

// Moves a row by exchanging the Freq numbers of two neighbours: a row with 4 below one with 5,
// moved up, gets 5 and the other gets 4. SortModeClick numbers from the bottom up, so the larger
// number belongs to the higher row.
void TCategoryListFm::MoveClick(bool Up)
{
    const QModelIndex current = Tree->currentIndex();
    const int c = CurrentId();
    const int s = SiblingId(Up);
    if (c <= 0 || s <= 0)
        return;
    const int cFreq = cellInt(Model, current, colFreq);
    const int sFreq = cellInt(Model, current.siblingAtRow(current.row() + (Up ? -1 : 1)), colFreq);
    // Both numbers change or neither does; a refused change is undone before the box waits for the user.
    const auto said = RefusedWrite(QStringLiteral("保存失败！"), [&] {
        TSaveUnit unit(Category->Query);
        return unit.Started() && Category->SetFreq(c, sFreq) && Category->SetFreq(s, cFreq) && unit.Commit();
    });
    if (said) {
        ShowMsgBox(*said);
        return;
    }
    ReloadTree(c);
}

// Runs after either sort item is chosen, and both choices renumber. The action group has already
// moved the check mark by then, so a refusal has to move it back.
void TCategoryListFm::SortModeClick()
{
    if (!List->Query->GetActive())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool manual = miSortManual->isChecked();
    QString refused;
    {
        // The listed top categories from the bottom up get 1, 2, 3 …: the order shown stays, the
        // numbers become distinct. All of them or none: a refused change is undone before the box
        // waits for the user, and the mode stays as it was.
        const auto said = RefusedWrite(QStringLiteral("保存失败！"), [&] {
            TSaveUnit unit(Category->Query);
            bool ok = unit.Started();
            int n = 0;
            // With top categories A, B and C shown in this order, C gets 1, B gets 2 and A gets 3.
            // Subcategories are passed over and keep their numbers, as do the rows the filter
            // leaves out.
            for (List->Query->Last(); ok && !List->Query->Bof(); List->Query->Prior()) {
                if (List->Query->FieldByName(u"ID1")->AsInteger() == 0)
                    ok = Category->SetFreq(List->Query->FieldByName(u"ID")->AsInteger(), ++n);
                if (List->Query->GetRecNo() <= 1)
                    break;
            }
            return ok && unit.Commit();
        });
        // The mode is stored only after the new numbers are committed, so the setting and the
        // numbers change together.
        if (!said) {
            if (Settings)
                Settings->SetCateSortMode(manual ? 1 : 0);
        } else {
            // setChecked emits no triggered signal, so putting the mark back does not start this
            // method again.
            refused = *said;
            (manual ? miSortByFreq : miSortManual)->setChecked(true);
        }
    }
    actMoveUp->setVisible(miSortManual->isChecked());
    actMoveDown->setVisible(miSortManual->isChecked());
    ReloadTree(-1);
    QApplication::restoreOverrideCursor();
    // The box waits for the user, so it comes after the reload and once the normal cursor is back.
    if (!refused.isEmpty())
        ShowMsgBox(refused);
}

// Makes a double click out of two releases on the same category less than 640 ms apart: ID 12 at
// 1000 and 1500 opens the editor. At 1000 and 1640 it does not, and the second release then counts
// as the first of a new pair.
void TCategoryListFm::CellRelease(int Id)
{
    const qint64 now = TickSource()();
    if (Id > 0 && Id == m_lastRow && std::llabs(now - m_lastTick) < 640) {
        // Cleared before the editor runs, so a third quick click begins a new pair instead of
        // opening it again.
        m_lastTick = 0;
        m_lastRow = 0;
        EditClick();
        return;
    }
    m_lastTick = now;
    m_lastRow = Id;
}

// A click on a row makes that row current before the actions are worked out; a click on blank area
// leaves the selection alone but greys edit and delete. The Tag property records which it was: 1
// for a row, 0 for blank.
void TCategoryListFm::ShowPopup(const QPoint &Pos)
{
    const QModelIndex at = Tree->indexAt(Pos);
    pmCategory->setProperty("Tag", at.isValid() ? 1 : 0);
    if (at.isValid())
        Tree->setCurrentIndex(at);
    UpdateActions();
    // UpdateActions judges by the current row, which may still exist when blank area was clicked.
    // These two lines therefore narrow its result and must follow it.
    actEditCategory->setEnabled(at.isValid() && actEditCategory->isEnabled());
    actDeleteCategory->setEnabled(at.isValid() && actDeleteCategory->isEnabled());
    pmCategory->popup(Tree->viewport()->mapToGlobal(Pos));
}

bool TCategoryListFm::eventFilter(QObject *watched, QEvent *event)
{
    if (Tree && watched == Tree->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint pos = mouse->position().toPoint();
            if (mouse->button() == Qt::RightButton) {
                ShowPopup(pos);
            } else if (mouse->button() == Qt::LeftButton) {
                // Only over a row's cells: not its indent or expand button, not the picture column.
                const QModelIndex at = Tree->indexAt(pos);
                if (at.isValid() && at.column() != colHide && Tree->visualRect(at).contains(pos))
                    CellRelease(cellInt(Model, at, colId));
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            return true; // a double click is made of the two releases above
        }
    }
    return TChildForm::eventFilter(watched, event);
}

bool TCategoryListFm::HandleMessage(win::WindowMessageEvent &Message)
{
    // The find dialog works on this page's record set and tree, so it is closed before the page is
    // left; the message is then answered with 1.
    if (Message.msg() == UM_CANLEAVE) {
        CloseFindDlg();
        Message.setResult(1);
        return true;
    }
    return TChildForm::HandleMessage(Message);
}

void TCategoryListFm::PrintPage()
{
    PrintGrid(Tree, GetTitle(), {FormatChineseDate(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))});
}
