/*
 * Checks the button strip of a wizard by clicking its buttons and writing its properties, then
 * reading back the page, the captions, the enabled state and the events reported. Most tests build
 * a Wizard, which binds a strip to a QStackedWidget of named pages and counts the events in plain
 * integers. A click on the next or back button asks the handler first, then turns the page, then
 * recomputes the finished state that decides between the next and the finish caption. Other tests
 * run the strip without a notebook, and the last two run it inside TGuideDlg, where cancel must
 * end the dialog and help must report its topic.
 */
#include "ShellFixture.h"

#include "Glyphs.h"
#include "GuideDlgUnt.h"
#include "WizardCtrl.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace wizard_ctrl_test {

using namespace shelltest;

namespace {

// The captions a new strip is expected to carry. The tests compare the button's text with them to
// tell the next state from the finished one.
const QString Back = QStringLiteral("< 上一步");
const QString Next = QStringLiteral("下一步 >");
const QString Finish = QStringLiteral("完成");

// A strip bound to a stack of named pages, with every event counted.
struct Wizard
{
    // Builds Pages empty pages and binds them last, after the counting handlers are in place. A
    // page change reported by the binding itself would therefore be counted, and the tests that
    // expect exact counts rely on there being none.
    explicit Wizard(int Pages)
    {
        host.resize(480, 320);
        stack = new QStackedWidget(&host);
        for (int i = 0; i < Pages; ++i) {
            auto *page = new QWidget;
            // PageName is checked against these object names, so page 2 must answer "Page2".
            page->setObjectName(QStringLiteral("Page%1").arg(i));
            stack->addWidget(page);
        }
        strip = new TWizardCtrl(&host);
        // The handlers capture this, so a Wizard must stay where it was built. The next and back
        // handlers leave Allow as they get it, which lets the turn go on.
        strip->OnPageChange = [this](TWizardCtrl *) { ++pageChanges; };
        strip->OnFinishClick = [this](TWizardCtrl *) { ++finishes; };
        strip->OnNextClick = [this](TWizardCtrl *, bool &) { ++nexts; };
        strip->OnBackClick = [this](TWizardCtrl *, bool &) { ++backs; };
        strip->SetNoteBook(stack);
    }

    // A click goes through QPushButton, so a disabled button swallows it and no handler runs.
    void forward() { strip->NextButton()->click(); }
    void back() { strip->BackButton()->click(); }
    bool backEnabled() const { return strip->BackButton()->isEnabled(); }
    bool nextEnabled() const { return strip->NextButton()->isEnabled(); }
    QString nextText() const { return strip->NextButton()->text(); }

    // The host owns the stack and the strip as its children and deletes them with itself. A test
    // that deletes the stack earlier takes it out of the host by doing so, and clears the pointer.
    QWidget host;
    QStackedWidget *stack = nullptr;
    TWizardCtrl *strip = nullptr;
    int pageChanges = 0, finishes = 0, nexts = 0, backs = 0;
};

} // namespace

class WizardCtrlTest : public ShellTest
{
};

TEST_F(WizardCtrlTest, StartsWithTheStripsCaptionsAndLayout)
{
    TWizardCtrl strip;
    EXPECT_EQ(strip.CaptionOfBack(), Back);
    EXPECT_EQ(strip.CaptionOfNext(), Next);
    EXPECT_EQ(strip.CaptionOfFinish(), Finish);
    EXPECT_EQ(strip.CaptionOfCancel(), QStringLiteral("取消"));
    EXPECT_EQ(strip.CaptionOfHelp(), QStringLiteral("帮助"));
    EXPECT_EQ(strip.BackButton()->text(), Back);
    EXPECT_EQ(strip.NextButton()->text(), Next);
    EXPECT_EQ(strip.CancelButton()->text(), QStringLiteral("取消"));
    EXPECT_EQ(strip.HelpButton()->text(), QStringLiteral("帮助"));
    EXPECT_EQ(strip.BorderWidth(), 7);
    // Nothing is bound and nothing has been painted yet, so the finished state is still off here;
    // UnboundItIsOneFinishButton shows it after painting.
    EXPECT_FALSE(strip.Finished());
    EXPECT_EQ(strip.PageIndex(), -1);
    EXPECT_TRUE(strip.PageName().isEmpty());
    EXPECT_EQ(strip.height(), 48);
}

TEST_F(WizardCtrlTest, ButtonsSitAlongTheBottomEdgeFromTheRight)
{
    QWidget host;
    host.resize(500, 300);
    auto *strip = new TWizardCtrl(&host);
    // The strip takes the full width and its 48 pixels at the bottom: 300 - 48 = 252.
    EXPECT_EQ(strip->geometry(), QRect(0, 252, 500, 48));
    host.show(); // a hidden parent reports its size only when shown
    host.resize(400, 200);
    pump();
    EXPECT_EQ(strip->geometry(), QRect(0, 152, 400, 48));
    // Counted from the right edge: border 7, button width 75, gap 10, which gives 308. Each
    // further button sits 75 + 10 = 85 to the left, so next is at 223, back at 138 and help at 53.
    const int cancelLeft = 400 - 7 - 75 - 10;
    EXPECT_EQ(strip->CancelButton()->geometry(), QRect(cancelLeft, 48 - 7 - 23, 75, 23));
    EXPECT_EQ(strip->NextButton()->x(), cancelLeft - 85);
    EXPECT_EQ(strip->BackButton()->x(), cancelLeft - 170);
    EXPECT_EQ(strip->HelpButton()->x(), cancelLeft - 255);
    strip->SetHelpLeftAlign(true);
    // Aligned left, help is placed from the other edge with the same border and gap, at 17.
    EXPECT_EQ(strip->HelpButton()->x(), 7 + 10);
    strip->SetHelpVisible(false);
    EXPECT_TRUE(strip->HelpButton()->isHidden());
}

TEST_F(WizardCtrlTest, ButtonStateFollowsThePage)
{
    // The rule behind the rows: back is enabled from page 1 on, and finished holds on the last
    // page, page == pages - 1. Next stays enabled throughout because on the last page it is the
    // finish button.
    struct Case
    {
        int pages, page;
        bool backEnabled, finished;
    };
    const Case cases[] = {
        {1, 0, false, true}, // a single page is its own last page
        {3, 0, false, false},
        {3, 1, true, false},
        {3, 2, true, true},
        {2, 1, true, true},
    };
    for (const Case &c : cases) {
        Wizard w(c.pages);
        // For the rows with page 0 this writes the page already shown, so they check the state
        // left by the binding alone.
        w.strip->SetPageIndex(c.page);
        SCOPED_TRACE(testing::Message() << c.pages << " pages, page " << c.page);
        EXPECT_EQ(w.strip->PageIndex(), c.page);
        EXPECT_EQ(w.backEnabled(), c.backEnabled);
        EXPECT_TRUE(w.nextEnabled());
        EXPECT_EQ(w.strip->Finished(), c.finished);
        EXPECT_EQ(w.nextText(), c.finished ? Finish : Next);
        EXPECT_EQ(w.strip->PageName(), QStringLiteral("Page%1").arg(c.page));
    }
}

TEST_F(WizardCtrlTest, ASinglePageFinishesAtOnce)
{
    Wizard w(1);
    w.forward();
    EXPECT_EQ(w.finishes, 1);
    EXPECT_EQ(w.nexts, 0);
    EXPECT_EQ(w.pageChanges, 0);
    // Back is disabled on the first page, so this click reaches no handler.
    w.back();
    EXPECT_EQ(w.backs, 0);
}

TEST_F(WizardCtrlTest, TurningThroughThePagesAndBack)
{
    Wizard w(3);
    w.forward();
    EXPECT_EQ(w.strip->PageIndex(), 1);
    EXPECT_EQ(w.strip->PageName(), QStringLiteral("Page1"));
    w.forward();
    EXPECT_EQ(w.strip->PageIndex(), 2);
    EXPECT_EQ(w.nextText(), Finish);
    EXPECT_EQ(w.nexts, 2);
    EXPECT_EQ(w.pageChanges, 2);
    EXPECT_EQ(w.finishes, 0);
    // On the last page forward only finishes; it never turns or asks.
    w.forward();
    EXPECT_EQ(w.finishes, 1);
    EXPECT_EQ(w.nexts, 2);
    EXPECT_EQ(w.strip->PageIndex(), 2);
    w.back();
    EXPECT_EQ(w.strip->PageIndex(), 1);
    EXPECT_EQ(w.nextText(), Next);
    EXPECT_FALSE(w.strip->Finished());
    w.back();
    EXPECT_EQ(w.strip->PageIndex(), 0);
    EXPECT_FALSE(w.backEnabled());
    EXPECT_EQ(w.backs, 2);
    // Two turns forward and two back; the finishing click in between adds none.
    EXPECT_EQ(w.pageChanges, 4);
}

TEST_F(WizardCtrlTest, WritingPageIndexOutOfRangeOrTheSameChangesNothing)
{
    Wizard w(3);
    w.strip->SetPageIndex(1);
    ASSERT_EQ(w.pageChanges, 1);
    // The current page, the values just outside the range 0 to 2 on both sides, and one far beyond
    // it.
    for (int value : {1, -1, 3, 7}) {
        w.strip->SetPageIndex(value);
        EXPECT_EQ(w.strip->PageIndex(), 1) << value;
        EXPECT_EQ(w.nextText(), Next) << value;
        EXPECT_TRUE(w.backEnabled()) << value;
    }
    EXPECT_EQ(w.pageChanges, 1);
    // Writing the index reports a page change but never asks the next or back handler; those
    // belong to the buttons.
    EXPECT_EQ(w.nexts, 0);
    EXPECT_EQ(w.backs, 0);
}

TEST_F(WizardCtrlTest, ARefusingHandlerKeepsThePageOrJumpsItself)
{
    Wizard w(4);
    // This replaces the counting handler, so nexts no longer tells anything in this test.
    w.strip->OnNextClick = [](TWizardCtrl *, bool &Allow) { Allow = false; };
    w.forward();
    EXPECT_EQ(w.strip->PageIndex(), 0);
    EXPECT_EQ(w.strip->PageName(), QStringLiteral("Page0"));
    EXPECT_EQ(w.pageChanges, 0);
    // Skipping to the last page from the handler makes forward the finish button.
    w.strip->OnNextClick = [](TWizardCtrl *Sender, bool &Allow) {
        // The refusal stops the strip's own turn after the handler has jumped. The single page
        // change counted below is the jump from page 0 to page 3.
        Allow = false;
        Sender->SetPageIndex(3);
    };
    w.forward();
    EXPECT_EQ(w.strip->PageIndex(), 3);
    EXPECT_EQ(w.nextText(), Finish);
    EXPECT_TRUE(w.strip->Finished());
    EXPECT_EQ(w.strip->PageName(), QStringLiteral("Page3"));
    EXPECT_EQ(w.pageChanges, 1);
    w.strip->OnBackClick = [](TWizardCtrl *, bool &Allow) { Allow = false; };
    w.back();
    EXPECT_EQ(w.strip->PageIndex(), 3);
}

TEST_F(WizardCtrlTest, FinishedIsOnlyEverSwitchedOn)
{
    Wizard w(3);
    w.strip->SetPageIndex(2);
    // Page 2 is the last of three, and writing false there must not bring the next caption back.
    w.strip->SetFinished(false);
    EXPECT_TRUE(w.strip->Finished());
    EXPECT_EQ(w.nextText(), Finish);
    // Switched on early, forward finishes; the next turn recomputes it.
    w.strip->SetPageIndex(0);
    w.strip->SetFinished(true);
    EXPECT_EQ(w.nextText(), Finish);
    w.forward();
    EXPECT_EQ(w.finishes, 1);
    EXPECT_EQ(w.strip->PageIndex(), 0);
    w.strip->SetPageIndex(1);
    EXPECT_EQ(w.nextText(), Next);
    // A handler writing Finished and letting the turn go on has no lasting effect.
    w.strip->SetPageIndex(0);
    // The handler runs before the turn. Arriving on page 1 of three recomputes the state, and
    // since that is not the last page, the value written here is lost.
    w.strip->OnNextClick = [](TWizardCtrl *Sender, bool &) { Sender->SetFinished(true); };
    w.forward();
    EXPECT_FALSE(w.strip->Finished());
    EXPECT_EQ(w.nextText(), Next);
}

TEST_F(WizardCtrlTest, CaptionsReachTheButtonThatShowsThem)
{
    Wizard w(2);
    w.strip->SetCaptionOfNext(QStringLiteral("继续"));
    EXPECT_EQ(w.nextText(), QStringLiteral("继续"));
    w.strip->SetPageIndex(1);
    // Finished: a new next caption waits until the strip leaves the finished state.
    w.strip->SetCaptionOfNext(QStringLiteral("往后"));
    EXPECT_EQ(w.nextText(), Finish);
    w.strip->SetCaptionOfFinish(QStringLiteral("保存"));
    EXPECT_EQ(w.nextText(), QStringLiteral("保存"));
    // Page 0 is not the last one, so the button goes back to the next caption, now the one stored
    // while it was showing finish.
    w.back();
    EXPECT_EQ(w.nextText(), QStringLiteral("往后"));
    w.strip->SetCaptionOfBack(QStringLiteral("返回"));
    w.strip->SetCaptionOfCancel(QStringLiteral("放弃"));
    w.strip->SetCaptionOfHelp(QStringLiteral("说明"));
    EXPECT_EQ(w.strip->BackButton()->text(), QStringLiteral("返回"));
    EXPECT_EQ(w.strip->CancelButton()->text(), QStringLiteral("放弃"));
    EXPECT_EQ(w.strip->HelpButton()->text(), QStringLiteral("说明"));
}

TEST_F(WizardCtrlTest, CancelAndHelpOnlyReport)
{
    Wizard w(2);
    int cancels = 0, helps = 0;
    w.strip->OnCancelClick = [&](TWizardCtrl *) { ++cancels; };
    w.strip->OnHelpClick = [&](TWizardCtrl *) { ++helps; };
    w.strip->CancelButton()->click();
    w.strip->HelpButton()->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(helps, 1);
    EXPECT_EQ(w.strip->PageIndex(), 0);
    EXPECT_EQ(w.pageChanges, 0);
}

TEST_F(WizardCtrlTest, UnboundItIsOneFinishButton)
{
    QWidget host;
    host.resize(400, 200);
    auto *strip = new TWizardCtrl(&host);
    int finishes = 0;
    // Starts as true so that the false seen later can only come from the strip, which offers an
    // unbound back click as not allowed.
    bool allowSeen = true;
    int backs = 0;
    strip->OnFinishClick = [&](TWizardCtrl *) { ++finishes; };
    strip->OnBackClick = [&](TWizardCtrl *, bool &Allow) {
        ++backs;
        allowSeen = Allow;
    };
    (void)strip->grab(); // painting settles the unbound state
    EXPECT_TRUE(strip->Finished());
    EXPECT_EQ(strip->NextButton()->text(), Finish);
    EXPECT_TRUE(strip->BackButton()->isEnabled());
    strip->NextButton()->click();
    EXPECT_EQ(finishes, 1);
    strip->BackButton()->click();
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(allowSeen);
    // Without a notebook there is no page to go to, so the index stays -1.
    strip->SetPageIndex(0);
    EXPECT_EQ(strip->PageIndex(), -1);
}

TEST_F(WizardCtrlTest, FreeingTheNotebookUnbindsTheStrip)
{
    Wizard w(3);
    ASSERT_FALSE(w.backEnabled());
    ASSERT_EQ(w.nextText(), Next);
    // Nothing is painted between this and the checks, so the strip must settle into the unbound
    // state from the deletion itself.
    delete w.stack;
    w.stack = nullptr;
    EXPECT_EQ(w.strip->NoteBook(), nullptr);
    EXPECT_EQ(w.strip->PageIndex(), -1);
    EXPECT_TRUE(w.strip->Finished());
    EXPECT_EQ(w.nextText(), Finish);
    EXPECT_TRUE(w.backEnabled());
    w.forward();
    EXPECT_EQ(w.finishes, 1);
    EXPECT_EQ(w.nexts, 0);
}

TEST_F(WizardCtrlTest, RebindingShowsTheNewNotebooksPage)
{
    Wizard w(3);
    // Leaves the strip finished with back enabled, so the checks after the rebinding fail if any
    // of that state is carried over.
    w.strip->SetPageIndex(2);
    QStackedWidget other;
    for (const char *name : {"One", "Two"}) {
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(name));
        other.addWidget(page);
    }
    w.strip->SetNoteBook(&other);
    EXPECT_EQ(w.strip->PageName(), QStringLiteral("One"));
    EXPECT_EQ(w.nextText(), Next);
    EXPECT_FALSE(w.backEnabled());
    // The old notebook no longer reaches the strip.
    delete w.stack;
    w.stack = nullptr;
    EXPECT_EQ(w.strip->NoteBook(), &other);
    // The local notebook is destroyed before w, so the strip is unbound while both still exist.
    w.strip->SetNoteBook(nullptr);
}

class GuideDlgTest : public ShellTest
{
};

TEST_F(GuideDlgTest, CarriesAStripThatCancelsTheDialog)
{
    TGuideDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("GuideDlg"));
    TWizardCtrl *strip = dlg.findChild<TWizardCtrl *>(QStringLiteral("WizardCtrl"));
    ASSERT_EQ(strip, dlg.WizardCtrl());
    EXPECT_EQ(strip->parentWidget(), dlg.ClientPanel());
    EXPECT_TRUE(strip->HelpLeftAlign());
    EXPECT_EQ(strip->NoteBook(), nullptr);
    // exec() blocks in its own event loop, so the click is queued beforehand and runs once that
    // loop turns. Without it the dialog would wait for a user.
    QTimer::singleShot(0, strip->CancelButton(), &QPushButton::click);
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    // Once created, the wizard's help button is hidden.
    EXPECT_FALSE(strip->HelpVisible());
    EXPECT_TRUE(strip->HelpButton()->isHidden());
}

TEST_F(GuideDlgTest, ForwardCancelAndHelpGetGlyphsAndKeepTheirCaptions)
{
    TGuideDlg dlg;
    auto *stack = new QStackedWidget(dlg.ClientPanel());
    // Leaves the strip's height free at the bottom of the panel, so the pages do not cover the
    // buttons.
    stack->setGeometry(0, 0, dlg.ClientPanel()->width(), dlg.ClientPanel()->height() - TWizardCtrl::DefaultHeight);
    for (const char *name : {"One", "Two"}) {
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(name));
        auto *label = new QLabel(QStringLiteral("第 %1 页：请输入账户名称").arg(QString::fromLatin1(name)), page);
        label->move(20, 20);
        stack->addWidget(page);
    }
    dlg.WizardCtrl()->SetNoteBook(stack);
    dlg.show();
    pump();
    TWizardCtrl *strip = dlg.WizardCtrl();
    EXPECT_EQ(strip->NextButton()->text(), Next);
    EXPECT_EQ(strip->CancelButton()->text(), QStringLiteral("取消"));
    EXPECT_FALSE(strip->CancelButton()->icon().isNull());
    EXPECT_TRUE(strip->BackButton()->icon().isNull());
    EXPECT_FALSE(strip->HelpButton()->icon().isNull());
    // A picture of the dialog is written when this variable names a folder; otherwise the test
    // leaves no file.
    const QString shot = qEnvironmentVariable("LARKSPEND_SHOT_DIR");
    if (!shot.isEmpty())
        dlg.grab().save(shot + QStringLiteral("/GuideDlg.png"));
    // click() needs the button enabled, not visible, so help can be tested even when the dialog
    // hides it. The list comparison also proves that the topic is reported exactly once.
    strip->HelpButton()->click();
    EXPECT_EQ(helpTopics, QStringList{QStringLiteral("TGuideDlg")});
    dlg.reject();
}
} // namespace wizard_ctrl_test
