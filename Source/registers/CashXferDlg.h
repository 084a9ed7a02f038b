#pragma once
// "资金转账" (TCashXferDlgFm): one amount in one currency moved from one account to another. Kind 4.
// The currency is the accounts' own; only between foreign-exchange accounts (which hold several)
// does the user choose it.
#include "TransDlg.h"

class QLabel;
class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

class TCashXferDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TCashXferDlgFm(QWidget *parent = nullptr);
    ~TCashXferDlgFm() override;

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    // The currency of the chosen accounts, and whether the user may choose it.
    void selAcctOutCloseUp();

    shell::TLsDropDownList *selAcctOut = nullptr;
    shell::TLsDropDownList *selAcctIn = nullptr;
    shell::TLsDropDownList *SelCurrType = nullptr;
    shell::TLsDropDownList *selPerson = nullptr;
    TLsCalcuEdit *edAmount = nullptr;
    QLabel *LBCurr = nullptr;
};
