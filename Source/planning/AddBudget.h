#pragma once
// "新建收支预算表": the name, description and currency of a new budget (with the choice to start
// from zeros or from a copy of the loaded budget), or of an existing one. The budget is stored
// before the dialog closes; a save the book refuses keeps the dialog open.
#include "DialogFormUnt.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TBudget;

class TAddBudgetFm : public TDialogForm
{
    Q_OBJECT
public:
    // Stores the budget with the chosen option (1 zeros, 2 copy); false when the book refused.
    using TSaver = std::function<bool(TBudget &Budget, int Option)>;

    TAddBudgetFm(TBudget *Budget, bool IsNew, int LoadedID, TSaver Saver, QWidget *parent = nullptr);

    // "确定": the checks, then the save; false (a box said why) when the dialog stays open.
    bool btnOKClick();
    int Option() const;

    QGroupBox *gbBudget, *gbOption;
    QLineEdit *edtName, *edDescription;
    QComboBox *CbCurrtype;
    QRadioButton *rbZero, *rbCopy;
    QPushButton *btnOK, *btnCancel, *btnHelp;

private:
    TBudget *m_budget;
    bool m_new;
    TSaver m_saver;
};

// Shows the dialog; the modal result, and for a new budget the chosen option in Option.
int EditBudgetProperties(TBudget *Budget, bool IsNew, int LoadedID, int &Option, TAddBudgetFm::TSaver Saver);
