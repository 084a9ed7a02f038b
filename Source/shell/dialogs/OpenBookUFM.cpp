/*
 * Lets the user create, open or delete a book and asks again until one is open or the dialog is
 * cancelled. Deleting is done inside the dialog, but for opening and creating it only records the
 * choice in m_chosen or m_otherFile and closes. runOpenBookDialog then reads that choice, calls
 * the book and the controller, and shows the same dialog again on failure. Radio button r1 stands
 * for a new book and r2 for one from the list. The list widget and m_books run in parallel, so a
 * row number is an index into both.
 */
#include "OpenBookUFM.h"

#include "ui_TOpenBookFm.h"

#include "ChildFormUnt.h"
#include "DialogFiles.h"
#include "FileChooser.h"
#include "MainCtrl.h"
#include "PwdChangeUFm.h"

#include "Book.h"
#include "ErrProcess.h"
#include "SettingUT.h"
#include "tvUtils.h"
#include "WholeFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include <unistd.h>

namespace {

const QString BookExt = QStringLiteral(".ls4");
const QString ShadowMark = QStringLiteral("~$");

// Compares the cleaned path texts without regard to case and does not look at the disk:
// "/a//b/x.ls4" and "/a/b/X.ls4" count as the same, while a link and its target do not. An empty A
// matches nothing, so an unset name is never taken for a book.
bool sameFile(const QString &A, const QString &B)
{
    return !A.isEmpty() && QDir::cleanPath(A).compare(QDir::cleanPath(B), Qt::CaseInsensitive) == 0;
}

} // namespace

TOpenBookFm::TOpenBookFm(TBook &Book, QWidget *parent)
    : TDialogForm(parent), openUi(std::make_unique<Ui::TOpenBookFm>()), m_book(Book), m_folder(TBook::BareNameFolder())
{
    openUi->setupUi(ClientPanel());
    setObjectName(QStringLiteral("OpenBookFm"));
    setWindowTitle(QStringLiteral("新建/打开账薄"));

    // The folder is shown without its trailing separator; a new name and its folder fit in a path.
    QString shown = QDir::toNativeSeparators(m_folder);
    if (shown.endsWith(QDir::separator()))
        shown.chop(1);
    openUi->edPath->setText(shown);
    openUi->edPath->setCursorPosition(0);
    // A shown folder of 13 characters leaves 241 for the name; a very long folder still leaves 1,
    // since the limit must not fall to zero or below.
    openUi->edBookName->setMaxLength(std::max(1, 254 - int(shown.size())));
    // Characters that no book name may hold, and '$', '_' and '~' of the shadow and backup names,
    // never reach the edit (typed or pasted).
    openUi->edBookName->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^\"$*/:<>?\\\\_|~]*")), openUi->edBookName));

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmBookList"));
    m_miDeleteBook = m_popup->addAction(QStringLiteral("删除账簿"));
    m_miDeleteBook->setObjectName(QStringLiteral("miDeleteBook"));

    connect(openUi->BtnOk, &QPushButton::clicked, this, &TOpenBookFm::BtnOkClick);
    connect(openUi->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(openUi->btnDel, &QPushButton::clicked, this, &TOpenBookFm::btnDelClick);
    connect(openUi->btnOthers, &QPushButton::clicked, this, &TOpenBookFm::btnOthersClick);
    connect(m_miDeleteBook, &QAction::triggered, this, &TOpenBookFm::btnDelClick);
    // The clicked signal comes from the user's action and not from setChecked, so eventFilter,
    // which checks these buttons in code, has to call updateButtons itself.
    connect(openUi->r1, &QRadioButton::clicked, this, &TOpenBookFm::updateButtons);
    connect(openUi->r2, &QRadioButton::clicked, this, [this] {
        updateButtons();
        openUi->lbBookList->setFocus();
    });
    connect(openUi->edBookName, &QLineEdit::textChanged, this, &TOpenBookFm::updateButtons);
    connect(openUi->lbBookList, &QListWidget::itemSelectionChanged, this, &TOpenBookFm::updateButtons);
    connect(openUi->lbBookList, &QListWidget::itemDoubleClicked, this, [this] {
        if (openUi->BtnOk->isEnabled())
            BtnOkClick();
    });
    connect(openUi->lbBookList, &QWidget::customContextMenuRequested, this, [this](const QPoint &Pos) {
        // This call comes first because it selects the entry and decides whether the action is
        // visible; over empty space no menu opens.
        lbBookListContextPopup(Pos);
        if (m_miDeleteBook->isVisible())
            m_popup->popup(openUi->lbBookList->viewport()->mapToGlobal(Pos));
    });
    // Entering the list means opening a book, entering the name edit a new one.
    openUi->lbBookList->installEventFilter(this);
    openUi->edBookName->installEventFilter(this);
}

TOpenBookFm::~TOpenBookFm() = default;

QRadioButton *TOpenBookFm::r1() const { return openUi->r1; }
QRadioButton *TOpenBookFm::r2() const { return openUi->r2; }
QLineEdit *TOpenBookFm::edBookName() const { return openUi->edBookName; }
QLineEdit *TOpenBookFm::edPath() const { return openUi->edPath; }
QListWidget *TOpenBookFm::lbBookList() const { return openUi->lbBookList; }
QPushButton *TOpenBookFm::BtnOk() const { return openUi->BtnOk; }
QPushButton *TOpenBookFm::BtnCancel() const { return openUi->BtnCancel; }
QPushButton *TOpenBookFm::btnDel() const { return openUi->btnDel; }
QPushButton *TOpenBookFm::btnOthers() const { return openUi->btnOthers; }
QPushButton *TOpenBookFm::btnHelp() const { return openUi->btnHelp; }

// Needed before each round: runOpenBookDialog looks at the other file first, so one left from an
// earlier round would win over a new choice.
void TOpenBookFm::ClearChoice()
{
    m_chosen.clear();
    m_otherFile.clear();
}

// The list is read again at each showing, so a further round after a failed open or create sees
// the folder as it is then.
void TOpenBookFm::showEvent(QShowEvent *event)
{
    TDialogForm::showEvent(event);
    fillList();
}

void TOpenBookFm::fillList()
{
    QListWidget *list = openUi->lbBookList;
    // Selection signals are held back while the list and m_books are out of step; that is why
    // updateButtons is called by hand at the end.
    const QSignalBlocker quiet(list);
    list->clear();
    m_books.clear();
    // Books only: no folders, no hidden files, no shadow copies, and ".ls4" exactly (not ".ls4k").
    const auto booksIn = [](const QString &Folder) {
        QStringList names = FilesWithExtension(Folder, BookExt);
        // The names still carry their extension here; the callers cut it off for display.
        names.removeIf([](const QString &Name) { return Name.contains(ShadowMark); });
        return names;
    };
    QStringList own = booksIn(m_folder);
    for (const QString &name : std::as_const(own)) {
        // "Home.ls4" is shown as "Home". The full name is plain concatenation, which relies on
        // m_folder ending in a separator.
        const TBookRec rec{name.left(name.size() - BookExt.size()), m_folder + name};
        m_books.append(rec);
        list->addItem(rec.Name);
    }
    // Books this user made in the installation's Data folder before books had a folder of their own
    // are still theirs; the books of other users there are not listed.
    const QString shared = (Settings ? Settings->GetDataPath() : QString());
    // When both settings lead to the same folder, its books would otherwise be listed twice.
    if (!shared.isEmpty() && !sameFile(shared, m_folder)) {
        for (const QString &name : booksIn(shared)) {
            const QFileInfo info(shared + name);
            // Ownership is judged by the effective user of this process.
            if (info.ownerId() != ::geteuid())
                continue;
            QString shown = name.left(name.size() - BookExt.size());
            // A book of the same name in both folders would give two equal entries, so the shared
            // one also shows its folder, as in "Home (/opt/app/Data)". Both sides of the
            // comparison include the extension.
            if (own.contains(name, Qt::CaseInsensitive))
                shown += QStringLiteral(" (%1)").arg(QDir::toNativeSeparators(QDir::cleanPath(shared)));
            m_books.append(TBookRec{shown, shared + name});
            list->addItem(shown);
        }
    }
    const QString current = Settings ? Settings->GetDefaultDB() : QString();
    for (int i = 0; i < m_books.size(); ++i) {
        // If the default book is not in the list, no row is made current, and OK then depends on
        // r1 alone.
        if (sameFile(m_books.at(i).FileName, current)) {
            list->setCurrentRow(i);
            // Focus entering the list makes eventFilter check r2, so the dialog is set to open
            // this book.
            list->setFocus();
            break;
        }
    }
    updateButtons();
}

void TOpenBookFm::updateButtons()
{
    const bool selected = !openUi->lbBookList->selectedItems().isEmpty();
    // With r1 checked OK stays enabled even for an empty name; BtnOkClick then tells the user what
    // is missing.
    openUi->BtnOk->setEnabled(openUi->r1->isChecked() || selected);
    openUi->btnDel->setEnabled(selected);
}

void TOpenBookFm::BtnOkClick()
{
    if (openUi->r1->isChecked()) {
        const QString name = openUi->edBookName->text().trimmed();
        // The edit's validator accepts an empty text and blanks, so a name that trims to nothing
        // is caught here.
        if (name.isEmpty()) {
            ShowMsgBox(QStringLiteral("请输入账薄名！"));
            openUi->edBookName->setFocus();
            return;
        }
        if (!IsValidFileName(name)) {
            ShowMsgBox(QStringLiteral("请输入合法的账薄名！"));
            openUi->edBookName->setFocus();
            return;
        }
        // Must be put together in the same way as in runOpenBookDialog, or this check would look
        // at a different file from the one created.
        const QString file = m_folder + name + BookExt;
        if (QFileInfo::exists(file)) {
            ShowErrorBox(QStringLiteral("新建账簿失败：文件 %1 已经存在！").arg(QDir::toNativeSeparators(file)),
                         QStringLiteral("E_00303"));
            openUi->edBookName->setFocus();
            return;
        }
        // Only the bare name is stored here, while the list branch below stores a full file name;
        // runOpenBookDialog tells the two apart by r1.
        m_chosen = name;
        accept();
        return;
    }
    const int row = openUi->lbBookList->currentRow();
    // The current row can outlive the selection, so both are checked before the row is used as an
    // index.
    if (openUi->lbBookList->selectedItems().isEmpty() || row < 0 || row >= m_books.size()) {
        ShowMsgBox(QStringLiteral("请选择账薄！"));
        openUi->lbBookList->setFocus();
        return;
    }
    m_chosen = m_books.at(row).FileName;
    accept();
}

void TOpenBookFm::btnOthersClick()
{
    TFileChoice choice;
    // The two markers become the extensions, giving "*.ls4" and "*.qt1"; ";;" separates the
    // filters.
    choice.Filter = QStringLiteral("账薄文件(*%1);;TovrinQuillet账簿文件(*%2)").arg(BookExt, QStringLiteral(".qt1"));
    choice.Folder = m_folder;
    const QString file = ChooseFile(choice);
    if (file.isEmpty())
        return;
    if (!QFileInfo::exists(file)) {
        ShowErrorBox(QStringLiteral("无法打开账簿：文件 %1 不存在！").arg(file), QStringLiteral("E_00305"));
        return;
    }
    // The absolute path is searched, so the mark counts in a folder name as well as in the file
    // name.
    if (QFileInfo(file).absoluteFilePath().contains(ShadowMark)) {
        ShowErrorBox(QStringLiteral("您不能选择账簿的临时备份文件！"), QStringLiteral("E_00304"));
        return;
    }
    m_otherFile = file;
    accept();
}

void TOpenBookFm::btnDelClick()
{
    QListWidget *list = openUi->lbBookList;
    const int row = list->currentRow();
    // The Delete key gets here without going through the button, so its disabled state is no
    // protection and the selection is checked again.
    if (list->selectedItems().isEmpty() || row < 0 || row >= m_books.size())
        return;
    const QString file = m_books.at(row).FileName;
    if (m_book.IsOpen() && sameFile(file, m_book.FileName)) {
        ShowErrorBox(QStringLiteral("不能删除当前打开的账薄！"), QStringLiteral("E_00306"));
        return;
    }
    // The book's own checks: another instance's book is refused, a protected one asks its password.
    QString digest;
    // Only the verdict matters here; the digest is an output the call requires and is not used
    // afterwards.
    if (m_book.CanOpenBook(file, digest) != BookCheck::Accepted)
        return;
    if (!AskYesNo(QStringLiteral("你确定要删除账薄 ") + QFileInfo(file).fileName() + QStringLiteral(" 吗？")))
        return;
    // Each file to the trash on its own; one the trash refuses is kept (never removed outright).
    QStringList kept;
    // A file that does not exist is passed over in silence, since a book need not have report
    // settings or a shadow copy beside it.
    const auto toTrash = [&kept](const QString &File) {
        if (QFileInfo::exists(File) && !MoveFileToTrash(File))
            kept << QDir::toNativeSeparators(File);
    };
    toTrash(file);
    // Taken from the disk and not from the trash call's result, so the entry leaves the list
    // exactly when the book's file is no longer there.
    const bool bookGone = !QFileInfo::exists(file);
    // The settings name is added after the full book name: "Home.ls4" goes with "Home.ls4.RPTSet".
    toTrash(file + QStringLiteral(".RPTSet"));
    toTrash(m_book.GetShadowFileName(file));
    if (!kept.isEmpty())
        ShowMsgBox(QStringLiteral("以下文件无法移到回收站，已保留：\r") + kept.join(QLatin1Char('\r')));
    if (bookGone) {
        // takeItem hands the item over to the caller, hence the delete. The same row must go from
        // m_books too, or later rows would lead to the wrong file.
        delete list->takeItem(row);
        m_books.removeAt(row);
    }
    updateButtons();
}

void TOpenBookFm::lbBookListContextPopup(const QPoint &Pos)
{
    QListWidgetItem *item = openUi->lbBookList->itemAt(Pos);
    // btnDelClick works on the current row and knows nothing of Pos, so the entry under the
    // pointer has to become current first.
    if (item)
        openUi->lbBookList->setCurrentItem(item);
    m_miDeleteBook->setVisible(item != nullptr);
    updateButtons();
}

bool TOpenBookFm::FormKeyPress(QKeyEvent *Key)
{
    // Limited to the list, so that Delete in the name edit still removes a character.
    if (Key->key() == Qt::Key_Delete && focusWidget() == openUi->lbBookList) {
        btnDelClick();
        return true;
    }
    return TDialogForm::FormKeyPress(Key);
}

bool TOpenBookFm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == openUi->lbBookList)
            openUi->r2->setChecked(true);
        else if (watched == openUi->edBookName)
            openUi->r1->setChecked(true);
        updateButtons();
    }
    // The event is only watched: it goes on to the base class and the widget still gets its focus.
    return TDialogForm::eventFilter(watched, event);
}

namespace {

// The loop of the dialog once the current page has let go.
void runOpenBookDialog()
{
    // Checked here because both public entries come through this function, and one of them makes
    // no check of its own.
    if (!MainCtrl || MainCtrl->Upgrading)
        return;
    TBook &book = *MainCtrl->Book();
    // Made once outside the loop, so a name already typed is still in the edit when a failed
    // attempt shows the dialog again.
    TOpenBookFm dialog(book, QApplication::activeWindow());
    for (;;) {
        dialog.ClearChoice();
        if (dialog.exec() != QDialog::Accepted)
            break;
        QString toOpen;
        if (!dialog.OtherFile().isEmpty()) {
            // The file was there when it was picked but may have gone since; toOpen then stays
            // empty and the dialog comes back.
            if (QFileInfo::exists(dialog.OtherFile()))
                toOpen = dialog.OtherFile();
            else
                ShowErrorBox(QStringLiteral("无法打开账簿：文件 %1 不存在！").arg(dialog.OtherFile()),
                             QStringLiteral("E_00301"));
        } else if (dialog.r1()->isChecked()) {
            const QString file = dialog.BookFolder() + dialog.ChosenBook() + BookExt;
            try {
                // The new file is opened only once it has been created. If either step returns
                // false, toOpen is still empty, so the loop simply shows the dialog again.
                if (book.CreateBook(file) && MainCtrl->OpenBook(file, false)) {
                    // Must follow a successful open, because the password dialog raises an error
                    // when no book is open.
                    ShowPasswordDialog();
                    break;
                }
            } catch (const std::exception &e) {
                // The reason in the user's words in place of the engine's text, when there is one.
                const QString reason = book.FailureReason(e);
                ShowErrorBox(QStringLiteral("新建账薄失败：") + (reason.isEmpty() ? ErrorText(e) : reason) + QStringLiteral("！"),
                             QStringLiteral("E_00302"));
            }
        } else {
            toOpen = dialog.ChosenBook();
        }
        // A failed open leads to another round; only success or Cancel ends the loop from here on.
        if (!toOpen.isEmpty() && MainCtrl->OpenBook(toOpen, false))
            break;
    }
}

} // namespace

void ShowOpenBookDialog()
{
    if (!MainCtrl)
        return;
    // The page is asked before the dialog appears, so a refusal costs the user no choices made in
    // vain.
    if (MainCtrl->CurrentPage && !MainCtrl->CurrentPage->CanClose())
        return;
    runOpenBookDialog();
}

void ShowOpenBookDialogAfterPageCheck() { runOpenBookDialog(); }
