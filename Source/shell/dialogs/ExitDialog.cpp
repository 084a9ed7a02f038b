#include "ExitDialog.h"

#include "ui_TExitDialogFm.h"

#include "Glyphs.h"
#include "LsImage.h"
#include "MainCtrl.h"
#include "MainUnit.h"

#include "Book.h"
#include "EarlyInput.h"
#include "JetDate.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPushButton>

namespace {
// Backup dates before this day are taken as no backup.
const QDate EarliestBackupDate(1949, 10, 1);
} // namespace

TExitDialogFm::TExitDialogFm(bool CanBackup, QWidget *parent)
    : TDialogForm(parent), exitUi(std::make_unique<Ui::TExitDialogFm>())
{
    exitUi->setupUi(ClientPanel());
    exitUi->Image1->SetPicture(ButtonGlyph(IMG_BACKUP));
    setObjectName(QStringLiteral("ExitDialogFm"));
    setWindowTitle(QStringLiteral("退出"));
    TBook *book = MainCtrl ? MainCtrl->Book() : nullptr;
    exitUi->lblLastBackupInfo->setText(book && book->IsOpen() ? LastBackupText(book->GetLastBackupDate()) : QString());
    exitUi->btnBackup->setEnabled(CanBackup);
    connect(exitUi->btnClose, &QPushButton::clicked, this, [this] { done(QDialog::Accepted + 1); });
    connect(exitUi->btnBackup, &QPushButton::clicked, this, &TExitDialogFm::btnBackupClick);
    connect(exitUi->btnAbort, &QPushButton::clicked, this, &QDialog::reject);
}

TExitDialogFm::~TExitDialogFm() = default;

QLabel *TExitDialogFm::lblLastBackupInfo() const { return exitUi->lblLastBackupInfo; }
QPushButton *TExitDialogFm::btnClose() const { return exitUi->btnClose; }
QPushButton *TExitDialogFm::btnBackup() const { return exitUi->btnBackup; }
QPushButton *TExitDialogFm::btnAbort() const { return exitUi->btnAbort; }

QString TExitDialogFm::LastBackupText(double LastBackupDate)
{
    const QString head = QStringLiteral("上次备份日期：");
    const QString date = DateToChineseText(LastBackupDate);
    if (date.isEmpty() || jetdate::toDate(LastBackupDate) < EarliestBackupDate)
        return head + QStringLiteral("(未知)");
    return head + date;
}

void TExitDialogFm::btnBackupClick()
{
    m_backedUp = false;
    TBook *book = MainCtrl ? MainCtrl->Book() : nullptr;
    if (book && book->IsOpen()) {
        const QString file = book->FileName;
        // The current page may refuse to let the book go: then the user stays.
        if (!MainCtrl->CloseBook()) {
            reject();
            return;
        }
        // This book's surplus only, and only once the new backup exists (one more than the setting
        // keeps: the new backup is among them).
        const int reserve = Settings ? Settings->ReserveBakFileNum() : 10;
        try {
            m_backedUp = book->BackupBook(file, QString(), true, reserve < 0 ? -1 : reserve + 1);
        } catch (const std::exception &e) {
            // The question that follows says why (another program that has the book, too).
            m_backedUp = false;
            book->KeepFailureOf(e);
        }
    } else {
        m_backedUp = true; // nothing open, nothing to back up
    }
    accept();
}

int ShowExitDialog()
{
    TExitDialogFm dialog(MainForm && MainForm->Valid(), QApplication::activeWindow());
    // A question: a key typed before it was up and could be read (the Return after the keys that
    // closed the window) was meant for the window, and leaves nobody's book unsaved.
    TEarlyInput::AnswersOnlyLaterKeys(&dialog);
    switch (dialog.exec()) {
    case QDialog::Accepted:
        return dialog.BackedUp() ? ExitBackedUp : ExitBackupFailed;
    case QDialog::Accepted + 1:
        return ExitDirect;
    default:
        return ExitStay;
    }
}
