#pragma once
// "其它费用或利息" (TInvestFeeDlgFm): an other fee ("费用", category 25) or an interest income
// ("利息收入", category 3) on an investment or money account. Kind 52. The accounts offered are
// those in the currency of the preset (or edited) account.
#include "TransDlg.h"

class QRadioButton;
class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

class TInvestFeeDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TInvestFeeDlgFm(QWidget *parent = nullptr);

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    shell::TLsDropDownList *selInvestAcct = nullptr;
    shell::TLsDropDownList *selPerson = nullptr;
    TLsCalcuEdit *edAmount = nullptr;
    QRadioButton *RdDec = nullptr;
    QRadioButton *RdAdd = nullptr;

private:
    void fillAccounts(int CurrencyOf, int IncludeID);
};
