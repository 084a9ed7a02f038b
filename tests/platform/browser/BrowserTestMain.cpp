// Test entry of the browser tests: the engine needs shared GL contexts asked for before the
// application is made (as the program's start asks for them), and cannot use its sandbox when the
// tests run as root.
#include "BrowserEngine.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <unistd.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    else
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    browserengine::DeferSharedContext();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
