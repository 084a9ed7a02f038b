/*
 * Runs the register page for major-asset accounts on top of TDealFm. The constructor reshapes the
 * inherited toolbar, footer and inspectors, and new entries start from buttons that each pass
 * their transaction kind to NewTransOfKind. RefreshGrid opens the account's transactions for the
 * date range, CalcCell formats their amounts and UpdateTotals sums them into the footer.
 * RefreshOverview fills the inspector rows from the account object; CheckAttr and SaveAttr carry
 * edited attributes back into it and the book. The ar and sr constants number the inspector rows
 * for building, filling and reading alike.
 */
#include "AssetRegister.h"
#include "EntryCheck.h"

#include "MainCtrl.h"
#include "MoneyPanel.h"
#include "PageHost.h"
#include "PageTable.h"
#include "tvInspector.h"

#include "AcctKinds.h"
#include "AcctObjBalance.h"
#include "FillDropDown.h"
#include "LsDropDownList.h"
#include "TransType.h"
#include "TranslList.h"
#include "tvUtils.h"
#include "MoneyText.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <cmath>

namespace registers {

namespace {

// Letter case is ignored, so a field matches however the caller spells it.
bool sameField(const QString &A, const char *B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }

void warn(const char *Text) { AppMessageBox(QString::fromUtf8(Text), QString(), MB_OK | MB_ICONWARNING); }

// Kinds are bits of a mask: bit 7 is the kind this page lists, the same 7 that NewAccount gets
// below, and bit 6 is the loans offered as debt account.
const TKindSet AssetKinds(1u << 7);
const TKindSet LoanKinds(1u << 6);

} // namespace

TAssetRegisterFm::TAssetRegisterFm(QWidget *parent) : TDealFm(parent)
{
    setObjectName(QStringLiteral("AssetRegisterFm"));
    setWindowTitle(QStringLiteral("重大资产"));
    KeyFieldName = QStringLiteral("ID");
    buildToolbar();
    buildFooter();
    buildOverviewRows();
}

void TAssetRegisterFm::buildToolbar()
{
    // Every row is entered through its dialog: nothing is typed into the list.
    for (QToolButton *b : {sbAppend, SbCancel}) {
        b->setProperty("tag", 0);
        b->hide();
    }
    auto *box = qobject_cast<QBoxLayout *>(sbAppend->parentWidget()->layout());
    // The new buttons follow sbAppend in the order they are made: with sbAppend at index 2 they
    // land at 3 to 7. Without a box layout they are still created and connected, only not placed
    // by a layout.
    int at = box ? box->indexOf(sbAppend) + 1 : -1;
    auto button = [&](const char *Name, const char *Caption, int Kind) {
        auto *b = new QToolButton(sbAppend->parentWidget());
        b->setObjectName(QLatin1String(Name));
        b->setText(QString::fromUtf8(Caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        b->setProperty("tag", 11);
        if (box)
            box->insertWidget(at++, b);
        connect(b, &QToolButton::clicked, this, [this, Kind] { NewTransOfKind(Kind, 0); });
        return b;
    };
    sbInvest = button("sbInvest", "资产投资", TTT_AssetInvest);
    sbConvert = button("sbConvert", "资产变现", TTT_AssetEncash);
    sbIncrement = button("sbIncrement", "资产增值", TTT_AssetIncrement);
    sbDepreciation = button("sbDepreciation", "资产贬值", TTT_AssetDevaluate);
    sbIncome = button("sbIncome", "租赁收益", TTT_PracInc);
    // Drops the inherited connection to this page first; otherwise one click would run the base's
    // handler as well as the topic opened here.
    sbHowTo->disconnect(this);
    connect(sbHowTo, &QToolButton::clicked, this, [] { ShowHelpTopic(QStringLiteral("web\\z12.htm")); });
}

void TAssetRegisterFm::buildFooter()
{
    // Two sums whose captions follow their signs; the base's inflow and outflow are not shown.
    auto *foot = qobject_cast<QBoxLayout *>(RzFooter->layout());
    // Takes the label directly before an edit in the layout as its caption. It gives nullptr when
    // the edit is missing or first, or when the item before it is no label.
    auto labelOf = [foot](QLineEdit *Edit) -> QLabel * {
        const int i = foot ? foot->indexOf(Edit) : -1;
        return i > 0 ? qobject_cast<QLabel *>(foot->itemAt(i - 1)->widget()) : nullptr;
    };
    for (QLineEdit *e : {EditInc, EditEXp}) {
        if (QLabel *l = labelOf(e))
            l->hide();
        e->hide();
    }
    lbbala = labelOf(editBaba);
    Lbsum = labelOf(editsum);
    if (!lbbala || !Lbsum || !foot) {
        // The base's footer changed shape: captions of our own.
        lbbala = new QLabel(RzFooter);
        Lbsum = new QLabel(RzFooter);
    }
    lbbala->setObjectName(QStringLiteral("lbbala"));
    Lbsum->setObjectName(QStringLiteral("Lbsum"));
    lbbala->setText(QStringLiteral("本期资金净投入总额"));
    Lbsum->setText(QStringLiteral("本期资产价值净增加总额"));
    if (foot) {
        // The money sum first, then the value change.
        for (QWidget *w : {static_cast<QWidget *>(lbbala), static_cast<QWidget *>(editBaba),
                           static_cast<QWidget *>(Lbsum), static_cast<QWidget *>(editsum)}) {
            // Each widget is taken out and appended again, which yields caption, money sum, a gap
            // of 8, caption, value change, behind whatever else the footer holds.
            foot->removeWidget(w);
            foot->addWidget(w);
            if (w == editBaba)
                foot->addSpacing(8);
        }
    }
    editBaba->setFixedWidth(110);
    editsum->setFixedWidth(110);
}

// The captions stand in the order of the ar and sr constants, and rows are appended in that same
// order. A new constant needs its caption at the same position, or texts would show under the
// wrong caption.
void TAssetRegisterFm::buildOverviewRows()
{
    const char *attrCaptions[arCount] = {"账户名称", "账户说明", "资产名称", "估计金额",
                                         "账户币种", "账户所有人", "债务账户", "剩余本金"};
    // Keeps the building of the rows from counting as an edit; RefreshOverview detaches the
    // inspector in the same way while it fills them.
    tvInspAttr->setProperty("attached", false);
    tvInspAttr->clear();
    for (int r = 0; r < arCount; ++r) {
        QTreeWidgetItem *row =
            tvInspAttr->AddRow(QString::fromUtf8(attrCaptions[r]), QString(), nullptr, r == arCurr || r == arPrincipal);
        if (r == arOwner || r == arDebt)
            TtvInspector::SetRowKind(row, TtvInspector::rkPick);
        m_attrRows << row;
    }
    tvInspAttr->setProperty("attached", true);
    const char *statCaptions[srCount] = {"当前余额", "最后交易日期", "账面现值"};
    tvInspStat->clear();
    for (const char *caption : statCaptions)
        m_statRows << tvInspStat->AddRow(QString::fromUtf8(caption), QString(), nullptr, true);
    // Hidden but still present, so the sr indexes stay in step and FillStateInspector can fill it
    // like the others.
    m_statRows.at(srBalanceToday)->setHidden(true);

    pmAccountStat->addSeparator();
    NViewAssetRpt = pmAccountStat->addAction(QStringLiteral("查看重大资产报表"));
    NViewAssetRpt->setObjectName(QStringLiteral("NViewAssetRpt"));
    connect(NViewAssetRpt, &QAction::triggered, this, &TAssetRegisterFm::NViewAssetRptClick);
    // "创建新账户" makes another major-asset account.
    for (QAction *a : pmAccountAttr->actions())
        if (a->text() == QStringLiteral("创建新账户")) {
            // Removes every handler of the inherited action; otherwise it would also run the
            // base's way of creating an account.
            disconnect(a, &QAction::triggered, nullptr, nullptr);
            connect(a, &QAction::triggered, this, [] {
                if (MainCtrl)
                    MainCtrl->NewAccount(7, 1, true);
            });
        }
    mpAccountDetail->hide();
}

// The base arranges the panel by its own rules, so it is hidden again after each call; this page
// does not use it.
void TAssetRegisterFm::ArrangeDetailPanel()
{
    TDealFm::ArrangeDetailPanel();
    mpAccountDetail->hide();
}

void TAssetRegisterFm::RefreshGrid()
{
    TDealFm::RefreshGrid();
    // Columns are defined only while the grid has none, so later refreshes keep the grid's columns
    // as they are and merely reopen the list.
    if (DBGrid->RowModel()->columnCount() == 0) {
        SetGridColumns({GridColumn("Transdate", "交易日期", 88), GridColumn("TransType", "活动", 150),
                        GridColumn("Inc", "资产增加", 95, true), GridColumn("Decr", "资产减少", 95, true),
                        GridColumn("AMT", "发生金额", 95, true), GridColumn("Description", "说明", 140),
                        GridColumn("PersonId", "人员", 70), GridColumn("Bala", "剩余价值", 100, true),
                        GridColumn("FIID", "FIID", 40)});
        for (const char *hidden : {"Description", "PersonId", "FIID"})
            DBGrid->setColumnHidden(DBGrid->ColumnOf(QLatin1String(hidden)), true);
    }
    // A list: rows are never edited in place.
    DBGrid->SetIsEditGrid(false);
    TranslList()->OpenAssetTransList(AcctID(), Range.BeginDate, Range.EndDate);
    AfterOpen();
    GoToEnd();
    UpdateRowButtons();
}

// Formats the three amount columns for display only; other roles and fields go to the base. A null
// amount gives an empty cell, which tells it from a zero.
QVariant TAssetRegisterFm::CalcCell(int Row, const QString &FieldName, int Role)
{
    if (Role == Qt::DisplayRole && (sameField(FieldName, "Inc") || sameField(FieldName, "Decr") || sameField(FieldName, "AMT"))) {
        const QVariant v = Rows.Value(Row, FieldName);
        return v.isNull() ? QString() : moneytext::Grouped(v.toDouble());
    }
    return TDealFm::CalcCell(Row, FieldName, Role);
}

// Fetches the remaining rows in steps of 512 before summing, because the totals cover the whole
// period and not just the rows scrolled into view. A fetch that brings nothing more ends the loop.
void TAssetRegisterFm::UpdateTotals()
{
    TDealFm::UpdateTotals();
    // Summed by index over the page's rows (which hold every posted value), so the current row and
    // the grid's selection never move.
    while (Rows.Active() && !Rows.AllFetched() && Rows.FetchMore(512)) {
    }
    double money = 0, value = 0;
    // A list without one of these fields leaves its sum at 0 instead of failing.
    const bool hasSum2 = Rows.HasField(QStringLiteral("Sum2")), hasIter = Rows.HasField(QStringLiteral("IterBala"));
    for (int r = 0; r < Rows.StoredCount(); ++r) {
        if (hasSum2)
            money += Rows.Value(r, QStringLiteral("Sum2")).toDouble();
        if (hasIter)
            value += Rows.Value(r, QStringLiteral("IterBala")).toDouble();
    }
    // Sums of cents: rounding drops the float noise that would flip a zero's sign.
    money = std::round(money * 100) / 100;
    // For example 0.3 - 0.1 - 0.2 leaves about -2.8E-17, which would pick the caption for a
    // decrease. Rounded it becomes a negative zero, and that still passes the test for >= 0.
    value = std::round(value * 100) / 100;
    if (Acct())
        LbAcctType->setText(QStringLiteral("账户类型：(") + GetCurrencyName(Acct()->CurrType) + QStringLiteral(")重大资产"));
    // The caption carries the sign and the edit the absolute amount: a sum of -1200.5 reads as net
    // investment of 1200.5, a positive one as net recovery.
    lbbala->setText(money >= 0 ? QStringLiteral("本期资金净回收总额") : QStringLiteral("本期资金净投入总额"));
    editBaba->setText(moneytext::Grouped(std::abs(money)));
    Lbsum->setText(value >= 0 ? QStringLiteral("本期资产价值净增加总额") : QStringLiteral("本期资产价值净减少总额"));
    editsum->setText(moneytext::Grouped(std::abs(value)));
}

// Names and Ids run in parallel, one entry per account. The result is their count, or -1 when
// there is no account.
int TAssetRegisterFm::GetAcctList(QStringList &Names, QList<int> &Ids)
{
    TLsStrings list;
    FillAcctStrings(AssetKinds, 0, &list, 3, QString(), AcctID());
    Names = list.Texts();
    Ids = list.Keys();
    return Ids.isEmpty() ? -1 : int(Ids.size());
}

void TAssetRegisterFm::AddRow() { NewTransOfKind(TTT_AssetInvest, 0); }

void TAssetRegisterFm::NViewAssetRptClick()
{
    if (MainCtrl)
        MainCtrl->ShowForm(QStringLiteral("TRptBignessAssetFm"), 0, false, 0);
}

// --- overview -------------------------------------------------------------------------------------

void TAssetRegisterFm::RefreshOverview()
{
    TDealFm::RefreshOverview();
    tvInspAttr->setUpdatesEnabled(false);
    tvInspStat->setUpdatesEnabled(false);
    // Filling the rows is no edit: the inspector is detached until they are all written.
    tvInspAttr->setProperty("attached", false);
    TLsStrings family;
    FillPersonStrings(PersonKindFamily, &family);
    // The owner list has to be in place before FillAttrInspector selects the owner from it.
    TtvInspector::SetPickList(AttrRow(arOwner), family.Texts(), family.Keys());
    FillAttrInspector();
    tvInspAttr->setProperty("attached", true);
    FillStateInspector();
    tvInspAttr->setUpdatesEnabled(true);
    tvInspStat->setUpdatesEnabled(true);
    SizeAttrPanel();
    SizeStatPanel();
    ArrangeDetailPanel();
}

// An account that is no TAssetAcct leaves the rows untouched.
void TAssetRegisterFm::FillAttrInspector()
{
    auto *a = dynamic_cast<TAssetAcct *>(Acct());
    if (!a)
        return;
    auto set = [this](int Row, const QString &Text) { AttrRow(Row)->setText(TtvInspector::ColValue, Text); };
    set(arName, a->Name);
    set(arDesc, a->Description);
    set(arCurr, GetCurrencyName(a->CurrType));
    TtvInspector::SelectPickObject(AttrRow(arOwner), a->Owner);
    // The open, visible loan accounts of any currency; a linked loan no longer among them shows empty.
    TLsStrings loans;
    FillAcctStrings(LoanKinds, 0, &loans, 3, QString(), -1);
    TtvInspector::SetPickList(AttrRow(arDebt), loans.Texts(), loans.Keys());
    TtvInspector::SelectPickObject(AttrRow(arDebt), a->DebtAcctID);
    set(arAssetName, a->AssetName);
    set(arValue, moneytext::Grouped(a->AssetValue));
    // The remaining principal is looked up from the linked loan each time and is not stored with
    // the asset; without a linked loan or a balance object it shows as 0.
    const double principal =
        a->DebtAcctID > 0 && AcctObjBalance ? AcctObjBalance->GetAcctBalance(a->DebtAcctID, false) : 0;
    set(arPrincipal, moneytext::Grouped(principal));
}

void TAssetRegisterFm::FillStateInspector()
{
    TStdAcct *a = Acct();
    if (!a)
        return;
    auto set = [this](int Row, const QString &Text) { StatRow(Row)->setText(TtvInspector::ColValue, Text); };
    set(srBalanceToday, moneytext::Grouped(AcctObjBalance ? AcctObjBalance->GetAcctBalance(AcctID(), false) : 0));
    set(srBookValue, moneytext::Grouped(AcctObjBalance ? AcctObjBalance->GetAcctBalance(AcctID(), true) : 0));
    // A date of 0 or less means there is no last transaction, and the row is left empty.
    const TDateTime last = a->GetLastTransDate();
    set(srLastDate, last > 0 ? DateToChineseText(last) : QString());
}

// Checks all the required texts whichever row was edited, and stops at the first failure with its
// warning. The estimated amount is not checked here; SaveAttr deals with bad input for it.
bool TAssetRegisterFm::CheckAttr(QTreeWidgetItem *Row)
{
    Q_UNUSED(Row);
    const QString name = AttrRow(arName)->text(TtvInspector::ColValue).trimmed();
    if (name.isEmpty()) {
        warn("账户名称不能为空!");
        return false;
    }
    if (Acct() && Acct()->NameExists(name)) {
        warn("账户名称已经存在!");
        return false;
    }
    if (AttrRow(arAssetName)->text(TtvInspector::ColValue).trimmed().isEmpty()) {
        warn("资产名称不能为空");
        return false;
    }
    return true;
}

// Copies the rows into the account object before saving, so a refused save has to be undone by
// loading the object again. Currency and principal are not read back, as they are for display
// only.
bool TAssetRegisterFm::SaveAttr(QTreeWidgetItem *Row)
{
    Q_UNUSED(Row);
    auto *a = dynamic_cast<TAssetAcct *>(Acct());
    if (!a)
        return false;
    auto text = [this](int R) { return AttrRow(R)->text(TtvInspector::ColValue); };
    a->Name = text(arName).trimmed();
    a->Description = text(arDesc).trimmed();
    a->Owner = TtvInspector::PickObject(AttrRow(arOwner));
    a->AssetName = text(arAssetName);
    QString typed = text(arValue).trimmed();
    typed.remove(QLatin1Char(','));
    double value = 0;
    // Grouping commas are gone by now: "1,234.56789" is read as 1234.56789 and stored as
    // 1234.5679. Empty text stores 0, while text that is no number or exceeds the maximum in size
    // leaves the stored amount alone.
    const bool ok = !typed.isEmpty() && entrycheck::ReadNumber(typed, value) && std::fabs(value) <= entrycheck::MaxAmount().toDouble();
    if (ok || typed.isEmpty()) // a value that is no number keeps the stored one
        a->AssetValue = std::round(value * 10000) / 10000;
    a->DebtAcctID = TtvInspector::PickObject(AttrRow(arDebt));
    if (a->Save())
        return true;
    a->Load(AcctID()); // the object as the book still has it
    return false;
}

// Registers a factory under the class name, so the page can be created by name; each call makes a
// new page without a parent.
void RegisterAssetRegisterPage()
{
    pagetable::RegisterPageClass(QStringLiteral("TAssetRegisterFm"), [] { return new TAssetRegisterFm; });
}

} // namespace registers
