/*
 * Gives investment account registers their common body: helpers that turn lists, holdings and
 * money into inspector rows and figures, and a form class that a concrete register fills in
 * through its own kinds, columns and menus. On the overview side, account data is loaded into pick
 * lists, shown as inspector rows, checked, and written back by looking the shown text up in those
 * same lists. On the grid side, handlers wrapped around the row set react to edits and moves, and
 * a finished row is copied into a deal and saved. Holdings come from the balance items and feed
 * the totals. The build methods have to run before any refresh, because they create the widgets
 * that refreshing writes to.
 */
#include "InvestRegisterKit.h"

#include "HistoryProfit.h"
#include "HoldingsTab.h"

#include "LsDropDownEdit.h"
#include "MainCtrl.h"
#include "PageHost.h"
#include "MoneyPanel.h"
#include "PieFrame.h"
#include "tvInspector.h"
#include "tvUtils.h"

#include "AcctDetail.h"
#include "AcctObjBalance.h"
#include "AcctKinds.h"
#include "FillDropDown.h"
#include "DealtPrice.h"
#include "PriceMemory.h"
#include "StdAcct.h"
#include "StockTrans.h"
#include "TranslList.h"

#include "EditSecurityPrice.h"
#include "OnlineUpdate.h"
#include "MoneyText.h"

#include <QApplication>
#include <QBoxLayout>
#include <QColor>
#include <QMenu>
#include <QToolButton>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QLineEdit>
#include <QPalette>

#include <cmath>

namespace registers::investkit {

// The sign is taken from the formatted text rather than from Value, so the colour agrees with the
// figure as it is shown after rounding to two places.
void ShowMoney(QLineEdit *Edit, double Value)
{
    Edit->setText(moneytext::Grouped(Value, 2));
    QPalette p = Edit->palette();
    const bool red = Edit->text().startsWith(QLatin1Char('-'));
    // Not the page's own text colour: a themed page may grey it, and a figure must stay readable.
    p.setColor(QPalette::Text, red ? QColor(Qt::red) : QApplication::palette(Edit).color(QPalette::Text));
    Edit->setPalette(p);
}

// Text that is not in the list yields 0, the key used here for "none". Saving a pick row whose
// text is unknown therefore clears the reference instead of keeping the old one.
int ObjectOf(const TLsStrings &List, const QString &Text)
{
    const int i = List.IndexOf(Text);
    return i < 0 ? 0 : List.Objects(i);
}

// The reverse of ObjectOf: a key that is not listed shows as an empty value. Key 0 is not special,
// so a list holding an entry with key 0 gives that entry's text.
QString TextOf(const TLsStrings &List, int Key)
{
    const int i = List.IndexOfObject(Key);
    return i < 0 ? QString() : List.Strings(i);
}

// The row gets both texts and keys, but its value is the text. TInvestAttrRows::Save finds the key
// again through ObjectOf, so the list used for saving must be the one the row was built from.
QTreeWidgetItem *PickRow(TtvInspector *Insp, const QString &Caption, const TLsStrings &List, const QString &Value)
{
    QTreeWidgetItem *row = Insp->AddRow(Caption, Value);
    TtvInspector::SetRowKind(row, TtvInspector::rkPick);
    TtvInspector::SetPickList(row, List.Texts(), List.Keys());
    return row;
}

bool SameField(const QString &A, const char *B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }

namespace {

// A row typed freely (names, notes): the inspector leaves its text as typed.
void freeText(QTreeWidgetItem *Row) { Row->setData(TtvInspector::ColCaption, Qt::UserRole, 1); }

// Finds a row by its caption, so the captions here must match those used when the rows were added.
// A row that was never added reads as empty text, which ObjectOf then turns into 0 for a pick row.
QString rowText(const TtvInspector *Insp, const char *Caption)
{
    const QTreeWidgetItem *r = Insp->RowOf(QString::fromUtf8(Caption));
    return r ? r->text(TtvInspector::ColValue) : QString();
}

} // namespace

// Fills the box with the money accounts of one currency. The currency goes to the filter wrapped
// in commas, so currency 3 is passed as ",3,".
void FillMoneyAcctBox(shell::TLsTreeCloumDropDownList *Box, int Currency, int Current)
{
    TLsStrings list;
    FillAcctStrings(MoneyAcctKinds, 0, &list, 1, QStringLiteral(",%1,").arg(Currency), -1);
    // An account the row already uses but the filter left out is added by name, so the row's
    // present choice can still be found in the box.
    if (Current > 0 && list.IndexOfObject(Current) < 0)
        list.Add(TStdAcct::GetAcctName(Current), Current);
    Box->ClearItems();
    for (int i = 0; i < list.Count(); ++i)
        Box->AddItem(list.Strings(i), list.Objects(i));
}

// Collects what the account holds now, with quantity, cost and unit value. Cash appears among the
// results as the item whose object is the account's currency, so callers must tell it apart by
// comparing Object with Currency. The result is empty when the balance object does not exist.
QList<THeldItem> HeldItems(int AcctID, int Currency)
{
    QList<THeldItem> held;
    if (!AcctObjBalance)
        return held;
    TAcctObjBalanceItemList items;
    AcctObjBalance->CopyItemsTo(items);
    TDealtPrices prices; // a holding never priced counts at its latest deal
    for (const auto &entry : std::as_const(items)) {
        TAcctObjBalanceItem *item = entry.second;
        // Only a quantity of exactly 0 is dropped; a negative holding stays in and lowers the sums
        // made from it.
        if (item->AcctID != AcctID || item->LastSum == 0)
            continue;
        THeldItem h;
        h.Object = item->TransObjectID;
        h.Quantity = item->LastSum;
        h.Cost = item->LastCost;
        h.Rate = prices.UnitValue(h.Object, Currency, &h.Dealt);
        // The cash item keeps an empty name. Other names have the character with code 4 replaced
        // by a space before they are shown.
        if (h.Object != Currency) {
            item->GetObjName(h.Name);
            h.Name.replace(QChar(4), QLatin1Char(' '));
        }
        held << h;
    }
    return held;
}

// Splits the holdings into cash and market value. With 500 of the currency at rate 1 and 100 units
// of a security at 12, Cash is 500 and Market 1200. Cash is assigned rather than summed, which
// relies on one currency item per account.
THoldingsMoney HoldingsMoney(int AcctID, int Currency)
{
    THoldingsMoney money;
    for (const THeldItem &h : HeldItems(AcctID, Currency)) {
        if (h.Object == Currency)
            money.Cash = h.Rate * h.Quantity;
        else
            money.Market += h.Rate * h.Quantity;
    }
    return money;
}

// Without an account, or with no deal yet, the date is 0 and the row is blanked, so the date of
// the account shown before does not linger.
void ShowLastTransDate(TtvInspector *Stat, TStdAcct *Acct)
{
    const TDateTime last = Acct ? Acct->GetLastTransDate() : 0;
    if (QTreeWidgetItem *row = Stat->RowOf(QStringLiteral("最后交易日期")))
        row->setText(TtvInspector::ColValue, last > 0 ? DateToChineseText(last) : QString());
}

// Must run before AddHead, AddContact and Save: the first two show their values through these
// lists and Save turns the texts back into keys with them.
void TInvestAttrRows::Load(const TStdAcct &Acct)
{
    FillPersonStrings(4, &m_institutions);
    m_cashAccts.Clear();
    m_cashAccts.Add(Acct.Name, 0); // no separate money account: the account's own
    TLsStrings others;
    FillAcctStrings(MoneyAcctKinds, 0, &others, 1, QStringLiteral(",%1,").arg(Acct.CurrType), -1);
    // The account itself is left out here because it already stands first with key 0; listing it
    // again would give the same name two keys.
    for (int i = 0; i < others.Count(); ++i)
        if (others.Objects(i) != Acct.ID)
            m_cashAccts.Add(others.Strings(i), others.Objects(i));
    // A money account outside the filtered list is added all the same. Otherwise its row would
    // show empty, and the next save would look that up as 0 and drop the link.
    if (Acct.CAcct > 0 && m_cashAccts.IndexOfObject(Acct.CAcct) < 0)
        m_cashAccts.Add(TStdAcct::GetAcctName(Acct.CAcct), Acct.CAcct);
    FillPersonStrings(1, &m_owners);
}

// The money account row shows the account's own name when CAcct is 0, because Load gave that name
// the key 0.
void TInvestAttrRows::AddHead(TtvInspector *Insp, const TStdAcct &Acct) const
{
    freeText(Insp->AddRow(QStringLiteral("账户名称"), Acct.Name));
    freeText(Insp->AddRow(QStringLiteral("账户说明"), Acct.Description));
    Insp->AddRow(QStringLiteral("账号"), Acct.Detail->AcctNo);
    PickRow(Insp, QStringLiteral("金融机构"), m_institutions, TextOf(m_institutions, Acct.Detail->InstitutionID));
    PickRow(Insp, QStringLiteral("资金账户"), m_cashAccts, TextOf(m_cashAccts, Acct.CAcct));
}

void TInvestAttrRows::AddContact(TtvInspector *Insp, const TStdAcct &Acct) const
{
    freeText(Insp->AddRow(QStringLiteral("联系人"), Acct.Detail->Contact));
    Insp->AddRow(QStringLiteral("电话"), Acct.Detail->Tele);
    PickRow(Insp, QStringLiteral("账户所有人"), m_owners, TextOf(m_owners, Acct.Owner));
}

void TInvestAttrRows::AddCurrency(TtvInspector *Insp, const TStdAcct &Acct)
{
    Insp->AddRow(QStringLiteral("账户币种"), GetCurrencyName(Acct.CurrType), nullptr, true);
}

void TInvestAttrRows::AddTail(TtvInspector *Insp, const TStdAcct &Acct)
{
    // An account without a details row has its password in the secret store all the same: read it
    // back, or the row would show none and the next save of the details would forget it.
    if (Acct.Detail->Password.isEmpty() && Acct.ID > 0)
        Acct.Detail->RecallPassword(Acct.ID);
    // The row never receives the password's text. Only the mask flag below says whether one is
    // kept, and Save tells an edit from an untouched row through MaskEdited.
    QTreeWidgetItem *password = Insp->AddRow(QStringLiteral("密码"), QString());
    TtvInspector::SetRowKind(password, TtvInspector::rkMask);
    TtvInspector::SetMaskKept(password, !Acct.Detail->Password.isEmpty());
    freeText(Insp->AddRow(QStringLiteral("备注"), Acct.Detail->Note));
}

// Looks at the name alone, trimmed as Save will store it, and shows one refusal at most. When the
// rows have not been filled there is no name row and the check passes.
bool TInvestAttrRows::Check(const TtvInspector *Insp, TStdAcct &Acct)
{
    const QTreeWidgetItem *nameRow = Insp->RowOf(QStringLiteral("账户名称"));
    if (!nameRow)
        return true;
    const QString name = nameRow->text(TtvInspector::ColValue).trimmed();
    QString refusal;
    if (name.isEmpty())
        refusal = QStringLiteral("账户名称不能为空！");
    else if (Acct.NameExists(name))
        refusal = QStringLiteral("账户名称不能与已有账户重名！");
    if (refusal.isEmpty())
        return true;
    AppMessageBox(refusal, QString(), MB_OK | MB_ICONWARNING);
    return false;
}

// Copies every row into the account and its details in memory; storing them is left to the caller.
// It needs the lists from Load, since people, institution and money account are read back by text.
void TInvestAttrRows::Save(const TtvInspector *Insp, TStdAcct &Acct) const
{
    Acct.Name = rowText(Insp, "账户名称").trimmed();
    Acct.Description = rowText(Insp, "账户说明");
    Acct.Owner = ObjectOf(m_owners, rowText(Insp, "账户所有人"));
    Acct.Detail->InstitutionID = ObjectOf(m_institutions, rowText(Insp, "金融机构"));
    Acct.CAcct = ObjectOf(m_cashAccts, rowText(Insp, "资金账户"));
    Acct.Detail->SetTele(rowText(Insp, "电话"));
    Acct.Detail->SetAcctNo(rowText(Insp, "账号"));
    Acct.Detail->SetContact(rowText(Insp, "联系人"));
    Acct.Detail->SetNote(rowText(Insp, "备注"));
    // Only an edit of the password row replaces the kept password; emptied, it is forgotten.
    QString typed;
    if (const QTreeWidgetItem *password = Insp->RowOf(QStringLiteral("密码"));
        password && TtvInspector::MaskEdited(password, &typed))
        Acct.Detail->SetPassword(typed);
    else if (Acct.Detail->Password.isEmpty() && Acct.ID > 0)
        Acct.Detail->RecallPassword(Acct.ID); // saving the details keeps what they hold
}

} // namespace registers::investkit

namespace registers {

using namespace investkit;

TInvestRegisterFm::TInvestRegisterFm(QWidget *parent) : TDealFm(parent) {}

TInvestRegisterFm::~TInvestRegisterFm() = default;

// Has to run once before the overview is refreshed or holdings are shown: it creates Pie and
// StateCashRow, which the methods below use without a null check. The tree's columns are also
// fixed here, and AddHoldingsNode counts them to align its figures.
void TInvestRegisterFm::BuildHoldingsPanel(const QString &Title, const QStringList &Headers, QMenu *DetailMenu,
                                           int PieDivisor)
{
    m_pieDivisor = PieDivisor;
    if (!Title.isEmpty())
        mpAccountDetail->SetTitle(Title);
    mpAccountDetail->SetPopUpBtnText(QStringLiteral("操作"));
    mpAccountDetail->SetHeadPopupMenu(DetailMenu);
    RzPanelHeader->hide();
    RzPanelFooter->hide();
    RzPanelBCaption->hide();
    dxTreeList->setColumnCount(int(Headers.size()));
    dxTreeList->setHeaderLabels(Headers);
    dxTreeList->setHeaderHidden(false);
    dxTreeList->headerItem()->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    // The default alignment suits the figures; the first column holds names and was set to the
    // left separately.
    dxTreeList->header()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    dxTreeList->header()->setSectionResizeMode(QHeaderView::Fixed);
    Pie = new TPieFrame(RzPanelB);
    Pie->setObjectName(QStringLiteral("PieFrame"));
    Pie->hide();

    tvInspStat->clear();
    tvInspStat->AddRow(QStringLiteral("当前余额"), QString(), nullptr, true)->setHidden(true);
    tvInspStat->AddRow(QStringLiteral("最后交易日期"), QString(), nullptr, true);
    StateCashRow = tvInspStat->AddRow(QStringLiteral("资金余额"), QStringLiteral("0.00"), nullptr, true);
}

// The caption changes with the account's currency, so the row cannot be looked up by a fixed
// caption like the others. That is why the pointer from BuildHoldingsPanel is kept and used.
void TInvestRegisterFm::ShowStateCash(double Cash)
{
    StateCashRow->setText(TtvInspector::ColCaption,
                          QStringLiteral("资金余额(") + GetCurrencyName(Acct() ? Acct()->CurrType : 0) + QLatin1Char(')'));
    StateCashRow->setText(TtvInspector::ColValue, moneytext::Grouped(Cash, 2));
}

// Empties the tree and stops its repainting until ShowHoldingsPie turns it on again. Each call
// must be followed by that one, even when there is nothing to list, or the tree stays frozen.
void TInvestRegisterFm::BeginHoldingsTree(const QString &Title)
{
    dxTreeList->setUpdatesEnabled(false);
    dxTreeList->clear();
    mpAccountDetail->SetTitle(Title + QLatin1Char('(') + GetCurrencyName(Acct() ? Acct()->CurrType : 0) + QLatin1Char(')'));
}

// Ends the fill begun by BeginHoldingsTree. The old slices are cleared first, and with no data in
// the pie it is hidden rather than drawn empty.
void TInvestRegisterFm::ShowHoldingsPie(const QList<TPieSlice> &Slices)
{
    dxTreeList->setUpdatesEnabled(true);
    Pie->ClearPie();
    Pie->ShowPieTitle = false;
    for (const TPieSlice &s : Slices)
        Pie->AddData(s.Name, s.Keep, s.Value);
    Pie->DrawPie();
    Pie->setVisible(!Pie->DataList.isEmpty());
}

// Shows market value, cash, the sum tied up in pending buy orders, and the total. Holdings are
// valued anew on each call, so the figures follow the current balances and prices.
void TInvestRegisterFm::UpdateTotals()
{
    TDealFm::UpdateTotals();
    const int currType = Acct() ? Acct()->CurrType : 0;
    LbAcctType->setText(QStringLiteral("账户类型：(") + GetCurrencyName(currType) + QLatin1Char(')') + KindWord());
    const THoldingsMoney money = HoldingsMoney(AcctID(), currType);
    const double market = money.Market;
    double cash = money.Cash;
    const double frozen = GetPendingOrderBuySum(AcctID());
    const bool apart = FrozenSetApart();
    if (apart)
        cash -= frozen;
    ShowMoney(EditEXp, market);
    ShowMoney(editsum, cash);
    ShowMoney(FrozenEdit(), frozen);
    // With market 5000, cash 1000 and frozen 200: when set apart, the cash box shows 800 and the
    // total is 5000 + 800 + 200 = 6000; otherwise the cash box shows 1000 and the total is 5000 +
    // 1000 - 200 = 5800.
    ShowMoney(editBaba, apart ? market + cash + frozen : market + cash - frozen);
}

// Acts as the gate for editing in the grid: ApplyCellAction, ObjectCodeButtonClick and
// ChooseObject leave the row alone when it returns false. The kinds that count come from
// IsTypedKind.
bool TInvestRegisterFm::RowChanged()
{
    return CurrentRowOfTypedKind([this](int kind) { return IsTypedKind(kind); });
}

// The box is refilled after the base has run, so the list that stays is the one limited to the
// account's currency, plus the row's present account.
void TInvestRegisterFm::FillCAcctList(const QVariant &CurrentCAcct)
{
    TDealFm::FillCAcctList(CurrentCAcct);
    FillMoneyAcctBox(SelCAcct, Acct() ? Acct()->CurrType : 0, CurrentCAcct.toInt());
}

// --- the overview ---------------------------------------------------------------------------------

void TInvestRegisterFm::RefreshOverview()
{
    // Reset first, so that the row reads 0.00 rather than the previous account's cash until
    // ShowStateCash is called.
    StateCashRow->setText(TtvInspector::ColValue, QStringLiteral("0.00"));
    TDealFm::RefreshOverview();
    tvInspAttr->setUpdatesEnabled(false);
    tvInspStat->setUpdatesEnabled(false);
    FillAttributes();
    FillState();
    ArrangeDetailPanel();
    tvInspAttr->setUpdatesEnabled(true);
    tvInspStat->setUpdatesEnabled(true);
}

// FillAttributes adds the password and note after these rows, so they come last whatever is added
// here. The pick rows need the lists that Load has just filled.
void TInvestRegisterFm::AddAttributeRows(TStdAcct &Acct)
{
    m_attrRows.AddHead(tvInspAttr, Acct);
    m_attrRows.AddContact(tvInspAttr, Acct);
    TInvestAttrRows::AddCurrency(tvInspAttr, Acct);
}

void TInvestRegisterFm::FillAttributes()
{
    TStdAcct *a = Acct();
    // Stays false from before the clearing until the last row is in, and becomes true again even
    // when there is no account.
    tvInspAttr->setProperty("attached", false);
    tvInspAttr->clear();
    if (a) {
        m_attrRows.Load(*a);
        AddAttributeRows(*a);
        TInvestAttrRows::AddTail(tvInspAttr, *a);
        SizeAttrPanel();
    }
    tvInspAttr->setProperty("attached", true);
}

void TInvestRegisterFm::FillState()
{
    ShowLastTransDate(tvInspStat, Acct());
    SizeStatPanel();
}

// The name is checked whichever row was edited, because SaveAttr writes all rows together. Without
// an account there is nothing to refuse.
bool TInvestRegisterFm::CheckAttr(QTreeWidgetItem *Row)
{
    Q_UNUSED(Row);
    return !Acct() || TInvestAttrRows::Check(tvInspAttr, *Acct());
}

// The common rows go into the account first, then the rows read by ReadAttributeRows, and one Save
// stores both. Without an account it reports failure.
bool TInvestRegisterFm::SaveAttr(QTreeWidgetItem *Row)
{
    Q_UNUSED(Row);
    TStdAcct *a = Acct();
    if (!a)
        return false;
    m_attrRows.Save(tvInspAttr, *a);
    ReadAttributeRows(*a);
    return a->Save();
}

void TInvestRegisterFm::ArrangePanels()
{
    TDealFm::ArrangePanels();
    ArrangeDetailPanel();
}

void TInvestRegisterFm::ArrangeDetailPanel()
{
    TDealFm::ArrangeDetailPanel();
    // Comes after the base arrangement, since it lays out the pie within the panel using the
    // divisor given to BuildHoldingsPanel.
    ArrangeHoldingsDetail(Pie, m_pieDivisor);
}

// --- what the registers' grids share ----------------------------------------------------------------

QToolButton *TInvestRegisterFm::AddToolButton(const char *Name, const char *Caption, const QVariant &Tag)
{
    // The button is a child of the tool bar but not yet in its layout; PlaceToolButtons gives it
    // its place.
    auto *b = new QToolButton(ToolBar());
    b->setObjectName(QLatin1String(Name));
    b->setText(QString::fromUtf8(Caption));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    // An invalid Tag sets no property at all, so a button without a tag can be told from one whose
    // tag is 0.
    if (Tag.isValid())
        b->setProperty("tag", Tag);
    return b;
}

void TInvestRegisterFm::PlaceToolButtons(std::initializer_list<QToolButton *> Front,
                                         std::initializer_list<QToolButton *> AfterOption, const QString &HelpPage)
{
    if (auto *bar = qobject_cast<QBoxLayout *>(ToolBar()->layout())) {
        // Each button is inserted at position 0, so the list is walked backwards to keep its
        // order: for A, B, first B goes in, then A in front of it.
        for (auto b = std::rbegin(Front); b != std::rend(Front); ++b)
            bar->insertWidget(0, *b);
        // The position moves on with each insertion, which keeps these buttons in the given order
        // right after sbOption. If sbOption is not in the layout, indexOf gives -1 and they start
        // at 0.
        int at = bar->indexOf(sbOption) + 1;
        for (QToolButton *b : AfterOption)
            bar->insertWidget(at++, b);
    }
    if (HelpPage.isEmpty())
        return;
    // The form's earlier connections to this button are dropped first; otherwise one click would
    // run the old handler as well as open HelpPage.
    sbHowTo->disconnect(this);
    connect(sbHowTo, &QToolButton::clicked, this, [HelpPage] { ShowHelpTopic(HelpPage); });
}

// Both buttons reload the page only when their dialog returns a value above 0, so closing one
// without a result does not cost a refresh.
void TInvestRegisterFm::ConnectPriceButtons(QToolButton *AddPrice, QToolButton *Download, const QString &PriceLabel,
                                            int ObjectKind)
{
    connect(AddPrice, &QToolButton::clicked, this, [this, PriceLabel, ObjectKind] {
        if (market::EditSecuPrice(0, false, QString(), jetdate::today(), PriceLabel, ObjectKind) > 0)
            RefreshData();
    });
    connect(Download, &QToolButton::clicked, this, [this, ObjectKind] {
        if (market::ShowOnlineUpdate(ObjectKind, true) > 0)
            RefreshData();
    });
}

// Columns before FirstFigure keep the default alignment, so a register with several text columns
// passes the index of its first number.
QTreeWidgetItem *TInvestRegisterFm::AddHoldingsNode(const QString &Name, int FirstFigure)
{
    auto *node = new QTreeWidgetItem(dxTreeList);
    node->setText(0, Name);
    for (int c = FirstFigure; c < dxTreeList->columnCount(); ++c)
        node->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    return node;
}

// Red is set for a negative figure and not taken back for a positive one, so this is meant for
// nodes made anew at each fill, as after BeginHoldingsTree.
void TInvestRegisterFm::ShowNodeMoney(QTreeWidgetItem *Node, int Column, double Value)
{
    Node->setText(Column, moneytext::Grouped(Value, 2));
    if (Node->text(Column).startsWith(QLatin1Char('-')))
        Node->setForeground(Column, Qt::red);
}

// Turns the append button into a menu button. Its old connections to the form must go, or a click
// would also run what it did before. SBTrans then points to this same button, and the menu opens
// one pixel below it.
void TInvestRegisterFm::UseAppendForMenu(QMenu *Menu, int Tag)
{
    sbAppend->setText(QStringLiteral("其它活动"));
    sbAppend->setProperty("tag", Tag);
    sbAppend->disconnect(this);
    SBTrans = sbAppend;
    connect(sbAppend, &QToolButton::clicked, this,
            [this, Menu] { Menu->popup(sbAppend->mapToGlobal(QPoint(0, sbAppend->height() + 1))); });
}

// An item without a caption becomes a separator. The kind travels in the action's data; nothing is
// connected here, so the caller has to handle the menu's actions.
QMenu *TInvestRegisterFm::BuildKindMenu(const char *ObjectName, std::initializer_list<TMenuItem> Items)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QLatin1String(ObjectName));
    for (const TMenuItem &i : Items) {
        if (!i.Caption) {
            menu->addSeparator();
            continue;
        }
        QAction *a = menu->addAction(QString::fromUtf8(i.Caption));
        if (i.Name)
            a->setObjectName(QLatin1String(i.Name));
        a->setData(i.Kind);
    }
    return menu;
}

// The kind put into the action's data is what ApplyCellAction reads back when the action is
// chosen.
void TInvestRegisterFm::AddCellActions(std::initializer_list<std::pair<const char *, int>> Items)
{
    for (const auto &[caption, kind] : Items)
        pmCellAction->addAction(QString::fromUtf8(caption))->setData(kind);
}

// Redirects the first entry of the attribute menu and builds the report menu. That first entry
// must be the one for a new account, because it is picked by position and all its earlier
// connections are removed.
void TInvestRegisterFm::BuildAccountMenus(std::initializer_list<TReportItem> Reports)
{
    const QList<QAction *> attr = pmAccountAttr->actions();
    if (!attr.isEmpty()) {
        attr.first()->disconnect();
        connect(attr.first(), &QAction::triggered, this, [kind = AccountKind()] {
            if (MainCtrl)
                MainCtrl->NewAccount(kind, 1, true);
        });
    }
    pmAccountDetail = new QMenu(this);
    pmAccountDetail->setObjectName(QStringLiteral("pmAccountDetail"));
    for (const TReportItem &r : Reports) {
        QAction *a = pmAccountDetail->addAction(QString::fromUtf8(r.Caption));
        if (r.Name)
            a->setObjectName(QLatin1String(r.Name));
        // QLatin1String only points at the characters and the lambda keeps it for the menu's
        // lifetime, so Page must be a string literal or equally long-lived.
        connect(a, &QAction::triggered, this, [page = QLatin1String(r.Page)] {
            if (MainCtrl)
                MainCtrl->ShowForm(page, 0, false, 0);
        });
    }
}

// Sets up the object list and wraps the row set's handlers, running each earlier handler first. It
// is to be called once per form, since a second call would wrap the wrappers and repeat their
// work. The field names are kept as bare pointers, so they must be literals.
void TInvestRegisterFm::BuildTypedGrid(const char *BoxName, std::initializer_list<const char *> ZeroOnNew,
                                       std::initializer_list<const char *> RecalcFields,
                                       std::initializer_list<const char *> Editable)
{
    ObjectBox = new shell::TLsTreeCloumDropDownList(this);
    ObjectBox->setObjectName(QLatin1String(BoxName));

    auto newRecord = Rows.OnNewRecord;
    Rows.OnNewRecord = [this, newRecord, zero = QList<const char *>(ZeroOnNew)] {
        if (newRecord)
            newRecord();
        // A new row starts with kind -1, meaning none chosen; CheckRowHead refuses it until a kind
        // above 0 is set.
        if (Rows.HasField(QStringLiteral("TransType")))
            Rows.SetValue(QStringLiteral("TransType"), -1);
        for (const char *f : zero)
            if (Rows.HasField(QLatin1String(f)))
                Rows.SetValue(QLatin1String(f), 0);
    };
    auto fieldChange = Rows.OnFieldChange;
    Rows.OnFieldChange = [this, fieldChange, recalc = QList<const char *>(RecalcFields)](const QString &Field) {
        if (fieldChange)
            fieldChange(Field);
        // While a calculation is under way, its own writes to the row arrive here too. Returning
        // keeps them from starting another recalculation.
        if (m_calculating)
            return;
        if (std::any_of(recalc.begin(), recalc.end(), [&Field](const char *f) { return SameField(Field, f); }))
            RecalcTypedRow();
    };
    auto scrolled = Rows.AfterScroll;
    Rows.AfterScroll = [this, scrolled] {
        if (scrolled)
            scrolled();
        TypedRowMoved();
    };
    // Dropping the empty new row lands on the row before it without a scroll.
    auto cancelled = Rows.AfterCancel;
    Rows.AfterCancel = [this, cancelled] {
        if (cancelled)
            cancelled();
        TypedRowMoved();
    };
    // The object, kind and money account come from their lists; the rest takes typing.
    auto editable = DBGrid->RowModel()->CellEditable;
    // The earlier rule can still forbid a cell; after that only the listed fields open an editor,
    // compared without regard to case.
    DBGrid->RowModel()->CellEditable = [this, editable, typed = QList<const char *>(Editable)](int Row, int Column) {
        if (editable && !editable(Row, Column))
            return false;
        const QString f = DBGrid->RowModel()->Column(Column).FieldName;
        return std::any_of(typed.begin(), typed.end(), [&f](const char *t) { return SameField(f, t); });
    };
}

// Opens the account's deals for the chosen date range and lands on the last row. Columns is used
// only on the first opening; later calls reload the rows and leave the columns as they stand.
void TInvestRegisterFm::OpenTypedGrid(QList<shell::TLsGridColumn> Columns)
{
    if (DBGrid->RowModel()->columnCount() == 0) {
        for (shell::TLsGridColumn &c : Columns) {
            if (SameField(c.FieldName, "TransType") || SameField(c.FieldName, "Bala"))
                c.Calculated = true;
            else if (SameField(c.FieldName, "TransObjectID"))
                c.OnButtonClick = [this] { ObjectCodeButtonClick(); };
        }
        SetGridColumns(Columns);
        // Hidden but still needed: FillTypedDeal reads both fields from the row, so their values
        // are saved with the deal.
        DBGrid->setColumnHidden(DBGrid->ColumnOf(QStringLiteral("Description")), true);
        DBGrid->setColumnHidden(DBGrid->ColumnOf(QStringLiteral("PersonId")), true);
    }
    TranslList()->OpenInvestTransList(AcctID(), Range.BeginDate, Range.EndDate);
    AfterOpen();
    GoToEnd();
    // Called outright, so the page matches the landing row even if going to the end raised no
    // scroll.
    TypedRowMoved();
}

// Once HoldingsTab is set, printing, searching, exporting and the tool buttons depend on the page
// shown; without it they follow the base form. The tab is reparented into HoldingsHost, which
// takes over its ownership. Page index 2 is TabSheet3, counted from 0.
void TInvestRegisterFm::PlaceHoldingsTab(THoldingsTab *Tab, QToolButton *History)
{
    HoldingsTab = Tab;
    RzTabControl->setTabVisible(2, true);
    auto *holdings = new QVBoxLayout(TabSheet3);
    holdings->setContentsMargins(0, 0, 0, 0);
    HoldingsHost = new QWidget(TabSheet3);
    HoldingsHost->setObjectName(QStringLiteral("HoldingsHost"));
    auto *host = new QVBoxLayout(HoldingsHost);
    host->setContentsMargins(0, 0, 0, 0);
    Tab->setParent(HoldingsHost);
    host->addWidget(Tab);
    holdings->addWidget(HoldingsHost);
    connect(Tab, &THoldingsTab::HistoryProfitRequested, this, [this](int ObjID) { ShowHistoryProfit(AcctID(), ObjID); });
    connect(Tab, &THoldingsTab::HoldingsChanged, this, [this, History](bool HasRows) {
        // Search is shared with the other pages, so a change in the holdings touches these buttons
        // only while the holdings page is in front.
        if (GetPage() == 2) {
            sbSearch->setEnabled(HasRows);
            History->setEnabled(HasRows);
        }
    });
}

// On the deals page at least one stored row is needed, so an unsaved new row alone does not enable
// printing.
bool TInvestRegisterFm::GetCanPrint()
{
    if (!HoldingsTab)
        return TDealFm::GetCanPrint();
    switch (GetPage()) {
    case 0: return Rows.StoredCount() > 0;
    case 2: return HoldingsTab->CanPrint();
    default: return false;
    }
}

void TInvestRegisterFm::UpdateToolButtons()
{
    if (!HoldingsTab) {
        TDealFm::UpdateToolButtons();
        return;
    }
    auto *bar = qobject_cast<QBoxLayout *>(ToolBar()->layout());
    if (!bar)
        return;
    QToolButton *anchor = GetPage() == 2 ? sbHowTo : sbOption;
    // The button is taken out before the anchor's index is read. In a bar of export, A, anchor,
    // the anchor stands at 2 but moves to 1 once export is removed; inserting at 1 puts export
    // right before it, while 2 would put it after.
    bar->removeWidget(SbSaveToXls);
    bar->insertWidget(bar->indexOf(anchor), SbSaveToXls);
}

// On the holdings page the result is true even when there are no rows to search, so the request
// does not pass to the deals grid.
bool TInvestRegisterFm::PageSearch()
{
    if (!HoldingsTab || GetPage() != 2)
        return TDealFm::PageSearch();
    if (HoldingsTab->HasRows())
        HoldingsTab->Search();
    return true;
}

void TInvestRegisterFm::SbSaveToXlsClick()
{
    if (HoldingsTab && GetPage() == 2) {
        HoldingsTab->SaveToXls(Acct() ? Acct()->Name : QString());
        return;
    }
    TDealFm::SbSaveToXlsClick();
}

void TInvestRegisterFm::InitColumns()
{
    TDealFm::InitColumns();
    AmountColumns << QStringLiteral("quantity") << QStringLiteral("amt") << QStringLiteral("transobjectid")
                  << QStringLiteral("CAcct") << QStringLiteral("xx");
    // The amount and the fees are money; prices, quantities, rates and a bond's accrued interest
    // (per 100 of face value) keep their own places.
    CentColumns << QStringLiteral("amt") << QStringLiteral("totalfee");
    if (SecurityCommissionIsMoney)
        CentColumns << QStringLiteral("commission");
    // The flags run parallel to AmountColumns, one per column, so they must be resized whenever
    // names are appended.
    AmountChanged.resize(AmountColumns.size());
}

// Names and Ids come from one list and match index by index. An empty list is reported as -1, not
// 0.
int TInvestRegisterFm::GetAcctList(QStringList &Names, QList<int> &Ids)
{
    TLsStrings list;
    FillAcctStrings(KindSet({AccountKind()}), 0, &list, 3, QString(), AcctID());
    Names = list.Texts();
    Ids = list.Keys();
    return Ids.isEmpty() ? -1 : int(Ids.size());
}

void TInvestRegisterFm::ApplyCellAction(QAction *Sender)
{
    if (!Sender || !Rows.Active() || Rows.CurrentRow() < 0)
        return;
    const int kind = Sender->data().toInt();
    // A row of another kind keeps it: that kind is edited through its own dialog.
    if (!IsTypedKind(kind) || !RowChanged() || kind == Rows.IntValue(QStringLiteral("TransType")))
        return;
    // Type and label are separate fields of the row and must be written together, or the grid
    // would show the old name beside the new kind.
    Rows.SetValue(QStringLiteral("TransType"), kind);
    Rows.SetValue(QStringLiteral("TransName"), TypedKindLabel(kind));
    DBGrid->viewport()->update();
}

// The base has to add the row first; NewTransOfKind then gives it BuyKind instead of leaving it at
// the -1 set for new records.
void TInvestRegisterFm::AddRow()
{
    TDealFm::AddRow();
    NewTransOfKind(BuyKind(), 0);
}

void TInvestRegisterFm::FillRowObjectList(int Kind)
{
    TLsStrings list;
    FillRowObjects(Kind, list);
    ObjectBox->ClearItems();
    for (int i = 0; i < list.Count(); ++i)
        ObjectBox->AddItem(list.Strings(i), list.Objects(i));
}

// The list depends on the row's kind, so it is refilled at each drop-down. An open cell editor is
// cancelled first, and the list is placed under the current cell. The row's object goes in as the
// starting key; if the same key comes back, ChooseObject writes nothing.
void TInvestRegisterFm::ObjectCodeButtonClick()
{
    if (!Rows.Active() || Rows.CurrentRow() < 0 || !RowChanged())
        return;
    DBGrid->CancelEditor();
    FillRowObjectList(Rows.IntValue(QStringLiteral("TransType")));
    const QModelIndex at = DBGrid->currentIndex();
    int key = Rows.IntValue(QStringLiteral("TransObjectID"));
    QString text;
    ObjectBox->DropDownAt(DBGrid->viewport(), at.isValid() ? DBGrid->visualRect(at) : QRect(), text, key);
    ChooseObject(key);
}

void TInvestRegisterFm::ChooseObject(int ObjectId)
{
    if (ObjectId <= 0 || !RowChanged() || Rows.IntValue(QStringLiteral("TransObjectID")) == ObjectId)
        return;
    Rows.SetValue(QStringLiteral("TransObjectID"), ObjectId);
}

// Gives the display text of a cell and leaves other roles and non-numeric fields to the base. The
// current row may hold typed values not yet posted, so its money account, amount and quantity are
// read through GetRowValue instead of the stored row.
QVariant TInvestRegisterFm::CalcCell(int Row, const QString &FieldName, int Role)
{
    if (Role != Qt::DisplayRole)
        return TDealFm::CalcCell(Row, FieldName, Role);
    const QVariant value = Rows.Value(Row, FieldName);
    const bool current = Row == Rows.CurrentRow();
    if (SameField(FieldName, "TransObjectID")) {
        // Rows of money alone name the currency here: no object to show.
        const int id = value.toInt();
        return id > 0 && DicTables ? ObjectText(id) : QString();
    }
    if (SameField(FieldName, "CAcct")) {
        const int id = current ? int(GetRowValue(QStringLiteral("CAcct"))) : value.toInt();
        return id > 0 ? TStdAcct::GetAcctName(id) : QString();
    }
    const int decimals = FieldDecimals(FieldName);
    if (decimals < 0)
        return TDealFm::CalcCell(Row, FieldName, Role);
    if (!value.isValid())
        return QString();
    // The amount columns show the value remembered at the row's last post unless typed now.
    const bool remembered = current && (SameField(FieldName, "AMT") || SameField(FieldName, "Quantity"));
    const double v = remembered ? GetRowValue(FieldName.toLower()) : value.toDouble();
    // A field with no decimals still shows two when the value has a fraction: 12 stays whole,
    // while 12.5 is shown with two places instead of being rounded.
    return moneytext::Grouped(v, decimals == 0 && v != std::floor(v) ? 2 : decimals);
}

// Always returns false, so a check can show its message and fail in a single return statement.
bool TInvestRegisterFm::RefuseRow(const QString &Text)
{
    AppMessageBox(Text, QString(), MB_OK | MB_ICONWARNING);
    return false;
}

// Tests the kind before the object, so the user hears first about the choice that decides which
// objects are offered.
bool TInvestRegisterFm::CheckRowHead(const QString &NoObject)
{
    if (Rows.IntValue(QStringLiteral("TransType")) <= 0)
        return RefuseRow(QStringLiteral("请选择交易活动！"));
    if (int(GetRowValue(QStringLiteral("transobjectid"))) <= 0)
        return RefuseRow(NoObject);
    return true;
}

// Fields the row set lacks are skipped, so one list can serve registers with different columns.
void TInvestRegisterFm::ClearRowFields(std::initializer_list<const char *> Fields)
{
    for (const char *f : Fields)
        if (Rows.HasField(QLatin1String(f)))
            Rows.SetValue(QLatin1String(f), 0);
}

// Copies the fields common to all typed deals; kind, amounts and fees are left to the caller.
// PostAmount is reset first so that a sum from the row posted before cannot carry over when
// SetOwnPostAmount decides not to set one.
void TInvestRegisterFm::FillTypedDeal(TStockTrans &Deal)
{
    PostAmount = 0;
    // An ID of 0 marks a new deal; an edited row keeps its own ID, so saving changes that deal
    // instead of adding another.
    Deal.ID = Rows.State() == TDealRowState::Insert ? 0 : CurrentRowId();
    Deal.SetTransDate(Rows.FloatValue(QStringLiteral("TransDate")));
    Deal.PersonID = Rows.IntValue(QStringLiteral("PersonId"));
    Deal.Description = Rows.Value(QStringLiteral("Description")).toString();
    Deal.SetSecuAcct(AcctID());
    Deal.ObjectID = int(GetRowValue(QStringLiteral("transobjectid")));
}

// Money account 0 stands for the account's own cash. For account 7, a deal of -1000 settled
// through 0 or 7 sets PostAmount to -1000; settled through 9 it leaves the 0 from FillTypedDeal,
// which must therefore run first.
void TInvestRegisterFm::SetOwnPostAmount(int CashAcct, double Signed)
{
    if (CashAcct == 0 || CashAcct == AcctID())
        PostAmount = Signed;
}

// The ID is read only after Save has succeeded; a failed save gives -1.
int TInvestRegisterFm::SaveTypedDeal(TStockTrans &Deal) { return Deal.Save() ? Deal.ID : -1; }

} // namespace registers
