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

bool openFundsRegisterIsTypedKind(int Kind) { return Kind >= TTT_FundBuy && Kind <= TTT_FundReInvest; }

// Money, units and rates compare in whole ten-thousandths, as the book keeps them.
qint64 openFundsRegisterUnits4(double Value) { return qint64(std::nearbyint(Value * 10000)); }

} // namespace

// --- creation -------------------------------------------------------------------------------------

TOpenFundsRegisterFm::TOpenFundsRegisterFm(QWidget *parent) : TInvestRegisterFm(parent)
{
    setObjectName(QStringLiteral("OpenFundsRegisterFm"));
    setWindowTitle(QStringLiteral("基金交易明细"));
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
    pmOther = new QMenu(this);
    pmOther->setObjectName(QStringLiteral("pmOther"));
    const struct {
        const char *caption;
        int kind;
    } items[] = {{"基金划入", 27}, {"基金划出", 28},     {"现金分红", 31},       {"分红再投资", 32},
                 {"基金拆分", 69}, {nullptr, 0},         {"基金转换", -1},       {nullptr, 0},
                 {"资金转账", 4},  {"资金余额调整", 0}, {nullptr, 0},          {"其它费用或利息", 52},
                 {"新基金认购", 60}};
    for (const auto &i : items) {
        if (!i.caption) {
            pmOther->addSeparator();
            continue;
        }
        pmOther->addAction(QString::fromUtf8(i.caption))->setData(i.kind);
    }
    connect(pmOther, &QMenu::triggered, this, &TOpenFundsRegisterFm::OtherMenuClick);

    const char *actions[] = {"&0 基金申购", "&1 基金赎回", "&2 基金分红", "&3 基金再投资"};
    for (int i = 0; i < 4; ++i)
        pmCellAction->addAction(QString::fromUtf8(actions[i]))->setData(TTT_FundBuy + i);

    // "创建新账户" makes another fund account.
    const QList<QAction *> attr = pmAccountAttr->actions();
    if (!attr.isEmpty()) {
        attr.first()->disconnect();
        connect(attr.first(), &QAction::triggered, this, [] {
            if (MainCtrl)
                MainCtrl->NewAccount(10, 1, true);
        });
    }

    // The fund reports of the holdings panel, opened by class name.
    pmAccountDetail = new QMenu(this);
    pmAccountDetail->setObjectName(QStringLiteral("pmAccountDetail"));
    const struct {
        const char *caption, *page;
    } reports[] = {{"查看基金一览表", "TRptOpenFundFM"}, {"查看基金交易明细表", "TRptOpenFundDetailFm"}};
    for (const auto &r : reports)
        connect(pmAccountDetail->addAction(QString::fromUtf8(r.caption)), &QAction::triggered, this,
                [page = QLatin1String(r.page)] {
                    if (MainCtrl)
                        MainCtrl->ShowForm(page, 0, false, 0);
                });
}

void TOpenFundsRegisterFm::buildToolbar()
{
    auto *bar = qobject_cast<QBoxLayout *>(ToolBar()->layout());
    auto button = [this](const char *Name, const char *Caption, QVariant Tag) {
        auto *b = new QToolButton(ToolBar());
        b->setObjectName(QLatin1String(Name));
        b->setText(QString::fromUtf8(Caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        if (Tag.isValid())
            b->setProperty("tag", Tag);
        return b;
    };
    sbApp = button("sbApp", "申购", 111);
    sbRedeem = button("sbRedeem", "赎回", 111);
    RzBitBtn1 = button("RzBitBtn1", "净值添加", 101);
    sbUpdatePrice = button("sbUpdatePrice", "获取净值", 101);
    btnSign = button("btnSign", "认购确认", 1);
    btnHistoryProfit = button("btnHistoryProfit", "历史盈亏", 100);
    sbFundQuota = button("sbFundQuota", "净值走势", 100);
    if (bar) {
        bar->insertWidget(0, sbRedeem);
        bar->insertWidget(0, sbApp);
        const int at = bar->indexOf(sbOption) + 1;
        int i = 0;
        for (QToolButton *b : {RzBitBtn1, sbUpdatePrice, btnSign, btnHistoryProfit, sbFundQuota})
            bar->insertWidget(at + i++, b);
    }
    // "其它活动" drops the menu of the other kinds; the base's first button is it.
    sbAppend->setText(QStringLiteral("其它活动"));
    sbAppend->setProperty("tag", 111);
    sbAppend->disconnect(this);
    SBTrans = sbAppend;
    connect(sbAppend, &QToolButton::clicked, this,
            [this] { pmOther->popup(sbAppend->mapToGlobal(QPoint(0, sbAppend->height() + 1))); });
    sbHowTo->disconnect(this);
    connect(sbHowTo, &QToolButton::clicked, this, [] { ShowHelpTopic(QStringLiteral("web\\z07.htm")); });

    connect(sbApp, &QToolButton::clicked, this, [this] { NewTransOfKind(TTT_FundBuy, HoldingObjID()); });
    connect(sbRedeem, &QToolButton::clicked, this, [this] { NewTransOfKind(TTT_FundSell, HoldingObjID()); });
    connect(RzBitBtn1, &QToolButton::clicked, this, [this] {
        if (market::EditSecuPrice(0, false, QString(), jetdate::today(), QStringLiteral("净值"), 2) > 0)
            RefreshData();
    });
    connect(sbUpdatePrice, &QToolButton::clicked, this, [this] {
        if (market::ShowOnlineUpdate(2, true) > 0)
            RefreshData();
    });
    connect(btnSign, &QToolButton::clicked, this, &TOpenFundsRegisterFm::btnSignClick);
    connect(btnHistoryProfit, &QToolButton::clicked, this, [this] { ShowHistoryProfit(AcctID(), HoldingObjID()); });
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
    SelSecu = new shell::TLsTreeCloumDropDownList(this);
    SelSecu->setObjectName(QStringLiteral("SelSecu"));

    auto newRecord = Rows.OnNewRecord;
    Rows.OnNewRecord = [this, newRecord] {
        if (newRecord)
            newRecord();
        if (Rows.HasField(QStringLiteral("TransType")))
            Rows.SetValue(QStringLiteral("TransType"), -1);
        for (const char *f : {"Price", "Commission"})
            if (Rows.HasField(QLatin1String(f)))
                Rows.SetValue(QLatin1String(f), 0);
    };
    auto fieldChange = Rows.OnFieldChange;
    Rows.OnFieldChange = [this, fieldChange](const QString &Field) {
        if (fieldChange)
            fieldChange(Field);
        fieldChanged(Field);
    };
    auto scrolled = Rows.AfterScroll;
    Rows.AfterScroll = [this, scrolled] {
        if (scrolled)
            scrolled();
        updateSignButton();
    };
    auto cancelled = Rows.AfterCancel;
    Rows.AfterCancel = [this, cancelled] {
        if (cancelled)
            cancelled();
        updateSignButton();
    };
    // The fund, kind and money account come from their lists; the rest takes typing.
    auto editable = DBGrid->RowModel()->CellEditable;
    DBGrid->RowModel()->CellEditable = [this, editable](int Row, int Column) {
        if (editable && !editable(Row, Column))
            return false;
        const QString f = DBGrid->RowModel()->Column(Column).FieldName;
        return SameField(f, "TransDate") || SameField(f, "Price") || SameField(f, "Quantity")
               || SameField(f, "Commission") || SameField(f, "AMT") || SameField(f, "Description");
    };
}

// --- page protocol --------------------------------------------------------------------------------

void TOpenFundsRegisterFm::buildHoldings()
{
    // The holdings tab: the table of the funds held, its footer and its requests.
    RzTabControl->setTabVisible(2, true);
    auto *holdings = new QVBoxLayout(TabSheet3);
    holdings->setContentsMargins(0, 0, 0, 0);
    HoldingsHost = new QWidget(TabSheet3);
    HoldingsHost->setObjectName(QStringLiteral("HoldingsHost"));
    auto *host = new QVBoxLayout(HoldingsHost);
    host->setContentsMargins(0, 0, 0, 0);
    Holdings = new TFundHoldingsTab(HoldingsHost);
    host->addWidget(Holdings);
    holdings->addWidget(HoldingsHost);
    connect(Holdings, &TFundHoldingsTab::SellRequested, this, [this](int ObjID) { NewTransOfKind(TTT_FundSell, ObjID); });
    connect(Holdings, &TFundHoldingsTab::HistoryProfitRequested, this,
            [this](int ObjID) { ShowHistoryProfit(AcctID(), ObjID); });
    connect(Holdings, &TFundHoldingsTab::HoldingsChanged, this, [this](bool HasRows) {
        if (GetPage() == 2) {
            sbSearch->setEnabled(HasRows);
            btnHistoryProfit->setEnabled(HasRows);
        }
    });
}

bool TOpenFundsRegisterFm::GetCanPrint()
{
    switch (GetPage()) {
    case 0: return Rows.StoredCount() > 0;
    case 2: return Holdings->CanPrint();
    default: return false;
    }
}

void TOpenFundsRegisterFm::UpdateToolButtons()
{
    auto *bar = qobject_cast<QBoxLayout *>(ToolBar()->layout());
    if (!bar)
        return;
    QToolButton *anchor = GetPage() == 2 ? sbHowTo : sbOption;
    bar->removeWidget(SbSaveToXls);
    bar->insertWidget(bar->indexOf(anchor), SbSaveToXls);
}

int TOpenFundsRegisterFm::GetAcctList(QStringList &Names, QList<int> &Ids)
{
    TLsStrings list;
    FillAcctStrings(KindSet({10}), 0, &list, 3, QString(), AcctID());
    Names = list.Texts();
    Ids = list.Keys();
    return Ids.isEmpty() ? -1 : int(Ids.size());
}

// --- the transactions tab -------------------------------------------------------------------------

void TOpenFundsRegisterFm::InitColumns()
{
    TDealFm::InitColumns();
    AmountColumns << QStringLiteral("quantity") << QStringLiteral("amt") << QStringLiteral("transobjectid")
                  << QStringLiteral("CAcct") << QStringLiteral("xx");
    AmountChanged.resize(AmountColumns.size());
}

void TOpenFundsRegisterFm::RefreshGrid()
{
    TDealFm::RefreshGrid();
    if (DBGrid->RowModel()->columnCount() == 0) {
        QList<shell::TLsGridColumn> columns = {
            GridColumn("TransDate", "交易日期", 88),          GridColumn("TransType", "活 动", 120),
            GridColumn("TransObjectID", "基金代码名称", 130), GridColumn("Price", "价 格", 70, true),
            GridColumn("Quantity", "数 量", 80, true),         GridColumn("Commission", "费 率%", 60, true),
            GridColumn("AMT", "金 额", 90, true),              GridColumn("CAcct", "资金账户", 90),
            GridColumn("Description", "说 明", 120),           GridColumn("PersonId", "人 员", 70),
            GridColumn("Bala", "余 额", 90, true)};
        columns[1].Calculated = true;
        columns[2].OnButtonClick = [this] { SecuCodeButtonClick(); };
        columns[10].Calculated = true;
        SetGridColumns(columns);
        DBGrid->setColumnHidden(DBGrid->ColumnOf(QStringLiteral("Description")), true);
        DBGrid->setColumnHidden(DBGrid->ColumnOf(QStringLiteral("PersonId")), true);
    }
    TranslList()->OpenInvestTransList(AcctID(), Range.BeginDate, Range.EndDate);
    AfterOpen();
    GoToEnd();
    updateSignButton();
}

void TOpenFundsRegisterFm::updateSignButton()
{
    // "认购确认" answers a new-fund subscription only.
    if (GetPage() != 0)
        return;
    btnSign->setEnabled(Rows.StoredCount() > 0 && Rows.CurrentRow() >= 0 && Rows.CurrentRow() < Rows.StoredCount()
                        && RowTransType(Rows.CurrentRow()) == TTT_FundOrderBuy);
}

bool TOpenFundsRegisterFm::IsTypedKind(int Kind) const { return openFundsRegisterIsTypedKind(Kind); }

QString TOpenFundsRegisterFm::KindWord() const { return QStringLiteral("基金"); }

QLineEdit *TOpenFundsRegisterFm::FrozenEdit() const { return EditFrozenCapital; }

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

void TOpenFundsRegisterFm::ApplyCellAction(QAction *Sender)
{
    if (!Sender || !Rows.Active() || Rows.CurrentRow() < 0)
        return;
    const int kind = Sender->data().toInt();
    if (!openFundsRegisterIsTypedKind(kind) || !RowChanged() || kind == Rows.IntValue(QStringLiteral("TransType")))
        return;
    Rows.SetValue(QStringLiteral("TransType"), kind);
    Rows.SetValue(QStringLiteral("TransName"), KindLabel(kind));
    DBGrid->viewport()->update();
}

void TOpenFundsRegisterFm::FillRowFundList(int Kind)
{
    TLsStrings list;
    const int currType = Acct() ? Acct()->CurrType : 0;
    if (Kind == TTT_FundSell || Kind == TTT_FundInterest || Kind == TTT_FundReInvest)
        FillHeldFundStrings(currType, Rows.IntValue(QStringLiteral("TransObjectID")), &list, AcctID());
    else
        FillFundStrings(currType, &list);
    SelSecu->ClearItems();
    for (int i = 0; i < list.Count(); ++i)
        SelSecu->AddItem(list.Strings(i), list.Objects(i));
}

void TOpenFundsRegisterFm::SecuCodeButtonClick()
{
    if (!Rows.Active() || Rows.CurrentRow() < 0 || !RowChanged())
        return;
    DBGrid->CancelEditor();
    FillRowFundList(Rows.IntValue(QStringLiteral("TransType")));
    const QModelIndex at = DBGrid->currentIndex();
    int key = Rows.IntValue(QStringLiteral("TransObjectID"));
    QString text;
    SelSecu->DropDownAt(DBGrid->viewport(), at.isValid() ? DBGrid->visualRect(at) : QRect(), text, key);
    ChooseFund(key);
}

void TOpenFundsRegisterFm::ChooseFund(int ObjectId)
{
    if (ObjectId <= 0 || !RowChanged() || Rows.IntValue(QStringLiteral("TransObjectID")) == ObjectId)
        return;
    Rows.SetValue(QStringLiteral("TransObjectID"), ObjectId);
}

void TOpenFundsRegisterFm::fieldChanged(const QString &Field)
{
    if (m_calculating)
        return;
    if (SameField(Field, "TransObjectID") || SameField(Field, "Quantity") || SameField(Field, "Price")
        || SameField(Field, "TransType") || SameField(Field, "Commission"))
        RecalcRow();
}

void TOpenFundsRegisterFm::RecalcRow()
{
    // Only the redemption is computed; the other kinds take the amount as typed.
    if (m_calculating || Rows.IntValue(QStringLiteral("TransType")) != TTT_FundSell)
        return;
    const int fund = Rows.IntValue(QStringLiteral("TransObjectID"));
    double quantity = Rows.FloatValue(QStringLiteral("Quantity"));
    const double price = Rows.FloatValue(QStringLiteral("Price"));
    if (fund <= 0 || quantity <= 0 || price <= 0)
        return;
    m_calculating = true;
    double amount = 0, fee = 0, rate = Rows.FloatValue(QStringLiteral("Commission"));
    TStockTrans::CalcTradeAmount(TTT_FundSell, quantity, price, fund, nullptr, amount, fee, rate, AcctID());
    Rows.SetValue(QStringLiteral("AMT"), double(openFundsRegisterUnits4(amount)) / 10000);
    SetColumnChanged(QStringLiteral("amt"));
    m_calculating = false;
}

QVariant TOpenFundsRegisterFm::CalcCell(int Row, const QString &FieldName, int Role)
{
    if (Role != Qt::DisplayRole)
        return TDealFm::CalcCell(Row, FieldName, Role);
    const QVariant value = Rows.Value(Row, FieldName);
    const bool current = Row == Rows.CurrentRow();
    if (SameField(FieldName, "TransObjectID")) {
        const int id = value.toInt();
        if (id <= 0 || !DicTables)
            return QString();
        return DicTables->GetTransObjectTable()->Funds->GetItemName(id, true);
    }
    if (SameField(FieldName, "CAcct")) {
        const int id = current ? int(GetRowValue(QStringLiteral("CAcct"))) : value.toInt();
        return id > 0 ? TStdAcct::GetAcctName(id) : QString();
    }
    const struct {
        const char *field;
        int decimals;
    } numbers[] = {{"Price", 4}, {"Commission", 4}, {"Quantity", 2}, {"AMT", 2}};
    for (const auto &n : numbers) {
        if (!SameField(FieldName, n.field))
            continue;
        if (!value.isValid())
            return QString();
        // The amount columns show the value remembered at the row's last post unless typed now.
        const bool remembered = current && (SameField(FieldName, "AMT") || SameField(FieldName, "Quantity"));
        return moneytext::Grouped(remembered ? GetRowValue(FieldName.toLower()) : value.toDouble(), n.decimals);
    }
    return TDealFm::CalcCell(Row, FieldName, Role);
}

void TOpenFundsRegisterFm::BeforePostRow()
{
    TDealFm::BeforePostRow();
    auto clear = [this](std::initializer_list<const char *> Fields) {
        for (const char *f : Fields)
            if (Rows.HasField(QLatin1String(f)))
                Rows.SetValue(QLatin1String(f), 0);
    };
    switch (Rows.IntValue(QStringLiteral("TransType"))) {
    case TTT_FundInterest: clear({"Commission", "Price", "Quantity"}); break;
    case TTT_FundReInvest: clear({"Commission"}); break;
    default: break;
    }
}

bool TOpenFundsRegisterFm::CheckRow()
{
    auto refuse = [](const QString &Text) {
        AppMessageBox(Text, QString(), MB_OK | MB_ICONWARNING);
        return false;
    };
    const int kind = Rows.IntValue(QStringLiteral("transtype"));
    if (kind <= 0)
        return refuse(QStringLiteral("请选择交易活动！"));
    if (int(GetRowValue(QStringLiteral("transobjectid"))) <= 0)
        return refuse(QStringLiteral("请选择基金代码！"));
    const qint64 price = openFundsRegisterUnits4(Rows.FloatValue(QStringLiteral("Price")));
    const qint64 rate = openFundsRegisterUnits4(Rows.FloatValue(QStringLiteral("Commission")));
    const qint64 quantity = openFundsRegisterUnits4(GetRowValue(QStringLiteral("quantity")));
    const qint64 amount = openFundsRegisterUnits4(GetRowValue(QStringLiteral("amt")));
    switch (kind) {
    case TTT_FundBuy:
    case TTT_FundSell: return (price > 0 && quantity > 0 && amount > 0 && rate >= 0) || refuse(OpenFundsRegisterTradeWarning);
    case TTT_FundInterest: return amount > 0 || refuse(QStringLiteral("金额不能为零或负数！"));
    case TTT_FundReInvest: return (price > 0 && quantity > 0 && amount > 0) || refuse(OpenFundsRegisterTradeWarning);
    default: return true;
    }
}

int TOpenFundsRegisterFm::PostRow()
{
    const int kind = Rows.IntValue(QStringLiteral("TransType"));
    std::unique_ptr<TStockTrans> t;
    switch (kind) {
    case TTT_FundBuy: t = std::make_unique<TFundBuy>(); break;
    case TTT_FundSell: t = std::make_unique<TFundSell>(); break;
    case TTT_FundInterest: t = std::make_unique<TFundInterest>(); break;
    case TTT_FundReInvest: t = std::make_unique<TFundReInvest>(); break;
    default: return TDealFm::PostRow();
    }
    PostAmount = 0;
    t->ID = Rows.State() == TDealRowState::Insert ? 0 : CurrentRowId();
    t->SetTransDate(Rows.FloatValue(QStringLiteral("TransDate")));
    t->PersonID = Rows.IntValue(QStringLiteral("PersonId"));
    t->Description = Rows.Value(QStringLiteral("Description")).toString();
    t->SetSecuAcct(AcctID());
    t->ObjectID = int(GetRowValue(QStringLiteral("transobjectid")));
    const int cashAcct = int(GetRowValue(QStringLiteral("CAcct")));
    t->CashAcct = cashAcct;
    t->SetAmount(Currency::fromDouble(GetRowValue(QStringLiteral("amt"))));
    if (kind != TTT_FundInterest) {
        t->Price = Rows.FloatValue(QStringLiteral("Price"));
        t->SetQuantity(Currency::fromDouble(GetRowValue(QStringLiteral("quantity"))));
    }
    if (kind == TTT_FundBuy || kind == TTT_FundSell) {
        t->Commission = Currency::fromDouble(Rows.FloatValue(QStringLiteral("Commission")));
        // The fee is what separates the money from the units' worth at the net value.
        const Currency worth = Currency::fromDouble(t->GetQuantity().toDouble() * t->Price);
        t->TotalFee = kind == TTT_FundBuy ? t->GetAmount() - worth : worth - t->GetAmount();
    }
    // The money stays in this account's own balance only when it pays or receives it itself.
    if (cashAcct == 0 || cashAcct == AcctID()) {
        const double amount = t->GetAmount().toDouble();
        PostAmount = kind == TTT_FundBuy || kind == TTT_FundReInvest ? -amount : amount;
    }
    if (!t->Save())
        return -1;
    return t->ID;
}

void TOpenFundsRegisterFm::AddRow()
{
    TDealFm::AddRow();
    NewTransOfKind(TTT_FundBuy, 0);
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

int TOpenFundsRegisterFm::HoldingObjID() { return GetPage() == 2 ? std::max(0, Holdings->SelectedObjID()) : 0; }

bool TOpenFundsRegisterFm::EnsureStatTable()
{
    TLsQuery query;
    return CreateFundAcctStat(query);
}

double TOpenFundsRegisterFm::GetRealizedTotal() { return FundRealizedTotal(AcctID()); }

void TOpenFundsRegisterFm::RefreshHoldings()
{
    TDealFm::RefreshHoldings();
    sbFundQuota->show();
    Holdings->Refresh(AcctID());
    sbSearch->setEnabled(Holdings->HasRows());
    btnHistoryProfit->setEnabled(Holdings->HasRows());
}

void TOpenFundsRegisterFm::PrintPage()
{
    if (GetPage() == 2) {
        Holdings->Print(GetTitle());
        return;
    }
    TDealFm::PrintPage();
}

void TOpenFundsRegisterFm::SbSaveToXlsClick()
{
    switch (GetPage()) {
    case 0: TDealFm::SbSaveToXlsClick(); break;
    case 2: Holdings->SaveToXls(Acct() ? Acct()->Name : QString()); break;
    default: break; // nothing to export from the overview
    }
}

bool TOpenFundsRegisterFm::PageSearch()
{
    if (GetPage() != 2)
        return false;
    if (Holdings->HasRows())
        Holdings->Search();
    return true;
}

void TOpenFundsRegisterFm::btnSignClick()
{
    if (CurrentRowId() > 0 && ShowFundMarkBuyDlg(CurrentRowId()))
        RefreshGrid();
}

// --- the overview ---------------------------------------------------------------------------------

void TOpenFundsRegisterFm::FillBalanceDetail()
{
    dxTreeList->setUpdatesEnabled(false);
    dxTreeList->clear();
    const int currType = Acct() ? Acct()->CurrType : 0;
    const QString currName = GetCurrencyName(currType);
    mpAccountDetail->SetTitle(QStringLiteral("持仓基金组合(") + currName + QLatin1Char(')'));
    struct Holding
    {
        QString name;
        double quantity = 0, cost = 0, value = 0;
        bool dealt = false; // no net value: valued at the latest deal's price
    };
    QList<Holding> funds;
    double valueTotal = 0, costTotal = 0, cash = 0;
    if (AcctObjBalance) {
        TAcctObjBalanceItemList items;
        AcctObjBalance->CopyItemsTo(items);
        TDealtPrices prices; // a holding never priced counts at its latest deal
        for (const auto &entry : std::as_const(items)) {
            TAcctObjBalanceItem *item = entry.second;
            if (item->AcctID != AcctID() || item->LastSum == 0)
                continue;
            Holding h;
            h.quantity = item->LastSum;
            h.cost = item->LastCost;
            const double rate = prices.UnitValue(item->TransObjectID, currType, &h.dealt);
            h.value = double(openFundsRegisterUnits4(rate * h.quantity)) / 10000;
            if (item->TransObjectID == currType) {
                cash = h.value - GetPendingOrderBuySum(AcctID());
                ShowStateCash(cash);
                continue;
            }
            item->GetObjName(h.name);
            h.name.replace(QChar(4), QLatin1Char(' '));
            costTotal += h.cost;
            valueTotal += h.value;
            funds << h;
        }
    }
    auto row = [this](const QString &Name) {
        auto *node = new QTreeWidgetItem(dxTreeList);
        node->setText(ColName, Name);
        for (int c = ColQuantity; c < ColCount; ++c)
            node->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        return node;
    };
    auto money = [](QTreeWidgetItem *Node, int Column, double Value) {
        Node->setText(Column, moneytext::Grouped(Value, 2));
        if (Node->text(Column).startsWith(QLatin1Char('-')))
            Node->setForeground(Column, Qt::red);
    };
    money(row(QStringLiteral("账户资金")), ColValue, cash);
    for (const Holding &h : std::as_const(funds)) {
        QTreeWidgetItem *node = row(h.name);
        money(node, ColValue, h.value);
        if (h.dealt)
            node->setToolTip(ColValue, QStringLiteral("按最近成交价计"));
        if (valueTotal > 0)
            node->setText(ColShare, QString::number(h.value * 100 / valueTotal, 'f', 2));
        node->setText(ColQuantity, moneytext::Plain(h.quantity, h.quantity == std::floor(h.quantity) ? 0 : 2));
        money(node, ColCost, h.cost);
    }
    QTreeWidgetItem *total = row(QStringLiteral("基金合计"));
    money(total, ColCost, costTotal);
    money(total, ColValue, valueTotal);
    total->setText(ColShare, QStringLiteral("100.00"));
    money(row(QStringLiteral("账户总计")), ColValue, valueTotal + cash);
    dxTreeList->setUpdatesEnabled(true);

    Pie->ClearPie();
    Pie->ShowPieTitle = false;
    for (const Holding &h : std::as_const(funds))
        Pie->AddData(h.name, false, h.value);
    Pie->DrawPie();
    Pie->setVisible(!Pie->DataList.isEmpty());
}

void RegisterOpenFundsRegisterPage()
{
    pagetable::RegisterPageClass(QStringLiteral("TOpenFundsRegisterFm"), [] { return new TOpenFundsRegisterFm; });
}

} // namespace registers
