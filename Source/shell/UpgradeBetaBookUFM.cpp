/*
 * Shows a progress dialog while an account book is being upgraded. Callers drive it through the
 * free functions or through the step and maximum messages, and both move the same bar. The
 * functions share one dialog through a global pointer; setting the text or stepping does nothing
 * while there is none. Showing, setting and stepping also process pending messages, so the window
 * can repaint while the work goes on.
 */
#include "UpgradeBetaBookUFM.h"

#include "ui_TUpgradeBetaBookFm.h"

#include "PendingMessages.h"

#include <QKeyEvent>

TUpgradeBetaBookFm *UpgradeBetaBookFm = nullptr;

TUpgradeBetaBookFm::TUpgradeBetaBookFm(QWidget *parent)
    : TDialogForm(parent), upUi(std::make_unique<Ui::TUpgradeBetaBookFm>())
{
    upUi->setupUi(ClientPanel());
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // No caption buttons: the conversion is not to be interrupted from here.
    Frame.Close->hide();
    Frame.Help->hide();
}

TUpgradeBetaBookFm::~TUpgradeBetaBookFm()
{
    // Clears the global only if it points here, so a dialog destroyed some other way leaves no
    // dangling pointer.
    if (UpgradeBetaBookFm == this)
        UpgradeBetaBookFm = nullptr;
}

QLabel *TUpgradeBetaBookFm::lblInfo() const { return upUi->lblInfo; }
QProgressBar *TUpgradeBetaBookFm::RzProgressBar() const { return upUi->RzProgressBar; }

bool TUpgradeBetaBookFm::HandleMessage(win::WindowMessageEvent &Message)
{
    if (Message.msg() == UM_PROGRESSSTEP) {
        upUi->RzProgressBar->setValue(upUi->RzProgressBar->value() + 1);
        return true;
    }
    if (Message.msg() == UM_PROGRESSMAX) {
        // A maximum of 0 would turn the bar into a busy indicator, so only positive values are
        // taken.
        if (Message.wParam() > 0)
            upUi->RzProgressBar->setMaximum(int(Message.wParam()));
        return true;
    }
    return TDialogForm::HandleMessage(Message);
}

bool TUpgradeBetaBookFm::FormKeyPress(QKeyEvent *Key)
{
    // Enter and Esc do nothing here.
    return Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter || Key->key() == Qt::Key_Escape;
}

void ShowUpgradeProgress(const QString &FileName, const QString &BookVersion)
{
    CloseUpgradeProgress();
    UpgradeBetaBookFm = new TUpgradeBetaBookFm;
    UpgradeBetaBookFm->setWindowTitle(
        (BookVersion == QStringLiteral("4.05") ? QStringLiteral("正在升级4.0账簿 ") : QStringLiteral("正在升级4.0测试版账簿 "))
        + FileName);
    UpgradeBetaBookFm->show();
    ProcessPendingMessages();
}

void SetUpgradeInfo(const QString &Text)
{
    if (!UpgradeBetaBookFm)
        return;
    UpgradeBetaBookFm->lblInfo()->setText(QStringLiteral("此操作可能会花费较长的时间，请耐心等待...\n") + Text);
    ProcessPendingMessages();
}

void StepUpgradeProgress(int N)
{
    if (!UpgradeBetaBookFm)
        return;
    QProgressBar *bar = UpgradeBetaBookFm->RzProgressBar();
    // A negative N starts the bar again: from 30, 5 gives 35 and -1 gives 0. QProgressBar ignores
    // a value above its maximum.
    bar->setValue(N < 0 ? 0 : bar->value() + N);
    ProcessPendingMessages();
}

void CloseUpgradeProgress()
{
    delete UpgradeBetaBookFm;
    UpgradeBetaBookFm = nullptr;
}
