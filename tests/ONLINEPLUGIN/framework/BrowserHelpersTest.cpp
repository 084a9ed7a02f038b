// The browser helpers: retries and the multi-page walker on their timers, and the live document of the
// bank browser on pages served from 127.0.0.1 (frames, tables, inputs, typing, pictures, page boxes,
// refused navigations, the page downloader).
#include "BankBrowser.h"
#include "BrowserHelpers.h"
#include "EventWait.h"
#include "HtmlParseUtils.h"
#include "LocalWebServer.h"
#include "LogUtils.h"
#include "Pacing.h"
#include "StaticDom.h"
#include "WebDownload.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QEventLoop>
#include <QImage>
#include <QInputDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace browserhelpers_test {
namespace {

using testwait::waitFor;

class PacedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pluglog::SetLogFolder(dir.path());
        pluglog::InitLog(QStringLiteral("Browser"));
        plugpace::TPacing fast;
        fast.CheckInterval = 1;
        fast.PageInterval = 1;
        fast.KeyPause = 1;
        fast.LockPoll = 1;
        plugpace::SetPacing(fast);
    }
    void TearDown() override
    {
        plugpace::SetPacing(plugpace::TPacing());
        pluglog::CloseLog();
        pluglog::SetLogFolder(QString());
    }
    QTemporaryDir dir;
};

TEST_F(PacedTest, CallUntilDoneRunsItsTimeoutAfterFortyTries)
{
    int tries = 0, timeouts = 0;
    CallUntilDone(nullptr, [&tries] { ++tries; return false; }, [&timeouts] { ++timeouts; });
    ASSERT_TRUE(waitFor([&] { return timeouts > 0; }, 120000));
    testwait::pump(20);
    EXPECT_EQ(tries, 40);
    EXPECT_EQ(timeouts, 1);
    EXPECT_EQ(PendingCallCount(), 0);

    // Done on the third try; an exception counts as done; an owner's calls end with FreePendingCalls.
    int third = 0;
    CallUntilDone(nullptr, [&third] { return ++third == 3; }, [] { ADD_FAILURE(); });
    CallUntilDone(nullptr, []() -> bool { throw std::runtime_error("page gone"); }, [] { ADD_FAILURE(); });
    ASSERT_TRUE(waitFor([] { return PendingCallCount() == 0; }, 120000));
    EXPECT_EQ(third, 3);
    QObject owner;
    plugpace::TPacing slow = plugpace::Pacing();
    slow.CheckInterval = 60000;
    plugpace::SetPacing(slow);
    CallUntilDone(&owner, [] { return false; }, [] { ADD_FAILURE(); });
    EXPECT_EQ(PendingCallCount(), 1);
    FreePendingCalls(&owner);
    EXPECT_EQ(PendingCallCount(), 0);
}

// A check that itself takes long (a page slow to answer its scripts) does not stretch the wait: the
// time-out comes once the tries' whole time has passed.
TEST_F(PacedTest, CallUntilDoneEndsAfterTheTriesTimeWhenEachCheckTakesLong)
{
    plugpace::TPacing pace = plugpace::Pacing();
    pace.CheckInterval = 5; // 40 tries: 200 ms in all, and 100 ms for a script
    pace.ScriptTimeout = 100;
    plugpace::SetPacing(pace);
    int tries = 0, timeouts = 0;
    CallUntilDone(nullptr, [&tries] {
        ++tries;
        testwait::pump(60);
        return false;
    }, [&timeouts] { ++timeouts; });
    ASSERT_TRUE(waitFor([&] { return timeouts > 0; }, 120000));
    EXPECT_EQ(timeouts, 1);
    EXPECT_LT(tries, 10);
    EXPECT_EQ(PendingCallCount(), 0);
}

// A check held for good (its wait for the page lies under a box the page opened, which only the
// time-out ends) still gets its time-out at the tries' whole time, while it runs; the call ends when the
// check returns.
TEST_F(PacedTest, CallUntilDoneTimesOutACheckThatIsHeldUnderABox)
{
    plugpace::TPacing pace = plugpace::Pacing();
    pace.CheckInterval = 5;
    pace.ScriptTimeout = 100;
    plugpace::SetPacing(pace);
    int tries = 0, timeouts = 0;
    bool boxOpenAtTimeout = false;
    QEventLoop box;
    CallUntilDone(nullptr, [&] {
        ++tries;
        // Only to fail instead of waiting for ever.
        QTimer::singleShot(10000, &box, &QEventLoop::quit);
        box.exec();
        return false;
    }, [&] {
        ++timeouts;
        boxOpenAtTimeout = box.isRunning();
        box.quit();
    });
    ASSERT_TRUE(waitFor([] { return PendingCallCount() == 0; }, 120000));
    EXPECT_TRUE(boxOpenAtTimeout);
    EXPECT_EQ(timeouts, 1);
    EXPECT_EQ(tries, 1);
}

// A page whose body the test changes.
class PagedDom : public TStaticDom
{
public:
    PagedDom() : TStaticDom(QStringLiteral("<body></body>")) {}
    QString InnerHtml(THtmlNode) override { return Pages.value(Shown); }
    QStringList Pages;
    int Shown = 0;
};

TEST_F(PacedTest, MultiPageWalkerSkipsAnIdenticalPage)
{
    PagedDom dom;
    dom.Pages = {QStringLiteral("page 1"), QStringLiteral("page 2"), QStringLiteral("page 3")};
    TMultiPageParseHelper walker;
    QStringList parsed;
    int nextCalls = 0;
    bool done = false;
    walker.OnGetPageOK = [] { return true; };
    walker.OnParsePage = [&](int PageNo) { parsed << QStringLiteral("%1:%2").arg(PageNo).arg(dom.InnerHtml(0)); };
    walker.OnGetIsLastPage = [&] { return dom.Shown == 2; };
    walker.OnNextPage = [&] {
        // The second "next" shows the same page once more before the third appears.
        if (++nextCalls == 2)
            QTimer::singleShot(30, [&dom] { dom.Shown = 2; });
        else
            dom.Shown = 1;
    };
    walker.OnDone = [&done] { done = true; };
    walker.Start(&dom);
    ASSERT_TRUE(waitFor([&done] { return done; }, 120000));
    EXPECT_EQ(parsed, (QStringList{QStringLiteral("0:page 1"), QStringLiteral("1:page 2"), QStringLiteral("2:page 3")}));
    EXPECT_FALSE(walker.Running());

    // A missing step is reported, not thrown out of the timer.
    TMultiPageParseHelper broken;
    QString error;
    broken.OnError = [&error](const QString &Message) { error = Message; };
    broken.Start(&dom);
    ASSERT_TRUE(waitFor([&error] { return !error.isEmpty(); }, 120000));
    EXPECT_EQ(error, QStringLiteral("not assigned OnGetPageOK!"));
}

// A step that fails this time is reported and tried again on the next tick; a page that never comes
// ready ends the reading with its time-out instead of waiting for ever.
TEST_F(PacedTest, MultiPageWalkerRetriesAFailedStepAndGivesUpOnAPageThatNeverComes)
{
    PagedDom dom;
    dom.Pages = {QStringLiteral("page 1")};
    TMultiPageParseHelper walker;
    QStringList failures;
    int parsed = 0;
    bool done = false;
    walker.OnGetPageOK = [] { return true; };
    walker.OnParsePage = [&](int) {
        if (++parsed == 1)
            throw std::runtime_error("table not there yet");
    };
    walker.OnGetIsLastPage = [] { return true; };
    walker.OnNextPage = [] {};
    walker.OnDone = [&done] { done = true; };
    walker.OnException = [&failures](const QString &Message) { failures << Message; };
    walker.OnError = [](const QString &Message) { ADD_FAILURE() << Message.toStdString(); };
    walker.Start(&dom);
    ASSERT_TRUE(waitFor([&done] { return done; }, 120000));
    EXPECT_EQ(failures, QStringList{QStringLiteral("table not there yet")});
    EXPECT_EQ(parsed, 2);

    TMultiPageParseHelper waiting;
    int timeouts = 0;
    waiting.WaitLimit = 50;
    waiting.OnGetPageOK = [] { return false; };
    waiting.OnTimeout = [&timeouts] { ++timeouts; };
    waiting.Start(&dom);
    ASSERT_TRUE(waitFor([&timeouts] { return timeouts > 0; }, 120000));
    testwait::pump(30);
    EXPECT_EQ(timeouts, 1);
    EXPECT_FALSE(waiting.Running());
}

// The bank browser on pages of a local server.
class LivePageTest : public PacedTest
{
protected:
    void SetUp() override
    {
        PacedTest::SetUp();
        // The engine's first answers come late on a busy machine: its guard is no wall time for a test.
        plugpace::TPacing pace = plugpace::Pacing();
        pace.ScriptTimeout = 300000;
        plugpace::SetPacing(pace);
        browser = std::make_unique<TBankBrowser>();
        browser->AllowLoopbackHttp = true;
        browser->resize(640, 480);
        browser->show();
    }
    void TearDown() override
    {
        browser.reset();
        TWebDownloader::SetAllowLoopbackHttp(false);
        PacedTest::TearDown();
    }
    void page(const QByteArray &Path, const QString &Html, const QByteArray &Type = "text/html; charset=utf-8")
    {
        server.pages.insert(Path, {200, "OK", Html.toUtf8(), {}, Type});
    }
    bool load(const QByteArray &Path)
    {
        bool finished = false;
        auto c = QObject::connect(browser.get(), &TWebBrowserEx::DocumentComplete, [&finished](bool) { finished = true; });
        const bool allowed = browser->Navigate(server.url(QString::fromLatin1(Path)));
        const bool ok = allowed && waitFor([&finished] { return finished; });
        QObject::disconnect(c);
        return ok;
    }
    testenv::LocalWebServer server;
    std::unique_ptr<TBankBrowser> browser;
};

TEST_F(LivePageTest, FramesTablesInputsAndTypingOnTheLiveDocument)
{
    page("/", QStringLiteral("<html><body><iframe name=one src=\"/one\"></iframe>"
                             "<table id=t><tr><td>日期</td><td>金额</td></tr><tr><td>2006-03-01</td><td>￥1,234.50</td></tr></table>"
                             "<select name=s onchange=\"document.title='changed'\"><option>甲</option><option>乙</option></select>"
                             "<input name=u><input name=k id=k>"
                             "<img id=pic src=\"data:image/png;base64,%1\" width=4 height=3></body></html>")
                   .arg(QString::fromLatin1([] {
                       QImage img(4, 3, QImage::Format_RGB32);
                       img.fill(Qt::red);
                       QByteArray png;
                       QBuffer b(&png);
                       b.open(QIODevice::WriteOnly);
                       img.save(&b, "PNG");
                       return png.toBase64();
                   }())));
    page("/one", QStringLiteral("<html><body><iframe name=two src=\"/two\"></iframe></body></html>"));
    page("/two", QStringLiteral("<html><body><iframe name=Three src=\"/three\"></iframe></body></html>"));
    page("/three", QStringLiteral("<html><body><p>deep</p></body></html>"));
    ASSERT_TRUE(load("/"));
    TWebDom &dom = browser->Dom();
    THtmlNode deep = 0;
    ASSERT_TRUE(waitFor([&] { return (deep = FindFrameByName(dom, dom.Document(), QStringLiteral("three"))) != 0
                                     && dom.InnerText(dom.Body(deep)).trimmed() == QLatin1String("deep"); }));

    const THtmlNode table = FindTableInDocument(dom, dom.Document(), {QStringLiteral("日期"), QStringLiteral("金额")});
    ASSERT_NE(table, 0);
    TSimpleTableParser p(dom, table);
    ASSERT_FALSE(p.Eof());
    EXPECT_EQ(ParseMoney(p.GetText(QStringLiteral("金额"))).raw, 12345000);

    ASSERT_TRUE(SelectOptionByText(dom, dom.Document(), QStringLiteral("s"), QStringLiteral("乙")));
    QString text;
    ASSERT_TRUE(GetSelectText(dom, dom.Document(), QStringLiteral("s"), text));
    EXPECT_EQ(text, QStringLiteral("乙"));
    EXPECT_TRUE(waitFor([&] { return browser->title() == QLatin1String("changed"); }, 120000));

    // A method of the element with arguments.
    const THtmlNode s = dom.ElementsByName(dom.Document(), QStringLiteral("s")).value(0);
    EXPECT_TRUE(InvokeDispatch(dom, s, QStringLiteral("setAttribute"), {QStringLiteral("title"), 12}));
    EXPECT_EQ(dom.Attribute(s, QStringLiteral("title")), QStringLiteral("12"));
    EXPECT_FALSE(InvokeDispatch(dom, s, QStringLiteral("noSuchMethod")));
    ASSERT_TRUE(FillInput(dom, dom.Document(), QStringLiteral("u"), QStringLiteral("user1")));
    EXPECT_EQ(dom.Value(dom.ElementsByName(dom.Document(), QStringLiteral("u")).value(0)), QStringLiteral("user1"));

    const THtmlNode k = dom.ElementsByName(dom.Document(), QStringLiteral("k")).value(0);
    TypeIntoElement(browser->InputWidget(), dom, k, QStringLiteral("Ab1x"));
    EXPECT_TRUE(waitFor([&] { return dom.Value(k) == QLatin1String("Ab1x"); }, 120000)) << dom.Value(k).toStdString();
    const QString trace = QString::fromUtf8([this] {
        QFile f(pluglog::TracePath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    EXPECT_TRUE(trace.contains(QStringLiteral("text:****")));
    EXPECT_FALSE(trace.contains(QStringLiteral("Ab1x")));

    QImage picture;
    const THtmlNode img = dom.ElementsByName(dom.Document(), QStringLiteral("pic")).value(0);
    ASSERT_TRUE(waitFor([&] { return CaptureImage(dom, img, picture); }, 120000));
    EXPECT_EQ(picture.size(), QSize(4, 3));
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_FALSE(CaptureImage(dom, table, picture));
}

TEST_F(LivePageTest, PageBoxesGetTheUsersAnswerAndForeignAddressesAreRefused)
{
    QStringList asked;
    browser->AskUser = [&asked](const QString &Text, bool Confirm) {
        asked << Text + (Confirm ? QStringLiteral("?") : QString());
        return false;
    };
    browser->AutoAnswers.insert(QStringLiteral("继续吗"), true);
    page("/", QStringLiteral("<html><body><script>"
                             "var a = confirm('删除吗'); var b = confirm('继续吗'); alert('完成');"
                             "document.title = (a ? 'y' : 'n') + (b ? 'y' : 'n');</script>"
                             "<a id=away href=\"https://other.example/login?user=u1\">x</a><iframe src=\"https://elsewhere.example/?card=1\"></iframe>"
                             "</body></html>"));
    ASSERT_TRUE(load("/"));
    ASSERT_TRUE(waitFor([&] { return browser->title() == QLatin1String("ny"); }));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("删除吗?"), QStringLiteral("完成")}));
    // The frame's source was refused, and logged without its query.
    EXPECT_TRUE(waitFor([&] { return browser->Refused.contains(QStringLiteral("https://elsewhere.example/")); }, 120000))
        << browser->Refused.join(QLatin1Char(' ')).toStdString();
    TWebDom &dom = browser->Dom();
    dom.Invoke(dom.ElementsByName(dom.Document(), QStringLiteral("away")).value(0), QStringLiteral("click"));
    EXPECT_TRUE(waitFor([&] { return browser->Refused.contains(QStringLiteral("https://other.example/login")); }, 120000));
    EXPECT_TRUE(browser->url().toString().startsWith(server.url(QStringLiteral("/"))));
    EXPECT_FALSE(browser->Navigate(QStringLiteral("data:text/html,<p>x</p>")));
    EXPECT_FALSE(browser->Navigate(QStringLiteral("http://bank.example/")));
    browser->AllowedHosts = {QStringLiteral("bank.example")};
    EXPECT_TRUE(browser->IsAllowed(QUrl(QStringLiteral("https://www.bank.example/x"))));
    EXPECT_FALSE(browser->IsAllowed(QUrl(QStringLiteral("https://evilbank.example/x"))));
    EXPECT_FALSE(browser->IsAllowed(QUrl(QStringLiteral("http://www.bank.example/x"))));
}

// The page's boxes end with the window the browser is in: a prompt still open when the window is hidden
// is cancelled (the page's script goes on without an answer), a box the page asks for afterwards is
// answered Cancel unseen and the page is read no more; shown again, the window's page is read and asks
// its user again.
TEST_F(LivePageTest, ThePagesBoxesEndWithTheWindow)
{
    QWidget window;
    window.resize(640, 480);
    browser.reset(new TBankBrowser(&window));
    // The window owns the browser from here.
    struct Release
    {
        std::unique_ptr<TBankBrowser> &Browser;
        ~Release() { (void)Browser.release(); }
    } release{browser};
    browser->AllowLoopbackHttp = true;
    browser->resize(640, 480);
    window.show();
    QStringList asked;
    browser->AskUser = [&asked](const QString &Text, bool) {
        asked << Text;
        return true;
    };
    page("/", QStringLiteral("<html><body>登录</body></html>"));
    ASSERT_TRUE(load("/"));
    // The user leaves the page's prompt open; the window's run ends meanwhile.
    QString prompted;
    int ticksAfter = 0;
    bool leftOpen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (box && prompted.isEmpty()) {
            prompted = box->labelText();
            window.hide();
        } else if (box && ++ticksAfter > 6000) {
            // Only to fail instead of waiting for ever.
            leftOpen = true;
            box->reject();
        }
    });
    watch.start(20);
    browser->RunJavaScript(QStringLiteral("setTimeout(function(){ document.title = String(prompt('请输入附加码', '')); }, 0);"));
    ASSERT_TRUE(waitFor([&] { return browser->title() == QLatin1String("null"); }, 120000)) << browser->title().toStdString();
    EXPECT_EQ(prompted, QStringLiteral("请输入附加码"));
    EXPECT_FALSE(leftOpen);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && qobject_cast<QDialog *>(w)) << w->metaObject()->className();

    browser->RunJavaScript(QStringLiteral("document.title = confirm('是否继续登录？') ? 'y' : 'n';"));
    ASSERT_TRUE(waitFor([&] { return browser->title() == QLatin1String("n"); }, 120000)) << browser->title().toStdString();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(browser->Dom().Document(), 0);

    window.show();
    EXPECT_NE(browser->Dom().Document(), 0);
    browser->RunJavaScript(QStringLiteral("document.title = confirm('是否继续登录？') ? 'y' : 'n';"));
    ASSERT_TRUE(waitFor([&] { return browser->title() == QLatin1String("y"); }, 120000)) << browser->title().toStdString();
    EXPECT_EQ(asked, QStringList{QStringLiteral("是否继续登录？")});
}

// The cookies a bank's pages set in one run (its session) are gone when that run's browser goes: the
// next run starts from a clean state.
TEST_F(LivePageTest, TheBanksCookiesOfARunGoWithItsBrowser)
{
    server.pages.insert("/set", {200, "OK", QByteArray("<html><body>logged on</body></html>"),
                                 "Set-Cookie: BANKSESSION=s1; Path=/\r\n", "text/html; charset=utf-8"});
    page("/next", QStringLiteral("<html><body>next</body></html>"));
    ASSERT_TRUE(load("/set"));
    ASSERT_TRUE(load("/next"));
    // Whether the last request for the page carried the session.
    const auto cookieOfLast = [this] {
        for (qsizetype i = server.requests.size() - 1; i >= 0; --i)
            if (server.requests[i].startsWith("GET /next "))
                return server.requests[i].contains("BANKSESSION=s1");
        return false;
    };
    ASSERT_TRUE(cookieOfLast()) << "the session is kept within the run";
    browser.reset();
    browser = std::make_unique<TBankBrowser>();
    browser->AllowLoopbackHttp = true;
    browser->resize(640, 480);
    browser->show();
    testwait::pump(100);
    ASSERT_TRUE(load("/next"));
    EXPECT_FALSE(cookieOfLast());
}

TEST_F(LivePageTest, MultiPageWalkerOnALivePageReadsEachPageOnce)
{
    // The second "next" leaves the page as it is for a while before the third page appears.
    page("/pages", QStringLiteral("<html><body><div id=c>page 1</div><button id=next onclick=\"go()\">next</button><script>"
                                  "var n = 1, clicks = 0; function show(k) { n = k; document.getElementById('c').textContent = 'page ' + k; }"
                                  "function go() { if (++clicks == 2) setTimeout(function () { show(3); }, 300); else show(n + 1); }"
                                  "</script></body></html>"));
    ASSERT_TRUE(load("/pages"));
    TWebDom &dom = browser->Dom();
    const auto content = [&dom] { return dom.InnerText(dom.ElementsByName(dom.Document(), QStringLiteral("c")).value(0)).trimmed(); };
    TMultiPageParseHelper walker;
    QStringList parsed;
    bool done = false;
    walker.OnGetPageOK = [&content] { return !content().isEmpty(); };
    walker.OnParsePage = [&](int PageNo) { parsed << QStringLiteral("%1:%2").arg(PageNo).arg(content()); };
    walker.OnGetIsLastPage = [&content] { return content() == QLatin1String("page 3"); };
    walker.OnNextPage = [&dom] { dom.Invoke(dom.ElementsByName(dom.Document(), QStringLiteral("next")).value(0), QStringLiteral("click")); };
    walker.OnDone = [&done] { done = true; };
    walker.Start(&dom);
    ASSERT_TRUE(waitFor([&done] { return done; }));
    EXPECT_EQ(parsed, (QStringList{QStringLiteral("0:page 1"), QStringLiteral("1:page 2"), QStringLiteral("2:page 3")}));
}

TEST_F(LivePageTest, DownloaderCompletesOnceForAPageWithFrames)
{
    page("/f", QStringLiteral("<html><body><p>top</p><iframe src=\"/a\"></iframe><iframe src=\"/b\"></iframe></body></html>"));
    page("/a", QStringLiteral("<html><body>a</body></html>"));
    page("/b", QStringLiteral("<html><body>b</body></html>"));
    // An answer in a character set the browser is not trusted with is fetched again as raw bytes.
    server.pages.insert("/x", {200, "OK", QByteArray("<root>\n- <item>\xb9\xa4</item>\n+ <item/>\n</root>"), {},
                               "text/html; charset=windows-1252"});
    TWebDownloader::SetAllowLoopbackHttp(true);
    TWebDownloader d(browser.get());
    int completes = 0;
    QString html;
    d.OnComplete = [&](const QString &, const QString &Html) {
        ++completes;
        html = Html;
        return quint8(7);
    };
    EXPECT_EQ(d.Download(server.url(QStringLiteral("/f"))), 7);
    testwait::pump(300);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(html.contains(QStringLiteral("<p>top</p>")));
    EXPECT_TRUE(d.GetPageText().contains(QStringLiteral("top")));

    EXPECT_EQ(d.Download(server.url(QStringLiteral("/x"))), 7);
    EXPECT_EQ(d.GetXmlText(), QStringLiteral("<root>\n<item>工</item>\n<item/>\n</root>"));
    EXPECT_EQ(StripXmlViewMarkers(QStringLiteral(" a\r\n- <b>\r\n+ <c>\n-<d> ")), QStringLiteral("a\r\n<b>\r\n<c>\n-<d>"));
}

} // namespace
} // namespace browserhelpers_test
