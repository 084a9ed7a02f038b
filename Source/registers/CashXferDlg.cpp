/*
 * Runs the entry dialog that moves one amount from one account to another. Execute fills the
 * lists, loads the given transfer or starts a new one, and shows the dialog modally; Validate then
 * judges the controls and ControlsToTrans copies them into the transaction. The currency list
 * depends on both accounts, so selAcctOutCloseUp runs after the user picks an account and after
 * the code sets the account keys. Validate relies on the enabled state it leaves behind.
 */
#include "CashXferDlg.h"

#include "EntryDialogs.h"
#include "EntryKit.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "tvDatetimePicker.h"

#include "AcctType.h"
#include "Transfer.h"

#include "FillDropDown.h"

#include <QLabel>

using namespace entrykit;

namespace {
// Every kind but household goods (11) and bank wealth products (15).
constexpr TKindSet XferAcctKinds = KindSet({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14});
// Left edge shared by the input controls, so that they line up in one column.
constexpr int Field = 84;

// A currency of 0 marks an account without a single currency of its own. An empty key gives false
// here, so callers that treat an empty side differently must test for it first.
bool isExchangeAcct(int AcctId) { return AcctId > 0 && TTransDlgFm::GetAcctCurrency(AcctId, false) == 0; }
} // namespace

TCashXferDlgFm::TCashXferDlgFm(QWidget *parent) : TTransDlgFm(parent)
{
    setObjectName(QStringLiteral("CashXferDlgFm"));
    setWindowTitle(QStringLiteral("资金转账"));
    QWidget *panel = RzPanel1();
    PreparePanel(panel, 330, 240);
    AddDate(panel, Field, 14);
    AddLabel(panel, "lbAcctOut", QStringLiteral("转出账户"), LabelLeft, 46, 66);
    selAcctOut = AddDropDown(panel, "selAcctOut", Field, 46, 230, true);
    AddLabel(panel, "lbAcctIn", QStringLiteral("转入账户"), LabelLeft, 78, 66);
    selAcctIn = AddDropDown(panel, "selAcctIn", Field, 78, 230, true);
    LBCurr = AddLabel(panel, "LBCurr", QStringLiteral("转账币种"), LabelLeft, 110, 66);
    SelCurrType = AddDropDown(panel, "SelCurrType", Field, 110, 230, false);
    AddLabel(panel, "lbAmount", QStringLiteral("转账金额"), LabelLeft, 142, 66);
    edAmount = AddAmount(panel, "edAmount", Field, 142, 140);
    edAmount->Cents = true;
    AddLabel(panel, "lbPerson", QStringLiteral("人员"), LabelLeft, 174, 66);
    selPerson = AddDropDown(panel, "selPerson", Field, 174, 230, true);
    AddDescription(panel, Field, 206, 230);
    BindBaseControls();
    ChainTabs({edTransDate(), selAcctOut, selAcctIn, SelCurrType, edAmount, selPerson, edDescription()});

    AttachAcctAddNew(selAcctOut, 0);
    AttachAcctAddNew(selAcctIn, 0);
    AttachDictAddNew(SelCurrType, QStringLiteral("CURRENCY"));
    AttachDictAddNew(selPerson, QStringLiteral("FAMILY"));
    // Both lists share one handler because the currency follows from the pair, not from the side
    // that changed.
    selAcctOut->OnCloseUp = [this](QObject *) { selAcctOutCloseUp(); };
    selAcctIn->OnCloseUp = [this](QObject *) { selAcctOutCloseUp(); };
}

TCashXferDlgFm::~TCashXferDlgFm() = default;

void TCashXferDlgFm::selAcctOutCloseUp()
{
    const int out = selAcctOut->Key();
    const int in = selAcctIn->Key();
    // An empty side counts as a foreign-exchange account: it says nothing about the currency.
    const bool outExchange = out <= 0 || isExchangeAcct(out);
    const bool inExchange = in <= 0 || isExchangeAcct(in);
    // The user chooses only when neither side fixes the currency. With currency 1 on the out side
    // and an exchange account on the in side, outExchange is false, so the list is set to 1 and
    // locked.
    const bool choose = outExchange && inExchange;
    if (!choose) {
        // The out side is written last and wins when both accounts have a currency; Validate
        // refuses the pair if the two differ.
        if (!inExchange)
            SelCurrType->SetKey(GetAcctCurrency(in, false));
        if (!outExchange)
            SelCurrType->SetKey(GetAcctCurrency(out, false));
    }
    LBCurr->setEnabled(choose);
    SelCurrType->setEnabled(choose);
}

int TCashXferDlgFm::Execute(TStdTransaction *ATrans)
{
    FillCurrencyDropDown(SelCurrType);
    FillPersonDropDown(0, selPerson);
    if (ATrans) {
        // A transaction that is not a TXfer ends the call with -1 before anything is shown.
        auto *t = dynamic_cast<TXfer *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        FillAcctDropDown(XferAcctKinds, 0, selAcctOut, 1, QString(), t->FromAcct > 0 ? t->FromAcct : -1);
        FillAcctDropDown(XferAcctKinds, 0, selAcctIn, 1, QString(), t->ToAcct > 0 ? t->ToAcct : -1);
        selAcctOut->SetKey(t->FromAcct);
        selAcctIn->SetKey(t->ToAcct);
        selPerson->SetKey(t->PersonID);
        SelCurrType->SetKey(t->GetToObject());
        edAmount->setText(MoneyText(t->GetAmount()));
        DefAcctId = t->FromAcct;
    } else {
        FillAcctDropDown(XferAcctKinds, 0, selAcctOut, 1, QString(), -1);
        FillAcctDropDown(XferAcctKinds, 0, selAcctIn, 1, QString(), -1);
        TakeOwnTrans(std::make_unique<TCashXfer>(Mode));
        // Must follow the filling of selAcctOut, from which ResetForNew takes the first account
        // when no default is set.
        ResetForNew();
    }
    // For a loaded transfer this replaces the stored currency with that of the accounts, unless
    // both sides are exchange accounts or empty.
    selAcctOutCloseUp();
    return ShowModal();
}

void TCashXferDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    if (DefAcctId <= 0)
        DefAcctId = FirstAccount(selAcctOut);
    // Both sides start on the same account, a pair Validate refuses, so the user has to change at
    // least one of them.
    selAcctOut->SetKey(DefAcctId);
    selAcctIn->SetKey(DefAcctId);
    edAmount->SetValue(0);
    selPerson->SetKey(0);
    SelCurrType->SetKey(0);
    selAcctOutCloseUp();
}

bool TCashXferDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    const int out = selAcctOut->Key();
    const int in = selAcctIn->Key();
    // One empty side is allowed: out 5 with in 0 passes this test and the next one.
    if (out <= 0 && in <= 0)
        return Refuse(QStringLiteral("请选择转入转出账户"), selAcctOut);
    if (out == in)
        return Refuse(QStringLiteral("转出转入账户不能相同"), selAcctIn);
    // 0 stands for an empty side or an exchange account and conflicts with nothing: currencies 1
    // and 2 are refused, 1 and 0 pass.
    const int outCurr = out > 0 ? GetAcctCurrency(out, false) : 0;
    const int inCurr = in > 0 ? GetAcctCurrency(in, false) : 0;
    if (outCurr > 0 && inCurr > 0 && outCurr != inCurr)
        return Refuse(QStringLiteral("转出转入账户货币不相同，不能转账"), selAcctIn);
    // A locked list was already set from the accounts, so a missing currency matters only while
    // the user may choose.
    if (SelCurrType->isEnabled() && SelCurrType->Key() <= 0)
        return Refuse(QStringLiteral("请选择转账货币"), SelCurrType);
    const QString amount = edAmount->text().trimmed();
    if (amount.isEmpty())
        return Refuse(QStringLiteral("请输入转账金额"), edAmount);
    if (EditMoney(amount) <= Currency())
        return Refuse(QStringLiteral("转账金额不能为零和负数"), edAmount);
    return true;
}

void TCashXferDlgFm::ControlsToTrans()
{
    auto *t = dynamic_cast<TXfer *>(Trans);
    if (!t)
        return;
    // Negative keys are stored as 0, the value for nothing chosen; the same holds for the currency
    // and the person below.
    t->SetFromAcct(qMax(0, selAcctOut->Key()));
    t->SetToAcct(qMax(0, selAcctIn->Key()));
    t->SetObject(qMax(0, SelCurrType->Key()));
    t->PersonID = qMax(0, selPerson->Key());
    t->SetAmount(EditMoney(edAmount->text()));
}
