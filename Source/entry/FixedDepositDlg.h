#pragma once
// The fixed-deposit dialogs (account kind 5): money paid in from a cash-like account ("存款", kind 8,
// TLZCashDepDlgFm), the deposit taken out with its interest ("取款", kind 9, TCashWithDrawDlgFm) and
// the deposit's maturity, paid out or rolled over into a new term ("定期到期|续存", kind 10,
// TFixDepMatureDlgFm, also the dialog of the deposit's planned maturity entries). The withdrawal and
// the maturity propose their amounts from the deposit's terms for new entries only.
#include "TransDlg.h"

#include <memory>

class QCheckBox;
class TFixedDepositAcct;
class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

class TLZCashDepDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TLZCashDepDlgFm(QWidget *parent = nullptr);

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    shell::TLsDropDownList *selAcct = nullptr;
    shell::TLsDropDownList *SelCAcct = nullptr;
    shell::TLsDropDownList *selPerson = nullptr;
    TLsCalcuEdit *edAmount = nullptr;
};

class TCashWithDrawDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TCashWithDrawDlgFm(QWidget *parent = nullptr);
    ~TCashWithDrawDlgFm() override;

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;
    // The typed maturity amount becomes the deposit's, in the save's unit once the withdrawal is
    // stored: a refused save leaves the deposit as it was.
    bool AfterSave() override;

    // Proposes principal (the balance), interest (the agreed maturity amount less the balance from
    // the end date on; before it the demand interest on the principal, taxed) and the maturity
    // amount of the chosen deposit at the entry's date.
    void CalcWithdrawal();

    shell::TLsDropDownList *selFixedAcct = nullptr;
    shell::TLsDropDownList *selCashInAcct = nullptr;
    shell::TLsDropDownList *selPerson = nullptr;
    TLsCalcuEdit *edAmount = nullptr;
    TLsCalcuEdit *EdInterest = nullptr;
    TLsCalcuEdit *edSum = nullptr;

private:
    std::unique_ptr<TFixedDepositAcct> m_acct;
};

class TFixDepMatureDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TFixDepMatureDlgFm(QWidget *parent = nullptr);

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    // Proposes the agreed maturity amount less the balance as interest (0 when not above 0) and the
    // balance as principal.
    void CalcMaturity();

    shell::TLsDropDownList *selFixedAcct = nullptr;
    shell::TLsDropDownList *selCashInAcct = nullptr;
    shell::TLsDropDownList *selPerson = nullptr;
    TLsCalcuEdit *edAmount = nullptr;
    TLsCalcuEdit *edInterest = nullptr;
    QCheckBox *RzCbContinue = nullptr;
};
