/*
 * Shows goods categories on the left and the items of the current category on the right, with
 * actions to add, edit, delete and print. Moving in the category grid reloads the items through a
 * filter, and each reload ends by setting which actions are enabled. Categories must be reloaded
 * before goods, because the filter reads the current category. Editors are reached through
 * replaceable hooks whose result mostly decides whether a reload follows. Deletion loads the
 * record, checks its use, asks the user and only then deletes.
 */
#include "PracList.h"
#include "RefusedWrite.h"

#include "BusinessUT.h"
#include "PracDlg.h"
#include "PracTypeDlg.h"

#include "LsBrowseGrid.h"
#include "LsGridModel.h"
#include "MainCtrl.h"
#include "PageTable.h"
#include "PrintGR.h"

#include "DicList.h"
#include "TransObject.h"
#include "tvUtils.h"

#include "JetDate.h"
#include "MoneyText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace registers {

namespace {

// The order must match the columns given to PracDetail in the constructor, because cells are
// formatted by these numbers.
enum ItemColumn { colName, colCurr, colInit, colValue, colDesc };

// The item's stored name "item<4>category" shows as "item|category"; money with two decimals.
QString goodsCellText(int Column, const QString &Raw)
{
    if (Column == colName)
        return QString(Raw).replace(ObjNameSeparator, QLatin1Char('|'));
    // Text that is not a number, an empty cell included, is converted to 0 before formatting.
    if (Column == colInit || Column == colValue)
        return moneytext::Grouped(Raw.toDouble());
    return Raw;
}

class TGoodsCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class fills the option first and the shown text is then replaced. The model keeps
    // the raw value, so this changes the display alone.
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        Option->text = goodsCellText(Index.column(), Index.data().toString());
    }
};

shell::TLsGridColumn pracListColumn(const char *Field, const char *Caption, int Width, bool Right = false)
{
    shell::TLsGridColumn c;
    c.FieldName = QLatin1String(Field);
    c.Caption = QString::fromUtf8(Caption);
    c.Width = Width;
    if (Right)
        c.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// Returns -1 without a set, or when it is closed, empty or past its end. Callers test for an ID
// above 0 or above 1, so having no record needs no separate check.
int keyOf(shell::TLsBrowseGrid *Grid, const char16_t *Field)
{
    jet::DataSet *set = Grid->DataSet();
    if (!set || !set->Active() || set->IsEmpty() || set->Eof())
        return -1;
    return set->FieldByName(Field)->AsInteger();
}

} // namespace

// This and the three functions after it each keep one static opener and return it by reference.
// Assigning to the result replaces the dialog for the whole process.
std::function<int()> &TPracListFm::TypeAdder()
{
    static std::function<int()> f = [] { return TPracTypeDlg::AddPracType(); };
    return f;
}

std::function<int(int)> &TPracListFm::TypeEditor()
{
    static std::function<int(int)> f = [](int Id) { return TPracTypeDlg::EditPracType(Id); };
    return f;
}

std::function<int()> &TPracListFm::ItemAdder()
{
    static std::function<int()> f = [] { return TPracDlg::AddPracObj(); };
    return f;
}

std::function<int(int)> &TPracListFm::ItemEditor()
{
    static std::function<int(int)> f = [](int Id) { return TPracDlg::EditPracObj(Id); };
    return f;
}

TPracListFm::TPracListFm(QWidget *parent)
    : TChildForm(parent), Types(std::make_unique<TDicList>()), Goods(std::make_unique<TDicList>())
{
    setObjectName(QStringLiteral("PracListFm"));
    setWindowTitle(GetTitle());

    auto action = [this](const char *Name, const QString &Text) {
        auto *a = new QAction(Text, this);
        a->setObjectName(QLatin1String(Name));
        return a;
    };
    actAddGroup = action("actAddGroup", QStringLiteral("新建分类"));
    actEditGroup = action("actEditGroup", QStringLiteral("修改分类"));
    actDelGroup = action("actDelGroup", QStringLiteral("删除分类"));
    actAdd = action("actAdd", QStringLiteral("新添物品"));
    actEdit = action("actEdit", QStringLiteral("修改物品"));
    actDel = action("actDel", QStringLiteral("删除物品"));
    actHowTo = action("actHowTo", QStringLiteral("如何做"));

    QWidget *bar = ToolBar();
    const struct {
        const char *name;
        QAction *action;
    } tools[] = {{"btnAdd", actAdd}, {"btnEdit", actEdit}, {"BtnDel", actDel}, {"btnHowTo", actHowTo}};
    for (const auto &t : tools) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(t.name));
        // A button with a default action follows that action's text and enabled state. The menus
        // below use the same actions, so UpdateActions has to set just the actions.
        b->setDefaultAction(t.action);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->layout()->addWidget(b);
    }
    static_cast<QHBoxLayout *>(bar->layout())->addStretch(1);

    auto *body = new QWidget(ClientArea());
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    LeftPanel = new QWidget(body);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    LeftPanel->setFixedWidth(200);
    auto *left = new QVBoxLayout(LeftPanel);
    left->setContentsMargins(2, 2, 2, 2);
    auto *tab = new QLabel(QStringLiteral("物品分类"), LeftPanel);
    tab->setObjectName(QStringLiteral("tabGroup"));
    left->addWidget(tab);
    PracGroup = new shell::TLsBrowseGrid(LeftPanel);
    PracGroup->setObjectName(QStringLiteral("PracGroup"));
    PracGroup->KeyField = QStringLiteral("ID");
    PracGroup->AddColumn(pracListColumn("Name", "分类名", 170));
    left->addWidget(PracGroup, 1);
    auto *groupButtons = new QHBoxLayout;
    for (auto [name, a] : {std::pair{"btnAddGroup", actAddGroup}, std::pair{"btnEditGroup", actEditGroup},
                           std::pair{"btnDelGroup", actDelGroup}}) {
        auto *b = new QToolButton(LeftPanel);
        b->setObjectName(QLatin1String(name));
        b->setDefaultAction(a);
        groupButtons->addWidget(b);
    }
    left->addLayout(groupButtons);
    row->addWidget(LeftPanel);

    GridPanel = new QWidget(body);
    GridPanel->setObjectName(QStringLiteral("GridPanel"));
    auto *right = new QVBoxLayout(GridPanel);
    right->setContentsMargins(2, 2, 2, 2);
    PracDetail = new shell::TLsBrowseGrid(GridPanel);
    PracDetail->setObjectName(QStringLiteral("PracDetail"));
    PracDetail->KeyField = QStringLiteral("TransObjID");
    PracDetail->SetColumns({pracListColumn("objName", "名称", 200), pracListColumn("CurrName", "币种", 80),
                            pracListColumn("initValue", "原价", 90, true), pracListColumn("Value", "现价", 90, true),
                            pracListColumn("Description", "说明", 200)});
    // The delegate formats the name and money columns; without it the grid would show the stored
    // separator and unformatted amounts.
    PracDetail->setItemDelegate(new TGoodsCellDelegate(PracDetail));
    right->addWidget(PracDetail);
    row->addWidget(GridPanel, 1);
    ClientArea()->layout()->addWidget(body);

    auto *groupMenu = new QMenu(PracGroup);
    groupMenu->addActions({actAddGroup, actEditGroup, actDelGroup});
    PracGroup->PopupMenu = groupMenu;
    auto *itemMenu = new QMenu(PracDetail);
    itemMenu->addActions({actAdd, actEdit, actDel});
    PracDetail->PopupMenu = itemMenu;
    ApplyGridColors(PracGroup);
    ApplyGridColors(PracDetail);

    connect(actAddGroup, &QAction::triggered, this, &TPracListFm::AddGroupClick);
    connect(actEditGroup, &QAction::triggered, this, &TPracListFm::EditGroupClick);
    connect(actDelGroup, &QAction::triggered, this, &TPracListFm::DelGroupClick);
    connect(actAdd, &QAction::triggered, this, &TPracListFm::AddClick);
    connect(actEdit, &QAction::triggered, this, &TPracListFm::EditClick);
    connect(actDel, &QAction::triggered, this, &TPracListFm::DelClick);
    connect(actHowTo, &QAction::triggered, this, &TChildForm::ShowHelp);
    // Category 1 opens for editing by double click even though its buttons are off.
    connect(PracGroup, &QAbstractItemView::doubleClicked, this, [this] {
        const int id = CurrentTypeId();
        // A negative result from the editor skips the reload.
        if (id > 0 && TypeEditor()(id) >= 0)
            RefreshData();
    });
    connect(PracDetail, &QAbstractItemView::doubleClicked, this, &TPracListFm::EditClick);
    PracGroup->AfterScroll = [this](jet::DataSet *) {
        // While RefreshCategories reopens and repositions its set, scroll events are ignored.
        // Otherwise the goods would be loaded for passing positions.
        if (m_reloading)
            return;
        RefreshGoods();
        UpdateActions();
    };
    PracDetail->AfterScroll = [this](jet::DataSet *) { UpdateActions(); };
    // The goods filter needs a current category, and the enabled states need the current records
    // of both grids, hence this order.
    RefreshCategories();
    RefreshGoods();
    UpdateActions();
}

TPracListFm::~TPracListFm()
{
    // Types and Goods are destroyed before the base class deletes the child grids, so the grids
    // must let go of the sets here. The cast gives the null pointer a type, which selects the data
    // set overload.
    PracGroup->SetDataSet(static_cast<jet::DataSet *>(nullptr));
    PracDetail->SetDataSet(static_cast<jet::DataSet *>(nullptr));
}

bool TPracListFm::GetCanPrint() { return PracDetail->GridModel()->rowCount() > 0; }

void TPracListFm::RefreshData()
{
    TChildForm::RefreshData();
    // RefreshCategories suppresses the scroll handler, so the goods and the actions have to be
    // brought up to date explicitly afterwards.
    RefreshCategories();
    RefreshGoods();
    UpdateActions();
}

void TPracListFm::ApplyTheme()
{
    TChildForm::ApplyTheme();
    // The colour is read after the base class has applied the theme, so that both panels take the
    // current one.
    const QColor border = ClientArea()->palette().color(QPalette::Window);
    for (QWidget *w : {LeftPanel, GridPanel}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, border);
        w->setPalette(p);
    }
    ApplyGridColors(PracGroup);
    ApplyGridColors(PracDetail);
}

// Uses the same formatting function as the delegate, so the returned text agrees with what the
// cell displays.
QString TPracListFm::ShownText(int Row, int Column) const
{
    return goodsCellText(Column, PracDetail->model()->index(Row, Column).data().toString());
}

int TPracListFm::CurrentTypeId() const { return keyOf(PracGroup, u"ID"); }

int TPracListFm::CurrentItemId() const { return keyOf(PracDetail, u"TransObjID"); }

bool TPracListFm::SelectCategory(int TypeId)
{
    // A closed set or an unknown ID leaves goods and actions as they were.
    if (!Types->Query->GetActive() || !Types->Query->Locate(QStringLiteral("ID"), TypeId))
        return false;
    PracGroup->ShowCurrentRecord();
    RefreshGoods();
    UpdateActions();
    return true;
}

void TPracListFm::RefreshCategories()
{
    // The current category is noted before the set is reopened. On the first call the set is still
    // closed and 0 means there is nothing to restore.
    const int keep = Types->Query->GetActive() ? CurrentTypeId() : 0;
    m_reloading = true;
    Types->OpenPracTypes();
    PracGroup->SetDataSet(Types->Query);
    PracGroup->Refresh();
    // If the category no longer exists, the search fails and the grid stays on the record that
    // opening the set left current.
    if (keep > 0 && Types->Query->Locate(QStringLiteral("ID"), keep))
        PracGroup->ShowCurrentRecord();
    // The flag is cleared only after the search, whose cursor move would also trigger the handler.
    // Both callers run RefreshGoods next.
    m_reloading = false;
}

void TPracListFm::RefreshGoods()
{
    // The grid is detached while the set is reopened and filtered, and attached again once the set
    // is ready.
    PracDetail->SetDataSet(static_cast<jet::DataSet *>(nullptr));
    Goods->OpenTransObjects(2, 0, false);
    const int type = CurrentTypeId();
    // Category 3 gives the filter text "type=3". Without a current category the ID is -1 and no
    // filter is set here.
    if (type > 0) {
        Goods->Query->SetFilter(QStringLiteral("type=%1").arg(type));
        Goods->Query->SetFiltered(true);
    }
    PracDetail->SetDataSet(Goods->Query);
    PracDetail->Refresh();
    // The number of rows may have changed, and GetCanPrint depends on it. MainCtrl may be null.
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
}

void TPracListFm::UpdateActions()
{
    // Category 1 cannot be changed through these actions, and -1 for no category fails the same
    // test: 2 is the lowest ID that enables them.
    const bool group = CurrentTypeId() > 1;
    actEditGroup->setEnabled(group);
    actDelGroup->setEnabled(group);
    const bool item = CurrentItemId() > 0;
    actEdit->setEnabled(item);
    actDel->setEnabled(item);
}

void TPracListFm::AddGroupClick()
{
    TypeAdder()();
    // The reload happens whatever the adder returns, unlike AddClick, which reloads only for a
    // result of 0 or more.
    RefreshData();
}

void TPracListFm::EditGroupClick()
{
    const int id = CurrentTypeId();
    // The same limit as in UpdateActions is tested again, so a direct call cannot open category 1
    // either. The double click uses its own handler for that.
    if (id <= 1)
        return;
    if (TypeEditor()(id) >= 0)
        RefreshData();
}

void TPracListFm::DelGroupClick()
{
    const int id = CurrentTypeId();
    if (id <= 1)
        return;
    TPracType type;
    // Loading is wrapped as well, so a failure here is handled like a failed deletion and ends the
    // method before the type object is used.
    if (!WriteOrSay(QStringLiteral("删除失败！"), [&] { return type.Load(id); }))
        return;
    // Use is checked before the question, so the user is not asked to confirm a deletion that
    // would then be refused.
    if (type.IsUsed()) {
        ShowMsgBox(QStringLiteral("此物品分类已经被使用，不能删除！"));
        return;
    }
    if (!AskYesNo(QStringLiteral("你是否真的要删除该分类？")))
        return;
    if (!WriteOrSay(QStringLiteral("删除失败！"), [&] { return type.Delete(); }))
        return;
    RefreshData();
}

void TPracListFm::AddClick()
{
    // AddPracObj returns -1 when nothing was saved. If the dialog is cancelled after one or more
    // saves it still returns the last ID, so those items appear.
    if (ItemAdder()() >= 0) {
        RefreshGoods();
        UpdateActions();
    }
}

void TPracListFm::EditClick()
{
    const int id = CurrentItemId();
    if (id <= 0)
        return;
    if (ItemEditor()(id) >= 0) {
        RefreshGoods();
        // Reloading loses the position, so the edited item is looked up again. The edit may have
        // moved it to another category, so the grid scrolls only if it is found.
        if (Goods->Query->Locate(QStringLiteral("TransObjID"), id))
            PracDetail->ShowCurrentRecord();
        UpdateActions();
    }
}

void TPracListFm::DelClick()
{
    const int id = CurrentItemId();
    if (id <= 0)
        return;
    TPracObject item;
    // The steps follow DelGroupClick: load, check use, ask, delete. A failure or a refusal at any
    // of them leaves the list untouched.
    if (!WriteOrSay(QStringLiteral("删除失败！"), [&] { return item.Load(id); }))
        return;
    if (item.IsUsed()) {
        ShowMsgBox(QStringLiteral("此实物已经被使用，不能删除！"));
        return;
    }
    if (!AskYesNo(QStringLiteral("你是否真的要删除该物品？")))
        return;
    if (!WriteOrSay(QStringLiteral("删除失败！"), [&] { return item.Delete(); }))
        return;
    // Deleting an item does not alter the categories, so their grid and its position are left
    // alone.
    RefreshGoods();
    UpdateActions();
}

// Prints the item grid alone, the same grid whose rows GetCanPrint counts.
void TPracListFm::PrintPage() { PrintGrid(PracDetail, GetTitle(), {DateToChineseText(jetdate::today())}); }

void RegisterPracListPage()
{
    // Only a factory is registered, so no page exists until it is called. Each call creates a new
    // page without a parent.
    pagetable::RegisterPageClass(QStringLiteral("TPracListFm"), [] { return new TPracListFm; });
}

} // namespace registers
