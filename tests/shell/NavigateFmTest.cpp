// The guide and planning page in the real browser offscreen: what each kind shows, where its links
// may go, the questionnaires turned into advice objects, a missing page and a script's message box.
#include "../model/BookFixture.h"

#include "NavigateFm.h"
#include "PlanAdvice.h"
#include "ProgramPages.h"

#include <QCoreApplication>
#include "EventWait.h"

#include <QEventLoop>
#include <QLabel>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace navigate_fm_test {

namespace {

using testwait::waitFor;

using testwait::pump;

// Runs the page with its real browser, which loads and answers asynchronously. The tests therefore
// count finished and started loads and wait on those counts, or on values set by callbacks, before
// they look at the page.
class NavigateFmTest : public booktest::BookFixture
{
protected:
    void SetUp() override
    {
        BookFixture::SetUp();
        if (HasFatalFailure())
            return;
        html = install + QStringLiteral("/Html/");
        // The pages are copied into the test's own installation, so tests can delete house.htm or
        // add a report there.
        ASSERT_TRUE(shelltest::copyProgramPages(install));
        page = std::make_unique<TNavigateFm>();
        page->resize(700, 500);
        connect();
    }
    // The report writers are static and hold lambdas that refer to a test's local variables, so
    // they are emptied first. The page goes next, and the events it leaves are handled before the
    // book is taken down.
    void TearDown() override
    {
        TCarInsurance::Writer() = {};
        TExchange::Writer() = {};
        page.reset();
        QCoreApplication::processEvents();
        BookFixture::TearDown();
    }
    void connect()
    {
        // The success flag is ignored: a load that failed counts as finished too.
        QObject::connect(page->Browser(), &TWebBrowserEx::DocumentComplete, [this](bool) { ++loads; });
        QObject::connect(page->Browser(), &TWebBrowserEx::loadStarted, [this] { ++starts; });
    }
    // Shows the page with kind Kind as the controller does, and waits for the document.
    void show(int Kind)
    {
        // Taken before RefreshData, so that a load which ends quickly is still counted as new.
        // Showing the kind already on view starts no load, and this wait would run out.
        const int before = loads;
        page->PageId = Kind;
        page->RefreshData();
        ASSERT_TRUE(waitFor([&] { return loads > before && !page->Browser()->IsLoading(); }));
    }
    QString shownFile() const { return page->Browser()->url().path(); }
    // Turns the browser's callback into a return value by running events until it comes. The
    // optional tells "no answer yet" from a script that answered with nothing.
    QVariant js(const QString &Script)
    {
        std::optional<QVariant> result;
        page->Browser()->RunJavaScript(Script, [&](const QVariant &v) { result = v; });
        EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
        return result.value_or(QVariant());
    }

    QString html;
    std::unique_ptr<TNavigateFm> page;
    int loads = 0;
    int starts = 0;
};

// Kinds 1 and 3 are questionnaires, 0 is the handbook and 5 the guide, the one kind here without a
// tool bar. An unknown kind such as 9 has an empty title.
TEST_F(NavigateFmTest, EachKindShowsItsHomeAndTitle)
{
    struct Case
    {
        int kind;
        const char *file;
        const char *title;
        bool toolbar;
    };
    for (const Case &c : {Case{1, "/Plan/car/car.htm", "车辆保险规划", true},
                          Case{3, "/Plan/exchange/exchange.htm", "外汇投资规划", true},
                          Case{0, "/scdir.htm", "理财宝典", true}, Case{5, "/guide/guide.htm", "快乐理财游", false}}) {
        SCOPED_TRACE(c.kind);
        show(c.kind);
        EXPECT_TRUE(shownFile().endsWith(QLatin1String(c.file))) << shownFile().toStdString();
        EXPECT_EQ(page->GetTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(page->lblName->text(), QString::fromUtf8(c.title));
        // The page itself is not shown in this test, so isVisible would be false for any child;
        // isHidden tells whether the tool bar was hidden on purpose.
        EXPECT_EQ(!page->ToolBar()->isHidden(), c.toolbar);
    }
    page->PageId = 9;
    EXPECT_TRUE(page->GetTitle().isEmpty());
}

TEST_F(NavigateFmTest, ShowingTheSameKindAgainKeepsThePage)
{
    show(1);
    const int started = starts;
    page->RefreshData();
    // A load that should not happen gives nothing to wait for, so the test runs events for a while
    // and then compares the count.
    pump(400);
    EXPECT_EQ(starts, started);
    EXPECT_TRUE(shownFile().endsWith(QLatin1String("/car.htm")));
}

// The handbook's sub-pages are 0 for czdh.htm, 1 for scdir.htm, which is its home, and 2 for
// info1.htm. The number follows the page whether it changes by SetPage, by a link or by the home
// button.
TEST_F(NavigateFmTest, HandbookSubPages)
{
    show(0);
    EXPECT_EQ(page->GetPage(), 1);
    page->SetPage(2);
    ASSERT_TRUE(waitFor([&] { return shownFile().endsWith(QLatin1String("/info1.htm")) && !page->Browser()->IsLoading(); }));
    EXPECT_EQ(page->GetPage(), 2);
    // A link of the handbook to another sub-page moves the sub-page with it.
    js(QStringLiteral("document.querySelector('a[href=\"czdh.htm\"]').click()"));
    ASSERT_TRUE(waitFor([&] { return shownFile().endsWith(QLatin1String("/czdh.htm")); }));
    EXPECT_EQ(page->SubPage(), 0);
    page->tbHome->click();
    ASSERT_TRUE(waitFor([&] { return shownFile().endsWith(QLatin1String("/scdir.htm")); }));
    EXPECT_EQ(page->SubPage(), 1);
}

struct RuleCase
{
    int kind;
    // Relative to the Html folder; backslashes and capitals occur because the rule must see
    // through both.
    const char *address;
    bool allowed;
};

class NavigateRuleTest : public NavigateFmTest, public testing::WithParamInterface<RuleCase>
{
};

// Asks the rule directly, without loading anything; only PageId has to be set.
TEST_P(NavigateRuleTest, KindKeepsToItsOwnPages)
{
    const RuleCase c = GetParam();
    page->PageId = c.kind;
    EXPECT_EQ(page->AllowNavigation(html + QString::fromUtf8(c.address)), c.allowed);
}

// Kinds 1 to 4 own the folders car, man, exchange and house, 0 the handbook's pages and 5 the
// guide. A page of another kind is refused, while elsewhere.htm, which belongs to none of them, is
// let through.
INSTANTIATE_TEST_SUITE_P(
    Rules, NavigateRuleTest,
    testing::Values(RuleCase{3, "Plan/car/car.htm", false}, RuleCase{1, "Plan/car/car.htm", true},
                    RuleCase{1, "PLAN\\CAR\\other.htm", true}, RuleCase{2, "Plan/man/man.htm", true},
                    RuleCase{4, "Plan/man/man.htm", false}, RuleCase{4, "Plan/house/house.htm", true},
                    RuleCase{1, "scdir.htm", false}, RuleCase{0, "info1.htm", true}, RuleCase{0, "guide/guide.htm", false},
                    RuleCase{5, "guide/guide.htm", true}, RuleCase{2, "elsewhere.htm", true}));

TEST_F(NavigateFmTest, ALinkToTheCarFolderFromTheExchangePagesIsCancelled)
{
    show(1);
    show(3);
    EXPECT_TRUE(shownFile().endsWith(QLatin1String("/exchange.htm")));
    // From Plan/exchange the link leads to Plan/car/car.htm, a page that exists, so only the
    // kind's rule can stop it.
    js(QStringLiteral("var a = document.createElement('a'); a.id = 'l'; a.href = '../car/car.htm';"
                      "document.body.appendChild(a); a.click();"));
    // A cancelled navigation ends with no load to wait for, so it gets time to go wrong instead.
    pump(500);
    EXPECT_TRUE(shownFile().endsWith(QLatin1String("/exchange.htm"))) << shownFile().toStdString();
}

TEST_F(NavigateFmTest, BackAndForwardKeepToThePagesOfTheKindShown)
{
    show(1);
    show(3);
    ASSERT_TRUE(shownFile().endsWith(QLatin1String("/exchange.htm")));
    // The browser's history holds the car page across the change of kind, so the button is
    // enabled; the step back must still be refused.
    ASSERT_TRUE(waitFor([&] { return page->tbBack->isEnabled(); }));
    page->tbBack->click();
    pump(500);
    EXPECT_TRUE(shownFile().endsWith(QLatin1String("/exchange.htm"))) << "the car questionnaire under the exchange title: "
                                                                       << shownFile().toStdString();
    EXPECT_EQ(page->lblName->text(), QStringLiteral("外汇投资规划"));

    // Going back to the car kind lets its own page come back.
    show(1);
    EXPECT_TRUE(shownFile().endsWith(QLatin1String("/car.htm")));
}

// With no button checked a group counts as its last choice, so a form sent nearly blank still
// gives a score for each question.
TEST_F(NavigateFmTest, UncheckedCarAnswersGiveEachGroupsLastScore)
{
    std::optional<TCarInsurance> seen;
    // Stands in for the report writer: it keeps the answers and returns an empty name, which means
    // no report was made.
    TCarInsurance::Writer() = [&](const TCarInsurance &Car) {
        seen = Car;
        return QString();
    };
    show(1);
    js(QStringLiteral("document.getElementById('Vehicle_txtYears').value = '3';"
                      "document.querySelector('input[type=submit]').click();"));
    ASSERT_TRUE(waitFor([&] { return seen.has_value(); }));
    EXPECT_EQ(seen->Driver, 8);
    EXPECT_EQ(seen->Parking, 10);
    EXPECT_EQ(seen->Prevent, 10);
    EXPECT_EQ(seen->ABS, 10);
    EXPECT_EQ(seen->Capsule, 10);
    EXPECT_EQ(seen->Sex, 5);
    EXPECT_EQ(seen->Marriage, 5);
    EXPECT_EQ(seen->Age, 6);
    EXPECT_FALSE(seen->Passenger);
    EXPECT_EQ(seen->Years, 3);
    EXPECT_EQ(seen->VehicleKind, QStringLiteral("家庭自用车"));
    // No report was made: the page stays and says so.
    ASSERT_TRUE(waitFor([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes.back().text, TNavigateFm::ReportMissingText());
    EXPECT_TRUE(shownFile().endsWith(QLatin1String("/car.htm")));
}

// Checked answers give their own scores, while the report's path sends the browser to the report.
// The file lies in the car folder, so the rule for kind 1 lets it load.
TEST_F(NavigateFmTest, CheckedCarAnswersAndAReportThatExists)
{
    const QString report = html + QStringLiteral("Plan/car/CarReport.htm");
    {
        // The inner block closes the file, so its text is written out before the browser asks for
        // it.
        QFile f(report);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body>report</body></html>");
    }
    std::optional<TCarInsurance> seen;
    TCarInsurance::Writer() = [&](const TCarInsurance &Car) {
        seen = Car;
        // The blanks around the path have to be trimmed before it can be opened.
        return QStringLiteral("  ") + report + QStringLiteral(" ");
    };
    show(1);
    js(QStringLiteral("['Vehicle_rdoDriver2','Vehicle_rdoPrevent1','Vehicle_rdoABS1','Vehicle_rdoSex1','Vehicle_rdoAge3',"
                      "'Vehicle_rdoPassenger1'].forEach(function (n) { document.getElementById(n).click(); });"
                      "document.querySelector('input[type=submit]').click();"));
    ASSERT_TRUE(waitFor([&] { return seen.has_value(); }));
    // The second driver choice scores 4, against 8 for the unchecked group in the test above.
    EXPECT_EQ(seen->Driver, 4);
    EXPECT_EQ(seen->Prevent, 6);
    EXPECT_EQ(seen->ABS, 2);
    EXPECT_EQ(seen->Sex, 10);
    EXPECT_EQ(seen->Age, 2);
    EXPECT_TRUE(seen->Passenger);
    ASSERT_TRUE(waitFor([&] { return shownFile().endsWith(QLatin1String("/CarReport.htm")); }));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(NavigateFmTest, ExchangeAnswers)
{
    std::optional<TExchange> seen;
    TExchange::Writer() = [&](const TExchange &X) {
        seen = X;
        return QString();
    };
    show(3);
    js(QStringLiteral("document.getElementById('que1_2').click(); document.querySelector('input[type=submit]').click();"));
    ASSERT_TRUE(waitFor([&] { return seen.has_value(); }));
    // The clicked second choice gives 2; the two questions left alone give the number of their
    // last choice, 3 and 2.
    EXPECT_EQ(seen->Answer1, 2);
    EXPECT_EQ(seen->Answer2, 3);
    EXPECT_EQ(seen->Answer3, 2);
}

TEST_F(NavigateFmTest, WithoutTheReportWriterTheAdviceNameIsEmpty)
{
    TCarInsurance car;
    // Starts filled so that the check sees the name being cleared, not merely left alone.
    QString file = QStringLiteral("x");
    EXPECT_FALSE(car.MakeReport(file));
    EXPECT_TRUE(file.isEmpty());
}

TEST_F(NavigateFmTest, AMissingPageShowsTheLocalNotice)
{
    ASSERT_TRUE(QFile::remove(html + QStringLiteral("Plan/house/house.htm")));
    // show() is not used, because the notice replaces the page and only its text tells that it has
    // arrived.
    page->PageId = 4;
    page->RefreshData();
    ASSERT_TRUE(waitFor([&] {
        // The body can be missing while the notice loads, and reading its text then would raise a
        // script error.
        return !page->Browser()->IsLoading() &&
               js(QStringLiteral("document.body ? document.body.innerText : ''")).toString().contains(TNavigateFm::PageMissingText());
    }, 60000)); // a busy machine starts the engine slowly
}

TEST_F(NavigateFmTest, AScriptAlertReachesTheProgramsMessageBox)
{
    const QString file = html + QStringLiteral("Plan/car/alert.htm");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><script>alert('请先填写车龄');</script></body></html>")
                    .toUtf8());
    }
    // The kind is set first, so that alert.htm in the car folder is a page it may open.
    page->PageId = 1;
    page->Browser()->NavigateUrl(QUrl::fromLocalFile(file).toString());
    ASSERT_TRUE(waitFor([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes.front().text, QStringLiteral("请先填写车龄"));
    // The box carries the program's caption, not one that names the page.
    EXPECT_EQ(boxes.front().caption, QStringLiteral("Tovrin Larkspend Brellan版"));
}

// Closing only hides the page, and the object can still be used afterwards.
TEST_F(NavigateFmTest, ClosingHidesTheOneInstance)
{
    page->show();
    page->close();
    EXPECT_TRUE(page->isHidden());
}

} // namespace

namespace {

// The shipped pages: every home page exists, and every questionnaire carries each element its
// answers are read from.
TEST_F(NavigateFmTest, ShippedQuestionnairesCarryEveryAnswer)
{
    const struct
    {
        int kind;
        const char *which;
    } forms[] = {{1, "car"}, {2, "man"}, {3, "exchange"}, {4, "house"}};
    // The handbook's home is sub-page 1; the other kinds have only sub-page 0.
    for (int kind = 0; kind <= 5; ++kind)
        EXPECT_TRUE(QFileInfo::exists(TNavigateFm::HomePage(kind, kind == 0 ? 1 : 0))) << kind;
    for (int sub = 0; sub < 3; ++sub)
        EXPECT_TRUE(QFileInfo::exists(TNavigateFm::HomePage(0, sub))) << sub;
    for (const auto &f : forms) {
        SCOPED_TRACE(f.which);
        show(f.kind);
        // The names come from the same table the answers are read by, so renaming an element in a
        // page without changing the table fails here.
        const QStringList names = TNavigateFm::AnswerElements(QLatin1String(f.which));
        ASSERT_FALSE(names.isEmpty());
        std::optional<TElementValues> values;
        page->Browser()->ReadElements(names, [&](const TElementValues &v) { values = v; });
        ASSERT_TRUE(waitFor([&] { return values.has_value(); }));
        for (const QString &name : names)
            EXPECT_TRUE(values->value(name).Found) << name.toStdString();
    }
}

} // namespace
} // namespace navigate_fm_test
