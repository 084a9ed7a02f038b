/*
 * Builds and runs the dialog that confirms what came of a subscription: the security allotted, its
 * price, quantity and fee, and the money returned. LoadAllotment copies the operation behind
 * Operat() into the controls, and leaving a field runs edPriceExit to renew the total and the
 * refund. On saving, the controls are checked, copied back into the same operation and written
 * through it. Derived dialogs join in through FillObjects, CashBase, LoadExtra and StoreExtra.
 * Once destruction begins, m_quiet stops the recalculation.
 */
#include "MarkBuyDlg.h"
#include "RefusedWrite.h"
#include "TypedFields.h"

#include "EntryKit.h"
#include "StockDlgCommon.h"
#include "TransDlg.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "tvDatetimePicker.h"

#include "FillDropDown.h"
#include "Subscription.h"
#include "BusinessUT.h"
#include "tvUtils.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

using namespace entrykit;

namespace {
constexpr int LeftField = 124;
constexpr int LeftWidth = 200;
constexpr int RightLabel = 348;
constexpr int RightField = 448;
constexpr int RightWidth = 150;
// 448 + 150 + 14 = 612: the right column's end plus a margin; the two buttons are placed back from
// this edge.
constexpr int PanelWidth = RightField + RightWidth + 14;

// Whole cents of a shown amount, so that sums are compared as the user reads them.
qint64 cents(double Value) { return qint64(std::nearbyint(Value * 100.0)); }
} // namespace

// Lays out two columns with one running y: each helper first moves y down a row, then places a
// label and its field. The order of the calls is therefore the order on screen.
TMarkBuyDlgFm::TMarkBuyDlgFm(const TWords &Words, QWidget *parent) : TDialogForm(parent), m_words(Words)
{
    setWindowTitle(Words.Caption);
    QWidget *panel = ClientPanel();
    int y = 14;
    edTransDate = AddDate(panel, LeftField, y);
    // The label's object name is "lb" plus the field's name, so selAcct gets lbselAcct.
    const auto leftDrop = [&](const char *Name, const QString &Label, bool AllowNone) {
        y += RowHeight;
        AddLabel(panel, (QByteArray("lb") + Name).constData(), Label, LabelLeft, y, LeftField - LabelLeft - 4);
        return AddDropDown(panel, Name, LeftField, y, LeftWidth, AllowNone);
    };
    const auto leftAmount = [&](const char *Name, const QString &Label, const QString &Format) {
        y += RowHeight;
        AddLabel(panel, (QByteArray("lb") + Name).constData(), Label, LabelLeft, y, LeftField - LabelLeft - 4);
        return AddAmount(panel, Name, LeftField, y, 140, Format);
    };
    selAcct = leftDrop("selAcct", Words.Acct, false);
    selFundAcct = leftDrop("selFundAcct", QStringLiteral("资金账户"), true);
    SelOrderBuyCode = leftDrop("SelOrderBuyCode", Words.Order, false);
    edAppCash = leftAmount("edAppCash", Words.AppCash, QStringLiteral("0.00"));
    // Without Words.Fund these three pointers stay null, so code that touches them has to test the
    // flag first, as the Cents step below does.
    if (Words.Fund) {
        edSavingRate = leftAmount("edSavingRate", QStringLiteral("同业存款利率(%)"), QStringLiteral("0.00##"));
        edInterest = leftAmount("edInterest", QStringLiteral("认购金利息"), QStringLiteral("0.00"));
        edCashSum = leftAmount("edCashSum", QStringLiteral("认购金本息合计"), QStringLiteral("0.00"));
        edCashSum->setEnabled(false);
        RefuseMinus(edSavingRate);
    }
    selPerson = leftDrop("selPerson", QStringLiteral("人员"), true);
    y += RowHeight;
    edDescription = AddDescription(panel, LeftField, y, LeftWidth);
    LimitEditBytes(edDescription, 50);
    // Kept before y goes back to the top for the right column; the button row needs the lower end
    // of both.
    const int leftBottom = y + RowHeight;

    y = 14;
    cbSign = new QCheckBox(QStringLiteral("中签"), panel);
    cbSign->setObjectName(QStringLiteral("cbSign"));
    cbSign->setGeometry(RightField, y, RightWidth, 22);
    cbSign->setChecked(true);
    const auto right = [&](const char *Name, const QString &Label) {
        y += RowHeight;
        AddLabel(panel, (QByteArray("lb") + Name).constData(), Label, RightLabel, y, RightField - RightLabel - 4);
    };
    right("selCode", Words.Code);
    selCode = AddDropDown(panel, "selCode", RightField, y, RightWidth, true);
    right("edPrice", QStringLiteral("中签价格"));
    edPrice = AddAmount(panel, "edPrice", RightField, y, RightWidth, QStringLiteral("0.00##"));
    right("edQuantity", QStringLiteral("中签数量"));
    edQuantity = AddAmount(panel, "edQuantity", RightField, y, RightWidth,
                           Words.Fund ? QStringLiteral("0.00") : QStringLiteral("0.##"));
    right("edFee", Words.Fee);
    edFee = AddAmount(panel, "edFee", RightField, y, RightWidth);
    right("edBuytotal", QStringLiteral("购买金额合计"));
    edBuytotal = AddAmount(panel, "edBuytotal", RightField, y, RightWidth);
    right("edReturnCash", Words.Refund);
    edReturnCash = AddAmount(panel, "edReturnCash", RightField, y, RightWidth);
    for (TLsCalcuEdit *edit : {edFee, edBuytotal, edReturnCash, edAppCash})
        edit->Cents = true;
    if (Words.Fund)
        edInterest->Cents = edCashSum->Cents = true;
    // Nothing of an allotment runs the other way: shares, fee, purchase and refund are never negative.
    for (TLsCalcuEdit *edit : {edQuantity, edFee, edBuytotal, edReturnCash})
        edit->Sign = entrycheck::TSign::NotNegative;
    // The application's own facts are shown but cannot be edited here; only its outcome is
    // entered.
    for (QWidget *w : {static_cast<QWidget *>(selAcct), static_cast<QWidget *>(selFundAcct),
                       static_cast<QWidget *>(SelOrderBuyCode), static_cast<QWidget *>(edAppCash)})
        w->setEnabled(false);

    // Shares have six rows under the first on either side, so both columns end level. The three
    // interest rows make the left one longer for funds, and qMax then follows it.
    const int bottom = qMax(leftBottom, y + RowHeight) + 8;
    btnSaveExit = new QPushButton(QStringLiteral("保存"), panel);
    btnSaveExit->setObjectName(QStringLiteral("btnSaveExit"));
    btnSaveExit->setProperty("Tag", 1); // keeps its own caption
    btnSaveExit->setGeometry(PanelWidth - 184, bottom, 80, 26);
    btnCancel = new QPushButton(QStringLiteral("取消"), panel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(PanelWidth - 94, bottom, 80, 26);
    PreparePanel(panel, PanelWidth, bottom + 36);

    ChainTabs({edTransDate, selAcct, selFundAcct, SelOrderBuyCode, edAppCash});
    // Qt emits clicked for the user's action only, not for setChecked, so LoadAllotment can set
    // the box without emptying the fields through cbSignClick.
    connect(cbSign, &QCheckBox::clicked, this, [this] { cbSignClick(); });
    connect(btnSaveExit, &QPushButton::clicked, this, &TMarkBuyDlgFm::btnSaveExitClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // These four feed the total or the refund, so leaving any of them recalculates.
    for (TLsCalcuEdit *edit : {edPrice, edQuantity, edFee, edBuytotal})
        stockdlg::OnExit(edit, [this] { edPriceExit(); });
    // No recalculation hangs on the refund's own exit: a typed refund stands until one of the four
    // fields above is left or the box is clicked.
    stockdlg::OnExit(edReturnCash, {});
}

TMarkBuyDlgFm::~TMarkBuyDlgFm() { Quiet(); }

void TMarkBuyDlgFm::Quiet()
{
    // Set before the focus is cleared, because losing the focus can run edPriceExit, which must
    // already find the flag and return without calling the virtual CashBase on a half-destroyed
    // dialog.
    m_quiet = true;
    if (QWidget *w = focusWidget())
        w->clearFocus();
}

Currency TMarkBuyDlgFm::Stored(double Value) { return Currency::fromDouble(Value); }

double TMarkBuyDlgFm::CashBase() const { return edAppCash->Value(); }

bool TMarkBuyDlgFm::LoadAllotment(int TransId)
{
    TFinanceMarkBuyOperat &op = Operat();
    op.Clear();
    // Refused before any control is touched: a transaction counts only when its chain has a stored
    // application step. The operation has been cleared by then.
    if (TransId <= 0 || !op.Load(TransId) || !op.OrderStep || op.OrderStep->ID <= 0)
        return false;
    // The lists are filled before the SetKey calls below, which choose among their entries.
    FillAcctDropDown(0, 0, selAcct, 1, QString(), op.SecuAcct > 0 ? op.SecuAcct : -1);
    FillAcctDropDown(0, 0, selFundAcct, 1, QString(), op.CashAcct > 0 ? op.CashAcct : -1);
    FillObjects();
    FillPersonDropDown(0, selPerson);
    edTransDate->SetDate(op.TDate);
    selPerson->SetKey(op.PersonID);
    edDescription->setText(op.Description);
    selAcct->SetKey(op.SecuAcct);
    SelOrderBuyCode->SetKey(op.ObjectID);
    selFundAcct->SetKey(op.CashAcct);
    edAppCash->SetValue(op.OrderAmount.toDouble());
    // A confirmed chain that allotted nothing shows the box unticked; a new one ticked.
    const bool confirmed = (op.AllotStep && op.AllotStep->ID > 0) || (op.RefundStep && op.RefundStep->ID > 0);
    cbSign->setChecked(op.AllotObjectID != 0 || !confirmed);
    selCode->SetKey(op.AllotObjectID);
    edPrice->SetValue(op.AllotPrice.toDouble());
    edQuantity->SetValue(op.AllotQuantity.toDouble());
    edFee->SetValue(op.AllotFee.toDouble());
    edBuytotal->SetValue(op.AllotAmount.toDouble());
    edReturnCash->SetValue(op.RefundAmount.toDouble());
    // Done here as well as in cbSignClick, since setChecked does not run that handler.
    for (QWidget *w : {static_cast<QWidget *>(selCode), static_cast<QWidget *>(edPrice),
                       static_cast<QWidget *>(edQuantity), static_cast<QWidget *>(edFee),
                       static_cast<QWidget *>(edBuytotal)})
        w->setEnabled(cbSign->isChecked());
    // Comes before the recalculation because CashBase may depend on the kind's own values, such as
    // interest added to the application money.
    LoadExtra();
    // Works the total and refund out again from the loaded figures. The loaded total stays as it
    // is when price or quantity is zero.
    edPriceExit();
    return true;
}

void TMarkBuyDlgFm::cbSignClick()
{
    const bool sign = cbSign->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(selCode), static_cast<QWidget *>(edPrice),
                       static_cast<QWidget *>(edQuantity), static_cast<QWidget *>(edFee),
                       static_cast<QWidget *>(edBuytotal)})
        w->setEnabled(sign);
    // With price and quantity at 0, edPriceExit leaves the total at 0 and returns the whole base
    // as refund. Ticking the box again does not bring the old figures back.
    if (!sign) {
        selCode->SetKey(0);
        for (TLsCalcuEdit *edit : {edPrice, edQuantity, edFee, edBuytotal})
            edit->SetValue(0);
    }
    edPriceExit();
}

// With price 10, quantity 500, fee 5 and a base of 20000, the total becomes 5005.00 and the refund
// 14995.00. Without a positive price and quantity a typed total is kept, and the refund is taken
// from that.
void TMarkBuyDlgFm::edPriceExit()
{
    if (m_quiet)
        return;
    const double price = edPrice->Value();
    const double quantity = edQuantity->Value();
    if (price > 0 && quantity > 0)
        edBuytotal->SetValue(RoundCents(price * quantity + edFee->Value()).toDouble());
    // Without a positive base there is nothing to subtract from, so the refund keeps its value.
    const double base = CashBase();
    if (base > 0)
        edReturnCash->SetValue(RoundCents(cbSign->isChecked() ? base - edBuytotal->Value() : base).toDouble());
}

// Checks run from top to bottom and stop at the first refusal. The closing one needs total and
// refund to make up the base exactly: 10000.00 passes with 5005.00 and 4995.00, and fails with
// 4994.99.
bool TMarkBuyDlgFm::ValidateAllotment()
{
    // Returns false so that a check can warn, move the focus and leave in one statement.
    const auto refuse = [](const QString &Text, QWidget *Focus) {
        ShowMsgBox(Text);
        if (Focus)
            Focus->setFocus();
        return false;
    };
    // Comes first, so that the checks below read fields whose typed text has been accepted.
    if (!AcceptTypedFields(this))
        return false;
    if (edTransDate->Date() <= 0)
        return refuse(QStringLiteral("请输入正确的日期格式"), edTransDate);
    if (selAcct->Key() <= 0)
        return refuse(QStringLiteral("请选择一个证券账户"), selAcct);
    if (SelOrderBuyCode->Key() <= 0)
        return refuse(QStringLiteral("请选择一个申购证券"), SelOrderBuyCode);
    // The money account may be left empty. Two accounts are compared only when both currencies are
    // known, that is above 0.
    if (selFundAcct->Key() > 0) {
        const int secuCurr = TTransDlgFm::GetAcctCurrency(selAcct->Key(), false);
        const int cashCurr = TTransDlgFm::GetAcctCurrency(selFundAcct->Key(), false);
        if (secuCurr > 0 && cashCurr > 0 && secuCurr != cashCurr)
            return refuse(QStringLiteral("请选择一个资金账户"), selFundAcct);
    }
    // An unticked box needs no security, price or quantity; the sum check still applies to it.
    if (cbSign->isChecked()) {
        if (selCode->Key() <= 0)
            return refuse(m_words.NoCode, selCode);
        if (edPrice->Value() <= 0)
            return refuse(QStringLiteral("中签价格不能为零和负数"), edPrice);
        if (edQuantity->text().trimmed().isEmpty())
            return refuse(QStringLiteral("请输入中签数量"), edQuantity);
    }
    // Compared in whole cents: amounts shown with two decimals must add up as shown.
    if (cents(CashBase()) != cents(edBuytotal->Value()) + cents(edReturnCash->Value()))
        return refuse(m_words.SumMismatch, edReturnCash);
    return true;
}

void TMarkBuyDlgFm::StoreAllotment()
{
    TFinanceMarkBuyOperat &op = Operat();
    op.SetTransDate(edTransDate->Date());
    op.Description = edDescription->text();
    // Keys below zero are stored as 0, which stands for no choice here and in the other keys.
    op.SecuAcct = qMax(0, selAcct->Key());
    op.ObjectID = qMax(0, SelOrderBuyCode->Key());
    op.CashAcct = qMax(0, selFundAcct->Key());
    // An unticked box leaves 0 here, and LoadAllotment shows a confirmed chain with 0 as unticked
    // again.
    op.AllotObjectID = qMax(0, selCode->Key());
    op.AllotPrice = Stored(edPrice->Value());
    op.AllotQuantity = Stored(edQuantity->Value());
    op.AllotFee = Stored(edFee->Value());
    op.AllotAmount = Stored(edBuytotal->Value());
    op.RefundAmount = Stored(edReturnCash->Value());
    op.PersonID = qMax(0, selPerson->Key());
    // Runs after the shared values are in the operation and before it is saved.
    StoreExtra();
}

void TMarkBuyDlgFm::btnSaveExitClick()
{
    if (!ValidateAllotment())
        return;
    StoreAllotment();
    // The dialog closes only after a successful save; otherwise it stays open with the entries in
    // place.
    if (WriteOrSay(QStringLiteral("保存失败"), [&] { return Operat().Save(); }))
        accept();
}
