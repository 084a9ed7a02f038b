/*
 * Runs the page on which the transactions of a securities account are typed, checked and posted,
 * and its holdings shown. A typed row passes through RecalcTypedRow while it is edited, then
 * through BeforePostRow, CheckRow and PostRow, which branch on the same TransType and must agree
 * on which fields a kind uses. The three tabs share one toolbar, so RefreshGrid and
 * RefreshHoldings relabel the shared button and reset its state for their tab. The overview is
 * computed from the held items, while the holdings tab is a separate widget that sends its
 * requests back here as signals.
 */
#include "SecurityRegister.h"

#include "DealtPrice.h"
#include "InvestRegisterKit.h"

#include "AccountFeeSet.h"
#include "HistoryProfit.h"
#include "SecuHoldingsTab.h"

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
#include "BondCalc.h"
#include "DicTable.h"
#include "FillDropDown.h"
#include "LsDropDownList.h"
#include "PriceMemory.h"
#include "StockTrans.h"
#include "TransType.h"
#include "TranslList.h"

#include "EditSecurityPrice.h"
#include "OnlineUpdate.h"
#include "SecuPriceCalc.h"
#include "SecurityQuota.h"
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

const QString SecurityRegisterTradeWarning = QStringLiteral("请输入正确的证券交易记录！");

using investkit::SameField;

// Relies on the typed kinds being consecutive numbers, 13 to 19. A kind outside that run is passed
// by CheckRow after the head check and left to the base class by PostRow.
bool securityRegisterIsTypedKind(int Kind) { return Kind >= TTT_StockBuy && Kind <= TTT_StockBondMature; }

// Bonds are priced per 100 of face value.
bool isBond(int SecuType) { return SecuType == 3 || SecuType == 4; }

// Gives 0 when the query yields no number, and isBond then treats the security as one priced per
// unit.
int readSecuType(int ObjectID)
{
    TLsQuery q;
    q.SetConnection(CurrentConnection);
    QString text;
    q.GetSQLValue(QStringLiteral("select SecuType from TBSecurities where TransObjID=%1").arg(ObjectID),
                  QStringLiteral("SecuType"), text);
    return text.toInt();
}

} // namespace

// --- creation -------------------------------------------------------------------------------------

TSecurityRegisterFm::TSecurityRegisterFm(QWidget *parent) : TInvestRegisterFm(parent)
{
    setObjectName(QStringLiteral("SecurityRegisterFm"));
    setWindowTitle(QStringLiteral("股票交易明细"));
    RzTabControl->setTabVisible(2, true);
    // The order of these calls matters: buildToolbar hands pmNewTrans to the append button, so the
    // menus must exist first, and the holdings tab below is given btnHistoryProfit, which
    // buildToolbar creates.
    buildMenus();
    buildToolbar();
    buildFooter();
    buildOverviewParts();
    buildGridEvents();

    // The holdings tab: the table of the securities held, its footer and its requests.
    Holdings = new TSecuHoldingsTab(nullptr);
    Holdings->SetLayoutSection(QStringLiteral("TSecurityRegisterFm"));
    PlaceHoldingsTab(Holdings, btnHistoryProfit);
    // The tab knows nothing of transactions or accounts other than its own rows; the page turns
    // its signals into a new sale of that security or the price calculator for the current
    // account.
    connect(Holdings, &TSecuHoldingsTab::SellRequested, this,
            [this](int ObjID) { NewTransOfKind(TTT_StockSell, ObjID); });
    connect(Holdings, &TSecuHoldingsTab::CalcPriceRequested, this, [this](int ObjID, qint64 Amount, double Cost) {
        market::ShowSecuPriceCalc(AcctID(), ObjID, int(Amount), Cost);
    });
}

TSecurityRegisterFm::~TSecurityRegisterFm() = default;

void TSecurityRegisterFm::buildMenus()
{
    // The number beside a caption is the transaction kind. NewTransMenuClick reads it back from
    // the action's data, so one handler serves the whole menu.
    pmNewTrans = BuildKindMenu("pmNewTrans", {{"miIn", "划入证券", 11},
                                              {"miOut", "划出证券", 12},
                                              {"miGive", "送股", 15},
                                              {"miMatch", "配股", 16},
                                              {"miBuyNew", "买新股", 17},
                                              {"miCake", "红利", 18},
                                              {"miBondMature", "证券到期", 19},
                                              {"miInvestfee", "其它费用或利息", 52},
                                              {"miTransport", "资金转账", 4},
                                              {"miAdjust", "资金余额调整", 0},
                                              {"miOrder", "新股申购", 61},
                                              {"miExecRight", "行权", 64},
                                              {"N14", "放弃行权", 65}});
    connect(pmNewTrans, &QMenu::triggered, this, &TSecurityRegisterFm::NewTransMenuClick);
    AddCellActions({{"&0 买入证券", 13},
                    {"&1 卖出证券", 14},
                    {"&2 红利", 18},
                    {"&3 送股", 15},
                    {"&4 配股", 16},
                    {"&5 买新股", 17},
                    {"&6 证券到期", 19}});

    // "创建新账户" makes another securities account; the fee items follow it.
    BuildAccountMenus({{nullptr, "查看证券投资一览表", "TRptBondInvestFM"},
                       {nullptr, "查看证券交易明细表", "TRptBondInvestDetailFm"},
                       {nullptr, "查看证券持仓及盈亏表", "TRptHoldSecuInvestFM"},
                       {nullptr, "查看市值大势分析图", "TRptStockTrendFM"}});
    miAcctFeeSet = pmAccountAttr->addAction(QStringLiteral("账户费率设置"));
    miAcctFeeSet->setObjectName(QStringLiteral("miAcctFeeSet"));
    connect(miAcctFeeSet, &QAction::triggered, this, &TSecurityRegisterFm::btnFeeSetClick);
    miResetFeeSet = pmAccountAttr->addAction(QStringLiteral("使用系统费率"));
    miResetFeeSet->setObjectName(QStringLiteral("miResetFeeSet"));
    connect(miResetFeeSet, &QAction::triggered, this, &TSecurityRegisterFm::miResetFeeSetClick);
    // Checked each time the menu opens, because the account's own fees can be set or deleted while
    // the page is up. Without such fees there is nothing to reset and the item is disabled.
    connect(pmAccountAttr, &QMenu::aboutToShow, this, [this] {
        TBondCalc calc;
        miResetFeeSet->setEnabled(calc.HasAcctFees(AcctID()));
    });
}

void TSecurityRegisterFm::buildToolbar()
{
    sbBuy = AddToolButton("sbBuy", "买入", 111);
    sbSell = AddToolButton("sbSell", "卖出", 111);
    btnFeeSet = AddToolButton("btnFeeSet", "费率设置", 101);
    RzBitBtn1 = AddToolButton("RzBitBtn1", "市值添加", 101);
    sbUpdatePrice = AddToolButton("sbUpdatePrice", "获取价格", 101);
    sbSecurityQuota = AddToolButton("sbSecurityQuota", "申购确认", QVariant());
    btnHistoryProfit = AddToolButton("btnHistoryProfit", "历史盈亏", 100);
    PlaceToolButtons({sbBuy, sbSell}, {btnFeeSet, RzBitBtn1, sbUpdatePrice, sbSecurityQuota, btnHistoryProfit},
                     QStringLiteral("web\\z06.htm"));
    // "其它活动" drops the menu of the other kinds on every tab.
    UseAppendForMenu(pmNewTrans, 111);

    connect(sbBuy, &QToolButton::clicked, this, &TSecurityRegisterFm::sbBuyClick);
    connect(sbSell, &QToolButton::clicked, this, &TSecurityRegisterFm::sbSellClick);
    connect(btnFeeSet, &QToolButton::clicked, this, &TSecurityRegisterFm::btnFeeSetClick);
    ConnectPriceButtons(RzBitBtn1, sbUpdatePrice, QStringLiteral("价格"), 1);
    connect(sbSecurityQuota, &QToolButton::clicked, this, &TSecurityRegisterFm::sbSecurityQuotaClick);
    connect(btnHistoryProfit, &QToolButton::clicked, this, &TSecurityRegisterFm::btnHistoryProfitClick);
}

void TSecurityRegisterFm::buildFooter()
{
    EditFrozenCapital = BuildHoldingsFooter(QStringLiteral("EditFrozenCapital"));
}

void TSecurityRegisterFm::buildOverviewParts()
{
    BuildHoldingsPanel(QStringLiteral("持仓证券组合"),
                       {QStringLiteral("证券名称"), QStringLiteral("持仓数量"), QStringLiteral("总成本"),
                        QStringLiteral("市值/余额"), QStringLiteral("市值占比(%)"), QStringLiteral("浮动盈亏"),
                        QStringLiteral("保本价"), QStringLiteral("收盘价")},
                       pmAccountDetail, 10);
    dxTreeList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, so it is mapped through the viewport; mapping
    // it through the tree itself would shift the menu by the header's height.
    connect(dxTreeList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &At) { pmAccountStat->popup(dxTreeList->viewport()->mapToGlobal(At)); });
}

void TSecurityRegisterFm::buildGridEvents()
{
    BuildTypedGrid("SelSecu", {"Price", "Commission", "TotalFee"}, {"TransObjectID", "Quantity", "Price", "TransType"},
                   {"TransDate", "Price", "Quantity", "Commission", "TotalFee", "AMT", "Description"});
    // A second name for the drop-down that BuildTypedGrid has just set up, so it can be assigned
    // only after that call.
    SelSecu = ObjectBox;
    SecurityCommissionIsMoney = true;
}

// --- page protocol --------------------------------------------------------------------------------


TSecurityAcct *TSecurityRegisterFm::secuAcct() const { return dynamic_cast<TSecurityAcct *>(Acct()); }

// Falls back to 1 when no account is loaded or it is not a TSecurityAcct, so callers need no null
// check of their own.
int TSecurityRegisterFm::SecuAcctType() const
{
    const TSecurityAcct *a = secuAcct();
    return a ? a->SecuAcctType : 1;
}

void TSecurityRegisterFm::showFeeButtons()
{
    // Only the exchange accounts have a fee schedule of their own.
    const int type = SecuAcctType();
    const bool fees = type >= 1 && type <= 3;
    // The toolbar button depends on the page as well as the account type, the menu item on the
    // type alone. For type 2 both are shown, but the button is hidden on page 1; for type 5 both
    // are hidden and the tag is 0.
    btnFeeSet->setProperty("tag", fees ? 101 : 0);
    btnFeeSet->setVisible(fees && GetPage() != 1);
    miAcctFeeSet->setVisible(fees);
}

// --- the transactions tab -------------------------------------------------------------------------

void TSecurityRegisterFm::RefreshGrid()
{
    TDealFm::RefreshGrid();
    showFeeButtons();
    // Set again on each refresh because RefreshHoldings gives this same button the caption of the
    // quote function.
    sbSecurityQuota->setText(QStringLiteral("申购确认"));
    sbSecurityQuota->show();
    OpenTypedGrid({
            GridColumn("TransDate", "交易日期", 88),        GridColumn("TransType", "活 动", 120),
            GridColumn("TransObjectID", "证券代码名称", 130), GridColumn("Price", "价 格", 70, true),
            GridColumn("Quantity", "数 量", 70, true),       GridColumn("Commission", "佣 金", 60, true),
            GridColumn("TotalFee", "费 用", 60, true),       GridColumn("AMT", "金 额", 90, true),
            GridColumn("CAcct", "资金账户", 90),             GridColumn("Description", "说 明", 120),
            GridColumn("PersonId", "人 员", 70),             GridColumn("Bala", "余 额", 90, true)});
}

void TSecurityRegisterFm::TypedRowMoved()
{
    // "申购确认" answers an application for new shares only.
    if (GetPage() == 0 && Rows.StoredCount() > 0)
        sbSecurityQuota->setEnabled(Rows.CurrentRow() < Rows.StoredCount()
                                    && RowTransType(Rows.CurrentRow()) == TTT_StockOrderBuy);
}

bool TSecurityRegisterFm::IsTypedKind(int Kind) const { return securityRegisterIsTypedKind(Kind); }

QString TSecurityRegisterFm::KindWord() const { return QStringLiteral("股票"); }

QLineEdit *TSecurityRegisterFm::FrozenEdit() const { return EditFrozenCapital; }

int TSecurityRegisterFm::AccountKind() const { return 8; }

int TSecurityRegisterFm::BuyKind() const { return TTT_StockBuy; }

QString TSecurityRegisterFm::TypedKindLabel(int Kind) const { return KindLabel(Kind); }

QString TSecurityRegisterFm::KindLabel(int Kind)
{
    switch (Kind) {
    case 13: return QStringLiteral("买入证券");
    case 14: return QStringLiteral("卖出证券");
    case 15: return QStringLiteral("送股");
    case 16: return QStringLiteral("配股");
    case 17: return QStringLiteral("买新股");
    case 18: return QStringLiteral("红利");
    case 19: return QStringLiteral("证券到期");
    default: return {};
    }
}


// Kinds that draw on an existing position choose from what the account holds. The row's present
// security is passed along so that an old row can still show its name after the position has been
// sold off. The other kinds choose from the securities that fit the account type and currency.
void TSecurityRegisterFm::FillRowObjects(int Kind, TLsStrings &List)
{
    const int currType = Acct() ? Acct()->CurrType : 0;
    if (Kind == TTT_StockSell || Kind == TTT_StockQuota || Kind == TTT_StockBondMature)
        FillHeldSecuritiesStrings(SecuAcctType(), &List, Rows.IntValue(QStringLiteral("TransObjectID")), AcctID(), currType);
    else
        FillSecuritiesStrings(SecuAcctType(), &List, currType);
}


// Recomputes the amounts after an edit. Writing the results changes the row again, so
// m_calculating stops a nested call from starting a second calculation; it must be cleared on the
// way out, or later edits would compute nothing. Bonus shares and dividends fall to the default:
// the first carry no money, and the amount of the second is typed by hand.
void TSecurityRegisterFm::RecalcTypedRow()
{
    const int kind = Rows.IntValue(QStringLiteral("TransType"));
    if (kind < 0 || m_calculating)
        return;
    m_calculating = true;
    switch (kind) {
    case TTT_StockBuy:
    case TTT_StockSell: CalcDealAmount(kind); break;
    case TTT_StockQuota:
    case TTT_StockBuyNew: CalcPriceTimesQuantity(); break;
    case TTT_StockBondMature: CalcMaturityAmount(); break;
    default: break;
    }
    m_calculating = false;
}

void TSecurityRegisterFm::CalcDealAmount(int Kind)
{
    const int object = Rows.IntValue(QStringLiteral("TransObjectID"));
    double quantity = Rows.FloatValue(QStringLiteral("Quantity"));
    const double price = Rows.FloatValue(QStringLiteral("Price"));
    // While the row is incomplete the earlier figures stay as they are, rather than being replaced
    // by zeros.
    if (object <= 0 || quantity <= 0 || price <= 0)
        return;
    double amount = 0, fee = 0, commission = 0;
    // Fills amount, fee and commission in one call for the current account. Kind is passed because
    // a purchase and a sale are worked out differently.
    TStockTrans::CalcTradeAmount(Kind, quantity, price, object, nullptr, amount, fee, commission, AcctID());
    Rows.SetValue(QStringLiteral("AMT"), amount);
    Rows.SetValue(QStringLiteral("TotalFee"), fee);
    Rows.SetValue(QStringLiteral("Commission"), commission);
    SetColumnChanged(QStringLiteral("amt"));
}

// Rights issues and new issues are computed without fees: 1000 shares at 10.5 give 10 500. A
// missing price or quantity gives 0, which is written too and so replaces an amount left from
// earlier input.
void TSecurityRegisterFm::CalcPriceTimesQuantity()
{
    const double amount = Rows.FloatValue(QStringLiteral("Price")) * Rows.FloatValue(QStringLiteral("Quantity"));
    if (amount >= 0) {
        Rows.SetValue(QStringLiteral("AMT"), amount);
        SetColumnChanged(QStringLiteral("amt"));
    }
}

void TSecurityRegisterFm::CalcMaturityAmount()
{
    // Bond prices are per 100 of face value.
    const double amount = Rows.FloatValue(QStringLiteral("Price")) * Rows.FloatValue(QStringLiteral("Quantity")) / 100;
    if (amount >= 0) {
        Rows.SetValue(QStringLiteral("AMT"), amount);
        SetColumnChanged(QStringLiteral("amt"));
    }
}

QString TSecurityRegisterFm::ObjectText(int ObjectId) const
{
    return DicTables->GetTransObjectTable()->Securities->GetItemName(ObjectId);
}

// Prices take three decimals, quantities none and money columns two. The -1 means that this page
// sets no precision for the field.
int TSecurityRegisterFm::FieldDecimals(const QString &Field) const
{
    if (SameField(Field, "Price"))
        return 3;
    if (SameField(Field, "Quantity"))
        return 0;
    return SameField(Field, "Commission") || SameField(Field, "TotalFee") || SameField(Field, "AMT") ? 2 : -1;
}

void TSecurityRegisterFm::BeforePostRow()
{
    // The base class prepares the row first; then the fields that have no meaning for the kind are
    // emptied, so values left over from a kind chosen earlier are not stored. Buying and selling
    // use every column and clear nothing.
    TDealFm::BeforePostRow();
    switch (Rows.IntValue(QStringLiteral("TransType"))) {
    // TTT_StockDivid is the bonus share kind, as the message in CheckRow shows: shares come in
    // without cash, so even the cash account is cleared. Cash dividends are TTT_StockInterest,
    // which keeps the amount and drops the quantity.
    case TTT_StockDivid:
        ClearRowFields({"commission", "price", "totalfee", "amt", "CAcct"});
        break;
    case TTT_StockQuota:
    case TTT_StockBuyNew:
    case TTT_StockBondMature: ClearRowFields({"commission", "totalfee"}); break;
    case TTT_StockInterest: ClearRowFields({"commission", "price", "totalfee", "Quantity"}); break;
    default: break;
    }
}

// Tests the parts common to all rows first, then what the kind needs: a quantity for bonus shares,
// an amount for dividends, price and quantity for new issues, and all three for the rest. A
// failing test goes to RefuseRow with its message, and that call's result is returned.
bool TSecurityRegisterFm::CheckRow()
{
    if (!CheckRowHead(QStringLiteral("请选择证券代码！")))
        return false;
    const int kind = Rows.IntValue(QStringLiteral("transtype"));
    if (!securityRegisterIsTypedKind(kind))
        return true;
    const double price = Rows.FloatValue(QStringLiteral("Price"));
    const double quantity = GetRowValue(QStringLiteral("quantity"));
    const double amount = GetRowValue(QStringLiteral("amt"));
    switch (kind) {
    case TTT_StockDivid: return quantity > 0 || RefuseRow(QStringLiteral("送股数量不能为零或负数！"));
    case TTT_StockBuyNew: return (price > 0 && quantity > 0) || RefuseRow(SecurityRegisterTradeWarning);
    case TTT_StockInterest: return amount > 0 || RefuseRow(QStringLiteral("金额不能为零或负数！"));
    default: return (price > 0 && quantity > 0 && amount > 0) || RefuseRow(SecurityRegisterTradeWarning);
    }
}

// Builds the transaction object that matches the kind, copies into it the fields that kind uses
// and saves it. The object lives only for this call. Kinds that are not typed here go to the base
// class.
int TSecurityRegisterFm::PostRow()
{
    const int kind = Rows.IntValue(QStringLiteral("TransType"));
    std::unique_ptr<TStockTrans> t;
    switch (kind) {
    case TTT_StockBuy: t = std::make_unique<TStockBuy>(); break;
    case TTT_StockSell: t = std::make_unique<TStockSell>(); break;
    case TTT_StockDivid: t = std::make_unique<TStockDivid>(); break;
    case TTT_StockQuota: t = std::make_unique<TStockQuota>(); break;
    case TTT_StockBuyNew: t = std::make_unique<TStockBuyNew>(); break;
    case TTT_StockInterest: t = std::make_unique<TStockInterest>(); break;
    case TTT_StockBondMature: t = std::make_unique<TStockBondMature>(); break;
    default: return TDealFm::PostRow();
    }
    FillTypedDeal(*t);
    // These flags mirror the fields that BeforePostRow leaves standing; a change to one has to be
    // made in the other. For a new issue, price, quantity and money are set but fees are not.
    const bool price = kind != TTT_StockDivid && kind != TTT_StockInterest;
    const bool quantity = kind != TTT_StockInterest;
    const bool fees = kind == TTT_StockBuy || kind == TTT_StockSell;
    const bool money = kind != TTT_StockDivid;
    if (price)
        t->Price = Rows.FloatValue(QStringLiteral("Price"));
    if (quantity)
        t->SetQuantity(Currency::fromDouble(GetRowValue(QStringLiteral("quantity"))));
    if (fees) {
        t->TotalFee = Currency::fromDouble(Rows.FloatValue(QStringLiteral("TotalFee")));
        t->Commission = Currency::fromDouble(Rows.FloatValue(QStringLiteral("Commission")));
    }
    if (money) {
        const int cashAcct = int(GetRowValue(QStringLiteral("CAcct")));
        t->SetAmount(Currency::fromDouble(GetRowValue(QStringLiteral("amt"))));
        t->CashAcct = cashAcct;
        // Read back from the transaction, so the figure passed on is the one held there after
        // conversion to Currency, not the raw number from the grid.
        const double amount = t->GetAmount().toDouble();
        // Money leaves the cash account for these three kinds and enters it for the others: a
        // purchase of 10 500 is passed on as -10 500, a sale of the same size as 10 500.
        const bool paid = kind == TTT_StockBuy || kind == TTT_StockQuota || kind == TTT_StockBuyNew;
        SetOwnPostAmount(cashAcct, paid ? -amount : amount);
    }
    return SaveTypedDeal(*t);
}

// --- toolbar and menus ----------------------------------------------------------------------------

int TSecurityRegisterFm::HoldingObjID() const
{
    // The tab reports no selection as a value below 1; negative ones become 0 here, so callers
    // have a single "none" to test for.
    return std::max(0, Holdings->SelectedObjID());
}

// A security is preselected only from the holdings tab. Elsewhere 0 is passed, since the selection
// there is out of the user's sight.
void TSecurityRegisterFm::sbBuyClick() { NewTransOfKind(TTT_StockBuy, GetPage() == 2 ? HoldingObjID() : 0); }

void TSecurityRegisterFm::sbSellClick() { NewTransOfKind(TTT_StockSell, GetPage() == 2 ? HoldingObjID() : 0); }

void TSecurityRegisterFm::NewTransMenuClick(QAction *Item)
{
    if (Item)
        NewTransOfKind(Item->data().toInt(), GetPage() == 2 ? HoldingObjID() : 0);
}

void TSecurityRegisterFm::btnFeeSetClick() { ShowAccountFeeSet(AcctID()); }

void TSecurityRegisterFm::miResetFeeSetClick()
{
    // Deleting the account's own fees cannot be undone from here, so nothing happens unless the
    // user answers yes.
    if (AppMessageBox(QStringLiteral("您是否真的要使用系统交易费率作为此账户的交易费率？"), ProductTitle(),
                      MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    TBondCalc calc;
    calc.DeleteAcctFees(AcctID());
}

void TSecurityRegisterFm::sbSecurityQuotaClick()
{
    // One button does two jobs. On the holdings tab it opens the quote of the selected security
    // and leaves without touching the grid; otherwise it works on the current transaction, which
    // must have an id already.
    if (GetPage() == 2) {
        if (HoldingObjID() > 0)
            market::ShowSecurityQuote(HoldingObjID());
        return;
    }
    // The grid is reloaded only if the dialog reports success, because cancelling it changes no
    // rows.
    if (CurrentRowId() > 0 && ShowStockMarkBuyDlg(CurrentRowId()))
        RefreshGrid();
}

void TSecurityRegisterFm::btnHistoryProfitClick() { ShowHistoryProfit(AcctID(), HoldingObjID()); }

void TSecurityRegisterFm::RefreshHoldings()
{
    TDealFm::RefreshHoldings();
    showFeeButtons();
    sbSecurityQuota->setText(QStringLiteral("该股行情"));
    sbSecurityQuota->setEnabled(true);
    sbSecurityQuota->show();
    // Has to run before the HasRows tests below, which would otherwise describe the previous
    // account's rows.
    Holdings->Refresh(AcctID());
    sbSearch->setEnabled(Holdings->HasRows());
    btnHistoryProfit->setEnabled(Holdings->HasRows());
}

void TSecurityRegisterFm::PrintPage()
{
    if (GetPage() == 2) {
        if (Holdings->CanPrint())
            Holdings->Print();
        return;
    }
    TDealFm::PrintPage();
}


// --- the overview ---------------------------------------------------------------------------------

void TSecurityRegisterFm::AddAttributeRows(TStdAcct &Acct)
{
    m_attrRows.AddHead(tvInspAttr, Acct);
    investkit::TInvestAttrRows::AddCurrency(tvInspAttr, Acct);
    m_attrRows.AddContact(tvInspAttr, Acct);
    // The rows above suit any account; the kind and the two codes exist only on a securities
    // account, so other types stop here.
    auto *a = dynamic_cast<TSecurityAcct *>(&Acct);
    if (!a)
        return;
    static const char *const kinds[] = {"A股证券账户", "沪B股证券账户", "深B股证券账户", "H股", "NASDAQ", "其它"};
    const int type = a->SecuAcctType;
    tvInspAttr->AddRow(QStringLiteral("证券种类"),
                       type >= 1 && type <= 6 ? QString::fromUtf8(kinds[type - 1]) : QString(), nullptr, true);
    tvInspAttr->AddRow(QStringLiteral("股东代码一"), a->code1);
    tvInspAttr->AddRow(QStringLiteral("股东代码二"), a->code2);
}

void TSecurityRegisterFm::ReadAttributeRows(TStdAcct &Acct)
{
    auto *a = dynamic_cast<TSecurityAcct *>(&Acct);
    if (!a)
        return;
    // Rows are found by caption, so the captions here must stay identical to those in
    // AddAttributeRows. A row that is not found yields an empty string, which is then stored as
    // the code.
    auto text = [this](const char *Caption) {
        const QTreeWidgetItem *r = tvInspAttr->RowOf(QString::fromUtf8(Caption));
        return r ? r->text(TtvInspector::ColValue) : QString();
    };
    a->code1 = text("股东代码一");
    a->code2 = text("股东代码二");
}

// Works in two passes. The first collects the holdings and adds up cost and market value; the
// second writes the tree, since the share column needs the complete market total before the first
// line can be shown.
void TSecurityRegisterFm::FillBalanceDetail()
{
    BeginHoldingsTree(QStringLiteral("持仓证券组合"));
    const int currType = Acct() ? Acct()->CurrType : 0;
    struct Holding
    {
        QString name;
        int object = 0, secuType = 0;
        double quantity = 0, cost = 0, value = 0, rate = 0;
        bool dealt = false; // no closing price: rate is the latest deal's
    };
    QList<Holding> holdings;
    double marketTotal = 0, costTotal = 0, cash = 0;
    for (const investkit::THeldItem &item : investkit::HeldItems(AcctID(), currType)) {
        Holding h;
        h.object = item.Object;
        h.quantity = item.Quantity;
        h.cost = item.Cost;
        h.rate = item.Rate;
        h.dealt = item.Dealt;
        // Rounded to four decimals before it is added up, so the total is the sum of the values
        // kept per holding.
        h.value = std::round(h.rate * h.quantity * 10000) / 10000;
        // Cash comes in the same list as the securities, as the item whose object id equals the
        // currency. It is taken out here and lowered by pending orders: a balance of 10 000 with 3
        // 000 pending leaves 7 000. The continue keeps it out of the market total and the pie.
        if (h.object == currType) {
            cash = h.value - GetPendingOrderBuySum(AcctID());
            ShowStateCash(cash);
            continue;
        }
        h.name = item.Name;
        h.secuType = readSecuType(h.object);
        costTotal += h.cost;
        marketTotal += h.value;
        holdings << h;
    }
    auto row = [this](const QString &Name) { return AddHoldingsNode(Name, ColQuantity); };
    auto gain = [](QTreeWidgetItem *Node, double Value) { ShowNodeMoney(Node, ColGain, Value); };
    row(QStringLiteral("账户资金"))->setText(ColValue, moneytext::Grouped(cash, 2));
    for (const Holding &h : std::as_const(holdings)) {
        QTreeWidgetItem *node = row(h.name);
        node->setText(ColValue, moneytext::Grouped(h.value, 2));
        // Guards the division. A holding worth 30 000 in a total of 120 000 shows 25.00; cash is
        // not part of the base. With no positive total the column stays blank.
        if (marketTotal > 0)
            node->setText(ColShare, QString::number(h.value * 100 / marketTotal, 'f', 2));
        // Whole quantities are shown without decimals, fractional ones with two: 1000 has none,
        // while 12.5 becomes 12.50.
        node->setText(ColQuantity, moneytext::Grouped(h.quantity, h.quantity == std::floor(h.quantity) ? 0 : 2));
        node->setText(ColCost, moneytext::Grouped(h.cost, 2));
        gain(node, h.value - h.cost);
        // The rate of a bond is per unit of face value, so it is multiplied by 100 to give the
        // usual quotation: 1.0235 shows as 102.3500. The value above was computed from the
        // unscaled rate.
        node->setText(ColPrice, moneytext::Grouped(isBond(h.secuType) ? h.rate * 100 : h.rate, 4));
        // Both the price and the value rest on the latest deal in this case, so both cells carry
        // the hint.
        if (h.dealt)
            for (const int c : {ColPrice, ColValue})
                node->setToolTip(c, QStringLiteral("按最近成交价计"));
        node->setText(ColBreakEven, moneytext::Grouped(BreakEvenPrice(h.object, h.secuType, h.cost, h.quantity), 4));
        // The test reads the formatted text, so the colour follows the sign the user sees.
        if (node->text(ColValue).startsWith(QLatin1Char('-')))
            node->setForeground(ColValue, Qt::red);
    }
    QTreeWidgetItem *total = row(QStringLiteral("证券合计"));
    total->setText(ColCost, moneytext::Grouped(costTotal, 2));
    total->setText(ColValue, moneytext::Grouped(marketTotal, 2));
    gain(total, marketTotal - costTotal);
    total->setText(ColShare, QStringLiteral("100.00"));
    // Uses the cash after pending orders, so this total is lower than market value plus full cash
    // while orders are open.
    row(QStringLiteral("账户总计"))->setText(ColValue, moneytext::Grouped(marketTotal + cash, 2));
    QList<TPieSlice> slices;
    for (const Holding &h : std::as_const(holdings))
        slices << TPieSlice{h.name, false, h.value};
    ShowHoldingsPie(slices);
}

// Adds the cost of selling, spread over the units, to the average cost. For shares, 1000 units
// costing 10 000 average 10; a fee of 15 adds 0.015 and gives 10.015. For a bond, 10 000 of face
// value costing 10 200 averages 102; a fee of 10 adds 10 * 100 / 10 000 and gives 102.1.
double TSecurityRegisterFm::BreakEvenPrice(int ObjectID, int SecuType, double Cost, double Quantity)
{
    // Prevents a division by zero; an empty or negative position has no break-even price and shows
    // 0.
    if (Quantity <= 0)
        return 0;
    const double scale = isBond(SecuType) ? 100 : 1;
    const double average = Cost / Quantity * scale;
    double fee = 0, commission = 0;
    TBondCalc calc;
    // The fee is worked out at the average price, not at the slightly higher result, so no
    // iteration is needed.
    calc.CalcTradeFee(ObjectID, Quantity, average, fee, commission, AcctID());
    return average + fee * scale / Quantity;
}

void RegisterSecurityRegisterPage()
{
    // The string is the key under which the page is looked up, so it has to match the name callers
    // use. The function creates a new page without a parent, leaving its placement and ownership
    // to the caller.
    pagetable::RegisterPageClass(QStringLiteral("TSecurityRegisterFm"), [] { return new TSecurityRegisterFm; });
}

} // namespace registers
