// The exit question on the window's open book: the date of the last backup, the three ways out, the
// backup it makes (pruning only this book's surplus, after the new backup exists), and the window's
// exit sequence with it, also when that backup fails.
#include "MainFormFixture.h"
#include "ModalDriver.h"
#include "PopupDriver.h"

#include "EarlyInput.h"
#include "EventWait.h"
#include "ExitDialog.h"
#include "LsImage.h"
#include "ShellDialogs.h"

#include "Book.h"
#include "JetDate.h"
#include "SettingUT.h"
#include "TemplateBook.h"
#include "tvUtils.h"
#include "WholeFile.h"
#include "TestEnv.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace exit_dialog_test {

namespace {

using shelltest::MainFormFixture;

// Adds dated backup files and a way to answer the modal dialog to the main window's fixture.
// Backups are told apart by book title and day, both part of the file name.
class ExitDialogTest : public MainFormFixture
{
protected:
    QString backupFolder() const { return settings->BackupPath(); }
    // For Home on 24 March 2006 this gives Home_2006-03-24.ls4k in the backup folder. The tests
    // for pruning look files up by this name, so it has to match what the dialog's own backup
    // writes.
    QString dated(const QString &Title, const QDate &Day) const
    {
        return backupFolder() + QLatin1Char('/') + Title + QLatin1Char('_') + Day.toString(QStringLiteral("yyyy-MM-dd"))
               + QStringLiteral(".ls4k");
    }
    // A backup of the book Title made on Day (its name and its last-write time).
    void backupOn(const QString &Title, const QDate &Day)
    {
        // A failed ASSERT ends this helper, not the test that called it; the test runs on with the
        // failure recorded.
        ASSERT_TRUE(QDir().mkpath(backupFolder()));
        const QString file = dated(Title, Day);
        ASSERT_TRUE(copyWritable(testenv::dataDir() + QStringLiteral("/blank4"), file));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Qt sets a file time only on an open file, hence the open before it. The copy would
        // otherwise carry the time of the test run instead of Day.
        ASSERT_TRUE(f.setFileTime(QDateTime(Day, QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    int backupsOf(const QString &Title) const
    {
        // The underscore after the title is part of the pattern, so the backups of Home and Other
        // are counted apart.
        return int(QDir(backupFolder()).entryList({Title + QStringLiteral("_*.ls4k")}).size());
    }
    // Runs ShowExitDialog, with Step on the dialog once it is up.
    int runDialog(std::function<void(TExitDialogFm *)> Step)
    {
        bool seen = false;
        // The step is set up first because ShowExitDialog does not return until the dialog is
        // answered. A null dialog means that none came up; seen then stays false and the check
        // below reports it.
        shelltest::whenModal<TExitDialogFm>([&seen, Step](TExitDialogFm *dialog) {
            seen = dialog != nullptr;
            if (dialog)
                Step(dialog);
        });
        const int answer = ShowExitDialog();
        EXPECT_TRUE(seen);
        return answer;
    }
};

TEST_F(ExitDialogTest, WithoutBackupTheDateIsUnknown)
{
    openOn(home);
    TExitDialogFm dialog(true);
    EXPECT_EQ(dialog.lblLastBackupInfo()->text(), QStringLiteral("上次备份日期：(未知)"));
    auto *picture = dialog.findChild<TLsImage *>(QStringLiteral("Image1"));
    ASSERT_TRUE(picture);
    // Checks that the picture is loaded, not merely that its widget exists.
    EXPECT_FALSE(picture->Picture().isNull()) << "the dialog's own picture";
    dialog.show();
    shelltest::shot(&dialog, QStringLiteral("ExitDialog"));
}

TEST_F(ExitDialogTest, TheNewestBackupGivesTheDate)
{
    backupOn(QStringLiteral("Home"), QDate(2005, 1, 2));
    backupOn(QStringLiteral("Home"), QDate(2006, 3, 24));
    // This one is newer than both Home backups, so the expected 2006 date also shows that another
    // book's files are passed over.
    backupOn(QStringLiteral("Other"), QDate(2007, 5, 6));
    openOn(home);
    TExitDialogFm dialog(true);
    EXPECT_EQ(dialog.lblLastBackupInfo()->text(), QStringLiteral("上次备份日期：2006年3月24日"));
}

TEST_F(ExitDialogTest, DatesBeforeTheEarliestDayAreUnknown)
{
    // The text is made by a static function, so the limits are tested without a dialog: 0 and 30
    // September 1949 count as unknown, and 1 October 1949 is the first day written out.
    EXPECT_EQ(TExitDialogFm::LastBackupText(0), QStringLiteral("上次备份日期：(未知)"));
    EXPECT_EQ(TExitDialogFm::LastBackupText(jetdate::fromDate(QDate(1949, 9, 30))), QStringLiteral("上次备份日期：(未知)"));
    EXPECT_EQ(TExitDialogFm::LastBackupText(jetdate::fromDate(QDate(1949, 10, 1))),
              QStringLiteral("上次备份日期：1949年10月1日"));
}

TEST_F(ExitDialogTest, WithoutAnOpenBookTheLabelIsEmpty)
{
    // The window is made with no book, a different case from a book without backups: the label is
    // empty here, not marked unknown.
    makeForm();
    TExitDialogFm dialog(true);
    EXPECT_TRUE(dialog.lblLastBackupInfo()->text().isEmpty());
}

TEST_F(ExitDialogTest, BackupIsOfferedOnlyWhileTheWindowIsUnlocked)
{
    openOn(home);
    form->LockWindow(QStringLiteral("..."));
    // Starts as the opposite of what is expected, so the false below must come from the button.
    // The second run starts from that false and expects true in the same way.
    bool enabled = true;
    EXPECT_EQ(runDialog([&enabled](TExitDialogFm *d) {
                  enabled = d->btnBackup()->isEnabled();
                  // Abort closes the dialog without leaving, so the same window can be asked again
                  // after it is unlocked.
                  d->btnAbort()->click();
              }),
              ExitStay);
    EXPECT_FALSE(enabled);
    form->UnlockWindow();
    EXPECT_EQ(runDialog([&enabled](TExitDialogFm *d) {
                  enabled = d->btnBackup()->isEnabled();
                  d->btnAbort()->click();
              }),
              ExitStay);
    EXPECT_TRUE(enabled);
}

// One way of closing the question: step acts on the open dialog, and answer is what ShowExitDialog
// must then return. name becomes part of the test's name, so it has to be unique and made of
// letters, digits or underscores.
struct AnswerCase
{
    const char *name;
    std::function<void(TExitDialogFm *)> step;
    int answer;
};

class AnswerTable : public ExitDialogTest, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P(AnswerTable, EachWayOutGivesItsAnswerAndLeavesTheBookOpen)
{
    openOn(home);
    EXPECT_EQ(runDialog(GetParam().step), GetParam().answer);
    EXPECT_TRUE(openBook().IsOpen());
    // None of these ways makes a backup; starting from an empty count, even one file would show.
    EXPECT_EQ(backupsOf(QStringLiteral("Home")), 0);
}

// Closing the dialog by its window counts as staying, the same as Abort, so dismissing the
// question never ends the program.
INSTANTIATE_TEST_SUITE_P(
    ExitDialog, AnswerTable,
    ::testing::Values(AnswerCase{"Direct", [](TExitDialogFm *d) { d->btnClose()->click(); }, ExitDirect},
                      AnswerCase{"Abort", [](TExitDialogFm *d) { d->btnAbort()->click(); }, ExitStay},
                      AnswerCase{"CloseBox", [](TExitDialogFm *d) { d->close(); }, ExitStay}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ExitDialogTest, BackupThenExitMakesOneBackupAndPrunesOnlyThisBook)
{
    // Worked through: four old Home backups and the new one make five. A reserve of 2 keeps 2 + 1
    // = 3, namely today and the two days before, so those of three and four days ago go.
    settings->SetReserveBakFileNum(2);
    const QDate today = QDate::currentDate();
    for (int days = 1; days <= 4; ++days) {
        backupOn(QStringLiteral("Home"), today.addDays(-days));
        // Other gets the same days, so pruning by date alone, without regard to the title, would
        // take its files too and fail the last check.
        backupOn(QStringLiteral("Other"), today.addDays(-days));
    }
    openOn(home);
    EXPECT_EQ(runDialog([](TExitDialogFm *d) { d->btnBackup()->click(); }), ExitBackedUp);
    EXPECT_FALSE(openBook().IsOpen()) << "the book is closed for its backup";
    EXPECT_TRUE(QFileInfo::exists(dated(QStringLiteral("Home"), today)));
    EXPECT_EQ(backupsOf(QStringLiteral("Home")), 3) << "ReserveBakFileNum + 1, the new one among them";
    EXPECT_FALSE(QFileInfo::exists(dated(QStringLiteral("Home"), today.addDays(-4))));
    EXPECT_FALSE(QFileInfo::exists(dated(QStringLiteral("Home"), today.addDays(-3))));
    EXPECT_EQ(backupsOf(QStringLiteral("Other")), 4) << "another book's backups are never pruned";
}

// The window's exit with the setting "ask".
class ExitQuestionTest : public ExitDialogTest
{
protected:
    void SetUp() override
    {
        ExitDialogTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is asked for
        // here before the settings are used.
        if (HasFatalFailure())
            return;
        InstallShellDialogs();
        settings->SetExitKind(2);
    }
    // The backup folder cannot be made: a file stands in its place.
    void breakBackupFolder()
    {
        // The folder has to go first, as a file cannot be written under a name that a folder still
        // holds.
        QDir(backupFolder()).removeRecursively();
        testenv::writeAll(RemoveBackslash(backupFolder()), "not a folder");
    }
};

TEST_F(ExitQuestionTest, BackupThenExitLeavesWithTheBackup)
{
    openOn(home);
    // Set before CloseQuery, which shows the question and waits for its answer.
    shelltest::whenModal<TExitDialogFm>([](TExitDialogFm *d) {
        if (d)
            d->btnBackup()->click();
    });
    EXPECT_TRUE(form->CloseQuery());
    EXPECT_FALSE(openBook().IsOpen());
    EXPECT_EQ(backupsOf(QStringLiteral("Home")), 1);
    // A backup that works is not followed by any message box; the dialog's own answer is enough to
    // leave.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ExitQuestionTest, AFailedBackupAsksBeforeLeaving)
{
    openOn(home);
    // Broken after the book is open, so the failure falls on the backup and not on the opening.
    breakBackupFolder();
    // Answers the follow-up box with no, which means staying; the second half of the test repeats
    // the exit with yes.
    answerYes = false;
    shelltest::whenModal<TExitDialogFm>([](TExitDialogFm *d) {
        if (d)
            d->btnBackup()->click();
    });
    EXPECT_FALSE(form->CloseQuery()) << "a failed backup never leaves as if backed up";
    ASSERT_FALSE(boxes.empty());
    // The second line of the box gives the reason, with the path cleaned and in the platform's
    // separators, so the expected text is built the same way.
    EXPECT_EQ(boxes.back().text, QStringLiteral("账簿备份失败，是否不备份直接退出？\n%1 不是文件夹")
                                     .arg(QDir::toNativeSeparators(QDir::cleanPath(RemoveBackslash(backupFolder())))));
    EXPECT_TRUE(openBook().IsOpen()) << "the book is open again when the user stays";

    answerYes = true;
    // The second exit shows a new dialog, so its step is set again. The folder is still blocked,
    // and the backup fails once more.
    shelltest::whenModal<TExitDialogFm>([](TExitDialogFm *d) {
        if (d)
            d->btnBackup()->click();
    });
    EXPECT_TRUE(form->CloseQuery());
    EXPECT_FALSE(openBook().IsOpen());
}

// Leaving without a backup compacts the book. When the compaction's work file is no longer the one
// it wrote (another user swapped it), the book stays as it was, the program still leaves, and the
// user is told why; the log has it too.
TEST_F(ExitQuestionTest, ACompactionThatFailsOnTheWayOutIsSaidAndLogged)
{
    openOn(home);
    int swapped = 0;
    wholefile_test::OnTemporary([&swapped](const QString &Temporary, wholefile_test::TemporaryStep Step) {
        // The hook is called at several steps and for other temporary files; the swap has to fall
        // on the compacted file just before it is renamed into place.
        if (Step != wholefile_test::TemporaryStep::Renaming || !Temporary.endsWith(QStringLiteral(".compact")))
            return;
        ++swapped;
        // Removing and writing anew puts a different file under the same name, whereas writing
        // into the old one would leave it the same file.
        QFile::remove(Temporary);
        testenv::writeAll(Temporary, "another user's file");
    });
    shelltest::whenModal<TExitDialogFm>([](TExitDialogFm *d) {
        if (d)
            d->btnClose()->click();
    });
    const bool left = form->CloseQuery();
    // The hook refers to the local counter, so it is taken off before the ASSERTs below, which
    // could end the test early.
    wholefile_test::OnTemporary({});
    EXPECT_TRUE(left) << "the book is closed and whole: the program leaves";
    // Without this check the test could pass although no swap had taken place.
    ASSERT_GT(swapped, 0) << "the compaction never reached its rename";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("账薄整理失败"))) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.endsWith(FileErrorReason(ESTALE))) << boxes[0].text.toStdString();
    EXPECT_TRUE(logText().contains(FileErrorReason(ESTALE))) << logText().toStdString();
    // A separate TBook opens the file for checking, so the result does not depend on the window's
    // own book, which is closed by now.
    TBook check(settings->DBConnect());
    QString hash;
    EXPECT_EQ(check.CanOpenBook(home, hash), BookCheck::Accepted) << "the book stays as it was";
}

// The question takes no key typed before it could be read: the Return a user types right after the
// keys that closed the window (Alt+F4) leaves it up, with the book open and no backup made; a Return
// once it could be read answers it (its default, 备份后退出).
TEST_F(ExitQuestionTest, TheQuestionTakesNoReturnTypedBeforeItCouldBeRead)
{
    openOn(home);
    const auto pressReturn = [](TExitDialogFm *Dialog) {
        // The key is given to the dialog's window, not to one of its widgets, so it takes the
        // route of a real key press through the application. processEvents then lets it take
        // effect before the caller looks.
        QWindow *to = Dialog->windowHandle();
        qt_handleKeyEvent(to, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        qt_handleKeyEvent(to, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::processEvents();
    };
    bool stayedUp = false;
    shelltest::whenModal<TExitDialogFm>([&](TExitDialogFm *d) {
        if (!d)
            return;
        pressReturn(d);
        stayedUp = d->isVisible();
        // If the Return had closed the dialog there would be nothing left to answer; stayedUp
        // carries that result out to the check after CloseQuery.
        if (stayedUp)
            d->btnAbort()->click();
    });
    EXPECT_FALSE(form->CloseQuery());
    EXPECT_TRUE(stayedUp) << "a Return typed before the question could be read answered it";
    EXPECT_TRUE(openBook().IsOpen());
    EXPECT_EQ(backupsOf(QStringLiteral("Home")), 0);

    shelltest::whenModal<TExitDialogFm>([&](TExitDialogFm *d) {
        if (!d)
            return;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        // The wait is counted from the moment the dialog is exposed, with 50 ms added so that the
        // Return falls clearly after the reading time.
        testwait::pump(TEarlyInput::QuestionReadingMs + 50);
        pressReturn(d);
    });
    EXPECT_TRUE(form->CloseQuery()) << "a Return once the question could be read answers it";
    EXPECT_EQ(backupsOf(QStringLiteral("Home")), 1);
}

TEST_F(ExitQuestionTest, CancelStaysWithTheBookOpen)
{
    openOn(home);
    shelltest::whenModal<TExitDialogFm>([](TExitDialogFm *d) {
        if (d)
            d->btnAbort()->click();
    });
    // Cancel must stop the whole exit sequence, not just the dialog, so the window's own answer is
    // checked along with the open book.
    EXPECT_FALSE(form->CloseQuery());
    EXPECT_TRUE(openBook().IsOpen());
}

} // namespace
} // namespace exit_dialog_test
