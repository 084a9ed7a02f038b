// Whether the web engine may start, and a browser where it may not: it says so in Chinese, starts
// nothing, and every call on it is harmless.
#include "BrowserEngine.h"
#include "WebBrowserEx.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace browser_engine_test {

namespace {

using browserengine::Decide;
using browserengine::TEngineFacts;
using browserengine::TEngineStart;

struct Case
{
    const char *name;
    TEngineFacts facts;
    TEngineStart start;
};

// Root, user's own flags, sandbox usable, helper found.
const Case cases[] = {
    {"RootWithoutFlags", {true, false, false, true}, TEngineStart::WithoutSandbox},
    {"PlainUserWithNamespaces", {false, false, true, true}, TEngineStart::Sandboxed},
    {"PlainUserWithoutNamespaces", {false, false, false, true}, TEngineStart::Unavailable},
    {"PlainUserWhoSwitchedTheSandboxOff", {false, true, false, true}, TEngineStart::WithoutSandbox},
    {"NoHelperProgram", {true, true, true, false}, TEngineStart::Unavailable},
};

class EngineAvailability : public ::testing::Test
{
protected:
    void TearDown() override { browserengine::SetAvailable(true); }
};

} // namespace

TEST(BrowserEngine, TheSandboxIsOffOnlyAsRootOrByTheUsersOwnChoice)
{
    for (const Case &c : cases)
        EXPECT_EQ(Decide(c.facts), c.start) << c.name;
}

TEST_F(EngineAvailability, ABrowserWithoutTheEngineSaysSoAndStartsNothing)
{
    browserengine::SetAvailable(false);
    QWidget host;
    host.resize(400, 300);
    auto *browser = new TWebBrowserEx(&host);
    browser->resize(400, 300);
    host.show();
    QApplication::processEvents();

    EXPECT_FALSE(browser->EngineAvailable());
    auto *notice = browser->findChild<QLabel *>(QStringLiteral("lblWebUnavailable"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), browserengine::UnavailableText());
    EXPECT_TRUE(notice->text().contains(QStringLiteral("网页")));
    EXPECT_EQ(notice->geometry(), browser->rect());

    // Every call that would start the engine is harmless.
    browser->NavigateUrl(QStringLiteral("https://127.0.0.1/"));
    browser->LoadHtmlString(QStringLiteral("<p>x</p>"));
    browser->reload();
    browser->back();
    browser->forward();
    browser->stop();
    browser->SetHostCSS(QStringLiteral("body{}"));
    bool read = false;
    browser->ReadElements({QStringLiteral("a")}, [&](const TElementValues &) { read = true; });
    QApplication::processEvents();
    EXPECT_FALSE(read);
    EXPECT_TRUE(browser->url().isEmpty());
    EXPECT_FALSE(browser->CanGoBack());
    EXPECT_FALSE(browser->HasDocument());
    EXPECT_FALSE(browser->Print());
    browser->hide();
    browser->show();
    QApplication::processEvents();
    // No view of a page was ever made inside it: only the notice.
    EXPECT_EQ(browser->findChildren<QWidget *>().size(), 1);
    delete browser;
}

} // namespace browser_engine_test
