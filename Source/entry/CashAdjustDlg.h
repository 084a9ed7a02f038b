#pragma once
// "资金开户/余额调整" (TCashAdjustDlgFm): an opening balance or a correction of one account in one
// currency, as an amount that increases ("增加") or decreases ("减少") the balance. Kind 0. The
// currency follows the account; only a foreign-exchange account lets the user choose it.
#include "TransDlg.h"

#include <memory>

class QRadioButton;
class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

namespace Ui {
class TCashAdjustDlgFm;
}

class TCashAdjustDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TCashAdjustDlgFm(QWidget *parent = nullptr);
    ~TCashAdjustDlgFm() override;

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    // The currency of the chosen account, and whether the user may change it.
    void CurrencyFollowsAccount();

    QRadioButton *RdAdd() const;
    QRadioButton *RdDec() const;
    shell::TLsDropDownList *selAcct() const;
    shell::TLsDropDownList *selCurr() const;
    shell::TLsDropDownList *selPerson() const;
    TLsCalcuEdit *edAmount() const;

private:
    std::unique_ptr<Ui::TCashAdjustDlgFm> dlgUi;
    int m_baseCurrency = 1;
};

// The book's base currency (1 when it cannot be read).
int BookBaseCurrency();
