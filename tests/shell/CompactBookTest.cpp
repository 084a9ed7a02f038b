// The compact dialog on the window's open book: with and without the backup before, a backup that
// fails and stops the compaction, a missing book, the file chooser and the menu command.
#include "MainFormFixture.h"
#include "ModalDriver.h"
#include "PopupDriver.h"

#include "CompactBookUFM.h"
#include "FileChooser.h"
#include "ShellDialogs.h"

#include "DiskWaitSign.h"

#include "Book.h"
#include "SettingUT.h"
#include "ShadowCopy.h"
#include "TemplateBook.h"
#include "TestEnv.h"
#include "tvUtils.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace compact_book_test {

namespace {

using shelltest::MainFormFixture;

class CompactBookTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Free pages left in the book, so that a compaction shows in its size.
        booktest::editBook(home, QStringLiteral("CREATE TABLE Junk(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 "
                                                "FROM n WHERE i < 400) INSERT INTO Junk SELECT randomblob(4000) FROM n; "
                                                "DROP TABLE Junk;"));
        rowsBefore = systemRows();
        sizeBefore = QFileInfo(home).size();
        openOn(home);
    }
    void TearDown() override
    {
        SetShadowCopyStepHook({});
        RemoveDiskWaitSign();
        SetFileChooser(nullptr);
        MainFormFixture::TearDown();
    }
    std::unique_ptr<TCompactBookFm> shown()
    {
        auto dialog = std::make_unique<TCompactBookFm>(openBook());
        dialog->show();
        return dialog;
    }
    int systemRows() const
    {
        jet::Connection c;
        jet::OpenOptions ro;
        ro.readOnly = true;
        c.open(home, ro);
        jet::Statement st = c.prepare(QStringLiteral("SELECT COUNT(*) FROM TBSystem"));
        return st.step() ? int(st.columnInt(0)) : -1;
    }
    int backups() const { return int(QDir(settings->BackupPath()).entryList({QStringLiteral("Home_*.ls4k")}).size()); }
    QString lastBox() const { return boxes.empty() ? QString() : boxes.back().text; }

    int rowsBefore = 0;
    qint64 sizeBefore = 0;
};

struct CompactCase
{
    const char *name;
    bool backupFirst;
    int backups;
};

class CompactTable : public CompactBookTest, public ::testing::WithParamInterface<CompactCase>
{
};

TEST_P(CompactTable, CompactsAndKeepsTheRows)
{
    auto dialog = shown();
    shelltest::shot(dialog.get(), QStringLiteral("CompactBook"));
    EXPECT_TRUE(dialog->chkBackup()->isChecked());
    EXPECT_TRUE(dialog->BtnOk()->isEnabled());
    dialog->chkBackup()->setChecked(GetParam().backupFirst);
    dialog->BtnOk()->click();
    EXPECT_EQ(lastBox(), QStringLiteral("账薄整理成功！"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(backups(), GetParam().backups);
    EXPECT_LT(QFileInfo(home).size(), sizeBefore);
    EXPECT_TRUE(openBook().IsOpen());
    EXPECT_EQ(systemRows(), rowsBefore);
}

INSTANTIATE_TEST_SUITE_P(CompactBook, CompactTable,
                         ::testing::Values(CompactCase{"WithoutBackup", false, 0}, CompactCase{"BackupFirst", true, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CompactBookTest, AFailedBackupStopsTheCompaction)
{
    // The backup folder cannot be made: a file stands in its place.
    QDir(settings->BackupPath()).removeRecursively();
    testenv::writeAll(RemoveBackslash(settings->BackupPath()), "not a folder");
    auto dialog = shown();
    dialog->BtnOk()->click();
    EXPECT_EQ(lastBox(), QStringLiteral("备份失败！\n%1 不是文件夹").arg(RemoveBackslash(settings->BackupPath())));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QFileInfo(home).size(), sizeBefore) << "nothing compacted";
    EXPECT_TRUE(openBook().IsOpen());
}

// While the backup before the compaction and the compaction run, nothing of the dialog offers to
// cancel them (neither has a cancel): 取消 is disabled and the caption's close button is not shown,
// from the first step on. Held there: the close before the backup waits for the thread of the shadow
// copy that the open began, the window showing the wait. Afterwards the dialog is as it was.
TEST_F(CompactBookTest, NothingOffersACancelWhileTheWorkRuns)
{
    using namespace std::chrono_literals;
    const QString shadow = openBook().GetShadowFileName(home);
    form.reset();
    QFile::remove(shadow); // the next open copies the book again
    std::atomic<bool> reached{false}, released{false};
    SetShadowCopyStepHook([&](int Pages, const std::stop_token &Stop) {
        if (Pages != 0)
            return;
        reached = true;
        // Let go after a while in any case: a window that waits without its loop fails, never hangs.
        for (auto until = std::chrono::steady_clock::now() + 3s; !released && !Stop.stop_requested()
                                                                 && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(1ms);
    });
    openOn(home);
    InstallDiskWaitSign();
    auto dialog = shown();
    QWidget *close = dialog->findChild<QWidget *>(QStringLiteral("btnCaptionClose"));
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->isVisible());
    struct Live
    {
        bool cancel, close, backupBox;
    };
    std::optional<Live> during;
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!reached || during)
            return;
        during = Live{dialog->BtnCancel()->isEnabled(), close->isVisible() && close->isEnabled(), dialog->chkBackup()->isEnabled()};
        released = true;
    });
    tick.start();
    dialog->BtnOk()->click();
    tick.stop();
    ASSERT_TRUE(during) << "the window took no message while the close waited for the shadow copy";
    EXPECT_FALSE(during->cancel) << "取消 looked live while the work ran";
    EXPECT_FALSE(during->close) << "the caption's close button looked live while the work ran";
    EXPECT_FALSE(during->backupBox);
    EXPECT_EQ(lastBox(), QStringLiteral("账薄整理成功！"));
    EXPECT_EQ(backups(), 1);

    // A failed backup gives the dialog back as it was.
    QDir(settings->BackupPath()).removeRecursively();
    testenv::writeAll(RemoveBackslash(settings->BackupPath()), "not a folder");
    auto again = shown();
    again->BtnOk()->click();
    EXPECT_TRUE(again->isVisible());
    EXPECT_TRUE(again->BtnCancel()->isEnabled());
    EXPECT_TRUE(again->chkBackup()->isEnabled());
    EXPECT_TRUE(again->findChild<QWidget *>(QStringLiteral("btnCaptionClose"))->isVisible());
}

TEST_F(CompactBookTest, AMissingBookIsRefused)
{
    auto dialog = shown();
    const QString missing = books + QStringLiteral("/none.ls4");
    dialog->edBookName()->setText(QStringLiteral("  ") + missing);
    dialog->BtnOk()->click();
    EXPECT_TRUE(lastBox().contains(QStringLiteral("00504"))) << lastBox().toStdString();
    EXPECT_TRUE(lastBox().endsWith(QStringLiteral("账薄整理失败：账薄 ") + missing + QStringLiteral(" 不存在！")))
        << lastBox().toStdString();
    EXPECT_TRUE(dialog->isVisible());
    dialog->edBookName()->setText(QStringLiteral("   "));
    EXPECT_FALSE(dialog->BtnOk()->isEnabled());
}

TEST_F(CompactBookTest, TheChooserRefusesShadowAndMissingFiles)
{
    const QString shadow = books + QStringLiteral("/~$a.ls4");
    ASSERT_TRUE(copyWritable(home, shadow));
    const QString other = newBook(QStringLiteral("Other.ls4"));
    QString answer;
    SetFileChooser([&answer](const TFileChoice &Choice) {
        EXPECT_EQ(Choice.Title, QStringLiteral("选择账簿文件"));
        return answer;
    });
    auto dialog = shown();
    const QString before = dialog->edBookName()->text();
    answer = shadow;
    dialog->BtnBrowse()->click();
    EXPECT_TRUE(lastBox().contains(QStringLiteral("00501"))) << lastBox().toStdString();
    answer = books + QStringLiteral("/none.ls4");
    dialog->BtnBrowse()->click();
    EXPECT_TRUE(lastBox().contains(QStringLiteral("00502"))) << lastBox().toStdString();
    EXPECT_EQ(dialog->edBookName()->text(), before);
    answer = other;
    dialog->BtnBrowse()->click();
    EXPECT_EQ(dialog->edBookName()->text(), other);
}

TEST_F(CompactBookTest, TheMenuCommandShowsTheDialogModally)
{
    form.reset();
    InstallShellDialogs();
    openOn(home);
    QAction *item = action(QStringLiteral("mmiCompact"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    bool seen = false;
    shelltest::whenModal<TCompactBookFm>([&seen](TCompactBookFm *dialog) {
        seen = dialog != nullptr;
        if (!dialog)
            return;
        dialog->chkBackup()->setChecked(false);
        dialog->BtnOk()->click();
    });
    item->trigger();
    EXPECT_TRUE(seen);
    EXPECT_LT(QFileInfo(home).size(), sizeBefore);
}

} // namespace
} // namespace compact_book_test
