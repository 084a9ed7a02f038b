/*
 * Records an opening balance or a correction of one account as a positive amount plus a direction.
 * Execute reads the base currency, fills the lists and loads or creates the adjustment.
 * CurrencyFollowsAccount then ties the currency to the account, and runs again whenever the
 * account list closes, an account is added or the form is reset. ControlsToTrans writes the result
 * back, in one of two ways depending on the transaction's class.
 */
#include "CashAdjustDlg.h"

#include "ui_TCashAdjustDlgFm.h"

#include "EntryDialogs.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"

#include "AcctType.h"
#include "BalaAdjust.h"

#include "BusiSetting.h"
#include "FillDropDown.h"

#include <QRadioButton>

namespace {

// Cash, current, credit card, cheque, loan, stock, treasury bond, open fund, foreign exchange, gold.
constexpr TKindSet AdjustAcctKinds = KindSet({1, 2, 3, 4, 6, 8, 9, 10, 12, 14});

} // namespace

// A setting of 0 or less counts as missing and gives 1, so callers get a positive key that they
// can select straight away.
int BookBaseCurrency()
{
    TBusiSetting setting;
    setting.Load();
    return setting.GetBaseCurrency() > 0 ? setting.GetBaseCurrency() : 1;
}

// setupUi has to come first, because it creates the widgets that the following lines configure and
// connect. The currency is refreshed both after a new account is added and after the account list
// closes, since either can change the account.
TCashAdjustDlgFm::TCashAdjustDlgFm(QWidget *parent) : TTransDlgFm(parent), dlgUi(std::make_unique<Ui::TCashAdjustDlgFm>())
{
    setObjectName(QStringLiteral("CashAdjustDlgFm"));
    setWindowTitle(QStringLiteral("资金开户/余额调整"));
    dlgUi->setupUi(RzPanel1());
    BindBaseControls();
    dlgUi->edAmount->setMaxLength(12);
    dlgUi->edAmount->DisplayFormat = QStringLiteral("0.00");
    dlgUi->edAmount->Cents = true;
    dlgUi->selPerson->AllowNone = true;
    AttachAcctAddNew(dlgUi->selAcct, 0, [this](int) { CurrencyFollowsAccount(); });
    AttachDictAddNew(dlgUi->selCurr, QStringLiteral("Currency"));
    AttachDictAddNew(dlgUi->selPerson, QStringLiteral("FAMILY"));
    dlgUi->selAcct->OnCloseUp = [this](QObject *) { CurrencyFollowsAccount(); };
}

// Defined here, where the Ui class is complete; the header only declares it, and the unique_ptr
// needs the full type to delete it.
TCashAdjustDlgFm::~TCashAdjustDlgFm() = default;

QRadioButton *TCashAdjustDlgFm::RdAdd() const { return dlgUi->RdAdd; }
QRadioButton *TCashAdjustDlgFm::RdDec() const { return dlgUi->RdDec; }
shell::TLsDropDownList *TCashAdjustDlgFm::selAcct() const { return dlgUi->selAcct; }
shell::TLsDropDownList *TCashAdjustDlgFm::selCurr() const { return dlgUi->selCurr; }
shell::TLsDropDownList *TCashAdjustDlgFm::selPerson() const { return dlgUi->selPerson; }
TLsCalcuEdit *TCashAdjustDlgFm::edAmount() const { return dlgUi->edAmount; }

// Without an account the base currency is offered and may be changed. With one, the currency is
// fixed unless the account is a foreign-exchange account.
void TCashAdjustDlgFm::CurrencyFollowsAccount()
{
    const int acct = dlgUi->selAcct->Key();
    if (acct > 0) {
        const int curr = GetAcctCurrency(acct, true);
        // Asked with false, the call gives 0 for an account that holds several currencies; asked
        // with true, as above, it gives the currency to start from.
        const bool exchange = GetAcctCurrency(acct, false) == 0;
        // A foreign-exchange account holds several currencies: the one already chosen stays.
        if (!exchange || dlgUi->selCurr->Key() <= 0)
            dlgUi->selCurr->SetKey(curr);
        dlgUi->selCurr->setEnabled(exchange);
    } else {
        dlgUi->selCurr->SetKey(m_baseCurrency);
        dlgUi->selCurr->setEnabled(true);
    }
}

// Returns -1 without showing the dialog when ATrans is not a TAcctBalaAdjust.
int TCashAdjustDlgFm::Execute(TStdTransaction *ATrans)
{
    // Read before anything calls CurrencyFollowsAccount, which falls back on this value when no
    // account is chosen.
    m_baseCurrency = BookBaseCurrency();
    FillPersonDropDown(0, dlgUi->selPerson);
    FillCurrencyDropDown(dlgUi->selCurr);
    dlgUi->selCurr->SetKey(m_baseCurrency);
    if (ATrans) {
        auto *t = dynamic_cast<TAcctBalaAdjust *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        FillAcctDropDown(AdjustAcctKinds, 0, dlgUi->selAcct, 3, QString(), t->AcctID);
        DefAcctId = t->AcctID;
        dlgUi->selAcct->SetKey(t->AcctID);
        dlgUi->selPerson->SetKey(t->PersonID);
        (t->Sign == 1 ? dlgUi->RdAdd : dlgUi->RdDec)->setChecked(true);
        dlgUi->edAmount->setText(t->GetQuantity().toString(2));
        // Set before CurrencyFollowsAccount runs below: a foreign-exchange account then keeps the
        // stored currency, while for another account its own currency replaces it.
        dlgUi->selCurr->SetKey(t->ObjectID);
    } else {
        FillAcctDropDown(AdjustAcctKinds, 0, dlgUi->selAcct, 3, QString(), -1);
        // The model's factory gives kind 0 a plain adjustment: this dialog makes its own.
        TakeOwnTrans(std::make_unique<TCashAdjust>(Mode));
        ResetForNew();
    }
    dlgUi->selCurr->setEnabled(false);
    CurrencyFollowsAccount();
    return ShowModal();
}

// The account stays for the next entry. The currency is not cleared directly, so with a
// foreign-exchange account the one last chosen remains; otherwise CurrencyFollowsAccount sets it
// again.
void TCashAdjustDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    dlgUi->selAcct->SetKey(DefAcctId);
    dlgUi->edAmount->setText(QStringLiteral("0.00"));
    dlgUi->selPerson->SetKey(0);
    CurrencyFollowsAccount();
}

bool TCashAdjustDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (dlgUi->selAcct->Key() <= 0)
        return Refuse(QStringLiteral("请输入调整账户"), dlgUi->selAcct);
    if (dlgUi->selCurr->Key() <= 0)
        return Refuse(QStringLiteral("请选择货币"), dlgUi->selCurr);
    const QString amount = dlgUi->edAmount->text().trimmed();
    if (amount.isEmpty())
        return Refuse(QStringLiteral("请输入金额"), dlgUi->edAmount);
    // The amount must be above zero because the radio buttons carry the direction: a decrease of
    // 50 is typed as 50 with RdDec checked, not as -50.
    if (EditMoney(amount) <= Currency())
        return Refuse(QStringLiteral("金额不能为零和负数"), dlgUi->edAmount);
    return true;
}

void TCashAdjustDlgFm::ControlsToTrans()
{
    // "保存并新添" keeps the account as the next entry's.
    DefAcctId = dlgUi->selAcct->Key();
    auto *t = dynamic_cast<TAcctBalaAdjust *>(Trans);
    if (!t)
        return;
    t->SetAcct(dlgUi->selAcct->Key());
    t->ObjectID = dlgUi->selCurr->Key();
    t->PersonID = qMax(0, dlgUi->selPerson->Key());
    // RdAdd gives 1 and anything else -1, the reverse of Execute, where a Sign of 1 checks RdAdd
    // and any other value RdDec.
    const qint8 direction = dlgUi->RdAdd->isChecked() ? 1 : -1;
    // The object made by Execute for a new entry is a TCashAdjust and takes its direction through
    // SetDirection, after the quantity.
    if (auto *cash = dynamic_cast<TCashAdjust *>(t)) {
        cash->SetQuantity(EditMoney(dlgUi->edAmount->text()));
        cash->SetDirection(direction);
    } else {
        // An edited adjustment comes as the plain class, whose sign is its direction.
        t->Sign = direction;
        t->SetQuantity(EditMoney(dlgUi->edAmount->text()));
    }
}
