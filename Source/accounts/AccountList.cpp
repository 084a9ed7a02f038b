/*
 * Shows the accounts of the book in a grid, filtered by the account type or account group picked
 * on the tabs at the left, with a converted total below. Moving in either left list runs
 * KindChanged or GroupChanged, which reopen the account list through ReloadAccounts; that call
 * also recomputes the balances, the total and the state of the commands. The commands act on the
 * current row of the Accounts query and reload what they changed. While a left list is itself
 * reopened, m_reloading holds back the account reload, so whoever reopens it loads the accounts
 * afterwards if they are needed.
 */
#include "AccountList.h"

#include "AccountFigure.h"
#include "AcctListCommands.h"
#include "EditAccountGroup.h"

#include "LsBrowseGrid.h"
#include "LsGridModel.h"
#include "MainCtrl.h"
#include "PageTable.h"
#include "PrintGR.h"

#include "AcctObjBalance.h"
#include "Book.h"
#include "DicList.h"
#include "IniUnt.h"
#include "SettingUT.h"
#include "tvUtils.h"
#include "MoneyText.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Positions in grdAccounts, in the order the constructor passes the columns to SetColumns. The
// cell delegate and the column hiding go by these numbers, so a column added or moved there must
// be moved here too.
enum AcctColumn { colHide, colWriteOff, colId, colName, colType, colCurrency, colBalance, colFinished };

// Section under which the three show options are read in the constructor and written back in the
// destructor.
const QString SecPage = QStringLiteral("TAccountManagerFm");

} // namespace

// Linear search by account; the first match wins, and -1 is returned for an account that has no
// entry.
double TSumList::GetBalance(int AcctId) const
{
    for (const auto &item : m_items)
        if (item.first == AcctId)
            return item.second;
    return -1;
}

QString FormatAmount2n(double Value) { return moneytext::Grouped(Value); }

// Builds the actions first, since the tool bar and both popup menus share them, then the grids,
// then the connections. The lists are opened last, when each widget that the reloads touch exists.
TAccountManagerFm::TAccountManagerFm(QWidget *parent)
    : TChildForm(parent), Kinds(std::make_unique<TDicList>()), Groups(std::make_unique<TDicList>()),
      Accounts(std::make_unique<TDicList>())
{
    setObjectName(QStringLiteral("AccountManagerFm"));
    setWindowTitle(GetTitle());
    auto action = [this](const char *Name, const QString &Text) {
        auto *a = new QAction(Text, this);
        a->setObjectName(QLatin1String(Name));
        return a;
    };
    actAddAccount = action("actAddAccount", QStringLiteral("新建账户"));
    actEditAccount = action("actEditAccount", QStringLiteral("修改账户"));
    actDeleteAccount = action("actDeleteAccount", QStringLiteral("删除账户"));
    actDisableAccount = action("actDisableAccount", QStringLiteral("注销账户"));
    actHideAccount = action("actHideAccount", QStringLiteral("隐藏账户"));
    actAddAccountGroup = action("actAddAccountGroup", QStringLiteral("添加账户组"));
    actEditAccountGroup = action("actEditAccountGroup", QStringLiteral("修改账户组"));
    actDeleteAccountGroup = action("actDeleteAccountGroup", QStringLiteral("删除账户组"));
    actShowFinishAccount = action("actShowFinishAccount", QStringLiteral("显示到期账户"));
    actShowHiddenAccount = action("actShowHiddenAccount", QStringLiteral("显示隐藏账户"));
    actShowWriteOffAccount = action("actShowWriteOffAccount", QStringLiteral("显示注销账户"));
    const struct {
        QAction *action;
        int key;
    } options[] = {{actShowFinishAccount, 0},
                   {actShowHiddenAccount, 1},
                   {actShowWriteOffAccount, 2}};
    for (const auto &o : options) {
        o.action->setCheckable(true);
        // The saved state is set in code, which does not emit triggered, so ShowOptionClick is not
        // run before the grids exist.
        o.action->setChecked(acctlist::ReadShowOption(SecPage, o.key));
        connect(o.action, &QAction::triggered, this, &TAccountManagerFm::ShowOptionClick);
    }

    QWidget *bar = ToolBar();
    auto addButton = [bar](QAction *Action, const char *Name) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(Name));
        b->setDefaultAction(Action);
        bar->layout()->addWidget(b);
        return b;
    };
    addButton(actAddAccount, "btnAddAccount");
    addButton(actEditAccount, "btnEditAccount");
    addButton(actDeleteAccount, "btnDeleteAccount");
    addButton(actDisableAccount, "btnDisableAccount");
    addButton(actHideAccount, "btnHideAccount");
    auto *howTo = action("sbHowTo", QStringLiteral("如何做"));
    connect(howTo, &QAction::triggered, this, &TChildForm::ShowHelp);
    addButton(howTo, "btnHowTo");
    auto *showMenu = new QMenu(this);
    for (const auto &o : options)
        showMenu->addAction(o.action);
    QToolButton *btnShow = addButton(action("actShowOptions", QStringLiteral("显示选项")), "btnShowOptions");
    btnShow->setMenu(showMenu);
    btnShow->setPopupMode(QToolButton::InstantPopup);
    static_cast<QHBoxLayout *>(bar->layout())->addStretch(1);

    auto *body = new QSplitter(ClientArea());
    Tabs = new QTabWidget(body);
    Tabs->setObjectName(QStringLiteral("pcAcctFilter"));
    grdKinds = new shell::TLsBrowseGrid;
    grdKinds->setObjectName(QStringLiteral("grdAcctTypes"));
    grdKinds->AddColumn(acctlist::GridColumn(QStringLiteral("Name"), QString(), 150));
    grdKinds->horizontalHeader()->hide();
    Tabs->addTab(grdKinds, QStringLiteral("账户类型"));
    // grdGroups gets its value in this call, so the grid loop and the connections that use it have
    // to come later.
    QWidget *groupPage =
        acctlist::BuildGroupPanel(grdGroups, actAddAccountGroup, actEditAccountGroup, actDeleteAccountGroup);
    Tabs->addTab(groupPage, QStringLiteral("账户组"));

    auto *right = new QWidget(body);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    grdAccounts = new shell::TLsBrowseGrid(right);
    grdAccounts->setObjectName(QStringLiteral("grdAccounts"));
    // The order here is that of AcctColumn. The balance column is bound to ID as well, because the
    // query gives no field for it: the delegate draws it from SumList, looked up by account.
    grdAccounts->SetColumns({acctlist::GridColumn(QStringLiteral("HideFlag"), QStringLiteral("隐藏"), 36, true),
                             acctlist::GridColumn(QStringLiteral("WriteOff"), QStringLiteral("注销"), 36, true),
                             acctlist::GridColumn(QStringLiteral("ID"), QStringLiteral("ID"), 30),
                             acctlist::GridColumn(QStringLiteral("Name"), QStringLiteral("账户名称"), 140),
                             acctlist::GridColumn(QStringLiteral("TypeName"), QStringLiteral("账户类型"), 90),
                             acctlist::GridColumn(QStringLiteral("ChineseName"), QStringLiteral("币种"), 60),
                             acctlist::GridColumn(QStringLiteral("ID"), QStringLiteral("余额"), 110, true),
                             acctlist::GridColumn(QStringLiteral("Finished"), QStringLiteral("到期"), 60)});
    // Hidden but not removed: the delegate is told to take the account's ID from this column.
    grdAccounts->setColumnHidden(colId, true);
    using acctlist::Cell;
    grdAccounts->setItemDelegate(new acctlist::TAcctCellDelegate(
        &SumList, colId,
        {{colHide, Cell::Flag}, {colWriteOff, Cell::Flag}, {colBalance, Cell::Balance}, {colFinished, Cell::Finished}},
        grdAccounts));
    rightLayout->addWidget(grdAccounts);
    auto *totalRow = new QHBoxLayout;
    totalRow->addStretch(1);
    lblCaption = new QLabel(right);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblTotal = new QLabel(right);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    totalRow->addWidget(lblCaption);
    totalRow->addWidget(lblTotal);
    rightLayout->addLayout(totalRow);
    body->addWidget(Tabs);
    body->addWidget(right);
    // Only the right side stretches, so a wider window gives its extra room to the account list
    // and the tabs keep their width.
    body->setStretchFactor(1, 1);
    body->setSizes({180, 520});
    static_cast<QBoxLayout *>(ClientArea()->layout())->addWidget(body, 1);
    for (auto *g : {grdKinds, grdGroups, grdAccounts})
        InitGrid(g);

    pmAccount = new QMenu(this);
    pmAccount->setObjectName(QStringLiteral("pmAccount"));
    for (QAction *a : {actAddAccount, actEditAccount, actDeleteAccount, actDisableAccount, actHideAccount})
        pmAccount->addAction(a);
    pmAccount->addSeparator();
    miGroups = pmAccount->addMenu(QStringLiteral("属于账户组"));
    miGroups->setObjectName(QStringLiteral("miGroups"));
    connect(miGroups, &QMenu::aboutToShow, this, &TAccountManagerFm::CheckGroupItems);
    grdAccounts->PopupMenu = pmAccount;
    pmGroup = new QMenu(this);
    for (QAction *a : {actAddAccountGroup, actEditAccountGroup, actDeleteAccountGroup})
        pmGroup->addAction(a);
    grdGroups->PopupMenu = pmGroup;
    // A menu over blank area offers no row commands; they come back when it closes (the tool bar
    // shares them).
    connect(pmAccount, &QMenu::aboutToShow, this, [this] {
        // The normal states come first, then the blank-area case takes away the row commands.
        // Adding an account stays possible there.
        UpdateAccountActions();
        if (grdAccounts->ClickedOnRow())
            return;
        for (QAction *a : {actEditAccount, actDeleteAccount, actDisableAccount, actHideAccount})
            a->setEnabled(false);
        miGroups->menuAction()->setVisible(false);
    });
    // The zero timer puts the restore off until control is back in an event loop, so the states do
    // not change in the middle of the menu's closing.
    connect(pmAccount, &QMenu::aboutToHide, this, [this] { QTimer::singleShot(0, this, &TAccountManagerFm::UpdateAccountActions); });
    connect(pmGroup, &QMenu::aboutToShow, this, [this] {
        // Both conditions are needed: a click on blank area leaves the former row current, and a
        // row whose ID is 0 or less is not a group that can be edited or deleted.
        const bool row = grdGroups->ClickedOnRow() && SelectedGroupId() > 0;
        actEditAccountGroup->setEnabled(row);
        actDeleteAccountGroup->setEnabled(row);
    });
    connect(pmGroup, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, [this] {
            actEditAccountGroup->setEnabled(SelectedGroupId() > 0);
            actDeleteAccountGroup->setEnabled(SelectedGroupId() > 0);
        });
    });
    connect(grdGroups, &QAbstractItemView::doubleClicked, this, [this] {
        if (grdGroups->ClickedOnRow() && actEditAccountGroup->isEnabled())
            EditGroupClick();
    });

    connect(actAddAccount, &QAction::triggered, this, &TAccountManagerFm::AddAccountClick);
    connect(actEditAccount, &QAction::triggered, this, &TAccountManagerFm::EditAccountClick);
    connect(actDeleteAccount, &QAction::triggered, this, &TAccountManagerFm::DeleteAccountClick);
    connect(actDisableAccount, &QAction::triggered, this, &TAccountManagerFm::DisableAccountClick);
    connect(actHideAccount, &QAction::triggered, this, &TAccountManagerFm::HideAccountClick);
    connect(actAddAccountGroup, &QAction::triggered, this, &TAccountManagerFm::AddGroupClick);
    connect(actEditAccountGroup, &QAction::triggered, this, &TAccountManagerFm::EditGroupClick);
    connect(actDeleteAccountGroup, &QAction::triggered, this, &TAccountManagerFm::DeleteGroupClick);
    // Opens the register form that belongs to the account's type. A written-off account is refused
    // with the same message as in EditAccountClick, and that method passes 1 where this one passes
    // 0 as the last argument.
    connect(grdAccounts, &QAbstractItemView::doubleClicked, this, [this] {
        if (SelectedAcctId() <= 0)
            return;
        if (RowBool("WriteOff")) {
            ShowMsgBox(QStringLiteral("已注销账户不能修改！"));
            return;
        }
        if (MainCtrl)
            MainCtrl->ShowForm(pagetable::GetRegisterFormName(Accounts->Query->FieldByName(u"AcctType")->AsInteger()),
                               SelectedAcctId(), false, 0);
    });
    // The three grids react to their data sets' scrolling, so a move by mouse, keyboard or code
    // takes the same path.
    grdKinds->AfterScroll = [this](jet::DataSet *) { KindChanged(); };
    grdGroups->AfterScroll = [this](jet::DataSet *) { GroupChanged(); };
    grdAccounts->AfterScroll = [this](jet::DataSet *) { UpdateAccountActions(); };
    // The other tab means another filter, so its list and the accounts are both read again,
    // starting from the top of the grid.
    connect(Tabs, &QTabWidget::currentChanged, this, [this] {
        grdAccounts->scrollToTop();
        RefreshData();
    });

    // Both left lists are opened with the account reload held back; the last call then loads the
    // accounts once. It has to come last, because ReloadAccounts returns early while the list of
    // the current tab is not open.
    ReloadAcctGroups();
    ReloadAcctTypes();
    ReloadAccounts(-1);
}

TAccountManagerFm::~TAccountManagerFm()
{
    acctlist::WriteShowOptions(SecPage, actShowFinishAccount->isChecked(), actShowHiddenAccount->isChecked(), actShowWriteOffAccount->isChecked());
    // The grids are child widgets and are destroyed by the base class, after the lists this form
    // owns. Detaching them here keeps them from pointing at queries that are already gone.
    for (auto *g : {grdKinds, grdGroups, grdAccounts})
        g->SetDataSet(static_cast<jet::DataSet *>(nullptr));
}

bool TAccountManagerFm::GetCanPrint() { return grdAccounts->GridModel()->rowCount() > 0; }

// Reopens only the left list that is on view, then the accounts. The 0 asks ReloadAccounts to keep
// the current account selected.
void TAccountManagerFm::RefreshData()
{
    TChildForm::RefreshData();
    if (Tabs->currentIndex() == 0)
        ReloadAcctTypes();
    else
        ReloadAcctGroups();
    ReloadAccounts(0);
}

namespace {
// ID of the current row, or 0 when the query is closed, empty or past its end. The checks come
// before the field is read.
int currentId(const TDicList &List)
{
    if (!List.Query->GetActive() || List.Query->RecordCount() <= 0 || List.Query->Eof())
        return 0;
    return List.Query->FieldByName(u"ID")->AsInteger();
}
} // namespace

int TAccountManagerFm::SelectedAcctId() const { return currentId(*Accounts); }
// Here -1 means the list is not open yet, while 0 means no current row or a row whose own ID is 0.
// ReloadAccounts treats the two differently for groups.
int TAccountManagerFm::SelectedKindId() const { return Kinds->Query->GetActive() ? currentId(*Kinds) : -1; }
int TAccountManagerFm::SelectedGroupId() const { return Groups->Query->GetActive() ? currentId(*Groups) : -1; }

// False when the account is not in the list as now filtered, for example a hidden one while hidden
// accounts are not shown.
bool TAccountManagerFm::SelectAccount(int Id)
{
    if (!Accounts->Query->GetActive() || !Accounts->Query->Locate(QStringLiteral("ID"), Id))
        return false;
    grdAccounts->ShowCurrentRecord();
    UpdateAccountActions();
    return true;
}

// Runs KindChanged itself after the row is found, so the accounts follow the selection; inside
// ReloadAcctTypes the flag stops that reload. An ID not in the list changes nothing and gives
// false.
bool TAccountManagerFm::SelectKind(int Id)
{
    if (!acctlist::LocateRow(*Kinds, grdKinds, QStringLiteral("ID"), Id))
        return false;
    KindChanged();
    return true;
}

bool TAccountManagerFm::SelectGroup(int Id)
{
    if (!acctlist::LocateRow(*Groups, grdGroups, QStringLiteral("ID"), Id))
        return false;
    GroupChanged();
    return true;
}

// Reads a numeric flag of the current account, any value but 0 being true. Without a current
// account the answer is false and no field is touched, so callers need no check of their own.
bool TAccountManagerFm::RowBool(const char *Field) const
{
    return SelectedAcctId() > 0 && Accounts->Query->FieldByName(QLatin1String(Field))->AsInteger() != 0;
}

QString TAccountManagerFm::RowName() const
{
    return SelectedAcctId() > 0 ? Accounts->Query->FieldByName(u"Name")->AsString() : QString();
}

// Reopens the account list for the current tab, row and show options. A positive SelectId is
// selected afterwards, 0 keeps the account that is current now, and -1 asks for none. The current
// ID must be read before the query is reopened, as its row is lost then.
void TAccountManagerFm::ReloadAccounts(int SelectId)
{
    if (SelectId == 0)
        SelectId = Accounts->Query->GetActive() ? SelectedAcctId() : -1;
    QString groupIds;
    TKindSet kinds = 0;
    if (Tabs->currentIndex() == 1) {
        if (!Groups->Query->GetActive())
            return;
        const int group = SelectedGroupId();
        // The group filter is text: group 7 gives "7", the row with ID 0 gives "-", and -1 gives
        // an empty string.
        groupIds = group == -1 ? QString() : group == 0 ? QStringLiteral("-") : QString::number(group);
    } else {
        if (!Kinds->Query->GetActive())
            return;
        const int kind = SelectedKindId();
        // One bit per account type: type 5 gives 1 << 5 = 32. An ID outside 1 to 15 gives 0, which
        // also keeps the shift in range.
        kinds = kind > 0 && kind < 16 ? TKindSet(1u << kind) : 0;
    }
    // Painting stays off until the list, scroll position and selection are all set. The early
    // returns lie above this line; one added below it would leave the grid frozen.
    grdAccounts->setUpdatesEnabled(false);
    // First visible row, taken before the list is replaced, or -1 in an empty grid.
    const int top = grdAccounts->rowAt(0);
    QString baseName;
    const int base = acctlist::BaseCurrency(baseName);
    Accounts->OpenAcctList(QString(), 0, kinds, groupIds, actShowFinishAccount->isChecked(), nullptr, false,
                           actShowHiddenAccount->isChecked(), actShowWriteOffAccount->isChecked());
    lblCaption->setText(QStringLiteral("余额合计折合%1为：").arg(baseName));
    // Comes before the grid gets its data, since SumList is handed to the sum and the delegate
    // draws the balances from that same list.
    Total = SumBalances(base);
    acctlist::ShowTotal(lblTotal, Total, this);
    grdAccounts->SetDataSet(Accounts->Query);
    grdAccounts->Refresh();
    grdAccounts->setColumnHidden(colWriteOff, !actShowWriteOffAccount->isChecked());
    UpdateFinishedColumn();
    // Returns to the former scroll position if the new list is long enough: row 12 is restored
    // among 20 rows but not among 10. The selection follows, so bringing the selected account into
    // view has the last word.
    if (top > 0 && top < grdAccounts->GridModel()->rowCount())
        grdAccounts->scrollTo(grdAccounts->GridModel()->index(top, colName), QAbstractItemView::PositionAtTop);
    if (SelectId > 0)
        SelectAccount(SelectId);
    grdAccounts->setUpdatesEnabled(true);
    UpdateAccountActions();
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
}

double TAccountManagerFm::SumBalances(int CurrType)
{ return acctlist::SumAccountFigures(*Accounts->Query, QStringLiteral("ID"), CurrType, &SumList); }

void TAccountManagerFm::ReloadAcctTypes()
{
    // SetDataSet, Refresh and SelectKind can each end in KindChanged; with the flag set that only
    // adjusts the finished column. The ID to keep is read before the query is reopened.
    m_reloading = true;
    const int keep = SelectedKindId();
    Kinds->OpenAcctTypes();
    grdKinds->SetDataSet(Kinds->Query);
    grdKinds->Refresh();
    if (keep >= 0 || keep == -1)
        SelectKind(keep);
    m_reloading = false;
}

void TAccountManagerFm::ReloadAcctGroups()
{
    m_reloading = true;
    const int keep = SelectedGroupId();
    Groups->OpenAcctGroups(true);
    // The menu is made from the freshly opened groups, so it follows each reload after a group was
    // added, renamed or deleted.
    BuildGroupMenu();
    grdGroups->SetDataSet(Groups->Query);
    grdGroups->Refresh();
    SelectGroup(keep);
    m_reloading = false;
}

void TAccountManagerFm::BuildGroupMenu()
{
    acctlist::BuildGroupMenu(miGroups, *Groups, [this](int Tag) { GroupItemClick(Tag); });
    // The submenu is shown only when it has entries, so its visibility is worked out again once
    // they are rebuilt.
    UpdateAccountActions();
}

// Runs each time the submenu is about to open, so the marks belong to the account that is current
// then.
void TAccountManagerFm::CheckGroupItems()
{
    acctlist::CheckGroupItems(miGroups, SelectedAcctId());
}

void TAccountManagerFm::GroupItemClick(int Tag)
{
    // A changed group can move the account out of the list on view only while the groups tab
    // filters it; under the account types nothing needs reloading.
    if (acctlist::SetAccountGroup(SelectedAcctId(), Tag) && Tabs->currentIndex() == 1)
        ReloadAccounts(0);
}

void TAccountManagerFm::UpdateFinishedColumn()
{
    // The column is shown only with the account types tab in front and the type with ID 5 current.
    grdAccounts->setColumnHidden(colFinished, !(Tabs->currentIndex() == 0 && SelectedKindId() == 5));
}

void TAccountManagerFm::KindChanged()
{
    UpdateFinishedColumn();
    if (!m_reloading)
        ReloadAccounts(-1);
}

// The finished column belongs to the account types tab and is hidden for groups. Groups are edited
// and deleted only with an ID above 0, so the row with ID 0 leaves both commands off.
void TAccountManagerFm::GroupChanged()
{
    grdAccounts->setColumnHidden(colFinished, true);
    if (!m_reloading)
        ReloadAccounts(-1);
    actEditAccountGroup->setEnabled(SelectedGroupId() > 0);
    actDeleteAccountGroup->setEnabled(SelectedGroupId() > 0);
}

// Fits the commands to the current account. A written-off one cannot be edited, deleted or put in
// a group, but the write-off command stays on with its caption turned round, as it is the way to
// reopen the account. Hiding turns its caption round in the same way. Without an account they are
// all off.
void TAccountManagerFm::UpdateAccountActions()
{
    const int id = SelectedAcctId();
    const bool writtenOff = RowBool("WriteOff");
    actEditAccount->setEnabled(id >= 1 && !writtenOff);
    actDeleteAccount->setEnabled(id >= 1 && !writtenOff);
    actDisableAccount->setEnabled(id > 0);
    actDisableAccount->setText(writtenOff ? QStringLiteral("取消注销") : QStringLiteral("注销账户"));
    actHideAccount->setEnabled(id > 0);
    actHideAccount->setText(RowBool("HideFlag") ? QStringLiteral("取消隐藏") : QStringLiteral("隐藏账户"));
    miGroups->menuAction()->setVisible(id > 0 && !miGroups->actions().isEmpty() && !writtenOff);
}

void TAccountManagerFm::AddAccountClick()
{
    const int id = MainCtrl ? MainCtrl->NewAccountOfGroup(0, false) : 0;
    // The new account is selected after the reload, provided the current filter lists it.
    if (id > 0)
        ReloadAccounts(id);
}

void TAccountManagerFm::EditAccountClick()
{
    const int id = SelectedAcctId();
    if (id <= 0)
        return;
    // Checked here as well as through the action's state, so the user gets a message if the
    // command is reached for a written-off account.
    if (RowBool("WriteOff")) {
        ShowMsgBox(QStringLiteral("已注销账户不能修改！"));
        return;
    }
    if (MainCtrl)
        MainCtrl->ShowForm(pagetable::GetRegisterFormName(Accounts->Query->FieldByName(u"AcctType")->AsInteger()), id,
                           false, 1);
}

void TAccountManagerFm::DeleteAccountClick()
{
    const int id = SelectedAcctId();
    // The action's state is tested too: UpdateAccountActions turns it off for written-off
    // accounts, which keeps them from being deleted here.
    if (id <= 0 || !actDeleteAccount->isEnabled())
        return;
    if (acctlist::DeleteAccount(id, acctlist::DeleteQuestion(RowName(), false), true))
        ReloadAccounts(-1);
}

// One command for both directions: the current WriteOff flag tells the helper whether to write off
// or reopen. The reload asks for no selection, since the account may no longer be in the list.
void TAccountManagerFm::DisableAccountClick()
{
    const int id = SelectedAcctId();
    if (acctlist::WriteOffOrReopen(id, RowBool("WriteOff"), RowName(), true))
        ReloadAccounts(-1);
}

void TAccountManagerFm::HideAccountClick()
{
    QString name;
    bool nowHidden = false;
    const bool saved = acctlist::ToggleHidden(SelectedAcctId(), name, nowHidden);
    // An empty name ends the command with no reload and no notice.
    if (name.isEmpty())
        return;
    // The list is read again even if the change was not saved, and before the notice, so the user
    // sees the result behind it. The notice comes only for an account that was saved as hidden.
    ReloadAccounts(0);
    if (saved && nowHidden)
        acctlist::ShowHiddenNotice(name);
}

void TAccountManagerFm::AddGroupClick()
{
    // -1 asks for a new group; a result above 0 reloads the group list and, with it, the account
    // menu's group entries.
    if (EditAcctGroup(-1) > 0)
        ReloadAcctGroups();
}

void TAccountManagerFm::EditGroupClick()
{
    const int id = SelectedGroupId();
    if (id > 0 && EditAcctGroup(id) > 0)
        ReloadAcctGroups();
}

void TAccountManagerFm::DeleteGroupClick()
{
    const int id = SelectedGroupId();
    // The group's name is read while its row is still current and goes to DeleteGroup with the ID.
    // The list is reopened only when the deletion succeeded.
    if (id > 0 && acctlist::DeleteGroup(id, Groups->Query->FieldByName(u"Name")->AsString()))
        ReloadAcctGroups();
}

// Serves all three show options. ReloadAccounts reads their checked states itself, so it does not
// matter which one was clicked, and the current account stays selected if it is still listed.
void TAccountManagerFm::ShowOptionClick()
{
    grdAccounts->setColumnHidden(colWriteOff, !actShowWriteOffAccount->isChecked());
    ReloadAccounts(0);
}

// Prints the grid as it is on view, with the title and today's date. The caption and the figure
// are joined into one line, both as ReloadAccounts last set them.
void TAccountManagerFm::PrintPage()
{
    // The total under the list goes on paper too.
    PrintGrid(grdAccounts, GetTitle(), {FormatChineseDate(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))},
              {lblCaption->text() + lblTotal->text()});
}
