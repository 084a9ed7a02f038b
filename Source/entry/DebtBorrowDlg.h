#pragma once
// The loan dialogs of money changing hands: lending ("借出款项", kind 33) and borrowing ("借入款项",
// 34) between a loan or claim account and an optional money account, with an optional repayment
// reminder (a plan row whose ID the entry keeps as ItemID). Also the fills every loan dialog shares.
#include "TransDlg.h"

class QLabel;
class QRadioButton;
class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

// The loan list: the unfinished, visible loan and claim accounts; the money list: the unfinished,
// visible money accounts that have no separate cash account; the person list: every person.
void FillDebtDropDowns(shell::TLsDropDownList *DebtList, shell::TLsDropDownList *MoneyList,
                       shell::TLsDropDownList *PersonList);
// The same, keeping the given accounts listed even when hidden or finished (an edited entry's).
void FillDebtDropDownsKeeping(shell::TLsDropDownList *DebtList, shell::TLsDropDownList *MoneyList,
                              shell::TLsDropDownList *PersonList, int DebtAcctId, int MoneyAcctId);

class TDebtBorrowDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    // Lend: kind 33, else 34.
    explicit TDebtBorrowDlgFm(bool Lend = false, QWidget *parent = nullptr);

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;
    void ArrangeLayout() override;
    bool BeforeSave() override;
    bool AfterSave() override;

    void btnScheduleClick();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

public:

    shell::TLsDropDownList *SelDebtAcct = nullptr;
    shell::TLsDropDownList *SelAcct = nullptr;
    shell::TLsDropDownList *selPerson = nullptr;
    TLsCalcuEdit *edAmount = nullptr;
    QPushButton *btnSchedule = nullptr;
    QWidget *PnlSchedule = nullptr;
    TLsDatetimePicker *dpkDate = nullptr;
    QRadioButton *Rd1 = nullptr;
    QRadioButton *Rd2 = nullptr;
    TLsCalcuEdit *edFreq = nullptr;

    bool ReminderOn = false;

private:
    void ShowReminderPanel(bool Value);
    bool LoadReminder(int ScheduleId);
    int SaveReminder(int ScheduleId);
    void DeleteReminder(int ScheduleId);

    bool m_lend;
    // The reminder the entry had before this save (the stored ItemID); a save that fails leaves it.
    int m_storedItemId = 0;
};

class TDebtLendDlgFM : public TDebtBorrowDlgFm
{
    Q_OBJECT
public:
    explicit TDebtLendDlgFM(QWidget *parent = nullptr) : TDebtBorrowDlgFm(true, parent) {}
};
