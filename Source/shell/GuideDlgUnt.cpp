#include "GuideDlgUnt.h"

#include <QPushButton>

TGuideDlg::TGuideDlg(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("GuideDlg"));
    setWindowTitle(QStringLiteral("GuideDlg"));
    m_wizardCtrl = new TWizardCtrl(ClientPanel());
    m_wizardCtrl->SetFinished(true);
    m_wizardCtrl->SetHelpLeftAlign(true);
    m_wizardCtrl->SetHelpVisible(true);
    m_wizardCtrl->OnCancelClick = [this](TWizardCtrl *Sender) { WizardCtrlCancelClick(Sender); };
}

TGuideDlg::~TGuideDlg() = default;

void TGuideDlg::FormCreate()
{
    TDialogForm::FormCreate();
    m_wizardCtrl->SetHelpVisible(false);
}

void TGuideDlg::ApplyTheme()
{
    TDialogForm::ApplyTheme();
    // The theme's button colours of the client panel reach the strip's buttons.
    m_wizardCtrl->setStyleSheet(QString());
}

void TGuideDlg::SetButtonGlyphs()
{
    TDialogForm::SetButtonGlyphs();
    // The forward, cancel and help buttons take glyphs by caption; the back button keeps its face.
    // Their captions stay the strip's own.
    for (QPushButton *button : {m_wizardCtrl->NextButton(), m_wizardCtrl->CancelButton(), m_wizardCtrl->HelpButton()}) {
        const QString text = button->text();
        button->setProperty("Tag", 1);
        GlyphRule(button);
        button->setText(text);
    }
    connect(m_wizardCtrl->HelpButton(), &QPushButton::clicked, this, &TDialogForm::ShowHelp, Qt::UniqueConnection);
}

void TGuideDlg::WizardCtrlCancelClick(TWizardCtrl *) { reject(); }
