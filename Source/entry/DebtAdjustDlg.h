#pragma once
// "坏账" (TDebtAdjustDlgFm): loan principal written off a loan account: a claim that will not be
// collected ("不能收回的债权本金") or a debt that need not be paid ("不必支付的债务本金"). Kind 51.
// The currency follows the loan account.
#include "TransDlg.h"

class QRadioButton;
class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

class TDebtAdjustDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TDebtAdjustDlgFm(QWidget *parent = nullptr);

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    // A loan account's currency, not to be changed; without an account the book's base currency.
    void CurrencyFollowsAccount();

    QRadioButton *RdDec = nullptr;
    QRadioButton *RdAdd = nullptr;
    shell::TLsDropDownList *selAcct = nullptr;
    shell::TLsDropDownList *selCurr = nullptr;
    shell::TLsDropDownList *selPerson = nullptr;
    TLsCalcuEdit *edAmount = nullptr;
};
