// The page limit of the controller's cache, the refusals of ShowForm and the side-bar groups.
#include "ShellBook.h"

namespace page_cache_test {

using namespace shelltest;

namespace {

const QString Cash = QStringLiteral("TCashRegisterFm");

// Fills the controller's cache with cash registers and then looks at the outcome from several
// sides: the cache entries, the history, the side bar and the page objects themselves.
class PageCacheTest : public ShellBookTest
{
protected:
    void SetUp() override
    {
        ShellBookTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so without this check
        // the lines below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        pages.add(Cash, [](TestPage &p) { p.RegisterPage = true; });
        // Several tests need this class although they never ask for it: closing the last page and
        // hiding the investing group both fall back to it.
        pages.add(QStringLiteral("TFinanceCenterFm"), [](TestPage &p) { p.FixedPage = true; });
        pages.add(QStringLiteral("TInvestingCenterFm"), [](TestPage &p) { p.FixedPage = true; });
        pages.add(QStringLiteral("TSecurityRegisterFm"), [](TestPage &p) { p.RegisterPage = true; });
    }
    // Shows the cash registers of the accounts From to To.
    void showRegisters(int From, int To)
    {
        // Pages are shown in rising order, so From ends up the least recently shown and To the
        // current page. A failed assertion ends this helper but not the calling test.
        for (int id = From; id <= To; ++id)
            ASSERT_TRUE(ctrl->ShowForm(Cash, id, false, 0)) << id;
    }
    // Finds a live cash register by account. Entries of freed pages have turned null in the list
    // and are skipped, so a null result means the page was never made or is already gone.
    QPointer<TestPage> pageOf(int Id)
    {
        for (const auto &p : pages.made)
            if (p && p->Title == Cash && p->PageId == Id)
                return p;
        return nullptr;
    }
    // Asks the cache itself, whatever became of the page object: a resident page can leave the
    // cache and still be alive. The name is matched without regard to case, the id exactly.
    bool cached(const QString &Name, int Id)
    {
        for (int i = 0; i < ctrl->PageCache->Count(); ++i) {
            QString name;
            int id = 0;
            ctrl->PageCache->GetEntry(i, name, id);
            if (name.compare(Name, Qt::CaseInsensitive) == 0 && id == Id)
                return true;
        }
        return false;
    }
    bool inHistory(const QString &Name, int Id) const
    {
        for (int i = 0; i < ctrl->History->Count(); ++i)
            if (ctrl->History->GetName(i).compare(Name, Qt::CaseInsensitive) == 0 && ctrl->History->GetId(i) == Id)
                return true;
        return false;
    }
};

TEST_F(PageCacheTest, TheSixteenthRegisterClosesTheLeastRecentlyShown)
{
    showRegisters(1, 15);
    // Taken before the eviction, because a QPointer turns null when its object is destroyed; a
    // plain pointer could not show that the page was freed.
    const QPointer<TestPage> first = pageOf(1);
    ASSERT_TRUE(first);
    ASSERT_TRUE(inHistory(Cash, 1));
    ASSERT_TRUE(sideBar.listed(indexOf(Cash), 1));

    showRegisters(16, 16);

    EXPECT_FALSE(first) << "the evicted page is freed";
    EXPECT_FALSE(cached(Cash, 1));
    EXPECT_FALSE(sideBar.listed(indexOf(Cash), 1));
    EXPECT_FALSE(inHistory(Cash, 1));
    EXPECT_EQ(ctrl->PageCache->CountUnfixed(), 15);
    EXPECT_TRUE(cached(Cash, 2));
    EXPECT_EQ(currentTitle(), Cash);
    EXPECT_EQ(ctrl->CurrentPage->PageId, 16);
}

TEST_F(PageCacheTest, APageShownAgainIsNotTheNextEvicted)
{
    showRegisters(1, 15);
    // Showing page 1 again makes it the most recent, which leaves 2 as the oldest. Page 16
    // therefore pushes out 2, where plain order of creation would have pushed out 1.
    showRegisters(1, 1);
    showRegisters(16, 16);
    EXPECT_TRUE(cached(Cash, 1));
    EXPECT_FALSE(cached(Cash, 2));
    EXPECT_FALSE(pageOf(2));
}

TEST_F(PageCacheTest, CenterPagesNeitherCountNorEvict)
{
    // The limit is already reached here, so a center page that counted would evict register 1. The
    // cache ends with 15 registers and 2 fixed pages, 17 entries, of which 15 are unfixed.
    showRegisters(1, 15);
    ASSERT_TRUE(ctrl->ShowForm(QStringLiteral("TFinanceCenterFm"), 0, false, 0));
    ASSERT_TRUE(ctrl->ShowForm(QStringLiteral("TInvestingCenterFm"), 0, false, 0));
    EXPECT_EQ(ctrl->PageCache->CountUnfixed(), 15);
    EXPECT_TRUE(pageOf(1));
    EXPECT_EQ(ctrl->PageCache->Count(), 17);
}

TEST_F(PageCacheTest, ACenterNameIsShownWithoutEvictingEvenAboveTheLimit)
{
    // A page that is not fixed but whose name holds "CENTERFM" after its first letter.
    pages.add(QStringLiteral("TOnLineCenterFm"));
    showRegisters(1, 15);
    // The page is not flagged as fixed, so it does count: 15 registers and this one make 16
    // unfixed entries, yet register 1 stays.
    ASSERT_TRUE(ctrl->ShowForm(QStringLiteral("TOnLineCenterFm"), 0, false, 0));
    EXPECT_EQ(ctrl->PageCache->CountUnfixed(), 16);
    EXPECT_TRUE(pageOf(1));
    // The next register then closes the two oldest to get back to the limit of 15 with itself.
    showRegisters(16, 16);
    EXPECT_FALSE(pageOf(1));
    EXPECT_EQ(ctrl->PageCache->CountUnfixed(), 16);
}

TEST_F(PageCacheTest, AResidentPageIsTakenOutOfTheCacheButNotFreed)
{
    auto *navigate = new TestPage(QStringLiteral("导航"));
    navigate->ResidentPage = true;
    // The parent owns the page and deletes it at the end of the test. It has to outlive the
    // ctrl.reset() below, or the last check could not tell who freed the page.
    QWidget owner; // the resident page lives as long as the program
    navigate->setParent(&owner);
    const QPointer<TestPage> alive = navigate;
    ctrl->SetResidentPage(QStringLiteral("TNavigateFm"), navigate);

    ASSERT_TRUE(ctrl->ShowForm(QStringLiteral("TNavigateFm"), 0, false, 0));
    EXPECT_EQ(navigate->Refreshes, 1) << "a resident page is refreshed whenever it is shown";
    // The resident page counts towards the limit: with 14 registers it makes 15. As the least
    // recently shown it is the one that register 15 displaces, so register 1 survives.
    showRegisters(1, 14);
    ASSERT_EQ(ctrl->PageCache->CountUnfixed(), 15);
    showRegisters(15, 15);

    EXPECT_TRUE(alive);
    EXPECT_FALSE(cached(QStringLiteral("TNavigateFm"), 0));
    EXPECT_FALSE(sideBar.listed(indexOf(QStringLiteral("TNavigateFm")), 0));
    EXPECT_TRUE(pageOf(1));
    // Shown again, the same instance comes back.
    ASSERT_TRUE(ctrl->ShowForm(QStringLiteral("TNavigateFm"), 0, false, 0));
    EXPECT_EQ(ctrl->CurrentPage.data(), navigate);
    EXPECT_EQ(navigate->Refreshes, 2);
    ctrl.reset();
    EXPECT_TRUE(alive) << "the controller never frees a resident page";
}

// One way to make ShowForm refuse. The arrange step receives the controller, the page classes and
// the page on screen, and runs before the state is recorded; page and id are then the request.
struct Refusal
{
    const char *name;
    std::function<void(TMainCtrl &, PageClasses &, TestPage &)> arrange;
    QString page;
    int id;
};

// googletest finds this overload through the type's namespace and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const Refusal &c, std::ostream *os) { *os << c.name; }

// The parameter interface is added separately because the fixture already derives from
// googletest's Test class; TestWithParam would bring that base in a second time.
class ShowFormRefusal : public PageCacheTest, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(ShowFormRefusal, ChangesNothing)
{
    showRegisters(1, 3);
    TestPage *before = current();
    GetParam().arrange(*ctrl, pages, *before);
    // Recorded after the arrange step, so that whatever the case itself sets up is not mistaken
    // for an effect of the refused call.
    const QStringList side = sideBar.pages();
    const QString hist = history();
    const int count = ctrl->PageCache->Count();
    const int made = int(pages.made.size());

    EXPECT_FALSE(ctrl->ShowForm(GetParam().page, GetParam().id, false, 0));

    EXPECT_EQ(current(), before);
    EXPECT_EQ(sideBar.pages(), side);
    EXPECT_EQ(history(), hist);
    EXPECT_EQ(ctrl->PageCache->Count(), count);
    // Looks only at pages added during the refused call. A case refused before construction adds
    // none and the loop does not run; a page that was built and then rejected must already be
    // null.
    for (int i = made; i < pages.made.size(); ++i)
        EXPECT_FALSE(pages.made.at(i)) << "a refused new page is freed";
    // The Busy case leaves the flag set; it is cleared so that the fixture's teardown does not
    // meet a busy controller.
    ctrl->Busy = false;
}

// Must stay below Cash, since namespace-scope objects in one source file are initialised in order
// of definition. The Busy and MayLeave rows ask for register 9, not among the three shown, so that
// the arranged state alone accounts for the refusal.
const Refusal refusals[] = {
    {"Busy", [](TMainCtrl &c, PageClasses &, TestPage &) { c.Busy = true; }, Cash, 9},
    {"EmptyName", [](TMainCtrl &, PageClasses &, TestPage &) {}, QString(), 9},
    {"NegativeId", [](TMainCtrl &, PageClasses &, TestPage &) {}, Cash, -1},
    {"CurrentPageMayNotBeLeft", [](TMainCtrl &, PageClasses &, TestPage &p) { p.MayLeave = -1; }, Cash, 9},
    {"NotInThePageTable", [](TMainCtrl &, PageClasses &, TestPage &) {}, QStringLiteral("TNoSuchFm"), 0},
    {"NoFactory", [](TMainCtrl &, PageClasses &, TestPage &) {}, QStringLiteral("TBudgetFM"), 0},
    {"ConstructorThrows",
     [](TMainCtrl &, PageClasses &p, TestPage &) {
         // The exception must not leave ShowForm: the test expects a plain false and an unchanged
         // shell.
         p.addFactory(QStringLiteral("TPlanListFm"), []() -> TChildForm * { throw std::runtime_error("no"); });
     },
     QStringLiteral("TPlanListFm"), 0},
    {"EmptyTitle", [](TMainCtrl &, PageClasses &p, TestPage &) { p.add(QStringLiteral("TCurrListFm"), [](TestPage &t) { t.Title.clear(); }); },
     QStringLiteral("TCurrListFm"), 0},
};

// The case name becomes the end of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, ShowFormRefusal, ::testing::ValuesIn(refusals),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PageCacheTest, APageThatCannotBeMadeClosesNothingAtTheLimit)
{
    // At the limit the order of steps shows: were room made before the new page exists, register 1
    // would be lost for a page that never appears.
    showRegisters(1, 15);
    EXPECT_FALSE(ctrl->ShowForm(QStringLiteral("TBudgetFM"), 0, false, 0));
    EXPECT_FALSE(ctrl->ShowForm(QStringLiteral("TNoSuchFm"), 0, false, 0));
    EXPECT_TRUE(pageOf(1));
    EXPECT_EQ(ctrl->PageCache->CountUnfixed(), 15);
}

TEST_F(PageCacheTest, ANegativeAnswerOfTheCurrentPageIsAskedOnlyWhenNotSilent)
{
    showRegisters(1, 1);
    current()->MayLeave = -1;
    EXPECT_FALSE(ctrl->ShowForm(Cash, 2, false, 0));
    // The third argument is the silent flag. The same page still answers -1, but is not asked, so
    // the switch goes through.
    EXPECT_TRUE(ctrl->ShowForm(Cash, 2, true, 0));
}

TEST_F(PageCacheTest, TheSecuritiesRegisterOpensOnItsThirdTab)
{
    ASSERT_TRUE(ctrl->ShowForm(QStringLiteral("TSecurityRegisterFm"), 4, false, 0));
    // Tabs count from zero: the request for tab 0 ends on 2 for this class, while the cash
    // register below takes the tab it is given.
    EXPECT_EQ(current()->Tab, 2);
    ASSERT_TRUE(ctrl->ShowForm(Cash, 4, false, 1));
    EXPECT_EQ(current()->Tab, 1);
    ASSERT_TRUE(ctrl->ShowForm(Cash, 4, false, -1));
    EXPECT_EQ(current()->Tab, 1) << "tab -1 leaves the tab alone";
}

TEST_F(PageCacheTest, TheNavigationPageIsListedUnderPlanningForNumbersOneToFour)
{
    auto *navigate = new TestPage(QStringLiteral("导航"));
    navigate->ResidentPage = true;
    QWidget owner;
    navigate->setParent(&owner);
    ctrl->SetResidentPage(QStringLiteral("TNavigateFm"), navigate);

    ASSERT_TRUE(ctrl->ShowForm(QStringLiteral("TNavigateFm"), 3, false, 0));
    ASSERT_TRUE(ctrl->ShowForm(QStringLiteral("TNavigateFm"), 12, false, 0));
    const int index = indexOf(QStringLiteral("TNavigateFm"));
    EXPECT_EQ(index, 11);
    // The middle number is the page's index, 11, and the last its id. One instance thus has two
    // side-bar entries, in group 5 for number 3 and in group 1 for number 12, while its PageId
    // follows the latest call.
    EXPECT_EQ(sideBar.pages(), (QStringList{QStringLiteral("5:11:3"), QStringLiteral("1:11:12")}));
    EXPECT_EQ(navigate->PageId, 12);
}

TEST_F(PageCacheTest, ClosingTheCurrentPageShowsTheNextCachedOne)
{
    showRegisters(1, 3);
    ASSERT_TRUE(ctrl->ClosePage(indexOf(Cash), 3, true));
    // Register 2 was shown just before 3, so it comes back rather than 1.
    EXPECT_EQ(ctrl->CurrentPage->PageId, 2);
    EXPECT_FALSE(ctrl->ClosePage(indexOf(Cash), 3, true)) << "no such entry";
}

TEST_F(PageCacheTest, ClosingTheLastPageShowsTheFinanceCenter)
{
    showRegisters(1, 1);
    ASSERT_TRUE(ctrl->ClosePage(indexOf(Cash), 1, true));
    EXPECT_EQ(currentTitle(), QStringLiteral("TFinanceCenterFm"));
}

TEST_F(PageCacheTest, TheInvestingGroupIsClosedAndItsHeaderRemoved)
{
    ctrl->ResetSideBar();
    ASSERT_TRUE(ctrl->ShowForm(QStringLiteral("TInvestingCenterFm"), 0, false, 0));
    ASSERT_TRUE(ctrl->ShowForm(QStringLiteral("TSecurityRegisterFm"), 7, false, 0));
    const QPointer<TestPage> securities = current();
    showRegisters(1, 1);
    // Brings the group's own page to the screen, so hiding the group must also replace the current
    // page. The finance center takes over even though register 1 is still cached.
    ASSERT_TRUE(ctrl->ShowForm(QStringLiteral("TInvestingCenterFm"), 0, false, 0));

    ctrl->HideInvestingCenter();
    EXPECT_EQ(currentTitle(), QStringLiteral("TFinanceCenterFm"));
    EXPECT_FALSE(securities);
    EXPECT_FALSE(sideBar.HasIndex(3));
    EXPECT_TRUE(pageOf(1));

    ctrl->ShowInvestingItem();
    // Stops the test before at(1) could reach past the end of the list.
    ASSERT_GE(sideBar.Entries.size(), 2);
    EXPECT_EQ(sideBar.Entries.at(0).ClassName, QStringLiteral("TFinanceCenterFm"));
    EXPECT_EQ(sideBar.Entries.at(1).ClassName, QStringLiteral("TInvestingCenterFm")) << "right after the finance group";
}

TEST_F(PageCacheTest, HidingTheInvestingGroupAsksItsPageOnScreenFirst)
{
    ctrl->ResetSideBar();
    ASSERT_TRUE(ctrl->ShowForm(QStringLiteral("TInvestingCenterFm"), 0, false, 0));
    ASSERT_TRUE(ctrl->ShowForm(QStringLiteral("TSecurityRegisterFm"), 7, false, 0));
    const QPointer<TestPage> securities = current();
    // A refusal has to stop the whole operation: the call returns false, and page and group header
    // both stay. Once the page agrees, the same call succeeds.
    securities->RefuseClose = true;

    EXPECT_FALSE(ctrl->HideInvestingCenter());
    ASSERT_TRUE(securities) << "the page with its pending edit stays";
    EXPECT_TRUE(ctrl->CurrentPage.data() == securities.data());
    EXPECT_TRUE(sideBar.HasIndex(3));

    securities->RefuseClose = false;
    EXPECT_TRUE(ctrl->HideInvestingCenter());
    EXPECT_FALSE(securities);
    EXPECT_EQ(currentTitle(), QStringLiteral("TFinanceCenterFm"));
    EXPECT_FALSE(sideBar.HasIndex(3));
}

TEST_F(PageCacheTest, ARegisterIsClosedAndRenamedByItsAccount)
{
    showRegisters(1, 2);
    ctrl->RenameAccountRegister(2, 3, QStringLiteral("工资卡"));
    // Id and title are tested on the same entry, and the expected title includes the two leading
    // spaces of the side bar's indentation.
    EXPECT_TRUE(std::any_of(sideBar.Entries.begin(), sideBar.Entries.end(),
                            [](const SideEntry &e) { return e.Id == 2 && e.Title == QStringLiteral("  工资卡"); }));
    const QPointer<TestPage> one = pageOf(1);
    // Kind 4 reaches the cash register just as kind 3 did for the renaming, whereas kind 8 below
    // leaves register 2 in the cache.
    ctrl->CloseAccountRegister(1, 4);
    EXPECT_FALSE(one);
    EXPECT_FALSE(cached(Cash, 1));
    ctrl->CloseAccountRegister(2, 8); // another kind's register: nothing
    EXPECT_TRUE(cached(Cash, 2));
}

} // namespace
} // namespace page_cache_test
