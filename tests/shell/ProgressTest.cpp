/*
 * Checks the windows that report long work: the progress window, the splash and the dialog shown
 * while a book is upgraded. Each is reached through a global pointer that is null while there is
 * no window, so the tests drive the free functions and messages and then look at the pointer and
 * the widgets behind it. The fixture closes all three after every test, since a window left open
 * would be found by the next one.
 */
#include "ProgressUnit.h"
#include "ShellFixture.h"
#include "SplashUnit.h"
#include "UpgradeBetaBookUFM.h"

#include "LsImage.h"

#include <QApplication>
#include <QImage>
#include <QThread>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace progress_test {

using namespace shelltest;

namespace {

// Counts the real top-level windows, which shows a second or leftover form that the global pointer
// alone would not reveal.
int progressWindows()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += qobject_cast<TProgressForm *>(w) != nullptr;
    return n;
}

// Counts the paints of what it watches.
class PaintCount : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        // The comparison adds 1 for a paint event and 0 for another; returning false lets the
        // event go on, so the watched widget still paints.
        count += Event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

class Progress : public ShellTest
{
protected:
    void TearDown() override
    {
        HideProgress();
        FreeSplash();
        CloseUpgradeProgress();
        ShellTest::TearDown();
    }
};

TEST_F(Progress, DoneEqualToTotalMakesNoWindow)
{
    ShowProgress(10, 10, QStringLiteral("导出交易记录..."));
    EXPECT_EQ(ProgressForm, nullptr);
    EXPECT_EQ(progressWindows(), 0);
}

TEST_F(Progress, TheWindowKeepsItsTextAndFollowsTheBar)
{
    ShowProgress(100, 1, QStringLiteral("导出交易记录..."));
    ASSERT_NE(ProgressForm, nullptr);
    EXPECT_TRUE(ProgressForm->isVisible());
    EXPECT_EQ(ProgressForm->RzPanel1()->text(), QStringLiteral("  导出交易记录..."));
    TProgressForm *first = ProgressForm;

    // An empty text means "keep the one shown", so callers can move the bar without repeating it.
    ShowProgress(100, 5, QString());
    EXPECT_EQ(ProgressForm, first); // the same window
    EXPECT_EQ(ProgressForm->RzPanel1()->text(), QStringLiteral("  导出交易记录..."));
    EXPECT_EQ(ProgressForm->RzProgressBar()->maximum(), 100);
    EXPECT_EQ(ProgressForm->RzProgressBar()->value(), 5);
    EXPECT_EQ(progressWindows(), 1);

    // Done equal to total closes the window. The pointer is null at once, while the widgets are
    // counted after pump() has run the event loop.
    ShowProgress(100, 100, QString());
    EXPECT_EQ(ProgressForm, nullptr);
    pump();
    EXPECT_EQ(progressWindows(), 0);
    HideProgress(); // nothing to hide: nothing happens
}

// Work of no known length shows a bar that moves while the work lets the window's loop run, as a
// wait on the disk does about every tenth of a second; a bar of known length stands where it is.
TEST_F(Progress, TheBusyBarMovesWhileTheLoopRunsAndAKnownOneStands)
{
    struct Case
    {
        const char *name;
        bool busy;
    };
    for (const Case &c : {Case{"busy", true}, Case{"known length", false}}) {
        SCOPED_TRACE(c.name);
        // As a wait shows itself: the same bar again and the window's messages taken, every tenth of a second.
        const auto show = [&] {
            if (c.busy)
                ShowBusyProgress(QStringLiteral("正在将账簿写入磁盘，请稍候……"));
            else
                ShowProgress(1000, 400, QStringLiteral("正在将账簿写入磁盘，请稍候……"));
        };
        show();
        ASSERT_NE(ProgressForm, nullptr);
        QProgressBar *bar = ProgressForm->RzProgressBar();
        PaintCount paints;
        bar->installEventFilter(&paints);
        QList<QImage> frames;
        int repainted = 0; // pumps in which the bar painted itself anew
        // Six frames give five comparisons. Asking for three changes leaves room for a pump in
        // which the animation did not advance.
        for (int i = 0; i < 6; ++i) {
            QThread::msleep(100);
            const int before = paints.count;
            show();
            // Counted before the grab, because grab() makes the bar paint too. The next round
            // reads its starting count after that paint, so it is not mistaken for a repaint by
            // the loop.
            repainted += paints.count > before;
            frames << bar->grab().toImage();
        }
        int changes = 0;
        for (int i = 1; i < frames.size(); ++i)
            changes += frames[i] != frames[i - 1];
        if (c.busy) {
            EXPECT_GE(changes, 3) << "the busy bar stands still";
            EXPECT_GE(repainted, 3) << "the busy bar is not painted anew while the loop runs";
        } else {
            EXPECT_EQ(changes, 0) << "a bar of known length moved on its own";
        }
        HideProgress();
    }
}

TEST_F(Progress, MessagesStepTheBarAndSetItsTotal)
{
    ShowProgress(10, 0, QStringLiteral("正在导入"));
    win::SendMessageToWindow(ProgressForm, UM_PROGRESSSTEP);
    // A sent message acts at once, a posted one waits for the loop; after pump() both have stepped
    // the bar, from 0 to 2.
    win::PostMessageToWindow(ProgressForm, UM_PROGRESSSTEP);
    pump();
    EXPECT_EQ(ProgressForm->RzProgressBar()->value(), 2);
    // A total of 0 or below is ignored and the bar keeps its 10; a positive one such as 250
    // replaces it.
    win::SendMessageToWindow(ProgressForm, UM_PROGRESSMAX, 0);
    EXPECT_EQ(ProgressForm->RzProgressBar()->maximum(), 10);
    win::SendMessageToWindow(ProgressForm, UM_PROGRESSMAX, -3);
    EXPECT_EQ(ProgressForm->RzProgressBar()->maximum(), 10);
    win::SendMessageToWindow(ProgressForm, UM_PROGRESSMAX, 250);
    EXPECT_EQ(ProgressForm->RzProgressBar()->maximum(), 250);
}

TEST_F(Progress, TheSplashShowsTheHoldersPictureAndComesBack)
{
    ASSERT_TRUE(ShowSplash());
    ASSERT_NE(SplashForm, nullptr);
    EXPECT_EQ(SplashForm->size(), ThemeUIFm->imgThemeSplash.size());
    EXPECT_EQ(SplashForm->Image()->Picture().toImage(), ThemeUIFm->imgThemeSplash.toImage());
    TSplashForm *first = SplashForm;
    // Hidden is not freed: the next call must show the same form again, not build another.
    SplashForm->hide();
    EXPECT_TRUE(ShowSplash());
    EXPECT_EQ(SplashForm, first);
    EXPECT_TRUE(SplashForm->isVisible());
    FreeSplash();
    EXPECT_EQ(SplashForm, nullptr);
}

TEST_F(Progress, TheUpgradeCaptionNamesTheKindOfBook)
{
    struct Case
    {
        QString version;
        QString caption;
    };
    // Version 4.05 is named as 4.0, while 4.04 and an empty version are named as the test edition.
    const Case cases[] = {
        {QStringLiteral("4.05"), QStringLiteral("正在升级4.0账簿 家庭.ls4")},
        {QStringLiteral("4.04"), QStringLiteral("正在升级4.0测试版账簿 家庭.ls4")},
        {QString(), QStringLiteral("正在升级4.0测试版账簿 家庭.ls4")},
    };
    for (const Case &c : cases) {
        // The dialog is not closed between cases, so each call must also renew the caption of one
        // already open.
        ShowUpgradeProgress(QStringLiteral("家庭.ls4"), c.version);
        ASSERT_NE(UpgradeBetaBookFm, nullptr);
        EXPECT_TRUE(UpgradeBetaBookFm->isVisible());
        EXPECT_EQ(UpgradeBetaBookFm->windowTitle(), c.caption);
        EXPECT_EQ(UpgradeBetaBookFm->CaptionLabel()->text(), c.caption);
    }
}

TEST_F(Progress, TheUpgradeDialogStepsAndIgnoresEnterAndEsc)
{
    ShowUpgradeProgress(QStringLiteral("家庭.ls4"), QStringLiteral("4.05"));
    TUpgradeBetaBookFm *dialog = UpgradeBetaBookFm;
    SetUpgradeInfo(QStringLiteral("正在导出账簿数据"));
    EXPECT_EQ(dialog->lblInfo()->text(), QStringLiteral("此操作可能会花费较长的时间，请耐心等待...\n正在导出账簿数据"));
    win::SendMessageToWindow(dialog, UM_PROGRESSMAX, 40);
    win::SendMessageToWindow(dialog, UM_PROGRESSSTEP);
    // One step by message and three here make the 4 expected below.
    StepUpgradeProgress(3);
    EXPECT_EQ(dialog->RzProgressBar()->maximum(), 40);
    EXPECT_EQ(dialog->RzProgressBar()->value(), 4);
    win::SendMessageToWindow(dialog, UM_PROGRESSMAX, 0);
    EXPECT_EQ(dialog->RzProgressBar()->maximum(), 40);
    // A negative step sets the bar back to 0 instead of moving it back by one.
    StepUpgradeProgress(-1);
    EXPECT_EQ(dialog->RzProgressBar()->value(), 0);

    // Qt's dialogs close on Esc by default; this one has to stay open until CloseUpgradeProgress()
    // so that the keys cannot dismiss it during the work.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &esc);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &enter);
    pump();
    EXPECT_TRUE(dialog->isVisible());
    CloseUpgradeProgress();
    EXPECT_EQ(UpgradeBetaBookFm, nullptr);
}
} // namespace progress_test
