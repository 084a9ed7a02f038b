/*
 * Runs the register page of a bond account: a grid in which bond deals are typed, and an overview
 * with the balance of each bond. The base page owns the grid, footer and panels and calls the
 * overrides here for kinds, labels, objects and checks. A typed row has its amount worked out by
 * RecalcTypedRow, is stripped of unused fields in BeforePostRow, tested by CheckRow and turned
 * into a deal object by PostRow. FillBalanceDetail fills the tree and pie from the balance cache.
 * Amounts are compared and summed as whole ten-thousandths, and m_calculating keeps the page's own
 * writes from starting a recalculation.
 */
#include "NMarketDebtRegister.h"

#include "BondPayDate.h"
#include "InvestRegisterKit.h"

#include "LsDropDownEdit.h"
#include "MainCtrl.h"
#include "MoneyPanel.h"
#include "PageHost.h"
#include "PageTable.h"
#include "PieFrame.h"
#include "tvInspector.h"
#include "tvUtils.h"

#include "AcctDetail.h"
#include "AcctKinds.h"
#include "AcctObjBalance.h"
#include "DicTable.h"
#include "FillDropDown.h"
#include "LsDropDownList.h"
#include "DealtPrice.h"
#include "PriceMemory.h"
#include "StockTrans.h"
#include "TransObject.h"
#include "TransType.h"
#include "TranslList.h"
#include "MoneyText.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>

namespace registers {

namespace {

const QString TradeWarning = QStringLiteral("请输入正确的债券交易记录！");

using investkit::SameField;

// Relies on the typed kinds being numbered in one unbroken run from purchase to interest. A kind
// numbered inside that run would count as typed and would also need its cases in GetKindText,
// CheckRow and PostRow.
bool isTypedKind(int Kind) { return Kind >= TTT_NMarketBondBuy && Kind <= TTT_NMarketInterest; }

// Money is kept in ten-thousandths; every conversion rounds half to even (the default FP mode).
qint64 units(double Value) { return qint64(std::nearbyint(Value * 10000)); }
// 1.23456 becomes 12346 units and comes back as 1.2346.
double toTenThousandths(double Value) { return double(units(Value)) / 10000; }

} // namespace

// --- creation -------------------------------------------------------------------------------------

TNMarketDebtRegisterFm::TNMarketDebtRegisterFm(QWidget *parent) : TInvestRegisterFm(parent)
{
    setObjectName(QStringLiteral("NMarketDebtRegisterFm"));
    setWindowTitle(QStringLiteral("国债交易明细"));
    KeyFieldName = QStringLiteral("Id");
    // The menus come first: the toolbar hangs pmOther under a button, and the overview panel is
    // given pmAccountDetail.
    buildMenus();
    buildToolbar();
    buildFooter();
    buildOverviewParts();
    buildGridEvents();
}

TNMarketDebtRegisterFm::~TNMarketDebtRegisterFm() = default;

void TNMarketDebtRegisterFm::buildMenus()
{
    // Each entry carries its kind as data, which OtherMenuClick reads back. The entry without a
    // caption is a separator, so its 0 is not used, whereas the 0 of the last entry is a real
    // kind.
    pmOther = BuildKindMenu("pmOther", {{nullptr, "国债划入", TTT_NMarketBondIn},
                                        {nullptr, "国债划出", TTT_NMarketBondOut},
                                        {nullptr, "国债到期", TTT_NMarketBondMature},
                                        {nullptr, "国债提前兑取", TTT_NMarketBondCashAhead},
                                        {nullptr, "国债利息", TTT_NMarketInterest},
                                        {nullptr, nullptr, 0},
                                        {nullptr, "资金转账", 4},
                                        {nullptr, "资金余额调整", 0}});
    connect(pmOther, &QMenu::triggered, this, &TNMarketDebtRegisterFm::OtherMenuClick);
    // The same five kinds that GetKindText has words for and PostRow has deal classes for; the
    // three have to be kept in step.
    AddCellActions({{"&0 买入债券", TTT_NMarketBondBuy},
                    {"&1 卖出债券", TTT_NMarketBondSell},
                    {"&2 债券到期", TTT_NMarketBondMature},
                    {"&3 债券提前兑取", TTT_NMarketBondCashAhead},
                    {"&4 债券利息", TTT_NMarketInterest}});
    BuildAccountMenus({{"N1", "查看国债一览表", "TRPTNMarketBondFM"}, {"N2", "查看国债交易明细表", "TRPTNMarketBondDetailFm"}});
}

void TNMarketDebtRegisterFm::buildToolbar()
{
    // Both buttons and the menu button below share one tag, so they show on the same tabs.
    sbBuy = AddToolButton("sbBuy", "买入", 11);
    sbSell = AddToolButton("sbSell", "卖出", 11);
    PlaceToolButtons({sbBuy, sbSell}, {});
    UseAppendForMenu(pmOther, 11);
    connect(sbBuy, &QToolButton::clicked, this, &TNMarketDebtRegisterFm::sbBuyClick);
    connect(sbSell, &QToolButton::clicked, this, &TNMarketDebtRegisterFm::sbSellClick);
}

void TNMarketDebtRegisterFm::buildFooter()
{
    // Kept in a member because the base asks for this edit through FrozenEdit.
    editFrozenCapital = BuildHoldingsFooter(QStringLiteral("editFrozenCapital"));
}

void TNMarketDebtRegisterFm::buildOverviewParts()
{
    // The title is empty because BeginHoldingsTree sets it, with the currency, at each fill.
    BuildHoldingsPanel(QString(),
                       {QStringLiteral("证券、货币"), QStringLiteral("余额"), QStringLiteral("占比(%)"),
                        QStringLiteral("下一次付息日"), QStringLiteral("到期日")},
                       pmAccountDetail, 6);
    // The dates are read from the left.
    dxTreeList->headerItem()->setTextAlignment(ColBalance, Qt::AlignRight | Qt::AlignVCenter);
    dxTreeList->headerItem()->setTextAlignment(ColShare, Qt::AlignRight | Qt::AlignVCenter);
    dxTreeList->headerItem()->setTextAlignment(ColNextPay, Qt::AlignLeft | Qt::AlignVCenter);
    dxTreeList->headerItem()->setTextAlignment(ColMaturity, Qt::AlignLeft | Qt::AlignVCenter);
}

void TNMarketDebtRegisterFm::buildGridEvents()
{
    // The lists are, in order, fields zeroed in a new row, fields whose change recalculates the
    // amount, and fields open to typing. AMT is in the last but not in the second, so a typed
    // amount stays until one of the recalculating fields changes.
    BuildTypedGrid("SelBond", {"Price", "Commission", "TotalFee"},
                   {"TransObjectID", "Quantity", "Price", "TotalFee", "Commission", "TransType"},
                   {"TransDate", "Price", "Quantity", "Commission", "TotalFee", "AMT", "Description"});
    // Taken only after BuildTypedGrid, which provides the drop-down.
    SelBond = ObjectBox;
}

// --- the transactions tab -------------------------------------------------------------------------

void TNMarketDebtRegisterFm::RefreshGrid()
{
    TDealFm::RefreshGrid();
    // Commission serves as the accrued interest per 100 of face value here, and Price as the price
    // without it; RecalcTypedRow adds the two.
    OpenTypedGrid({
            GridColumn("TransDate", "交易日期", 88),         GridColumn("TransType", "活 动", 110),
            GridColumn("TransObjectID", "债券代码名称", 130), GridColumn("Price", "净 价", 70, true),
            GridColumn("Commission", "应计利息", 70, true),   GridColumn("Quantity", "数 量", 90, true),
            GridColumn("TotalFee", "费 用", 60, true),        GridColumn("AMT", "金 额", 90, true),
            GridColumn("CAcct", "资金账户", 90),              GridColumn("Bala", "余 额", 90, true),
            GridColumn("Description", "说 明", 120),          GridColumn("PersonId", "人 员", 70)});
}

bool TNMarketDebtRegisterFm::IsTypedKind(int Kind) const { return isTypedKind(Kind); }

QString TNMarketDebtRegisterFm::KindWord() const { return QStringLiteral("国债"); }

QLineEdit *TNMarketDebtRegisterFm::FrozenEdit() const { return editFrozenCapital; }

// The money of unfinished subscriptions stays in the cash and comes off the total, unlike the
// base's default.
bool TNMarketDebtRegisterFm::FrozenSetApart() const { return false; }

int TNMarketDebtRegisterFm::AccountKind() const { return 9; }

int TNMarketDebtRegisterFm::BuyKind() const { return TTT_NMarketBondBuy; }

QString TNMarketDebtRegisterFm::TypedKindLabel(int Kind) const { return GetKindText(Kind); }

// Gives an empty text for a kind that is not typed into the grid.
QString TNMarketDebtRegisterFm::GetKindText(int Kind)
{
    switch (Kind) {
    case TTT_NMarketBondBuy: return QStringLiteral("买入债券");
    case TTT_NMarketBondSell: return QStringLiteral("卖出债券");
    case TTT_NMarketBondMature: return QStringLiteral("债券到期");
    case TTT_NMarketBondCashAhead: return QStringLiteral("债券提前兑取");
    case TTT_NMarketInterest: return QStringLiteral("债券利息");
    default: return {};
    }
}


// A sale, maturity, early redemption or interest concerns a bond the account holds, so these kinds
// list held bonds, with the row's present bond passed along. A purchase or any other kind gets the
// general list for the currency. Without an account the currency is 0.
void TNMarketDebtRegisterFm::FillRowObjects(int Kind, TLsStrings &List)
{
    const int currType = Acct() ? Acct()->CurrType : 0;
    if (Kind >= TTT_NMarketBondSell && Kind <= TTT_NMarketInterest)
        FillHeldDebtObjStrings(currType, Rows.IntValue(QStringLiteral("TransObjectID")), &List, AcctID());
    else
        FillDebtObjStrings(currType, &List);
}


// For face 10000, price 99.5, accrued interest 0.5 and fee 10, the value is 10000 * 100 / 100 =
// 10000. A purchase then costs 10010, a sale brings 9990, an early redemption 10000, and a
// maturity 9950, as it leaves out interest and fee.
void TNMarketDebtRegisterFm::RecalcTypedRow()
{
    const int kind = Rows.IntValue(QStringLiteral("TransType"));
    // Interest has no price or face value to work from, so its amount is left as typed. The flag
    // stops a change written by the page itself from coming back here.
    if (!isTypedKind(kind) || kind == TTT_NMarketInterest || m_calculating)
        return;
    const double face = Rows.FloatValue(QStringLiteral("Quantity"));
    const double price = Rows.FloatValue(QStringLiteral("Price"));
    const double accrued = Rows.FloatValue(QStringLiteral("Commission"));
    const double fee = Rows.FloatValue(QStringLiteral("TotalFee"));
    // Prices and accrued interest are per 100 of face value.
    const double value = face * (price + accrued) / 100;
    double amount = 0;
    switch (kind) {
    case TTT_NMarketBondBuy: amount = value + fee; break;
    case TTT_NMarketBondSell: amount = value - fee; break;
    case TTT_NMarketBondCashAhead: amount = value; break;
    case TTT_NMarketBondMature: amount = price * face / 100; break;
    default: return;
    }
    // A sale whose fee exceeds the value leaves the amount as it was.
    if (amount < 0)
        return;
    // Raised only around the write, so that setting the amount cannot start another round.
    m_calculating = true;
    Rows.SetValue(QStringLiteral("AMT"), toTenThousandths(amount));
    // Marks the amount as changed in this row, because the current row otherwise shows a figure as
    // remembered at its last post.
    SetColumnChanged(QStringLiteral("amt"));
    m_calculating = false;
}

QString TNMarketDebtRegisterFm::ObjectText(int ObjectId) const
{
    // Takes out every blank, so "AB 01" is shown as "AB01".
    return DicTables->GetTransObjectTable()->Bonds->GetItemName(ObjectId).remove(QLatin1Char(' '));
}

// Prices show three decimals and the other typed figures two. Any other column, the balance
// included, gives -1.
int TNMarketDebtRegisterFm::FieldDecimals(const QString &Field) const
{
    if (SameField(Field, "Price"))
        return 3;
    return SameField(Field, "Quantity") || SameField(Field, "Commission") || SameField(Field, "TotalFee")
                   || SameField(Field, "AMT")
               ? 2
               : -1;
}

// Empties the fields the row's kind does not use, so that nothing typed under another kind is left
// behind. A row entered as a purchase with a fee of 5 and then changed to a maturity loses that
// fee.
void TNMarketDebtRegisterFm::BeforePostRow()
{
    TDealFm::BeforePostRow();
    m_calculating = true; // the cleared fields must not recompute the amount
    switch (Rows.IntValue(QStringLiteral("TransType"))) {
    case TTT_NMarketBondMature: ClearRowFields({"Commission", "TotalFee"}); break;
    case TTT_NMarketBondCashAhead: ClearRowFields({"TotalFee"}); break;
    case TTT_NMarketInterest: ClearRowFields({"Commission", "Price", "TotalFee", "Quantity"}); break;
    default: break;
    }
    m_calculating = false;
}

// Tests the kind and object first, then the figures that kind needs. RefuseRow shows its box and
// returns false, so each "||" yields true for a good row and a warned refusal for a bad one.
bool TNMarketDebtRegisterFm::CheckRow()
{
    if (!CheckRowHead(QStringLiteral("请选择债券代码！")))
        return false;
    const int kind = Rows.IntValue(QStringLiteral("TransType"));
    // Compared as stored: in ten-thousandths.
    const qint64 price = units(Rows.FloatValue(QStringLiteral("Price")));
    // Rounding comes before the comparison: a face value of 0.00004 is 0 units and is refused as
    // zero, while 0.0001 is 1 unit and passes.
    const qint64 face = units(GetRowValue(QStringLiteral("quantity")));
    const qint64 amount = units(GetRowValue(QStringLiteral("amt")));
    const qint64 accrued = units(Rows.FloatValue(QStringLiteral("Commission")));
    const qint64 fee = units(Rows.FloatValue(QStringLiteral("TotalFee")));
    switch (kind) {
    case TTT_NMarketBondBuy:
    case TTT_NMarketBondSell:
        return (price > 0 && face > 0 && amount > 0 && accrued >= 0 && fee >= 0) || RefuseRow(TradeWarning);
    // A maturity or early redemption may have an amount of 0; a purchase, sale or interest may
    // not.
    case TTT_NMarketBondMature: return (price > 0 && face > 0 && amount >= 0) || RefuseRow(TradeWarning);
    case TTT_NMarketBondCashAhead:
        return (price > 0 && face > 0 && amount >= 0 && accrued >= 0) || RefuseRow(TradeWarning);
    case TTT_NMarketInterest: return amount > 0 || RefuseRow(QStringLiteral("请输入正确的金额！"));
    // Other kinds have no figures to test here once the kind and object are given.
    default: return true;
    }
}

// Makes the deal object for a typed kind and saves it, returning its ID or -1 when the book
// refuses. Kinds without a class here go to the base's posting.
int TNMarketDebtRegisterFm::PostRow()
{
    const int kind = Rows.IntValue(QStringLiteral("TransType"));
    std::unique_ptr<TStockTrans> t;
    switch (kind) {
    case TTT_NMarketBondBuy: t = std::make_unique<TNMarketBondBuy>(); break;
    case TTT_NMarketBondSell: t = std::make_unique<TNMarketBondSell>(); break;
    case TTT_NMarketBondMature: t = std::make_unique<TNMarketBondMature>(); break;
    case TTT_NMarketBondCashAhead: t = std::make_unique<TNMarketBondCashAhead>(); break;
    case TTT_NMarketInterest: t = std::make_unique<TNMarketBondInterest>(); break;
    default: return TDealFm::PostRow();
    }
    // Must come before SetOwnPostAmount, because it also puts PostAmount back to 0.
    FillTypedDeal(*t);
    const bool deal = kind == TTT_NMarketBondBuy || kind == TTT_NMarketBondSell;
    // Each kind gets only the fields it uses: interest has no price or quantity, accrued interest
    // goes with purchase, sale and early redemption, and the fee with purchase and sale alone.
    if (kind != TTT_NMarketInterest) {
        t->Price = Rows.FloatValue(QStringLiteral("Price"));
        t->SetQuantity(Currency::fromDouble(GetRowValue(QStringLiteral("quantity"))));
    }
    if (deal || kind == TTT_NMarketBondCashAhead)
        t->Commission = Currency::fromDouble(Rows.FloatValue(QStringLiteral("Commission")));
    if (deal)
        t->TotalFee = Currency::fromDouble(Rows.FloatValue(QStringLiteral("TotalFee")));
    // A sale keeps its money account in XX as well; both name the same account.
    const int cashAcct = int(GetRowValue(kind == TTT_NMarketBondSell ? QStringLiteral("xx") : QStringLiteral("CAcct")));
    t->SetAmount(Currency::fromDouble(GetRowValue(QStringLiteral("amt"))));
    t->CashAcct = cashAcct;
    // Read back from the deal, so that the posted amount equals the stored one after rounding.
    const double amount = t->GetAmount().toDouble();
    // Money leaves on a purchase and arrives with the other kinds: a purchase of 10010 gives
    // -10010, a sale of 9990 gives 9990.
    SetOwnPostAmount(cashAcct, kind == TTT_NMarketBondBuy ? -amount : amount);
    return SaveTypedDeal(*t);
}

void TNMarketDebtRegisterFm::sbBuyClick() { NewTransOfKind(TTT_NMarketBondBuy, 0); }

void TNMarketDebtRegisterFm::sbSellClick() { NewTransOfKind(TTT_NMarketBondSell, 0); }

void TNMarketDebtRegisterFm::OtherMenuClick(QAction *Item)
{
    if (Item)
        NewTransOfKind(Item->data().toInt(), 0);
}

// --- the overview ---------------------------------------------------------------------------------

void TNMarketDebtRegisterFm::FillBalanceDetail()
{
    // Drawing is held from here until ShowHoldingsPie at the end, so a return in between would
    // leave the tree undrawn.
    BeginHoldingsTree(QStringLiteral("余额明细"));
    const int currType = Acct() ? Acct()->CurrType : 0;
    struct Holding
    {
        QString name, nextPay, maturity;
        qint64 value = 0;
    };
    QList<Holding> bonds;
    // Sums are kept in whole units, which avoids the drift of adding fractions in floating point.
    qint64 total = 0, cash = 0;
    bool allPositive = true;
    // A date source, when set, takes the place of the system date; the next payment date is
    // reckoned from this day.
    const TDateTime today = TodaySource() ? TodaySource()() : jetdate::today();
    for (const investkit::THeldItem &item : investkit::HeldItems(AcctID(), currType)) {
        // The item whose object is the account's currency is its own cash, not a bond.
        if (item.Object == currType) {
            // Money tied up in pending purchase orders is taken off: 5000 in cash with 1200
            // pending leaves 3800, or 38000000 units.
            cash = units(item.Rate * item.Quantity) - units(GetPendingOrderBuySum(AcctID()));
            ShowStateCash(cash / 10000.0);
            total += cash;
            // Despite the name, zero passes; only a value below zero turns the flag off.
            allPositive = allPositive && cash >= 0;
            continue;
        }
        TNMarketBondObject bond;
        Holding h;
        if (bond.Load(item.Object)) {
            h.name = bond.DebtName;
            h.nextPay = NextPayDateText(bond.PayDate1, bond.PayDate2, today);
            h.maturity = bond.EndDate > 0 ? jetdate::toDate(bond.EndDate).toString(QStringLiteral("yyyy-MM-dd")) : QString();
        }
        // Counted even when the bond's record did not load; such a row has blank texts but still
        // belongs to the total.
        h.value = units(item.Rate * item.Quantity);
        total += h.value;
        allPositive = allPositive && h.value >= 0;
        bonds << h;
    }
    // Percentages make sense only with a positive total and no negative part. With cash of -200
    // and a bond of 1000, the total is 800 and the bond's share would read 125.
    const bool shares = total > 0 && allPositive;
    auto node = [this](const QString &Name, qint64 Value) {
        auto *n = new QTreeWidgetItem(dxTreeList);
        n->setText(ColName, Name);
        n->setText(ColBalance, moneytext::Grouped(Value / 10000.0, 2));
        n->setTextAlignment(ColBalance, Qt::AlignRight | Qt::AlignVCenter);
        n->setTextAlignment(ColShare, Qt::AlignRight | Qt::AlignVCenter);
        // The colour follows the text as shown, minus sign included, rather than the value behind
        // it.
        if (n->text(ColBalance).startsWith(QLatin1Char('-')))
            n->setForeground(ColBalance, Qt::red);
        return n;
    };
    auto share = [&](QTreeWidgetItem *N, qint64 Value) {
        // A value of 2500 in a total of 10000 shows 25.00.
        if (shares)
            N->setText(ColShare, QString::number(double(Value) / double(total) * 100, 'f', 2));
    };
    // Stands first in the tree even when the account has no cash.
    share(node(QStringLiteral("账户资金"), cash), cash);
    for (const Holding &h : std::as_const(bonds)) {
        QTreeWidgetItem *n = node(h.name, h.value);
        n->setText(ColNextPay, h.nextPay);
        n->setText(ColMaturity, h.maturity);
        share(n, h.value);
    }
    node(QStringLiteral("总计"), total)->setText(ColShare, QStringLiteral("100"));
    QList<TPieSlice> slices;
    // Cash gets a slice only above zero and is marked to keep it whatever its place; the bonds'
    // slices carry no such mark.
    if (cash > 0)
        slices << TPieSlice{QStringLiteral("账户资金"), true, cash / 10000.0};
    for (const Holding &h : std::as_const(bonds))
        slices << TPieSlice{h.name, false, h.value / 10000.0};
    ShowHoldingsPie(slices);
}

// Makes the page known under its class name. The function given creates a new page without a
// parent at each call, so nothing is built until one is asked for.
void RegisterNMarketDebtRegisterPage()
{
    pagetable::RegisterPageClass(QStringLiteral("TNMarketDebtRegisterFm"), [] { return new TNMarketDebtRegisterFm; });
}

} // namespace registers
