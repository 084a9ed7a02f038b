/*
 * Runs the entry of a currency exchange between two accounts. Execute loads a given TXfer into the
 * controls, or creates a transaction of its own and clears the form, and then shows the dialog;
 * Validate checks the controls and ControlsToTrans writes them into the transaction. The chosen
 * accounts decide the two currencies, from which CurrencyLabels derives the names, the offered
 * rate and the layout of the amount line. AmountsChanged links the change handlers of the two
 * amounts with their focus-out handlers, so code that fills the amounts has to clear it
 * afterwards.
 */
#include "CurrChgXferDlg.h"

#include "EntryDialogs.h"
#include "EntryKit.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "tvDatetimePicker.h"

#include "Transfer.h"

#include "FillDropDown.h"

#include <QEvent>

using namespace entrykit;

namespace {
// Cash, current, credit card, cheque and foreign-exchange accounts.
constexpr TKindSet ConvertAcctKinds = KindSet({1, 2, 3, 4, 12});
// Left edge shared by the date, account, person and description fields and by the paid amount
// until CurrencyLabels moves it.
constexpr int CurrChgXferField = 84;
} // namespace

TCurrChgXferDlgFm::TCurrChgXferDlgFm(QWidget *parent) : TTransDlgFm(parent)
{
    setObjectName(QStringLiteral("CurrChgXferDlgFm"));
    setWindowTitle(QStringLiteral("货币兑换"));
    QWidget *panel = RzPanel1();
    PreparePanel(panel, 420, 240);
    AddDate(panel, CurrChgXferField, 14);
    AddLabel(panel, "lbAcctOut", QStringLiteral("换出账户"), LabelLeft, 46, 66);
    selAcctOut = AddDropDown(panel, "selAcctOut", CurrChgXferField, 46, 230, false);
    AddLabel(panel, "lbAcctIn", QStringLiteral("换入账户"), LabelLeft, 78, 66);
    selAcctIn = AddDropDown(panel, "selAcctIn", CurrChgXferField, 78, 230, false);
    Rate = std::make_unique<TRateLine>(panel, QStringLiteral("兑换比率为"), "Label6", LabelLeft, 110);
    Rate->edRate->FieldName = QStringLiteral("兑换牌价"); // the labels around it name the currencies
    LbOutCurr = AddLabel(panel, "LbOutCurr", QStringLiteral("转出金额"), LabelLeft, 142);
    edAmountOut = AddAmount(panel, "edAmountOut", CurrChgXferField, 142, 100);
    edAmountOut->Cents = true;
    Label3 = AddLabel(panel, "Label3", QStringLiteral("兑换为"), 190, 142);
    LbInCurr = AddLabel(panel, "LbInCurr", QStringLiteral("转入金额"), 230, 142);
    edAmountIn = AddAmount(panel, "edAmountIn", 290, 142, 100);
    edAmountIn->Cents = true;
    AddLabel(panel, "lbPerson", QStringLiteral("人员"), LabelLeft, 174, 66);
    selPerson = AddDropDown(panel, "selPerson", CurrChgXferField, 174, 230, true);
    AddDescription(panel, CurrChgXferField, 206, 306);
    BindBaseControls();
    ChainTabs({edTransDate(), selAcctOut, selAcctIn, Rate->edRate, edAmountOut, edAmountIn, selPerson, edDescription()});

    AttachAcctAddNew(selAcctOut, 0, [this](int) { CurrencyLabels(); });
    AttachAcctAddNew(selAcctIn, 0, [this](int) { CurrencyLabels(); });
    AttachDictAddNew(selPerson, QStringLiteral("FAMILY"));
    selAcctOut->OnCloseUp = [this](QObject *) { CurrencyLabels(); };
    selAcctIn->OnCloseUp = [this](QObject *) { CurrencyLabels(); };
    Rate->LbCurr1->OnClick = [this] { LbCurr1Click(); };
    Rate->LbCurr2->OnClick = [this] { LbCurr1Click(); };
    edAmountOut->OnChange = [this](QObject *) { AmountsChanged = true; };
    edAmountIn->OnChange = [this](QObject *) { AmountsChanged = true; };
    // Leaving an amount field is noticed through eventFilter, which calls the exit handler of that
    // field.
    edAmountOut->installEventFilter(this);
    edAmountIn->installEventFilter(this);
}

TCurrChgXferDlgFm::~TCurrChgXferDlgFm() = default;

int TCurrChgXferDlgFm::outCurrency() const
{
    // -1 stands for no account chosen. Two unchosen accounts therefore compare as equal
    // currencies.
    return selAcctOut->Key() > 0 ? GetAcctCurrency(selAcctOut->Key(), true) : -1;
}

int TCurrChgXferDlgFm::inCurrency() const { return selAcctIn->Key() > 0 ? GetAcctCurrency(selAcctIn->Key(), true) : -1; }

void TCurrChgXferDlgFm::CurrencyLabels()
{
    const int out = outCurrency();
    const int in = inCurrency();
    const QString outName = CurrencyName(out);
    const QString inName = CurrencyName(in);
    Rate->SetNames(outName, inName);
    // Equal currencies, two unchosen accounts (-1 and -1) included, give the rate 1. With just one
    // currency known the rate stays as it was.
    if (out == in)
        Rate->SetRate(1);
    else if (out > 0 && in > 0)
        Rate->SetRate(KnownRate(out, in));
    LbOutCurr->setText(QStringLiteral("转出") + outName);
    LbInCurr->setText(QStringLiteral("转入") + inName);
    LbOutCurr->resize(TextWidth(LbOutCurr, LbOutCurr->text()) + 2, LbOutCurr->height());
    LbInCurr->resize(TextWidth(LbInCurr, LbInCurr->text()) + 2, LbInCurr->height());
    // The line is laid out from left to right, each control placed from the one before it, so the
    // order of these moves matters. QRect::right() is one pixel short of the edge: a field at 84
    // that is 100 wide has right() 183, and Label3 goes to 189.
    edAmountOut->move(LbOutCurr->x() + TextWidth(LbOutCurr, LbOutCurr->text()) + 5, edAmountOut->y());
    Label3->move(edAmountOut->geometry().right() + 1 + 5, Label3->y());
    LbInCurr->move(Label3->x() + TextWidth(Label3, Label3->text()) + 5, LbInCurr->y());
    edAmountIn->move(LbInCurr->x() + TextWidth(LbInCurr, LbInCurr->text()) + 5, edAmountIn->y());
}

// Serves a click on either currency label. The line is turned round first, because the rate
// offered next depends on the new Direction: out to in for 1, in to out otherwise.
void TCurrChgXferDlgFm::LbCurr1Click()
{
    Rate->Invert();
    const int out = outCurrency();
    const int in = inCurrency();
    if (out > 0 && in > 0)
        Rate->SetRate(out == in ? 1 : Rate->Direction == 1 ? KnownRate(out, in) : KnownRate(in, out));
    Rate->Layout();
    Rate->edRate->setFocus();
}

// Computes the received amount from the paid one, but only while the received amount is zero or
// below, so a figure already entered there survives. With 100 paid and 0 received, the field gets
// Forward(100). The flag is cleared in both cases, so leaving the field again without typing
// changes nothing.
void TCurrChgXferDlgFm::edAmountOutExit()
{
    if (!AmountsChanged || Rate->LbCurr2->text().isEmpty())
        return;
    if (EditMoney(edAmountIn->text()) <= Currency())
        edAmountIn->setText(MoneyText(Rate->Forward(EditMoney(edAmountOut->text()))));
    AmountsChanged = false;
}

// The mirror of edAmountOutExit: Backward fills the paid amount while that is still zero or below.
void TCurrChgXferDlgFm::edAmountInExit()
{
    if (!AmountsChanged || Rate->LbCurr2->text().isEmpty())
        return;
    if (EditMoney(edAmountOut->text()) <= Currency())
        edAmountOut->setText(MoneyText(Rate->Backward(EditMoney(edAmountIn->text()))));
    AmountsChanged = false;
}

bool TCurrChgXferDlgFm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == edAmountOut)
            edAmountOutExit();
        else if (watched == edAmountIn)
            edAmountInExit();
    }
    return TTransDlgFm::eventFilter(watched, event);
}

int TCurrChgXferDlgFm::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(0, selPerson);
    if (ATrans) {
        auto *t = dynamic_cast<TXfer *>(ATrans);
        // A transaction of another class cannot be edited here: -1 is returned and the dialog is
        // not shown.
        if (!t)
            return -1;
        Trans = t;
        FillAcctDropDown(ConvertAcctKinds, 0, selAcctOut, 3, QString(), t->FromAcct > 0 ? t->FromAcct : -1);
        FillAcctDropDown(ConvertAcctKinds, 0, selAcctIn, 3, QString(), t->ToAcct > 0 ? t->ToAcct : -1);
        DefAcctId = t->FromAcct;
        selAcctOut->SetKey(t->FromAcct);
        selAcctIn->SetKey(t->ToAcct);
        selPerson->SetKey(t->PersonID);
        edAmountOut->setText(MoneyText(t->GetOutAmount()));
        edAmountIn->setText(MoneyText(t->InAmount));
        CurrencyLabels();
        // The stored rate has to follow CurrencyLabels, which may have set the latest known one.
        // The sign of Price holds the direction and its size the rate: -7.2 sets 7.2 and then
        // turns the line round.
        Rate->SetRate(qAbs(t->Price));
        if (t->Price < 0)
            Rate->Invert();
        AmountsChanged = false;
    } else {
        FillAcctDropDown(ConvertAcctKinds, 0, selAcctOut, 3, QString(), -1);
        FillAcctDropDown(ConvertAcctKinds, 0, selAcctIn, 3, QString(), -1);
        TakeOwnTrans(std::make_unique<TCurrChgXfer>(Mode));
        ResetForNew();
    }
    return ShowModal();
}

void TCurrChgXferDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    // ControlsToTrans keeps the paying account in DefAcctId, so the next new entry starts from it.
    // Without one, the first account of the list is taken.
    if (DefAcctId <= 0)
        DefAcctId = FirstAccount(selAcctOut);
    selAcctOut->SetKey(DefAcctId);
    selAcctIn->SetKey(0);
    CurrencyLabels();
    // Comes after CurrencyLabels, which sets 1 when neither account is chosen. Validate refuses 0,
    // so a rate has to be offered or typed before saving.
    Rate->SetRate(0);
    edAmountOut->SetValue(0);
    edAmountIn->SetValue(0);
    selPerson->SetKey(0);
    AmountsChanged = false;
}

// Stops at the first refusal and passes Refuse the control concerned. Both accounts are known to
// be chosen before their currencies are compared, since two missing ones would also count as
// equal.
bool TCurrChgXferDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (selAcctOut->Key() <= 0)
        return Refuse(QStringLiteral("请选择换出账户"), selAcctOut);
    if (selAcctIn->Key() <= 0)
        return Refuse(QStringLiteral("请选择换入账户"), selAcctIn);
    if (selAcctOut->Key() == selAcctIn->Key())
        return Refuse(QStringLiteral("转入转出账户不能相同"), selAcctIn);
    if (outCurrency() == inCurrency())
        return Refuse(QStringLiteral("转入转出货币不能相同，请使用转账功能"), selAcctOut);
    if (Rate->edRate->text().trimmed().isEmpty())
        return Refuse(QStringLiteral("请输入兑换牌价"), Rate->edRate);
    if (Rate->edRate->Value() <= 0)
        return Refuse(QStringLiteral("兑换牌价不能为零和负数"), Rate->edRate);
    const QString out = edAmountOut->text().trimmed();
    if (out.isEmpty())
        return Refuse(QStringLiteral("请输入卖出金额"), edAmountOut);
    if (EditMoney(out) <= Currency())
        return Refuse(QStringLiteral("卖出金额不能为零和负数"), edAmountOut);
    const QString in = edAmountIn->text().trimmed();
    if (in.isEmpty())
        return Refuse(QStringLiteral("请输入买入金额"), edAmountIn);
    if (EditMoney(in) <= Currency())
        return Refuse(QStringLiteral("买入金额不能为零和负数"), edAmountIn);
    return true;
}

void TCurrChgXferDlgFm::ControlsToTrans()
{
    DefAcctId = selAcctOut->Key();
    auto *t = dynamic_cast<TXfer *>(Trans);
    if (!t)
        return;
    t->SetFromAcct(selAcctOut->Key());
    t->SetToAcct(selAcctIn->Key());
    t->SetOutAmount(EditMoney(edAmountOut->text()));
    t->InAmount = EditMoney(edAmountIn->text());
    // SignedRate puts the direction into the sign, which Execute reads back when the transaction
    // is edited.
    t->Price = RoundRate(Rate->SignedRate());
    // A person key below zero is stored as 0.
    t->PersonID = qMax(0, selPerson->Key());
}
