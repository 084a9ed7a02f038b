// The real main program, started as the README's run command starts it (as CI runs it: as root, with
// no flags of the test's own for the web engine) on an X display with a window manager: it opens its
// book, its web pages start, and it keeps running with its main window.
#include "Book.h"
#include "ErrProcess.h"
#include "IniUnt.h"
#include "GlobalVar.h"
#include "SettingUT.h"
#include "tvUtils.h"
#include "WindowMessages.h"

#include "TestEnv.h"
#include "XDesktop.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace real_program_start_test {

namespace {

// The process IDs whose parent is Parent and whose name begins with Name.
bool hasChildNamed(qint64 Parent, const QByteArray &Name)
{
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number)
            continue;
        const QByteArray stat = testenv::readAll(QStringLiteral("/proc/%1/stat").arg(entry));
        const qsizetype open = stat.indexOf('(');
        const qsizetype close = stat.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QByteArray comm = stat.mid(open + 1, close - open - 1);
        const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
        if (rest.size() > 1 && rest.at(1).toLongLong() == Parent && comm.startsWith(Name))
            return true;
    }
    return false;
}

} // namespace

TEST(RealProgramStartTest, OpensItsBookAndWebPagesAsTheRunCommandStartsIt)
{
    testenv::XDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();

    // The user has started the program once (its set-up wizard waits for a person) and keeps a book:
    // made here by the program's own settings and book, in this test's own user folders.
    const QString program = QStringLiteral(LARKSPEND_PROGRAM);
    const QString install = QFileInfo(QFileInfo(program).absolutePath()).absolutePath();
    QString bookFile;
    {
        const MessageBoxHook saved = GetMessageBoxHook();
        SetMessageBoxHook([](const QString &, const QString &, int) { return IDOK; });
        TSettings settings(false, install);
        QDir().mkpath(settings.GetUserDataPath());
        bookFile = settings.GetUserDataPath() + QStringLiteral("我的家.ls4");
        TBook book(settings.DBConnect());
        ASSERT_TRUE(book.CreateBook(bookFile));
        settings.SetDefaultDB(bookFile);
        // No service of the maker is asked: its address is a port here where nothing listens.
        settings.IniFile()->WriteString(QStringLiteral("Larkspend"), QStringLiteral("ServiceURL"),
                                        QStringLiteral("https://127.0.0.1:9"));
        SetMessageBoxHook(saved);
    }

    QProcessEnvironment env = desktop.environment(QProcessEnvironment::systemEnvironment());
    env.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")); // the test's own, not the program's
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(program, {});
    ASSERT_TRUE(run.waitForStarted(10000));
    struct Stop
    {
        QProcess &process;
        ~Stop()
        {
            process.kill();
            process.waitForFinished(10000);
        }
    } stop{run};

    // The book open, the main window there, and the web engine's helper started for the pages.
    bool shown = false;
    QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired() && run.state() == QProcess::Running) {
        if (TBook::IsBookOpenElsewhere(bookFile) && win::FindWindowOfClass(MainWindowClass)
            && hasChildNamed(run.processId(), "QtWebEngineProc")) {
            shown = true;
            break;
        }
        run.waitForFinished(200);
    }
    ASSERT_EQ(run.state(), QProcess::Running) << "the program ended with status " << run.exitCode();
    ASSERT_TRUE(shown) << "no book, main window or web pages within two minutes";
    // The engine's start has come and gone, and the program runs on.
    run.waitForFinished(4000);
    EXPECT_EQ(run.state(), QProcess::Running) << "the program ended with status " << run.exitCode();
    EXPECT_TRUE(win::FindWindowOfClass(MainWindowClass));
}

} // namespace real_program_start_test
