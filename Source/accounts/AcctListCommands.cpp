/*
 * Carries out the list pages' commands on one account or group and builds the grid, menu and label
 * pieces those pages show. A command on an account loads it by ID, changes the object and writes
 * it through WriteOrSay, whose result goes back to the page as the sign to reload. Questions come
 * before the write, so a No leaves the book untouched. Balances come from the shared
 * AcctObjBalance cache: SumAccountFigures copies them into a TSumList, and TAcctCellDelegate reads
 * such a list when it draws a balance cell.
 */
#include "AcctListCommands.h"
#include "RefusedWrite.h"

#include "AccountList.h"

#include "LsBrowseGrid.h"
#include "LsGridModel.h"
#include "MainCtrl.h"

#include "AccountFigure.h"
#include "AcctObjBalance.h"
#include "Book.h"
#include "BusinessUT.h"
#include "DicList.h"
#include "IniUnt.h"
#include "SettingUT.h"
#include "StdAcct.h"
#include "StdGroup.h"
#include "tvUtils.h"

#include <QActionGroup>
#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QHBoxLayout>
#include <QPalette>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace acctlist {

bool LocateRow(TDicList &List, shell::TLsBrowseGrid *Grid, const QString &KeyField, int Id)
{
    if (!List.Query->GetActive() || !List.Query->Locate(KeyField, Id))
        return false;
    Grid->ShowCurrentRecord();
    return true;
}

namespace {
// The position is the option number of ReadShowOption and the place in the values array of
// WriteShowOptions: 0 finished, 1 hidden, 2 written off. Reordering one without the other would
// mix up the stored options.
const char *const ShowOptionKeys[] = {"ShowCompleteAccount", "ShowHideAccount", "ShowWriteOffAccount"};
} // namespace

shell::TLsGridColumn GridColumn(const QString &Field, const QString &Caption, int Width, bool Calculated)
{
    shell::TLsGridColumn c;
    c.FieldName = Field;
    c.Caption = Caption;
    c.Width = Width;
    c.Calculated = Calculated;
    return c;
}

QWidget *BuildGroupPanel(shell::TLsBrowseGrid *&Grid, QAction *Add, QAction *Edit, QAction *Delete)
{
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    Grid = new shell::TLsBrowseGrid(panel);
    Grid->setObjectName(QStringLiteral("grdAcctGroups"));
    Grid->AddColumn(GridColumn(QStringLiteral("Icon"), QString(), 24));
    Grid->AddColumn(GridColumn(QStringLiteral("Name"), QStringLiteral("账户组"), 120));
    Grid->setItemDelegate(NoTextColumnDelegate(0, Grid));
    layout->addWidget(Grid);
    auto *buttons = new QHBoxLayout;
    for (const auto &[a, name, text] : {std::tuple{Add, "btnAddGroup", u"添加"}, std::tuple{Edit, "btnEditGroup", u"修改"},
                                        std::tuple{Delete, "btnDeleteGroup", u"删除"}}) {
        auto *b = new QToolButton(panel);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf16(text));
        // A lambda cannot capture a structured binding in C++17, so the action is copied into a
        // plain variable first.
        QAction *act = a;
        QObject::connect(b, &QToolButton::clicked, act, &QAction::trigger);
        QObject::connect(act, &QAction::changed, b, [b, act] { b->setEnabled(act->isEnabled()); });
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    return panel;
}

bool ReadShowOption(const QString &Section, int Option)
{
    return Settings && Option >= 0 && Option < 3
           && Settings->IniFile()->ReadBool(Section, QLatin1String(ShowOptionKeys[Option]), false);
}

void WriteShowOptions(const QString &Section, bool Finished, bool Hidden, bool WrittenOff)
{
    if (!Settings)
        return;
    const bool values[] = {Finished, Hidden, WrittenOff};
    for (int i = 0; i < 3; ++i)
        Settings->IniFile()->WriteBool(Section, QLatin1String(ShowOptionKeys[i]), values[i]);
}

int BaseCurrency(QString &ChineseName)
{
    const int base = TheBusiSetting ? TheBusiSetting->GetBaseCurrency() : 1;
    ChineseName.clear();
    TLsQuery().GetSQLValue(SqlFormat("select ChineseName from TBCurrency where TransObjID=%d", base),
                           QStringLiteral("ChineseName"), ChineseName);
    return base;
}

void ShowTotal(QLabel *Label, double Total, const QWidget *Page)
{
    Label->setText(FormatAmount2n(Total));
    QPalette palette = Label->palette();
    // The normal colour comes from the page, not from the label, whose own palette may still be
    // red from an earlier negative total.
    palette.setColor(QPalette::WindowText, Total < 0 ? QColor(Qt::red) : Page->palette().color(QPalette::WindowText));
    Label->setPalette(palette);
}

QString DeleteQuestion(const QString &Name, bool Affects)
{
    return QStringLiteral("账户\"") + Name + QStringLiteral("\"将被永久删除！\r")
           + (Affects ? QStringLiteral("删除账户将会影响与此账户相关的资料，\r")
                            + QStringLiteral("比如：相关的收支，转账记录、财务计划等。\r")
                      : QStringLiteral("删除账户将会根除与此账户相关的所有资料，\r")
                            + QStringLiteral("比如：相关的收支，与其它账户的转账记录、财务计划等。\r"))
           + QStringLiteral("您是否真的要删除此账户？");
}

// Walks Rows from first to last, so the caller's place in the query is lost. Sums is emptied even
// when the query is closed, and it receives each balance before AccountFigureIn converts it for
// the total.
double SumAccountFigures(TLsQuery &Rows, const QString &KeyField, int CurrType, TSumList *Sums)
{
    if (Sums)
        Sums->Clear();
    if (!Rows.GetActive())
        return 0;
    Currency total;
    for (Rows.First(); !Rows.Eof(); Rows.Next()) {
        const int id = Rows.FieldByName(KeyField)->AsInteger();
        // Rounds to four decimals: 12.345678 becomes 123456.78, then 123457, then 12.3457. Without
        // a balance cache the account counts as 0.
        const double balance =
            AcctObjBalance ? std::round(AcctObjBalance->GetAcctBalance(id, true) * 10000.0) / 10000.0 : 0.0;
        if (Sums)
            Sums->Add(id, balance);
        total += AccountFigureIn(id, balance, CurrType);
    }
    Rows.First();
    return total.toDouble();
}

bool DeleteAccount(int Id, const QString &Question, bool CloseRegister)
{
    if (Id <= 0 || !AskYesNo(Question))
        return false;
    // The account is loaded before its register is closed because closing needs the account type
    // as well as the ID. The register goes before the delete, so that it is not left open on an
    // account that is gone.
    std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(Id);
    if (!acct)
        return false;
    if (CloseRegister && MainCtrl)
        MainCtrl->CloseAccountRegister(Id, acct->GetAcctType());
    return WriteOrSay(QStringLiteral("删除失败！"), [&] { return acct->Delete(); });
}

// Re-opening is immediate: no balance test, no question, and the register is left alone. Writing
// off tests the balance before it asks, so the user does not confirm something that is then
// refused.
bool WriteOffOrReopen(int Id, bool WrittenOff, const QString &Name, bool CloseRegister)
{
    if (Id <= 0)
        return false;
    if (WrittenOff) {
        std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(Id);
        if (!acct)
            return false;
        return WriteOrSay(QStringLiteral("保存失败！"), [&] { return acct->CancelWriteOff(); });
    }
    // The unrounded balance: even a fraction of a cent keeps the account open.
    if (AcctObjBalance && AcctObjBalance->GetAcctBalance(Id, true) != 0) {
        ShowMsgBox(QStringLiteral("账户的余额不为0，您不能注销此账户！"));
        return false;
    }
    if (!AskYesNo(QStringLiteral("账户\"") + Name + QStringLiteral("\"将被注销！\r\r")
                  + QStringLiteral("注销账户仍将保留其与其它账户的相关历史交易记录！\r")
                  + QStringLiteral("是否真的要注销此账户？")))
        return false;
    std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(Id);
    if (!acct)
        return false;
    if (CloseRegister && MainCtrl)
        MainCtrl->CloseAccountRegister(Id, acct->GetAcctType());
    return WriteOrSay(QStringLiteral("保存失败！"), [&] { return acct->WriteOff(); });
}

// Name and NowHidden are filled before the save, so they hold the new state even when the save is
// refused; rely on them only when the result is true. An account that cannot be loaded leaves both
// as they were.
bool ToggleHidden(int Id, QString &Name, bool &NowHidden)
{
    std::unique_ptr<TStdAcct> acct = Id > 0 ? TStdAcct::CreateByID(Id) : nullptr;
    if (!acct)
        return false;
    acct->HideFlag = !acct->HideFlag;
    Name = acct->Name;
    NowHidden = acct->HideFlag;
    return WriteOrSay(QStringLiteral("保存失败！"), [&] { return acct->Save(); });
}

void ShowHiddenNotice(const QString &Name)
{
    ShowMsgBox(QStringLiteral("账户\"") + Name + QStringLiteral("\"已被隐藏！\r\r")
               + QStringLiteral("如果您想要取消隐藏账户，可以选中\"显示隐藏账户\"后对其取消隐藏即可正常使用。"));
}

void BuildGroupMenu(QMenu *Menu, TDicList &Groups, const std::function<void(int)> &OnChoose)
{
    Menu->clear();
    auto *group = new QActionGroup(Menu);
    QList<QAction *> items;
    for (Groups.Query->First(); !Groups.Query->Eof(); Groups.Query->Next()) {
        const int id = Groups.Query->FieldByName(u"ID")->AsInteger();
        if (id <= 0)
            continue;
        auto *a = new QAction(Groups.Query->FieldByName(u"Name")->AsString(), group);
        a->setCheckable(true);
        a->setData(id);
        items << a;
    }
    // The no-group item is made last but put first, and only when a group exists: without groups
    // the menu stays empty. CheckGroupItems relies on this item being the first.
    if (!items.isEmpty()) {
        auto *none = new QAction(QStringLiteral("<无账户组>"), group);
        none->setCheckable(true);
        none->setData(-1);
        items.prepend(none);
    }
    for (QAction *a : items) {
        Menu->addAction(a);
        // OnChoose is captured by value because the reference passed in may be gone when the user
        // picks an item.
        QObject::connect(a, &QAction::triggered, Menu, [OnChoose, a] { OnChoose(a->data().toInt()); });
    }
    Groups.Query->First();
}

void CheckGroupItems(QMenu *Menu, int AcctId)
{
    std::unique_ptr<TStdAcct> acct = AcctId > 0 ? TStdAcct::CreateByID(AcctId) : nullptr;
    bool any = false;
    for (QAction *a : Menu->actions()) {
        // The no-group item has the tag -1 and so cannot count as a membership. setChecked emits
        // no triggered signal, so marking the items does not call OnChoose.
        const bool member = acct && a->data().toInt() > 0 && acct->GroupIDs.contains(QString::number(a->data().toInt()));
        a->setChecked(member);
        any = any || member;
    }
    if (!any && !Menu->actions().isEmpty())
        Menu->actions().first()->setChecked(true);
}

bool SetAccountGroup(int AcctId, int Tag)
{
    std::unique_ptr<TStdAcct> acct = AcctId > 0 ? TStdAcct::CreateByID(AcctId) : nullptr;
    if (!acct)
        return false;
    // Earlier memberships are dropped: an account in groups 3 and 5 ends in 7 alone with Tag 7,
    // and in none with Tag -1.
    acct->GroupIDs.clear();
    if (Tag > 0)
        acct->GroupIDs << QString::number(Tag);
    return WriteOrSay(QStringLiteral("保存失败！"), [&] { return acct->Save(); });
}

bool DeleteGroup(int Id, const QString &Name)
{
    if (Id <= 0)
        return false;
    if (!AskYesNo(QStringLiteral("账户组\"%1\"将被删除，该账户组包含账户并不会被删除，您是否真的要删除此账户组？").arg(Name)))
        return false;
    TStdGroup group;
    group.ID = Id;
    return WriteOrSay(QStringLiteral("删除失败！"), [&] { return group.Delete(); });
}

// Sums is kept as a plain pointer and read whenever a balance cell is drawn, so the list must
// outlive the delegate.
TAcctCellDelegate::TAcctCellDelegate(const TSumList *Sums, int KeyColumn, QHash<int, Cell> Cells, QObject *Parent)
    : QStyledItemDelegate(Parent), m_sums(Sums), m_key(KeyColumn), m_cells(std::move(Cells))
{
}

void TAcctCellDelegate::initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const
{
    // The base class fills the option first; the switch then replaces the text and, for some
    // kinds, the alignment. A column without an entry in the hash keeps the standard drawing.
    QStyledItemDelegate::initStyleOption(Option, Index);
    const auto kind = m_cells.constFind(Index.column());
    if (kind == m_cells.cend())
        return;
    const QString text = Index.data().toString();
    switch (*kind) {
    case Cell::Balance:
        Option->text = m_sums ? FormatAmount2n(m_sums->GetBalance(Index.siblingAtColumn(m_key).data().toInt())) : QString();
        Option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        break;
    case Cell::Flag:
        Option->text = Index.data().toInt() == 1 ? QStringLiteral("√") : QString();
        Option->displayAlignment = Qt::AlignCenter;
        break;
    case Cell::Finished:
        // The || binds before the ?:, so either form of true counts: the text True, which read as
        // a number gives 0, or a number other than 0.
        Option->text = text == QLatin1String("True") || Index.data().toInt() != 0 ? QStringLiteral("已到期") : QString();
        break;
    case Cell::Amount:
        Option->text = FormatAmount2n(text.toDouble());
        Option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        break;
    case Cell::Date:
        Option->text = text.left(10);
        break;
    case Cell::RatePct:
        // A stored 35000 stands for the fraction 0.035 and shows as 3.5. An empty cell stays empty
        // instead of showing 0.
        Option->text = text.isEmpty() ? QString() : QString::number(text.toDouble() / 10000.0, 'g', 10);
        Option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        break;
    case Cell::Custom:
        Option->text = CustomText ? CustomText(Index) : text;
        break;
    }
}

TAcctCellDelegate *NoTextColumnDelegate(int Column, QObject *Parent)
{
    auto *delegate = new TAcctCellDelegate(nullptr, Column, {{Column, Cell::Custom}}, Parent);
    delegate->CustomText = [](const QModelIndex &) { return QString(); };
    return delegate;
}

} // namespace acctlist
