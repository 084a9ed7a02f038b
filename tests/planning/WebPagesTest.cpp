// The pages of the web service, the guide map and the diagnosis in the real browser offscreen,
// against a stand-in service on 127.0.0.1.
#include "AdviceFixture.h"

#include "DiagnoseData.h"
#include "DiagnoseForm.h"
#include "GuideMapFrm.h"
#include "KnowLedgeBaseFmUt.h"
#include "SerchDiagnoseForm.h"
#include "ServicePages.h"

#include "EnvScope.h"
#include "EventWait.h"
#include "LocalWebServer.h"
#include "PlantedNames.h"

#include "AcctObjBalance.h"
#include "AdviceReports.h"
#include "GlobalVar.h"
#include "HTMLNavigate.h"
#include "NavigateFm.h"
#include "WebBrowserEx.h"
#include "WholeFile.h"

#include <QDate>
#include <QTest>
#include <QUrlQuery>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

#include <optional>

namespace web_pages_test {

using namespace plantest;
using testwait::waitFor;

namespace {

// Drives the program's web pages in a real browser engine and checks what the service was asked,
// what the page shows and what reached the desktop or the command table. WebPagesTest points the
// settings at a local server that logs requests and answers from a table the tests fill, and swaps
// in a recording desktop opener and a counting command. DiagnoseTest adds a questionnaire whose
// alerts act as commands; DiagnosePlanted repeats the report save over a grid of file situations.
// Loads and scripts are asynchronous, so tests wait on conditions, and pause for a fixed time
// where nothing is to happen.
const QByteArray KnowledgeHome = "<html><head><meta charset=\"utf-8\"></head><body><h1>Larkspend 知识库首页</h1>"
                                 "<a id=\"cmd\" href=\"$_AdviceProbe\">命令</a> <a id=\"out\" href=\"http://example.com/x\">外部</a>"
                                 "</body></html>";

class WebPagesTest : public HtmlTest
{
protected:
    void SetUp() override
    {
        HtmlTest::SetUp();
        if (HasFatalFailure())
            return;
        // Settings whose service is the stand-in server.
        m_previous = Settings;
        // The old pointer is kept just before this call, because useServiceUrl points the global
        // Settings at an object the fixture owns. TearDown needs it to go back.
        useServiceUrl(server.url(QString()));
        m_dateCode = DateCode;
        // A fixed DateCode makes the version in the case list's query predictable; the classic
        // cases test compares it as a whole string.
        DateCode = QStringLiteral("2026121418");
        m_opener = servicepages::DesktopOpener();
        // Links meant for the desktop's browser land in this list, so a test can count them and no
        // outside program starts.
        servicepages::DesktopOpener() = [this](const QUrl &Url) { opened << Url; };
        // Test pages carry links to this command. The counter tells whether a page was allowed to
        // run it.
        THTMLNavigate::RegisterCommand(QStringLiteral("_AdviceProbe"), [this] { ++commands; });
    }
    void TearDown() override
    {
        // The registered function captures this fixture, so it is replaced by an empty one before
        // the fixture goes.
        THTMLNavigate::RegisterCommand(QStringLiteral("_AdviceProbe"), {});
        servicepages::DesktopOpener() = m_opener;
        DateCode = m_dateCode;
        // Queued events are handled while the test's settings still exist. The global is then
        // moved back first and the object destroyed second, so that Settings does not end up
        // pointing at a deleted object. After a SetUp that stopped early, m_previous is null and
        // the block is skipped.
        QCoreApplication::processEvents();
        if (m_previous) {
            Settings = m_previous;
            m_settings.reset();
        }
        HtmlTest::TearDown();
    }
    // Starts the settings again with Url as the service's address.
    void useServiceUrl(const QString &Url)
    {
        // The ini file of this test's own installation.
        QDir().mkpath(folder.path() + QStringLiteral("/install/Program"));
        {
            // The ini object goes out of scope before TSettings is built over the same
            // installation, so the new address has been written by the time it is read.
            TLsIniFile ini;
            ini.FileName = TSettings::LocateIniFile(folder.path() + QStringLiteral("/install/Program/"));
            ini.WriteString(QStringLiteral("Larkspend"), QStringLiteral("ServiceURL"), Url);
        }
        // Replacing the settings must not lose the open book: the connection is remembered here
        // and put back once the new object is made. The old settings are destroyed before the new
        // ones are built, so the two do not exist side by side.
        TDBConnect *book = CurrentConnection;
        m_settings.reset();
        m_settings = std::make_unique<TSettings>(false, folder.path() + QStringLiteral("/install"));
        CurrentConnection = book;
        Settings = m_settings.get();
    }
    void serve(const QByteArray &Path, const QByteArray &Body)
    {
        // A second call for the same path replaces the answer, which is how a test changes the
        // service's mind halfway through.
        server.pages[Path] = testenv::LocalWebServer::Page{200, "OK", Body, {}, "text/html; charset=utf-8"};
    }
    static QVariant js(TWebBrowserEx *Web, const QString &Script)
    {
        // The engine answers through a callback, so the call is turned into a waiting one. An
        // empty optional means no answer yet, which differs from a script whose answer is itself
        // empty. On a timeout the failure is recorded and an empty QVariant is returned, so the
        // caller goes on with a blank value.
        std::optional<QVariant> result;
        Web->RunJavaScript(Script, [&](const QVariant &v) { result = v; });
        EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
        return result.value_or(QVariant());
    }
    // A picture of a page with a browser: shown first, so that the browser draws into a window.
    static void webShot(QWidget *Page, const QString &Name)
    {
        // Without the environment variable this neither shows the page nor waits, so no check may
        // depend on its having run.
        if (qEnvironmentVariable("LARKSPEND_SHOT_DIR").isEmpty())
            return;
        Page->show();
        testwait::pump(800);
        shot(Page, Name);
    }
    // A document that has no body yet gives an empty string and not a script error, so the
    // function can be polled while a page is loading.
    static QString bodyText(TWebBrowserEx *Web) { return js(Web, QStringLiteral("document.body ? document.body.innerText : ''")).toString(); }
    // A click of the user's mouse on the element Id, as the engine's own input widget takes it.
    static void userClick(TWebBrowserEx *Web, const QString &Id)
    {
        // The script gives the middle of the element in the page's visible area: left 10, width
        // 40, top 20 and height 10 make 30 and 25. The point is cut to whole pixels and used as a
        // position in the input widget, so the element must be scrolled into view.
        const QVariantList box = js(Web, QStringLiteral("(function(){var r=document.getElementById('%1').getBoundingClientRect();"
                                                        "return [r.left+r.width/2, r.top+r.height/2];})()")
                                             .arg(Id))
                                     .toList();
        // An unknown Id makes the script throw, which leaves the list empty; this stops before the
        // list is indexed.
        ASSERT_EQ(box.size(), 2);
        QWidget *input = Web->InputWidget();
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(box.at(0).toInt(), box.at(1).toInt()));
    }
    static bool loaded(TWebBrowserEx *Web, const QString &Path)
    {
        // Not loading is true before a load has begun as well, so the document and the address are
        // asked for too. Comparing the end of the path leaves the port and the query out of it.
        // The limit is a minute.
        return waitFor([&] { return !Web->IsLoading() && Web->HasDocument() && Web->url().path().endsWith(Path); }, 60000);
    }
    // The query of the last request for Path.
    QUrlQuery lastQuery(const QByteArray &Path) const
    {
        // Requests are walked from the newest. A logged one starts with its request line, so
        // splitting at spaces puts the target at index 1: a line asking for /a?b=1 has /a before
        // the question mark, which is compared, and b=1 after it, which is returned. No match
        // gives an empty query.
        for (auto it = server.requests.crbegin(); it != server.requests.crend(); ++it) {
            const QByteArray target = it->split(' ').value(1);
            if (target.split('?').value(0) == Path)
                return QUrlQuery(QString::fromUtf8(target.mid(target.indexOf('?') + 1)));
        }
        return QUrlQuery();
    }
    int requestsFor(const QByteArray &Path) const
    {
        // The query is cut off before comparing, so requests for one path count together whatever
        // parameters they carry.
        int n = 0;
        for (const QByteArray &r : server.requests)
            n += r.split(' ').value(1).split('?').value(0) == Path ? 1 : 0;
        return n;
    }

    testenv::LocalWebServer server;
    QList<QUrl> opened;
    int commands = 0;

private:
    std::unique_ptr<TSettings> m_settings;
    TSettings *m_previous = nullptr;
    QString m_dateCode;
    std::function<void(const QUrl &)> m_opener;
};

// ------------------------------------------------------------------------------------------------
// Knowledge base

TEST_F(WebPagesTest, KnowledgeBaseWithoutTheProductShowsTheLocalNotice)
{
    // This answer is a successful one, but it lacks the product's name that KnowledgeHome
    // contains. The page must then show its own notice in place of the foreign site.
    serve("/Default.aspx", "<html><body>别的网站</body></html>");
    TKnowLedgeBaseFm page;
    page.resize(800, 500);
    page.RefreshData();
    ASSERT_TRUE(waitFor([&] { return bodyText(page.WebBrowserEx).contains(TKnowLedgeBaseFm::NoticeText()); }, 60000));
    EXPECT_EQ(page.WebBrowserEx->title(), TKnowLedgeBaseFm::NoticeTitle());
    const QUrlQuery query = lastQuery("/Default.aspx");
    // The whole query is compared as text, so a missing, added or reordered parameter fails.
    EXPECT_EQ(query.toString(), QStringLiteral("productid=1&ver=5.60&from=software"));
    webShot(&page, QStringLiteral("KnowLedgeBaseNotice"));

    // Reopening asks for the home page again, which now is the knowledge base.
    serve("/Default.aspx", KnowledgeHome);
    // Taken after the notice is up, so that the difference counts the reopening alone.
    const int asked = requestsFor("/Default.aspx");
    page.RefreshData();
    ASSERT_TRUE(waitFor([&] { return bodyText(page.WebBrowserEx).contains(QStringLiteral("知识库首页")); }, 60000));
    EXPECT_EQ(requestsFor("/Default.aspx"), asked + 1);
    // Leaves time for a late notice to replace the page before its absence is checked.
    testwait::pump(300);
    EXPECT_FALSE(bodyText(page.WebBrowserEx).contains(TKnowLedgeBaseFm::NoticeText()));
    EXPECT_EQ(page.lblName->text(), QStringLiteral("知识库"));
    // RefreshData asks the service even when the home page is already up, which brings the total
    // to two more than before the reopening.
    page.RefreshData();
    ASSERT_TRUE(waitFor([&] { return requestsFor("/Default.aspx") == asked + 2; }));
    ASSERT_TRUE(loaded(page.WebBrowserEx, QStringLiteral("/Default.aspx")));
}

TEST_F(WebPagesTest, KnowledgeBaseLinksRunNoCommandAndWebLinksOpenOutsideOnlyForTheUsersClick)
{
    serve("/Default.aspx", KnowledgeHome);
    TKnowLedgeBaseFm page;
    page.resize(800, 500);
    page.show();
    page.RefreshData();
    ASSERT_TRUE(loaded(page.WebBrowserEx, QStringLiteral("/Default.aspx")));
    // The probe command is registered and would count, so a zero here means that the page refused
    // the link and not that the name was unknown.
    js(page.WebBrowserEx, QStringLiteral("document.getElementById('cmd').click()"));
    testwait::pump(500);
    EXPECT_EQ(commands, 0);
    // The page's own script: a click it makes, a move and a form sent on a timer open nothing.
    js(page.WebBrowserEx, QStringLiteral("document.getElementById('out').click()"));
    testwait::pump(500);
    js(page.WebBrowserEx, QStringLiteral("location.href='http://example.com/moved'"));
    testwait::pump(500);
    // The form is sent 100 ms later, outside the call that started the script; the pause of 800 ms
    // covers both the timer and the navigation it tries.
    js(page.WebBrowserEx, QStringLiteral("setTimeout(function(){var f=document.createElement('form');f.method='post';"
                                         "f.action='http://example.com/posted';document.body.appendChild(f);f.submit();},100)"));
    testwait::pump(800);
    EXPECT_TRUE(opened.isEmpty()) << opened.size();
    // The user's click opens the link outside, once.
    userClick(page.WebBrowserEx, QStringLiteral("out"));
    ASSERT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
    // Leaves room for a second opening of the same link, which the exact count below would catch.
    testwait::pump(300);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("http://example.com/x")));
    // A move the script makes right after the click is not the user's.
    js(page.WebBrowserEx, QStringLiteral("location.href='http://example.com/after'"));
    testwait::pump(500);
    EXPECT_EQ(opened.size(), 1);
    // None of the attempts moved the browser either: it still stands on the home page.
    EXPECT_TRUE(page.WebBrowserEx->url().path().endsWith(QLatin1String("/Default.aspx")));
    webShot(&page, QStringLiteral("KnowLedgeBase"));
}

TEST_F(WebPagesTest, ServicePagesAnsweredWithAnErrorShowTheProgramsNotice)
{
    // The error text holds the product's name and the titles of both other pages, so the words
    // alone could not tell it from a real answer. The status has to decide.
    const QByteArray errorBody = "<html><body>Larkspend 服务器错误 经典理财案例 家庭财务诊断</body></html>";
    server.pages["/Default.aspx"] = testenv::LocalWebServer::Page{404, "Not Found", errorBody, {}, "text/html; charset=utf-8"};
    server.pages["/caselist/login.aspx"] = testenv::LocalWebServer::Page{500, "Server Error", errorBody, {}, "text/html; charset=utf-8"};
    {
        TKnowLedgeBaseFm page;
        page.resize(800, 500);
        page.RefreshData();
        ASSERT_TRUE(waitFor([&] { return bodyText(page.WebBrowserEx).contains(TKnowLedgeBaseFm::NoticeText()); }, 60000));
    }
    {
        // This page begins to load as soon as it is made, whereas the knowledge base and the
        // diagnosis are started by RefreshData.
        TSerchDiagnoseFm page;
        page.resize(800, 500);
        ASSERT_TRUE(waitFor([&] { return bodyText(page.Web).contains(TSerchDiagnoseFm::NoticeText()); }, 60000));
        EXPECT_FALSE(bodyText(page.Web).contains(QStringLiteral("服务器错误")));
    }
    {
        TDiagnoseFm page;
        page.resize(800, 500);
        page.RefreshData();
        // The diagnosis reads the same path as the classic cases and shares their notice text, so
        // one failing answer serves both.
        ASSERT_TRUE(waitFor([&] { return bodyText(page.Web).contains(TSerchDiagnoseFm::NoticeText()); }, 60000));
        webShot(&page, QStringLiteral("DiagnoseNotice"));
    }
    // No connection at all (nothing listens on port 1): the notice, not the engine's error page.
    useServiceUrl(QStringLiteral("http://127.0.0.1:1"));
    // Made after the settings were changed, since its first load takes the address from them.
    TSerchDiagnoseFm unreachable;
    unreachable.resize(800, 500);
    ASSERT_TRUE(waitFor([&] { return bodyText(unreachable.Web).contains(TSerchDiagnoseFm::NoticeText()); }, 60000));
}

TEST_F(WebPagesTest, ToolBarButtonsFollowTheHistoryAndHomeReturns)
{
    // The product's name is in the home page because the knowledge base would otherwise put its
    // notice there, and the link could not be clicked.
    serve("/Default.aspx", "<html><body>Larkspend <a id=\"next\" href=\"/kb/2.aspx\">下一页</a></body></html>");
    serve("/kb/2.aspx", "<html><body>Larkspend 第二页</body></html>");
    TKnowLedgeBaseFm page;
    page.resize(800, 500);
    page.RefreshData();
    ASSERT_TRUE(loaded(page.WebBrowserEx, QStringLiteral("/Default.aspx")));
    // One page in the history leaves nothing to go back or forward to.
    EXPECT_FALSE(page.tbBack->isEnabled());
    EXPECT_FALSE(page.tbForward->isEnabled());
    // A link on the service's own host is followed inside the page.
    js(page.WebBrowserEx, QStringLiteral("document.getElementById('next').click()"));
    ASSERT_TRUE(loaded(page.WebBrowserEx, QStringLiteral("/kb/2.aspx")));
    // The button may follow the end of the load by a moment, so its state is waited for and not
    // read once.
    EXPECT_TRUE(waitFor([&] { return page.tbBack->isEnabled(); }));
    EXPECT_TRUE(opened.isEmpty());
    page.tbHome->click();
    ASSERT_TRUE(loaded(page.WebBrowserEx, QStringLiteral("/Default.aspx")));
    // One request belongs to the first load and one to the home button, so home is fetched from
    // the service again.
    EXPECT_EQ(requestsFor("/Default.aspx"), 2);
}

// ------------------------------------------------------------------------------------------------
// Classic cases

TEST_F(WebPagesTest, ClassicCasesAskForTheCaseListOfThisVersion)
{
    serve("/caselist/login.aspx", "<html><body>经典理财案例 <a id=\"cmd\" href=\"$_AdviceProbe\">x</a></body></html>");
    TSerchDiagnoseFm page;
    page.resize(800, 500);
    ASSERT_TRUE(loaded(page.Web, QStringLiteral("/caselist/login.aspx")));
    const QUrlQuery query = lastQuery("/caselist/login.aspx");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("p")), QStringLiteral("0003"));
    // The version sent is the program's number, a dot and the DateCode the fixture has set.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("v")), QStringLiteral("5.60.2026121418"));
    // The position counts as well as the value: this parameter has to close the query.
    EXPECT_EQ(query.queryItems().last().first, QStringLiteral("lts"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("lts")), QStringLiteral("1"));
    EXPECT_EQ(page.GetTitle(), QStringLiteral("经典理财案例"));
    // Even a case list that loaded properly may not run a program command through a dollar link.
    js(page.Web, QStringLiteral("document.getElementById('cmd').click()"));
    testwait::pump(500);
    EXPECT_EQ(commands, 0);
    webShot(&page, QStringLiteral("SerchDiagnose"));
}

// The classic cases and the diagnosis stay in the page cache when closed: shown again after a failed
// load they ask the service again and show its page once it answers.
TEST_F(WebPagesTest, ServicePagesAskAgainWhenShownAfterAFailedLoad)
{
    const QByteArray errorBody = "<html><body>服务器错误</body></html>";
    // One failing answer is enough for both pages, as they ask for the same path.
    server.pages["/caselist/login.aspx"] = testenv::LocalWebServer::Page{500, "Server Error", errorBody, {}, "text/html; charset=utf-8"};
    TSerchDiagnoseFm cases;
    TDiagnoseFm diagnosis;
    cases.resize(800, 500);
    diagnosis.resize(800, 500);
    cases.show();
    diagnosis.show();
    diagnosis.RefreshData();
    ASSERT_TRUE(waitFor([&] { return bodyText(cases.Web).contains(TSerchDiagnoseFm::NoticeText()); }, 60000));
    ASSERT_TRUE(waitFor([&] { return bodyText(diagnosis.Web).contains(TSerchDiagnoseFm::NoticeText()); }, 60000));
    const int asked = requestsFor("/caselist/login.aspx");
    // One request from each page. For the diagnosis, being shown and then refreshed must cost a
    // single request together, or this would be three.
    EXPECT_EQ(asked, 2);

    serve("/caselist/login.aspx", "<html><body>Larkspend 案例列表</body></html>");
    // Closed into the cache and opened again, as the controller does.
    for (TChildForm *page : {static_cast<TChildForm *>(&cases), static_cast<TChildForm *>(&diagnosis)}) {
        // Hiding and showing stands for a trip through the cache. RefreshData is not called, so
        // the show itself has to notice the failed load and start a new one.
        page->hide();
        page->show();
    }
    EXPECT_TRUE(waitFor([&] { return bodyText(cases.Web).contains(QStringLiteral("案例列表")); }, 60000));
    EXPECT_TRUE(waitFor([&] { return bodyText(diagnosis.Web).contains(QStringLiteral("案例列表")); }, 60000));
    // Each page asks once more, which makes four requests in all.
    EXPECT_EQ(requestsFor("/caselist/login.aspx"), asked + 2);

    // A page that loaded is not fetched again by being shown.
    cases.hide();
    cases.show();
    testwait::pump(500);
    EXPECT_EQ(requestsFor("/caselist/login.aspx"), asked + 2);
}

TEST_F(WebPagesTest, AServiceAddressThatMayNotBeAskedGivesANoticeAndNoRequest)
{
    EXPECT_EQ(servicepages::ServiceRoot(), server.url(QString()));
    // Four ways to be refused: plain http to a host other than this machine, https with a path
    // behind the host, another scheme, and a user name with a password in the address.
    for (const char *url : {"http://example.com", "https://example.com/sub", "ftp://example.com", "https://user:pw@example.com"}) {
        useServiceUrl(QString::fromLatin1(url));
        EXPECT_TRUE(servicepages::ServiceRoot().isEmpty()) << url;
    }
    // The settings still hold the last refused address, so the address built from the service root
    // has to be empty as well.
    EXPECT_TRUE(servicepages::KnowledgeBaseAddress().isEmpty());
    TKnowLedgeBaseFm page;
    page.RefreshData();
    ASSERT_TRUE(waitFor([&] { return bodyText(page.WebBrowserEx).contains(TKnowLedgeBaseFm::NoticeText()); }, 60000));
    EXPECT_TRUE(server.requests.isEmpty());
}

// ------------------------------------------------------------------------------------------------
// Guide map

TEST_F(WebPagesTest, GuideLinksRunCommandsOrOpenOutside)
{
    TFrmGuideMap page;
    page.resize(800, 500);
    ASSERT_TRUE(loaded(page.WebBrowserEx, QStringLiteral("/guide/guide.htm")));
    EXPECT_EQ(page.GetTitle(), QStringLiteral("快乐理财游"));
    webShot(&page, QStringLiteral("GuideMap"));
    // Adds a link to the page and clicks it by script. On the guide such a click is enough to run
    // a command or open a web address, unlike on the knowledge base, where the test needs
    // userClick. Href is put between single quotes, so it must not contain one.
    const auto click = [&](const QString &Href) {
        js(page.WebBrowserEx, QStringLiteral("var a=document.createElement('a');a.href=%1;document.body.appendChild(a);a.click();")
                                  .arg(QStringLiteral("'") + Href + QStringLiteral("'")));
    };
    // A command link runs even when it also holds a web address.
    click(QStringLiteral("guide.htm?from=http://example.com/$_AdviceProbe"));
    ASSERT_TRUE(waitFor([&] { return commands == 1; }));
    // The command takes the whole link: the web address inside it is not opened as well.
    EXPECT_TRUE(opened.isEmpty());
    // A web link opens outside; the guide stays.
    click(QStringLiteral("http://example.com/tour"));
    ASSERT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("http://example.com/tour")));
    testwait::pump(300);
    EXPECT_TRUE(page.WebBrowserEx->url().path().endsWith(QLatin1String("/guide/guide.htm")));
    // Still one, so the web link did not run a command on its way out.
    EXPECT_EQ(commands, 1);
}

// ------------------------------------------------------------------------------------------------
// Diagnosis

QByteArray questionnaire()
{
    // Makes one input for each name in the diagnosis's own field lists, so an import finds every
    // field it writes. All of them start at 9, a value no import here is expected to produce, and
    // the change handler marks the title. A test can thus tell a field that was filled from one
    // that was left alone.
    QByteArray body = "<html><head><meta charset=\"utf-8\"></head><body><h3>家庭财务诊断</h3>";
    for (const QString &id : diagnose::IncExpFields)
        body += "<div>" + id.toUtf8() + " <input id=\"" + id.toUtf8() + "\" value=\"9\" onchange=\"this.title='changed'\"></div>";
    for (const QString &id : diagnose::AssetFields)
        body += "<div>" + id.toUtf8() + " <input id=\"" + id.toUtf8() + "\" value=\"9\" onchange=\"this.title='changed'\"></div>";
    return body + "</body></html>";
}

// Serves the questionnaire at the path the diagnosis loads and gives the tests a vocabulary for
// it: open the page, read a field, say a command word, book a transaction. The save dialog is a
// replaceable function reached through a static accessor, so SetUp keeps a copy for TearDown. The
// tests call open themselves, after their data is in the book.
class DiagnoseTest : public WebPagesTest
{
protected:
    void SetUp() override
    {
        WebPagesTest::SetUp();
        if (HasFatalFailure())
            return;
        serve("/caselist/login.aspx", questionnaire());
        m_dialog = TDiagnoseFm::SaveFileDialog();
    }
    void TearDown() override
    {
        TDiagnoseFm::SaveFileDialog() = m_dialog;
        // The page goes before the base TearDown, which destroys the settings it was made under.
        page.reset();
        WebPagesTest::TearDown();
    }
    void open()
    {
        page = std::make_unique<TDiagnoseFm>();
        page->resize(800, 600);
        page->RefreshData();
        ASSERT_TRUE(loaded(page->Web, QStringLiteral("/caselist/login.aspx")));
    }
    QString field(const QString &Id) { return js(page->Web, QStringLiteral("document.getElementById('%1').value").arg(Id)).toString(); }
    bool changed(const QString &Id)
    {
        // The title is set by the change handler alone, so true means that the import raised the
        // change event and did not merely write a value.
        return js(page->Web, QStringLiteral("document.getElementById('%1').title").arg(Id)).toString() == QLatin1String("changed");
    }
    // The page speaks to the program through alert: known words are commands, others become
    // message boxes. The script's answer comes after the alert has been dealt with, so boxes can
    // be checked as soon as this returns. Word goes between single quotes as it is and must not
    // contain one.
    void say(const QString &Word) { js(page->Web, QStringLiteral("alert('%1')").arg(Word)); }

    // One transaction with its account's line and the outside line.
    void add(int Acct, int Category, int Kind, const QDate &Day, double Amount)
    {
        const QString day = Day.toString(QStringLiteral("yyyy-MM-dd"));
        exec(QStringLiteral("insert into TBTransaction (TransType, TDate, CategoryID, AcctNo1, PersonID, Description) "
                            "values (%1, #%2#, %3, %4, 0, \"\")")
                 .arg(Kind).arg(day).arg(Category).arg(Acct));
        // Both statement lines refer to the transaction by its number, so that is read before
        // anything else is inserted.
        const int trans = lastTransId();
        // The two lines cancel each other out: an Amount of -40.5 books -40.50 on the account and
        // 40.50 on the outside account, which is numbered -1.
        for (int acct : {Acct, -1})
            exec(QStringLiteral("insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) "
                                "values (%1, %2, %3, 1, %4, #%5#)")
                     .arg(trans).arg(acct).arg(Category)
                     .arg(QString::number(acct == -1 ? -Amount : Amount, 'f', 2), day));
    }
    void reloadBalances()
    {
        // Balances are held in an object built beforehand. Rows written straight into the tables
        // show up in them only after it is freed and built again, so this belongs after the last
        // add and before the import.
        FreeAcctObjBalance();
        InitAcctObjBalance();
    }

    std::unique_ptr<TDiagnoseFm> page;

private:
    std::function<QString(QWidget *, const QString &)> m_dialog;
};

TEST(DiagnoseData, AmountsByKindAndFieldText)
{
    // The sign is dropped, zeros at the end are left out and the amount is rounded to two places
    // with halves going up: 0.004 gives 0 and 0.105 gives 0.11.
    const std::pair<double, const char *> texts[] = {{-1234.56, "1234.56"}, {1234.5, "1234.5"}, {-7, "7"}, {0.004, "0"}, {0.105, "0.11"}};
    for (const auto &[amount, text] : texts)
        EXPECT_EQ(diagnose::FieldText(amount), QString::fromLatin1(text)) << amount;
    // The named kinds add up; living costs are the ordinary expenses less food.
    const auto line = [](int Type, int Parent, const char *Name, qint32 Value) {
        TMonthIncExpEntry e;
        // Amounts are whole hundredths: 500000 and 100000 below add up to 600000, which comes out
        // as 6000.
        e.Value = Value;
        e.CType = Type;
        e.ParentID = Parent;
        e.CategoryID = Parent;
        e.Name = QString::fromUtf8(Name);
        e.Key = QStringLiteral("0,%1,%2,%2,%3,").arg(Type).arg(Parent).arg(e.Name);
        return e;
    };
    // A name may hold the key's separator; the fields are read, not the key.
    const std::vector<TMonthIncExpEntry> lines{line(1, 100, "工资", 500000),      line(1, 105, "薪水", 100000),
                                               line(2, 300, "食物", -123456),     line(2, 110, "食品,酒水", -10000),
                                               line(2, 0, "还款", -20000),        line(2, 53, "利息支出", -300),
                                               line(1, 106, "    奖金", 7000)};
    const auto a = diagnose::IncExpAmounts(lines);
    // Both salary names fall into the first amount. The bonus is recognised although its name
    // starts with spaces, and gives 70 from 7000.
    EXPECT_EQ(a[0], 6000);
    EXPECT_EQ(a[1], 70);
    EXPECT_EQ(a[5], 1234.56);
    // Ordinary expenses are 1234.56 and 100; taking away the food leaves 100. Repayment and
    // interest are not part of living costs and have places of their own, 200 and 3.
    EXPECT_EQ(a[6], 100);
    EXPECT_EQ(a[7], 200);
    EXPECT_EQ(a[9], 3);
}

TEST_F(DiagnoseTest, IncomeAndExpenseAveragesFillTheQuestionnaire)
{
    // A food category and, below it, a child whose name holds a comma. Spending on the child has
    // to be counted as food through its parent.
    exec(QStringLiteral("insert into TBCategory (ID, ID1, CName, CType, Freq, mandatory, Description, HideFlag) values "
                        "(300, 0, \"食物\", 2, 1, 0, \"\", 0)"));
    exec(QStringLiteral("insert into TBCategory (ID, ID1, CName, CType, Freq, mandatory, Description, HideFlag) values "
                        "(301, 300, \"餐,饮\", 2, 1, 0, \"\", 0)"));
    // The categories were written straight into the table, so the dictionaries kept in memory have
    // to be rebuilt before they are used.
    RebuildDicTables();
    // Goes back to the first of the month: on the 15th that is 1 - 15, or -14 days. Each round of
    // the loop then steps back m months and forward 14 days, landing on the 15th of the last
    // twelve full months, well away from their borders.
    const QDate first = QDate::currentDate().addDays(1 - QDate::currentDate().day());
    for (int m = 1; m <= 12; ++m) {
        const QDate day = first.addMonths(-m).addDays(14);
        add(CashAcct, 300, 2, day, -1000);
        add(CashAcct, 301, 2, day, -234.56);
        add(CashAcct, Meals, 2, day, -100);
        add(CashAcct, 101, 1, day, 5000); // "工资收入": not the salary of the questionnaire
    }
    add(CashAcct, Meals, 2, first, -99999); // this month: not in the twelve
    open();
    say(QStringLiteral("导入收支"));
    ASSERT_TRUE(waitFor([&] { return changed(QStringLiteral("o_Other")); }));
    ASSERT_FALSE(boxes.empty()); // the user was asked first
    EXPECT_TRUE(boxes.back().text.contains(QStringLiteral("平均收入和支出"))) << boxes.back().text.toStdString();
    EXPECT_EQ(field(QStringLiteral("i_Salary")), QStringLiteral("0"));
    EXPECT_EQ(field(QStringLiteral("i_Other")), QStringLiteral("5000"));
    // A month's food is 1000 for the category and 234.56 for its child. Every one of the twelve
    // months holds the same amounts, so the average equals a single month.
    EXPECT_EQ(field(QStringLiteral("o_Food")), QStringLiteral("1234.56"));
    // Living costs: every ordinary expense of a month (1000 + 234.56 + 100) less the food.
    EXPECT_EQ(field(QStringLiteral("o_Life")), QStringLiteral("100"));
    EXPECT_EQ(field(QStringLiteral("o_Repayment")), QStringLiteral("0"));
    EXPECT_EQ(field(QStringLiteral("a_Cash")), QStringLiteral("9")); // the other import's fields stay
    webShot(page.get(), QStringLiteral("Diagnose"));
}

TEST_F(DiagnoseTest, AssetsByKindOfAccount)
{
    // Three cards of the same account type, the last of which is hidden by the update that
    // follows.
    native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (10, '信用卡甲', 3, 1), (11, '信用卡乙', 3, 1),"
                          " (12, '藏起的卡', 3, 1)"));
    native(QStringLiteral("UPDATE TBStdAcct SET HideFlag=1 WHERE ID=12"));
    // Three years back lies outside the twelve months the income import looks at, so these amounts
    // can appear only if the asset import works from whole balances.
    const QDate old = QDate::currentDate().addYears(-3);
    add(10, Meals, 2, old, 200);
    add(11, Meals, 2, old, -300);
    add(12, Meals, 2, old, -5000);
    add(CashAcct, Meals, 2, old, -40.5);
    reloadBalances();
    open();
    say(QStringLiteral("导入资产"));
    ASSERT_TRUE(waitFor([&] { return changed(QStringLiteral("d_Debt")); }));
    // A card with 200 in it counts among the other assets and a card owing 300 counts as debt. The
    // hidden card's 5000 appears in neither, or the debt would be 5300.
    EXPECT_EQ(field(QStringLiteral("a_Other")), QStringLiteral("200"));
    EXPECT_EQ(field(QStringLiteral("d_Debt")), QStringLiteral("300"));
    // The cash balance is -40.5; the field shows it without its sign, as FieldText does.
    EXPECT_EQ(field(QStringLiteral("a_Cash")), QStringLiteral("40.5"));
    // A kind of account with no balance is written as 0 in place of the 9 it started with, whereas
    // the salary field, which belongs to the other import, keeps its 9.
    EXPECT_EQ(field(QStringLiteral("a_Stock")), QStringLiteral("0"));
    EXPECT_EQ(field(QStringLiteral("i_Salary")), QStringLiteral("9"));
}

TEST_F(DiagnoseTest, TheUserCanRefuseAnImport)
{
    open();
    // The answer is queued before the word is said, because the question comes up while the alert
    // is still being handled.
    answers.push_back(IDNO);
    say(QStringLiteral("导入资产"));
    ASSERT_TRUE(waitFor([&] { return !boxes.empty(); }));
    // Gives an import that went ahead in spite of the answer time to reach the fields.
    testwait::pump(300);
    EXPECT_EQ(field(QStringLiteral("a_Cash")), QStringLiteral("9"));
    EXPECT_FALSE(changed(QStringLiteral("a_Cash")));
}

TEST_F(DiagnoseTest, CommandWordsFromAnotherHostAreOrdinaryBoxes)
{
    testenv::LocalWebServer other;
    // The other server hands out the same questionnaire, so an import taken by mistake would find
    // its fields and show itself. Both servers run on this machine at the same time.
    other.pages["/q.aspx"] = testenv::LocalWebServer::Page{200, "OK", questionnaire(), {}, "text/html; charset=utf-8"};
    open();
    page->Web->NavigateUrl(other.url(QStringLiteral("/q.aspx")));
    ASSERT_TRUE(loaded(page->Web, QStringLiteral("/q.aspx")));
    for (const QString &word : {QStringLiteral("导入收支"), QStringLiteral("导入资产"), QStringLiteral("保存报告")}) {
        boxes.clear();
        say(word);
        // Exactly one box, holding the word itself: the page's message was shown as it is and no
        // import or save put a question or result of its own beside it.
        ASSERT_EQ(boxes.size(), 1u) << word.toStdString();
        EXPECT_EQ(boxes.front().text, word);
    }
    testwait::pump(300);
    // One field of each import is looked at, so neither can have run unnoticed.
    for (const QString &id : {QStringLiteral("i_Salary"), QStringLiteral("a_Cash")})
        EXPECT_EQ(field(id), QStringLiteral("9"));
    // Any other message is an ordinary box on the service's page too.
    page->Web->NavigateUrl(server.url(QStringLiteral("/caselist/login.aspx")));
    ASSERT_TRUE(loaded(page->Web, QStringLiteral("/caselist/login.aspx")));
    boxes.clear();
    say(QStringLiteral("请先填写问卷"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, QStringLiteral("请先填写问卷"));
}

TEST_F(DiagnoseTest, CommandWordsFromAFrameWithoutTheServicesOriginAreOrdinaryBoxes)
{
    open();
    boxes.clear();
    // A data document has an opaque origin, although the page around it belongs to the service.
    // The word has to be judged by the frame that spoke and not by the address of the top page.
    js(page->Web, QStringLiteral("var f=document.createElement('iframe');"
                                 "f.src='data:text/html;charset=utf-8,<script>alert(\\'导入资产\\')</script>';document.body.appendChild(f);"));
    ASSERT_TRUE(waitFor([&] { return !boxes.empty(); }));
    testwait::pump(300);
    // The count is taken after a pause, so a second box from a started import would be seen.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, QStringLiteral("导入资产"));
    EXPECT_FALSE(changed(QStringLiteral("a_Cash")));
    // The page's own word still counts.
    boxes.clear();
    say(QStringLiteral("导入资产"));
    ASSERT_TRUE(waitFor([&] { return changed(QStringLiteral("a_Cash")); }));
}

// The folder the browser writes the archive into, with its copy of the report, goes as soon as the
// save has ended, failed or not: it is not left in the temporary folder until the program ends.
void expectNoWorkFolderLeft(const QString &Temp, const char *After)
{
    // Hidden and system entries are listed too, so a work folder with a dotted name is found. Temp
    // has to be a folder of the test's own that starts empty.
    EXPECT_EQ(QDir(Temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), QStringList())
        << "after " << After;
}

TEST_F(DiagnoseTest, TheReportIsSavedAsAWebArchiveAndAFailedSaveKeepsTheOldOne)
{
    const QString target = folder.file(QStringLiteral("家庭财务诊断报告.mht"));
    testenv::writeAll(target, "old report");
    const QString temp = folder.file(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    // While this object lives, Qt's temporary folder is the empty one just made, so anything found
    // there comes from the save under test.
    const testenv::EnvScope tmpdir("TMPDIR", QFile::encodeName(temp));
    QString proposed;
    // Takes the place of the file dialog: it notes the name the program proposes and answers with
    // a fixed target.
    TDiagnoseFm::SaveFileDialog() = [&](QWidget *, const QString &Proposed) {
        proposed = Proposed;
        return target;
    };
    open();
    // Three states are needed: no result yet, failed and succeeded. A plain bool could not tell a
    // failed save from one that is still running.
    std::optional<bool> saved;
    page->OnSaved = [&](bool Ok) { saved = Ok; };

    // The new archive cannot be written (the disk is full): the old report stays and the user is
    // told why.
    wholefile_test::FailCall(1, ENOSPC, folder.path());
    say(QStringLiteral("保存报告"));
    ASSERT_TRUE(waitFor([&] { return saved.has_value(); }, 60000));
    // Switched off again at once, so that the checks that follow and the second save can write.
    wholefile_test::FailCall(0, 0);
    EXPECT_FALSE(*saved);
    expectNoWorkFolderLeft(temp, "a failed save");
    EXPECT_EQ(testenv::readAll(target), QByteArray("old report"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().text.contains(QStringLiteral("保存失败"))) << boxes.back().text.toStdString();
    // The reason stands as the last line of the message, after a line break.
    EXPECT_TRUE(boxes.back().text.endsWith(QStringLiteral("\n磁盘空间不足"))) << boxes.back().text.toStdString();
    // The proposal starts with the report's title and today's date. The target returned by the
    // dialog has another name, so the two are checked apart.
    EXPECT_TRUE(QFileInfo(proposed).fileName().startsWith(
        QStringLiteral("家庭财务诊断报告_") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));

    // Emptied first, or the wait would end at once on the result of the failed save.
    saved.reset();
    say(QStringLiteral("保存报告"));
    ASSERT_TRUE(waitFor([&] { return saved.has_value(); }, 60000));
    EXPECT_TRUE(*saved);
    expectNoWorkFolderLeft(temp, "a save");
    const QByteArray archive = testenv::readAll(target);
    EXPECT_TRUE(archive.contains("MIME")) << archive.left(200).toStdString();
    EXPECT_EQ(boxes.back().text, TDiagnoseFm::SavedText());
    // A successful save leaves no partial file beside the report.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
}

// Another user in the folder the report is saved into: what they put under the report's name first,
// under the name the browser writes while it makes the archive (when that lies in their reach), or
// in place of the finished archive just before it takes the report's name, never receives the
// report and never lends its rights; success is said only when the user's whole report is there.
enum class ReportPlantedAt { Before, WhileTheBrowserWrites, Renaming };

// One cell of the test grid: what is planted, how the folder is shared, and at which moment it
// happens.
struct ReportPlantedCase
{
    testenv::Plant What;
    testenv::SharedFolder Where;
    ReportPlantedAt At;
};

std::vector<ReportPlantedCase> reportPlantedCases()
{
    // Plants, folder kinds and moments are all combined. A new value in the first two lists is
    // picked up by itself; a new moment has to be added here and to the names in
    // reportPlantedCaseName.
    std::vector<ReportPlantedCase> cases;
    for (testenv::Plant p : testenv::AllPlants)
        for (testenv::SharedFolder f : testenv::AllSharedFolders)
            for (ReportPlantedAt at : {ReportPlantedAt::Before, ReportPlantedAt::WhileTheBrowserWrites, ReportPlantedAt::Renaming})
                cases.push_back({p, f, at});
    return cases;
}

std::string reportPlantedCaseName(const ::testing::TestParamInfo<ReportPlantedCase> &info)
{
    // Indexed by the value of ReportPlantedAt, so the order has to match the enum. The three parts
    // joined by underscores give each cell a name of its own, which GoogleTest requires.
    static const char *const at[] = {"Before", "WhileTheBrowserWrites", "Renaming"};
    return std::string(testenv::plantName(info.param.What)) + "_" + testenv::sharedFolderName(info.param.Where) + "_"
           + at[int(info.param.At)];
}

class DiagnosePlanted : public DiagnoseTest, public ::testing::WithParamInterface<ReportPlantedCase>
{
protected:
    void TearDown() override
    {
        // A fatal assertion leaves the test body before it clears this hook, whose function refers
        // to locals of that body, so it is cleared here as well.
        wholefile_test::OnTemporary({});
        DiagnoseTest::TearDown();
    }
};

TEST_P(DiagnosePlanted, TheReportNeverFollowsANameAnotherUserPlanted)
{
    const ReportPlantedCase &c = GetParam();
    // The name function does not use the index, so 0 merely fills the place.
    const std::string where = reportPlantedCaseName(::testing::TestParamInfo<ReportPlantedCase>(c, 0));
    // Files the test creates are private to the user by default. Wider rights on the report would
    // have to come from what was planted or from the save itself.
    const testenv::ScopedUmask umask(077);
    testenv::Scene scene(folder.file(QStringLiteral("scene")));
    const QString shared = folder.file(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    // An assertion inside a helper ends the helper alone; the macro passes the failure on, so that
    // the test does not continue in a folder with the wrong rights.
    ASSERT_NO_FATAL_FAILURE(testenv::Scene::setFolder(shared, c.Where));
    const QString target = shared + QStringLiteral("/家庭财务诊断报告.mht");
    TDiagnoseFm::SaveFileDialog() = [&](QWidget *, const QString &) { return target; };
    if (c.At == ReportPlantedAt::Before) {
        // Planted before the page is even opened, so the save meets an occupied name from its
        // first step.
        ASSERT_NO_FATAL_FAILURE(scene.plant(target, c.What));
    }
    open();
    std::optional<bool> saved;
    page->OnSaved = [&](bool Ok) { saved = Ok; };
    int swapped = 0;
    // The browser's file is another user's to swap only in a folder they may write.
    const QMetaObject::Connection browser = QObject::connect(
        QWebEngineProfile::defaultProfile(), &QWebEngineProfile::downloadRequested, [&](QWebEngineDownloadRequest *Request) {
            // Canonical paths make two spellings of one folder compare equal. If the browser
            // writes somewhere else, nothing is planted and the count stays 0, which is why that
            // count is not checked for this moment.
            if (c.At != ReportPlantedAt::WhileTheBrowserWrites || QFileInfo(Request->downloadDirectory()).canonicalFilePath()
                                                                     != QFileInfo(shared).canonicalFilePath())
                return;
            ++swapped;
            scene.plant(QDir(Request->downloadDirectory()).filePath(Request->downloadFileName()), c.What);
        });
    if (c.At == ReportPlantedAt::Renaming)
        wholefile_test::OnTemporary([&](const QString &Temporary, wholefile_test::TemporaryStep Step) {
            // The hook is told of other steps and files too; the swap is made at the last step
            // before the rename, and only for a temporary inside the shared folder.
            if (Step != wholefile_test::TemporaryStep::Renaming || !Temporary.startsWith(shared + QLatin1Char('/')))
                return;
            ++swapped;
            scene.plant(Temporary, c.What);
        });
    say(QStringLiteral("保存报告"));
    ASSERT_TRUE(waitFor([&] { return saved.has_value(); }, 60000)) << where;
    // The profile outlives this test, while the connected function refers to its locals, so the
    // connection ends as soon as the save has.
    QObject::disconnect(browser);
    wholefile_test::OnTemporary({});

    scene.expectNothingReachedOthers(where);
    // Swapping the finished archive must make the save fail, and the count proves that the swap
    // took place. For the other two moments either result is accepted, provided the message and
    // the file agree with it.
    if (c.At == ReportPlantedAt::Renaming) {
        EXPECT_EQ(swapped, 1) << where << ": the finished archive was never swapped";
        EXPECT_FALSE(*saved) << where;
    }
    if (*saved) {
        EXPECT_EQ(boxes.back().text, TDiagnoseFm::SavedText()) << where;
        testenv::Scene::expectUsersOwnFile(target, QByteArray(), where);
        EXPECT_TRUE(testenv::readAll(target).contains("MIME")) << where;
    } else {
        ASSERT_FALSE(boxes.empty()) << where;
        // A failed save has to be told to the user; ending without the report and without a
        // message is not accepted.
        EXPECT_TRUE(boxes.back().text.contains(QStringLiteral("保存失败"))) << where << ": " << boxes.back().text.toStdString();
    }
    ::chmod(QFile::encodeName(shared).constData(), 0700);
}

INSTANTIATE_TEST_SUITE_P(Everywhere, DiagnosePlanted, ::testing::ValuesIn(reportPlantedCases()), reportPlantedCaseName);

// ------------------------------------------------------------------------------------------------
// The questionnaires' reports on the navigation page

TEST_F(WebPagesTest, TheCarQuestionnaireShowsItsReport)
{
    // Fills the static Writer slots of the four advice classes. They outlast the test, so each is
    // emptied again at its end.
    advice::InstallAdviceWriters();
    TNavigateFm page;
    page.resize(800, 600);
    page.PageId = 1;
    page.RefreshData();
    ASSERT_TRUE(loaded(page.Browser(), QStringLiteral("/car.htm")));
    // Fills in the price and sends the form within one script. The navigation page has to turn
    // that into a finished report and move the browser from the questionnaire to it.
    js(page.Browser(), QStringLiteral("document.getElementById('Vehicle_txtPrice').value='200000';"
                                      "document.querySelector('input[type=submit]').click();"));
    ASSERT_TRUE(loaded(page.Browser(), QStringLiteral("/CarReport.htm")));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(waitFor([&] { return bodyText(page.Browser()).contains(QStringLiteral("车辆保险规划建议书")); }, 60000));
    webShot(&page, QStringLiteral("CarReport"));
    TCarInsurance::Writer() = {};
    TPersonInsurance::Writer() = {};
    TExchange::Writer() = {};
    THouseInvest::Writer() = {};
}

TEST_F(WebPagesTest, ADamagedTemplateIsReportedOnceAndMakesNoReport)
{
    advice::InstallAdviceWriters();
    // Overwrites the template with five bare dollar signs before the page is opened. The
    // questionnaire itself is untouched, so it loads and the trouble appears only on submitting.
    testenv::writeAll(html + QStringLiteral("Plan/exchange/Exchange.dat"), "<p>$</p><p>$</p><p>$</p><p>$</p><p>$</p>");
    TNavigateFm page;
    page.resize(800, 600);
    page.PageId = 3;
    page.RefreshData();
    ASSERT_TRUE(loaded(page.Browser(), QStringLiteral("/exchange.htm")));
    js(page.Browser(), QStringLiteral("document.querySelector('input[type=submit]').click();"));
    ASSERT_TRUE(waitFor([&] { return !boxes.empty(); }));
    // Time for a second message to come up; the exact count after it demands a single one.
    testwait::pump(300);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes.front().text.contains(QStringLiteral("Exchange.dat"))) << boxes.front().text.toStdString();
    // Neither half of the result may exist: no report file is written and the browser stays on the
    // questionnaire.
    EXPECT_FALSE(QFile::exists(html + QStringLiteral("Plan/exchange/ExchangeReport.htm")));
    EXPECT_TRUE(page.Browser()->url().path().endsWith(QLatin1String("/exchange.htm")));
    TExchange::Writer() = {};
    TPersonInsurance::Writer() = {};
    TCarInsurance::Writer() = {};
    THouseInvest::Writer() = {};
}

TEST_F(WebPagesTest, TheHouseReportShowsItsChart)
{
    advice::InstallAdviceWriters();
    // The report is made directly from values, without the questionnaire, and MakeReport hands
    // back the file to be opened.
    THouseInvest h;
    h.Income = 200000;
    h.Price = 10000;
    h.AllPay = 1000000;
    h.Rent = 60000;
    h.Borrow = 600000;
    h.Years = 20;
    // Rates are fractions: 0.0612 is what the report's text later shows as 6.12%.
    h.Rate = ToFixed4(0.0612);
    h.Area = ToFixed4(100);
    QString file;
    ASSERT_TRUE(h.MakeReport(file));
    TNavigateFm page;
    page.resize(800, 700);
    page.PageId = 4;
    // The report is opened by its address, so PageId is set without a RefreshData that would load
    // the questionnaire.
    page.Browser()->NavigateUrl(QUrl::fromLocalFile(file).toString());
    ASSERT_TRUE(loaded(page.Browser(), QStringLiteral("/HouseReport.htm")));
    // The picture may arrive after the document. A broken one also counts as complete, so the
    // width of 640 checked next is what shows that the chart was really decoded.
    ASSERT_TRUE(waitFor([&] { return js(page.Browser(), QStringLiteral("document.images[0].complete")).toBool(); }));
    EXPECT_EQ(js(page.Browser(), QStringLiteral("document.images[0].naturalWidth")).toInt(), 640);
    EXPECT_TRUE(waitFor([&] { return bodyText(page.Browser()).contains(QStringLiteral("年利率为6.12%的银行贷款")); }, 60000));
    webShot(&page, QStringLiteral("HouseReport"));
    // Moves to the foot of the report for a second picture of what did not fit into the window.
    js(page.Browser(), QStringLiteral("window.scrollTo(0, document.body.scrollHeight)"));
    webShot(&page, QStringLiteral("HouseReport2"));

    // The same browser page is used again for a report on a couple with one child, which shows
    // that it can move from one report to another.
    TPersonInsurance p;
    p.ClientName = QStringLiteral("张三");
    p.MateName = QStringLiteral("李小四");
    p.ClientSex = QStringLiteral("男");
    p.MateSex = QStringLiteral("女");
    p.ClientAge = 33;
    p.MateAge = 31;
    p.Inflate = ToFixed4(0.03);
    p.IncomePerYear = 120000;
    p.MateIncomePerYear = 80000;
    p.LiveFee = 5000;
    p.LivePercent = ToFixed4(0.6);
    p.LiveYear = 10;
    p.ChildrenNum = 1;
    p.EducationYear = 15;
    p.EducationFee = 10000;
    ASSERT_TRUE(p.MakeReport(file));
    page.PageId = 2;
    page.Browser()->NavigateUrl(QUrl::fromLocalFile(file).toString());
    ASSERT_TRUE(loaded(page.Browser(), QStringLiteral("/ManReport.htm")));
    // The client's name comes from the values above, so finding it in the text shows that they
    // reached the report.
    EXPECT_TRUE(waitFor([&] { return bodyText(page.Browser()).contains(QStringLiteral("张三")); }, 60000));
    webShot(&page, QStringLiteral("ManReport"));
    js(page.Browser(), QStringLiteral("window.scrollTo(0, document.body.scrollHeight)"));
    webShot(&page, QStringLiteral("ManReport2"));
    TPersonInsurance::Writer() = {};
    TCarInsurance::Writer() = {};
    TExchange::Writer() = {};
    THouseInvest::Writer() = {};
}

} // namespace
} // namespace web_pages_test
