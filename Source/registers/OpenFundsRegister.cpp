/*
 * Gives the shared investment register its open-fund side: the menus, buttons, columns, row rules
 * and overview figures of a fund account. Four fund kinds are typed straight into the grid, where
 * RecalcTypedRow, CheckRow, BeforePostRow and PostRow all read the current row through Rows; other
 * kinds go to the base class or to dialogs. Page 0 is the transactions grid, page 1 the overview
 * and page 2 the holdings tab, and several methods act differently by page. HoldingObjID carries
 * the fund selected in the holdings tab to the toolbar.
 */
#include "OpenFundsRegister.h"

#include "DealtPrice.h"
#include "FundAcctStat.h"
#include "FundConvertDlg.h"
#include "FundHoldingsTab.h"
#include "HistoryProfit.h"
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
#include "BusinessUT.h"
#include "DicTable.h"
#include "FillDropDown.h"
#include "LsDropDownList.h"
#include "PriceMemory.h"
#include "StockTrans.h"
#include "TransType.h"
#include "TranslList.h"

#include "EditSecurityPrice.h"
#include "OnlineUpdate.h"
#include "FundQuota.h"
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

using namespace investkit;

namespace {

const QString OpenFundsRegisterTradeWarning = QStringLiteral("请输入正确的基金交易记录！");

// A range test, so the four typed kinds must keep consecutive values with no other kind between
// them. A kind added inside the range would count as typed here, yet get no label from KindLabel
// and no transaction object in PostRow.
bool openFundsRegisterIsTypedKind(int Kind) { return Kind >= TTT_FundBuy && Kind <= TTT_FundReInvest; }

// Money, units and rates compare in whole ten-thousandths, as the book keeps them.
qint64 openFundsRegisterUnits4(double Value) { return qint64(std::nearbyint(Value * 10000)); }

} // namespace

// --- creation -------------------------------------------------------------------------------------

TOpenFundsRegisterFm::TOpenFundsRegisterFm(QWidget *parent) : TInvestRegisterFm(parent)
{
    setObjectName(QStringLiteral("OpenFundsRegisterFm"));
    setWindowTitle(QStringLiteral("基金交易明细"));
    // The order matters: buildToolbar hands over the pmOther made here, and buildHoldings, the
    // last step, needs btnHistoryProfit from the toolbar.
    buildMenus();
    buildToolbar();
    buildFooter();
    buildOverviewParts();
    buildGridEvents();
    buildHoldings();
}

TOpenFundsRegisterFm::~TOpenFundsRegisterFm() = default;

void TOpenFundsRegisterFm::buildMenus()
{
    // The number of a chosen entry comes back as the action's data in OtherMenuClick. Zero or more
    // is a transaction kind, so the 0 of the balance adjustment is a real kind; -1 is no kind at
    // all and leads to the conversion dialog.
    pmOther = BuildKindMenu("pmOther", {{nullptr, "基金划入", 27},
                                        {nullptr, "基金划出", 28},
                                        {nullptr, "现金分红", 31},
                                        {nullptr, "分红再投资", 32},
                                        {nullptr, "基金拆分", 69},
                                        {nullptr, nullptr, 0},
                                        {nullptr, "基金转换", -1},
                                        {nullptr, nullptr, 0},
                                        {nullptr, "资金转账", 4},
                                        {nullptr, "资金余额调整", 0},
                                        {nullptr, nullptr, 0},
                                        {nullptr, "其它费用或利息", 52},
                                        {nullptr, "新基金认购", 60}});
    connect(pmOther, &QMenu::triggered, this, &TOpenFundsRegisterFm::OtherMenuClick);
    AddCellActions({{"&0 基金申购", TTT_FundBuy},
                    {"&1 基金赎回", TTT_FundSell},
                    {"&2 基金分红", TTT_FundInterest},
                    {"&3 基金再投资", TTT_FundReInvest}});
    BuildAccountMenus({{nullptr, "查看基金一览表", "TRptOpenFundFM"}, {nullptr, "查看基金交易明细表", "TRptOpenFundDetailFm"}});
}

void TOpenFundsRegisterFm::buildToolbar()
{
    sbApp = AddToolButton("sbApp", "申购", 111);
    sbRedeem = AddToolButton("sbRedeem", "赎回", 111);
    RzBitBtn1 = AddToolButton("RzBitBtn1", "净值添加", 101);
    sbUpdatePrice = AddToolButton("sbUpdatePrice", "获取净值", 101);
    btnSign = AddToolButton("btnSign", "认购确认", 1);
    btnHistoryProfit = AddToolButton("btnHistoryProfit", "历史盈亏", 100);
    sbFundQuota = AddToolButton("sbFundQuota", "净值走势", 100);
    PlaceToolButtons({sbApp, sbRedeem}, {RzBitBtn1, sbUpdatePrice, btnSign, btnHistoryProfit, sbFundQuota},
                     QStringLiteral("web\\z07.htm"));
    UseAppendForMenu(pmOther, 111);

    // HoldingObjID is read at the click, not when the button is built. A fund selected in the
    // holdings tab is named in the new transaction, while from the other two pages 0 is passed and
    // no fund is preset.
    connect(sbApp, &QToolButton::clicked, this, [this] { NewTransOfKind(TTT_FundBuy, HoldingObjID()); });
    connect(sbRedeem, &QToolButton::clicked, this, [this] { NewTransOfKind(TTT_FundSell, HoldingObjID()); });
    ConnectPriceButtons(RzBitBtn1, sbUpdatePrice, QStringLiteral("净值"), 2);
    connect(btnSign, &QToolButton::clicked, this, &TOpenFundsRegisterFm::btnSignClick);
    connect(btnHistoryProfit, &QToolButton::clicked, this, [this] { ShowHistoryProfit(AcctID(), HoldingObjID()); });
    // The quote needs a definite fund, so a click does nothing unless the holdings tab is in front
    // with a fund selected.
    connect(sbFundQuota, &QToolButton::clicked, this, [this] {
        if (HoldingObjID() > 0)
            market::ShowFundQuote(HoldingObjID());
    });
}

void TOpenFundsRegisterFm::buildFooter()
{
    EditFrozenCapital = BuildHoldingsFooter(QStringLiteral("EditFrozenCapital"));
}

void TOpenFundsRegisterFm::buildOverviewParts()
{
    BuildHoldingsPanel(QStringLiteral("持仓基金组合"),
                       {QStringLiteral("证券、货币"), QStringLiteral("持仓数量"), QStringLiteral("总成本"),
                        QStringLiteral("市值/余额"), QStringLiteral("市值占比(%)")},
                       pmAccountDetail, 6);
}

void TOpenFundsRegisterFm::buildGridEvents()
{
    BuildTypedGrid("SelSecu", {"Price", "Commission"}, {"TransObjectID", "Quantity", "Price", "TransType", "Commission"},
                   {"TransDate", "Price", "Quantity", "Commission", "AMT", "Description"});
    // A second pointer to the same drop-down, not a control of its own; it would go stale if
    // ObjectBox were replaced later.
    SelSecu = ObjectBox;
}

// --- page protocol --------------------------------------------------------------------------------

void TOpenFundsRegisterFm::buildHoldings()
{
    // The holdings tab: the table of the funds held, its footer and its requests.
    Holdings = new TFundHoldingsTab(nullptr);
    PlaceHoldingsTab(Holdings, btnHistoryProfit);
    // The table sends the fund along with its request, so HoldingObjID is not consulted for this
    // sale.
    connect(Holdings, &TFundHoldingsTab::SellRequested, this, [this](int ObjID) { NewTransOfKind(TTT_FundSell, ObjID); });
}


// --- the transactions tab -------------------------------------------------------------------------

void TOpenFundsRegisterFm::RefreshGrid()
{
    TDealFm::RefreshGrid();
    // Commission holds a percentage rate, as its title says. The grid has no column for the fee in
    // money, which PostRow derives from amount, price and units.
    OpenTypedGrid({
            GridColumn("TransDate", "交易日期", 88),          GridColumn("TransType", "活 动", 120),
            GridColumn("TransObjectID", "基金代码名称", 130), GridColumn("Price", "价 格", 70, true),
            GridColumn("Quantity", "数 量", 80, true),         GridColumn("Commission", "费 率%", 60, true),
            GridColumn("AMT", "金 额", 90, true),              GridColumn("CAcct", "资金账户", 90),
            GridColumn("Description", "说 明", 120),           GridColumn("PersonId", "人 员", 70),
            GridColumn("Bala", "余 额", 90, true)});
}

void TOpenFundsRegisterFm::TypedRowMoved()
{
    // "认购确认" answers a new-fund subscription only.
    if (GetPage() != 0)
        return;
    // RowTransType is asked only for an index that names a stored row. With 3 stored rows, 0 to 2
    // qualify; index 3 or a negative index turns the button off before the kind is looked up.
    btnSign->setEnabled(Rows.StoredCount() > 0 && Rows.CurrentRow() >= 0 && Rows.CurrentRow() < Rows.StoredCount()
                        && RowTransType(Rows.CurrentRow()) == TTT_FundOrderBuy);
}

bool TOpenFundsRegisterFm::IsTypedKind(int Kind) const { return openFundsRegisterIsTypedKind(Kind); }

QString TOpenFundsRegisterFm::KindWord() const { return QStringLiteral("基金"); }

QLineEdit *TOpenFundsRegisterFm::FrozenEdit() const { return EditFrozenCapital; }

int TOpenFundsRegisterFm::AccountKind() const { return 10; }

int TOpenFundsRegisterFm::BuyKind() const { return TTT_FundBuy; }

QString TOpenFundsRegisterFm::TypedKindLabel(int Kind) const { return KindLabel(Kind); }

QString TOpenFundsRegisterFm::KindLabel(int Kind)
{
    switch (Kind) {
    case TTT_FundBuy: return QStringLiteral("基金申购");
    case TTT_FundSell: return QStringLiteral("基金赎回");
    case TTT_FundInterest: return QStringLiteral("现金分红");
    case TTT_FundReInvest: return QStringLiteral("分红再投资");
    default: return {};
    }
}


void TOpenFundsRegisterFm::FillRowObjects(int Kind, TLsStrings &List)
{
    const int currType = Acct() ? Acct()->CurrType : 0;
    // These three kinds presuppose a holding, so the list is drawn from the funds this account
    // holds, with the row's present fund passed along. A purchase can name a fund not held yet and
    // is narrowed by currency alone.
    if (Kind == TTT_FundSell || Kind == TTT_FundInterest || Kind == TTT_FundReInvest)
        FillHeldFundStrings(currType, Rows.IntValue(QStringLiteral("TransObjectID")), &List, AcctID());
    else
        FillFundStrings(currType, &List);
}


void TOpenFundsRegisterFm::RecalcTypedRow()
{
    // Only the redemption is computed; the other kinds take the amount as typed.
    if (m_calculating || Rows.IntValue(QStringLiteral("TransType")) != TTT_FundSell)
        return;
    const int fund = Rows.IntValue(QStringLiteral("TransObjectID"));
    double quantity = Rows.FloatValue(QStringLiteral("Quantity"));
    const double price = Rows.FloatValue(QStringLiteral("Price"));
    // An unfinished row keeps whatever amount it has; nothing is reset to zero while fund, units
    // or price are still to come.
    if (fund <= 0 || quantity <= 0 || price <= 0)
        return;
    // Raised while AMT is written, so that a call coming back into this method because of that
    // write returns at the first test instead of calculating again.
    m_calculating = true;
    double amount = 0, fee = 0, rate = Rows.FloatValue(QStringLiteral("Commission"));
    // Only the amount is taken from the result. Units, fee and rate are passed as local copies, so
    // the typed cells stay as they are whatever the calculation does with them.
    TStockTrans::CalcTradeAmount(TTT_FundSell, quantity, price, fund, nullptr, amount, fee, rate, AcctID());
    // Rounded to whole ten-thousandths before it enters the row: 1234.56784 becomes 12345678 units
    // and is written as 1234.5678.
    Rows.SetValue(QStringLiteral("AMT"), double(openFundsRegisterUnits4(amount)) / 10000);
    SetColumnChanged(QStringLiteral("amt"));
    m_calculating = false;
}

QString TOpenFundsRegisterFm::ObjectText(int ObjectId) const
{
    return DicTables->GetTransObjectTable()->Funds->GetItemName(ObjectId, true);
}

int TOpenFundsRegisterFm::FieldDecimals(const QString &Field) const
{
    if (SameField(Field, "Price") || SameField(Field, "Commission"))
        return 4;
    // Units and money take two places against four for net value and rate; -1 is the answer for a
    // field this page sets no precision for.
    return SameField(Field, "Quantity") || SameField(Field, "AMT") ? 2 : -1;
}

void TOpenFundsRegisterFm::BeforePostRow()
{
    TDealFm::BeforePostRow();
    // Clears the figures the kind has no use for, which may remain from before the kind was
    // changed. A row typed as a purchase at 1.5 percent and then switched to a reinvestment loses
    // the rate but keeps its price and units.
    switch (Rows.IntValue(QStringLiteral("TransType"))) {
    case TTT_FundInterest: ClearRowFields({"Commission", "Price", "Quantity"}); break;
    case TTT_FundReInvest: ClearRowFields({"Commission"}); break;
    default: break;
    }
}

bool TOpenFundsRegisterFm::CheckRow()
{
    // The part common to all rows comes first; the fund figures are not looked at when it fails.
    if (!CheckRowHead(QStringLiteral("请选择基金代码！")))
        return false;
    const int kind = Rows.IntValue(QStringLiteral("transtype"));
    // Comparing rounded ten-thousandths makes "above zero" mean at least one unit the book can
    // keep. A price of 0.00004 rounds to 0 and is refused, while 0.00006 rounds to 1 and passes.
    const qint64 price = openFundsRegisterUnits4(Rows.FloatValue(QStringLiteral("Price")));
    const qint64 rate = openFundsRegisterUnits4(Rows.FloatValue(QStringLiteral("Commission")));
    const qint64 quantity = openFundsRegisterUnits4(GetRowValue(QStringLiteral("quantity")));
    const qint64 amount = openFundsRegisterUnits4(GetRowValue(QStringLiteral("amt")));
    switch (kind) {
    case TTT_FundBuy:
    // The rate may be zero but not negative, while the other three figures must be positive.
    // RefuseRow is reached only when the test fails, and its result is then returned.
    case TTT_FundSell: return (price > 0 && quantity > 0 && amount > 0 && rate >= 0) || RefuseRow(OpenFundsRegisterTradeWarning);
    // A cash dividend is judged by its money alone, since BeforePostRow clears its price, units
    // and rate.
    case TTT_FundInterest: return amount > 0 || RefuseRow(QStringLiteral("金额不能为零或负数！"));
    // The rate is left out of this test because a reinvestment carries none.
    case TTT_FundReInvest: return (price > 0 && quantity > 0 && amount > 0) || RefuseRow(OpenFundsRegisterTradeWarning);
    default: return true;
    }
}

int TOpenFundsRegisterFm::PostRow()
{
    const int kind = Rows.IntValue(QStringLiteral("TransType"));
    std::unique_ptr<TStockTrans> t;
    // The kind decides the class of the transaction. Kinds outside the four leave through the base
    // class before any object is made, so the code below can rely on t being set.
    switch (kind) {
    case TTT_FundBuy: t = std::make_unique<TFundBuy>(); break;
    case TTT_FundSell: t = std::make_unique<TFundSell>(); break;
    case TTT_FundInterest: t = std::make_unique<TFundInterest>(); break;
    case TTT_FundReInvest: t = std::make_unique<TFundReInvest>(); break;
    default: return TDealFm::PostRow();
    }
    FillTypedDeal(*t);
    const int cashAcct = int(GetRowValue(QStringLiteral("CAcct")));
    t->CashAcct = cashAcct;
    t->SetAmount(Currency::fromDouble(GetRowValue(QStringLiteral("amt"))));
    // A cash dividend brings in money without moving units, so its price and quantity are left
    // untouched.
    if (kind != TTT_FundInterest) {
        t->Price = Rows.FloatValue(QStringLiteral("Price"));
        t->SetQuantity(Currency::fromDouble(GetRowValue(QStringLiteral("quantity"))));
    }
    // Must come after price, units and amount are set, because the fee is worked out from the
    // values held in t.
    if (kind == TTT_FundBuy || kind == TTT_FundSell) {
        t->Commission = Currency::fromDouble(Rows.FloatValue(QStringLiteral("Commission")));
        // The fee is what separates the money from the units' worth at the net value.
        const Currency worth = Currency::fromDouble(t->GetQuantity().toDouble() * t->Price);
        // The subtraction is turned round by kind so that a charge comes out positive. 1000 units
        // at 1.5 are worth 1500: buying them for 1515 gives a fee of 15, and redeeming them for
        // 1492.5 gives 7.5.
        t->TotalFee = kind == TTT_FundBuy ? t->GetAmount() - worth : worth - t->GetAmount();
    }
    const double amount = t->GetAmount().toDouble();
    // The sign shows the direction for the cash account: a purchase of 1515 is passed as -1515, a
    // redemption of 1492.5 as 1492.5. A reinvestment counts as money out, like a purchase.
    SetOwnPostAmount(cashAcct, kind == TTT_FundBuy || kind == TTT_FundReInvest ? -amount : amount);
    return SaveTypedDeal(*t);
}

// --- toolbar and menus ----------------------------------------------------------------------------

void TOpenFundsRegisterFm::OtherMenuClick(QAction *Item)
{
    if (!Item)
        return;
    const int kind = Item->data().toInt();
    if (kind < 0)
        ShowFundConvertDlg(AcctID());
    else
        NewTransOfKind(kind, 0);
}

// Zero is the one value for "no fund": other pages return it without asking the tab, and a
// negative selection is raised to it, so callers need only test for above zero.
int TOpenFundsRegisterFm::HoldingObjID() { return GetPage() == 2 ? std::max(0, Holdings->SelectedObjID()) : 0; }

bool TOpenFundsRegisterFm::EnsureStatTable()
{
    // The query lasts only for this call; the caller learns just whether the table could be made.
    TLsQuery query;
    return CreateFundAcctStat(query);
}

double TOpenFundsRegisterFm::GetRealizedTotal() { return FundRealizedTotal(AcctID()); }

void TOpenFundsRegisterFm::RefreshHoldings()
{
    TDealFm::RefreshHoldings();
    sbFundQuota->show();
    Holdings->Refresh(AcctID());
    // HasRows is asked after Refresh so that the buttons follow the rows just loaded. An account
    // without holdings has nothing to search and no fund to show a history for.
    sbSearch->setEnabled(Holdings->HasRows());
    btnHistoryProfit->setEnabled(Holdings->HasRows());
}

void TOpenFundsRegisterFm::PrintPage()
{
    // The holdings tab prints its own table under the page title; the other pages use the base
    // printing.
    if (GetPage() == 2) {
        Holdings->Print(GetTitle());
        return;
    }
    TDealFm::PrintPage();
}

void TOpenFundsRegisterFm::SbSaveToXlsClick()
{
    if (GetPage() != 1) // nothing to export from the overview
        TInvestRegisterFm::SbSaveToXlsClick();
}

void TOpenFundsRegisterFm::btnSignClick()
{
    // The dialog needs a stored transaction, so a row without an id is passed over. The grid is
    // reloaded only when the dialog reports success, since a cancelled one changed nothing to
    // show.
    if (CurrentRowId() > 0 && ShowFundMarkBuyDlg(CurrentRowId()))
        RefreshGrid();
}

// --- the overview ---------------------------------------------------------------------------------

void TOpenFundsRegisterFm::FillBalanceDetail()
{
    BeginHoldingsTree(QStringLiteral("持仓基金组合"));
    const int currType = Acct() ? Acct()->CurrType : 0;
    struct Holding
    {
        QString name;
        double quantity = 0, cost = 0, value = 0;
        bool dealt = false; // no net value: valued at the latest deal's price
    };
    QList<Holding> funds;
    double valueTotal = 0, costTotal = 0, cash = 0;
    for (const THeldItem &item : HeldItems(AcctID(), currType)) {
        // Each value is rounded to four places before it is summed, so the total is built from the
        // same figures as the rows. 1000.55 units at 1.2345 make 1235.178975, kept as 1235.179.
        const Holding h{item.Name, item.Quantity, item.Cost, double(openFundsRegisterUnits4(item.Rate * item.Quantity)) / 10000, item.Dealt};
        if (item.Object == currType) {
            // Cash arrives as the item whose object is the account's currency. Pending
            // subscriptions are taken off, so 10000 with 3000 pending gives 7000, and the continue
            // keeps cash out of the fund totals and the pie.
            cash = h.value - GetPendingOrderBuySum(AcctID());
            ShowStateCash(cash);
            continue;
        }
        costTotal += h.cost;
        valueTotal += h.value;
        funds << h;
    }
    auto row = [this](const QString &Name) { return AddHoldingsNode(Name, ColQuantity); };
    const auto money = &TInvestRegisterFm::ShowNodeMoney;
    money(row(QStringLiteral("账户资金")), ColValue, cash);
    for (const Holding &h : std::as_const(funds)) {
        QTreeWidgetItem *node = row(h.name);
        money(node, ColValue, h.value);
        if (h.dealt)
            node->setToolTip(ColValue, QStringLiteral("按最近成交价计"));
        // The share is of the funds' total, not of the account: 3000 out of 12000 in funds shows
        // 25.00 however much cash there is. The test avoids dividing by zero when no fund has a
        // value.
        if (valueTotal > 0)
            node->setText(ColShare, QString::number(h.value * 100 / valueTotal, 'f', 2));
        // Whole quantities are shown without decimals, others with two: 1000 gets none, 1000.5
        // gets two.
        node->setText(ColQuantity, moneytext::Plain(h.quantity, h.quantity == std::floor(h.quantity) ? 0 : 2));
        money(node, ColCost, h.cost);
    }
    QTreeWidgetItem *total = row(QStringLiteral("基金合计"));
    money(total, ColCost, costTotal);
    money(total, ColValue, valueTotal);
    // Fixed text rather than a sum of the rows, because rounded shares need not add up: three
    // equal funds show 33.33 each, which makes 99.99.
    total->setText(ColShare, QStringLiteral("100.00"));
    money(row(QStringLiteral("账户总计")), ColValue, valueTotal + cash);
    QList<TPieSlice> slices;
    for (const Holding &h : std::as_const(funds))
        slices << TPieSlice{h.name, false, h.value};
    ShowHoldingsPie(slices);
}

void RegisterOpenFundsRegisterPage()
{
    // Registers a way to make the page, not a page. Each call of the lambda returns a new one
    // without a parent, so whoever calls it has to place it.
    pagetable::RegisterPageClass(QStringLiteral("TOpenFundsRegisterFm"), [] { return new TOpenFundsRegisterFm; });
}

} // namespace registers
