/*
 * Records loan principal written off, either a claim given up or a debt no longer owed, as a
 * positive amount with a direction. Execute fills the lists and loads or creates the adjustment,
 * and CurrencyFollowsAccount then takes the currency from the loan account. It runs again when the
 * account list closes, an account is added or the form is reset. ControlsToTrans turns the chosen
 * radio button into the sign of the adjustment.
 */
#include "DebtAdjustDlg.h"

#include "CashAdjustDlg.h"
#include "EntryDialogs.h"
#include "EntryKit.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"

#include "BalaAdjust.h"
#include "BussAccountUT.h"
#include "DebtAcct.h"

#include "FillDropDown.h"

#include <QRadioButton>

using namespace entrykit;

namespace {
constexpr TKindSet LoanAcctKinds = KindSet({6});
} // namespace

// RdDec, the claim given up, is the starting choice. The two buttons are made here and placed
// through TRows, so they stand above the account like its other rows.
TDebtAdjustDlgFm::TDebtAdjustDlgFm(QWidget *parent) : TTransDlgFm(parent)
{
    setObjectName(QStringLiteral("DebtAdjustDlgFm"));
    setWindowTitle(QStringLiteral("坏账"));
    RdDec = new QRadioButton(QStringLiteral("不能收回的债权本金"));
    RdDec->setObjectName(QStringLiteral("RdDec"));
    RdDec->setChecked(true);
    RdAdd = new QRadioButton(QStringLiteral("不必支付的债务本金"));
    RdAdd->setObjectName(QStringLiteral("RdAdd"));
    TRows rows(RzPanel1());
    rows.Place(RdDec, QString(), 200);
    rows.Place(RdAdd, QString(), 200);
    selAcct = rows.Drop("selAcct", QStringLiteral("账户"), false);
    selCurr = rows.Drop("selCurr", QStringLiteral("币种"), false);
    edAmount = rows.Money("edAmount", QStringLiteral("本金"));
    selPerson = rows.Drop("selPerson", QStringLiteral("人员"), true);
    rows.Finish();
    BindBaseControls();
    AttachAcctAddNew(selAcct, 0, [this](int) { CurrencyFollowsAccount(); });
    AttachDictAddNew(selCurr, QStringLiteral("Currency"));
    AttachDictAddNew(selPerson, QStringLiteral("PERSON"));
    selAcct->OnCloseUp = [this](QObject *) { CurrencyFollowsAccount(); };
}

// With no account the choice of currency is open, starting from the base currency.
void TDebtAdjustDlgFm::CurrencyFollowsAccount()
{
    const int acct = selAcct->Key();
    if (acct <= 0) {
        selCurr->SetKey(BookBaseCurrency());
        selCurr->setEnabled(true);
        return;
    }
    std::unique_ptr<TStdAcct> loan = TStdAcct::CreateByID(acct);
    // The cast also gives null when no account object came back, so an account that cannot be
    // loaded or is not a loan leaves the currency list as it was.
    if (!dynamic_cast<TDebtAcct *>(loan.get()))
        return;
    selCurr->SetKey(loan->CurrType);
    selCurr->setEnabled(false);
}

// Returns -1 without showing the dialog when ATrans is not a TAcctBalaAdjust.
int TDebtAdjustDlgFm::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(0, selPerson);
    FillCurrencyDropDown(selCurr);
    if (ATrans) {
        auto *t = dynamic_cast<TAcctBalaAdjust *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        FillAcctDropDown(LoanAcctKinds, 0, selAcct, 3, QString(), t->AcctID > 0 ? t->AcctID : -1);
        DefAcctId = t->AcctID;
        selAcct->SetKey(t->AcctID);
        // Lasts only if the account cannot be read as a loan; otherwise the next line replaces it
        // with the loan account's own currency.
        selCurr->SetKey(t->ObjectID);
        CurrencyFollowsAccount();
        selPerson->SetKey(t->PersonID);
        (t->Sign == 1 ? RdAdd : RdDec)->setChecked(true);
        edAmount->setText(MoneyText(t->GetQuantity()));
    } else {
        FillAcctDropDown(LoanAcctKinds, 0, selAcct, 3, QString(), -1);
        TakeOwnTrans(std::make_unique<TDebtAdjust>(Mode));
        ResetForNew();
    }
    CurrencyFollowsAccount();
    return ShowModal();
}

// Keeps the account and takes the currency from it again. The radio buttons are not touched here,
// so the kind of write-off chosen last carries over to the next entry.
void TDebtAdjustDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    selAcct->SetKey(DefAcctId);
    edAmount->SetValue(0);
    selPerson->SetKey(0);
    CurrencyFollowsAccount();
}

// The checks run from top to bottom of the form and stop at the first refusal.
bool TDebtAdjustDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (selAcct->Key() <= 0)
        return Refuse(QStringLiteral("请选择账户"), selAcct);
    if (selCurr->Key() <= 0)
        return Refuse(QStringLiteral("请选择货币"), selCurr);
    const QString amount = edAmount->text().trimmed();
    if (amount.isEmpty())
        return Refuse(QStringLiteral("请输入金额"), edAmount);
    // Zero and negative amounts are refused because the direction comes from the radio buttons:
    // 200 of uncollectable principal is typed as 200 with RdDec checked.
    if (EditMoney(amount) <= Currency())
        return Refuse(QStringLiteral("金额不能为零和负数"), edAmount);
    return true;
}

// The account is remembered first, whatever the class of Trans; the rest is written only to a
// TAcctBalaAdjust.
void TDebtAdjustDlgFm::ControlsToTrans()
{
    DefAcctId = selAcct->Key();
    auto *t = dynamic_cast<TAcctBalaAdjust *>(Trans);
    if (!t)
        return;
    t->SetAcct(selAcct->Key());
    t->ObjectID = selCurr->Key();
    t->PersonID = qMax(0, selPerson->Key());
    // A debt that need not be paid counts as 1 and a claim given up as -1, matching the way
    // Execute checks the buttons from Sign.
    const qint8 direction = RdAdd->isChecked() ? 1 : -1;
    // Objects of this class take the direction through SetDirection, after the quantity.
    if (auto *debt = dynamic_cast<TCashAdjust *>(t)) {
        debt->SetQuantity(EditMoney(edAmount->text()));
        debt->SetDirection(direction);
    } else {
        // An edited adjustment may come as the plain class, whose sign is its direction.
        t->Sign = direction;
        t->SetQuantity(EditMoney(edAmount->text()));
    }
}
