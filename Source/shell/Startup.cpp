#include "Startup.h"

#include "DiskWaitSign.h"

#include "BookFiles.h"
#include "ColorUnit.h"
#include "CompanionShortcut.h"
#include "SplashUnit.h"
#include "ThemeUI.h"
#include "GlobalVar.h"
#include "IniUnt.h"
#include "tvUtils.h"

#include "PrivateProfile.h"
#include "UserFolders.h"
#include "WindowMessages.h"

#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>

bool IsSimplifiedChineseLocale(const QLocale &Locale)
{
    return Locale.language() == QLocale::Chinese && Locale.territory() == QLocale::China
           && Locale.script() != QLocale::TraditionalChineseScript;
}

QString WrongLocaleMessage()
{
    return QStringLiteral("Tovrin Larkspend Brellan版是针对简体中文版操作系统而设计的应用软件，如果您使用的操作系统就是简体中文版，\r"
                          "您需要在控制面板->区域(和语言)选项->常规页中检查一下区域设置是否为\"中文(中国)\"，\r"
                          "否则界面可能会出现乱码而影响您正常使用软件！");
}

TDateFormats &ProgramDateFormats()
{
    static TDateFormats formats;
    return formats;
}

void SetProgramDateFormats()
{
    TDateFormats &f = ProgramDateFormats();
    f.DateSeparator = QLatin1Char('-');
    f.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    f.TwoDigitYearCenturyWindow = 70;
}

int ExpandTwoDigitYear(int Year, int CurrentYear, int Window)
{
    if (Year < 0 || Year > 99)
        return Year;
    const int first = CurrentYear - Window; // the first year of the hundred
    int full = first - first % 100 + Year;
    if (full < first)
        full += 100;
    return full;
}

bool ReadOnlyOneInstance(const QString &DefaultInstallDir)
{
    // The running program's own installation, as the settings take it.
    const QString installDir =
        DefaultInstallDir.isEmpty() ? TSettings::ExecutableInstallDir() : RemoveBackslash(DefaultInstallDir);
    TLsIniFile ini;
    TSettings::OpenUserIni(ini, QStringLiteral("Larkspend.ini"), installDir + QStringLiteral("/Program/"), false);
    return ini.ReadStr(QStringLiteral("Larkspend"), QStringLiteral("OnlyOneInstance")) != QLatin1String("0");
}

bool HasExtension(const QString &FileName, const QString &Ext)
{
    return FileName.endsWith(QLatin1Char('.') + Ext, Qt::CaseInsensitive);
}

bool HandOverToRunningInstance(const QStringList &Args, const std::function<bool()> &OnlyOneInstance)
{
    if (!win::FindWindowOfClass(MainWindowClass))
        return false;
    if (Args.isEmpty() && !(OnlyOneInstance && OnlyOneInstance()))
        return false;
    win::PostMessageToClass(MainWindowClass, UM_ACTIVATE);
    if (!Args.isEmpty()) {
        const QString arg = Args.first();
        quint32 msg = 0;
        if (HasExtension(arg, QStringLiteral("ls4")))
            msg = UM_OPENBOOK;
        else if (HasExtension(arg, QStringLiteral("lf4")))
            msg = UM_INSTALLTHEME;
        if (msg != 0) {
            const QString path = QFileInfo(arg).absoluteFilePath();
            win::PostMessageToClass(MainWindowClass, msg, 1, path.size() + 1, path);
        }
    }
    return true;
}

QString StartPageFromArgs(const QStringList &Args)
{
    if (Args.size() >= 2 && Args.first().contains(QLatin1String("TKobbin")))
        return Args.at(1);
    return QString();
}

TStartState RunStartup(const TStartOptions &Options)
{
    TStartState state;
    const QStringList &args = Options.Args;

    // 1. Only on a Simplified-Chinese system.
    if (!IsSimplifiedChineseLocale(Options.Locale)) {
        ShowErrorBox(WrongLocaleMessage());
        state.Result = TStartResult::WrongLocale;
        return state;
    }
    // 2.
    SetProgramDateFormats();
    // 3.
    if (HandOverToRunningInstance(args, [&Options] { return ReadOnlyOneInstance(Options.DefaultInstallDir); })) {
        state.Result = TStartResult::HandedOver;
        return state;
    }
    // 4.
    NotifyKobbin(0);
    if (Options.Hooks.InitApplication)
        Options.Hooks.InitApplication();
    // 5.
    state.SettingsObject = std::make_unique<TSettings>(Options.ReadOnlySettings, Options.DefaultInstallDir);
    TSettings &settings = *state.SettingsObject;
    // What a killed run of the program left (its ledger of work files knows which) goes first.
    RemoveLeftoversOfKilledRuns();
    // A save that waits for the disk shows it.
    InstallDiskWaitSign();
    // 6.
    if (!args.isEmpty()) {
        const QString arg = args.first();
        if (HasExtension(arg, QStringLiteral("ls4"))) {
            // The book opens this run; it becomes the book of the next start only once it has opened
            // (a book the open refuses would be refused again at every start).
            settings.SetBookToOpen(QFileInfo(arg).absoluteFilePath());
        } else if (HasExtension(arg, QStringLiteral("lf4")) && Options.Hooks.InstallThemePackage) {
            state.InstalledTheme = Options.Hooks.InstallThemePackage(QFileInfo(arg).absoluteFilePath());
        }
    }
    // 7.
    if (Options.Hooks.CreateThemeAndSplash) {
        Options.Hooks.CreateThemeAndSplash();
    } else {
        CreateColorScheme();
        CreateThemeHolder();
        ShowSplash();
    }
    // 8. The companion's shortcuts, once per installation. Its menu folder, made by an earlier build
    // under a umask that let others write, is closed to them at each start all the same.
    win::CloseOwnFolder(CompanionMenuFolder());
    const QString companion = settings.GetProgramPath() + CompanionProgramName();
    if (QFileInfo(companion).isFile() && !settings.GetQuickBuilded()) {
        CreateCompanionShortcut(companion, QString::fromLatin1(CompanionLinkName), 1);
        CreateCompanionShortcut(companion, QString::fromLatin1(CompanionLinkName), 2);
        settings.SetQuickBuilded(true);
    }
    // 9. The product's title leads the main window's caption; it is not made the application's display
    // name, since the window system would then add it to every window title once more.
    // 15.
    state.StartPage = StartPageFromArgs(args);
    return state;
}

void RunUpdateChecks(const TSettings &Settings, const TUpdateChecks &Checks)
{
    const bool plugins = Settings.AutoCheckPluginUpdateInfo() && Checks.CheckPlugins;
    const auto checkPlugins = [plugins, check = Checks.CheckPlugins](bool) {
        if (plugins)
            check({});
    };
    if (Settings.AutoUpgrade() && Checks.CheckUpgrade)
        Checks.CheckUpgrade(checkPlugins);
    else
        checkPlugins(false);
}
