/*
 * Shows the deposits of the book beside a list of account groups, with commands to create, edit,
 * delete, write off and hide deposits and to maintain the groups. The selected group and three
 * check boxes filter the deposit query. ReloadDeposits runs that query, fills SumList with the
 * balances, and refreshes the total and the commands. Moving in the group grid reaches it through
 * GroupChanged, unless m_reloading says the groups themselves are being reloaded. Its argument
 * names the row to return to: a positive ID selects that deposit, 0 keeps the current one and -1
 * restores none. The group query must be open before deposits can load.
 */
#include "SavingAccountList.h"

#include "AccountFigure.h"
#include "AcctListCommands.h"
#include "EditAccountGroup.h"

#include "LsBrowseGrid.h"
#include "LsGridModel.h"
#include "MainCtrl.h"
#include "PageTable.h"
#include "PrintGR.h"

#include "AcctObjBalance.h"
#include "DicList.h"
#include "IniUnt.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The order must match the SetColumns call in the constructor; hiding, drawing and scrolling
// address columns by these values.
enum DepositColumn {
    colHide,
    colWriteOff,
    colId,
    colBegin,
    colName,
    colType,
    colTerm,
    colEnd,
    colCurrency,
    colBalance,
    colEndAmount,
    colFinished
};

// The check box states are read under this name in the constructor and written back under it in
// the destructor.
const QString SavingAccountListSecPage = QStringLiteral("TSavingAccountListFm");

// Serves both lists: the value of Key in the current row, or 0 when the query is closed, empty or
// past its end.
int savingAccountListCurrentId(const TDicList &List, const char16_t *Key)
{
    if (!List.Query->GetActive() || List.Query->RecordCount() <= 0 || List.Query->Eof())
        return 0;
    return List.Query->FieldByName(QStringView(Key))->AsInteger();
}

} // namespace

TSavingAccountListFm::TSavingAccountListFm(QWidget *parent)
    : TChildForm(parent), Groups(std::make_unique<TDicList>()), Deposits(std::make_unique<TDicList>())
{
    setObjectName(QStringLiteral("SavingAccountListFm"));
    setWindowTitle(GetTitle());
    auto action = [this](const char *Name, const QString &Text) {
        auto *a = new QAction(Text, this);
        a->setObjectName(QLatin1String(Name));
        return a;
    };
    actAddAccount = action("actAddAccount", QStringLiteral("新建存单"));
    actEditAccount = action("actEditAccount", QStringLiteral("修改存单"));
    actDeleteAccount = action("actDeleteAccount", QStringLiteral("删除存单"));
    actDisableAccount = action("actDisableAccount", QStringLiteral("注销存单"));
    actHideAccount = action("actHideAccount", QStringLiteral("隐藏存单"));
    actAddAccountGroup = action("actAddAccountGroup", QStringLiteral("添加账户组"));
    actEditAccountGroup = action("actEditAccountGroup", QStringLiteral("修改账户组"));
    actDeleteAccountGroup = action("actDeleteAccountGroup", QStringLiteral("删除账户组"));

    QWidget *bar = ToolBar();
    auto addButton = [bar](const char *Name, const QString &Text) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(Name));
        b->setText(Text);
        bar->layout()->addWidget(b);
        return b;
    };
    // New, edit and delete are plain buttons; write-off and hide follow their commands' enabling.
    btnAdd = addButton("btnAddAccount", QStringLiteral("新建存单"));
    btnEdit = addButton("btnEditAccount", QStringLiteral("修改存单"));
    btnDelete = addButton("btnDeleteAccount", QStringLiteral("删除存单"));
    btnDisable = addButton("btnDisableAccount", QStringLiteral("注销账户"));
    btnHide = addButton("btnHideAccount", QStringLiteral("隐藏存单"));
    connect(btnAdd, &QToolButton::clicked, this, &TSavingAccountListFm::AddDepositClick);
    connect(btnEdit, &QToolButton::clicked, this, &TSavingAccountListFm::EditDepositClick);
    connect(btnDelete, &QToolButton::clicked, this, &TSavingAccountListFm::DeleteDepositClick);
    // Write-off and hide forward their clicks to the action and copy just its enabled state. Their
    // captions are not copied, because UpdateActions switches them between the two directions of
    // each command.
    for (auto [button, act] : {std::pair{btnDisable, actDisableAccount}, std::pair{btnHide, actHideAccount}}) {
        connect(button, &QToolButton::clicked, act, &QAction::trigger);
        connect(act, &QAction::changed, button, [button, act] { button->setEnabled(act->isEnabled()); });
    }
    QToolButton *howTo = addButton("btnHowTo", QStringLiteral("如何做"));
    connect(howTo, &QToolButton::clicked, this, &TChildForm::ShowHelp);
    addButton("btnOptions", QStringLiteral("选项"))->hide();
    static_cast<QHBoxLayout *>(bar->layout())->addStretch(1);

    auto *body = new QSplitter(ClientArea());
    auto *tabs = new QTabWidget(body);
    tabs->setObjectName(QStringLiteral("pcAcctFilter"));
    QWidget *groupPage =
        acctlist::BuildGroupPanel(grdGroups, actAddAccountGroup, actEditAccountGroup, actDeleteAccountGroup);
    tabs->addTab(groupPage, QStringLiteral("账户组"));

    auto *right = new QWidget(body);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    grdDeposits = new shell::TLsBrowseGrid(right);
    grdDeposits->setObjectName(QStringLiteral("grdDeposits"));
    grdDeposits->KeyField = QStringLiteral("AcctID");
    // AcctID is bound twice: once as the hidden ID column and once under the balance heading,
    // where the delegate draws a balance instead of the ID.
    grdDeposits->SetColumns({acctlist::GridColumn(QStringLiteral("HideFlag"), QStringLiteral("隐藏"), 36, true),
                             acctlist::GridColumn(QStringLiteral("WriteOff"), QStringLiteral("注销"), 36, true),
                             acctlist::GridColumn(QStringLiteral("AcctID"), QString(), 30),
                             acctlist::GridColumn(QStringLiteral("BeginDate"), QStringLiteral("存入日期"), 80),
                             acctlist::GridColumn(QStringLiteral("Name"), QStringLiteral("存单名称"), 130),
                             acctlist::GridColumn(QStringLiteral("TypeName"), QStringLiteral("存单类型"), 70),
                             acctlist::GridColumn(QStringLiteral("TermStr"), QStringLiteral("存期"), 50),
                             acctlist::GridColumn(QStringLiteral("EndDate"), QStringLiteral("到期日期"), 80),
                             acctlist::GridColumn(QStringLiteral("ChineseName"), QStringLiteral("币种"), 50),
                             acctlist::GridColumn(QStringLiteral("AcctID"), QStringLiteral("余额"), 90, true),
                             acctlist::GridColumn(QStringLiteral("EndAmount"), QStringLiteral("到期本息"), 90),
                             acctlist::GridColumn(QStringLiteral("Finished"), QStringLiteral("到期"), 50)});
    grdDeposits->setColumnHidden(colId, true);
    using acctlist::Cell;
    // The delegate receives the address of SumList, so balances recomputed by a later reload are
    // reachable without creating a new delegate. SumList therefore has to stay the same object for
    // the life of the page.
    grdDeposits->setItemDelegate(new acctlist::TAcctCellDelegate(
        &SumList, colId,
        {{colHide, Cell::Flag}, {colWriteOff, Cell::Flag}, {colBegin, Cell::Date}, {colEnd, Cell::Date},
         {colBalance, Cell::Balance}, {colEndAmount, Cell::Amount}, {colFinished, Cell::Finished}},
        grdDeposits));
    rightLayout->addWidget(grdDeposits);
    auto *bottom = new QHBoxLayout;
    ckbShowComplete = new QCheckBox(QStringLiteral("显示到期存单"), right);
    ckbShowComplete->setObjectName(QStringLiteral("ckbShowComplete"));
    ckbShowHide = new QCheckBox(QStringLiteral("显示隐藏存单"), right);
    ckbShowHide->setObjectName(QStringLiteral("ckbShowHide"));
    ckbShowWriteOff = new QCheckBox(QStringLiteral("显示注销存单"), right);
    ckbShowWriteOff->setObjectName(QStringLiteral("ckbShowWriteOff"));
    const struct {
        QCheckBox *box;
        int key;
    } options[] = {{ckbShowComplete, 0},
                   {ckbShowHide, 1},
                   {ckbShowWriteOff, 2}};
    // clicked is emitted for user actions and not by setChecked, so restoring the saved states
    // starts no reload.
    for (const auto &o : options) {
        o.box->setChecked(acctlist::ReadShowOption(SavingAccountListSecPage, o.key));
        bottom->addWidget(o.box);
        connect(o.box, &QCheckBox::clicked, this, &TSavingAccountListFm::ShowOptionClick);
    }
    bottom->addStretch(1);
    lblCaption = new QLabel(right);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblTotal = new QLabel(right);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    bottom->addWidget(lblCaption);
    bottom->addWidget(lblTotal);
    rightLayout->addLayout(bottom);
    body->addWidget(tabs);
    body->addWidget(right);
    body->setStretchFactor(1, 1);
    body->setSizes({160, 640});
    static_cast<QBoxLayout *>(ClientArea()->layout())->addWidget(body, 1);
    // The write-off column is useful only while written-off deposits are listed; ShowOptionClick
    // applies the same rule after a click.
    grdDeposits->setColumnHidden(colWriteOff, !ckbShowWriteOff->isChecked());
    for (auto *g : {grdGroups, grdDeposits})
        InitGrid(g);

    pmDeposit = new QMenu(this);
    pmDeposit->setObjectName(QStringLiteral("pmDeposit"));
    for (QAction *a : {actAddAccount, actEditAccount, actDeleteAccount, actDisableAccount, actHideAccount})
        pmDeposit->addAction(a);
    pmDeposit->addSeparator();
    miGroups = pmDeposit->addMenu(QStringLiteral("属于账户组"));
    miGroups->setObjectName(QStringLiteral("miGroups"));
    // The marks are set when the submenu opens, because the selected deposit may have changed
    // since the items were built.
    connect(miGroups, &QMenu::aboutToShow, this, [this] { acctlist::CheckGroupItems(miGroups, SelectedAcctId()); });
    grdDeposits->PopupMenu = pmDeposit;
    pmGroup = new QMenu(this);
    for (QAction *a : {actAddAccountGroup, actEditAccountGroup, actDeleteAccountGroup})
        pmGroup->addAction(a);
    grdGroups->PopupMenu = pmGroup;

    connect(actAddAccount, &QAction::triggered, this, &TSavingAccountListFm::AddDepositClick);
    connect(actEditAccount, &QAction::triggered, this, &TSavingAccountListFm::EditDepositClick);
    connect(actDeleteAccount, &QAction::triggered, this, &TSavingAccountListFm::DeleteDepositClick);
    connect(actDisableAccount, &QAction::triggered, this, &TSavingAccountListFm::DisableDepositClick);
    connect(actHideAccount, &QAction::triggered, this, &TSavingAccountListFm::HideDepositClick);
    // A result of 0 or less means there is nothing new to show, so the groups are not reloaded.
    connect(actAddAccountGroup, &QAction::triggered, this, [this] {
        if (EditAcctGroup(-1) > 0)
            ReloadAcctGroups();
    });
    connect(actEditAccountGroup, &QAction::triggered, this, [this] {
        if (SelectedGroupId() > 0 && EditAcctGroup(SelectedGroupId()) > 0)
            ReloadAcctGroups();
    });
    // Reads the ID and name from the current group row; GroupChanged enables this action just for
    // rows with a positive ID.
    connect(actDeleteAccountGroup, &QAction::triggered, this, [this] {
        if (acctlist::DeleteGroup(SelectedGroupId(), Groups->Query->FieldByName(u"Name")->AsString()))
            ReloadAcctGroups();
    });
    // Double clicks that miss a row would otherwise open the deposit that happens to be current.
    connect(grdDeposits, &QAbstractItemView::doubleClicked, this, [this] {
        if (grdDeposits->ClickedOnRow())
            OpenRegister(1);
    });
    // Both handlers are in place before the first load below, and they use the menus and actions
    // created above.
    grdGroups->AfterScroll = [this](jet::DataSet *) { GroupChanged(); };
    grdDeposits->AfterScroll = [this](jet::DataSet *) { UpdateActions(); };

    // Needs miGroups to exist already, since the group submenu is built along with the group list.
    ReloadAcctGroups();
    ReloadDeposits(-1);
}

// The check boxes are child widgets and still exist while this body runs, so their states can be
// saved here. The grids are then detached, because the member lists with their queries are
// destroyed before the child widgets are.
TSavingAccountListFm::~TSavingAccountListFm()
{
    acctlist::WriteShowOptions(SavingAccountListSecPage, ckbShowComplete->isChecked(), ckbShowHide->isChecked(), ckbShowWriteOff->isChecked());
    for (auto *g : {grdGroups, grdDeposits})
        g->SetDataSet(static_cast<jet::DataSet *>(nullptr));
}

bool TSavingAccountListFm::GetCanPrint() { return grdDeposits->GridModel()->rowCount() > 0; }

void TSavingAccountListFm::RefreshData()
{
    TChildForm::RefreshData();
    // Reloading the groups does not reload the deposits, so the query below runs once for a
    // refresh and keeps the selected deposit.
    ReloadAcctGroups();
    ReloadDeposits(0);
}

void TSavingAccountListFm::ApplyTheme()
{
    TChildForm::ApplyTheme();
    for (auto *g : {grdGroups, grdDeposits})
        ApplyGridColors(g);
}

int TSavingAccountListFm::SelectedAcctId() const { return savingAccountListCurrentId(*Deposits, u"AcctID"); }
// A closed query gives -1, while an open one without a current row gives 0; ReloadDeposits treats
// the two values differently.
int TSavingAccountListFm::SelectedGroupId() const
{
    return Groups->Query->GetActive() ? savingAccountListCurrentId(*Groups, u"ID") : -1;
}

// Returns false when the deposit is not among the listed rows, for example because the filter
// leaves it out. The commands are then left as they were.
bool TSavingAccountListFm::SelectDeposit(int Id)
{
    if (!acctlist::LocateRow(*Deposits, grdDeposits, QStringLiteral("AcctID"), Id))
        return false;
    UpdateActions();
    return true;
}

bool TSavingAccountListFm::SelectGroup(int Id)
{
    if (!acctlist::LocateRow(*Groups, grdGroups, QStringLiteral("ID"), Id))
        return false;
    // Called explicitly so that the deposits and the group commands follow the newly selected row;
    // during ReloadAcctGroups it just updates the commands.
    GroupChanged();
    return true;
}

// A nonzero field counts as true. Without a selected deposit the answer is false, so callers need
// no check of their own.
bool TSavingAccountListFm::RowBool(const char *Field) const
{
    return SelectedAcctId() > 0 && Deposits->Query->FieldByName(QLatin1String(Field))->AsInteger() != 0;
}

QString TSavingAccountListFm::RowName() const
{
    return SelectedAcctId() > 0 ? Deposits->Query->FieldByName(u"Name")->AsString() : QString();
}

void TSavingAccountListFm::ReloadDeposits(int SelectId)
{
    // The current ID must be read before the query is opened again below. With nothing selected it
    // stays 0 and no row is restored.
    if (SelectId == 0)
        SelectId = Deposits->Query->GetActive() ? SelectedAcctId() : -1;
    if (!Groups->Query->GetActive())
        return;
    const int group = SelectedGroupId();
    // Turns the group's ID into the filter text: -1 gives an empty text, 0 gives "-" and group 7
    // gives "7". The query is known to be open here, so a -1 comes from the ID of the row itself.
    const QString groupIds = group == -1 ? QString() : group == 0 ? QStringLiteral("-") : QString::number(group);
    // Painting is off until the matching call near the end. A return added in between must switch
    // it on again, or the grid stops repainting.
    grdDeposits->setUpdatesEnabled(false);
    // Taken before the query changes, while the grid still shows the old rows.
    const int top = grdDeposits->rowAt(0);
    Deposits->OpenDepositAccts(0, groupIds, ckbShowComplete->isChecked(), ckbShowHide->isChecked(),
                               ckbShowWriteOff->isChecked());
    QString baseName;
    const int base = acctlist::BaseCurrency(baseName);
    lblCaption->setText(QStringLiteral("折合%1为：").arg(baseName));
    // Works on the freshly opened query and fills SumList before the grid refreshes, so the
    // balance cells are drawn from the new figures.
    Total = SumBalances(base);
    acctlist::ShowTotal(lblTotal, Total, this);
    grdDeposits->SetDataSet(Deposits->Query);
    grdDeposits->Refresh();
    // The old scroll position is restored if that row still exists: a top row of 25 is ignored
    // when the new filter leaves 20 rows.
    if (top > 0 && top < grdDeposits->GridModel()->rowCount())
        grdDeposits->scrollTo(grdDeposits->GridModel()->index(top, colName), QAbstractItemView::PositionAtTop);
    if (SelectId > 0)
        SelectDeposit(SelectId);
    grdDeposits->setUpdatesEnabled(true);
    // SelectDeposit is skipped or fails when there is no row to return to, so the commands are
    // updated here in either case.
    UpdateActions();
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
}

// Yields two results: the returned total in the currency CurrType, and SumList, which the balance
// column draws from.
double TSavingAccountListFm::SumBalances(int CurrType)
{ return acctlist::SumAccountFigures(*Deposits->Query, QStringLiteral("AcctID"), CurrType, &SumList); }

void TSavingAccountListFm::ReloadAcctGroups()
{
    // Attaching the data set and selecting a row can lead to GroupChanged; the flag keeps that
    // from running the deposit query at each step. Callers that need fresh deposits call
    // ReloadDeposits themselves, as RefreshData does.
    m_reloading = true;
    // Read before OpenAcctGroups replaces the rows, so that the same group can be selected again.
    const int keep = SelectedGroupId();
    Groups->OpenAcctGroups(true);
    // Rebuilt together with the list, so the submenu offers the groups that the grid shows. A
    // click on an item passes its tag to GroupItemClick.
    acctlist::BuildGroupMenu(miGroups, *Groups, [this](int Tag) { GroupItemClick(Tag); });
    grdGroups->SetDataSet(Groups->Query);
    grdGroups->Refresh();
    SelectGroup(keep);
    m_reloading = false;
}

void TSavingAccountListFm::GroupChanged()
{
    // Another group shows other deposits, so no previous selection is carried over.
    if (!m_reloading)
        ReloadDeposits(-1);
    // Rows with an ID of 0 or below cannot be edited or deleted as groups.
    actEditAccountGroup->setEnabled(SelectedGroupId() > 0);
    actDeleteAccountGroup->setEnabled(SelectedGroupId() > 0);
}

void TSavingAccountListFm::UpdateActions()
{
    const int id = SelectedAcctId();
    const bool writtenOff = RowBool("WriteOff");
    actEditAccount->setEnabled(id >= 1 && !writtenOff);
    actDeleteAccount->setEnabled(id >= 1 && !writtenOff);
    // Stays enabled for a written-off deposit, since the same command then reopens it; the
    // button's caption below says which way it goes.
    actDisableAccount->setEnabled(id > 0);
    btnDisable->setText(writtenOff ? QStringLiteral("取消注销") : QStringLiteral("注销账户"));
    // Unlike the account list, a written-off deposit is neither hidden nor shown again here.
    actHideAccount->setEnabled(id >= 1 && !writtenOff);
    btnHide->setText(RowBool("HideFlag") ? QStringLiteral("取消隐藏") : QStringLiteral("隐藏存单"));
    // The submenu disappears when no deposit is selected, when there are no groups to choose from,
    // or when the deposit is written off.
    miGroups->menuAction()->setVisible(id > 0 && !miGroups->actions().isEmpty() && !writtenOff);
}

void TSavingAccountListFm::AddDepositClick()
{
    // Without a main controller the result is 0 and nothing happens. A positive result is the ID
    // of the new deposit, which the reload then selects.
    const int id = MainCtrl ? MainCtrl->NewAccount(5, 0, false) : 0;
    if (id > 0)
        ReloadDeposits(id);
}

void TSavingAccountListFm::OpenRegister(int Page)
{
    const int id = SelectedAcctId();
    if (id <= 0)
        return;
    // The tool bar's edit button and the double click do not depend on actEditAccount, so a
    // written-off deposit can get this far and is refused with a message.
    if (RowBool("WriteOff")) {
        ShowMsgBox(QStringLiteral("已注销账户不能修改！"));
        return;
    }
    if (MainCtrl)
        MainCtrl->ShowForm(pagetable::GetRegisterFormName(Deposits->Query->FieldByName(u"AcctType")->AsInteger()), id,
                           false, Page);
}

void TSavingAccountListFm::EditDepositClick() { OpenRegister(1); }

void TSavingAccountListFm::DeleteDepositClick()
{
    // The tool bar's button runs whatever the command's state: a written-off deposit is asked about
    // like any other (the menu's command is greyed for it).
    const int id = SelectedAcctId();
    if (id <= 0)
        return;
    // After the deletion there is no row to return to, hence -1.
    if (acctlist::DeleteAccount(id, acctlist::DeleteQuestion(RowName(), true), true))
        ReloadDeposits(-1);
}

void TSavingAccountListFm::DisableDepositClick()
{
    // The current state is passed along, so one command serves both writing off and reopening. The
    // row may leave the list under the present filter, and no selection is restored.
    if (acctlist::WriteOffOrReopen(SelectedAcctId(), RowBool("WriteOff"), RowName(), true))
        ReloadDeposits(-1);
}

void TSavingAccountListFm::HideDepositClick()
{
    // Repeats the action's condition for a direct call of this method, which bypasses the action.
    if (!actHideAccount->isEnabled())
        return;
    QString name;
    bool nowHidden = false;
    const bool saved = acctlist::ToggleHidden(SelectedAcctId(), name, nowHidden);
    // An empty name after the call ends the command without a reload.
    if (name.isEmpty())
        return;
    // Runs whether or not the change was saved, so the grid shows the stored state again; the
    // notice below appears only for a deposit that was saved as hidden.
    ReloadDeposits(0);
    if (saved && nowHidden)
        acctlist::ShowHiddenNotice(name);
}

void TSavingAccountListFm::GroupItemClick(int Tag)
{
    if (acctlist::SetAccountGroup(SelectedAcctId(), Tag))
        ReloadDeposits(0);
}

void TSavingAccountListFm::ShowOptionClick()
{
    grdDeposits->setColumnHidden(colWriteOff, !ckbShowWriteOff->isChecked());
    // A page that is not visible changes just the column here and leaves the query alone.
    if (isVisible())
        ReloadDeposits(0);
}

// The total is taken from the labels as they stand, so the paper shows the figure of the last
// ReloadDeposits.
void TSavingAccountListFm::PrintPage()
{
    // The total under the list goes on paper too.
    PrintGrid(grdDeposits, GetTitle(), {FormatChineseDate(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))},
              {lblCaption->text() + lblTotal->text()});
}
