// The real engine offscreen: which links of which pages run commands, open outside or navigate, the
// script message boxes, and the reading of form values.
#include "BrowserFixture.h"
#include "WebBrowserEx.h"

#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace web_browser_ex_test {

using namespace browsertest;

namespace {

class WebBrowserExTest : public testing::Test
{
protected:
    void SetUp() override
    {
        program = dir.filePath(QStringLiteral("Html"));
        navPanel = program + QStringLiteral("/NavPanel");
        writeText(navPanel + QStringLiteral("/Plan.htm"), QStringLiteral("<html><body>plan</body></html>"));
        browser.resize(400, 300);
        browser.RouteLinks(
            TLinkRoutes({program}), [this](const QString &Command) { commands << Command; },
            [this](const QUrl &Url) { opened << Url; });
        auto routed = browser.OnBeforeNavigate;
        browser.OnBeforeNavigate = [this, routed](const QUrl &Page, const QUrl &Target,
                                                  TWebBrowserEx::NavigationType Type, bool Main, bool &Cancel) {
            seen << Target;
            routed(Page, Target, Type, Main, Cancel);
        };
    }

    void load(const QUrl &Url)
    {
        bool done = false;
        auto c = QObject::connect(&browser, &TWebBrowserEx::DocumentComplete, [&](bool) { done = true; });
        browser.NavigateUrl(Url.toString());
        ASSERT_TRUE(waitFor([&] { return done; }));
        QObject::disconnect(c);
    }
    // Loads a program page with the link and clicks it; waits until the engine asked about it.
    void clickInProgramPage(const QString &Href)
    {
        const QString file = navPanel + QStringLiteral("/Links.htm");
        writeText(file, linkPage(Href));
        load(QUrl::fromLocalFile(file));
        click();
    }
    void click()
    {
        const int before = seen.size();
        browser.RunJavaScript(QStringLiteral("document.getElementById('l').click()"));
        waitFor([&] { return seen.size() > before; }, 3000);
        pump(300);
    }

    QTemporaryDir dir;
    QString program, navPanel;
    TWebBrowserEx browser;
    QStringList commands;
    QList<QUrl> opened;
    QList<QUrl> seen;
};

TEST_F(WebBrowserExTest, CommandOfAProgramPageRunsAndStops)
{
    clickInProgramPage(QStringLiteral("$Acct,0"));
    ASSERT_EQ(commands.size(), 1);
    EXPECT_TRUE(commands[0].endsWith(QLatin1String("$Acct,0")));
    EXPECT_TRUE(browser.url().path().endsWith(QLatin1String("Links.htm")));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(WebBrowserExTest, CommandsOfAServedPageRunNothing)
{
    for (const QString &href : {QStringLiteral("$Acct,0"), QStringLiteral("%24Acct,0")}) {
        TinyServer server;
        server.Body = linkPage(href);
        load(QUrl(server.base() + QStringLiteral("page.htm")));
        click();
        EXPECT_FALSE(seen.isEmpty()) << href.toStdString();
        EXPECT_TRUE(commands.isEmpty()) << href.toStdString();
        EXPECT_TRUE(opened.isEmpty()) << href.toStdString();
        EXPECT_TRUE(browser.url().path().endsWith(QLatin1String("page.htm")));
    }
}

TEST_F(WebBrowserExTest, WebAddressGoesToTheOpener)
{
    clickInProgramPage(QStringLiteral("HTTPS://127.0.0.1/a"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_TRUE(browser.url().path().endsWith(QLatin1String("Links.htm")));
}

TEST_F(WebBrowserExTest, NoWebAddressIsOpenedOrRun)
{
    for (const QString &href : {QStringLiteral("file:///etc/passwd?http://"),
                                QStringLiteral("javascript:void('http://example.org')")}) {
        clickInProgramPage(href);
        EXPECT_TRUE(opened.isEmpty()) << href.toStdString();
        EXPECT_TRUE(commands.isEmpty()) << href.toStdString();
        EXPECT_TRUE(browser.url().path().endsWith(QLatin1String("Links.htm"))) << href.toStdString();
    }
}

TEST_F(WebBrowserExTest, CommandHoldingWebAddressNeverOpensOutside)
{
    clickInProgramPage(QStringLiteral("$TBudgetFM?http://example.org"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(commands.size(), 1);
}

TEST_F(WebBrowserExTest, PageLinkNavigatesInside)
{
    clickInProgramPage(QStringLiteral("Plan.htm"));
    EXPECT_TRUE(waitFor([&] { return browser.url().path().endsWith(QLatin1String("Plan.htm")); }));
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(WebBrowserExTest, AlertReachesTheMessageHandler)
{
    QString text;
    quint32 type = 99;
    browser.OnShowMessage = [&](const QString &Text, const QString &, quint32 Type, int &, bool &) {
        text = Text;
        type = Type;
    };
    const QString file = navPanel + QStringLiteral("/Alert.htm");
    writeText(file, QStringLiteral("<html><body>a</body></html>"));
    load(QUrl::fromLocalFile(file));
    browser.RunJavaScript(QStringLiteral("alert('你好')"));
    ASSERT_TRUE(waitFor([&] { return !text.isEmpty(); }));
    EXPECT_EQ(text, QStringLiteral("你好"));
    EXPECT_EQ(type & 0xF, MbOk);
}

TEST_F(WebBrowserExTest, ConfirmTakesTheHandlersAnswer)
{
    browser.OnShowMessage = [&](const QString &, const QString &, quint32, int &Result, bool &) { Result = IdCancel; };
    const QString file = navPanel + QStringLiteral("/Confirm.htm");
    writeText(file, QStringLiteral("<html><body>a</body></html>"));
    load(QUrl::fromLocalFile(file));
    QVariant answer;
    browser.RunJavaScript(QStringLiteral("confirm('ok?') ? 'yes' : 'no'"),
                                  [&](const QVariant &v) { answer = v; });
    ASSERT_TRUE(waitFor([&] { return answer.isValid(); }));
    EXPECT_EQ(answer.toString(), QStringLiteral("no"));
}

// A page's prompt goes to the handler with the page's default text; the page gets the handler's text
// when it says OK, and null when it cancels.
TEST_F(WebBrowserExTest, PromptTakesTheHandlersAnswer)
{
    const QString file = navPanel + QStringLiteral("/Prompt.htm");
    writeText(file, QStringLiteral("<html><body>a</body></html>"));
    load(QUrl::fromLocalFile(file));
    const struct
    {
        bool ok;
        QString answer;
    } cases[] = {{true, QStringLiteral("默认+8421")}, {false, QStringLiteral("null")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ok);
        QString asked;
        browser.OnShowPrompt = [&](const QString &Text, const QString &, QString &Value, bool &Ok, bool &) {
            asked = Text + QLatin1Char('|') + Value;
            Value += QStringLiteral("+8421");
            Ok = c.ok;
        };
        QVariant answer;
        browser.RunJavaScript(QStringLiteral("String(prompt('请输入附加码', '默认'))"), [&](const QVariant &v) { answer = v; });
        ASSERT_TRUE(waitFor([&] { return answer.isValid(); }));
        EXPECT_EQ(asked, QStringLiteral("请输入附加码|默认"));
        EXPECT_EQ(answer.toString(), c.answer);
    }
}

TEST_F(WebBrowserExTest, ReadsValuesAndCheckedStatesByName)
{
    const QString file = navPanel + QStringLiteral("/Form.htm");
    writeText(file, QStringLiteral("<html><body><form><input name=\"txt\" value=\"12\">"
                                   "<input type=\"radio\" name=\"r1\" checked><input type=\"radio\" name=\"r2\">"
                                   "<select id=\"sel\"><option value=\"轿车\" selected>轿车</option></select>"
                                   "</form></body></html>"));
    load(QUrl::fromLocalFile(file));
    TElementValues values;
    bool done = false;
    browser.ReadElements({QStringLiteral("txt"), QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("sel"),
                          QStringLiteral("none")},
                         [&](const TElementValues &v) {
                             values = v;
                             done = true;
                         });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(values[QStringLiteral("txt")].Value, QStringLiteral("12"));
    EXPECT_TRUE(values[QStringLiteral("r1")].Checked);
    EXPECT_FALSE(values[QStringLiteral("r2")].Checked);
    EXPECT_EQ(values[QStringLiteral("sel")].Value, QStringLiteral("轿车"));
    EXPECT_FALSE(values[QStringLiteral("none")].Found);
}

// A page's script that moves on every key: a space typed into a field, or a held key's repeats, are
// no action of the user's on a link; Enter on a focused link is, once.
TEST_F(WebBrowserExTest, OnlyAKeyOnALinkOrButtonCountsAsTheUsersAction)
{
    QList<QUrl> taken;
    int asked = 0;
    browser.OnBeforeNavigate = [&](const QUrl &, const QUrl &Target, TWebBrowserEx::NavigationType, bool, bool &Cancel) {
        if (Target.port() != 1)
            return;
        Cancel = true;
        ++asked;
        browser.TakeUserAction([&taken, Target](bool Taken) {
            if (Taken)
                taken << Target;
        });
    };
    TinyServer server;
    server.Body = QStringLiteral(
        "<html><body><input id=\"f\" style=\"position:absolute;left:10px;top:10px;width:200px;height:30px\">"
        "<a id=\"l\" href=\"http://127.0.0.1:1/link\" style=\"position:absolute;left:10px;top:80px\">link</a>"
        "<script>var n=0;document.addEventListener('keydown',function(e){"
        "if(e.key===' ')location.href='http://127.0.0.1:1/key'+(n++);});</script></body></html>");
    browser.show();
    browser.activateWindow();
    load(QUrl(server.base() + QStringLiteral("page.htm")));
    QWidget *input = browser.InputWidget();
    auto press = [&](Qt::Key Key, const QString &Text, bool Repeat) {
        QKeyEvent down(QEvent::KeyPress, Key, Qt::NoModifier, Text, Repeat);
        QCoreApplication::sendEvent(input, &down);
        QKeyEvent up(QEvent::KeyRelease, Key, Qt::NoModifier, Text, Repeat);
        QCoreApplication::sendEvent(input, &up);
    };
    auto focused = [&] {
        QVariant id;
        browser.RunJavaScript(QStringLiteral("document.activeElement ? document.activeElement.id : ''"),
                                      [&](const QVariant &v) { id = v; });
        waitFor([&] { return id.isValid(); });
        return id.toString();
    };

    // The user clicks into the field (again, while a busy page has not laid it out to take the click)
    // and types a space, then holds the space key.
    ASSERT_TRUE(waitFor([&] {
        if (focused() == QLatin1String("f"))
            return true;
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(100, 25));
        return false;
    }));
    press(Qt::Key_Space, QStringLiteral(" "), false);
    ASSERT_TRUE(waitFor([&] { return asked >= 1; }));
    for (int i = 0; i < 10; ++i)
        press(Qt::Key_Space, QStringLiteral(" "), true);
    ASSERT_TRUE(waitFor([&] { return asked >= 11; }));
    pump(300);
    EXPECT_TRUE(taken.isEmpty()) << taken.size();

    // Tab to the link and Enter: the link opens once.
    press(Qt::Key_Tab, QStringLiteral("\t"), false);
    ASSERT_TRUE(waitFor([&] { return focused() == QLatin1String("l"); }));
    press(Qt::Key_Return, QStringLiteral("\r"), false);
    ASSERT_TRUE(waitFor([&] { return !taken.isEmpty(); }));
    pump(300);
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken[0].path(), QStringLiteral("/link"));

    // A space held on the link: its first press is the user's, its repeats are not.
    const int before = asked;
    press(Qt::Key_Space, QStringLiteral(" "), false);
    for (int i = 0; i < 9; ++i)
        press(Qt::Key_Space, QStringLiteral(" "), true);
    ASSERT_TRUE(waitFor([&] { return asked >= before + 10; }));
    pump(300);
    EXPECT_EQ(taken.size(), 2);
}

// The page as the user meets it, row by row: what the user does on it, then the key the page's own
// script answers by moving on (and the element the key reached), and whether that counts as the
// user's action. Only a link or button the user put the focus on counts.
struct KeyRow
{
    const char *what;
    QString markup;        // the page's own elements and scripts
    QList<QPoint> clicks;  // where the user clicks first
    QList<Qt::Key> typed;  // then the keys typed before the last one
    Qt::Key last;
    int waitMs;            // time the page's own script takes before the user starts
    bool taken;
    int pauseMs = 0;       // the user's pause before the last key
    bool clickAgain = false; // the user clicks the first spot again before the last key
};

TEST_F(WebBrowserExTest, AKeyCountsOnlyOnALinkOrButtonTheUserFocused)
{
    const QString box = QStringLiteral("style=\"position:absolute;left:10px;top:10px;width:200px;height:30px\"");
    const QString link = QStringLiteral("<a id=\"l\" href=\"http://127.0.0.1:1/link\" style=\"position:absolute;left:10px;top:80px\">link</a>");
    const QString fieldButton = QStringLiteral(
        "<button id=\"b\" style=\"position:absolute;left:10px;top:10px;width:200px;height:30px;border:2px inset;"
        "background:white;text-align:left\"></button><script>document.getElementById('b').addEventListener('keydown',"
        "function(e){if(e.key.length===1)this.textContent+=e.key;});</script>");
    const KeyRow rows[] = {
        {"a field inside a closed shadow root",
         QStringLiteral("<div id=\"h\" %1></div><script>var r=document.getElementById('h').attachShadow({mode:'closed'});"
                        "r.innerHTML='<input style=\"width:190px;height:26px\">';</script>").arg(box),
         {QPoint(100, 25)}, {}, Qt::Key_Space, 0, false},
        {"a focusable box the page fills from the keys",
         QStringLiteral("<div id=\"d\" tabindex=\"0\" %1></div><script>document.getElementById('d').addEventListener("
                        "'keydown',function(e){this.textContent+=e.key;});</script>").arg(box),
         {QPoint(100, 25)}, {}, Qt::Key_Space, 0, false},
        {"a page that moves the focus to a link when a key is let go",
         QStringLiteral("<input id=\"f\" %1>%2<script>document.addEventListener('keyup',function(){"
                        "document.getElementById('l').focus();});</script>").arg(box, link),
         {QPoint(100, 25)}, {Qt::Key_A}, Qt::Key_Space, 0, false},
        {"a link the page's script focused before the first key",
         QStringLiteral("%1<script>setTimeout(function(){document.getElementById('l').focus();},100);</script>").arg(link),
         {}, {}, Qt::Key_Return, 600, false},
        {"a field the page's script focused before the first key",
         QStringLiteral("<input id=\"f\" %1><script>setTimeout(function(){document.getElementById('f').focus();},100);"
                        "</script>").arg(box),
         {}, {}, Qt::Key_Space, 600, false},
        {"a button in an open shadow root, reached with Tab",
         QStringLiteral("<div id=\"h\" %1></div><script>var r=document.getElementById('h').attachShadow({mode:'open'});"
                        "r.innerHTML='<button>go</button>';</script>").arg(box),
         {QPoint(300, 250)}, {Qt::Key_Tab}, Qt::Key_Return, 0, true},
        {"a link reached with Tab", link, {QPoint(300, 250)}, {Qt::Key_Tab}, Qt::Key_Space, 0, true},
        // A button drawn as a field, whose own script writes the keys into it: a space or Enter after
        // letters typed into it is typing; the same button clicked and pressed at once is a press, and
        // so is a button reached with Tab from a field typed into.
        {"a button drawn as a field, a space typed after a letter", fieldButton, {QPoint(100, 25)}, {Qt::Key_A}, Qt::Key_Space, 0, false},
        {"a button drawn as a field, words typed", fieldButton, {QPoint(100, 25)}, {Qt::Key_A, Qt::Key_Space, Qt::Key_A},
         Qt::Key_Space, 0, false},
        {"a button drawn as a field, Enter after a letter", fieldButton, {QPoint(100, 25)}, {Qt::Key_A}, Qt::Key_Return, 0, false},
        {"a button drawn as a field, clicked and pressed", fieldButton, {QPoint(100, 25)}, {}, Qt::Key_Space, 0, true},
        // Typing goes on after a pause: a space or Enter two seconds and more after the last
        // letter is typing still, until the user gives the button the focus again.
        {"a button drawn as a field, a space after a pause", fieldButton, {QPoint(100, 25)}, {Qt::Key_A}, Qt::Key_Space, 0,
         false, 2200},
        {"a button drawn as a field, Enter after a pause", fieldButton, {QPoint(100, 25)}, {Qt::Key_A, Qt::Key_Space},
         Qt::Key_Return, 0, false, 2200},
        {"a button drawn as a field, typed into, clicked again and pressed", fieldButton, {QPoint(100, 25)}, {Qt::Key_A},
         Qt::Key_Space, 0, true, 2200, true},
        {"a button reached with Tab from a field typed into",
         QStringLiteral("<input id=\"f\" %1><button id=\"b\" style=\"position:absolute;left:10px;top:80px\">go</button>").arg(box),
         {QPoint(100, 25)}, {Qt::Key_A, Qt::Key_Tab}, Qt::Key_Space, 0, true},
    };
    browser.show();
    browser.activateWindow();
    for (const KeyRow &row : rows) {
        SCOPED_TRACE(row.what);
        int asked = 0;
        int answered = 0;
        QList<QUrl> taken;
        browser.OnBeforeNavigate = [&](const QUrl &, const QUrl &Target, TWebBrowserEx::NavigationType, bool, bool &Cancel) {
            if (Target.port() != 1)
                return;
            Cancel = true;
            ++asked;
            browser.TakeUserAction([&, Target](bool Taken) {
                ++answered;
                if (Taken)
                    taken << Target;
            });
        };
        TinyServer server;
        server.Body = QStringLiteral("<html><body>%1<script>var n=0;addEventListener('keydown',function(){window.keyed=true;});"
                                     "document.addEventListener('keydown',function(e){"
                                     "if(e.key===' '||e.key==='Enter')location.href='http://127.0.0.1:1/key'+(n++);});"
                                     "</script></body></html>")
                          .arg(row.markup);
        load(QUrl(server.base() + QStringLiteral("page.htm")));
        pump(row.waitMs);
        QWidget *input = browser.InputWidget();
        const auto press = [&](Qt::Key Key) {
            const QString text = Key == Qt::Key_Space ? QStringLiteral(" ")
                : Key == Qt::Key_Return               ? QStringLiteral("\r")
                : Key == Qt::Key_Tab                  ? QStringLiteral("\t")
                : Key == Qt::Key_A                    ? QStringLiteral("a")
                                                      : QString();
            QKeyEvent down(QEvent::KeyPress, Key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(input, &down);
            QKeyEvent up(QEvent::KeyRelease, Key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(input, &up);
        };
        // The view takes input only a moment after the load: Shift is pressed until the page has
        // seen a key (Shift moves no focus and is no action).
        ASSERT_TRUE(waitFor(
            [&] {
                press(Qt::Key_Shift);
                QVariant seen;
                browser.RunJavaScript(QStringLiteral("!!window.keyed"), [&](const QVariant &v) { seen = v; });
                waitFor([&] { return seen.isValid(); });
                return seen.toBool();
            }));
        for (const QPoint &at : row.clicks)
            QTest::mouseClick(input, Qt::LeftButton, {}, at);
        pump(200);
        for (Qt::Key key : row.typed) {
            press(key);
            pump(200);
        }
        pump(row.pauseMs); // at least this long: a busier machine only makes the pause longer
        if (row.clickAgain) {
            QTest::mouseClick(input, Qt::LeftButton, {}, row.clicks.value(0));
            pump(200);
        }
        press(row.last);
        ASSERT_TRUE(waitFor([&] { return asked >= 1 && answered >= asked; }));
        pump(200);
        EXPECT_EQ(taken.size(), row.taken ? 1 : 0);
    }
}

TEST_F(WebBrowserExTest, NoDocumentBeforeTheFirstNavigation)
{
    EXPECT_FALSE(browser.HasDocument());
    EXPECT_FALSE(browser.Print());
}

// A page with a picture and a script: with the defaults both come; without pictures and scripts
// (as the download browser has it) the picture is never asked for and the script never runs.
TEST_F(WebBrowserExTest, NoScriptsTurnsScriptsAndPicturesOff)
{
    const struct
    {
        const char *name;
        quint32 controls;
        bool loads;
    } cases[] = {{"defaults", dlImages | dlVideos | dlBGSounds, true}, {"no scripts, no pictures", dlNoScripts | dlNoJava, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TinyServer server;
        server.Body = QStringLiteral("<html><head><title>before</title></head><body><img src=\"/p.png\">"
                                     "<script>document.title='ran'</script></body></html>");
        browser.SetDownloadControls(c.controls);
        // The document is complete once its pictures came, or were never asked for.
        load(QUrl(server.base() + QStringLiteral("page.htm")));
        EXPECT_EQ(server.Paths.contains(QStringLiteral("/p.png")), c.loads);
        EXPECT_EQ(browser.title(), c.loads ? QStringLiteral("ran") : QStringLiteral("before"));
    }
}

} // namespace
} // namespace web_browser_ex_test
