// The web engine at the start: no program or plug-in of the installation links it (only the web
// library does), and a start before any web page maps none of it: the main window up on its book,
// with its home page and side bar, has no library of the engine in the process; the first web page
// shown loads it and shows its page.
#include "MainFormFixture.h"

#include "NavigateFm.h"
#include "ProgramPages.h"
#include "WebBrowserEx.h"

#include "EventWait.h"
#include "MappedLibraries.h"

#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace web_engine_at_start_test {

namespace {

using testwait::waitFor;

class WebEngineAtStartTest : public shelltest::MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The installation's own pages, the handbook among them.
        ASSERT_TRUE(shelltest::copyProgramPages(install));
    }
};

} // namespace

TEST(WebEngineLinks, OnlyTheWebLibraryOfTheInstallationLinksTheEngine)
{
    const QString program = QFileInfo(QStringLiteral(LARKSPEND_PROGRAM)).absolutePath();
    const QString plugins = QFileInfo(program).absolutePath() + QStringLiteral("/Plugin");
    for (const QString &file : {program + QStringLiteral("/Larkspend4"), program + QStringLiteral("/Kobbin"),
                                plugins + QStringLiteral("/libFerrow.so"), plugins + QStringLiteral("/libGalvick.so"),
                                plugins + QStringLiteral("/libHaspel.so")}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QFileInfo::exists(file));
        EXPECT_EQ(testenv::linkedWebEngine(file).join(QStringLiteral(", ")).toStdString(), "");
    }
    const QStringList library = testenv::linkedWebEngine(program + QStringLiteral("/libWebBrowserEx.so"));
    EXPECT_TRUE(library.contains(QStringLiteral("libQt6WebEngineCore.so.6"))) << library.join(QStringLiteral(", ")).toStdString();
}

TEST_F(WebEngineAtStartTest, AStartMapsNoEngineUntilItsFirstWebPage)
{
    // A later start on the book used last, as the program makes it: the window, its start timer.
    settings->SetDefaultDB(home);
    makeSettings();
    makeForm();
    form->resize(1000, 700);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->StartTimerFired();
    ASSERT_TRUE(openBook().IsOpen());
    ASSERT_TRUE(form->Ctrl()->CurrentPage);
    EXPECT_EQ(currentClass(), QStringLiteral("TFinanceCenterFm"));
    QCoreApplication::processEvents();
    EXPECT_EQ(testenv::mappedWebEngine().join(QStringLiteral(", ")).toStdString(), "");

    // The handbook: a web page, which loads the engine and shows its page.
    ASSERT_TRUE(form->Ctrl()->ShowForm(QStringLiteral("TNavigateFm"), 0, false, 1));
    auto *page = dynamic_cast<TNavigateFm *>(form->Ctrl()->CurrentPage.data());
    ASSERT_NE(page, nullptr);
    TWebBrowserEx *web = page->Browser();
    ASSERT_TRUE(web->EngineAvailable());
    ASSERT_TRUE(waitFor([&] { return web->HasDocument() && !web->IsLoading(); }, 60000));
    EXPECT_TRUE(web->LastLoadOk());
    EXPECT_TRUE(web->url().path().endsWith(QLatin1String("/scdir.htm"))) << web->url().toString().toStdString();
    std::optional<QVariant> text;
    web->RunJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"), [&](const QVariant &v) { text = v; });
    ASSERT_TRUE(waitFor([&] { return text.has_value(); }));
    EXPECT_FALSE(text->toString().trimmed().isEmpty());
    const QStringList mapped = testenv::mappedWebEngine();
    EXPECT_TRUE(mapped.contains(QStringLiteral("libWebBrowserEx.so"))) << mapped.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(mapped.filter(QStringLiteral("libQt6WebEngineCore.so")).size() == 1) << mapped.join(QStringLiteral(", ")).toStdString();
}

} // namespace web_engine_at_start_test
