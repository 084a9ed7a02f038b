/*
 * Implements the entry form shared by purchases and sales of securities, with fees and total
 * computed while the user types. A change of price or quantity recomputes the single fees from the
 * account's fee schedule; a changed fee renews the subtotal, and the subtotal renews the total.
 * Choosing a security picks the fee layout, the captions and the preset rates. Execute loads or
 * creates the transaction, Validate and ControlsToTrans check and store it, and AfterSave writes
 * the typed rates back to the account's schedule. m_purchase decides the sign of the fees, the
 * securities offered and when fees are recomputed.
 */
#include "StockTradeDlg.h"

#include "DecimalRound.h"
#include "EntryDialogs.h"
#include "StockDlgCommon.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "MainCtrl.h"
#include "TypedFields.h"
#include "tvDatetimePicker.h"

#include "StockTrans.h"

#include "FillDropDown.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>

#include <cmath>

using namespace stockdlg;

namespace {

// Geometry of the two columns (label, edit) on the panel and inside the fee detail box.
constexpr int StockTradeCol1Label = 14, StockTradeCol1Edit = 92, StockTradeCol2Label = 236, StockTradeCol2Edit = 314, StockTradeEditW = 130;
// The fee box reaches from 8 to 450 on a panel 314 + 130 + 14 = 458 wide, leaving 8 on both sides.
constexpr int BoxX = 8, BoxY = 138, BoxW = 442;
// Rows below the fee detail box start here: box hidden, full layout, warrant layout.
constexpr int RowsHidden = 148, RowsFull = 256, RowsWarrant = 226;
// The difference of 108 equals RowsFull - RowsHidden (256 - 148), so the rows pushed down by the
// full box still fit. The shorter warrant layout uses the same shown height.
constexpr int PanelHidden = 243, PanelShown = 351;

// Money rounded to the cent, ties to even, as text.
QString centsText(Currency Value) { return CentsHalfEven(Value).toString(2); }

// Reads the text of an edit as Currency, so that sums and comparisons of money are not made in
// double.
Currency editMoney(const TLsCalcuEdit *Edit) { return TTransDlgFm::EditMoney(Edit->text()); }

} // namespace

// Creates all controls for the state with the fee box hidden, then connects the handlers, and
// calls ApplyFeeLayout last because that moves nearly every control created before. The labels are
// kept as members since they are moved or get new captions later.
TStockTradeDlgFm::TStockTradeDlgFm(bool Purchase, QWidget *parent) : TStockDlgFm(parent), m_purchase(Purchase)
{
    setWindowTitle(Purchase ? QStringLiteral("买入证券") : QStringLiteral("卖出证券"));
    m_panel = RzPanel1();
    QWidget *p = m_panel;
    p->resize(StockTradeCol2Edit + StockTradeEditW + 14, PanelHidden);
    AddBaseControls(p, 14, RowsHidden + 64, StockTradeCol2Edit + StockTradeEditW - StockTradeCol1Edit);
    // This label is created by AddBaseControls and found by its object name. ApplyFeeLayout uses
    // the pointer without a test, so the name has to stay the same on both sides.
    m_lbDescription = p->findChild<QLabel *>(QStringLiteral("lbDescription"));

    AddStockLabel(p, "lbInvestAcct", QStringLiteral("证券账户"), StockTradeCol2Label, 14);
    m_selInvestAcct = AddStockDropDown(p, "selInvestAcct", StockTradeCol2Edit, 14, StockTradeEditW);
    AddStockLabel(p, "lbCode", QStringLiteral("证券代码"), StockTradeCol1Label, 46);
    m_selCode = AddStockDropDown(p, "selCode", StockTradeCol1Edit, 46, StockTradeEditW);
    AddStockLabel(p, "lbFundAcct", QStringLiteral("资金账户"), StockTradeCol2Label, 46);
    m_selFundAcct = AddStockDropDown(p, "selFundAcct", StockTradeCol2Edit, 46, StockTradeEditW);
    m_lbPrice = AddStockLabel(p, "lbPrice", QStringLiteral("价格"), StockTradeCol1Label, 78);
    m_edPrice = AddCalcEdit(p, "edPrice", StockTradeCol1Edit, 78, StockTradeEditW, QStringLiteral("0.000"), 12);
    m_lbQuantity = AddStockLabel(p, "lbQuantity", QStringLiteral("数量"), StockTradeCol2Label, 78);
    m_edQuantity = AddCalcEdit(p, "edQuantity", StockTradeCol2Edit, 78, StockTradeEditW, QStringLiteral("0"), 8);
    m_chkvisible = new QCheckBox(QStringLiteral("显示费用详情"), p);
    m_chkvisible->setObjectName(QStringLiteral("chkvisible"));
    m_chkvisible->setGeometry(StockTradeCol1Edit, 110, 200, 22);

    m_RzPanel2 = new QFrame(p);
    m_RzPanel2->setObjectName(QStringLiteral("RzPanel2"));
    m_RzPanel2->setFrameShape(QFrame::StyledPanel);
    m_RzPanel2->setGeometry(BoxX, BoxY, BoxW, 118);
    m_RzPanel2->hide();
    QWidget *b = m_RzPanel2;
    // Children of the box are placed relative to it, so BoxX is taken off: the first edit column
    // is at 92 - 8 = 84 inside and lines up with the edits outside.
    const int l1 = StockTradeCol1Label - BoxX, e1 = StockTradeCol1Edit - BoxX, l2 = StockTradeCol2Label - BoxX, e2 = StockTradeCol2Edit - BoxX;
    m_lbFiscal = AddStockLabel(b, "lbFiscal", QStringLiteral("印花税率(%)"), l1, 8);
    m_edFiscal = AddCalcEdit(b, "edFiscal", e1, 8, StockTradeEditW, QStringLiteral("0.00"));
    m_lbFiscalFee = AddStockLabel(b, "lbFiscalFee", QStringLiteral("印花税费"), l2, 8);
    m_edFiscalFee = AddCalcEdit(b, "edFiscalFee", e2, 8, StockTradeEditW, QStringLiteral("0.00"), 12);
    m_edFiscalFee->Cents = true;
    m_lbCommPercent = AddStockLabel(b, "lbCommPercent", QStringLiteral("佣金比例(%)"), l1, 40);
    m_edCommPercent = AddCalcEdit(b, "edCommPercent", e1, 40, StockTradeEditW, QStringLiteral("0.0000"));
    m_lbComm = AddStockLabel(b, "lbComm", QStringLiteral("佣金"), l2, 40);
    m_edComm = AddCalcEdit(b, "edComm", e2, 40, StockTradeEditW, QStringLiteral("0.00"), 12);
    m_edComm->Cents = true;
    m_lbGuoHu = AddStockLabel(b, "lbGuoHu", QStringLiteral("过户费"), l1, 72);
    m_edGuoHu = AddCalcEdit(b, "edGuoHu", e1, 72, StockTradeEditW, QStringLiteral("0.00"), 12);
    m_edGuoHu->Cents = true;
    m_lbFuJia = AddStockLabel(b, "lbFuJia", QStringLiteral("附加费"), l2, 72);
    m_edFuJia = AddCalcEdit(b, "edFuJia", e2, 72, StockTradeEditW, QStringLiteral("0.00"), 12);
    m_edFuJia->Cents = true;

    m_lbFee = AddStockLabel(p, "lbFee", QStringLiteral("费用小计"), StockTradeCol1Label, RowsHidden);
    m_edFee = AddCalcEdit(p, "edFee", StockTradeCol1Edit, RowsHidden, StockTradeEditW, QStringLiteral("0.00"), 12);
    m_edFee->Cents = true;
    m_lbCashSum = AddStockLabel(p, "lbCashSum", QStringLiteral("金额合计"), StockTradeCol2Label, RowsHidden);
    m_edCashSum = AddCalcEdit(p, "edCashSum", StockTradeCol2Edit, RowsHidden, StockTradeEditW, QStringLiteral("0.00"), 12);
    m_edCashSum->Cents = true;
    m_lbPerson = AddStockLabel(p, "lbPerson", QStringLiteral("人员"), StockTradeCol1Label, RowsHidden + 32);
    m_selPerson = AddStockDropDown(p, "selPerson", StockTradeCol1Edit, RowsHidden + 32, StockTradeEditW);
    // Both choices are optional; ControlsToTrans stores 0 when nothing is chosen.
    m_selFundAcct->AllowNone = true;
    m_selPerson->AllowNone = true;

    BindBaseControls();
    QWidget *prev = edTransDate();
    // The fee edits are in the chain even while hidden. Qt passes over hidden widgets when
    // tabbing, so one order serves all layouts.
    for (QWidget *next : std::initializer_list<QWidget *>{m_selInvestAcct, m_selCode, m_selFundAcct, m_edPrice, m_edQuantity,
                                                          m_chkvisible, m_edFiscal, m_edFiscalFee, m_edCommPercent, m_edComm,
                                                          m_edGuoHu, m_edFuJia, m_edFee, m_edCashSum, m_selPerson,
                                                          edDescription()}) {
        setTabOrder(prev, next);
        prev = next;
    }

    m_selInvestAcct->OnAddNew = [this](QObject *, int &NewId, bool &Show) {
        // Without a MainCtrl, or when no account was created, the id is not positive; the list
        // then keeps its current choice.
        const int id = MainCtrl ? MainCtrl->AddNewAccountOfKind(m_selInvestAcct, 8, 0, false) : -1;
        Show = id > 0;
        if (Show) {
            NewId = id;
            m_selInvestAcct->SetKey(id);
        }
    };
    AttachAcctAddNew(m_selFundAcct, 1);
    AttachDictAddNew(m_selPerson, QStringLiteral("FAMILY"));
    m_selInvestAcct->OnCloseUp = [this](QObject *) { selInvestAcctCloseUp(); };
    m_selCode->OnCloseUp = [this](QObject *) { selCodeCloseUp(); };
    // Start of the chain of computations: price and quantity lead to the single fees, these to the
    // subtotal, and the subtotal to the total. Each step has its own handler, so a figure typed in
    // the middle affects only what comes after it.
    m_edPrice->OnChange = [this](QObject *) { edPriceChange(); };
    m_edQuantity->OnChange = [this](QObject *) { edPriceChange(); };
    for (TLsCalcuEdit *fee : {m_edFiscalFee, m_edComm, m_edGuoHu, m_edFuJia})
        fee->OnChange = [this](QObject *) { edFiscalFeeChange(); };
    m_edFee->OnChange = [this](QObject *) { edFeeChange(); };
    // The two rates act when their edit is left, not at each keystroke, so a half-typed rate does
    // not overwrite the fee beside it.
    OnExit(m_edFiscal, [this] { edFiscalExit(); });
    OnExit(m_edCommPercent, [this] { edCommPercentExit(); });
    for (TLsCalcuEdit *edit : {m_edPrice, m_edQuantity, m_edFiscalFee, m_edComm, m_edGuoHu, m_edFuJia, m_edFee, m_edCashSum})
        OnExit(edit, {});
    connect(m_chkvisible, &QCheckBox::toggled, this, [this] { chkvisibleClick(); });
    ApplyFeeLayout(true);
}

TStockTradeDlgFm::~TStockTradeDlgFm() = default;

// Names the place where the state of the detail check box is kept, so that purchase and sale
// remember it separately.
QString TStockTradeDlgFm::Section() const
{
    return m_purchase ? QStringLiteral("StockBuyDlgFm") : QStringLiteral("StockSellDlgFm");
}

// --- the fee context ----------------------------------------------------------------------------------

TStockTradeDlgFm::TFeeContext TStockTradeDlgFm::FeeContext() const
{
    TFeeContext context;
    // Without a chosen security the fee type is 0, the value the callers treat as having no fee
    // type.
    context.FeeType = m_selCode->Key() > 0 ? FeeTypeOfSecurity(m_selCode->Key()) : 0;
    // A calculator per computation: the schedule is read as the book holds it now.
    TBondCalc calc;
    // The schedule is looked up under the mapped type, while FeeType keeps the security's own.
    // AfterSave maps the same way, so rates are written back to the type they were read from.
    calc.GetFeeRec(ScheduleFeeType(context.FeeType), m_selInvestAcct->Key(), context.Rec);
    return context;
}

// Bonds are priced per 100 of face value: a full price of 102.5 on 10000 face value is worth
// 10250. For other types 10.5 × 1000 is simply 10500.
double TStockTradeDlgFm::TradeValue(int FeeType) const
{
    const double value = m_edQuantity->Value() * m_edPrice->Value();
    return IsBondFeeType(FeeType) ? value / 100 : value;
}

// The automatic computations wait until account, security, quantity and price are all given. Until
// then they leave the fee edits as they are.
bool TStockTradeDlgFm::Guarded() const
{
    return m_selInvestAcct->Key() >= 1 && m_selCode->Key() >= 1 && m_edQuantity->Value() > 0 && m_edPrice->Value() > 0;
}

double TStockTradeDlgFm::Commission(double Value, double Rate, double Minimum)
{
    // Half up to the cent; the product is first cleared of the binary noise below a millionth of a
    // cent, so that 12.345 is not taken for 12.3449999.
    const double hundredths = std::round(Value * Rate * 100 * 1e6) / 1e6;
    double commission = std::floor(hundredths + 0.5) / 100;
    // The minimum is applied after rounding: 10000 at 0.0003 gives 3.00, which a minimum of 5
    // raises to 5.00. A rate of 0 therefore yields the minimum itself.
    if (commission < Minimum)
        commission = Minimum;
    return commission;
}

// Fees raise what a purchase costs and lower what a sale brings: 10000 with fees of 8.20 becomes
// 10008.20 or 9991.80. The fees are taken from the subtotal edit, so that has to be up to date
// before the call.
void TStockTradeDlgFm::SetCashSum(double Value)
{
    const Currency value = Currency::fromDouble(Value);
    const Currency fees = editMoney(m_edFee);
    const QString text = centsText(m_purchase ? value + fees : value - fees);
    // An equal text is not written again, which avoids a needless change of the edit.
    if (m_edCashSum->text() != text)
        m_edCashSum->setText(text);
}

// --- layout -------------------------------------------------------------------------------------------

void TStockTradeDlgFm::ApplyFeeLayout(bool Full)
{
    // Kept so that toggling the check box can lay out the form again without asking for the fee
    // type.
    m_full = Full;
    // A warrant has no stamp duty or surcharge. The edits are only hidden and keep their values,
    // which is why edFiscalFeeChange leaves them out of the subtotal by itself.
    for (QWidget *w : std::initializer_list<QWidget *>{m_lbFiscal, m_edFiscal, m_lbFiscalFee, m_edFiscalFee, m_lbFuJia, m_edFuJia})
        w->setVisible(Full);
    const int e1 = StockTradeCol1Edit - BoxX, l1 = StockTradeCol1Label - BoxX, l2 = StockTradeCol2Label - BoxX, e2 = StockTradeCol2Edit - BoxX;
    // With the stamp duty row gone, commission and transfer fee each move up one row of 32.
    const int commY = Full ? 40 : 8;
    const int transferY = Full ? 72 : 40;
    m_lbCommPercent->move(l1, commY);
    m_edCommPercent->move(e1, commY);
    m_lbComm->move(l2, commY);
    m_edComm->move(e2, commY);
    m_lbGuoHu->move(l1, transferY);
    m_edGuoHu->move(e1, transferY);
    m_RzPanel2->resize(BoxW, Full ? 118 : 87);
    const bool shown = m_chkvisible->isChecked();
    m_RzPanel2->setVisible(shown);
    // The rows below depend on both the check box and the layout. The fee row starts at 148 when
    // the box is hidden, 256 under the full box and 226 under the warrant box; person and
    // description follow 32 and 64 further down.
    const int rows = !shown ? RowsHidden : (Full ? RowsFull : RowsWarrant);
    m_lbFee->move(StockTradeCol1Label, rows);
    m_edFee->move(StockTradeCol1Edit, rows);
    m_lbCashSum->move(StockTradeCol2Label, rows);
    m_edCashSum->move(StockTradeCol2Edit, rows);
    m_lbPerson->move(StockTradeCol1Label, rows + 32);
    m_selPerson->move(StockTradeCol1Edit, rows + 32);
    m_lbDescription->move(StockTradeCol1Label, rows + 64);
    edDescription()->move(StockTradeCol1Edit, rows + 64);
    m_panel->resize(m_panel->width(), shown ? PanelShown : PanelHidden);
    ArrangeLayout();
    AdjustFrameSize();
}

// Only the visibility of the box changes; the full or warrant layout chosen for the security
// stays.
void TStockTradeDlgFm::chkvisibleClick() { ApplyFeeLayout(m_full); }

void TStockTradeDlgFm::showEvent(QShowEvent *event)
{
    TTransDlgFm::showEvent(event);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored. Reading the stored state again then would undo a check box change made since the
    // form opened, as that is stored only in done.
    if (event->spontaneous())
        return;
    // Keeps setChecked from running the layout through toggled. The explicit call below is needed
    // in either case, because toggled would not come at all if the state did not change.
    const QSignalBlocker blocker(m_chkvisible);
    m_chkvisible->setChecked(ReadDetailChecked(Section()));
    // Recovers the layout chosen before the form was shown. isVisibleTo asks whether the edit
    // itself is hidden within the box; isVisible would also be false whenever the box is hidden,
    // and would wrongly select the warrant layout.
    ApplyFeeLayout(m_edFiscal->isVisibleTo(m_RzPanel2));
}

// The check box state is stored whatever the result, so it is remembered after a cancelled entry
// too.
void TStockTradeDlgFm::done(int Result)
{
    WriteDetailChecked(Section(), m_chkvisible->isChecked());
    TTransDlgFm::done(Result);
}

// Only the captions differ for a B share account. The same two edits are used and end up in
// TransFee and TackFee in both cases.
void TStockTradeDlgFm::FeeLabelsFollowAccount()
{
    const bool bShare = LoadStockAcct(m_selInvestAcct->Key()).BShare;
    m_lbGuoHu->setText(bShare ? QStringLiteral("结算费") : QStringLiteral("过户费"));
    m_lbFuJia->setText(bShare ? QStringLiteral("交易规费") : QStringLiteral("附加费"));
}

// --- lists --------------------------------------------------------------------------------------------

void TStockTradeDlgFm::FillLists(int KeepObjectId)
{
    const int acct = m_selInvestAcct->Key();
    const TStockAcctInfo info = LoadStockAcct(acct);
    // A purchase offers the securities that fit the account's type and currency and lets the user
    // add a new one. A sale offers what the account holds and gets no handler for adding here.
    if (m_purchase) {
        if (info.SecuAcctType > 0) {
            m_selCode->OnAddNew = [this](QObject *, int &NewId, bool &Show) {
                // Read when the handler runs, so the kind is that of the account selected then,
                // not of the one the list was filled for.
                NewId = GetSecuAcctKind(m_selInvestAcct->Key());
                Show = MainCtrl && MainCtrl->AddNewDictItem(QStringLiteral("Security"), NewId, m_selCode);
            };
            FillSecuritiesDropDown(info.SecuAcctType, m_selCode, info.CurrType);
        } else {
            // Removes the handler left by an earlier account; without an account type no kind of
            // security can be given.
            m_selCode->OnAddNew = {};
        }
    } else {
        FillHeldSecuritiesDropDown(info.SecuAcctType, KeepObjectId, acct, m_selCode, info.CurrType);
    }
    m_selCode->SetKey(KeepObjectId);
    // The edited money account counts only during an edit; for a new entry the member may be left
    // from an earlier transaction.
    FillMoneyAccts(m_selFundAcct, acct, m_editing ? m_editedMoneyAcct : 0);
}

void TStockTradeDlgFm::selInvestAcctCloseUp()
{
    auto *t = dynamic_cast<TStockTrans *>(Trans);
    // Back on the account of the edited transaction, its own security is selected again; another
    // account starts with none.
    const bool own = m_editing && t && m_selInvestAcct->Key() == m_editedAcct;
    FillLists(own ? t->ObjectID : 0);
    // Another account can have another minimum commission, so a purchase recomputes its fees at
    // once.
    if (m_purchase)
        LeaveList();
}

// Renews stamp duty and commission of a purchase after a choice in the account or security list.
// Transfer fee and surcharge are not computed here.
void TStockTradeDlgFm::LeaveList()
{
    if (!Guarded())
        return;
    const TFeeContext context = FeeContext();
    const double value = TradeValue(context.FeeType);
    // With no stamp rate the duty edit is left alone, so an amount typed there stays. With 0.1
    // percent on 10000 it becomes 10.00.
    if (m_edFiscal->Value() > 0)
        m_edFiscalFee->SetValue(value * m_edFiscal->Value() / 100);
    // A rate of 0 gives the minimum commission here.
    const double percent = m_edCommPercent->Value();
    m_edComm->SetValue(Commission(value, percent > 0 ? percent / 100 : 0, context.Rec.ZDYJ));
}

// --- choosing a security and the live computations -----------------------------------------------------

void TStockTradeDlgFm::selCodeCloseUp()
{
    const TFeeContext context = FeeContext();
    // The share captions are set first, so that the bond captions do not remain after changing
    // from a bond to another security.
    m_lbPrice->setText(QStringLiteral("价格"));
    m_lbQuantity->setText(QStringLiteral("数量"));
    const int type = context.FeeType;
    // Without a fee type there is nothing to preset: the full layout is shown and the rates stay
    // as they are.
    if (type == 0) {
        ApplyFeeLayout(true);
    } else if (IsWarrantFeeType(type)) {
        // The schedule holds fractions and the edit shows percent: 0.0003 appears as 0.03.
        // AfterSave divides by 100 again.
        m_edCommPercent->SetValue(context.Rec.YJFL * 100);
        ApplyFeeLayout(false);
    } else {
        if (IsBondFeeType(type)) {
            m_lbPrice->setText(QStringLiteral("债券全价"));
            m_lbQuantity->setText(QStringLiteral("总面值"));
        }
        ApplyFeeLayout(true);
        m_edFiscal->SetValue(context.Rec.YHSL * 100);
        m_edCommPercent->SetValue(context.Rec.YJFL * 100);
        // The surcharge is taken over as an amount, so unlike the two rates it is not multiplied
        // by 100.
        m_edFuJia->SetValue(context.Rec.FJF);
    }
    // Comes after the presets, because LeaveList computes from the rates now in the edits.
    if (m_purchase)
        LeaveList();
}

// Sets captions, layout and rates for a security that was selected by code, not by the user.
// Unlike selCodeCloseUp it leaves the surcharge alone. FromEdit makes a purchase load the schedule
// rates even for a security without fee type.
void TStockTradeDlgFm::PresetRates(bool FromEdit)
{
    const TFeeContext context = FeeContext();
    const int type = context.FeeType;
    m_lbPrice->setText(IsBondFeeType(type) ? QStringLiteral("债券全价") : QStringLiteral("价格"));
    m_lbQuantity->setText(IsBondFeeType(type) ? QStringLiteral("总面值") : QStringLiteral("数量"));
    if (IsWarrantFeeType(type)) {
        ApplyFeeLayout(false);
        m_edCommPercent->SetValue(context.Rec.YJFL * 100);
        // A warrant needs the commission rate only; the stamp rate is hidden in its layout.
        return;
    }
    ApplyFeeLayout(true);
    // A purchase's new entry of a security without fee type keeps the rates shown.
    if (m_purchase && !FromEdit && type == 0)
        return;
    m_edFiscal->SetValue(context.Rec.YHSL * 100);
    m_edCommPercent->SetValue(context.Rec.YJFL * 100);
}

// Recomputes whichever fees can be derived from the new price or quantity. A rate of 0 skips its
// fee, so a duty or commission typed by hand without a rate is not wiped out by a later change of
// price.
void TStockTradeDlgFm::edPriceChange()
{
    if (!Guarded())
        return;
    const TFeeContext context = FeeContext();
    const TTransFeeRec &rec = context.Rec;
    const int type = context.FeeType;
    const double value = TradeValue(type);
    if (m_edFiscal->Value() > 0)
        m_edFiscalFee->SetValue(m_edFiscal->Value() * value / 100);
    if (m_edCommPercent->Value() > 0)
        m_edComm->SetValue(Commission(value, m_edCommPercent->Value() / 100, rec.ZDYJ));
    // For these types the transfer fee goes by number of units, GHF per 1000. With GHF = 1, 2500
    // units cost 2.50, while 300 units would cost 0.30 and are raised to 1.
    if (type == 1 || type == 2 || type == 3 || type == 4 || type == 11 || type == 12) {
        // The fee of 1000 units is the least one pays.
        double transfer = rec.GHF * m_edQuantity->Value() / 1000;
        if (rec.GHF > transfer)
            transfer = rec.GHF;
        m_edGuoHu->SetValue(transfer);
    }
    // These types pay a settlement fee on the value instead, shown in the same edit, and JSFSX
    // caps it. With JSFL = 0.0005 a value of 100000 gives 50, which a cap of 40 cuts to 40; a cap
    // of 0 means there is none.
    if (type == 9 || type == 10) {
        double settlement = rec.JSFL * value;
        if (rec.JSFSX > 0 && settlement > rec.JSFSX)
            settlement = rec.JSFSX;
        m_edGuoHu->SetValue(settlement);
        m_edFuJia->SetValue(rec.JYGF * value);
    }
    // Has to follow the fees, since it reads the subtotal they lead to. The direct call also
    // covers the case where no fee changed but the value did.
    SetCashSum(value);
}

// Here a rate of 0 does count: clearing the rate and leaving the edit sets the duty to 0, whereas
// edPriceChange would leave the old amount.
void TStockTradeDlgFm::edFiscalExit()
{
    if (!Guarded())
        return;
    const double value = TradeValue(FeeTypeOfSecurity(m_selCode->Key()));
    m_edFiscalFee->SetValue(value * m_edFiscal->Value() / 100);
}

void TStockTradeDlgFm::edCommPercentExit()
{
    if (!Guarded())
        return;
    const TFeeContext context = FeeContext();
    const double value = TradeValue(context.FeeType);
    const double percent = m_edCommPercent->Value();
    const double commission = Commission(value, percent > 0 ? percent / 100 : context.Rec.YJFL, context.Rec.ZDYJ);
    // A rate that is not positive means no commission at all, so the minimum is not charged.
    // LeaveList differs here and charges the minimum.
    m_edComm->SetValue(percent > 0 ? commission : 0);
}

void TStockTradeDlgFm::edFiscalFeeChange()
{
    if (!Guarded())
        return;
    const int type = FeeTypeOfSecurity(m_selCode->Key());
    // The edits the warrant layout hides do not count.
    Currency subtotal = editMoney(m_edComm) + editMoney(m_edGuoHu);
    if (!IsWarrantFeeType(type))
        subtotal += editMoney(m_edFiscalFee) + editMoney(m_edFuJia);
    const QString text = centsText(subtotal);
    // Writing only a changed text avoids raising edFeeChange for nothing.
    if (m_edFee->text() != text)
        m_edFee->setText(text);
    // The total is set directly as well, because an unchanged subtotal would not lead to it
    // through edFeeChange.
    SetCashSum(TradeValue(type));
}

// A subtotal typed by hand corrects the total but leaves the single fees as they are; the next
// change to one of them replaces it with their sum.
void TStockTradeDlgFm::edFeeChange() { SetCashSum(TradeValue(FeeTypeOfSecurity(m_selCode->Key()))); }

// --- the operations ---------------------------------------------------------------------------------

void TStockTradeDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    // Must precede FillLists, which passes on the edited money account while this flag is set.
    m_editing = false;
    // FeeLabelsFollowAccount and FillLists both read the selected account, so it is set before
    // them; money account and security follow once their lists are filled.
    m_selInvestAcct->SetKey(DefAcctId);
    FeeLabelsFollowAccount();
    FillLists(0);
    m_selFundAcct->SetKey(LastFundAcctId);
    m_selCode->SetKey(DefObjectId);
    // Rates are preset only if the remembered security was really selected, since the schedule is
    // looked up by the selected key.
    if (DefObjectId > 0 && m_selCode->Key() == DefObjectId)
        PresetRates(false);
    // Comes after the presets, so any amounts these led to are cleared again. The two rate edits
    // are left out on purpose of the list: they keep the rates just preset.
    for (TLsCalcuEdit *edit : {m_edPrice, m_edQuantity, m_edCashSum, m_edComm, m_edFee, m_edFiscalFee, m_edGuoHu, m_edFuJia})
        edit->SetValue(0);
    m_selPerson->SetKey(0);
}

// A null ATrans starts a new entry, otherwise the given transaction is loaded for editing. One
// that is not a TStockTrans gives -1 and the form is not shown.
int TStockTradeDlgFm::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(0, m_selPerson);
    if (ATrans) {
        auto *t = dynamic_cast<TStockTrans *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        // Set together with the edited accounts before FillLists, which needs them to offer the
        // transaction's money account.
        m_editing = true;
        m_editedAcct = t->SecuAcct;
        m_editedMoneyAcct = t->CashAcct;
        FillStockAccts(m_selInvestAcct, t->SecuAcct);
        // ResetForNew selects DefAcctId, so a new entry after this edit stays on the same account.
        DefAcctId = t->SecuAcct;
        m_selInvestAcct->SetKey(t->SecuAcct);
        FeeLabelsFollowAccount();
        FillLists(t->ObjectID);
        m_selFundAcct->SetKey(t->CashAcct);
        m_selCode->SetKey(t->ObjectID);
        m_edPrice->SetValue(t->Price);
        m_edQuantity->SetValue(t->GetQuantity().toDouble());
        if (m_selCode->Key() == t->ObjectID && t->ObjectID > 0) {
            // PresetRates reads the selected account and security, so both must be set by now. It
            // brings the schedule's current rates, while the amounts below come from the
            // transaction.
            PresetRates(true);
            // The figures as they were saved, whatever the computations made of them meanwhile.
            m_edFiscalFee->setText(centsText(t->FiscalFee));
            m_edComm->setText(centsText(t->Commission));
            m_edGuoHu->setText(centsText(t->TransFee));
            m_edFuJia->setText(centsText(t->TackFee));
            m_edFee->setText(centsText(t->TotalFee));
            m_edCashSum->setText(centsText(t->GetAmount()));
        }
        m_selPerson->SetKey(t->PersonID);
    } else {
        FillStockAccts(m_selInvestAcct, -1);
        if (m_purchase)
            TakeOwnTrans(std::make_unique<TStockBuy>(Mode));
        else
            TakeOwnTrans(std::make_unique<TStockSell>(Mode));
        // Needs the new transaction in place, since it clears Trans along with the controls.
        ResetForNew();
    }
    return ShowModal();
}

// Stops at the first failure and hands Refuse the message and the control concerned. Price,
// quantity and total must be positive; rates and fees may be zero but not negative.
bool TStockTradeDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (!CheckAccounts())
        return false;
    if (m_selCode->Key() <= 0)
        return Refuse(QStringLiteral("请选择证券代码"), m_selCode);
    const auto empty = [](const TLsCalcuEdit *Edit) { return Edit->text().trimmed().isEmpty(); };
    if (empty(m_edPrice))
        return Refuse(QStringLiteral("请输入单价"), m_edPrice);
    if (editMoney(m_edPrice) <= Currency())
        return Refuse(QStringLiteral("单价不能为零和负数"), m_edPrice);
    if (empty(m_edQuantity))
        return Refuse(QStringLiteral("请输入数量"), m_edQuantity);
    if (editMoney(m_edQuantity) <= Currency())
        return Refuse(QStringLiteral("数量不能为零和负数"), m_edQuantity);
    if (editMoney(m_edFiscal) < Currency())
        return Refuse(QStringLiteral("印花税率不能为负数"), m_edFiscal);
    // The commission rate goes into the account's fee schedule: it must be given, a number, and never
    // negative (a typed minus is refused on zero too), also while the fee panel is hidden.
    const QString rate = m_edCommPercent->text().trimmed();
    if (rate.isEmpty())
        return Refuse(QStringLiteral("请输入佣金比例"), m_edCommPercent);
    Currency percent;
    // CheckAmount returns a message when the text is not acceptable and an empty string otherwise;
    // percent is used only after it has passed.
    if (const QString bad = m_edCommPercent->CheckAmount(FieldLabel(m_edCommPercent, QStringLiteral("佣金比例")), percent);
        !bad.isEmpty())
        return Refuse(bad, m_edCommPercent);
    if (percent < Currency() || rate.startsWith(QLatin1Char('-')))
        return Refuse(QStringLiteral("佣金比例不能为负数"), m_edCommPercent);
    if (editMoney(m_edGuoHu) < Currency())
        return Refuse(QStringLiteral("过户费/结算费不能为负数"), m_edGuoHu);
    if (editMoney(m_edFuJia) < Currency())
        return Refuse(QStringLiteral("附加费/交易规费不能为负数"), m_edFuJia);
    if (empty(m_edCashSum))
        return Refuse(QStringLiteral("请输入金额"), m_edCashSum);
    // This also refuses a sale whose fees use up the proceeds: a value of 5.00 with fees of 5.00
    // leaves 0.
    if (editMoney(m_edCashSum) <= Currency())
        return Refuse(QStringLiteral("金额不能为零和负数"), m_edCashSum);
    // Commission and subtotal may be zero but not blank, so having no fee has to be entered as
    // such.
    if (empty(m_edComm))
        return Refuse(QStringLiteral("请输入佣金"), m_edComm);
    if (editMoney(m_edComm) < Currency())
        return Refuse(QStringLiteral("佣金不能为负数"), m_edComm);
    if (empty(m_edFee))
        return Refuse(QStringLiteral("请输入费用"), m_edFee);
    if (editMoney(m_edFee) < Currency())
        return Refuse(QStringLiteral("费用不能为负数"), m_edFee);
    return true;
}

// Copies the controls into Trans and does nothing if that is not a TStockTrans. The amounts are
// stored as shown, not computed again, so corrections made by hand are kept.
void TStockTradeDlgFm::ControlsToTrans()
{
    auto *t = dynamic_cast<TStockTrans *>(Trans);
    if (!t)
        return;
    // The typed rates reach the account's fee rows in AfterSave, once the transaction is stored.
    t->SetSecuAcct(m_selInvestAcct->Key());
    t->ObjectID = m_selCode->Key();
    t->Price = editMoney(m_edPrice).toDouble();
    t->SetQuantity(editMoney(m_edQuantity));
    t->SetAmount(editMoney(m_edCashSum));
    t->Commission = editMoney(m_edComm);
    t->TotalFee = editMoney(m_edFee);
    // A key below zero, meaning no choice, is stored as 0 for person and money account.
    t->PersonID = qMax(0, m_selPerson->Key());
    t->CashAcct = qMax(0, m_selFundAcct->Key());
    t->FiscalFee = Currency::fromDouble(m_edFiscalFee->Value());
    t->TransFee = Currency::fromDouble(m_edGuoHu->Value());
    t->TackFee = Currency::fromDouble(m_edFuJia->Value());
    // ResetForNew offers the same money account and security again in the next entry.
    LastFundAcctId = qMax(0, m_selFundAcct->Key());
    DefObjectId = m_selCode->Key();
}

// Writes the rates of the deal into the account's fee schedule, where the next deal finds them. It
// reads the controls, so they must still show the saved deal when it runs.
bool TStockTradeDlgFm::AfterSave()
{
    const int acct = m_selInvestAcct->Key();
    const int feeType = FeeTypeOfSecurity(m_selCode->Key());
    // A purchase of a security without fee type leaves the account's fee rows alone.
    if (m_purchase && feeType == 0)
        return true;
    TBondCalc calc;
    TTransFeeRec rec;
    const int type = ScheduleFeeType(feeType);
    // The existing record is read first, so that values the form does not offer for change, such
    // as the minimum commission, are written back as they were.
    calc.GetFeeRec(type, acct, rec);
    // Makes sure the record is filed under the type it was looked up by, whatever the read left in
    // this field.
    rec.Type = type;
    // Only positive rates are taken over; with 0 in the edit the schedule keeps its rate. The
    // percentage becomes a fraction again, 0.03 being stored as 0.0003.
    if (m_edFiscal->Value() > 0)
        rec.YHSL = m_edFiscal->Value() / 100;
    if (m_edCommPercent->Value() > 0)
        rec.YJFL = m_edCommPercent->Value() / 100;
    calc.SetFeeRec(rec);
    // calc is local, so the changed record would be lost without this call; its result is passed
    // on to the caller.
    return calc.SaveFees(acct);
}
