#include "OkCancelDialgUFM.h"

#include "ui_TOkCancelDialogFm.h"

#include "LsBmpButton.h"

#include <QLineEdit>
#include <QPushButton>

TOkCancelDialogFm::TOkCancelDialogFm(QWidget *parent)
    : TDialogForm(parent), okUi(std::make_unique<Ui::TOkCancelDialogFm>())
{
    okUi->setupUi(ClientPanel());
    connect(okUi->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TOkCancelDialogFm::~TOkCancelDialogFm() = default;

void TOkCancelDialogFm::EnableControls(bool Enabled)
{
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setEnabled(Enabled);
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->setEnabled(Enabled);
    // The caption's close button would cancel as 取消 does; the work under way has no cancel, and
    // the picture button looks the same disabled: it is not shown meanwhile.
    if (Frame.Close && !Enabled && !Frame.Close->isHidden()) {
        Frame.Close->hide();
        m_closeHidden = true;
    } else if (Frame.Close && Enabled && m_closeHidden) {
        Frame.Close->show();
        m_closeHidden = false;
    }
}

QPushButton *TOkCancelDialogFm::BtnOk() const { return okUi->BtnOk; }
QPushButton *TOkCancelDialogFm::BtnCancel() const { return okUi->BtnCancel; }
QPushButton *TOkCancelDialogFm::BtnHelp() const { return okUi->BtnHelp; }
QWidget *TOkCancelDialogFm::Panel1() const { return okUi->Panel1; }
TLsImage *TOkCancelDialogFm::Image1() const { return okUi->Image1; }
