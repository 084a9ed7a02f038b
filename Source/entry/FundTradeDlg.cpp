/*
 * Handles purchase, redemption and subscription of fund units in one modal form whose kind is
 * fixed at construction. Purchase and subscription go from money to units through CalcQuantity,
 * redemption from units to money through CalcAmount, and both leave the arithmetic to
 * TStockTrans::CalcTradeAmount. For purchase and redemption, Dirty decides whether leaving a field
 * recalculates. A redemption charged at the back end also loses a fee that CalcBackEndFee works
 * out from batches read from the database and cached per account and fund. Execute loads or
 * creates the transaction, Validate checks the fields, and ControlsToTrans writes them back and
 * derives the total fee.
 */
#include "FundTradeDlg.h"

#include "EntryDialogs.h"
#include "EntryKit.h"
#include "StockDlgCommon.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "MainCtrl.h"
#include "tvDatetimePicker.h"

#include "AcctKinds.h"
#include "StockTrans.h"
#include "Subscription.h"
#include "TransType.h"

#include "BusinessUT.h"
#include "DBAccess.h"
#include "FillDropDown.h"
#include "tvUtils.h"

#include <QEvent>
#include <QLabel>
#include <QRadioButton>

#include <cmath>

using namespace entrykit;

namespace {

// This is hint text only and takes no part in the calculation. By it, 10150 at a rate of 1.5% and
// a net value of 1.25 buys 10150 / 1.015 / 1.25 = 8000 units.
const QString Formula = QStringLiteral("申购份数=申购金额/(1+申购费率)/Ｔ日基金份额净值");

// Whether the book stores AcctId as a fund account.
bool isFundAcct(int AcctId)
{
    // Zero and negative keys mean that no account is chosen, so they are answered without asking
    // for a type.
    if (AcctId <= 0)
        return false;
    TOpenFundAcct acct;
    acct.ID = AcctId;
    return acct.GetAcctType() == 10;
}

// value x 10000 to the nearest ten-thousandth, ties to even.
qint64 tenThousandths(double Value) { return std::llrint(Value * 10000); }

} // namespace

TFundTradeDlgFm::TFundTradeDlgFm(TKind Kind, QWidget *parent) : TFundDlgFm(parent), m_kind(Kind)
{
    const bool buy = Kind == TKind::Buy;
    const bool sell = Kind == TKind::Sell;
    const bool order = Kind == TKind::OrderBuy;
    setWindowTitle(buy ? QStringLiteral("基金申购") : sell ? QStringLiteral("基金赎回") : QStringLiteral("基金认购"));
    const QString verb = buy ? QStringLiteral("申购") : sell ? QStringLiteral("赎回") : QStringLiteral("认购");
    QWidget *p = RzPanel1();
    TRows rows(p, 380);
    m_selAcct = rows.Drop("selAcct", QStringLiteral("基金账户"), false);
    m_SelBondCode = rows.Drop("SelBondCode", QStringLiteral("基金名称"), false);
    m_selFundAcct = rows.Drop("selFundAcct", QStringLiteral("资金账户"), true);
    // A subscription has no charge mode, so both radio pointers stay null there. BackEnd,
    // CalcQuantity and ResetForNew allow for that.
    if (!order) {
        AddLabel(p, "lbChargeMode", QStringLiteral("收费模式"), LabelLeft, rows.Y, 86);
        m_rbFrontCharge = new QRadioButton(QStringLiteral("前端"), p);
        m_rbFrontCharge->setObjectName(QStringLiteral("rbFrontCharge"));
        m_rbFrontCharge->setGeometry(104, rows.Y, 70, 22);
        m_rbFrontCharge->setChecked(true);
        m_rbBackCharge = new QRadioButton(QStringLiteral("后端"), p);
        m_rbBackCharge->setObjectName(QStringLiteral("rbBackCharge"));
        m_rbBackCharge->setGeometry(184, rows.Y, 70, 22);
        rows.Y += RowHeight;
    }
    const QString priceFormat = order ? QStringLiteral("0.00") : QStringLiteral("0.0000");
    m_edPrice = rows.Amount("edPrice", QStringLiteral("单位净值"));
    m_edPrice->DisplayFormat = priceFormat;
    // The rate edit with its own label (hidden with it) and a "%" after it.
    m_lblFee = AddLabel(p, "lblFee", verb + QStringLiteral("费率"), LabelLeft, rows.Y, 86);
    m_edFee = rows.Amount("edFee", QString());
    m_edFee->DisplayFormat = priceFormat;
    m_lblFeePercent = AddLabel(p, "lblFee_", QStringLiteral("%"), m_edFee->x() + m_edFee->width() + 4, m_edFee->y(), 20);
    // The second rate applies to back-end charging alone. It starts hidden because the front-end
    // button is the one checked above; rbFrontChargeClick and Execute show it when needed.
    if (sell) {
        m_lblFee2 = AddLabel(p, "lblFee2", QStringLiteral("申购费率"), LabelLeft, rows.Y, 86);
        m_edFee2 = rows.Amount("edFee2", QString());
        m_edFee2->DisplayFormat = priceFormat;
        m_lblFee2_ = AddLabel(p, "lblFee2_", QStringLiteral("%"), m_edFee2->x() + m_edFee2->width() + 4, m_edFee2->y(), 20);
        for (QWidget *w : std::initializer_list<QWidget *>{m_lblFee2, m_edFee2, m_lblFee2_})
            w->hide();
    }
    // The two rows are wrapped in lambdas because rows are laid out in the order they are created,
    // and that order differs by kind.
    const auto units = [&] {
        m_edQuantity = rows.Amount("edQuantity", verb + QStringLiteral("份数"));
    };
    const auto money = [&] {
        m_edAmount = rows.Money("edAmount", verb + QStringLiteral("金额"));
    };
    // The redemption asks for units first, the others for money.
    if (sell) {
        units();
        money();
    } else {
        money();
        units();
    }
    m_selPerson = rows.Drop("selPerson", QStringLiteral("人员"), true);
    if (buy) {
        m_lblGongShi = new QLabel(QStringLiteral("<u><font color=\"#0000ff\">计算公式</font></u>"), p);
        m_lblGongShi->setObjectName(QStringLiteral("lblGongShi"));
        m_lblGongShi->setGeometry(m_edQuantity->x() + m_edQuantity->width() + 8, m_edQuantity->y(), 70, 22);
        m_lblGongShi->setCursor(Qt::PointingHandCursor);
        // The filter routes the label's mouse events to eventFilter, which sets and clears the
        // hint.
        m_lblGongShi->installEventFilter(this);
    }
    rows.Finish();
    BindBaseControls();
    if (order) {
        for (TLsCalcuEdit *edit : {m_edPrice, m_edQuantity, m_edFee, m_edAmount})
            edit->setMaxLength(32767);
    }

    // A subscription only refills its lists here, while the other kinds go through selAcctCloseUp
    // and recalculate as well.
    AttachAddNew([this] {
        if (m_kind != TKind::OrderBuy)
            selAcctCloseUp();
        else
            FillLists(0);
    });
    if (!sell)
        AttachDictAddNew(m_SelBondCode, QStringLiteral("OpenFund"));
    if (!order) {
        m_selAcct->OnCloseUp = [this](QObject *) { selAcctCloseUp(); };
        m_SelBondCode->OnCloseUp = [this](QObject *) { SelBondCodeCloseUp(); };
        // The watched fields are the inputs of the calculation. The result field is left out
        // (units for a purchase, money for a redemption), so writing the result does not count as
        // a new input.
        QList<TLsCalcuEdit *> watched{m_edPrice, m_edFee};
        watched << (sell ? QList<TLsCalcuEdit *>{m_edQuantity, m_edFee2} : QList<TLsCalcuEdit *>{m_edAmount});
        for (TLsCalcuEdit *edit : watched) {
            edit->OnChange = [this](QObject *) { edPriceChange(); };
            stockdlg::OnExit(edit, [this] { edPriceExit(); });
        }
        // Qt emits clicked for user actions and not for setChecked, so code that sets these
        // buttons itself must also set the visibility of the rate rows, as Execute and ResetForNew
        // do.
        for (QRadioButton *rb : {m_rbFrontCharge, m_rbBackCharge})
            connect(rb, &QRadioButton::clicked, this, [this] { rbFrontChargeClick(); });
    } else {
        // A subscription has no change tracking; edPriceExit looks at the field values instead.
        for (TLsCalcuEdit *edit : {m_edPrice, m_edQuantity, m_edFee, m_edAmount})
            stockdlg::OnExit(edit, [this] { edPriceExit(); });
    }
}

TFundTradeDlgFm::~TFundTradeDlgFm() = default;

bool TFundTradeDlgFm::eventFilter(QObject *Watched, QEvent *Event)
{
    // The formula as the label's own hint; the program's hint timing stays as it is.
    if (Watched == m_lblGongShi) {
        if (Event->type() == QEvent::Enter)
            m_lblGongShi->setToolTip(Formula);
        else if (Event->type() == QEvent::Leave)
            m_lblGongShi->setToolTip(QString());
    }
    // The event is passed on in every case, so the label and the base class still handle it as
    // usual.
    return TFundDlgFm::eventFilter(Watched, Event);
}

// A form without the radio buttons counts as front-end.
bool TFundTradeDlgFm::BackEnd() const { return m_rbBackCharge && m_rbBackCharge->isChecked(); }

// --- lists --------------------------------------------------------------------------------------------

void TFundTradeDlgFm::FillLists(int KeepFundId)
{
    const int acct = m_selAcct->Key();
    const int currency = FundAcctCurrency(acct);
    // A redemption can only take from what the account holds, so it asks for held funds. The other
    // kinds offer funds by currency, provided the account is a fund account.
    if (m_kind == TKind::Sell) {
        FillHeldFundDropDown(currency, KeepFundId, m_SelBondCode, acct);
    } else if (isFundAcct(acct)) {
        FillFundDropDown(currency, m_SelBondCode);
        // Attached again on each fill, because the branch below removes the hook when the selected
        // account is not a fund account.
        AttachDictAddNew(m_SelBondCode, QStringLiteral("OpenFund"));
    } else {
        ClearDropDownList(m_SelBondCode);
        m_SelBondCode->OnAddNew = {};
    }
    auto *t = dynamic_cast<TStockTrans *>(Trans);
    auto *o = dynamic_cast<TFinanceOrderBuy *>(Trans);
    // The selection follows the fund in Trans, whichever of the two classes it has, so Trans must
    // be set before this runs. ResetForNew overrides it afterwards with the default fund.
    m_SelBondCode->SetKey(t ? t->ObjectID : o ? o->ObjectID : 0);
    FillMoneyAccts(m_selFundAcct, acct, m_editing ? m_editedMoneyAcct : 0);
}

// Refills the lists and recalculates for the new account. Dirty is raised first because the
// calculation clears it only on success; if it fails, leaving a field tries again.
void TFundTradeDlgFm::selAcctCloseUp()
{
    if (m_kind == TKind::Sell) {
        const bool own = m_editing && m_selAcct->Key() == m_editedAcct;
        FillLists(own ? m_editedFund : 0);
        Dirty = true;
        CalcAmount();
    } else {
        FillLists(0);
        Dirty = true;
        CalcQuantity();
    }
}

void TFundTradeDlgFm::SelBondCodeCloseUp()
{
    const int fund = m_SelBondCode->Key();
    if (fund <= 0)
        return;
    // The rate comes as a fraction and is shown as a percentage, so 0.015 becomes 1.5. The second
    // argument asks for the buying rate for everything but a redemption.
    m_edFee->SetValue(GetFundFeeRate(fund, m_kind != TKind::Sell) * 100);
}

// Shows the rate row that fits the charge mode and recalculates at once, without looking at Dirty.
// A purchase hides its rate when charged at the back end; a redemption keeps its own rate in both
// modes and adds the purchase rate for the back end.
void TFundTradeDlgFm::rbFrontChargeClick()
{
    if (m_kind == TKind::Buy) {
        const bool front = m_rbFrontCharge->isChecked();
        for (QWidget *w : std::initializer_list<QWidget *>{m_lblFee, m_lblFeePercent, m_edFee})
            w->setVisible(front);
        CalcQuantity();
    } else if (m_kind == TKind::Sell) {
        const bool back = m_rbBackCharge->isChecked();
        for (QWidget *w : std::initializer_list<QWidget *>{m_lblFee2, m_edFee2, m_lblFee2_})
            w->setVisible(back);
        CalcAmount();
    }
}

// --- live computations ---------------------------------------------------------------------------------

void TFundTradeDlgFm::edPriceExit()
{
    if (m_kind == TKind::OrderBuy) {
        // With fund, net value and money all present, leaving any of the fields calculates the
        // units anew. Until then nothing is written, so a half-filled form is left alone.
        if (m_SelBondCode->Key() > 0 && m_edPrice->Value() > 0 && m_edAmount->Value() > 0)
            CalcQuantity();
        return;
    }
    // Nothing changed since the last calculation, so a result the user corrected by hand is kept.
    if (!Dirty)
        return;
    if (m_kind == TKind::Buy)
        CalcQuantity();
    else
        CalcAmount();
}

void TFundTradeDlgFm::CalcQuantity()
{
    try {
        double amount = m_edAmount->Value();
        // The kind is tested first because a subscription has no radio buttons to ask. A back-end
        // purchase uses a rate of 0, whatever the hidden field still holds.
        double rate = (m_kind == TKind::OrderBuy || m_rbFrontCharge->isChecked()) ? m_edFee->Value() : 0;
        double quantity = 0;
        double fee = 0;
        TStockTrans::CalcTradeAmount(TTT_FundBuy, quantity, m_edPrice->Value(), m_SelBondCode->Key(), nullptr, amount, fee,
                                     rate, m_selAcct->Key());
        m_edQuantity->SetValue(quantity);
        // Reached only when the calculation succeeds. An exception is logged and not passed on;
        // the old quantity then stays in the field and Dirty is unchanged.
        Dirty = false;
    } catch (const std::exception &e) {
        LogEntityError(e, ClassName() + QStringLiteral(".CalcQuantity"));
    }
}

void TFundTradeDlgFm::CalcAmount()
{
    try {
        double rate = m_edFee->Value();
        double quantity = m_edQuantity->Value();
        double amount = 0;
        double fee = 0;
        TStockTrans::CalcTradeAmount(TTT_FundSell, quantity, m_edPrice->Value(), m_SelBondCode->Key(), nullptr, amount, fee,
                                     rate, m_selAcct->Key());
        // The subtraction is done in whole ten-thousandths, the unit CalcBackEndFee returns. An
        // amount of 1000 with a fee of 5 becomes (10000000 - 50000) / 10000 = 995.
        if (BackEnd())
            amount = (double(tenThousandths(amount)) - double(CalcBackEndFee())) / 10000;
        m_edAmount->SetValue(amount);
        Dirty = false;
    } catch (const std::exception &e) {
        LogEntityError(e, ClassName() + QStringLiteral(".CalcAmount"));
    }
}

void TFundTradeDlgFm::LoadBackEndBatches()
{
    const int acct = m_selAcct->Key();
    const int fund = m_SelBondCode->Key();
    if (acct <= 0 || fund <= 0 || !BackEnd())
        return;
    // The batches depend on account and fund alone, so changing units, net value or rate does not
    // query the database again.
    if (BatchesLoaded && acct == m_batchAcct && fund == m_batchFund)
        return;
    m_batches.clear();
    // Reset before the query, so that a failed one leaves 0 and not the figure of another fund.
    RedeemedUnits = 0;
    TLsQuery q;
    q.SetConnection(CurrentConnection);
    // The transaction being edited is excluded, otherwise its own units would count as already
    // redeemed. ChargeMode 1 is the value ControlsToTrans stores for back-end charging.
    if (q.OpenSQL(QStringLiteral("SELECT SUM(Sum1) as SellSum FROM TBTransaction WHERE TransType=30 AND ID<>%1 AND "
                                 "AcctNo1=%2 AND AssetID1=%3 AND ChargeMode=1")
                      .arg(TransId)
                      .arg(acct)
                      .arg(fund),
                  jet::FetchMode::ForwardOnly)
        && !q.Eof())
        RedeemedUnits = q.FieldByName(u"SellSum")->AsCurrency().raw;
    // The order by date and ID matters: CalcBackEndFee uses the batches up from the front, oldest
    // first.
    if (q.OpenSQL(QStringLiteral("SELECT Sum1, Price FROM TBTransaction WHERE TransType in (27, 28, 29) AND AcctNo1=%1 "
                                 "AND AssetID1=%2 AND ChargeMode=1 ORDER BY TDate,ID")
                      .arg(acct)
                      .arg(fund),
                  jet::FetchMode::ForwardOnly)) {
        while (!q.Eof()) {
            // Units and net value are both held in ten-thousandths, so a net value of 1.25 is
            // stored as 12500. CalcBackEndFee relies on this scale.
            m_batches.push_back({q.FieldByName(u"Sum1")->AsCurrency().raw, std::llrint(q.FieldByName(u"Price")->AsFloat() * 10000)});
            q.Next();
        }
    }
    // An empty result counts as loaded too. ResetForNew and Execute clear the flag to force a new
    // read.
    BatchesLoaded = true;
    m_batchAcct = acct;
    m_batchFund = fund;
}

// Returns the fee in ten-thousandths, charging the redeemed units batch by batch at the net value
// each was bought at. If the batches run out first, the remaining units add no fee.
qint64 TFundTradeDlgFm::CalcBackEndFee()
{
    LoadBackEndBatches();
    if (m_edQuantity->Value() == 0 || m_edFee2->Value() == 0)
        return 0;
    // Skip the units that earlier back-end redemptions used, oldest batch first.
    qint64 used = -RedeemedUnits;
    size_t first = 0;
    // The walk stops in the batch where used turns negative; its unused part is then -used. With
    // RedeemedUnits standing at -120 units and batches of 100 and 50, used goes 120, 20, -30, so
    // the second batch is first with 30 units open.
    for (; first < m_batches.size(); ++first) {
        used -= m_batches[first].Quantity;
        if (used < 0)
            break;
    }
    // The earlier redemptions took all the batches, so there is nothing left to charge.
    if (first >= m_batches.size())
        return 0;
    // The percentage becomes ten-thousandths of a fraction: 1.5 gives 0.015 and then 150.
    const qint64 rate = tenThousandths(m_edFee2->Value() / 100);
    qint64 left = tenThousandths(m_edQuantity->Value());
    qint64 fee = 0;
    for (size_t i = first; i < m_batches.size(); ++i) {
        // Only the first batch can be partly used; the later ones are open in full.
        const qint64 open = i == first ? -used : m_batches[i].Quantity;
        const qint64 taken = std::min(open, left);
        // Each batch's fee to whole cents before it is added.
        const long double cents = static_cast<long double>(m_batches[i].NetValue) * taken * rate * 100 / 1e12L;
        // The three factors each carry a scale of 10000, which the division by 1e12 removes, and
        // the 100 turns the result into cents. For 100 units at 1.25 and 1.5%: 12500 * 1000000 *
        // 150 * 100 / 1e12 = 187.5, rounded to 188 cents, which adds 18800. The long double keeps
        // the product from overflowing 64-bit integers.
        fee += std::llrint(cents) * 100;
        left -= taken;
        if (left <= 0)
            break;
    }
    return fee;
}

// --- the operations ---------------------------------------------------------------------------------

void TFundTradeDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    // Cleared before FillLists, which would otherwise pass on the cash account of the transaction
    // edited before.
    m_editing = false;
    m_selAcct->SetKey(DefAcctId);
    FillLists(0);
    // Set after FillLists, because that call fills the cash accounts and makes its own fund
    // selection.
    m_selFundAcct->SetKey(LastFundAcctId);
    m_SelBondCode->SetKey(DefObjectId);
    if (m_rbFrontCharge) {
        m_rbFrontCharge->setChecked(true);
        for (QWidget *w : std::initializer_list<QWidget *>{m_lblFee, m_lblFeePercent, m_edFee})
            w->setVisible(true);
        if (m_edFee2)
            for (QWidget *w : std::initializer_list<QWidget *>{m_lblFee2, m_edFee2, m_lblFee2_})
                w->setVisible(false);
    }
    QList<TLsCalcuEdit *> zero{m_edPrice, m_edAmount, m_edQuantity};
    // For a subscription the rate is not zeroed, so it carries over from the previous entry.
    if (m_kind != TKind::OrderBuy)
        zero << m_edFee;
    if (m_edFee2)
        zero << m_edFee2;
    for (TLsCalcuEdit *edit : zero)
        edit->SetValue(0);
    m_selPerson->SetKey(0);
    Dirty = false;
    // The entry just saved may have changed the batches of the same account and fund, so they must
    // be read again.
    BatchesLoaded = false;
    RedeemedUnits = 0;
}

int TFundTradeDlgFm::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(0, m_selPerson);
    if (ATrans) {
        auto *t = dynamic_cast<TStockTrans *>(ATrans);
        auto *o = dynamic_cast<TFinanceOrderBuy *>(ATrans);
        // The subscription has its own class, apart from the one used for purchase and redemption.
        // A mismatch ends with -1 before Trans is touched or the form shown.
        if (m_kind == TKind::OrderBuy ? !o : !t)
            return -1;
        Trans = ATrans;
        m_editing = true;
        m_editedAcct = t ? t->SecuAcct : o->SecuAcct;
        m_editedFund = t ? t->ObjectID : o->ObjectID;
        m_editedMoneyAcct = t ? t->CashAcct : o->CashAcct;
        FillFundAccts(m_selAcct, m_editedAcct);
        DefAcctId = m_editedAcct;
        m_selAcct->SetKey(m_editedAcct);
        FillLists(m_kind == TKind::Sell ? m_editedFund : 0);
        m_selFundAcct->SetKey(m_editedMoneyAcct);
        m_selPerson->SetKey(ATrans->PersonID);
        m_SelBondCode->SetKey(m_editedFund);
        m_edPrice->SetValue(ATrans->Price);
        if (m_kind == TKind::OrderBuy) {
            // Commission holds the rate as a percentage, just as ControlsToTrans takes it from the
            // field, and not a sum of money.
            m_edFee->SetValue(ATrans->Commission.toDouble());
            m_edQuantity->SetValue(o->Quantity.toDouble());
            m_edAmount->SetValue(o->GetAmount().toDouble());
        } else {
            const bool back = ATrans->ChargeMode == 1;
            (back ? m_rbBackCharge : m_rbFrontCharge)->setChecked(true);
            if (m_kind == TKind::Buy) {
                m_edFee->SetValue(back ? 0 : ATrans->Commission.toDouble());
                for (QWidget *w : std::initializer_list<QWidget *>{m_lblFee, m_lblFeePercent, m_edFee})
                    w->setVisible(!back);
            } else {
                m_edFee->SetValue(ATrans->Commission.toDouble());
                m_edFee2->SetValue(back ? ATrans->Commission2.toDouble() : 0);
                for (QWidget *w : std::initializer_list<QWidget *>{m_lblFee2, m_edFee2, m_lblFee2_})
                    w->setVisible(back);
                // The cached redemptions leave out one particular transaction, so a newly loaded
                // one needs its own read.
                BatchesLoaded = false;
                RedeemedUnits = 0;
            }
            m_edQuantity->SetValue(t->GetQuantity().toDouble());
            m_edAmount->SetValue(t->GetAmount().toDouble());
            // Stored figures stand until the user changes an input; otherwise leaving a field
            // would overwrite them with calculated ones.
            Dirty = false;
        }
    } else {
        FillFundAccts(m_selAcct, -1);
        switch (m_kind) {
        case TKind::Buy: TakeOwnTrans(std::make_unique<TFundBuy>(Mode)); break;
        case TKind::Sell: TakeOwnTrans(std::make_unique<TFundSell>(Mode)); break;
        case TKind::OrderBuy: TakeOwnTrans(std::make_unique<TFundOrderBuy>(TTransTableKind(Mode))); break;
        }
        ResetForNew();
    }
    return ShowModal();
}

bool TFundTradeDlgFm::Validate()
{
    if (!TTransDlgFm::Validate() || !CheckAccounts())
        return false;
    if (!CheckAmount(m_edPrice, QStringLiteral("请输入单位净值"), QStringLiteral("单位净值不能为零和负数")))
        return false;
    // The last argument lets a rate of zero pass; as the message says, only negative rates are
    // refused.
    if (!CheckAmount(m_edFee, QStringLiteral("请输入费率"), QStringLiteral("费率不能为负数"), true))
        return false;
    const auto amount = [this] {
        return CheckAmount(m_edAmount, QStringLiteral("请输入交易金额"), QStringLiteral("交易金额不能为零和负数"));
    };
    const auto units = [this] {
        return CheckAmount(m_edQuantity, QStringLiteral("请输入交易数量"), QStringLiteral("交易数量不能为零和负数"));
    };
    // The checks follow the order of the rows on the form, units first for a redemption and money
    // first otherwise, so the first message concerns the upper field.
    if (m_kind == TKind::Sell ? !(units() && amount()) : !(amount() && units()))
        return false;
    // Asked last, once all other checks have passed, and only for a subscription that is already
    // stored. Answering no makes validation fail and nothing is copied.
    if (m_kind == TKind::OrderBuy && TransId != 0
        && !AskYesNo(QStringLiteral("修改“认购”记录，会删除“认购确认”操作所生成的记录\n是否继续？")))
        return false;
    return true;
}

void TFundTradeDlgFm::ControlsToTrans()
{
    const int acct = m_selAcct->Key();
    const int fund = m_SelBondCode->Key();
    if (m_kind == TKind::OrderBuy) {
        auto *o = dynamic_cast<TFinanceOrderBuy *>(Trans);
        if (!o)
            return;
        o->SecuAcct = acct;
        o->ObjectID = fund;
        o->CashAcct = MoneyAcct();
        // The net value of a subscription goes through the money type, so it is kept to four
        // decimal places at most; the other kinds store the field's value directly.
        o->Price = EditMoney(m_edPrice->text()).toDouble();
        o->Commission = EditMoney(m_edFee->text());
        o->Quantity = EditMoney(m_edQuantity->text());
        o->SetAmount(EditMoney(m_edAmount->text()));
        o->PersonID = qMax(0, m_selPerson->Key());
    } else {
        auto *t = dynamic_cast<TStockTrans *>(Trans);
        if (!t)
            return;
        const bool back = BackEnd();
        t->SetSecuAcct(acct);
        t->ObjectID = fund;
        t->CashAcct = MoneyAcct();
        t->Price = m_edPrice->Value();
        t->SetQuantity(EditMoney(m_edQuantity->text()));
        t->ChargeMode = back ? 1 : 0;
        t->SetAmount(EditMoney(m_edAmount->text()));
        t->PersonID = qMax(0, m_selPerson->Key());
        // Quantity, net value and amount must already be set on the transaction here, since the
        // total fee is derived from them. The product stays in ten-thousandths like the raw
        // amounts.
        const double units = double(t->GetQuantity().raw) * t->Price;
        if (m_kind == TKind::Buy) {
            // A back-end purchase stores no rate, even if the hidden field still holds one.
            t->Commission = back ? Currency() : EditMoney(m_edFee->text());
            // The fee of a purchase is the money paid beyond the value of the units: 10150 paid
            // for 8000 units at 1.25 leaves 150.
            t->TotalFee = Currency::fromRaw(std::llrint(double(t->GetAmount().raw) - units));
        } else {
            t->Commission = EditMoney(m_edFee->text());
            t->Commission2 = back ? EditMoney(m_edFee2->text()) : Currency();
            // For a redemption the fee is what the value of the units exceeds the money received
            // by: 1000 units at 1.25 paying out 1240 give 10. A back-end fee is included, because
            // CalcAmount already took it off the amount.
            t->TotalFee = Currency::fromRaw(std::llrint(units - double(t->GetAmount().raw)));
        }
    }
    // The next new entry starts with this cash account and fund, which ResetForNew reads back.
    LastFundAcctId = MoneyAcct();
    DefObjectId = fund;
}
