/*
 * Lets the user choose a book and a target file, then has the book object copy one to the other
 * and reports the result. The source field leads: showing the dialog or browsing for a book also
 * proposes a matching backup name. Each change of either text passes through updateOk, which
 * allows the backup only when both are filled. BtnOkClick checks the names again, because they can
 * be typed by hand, and leaves the dialog open afterwards.
 */
#include "BackupBookUFm.h"

#include "ui_TBackupBookFm.h"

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
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

// The dialog keeps only a reference to Book, which must outlive it.
TBackupBookFm::TBackupBookFm(TBook &Book, QWidget *parent)
    : TOkCancelDialogFm(parent), bakUi(std::make_unique<Ui::TBackupBookFm>()), m_book(Book)
{
    // The form's widgets go into the base dialog's panel; the OK and Cancel buttons belong to the
    // base and are only relabelled here.
    bakUi->setupUi(ClientPanel());
    setObjectName(QStringLiteral("BackupBookFm"));
    setWindowTitle(QStringLiteral("账薄备份"));
    BtnOk()->setText(QStringLiteral("备份"));
    BtnCancel()->setText(QStringLiteral("关闭"));
    connect(bakUi->edSBookName, &QLineEdit::textChanged, this, &TBackupBookFm::updateOk);
    connect(bakUi->edDBookName, &QLineEdit::textChanged, this, &TBackupBookFm::updateOk);
    connect(bakUi->BtnSBrowse, &QPushButton::clicked, this, &TBackupBookFm::BtnSBrowseClick);
    connect(bakUi->BtnDBrowse, &QPushButton::clicked, this, &TBackupBookFm::BtnDBrowseClick);
    connect(BtnOk(), &QPushButton::clicked, this, &TBackupBookFm::BtnOkClick);
}

// Defined here because unique_ptr needs the complete Ui::TBackupBookFm to delete it, and the
// header only declares that class.
TBackupBookFm::~TBackupBookFm() = default;

QLineEdit *TBackupBookFm::edSBookName() const { return bakUi->edSBookName; }
QLineEdit *TBackupBookFm::edDBookName() const { return bakUi->edDBookName; }
QPushButton *TBackupBookFm::BtnSBrowse() const { return bakUi->BtnSBrowse; }
QPushButton *TBackupBookFm::BtnDBrowse() const { return bakUi->BtnDBrowse; }

void TBackupBookFm::showEvent(QShowEvent *event)
{
    TOkCancelDialogFm::showEvent(event);
    const QString book = Settings ? Settings->GetDefaultDB() : QString();
    bakUi->edSBookName->setText(book);
    bakUi->edDBookName->setText(book.isEmpty() ? QString() : m_book.GetBackupFileName(book, false).trimmed());
    // Called directly because textChanged stays silent when the new text equals the old, as when
    // both fields are empty and remain so.
    updateOk();
}

void TBackupBookFm::updateOk()
{
    BtnOk()->setEnabled(!bakUi->edSBookName->text().trimmed().isEmpty()
                        && !bakUi->edDBookName->text().trimmed().isEmpty());
}

void TBackupBookFm::BtnSBrowseClick()
{
    TFileChoice choice;
    choice.Filter = QStringLiteral("账薄文件(*.ls4);;所有文件(*.*)");
    choice.DefaultSuffix = QStringLiteral("ls4");
    choice.Folder = TBook::BareNameFolder(); // where the user's books are
    const QString file = ChooseFile(choice);
    if (file.isEmpty())
        return;
    // A refused file leaves both fields as they were.
    if (!QFileInfo::exists(file)) {
        ShowErrorBox(QStringLiteral("账薄 ") + file + QStringLiteral(" 不存在！"), QStringLiteral("E_00602"));
        return;
    }
    if (file.contains(QStringLiteral("~$"))) {
        ShowErrorBox(QStringLiteral("你不能选择临时文件！"), QStringLiteral("E_00601"));
        return;
    }
    bakUi->edSBookName->setText(file);
    // The proposed name follows the new source and replaces any target chosen earlier, so the
    // target is best picked last.
    bakUi->edDBookName->setText(m_book.GetBackupFileName(file, false).trimmed());
}

void TBackupBookFm::BtnDBrowseClick()
{
    TFileChoice choice;
    choice.Save = true;
    choice.Filter = QStringLiteral("账薄文件(*.ls4k);;所有文件(*.*)");
    choice.DefaultSuffix = QStringLiteral("ls4k");
    choice.Folder = Settings ? Settings->BackupPath() : QString();
    const QString file = ChooseFile(choice);
    if (!file.isEmpty())
        bakUi->edDBookName->setText(file);
}

void TBackupBookFm::BtnOkClick()
{
    const QString book = bakUi->edSBookName->text().trimmed();
    const QString backup = bakUi->edDBookName->text().trimmed();
    // The names are trimmed as in updateOk, so surrounding blanks neither enable the button nor
    // reach the file check.
    if (!QFileInfo::exists(book)) {
        ShowErrorBox(QStringLiteral("账薄 ") + book + QStringLiteral(" 不存在！"), QStringLiteral("E_00605"));
        return;
    }
    // Names that differ only in case count as the same file, so "a.ls4" cannot be backed up to
    // "A.LS4".
    if (book.compare(backup, Qt::CaseInsensitive) == 0) {
        ShowErrorBox(QStringLiteral("备份文件和源文件不能相同！"), QStringLiteral("E_00604"));
        return;
    }
    EnableControls(false);
    try {
        // A No to replacing the backup of that name wrote nothing: no failure to say.
        bool declined = false;
        // There are three outcomes: true reports success, false with declined set says nothing,
        // and false without it shows the reason the book kept. An exception ends in the handler
        // below, so the controls are given back in that case too.
        if (m_book.BackupBook(book, backup, false, -1, &declined))
            ShowMsgBox(QStringLiteral("备份成功！"), QString(), MB_ICONINFORMATION);
        else if (!declined)
            ShowMsgBox(WithReason(QStringLiteral("备份失败！"), m_book.LastFileFailure()));
    } catch (const std::exception &e) {
        ShowErrorBox(FailureBoxText(QStringLiteral("备份失败"), e, m_book.FailureReason(e)), QStringLiteral("E_00603"));
    }
    // The open page is reloaded whatever the outcome was.
    if (MainCtrl && MainCtrl->CurrentPage)
        MainCtrl->CurrentPage->RefreshData();
    EnableControls(true);
    // Runs after EnableControls so that the texts have the last word on the OK button.
    updateOk();
    BtnOk()->setFocus();
}

void ShowBackupDialog()
{
    if (!MainCtrl)
        return;
    // The dialog lives on the stack and exec() blocks until it closes, so it is gone when this
    // function returns.
    TBackupBookFm dialog(*MainCtrl->Book(), QApplication::activeWindow());
    dialog.exec();
}
