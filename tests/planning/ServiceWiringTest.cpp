// The service pages and the guide map reach the program: the resident pages handed to the
// controller at start, the menu and link of the classic cases, and the diagnosis page's side-bar
// entry coming back when it closes.
#include "PlanningFixture.h"

#include "DiagnoseForm.h"
#include "GuideMapFrm.h"
#include "KnowLedgeBaseFmUt.h"
#include "SerchDiagnoseForm.h"
#include "WebBrowserEx.h"

#include "EventWait.h"

#include "HTMLNavigate.h"
#include "MainCtrl.h"
#include "MainUnit.h"
#include "PageTable.h"
#include "PlanningEntries.h"

#include <QAction>
#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace service_wiring_test {

using namespace plantest;

namespace {

// Checks that page names, menu items and command links given to a real main window end in the
// right page object. SetUp installs the planning hooks, builds a TMainForm and hands the resident
// pages to its controller; the tests then call ShowForm or trigger a QAction and read CurrentPage
// to see what came up. Identity is compared by pointer, lifetime by QPointer and by a count of
// live browser widgets. The hook tables outlive a test, so the fixture copies them before
// installing and puts them back once the window is gone.
class ServiceWiringTest : public PlanningTest
{
protected:
    void SetUp() override
    {
        PlanningTest::SetUp();
        // A fatal assertion in the base SetUp leaves that function alone, so it has to be looked
        // for here before a window is built on a half-made fixture.
        if (HasFatalFailure())
            return;
        m_hooks = PlanningHooks();
        m_form = TMainForm::Hooks();
        InstallPlanning();
        form = std::make_unique<TMainForm>();
        // The pages are registered with this window's own controller, so the form has to exist
        // first.
        InstallPlanningResidentPages(form->Ctrl(), form.get());
    }
    void TearDown() override
    {
        // The window goes while the hooks it was built with are still in place, and one turn of
        // the event loop handles what it left queued before they are replaced.
        form.reset();
        QCoreApplication::processEvents();
        TMainForm::Hooks() = m_form;
        PlanningHooks() = m_hooks;
        PlanningTest::TearDown();
    }
    TMainCtrl *ctrl() const { return form->Ctrl(); }
    TChildForm *current() const { return ctrl()->CurrentPage.data(); }

    std::unique_ptr<TMainForm> form;

private:
    TPlanningHooks m_hooks;
    TMainFormHooks m_form;
};

TEST_F(ServiceWiringTest, ResidentPagesAreTheSameObjectEveryTime)
{
    ASSERT_TRUE(ctrl()->ShowForm(QStringLiteral("TKnowLedgeBaseFm"), 0, false, 0));
    TChildForm *first = current();
    ASSERT_NE(qobject_cast<TKnowLedgeBaseFm *>(first), nullptr);
    ASSERT_TRUE(ctrl()->ShowForm(QStringLiteral("TPlanListFm"), 0, false, 0));
    ASSERT_TRUE(ctrl()->ShowForm(QStringLiteral("TKnowLedgeBaseFm"), 0, false, 0));
    EXPECT_EQ(current(), first);
    // Closing only hides it; the next show gives it back.
    first->close();
    QCoreApplication::processEvents();
    ASSERT_TRUE(ctrl()->ShowForm(QStringLiteral("TKnowLedgeBaseFm"), 0, false, 0));
    EXPECT_EQ(current(), first);

    ASSERT_TRUE(ctrl()->ShowForm(QStringLiteral("TFrmGuideMap"), 0, false, 0));
    TChildForm *guide = current();
    EXPECT_NE(qobject_cast<TFrmGuideMap *>(guide), nullptr);
    ASSERT_TRUE(ctrl()->ShowForm(QStringLiteral("TFrmGuideMap"), 0, false, 0));
    EXPECT_EQ(current(), guide);

    // The menu item and the tool button of the knowledge base.
    ASSERT_TRUE(ctrl()->ShowForm(QStringLiteral("TPlanListFm"), 0, false, 0));
    // With the plan list on screen, the knowledge base can become current again only if the menu
    // item works.
    QAction *item = form->findChild<QAction *>(QStringLiteral("mmiKnowledge"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(current(), first);
}

int browsersAlive()
{
    // Counts widgets left by earlier tests too, so callers compare with a number taken beforehand
    // and not with zero.
    int n = 0;
    for (QWidget *w : QApplication::allWidgets())
        n += qobject_cast<TWebBrowserEx *>(w) != nullptr;
    return n;
}

TEST_F(ServiceWiringTest, ResidentPagesAreMadeWhenFirstOpenedAndGoWithTheWindow)
{
    // The window on screen: no browser of its own yet, so the web engine need not start.
    const int before = browsersAlive();
    form->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(browsersAlive(), before);
    for (const QString &name : {QStringLiteral("TKnowLedgeBaseFm"), QStringLiteral("TFrmGuideMap")}) {
        // Starting at -1, the index shows whether the name was found. Looking a page up this way
        // must not build it: the browser count after the loop is still the one from before.
        int index = -1, group = -1;
        ctrl()->CreatePage(name, 0, index, group, true);
        EXPECT_GE(index, 0) << qPrintable(name);
    }
    EXPECT_EQ(browsersAlive(), before);

    ASSERT_TRUE(ctrl()->ShowForm(QStringLiteral("TFrmGuideMap"), 0, false, 0));
    // A QPointer turns null when its page is destroyed, which a plain pointer could not show after
    // the window is gone.
    QPointer<TChildForm> guide = current();
    ASSERT_NE(qobject_cast<TFrmGuideMap *>(guide.data()), nullptr);
    EXPECT_EQ(browsersAlive(), before + 1);
    ASSERT_TRUE(ctrl()->ShowForm(QStringLiteral("TKnowLedgeBaseFm"), 0, false, 0));
    QPointer<TChildForm> knowledge = current();
    ASSERT_NE(qobject_cast<TKnowLedgeBaseFm *>(knowledge.data()), nullptr);
    EXPECT_EQ(browsersAlive(), before + 2);
    // Opened again: the same pages, no new browser.
    ASSERT_TRUE(ctrl()->ShowForm(QStringLiteral("TFrmGuideMap"), 0, false, 0));
    EXPECT_EQ(current(), guide.data());
    EXPECT_EQ(browsersAlive(), before + 2);

    form.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(guide.isNull());
    EXPECT_TRUE(knowledge.isNull());
}

TEST_F(ServiceWiringTest, TheMenuAndTheLinkOpenTheClassicCases)
{
    QAction *item = form->findChild<QAction *>(QStringLiteral("mmserch"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    QCoreApplication::processEvents();
    EXPECT_NE(qobject_cast<TSerchDiagnoseFm *>(current()), nullptr);
    ASSERT_TRUE(ctrl()->ShowForm(QStringLiteral("TPlanListFm"), 0, false, 0));
    THTMLNavigate links;
    // The word after the dollar sign is the command. The plan list was shown just before, so the
    // classic cases must be opened afresh by the link.
    EXPECT_EQ(links.ExecuteLink(QStringLiteral("file:///x/Plan.htm$_SerchDiagnoseForm")), 1);
    QCoreApplication::processEvents();
    EXPECT_NE(qobject_cast<TSerchDiagnoseFm *>(current()), nullptr);
    EXPECT_EQ(current()->GetTitle(), QStringLiteral("经典理财案例"));
}

TEST_F(ServiceWiringTest, ClosingTheDiagnosisBringsItsSideBarEntryBack)
{
    // The fixed entries, as an opened book has them.
    ctrl()->ResetSideBar();
    // The entry has to be there at the start, or finding it after the close would prove nothing.
    ASSERT_TRUE(ctrl()->SideBar->HasIndex(9));
    QAction *item = form->findChild<QAction *>(QStringLiteral("mmiDiagnose"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    QCoreApplication::processEvents();
    TChildForm *page = current();
    ASSERT_NE(qobject_cast<TDiagnoseFm *>(page), nullptr);
    EXPECT_EQ(page->GetTitle(), QStringLiteral("家庭财务诊断"));
    ASSERT_NE(ctrl()->SideBar, nullptr);
    page->close();
    testwait::pump(200);
    EXPECT_TRUE(ctrl()->SideBar->HasIndex(9));
    EXPECT_EQ(qobject_cast<TDiagnoseFm *>(current()), nullptr);
}

} // namespace
} // namespace service_wiring_test
