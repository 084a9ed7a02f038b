/*
 * Records the sale of one currency for another inside a single foreign-exchange account. Choosing
 * a currency runs CurrencyLabels, which renames the labels, offers a known rate and lays the
 * amount line out again. Typing in an amount raises AmountsChanged, and leaving the field lets the
 * exit handlers compute the other amount from the rate. The direction of the rate travels in the
 * sign of the stored price, so Execute and ControlsToTrans must treat that sign alike.
 */
#include "CurrExchangeDlg.h"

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
constexpr TKindSet ExchangeAcctKinds = KindSet({12});
// Left edge, in pixels, of the input column.
constexpr int Field = 84;
} // namespace

// The controls are placed by hand, because the amount line has labels that change width with the
// currency names. The callbacks and event filters are connected last, once the controls they touch
// exist.
TCurrExchangeDlgFm::TCurrExchangeDlgFm(QWidget *parent) : TTransDlgFm(parent)
{
    setObjectName(QStringLiteral("CurrExchangeDlgFm"));
    setWindowTitle(QStringLiteral("外汇交易"));
    QWidget *panel = RzPanel1();
    PreparePanel(panel, 400, 272);
    AddDate(panel, Field, 14);
    AddLabel(panel, "lbAcct", QStringLiteral("交易账户"), LabelLeft, 46, 66);
    selAcct = AddDropDown(panel, "selAcct", Field, 46, 230, false);
    AddLabel(panel, "lbCurrOut", QStringLiteral("卖出货币"), LabelLeft, 78, 66);
    selCurrOut = AddDropDown(panel, "selCurrOut", Field, 78, 230, false);
    AddLabel(panel, "lbCurrIn", QStringLiteral("买入货币"), LabelLeft, 110, 66);
    selCurrIn = AddDropDown(panel, "selCurrIn", Field, 110, 230, false);
    Rate = std::make_unique<TRateLine>(panel, QStringLiteral("兑换比率为"), "Label6", LabelLeft, 142);
    Rate->edRate->FieldName = QStringLiteral("外汇牌价"); // the labels around it name the currencies
    LboutCurr = AddLabel(panel, "LboutCurr", QStringLiteral("卖出金额"), LabelLeft, 174);
    edAmountOut = AddAmount(panel, "edAmountOut", Field, 174, 100);
    edAmountOut->Cents = true;
    LbInCurr = AddLabel(panel, "LbInCurr", QStringLiteral("买入金额"), 200, 174);
    edAmountIn = AddAmount(panel, "edAmountIn", 260, 174, 100);
    edAmountIn->Cents = true;
    AddLabel(panel, "lbPerson", QStringLiteral("人员"), LabelLeft, 206, 66);
    selPerson = AddDropDown(panel, "selPerson", Field, 206, 230, true);
    AddDescription(panel, Field, 238, 300);
    BindBaseControls();
    ChainTabs({edTransDate(), selAcct, selCurrOut, selCurrIn, Rate->edRate, edAmountOut, edAmountIn, selPerson,
               edDescription()});

    AttachAcctKindAddNew(selAcct, 12);
    AttachDictAddNew(selCurrOut, QStringLiteral("CURRENCY"));
    AttachDictAddNew(selCurrIn, QStringLiteral("CURRENCY"));
    AttachDictAddNew(selPerson, QStringLiteral("FAMILY"));
    selCurrOut->OnCloseUp = [this](QObject *) { CurrencyLabels(); };
    selCurrIn->OnCloseUp = [this](QObject *) { CurrencyLabels(); };
    Rate->LbCurr1->OnClick = [this] { LbCurr1Click(); };
    // Either currency label turns the rate round, so both share one handler.
    Rate->LbCurr2->OnClick = [this] { LbCurr1Click(); };
    edAmountOut->OnChange = [this](QObject *) { AmountsChanged = true; };
    edAmountIn->OnChange = [this](QObject *) { AmountsChanged = true; };
    // The filter is needed to notice focus leaving an amount; OnChange alone tells only that the
    // text changed.
    edAmountOut->installEventFilter(this);
    edAmountIn->installEventFilter(this);
}

TCurrExchangeDlgFm::~TCurrExchangeDlgFm() = default;

// Places the amount line from left to right, each piece starting where the one before it ends.
// With a label at 10 whose text is 60 wide, the first edit moves to 75; if that edit is 100 wide,
// the second label moves to 190.
void TCurrExchangeDlgFm::LayoutAmounts()
{
    const QString outName = CurrencyName(selCurrOut->Key());
    const QString inName = CurrencyName(selCurrIn->Key());
    // Blanks stand in for a missing name, so the label keeps some width until a currency is
    // chosen.
    LboutCurr->setText(QStringLiteral("卖出") + (outName.isEmpty() ? QString(5, QLatin1Char(' ')) : outName));
    LbInCurr->setText(QStringLiteral("买入") + (inName.isEmpty() ? QString(4, QLatin1Char(' ')) : inName));
    LboutCurr->resize(TextWidth(LboutCurr, LboutCurr->text()) + 2, LboutCurr->height());
    LbInCurr->resize(TextWidth(LbInCurr, LbInCurr->text()) + 2, LbInCurr->height());
    edAmountOut->move(LboutCurr->x() + TextWidth(LboutCurr, LboutCurr->text()) + 5, edAmountOut->y());
    // Qt's right() is one less than x plus width, hence the 1 added before the gap of 15.
    LbInCurr->move(edAmountOut->geometry().right() + 1 + 15, LbInCurr->y());
    edAmountIn->move(LbInCurr->x() + TextWidth(LbInCurr, LbInCurr->text()) + 5, edAmountIn->y());
}

// A rate is offered only when both currencies have a name; otherwise the one shown is left alone.
// The layout runs in either case, since one new name already changes a label's width.
void TCurrExchangeDlgFm::CurrencyLabels()
{
    const int out = selCurrOut->Key();
    const int in = selCurrIn->Key();
    Rate->SetNames(CurrencyName(out), CurrencyName(in));
    if (!Rate->LbCurr1->text().isEmpty() && !Rate->LbCurr2->text().isEmpty())
        Rate->SetRate(KnownRate(out, in));
    LayoutAmounts();
}

// After the turn the rate is looked up again for the new direction, replacing what was in the
// field. If a currency is still missing, the rate stays as Invert left it.
void TCurrExchangeDlgFm::LbCurr1Click()
{
    Rate->Invert();
    Rate->edRate->setFocus();
    const int out = selCurrOut->Key();
    const int in = selCurrIn->Key();
    if (out > 0 && in > 0)
        Rate->SetRate(Rate->Direction == 1 ? KnownRate(out, in) : KnownRate(in, out));
}

// Fills the bought amount only while it is zero or less, so a figure the user typed is not
// overwritten: selling 100 against 0 computes the other side, selling 100 against 650 leaves 650.
void TCurrExchangeDlgFm::edAmountOutExit()
{
    // Returning here leaves AmountsChanged raised, so an amount typed before the currencies are
    // named is still considered at a later exit.
    if (!AmountsChanged || Rate->LbCurr1->text().isEmpty() || Rate->LbCurr2->text().isEmpty())
        return;
    if (EditMoney(edAmountIn->text()) <= Currency() && selCurrOut->Key() > 0 && selCurrIn->Key() > 0)
        edAmountIn->setText(MoneyText(Rate->Forward(EditMoney(edAmountOut->text()))));
    // Lowered after the write above, so that a change reported by setText does not count as the
    // user's typing.
    AmountsChanged = false;
}

// The mirror of edAmountOutExit: computes the sold amount from the bought one with Backward, under
// the same conditions.
void TCurrExchangeDlgFm::edAmountInExit()
{
    if (!AmountsChanged || Rate->LbCurr1->text().isEmpty() || Rate->LbCurr2->text().isEmpty())
        return;
    if (EditMoney(edAmountOut->text()) <= Currency() && selCurrOut->Key() > 0 && selCurrIn->Key() > 0)
        edAmountOut->setText(MoneyText(Rate->Backward(EditMoney(edAmountIn->text()))));
    AmountsChanged = false;
}

// Only watches the two amounts lose focus; the event itself still goes on to the base class.
bool TCurrExchangeDlgFm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == edAmountOut)
            edAmountOutExit();
        else if (watched == edAmountIn)
            edAmountInExit();
    }
    return TTransDlgFm::eventFilter(watched, event);
}

int TCurrExchangeDlgFm::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(0, selPerson);
    FillCurrencyDropDown(selCurrOut);
    FillCurrencyDropDown(selCurrIn);
    if (ATrans) {
        auto *t = dynamic_cast<TXfer *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        FillAcctDropDown(ExchangeAcctKinds, 0, selAcct, 3, QString(), t->FromAcct);
        DefAcctId = t->FromAcct;
        selAcct->SetKey(t->FromAcct);
        selCurrOut->SetKey(t->FromObject);
        selCurrIn->SetKey(t->ToObject);
        selPerson->SetKey(t->PersonID);
        edAmountOut->setText(MoneyText(t->GetOutAmount()));
        edAmountIn->setText(MoneyText(t->InAmount));
        CurrencyLabels();
        // Must follow CurrencyLabels, which may have put today's known rate in the field; the
        // stored rate takes its place. A price of -0.14 is set as 0.14 and the line is then
        // inverted, the minus sign meaning the other direction.
        Rate->SetRate(qAbs(t->Price));
        if (t->Price < 0)
            Rate->Invert();
        // Loading the amounts may have raised the flag; without this, merely leaving a field would
        // count as an edit.
        AmountsChanged = false;
    } else {
        FillAcctDropDown(ExchangeAcctKinds, 0, selAcct, 3, QString(), -1);
        TakeOwnTrans(std::make_unique<TCurrExchange>(Mode));
        ResetForNew();
    }
    return ShowModal();
}

// Keeps the account and clears the rest. CurrencyLabels runs after both currencies are cleared, so
// that the labels lose the old names.
void TCurrExchangeDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    selAcct->SetKey(DefAcctId);
    selCurrOut->SetKey(0);
    selCurrIn->SetKey(0);
    CurrencyLabels();
    Rate->SetRate(0);
    edAmountOut->SetValue(0);
    edAmountIn->SetValue(0);
    selPerson->SetKey(0);
    AmountsChanged = false;
}

bool TCurrExchangeDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (selAcct->Key() <= 0)
        return Refuse(QStringLiteral("请输入交易账户"), selAcct);
    if (selCurrOut->Key() <= 0)
        return Refuse(QStringLiteral("请输入卖出货币"), selCurrOut);
    if (selCurrIn->Key() <= 0)
        return Refuse(QStringLiteral("请输入买入货币"), selCurrIn);
    const QString rate = Rate->edRate->text().trimmed();
    if (rate.isEmpty())
        return Refuse(QStringLiteral("请输入外汇牌价"), Rate->edRate);
    // The rate must be positive as typed, because the sign is added later to mark the direction.
    if (Rate->edRate->Value() <= 0)
        return Refuse(QStringLiteral("外汇牌价不能为零和负数"), Rate->edRate);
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

// Writes the controls to Trans, remembering the account for the next entry even when Trans is not
// a TXfer.
void TCurrExchangeDlgFm::ControlsToTrans()
{
    DefAcctId = selAcct->Key();
    auto *t = dynamic_cast<TXfer *>(Trans);
    if (!t)
        return;
    // A TCurrExchange takes its one account through SetAcct. A plain TXfer has two ends, and both
    // get the same account, since the money does not leave it.
    if (auto *trade = dynamic_cast<TCurrExchange *>(t)) {
        trade->SetAcct(selAcct->Key());
    } else {
        t->SetFromAcct(selAcct->Key());
        t->SetToAcct(selAcct->Key());
    }
    t->FromObject = selCurrOut->Key();
    t->ToObject = selCurrIn->Key();
    // The sign of SignedRate keeps the direction in which the rate was typed, which Execute reads
    // back from Price.
    t->Price = RoundRate(Rate->SignedRate());
    t->SetOutAmount(EditMoney(edAmountOut->text()));
    t->InAmount = EditMoney(edAmountIn->text());
    t->PersonID = qMax(0, selPerson->Key());
}
