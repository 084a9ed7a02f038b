/*
 * Compacts the chosen book through the book object, after a backup if the box is ticked.
 * BtnOkClick runs in strict order: check the file, lock the controls, back up, compact, refresh
 * the open page. A missing backup or a failed compaction unlocks the controls and keeps the dialog
 * open, while success closes it.
 */
#include "CompactBookUFM.h"

#include "ui_TCompactBookFm.h"

#include "ChildFormUnt.h"
#include "DialogFiles.h"
#include "FileChooser.h"
#include "MainCtrl.h"

#include "Book.h"
#include "ErrProcess.h"
#include "SettingUT.h"
#include "tvUtils.h"
#include "WholeFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

// Book is held by reference and has to outlive the dialog.
TCompactBookFm::TCompactBookFm(TBook &Book, QWidget *parent)
    : TOkCancelDialogFm(parent), cmpUi(std::make_unique<Ui::TCompactBookFm>()), m_book(Book)
{
    cmpUi->setupUi(ClientPanel());
    setObjectName(QStringLiteral("CompactBookFm"));
    setWindowTitle(QStringLiteral("账薄整理"));
    connect(cmpUi->edBookName, &QLineEdit::textChanged, this, &TCompactBookFm::updateOk);
    connect(cmpUi->BtnBrowse, &QPushButton::clicked, this, &TCompactBookFm::BtnBrowseClick);
    connect(BtnOk(), &QPushButton::clicked, this, &TCompactBookFm::BtnOkClick);
}

// Placed here because deleting cmpUi needs the complete Ui class, which the header only declares.
TCompactBookFm::~TCompactBookFm() = default;

QLineEdit *TCompactBookFm::edBookName() const { return cmpUi->edBookName; }
QPushButton *TCompactBookFm::BtnBrowse() const { return cmpUi->BtnBrowse; }
QCheckBox *TCompactBookFm::chkBackup() const { return cmpUi->chkBackup; }

void TCompactBookFm::showEvent(QShowEvent *event)
{
    TOkCancelDialogFm::showEvent(event);
    cmpUi->edBookName->setText(Settings ? Settings->GetDefaultDB() : QString());
    // Setting an unchanged text emits no textChanged, so the button state is worked out
    // explicitly.
    updateOk();
}

void TCompactBookFm::updateOk() { BtnOk()->setEnabled(!cmpUi->edBookName->text().trimmed().isEmpty()); }

void TCompactBookFm::BtnBrowseClick()
{
    TFileChoice choice;
    choice.Title = QStringLiteral("选择账簿文件");
    choice.Filter = QStringLiteral("账薄文件(*.ls4)");
    choice.Folder = TBook::BareNameFolder(); // where the user's books are
    const QString file = ChooseFile(choice);
    if (file.isEmpty())
        return;
    // Each refusal returns before the field is written, so the earlier book name stays.
    if (!QFileInfo::exists(file)) {
        ShowErrorBox(QStringLiteral("账薄 ") + file + QStringLiteral(" 不存在！"), QStringLiteral("E_00502"));
        return;
    }
    if (file.contains(QStringLiteral("~$"))) {
        ShowErrorBox(QStringLiteral("你不能选择临时文件！"), QStringLiteral("E_00501"));
        return;
    }
    cmpUi->edBookName->setText(file);
}

void TCompactBookFm::BtnOkClick()
{
    const QString name = cmpUi->edBookName->text().trimmed();
    // The name may have been typed, so its existence is checked again here, before anything is
    // locked; this return therefore needs no giveBack.
    if (!QFileInfo::exists(name)) {
        ShowErrorBox(QStringLiteral("账薄整理失败：账薄 ") + name + QStringLiteral(" 不存在！"), QStringLiteral("E_00504"));
        return;
    }
    // Nothing of the dialog is live while the backup and the compaction run: neither has a cancel.
    EnableControls(false);
    cmpUi->chkBackup->setEnabled(false);
    // Undoes the lock on the paths that leave the dialog open. updateOk comes last so that the OK
    // button follows the text again.
    const auto giveBack = [this] {
        EnableControls(true);
        cmpUi->chkBackup->setEnabled(true);
        updateOk();
    };
    if (cmpUi->chkBackup->isChecked()) {
        // The user asked for a backup first: without it nothing is compacted.
        bool backedUp = false;
        bool declined = false;
        QString reason;
        try {
            backedUp = m_book.BackupBook(name, QString(), false, -1, &declined);
            // Read straight after the call, while the book's last failure still belongs to this
            // backup.
            reason = m_book.LastFileFailure();
        } catch (const std::exception &e) {
            backedUp = false;
            reason = m_book.FailureReason(e);
        }
        // An exception, a failure and a declined replacement all end here, before CompactBook has
        // touched the book.
        if (!backedUp) {
            // A No to replacing today's backup is no failure, but leaves no backup to compact after.
            if (!declined)
                ShowMsgBox(WithReason(QStringLiteral("备份失败！"), reason));
            giveBack();
            return;
        }
    }
    // Stays false when CompactBook throws, so an exception and a plain refusal both reach giveBack
    // at the end.
    bool compacted = false;
    try {
        // False: the book store has said why.
        compacted = m_book.CompactBook(name, QString());
    } catch (const std::exception &e) {
        ShowErrorBox(FailureBoxText(QStringLiteral("账薄整理失败"), e, m_book.FailureReason(e)), QStringLiteral("E_00503"));
    }
    // Reached after success and failure alike, and before the success message, so the page behind
    // it is already reloaded.
    if (MainCtrl && MainCtrl->CurrentPage)
        MainCtrl->CurrentPage->RefreshData();
    if (compacted) {
        ShowMsgBox(QStringLiteral("账薄整理成功！"), QString(), MB_ICONINFORMATION);
        // Success closes the dialog, so the controls are not unlocked; ShowCompactDialog builds a
        // new dialog for the next run.
        accept();
        return;
    }
    giveBack();
}

void ShowCompactDialog()
{
    // Without a controller there is no book to work on, and the call does nothing.
    if (!MainCtrl)
        return;
    TCompactBookFm dialog(*MainCtrl->Book(), QApplication::activeWindow());
    dialog.exec();
}
