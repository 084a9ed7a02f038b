// Links of the program's pages on the real controller, with test pages under the program's names.
#include "ShellBook.h"

#include "HTMLNavigate.h"

namespace html_navigate_test {

using namespace shelltest;

namespace {

// Runs links against an opened book and records what the controller asks of its dialogs. The hooks
// answer at once in place of windows, so a test compares the recorded lists, or the current page,
// after each link.
class HtmlNavigateTest : public ShellBookTest
{
protected:
    void SetUp() override
    {
        ShellBookTest::SetUp();
        // A fatal failure in the base only leaves that function, so it must be checked before ctrl
        // is used.
        if (HasFatalFailure())
            return;
        // Only these names are given test pages; TNoSuchFm stays out for the unknown page test.
        for (const char *name : {"TFinanceCenterFm", "TBudgetFM", "TCashRegisterFm", "TWasteBookFm", "TRptIncExpFm",
                                 "TSecurityRegisterFm", "TNavigateFm", "TDiagnoseFm"})
            pages.add(QString::fromLatin1(name));
        ASSERT_TRUE(ctrl->OpenBook(home, false));
        // The hooks capture this fixture, so they must not be called once the test object is gone.
        TMainCtrl::Hooks().ChooseAccountKind = [this](quint16 Kinds) {
            offered << Kinds;
            return 0;
        };
        TMainCtrl::Hooks().RunAccountWizard = [this](int Kind, int Param) {
            wizards << QStringLiteral("%1/%2").arg(Kind).arg(Param);
            return 0;
        };
        TMainCtrl::Hooks().NewTransaction = [this](int Kind, int Acct, int Object, int Mode) {
            entries << QStringLiteral("%1/%2/%3/%4").arg(Kind).arg(Acct).arg(Object).arg(Mode);
            return 1;
        };
        // Knows two members and answers -1 for the rest, which is how "$_TTT_Foo" and "$_TTT_"
        // come to open nothing.
        TMainCtrl::Hooks().TransTypeOfMember = [](const QString &Member) {
            return Member == QLatin1String("TTT_Inc") ? 1 : Member == QLatin1String("TTT_FundSplit") ? 69 : -1;
        };
    }
    void TearDown() override
    {
        // The command table is static and outlives the test. The handler registered for _Goal
        // refers to a local counter, so it has to go before another test runs.
        THTMLNavigate::RegisterCommand(QStringLiteral("_Goal"), nullptr);
        ShellBookTest::TearDown();
    }
    // The current page as "Class/Id/Tab".
    QString shown() const
    {
        // With no current page the text is empty, so comparisons before and after a link still
        // work.
        if (!ctrl->CurrentPage)
            return QString();
        return QStringLiteral("%1/%2/%3").arg(ctrl->CurrentName()).arg(ctrl->CurrentPage->PageId).arg(current()->Tab);
    }
    int addAccount(int Kind)
    {
        booktest::editBook(home, QStringLiteral("INSERT INTO TBStdAcct (Name, AcctType) VALUES ('x', %1)").arg(Kind));
        jet::Connection c;
        c.open(home);
        // The row is written by a separate edit, so its id is read back as the largest one; this
        // needs ids that grow.
        jet::Statement st = c.prepare(QStringLiteral("SELECT max(ID) FROM TBStdAcct"));
        st.step();
        return int(st.columnInt(0));
    }

    THTMLNavigate nav;
    QList<quint16> offered;
    QStringList wizards;
    QStringList entries;
};

struct PageCase
{
    const char *Link;
    const char *Shown; // "Class/Id/Tab"
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HtmlNavigatePages : public HtmlNavigateTest, public testing::WithParamInterface<PageCase>
{
};

TEST_P(HtmlNavigatePages, ShowsThePageOfTheCommand)
{
    const PageCase c = GetParam();
    EXPECT_EQ(nav.ExecuteLink(QString::fromUtf8(c.Link)), 1);
    EXPECT_EQ(shown(), QString::fromUtf8(c.Shown)) << c.Link;
}

// The command starts after the last dollar sign, and a comma or a bar parts it from its number.
// Text that is no number reads 0. A negative number picks a tab: -2 gives id 0 and tab 2.
// TNavigateFm without a number opens tab 1, with 3 it opens id 3 on tab 0.
INSTANTIATE_TEST_SUITE_P(Links, HtmlNavigatePages,
                         testing::Values(PageCase{"x$y$TBudgetFM", "TBudgetFM/0/0"},
                                         PageCase{"file:///a/NavPanel/$TCashRegisterFm,7", "TCashRegisterFm/7/0"},
                                         PageCase{"$TCashRegisterFm|7", "TCashRegisterFm/7/0"},
                                         PageCase{"$TCashRegisterFm,abc", "TCashRegisterFm/0/0"},
                                         PageCase{"$Acct", "TWasteBookFm/0/0"},
                                         PageCase{"$acct,0", "TWasteBookFm/0/0"},
                                         PageCase{"$TRptIncExpFm,-2", "TRptIncExpFm/0/2"},
                                         PageCase{"$TNavigateFm", "TNavigateFm/0/1"},
                                         PageCase{"$TNavigateFm,3", "TNavigateFm/3/0"},
                                         PageCase{"$_DiagnoseForm", "TDiagnoseFm/0/0"}));

TEST_F(HtmlNavigateTest, NoDollarLeavesTheLinkToTheHost)
{
    const QString before = shown();
    // 0 hands the link back to the host; a link with a dollar sign returns 1 even when nothing
    // comes of it.
    EXPECT_EQ(nav.ExecuteLink(QStringLiteral("file:///a/NavPanel/Plan.htm")), 0);
    EXPECT_EQ(shown(), before);
}

TEST_F(HtmlNavigateTest, AccountLinkShowsTheRegisterOfItsKind)
{
    const int cash = addAccount(2);
    const int stock = addAccount(8);
    EXPECT_EQ(nav.ExecuteLink(QStringLiteral("$Acct,%1").arg(cash)), 1);
    // The slash after the id keeps 1 from matching 12, and the tab is left open.
    EXPECT_TRUE(shown().startsWith(QStringLiteral("TCashRegisterFm/%1/").arg(cash))) << shown().toStdString();
    EXPECT_EQ(nav.ExecuteLink(QStringLiteral("$Acct,%1").arg(stock)), 1);
    EXPECT_TRUE(shown().startsWith(QStringLiteral("TSecurityRegisterFm/%1/").arg(stock))) << shown().toStdString();
    const QString before = shown();
    EXPECT_EQ(nav.ExecuteLink(QStringLiteral("$Acct,99999")), 1) << "no such account: nothing shown";
    EXPECT_EQ(shown(), before);
}

TEST_F(HtmlNavigateTest, NewAccountInCapitalsOffersEveryKindInUse)
{
    EXPECT_EQ(nav.ExecuteLink(QStringLiteral("$_NEWACCOUNT")), 1);
    const QList<quint16> byLink = offered;
    offered.clear();
    // The direct call gives the expected offer, so the test needs no fixed list of kinds. The list
    // is cleared first to keep the two offers apart.
    ctrl->NewAccountOfGroup(0, true);
    EXPECT_FALSE(byLink.isEmpty());
    EXPECT_EQ(byLink, offered);
}

TEST_F(HtmlNavigateTest, NewAccountCommandsRunTheirWizard)
{
    EXPECT_EQ(nav.ExecuteLink(QStringLiteral("$_NewDebtLendAcct")), 1);
    EXPECT_EQ(nav.ExecuteLink(QStringLiteral("$_newcashacct")), 1);
    EXPECT_EQ(wizards.size(), 2);
}

TEST_F(HtmlNavigateTest, EntryCommandsOpenTheirKind)
{
    for (const char *link : {"$_IncExp", "$_TTT_Inc", "$_TTT_FundSplit", "$_FundBuy", "$_TTT_Foo", "$_TTT_", "$_Nothing"})
        EXPECT_EQ(nav.ExecuteLink(QString::fromLatin1(link)), 1) << link;
    // Seven links leave four entries, in link order. Kinds 1 and 69 of the TTT links come from the
    // member hook; the last three links return 1 and record nothing.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("1/0/0/0"), QStringLiteral("1/0/0/0"), QStringLiteral("69/0/0/0"),
                                    QStringLiteral("29/0/0/0")}));
    EXPECT_TRUE(wizards.isEmpty());
}

TEST_F(HtmlNavigateTest, FailingEntryDialogIsIgnoredByName)
{
    // Replaces the recording hook of the fixture for this test.
    TMainCtrl::Hooks().NewTransaction = [](int, int, int, int) -> int { throw std::runtime_error("dialog"); };
    EXPECT_EQ(nav.ExecuteLink(QStringLiteral("$_TTT_Inc")), 1);
    EXPECT_THROW(nav.ExecuteLink(QStringLiteral("$_IncExp")), std::runtime_error) << "only by name is it swallowed";
}

TEST_F(HtmlNavigateTest, CommandsOfOtherPartsRunOnceRegistered)
{
    int goals = 0;
    // Without a handler the command still counts as taken and the counter stays at 0.
    EXPECT_EQ(nav.ExecuteLink(QStringLiteral("$_Goal")), 1);
    THTMLNavigate::RegisterCommand(QStringLiteral("_Goal"), [&] { ++goals; });
    // Registered as _Goal and called as _GOAL: case does not matter in the lookup.
    EXPECT_EQ(nav.ExecuteLink(QStringLiteral("$_GOAL")), 1);
    EXPECT_EQ(goals, 1);
}

TEST_F(HtmlNavigateTest, UnknownPageDoesNothing)
{
    const QString before = shown();
    EXPECT_EQ(nav.ExecuteLink(QStringLiteral("$TNoSuchFm,3")), 1);
    EXPECT_EQ(shown(), before);
}

} // namespace
} // namespace html_navigate_test
