#pragma once
// Preset descriptions (备选收支说明) that the description drop-downs offer: the editor of one
// description (TIncExpCapionDlgFm) and the list that manages them all (TIncExpCapionEditDlgFm).
// Names are stored trimmed and must be unique; every change is written when it is made.
#include "DialogFormUnt.h"

#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;
class TLsDropDownList;
class TLsStrings;
class TLsTreeCloumDropDownList;

namespace Ui {
class TIncExpCapionDlgFm;
class TIncExpCapionEditDlgFm;
} // namespace Ui

class TIncExpCapionDlgFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TIncExpCapionDlgFm(QWidget *parent = nullptr);
    ~TIncExpCapionDlgFm() override;

    // Edits the description ID (below 0: a new one). True when it was stored; ID and Text then hold
    // the stored description.
    static bool EditCaption(int &ID, QString &Text);
    // The add-new handler of the description drop-downs: a new description; on save NewID is its ID
    // and the drop-down's items are all descriptions again (true); cancelled, NewID is -1 (false).
    static bool AddNewCaption(int &NewID, TLsTreeCloumDropDownList *DropDown);
    static bool AddNewCaption(int &NewID, TLsDropDownList *DropDown);

    // Loads the description (below 0: a new one) and sets the caption.
    void Load(int ID);
    void btnSaveClick();

    QLineEdit *edtCaption() const;
    QPushButton *btnSave() const;
    QPushButton *btnCancel() const;
    int CaptionID() const { return m_id; }
    QString CaptionText() const { return m_text; }

private:
    static bool addNew(int &NewID, TLsStrings *Items);

    std::unique_ptr<Ui::TIncExpCapionDlgFm> eUi;
    int m_id = -1;
    QString m_text;
};

class TIncExpCapionEditDlgFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TIncExpCapionEditDlgFm(QWidget *parent = nullptr);
    ~TIncExpCapionEditDlgFm() override;

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();

    QListWidget *lbCaptions() const;
    QPushButton *btnAdd() const;
    QPushButton *btnEdit() const;
    QPushButton *btnDelete() const;
    QPushButton *btnClose() const;

private:
    std::unique_ptr<Ui::TIncExpCapionEditDlgFm> lUi;
};

// Shows the list of preset descriptions modally.
void ShowIncExpCaptionList();
// Gives the main window's menu item "备选收支说明(&B)" its command.
void InstallIncExpCaptionCommands();
