#include "AccountList.h"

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
#include "StdAcct.h"
#include "StdGroup.h"
#include "tvUtils.h"

#include <QActionGroup>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPalette>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

enum AcctColumn { colHide, colWriteOff, colId, colName, colType, colCurrency, colBalance, colFinished };

const QString SecPage = QStringLiteral("TAccountManagerFm");

// The balance column shows the page's sums; the flag columns show a mark or nothing.
class TAccountCellDelegate : public QStyledItemDelegate
{
public:
    TAccountCellDelegate(const TSumList &Sums, QObject *Parent) : QStyledItemDelegate(Parent), m_sums(Sums) {}

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        switch (Index.column()) {
        case colBalance:
            Option->text = FormatAmount2n(m_sums.GetBalance(Index.siblingAtColumn(colId).data().toInt()));
            Option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
            break;
        case colHide:
        case colWriteOff:
            Option->text = Index.data().toInt() == 1 ? QStringLiteral("√") : QString();
            Option->displayAlignment = Qt::AlignCenter;
            break;
        case colFinished:
            Option->text = Index.data().toString() == QLatin1String("True") || Index.data().toInt() != 0
                               ? QStringLiteral("已到期")
                               : QString();
            break;
        default:
            break;
        }
    }

private:
    const TSumList &m_sums;
};

shell::TLsGridColumn column(const QString &Field, const QString &Caption, int Width, bool Calculated = false)
{
    shell::TLsGridColumn c;
    c.FieldName = Field;
    c.Caption = Caption;
    c.Width = Width;
    c.Calculated = Calculated;
    return c;
}

} // namespace

double TSumList::GetBalance(int AcctId) const
{
    for (const auto &item : m_items)
        if (item.first == AcctId)
            return item.second;
    return -1;
}

QString FormatAmount2n(double Value)
{
    double v = std::round(Value * 100.0) / 100.0;
    if (v == 0)
        v = 0; // no "-0.00"
    QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale.toString(v, 'f', 2);
}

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
        const char *key;
    } options[] = {{actShowFinishAccount, "ShowCompleteAccount"},
                   {actShowHiddenAccount, "ShowHideAccount"},
                   {actShowWriteOffAccount, "ShowWriteOffAccount"}};
    for (const auto &o : options) {
        o.action->setCheckable(true);
        if (Settings)
            o.action->setChecked(Settings->IniFile()->ReadBool(SecPage, QLatin1String(o.key), false));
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
    grdKinds->AddColumn(column(QStringLiteral("Name"), QString(), 150));
    grdKinds->horizontalHeader()->hide();
    Tabs->addTab(grdKinds, QStringLiteral("账户类型"));
    auto *groupPage = new QWidget;
    auto *groupLayout = new QVBoxLayout(groupPage);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    grdGroups = new shell::TLsBrowseGrid(groupPage);
    grdGroups->setObjectName(QStringLiteral("grdAcctGroups"));
    grdGroups->AddColumn(column(QStringLiteral("Icon"), QString(), 24));
    grdGroups->AddColumn(column(QStringLiteral("Name"), QStringLiteral("账户组"), 120));
    groupLayout->addWidget(grdGroups);
    auto *groupButtons = new QHBoxLayout;
    for (const auto &[a, name, text] : {std::tuple{actAddAccountGroup, "btnAddGroup", u"添加"},
                                        std::tuple{actEditAccountGroup, "btnEditGroup", u"修改"},
                                        std::tuple{actDeleteAccountGroup, "btnDeleteGroup", u"删除"}}) {
        auto *b = new QToolButton(groupPage);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf16(text));
        QAction *act = a;
        connect(b, &QToolButton::clicked, act, &QAction::trigger);
        connect(act, &QAction::changed, b, [b, act] { b->setEnabled(act->isEnabled()); });
        groupButtons->addWidget(b);
    }
    groupLayout->addLayout(groupButtons);
    Tabs->addTab(groupPage, QStringLiteral("账户组"));

    auto *right = new QWidget(body);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    grdAccounts = new shell::TLsBrowseGrid(right);
    grdAccounts->setObjectName(QStringLiteral("grdAccounts"));
    grdAccounts->SetColumns({column(QStringLiteral("HideFlag"), QStringLiteral("隐藏"), 36, true),
                             column(QStringLiteral("WriteOff"), QStringLiteral("注销"), 36, true),
                             column(QStringLiteral("ID"), QStringLiteral("ID"), 30),
                             column(QStringLiteral("Name"), QStringLiteral("账户名称"), 140),
                             column(QStringLiteral("TypeName"), QStringLiteral("账户类型"), 90),
                             column(QStringLiteral("ChineseName"), QStringLiteral("币种"), 60),
                             column(QStringLiteral("ID"), QStringLiteral("余额"), 110, true),
                             column(QStringLiteral("Finished"), QStringLiteral("到期"), 60)});
    grdAccounts->setColumnHidden(colId, true);
    grdAccounts->setItemDelegate(new TAccountCellDelegate(SumList, grdAccounts));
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

    connect(actAddAccount, &QAction::triggered, this, &TAccountManagerFm::AddAccountClick);
    connect(actEditAccount, &QAction::triggered, this, &TAccountManagerFm::EditAccountClick);
    connect(actDeleteAccount, &QAction::triggered, this, &TAccountManagerFm::DeleteAccountClick);
    connect(actDisableAccount, &QAction::triggered, this, &TAccountManagerFm::DisableAccountClick);
    connect(actHideAccount, &QAction::triggered, this, &TAccountManagerFm::HideAccountClick);
    connect(actAddAccountGroup, &QAction::triggered, this, &TAccountManagerFm::AddGroupClick);
    connect(actEditAccountGroup, &QAction::triggered, this, &TAccountManagerFm::EditGroupClick);
    connect(actDeleteAccountGroup, &QAction::triggered, this, &TAccountManagerFm::DeleteGroupClick);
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
    grdKinds->AfterScroll = [this](jet::DataSet *) { KindChanged(); };
    grdGroups->AfterScroll = [this](jet::DataSet *) { GroupChanged(); };
    grdAccounts->AfterScroll = [this](jet::DataSet *) { UpdateAccountActions(); };
    connect(Tabs, &QTabWidget::currentChanged, this, [this] {
        grdAccounts->scrollToTop();
        RefreshData();
    });

    ReloadAcctGroups();
    ReloadAcctTypes();
    ReloadAccounts(-1);
}

TAccountManagerFm::~TAccountManagerFm()
{
    if (Settings) {
        Settings->IniFile()->WriteBool(SecPage, QStringLiteral("ShowCompleteAccount"), actShowFinishAccount->isChecked());
        Settings->IniFile()->WriteBool(SecPage, QStringLiteral("ShowHideAccount"), actShowHiddenAccount->isChecked());
        Settings->IniFile()->WriteBool(SecPage, QStringLiteral("ShowWriteOffAccount"), actShowWriteOffAccount->isChecked());
    }
    for (auto *g : {grdKinds, grdGroups, grdAccounts})
        g->SetDataSet(static_cast<jet::DataSet *>(nullptr));
}

bool TAccountManagerFm::GetCanPrint() { return grdAccounts->GridModel()->rowCount() > 0; }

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
int currentId(const TDicList &List)
{
    if (!List.Query->GetActive() || List.Query->RecordCount() <= 0 || List.Query->Eof())
        return 0;
    return List.Query->FieldByName(u"ID")->AsInteger();
}
} // namespace

int TAccountManagerFm::SelectedAcctId() const { return currentId(*Accounts); }
int TAccountManagerFm::SelectedKindId() const { return Kinds->Query->GetActive() ? currentId(*Kinds) : -1; }
int TAccountManagerFm::SelectedGroupId() const { return Groups->Query->GetActive() ? currentId(*Groups) : -1; }

bool TAccountManagerFm::SelectAccount(int Id)
{
    if (!Accounts->Query->GetActive() || !Accounts->Query->Locate(QStringLiteral("ID"), Id))
        return false;
    grdAccounts->ShowCurrentRecord();
    UpdateAccountActions();
    return true;
}

bool TAccountManagerFm::SelectKind(int Id)
{
    if (!Kinds->Query->GetActive() || !Kinds->Query->Locate(QStringLiteral("ID"), Id))
        return false;
    grdKinds->ShowCurrentRecord();
    KindChanged();
    return true;
}

bool TAccountManagerFm::SelectGroup(int Id)
{
    if (!Groups->Query->GetActive() || !Groups->Query->Locate(QStringLiteral("ID"), Id))
        return false;
    grdGroups->ShowCurrentRecord();
    GroupChanged();
    return true;
}

bool TAccountManagerFm::RowBool(const char *Field) const
{
    return SelectedAcctId() > 0 && Accounts->Query->FieldByName(QLatin1String(Field))->AsInteger() != 0;
}

QString TAccountManagerFm::RowName() const
{
    return SelectedAcctId() > 0 ? Accounts->Query->FieldByName(u"Name")->AsString() : QString();
}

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
        groupIds = group == -1 ? QString() : group == 0 ? QStringLiteral("-") : QString::number(group);
    } else {
        if (!Kinds->Query->GetActive())
            return;
        const int kind = SelectedKindId();
        kinds = kind > 0 && kind < 16 ? TKindSet(1u << kind) : 0;
    }
    grdAccounts->setUpdatesEnabled(false);
    const int top = grdAccounts->rowAt(0);
    const int base = TheBusiSetting ? TheBusiSetting->GetBaseCurrency() : 1;
    QString baseName;
    TLsQuery().GetSQLValue(SqlFormat("select ChineseName from TBCurrency where TransObjID=%d", base),
                           QStringLiteral("ChineseName"), baseName);
    Accounts->OpenAcctList(QString(), 0, kinds, groupIds, actShowFinishAccount->isChecked(), nullptr, false,
                           actShowHiddenAccount->isChecked(), actShowWriteOffAccount->isChecked());
    lblCaption->setText(QStringLiteral("余额合计折合%1为：").arg(baseName));
    Total = SumBalances(base);
    lblTotal->setText(FormatAmount2n(Total));
    QPalette palette = lblTotal->palette();
    palette.setColor(QPalette::WindowText, Total < 0 ? QColor(Qt::red) : this->palette().color(QPalette::WindowText));
    lblTotal->setPalette(palette);
    grdAccounts->SetDataSet(Accounts->Query);
    grdAccounts->Refresh();
    grdAccounts->setColumnHidden(colWriteOff, !actShowWriteOffAccount->isChecked());
    UpdateFinishedColumn();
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
{
    SumList.Clear();
    long double total = 0;
    if (!Accounts->Query->GetActive())
        return 0;
    for (Accounts->Query->First(); !Accounts->Query->Eof(); Accounts->Query->Next()) {
        const int id = Accounts->Query->FieldByName(u"ID")->AsInteger();
        const double balance =
            AcctObjBalance ? std::round(AcctObjBalance->GetAcctBalance(id, true) * 10000.0) / 10000.0 : 0.0;
        SumList.Add(id, balance);
        if (AcctObjBalance)
            total += AcctObjBalance->ConvertAcctSum(id, CurrType, balance);
    }
    Accounts->Query->First();
    return double(total);
}

void TAccountManagerFm::ReloadAcctTypes()
{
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
    BuildGroupMenu();
    grdGroups->SetDataSet(Groups->Query);
    grdGroups->Refresh();
    SelectGroup(keep);
    m_reloading = false;
}

void TAccountManagerFm::BuildGroupMenu()
{
    miGroups->clear();
    auto *group = new QActionGroup(miGroups);
    QList<QAction *> items;
    for (Groups->Query->First(); !Groups->Query->Eof(); Groups->Query->Next()) {
        const int id = Groups->Query->FieldByName(u"ID")->AsInteger();
        if (id <= 0)
            continue;
        auto *a = new QAction(Groups->Query->FieldByName(u"Name")->AsString(), group);
        a->setCheckable(true);
        a->setData(id);
        items << a;
    }
    if (!items.isEmpty()) {
        auto *none = new QAction(QStringLiteral("<无账户组>"), group);
        none->setCheckable(true);
        none->setData(-1);
        items.prepend(none);
    }
    for (QAction *a : items) {
        miGroups->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { GroupItemClick(a->data().toInt()); });
    }
    Groups->Query->First();
    UpdateAccountActions();
}

void TAccountManagerFm::CheckGroupItems()
{
    const int id = SelectedAcctId();
    std::unique_ptr<TStdAcct> acct = id > 0 ? TStdAcct::CreateByID(id) : nullptr;
    bool any = false;
    for (QAction *a : miGroups->actions()) {
        const bool member = acct && a->data().toInt() > 0 && acct->GroupIDs.contains(QString::number(a->data().toInt()));
        a->setChecked(member);
        any = any || member;
    }
    if (!any && !miGroups->actions().isEmpty())
        miGroups->actions().first()->setChecked(true);
}

void TAccountManagerFm::GroupItemClick(int Tag)
{
    const int id = SelectedAcctId();
    std::unique_ptr<TStdAcct> acct = id > 0 ? TStdAcct::CreateByID(id) : nullptr;
    if (!acct)
        return;
    acct->GroupIDs.clear();
    if (Tag > 0)
        acct->GroupIDs << QString::number(Tag);
    acct->Save();
    if (Tabs->currentIndex() == 1)
        ReloadAccounts(0);
}

void TAccountManagerFm::UpdateFinishedColumn()
{
    grdAccounts->setColumnHidden(colFinished, !(Tabs->currentIndex() == 0 && SelectedKindId() == 5));
}

void TAccountManagerFm::KindChanged()
{
    UpdateFinishedColumn();
    if (!m_reloading)
        ReloadAccounts(-1);
}

void TAccountManagerFm::GroupChanged()
{
    grdAccounts->setColumnHidden(colFinished, true);
    if (!m_reloading)
        ReloadAccounts(-1);
    actEditAccountGroup->setEnabled(SelectedGroupId() > 0);
    actDeleteAccountGroup->setEnabled(SelectedGroupId() > 0);
}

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
    if (id > 0)
        ReloadAccounts(id);
}

void TAccountManagerFm::EditAccountClick()
{
    const int id = SelectedAcctId();
    if (id <= 0)
        return;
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
    if (id <= 0 || !actDeleteAccount->isEnabled())
        return;
    if (!AskYesNo(QStringLiteral("账户\"") + RowName() + QStringLiteral("\"将被永久删除！\r")
                  + QStringLiteral("删除账户将会根除与此账户相关的所有资料，\r")
                  + QStringLiteral("比如：相关的收支，与其它账户的转账记录、财务计划等。\r")
                  + QStringLiteral("您是否真的要删除此账户？")))
        return;
    if (std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(id)) {
        const int kind = acct->GetAcctType();
        if (MainCtrl)
            MainCtrl->CloseAccountRegister(id, kind);
        acct->Delete();
    }
    ReloadAccounts(-1);
}

void TAccountManagerFm::DisableAccountClick()
{
    const int id = SelectedAcctId();
    if (id <= 0)
        return;
    if (RowBool("WriteOff")) {
        if (std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(id))
            acct->CancelWriteOff();
        ReloadAccounts(-1);
        return;
    }
    // The unrounded balance: even a fraction of a cent keeps the account open.
    if (AcctObjBalance && AcctObjBalance->GetAcctBalance(id, true) != 0) {
        ShowMsgBox(QStringLiteral("账户的余额不为0，您不能注销此账户！"));
        return;
    }
    if (!AskYesNo(QStringLiteral("账户\"") + RowName() + QStringLiteral("\"将被注销！\r\r")
                  + QStringLiteral("注销账户仍将保留其与其它账户的相关历史交易记录！\r")
                  + QStringLiteral("是否真的要注销此账户？")))
        return;
    if (std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(id)) {
        if (MainCtrl)
            MainCtrl->CloseAccountRegister(id, acct->GetAcctType());
        acct->WriteOff();
    }
    ReloadAccounts(-1);
}

void TAccountManagerFm::HideAccountClick()
{
    const int id = SelectedAcctId();
    std::unique_ptr<TStdAcct> acct = id > 0 ? TStdAcct::CreateByID(id) : nullptr;
    if (!acct)
        return;
    acct->HideFlag = !acct->HideFlag;
    const bool saved = acct->Save();
    const QString name = acct->Name;
    const bool nowHidden = acct->HideFlag;
    acct.reset();
    ReloadAccounts(0);
    if (saved && nowHidden)
        ShowMsgBox(QStringLiteral("账户\"") + name + QStringLiteral("\"已被隐藏！\r\r")
                   + QStringLiteral("如果您想要取消隐藏账户，可以选中\"显示隐藏账户\"后对其取消隐藏即可正常使用。"));
}

void TAccountManagerFm::AddGroupClick()
{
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
    if (id <= 0)
        return;
    const QString name = Groups->Query->FieldByName(u"Name")->AsString();
    if (!AskYesNo(QStringLiteral("账户组\"%1\"将被删除，该账户组包含账户并不会被删除，您是否真的要删除此账户组？").arg(name)))
        return;
    TStdGroup group;
    group.ID = id;
    group.Delete();
    ReloadAcctGroups();
}

void TAccountManagerFm::ShowOptionClick()
{
    grdAccounts->setColumnHidden(colWriteOff, !actShowWriteOffAccount->isChecked());
    ReloadAccounts(0);
}

void TAccountManagerFm::PrintPage()
{
    PrintGrid(grdAccounts, GetTitle(), {FormatChineseDate(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))});
}
