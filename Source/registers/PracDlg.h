#pragma once
// The editor of one household-goods item (TPracObject): name, category, valuation currency,
// current unit value (现价) and description. A new item starts with its initial value (原价) equal
// to the price entered; later edits change only the current value. Several items can be added one
// after another ("保存并新添").
#include "DialogFormUnt.h"

class QLineEdit;
class QPushButton;
class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

namespace registers {

class TPracDlg : public TDialogForm
{
    Q_OBJECT
public:
    explicit TPracDlg(QWidget *parent = nullptr);

    // A new item: the ID of the last item saved while the dialog was open, -1 when none.
    static int AddPracObj();
    // An existing item: the last saved ID when the dialog closed with OK, else -1.
    static int EditPracObj(int ItemId);

    // Fills the category and currency lists.
    void FillLists();
    // The new-item state: no ID, empty texts, price 0, the base currency when none is chosen.
    void ResetFields();
    void LoadItem(int ItemId);
    bool Validate();
    // The saved item's ID, 0 when the book refused it.
    int SaveItem();
    void SaveNewClick();
    void SaveExitClick();
    void CancelExitClick();

    QLineEdit *edName = nullptr, *edDescription = nullptr;
    shell::TLsDropDownList *SelType = nullptr, *selCurr = nullptr;
    TLsCalcuEdit *edPrice = nullptr;
    QPushButton *btnSaveNew = nullptr, *btnSaveExit = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
    int EditId = -1;
    int LastId = -1;
    bool Saved = false;
};

} // namespace registers
