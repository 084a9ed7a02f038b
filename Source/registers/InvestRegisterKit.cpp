#include "InvestRegisterKit.h"

#include "LsDropDownEdit.h"
#include "MoneyPanel.h"
#include "PieFrame.h"
#include "tvInspector.h"
#include "tvUtils.h"

#include "AcctDetail.h"
#include "AcctObjBalance.h"
#include "AcctKinds.h"
#include "FillDropDown.h"
#include "PriceMemory.h"
#include "StdAcct.h"

#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>

#include <cmath>

namespace registers::investkit {

namespace {

const QLocale &investRegisterKitCLocale()
{
    static const QLocale c(QLocale::English, QLocale::UnitedStates);
    return c;
}

} // namespace

QString Grouped(double Value, int Decimals)
{
    if (std::abs(Value) < 0.5 * std::pow(10.0, -Decimals))
        Value = 0;
    return investRegisterKitCLocale().toString(Value, 'f', Decimals);
}

void ShowMoney(QLineEdit *Edit, double Value)
{
    Edit->setText(Grouped(Value, 2));
    QPalette p = Edit->palette();
    const bool red = Edit->text().startsWith(QLatin1Char('-'));
    // Not the page's own text colour: a themed page may grey it, and a figure must stay readable.
    p.setColor(QPalette::Text, red ? QColor(Qt::red) : QApplication::palette(Edit).color(QPalette::Text));
    Edit->setPalette(p);
}

int ObjectOf(const TLsStrings &List, const QString &Text)
{
    const int i = List.IndexOf(Text);
    return i < 0 ? 0 : List.Objects(i);
}

QString TextOf(const TLsStrings &List, int Key)
{
    const int i = List.IndexOfObject(Key);
    return i < 0 ? QString() : List.Strings(i);
}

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

QString rowText(const TtvInspector *Insp, const char *Caption)
{
    const QTreeWidgetItem *r = Insp->RowOf(QString::fromUtf8(Caption));
    return r ? r->text(TtvInspector::ColValue) : QString();
}

} // namespace

void FillMoneyAcctBox(shell::TLsTreeCloumDropDownList *Box, int Currency, int Current)
{
    TLsStrings list;
    FillAcctStrings(MoneyAcctKinds, 0, &list, 1, QStringLiteral(",%1,").arg(Currency), -1);
    if (Current > 0 && list.IndexOfObject(Current) < 0)
        list.Add(TStdAcct::GetAcctName(Current), Current);
    Box->ClearItems();
    for (int i = 0; i < list.Count(); ++i)
        Box->AddItem(list.Strings(i), list.Objects(i));
}

THoldingsMoney HoldingsMoney(int AcctID, int Currency)
{
    THoldingsMoney money;
    if (!AcctObjBalance)
        return money;
    TAcctObjBalanceItemList items;
    AcctObjBalance->CopyItemsTo(items);
    for (const auto &entry : std::as_const(items)) {
        const TAcctObjBalanceItem *item = entry.second;
        if (item->AcctID != AcctID || item->LastSum == 0)
            continue;
        const double rate = PriceMemory ? PriceMemory->GetRate(item->TransObjectID, Currency) : 1;
        if (item->TransObjectID == Currency)
            money.Cash = rate * item->LastSum;
        else
            money.Market += rate * item->LastSum;
    }
    return money;
}

void ShowLastTransDate(TtvInspector *Stat, TStdAcct *Acct)
{
    const TDateTime last = Acct ? Acct->GetLastTransDate() : 0;
    if (QTreeWidgetItem *row = Stat->RowOf(QStringLiteral("最后交易日期")))
        row->setText(TtvInspector::ColValue, last > 0 ? DateToChineseText(last) : QString());
}

void TInvestAttrRows::Load(const TStdAcct &Acct)
{
    FillPersonStrings(4, &m_institutions);
    m_cashAccts.Clear();
    m_cashAccts.Add(Acct.Name, 0); // no separate money account: the account's own
    TLsStrings others;
    FillAcctStrings(MoneyAcctKinds, 0, &others, 1, QStringLiteral(",%1,").arg(Acct.CurrType), -1);
    for (int i = 0; i < others.Count(); ++i)
        if (others.Objects(i) != Acct.ID)
            m_cashAccts.Add(others.Strings(i), others.Objects(i));
    if (Acct.CAcct > 0 && m_cashAccts.IndexOfObject(Acct.CAcct) < 0)
        m_cashAccts.Add(TStdAcct::GetAcctName(Acct.CAcct), Acct.CAcct);
    FillPersonStrings(1, &m_owners);
}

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
    QTreeWidgetItem *password = Insp->AddRow(QStringLiteral("密码"), QString());
    TtvInspector::SetRowKind(password, TtvInspector::rkMask);
    TtvInspector::SetMaskKept(password, !Acct.Detail->Password.isEmpty());
    freeText(Insp->AddRow(QStringLiteral("备注"), Acct.Detail->Note));
}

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

void TInvestRegisterFm::ShowStateCash(double Cash)
{
    StateCashRow->setText(TtvInspector::ColCaption,
                          QStringLiteral("资金余额(") + GetCurrencyName(Acct() ? Acct()->CurrType : 0) + QLatin1Char(')'));
    StateCashRow->setText(TtvInspector::ColValue, Grouped(Cash, 2));
}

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
    ShowMoney(editBaba, apart ? market + cash + frozen : market + cash - frozen);
}

bool TInvestRegisterFm::RowChanged()
{
    return CurrentRowOfTypedKind([this](int kind) { return IsTypedKind(kind); });
}

void TInvestRegisterFm::FillCAcctList(const QVariant &CurrentCAcct)
{
    TDealFm::FillCAcctList(CurrentCAcct);
    FillMoneyAcctBox(SelCAcct, Acct() ? Acct()->CurrType : 0, CurrentCAcct.toInt());
}

// --- the overview ---------------------------------------------------------------------------------

void TInvestRegisterFm::RefreshOverview()
{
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

void TInvestRegisterFm::AddAttributeRows(TStdAcct &Acct)
{
    m_attrRows.AddHead(tvInspAttr, Acct);
    m_attrRows.AddContact(tvInspAttr, Acct);
    TInvestAttrRows::AddCurrency(tvInspAttr, Acct);
}

void TInvestRegisterFm::FillAttributes()
{
    TStdAcct *a = Acct();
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

bool TInvestRegisterFm::CheckAttr(QTreeWidgetItem *Row)
{
    Q_UNUSED(Row);
    return !Acct() || TInvestAttrRows::Check(tvInspAttr, *Acct());
}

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
    ArrangeHoldingsDetail(Pie, m_pieDivisor);
}

} // namespace registers

