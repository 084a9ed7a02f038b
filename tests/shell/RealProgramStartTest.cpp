// The real main program, started as the README's run command starts it (as CI runs it: as root, with
// no flags of the test's own for the web engine) on an X display with a window manager: it opens its
// book and keeps running with its main window; a start that shows a web page starts the web engine,
// and a start that shows none (the default one among them) starts no helper of the engine and maps
// none of its libraries.
#include "Book.h"
#include "ErrProcess.h"
#include "IniUnt.h"
#include "GlobalVar.h"
#include "SettingUT.h"
#include "tvUtils.h"
#include "WindowMessages.h"

#include "MappedLibraries.h"
#include "TestEnv.h"
#include "SmallDisk.h"
#include "XDesktop.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <iterator>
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

// The CPU time, in clock ticks, that the process Pid has used so far (-1 when it is gone).
qint64 cpuTicks(qint64 Pid)
{
    const QByteArray stat = testenv::readAll(QStringLiteral("/proc/%1/stat").arg(Pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
    return rest.size() > 12 ? rest.at(11).toLongLong() + rest.at(12).toLongLong() : -1;
}

// The user has started the program once (its set-up wizard waits for a person) and keeps a book:
// made by the program's own settings and book, in the test's own user folders. Style is the side
// bar's: 1 its pages in tabs, 0 its list, -1 as a fresh settings file has it.
QString prepareBook(const QString &Install, int NavBarStyle)
{
    const MessageBoxHook saved = GetMessageBoxHook();
    SetMessageBoxHook([](const QString &, const QString &, int) { return IDOK; });
    TSettings settings(false, Install);
    QDir().mkpath(settings.GetUserDataPath());
    const QString bookFile = settings.GetUserDataPath() + QStringLiteral("我的家.ls4");
    TBook book(settings.DBConnect());
    const bool made = book.CreateBook(bookFile);
    settings.SetDefaultDB(bookFile);
    // No service of the maker is asked: its address is a port here where nothing listens.
    settings.IniFile()->WriteString(QStringLiteral("Larkspend"), QStringLiteral("ServiceURL"),
                                    QStringLiteral("https://127.0.0.1:9"));
    if (NavBarStyle >= 0)
        settings.SetNavBarStyle(quint8(NavBarStyle));
    SetMessageBoxHook(saved);
    return made ? bookFile : QString();
}

// The program as the run command starts it on Desktop (Args as the companion gives them).
void startProgram(QProcess &Run, const testenv::XDesktop &Desktop, const QStringList &Args = {})
{
    QProcessEnvironment env = Desktop.environment(QProcessEnvironment::systemEnvironment());
    env.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")); // the test's own, not the program's
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
    Run.setProcessEnvironment(env);
    Run.setProcessChannelMode(QProcess::ForwardedChannels);
    Run.start(QStringLiteral(LARKSPEND_PROGRAM), Args);
}

// The user's own folders of one test: each start below is a user's of its own.
class UserFolders
{
public:
    UserFolders()
    {
        for (const char *name : Names) {
            m_before.append(qgetenv(name));
            const QString folder = m_root.filePath(QString::fromLatin1(name));
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv(name, QFile::encodeName(folder));
        }
    }
    ~UserFolders()
    {
        for (int i = 0; i < int(std::size(Names)); ++i)
            qputenv(Names[i], m_before.at(i));
    }
    bool ok() const { return m_root.isValid(); }

private:
    static constexpr const char *Names[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"};
    QTemporaryDir m_root;
    QList<QByteArray> m_before;
};

struct Stop
{
    QProcess &process;
    ~Stop()
    {
        process.kill();
        process.waitForFinished(10000);
    }
};

} // namespace

// The companion starts the program on a page of its own: the guide's web page, which starts the engine.
TEST(RealProgramStartTest, OpensItsBookAndWebPagesAsTheRunCommandStartsIt)
{
    testenv::XDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    const QString install = QFileInfo(QFileInfo(QStringLiteral(LARKSPEND_PROGRAM)).absolutePath()).absolutePath();
    const QString bookFile = prepareBook(install, 1);
    ASSERT_FALSE(bookFile.isEmpty());
    QProcess run;
    startProgram(run, desktop, {QStringLiteral("TKobbin"), QStringLiteral("TNavigateFm")});
    ASSERT_TRUE(run.waitForStarted(10000));
    Stop stop{run};

    // The book open, the main window there, and the web engine's helper started for the page.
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
    const QStringList mapped = testenv::mappedWebEngine(run.processId());
    EXPECT_TRUE(mapped.contains(QStringLiteral("libWebBrowserEx.so"))) << mapped.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(mapped.filter(QStringLiteral("libQt6WebEngineCore.so")).size(), 1) << mapped.join(QStringLiteral(", ")).toStdString();
    // The engine's start has come and gone, and the program runs on.
    run.waitForFinished(4000);
    EXPECT_EQ(run.state(), QProcess::Running) << "the program ended with status " << run.exitCode();
    EXPECT_TRUE(win::FindWindowOfClass(MainWindowClass));
}

// A start whose window shows no web page (the home page with its account list, the side bar's pages
// in either style, a fresh settings file's included) starts no helper of the web engine: none is there
// once the program has come to rest.
TEST(RealProgramStartTest, AStartThatShowsNoWebPageStartsNoWebEngine)
{
    const struct
    {
        const char *name;
        int navBarStyle;
    } cases[] = {{"fresh settings", -1}, {"the side bar's list", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UserFolders user;
        ASSERT_TRUE(user.ok());
        testenv::XDesktop desktop;
        ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
        const QString install = QFileInfo(QFileInfo(QStringLiteral(LARKSPEND_PROGRAM)).absolutePath()).absolutePath();
        const QString bookFile = prepareBook(install, c.navBarStyle);
        ASSERT_FALSE(bookFile.isEmpty());
        {
            const TSettings stored(true, install);
            ASSERT_EQ(stored.NavBarStyle(), c.navBarStyle < 0 ? 1 : c.navBarStyle) << "the default is the tab style";
        }
        QProcess run;
        startProgram(run, desktop);
        ASSERT_TRUE(run.waitForStarted(10000));
        Stop stop{run};

        // The book open and the main window there; then at rest: no CPU time used for a whole second.
        bool resting = false;
        qint64 before = -1;
        QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired() && run.state() == QProcess::Running) {
            run.waitForFinished(1000);
            const qint64 now = cpuTicks(run.processId());
            if (TBook::IsBookOpenElsewhere(bookFile) && win::FindWindowOfClass(MainWindowClass) && now >= 0
                && now == before) {
                resting = true;
                break;
            }
            before = now;
        }
        ASSERT_EQ(run.state(), QProcess::Running) << "the program ended with status " << run.exitCode();
        ASSERT_TRUE(resting) << "no book, main window or rest within two minutes";
        EXPECT_FALSE(hasChildNamed(run.processId(), "QtWebEngineProc"));
        EXPECT_EQ(testenv::mappedWebEngine(run.processId()).join(QStringLiteral(", ")).toStdString(), "");
    }
}


// The user's settings folder on a full disk: the program started with a book other than the last
// one opens that book and runs on (the registry cannot remember it: the setting is simply not kept).
TEST(RealProgramStartTest, AFullHomeOpensTheBookOfTheCommandLine)
{
    UserFolders user;
    ASSERT_TRUE(user.ok());
    testenv::SmallDisk disk(qEnvironmentVariable("XDG_CONFIG_HOME"), 4 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    testenv::XDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    const QString install = QFileInfo(QFileInfo(QStringLiteral(LARKSPEND_PROGRAM)).absolutePath()).absolutePath();
    const QString last = prepareBook(install, 0);
    ASSERT_FALSE(last.isEmpty());
    const QString other = QFileInfo(last).absolutePath() + QStringLiteral("/其他.ls4");
    {
        const MessageBoxHook saved = GetMessageBoxHook();
        SetMessageBoxHook([](const QString &, const QString &, int) { return IDOK; });
        TSettings settings(true, install);
        TBook book(settings.DBConnect());
        const bool made = book.CreateBook(other);
        SetMessageBoxHook(saved);
        ASSERT_TRUE(made);
    }
    ASSERT_TRUE(disk.fillLeaving(0));
    QProcess run;
    startProgram(run, desktop, {other});
    ASSERT_TRUE(run.waitForStarted(10000));
    Stop stop{run};

    bool shown = false;
    QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired() && run.state() == QProcess::Running) {
        if (TBook::IsBookOpenElsewhere(other) && win::FindWindowOfClass(MainWindowClass)) {
            shown = true;
            break;
        }
        run.waitForFinished(200);
    }
    ASSERT_EQ(run.state(), QProcess::Running) << "the program ended with status " << run.exitCode() << " ("
                                              << (run.exitStatus() == QProcess::CrashExit ? "crashed" : "exited") << ")";
    EXPECT_TRUE(shown) << "the book of the command line was not open within two minutes";
    run.waitForFinished(2000);
    EXPECT_EQ(run.state(), QProcess::Running);
    EXPECT_EQ(TSettings(true, install).GetDefaultDB(), last) << "nothing could be written";
}

} // namespace real_program_start_test
