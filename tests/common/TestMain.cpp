// Test entry: a headless QApplication, so that widget code can be exercised offscreen. Windows that
// hold a web view start the engine, which wants shared GL contexts before the application is made and
// no sandbox when the tests run as root. Each test process gets a home and user folders of its own, so
// that settings, books and locks one test binary leaves behind never reach another running beside it or
// a later run. Every close of a descriptor passes the lock watch (LockWatch.h).
#include "LockWatch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

int main(int argc, char **argv)
{
    testenv::WatchLocks();
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/larkspend-test-XXXXXX"));
    if (home.isValid() && qEnvironmentVariableIsEmpty("LARKSPEND_TEST_KEEP_HOME")) {
        const auto folder = [&home](const char *Name) {
            const QString path = home.filePath(QString::fromLatin1(Name));
            QDir().mkpath(path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            return QFile::encodeName(path);
        };
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", folder(".config"));
        qputenv("XDG_DATA_HOME", folder(".local/share"));
        qputenv("XDG_CACHE_HOME", folder(".cache"));
        qputenv("XDG_RUNTIME_DIR", folder("runtime"));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", geteuid() == 0 ? "--no-sandbox --disable-gpu" : "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
