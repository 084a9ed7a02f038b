#pragma once
// "理财目标": financial goals (a named amount in the base currency to reach between two dates) of
// three types, savings, asset value and securities value, each counted over a chosen set of
// accounts (one row with account 0 for all accounts, and for every asset-value goal). A goal is
// written with its accounts in one unit; a goal that fails its checks stays in edit.
#include "DialogFormUnt.h"

#include "Currency.h"
#include "JetDate.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

class TGoalSetDlgFm : public TDialogForm
{
    Q_OBJECT
public:
    enum Column { colName, colValue, colBegin, colEnd, colID, colType, colCount };

    explicit TGoalSetDlgFm(QWidget *parent = nullptr);
    ~TGoalSetDlgFm() override;

    // Shows the goals of GoalType (0 savings, 1 asset value, 2 securities value), after asking
    // about the goal being left; false when the user stays.
    bool SelectType(int GoalType);
    int GoalType() const { return m_type; }
    void btnAddClick();
    void btndelClick();
    void RzBitBtn3Click();
    // The closing questions; true when the dialog may close.
    bool CanClose();
    // True when something was written.
    bool Changed() const { return m_written; }

    QRadioButton *RzRBSaving, *RzRBAsset, *RzRBSecurity;
    QTableWidget *GoalSetGrid;
    QWidget *RzPanelRight;
    QCheckBox *RzCBAll;
    QListWidget *GoalAcctList;
    QPushButton *BitBtn3, *BitBtn4;
    QPushButton *btnAdd, *btndel, *RzBitBtn3, *btnSave, *btnHelp;
    QLabel *lblNote;

protected:
    void reject() override;

private:
    void LoadType(int GoalType);
    void ShowAccounts(int GoalID);
    void RowChanged(int Row, int Previous);
    // Writes the current row when it is being edited, or its account checks when they changed;
    // false (the box has said why) when refused.
    bool PostCurrent();
    bool CheckRow(int Row, QString &Name, Currency &Value, TDateTime &Begin, TDateTime &End);
    bool WriteGoal(int Row, const QString &Name, Currency Value, TDateTime Begin, TDateTime End);
    bool WriteAccounts(int GoalID);
    bool AnyAccountChecked() const;
    bool HasAccounts() const { return m_type != 1; }
    int RowID(int Row) const;
    bool RowEditing(int Row) const;
    void AbandonEdit();
    void SetAllAccounts(bool Checked);

    int m_type = 0;
    int m_row = -1;
    bool m_acctsChanged = false;
    bool m_loading = false;
    bool m_written = false;
};

namespace planning {
// Shows the dialog; true when goals were written.
bool ShowGoalSetDlg();
} // namespace planning
