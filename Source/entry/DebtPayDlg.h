#pragma once
// The loan dialogs of repayments, split into principal and interest: a one-off repayment paid
// ("付款", kind 35) or collected ("收款", 36), and an instalment of the repayment plan paid
// ("分期还款", 37) or collected ("分期收款", 38). An instalment is preset from the loan's schedule:
// its next pay date, principal and interest, and the loan's linked cash account.
#include "TransDlg.h"

#include <memory>

class TDebtAcct;
class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

class TDebtPayDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    // Kind: 35, 36, 37 or 38.
    explicit TDebtPayDlgFm(int Kind = 35, QWidget *parent = nullptr);
    ~TDebtPayDlgFm() override;

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    // Instalments: presets the next instalment of the chosen loan (zeros when none loads).
    void FillFromPlan();

    shell::TLsDropDownList *SelDebtAcct = nullptr;
    shell::TLsDropDownList *SelAcct = nullptr; // SelCashAcct in the instalment dialogs
    shell::TLsDropDownList *selPerson = nullptr;
    TLsCalcuEdit *edAmount = nullptr;          // edCorpus in the instalment dialogs
    TLsCalcuEdit *edInterest = nullptr;

protected:
    bool IsInstalment() const { return m_kind >= 37; }
    int m_kind;
    std::unique_ptr<TDebtAcct> DebtAcct; // instalments only
};

class TDebtWithDrawalDlgFm : public TDebtPayDlgFm
{
    Q_OBJECT
public:
    explicit TDebtWithDrawalDlgFm(QWidget *parent = nullptr) : TDebtPayDlgFm(36, parent) {}
};

class TDebtStagePayDLGFM : public TDebtPayDlgFm
{
    Q_OBJECT
public:
    explicit TDebtStagePayDLGFM(QWidget *parent = nullptr) : TDebtPayDlgFm(37, parent) {}
};

class TDebtStageWithDrawalDLGFm : public TDebtPayDlgFm
{
    Q_OBJECT
public:
    explicit TDebtStageWithDrawalDLGFm(QWidget *parent = nullptr) : TDebtPayDlgFm(38, parent) {}
};
