#pragma once
// The modal dialog base of the wizards: a dialog with one wizard button strip (WizardCtrl) along the
// bottom of its client panel. A wizard adds its page stack to the client panel and binds
// WizardCtrl->SetNoteBook() to it before it shows the dialog; cancel closes the dialog as rejected.
#include "DialogFormUnt.h"
#include "WizardCtrl.h"

class TGuideDlg : public TDialogForm
{
    Q_OBJECT
public:
    explicit TGuideDlg(QWidget *parent = nullptr);
    ~TGuideDlg() override;

    TWizardCtrl *WizardCtrl() const { return m_wizardCtrl; }

    void ApplyTheme() override;
    void SetButtonGlyphs() override;

    // Closes the dialog; its result is that of a cancelled dialog.
    virtual void WizardCtrlCancelClick(TWizardCtrl *Sender);

protected:
    // The dialog base's creation, then the wizard's help button hidden. Overrides call it first.
    void FormCreate() override;

private:
    TWizardCtrl *m_wizardCtrl = nullptr;
};
