// The open and new book dialog on the window's book folder: the list it shows, new books by name,
// other files, deleting to the trash, the loop of ShowOpenBookDialog with the password dialog after
// a new book, and the window's ways to it (menu, 0x1401, the failed start, the link command).
#include "MainFormFixture.h"
#include "ModalDriver.h"
#include "PopupDriver.h"
#include "ShellBook.h"

#include "FileChooser.h"
#include "InstanceReceiver.h"
#include "OpenBookUFM.h"
#include "PwdChangeUFm.h"
#include "ShellDialogs.h"

#include "Book.h"
#include "SettingUT.h"
#include "TemplateBook.h"
#include "UserMessages.h"
#include "WindowMessages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <optional>

#include <unistd.h>

namespace open_book_test {

namespace {

using shelltest::MainFormFixture;

using shelltest::onModal;

// Drives the open and new book dialog in two ways. Tests of its own behaviour call shown(), which
// shows it without blocking, and work its widgets directly. Tests of ShowOpenBookDialog first
// register a handler with onModal, because that call blocks until the dialog is closed and the
// handler has to run inside it. Either way the window must have been made before, by makeForm() or
// openOn(). Message boxes raised on the way are read from boxes, through lastBox() or boxed().
class OpenBookTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // paths below would be built on a fixture that is half set up.
        if (HasFatalFailure())
            return;
        data = TBook::BareNameFolder();
        trash = folder.file(QStringLiteral("data")) + QStringLiteral("/Trash/files/");
    }
    void TearDown() override
    {
        // The chooser is set globally and the tests' lambdas capture locals and the fixture
        // itself, so it must not outlive the test.
        SetFileChooser(nullptr);
        MainFormFixture::TearDown();
    }
    // The folder in data ends with a separator, which cleanPath drops before the name is joined to
    // it. Callers take an empty result as a failed copy.
    QString bookInData(const QString &Name) { return testenv::copyTemplateBook(QDir::cleanPath(data), Name); }
    // Uses show() and not exec(), so the test gets control back at once and can check the dialog
    // between clicks. Closing it leaves the object alive, so result(), ChosenBook() and
    // OtherFile() can still be read.
    std::unique_ptr<TOpenBookFm> shown()
    {
        auto dialog = std::make_unique<TOpenBookFm>(openBook());
        dialog->show();
        return dialog;
    }
    static QStringList entries(const TOpenBookFm &Dialog)
    {
        QStringList list;
        for (int i = 0; i < Dialog.lbBookList()->count(); ++i)
            list << Dialog.lbBookList()->item(i)->text();
        return list;
    }
    // Returns void because ASSERT_EQ needs that. A failed lookup ends only this helper, not the
    // calling test. Exactly one entry must match, which also catches a book that is listed twice.
    static void select(TOpenBookFm &Dialog, const QString &Name)
    {
        const auto found = Dialog.lbBookList()->findItems(Name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << Name.toStdString();
        Dialog.lbBookList()->setCurrentItem(found.first());
    }
    // Runs ShowOpenBookDialog with First on the first showing and cancels every later one; the
    // number of showings.
    static int showingsWhen(std::function<void(TOpenBookFm *)> First)
    {
        int shows = 0;
        // The handler captures itself by reference so that it can register itself again. Both
        // captured locals stay alive while ShowOpenBookDialog runs below. For a refused book the
        // count goes to 1, First runs and the handler is armed again; the dialog returns, the
        // count goes to 2 and it is cancelled, so the result is 2.
        std::function<void(TOpenBookFm *)> step = [&shows, &step, First](TOpenBookFm *dialog) {
            if (++shows > 1) {
                dialog->reject();
                return;
            }
            First(dialog);
            // An onModal registration serves one showing, so the next one needs its own. It is
            // made after First, when the dialogs First brings up have been dealt with.
            onModal<TOpenBookFm>(step);
        };
        onModal<TOpenBookFm>(step);
        ShowOpenBookDialog();
        return shows;
    }
    // Gives an empty string when no box was shown, so a failing expectation can print it without
    // reading from an empty container.
    QString lastBox() const { return boxes.empty() ? QString() : boxes.back().text; }
    // Searches every box and not just the last, for cases where a question or another message may
    // come after the expected one.
    bool boxed(const QString &Text) const
    {
        return std::any_of(boxes.begin(), boxes.end(), [&](const auto &b) { return b.text.contains(Text); });
    }

    // Book folder of the current user, ending with a separator: the tests append bare file names
    // to it.
    QString data;
    // Where the desktop trash keeps the files themselves, also with a trailing separator, so a
    // deleted book is looked for at trash + name.
    QString trash;
};

TEST_F(OpenBookTest, TheListHoldsBooksOnlyAndSelectsTheCurrentOne)
{
    // One real book among four near misses: a longer extension, the "~$" prefix of a shadow, a
    // leading dot, and a folder that carries a book's extension. The first three are true copies
    // of the book, so only their names can keep them out of the list.
    const QString a = bookInData(QStringLiteral("a.ls4"));
    ASSERT_TRUE(copyWritable(a, data + QStringLiteral("a.ls4k")));
    ASSERT_TRUE(copyWritable(a, data + QStringLiteral("~$a.ls4")));
    ASSERT_TRUE(copyWritable(a, data + QStringLiteral(".b.ls4")));
    ASSERT_TRUE(QDir(data).mkdir(QStringLiteral("folder.ls4")));
    openOn(a);
    auto dialog = shown();
    shelltest::shot(dialog.get(), QStringLiteral("OpenBook"));
    EXPECT_EQ(entries(*dialog), QStringList{QStringLiteral("a")});
    ASSERT_EQ(dialog->Books().size(), 1);
    // Both sides are cleaned because the dialog may spell the same path with other separators.
    EXPECT_EQ(QDir::cleanPath(dialog->Books().first().FileName), QDir::cleanPath(a));
    EXPECT_EQ(dialog->lbBookList()->currentRow(), 0) << "the current book is selected";
    EXPECT_TRUE(dialog->lbBookList()->currentItem()->isSelected());
    EXPECT_TRUE(dialog->r2()->isChecked());
    EXPECT_TRUE(dialog->BtnOk()->isEnabled());
    EXPECT_TRUE(dialog->btnDel()->isEnabled());
    EXPECT_EQ(QDir::cleanPath(QDir::fromNativeSeparators(dialog->edPath()->text())), QDir::cleanPath(data));
    // The name may only be as long as the folder leaves room for: with a path of 40 characters the
    // edit takes 254 - 40 = 214.
    EXPECT_EQ(dialog->edBookName()->maxLength(), 254 - dialog->edPath()->text().size());
}

TEST_F(OpenBookTest, TheListIsSortedWithoutLetterCase)
{
    // Sorted by character code, "Zed" would come first, since capitals precede small letters.
    // "b.LS4" also shows that the extension is recognised, and cut off, in either case.
    for (const char *name : {"Zed.ls4", "b.LS4", "a.ls4"})
        ASSERT_FALSE(bookInData(QString::fromLatin1(name)).isEmpty());
    openOn(home); // a book elsewhere: nothing is selected
    auto dialog = shown();
    EXPECT_EQ(entries(*dialog), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Zed")}));
    EXPECT_TRUE(dialog->lbBookList()->selectedItems().isEmpty());
    EXPECT_FALSE(dialog->BtnOk()->isEnabled());
    EXPECT_FALSE(dialog->btnDel()->isEnabled());
}

TEST_F(OpenBookTest, AnEmptyFolderLeavesOnlyTheNewBook)
{
    // A window without an open book and without any book in the folder, so the list has nothing to
    // select.
    makeForm();
    auto dialog = shown();
    EXPECT_EQ(dialog->lbBookList()->count(), 0);
    EXPECT_TRUE(dialog->r2()->isChecked());
    EXPECT_FALSE(dialog->BtnOk()->isEnabled()) << "nothing to open";
    EXPECT_FALSE(dialog->btnDel()->isEnabled());
    dialog->r1()->click();
    EXPECT_TRUE(dialog->BtnOk()->isEnabled()) << "a new book needs no entry";
    dialog->r2()->click();
    EXPECT_FALSE(dialog->BtnOk()->isEnabled());
    // Qt gives a widget the focus only in the active window, so without this the setFocus() calls
    // below would not switch the radio buttons.
    QApplication::setActiveWindow(dialog.get());
    dialog->edBookName()->setFocus();
    EXPECT_TRUE(dialog->r1()->isChecked()) << "entering the name edit means a new book";
    dialog->lbBookList()->setFocus();
    EXPECT_TRUE(dialog->r2()->isChecked()) << "entering the list means opening a book";
}

TEST_F(OpenBookTest, NoCharacterOfAShadowOrBackupNameCanBeTyped)
{
    makeForm();
    auto dialog = shown();
    QApplication::setActiveWindow(dialog.get());
    dialog->edBookName()->setFocus();
    // Only the letters and the blank get through. The blank is allowed inside a name; those around
    // it are trimmed when OK is clicked.
    QTest::keyClicks(dialog->edBookName(), QStringLiteral("a\"$*/:<>?\\_|~b c"));
    EXPECT_EQ(dialog->edBookName()->text(), QStringLiteral("ab c"));
    // Nor pasted.
    dialog->edBookName()->insert(QStringLiteral("家~"));
    // One forbidden character refuses the whole insertion: the valid character beside it is not
    // kept either. The same character inserted alone is accepted next.
    EXPECT_EQ(dialog->edBookName()->text(), QStringLiteral("ab c"));
    dialog->edBookName()->insert(QStringLiteral("家"));
    EXPECT_EQ(dialog->edBookName()->text(), QStringLiteral("ab c家"));
}

// One row of the name table. The texts are UTF-8, and a "%1" in the warning stands for the full
// native path of the book, which is known only when the test runs.
struct NewNameCase
{
    const char *name;
    const char *typed;
    const char *warning; // empty: accepted
    const char *code;    // the error box's number, empty for a plain warning
    bool exists;         // the book is there already
};

class BookNameTable : public OpenBookTest, public ::testing::WithParamInterface<NewNameCase>
{
};

TEST_P(BookNameTable, RefusedOrChosenTrimmed)
{
    const NewNameCase &c = GetParam();
    // The expected name is the trimmed one: " 家 " has to come back from ChosenBook() as "家",
    // without an extension.
    const QString name = QString::fromUtf8(c.typed).trimmed();
    if (c.exists) {
        ASSERT_FALSE(bookInData(name + QStringLiteral(".ls4")).isEmpty());
    }
    makeForm();
    auto dialog = shown();
    dialog->r1()->click();
    // Set and not typed, because typing would drop the "?" of "a?b" and the check behind OK would
    // never see it.
    dialog->edBookName()->setText(QString::fromUtf8(c.typed));
    // Taken after the existing book was copied in, so any difference at the end would come from
    // the dialog.
    const QStringList before = QDir(data).entryList(QDir::Files);
    dialog->BtnOk()->click();
    QString warning = QString::fromUtf8(c.warning);
    // Filled in only where the placeholder is present, since arg() without one makes Qt print a
    // warning.
    if (warning.contains(QStringLiteral("%1")))
        warning = warning.arg(QDir::toNativeSeparators(data + name + QStringLiteral(".ls4")));
    if (warning.isEmpty()) {
        EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->ChosenBook(), name);
    } else {
        // Compared at the end of the text because an error box puts its number and more in front
        // of the message.
        EXPECT_TRUE(lastBox().endsWith(warning)) << lastBox().toStdString();
        // The error number label must appear exactly when the row has a code. The line after it
        // checks the code itself and holds trivially for an empty one.
        EXPECT_EQ(lastBox().contains(QStringLiteral("错误编号")), *c.code != 0);
        EXPECT_TRUE(lastBox().contains(QString::fromUtf8(c.code))) << lastBox().toStdString();
        // After a refusal the dialog stays up with nothing chosen, so the user can correct the
        // name.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->ChosenBook().isEmpty());
    }
    EXPECT_EQ(QDir(data).entryList(QDir::Files), before) << "the dialog itself makes no book";
}

INSTANTIATE_TEST_SUITE_P(
    OpenBook, BookNameTable,
    ::testing::Values(NewNameCase{"BlanksAround", " 家 ", "", "", false},
                      NewNameCase{"BlanksOnly", "   ", "请输入账薄名！", "", false},
                      NewNameCase{"Invalid", "a?b", "请输入合法的账薄名！", "", false},
                      NewNameCase{"Existing", "家", "新建账簿失败：文件 %1 已经存在！", "00303", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(OpenBookTest, ANewBookIsMadeOpenedAndOfferedAPassword)
{
    InstallShellDialogs();
    openOn(home);
    bool pwdSeen = false;
    onModal<TOpenBookFm>([](TOpenBookFm *dialog) {
        dialog->r1()->click();
        dialog->edBookName()->setText(QStringLiteral(" 家 "));
        dialog->BtnOk()->click();
    });
    // Both handlers are registered before the blocking call, because the password dialog comes up
    // inside ShowOpenBookDialog, once the book has been made.
    onModal<TPwdChangeFm>(
        [](TPwdChangeFm *dialog) {
            shelltest::shot(dialog, QStringLiteral("NewBookPassword"));
            dialog->edNew1()->setText(QStringLiteral("ab"));
            dialog->edNew2()->setText(QStringLiteral("ab"));
            dialog->BtnOk()->click();
        },
        &pwdSeen);
    ShowOpenBookDialog();
    const QString made = data + QStringLiteral("家.ls4");
    ASSERT_TRUE(QFileInfo::exists(made));
    EXPECT_TRUE(openBook().IsOpen());
    EXPECT_EQ(QDir::cleanPath(openBook().FileName), QDir::cleanPath(made));
    // The new book also becomes the default one, which is what the next start opens.
    EXPECT_EQ(QDir::cleanPath(settings->GetDefaultDB()), QDir::cleanPath(made));
    EXPECT_TRUE(pwdSeen) << "the new book is offered a password";
    // Shows that the password was stored in the new book, and not merely asked for.
    EXPECT_TRUE(openBook().CheckPassword(QStringLiteral("ab")));
}

TEST_F(OpenBookTest, AnEntryChosenIsOpened)
{
    const QString other = bookInData(QStringLiteral("Other.ls4"));
    openOn(home);
    onModal<TOpenBookFm>([](TOpenBookFm *dialog) {
        select(*dialog, QStringLiteral("Other"));
        // The signal is emitted directly, without mouse events. A double click has to be enough to
        // accept the dialog, as OK is not clicked here.
        emit dialog->lbBookList()->itemDoubleClicked(dialog->lbBookList()->currentItem());
    });
    ShowOpenBookDialog();
    EXPECT_EQ(QDir::cleanPath(openBook().FileName), QDir::cleanPath(other));
}

// On an installation several users share, each user's books are made in and listed from their own
// folder; a book the user made in the installation's Data folder earlier is still listed and opens,
// while another user's book there is not listed.
TEST_F(OpenBookTest, BooksBelongToTheirUser)
{
    const QString shared = install + QStringLiteral("/Data/");
    EXPECT_NE(QDir::cleanPath(data), QDir::cleanPath(shared)) << "books are not made in the installation";
    EXPECT_TRUE(QDir::cleanPath(data).startsWith(QDir::cleanPath(folder.file(QStringLiteral("data")))));
    bookInData(QStringLiteral("Mine.ls4"));
    const QString earlier = testenv::copyTemplateBook(QDir::cleanPath(shared), QStringLiteral("Earlier.ls4"));
    const QString theirs = testenv::copyTemplateBook(QDir::cleanPath(shared), QStringLiteral("Theirs.ls4"));
    // Changing the owner takes root rights. Run by another user, geteuid() is not 0, chown is not
    // called, and the check on the foreign book is left out instead of failing.
    const bool otherOwner = ::geteuid() == 0 && ::chown(QFile::encodeName(theirs).constData(), 65534, 65534) == 0;
    openOn(home);
    {
        // Kept in its own block so that this dialog is destroyed before ShowOpenBookDialog brings
        // up another.
        auto dialog = shown();
        const QStringList listed = entries(*dialog);
        EXPECT_TRUE(listed.contains(QStringLiteral("Mine")));
        EXPECT_TRUE(listed.contains(QStringLiteral("Earlier")));
        if (otherOwner)
            EXPECT_FALSE(listed.contains(QStringLiteral("Theirs"))) << "another user's book";
    }
    onModal<TOpenBookFm>([](TOpenBookFm *dialog) {
        select(*dialog, QStringLiteral("Earlier"));
        dialog->BtnOk()->click();
    });
    ShowOpenBookDialog();
    EXPECT_EQ(QDir::cleanPath(openBook().FileName), QDir::cleanPath(earlier));

    // A book made through the dialog goes to the user's folder.
    InstallShellDialogs();
    onModal<TOpenBookFm>([](TOpenBookFm *dialog) {
        dialog->r1()->click();
        dialog->edBookName()->setText(QStringLiteral("新账簿"));
        dialog->BtnOk()->click();
    });
    // Declining the password must not undo the new book: the checks below still expect it to be on
    // disk and open.
    onModal<TPwdChangeFm>([](TPwdChangeFm *dialog) { dialog->reject(); });
    ShowOpenBookDialog();
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("新账簿.ls4")));
    EXPECT_FALSE(QFileInfo::exists(shared + QStringLiteral("新账簿.ls4")));
    EXPECT_EQ(QDir::cleanPath(openBook().FileName), QDir::cleanPath(data + QStringLiteral("新账簿.ls4")));
}

TEST_F(OpenBookTest, CancellingLeavesTheOpenBookOpen)
{
    openOn(home);
    bool seen = false;
    // The flag proves that the dialog really appeared. Otherwise the open book would be unchanged
    // simply because nothing had happened.
    onModal<TOpenBookFm>([](TOpenBookFm *dialog) { dialog->BtnCancel()->click(); }, &seen);
    ShowOpenBookDialog();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(openBook().IsOpen());
    EXPECT_EQ(QDir::cleanPath(openBook().FileName), QDir::cleanPath(home));
}

TEST_F(OpenBookTest, ARefusedBookBringsTheDialogBack)
{
    // A protected book whose password prompt is cancelled.
    const QString locked = bookInData(QStringLiteral("Locked.ls4"));
    // The digest goes straight into the file before any window opens it, and no password is queued
    // for the prompt.
    storeDigest(locked, TBook::EncodePassword(QStringLiteral("pw")));
    openOn(home);
    // Two showings: the first picks the locked book and is refused, the second is the dialog
    // coming back, which the helper cancels.
    EXPECT_EQ(showingsWhen([](TOpenBookFm *dialog) {
                  select(*dialog, QStringLiteral("Locked"));
                  dialog->BtnOk()->click();
              }),
              2);
    EXPECT_TRUE(openBook().IsOpen());
    EXPECT_EQ(QDir::cleanPath(openBook().FileName), QDir::cleanPath(home));
}

TEST_F(OpenBookTest, OtherFiles)
{
    // The shadow is a real, existing file, so the refusal below can come only from its name and
    // not from a missing file.
    const QString shadow = books + QStringLiteral("/~$a.ls4");
    ASSERT_TRUE(copyWritable(home, shadow));
    const QString other = newBook(QStringLiteral("Other.ls4"));
    QString answer;
    // The answer is captured by reference, so one chooser serves all four clicks: each returns
    // whatever the test last put into it.
    SetFileChooser([&answer, this](const TFileChoice &Choice) {
        EXPECT_FALSE(Choice.Save);
        EXPECT_EQ(Choice.Folder, data);
        EXPECT_TRUE(Choice.Filter.contains(QStringLiteral("*.ls4")) && Choice.Filter.contains(QStringLiteral("*.qt1")));
        return answer;
    });
    openOn(home);
    auto dialog = shown();

    answer = shadow;
    dialog->btnOthers()->click();
    EXPECT_TRUE(lastBox().contains(QStringLiteral("00304")) && lastBox().endsWith(QStringLiteral("您不能选择账簿的临时备份文件！")))
        << lastBox().toStdString();
    answer = books + QStringLiteral("/none.ls4");
    dialog->btnOthers()->click();
    EXPECT_TRUE(lastBox().contains(QStringLiteral("00305"))
                && lastBox().endsWith(QStringLiteral("无法打开账簿：文件 %1 不存在！").arg(answer)))
        << lastBox().toStdString();
    EXPECT_TRUE(dialog->isVisible());
    // A refused file must not be remembered, or the caller could take it for a choice.
    EXPECT_TRUE(dialog->OtherFile().isEmpty());
    answer.clear(); // cancelled
    dialog->btnOthers()->click();
    EXPECT_TRUE(dialog->isVisible());

    answer = other;
    dialog->btnOthers()->click();
    // Clicking OK is not needed: a usable file accepts the dialog by itself.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->OtherFile(), other);
}

TEST_F(OpenBookTest, AnOtherFileChosenIsOpened)
{
    const QString other = newBook(QStringLiteral("Other.ls4"));
    SetFileChooser([other](const TFileChoice &) { return other; });
    openOn(home);
    onModal<TOpenBookFm>([](TOpenBookFm *dialog) { dialog->btnOthers()->click(); });
    ShowOpenBookDialog();
    EXPECT_EQ(QDir::cleanPath(openBook().FileName), QDir::cleanPath(other));
}

TEST_F(OpenBookTest, AnOtherFileGoneWhenTheDialogClosedIsNamedAndTheDialogComesBack)
{
    const QString other = newBook(QStringLiteral("Other.ls4"));
    SetFileChooser([other](const TFileChoice &) { return other; });
    openOn(home);
    // The click accepts the dialog, but ShowOpenBookDialog goes on only when this handler has
    // returned. The file therefore passes the dialog's own check and is missing when it is to be
    // opened.
    EXPECT_EQ(showingsWhen([other](TOpenBookFm *dialog) {
                  dialog->btnOthers()->click();
                  QFile::remove(other); // gone before the opener looks at it
              }),
              2);
    EXPECT_TRUE(boxed(QStringLiteral("无法打开账簿：文件 %1 不存在！").arg(other)));
    // The opener reports the missing file under its own number, while the dialog's check for the
    // same fault uses 00305.
    EXPECT_TRUE(boxed(QStringLiteral("00301")));
    EXPECT_EQ(QDir::cleanPath(openBook().FileName), QDir::cleanPath(home));
}

// --- deleting ---------------------------------------------------------------------------------------

struct DeleteCase
{
    // Also the name of the test instance, so it may hold only letters and digits and must be
    // unique in the table.
    const char *name;
    bool open;                           // the book to delete is the open one
    const char *password;                // the book's password (empty: none)
    std::optional<const char *> typed;   // the password typed at the prompt
    bool yes;                            // the answer to the question
    // Whether the book, its report settings and its shadow have gone to the trash. They go
    // together or not at all.
    bool moved;
    const char *box;                     // a box expected (empty: none besides the question)
};

class BookDeleteTable : public OpenBookTest, public ::testing::WithParamInterface<DeleteCase>
{
};

TEST_P(BookDeleteTable, ToTheTrashOrNothing)
{
    const DeleteCase &c = GetParam();
    const QString victim = bookInData(QStringLiteral("Victim.ls4"));
    const QString report = victim + QStringLiteral(".RPTSet");
    // The shadow has the book's name without its extension, unlike the report settings, which
    // append theirs to the full file name.
    const QString shadow = data + QStringLiteral("~$Victim");
    {
        QFile f(report);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("report settings");
    }
    ASSERT_TRUE(copyWritable(victim, shadow));
    if (*c.password)
        storeDigest(victim, TBook::EncodePassword(QString::fromUtf8(c.password)));
    openOn(c.open ? victim : home);
    // Queued three times so that a prompt that is repeated after a wrong password gets the same
    // answer again.
    if (c.typed)
        for (int i = 0; i < 3; ++i)
            passwords.push_back(QString::fromUtf8(*c.typed));
    answerYes = c.yes;
    // Forgets what opening the window may have shown, so the checks see only the boxes of the
    // deletion.
    boxes.clear();
    auto dialog = shown();
    select(*dialog, QStringLiteral("Victim"));
    dialog->btnDel()->click();

    if (*c.box) {
        EXPECT_TRUE(boxed(QString::fromUtf8(c.box))) << lastBox().toStdString();
    }
    // Each file is checked on both sides: it has to be either in the folder or in the trash, never
    // in both and never lost.
    for (const QString &file : {victim, report, shadow}) {
        const QString name = QFileInfo(file).fileName();
        EXPECT_EQ(QFileInfo::exists(file), !c.moved) << name.toStdString();
        EXPECT_EQ(QFileInfo::exists(trash + name), c.moved) << name.toStdString();
    }
    EXPECT_EQ(entries(*dialog).contains(QStringLiteral("Victim")), !c.moved);
    if (c.moved) {
        EXPECT_TRUE(boxed(QStringLiteral("你确定要删除账薄 Victim.ls4 吗？")));
        EXPECT_FALSE(dialog->btnDel()->isEnabled()) << "nothing is selected any more";
    }
    // Holds for every row, above all for the one that tries to delete the open book.
    EXPECT_TRUE(openBook().IsOpen());
}

// Each row that keeps the book has one reason for it. WrongPassword would answer yes, so only the
// password can stop it; Declined has no password, so only the answer can.
INSTANTIATE_TEST_SUITE_P(
    OpenBook, BookDeleteTable,
    ::testing::Values(DeleteCase{"TheOpenBook", true, "", std::nullopt, true, false, "不能删除当前打开的账薄！"},
                      DeleteCase{"WrongPassword", false, "pw", "nope", true, false, ""},
                      DeleteCase{"RightPassword", false, "pw", "pw", true, true, ""},
                      DeleteCase{"Confirmed", false, "", std::nullopt, true, true, ""},
                      DeleteCase{"Declined", false, "", std::nullopt, false, false, "你确定要删除账薄 Victim.ls4 吗？"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(OpenBookTest, AFileTheTrashRefusesIsKeptAndNamed)
{
    // A book of the installation's folder stays listed while the user's own folder is unusable.
    const QString victim = testenv::copyTemplateBook(install + QStringLiteral("/Data"), QStringLiteral("Victim.ls4"));
    // No trash can be made where the user's data folder is a plain file.
    const QString blocker = folder.file(QStringLiteral("not-a-folder"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The trash lies under this folder, and a directory cannot be made below a plain file. Set
    // before the window is made, so the user's own book folder is unusable as well.
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker));
    openOn(home);
    auto dialog = shown();
    select(*dialog, QStringLiteral("Victim"));
    dialog->btnDel()->click();
    EXPECT_TRUE(QFileInfo::exists(victim)) << "never removed outright";
    // A trash path that came out empty would turn into the relative "files/", and the book would
    // land there unnoticed.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("files/Victim.ls4"))))
        << "nor left in the working folder";
    EXPECT_TRUE(lastBox().contains(QDir::toNativeSeparators(victim))) << lastBox().toStdString();
    // The entry must stay, since the file is still on disk.
    EXPECT_EQ(entries(*dialog), QStringList{QStringLiteral("Victim")});
}

TEST_F(OpenBookTest, TheDeleteKeyAndThePopupDeleteToo)
{
    bookInData(QStringLiteral("One.ls4"));
    bookInData(QStringLiteral("Two.ls4"));
    openOn(home);
    auto dialog = shown();
    QListWidget *list = dialog->lbBookList();
    select(*dialog, QStringLiteral("One"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(entries(*dialog), QStringList{QStringLiteral("Two")});

    // Right-clicking beside every entry offers no delete; on an entry it selects it first.
    list->clearSelection();
    // Three pixels above the lower edge of the list, well below the single entry left, so the
    // point hits no item.
    dialog->lbBookListContextPopup(QPoint(5, list->viewport()->height() - 3));
    EXPECT_FALSE(dialog->miDeleteBook()->isVisible());
    dialog->lbBookListContextPopup(list->visualItemRect(list->item(0)).center());
    EXPECT_TRUE(dialog->miDeleteBook()->isVisible());
    // The selection was cleared before, so the current row can come only from the right click. The
    // menu item then deletes that entry.
    EXPECT_EQ(list->currentRow(), 0);
    dialog->miDeleteBook()->trigger();
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("Two.ls4")));
}

// --- the ways to the dialog ---------------------------------------------------------------------------

TEST_F(OpenBookTest, TheWindowsWaysOpenTheDialog)
{
    InstallShellDialogs();
    openOn(home);
    int seen = 0;
    // Cancels every showing, so the book stays open and each of the three ways starts from the
    // same state. It is registered anew before each way.
    const auto count = [&seen](TOpenBookFm *dialog) {
        ++seen;
        dialog->reject();
    };
    QAction *item = action(QStringLiteral("mmiOpen_New"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    onModal<TOpenBookFm>(count);
    item->trigger();
    EXPECT_EQ(seen, 1) << "the menu";

    onModal<TOpenBookFm>(count);
    // A sent message is handled before the call returns, so the count can be checked right away.
    win::SendMessageToWindow(form.get(), UM_OPENBOOK, 0, 0);
    EXPECT_EQ(seen, 2) << "0x1401 without a book";

    onModal<TOpenBookFm>(count);
    EXPECT_TRUE(RunBookLinkCommand(QStringLiteral("_OPENBOOK")));
    QElapsedTimer clock;
    clock.start();
    // The link only posts its message, so events have to be run until the dialog has come and
    // gone. Five seconds bound the wait if it never does.
    while (seen < 3 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(seen, 3) << "the link posts 0x1401";
    EXPECT_TRUE(openBook().IsOpen());
}

TEST_F(OpenBookTest, AFailedStartShowsTheDialog)
{
    InstallShellDialogs();
    settings->SetDefaultDB(books + QStringLiteral("/gone.ls4"));
    makeSettings();
    // Makes sure that the start below is one that fails on its book and not a first run.
    ASSERT_FALSE(settings->IsFirstRun());
    makeForm();
    bool seen = false;
    onModal<TOpenBookFm>([](TOpenBookFm *dialog) { dialog->reject(); }, &seen);
    // Called directly, so the test need not wait for the timer.
    form->StartTimerFired();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(openBook().IsOpen());
}

TEST_F(OpenBookTest, NothingWhileAnUpgradeRunsOrThePageStays)
{
    shelltest::PageClasses pages;
    pages.add(QStringLiteral("TAccountManagerFm"));
    openOn(home);
    bool shown = false;
    // Looks for a dialog that should not come. Were one to open, its own event loop would run this
    // timer, which notes it and closes it, so the test fails instead of hanging.
    const auto watch = [&shown] {
        QTimer::singleShot(0, [&shown] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                shown = true;
                dialog->reject();
            }
        });
    };
    form->Ctrl()->Upgrading = true;
    watch();
    ShowOpenBookDialog();
    // Runs the timer when no dialog did, so it cannot fire later, in the second half of the test.
    QCoreApplication::processEvents();
    form->Ctrl()->Upgrading = false;
    EXPECT_FALSE(shown);

    ASSERT_TRUE(form->Ctrl()->ShowForm(QStringLiteral("TAccountManagerFm"), 0, false, 0));
    // A page that refuses to close keeps the current view, and the dialog must then not appear.
    pages.made.value(0)->RefuseClose = true;
    watch();
    ShowOpenBookDialog();
    QCoreApplication::processEvents();
    pages.made.value(0)->RefuseClose = false;
    EXPECT_FALSE(shown);
    // Tells this reason from any other: the dialog stayed away because the page was asked and
    // refused.
    EXPECT_TRUE(pages.made.value(0)->Received.contains(UM_CANCLOSE)) << "the page was asked";
}

// --- a file beside the book that is not the user's -------------------------------------------------

// Every way the window opens a book, with a link planted as the book's "-wal": the refusal is said in
// one box (the check's), the recovery does not say it again, and the book that was open stays open.
enum class OpenWay { Start, ListOfTheOpenDialog, NewBookOfTheOpenDialog, RecentBooks, SecondStart, OpenWithoutTheCheck };

class BesideFileOpenTable : public OpenBookTest, public ::testing::WithParamInterface<OpenWay>
{
protected:
    // Opens Book the way the user does.
    void openThe(OpenWay Way, const QString &Book)
    {
        switch (Way) {
        case OpenWay::Start:
            // The window goes first, so that the new settings and the new window begin with Book
            // as the default, as in a real start.
            form.reset();
            settings->SetDefaultDB(Book);
            makeSettings();
            makeForm();
            // The start fails on the refused book and falls back to the dialog, which would block
            // the test if nobody cancelled it.
            shelltest::onModal<TOpenBookFm>([](TOpenBookFm *dialog) { dialog->reject(); });
            form->StartTimerFired();
            break;
        case OpenWay::ListOfTheOpenDialog:
            showingsWhen([](TOpenBookFm *dialog) {
                select(*dialog, QStringLiteral("Family"));
                dialog->BtnOk()->click();
            });
            break;
        case OpenWay::NewBookOfTheOpenDialog:
            showingsWhen([](TOpenBookFm *dialog) {
                dialog->r1()->click();
                // The name has to give the very path the link was planted beside, although no book
                // exists there yet.
                dialog->edBookName()->setText(QStringLiteral("Family"));
                dialog->BtnOk()->click();
            });
            break;
        case OpenWay::RecentBooks: {
            form->AddRecentBook(Book);
            QAction *item = nullptr;
            // The recent books have five menu entries. The right one is found by the path it
            // carries, so the test does not depend on its position.
            for (int n = 1; n <= 5 && !item; ++n) {
                QAction *a = action(QStringLiteral("mmiBookMRU%1").arg(n));
                if (a && QDir::cleanPath(a->data().toString()) == QDir::cleanPath(Book))
                    item = a;
            }
            ASSERT_TRUE(item) << "the book is listed among the recent ones";
            item->trigger();
            break;
        }
        case OpenWay::SecondStart: {
            // A second start of the program hands its book to the running one.
            TInstanceReceiver receiver;
            receiver.UseController(form->Ctrl());
            // The length sent is one more than the number of characters: 31 for a path of 30.
            receiver.HandleMessage({UM_OPENBOOK, 1, Book.size() + 1, Book});
            // Events are run while the receiver still exists, so that an open which was only
            // posted takes place here.
            QCoreApplication::processEvents();
            break;
        }
        case OpenWay::OpenWithoutTheCheck:
            // The check dialog's open, which skips the check before the open.
            form->Ctrl()->OpenBook(Book, true);
            break;
        }
    }
};

// Serves both as the test instance's name and in the failure messages. An added way needs a case
// here, as an empty name is not valid for an instance.
const char *openWayName(OpenWay Way)
{
    switch (Way) {
    case OpenWay::Start: return "Start";
    case OpenWay::ListOfTheOpenDialog: return "ListOfTheOpenDialog";
    case OpenWay::NewBookOfTheOpenDialog: return "NewBookOfTheOpenDialog";
    case OpenWay::RecentBooks: return "RecentBooks";
    case OpenWay::SecondStart: return "SecondStart";
    case OpenWay::OpenWithoutTheCheck: return "OpenWithoutTheCheck";
    }
    return "";
}

TEST_P(BesideFileOpenTable, TheRefusalIsSaidOnceAndTheOpenBookStays)
{
    const OpenWay way = GetParam();
    const char *name = openWayName(way);
    InstallShellDialogs();
    const QString book = data + QStringLiteral("Family.ls4");
    if (way != OpenWay::NewBookOfTheOpenDialog) // the new book is made by the way itself
        ASSERT_EQ(bookInData(QStringLiteral("Family.ls4")), book);
    const QString wal = book + QStringLiteral("-wal");
    // The link points to a file that does not exist. Anything written through it would create that
    // file, which the last check would notice.
    ASSERT_EQ(::symlink(QFile::encodeName(folder.file(QStringLiteral("nowhere"))).constData(), QFile::encodeName(wal).constData()), 0);
    openOn(home);
    // The window is open on another book by now. Only boxes raised by the way under test may
    // count.
    boxes.clear();

    // A failed ASSERT inside openThe leaves only that function, so it has to be passed on here to
    // end the test.
    ASSERT_NO_FATAL_FAILURE(openThe(way, book));

    int said = 0;
    QString all;
    for (const auto &b : boxes) {
        all += b.text + QLatin1Char('\n');
        if (b.text.contains(QStringLiteral("-wal 是一个链接，不是当前用户自己的文件")))
            ++said;
    }
    // Zero would mean a silent refusal, two that check and recovery both spoke. All box texts are
    // printed to show which it was.
    EXPECT_EQ(said, 1) << name << ":\n" << all.toStdString();
    EXPECT_NE(QDir::cleanPath(openBook().FileName), QDir::cleanPath(book)) << name;
    // Asks about the link itself; exists() would follow it and report the missing target.
    EXPECT_TRUE(QFileInfo(wal).isSymLink()) << name;
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("nowhere")))) << name;
}

INSTANTIATE_TEST_SUITE_P(EveryWay, BesideFileOpenTable,
                         ::testing::Values(OpenWay::Start, OpenWay::ListOfTheOpenDialog, OpenWay::NewBookOfTheOpenDialog,
                                           OpenWay::RecentBooks, OpenWay::SecondStart, OpenWay::OpenWithoutTheCheck),
                         [](const ::testing::TestParamInfo<OpenWay> &info) { return std::string(openWayName(info.param)); });

} // namespace
} // namespace open_book_test
