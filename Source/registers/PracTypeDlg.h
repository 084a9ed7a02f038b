#pragma once
// The editor of one household-goods category (TPracType): its name only. Several categories can be
// added one after another ("保存并新添"); rows are written only through TPracType.
#include "DialogFormUnt.h"

class QLineEdit;
class QPushButton;

namespace registers {

class TPracTypeDlg : public TDialogForm
{
    Q_OBJECT
public:
    explicit TPracTypeDlg(QWidget *parent = nullptr);

    // A new category: the ID of the last category saved while the dialog was open, 0 when none.
    static int AddPracType();
    // An existing category: when the dialog closed with OK, its current category ID (the edited
    // one, or -1 once "保存并新添" reset it); else -1.
    static int EditPracType(int TypeId);

    void ResetFields();
    void LoadType(int TypeId);
    bool Validate();
    // The saved category's ID, 0 when the book refused it.
    int SaveType();
    void SaveNewClick();
    void SaveExitClick();
    void CancelExitClick();

    QLineEdit *edName = nullptr;
    QPushButton *btnSaveNew = nullptr, *btnSaveExit = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
    int EditId = -1;
    int LastId = 0;
    bool Saved = false;
};

} // namespace registers
