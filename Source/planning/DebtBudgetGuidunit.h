#pragma once
// "债务预算向导": adds this year's scheduled repayments of the chosen loan and claim accounts to a
// budget, month by month: the interest to the categories of interest income (52) or interest
// expense (53), the principal to category 50, each on top of the budget's current amounts. Nothing
// is written before "确定"; the three lines are then written as one unit.
#include "DialogFormUnt.h"

#include <array>

class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TDebtBudgetGuidfm : public TDialogForm
{
    Q_OBJECT
public:
    static constexpr int InterestIncome = 52;
    static constexpr int InterestExpense = 53;
    static constexpr int Principal = 50;

    TDebtBudgetGuidfm(int BudgetID, QWidget *parent = nullptr);

    // Rows 1 from the checked accounts, then rows 2.
    void AccountsChanged();
    // "确定": writes the three categories; false (a box said why) when the book refused.
    bool btnOKClick();
    // Group 0 interest income, 1 interest expense, 2 principal; row 0 current, 1 accounts, 2 sum.
    QTreeWidgetItem *Row(int Group, int Row) const;

    QListWidget *RZckAcct;
    QTreeWidget *dxTreeBudget;
    QPushButton *btnOK, *btnCancel;

private:
    void SumRows();
    int m_budgetID;
};

// Shows the wizard for the budget of BudgetID; the modal result.
int RunDebtBudgetWizard(int BudgetID);
