#pragma once
// "财务计划": a named schedule that repeats (once, every N days, weeks, months or years), with an
// optional planned transaction (income or expense, transfer, fund subscription) that is entered on
// each due date, by itself or after asking. Plans are TSchedule (Type 2) and TPlanTrans (Type 3).
// An edited plan with a transaction gets its transaction anew; the one it carried before goes in
// the same unit. After a save the plan's due occurrences are offered for entry.
#include "DialogFormUnt.h"

#include "JetDate.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TLsCalcuEdit;
class TLsDatetimePicker;
class TSchedule;

namespace shell {
class TLsDropDownList;
}

class TPlanDlg : public TDialogForm
{
    Q_OBJECT
public:
    explicit TPlanDlg(QWidget *parent = nullptr);
    ~TPlanDlg() override;

    // A new plan dated today; the new plan's ID, -1 when cancelled.
    static int AddPlan();
    // The same dated Date.
    static int AddPlanOnDate(TDateTime Date);
    // Edits the plan; its ID after a save, 0 when cancelled.
    static int EditPlan(int PlanID);
    // Offers to enter the due occurrences of a plan with a transaction.
    static void OfferDueExecution(int PlanID, bool HasTransaction);

    // Shows a new plan dated Date, or the stored plan PlanID.
    void ShowNew(TDateTime Date);
    bool ShowPlan(int PlanID);
    // The control rules that follow the transaction choice.
    void UpdateControls();
    void btnSaveClick();
    void btnCloseClick();
    // Checks the dialog in the order of its fields; false (the box has said why) at the first fault.
    bool CheckFields();
    int SavedID() const { return m_savedID; }
    bool HasTransaction() const;

    QLineEdit *edName;
    TLsDatetimePicker *dpkDate;
    QGroupBox *gbFreq, *gbTrans;
    QRadioButton *Rd1, *Rd2;
    QLineEdit *edFreq, *edTimes, *edAttention;
    QComboBox *cbFreq;
    QRadioButton *RdNo, *RdIncExp, *RdXfer, *RdFund;
    QCheckBox *chkAutoExecute;
    QTabWidget *PageInc;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3;
    shell::TLsDropDownList *SelTrans, *SelAcct, *SelPerson;
    TLsCalcuEdit *edAmount;
    shell::TLsDropDownList *SelOutAcct, *SelInAcct, *SelPersonXfer;
    TLsCalcuEdit *edAmountXfer;
    shell::TLsDropDownList *SelFundAccount, *SelFund, *SelFinAccount;
    TLsCalcuEdit *edAmtFund;
    QPushButton *btnSave, *btnClose;

private:
    void FillLists();
    void FillFundLists();
    int Cyc() const;
    void SetCyc(int Cyc);
    bool Save();
    bool BuildTransaction(TSchedule &Plan);

    int m_planID = -1;
    int m_savedID = -1;
    bool m_saved = false;
};
