/*
 * Asks for a settlement date and a backup file, settles the open book and then closes and reopens
 * it. ShowCheckBookDlg first lets the current page object, ExecCheckBookDlg fetches the book and
 * runs the dialog, and the OK handler does the work. Finding, closing and reopening the book go
 * through the functions in Host, while the settlement itself works on the book reference the
 * dialog was given.
 */
#include "CheckBookDlg.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"

#include "TypedFields.h"
#include "FileChooser.h"
#include "MainCtrl.h"
#include "PageHost.h"
#include "ChildFormUnt.h"
#include "tvDatetimePicker.h"

#include "Book.h"
#include "CheckBook.h"
#include "ErrProcess.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include <cmath>

namespace registers {
namespace {

// Day counts the date edit accepts (up to 9999-12-31).
constexpr double MaxSettleDate = 401769;

// Restores the cursor and hides the progress bar however the settlement ends.
class TBusyGuard
{
public:
    // The bar is borrowed and must outlive the guard. Qt stacks override cursors, so this one
    // needs exactly one restore, which the destructor makes.
    explicit TBusyGuard(QProgressBar *Bar) : m_bar(Bar) { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyGuard()
    {
        m_bar->hide();
        QApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time and could take away a cursor set elsewhere.
    TBusyGuard(const TBusyGuard &) = delete;
    TBusyGuard &operator=(const TBusyGuard &) = delete;

private:
    QProgressBar *m_bar;
};

} // namespace

// Built on the first call and returned by reference, so its functions can be replaced. The
// defaults look up MainCtrl at each call and answer null or false while there is no controller.
TCheckBookHost &TCheckBookDlg::Host()
{
    static TCheckBookHost host{
        [] { return MainCtrl ? MainCtrl->Book() : nullptr; },
        [] { return MainCtrl && MainCtrl->CloseBook(); },
        [](const QString &File) { return MainCtrl && MainCtrl->OpenBook(File, true); }};
    return host;
}

// Keeps a reference to the book, which must therefore stay open until the settlement is over.
TCheckBookDlg::TCheckBookDlg(TBook &Book, QWidget *parent) : TDialogForm(parent), m_book(Book)
{
    setObjectName(QStringLiteral("CheckBookDlg"));
    setWindowTitle(QStringLiteral("账簿结算"));
    QWidget *panel = ClientPanel();
    auto label = [panel](const QString &Text, int Y) {
        auto *l = new QLabel(Text, panel);
        l->setGeometry(20, Y, 70, 24);
    };
    label(QStringLiteral("结算日期"), 20);
    DateEdit = new TLsDatetimePicker(panel);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setGeometry(96, 20, 140, 24);
    // Cuts off any time of day, so the proposed date is a whole day.
    DateEdit->SetDate(std::trunc(jetdate::today()));

    label(QStringLiteral("备份账簿"), 56);
    btnBakFile = new QLineEdit(panel);
    btnBakFile->setObjectName(QStringLiteral("btnBakFile"));
    btnBakFile->setGeometry(96, 56, 300, 24);
    QAction *browse = btnBakFile->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("btnBakFileButton"));
    connect(browse, &QAction::triggered, this, &TCheckBookDlg::btnBakFileButtonClick);
    // A book without a file name gets no suggestion; the user then has to name the backup, as OK
    // refuses an empty field.
    if (!Book.FileName.isEmpty())
        btnBakFile->setText(Book.GetSettleBackupFileName(Book.FileName));

    ProgressBar = new QProgressBar(panel);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(20, 94, 376, 18);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();

    auto button = [this, panel](const char *Name, const QString &Caption, int X) {
        auto *b = new QPushButton(Caption, panel);
        b->setObjectName(QString::fromLatin1(Name));
        b->setGeometry(X, 124, 80, 26);
        return b;
    };
    RzButtonOk = button("RzButtonOk", QStringLiteral("确定"), 136);
    RzButtonCancel = button("RzButtonCancel", QStringLiteral("取消"), 226);
    btnHelp = button("btnHelp", QStringLiteral("帮助"), 316);
    RzButtonOk->setDefault(true);
    panel->setFixedSize(416, 164);
    connect(RzButtonOk, &QPushButton::clicked, this, &TCheckBookDlg::RzButtonOkClick);
    connect(RzButtonCancel, &QPushButton::clicked, this, &TCheckBookDlg::RzButtonCancelClick);
    connect(btnHelp, &QPushButton::clicked, this, &TDialogForm::ShowHelp);
}

TCheckBookDlg::~TCheckBookDlg() = default;

void TCheckBookDlg::btnBakFileButtonClick()
{
    TFileChoice choice;
    choice.Save = true;
    choice.Title = QStringLiteral("备份结算账簿");
    choice.Filter = QStringLiteral("备份账簿(*.ls4k)");
    choice.DefaultSuffix = QStringLiteral("ls4k");
    choice.Folder = Settings ? Settings->BackupPath() : QString();
    const QString file = ChooseFile(choice);
    // An empty result means no file was chosen, and the name already in the field stays.
    if (!file.isEmpty())
        btnBakFile->setText(file);
}

// Checks the input, settles, then reopens the book. Wrong input or a refused settlement leaves the
// dialog open for another try; only a completed settlement reaches accept.
void TCheckBookDlg::RzButtonOkClick()
{
    // Comes before the date is read, so that text still being typed is dealt with first.
    if (!AcceptTypedFields(this))
        return;
    const TDateTime date = DateEdit->Date();
    if (!(date > 0 && date < MaxSettleDate)) {
        ShowMsgBox(QStringLiteral("请输入结算日期！"));
        DateEdit->setFocus();
        return;
    }
    const QString backupFile = btnBakFile->text().trimmed();
    if (backupFile.isEmpty()) {
        ShowMsgBox(QStringLiteral("请输入备份账簿文件名！"));
        btnBakFile->setFocus();
        return;
    }
    // Copied now because the path is needed after CloseBook, when m_book may no longer be used.
    const QString bookFile = m_book.FileName;
    // The progress callback processes events while the settlement runs, so cancelling is blocked.
    // Only the failure branch enables the button again, since success closes the dialog.
    RzButtonCancel->setEnabled(false);
    // The result holds the message to show when the settlement did not go through, and is empty on
    // success.
    const auto said = RefusedWrite(QStringLiteral("结算失败，账簿未作任何改动！"), [&] {
        // Lives inside the lambda, so the cursor is restored and the bar hidden before any message
        // box opens.
        TBusyGuard busy(ProgressBar);
        ProgressBar->setRange(0, 1);
        ProgressBar->setValue(0);
        try {
            TCheckBook check;
            check.SetSettleDate(date);
            // SettleBook backs up and reads the backup back before anything is deleted, and settles
            // all or nothing; the cause of a refusal is in the error log.
            return check.SettleBook(m_book, backupFile, [this](int Done, int Total) {
                // The total is known only from the callback, so the range is set on each report: 3
                // of 12 fills a quarter of the bar. A total of 0 would make Qt show a busy
                // indicator instead.
                ProgressBar->setRange(0, Total);
                ProgressBar->setValue(Done);
                ProgressBar->show();
                // Lets the bar repaint during the long call. User input is held back, so a second
                // click on OK cannot start another settlement inside this one.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        } catch (const std::exception &e) {
            // An exception is logged and then counts as a refusal, so both ways of failing end in
            // the same branch below.
            NoteDiskFailure(e);
            TErrProcess::WriteLog(QStringLiteral("账簿结算：") + QString::fromUtf8(e.what()));
            return false;
        }
    });
    if (said) {
        RzButtonCancel->setEnabled(true);
        ShowMsgBox(*said);
        return;
    }
    // Closed and reopened so that every cache and page is built from the settled book.
    TCheckBookHost &host = Host();
    // The book is already settled here, so a failed close or reopen is only logged and success is
    // still reported. Reopening is tried only after a successful close, and an unset host function
    // counts as a failure.
    if (!(host.CloseBook && host.CloseBook()))
        TErrProcess::WriteLog(QStringLiteral("账簿结算：结算后账簿未能关闭 ") + bookFile);
    else if (!(host.OpenBookNoCheck && host.OpenBookNoCheck(bookFile)))
        TErrProcess::WriteLog(QStringLiteral("账簿结算：结算后账簿未能重新打开 ") + bookFile);
    ShowMsgBox(QStringLiteral("结算成功！"));
    accept();
}

void TCheckBookDlg::RzButtonCancelClick() { reject(); }

// Opens the dialog without asking the current page. With no book open, or no function to find one,
// it does nothing.
void ExecCheckBookDlg()
{
    TBook *book = TCheckBookDlg::Host().Book ? TCheckBookDlg::Host().Book() : nullptr;
    if (!book)
        return;
    TCheckBookDlg dialog(*book, QApplication::activeWindow());
    dialog.exec();
}

void ShowCheckBookDlg()
{
    // A page that cannot close now stops the command, because a successful settlement closes the
    // book beneath it. Having no current page is no obstacle.
    if (TChildForm *page = GetCurrentPage(); page && !page->CanClose())
        return;
    ExecCheckBookDlg();
}

} // namespace registers
