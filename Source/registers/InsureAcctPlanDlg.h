#pragma once
// "保险缴费": the premium plan of an insurance account, kept through TInsureAcct's plan (a
// reminder, or a planned premium payment from a money account repeated by the chosen frequency).
#include "DialogFormUnt.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TInsureAcct;
class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

namespace registers {

class TInsureAcctPlanDlg : public TDialogForm
{
    Q_OBJECT
public:
    explicit TInsureAcctPlanDlg(QWidget *parent = nullptr);

    // Edits the plan of Acct: true when "确定" saved it; false without an account or on "取消".
    static bool EditPlan(TInsureAcct *Acct);

    void FillPayAccts();
    void LoadPlan(TInsureAcct *Acct);
    bool CheckInput();
    bool SavePlan(TInsureAcct *Acct);
    // "确定": the checks, then the save; a refused save keeps the dialog open.
    void btnOKClick();

    int PlanKind() const;
    void SetPlanKind(int Kind);
    double PlanAmount() const;

    QLabel *lbAcctName = nullptr;
    QWidget *rdgRemindType = nullptr;
    QButtonGroup *RemindGroup = nullptr;
    QComboBox *cbPlanFreq = nullptr;
    TLsCalcuEdit *edtPlanAmount = nullptr;
    shell::TLsDropDownList *edtPlanAcct = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
    // The account the open dialog saves to on "确定".
    TInsureAcct *Target = nullptr;

private:
    void frequencyChanged();
    bool m_loading = false;
};

} // namespace registers
