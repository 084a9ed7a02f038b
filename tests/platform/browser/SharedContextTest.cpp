// The graphics context the web engine shares with the windows is made by the first browser, not by
// the start: on a real X display (Xvfb with a window manager, tests/common/XDesktop.h) a start that
// shows its windows maps no OpenGL renderer and none of the engine, and a browser made later, after
// the windows were shown and painted, loads the engine and still shows its page, with the context
// made then. This test binary runs once more on
// a display of its own for the part marked for that run; its main starts as the program's does.
#include "BrowserEngine.h"
#include "BrowserFixture.h"
#include "MappedLibraries.h"
#include "WebBrowserEx.h"
#include "XDesktop.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QOpenGLContext>
#include <QWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace shared_context_test {

namespace {

const char *const ChildMark = "LARKSPEND_SHARED_CONTEXT_CHILD";

// The OpenGL libraries the process has mapped (the software renderer and its compiler).
QStringList mappedGraphics()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        const QString path = slash < 0 ? QString() : QString::fromLocal8Bit(line.mid(slash));
        if ((path.contains(QLatin1String("/dri/")) || path.contains(QLatin1String("libLLVM"))
             || path.contains(QLatin1String("libGLX_mesa")))
            && !found.contains(path))
            found << path;
    }
    return found;
}

} // namespace

TEST(SharedContextOnDesktop, MadeByTheFirstBrowserNotByTheStart)
{
    if (qEnvironmentVariableIsSet(ChildMark))
        GTEST_SKIP() << "the run on the desktop itself";
    testenv::XDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    const testenv::XDesktop::Run run = desktop.runThisBinary(ChildMark, QStringLiteral("SharedContextOnDesktopRun.*"));
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.output.toStdString();
}

TEST(SharedContextOnDesktopRun, FirstBrowserAfterTheWindowsMakesItAndShowsItsPage)
{
    if (!qEnvironmentVariableIsSet(ChildMark))
        GTEST_SKIP() << "runs on the test's own X desktop";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(browserengine::Available());

    // The start: a window shown and painted, as the main window and its home page are.
    QLabel window(QStringLiteral("账户"));
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    browsertest::pump(300);
    EXPECT_EQ(mappedGraphics().join(QStringLiteral(", ")).toStdString(), "");
    EXPECT_EQ(testenv::mappedWebEngine().join(QStringLiteral(", ")).toStdString(), "");
    ASSERT_NE(QOpenGLContext::globalShareContext(), nullptr) << "the engine's pages share no context";
    EXPECT_FALSE(QOpenGLContext::globalShareContext()->isValid());

    // Long after, the first web page.
    browsertest::pump(1500);
    TWebBrowserEx browser;
    browser.resize(400, 300);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    bool done = false, ok = false;
    QObject::connect(&browser, &TWebBrowserEx::DocumentComplete, [&](bool Ok) {
        done = true;
        ok = Ok;
    });
    browser.LoadHtmlString(QStringLiteral("<html><body style=\"margin:0;background:#00c000\"></body></html>"));
    ASSERT_TRUE(browsertest::waitFor([&] { return done; }, 60000));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(QOpenGLContext::globalShareContext()->isValid());
    EXPECT_TRUE(testenv::mappedWebEngine().contains(QStringLiteral("libWebBrowserEx.so")));
    // The page is drawn: its green fills the view.
    QColor middle;
    browsertest::waitFor(
        [&] {
            middle = browser.grab().toImage().pixelColor(200, 150);
            return middle == QColor(0, 0xc0, 0);
        },
        20000);
    EXPECT_EQ(middle.name(), QStringLiteral("#00c000"));
    // ... and painted into the window as its other widgets are: the window stays a plain surface,
    // which a repaint of a small part of it (a blinking dot) does not compose anew as a whole.
    ASSERT_NE(browser.windowHandle(), nullptr);
    EXPECT_EQ(browser.windowHandle()->surfaceType(), QSurface::RasterSurface);
}

} // namespace shared_context_test
