// The planning windows reach the program: the main window's commands, the links of its pages, the
// planning center's links and the reminder list the centers embed.
#include "PlanningFixture.h"

#include "RemindListFmUnt.h"
#include "RemindRows.h"
#include "RemindSetDlg.h"

#include "HTMLNavigate.h"
#include "MainUnit.h"
#include "FinanceCenter.h"
#include "PageTable.h"
#include "PlanningCenter.h"
#include "PlanningEntries.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace wiring_test {

using namespace plantest;

namespace {

// Each test runs against freshly installed planning hooks. Hooks and command table are
// program-wide state, so the fixture copies both before installing and puts the copies back
// afterwards, which keeps one test's registrations from reaching the next.
class WiringTest : public PlanningTest
{
protected:
    void SetUp() override
    {
        PlanningTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        // Both copies must be taken before InstallPlanning, or TearDown would put back the
        // installed state instead of the earlier one.
        m_hooks = PlanningHooks();
        m_commands = TMainForm::Hooks().Commands;
        InstallPlanning();
    }
    void TearDown() override
    {
        TMainForm::Hooks().Commands = m_commands;
        PlanningHooks() = m_hooks;
        PlanningTest::TearDown();
    }

private:
    TPlanningHooks m_hooks;
    QHash<QString, std::function<void()>> m_commands;
};

TEST_F(WiringTest, CommandsPagesAndHooksAreInstalled)
{
    // Only the presence of each command is checked; none is run, so no window opens here.
    for (const char *command : {"mmiGoal", "RzTBRemind", "RzGlyphStatus1"})
        EXPECT_TRUE(TMainForm::Hooks().Commands.contains(QString::fromLatin1(command))) << command;
    for (const char *page : {"TPlanListFm", "TRecentRemindsFm"})
        EXPECT_TRUE(bool(pagetable::FindPageClass(QString::fromLatin1(page)))) << page;
    EXPECT_TRUE(bool(PlanningHooks().ShowGoalSetDlg));
    EXPECT_TRUE(bool(PlanningHooks().ShowRemindSetDlg));
    // The factory returns the base type, so the cast shows which concrete list was hooked in.
    // Without a parent the list belongs to the test, which deletes it.
    TRemindListBase *list = MakeRemindList(nullptr);
    EXPECT_NE(dynamic_cast<TRemindListFm *>(list), nullptr);
    delete list;
}

TEST_F(WiringTest, TheRemindSetLinkOpensTheSettings)
{
    bool opened = false;
    // The handler is set up before the link runs because the dialog is modal: rejecting it from
    // inside the handler lets ExecuteLink return.
    whenModal<TRemindSetDlgFm>([&](TRemindSetDlgFm *d) {
        opened = d != nullptr;
        if (d)
            d->reject();
    });
    THTMLNavigate navigate;
    EXPECT_EQ(navigate.ExecuteLink(QStringLiteral("file:///x/Plan.htm$_RemindSet")), 1);
    EXPECT_TRUE(opened);
}

TEST_F(WiringTest, ThePlanningCenterShowsDueRowsAndOpensTheSettings)
{
    addPlan(QStringLiteral("交房租"), 2, TSchedule::CycMonth, 1, today(), 12);
    TPlanningCenterFm center;
    center.resize(900, 700);
    center.RefreshData();
    auto *list = center.findChild<TRemindListFm *>();
    ASSERT_NE(list, nullptr);
    // Fatal on purpose, since topLevelItem(0) is null for an empty tree and the next line
    // dereferences it.
    ASSERT_EQ(list->RemindTreeList->topLevelItemCount(), 1);
    EXPECT_EQ(list->RemindTreeList->topLevelItem(0)->text(remindrows::colDesc), QStringLiteral("交房租"));
    bool opened = false;
    // No tab has index -1, so the later comparison with 0 can't pass unless the handler saw the
    // dialog.
    int page = -1;
    whenModal<TRemindSetDlgFm>([&](TRemindSetDlgFm *d) {
        opened = d != nullptr;
        if (d) {
            page = d->PgRemindSet->currentIndex();
            d->reject();
        }
    });
    auto *link = center.findChild<QLabel *>(QStringLiteral("lnkRemind"));
    ASSERT_NE(link, nullptr);
    // Emitting the label's signal directly takes the same path as a click without needing the
    // center on screen.
    emit link->linkActivated(QStringLiteral("#"));
    EXPECT_TRUE(opened);
    EXPECT_EQ(page, 0);
    shot(&center, QStringLiteral("PlanningCenter"));
}

TEST_F(WiringTest, TheHomeCenterListsDueRows)
{
    addPlan(QStringLiteral("交水费"), 3, TSchedule::CycMonth, 1, today() + 2, 12);
    // This plan lies 200 days ahead and the other 2, so the single row expected below also shows
    // that the distant one is left out.
    addPlan(QStringLiteral("明年的事"), 2, TSchedule::CycYear, 1, today() + 200, 12);
    TFinanceCenterFm center;
    center.resize(900, 1200);
    center.EnsureSetUp();
    center.show();
    center.RefreshData();
    // Pending layout events have to be handled before the panel's height is compared with the
    // list's section height.
    pump();
    auto *list = center.findChild<TRemindListFm *>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->RemindTreeList->topLevelItemCount(), 1);
    EXPECT_EQ(list->RemindTreeList->topLevelItem(0)->text(remindrows::colDesc), QStringLiteral("交水费"));
    EXPECT_EQ(center.mpRemind->height(), list->SectionHeight());
    shot(&center, QStringLiteral("HomeCenter"));
}

} // namespace
} // namespace wiring_test
