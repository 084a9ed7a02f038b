#pragma once
// "退出": asked when the main window closes with the exit setting "ask": back the book up first,
// leave straight away, or stay. Backing up closes the book through the controller, backs it up
// silently to its default name and prunes only that book's oldest dated backups, after the new one
// exists.
#include "DialogFormUnt.h"

#include <memory>

class QLabel;
class QPushButton;

namespace Ui {
class TExitDialogFm;
}

// The answers of ShowExitDialog.
enum TExitAnswer : int {
    ExitBackedUp = 0,     // "备份后退出": the book is closed and backed up
    ExitDirect = 1,       // "直接退出"
    ExitStay = 2,         // "取消", the close box, Esc
    ExitBackupFailed = 3, // "备份后退出", but the backup failed: the book is closed, not backed up
};

class TExitDialogFm : public TDialogForm
{
    Q_OBJECT
public:
    // CanBackup: the main window shows its workspace (it is not locked).
    explicit TExitDialogFm(bool CanBackup, QWidget *parent = nullptr);
    ~TExitDialogFm() override;

    // The dialog's own pictures stay on its buttons.
    void SetButtonGlyphs() override {}

    QLabel *lblLastBackupInfo() const;
    QPushButton *btnClose() const;
    QPushButton *btnBackup() const;
    QPushButton *btnAbort() const;
    // Whether the last "备份后退出" made its backup.
    bool BackedUp() const { return m_backedUp; }

    void btnBackupClick();

    // "上次备份日期：" and the date of the book's newest backup, "(未知)" when there is none (or it is
    // older than 1949-10-01).
    static QString LastBackupText(double LastBackupDate);

private:
    std::unique_ptr<Ui::TExitDialogFm> exitUi;
    bool m_backedUp = false;
};

// Shows the dialog for the controller's book; one of TExitAnswer.
int ShowExitDialog();
