// The restore dialog on the window's open book: the backups it lists, the refusals, a restore that
// puts the backup's rows in the book and opens it again, a damaged backup that leaves the old book
// as it was and open, the file chooser, and the menu command.
#include "MainFormFixture.h"
#include "PopupDriver.h"
#include "ShellBook.h"

#include "FileChooser.h"
#include "RestoreBookUFm.h"
#include "ShellDialogs.h"

#include "Book.h"
#include "SettingUT.h"
#include "TemplateBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace restore_book_test {

namespace {

using shelltest::MainFormFixture;

class RestoreBookTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        if (HasFatalFailure())
            return;
        backups = settings->BackupPath();
        ASSERT_TRUE(QDir().mkpath(backups));
    }
    void TearDown() override
    {
        SetFileChooser(nullptr);
        MainFormFixture::TearDown();
    }
    std::unique_ptr<TRestoreBookFm> shown()
    {
        auto dialog = std::make_unique<TRestoreBookFm>(openBook());
        dialog->show();
        return dialog;
    }
    // A backup of a book whose TBSystem holds the marker row Value.
    QString backupWith(const QString &Name, const QString &Value)
    {
        const QString file = QDir(backups).filePath(Name);
        EXPECT_TRUE(copyWritable(testenv::dataDir() + QStringLiteral("/blank4"), file));
        booktest::editBook(file, QStringLiteral("INSERT INTO TBSystem (ID, NameValue, SysValue) VALUES (9001, 'Marker', '%1')").arg(Value));
        return file;
    }
    // The marker row of the book file; empty when there is none.
    static QString marker(const QString &File) { return systemValue(File, 9001); }
    static QStringList entries(const TRestoreBookFm &Dialog)
    {
        QStringList list;
        for (int i = 0; i < Dialog.lbBookList()->count(); ++i)
            list << Dialog.lbBookList()->item(i)->text();
        return list;
    }
    QStringList boxTexts() const
    {
        QStringList list;
        for (const auto &b : boxes)
            list << b.text;
        return list;
    }
    QString lastBox() const { return boxes.empty() ? QString() : boxes.back().text; }

    QString backups;
};

TEST_F(RestoreBookTest, AnEmptyFolderListsNothing)
{
    openOn(home);
    auto dialog = shown();
    shelltest::shot(dialog.get(), QStringLiteral("RestoreBookEmpty"));
    EXPECT_EQ(dialog->lbBookList()->count(), 0);
    EXPECT_FALSE(dialog->BtnRestore()->isEnabled());
    EXPECT_EQ(QDir::cleanPath(QDir::fromNativeSeparators(dialog->edPath()->text())), QDir::cleanPath(backups));
    EXPECT_EQ(dialog->BtnOk()->text(), QStringLiteral("关闭"));
    EXPECT_TRUE(dialog->BtnCancel()->isHidden());
}

TEST_F(RestoreBookTest, TheListHoldsTheBackupFilesSortedAndSelectsTheFirst)
{
    backupWith(QStringLiteral("b_2006-01-01.ls4k"), QStringLiteral("b"));
    backupWith(QStringLiteral("A_2007-01-01.LS4K"), QStringLiteral("a"));
    backupWith(QStringLiteral(".hidden.ls4k"), QStringLiteral("h"));
    backupWith(QStringLiteral("c.ls4"), QStringLiteral("c"));
    ASSERT_TRUE(QDir(backups).mkdir(QStringLiteral("folder.ls4k")));
    openOn(home);
    auto dialog = shown();
    shelltest::shot(dialog.get(), QStringLiteral("RestoreBook"));
    EXPECT_EQ(entries(*dialog), (QStringList{QStringLiteral("A_2007-01-01.LS4K"), QStringLiteral("b_2006-01-01.ls4k")}));
    EXPECT_EQ(dialog->lbBookList()->currentRow(), 0);
    EXPECT_TRUE(dialog->BtnRestore()->isEnabled());
    dialog->lbBookList()->clearSelection();
    EXPECT_FALSE(dialog->BtnRestore()->isEnabled());
}

TEST_F(RestoreBookTest, WithoutAnOpenBookOnlyAsksForOne)
{
    const QString backup = backupWith(QStringLiteral("Home_2006-03-24.ls4k"), QStringLiteral("backup"));
    makeForm();
    auto dialog = shown();
    dialog->BtnRestore()->click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请打开一个账薄!")});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(marker(backup), QStringLiteral("backup"));
}

TEST_F(RestoreBookTest, AMissingBackupIsNamed)
{
    openOn(home);
    const QString gone = QDir(backups).filePath(QStringLiteral("gone.ls4k"));
    SetFileChooser([gone](const TFileChoice &Choice) {
        EXPECT_FALSE(Choice.Save);
        EXPECT_EQ(Choice.Filter, QStringLiteral("备份账簿(*.ls4k)"));
        return gone;
    });
    auto dialog = shown();
    dialog->btnOther()->click();
    EXPECT_TRUE(lastBox().contains(QStringLiteral("00701")) && lastBox().endsWith(QStringLiteral("备份账薄 %1 不存在！").arg(gone)))
        << lastBox().toStdString();
    EXPECT_TRUE(openBook().IsOpen());
}

struct BackupRestoreCase
{
    const char *name;
    bool damaged;     // the backup is no book
    bool yesToDialog; // the answer to the dialog's own question
    bool restored;
    const char *box;  // the last box, %1 the backup's file name
};

class BackupRestoreTable : public RestoreBookTest, public ::testing::WithParamInterface<BackupRestoreCase>
{
};

TEST_P(BackupRestoreTable, TheBookIsRestoredOrKeptAndOpenAgain)
{
    const BackupRestoreCase &c = GetParam();
    booktest::editBook(home, QStringLiteral("INSERT INTO TBSystem (ID, NameValue, SysValue) VALUES (9001, 'Marker', 'home')"));
    QString backup = backupWith(QStringLiteral("Home_2006-03-24.ls4k"), QStringLiteral("backup"));
    if (c.damaged) {
        QFile f(backup);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, '\x5A'));
    }
    openOn(home);
    answerYes = c.yesToDialog;
    boxes.clear();
    auto dialog = shown();
    dialog->BtnRestore()->click();

    EXPECT_TRUE(boxTexts().first().startsWith(QStringLiteral("软件将关闭当前账簿并恢复备份，\r当前账簿将被覆盖，继续吗？")))
        << boxTexts().join(QLatin1Char('|')).toStdString();
    if (*c.box) {
        EXPECT_TRUE(lastBox().endsWith(QString::fromUtf8(c.box).arg(QStringLiteral("Home_2006-03-24.ls4k"))))
            << boxTexts().join(QLatin1Char('|')).toStdString();
    }
    if (c.yesToDialog) {
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const auto &b) { return b.text.contains(QStringLiteral("是否覆盖")); })
                    || c.damaged)
            << "the restore asks before it overwrites the book";
        EXPECT_FALSE(dialog->isVisible()) << "the dialog closes after a restore";
    } else {
        EXPECT_TRUE(dialog->isVisible());
    }
    ASSERT_TRUE(openBook().IsOpen());
    EXPECT_EQ(QDir::cleanPath(openBook().FileName), QDir::cleanPath(home));
    EXPECT_EQ(marker(home), c.restored ? QStringLiteral("backup") : QStringLiteral("home"));
}

INSTANTIATE_TEST_SUITE_P(
    RestoreBook, BackupRestoreTable,
    ::testing::Values(BackupRestoreCase{"Restored", false, true, true, "备份账薄 %1 恢复成功！"},
                      BackupRestoreCase{"DamagedBackup", true, true, false, "备份账薄 %1 恢复失败！"},
                      BackupRestoreCase{"NoToTheQuestion", false, false, false, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RestoreBookTest, NoToOverwritingTheBookGoesBackToTheListWithoutAFailure)
{
    booktest::editBook(home, QStringLiteral("INSERT INTO TBSystem (ID, NameValue, SysValue) VALUES (9001, 'Marker', 'home')"));
    backupWith(QStringLiteral("Home_2006-03-24.ls4k"), QStringLiteral("backup"));
    openOn(home);
    // Yes to closing the book, No to overwriting it.
    SetMessageBoxHook([this](const QString &text, const QString &caption, int flags) {
        boxes.push_back({text, caption, flags});
        if ((flags & MB_TYPEMASK) != MB_YESNO)
            return IDOK;
        return text.contains(QStringLiteral("是否覆盖")) ? IDNO : IDYES;
    });
    boxes.clear();
    auto dialog = shown();
    dialog->BtnRestore()->click();

    EXPECT_EQ(lastBox(), QStringLiteral("是否覆盖已存在的账薄 Home.ls4 ？")) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialog->isVisible()) << "back in the dialog";
    EXPECT_TRUE(dialog->BtnRestore()->isEnabled());
    ASSERT_TRUE(openBook().IsOpen()) << "the book is open again";
    EXPECT_EQ(QDir::cleanPath(openBook().FileName), QDir::cleanPath(home));
    EXPECT_EQ(marker(home), QStringLiteral("home"));
}

TEST_F(RestoreBookTest, AFailedRestoreIsAnErrorWithItsCode)
{
    const QString backup = backupWith(QStringLiteral("Home_2006-03-24.ls4k"), QStringLiteral("backup"));
    QFile::resize(backup, 100);
    openOn(home);
    auto dialog = shown();
    dialog->BtnRestore()->click();
    EXPECT_TRUE(lastBox().contains(QStringLiteral("00702"))) << lastBox().toStdString();
    EXPECT_TRUE(openBook().IsOpen());
}

TEST_F(RestoreBookTest, ARestoredBookThatDoesNotOpenIsAnError)
{
    // The backup is protected and its password prompt is cancelled: restored, but not open.
    const QString backup = backupWith(QStringLiteral("Home_2006-03-24.ls4k"), QStringLiteral("backup"));
    storeDigest(backup, TBook::EncodePassword(QStringLiteral("pw")));
    openOn(home);
    auto dialog = shown();
    dialog->BtnRestore()->click();
    EXPECT_TRUE(lastBox().contains(QStringLiteral("00702"))
                && lastBox().endsWith(QStringLiteral("备份账薄 Home_2006-03-24.ls4k 恢复失败！")))
        << lastBox().toStdString();
    EXPECT_FALSE(openBook().IsOpen());
    EXPECT_EQ(marker(home), QStringLiteral("backup")) << "the book file is the backup's";
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(RestoreBookTest, APageThatStaysStopsTheRestore)
{
    booktest::editBook(home, QStringLiteral("INSERT INTO TBSystem (ID, NameValue, SysValue) VALUES (9001, 'Marker', 'home')"));
    backupWith(QStringLiteral("Home_2006-03-24.ls4k"), QStringLiteral("backup"));
    shelltest::PageClasses pages;
    pages.add(QStringLiteral("TAccountManagerFm"), [](shelltest::TestPage &p) { p.RefuseClose = true; });
    openOn(home);
    ASSERT_TRUE(form->Ctrl()->ShowForm(QStringLiteral("TAccountManagerFm"), 0, false, 0));
    auto dialog = shown();
    dialog->BtnRestore()->click();
    pages.made.value(0)->RefuseClose = false;
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->BtnRestore()->isEnabled());
    EXPECT_TRUE(openBook().IsOpen());
    EXPECT_EQ(marker(home), QStringLiteral("home"));
}

TEST_F(RestoreBookTest, TheMenuOpensTheDialog)
{
    InstallShellDialogs();
    openOn(home);
    bool seen = false;
    QTimer::singleShot(0, [&seen] {
        if (auto *dialog = qobject_cast<TRestoreBookFm *>(QApplication::activeModalWidget())) {
            seen = true;
            dialog->BtnOk()->click();
        }
    });
    QAction *item = action(QStringLiteral("mmiRestore"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace restore_book_test
