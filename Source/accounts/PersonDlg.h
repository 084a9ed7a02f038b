#pragma once
// The editor of one person or institution of the book: a family member (with sex and date of
// birth), a contact, or an institution (with its picture). Several entries can be added one after
// another ("保存并新添"); rows are written only through TPersonOrg and its kinds.
#include "DialogFormUnt.h"

#include <memory>

namespace Ui {
class TPersonDlg;
}

class TPersonDlg : public TDialogForm
{
    Q_OBJECT
public:
    explicit TPersonDlg(QWidget *parent = nullptr);
    ~TPersonDlg() override;

    // A new entry of Kind (0 family member, 1 contact, 2 institution; others count as 0): the ID of
    // the last entry saved while the dialog was open, 0 when none.
    static int AddPerson(int Kind);
    // An existing entry: the last saved ID when the dialog ends with OK, else -1.
    static int EditPerson(int ID);

    // Shows the fields of the chosen type only.
    void TypeChanged();
    // Loads the edited entry; "读取失败！" and empty fields when it cannot be read.
    void LoadEntry(int ID);
    // Empties the fields for a new entry; the type stays.
    void ResetFields();
    // The checks before a save; false after a warning, with the focus on the field.
    bool Validate();
    // Saves the fields: the entry's ID, -1 when the book refused it.
    int SaveEntry();
    void SaveNewClick();
    void SaveExitClick();
    void CancelExitClick();

    std::unique_ptr<Ui::TPersonDlg> form;
    int EditId = 0;
    int LastId = 0;
    bool Saved = false;

protected:
    void showEvent(QShowEvent *event) override;
};
