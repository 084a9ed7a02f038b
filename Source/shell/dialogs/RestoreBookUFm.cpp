/*
 * Puts a backup in the place of the book that is open. The backup comes from the list of the
 * backup folder or from a file chooser, and both ways end in RestoreFile, which has the controller
 * close the book, has the book object replace the file and then opens the same file again. The
 * list and m_backups are filled together, so a row is an index into both. Once a restore has been
 * carried out or has failed the dialog closes; a refusal or a No before that keeps it open.
 */
#include "RestoreBookUFm.h"

#include "ui_TRestoreBookFm.h"

#include "DialogFiles.h"
#include "FileChooser.h"
#include "MainCtrl.h"

#include "Book.h"
#include "ErrProcess.h"
#include "SettingUT.h"
#include "tvUtils.h"
#include "WholeFile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
const QString BackupExt = QStringLiteral(".ls4k");
} // namespace

TRestoreBookFm::TRestoreBookFm(TBook &Book, QWidget *parent)
    : TOkCancelDialogFm(parent), resUi(std::make_unique<Ui::TRestoreBookFm>()), m_book(Book),
      m_folder(Settings ? Settings->BackupPath() : QString())
{
    resUi->setupUi(ClientPanel());
    setObjectName(QStringLiteral("RestoreBookFm"));
    setWindowTitle(QStringLiteral("账薄恢复"));
    resUi->edPath->setText(QDir::toNativeSeparators(m_folder));
    resUi->edPath->setCursorPosition(0);
    BtnOk()->setText(QStringLiteral("关闭"));
    // The only way out is "关闭", in the place of the hidden cancel button.
    BtnOk()->move(BtnCancel()->pos());
    BtnCancel()->hide();
    connect(BtnOk(), &QPushButton::clicked, this, &QDialog::accept);
    connect(resUi->BtnRestore, &QPushButton::clicked, this, &TRestoreBookFm::BtnRestoreClick);
    connect(resUi->btnOther, &QPushButton::clicked, this, &TRestoreBookFm::btnOtherClick);
    connect(resUi->lbBookList, &QListWidget::itemSelectionChanged, this, &TRestoreBookFm::updateRestore);
}

TRestoreBookFm::~TRestoreBookFm() = default;

QLineEdit *TRestoreBookFm::edPath() const { return resUi->edPath; }
QListWidget *TRestoreBookFm::lbBookList() const { return resUi->lbBookList; }
QPushButton *TRestoreBookFm::BtnRestore() const { return resUi->BtnRestore; }
QPushButton *TRestoreBookFm::btnOther() const { return resUi->btnOther; }

void TRestoreBookFm::showEvent(QShowEvent *event)
{
    TOkCancelDialogFm::showEvent(event);
    fillList();
}

void TRestoreBookFm::fillList()
{
    QListWidget *list = resUi->lbBookList;
    // The selection signal is held back during the refill, so updateRestore is called directly
    // below.
    const QSignalBlocker quiet(list);
    list->clear();
    m_backups.clear();
    const QStringList names = FilesWithExtension(m_folder, BackupExt);
    for (const QString &name : std::as_const(names)) {
        // filePath puts in a separator where one is needed, so the folder may come with or without
        // one at its end.
        m_backups.append({name, QDir(m_folder).filePath(name)});
        list->addItem(name);
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
    updateRestore();
    list->setFocus();
}

void TRestoreBookFm::updateRestore()
{
    resUi->BtnRestore->setEnabled(!resUi->lbBookList->selectedItems().isEmpty());
}

void TRestoreBookFm::BtnRestoreClick()
{
    const int row = resUi->lbBookList->currentRow();
    // Guards the index: a row without a selection, or one outside m_backups, does nothing.
    if (resUi->lbBookList->selectedItems().isEmpty() || row < 0 || row >= m_backups.size())
        return;
    RestoreFile(m_backups.at(row).FileName);
}

void TRestoreBookFm::btnOtherClick()
{
    TFileChoice choice;
    choice.Filter = QStringLiteral("备份账簿(*%1)").arg(BackupExt);
    choice.Folder = m_folder;
    const QString file = ChooseFile(choice);
    if (!file.isEmpty())
        RestoreFile(file);
}

void TRestoreBookFm::RestoreFile(const QString &BackupFile)
{
    if (!QFileInfo::exists(BackupFile)) {
        ShowErrorBox(QStringLiteral("备份账薄 ") + BackupFile + QStringLiteral(" 不存在！"), QStringLiteral("E_00701"));
        return;
    }
    // The backup always replaces the open book's file, so without an open book there is no target.
    if (!MainCtrl || !m_book.IsOpen()) {
        ShowMsgBox(QStringLiteral("请打开一个账薄!"));
        return;
    }
    if (!AskYesNo(QStringLiteral("软件将关闭当前账簿并恢复备份，\r当前账簿将被覆盖，继续吗？")))
        return;
    // Copied before the book is closed, because both the restore and the reopening need the name
    // afterwards.
    const QString bookFile = m_book.FileName;
    const QString name = QFileInfo(BackupFile).fileName();
    // Keeps the buttons from starting a second restore during this one; each way out below has to
    // enable them again.
    EnableControls(false);
    // The current page may refuse to let the book go: then nothing happens.
    if (!MainCtrl->CloseBook()) {
        EnableControls(true);
        // Sets the restore button by the selection again after the general enabling.
        updateRestore();
        return;
    }
    // The book's file is replaced only by a complete, checked copy of the backup; on any failure it
    // stays as it was and is opened again.
    bool restored = false;
    // Tells the user's No apart from a failure: both leave the book as it was, but only a failure
    // is reported and closes the dialog.
    bool declined = false;
    QString reason;
    try {
        // The book is closed by now, so its name has to be passed in from the copy taken above.
        restored = m_book.RestoreBook(BackupFile, bookFile, &declined);
        reason = m_book.LastFileFailure();
    } catch (const std::exception &e) {
        restored = false;
        // An exception ends up in the same report as a plain false; only the source of the reason
        // differs.
        reason = m_book.FailureReason(e);
    }
    if (declined) {
        // No to overwriting the book: it is opened again as it was, and the user is back in the list.
        MainCtrl->OpenBook(bookFile, false);
        EnableControls(true);
        updateRestore();
        return;
    }
    hide();
    // Opened whether or not the restore worked, so the user is not left without a book. Success
    // needs both: a restored file that cannot be opened is reported as a failure.
    const bool reopened = MainCtrl->OpenBook(bookFile, false);
    if (restored && reopened)
        ShowMsgBox(QStringLiteral("备份账薄 ") + name + QStringLiteral(" 恢复成功！"), QString(), MB_ICONINFORMATION);
    else
        ShowErrorBox(WithReason(QStringLiteral("备份账薄 ") + name + QStringLiteral(" 恢复失败！"), reason), QStringLiteral("E_00702"));
    EnableControls(true);
    accept();
}

void ShowRestoreDialog()
{
    if (!MainCtrl)
        return;
    // The controller's book object is used even when no file is open in it; RestoreFile makes that
    // check when a backup is chosen.
    TRestoreBookFm dialog(*MainCtrl->Book(), QApplication::activeWindow());
    dialog.exec();
}
