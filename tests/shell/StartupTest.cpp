// The start of the program up to its main window: the locale, the setting OnlyOneInstance, the
// command line and the companion's shortcuts.
#include "ColorUnit.h"
#include "CompanionShortcut.h"
#include "SplashUnit.h"
#include "ThemeUI.h"
#include "Startup.h"

#include "PrivateProfile.h"
#include "Registry.h"
#include "SettingUT.h"
#include "TestEnv.h"
#include "tvUtils.h"
#include "WholeFile.h"
#include "Leftovers.h"
#include "ForeignFiles.h"
#include "../platform/win/WinTestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace startup_test {

namespace {

// Fresh user folders (runtime, configuration, data, desktop, the system's data folder) and an
// installation of its own, with message boxes recorded.
class StartupTest : public ::testing::Test
{
protected:
    // The user folders come from userFolders, while the data, system and desktop folders lie in
    // the temporary folder. The environment has to be redirected here, before a test calls
    // start(), so that the shortcuts land where desktopLink() and menuLink() look for them.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        install = folder.file(QStringLiteral("install"));
        for (const char *sub : {"install/Program", "install/Data", "data", "system", "desktop"})
            ASSERT_TRUE(QDir(folder.path()).mkpath(QString::fromLatin1(sub)));
        saveEnv("XDG_DATA_HOME", folder.file(QStringLiteral("data")));
        saveEnv("XDG_DATA_DIRS", folder.file(QStringLiteral("system")));
        // The desktop has no environment variable of its own here: its place is read from the
        // XDG_DESKTOP_DIR line of user-dirs.dirs in the configuration folder, so the file is
        // written there with the test's own folder.
        testenv::writeAll(userFolders.config() + QStringLiteral("/user-dirs.dirs"),
                          QFile::encodeName(QStringLiteral("XDG_DESKTOP_DIR=\"%1\"\n").arg(desktop())));
        m_savedHook = GetMessageBoxHook();
        // The hook answers IDOK at once, so no box waits for a user. Text and flags are appended
        // together, so the same index in boxes and flags_ belongs to one box. The lambda holds
        // this, which is why TearDown must put the former hook back before the fixture goes.
        SetMessageBoxHook([this](const QString &text, const QString &, int flags) {
            boxes << text;
            flags_ << flags;
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(m_savedHook);
        // Going backwards makes the oldest saved value win. If a name were saved twice, first as
        // "a" and then as "b", the loop would write "b" and then "a", which is what the variable
        // held before the test.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            // qgetenv gives an empty array both for an unset variable and for an empty one, so the
            // had flag decides between setting the value back and removing the variable.
            if (it->had)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }
    // The former value is recorded before the new one is put in place. Only the pointer to the
    // name is kept until TearDown, so the name must live that long, as a string literal does.
    void saveEnv(const char *name, const QString &value)
    {
        m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv(name, QFile::encodeName(value));
    }
    QString desktop() const { return folder.file(QStringLiteral("desktop")); }
    QString ini() const { return install + QStringLiteral("/Program/Larkspend.ini"); }
    // The settings file of the user, where the program writes.
    static QString userIni() { return TSettings::UserConfigFolder() + QStringLiteral("/Larkspend.ini"); }
    QString desktopLink() const { return desktop() + QStringLiteral("/TovrinKobbin.desktop"); }
    // The menu entry lies under the folder that SetUp gave to XDG_DATA_HOME, in a subfolder named
    // after the product. Neither applications nor that subfolder is made by SetUp.
    QString menuLink() const
    {
        return folder.file(QStringLiteral("data")) + QStringLiteral("/applications/Tovrin Larkspend Brellan版/TovrinKobbin.desktop");
    }
    QString companion() const { return install + QStringLiteral("/Program/Kobbin"); }
    // Runs the whole start against the test's installation. The two hooks stand in for the theme
    // and splash windows and for the theme installer: the first only counts, the second records
    // the package path and returns a fixed theme name. The default locale is one that the start
    // accepts, so that tests not about the locale get past that check.
    TStartState start(const QStringList &Args, const QLocale &Locale = QLocale(QLocale::Chinese, QLocale::China))
    {
        TStartOptions options;
        options.Args = Args;
        options.Locale = Locale;
        options.DefaultInstallDir = install;
        options.Hooks.CreateThemeAndSplash = [this] { ++themesMade; };
        options.Hooks.InstallThemePackage = [this](const QString &Package) {
            installed << Package;
            return QStringLiteral("蓝色");
        };
        return RunStartup(options);
    }

    ScopedUserFolders userFolders;
    testenv::TempFolder folder;
    QString install;
    QStringList boxes;
    QList<int> flags_;
    QStringList installed;
    int themesMade = 0;

private:
    // One environment variable as it was before saveEnv changed it.
    struct Saved
    {
        const char *name;
        QByteArray value;
        bool had;
    };
    std::vector<Saved> m_saved;
    MessageBoxHook m_savedHook;
};

struct LocaleCase
{
    const char *name;
    QLocale locale;
    bool runs;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case's name in its
// messages. Without it the parameter would be shown as a dump of its bytes.
void PrintTo(const LocaleCase &c, std::ostream *os) { *os << c.name; }

class LocaleTable : public StartupTest, public ::testing::WithParamInterface<LocaleCase>
{
};

TEST_P(LocaleTable, OnlySimplifiedChineseRuns)
{
    const TStartState state = start({}, GetParam().locale);
    // Both sides are booleans, so one line covers both outcomes: for en_US the result is not Run
    // and runs is false, and the two agree.
    EXPECT_EQ(state.Result == TStartResult::Run, GetParam().runs);
    EXPECT_EQ(boxes.contains(WrongLocaleMessage()), !GetParam().runs);
    if (!GetParam().runs) {
        // The comparison with a list of one also proves that the start shows no second box after
        // the refusal.
        EXPECT_EQ(boxes, QStringList{WrongLocaleMessage()});
        EXPECT_EQ(flags_, QList<int>{MB_ICONERROR});
        EXPECT_EQ(state.SettingsObject, nullptr) << "nothing is made before the message";
        // Neither the installation's settings file nor the user's may appear, so a refused start
        // leaves no settings behind.
        EXPECT_FALSE(QFileInfo::exists(ini()));
        EXPECT_FALSE(QFileInfo::exists(userIni()));
    }
}

// The refused cases include Chinese locales with another territory or script, so a check of the
// language alone would not pass this table.
const LocaleCase localeCases[] = {
    {"zh_CN", QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China), true},
    {"en_US", QLocale(QLocale::English, QLocale::UnitedStates), false},
    {"zh_TW", QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan), false},
    {"zh_HK", QLocale(QLocale::Chinese, QLocale::HongKong), false},
};

// The lambda turns the case name into the test's suffix. GoogleTest accepts only letters, digits
// and underscores there and wants each name once, so a new row needs a name of that form.
INSTANTIATE_TEST_SUITE_P(Table, LocaleTable, ::testing::ValuesIn(localeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StartupTest, TheMessageNamesTheRegionalSettings)
{
    // The text is compared character by character, including the \r that separates its lines; a
    // change to \n would fail here.
    EXPECT_EQ(WrongLocaleMessage(),
              QStringLiteral("Tovrin Larkspend Brellan版是针对简体中文版操作系统而设计的应用软件，如果您使用的操作系统就是简体中文版，\r"
                             "您需要在控制面板->区域(和语言)选项->常规页中检查一下区域设置是否为\"中文(中国)\"，\r"
                             "否则界面可能会出现乱码而影响您正常使用软件！"));
}

struct OnlyOneCase
{
    const char *name;
    const char *value; // nullptr: no key
    bool expected;
};

void PrintTo(const OnlyOneCase &c, std::ostream *os) { *os << c.name; }

class OnlyOneInstanceTable : public StartupTest, public ::testing::WithParamInterface<OnlyOneCase>
{
};

TEST_P(OnlyOneInstanceTable, ReadsTheIniFileBeforeTheSettings)
{
    // The file is written with its section but without the key, so that the Missing case reads an
    // existing file that lacks OnlyOneInstance, not an absent file.
    testenv::writeAll(ini(), "[Larkspend]\r\nThemeName=\r\n");
    // A null value skips the write and leaves the key out, while "" writes the key with nothing
    // after it. These are the cases Missing and Empty.
    if (GetParam().value)
        win::writePrivateProfileString(QStringLiteral("Larkspend"), QStringLiteral("OnlyOneInstance"),
                                       QString::fromLatin1(GetParam().value), ini());
    // The function is called directly, without start(), so no settings object has been made when
    // it reads the file.
    EXPECT_EQ(ReadOnlyOneInstance(install), GetParam().expected);
}

// Only "0" turns the setting off. Text that is no number, an empty value and a missing key all
// count as on.
const OnlyOneCase onlyOneCases[] = {
    {"One", "1", true}, {"Zero", "0", false}, {"NotANumber", "x", true}, {"Empty", "", true}, {"Missing", nullptr, true},
};

INSTANTIATE_TEST_SUITE_P(Table, OnlyOneInstanceTable, ::testing::ValuesIn(onlyOneCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The running program's own installation gives the defaults; a folder the registry recorded is not read.
TEST_F(StartupTest, TheRunningProgramsInstallFolderWinsOverTheRecordedOne)
{
    // The two installations disagree on purpose: the recorded one says 0 and the running one says
    // 1. If the recorded folder were read, the result would be false.
    const QString other = folder.file(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("/Program")));
    testenv::writeAll(other + QStringLiteral("/Program/Larkspend.ini"), "[Larkspend]\r\nOnlyOneInstance=0\r\n");
    testenv::writeAll(ini(), "[Larkspend]\r\nOnlyOneInstance=1\r\n");
    win::Registry reg(win::RootKey::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(TLsRegistry::ProductKey(), true));
    ASSERT_TRUE(reg.WriteString(QStringLiteral("InstallDir"), other + QLatin1Char('/')));
    EXPECT_TRUE(ReadOnlyOneInstance(install));
}

TEST_F(StartupTest, ABookOnTheCommandLineBecomesTheLastBook)
{
    const QString old = QDir::currentPath();
    // The book is given as a bare file name, so the current folder must be the test's folder for
    // the start to make the expected full path of it.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const TStartState state = start({QStringLiteral("家.LS4")});
    // The current folder belongs to the whole process. It is put back before the next ASSERT,
    // which would leave the test early on a failure and carry the changed folder into later tests.
    QDir::setCurrent(old);
    ASSERT_EQ(state.Result, TStartResult::Run);
    // The upper-case extension counts as a book as well, and the stored name keeps its case.
    EXPECT_EQ(state.SettingsObject->GetDefaultDB(), folder.file(QStringLiteral("家.LS4")));
    EXPECT_TRUE(installed.isEmpty());
}

// The book named on the command line is the book of this run only: the next start opens it only
// once it has opened (a book the open refuses would be refused again at every start).
TEST_F(StartupTest, ABookOnTheCommandLineIsNotStoredBeforeItOpens)
{
    const QString last = folder.file(QStringLiteral("上次.ls4"));
    // The state is a temporary that ends with this statement, so the first run's settings object
    // is released before the second start reads what was stored.
    start({}).SettingsObject->SetDefaultDB(last);
    const TStartState state = start({folder.file(QStringLiteral("坏的.ls4"))});
    ASSERT_EQ(state.Result, TStartResult::Run);
    EXPECT_EQ(state.SettingsObject->GetDefaultDB(), folder.file(QStringLiteral("坏的.ls4")));
    // The registry is read directly, since the settings object answers with the book of this run
    // and would hide what is really stored.
    TLsRegistry registry;
    ASSERT_TRUE(registry.OpenProductKey(win::RootKey::CurrentUser, false));
    EXPECT_EQ(registry.ReadString(QStringLiteral("DefaultDB")), last);
}

// The start removes what a killed run of the program left wherever it lies (its ledger of work files
// knows which), and nothing else: files of other programs named like its work files stay.
TEST_F(StartupTest, TheStartRemovesWhatAKilledRunLeftAndNothingElse)
{
    const QString out = folder.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    testenv::ForeignFiles others(testenv::ForeignFiles::EveryKindIn(out));
    ASSERT_TRUE(others.Ready());
    // An export killed halfway, in a process of its own, on a file system without unnamed files.
    const pid_t child = ::fork();
    // The child gets its own copy of the process's memory, so NoUnnamedFiles(true) has no effect
    // on the parent. The signal is raised only after all 200000 bytes were accepted; SIGKILL runs
    // no destructor, so nothing tidies up the work file.
    if (child == 0) {
        wholefile_test::NoUnnamedFiles(true);
        TWholeFile export_(out + QStringLiteral("/报表.xls"));
        if (export_.open(QIODevice::WriteOnly) && export_.write(QByteArray(200000, 'x')) == 200000)
            std::raise(SIGKILL);
        ::_exit(1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that could not open or write its file reaches _exit(1) and ends without a signal.
    // This check then stops the test, which would otherwise look for a work file that was perhaps
    // never made.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(RecordedWorkFiles().size(), 1);
    // The path is taken before the start, because the start empties the ledger and the name could
    // not be learned afterwards.
    const QString left = RecordedWorkFiles().constFirst();
    ASSERT_TRUE(QFileInfo::exists(left));

    ASSERT_EQ(start({}).Result, TStartResult::Run);
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_EQ(RecordedWorkFiles(), QStringList());
    ASSERT_TRUE(others.Write());
    others.ExpectWhole("after the start");
}

// The main window's caption leads with the product's title; the start does not make the title the
// application's display name too, which the window system would add to every caption once more.
TEST_F(StartupTest, TheWindowCaptionNamesTheProductOnce)
{
    const TStartState state = start({});
    ASSERT_EQ(state.Result, TStartResult::Run);
    const QString caption = QStringLiteral("%1 - 我的家 - [财务首页]").arg(ProductTitle());
    // What an X11 or Wayland window system shows: the caption, and the display name after it when
    // the program gave one that the caption does not end with.
    const QString display = QGuiApplication::applicationDisplayName();
    // Had the start set the title as display name, the caption, which ends in "]", would not end
    // with it. The title would be appended and counted twice, and the test would fail.
    const bool appended = display != QCoreApplication::applicationName() && !caption.endsWith(display);
    const QString shown = appended ? caption + QStringLiteral(" \u2014 ") + display : caption;
    EXPECT_EQ(shown.count(ProductTitle()), 1) << shown.toStdString();
}

TEST_F(StartupTest, AThemePackageOnTheCommandLineIsInstalled)
{
    const TStartState state = start({folder.file(QStringLiteral("Blue.lf4"))});
    EXPECT_EQ(installed, QStringList{folder.file(QStringLiteral("Blue.lf4"))});
    // The theme name comes from what the install hook returned, not from the package's file name:
    // the package is Blue.lf4 and the name is 蓝色.
    EXPECT_EQ(state.InstalledTheme, QStringLiteral("蓝色"));
}

// The first argument is matched by its file name, with or without a folder and ".exe". The second
// then becomes the start page; without a second argument the page stays empty.
TEST_F(StartupTest, TheCompanionNamesTheStartPage)
{
    EXPECT_EQ(start({QStringLiteral("TKobbin"), QStringLiteral("TRecentRemindsFm")}).StartPage, QStringLiteral("TRecentRemindsFm"));
    EXPECT_EQ(start({QStringLiteral("/x/TKobbin.exe"), QStringLiteral("TPlanListFm")}).StartPage, QStringLiteral("TPlanListFm"));
    EXPECT_TRUE(start({QStringLiteral("tkobbin"), QStringLiteral("TPlanListFm")}).StartPage.isEmpty()) << "exact case";
    EXPECT_TRUE(start({QStringLiteral("TKobbin")}).StartPage.isEmpty());
}

TEST_F(StartupTest, TheProgramsDatesAreYearMonthDayWithASeventyYearWindow)
{
    start({});
    EXPECT_EQ(ProgramDateFormats().ShortDateFormat, QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(ProgramDateFormats().DateSeparator, QLatin1Char('-'));
    EXPECT_EQ(ProgramDateFormats().TwoDigitYearCenturyWindow, 70);
    // The hundred years begin at the current year less the window: 2026 - 70 = 1956. So 56 is
    // 1956, the first year, and 55 falls before it and moves on to 2055.
    EXPECT_EQ(ExpandTwoDigitYear(56, 2026, 70), 1956);
    EXPECT_EQ(ExpandTwoDigitYear(55, 2026, 70), 2055);
    EXPECT_EQ(ExpandTwoDigitYear(99, 2026, 70), 1999);
    EXPECT_EQ(ExpandTwoDigitYear(0, 2026, 70), 2000);
    EXPECT_EQ(ExpandTwoDigitYear(30, 2000, 70), 1930) << "1930 is the first year of the hundred";
    EXPECT_EQ(ExpandTwoDigitYear(29, 2000, 70), 2029);
    // A year already written with four digits is returned unchanged.
    EXPECT_EQ(ExpandTwoDigitYear(2024, 2026, 70), 2024);
}

// --- the companion's shortcuts --------------------------------------------------------------------

TEST_F(StartupTest, TheShortcutsAreMadeOnce)
{
    // The companion must exist as a file, or the start makes no shortcut at all; its content plays
    // no part here.
    testenv::writeAll(companion(), "#!/bin/sh\n");
    TStartState first = start({});
    ASSERT_EQ(first.Result, TStartResult::Run);
    EXPECT_TRUE(QFileInfo(desktopLink()).isFile());
    EXPECT_TRUE(QFileInfo(menuLink()).isFile());
    EXPECT_TRUE(first.SettingsObject->GetQuickBuilded());
    // The default is an empty string, so a missing key cannot pass for the expected "1".
    EXPECT_EQ(win::getPrivateProfileString(QStringLiteral("Larkspend"), QStringLiteral("QuickBuilded"), QString(), userIni()),
              QStringLiteral("1"));
    EXPECT_FALSE(QFileInfo::exists(ini()));
    // The first run's settings object is released before the next start, as it would be between
    // two runs of the program.
    first.SettingsObject.reset();

    // With both files gone, only the stored QuickBuilded flag can keep the second start from
    // making them again.
    QFile::remove(desktopLink());
    QFile::remove(menuLink());
    TStartState second = start({});
    EXPECT_FALSE(QFileInfo::exists(desktopLink()));
    EXPECT_FALSE(QFileInfo::exists(menuLink()));
}

TEST_F(StartupTest, NoShortcutIsMadeWhenTheSystemMenuHasOne)
{
    testenv::writeAll(companion(), "#!/bin/sh\n");
    // This lies under the folder given as XDG_DATA_DIRS, where entries installed for all users are
    // found.
    const QString system = folder.file(QStringLiteral("system/applications/Tovrin Larkspend Brellan版"));
    ASSERT_TRUE(QDir().mkpath(system));
    testenv::writeAll(system + QStringLiteral("/TovrinKobbin.desktop"), "[Desktop Entry]\n");
    TStartState state = start({});
    EXPECT_FALSE(QFileInfo::exists(desktopLink()));
    EXPECT_FALSE(QFileInfo::exists(menuLink()));
    // The flag is set although nothing was made: finding an existing entry settles the matter just
    // as making the shortcuts does.
    EXPECT_TRUE(state.SettingsObject->GetQuickBuilded());
}

TEST_F(StartupTest, NoShortcutIsMadeWhenTheUsersMenuHasOne)
{
    testenv::writeAll(companion(), "#!/bin/sh\n");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(menuLink()).path()));
    testenv::writeAll(menuLink(), "[Desktop Entry]\n");
    TStartState state = start({});
    EXPECT_FALSE(QFileInfo::exists(desktopLink()));
    // The entry that was there must keep its bytes, which shows that it was not overwritten.
    EXPECT_EQ(testenv::readAll(menuLink()), QByteArray("[Desktop Entry]\n"));
    EXPECT_TRUE(state.SettingsObject->GetQuickBuilded());
}

TEST_F(StartupTest, WithoutTheCompanionNothingIsMade)
{
    TStartState state = start({});
    EXPECT_FALSE(QFileInfo::exists(desktopLink()));
    EXPECT_FALSE(QFileInfo::exists(menuLink()));
    // Without the companion the flag stays false, unlike in the cases where a menu entry was
    // found.
    EXPECT_FALSE(state.SettingsObject->GetQuickBuilded());
}

TEST_F(StartupTest, AShortcutStartsTheCompanionInItsFolder)
{
    // The path holds a space, a dollar sign and quotes, which all need care in a desktop entry.
    // The target is never created, so the function does not depend on its existence.
    const QString target = folder.file(QStringLiteral("my $dir \"x\"/Kobbin"));
    // The last argument chooses the place: 1 is the desktop and 2 the user's menu. Other numbers,
    // such as the 3 below, are refused.
    ASSERT_TRUE(CreateCompanionShortcut(target, QStringLiteral("TovrinKobbin"), 1));
    const QString entry = QString::fromUtf8(testenv::readAll(desktopLink()));
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\nName=TovrinKobbin\n")));
    // In the Exec key the reserved characters are escaped, and each backslash written twice.
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"%1\"\n")
                                   .arg(QString(target).replace(QLatin1Char('$'), QStringLiteral("\\\\$"))
                                            .replace(QLatin1Char('"'), QStringLiteral("\\\\\"")))))
        << entry.toStdString();
    // The Path key takes the folder as it is, without the quoting and escaping that Exec needs.
    EXPECT_TRUE(entry.contains(QStringLiteral("Path=%1\n").arg(QFileInfo(target).path())));
    EXPECT_TRUE(QFileInfo(desktopLink()).permissions() & QFileDevice::ExeOwner);
    EXPECT_FALSE(CreateCompanionShortcut(target, QStringLiteral("TovrinKobbin"), 3));
    // A desktop entry is read line by line, so a line break in the target would end the Exec key
    // early and start a line of its own. Such a target is refused and no menu entry is left.
    EXPECT_FALSE(CreateCompanionShortcut(QStringLiteral("/a\nb"), QStringLiteral("TovrinKobbin"), 2));
    EXPECT_FALSE(QFileInfo::exists(menuLink()));
}

// The menu's folders that the shortcut makes are the user's alone under any umask: a launcher another
// member of a shared group put there would be started as the user's.
TEST_F(StartupTest, TheMenuFoldersTheShortcutMakesAreTheUsersAlone)
{
    const QString menu = QFileInfo(menuLink()).absolutePath();
    const QString applications = QFileInfo(menu).absolutePath();
    // Both folders must be absent, since the permissions of folders that already existed would say
    // nothing about how the function makes them.
    QDir(applications).removeRecursively();
    // Under 002 a plain mkdir with mode 0777 would give 0775, which lets the group write. The test
    // therefore fails unless the function limits the mode itself. The umask belongs to the process
    // and is put back before the next ASSERT can leave the test.
    const mode_t mask = ::umask(002);
    const bool made = CreateCompanionShortcut(folder.file(QStringLiteral("Kobbin")), QStringLiteral("TovrinKobbin"), 2);
    ::umask(mask);
    ASSERT_TRUE(made);
    for (const QString &path : {applications, menu}) {
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        // 077 covers all rights of group and others, so a mode of 0700 passes and 0750 does not.
        EXPECT_EQ(st.st_mode & 077, 0u) << path.toStdString() << " " << std::oct << st.st_mode;
    }
}

} // namespace

namespace {

TEST_F(StartupTest, TheUpdateChecksRunAsTheSettingsSayOneAfterTheOther)
{
    TStartState state = start({});
    ASSERT_TRUE(state.SettingsObject);
    TSettings &settings = *state.SettingsObject;
    QStringList ran;
    // The upgrade check only stores its callback here, so the test itself decides when that check
    // ends and can look at the state in between.
    std::function<void(bool)> upgradeDone;
    TUpdateChecks checks;
    checks.CheckUpgrade = [&](std::function<void(bool)> Done) {
        ran << QStringLiteral("upgrade");
        upgradeDone = std::move(Done);
    };
    checks.CheckPlugins = [&ran](std::function<void()> Done) {
        // The callback may be empty, and calling an empty std::function throws, so it is tested
        // first.
        ran << QStringLiteral("plugins");
        if (Done)
            Done();
    };
    settings.SetAutoUpgrade(false);
    settings.SetAutoCheckPluginUpdateInfo(false);
    RunUpdateChecks(settings, checks);
    EXPECT_TRUE(ran.isEmpty());
    // Both on: the call returns while the upgrade check waits; the plug-ins are asked once it ended.
    settings.SetAutoUpgrade(true);
    settings.SetAutoCheckPluginUpdateInfo(true);
    RunUpdateChecks(settings, checks);
    EXPECT_EQ(ran, QStringList{QStringLiteral("upgrade")});
    ASSERT_TRUE(upgradeDone);
    // The plug-ins are asked even when the upgrade check reports false.
    upgradeDone(false);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("upgrade"), QStringLiteral("plugins")}));
    // Only the plug-ins: asked at once.
    ran.clear();
    settings.SetAutoUpgrade(false);
    RunUpdateChecks(settings, checks);
    EXPECT_EQ(ran, QStringList{QStringLiteral("plugins")});
    // Both members are empty functions here while the plug-in setting is still on, so
    // RunUpdateChecks has to test them before calling.
    RunUpdateChecks(settings, TUpdateChecks()); // nothing to run yet: nothing happens
}

} // namespace

namespace {

TEST_F(StartupTest, TheSchemeTheHolderAndTheSplashAreMadeOnceTheSettingsExist)
{
    // The options are filled by hand because start() would set the hooks. Without them RunStartup
    // makes the real scheme, theme holder and splash.
    TStartOptions options;
    options.Locale = QLocale(QLocale::Chinese, QLocale::China);
    options.DefaultInstallDir = install;
    // These objects are globals. The test needs a process in which none is left over, which is
    // also why it frees them itself further down.
    ASSERT_EQ(ColorScheme, nullptr);
    TStartState state = RunStartup(options);
    EXPECT_NE(ColorScheme, nullptr);
    EXPECT_NE(ThemeUIFm, nullptr);
    ASSERT_NE(SplashForm, nullptr);
    EXPECT_TRUE(SplashForm->isVisible());
    FreeSplash();
    FreeThemeHolder();
    FreeColorScheme();
    // From here on start() is used, with its counting hook: a refused locale must leave the count
    // at 0, and an accepted one raises it to 1.
    EXPECT_EQ(start({}, QLocale(QLocale::English, QLocale::UnitedStates)).Result, TStartResult::WrongLocale);
    EXPECT_EQ(themesMade, 0) << "not on a wrong locale";
    start({});
    EXPECT_EQ(themesMade, 1);
}


// A home whose disk refuses the settings' writes (full, turned read-only, broken), each write of
// the start and of its end failing in turn: the start goes on with the book or the theme of its
// command line (the setting is simply not kept), and the settings stay readable as they were or
// with the new value.
struct HomeCase
{
    const char *Name;
    int Errno;
    const char *Arg; // the command line's first argument, in the test's folder; empty: none
    bool New = false; // a new user: no start has written the settings yet
};

void PrintTo(const HomeCase &c, std::ostream *os) { *os << c.Name; }

class RefusingHomeTable : public StartupTest, public ::testing::WithParamInterface<HomeCase>
{
};

TEST_P(RefusingHomeTable, NoRefusedSettingEndsTheStart)
{
    const HomeCase &c = GetParam();
    const QString last = c.New ? QString() : folder.file(QStringLiteral("上次.ls4"));
    if (!c.New) {
        // The block ends the first run's settings object before any write is made to fail. A new
        // user skips this step, so last stays empty.
        TStartState first = start({});
        first.SettingsObject->SetDefaultDB(last);
    }
    const QString arg = QString::fromUtf8(c.Arg).isEmpty() ? QString() : folder.file(QString::fromUtf8(c.Arg));
    const QStringList args = arg.isEmpty() ? QStringList() : QStringList{arg};
    int failed = 0;
    // Each round lets one later call fail. If a start made five calls, rounds 1 to 5 would each
    // hit one, and round 6 would count only five, pass the same checks without a failure and end
    // the loop. The limit of 1000 keeps the loop finite should the count never fall behind.
    for (int at = 1; at < 1000; ++at) {
        wholefile_test::FailCall(at, c.Errno, userFolders.config());
        QString defaultDB;
        // The initial value is one that the check below rejects, so an exception cannot leave a
        // result that looks like success.
        TStartResult result = TStartResult::WrongLocale;
        try {
            // The state ends with the try block, before the calls are counted, so writes made
            // while the settings object is released are put to the test as well.
            TStartState state = start(args);
            result = state.Result;
            defaultDB = state.SettingsObject ? state.SettingsObject->GetDefaultDB() : QString();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "call " << at << " ended the start: " << e.what();
        }
        // The count is taken before the failing is switched off, and the registry is read only
        // after that, so the checks are not disturbed by it.
        const int calls = wholefile_test::Counted();
        wholefile_test::FailCall(0, 0);
        EXPECT_EQ(result, TStartResult::Run) << "call " << at;
        // Only a book replaces the default for this run. With a theme package or no argument the
        // former book is expected, which is empty for a new user.
        EXPECT_EQ(defaultDB, arg.endsWith(QStringLiteral(".ls4")) ? arg : last) << "call " << at;
        TLsRegistry registry;
        const bool stored = registry.OpenProductKey(win::RootKey::CurrentUser, false);
        // A new user's key may be missing if the very write that makes it was refused. For a user
        // with earlier settings it must still open.
        ASSERT_TRUE(stored || c.New) << "call " << at;
        const QString kept = stored ? registry.ReadString(QStringLiteral("DefaultDB")) : QString();
        // Either the old value or the new one is accepted, depending on which write was refused; a
        // mixed or damaged value is not.
        EXPECT_TRUE(kept == last || (!arg.isEmpty() && kept == arg)) << "call " << at << ": " << kept.toStdString();
        if (calls < at)
            break;
        ++failed;
    }
    // This guards against a loop that ends at once because no call was counted, in which case the
    // checks above would have tested no refusal.
    EXPECT_GE(failed, 2) << "the start writes its settings";
}

INSTANTIATE_TEST_SUITE_P(Table, RefusingHomeTable,
                         ::testing::Values(HomeCase{"FullWithBook", ENOSPC, "家.ls4"}, HomeCase{"ReadOnlyWithBook", EROFS, "家.ls4"},
                                           HomeCase{"BrokenWithBook", EIO, "家.ls4"}, HomeCase{"FullWithTheme", ENOSPC, "蓝色.lf4"},
                                           HomeCase{"ReadOnlyWithTheme", EROFS, "蓝色.lf4"}, HomeCase{"BrokenWithTheme", EIO, "蓝色.lf4"},
                                           HomeCase{"FullAlone", ENOSPC, ""}, HomeCase{"ReadOnlyAlone", EROFS, ""},
                                           HomeCase{"BrokenAlone", EIO, ""}, HomeCase{"NewFullWithBook", ENOSPC, "家.ls4", true},
                                           HomeCase{"NewReadOnlyWithBook", EROFS, "家.ls4", true},
                                           HomeCase{"NewBrokenWithBook", EIO, "家.ls4", true},
                                           HomeCase{"NewReadOnlyWithTheme", EROFS, "蓝色.lf4", true},
                                           HomeCase{"NewReadOnlyAlone", EROFS, "", true}),
                         [](const auto &info) { return std::string(info.param.Name); });

} // namespace
} // namespace startup_test
