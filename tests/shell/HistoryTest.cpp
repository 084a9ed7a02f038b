// The back and forward history of the controller.
#include "ShellBook.h"

namespace history_test {

using namespace shelltest;

namespace {

// Drives the controller's back and forward history with small test pages, and checks the recorded
// items, the current page and the two buttons after each move. A visit adds an item at the current
// position, going back or forward moves that position, and closing a page takes its items out. The
// last tests go through the page cache, whose closing of pages also decides which page is shown
// next. The three names here are ordinary pages; the fixture adds a fixed center page and a
// register.
const QString A = QStringLiteral("TCategoryListFm");
const QString B = QStringLiteral("TPersonListFm");
const QString C = QStringLiteral("TCurrListFm");

class HistoryTest : public ShellBookTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns from that function only, so it is checked
        // before ctrl and pages are used.
        ShellBookTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const QString &name : {A, B, C})
            pages.add(name);
        pages.add(QStringLiteral("TFinanceCenterFm"), [](TestPage &p) { p.FixedPage = true; });
        pages.add(QStringLiteral("TCashRegisterFm"), [](TestPage &p) { p.RegisterPage = true; });
    }
    // A failed ASSERT ends visit and not the calling test, which runs on with the failure
    // recorded.
    void visit(const QString &Name, int Id = 0) { ASSERT_TRUE(ctrl->ShowForm(Name, Id, false, 0)) << Name.toStdString(); }
};

TEST_F(HistoryTest, GoingBackTwiceFromABAShowsBThenA)
{
    visit(A);
    visit(B);
    visit(A);
    // Items read as name/id from oldest to newest, with brackets around the current one.
    EXPECT_EQ(history(), QStringLiteral("TCategoryListFm/0 TPersonListFm/0 [TCategoryListFm/0]"));
    EXPECT_TRUE(backButton.isEnabled());
    EXPECT_FALSE(forwardButton.isEnabled());

    ASSERT_TRUE(ctrl->GoBack());
    EXPECT_EQ(currentTitle(), B);
    EXPECT_TRUE(forwardButton.isEnabled());
    ASSERT_TRUE(ctrl->GoBack());
    EXPECT_EQ(currentTitle(), A);
    EXPECT_FALSE(backButton.isEnabled());
    EXPECT_FALSE(ctrl->GoBack());

    ASSERT_TRUE(ctrl->GoForward());
    EXPECT_EQ(currentTitle(), B);
}

TEST_F(HistoryTest, VisitingAfterGoingBackDropsTheItemsAhead)
{
    visit(A);
    visit(B);
    visit(A);
    ASSERT_TRUE(ctrl->GoBack());
    // Going back put the position on item 1, the person list. The new page lands behind it and
    // replaces item 2, so nothing is left ahead.
    visit(C);
    EXPECT_EQ(history(), QStringLiteral("TCategoryListFm/0 TPersonListFm/0 [TCurrListFm/0]"));
    EXPECT_FALSE(forwardButton.isEnabled());
}

TEST_F(HistoryTest, ThePageShownTwiceInARowIsRecordedOnce)
{
    visit(A);
    visit(A);
    visit(B, 0);
    visit(B, 0);
    EXPECT_EQ(history(), QStringLiteral("TCategoryListFm/0 [TPersonListFm/0]"));
}

TEST_F(HistoryTest, ClosingBInABALeavesAOnceWithBackDisabled)
{
    visit(A);
    visit(B);
    visit(A);
    ASSERT_TRUE(ctrl->ClosePage(indexOf(B), 0, false));
    // Taking out the middle item leaves the same page twice in a row, and the two are merged into
    // one. Otherwise the back button would lead to the page already shown.
    EXPECT_EQ(history(), QStringLiteral("[TCategoryListFm/0]"));
    EXPECT_FALSE(backButton.isEnabled());
    EXPECT_FALSE(forwardButton.isEnabled());
}

TEST_F(HistoryTest, TheBackListHoldsTenCachedPagesNearestFirst)
{
    // Different ids make different pages of one class, so the 15 visits fill positions 0 to 14
    // with 14 current.
    for (int id = 1; id <= 15; ++id)
        visit(QStringLiteral("TCashRegisterFm"), id);
    QStringList titles;
    QList<int> positions;
    ctrl->GetBackList(titles, positions);
    EXPECT_EQ(titles.size(), 10);
    // Counts down from 13 and stops after ten entries at 4, leaving out 3 to 0.
    EXPECT_EQ(positions, (QList<int>{13, 12, 11, 10, 9, 8, 7, 6, 5, 4}));
    // The lists still hold the back items here, so the call has to clear them before filling.
    ctrl->GetForwardList(titles, positions);
    EXPECT_TRUE(titles.isEmpty());
}

TEST_F(HistoryTest, TheBackListSkipsPagesNoLongerCached)
{
    visit(A);
    visit(B);
    visit(C);
    ASSERT_TRUE(ctrl->ClosePage(indexOf(B), 0, false));
    QStringList titles;
    QList<int> positions;
    ctrl->GetBackList(titles, positions);
    EXPECT_EQ(titles, QStringList{A});
}

TEST_F(HistoryTest, APageThatMayNotBeLeftStopsBackAndForward)
{
    visit(A);
    visit(B);
    // With -1 the page refuses to be left and with 0 it lets go. The refusal holds for a step back
    // as well as for a jump to a position.
    current()->MayLeave = -1;
    EXPECT_FALSE(ctrl->GoBack());
    EXPECT_EQ(currentTitle(), B);
    ctrl->GoToHistory(0);
    EXPECT_EQ(currentTitle(), B);
    current()->MayLeave = 0;
    ctrl->GoToHistory(0);
    EXPECT_EQ(currentTitle(), A);
}

TEST_F(HistoryTest, GoingBackRefreshesAStalePage)
{
    DataChangeCount = 5;
    visit(A);
    TestPage *a = current();
    const int refreshes = a->Refreshes;
    visit(B);
    // The page was loaded at stamp 5 and the count is now 6, so going back reloads it once and
    // brings its stamp to 6. The second return finds both equal and skips the reload.
    ++DataChangeCount;
    ASSERT_TRUE(ctrl->GoBack());
    EXPECT_EQ(a->Refreshes, refreshes + 1);
    EXPECT_EQ(a->DataStamp, DataChangeCount);
    ASSERT_TRUE(ctrl->GoForward());
    ASSERT_TRUE(ctrl->GoBack());
    EXPECT_EQ(a->Refreshes, refreshes + 1) << "a page up to date is not reloaded";
}

TEST_F(HistoryTest, CloseUnfixedGoesBackToACenterPageAndKeepsIt)
{
    visit(QStringLiteral("TFinanceCenterFm"));
    visit(A);
    visit(B);
    // A QPointer turns null when its object is deleted, which shows later that the page was
    // destroyed and not just hidden.
    const QPointer<TestPage> b = current();
    ASSERT_TRUE(ctrl->PageCache->CloseUnfixed(true));
    EXPECT_EQ(currentTitle(), QStringLiteral("TFinanceCenterFm"));
    EXPECT_FALSE(b);
    EXPECT_EQ(ctrl->PageCache->Count(), 1);
}

TEST_F(HistoryTest, CloseUnfixedShowsTheFinanceCenterWhenItCannotGoBack)
{
    visit(A);
    ASSERT_TRUE(ctrl->PageCache->CloseUnfixed(true));
    // The finance center was not visited before, so it is opened anew when the history has no page
    // to return to.
    EXPECT_EQ(currentTitle(), QStringLiteral("TFinanceCenterFm"));
}

TEST_F(HistoryTest, APageThatRefusesToCloseKeepsEveryPage)
{
    visit(A);
    visit(B);
    current()->RefuseClose = true;
    EXPECT_FALSE(ctrl->PageCache->CloseUnfixed(true));
    EXPECT_FALSE(ctrl->PageCache->CloseAll());
    // Only the second page refuses, yet the first is still cached: closing is all or nothing, for
    // both calls.
    EXPECT_EQ(ctrl->PageCache->Count(), 2);
}

} // namespace
} // namespace history_test
