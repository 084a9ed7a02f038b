#pragma once
// A dialog with the buttons 确定, 取消 and 帮助 (BtnOk, BtnCancel, BtnHelp) and a picture panel
// (Panel1 with Image1) in its client panel; the book housekeeping, import, export and plug-in update
// dialogs derive from it. 取消 closes the dialog (cancel); 确定 is the derived dialog's to connect.
#include "DialogFormUnt.h"

#include <memory>

class QPushButton;
class QWidget;
class TLsImage;

namespace Ui {
class TOkCancelDialogFm;
}

class TOkCancelDialogFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TOkCancelDialogFm(QWidget *parent = nullptr);
    ~TOkCancelDialogFm() override;

    // Enables or disables every push button and line edit of the dialog while an operation runs; the
    // caption's close button is not shown while they are disabled.
    void EnableControls(bool Enabled);

    QPushButton *BtnOk() const;
    QPushButton *BtnCancel() const;
    QPushButton *BtnHelp() const;
    QWidget *Panel1() const;
    TLsImage *Image1() const;

protected:
    std::unique_ptr<Ui::TOkCancelDialogFm> okUi;

private:
    bool m_closeHidden = false; // the caption's close button, hidden by EnableControls(false)
};
