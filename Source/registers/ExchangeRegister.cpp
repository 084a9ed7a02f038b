/*
 * Runs the register page of an account that holds several currencies, on top of the shared TDealFm
 * form. Edits in a grid row pass through fieldChanged, which keeps the signed rate, the two
 * currencies and the two amounts in step; CheckRow then vets the row and PostRow stores it as a
 * TCurrExchange. The sign of Price is the quote direction throughout, so display, rate lookup and
 * amount arithmetic all branch on it. Code that writes row values itself raises m_adjusting first,
 * or fieldChanged would treat the write as typing. The overview side fills the attribute rows,
 * values the held currencies in one target currency and lays the panels out by hand.
 */
#include "ExchangeRegister.h"
#include "EntryCheck.h"

#include "MainCtrl.h"
#include "MoneyPanel.h"
#include "PageTable.h"
#include "tvInspector.h"

#include "AcctDetail.h"
#include "AcctKinds.h"
#include "AcctObjBalance.h"
#include "DicTable.h"
#include "FillDropDown.h"
#include "FinCalc.h"
#include "LsDropDownEdit.h"
#include "LsDropDownList.h"
#include "PieFrame.h"
#include "PriceMemory.h"
#include "SettingUT.h"
#include "StdAcct.h"
#include "Transfer.h"
#include "TransType.h"
#include "TranslList.h"
#include "tvUtils.h"
#include "MoneyText.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>

namespace registers {

namespace {

const QString ExchangeRegisterRowWarning = QStringLiteral("请输入正确的外汇交易记录！");

// Case is ignored because field names are spelled in several ways here: "Transdate" and
// "TransDate", "insum" and "InSum".
bool exchangeRegisterSameField(const QString &A, const char *B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }

// Gives an empty text for an id of 0 or less and when the currency table is not there, so CalcCell
// can tell a missing currency by isEmpty().
QString currencyName(int Id)
{
    if (Id <= 0 || !DicTables || !DicTables->GetTransObjectTable()->Currencies)
        return {};
    return DicTables->GetTransObjectTable()->Currencies->GetItemName(Id);
}

// A number typed into an attribute row ("1,234.50"); Ok false when it is none.
double exchangeRegisterTypedNumber(const QString &Text, bool &Ok)
{
    // Grouping commas are dropped before parsing, so "1,234.50" is read as 1234.50. An empty text
    // counts as a valid 0, which is how clearing the row resets the number.
    QString t = Text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty()) {
        Ok = true;
        return 0;
    }
    double value = 0;
    // A number whose size exceeds MaxAmount is refused like a text that is no number: Ok turns
    // false and the caller gets 0, so Ok must be looked at before the result is used.
    Ok = entrycheck::ReadNumber(t, value) && std::fabs(value) <= entrycheck::MaxAmount().toDouble();
    return Ok ? value : 0;
}

} // namespace

// The hooks already set on Rows and on the grid model are copied before they are replaced, and
// each new hook calls the old one first. Dropping that call would lose what TDealFm does there.
TExchangeRegisterFm::TExchangeRegisterFm(QWidget *parent) : TDealFm(parent)
{
    setObjectName(QStringLiteral("ExchangeRegisterFm"));
    setWindowTitle(QStringLiteral("外汇账户"));
    buildToolbar();

    // The footer stays hidden; its boxes are still kept up to date.
    if (auto *foot = qobject_cast<QBoxLayout *>(RzFooter->layout())) {
        foot->addWidget(new QLabel(QStringLiteral("冻结资金"), RzFooter));
        editFrozenCapital = new QLineEdit(QStringLiteral("0.00"), RzFooter);
        editFrozenCapital->setObjectName(QStringLiteral("editFrozenCapital"));
        editFrozenCapital->setReadOnly(true);
        editFrozenCapital->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        editFrozenCapital->setFixedWidth(100);
        foot->addWidget(editFrozenCapital);
    }
    RzFooter->hide();

    // A new row is a currency trade; an edit starts by remembering the row's rate.
    auto newRecord = Rows.OnNewRecord;
    Rows.OnNewRecord = [this, newRecord] {
        if (newRecord)
            newRecord();
        // The guard keeps these two writes out of fieldChanged. startRowEdit comes after them and
        // after the inherited hook, so it remembers the rate the new row really starts with.
        m_adjusting = true;
        Rows.SetValue(QStringLiteral("TransType"), int(TTT_CurrExchange));
        Rows.SetValue(QStringLiteral("TransName"), QStringLiteral("外汇交易"));
        m_adjusting = false;
        startRowEdit();
    };
    auto beforeEdit = Rows.BeforeEdit;
    Rows.BeforeEdit = [this, beforeEdit] {
        if (beforeEdit)
            beforeEdit();
        startRowEdit();
    };
    AddFieldChangeHandler([this](const QString &Field) { fieldChanged(Field); });
    // The currencies and the quote come from their buttons; the rest is typed.
    auto editable = DBGrid->RowModel()->CellEditable;
    // This can only narrow what the inherited rule allows: a cell that rule refuses stays closed,
    // and of the others just the five fields named here take typing.
    DBGrid->RowModel()->CellEditable = [this, editable](int Row, int Column) {
        if (editable && !editable(Row, Column))
            return false;
        const QString field = DBGrid->RowModel()->Column(Column).FieldName;
        return exchangeRegisterSameField(field, "TransDate") || exchangeRegisterSameField(field, "Price") || exchangeRegisterSameField(field, "OutSum")
               || exchangeRegisterSameField(field, "InSum") || exchangeRegisterSameField(field, "Description");
    };

    SelOutCurr = new shell::TLsTreeCloumDropDownList(this);
    SelOutCurr->setObjectName(QStringLiteral("SelOutCurr"));
    SelInCurr = new shell::TLsTreeCloumDropDownList(this);
    SelInCurr->setObjectName(QStringLiteral("SelInCurr"));

    buildOverviewRows();
    buildDetailPanel();
}

void TExchangeRegisterFm::buildToolbar()
{
    sbAppend->setText(QStringLiteral("外汇交易"));
    // Drops the connections the button already has to this form, so a click runs the handler below
    // and nothing else of this form's.
    sbAppend->disconnect(this);
    connect(sbAppend, &QToolButton::clicked, this, [this] { NewTransOfKind(TTT_CurrExchange, 0); });
    auto *box = qobject_cast<QBoxLayout *>(sbAppend->parentWidget()->layout());
    // The position right after sbAppend. The lambda holds it by reference and raises it at each
    // insertion, so the buttons stand in the order they are made; without a box layout it is -1
    // and nothing is inserted.
    int at = box ? box->indexOf(sbAppend) + 1 : -1;
    auto button = [&](const char *Name, const char *Caption, int Kind) {
        auto *b = new QToolButton(sbAppend->parentWidget());
        b->setObjectName(QLatin1String(Name));
        b->setText(QString::fromUtf8(Caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        b->setProperty("tag", sbAppend->property("tag"));
        if (box)
            box->insertWidget(at++, b);
        connect(b, &QToolButton::clicked, this, [this, Kind] { NewTransOfKind(Kind, 0); });
        return b;
    };
    sbAdjust = button("sbAdjust", "余额调整", TTT_CashAdjust);
    sbCharge = button("sbCharge", "货币兑换", TTT_CurrChgXfer);
    sbTransport = button("sbTransport", "转账", TTT_CashXfer);
}

// Rows are found by position: AttrRow and StatRow index these lists with TAttrRow and TStatRow. A
// caption moved, added or removed here needs the same change in the enum, or values land in the
// wrong row and SaveAttr stores them in the wrong field.
void TExchangeRegisterFm::buildOverviewRows()
{
    const char *attrCaptions[arCount] = {"账户名称", "账户说明", "银行账号", "开户银行", "账户币种",
                                         "账户所有人", "卡号",    "客户号",   "联系方式", "联系电话",
                                         "利率",       "备注",    "密码"};
    // Switched off while the rows are made and on again afterwards, as in RefreshOverview.
    tvInspAttr->setProperty("attached", false);
    tvInspAttr->clear();
    for (int r = 0; r < arCount; ++r) {
        QTreeWidgetItem *row = tvInspAttr->AddRow(QString::fromUtf8(attrCaptions[r]), QString(), nullptr, r == arCurr);
        if (r == arBank || r == arOwner)
            TtvInspector::SetRowKind(row, TtvInspector::rkPick);
        else if (r == arPassword)
            TtvInspector::SetRowKind(row, TtvInspector::rkMask);
        m_attrRows << row;
    }
    tvInspAttr->setProperty("attached", true);
    const char *statCaptions[srCount] = {"最后交易日期", "余额", "当前余额"};
    tvInspStat->clear();
    for (const char *caption : statCaptions)
        m_statRows << tvInspStat->AddRow(QString::fromUtf8(caption), QString(), nullptr, true);
    // The row is hidden rather than left out, so the list still has an entry for each TStatRow
    // index.
    m_statRows.at(srBalanceToday)->setHidden(true);

    // "创建新账户" makes another foreign-exchange account and opens it.
    for (QAction *a : pmAccountAttr->actions())
        if (a->text() == QStringLiteral("创建新账户")) {
            // The inherited handler goes first; with both connected, one click would run the two
            // of them.
            disconnect(a, &QAction::triggered, this, nullptr);
            connect(a, &QAction::triggered, this, [] {
                if (MainCtrl)
                    MainCtrl->NewAccount(12, 0, true);
            });
        }
}

void TExchangeRegisterFm::buildDetailPanel()
{
    RzPanelHeaderCaption->setText(QStringLiteral("货币"));
    // Four columns: name, amount held, converted value and, at index PercentColumn, the share.
    // FillBalanceDetail writes them in that order.
    dxTreeList->setColumnCount(PercentColumn + 1);
    lblPercent = new QLabel(QStringLiteral("占比(%)"), RzPanelHeader);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    lblPercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (auto *strip = qobject_cast<QBoxLayout *>(RzPanelHeader->layout()))
        strip->addWidget(lblPercent, 1);
    // The total is the tree's last row.
    RzPanelFooter->hide();
    PieFrame = new TPieFrame(mpAccountDetail);
    PieFrame->setObjectName(QStringLiteral("PieFrame"));
    PieFrame->hide();
}

// --- the grid -------------------------------------------------------------------------------------

int TExchangeRegisterFm::GetAcctList(QStringList &Names, QList<int> &Ids)
{
    TLsStrings list;
    FillAcctStrings(TKindSet(1u << 12), 0, &list, 3, QString(), AcctID());
    Names = list.Texts();
    Ids = list.Keys();
    return Ids.isEmpty() ? -1 : int(Ids.size());
}

void TExchangeRegisterFm::AcctMenuClick(QAction *Item) { TDealFm::AcctMenuClick(Item); }

// The inherited columns must be in the lists before these are appended, and AmountChanged is
// resized last so that it has one entry for each amount column.
void TExchangeRegisterFm::InitColumns()
{
    TDealFm::InitColumns();
    AmountColumns << QStringLiteral("insum") << QStringLiteral("outsum");
    CentColumns << QStringLiteral("insum") << QStringLiteral("outsum"); // the rate keeps its four places
    AmountChanged.resize(AmountColumns.size());
}

void TExchangeRegisterFm::PrepareLookups()
{
    TDealFm::PrepareLookups();
    TTransObjectDicTable *objects = DicTables ? DicTables->GetTransObjectTable() : nullptr;
    if (!objects || !objects->Currencies)
        return;
    // The filter is taken off before the two drop-downs are filled, so that both offer the
    // unfiltered currencies.
    objects->Currencies->FilterOn = false;
    FillTreeDropDownFromDic(objects->Currencies.get(), SelOutCurr);
    FillTreeDropDownFromDic(objects->Currencies.get(), SelInCurr);
}

void TExchangeRegisterFm::RefreshGrid()
{
    TDealFm::RefreshGrid();
    // The columns are built at the first refresh and kept afterwards; later calls only reload the
    // rows for the account and date range.
    if (DBGrid->RowModel()->columnCount() == 0) {
        shell::TLsGridColumn sold = GridColumn("AssetID1", "卖出货币", 80);
        sold.OnButtonClick = [this] { PickRowCurrency(false); };
        shell::TLsGridColumn bought = GridColumn("AssetID2", "买入货币", 80);
        bought.OnButtonClick = [this] { PickRowCurrency(true); };
        shell::TLsGridColumn quote = GridColumn("quoteName", "报价方式", 90);
        quote.Calculated = true;
        quote.OnButtonClick = [this] { FlipQuote(); };
        shell::TLsGridColumn kind = GridColumn("TransType", "活 动", 100);
        kind.Calculated = true;
        SetGridColumns({GridColumn("Transdate", "交易日期", 88), kind, sold, bought, quote,
                        GridColumn("Price", "汇 率", 80, true), GridColumn("OutSum", "卖出金额", 90, true),
                        GridColumn("InSum", "买入金额", 90, true), GridColumn("Description", "说明", 120),
                        GridColumn("PersonID", "人员", 80)});
        DBGrid->setColumnHidden(DBGrid->ColumnOf(QStringLiteral("Description")), true);
        DBGrid->setColumnHidden(DBGrid->ColumnOf(QStringLiteral("PersonID")), true);
    }
    // The transactions are opened before AfterOpen and GoToEnd, which work on the freshly loaded
    // rows.
    TranslList()->OpenExchangeTransList(AcctID(), Range.BeginDate, Range.EndDate);
    AfterOpen();
    GoToEnd();
}

// Serves as the gate for changing the current row: a row being inserted passes, a stored one only
// if it is a currency trade. FlipQuote, PickRowCurrency and ChooseCurrency all ask it before they
// write.
bool TExchangeRegisterFm::RowChanged()
{
    if (Rows.State() == TDealRowState::Insert)
        return true;
    const int row = Rows.CurrentRow();
    return row >= 0 && RowTransType(row) == TTT_CurrExchange;
}

// Only the displayed text is made here; other roles and other fields go to TDealFm.
QVariant TExchangeRegisterFm::CalcCell(int Row, const QString &FieldName, int Role)
{
    if (Role != Qt::DisplayRole)
        return TDealFm::CalcCell(Row, FieldName, Role);
    if (exchangeRegisterSameField(FieldName, "AssetID1") || exchangeRegisterSameField(FieldName, "AssetID2"))
        return currencyName(Rows.Value(Row, FieldName).toInt());
    if (exchangeRegisterSameField(FieldName, "quoteName")) {
        // A quote exists only for the two kinds that exchange one currency for another; other rows
        // show an empty cell.
        const int kind = RowTransType(Row);
        if (kind != TTT_CurrExchange && kind != TTT_CurrChgXfer)
            return QString();
        const QString sold = currencyName(Rows.Value(Row, QStringLiteral("AssetID1")).toInt());
        const QString bought = currencyName(Rows.Value(Row, QStringLiteral("AssetID2")).toInt());
        if (sold.isEmpty() || bought.isEmpty())
            return QString();
        // The sign picks the order of the pair: 7.2 shows sold before bought, -7.2 bought before
        // sold. A rate of 0 counts as the positive direction.
        return Rows.Value(Row, QStringLiteral("Price")).toDouble() >= 0 ? TCurrExchangeCalc::JoinPairName(sold, bought)
                                                                         : TCurrExchangeCalc::JoinPairName(bought, sold);
    }
    const bool price = exchangeRegisterSameField(FieldName, "Price");
    if (price || exchangeRegisterSameField(FieldName, "OutSum") || exchangeRegisterSameField(FieldName, "InSum")) {
        const QVariant v = Rows.Value(Row, FieldName);
        // A value that was never set shows blank, so it can be told from a stored 0, which shows
        // as 0.00 (0.0000 for the rate).
        if (!v.isValid() || v.isNull() || v.toString().isEmpty())
            return QString();
        // The rate shows without its sign: the quote column tells the direction.
        return price ? moneytext::Grouped(std::abs(v.toDouble()), 4) : moneytext::Grouped(v.toDouble(), 2);
    }
    return TDealFm::CalcCell(Row, FieldName, Role);
}

// Both values start equal but part later: m_editPrice holds the direction for the whole edit and
// changes only through FlipQuote, while m_shownPrice follows each field change.
void TExchangeRegisterFm::startRowEdit()
{
    m_editPrice = Rows.FloatValue(QStringLiteral("Price"));
    m_shownPrice = m_editPrice;
}

double TExchangeRegisterFm::GetQuoteRate()
{
    const int sold = Rows.IntValue(QStringLiteral("AssetID1")), bought = Rows.IntValue(QStringLiteral("AssetID2"));
    if (sold <= 0 || bought <= 0)
        return 0;
    // Without a price memory 1 is used, so the row still gets a usable, non-zero rate.
    if (!PriceMemory)
        return 1;
    // The sign of Price decides which currency is priced in the other, so Price must still carry
    // the wanted sign when this is called. After a currency change fieldChanged relies on that and
    // puts the sign back on the result.
    return Rows.FloatValue(QStringLiteral("Price")) >= 0 ? PriceMemory->GetRate(sold, bought)
                                                         : PriceMemory->GetRate(bought, sold);
}

// Reacts to one changed field by adjusting the others. Its own writes to the row would lead back
// here; m_adjusting makes those nested calls return at once, so one edit causes one round of
// changes.
void TExchangeRegisterFm::fieldChanged(const QString &Field)
{
    if (m_adjusting)
        return;
    m_adjusting = true;
    const QString price = QStringLiteral("Price"), out = QStringLiteral("OutSum"), in = QStringLiteral("InSum");
    if (exchangeRegisterSameField(Field, "Price")) {
        // Traced for a row whose edit began at -7.2: typing 7.3 stores -7.3, so the direction
        // stays, while typing -7.3 is refused and the last accepted rate returns. Typing 0 is
        // stored as it is, and CheckRow later rejects it.
        const double typed = Rows.FloatValue(price);
        if (typed < 0) // a rate is never typed negative: the cell keeps its value
            Rows.SetValue(price, m_shownPrice);
        else if (m_editPrice < 0 && typed > 0) // a typed rate keeps the row's quote direction
            Rows.SetValue(price, -typed);
    } else if (exchangeRegisterSameField(Field, "AssetID1") || exchangeRegisterSameField(Field, "AssetID2")) {
        // The sign is read before the rate is replaced. With Price at -7.2 and a remembered rate
        // of 7.25 for the new pair, -7.25 is stored. The amounts are not recalculated.
        const double sign = Rows.FloatValue(price) < 0 ? -1 : 1;
        Rows.SetValue(price, sign * GetQuoteRate());
    } else if (exchangeRegisterSameField(Field, "OutSum")) {
        SetColumnChanged(QStringLiteral("outsum"));
        // The bought amount is filled in only while it is not above 0, so an amount already
        // entered stays. Selling 100 gives 720 at a rate of 7.2, and about 13.89 at -7.2; a rate
        // of 0 gives 0, which avoids a division by zero.
        const double sold = Rows.FloatValue(out), rate = Rows.FloatValue(price);
        if (sold > 0 && !(Rows.FloatValue(in) > 0))
            Rows.SetValue(in, rate > 0 ? sold * rate : rate < 0 ? sold / -rate : 0.0);
    } else if (exchangeRegisterSameField(Field, "InSum")) {
        SetColumnChanged(QStringLiteral("insum"));
        // The mirror case: buying 720 fills in 100 sold at a rate of 7.2, and 5184 at -7.2. Again
        // an amount above 0 on the other side is left alone.
        const double bought = Rows.FloatValue(in), rate = Rows.FloatValue(price);
        if (bought > 0 && !(Rows.FloatValue(out) > 0))
            Rows.SetValue(out, rate > 0 ? bought / rate : rate < 0 ? bought * -rate : 0.0);
    }
    // Taken after all adjustments, so a refused rate falls back to the last accepted value and not
    // to the one from the start of the edit.
    m_shownPrice = Rows.FloatValue(price);
    m_adjusting = false;
}

void TExchangeRegisterFm::FlipQuote()
{
    if (!Rows.Active() || Rows.CurrentRow() < 0 || !RowChanged())
        return;
    // The open editor is closed before the row is written from code, so that it does not go on
    // showing or hand back an outdated value.
    DBGrid->CancelEditor();
    // Without the guard the flip would undo itself: fieldChanged would refuse a change from 7.2 to
    // -7.2 as a typed negative, and would turn a change from -7.2 to 7.2 back to -7.2.
    m_adjusting = true;
    const double price = Rows.FloatValue(QStringLiteral("Price"));
    Rows.SetValue(QStringLiteral("Price"), -price);
    m_adjusting = false;
    // The chosen direction is the one a rate typed next keeps.
    m_editPrice = m_shownPrice = -price;
}

void TExchangeRegisterFm::ChooseCurrency(bool Bought, int CurrencyId)
{
    const QString field = Bought ? QStringLiteral("AssetID2") : QStringLiteral("AssetID1");
    // Choosing the currency already in the row writes nothing. A write would make fieldChanged
    // fetch a new quote and replace a rate the user had typed.
    if (CurrencyId <= 0 || !RowChanged() || Rows.Value(field).toInt() == CurrencyId)
        return;
    // m_adjusting is left down on purpose here: the write has to reach fieldChanged, which quotes
    // the new pair.
    Rows.SetValue(field, CurrencyId);
}

void TExchangeRegisterFm::PickRowCurrency(bool Bought)
{
    if (!Rows.Active() || Rows.CurrentRow() < 0 || !RowChanged())
        return;
    DBGrid->CancelEditor();
    const QString field = Bought ? QStringLiteral("AssetID2") : QStringLiteral("AssetID1");
    // The list opens on the row's present currency. If the key comes back unchanged or not above
    // 0, ChooseCurrency leaves the row as it is.
    int key = Rows.Value(field).toInt();
    QString text;
    const QModelIndex at = DBGrid->currentIndex();
    (Bought ? SelInCurr : SelOutCurr)->DropDownAt(DBGrid->viewport(), at.isValid() ? DBGrid->visualRect(at) : QRect(), text, key);
    ChooseCurrency(Bought, key);
}

// A trade needs both currencies, both amounts above 0 and a rate other than 0. The rate is tested
// against 0 and not for being positive, because a negative one is a valid quote direction. On
// failure the user is warned and the row is refused.
bool TExchangeRegisterFm::CheckRow()
{
    if (Rows.IntValue(QStringLiteral("AssetID1")) > 0 && Rows.IntValue(QStringLiteral("AssetID2")) > 0
        && GetRowValue(QStringLiteral("insum")) > 0 && GetRowValue(QStringLiteral("outsum")) > 0
        && Rows.FloatValue(QStringLiteral("Price")) != 0)
        return true;
    AppMessageBox(ExchangeRegisterRowWarning, QString(), MB_OK | MB_ICONWARNING);
    return false;
}

// Returns the id of the stored transaction, or -1 when loading or saving fails.
int TExchangeRegisterFm::PostRow()
{
    TCurrExchange t;
    // Id 0 means a new transaction. An existing one is loaded first, so whatever the grid row does
    // not carry keeps its stored value when the object is saved again.
    const int id = Rows.State() == TDealRowState::Insert ? 0 : CurrentRowId();
    if (id > 0 && !t.Load(id))
        return -1;
    t.SetTransDate(Rows.FloatValue(QStringLiteral("TransDate")));
    t.SetAcct(AcctID());
    t.FromObject = Rows.IntValue(QStringLiteral("AssetID1"));
    t.ToObject = Rows.IntValue(QStringLiteral("AssetID2"));
    t.PersonID = Rows.IntValue(QStringLiteral("PersonID"));
    t.SetOutAmount(Currency::fromDouble(GetRowValue(QStringLiteral("outsum"))));
    t.InAmount = Currency::fromDouble(GetRowValue(QStringLiteral("insum")));
    // The rate is stored with its sign; with a bare absolute value the quote direction would be
    // lost at the next load.
    t.Price = Rows.FloatValue(QStringLiteral("Price"));
    t.Description = Rows.Value(QStringLiteral("Description")).toString();
    if (!t.Save())
        return -1;
    return t.ID;
}

void TExchangeRegisterFm::AddRow()
{
    TDealFm::AddRow();
    NewTransOfKind(TTT_CurrExchange, 0);
}

void TExchangeRegisterFm::UpdateTotals()
{
    TDealFm::UpdateTotals();
    // Money tied up in pending orders is shown in its own box and taken off the balance: with a
    // balance of 1000 and 200 frozen, editBaba shows 800.00.
    const double frozen = GetPendingOrderBuySum(AcctID());
    editFrozenCapital->setText(moneytext::Grouped(frozen, 2));
    const double balance = AcctObjBalance ? AcctObjBalance->GetAcctBalance(AcctID(), true) : 0;
    editBaba->setText(moneytext::Grouped(balance - frozen, 2));
}

// --- the overview ---------------------------------------------------------------------------------

void TExchangeRegisterFm::RefreshOverview()
{
    StatRow(srBalance)->setText(TtvInspector::ColValue, QStringLiteral("0.00"));
    TDealFm::RefreshOverview();
    // The rows are filled detached: no fill counts as an edit of the user's.
    tvInspAttr->setProperty("attached", false);
    // The owner and bank lists are set before fillAttributes runs, since it selects the account's
    // owner and bank in these rows by id.
    TLsStrings family, banks;
    FillPersonStrings(PersonKindFamily, &family);
    TtvInspector::SetPickList(AttrRow(arOwner), family.Texts(), family.Keys());
    FillPersonStrings(PersonKindInstitution, &banks);
    TtvInspector::SetPickList(AttrRow(arBank), banks.Texts(), banks.Keys());
    tvInspAttr->setUpdatesEnabled(false);
    tvInspStat->setUpdatesEnabled(false);
    fillAttributes();
    if (Acct())
        StatRow(srLastDate)->setText(TtvInspector::ColValue, DateToChineseText(Acct()->GetLastTransDate()));
    tvInspStat->setUpdatesEnabled(true);
    tvInspAttr->setUpdatesEnabled(true);
    tvInspAttr->setProperty("attached", true);
    SizeAttrPanel();
    SizeStatPanel();
    ArrangeDetailPanel();
}

// Only puts texts into the rows. The caller has to detach the inspector first, as RefreshOverview
// does.
void TExchangeRegisterFm::fillAttributes()
{
    TStdAcct *a = Acct();
    if (!a)
        return;
    auto set = [this](int Row, const QString &Text) { AttrRow(Row)->setText(TtvInspector::ColValue, Text); };
    set(arName, a->Name);
    set(arDesc, a->Description);
    set(arCurr, GetCurrencyName(a->CurrType));
    TtvInspector::SelectPickObject(AttrRow(arOwner), a->Owner);
    if (!a->Detail)
        return;
    TAcctDetail *d = a->Detail.get();
    // The account's load leaves the password in the secret store: ask it whether one is kept.
    d->RecallPassword(AcctID());
    TtvInspector::SelectPickObject(AttrRow(arBank), d->BankID);
    set(arAcctNo, d->AcctNo);
    set(arCardNo, d->CardNo);
    set(arClientNo, d->ClientNo);
    set(arRate, moneytext::Plain(d->Rate));
    set(arContact, d->Contact);
    set(arTele, d->Tele);
    set(arNote, d->Note);
    // The password itself never shows: the row tells only whether one is kept.
    TtvInspector::SetMaskKept(AttrRow(arPassword), !d->Password.isEmpty());
}

// The name is checked whichever row was edited, because SaveAttr writes the name along with the
// others. The empty test comes first, so the duplicate test gets a real name.
bool TExchangeRegisterFm::CheckAttr(QTreeWidgetItem *Row)
{
    Q_UNUSED(Row);
    const QString name = AttrRow(arName)->text(TtvInspector::ColValue).trimmed();
    if (name.isEmpty()) {
        AppMessageBox(QStringLiteral("账户名称不能为空！"), QString(), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (Acct() && Acct()->NameExists(name)) {
        AppMessageBox(QStringLiteral("账户名称已经存在！"), QString(), MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

// Writes the rows back as a whole, not just the edited one. The currency row is left out: it is
// shown but not changed from here.
bool TExchangeRegisterFm::SaveAttr(QTreeWidgetItem *Row)
{
    Q_UNUSED(Row);
    TStdAcct *a = Acct();
    if (!a)
        return false;
    auto text = [this](int R) { return AttrRow(R)->text(TtvInspector::ColValue); };
    a->Name = text(arName);
    a->Description = text(arDesc);
    a->Owner = TtvInspector::PickObject(AttrRow(arOwner));
    if (TAcctDetail *d = a->Detail.get()) {
        d->BankID = TtvInspector::PickObject(AttrRow(arBank));
        d->SetAcctNo(text(arAcctNo).trimmed());
        d->SetCardNo(text(arCardNo).trimmed());
        d->SetClientNo(text(arClientNo).trimmed());
        d->SetContact(text(arContact).trimmed());
        d->SetTele(text(arTele).trimmed());
        d->SetNote(text(arNote).trimmed());
        // An emptied rate row is read as 0 and stored as 0; a text such as "abc" leaves ok false
        // and the stored rate in place.
        bool ok = false;
        const double rate = exchangeRegisterTypedNumber(text(arRate), ok);
        if (ok) // a rate that is no number keeps the stored one
            d->Rate = rate;
        // Only an edit of the password row replaces the kept password; an emptied row forgets it.
        QString typed;
        if (TtvInspector::MaskEdited(AttrRow(arPassword), &typed))
            d->SetPassword(typed); // as typed: blanks are part of a password
        else
            d->RecallPassword(AcctID()); // the save keeps the password it does not replace
    }
    return a->Save();
}

// Values each currency the account holds in the user's exchange currency, then feeds the tree, the
// balance row and the pie from the same list, so the three agree.
void TExchangeRegisterFm::FillBalanceDetail()
{
    // Without settings, currency 1 is the target.
    const int target = Settings ? Settings->ExchangeCurrency() : 1;
    const QString targetName = GetCurrencyName(target);
    dxTreeList->setUpdatesEnabled(false);
    dxTreeList->clear();
    RzLabelCost->setText(QStringLiteral("折合") + targetName);
    struct Item
    {
        QString name;
        double amount, converted; // ten-thousandths
    };
    QList<Item> items;
    double total = 0;
    bool negative = false;
    if (AcctObjBalance) {
        TAcctObjBalanceItemList cached;
        AcctObjBalance->CopyItemsTo(cached);
        for (const auto &[key, item] : cached) {
            // Skips the balances of other accounts and the currencies of which nothing is left.
            if (item->AcctID != AcctID() || item->LastSum == 0)
                continue;
            QString name;
            item->GetObjName(name);
            // Sums are kept as whole ten-thousandths so that adding them does not pile up floating
            // errors. Holding 100.5 gives 1005000; at a rate of 7.2 that converts to 7236000,
            // shown as 723.60.
            const double amount = std::round(item->LastSum * 10000);
            const double rate = PriceMemory ? PriceMemory->GetRate(item->TransObjectID, target) : 1;
            const double converted = std::round(amount * rate);
            items << Item{name.isEmpty() ? currencyName(item->TransObjectID) : name, amount, converted};
            total += converted;
            negative = negative || converted < 0;
        }
    }
    auto addNode = [this](const QString &Name, const QString &Amount, const QString &Cost, const QString &Percent) {
        auto *node = new QTreeWidgetItem(dxTreeList);
        node->setText(0, QString(Name).replace(QChar(4), QLatin1Char(' ')));
        node->setText(1, Amount);
        node->setText(2, Cost);
        node->setText(PercentColumn, Percent);
        for (int c = 1; c <= PercentColumn; ++c) {
            node->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            if (node->text(c).startsWith(QLatin1Char('-')))
                node->setForeground(c, Qt::red);
        }
        return node;
    };
    // Shares make sense only for a total above 0 with no negative part, so otherwise the currency
    // rows leave the column blank. Values of 300 and 100 give 75.00 and 25.00.
    const bool percents = total > 0 && !negative;
    for (const Item &i : std::as_const(items))
        addNode(i.name, moneytext::Grouped(i.amount / 10000, 2), moneytext::Grouped(i.converted / 10000, 2),
                percents ? moneytext::Grouped(i.converted / total * 100, 2) : QString());
    addNode(QStringLiteral("总计"), QString(), moneytext::Grouped(total / 10000, 2), QStringLiteral("100.00"));
    dxTreeList->setVisible(true);
    dxTreeList->setUpdatesEnabled(true);

    StatRow(srBalance)->setText(TtvInspector::ColCaption, QStringLiteral("资金余额(") + targetName + QLatin1Char(')'));
    // The pending orders' sum comes off here but not in the tree, so this figure can be lower than
    // the tree's total row.
    StatRow(srBalance)->setText(TtvInspector::ColValue, moneytext::Grouped(total / 10000 - GetPendingOrderBuySum(AcctID()), 2));

    PieFrame->ClearPie();
    PieFrame->PieTitle.clear();
    for (const Item &i : std::as_const(items))
        PieFrame->AddData(i.name, false, i.converted / 10000);
    PieFrame->DrawPie();
    PieFrame->setVisible(!PieFrame->Slices().isEmpty());
}

// Sizes the detail panel to its content and stacks, from the top, the caption strip, the tree and
// the pie. It depends on the number of tree rows and on the pie being shown or hidden, so it has
// to run again after FillBalanceDetail changes either.
void TExchangeRegisterFm::ArrangeDetailPanel()
{
    TDealFm::ArrangeDetailPanel();
    RzPanelFooter->hide();
    // The height is measured on a real row when there is one; an empty tree falls back to the font
    // height plus 6.
    const int row = dxTreeList->topLevelItemCount() > 0 ? dxTreeList->visualItemRect(dxTreeList->topLevelItem(0)).height()
                                                        : 0;
    const int rowHeight = row > 0 ? row : dxTreeList->fontMetrics().height() + 6;
    // One row more than the tree has items.
    const int tree = (dxTreeList->topLevelItemCount() + 1) * rowHeight;
    const int strip = RzPanelHeader->height();
    const int header = mpAccountDetail->HeaderHeight();
    const bool pie = PieFrame && !PieFrame->isHidden();
    const int pieHeight = pie ? 180 : 0;
    // The lower edge of whichever of the two upper panels reaches further down, so the detail
    // panel overlaps neither.
    const int below = qMax(mpAccountAttr->y() + mpAccountAttr->height(), mpAccountStat->y() + mpAccountStat->height());
    mpAccountDetail->move(mpAccountAttr->x(), below + 8);
    mpAccountDetail->resize(mpAccountDetail->width(), header + strip + pieHeight + tree);
    // Read only after the resize above, because the children are placed inside the panel's new
    // client area.
    const QRect body = mpAccountDetail->ClientRect();
    RzPanelB->setGeometry(body.x(), body.y() + strip, body.width(), tree);
    RzPanelBCaption->setGeometry(0, 0, body.width(), tree);
    dxTreeList->setGeometry(0, 0, body.width(), tree);
    // The three number columns get a fifth of the width each and the name column the rest less 4
    // pixels: at 500 wide, 100 each and 196.
    const int quarter = body.width() / 5;
    dxTreeList->setColumnWidth(0, body.width() - 3 * quarter - 4);
    for (int c = 1; c <= PercentColumn; ++c)
        dxTreeList->setColumnWidth(c, quarter);
    if (pie)
        PieFrame->setGeometry(body.x(), body.y() + strip + tree, body.width(), pieHeight);
    _BlankLabel->move(mpAccountDetail->x(), mpAccountDetail->y() + mpAccountDetail->height() + 8);
    const int bottom = _BlankLabel->y() + _BlankLabel->height();
    // The scrolled panel ends below the last child but is never shorter than the viewport.
    RzPanel->resize(RzPanel->width(), qMax(bottom, ScrollBox->viewport()->height()));
}

void TExchangeRegisterFm::ArrangePanels()
{
    TDealFm::ArrangePanels();
    // The width must be set before ArrangeDetailPanel, which keeps the width it finds and derives
    // the tree, column and pie widths from it. It never drops below 100.
    mpAccountDetail->resize(qMax(100, ScrollBox->viewport()->width() - 32), mpAccountDetail->height());
    ArrangeDetailPanel();
}

void RegisterExchangeRegisterPage()
{
    // No form is built here; the factory makes a new one, without a parent, each time it is
    // called.
    pagetable::RegisterPageClass(QStringLiteral("TExchangeRegisterFm"), [] { return new TExchangeRegisterFm; });
}

} // namespace registers
