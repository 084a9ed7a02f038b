#pragma once
// The current-value dialog of a goods account ("物品折旧", TPracDepDlgFm): the user picks one of the
// items the account holds and lowers or raises its current unit value (现价); the initial value
// (原价) is shown beside it.
#include "DialogFormUnt.h"

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class TLsCalcuEdit;
class TPracObject;

namespace registers {

class TPracDepDlgFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TPracDepDlgFm(QWidget *parent = nullptr);
    ~TPracDepDlgFm() override;

    // Lists the items the account holds and shows the work item.
    void FillItems();
    void ShowItem();
    void SelObjectChange();
    void btnSaveClick();

    // Stores the item; tests put a refusing one in.
    static std::function<bool(TPracObject &Item)> &SaveHook();

    QComboBox *SelObject = nullptr;
    TLsCalcuEdit *EdPrice = nullptr;
    QLabel *lblOriginalPrice = nullptr;
    QPushButton *btnSave = nullptr, *btnCancel = nullptr;
    std::unique_ptr<TPracObject> Item;
    int AcctId = 0;
};

// Opens the dialog on ItemId (-1: none chosen) for account AcctId; true when it closed with OK.
bool ShowPracDepDlg(int ItemId, int AcctId);
// The dialog opener of the register (tests put their own in).
std::function<bool(int ItemId, int AcctId)> &PracDepDlgHook();

} // namespace registers
