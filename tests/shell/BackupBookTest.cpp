// The backup dialog on the window's open book: what it starts with, its refusals, a backup that
// leaves the dialog open, the file choosers and the menu command.
#include "MainFormFixture.h"
#include "ModalDriver.h"
#include "PopupDriver.h"

#include "BackupBookUFm.h"
#include "CompactBookUFM.h"
#include "FileChooser.h"
#include "ShellDialogs.h"

#include "Book.h"
#include "SettingUT.h"
#include "TemplateBook.h"
#include "TestEnv.h"
#include "tvUtils.h"

#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace backup_book_test {

namespace {

using shelltest::MainFormFixture;

// Opens the home book in the window before each test and builds the dialog straight on that open
// book. Clicks run to their end before the test goes on, so the message boxes and files they leave
// can be checked on the next line.
class BackupBookTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the book would be opened on a half-built fixture.
        if (HasFatalFailure())
            return;
        openOn(home);
    }
    void TearDown() override
    {
        // The choosers set by the tests capture locals of the test body by reference. Those are
        // gone by now, so the chooser must be dropped before anything can call it again.
        SetFileChooser(nullptr);
        MainFormFixture::TearDown();
    }
    // Shows the dialog without a modal loop, so control returns at once; the caller owns it and
    // must keep it while clicking.
    std::unique_ptr<TBackupBookFm> shown()
    {
        auto dialog = std::make_unique<TBackupBookFm>(openBook());
        dialog->show();
        return dialog;
    }
    QString todaysBackup() const
    {
        // The name is the book's base name, an underscore and the day: on 5 March 2026 it ends in
        // /Home_2026-03-05.ls4k.
        return settings->BackupPath() + QStringLiteral("/Home_") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
               + QStringLiteral(".ls4k");
    }
    // Brings two spellings of one path together before they are compared: a relative name becomes
    // absolute and a doubled slash single, so /a//Home.ls4 equals /a/Home.ls4.
    static QString same(const QString &File) { return QFileInfo(File).absoluteFilePath().replace(QStringLiteral("//"), QStringLiteral("/")); }
    // Empty when no box was shown, so a missing message fails the comparison instead of reading
    // the back of an empty list.
    QString lastBox() const { return boxes.empty() ? QString() : boxes.back().text; }
};

TEST_F(BackupBookTest, OpensWithTheCurrentBookAndItsDatedBackupName)
{
    auto dialog = shown();
    shelltest::shot(dialog.get(), QStringLiteral("BackupBook"));
    EXPECT_EQ(same(dialog->edSBookName()->text()), same(home));
    EXPECT_EQ(same(dialog->edDBookName()->text()), same(todaysBackup()));
    EXPECT_EQ(dialog->BtnOk()->text(), QStringLiteral("备份"));
    EXPECT_EQ(dialog->BtnCancel()->text(), QStringLiteral("关闭"));
    EXPECT_TRUE(dialog->BtnOk()->isEnabled());
    // Three blanks are not an empty string, so the dialog has to trim the name before it decides
    // about the button.
    dialog->edDBookName()->setText(QStringLiteral("   "));
    EXPECT_FALSE(dialog->BtnOk()->isEnabled()) << "blanks are no name";
    // With the backup named again, the cleared book field is the only reason left for the button
    // to be off.
    dialog->edDBookName()->setText(QStringLiteral("x.ls4k"));
    dialog->edSBookName()->clear();
    EXPECT_FALSE(dialog->BtnOk()->isEnabled());
}

// The two paths are functions of the home book because the table is built when the tests are
// registered, before any SetUp has made that book.
struct RefusalCase
{
    const char *name;
    std::function<QString(const QString &Home)> book;
    std::function<QString(const QString &Home)> backup;
    const char *code;
    const char *text; // %1: the book
};

class RefusalTable : public BackupBookTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(RefusalTable, NothingIsCopied)
{
    const RefusalCase &c = GetParam();
    auto dialog = shown();
    const QString bookName = c.book(home);
    dialog->edSBookName()->setText(bookName);
    dialog->edDBookName()->setText(c.backup(home));
    // The open book's shadow copy is written in the background: only the books count here.
    const auto booksOnly = [this] { return bookFolder().filter(QRegularExpression(QStringLiteral("^(?!~\\$)"))); };
    // Taken after the fields are filled and just before the click, so a difference can only come
    // from the refused backup.
    const QStringList before = booksOnly();
    dialog->BtnOk()->click();
    EXPECT_TRUE(lastBox().contains(QString::fromUtf8(c.code))) << lastBox().toStdString();
    // Only the second text has a %1 to fill; arg leaves the first one unchanged apart from a Qt
    // warning on the console.
    EXPECT_TRUE(lastBox().endsWith(QString::fromUtf8(c.text).arg(bookName))) << lastBox().toStdString();
    EXPECT_EQ(booksOnly(), before);
    // The backup field held another name, so this shows that the dialog did not fall back to its
    // dated default.
    EXPECT_FALSE(QFileInfo::exists(todaysBackup()));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(openBook().IsOpen());
}

// HOME.LS4 differs from the home book in letter case only, so the names must be compared without
// case. For the missing book the backup is Home.ls4k, which is not the source, so the first
// refusal cannot hide the second.
INSTANTIATE_TEST_SUITE_P(
    BackupBook, RefusalTable,
    ::testing::Values(
        RefusalCase{"SameFileInOtherLetterCase", [](const QString &h) { return h; },
                    [](const QString &h) { return QFileInfo(h).path() + QStringLiteral("/HOME.LS4"); }, "00604",
                    "备份文件和源文件不能相同！"},
        RefusalCase{"MissingBook", [](const QString &h) { return QFileInfo(h).path() + QStringLiteral("/none.ls4"); },
                    [](const QString &h) { return h + QStringLiteral("k"); }, "00605", "账薄 %1 不存在！"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BackupBookTest, ABackupSucceedsAndTheDialogStays)
{
    auto dialog = shown();
    dialog->BtnOk()->click();
    EXPECT_EQ(lastBox(), QStringLiteral("备份成功！"));
    EXPECT_TRUE(dialog->isVisible()) << "open for another backup";
    EXPECT_TRUE(dialog->BtnOk()->isEnabled());
    EXPECT_TRUE(dialog->edSBookName()->isEnabled());
    ASSERT_TRUE(QFileInfo::exists(todaysBackup()));
    EXPECT_TRUE(openBook().IsOpen());
    // The backup is a whole book: under a book's name it passes the book's checks.
    const QString asBook = scratch.file(QStringLiteral("restored.ls4"));
    // The copy gets the ending ls4 because the book check is about a book's name as well as its
    // content; the open book itself is not touched.
    ASSERT_TRUE(copyWritable(todaysBackup(), asBook));
    TBook copy(settings->DBConnect());
    QString hash;
    EXPECT_EQ(copy.CanOpenBook(asBook, hash), BookCheck::Accepted);
}

// Each dialog that backs the book up asks before it replaces today's backup: a No writes nothing and
// is no failure (no failure box; the compaction after it does not run).
struct DeclineCase
{
    const char *name;
    // Returns the dialog after its button was clicked, so the test can still ask whether it stayed
    // visible.
    std::function<std::unique_ptr<QWidget>(TBook &Book)> press;
};

class DeclineTable : public BackupBookTest, public ::testing::WithParamInterface<DeclineCase>
{
};

TEST_P(DeclineTable, SayingNoToReplacingTodaysBackupWritesNothingAndIsNoFailure)
{
    // Today's backup has to exist first, otherwise there is nothing to replace and no question is
    // asked.
    ASSERT_TRUE(openBook().BackupBook(home, todaysBackup(), true));
    const QByteArray before = testenv::readAll(todaysBackup());
    const qint64 bookSize = QFileInfo(home).size();
    answerYes = false;
    // Drops the boxes shown so far, so the count of one below covers the press alone.
    boxes.clear();
    const std::unique_ptr<QWidget> dialog = GetParam().press(openBook());
    ASSERT_EQ(boxes.size(), 1u) << lastBox().toStdString();
    // The mask leaves only the kind of buttons, so an icon flag in the same value does not matter.
    EXPECT_EQ(boxes[0].flags & MB_TYPEMASK, MB_YESNO) << "only the question: " << lastBox().toStdString();
    EXPECT_EQ(testenv::readAll(todaysBackup()), before);
    // For the compaction dialog an unchanged size is the sign that the book was not rewritten
    // after the No.
    EXPECT_EQ(QFileInfo(home).size(), bookSize);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(openBook().IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    BackupBook, DeclineTable,
    ::testing::Values(DeclineCase{"TheBackupDialog",
                                  [](TBook &Book) -> std::unique_ptr<QWidget> {
                                      auto dialog = std::make_unique<TBackupBookFm>(Book);
                                      dialog->show();
                                      dialog->BtnOk()->click();
                                      return dialog;
                                  }},
                      DeclineCase{"TheCompactionWithItsBackupFirst",
                                  [](TBook &Book) -> std::unique_ptr<QWidget> {
                                      auto dialog = std::make_unique<TCompactBookFm>(Book);
                                      dialog->show();
                                      dialog->edBookName()->setText(Book.FileName);
                                      // The backup must be switched on here, since the question
                                      // comes from that step and not from the compaction.
                                      dialog->chkBackup()->setChecked(true);
                                      dialog->BtnOk()->click();
                                      return dialog;
                                  }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BackupBookTest, TheBookChooserRefusesShadowAndMissingFiles)
{
    const QString shadow = books + QStringLiteral("/~$a.ls4");
    // The shadow file really exists, so its refusal must come from the ~$ at the start of its name
    // and not from a missing file.
    ASSERT_TRUE(copyWritable(home, shadow));
    const QString other = newBook(QStringLiteral("Other.ls4"));
    QString answer;
    // The answer is captured by reference, so each new value assigned below is what the next click
    // on the browse button gets.
    SetFileChooser([&answer](const TFileChoice &Choice) {
        EXPECT_FALSE(Choice.Save);
        return answer;
    });
    auto dialog = shown();
    const QString backupBefore = dialog->edDBookName()->text();

    answer = shadow;
    dialog->BtnSBrowse()->click();
    EXPECT_TRUE(lastBox().contains(QStringLiteral("00601")) && lastBox().endsWith(QStringLiteral("你不能选择临时文件！")))
        << lastBox().toStdString();
    answer = books + QStringLiteral("/none.ls4");
    dialog->BtnSBrowse()->click();
    EXPECT_TRUE(lastBox().contains(QStringLiteral("00602")) && lastBox().endsWith(QStringLiteral(" 不存在！")))
        << lastBox().toStdString();
    // Both refused choices must leave the two fields as they were, not just show a message.
    EXPECT_EQ(same(dialog->edSBookName()->text()), same(home));
    EXPECT_EQ(dialog->edDBookName()->text(), backupBefore);

    answer = other;
    dialog->BtnSBrowse()->click();
    EXPECT_EQ(dialog->edSBookName()->text(), other);
    // An accepted book also renames the backup: Other.ls4 gives Other_, the day and .ls4k.
    EXPECT_TRUE(dialog->edDBookName()->text().endsWith(
        QStringLiteral("/Other_") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".ls4k")));
}

TEST_F(BackupBookTest, TheBackupChooserNamesTheBackup)
{
    const QString target = scratch.file(QStringLiteral("chosen.ls4k"));
    SetFileChooser([&target](const TFileChoice &Choice) {
        EXPECT_TRUE(Choice.Save);
        return target;
    });
    auto dialog = shown();
    dialog->BtnDBrowse()->click();
    EXPECT_EQ(dialog->edDBookName()->text(), target);
    dialog->BtnOk()->click();
    EXPECT_EQ(lastBox(), QStringLiteral("备份成功！"));
    EXPECT_TRUE(QFileInfo::exists(target));
}

TEST_F(BackupBookTest, TheMenuCommandShowsTheDialogModally)
{
    // The window from SetUp goes first, so the dialogs are installed before the window under test
    // is made.
    form.reset();
    InstallShellDialogs();
    openOn(home);
    QAction *item = action(QStringLiteral("mmiBackup"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    bool seen = false;
    // Must be arranged before the trigger, which does not return while the modal dialog is open. A
    // null dialog means none of this class appeared, and seen stays false.
    shelltest::whenModal<TBackupBookFm>([&seen](TBackupBookFm *dialog) {
        seen = dialog != nullptr;
        if (!dialog)
            return;
        dialog->BtnOk()->click();
        // A successful backup leaves the dialog open, so without this click the modal loop would
        // not end.
        dialog->BtnCancel()->click();
    });
    item->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(QFileInfo::exists(todaysBackup()));
}

} // namespace
} // namespace backup_book_test
