// The web library is loaded from the program's own folder only, and only while nobody but root or the
// user may write it or the folders above it: this test program, copied into a folder of its own, runs
// once more there for each case; its browser either shows its page with the library beside it, or
// says in its place why the library was not loaded, and then maps none of the engine.
#include "BrowserFixture.h"
#include "MappedLibraries.h"
#include "WebBrowserEx.h"
#include "WebEngineLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace web_engine_library_test {

namespace {

const char *const CaseVariable = "LARKSPEND_WEB_LIBRARY_CASE";

struct Case
{
    const char *name;
    bool library;      // the library lies beside the program
    mode_t fileMode;   // its mode
    mode_t folderMode; // the mode of the program's folder
    bool loads;
    const char *why; // what the notice says of the library when it is not loaded
};

const Case cases[] = {
    {"beside the program", true, 0755, 0755, true, ""},
    {"missing", false, 0, 0755, false, "不存在"},
    {"writable by others", true, 0757, 0755, false, "可被所有用户写入"},
    {"in a folder others may write", true, 0755, 0777, false, "可被所有用户写入"},
};

} // namespace

TEST(WebEngineLibrary, LoadedOnlyFromTheProgramsOwnFolderUnderTheInstallationsRule)
{
    if (qEnvironmentVariableIsSet(CaseVariable))
        GTEST_SKIP() << "the run of one case itself";
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QString folder = scratch.filePath(QStringLiteral("Program"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString program = folder + QStringLiteral("/test_browser");
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program));
        ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0755), 0);
        if (c.library) {
            const QString library = folder + QLatin1Char('/') + browserengine::EngineLibraryName();
            ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QLatin1Char('/') + browserengine::EngineLibraryName(),
                                    library));
            ASSERT_EQ(::chmod(QFile::encodeName(library).constData(), c.fileMode), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(CaseVariable), QString::number(i));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(program, {QStringLiteral("--gtest_filter=WebEngineLibraryRun.*")});
        ASSERT_TRUE(run.waitForFinished(180000));
        const QString output = QString::fromUtf8(run.readAll());
        EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
}

TEST(WebEngineLibraryRun, TheBrowserShowsItsPageOrSaysWhyNot)
{
    if (!qEnvironmentVariableIsSet(CaseVariable))
        GTEST_SKIP() << "runs in a copy of this program, beside the library of one case";
    const Case &c = cases[qEnvironmentVariableIntValue(CaseVariable)];
    EXPECT_EQ(testenv::mappedWebEngine().join(QStringLiteral(", ")).toStdString(), "");
    TWebBrowserEx browser;
    browser.resize(400, 300);
    ASSERT_EQ(browser.EngineAvailable(), c.loads);
    if (c.loads) {
        bool done = false, ok = false;
        QObject::connect(&browser, &TWebBrowserEx::DocumentComplete, [&](bool Ok) {
            done = true;
            ok = Ok;
        });
        browser.LoadHtmlString(QStringLiteral("<html><head><title>账户</title></head><body>x</body></html>"));
        ASSERT_TRUE(browsertest::waitFor([&] { return done; }, 60000));
        EXPECT_TRUE(ok);
        EXPECT_EQ(browser.title(), QStringLiteral("账户"));
        EXPECT_TRUE(testenv::mappedWebEngine().contains(QStringLiteral("libWebBrowserEx.so")));
        return;
    }
    const auto *notice = browser.findChild<QLabel *>(QStringLiteral("lblWebUnavailable"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("网页功能不可用：网页浏览组件无法载入（"))) << notice->text().toStdString();
    EXPECT_TRUE(notice->text().contains(QString::fromUtf8(c.why))) << notice->text().toStdString();
    EXPECT_TRUE(notice->text().contains(QCoreApplication::applicationDirPath())) << notice->text().toStdString();
    browser.LoadHtmlString(QStringLiteral("<p>x</p>"));
    EXPECT_FALSE(browser.HasDocument());
    EXPECT_EQ(testenv::mappedWebEngine().join(QStringLiteral(", ")).toStdString(), "");
}

} // namespace web_engine_library_test
