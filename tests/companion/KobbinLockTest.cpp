// The lock: the companion starts locked; a book with a password is unlocked with it through the
// unlock dialog, a book without one unlocks without a question and cannot be locked.
#include "CompanionFixture.h"

#include <QTest>

namespace kobbin_lock_test {
namespace {

using namespace companiontest;

// Mixes Chinese, a space and ASCII, so typing, the stored digest and the log check are all
// exercised with more than plain letters.
const QString Password = QStringLiteral("家里的 pw");

class KobbinLockTest : public CompanionFixture
{
protected:
    // Answers the next unlock dialog with the texts in turn (each pressed with "确定"); Cancel
    // afterwards when the dialog is still there. Notes each dialog seen.
    void answer(const QStringList &Texts, bool Cancel = true)
    {
        // The handler runs later, while the modal dialog shows and answer() has long returned, so
        // Texts and Cancel are captured by value. Call answer() before the action that opens the
        // dialog.
        shelltest::whenModal<TUnLockFm>([this, Texts, Cancel](TUnLockFm *dialog) {
            // A null is noted as well, so a test that needs a real dialog has to check the entry
            // and not just the count.
            dialogs << dialog;
            if (!dialog)
                return;
            for (const QString &text : Texts) {
                dialog->edtPswd->setText(text);
                dialog->BtnOk->click();
                // An accepted password hides the dialog; the remaining texts and Cancel must then
                // not be applied to it.
                if (!dialog->isVisible())
                    return;
            }
            if (Cancel)
                dialog->BtnCancel->click();
        });
    }
    // Kept for counting and null checks only: the dialogs are finished by the time a test looks
    // here.
    QList<TUnLockFm *> dialogs;
};

TEST_F(KobbinLockTest, ABookWithoutPasswordUnlocksWithoutAQuestionAndCannotBeLocked)
{
    mainForm->Start();
    ASSERT_TRUE(mainForm->IsLocked());
    mainForm->actOpenRecord->trigger();
    ASSERT_NE(mainForm->RecordForm(), nullptr);
    EXPECT_TRUE(mainForm->RecordForm()->isVisible());
    EXPECT_FALSE(mainForm->IsLocked());
    EXPECT_TRUE(dialogs.isEmpty());

    mainForm->actLocked->trigger();
    EXPECT_FALSE(mainForm->IsLocked());
    // Triggering a checkable action flips its mark, so a refused lock has to leave the mark
    // cleared again.
    EXPECT_FALSE(mainForm->actLocked->isChecked());
    EXPECT_EQ(mainForm->Notice->Text(), QStringLiteral("账簿需要设置密码才能加锁。"));
    EXPECT_TRUE(mainForm->RecordForm()->isVisible());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KobbinLockTest, ABookWithAPasswordAsksForIt)
{
    setBookPassword(Password);
    mainForm->Start();
    // An empty answers list only cancels, while a list with one empty string presses the button on
    // an empty edit and earns the error box. The rows share one main window, so the row that
    // unlocks must stay last: after it no dialog would come.
    const struct
    {
        const char *what;
        QStringList answers;
        bool opens;
        QStringList boxes;
    } cases[] = {
        {"cancelled", {}, false, {}},
        {"wrong, then cancelled", {QStringLiteral("别的")}, false, {QStringLiteral("密码不正确。")}},
        {"an empty one", {QString()}, false, {QStringLiteral("密码不正确。")}},
        {"wrong, then right", {QStringLiteral("别的"), Password}, true, {QStringLiteral("密码不正确。")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        dialogs.clear();
        answer(c.answers);
        // Returns only once the modal dialog has closed, so the results can be checked straight
        // afterwards.
        mainForm->actOpenRecord->trigger();
        pump();
        ASSERT_EQ(dialogs.size(), 1);
        ASSERT_NE(dialogs[0], nullptr);
        EXPECT_EQ(boxTexts(), c.boxes);
        for (const booktest::ShownBox &box : boxes)
            EXPECT_EQ(box.caption, QStringLiteral("TovrinKobbin提示您："));
        // The entry window does not exist until the first successful unlock, hence the null test
        // before isVisible().
        EXPECT_EQ(mainForm->RecordForm() && mainForm->RecordForm()->isVisible(), c.opens);
        EXPECT_EQ(mainForm->IsLocked(), !c.opens);
        // The book is opened to check the password against it, so a cancelled dialog has to close
        // it again.
        EXPECT_EQ(kbook->IsOpen(), c.opens);
    }
    EXPECT_EQ(mainForm->UnlockForm(), nullptr);
    EXPECT_FALSE(logText().contains(Password));

    // Unlocked, the settings open without a question; locking closes both windows and the book.
    mainForm->actOpenSetting->trigger();
    ASSERT_NE(mainForm->SettingForm(), nullptr);
    EXPECT_TRUE(mainForm->SettingForm()->isVisible());
    dialogs.clear();
    // The same action works both ways: on an unlocked book it locks at once, on a locked one it
    // asks.
    mainForm->actLocked->trigger();
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_TRUE(mainForm->IsLocked());
    EXPECT_FALSE(kbook->IsOpen());
    // Locking hides the windows but keeps the objects, so these pointers are still valid.
    EXPECT_FALSE(mainForm->RecordForm()->isVisible());
    EXPECT_FALSE(mainForm->SettingForm()->isVisible());
    EXPECT_EQ(mainForm->Notice->Text(), QStringLiteral("账簿已加锁。"));
    EXPECT_EQ(mainForm->State(), 0);

    // Unlocking through the menu item asks and leaves the book open.
    answer({Password});
    mainForm->actLocked->trigger();
    EXPECT_EQ(dialogs.size(), 1);
    EXPECT_FALSE(mainForm->IsLocked());
    EXPECT_TRUE(kbook->IsOpen());
    EXPECT_FALSE(mainForm->RecordForm()->isVisible());

    // Cancelled there: still locked, the book closed.
    mainForm->actLocked->trigger();
    // Without this the next trigger would lock instead of ask, and the prepared answer would meet
    // no dialog.
    ASSERT_TRUE(mainForm->IsLocked());
    answer({});
    mainForm->actLocked->trigger();
    EXPECT_TRUE(mainForm->IsLocked());
    EXPECT_FALSE(kbook->IsOpen());
}

TEST_F(KobbinLockTest, NeverTwoDialogs)
{
    setBookPassword(Password);
    mainForm->Start();
    bool secondRefused = false;
    TUnLockFm *during = nullptr;
    // Capturing by reference works here because the trigger below does not return before the
    // dialog has closed.
    shelltest::whenModal<TUnLockFm>([&](TUnLockFm *dialog) {
        // A failed ASSERT leaves only the lambda; secondRefused then stays false and the check
        // after the trigger fails too.
        ASSERT_NE(dialog, nullptr);
        during = mainForm->UnlockForm();
        // Requests from the tray and the menu while the dialog shows.
        secondRefused = !mainForm->UnlockBook();
        mainForm->actOpenSetting->trigger();
        mainForm->TrayIconLButtonDblClick();
        mainForm->actLocked->trigger();
        EXPECT_EQ(QApplication::activeModalWidget(), dialog);
        EXPECT_EQ(mainForm->SettingForm(), nullptr);
        // The waiting dialog still needs the open book, so a refused second request must not close
        // it.
        EXPECT_TRUE(kbook->IsOpen());
        EXPECT_TRUE(dialog->isVisible());
        dialog->edtPswd->setText(Password);
        dialog->BtnOk->click();
    });
    mainForm->actOpenRecord->trigger();
    EXPECT_TRUE(secondRefused);
    EXPECT_NE(during, nullptr);
    EXPECT_TRUE(boxes.empty());
    ASSERT_NE(mainForm->RecordForm(), nullptr);
    EXPECT_TRUE(mainForm->RecordForm()->isVisible());
    // Requests made during the dialog are dropped, not queued: the settings do not appear after
    // the unlock.
    EXPECT_EQ(mainForm->SettingForm(), nullptr);
    EXPECT_FALSE(mainForm->IsLocked());
}

TEST_F(KobbinLockTest, TheMainProgramStartingClosesTheDialog)
{
    setBookPassword(Password);
    mainForm->Start();
    shelltest::whenModal<TUnLockFm>([&](TUnLockFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        mainProgramRuns = true;
        // The message is handled before the call returns, so the dialog must already be gone on
        // the next line.
        win::SendMessageToWindow(mainForm.get(), UM_KOBBINSHOW);
        EXPECT_FALSE(dialog->isVisible());
    });
    mainForm->actOpenRecord->trigger();
    EXPECT_EQ(mainForm->State(), 4);
    EXPECT_EQ(mainForm->RecordForm(), nullptr);
    EXPECT_TRUE(mainForm->IsLocked());
    EXPECT_FALSE(kbook->IsOpen());
}

TEST_F(KobbinLockTest, ABookThatCannotBeUsedIsReportedByTheLockWithoutStartingTheMainProgram)
{
    setDefaultDB(books + QStringLiteral("/gone.ls4"));
    mainForm->Start();
    mainForm->actLocked->trigger();
    // Exactly one box: opening the entry window in this situation would go on to look for the main
    // program, the lock does not.
    ASSERT_EQ(boxTexts(), QStringList{QStringLiteral("账簿连接不上，TovrinKobbin无法记账！请运行Larkspend软件。")});
    EXPECT_EQ(boxes[0].caption, QStringLiteral("报告"));
    EXPECT_TRUE(mainForm->IsLocked());
    EXPECT_TRUE(started.empty());
}

TEST_F(KobbinLockTest, WrongTriesAfterTheThirdWaitLongerAndLonger)
{
    // Milliseconds by number of wrong tries: nothing up to two, 1000 at the third, then doubling.
    // The eighth would give 32000 and is capped at 30000.
    const int delays[] = {0, 0, 0, 1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (int wrong = 0; wrong < 10; ++wrong)
        EXPECT_EQ(TUnLockFm::RetryDelay(wrong), delays[wrong]) << wrong;

    setBookPassword(Password);
    ASSERT_TRUE(kbook->OpenDefaultBook());
    TUnLockFm dialog(*kbook);
    qint64 now = 0;
    // The dialog takes the time from here, so the test can let the wait pass without sleeping.
    dialog.Clock = [&now] { return now; };
    dialog.show();
    for (int i = 0; i < 3; ++i) {
        dialog.edtPswd->setText(QStringLiteral("错"));
        dialog.BtnOk->click();
    }
    EXPECT_EQ(dialog.WrongTries(), 3);
    EXPECT_FALSE(dialog.BtnOk->isEnabled());
    EXPECT_EQ(dialog.RetryTimer->remainingTime() > 0, true);
    // While waiting even the right one is not tried (Enter in the edit either).
    dialog.edtPswd->setText(Password);
    // Enter is a second way to submit besides the button; the unchanged box count shows that no
    // try was made.
    QTest::keyClick(dialog.edtPswd, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(boxes.size(), 3u);
    // After the wait it is.
    now += 1000;
    // Both are needed: the clock says that the second is over, and the restarted timer fires at
    // the next pump to enable the button.
    dialog.RetryTimer->start(0);
    ASSERT_TRUE(pumpUntil([&] { return dialog.BtnOk->isEnabled(); }));
    dialog.edtPswd->setText(Password);
    dialog.BtnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_EQ(dialog.edtPswd->text(), QString()); // nothing of it is kept
}

TEST_F(KobbinLockTest, TheDialogShowsTheBook)
{
    setBookPassword(Password);
    ASSERT_TRUE(kbook->OpenDefaultBook());
    TUnLockFm dialog(*kbook);
    dialog.show();
    pump();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("正在检查密码"));
    EXPECT_EQ(dialog.size(), QSize(277, 169));
    // Looked up by object name, so renaming a widget breaks this even if the member stays.
    for (const char *name : {"img1", "lblCurrDBName", "RzLabel2", "edtPswd", "BtnOk", "BtnCancel"})
        EXPECT_NE(dialog.findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    // The label has only the file's base name; the full path is in the tooltip.
    EXPECT_EQ(dialog.lblCurrDBName->text(), QStringLiteral("当前账簿：Home"));
    EXPECT_EQ(dialog.lblCurrDBName->toolTip(), QStringLiteral("当前账簿：") + home);
    EXPECT_EQ(dialog.RzLabel2->text(), QStringLiteral("请输入账簿密码。"));
    EXPECT_EQ(dialog.edtPswd->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.BtnOk->text(), QStringLiteral("确定"));
    EXPECT_EQ(dialog.BtnCancel->text(), QStringLiteral("取消"));
    dialog.edtPswd->setText(QStringLiteral("abc"));
    const QImage picture = dialog.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // The picture is written only when the variable names a folder; a normal run leaves no file.
    if (const QString dir = qEnvironmentVariable("LARKSPEND_GRAB_DIR"); !dir.isEmpty())
        picture.save(dir + QStringLiteral("/UnLockFm.png"));
    // Escape rejects even with a text typed in.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
} // namespace kobbin_lock_test
