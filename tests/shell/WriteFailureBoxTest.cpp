// Every window that writes a file, on a disk that refuses the write (full, turned read-only,
// broken): the program goes on, the window stays usable, a box says the failure with the disk's
// reason on the next line, and the older file and the book are as they were.
#include "MainFormFixture.h"
#include "ModalDriver.h"
#include "PopupDriver.h"
#include "ShellBook.h"

#include "BackupBookUFm.h"
#include "CompactBookUFM.h"
#include "FileChooser.h"
#include "OpenBookUFM.h"
#include "PdfPrint.h"
#include "RestoreBookUFm.h"
#include "SettingUFM.h"
#include "ShellDialogs.h"

#include "Book.h"
#include "Registry.h"
#include "SettingUT.h"
#include "TestEnv.h"

#include "FailingVfs.h"
#include "JetHeldFile.h"
#include "RefusingDisk.h"
#include "WholeFile.h"
#include "WriteFailures.h"

#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <optional>

namespace write_failure_box_test {

namespace {

using shelltest::MainFormFixture;

struct Refusal
{
    const char *Name;
    int Errno;
    const char *Reason;
};

void PrintTo(const Refusal &R, std::ostream *Out) { *Out << R.Name; }

constexpr Refusal Refusals[] = {{"Full", ENOSPC, "磁盘空间不足"}, {"ReadOnly", EROFS, "文件系统只读"}, {"Broken", EIO, "磁盘读写错误"}};

using shelltest::onModal;

class WriteFailureBoxTest : public MainFormFixture, public ::testing::WithParamInterface<Refusal>
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        if (HasFatalFailure())
            return;
        booktest::editBook(home, QStringLiteral("INSERT INTO TBSystem (ID, NameValue, SysValue) VALUES (9001, 'Marker', 'home')"));
        backups = RemoveBackslash(settings->BackupPath());
        ASSERT_TRUE(QDir().mkpath(backups));
    }
    void TearDown() override
    {
        wholefile_test::FailCall(0, 0);
        vfs.reset();
        SetFileChooser(nullptr);
        MainFormFixture::TearDown();
    }
    // From now on the first write (or sync) of a file under Folder fails as the row's disk does.
    void refuseIn(const QString &Folder)
    {
        if (atMark) {
            jet::heldfile_test::FailNextMark(GetParam().Errno);
            return;
        }
        const QString prefix = QDir::cleanPath(QFileInfo(Folder).absoluteFilePath()) + QLatin1Char('/');
        vfs.emplace(prefix);
        wholefile_test::FailCall(1, GetParam().Errno, prefix);
    }
    // The same for the one file File.
    void refuseFile(const QString &File)
    {
        vfs.emplace(File);
        wholefile_test::FailCall(1, GetParam().Errno, QFileInfo(File).absoluteFilePath());
    }
    void refuseNothing()
    {
        jet::heldfile_test::FailNextMark(0);
        wholefile_test::FailCall(0, 0);
        vfs.reset();
    }
    QString reason() const { return QString::fromUtf8(GetParam().Reason); }
    // The reason of a refused open or file operation of a book: with the place (the file written, its
    // folder) and what to do.
    QString placed(const QString &File) const
    {
        const QString text = PlacedFailureReason(GetParam().Errno, File);
        EXPECT_TRUE(text.startsWith(reason() + QStringLiteral("："))) << text.toStdString();
        return text;
    }
    QString lastBox() const { return boxes.empty() ? QString() : boxes.back().text; }
    QStringList boxTexts() const
    {
        QStringList list;
        for (const auto &b : boxes)
            list << b.text;
        return list;
    }
    // No box says it worked.
    void noSuccessSaid() const
    {
        for (const auto &b : boxes)
            EXPECT_FALSE(b.text.contains(QStringLiteral("成功"))) << b.text.toStdString();
    }
    static QString marker(const QString &File) { return systemValue(File, 9001); }
    QString todaysBackup() const
    {
        return backups + QStringLiteral("/Home_") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".ls4k");
    }
    // The window on the book, its shadow copy written (no write of it is under way meanwhile).
    void openHome()
    {
        openOn(home);
        openBook().FinishShadowCopy();
    }
    // A backup of the book as it is now, made through the program.
    QString olderBackup()
    {
        EXPECT_TRUE(openBook().BackupBook(home, todaysBackup(), true));
        return todaysBackup();
    }
    bool bookAsItWas() const { return openBook().IsOpen() && marker(home) == QStringLiteral("home"); }

    // Dialog's button Ok backs the book up into the refusing backup folder over an older backup: the
    // box says why, the older backup and the book stay, and the dialog stays open.
    void backupRefused(QWidget &Dialog, QAbstractButton *Ok)
    {
        const QString older = olderBackup();
        const QByteArray before = testenv::readAll(older);
        Dialog.show();
        boxes.clear();
        refuseIn(backups);
        Ok->click();
        refuseNothing();
        // A refused mark may be the one of the compacted copy beside the book the backup is made from:
        // the box then carries its error number, and the place is the book's.
        if (atMark)
            EXPECT_TRUE(lastBox().endsWith(QStringLiteral("备份失败！\n") + placed(home))) << boxTexts().join(QLatin1Char('|')).toStdString();
        else
            EXPECT_EQ(lastBox(), QStringLiteral("备份失败！\n") + placed(older)) << boxTexts().join(QLatin1Char('|')).toStdString();
        noSuccessSaid();
        EXPECT_EQ(testenv::readAll(older), before);
        EXPECT_TRUE(Dialog.isVisible());
        EXPECT_TRUE(bookAsItWas());
    }

    // The exit backs the book up into the refusing folder; No keeps the program, the older backup
    // and the book.
    void exitBackupRefused()
    {
        openHome();
        const QString older = olderBackup();
        const QByteArray before = testenv::readAll(older);
        settings->SetExitKind(0); // back the book up without asking
        answerYes = false;        // no, do not leave without the backup
        boxes.clear();
        refuseIn(backups);
        EXPECT_FALSE(form->CloseQuery());
        refuseNothing();
        // A refused mark is the one of the compacted copy beside the book the backup is made from.
        EXPECT_EQ(lastBox(), QStringLiteral("账簿备份失败，是否不备份直接退出？\n") + placed(atMark ? home : older))
            << boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(testenv::readAll(older), before);
        EXPECT_TRUE(bookAsItWas()) << "the book is open again";
    }

    // A backup restored over the book into its refusing folder: the box says why and the book is
    // open as it was.
    void restoreRefused()
    {
        openHome();
        const QString backup = olderBackup();
        booktest::editBook(backup, QStringLiteral("UPDATE TBSystem SET SysValue='backup' WHERE ID=9001"));
        TRestoreBookFm dialog(openBook());
        dialog.show();
        boxes.clear();
        refuseIn(QFileInfo(home).path());
        dialog.RestoreFile(backup);
        refuseNothing();
        EXPECT_EQ(lastBox(), QStringLiteral("错误编号：00702\r\r备份账薄 %1 恢复失败！\n").arg(QFileInfo(backup).fileName()) + placed(home))
            << boxTexts().join(QLatin1Char('|')).toStdString();
        noSuccessSaid();
        EXPECT_TRUE(bookAsItWas());
    }

    // A new book named in the book dialog, made in the refusing folder of books: the box says why,
    // nothing is left there, and the dialog comes back.
    void newBookRefused()
    {
        InstallShellDialogs();
        openHome();
        const QString folderOfBooks = TBook::BareNameFolder();
        const QStringList before = QDir(folderOfBooks).entryList(QDir::Files | QDir::Hidden);
        int shows = 0;
        std::function<void(TOpenBookFm *)> step = [&](TOpenBookFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            if (++shows > 1) {
                refuseNothing();
                dialog->reject();
                return;
            }
            dialog->r1()->click();
            dialog->edBookName()->setText(QStringLiteral("新家"));
            onModal<TOpenBookFm>(step);
            refuseIn(folderOfBooks);
            dialog->BtnOk()->click();
        };
        onModal<TOpenBookFm>(step);
        boxes.clear();
        ShowOpenBookDialog();
        refuseNothing();
        EXPECT_EQ(shows, 2) << "the dialog comes back after the failure";
        EXPECT_EQ(lastBox(), QStringLiteral("创建账簿失败：账簿 新家.ls4 没有创建！\n") + placed(folderOfBooks + QStringLiteral("新家.ls4")))
            << boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(QDir(folderOfBooks).entryList(QDir::Files | QDir::Hidden), before);
        EXPECT_TRUE(bookAsItWas());
    }

    QString backups;
    std::optional<testenv::FailingVfs> vfs;
    bool atMark = false; // the disk refuses the mark that tells the new work file, not a write of the copy
};

TEST_P(WriteFailureBoxTest, TheBackupDialogSaysWhyAndKeepsTheOlderBackup)
{
    openHome();
    TBackupBookFm dialog(openBook());
    backupRefused(dialog, dialog.BtnOk());
    EXPECT_TRUE(dialog.BtnOk()->isEnabled());
}

TEST_P(WriteFailureBoxTest, TheCompactionsBackupSaysWhyAndNothingIsCompacted)
{
    openHome();
    TCompactBookFm dialog(openBook());
    dialog.chkBackup()->setChecked(true);
    backupRefused(dialog, dialog.BtnOk());
}

// Without a backup first, the compacted copy is what the refusing folder gets: the book stays as
// it was and open, nothing of the copy is left, and the dialog stays.
TEST_P(WriteFailureBoxTest, TheCompactionWithoutBackupSaysWhyAndTheBookStays)
{
    openHome();
    const QString books = QFileInfo(home).path();
    TCompactBookFm dialog(openBook());
    dialog.show();
    dialog.chkBackup()->setChecked(false);
    ASSERT_EQ(QFileInfo(dialog.edBookName()->text()).absoluteFilePath(), QFileInfo(home).absoluteFilePath());
    const QStringList before = testenv::FolderEntries(books);
    boxes.clear();
    refuseIn(books);
    dialog.BtnOk()->click();
    refuseNothing();
    // The reason, in Chinese, is all the box says of the cause (SQLite's English goes to the log).
    EXPECT_EQ(lastBox(), QStringLiteral("错误编号：00503\r\r账薄整理失败！\n") + placed(home)) << boxTexts().join(QLatin1Char('|')).toStdString();
    noSuccessSaid();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.BtnOk()->isEnabled());
    EXPECT_EQ(testenv::FolderEntries(books), before);
    EXPECT_TRUE(bookAsItWas());
}

TEST_P(WriteFailureBoxTest, TheRestoreSaysWhyAndTheBookIsOpenAsItWas) { restoreRefused(); }

TEST_P(WriteFailureBoxTest, ANewBookThatCannotBeMadeSaysSoAndTheDialogComesBack) { newBookRefused(); }

// The book opened from the window while the first write into its folder fails (the shadow copy, the
// book's own bookkeeping): the book opens or a box says why, and it is as it was.
TEST_P(WriteFailureBoxTest, AnOpenOnARefusingDiskOpensTheBookOrSaysWhy)
{
    makeForm();
    boxes.clear();
    refuseIn(QFileInfo(home).path());
    const bool opened = form->Ctrl()->OpenBook(home, false);
    if (opened)
        openBook().FinishShadowCopy();
    refuseNothing();
    noSuccessSaid();
    if (opened)
        EXPECT_TRUE(bookAsItWas()) << boxTexts().join(QLatin1Char('|')).toStdString();
    else // the reason in place of the engine's own words, or under the message of a box of its own
        EXPECT_TRUE(lastBox().endsWith(QStringLiteral("不能打开账簿：") + placed(home)) || lastBox().endsWith(QLatin1Char('\n') + placed(home)))
            << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(marker(home), QStringLiteral("home"));
    EXPECT_TRUE(form->Ctrl()->OpenBook(home, false)) << "the next open, on a disk that takes it, opens the book";
}

// Every window that stores the book's start page, the book's next write refused just before it is
// stored: the box says why, where and what to do, no success is said, and the start page the book
// had stays.
TEST_P(WriteFailureBoxTest, EveryStartPageWriteSaysWhyAndKeepsTheOldStartPage)
{
    shelltest::PageClasses pages;
    const auto startPage = [this] {
        QString page;
        int param = -1;
        bool isAcct = true;
        TheBusiSetting->GetHomePage(page, param, isAcct);
        return page + QLatin1Char('/') + QString::number(param) + QLatin1Char('/') + QString::number(isAcct);
    };
    struct StartPageWrite
    {
        const char *name;
        // Stores the start page as the user does, the book's next write refused by Refuse.
        std::function<void(const std::function<void()> &Refuse)> run;
    };
    const StartPageWrite writes[] = {
        // The first start makes the home book and stores the page it shows.
        {"FirstStart",
         [&](const std::function<void()> &Refuse) {
             ASSERT_TRUE(settings->IsFirstRun());
             // The home book is made and opened on the failing layer; the page it shows arms it.
             vfs.emplace(TBook::BareNameFolder());
             makeForm(); // registers the window's own pages
             pages.add(QStringLiteral("TFinanceCenterFm"), [&](shelltest::TestPage &) { Refuse(); });
             form->StartTimerFired();
             ASSERT_TRUE(openBook().IsOpen());
             EXPECT_EQ(form->Ctrl()->CurrentName(), QStringLiteral("TFinanceCenterFm"));
             EXPECT_TRUE(form->Valid());
         }},
        // "设为首页" on the page shown.
        {"StartPageCommand",
         [&](const std::function<void()> &Refuse) {
             pages.add(QStringLiteral("TAccountManagerFm"));
             ASSERT_TRUE(form->Ctrl()->ShowForm(QStringLiteral("TAccountManagerFm"), 0, false, 0));
             Refuse();
             form->SetDefaultPageClick();
         }},
    };
    for (const StartPageWrite &row : writes) {
        SCOPED_TRACE(row.name);
        const QString before = form && openBook().IsOpen() ? startPage() : QString();
        bool armed = false;
        QString file;
        std::optional<testenv::RefusingDisk> disk;
        boxes.clear();
        row.run([&] {
            openBook().FinishShadowCopy();
            file = QFileInfo(openBook().FileName).absoluteFilePath();
            if (!vfs)
                disk.emplace(*settings->DBConnect(), file);
            wholefile_test::FailCall(1, GetParam().Errno, file);
            armed = true;
        });
        refuseNothing();
        ASSERT_TRUE(armed);
        EXPECT_EQ(lastBox(), QStringLiteral("保存失败！\n") + placed(testenv::RefusingDisk::WrittenFile(file))) << boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(boxTexts().join(QLatin1Char('|')).contains(QStringLiteral("设置为首页，"))) << "no success is said";
        if (!before.isEmpty())
            EXPECT_EQ(startPage(), before);
        disk.reset();
    }
}

TEST_P(WriteFailureBoxTest, TheExitsBackupSaysWhyAndNoKeepsTheProgram) { exitBackupRefused(); }

// Left without a backup, the book is compacted as it closes: the refusing folder keeps the book
// whole and nothing of the copy, the program still ends, and the user hears why.
TEST_P(WriteFailureBoxTest, TheExitWithoutBackupSaysWhyTheCompactionFailed)
{
    openHome();
    const QString books = QFileInfo(home).path();
    settings->SetExitKind(1); // compact the book without a backup
    boxes.clear();
    refuseIn(books);
    EXPECT_TRUE(form->CloseQuery());
    refuseNothing();
    // The reason, in Chinese, is all the box says of the cause (SQLite's English goes to the log).
    EXPECT_EQ(lastBox(), QStringLiteral("错误编号：00503\r\r账薄整理失败！\n") + placed(home)) << boxTexts().join(QLatin1Char('|')).toStdString();
    noSuccessSaid();
    EXPECT_FALSE(openBook().IsOpen());
    EXPECT_EQ(testenv::FolderEntries(books).filter(QStringLiteral(".compact")), QStringList());
    EXPECT_EQ(marker(home), QStringLiteral("home"));
}

TEST_P(WriteFailureBoxTest, ThePdfPrintSaysWhyAndKeepsTheOlderFile)
{
    const QString prints = folder.file(QStringLiteral("prints"));
    ASSERT_TRUE(QDir().mkpath(prints));
    const QString target = prints + QStringLiteral("/打印.pdf");
    testenv::writeAll(target, "older print");
    SetFileChooser([&](const TFileChoice &) { return target; });
    refuseIn(prints);
    const bool written = PrintToChosenPdf(QStringLiteral("打印"), QDate::currentDate(), [](const QString &File) {
        return WritePdfFile(File, [](QPrinter &Printer) {
            QPainter painter(&Printer);
            painter.drawText(100, 100, QStringLiteral("现金 12.00"));
            return painter.end();
        });
    });
    refuseNothing();
    EXPECT_FALSE(written);
    EXPECT_EQ(lastBox(), QStringLiteral("PDF文件没有写入：") + QDir::toNativeSeparators(target) + QLatin1Char('\n') + reason());
    noSuccessSaid();
    EXPECT_EQ(testenv::readAll(target), QByteArray("older print"));
}

TEST_P(WriteFailureBoxTest, TheBackupFolderSettingSaysWhyAndTheDialogStays)
{
    const QString registry = win::Registry::StorageFile();
    const QString chosen = folder.file(QStringLiteral("其他备份"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    TSettingFm dialog;
    dialog.show();
    dialog.edtPath()->setText(chosen);
    const auto stored = [] {
        TLsRegistry registry;
        return registry.OpenProductKey(win::RootKey::CurrentUser, false) ? registry.ReadString(QStringLiteral("BackupPath")) : QString();
    };
    const QString before = stored();
    boxes.clear();
    refuseFile(registry);
    dialog.btnOK()->click();
    refuseNothing();
    EXPECT_EQ(lastBox(), QStringLiteral("设置没有保存：备份目录\n") + reason()) << boxTexts().join(QLatin1Char('|')).toStdString();
    noSuccessSaid();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(stored(), before) << "the folder is not kept";
    EXPECT_NE(before, chosen);
    EXPECT_NE(settings->BackupPath(), chosen) << "nor used for the run";

    // Pressed again on the same refusing disk: tried again, and said again.
    boxes.clear();
    refuseFile(registry);
    dialog.btnOK()->click();
    refuseNothing();
    EXPECT_EQ(lastBox(), QStringLiteral("设置没有保存：备份目录\n") + reason()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(stored(), before);

    // Once the home takes it, the folder is kept and the dialog closes.
    boxes.clear();
    dialog.btnOK()->click();
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(stored(), chosen);
    EXPECT_EQ(settings->BackupPath(), chosen);
}

INSTANTIATE_TEST_SUITE_P(Disks, WriteFailureBoxTest, ::testing::ValuesIn(Refusals),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// The first write into a new work file is the mark that tells it is the file the program holds: a
// disk that refuses that one says why as well, in every window that copies the book.
class RefusedMarkTest : public WriteFailureBoxTest
{
protected:
    void SetUp() override
    {
        WriteFailureBoxTest::SetUp();
        atMark = true;
    }
};

TEST_P(RefusedMarkTest, TheBackupDialogSaysWhy)
{
    openHome();
    TBackupBookFm dialog(openBook());
    backupRefused(dialog, dialog.BtnOk());
}

TEST_P(RefusedMarkTest, TheCompactionsBackupSaysWhy)
{
    openHome();
    TCompactBookFm dialog(openBook());
    dialog.chkBackup()->setChecked(true);
    backupRefused(dialog, dialog.BtnOk());
}

TEST_P(RefusedMarkTest, TheExitsBackupSaysWhy) { exitBackupRefused(); }

TEST_P(RefusedMarkTest, TheRestoreSaysWhy) { restoreRefused(); }

TEST_P(RefusedMarkTest, ANewBookSaysWhy) { newBookRefused(); }

INSTANTIATE_TEST_SUITE_P(Disks, RefusedMarkTest, ::testing::ValuesIn(Refusals),
                         [](const auto &Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace write_failure_box_test
