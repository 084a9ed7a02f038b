// Larkspend4, the main program: the start (locale, one instance, settings, the companion's
// shortcuts), the splash window, then the main window, which opens the book once it is on screen.
#include "About.h"
#include "MainCtrl.h"
#include "UAcctGuideMain.h"
#include "AccountSetup.h"
#include "UpdatePluginDlg.h"
#include "ExchangeInstall.h"
#include "UpgradeCheck.h"
#include "IncExpCapionDlg.h"
#include "MarketData.h"
#include "SettingsDialogs.h"
#include "MainUnit.h"
#include "LsApplication.h"
#include "RegisterDialogs.h"
#include "WasteBook.h"
#include "MessageBoxUi.h"
#include "QtChinese.h"
#include "SplashUnit.h"
#include "ShellDialogs.h"
#include "Startup.h"
#include "ThemeUI.h"
#include "UserFolders.h"
#include "TransDlg.h"
#include "HomeCharts.h"
#include "ReportPages.h"
#include "PlanningEntries.h"
#include "Planning.h"

#include "GlobalVar.h"
#include "SettingUT.h"
#include "BrowserEngine.h"
#include "GlobalVar.h"
#include "SettingsWriter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace {

// The build tree is laid out as an installation and nothing installs it: on the first start the
// program records its own installation folder, as the installer would, so that the settings do not
// take it for a broken installation (they always use the running program's own).
void RecordInstallFolder()
{
    TLsRegistry registry;
    if (registry.OpenProductKey(win::RootKey::LocalMachine, true) && !registry.ValueExists(QStringLiteral("InstallDir")))
        registry.WriteString(QStringLiteral("InstallDir"), TSettings::ExecutableInstallDir());
}

} // namespace

int main(int argc, char *argv[])
{
    // The web engine reads its flags when the application is made: as root its sandbox is switched
    // off, and where it cannot start at all the browsers say so instead of ending the program.
    browserengine::Prepare();
    // The browser pages need shared GL contexts, asked for before the application exists; the context
    // they share is made when the first browser is.
    browserengine::DeferSharedContext();
    TLsApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Larkspend4"));
    // The build date, the single-instance mutex the companion watches, the navigation relay and the
    // DATECODE: before the companion is told that the program starts.
    InitGlobalVars();
    struct GlobalsEnd
    {
        ~GlobalsEnd() { FinalizeGlobalVars(); }
    } globalsEnd;
    // The settings are written off the window's thread; the exit waits for every write taken.
    StartSettingsWriter();
    struct SettingsWriterEnd
    {
        ~SettingsWriterEnd() { win::settingswriter::Stop(); }
    } settingsWriterEnd;
    InstallQtChinese();
    InstallMessageBoxUi();
    TAcctGuideMain::InstallIntoController();
    InstallAccountSetup();
    TTransDlgFm::InstallIntoController();
    RegisterRegisterDialogs();
    registers::RegisterWasteBookPage();
    InstallCenterChartHooks();
    InstallReportPages();
    InstallPlanningQuickFuncs();
    RecordInstallFolder();

    TStartOptions options;
    options.Args = QApplication::arguments().mid(1);
    InstallStartThemeHooks(options.Hooks);
    TStartState state = RunStartup(options);
    if (state.Result != TStartResult::Run)
        return 0;

    InstallShellDialogs();
    InstallExchange();
    InstallPlanning();
    InstallMarketData();
    InstallIncExpCaptionCommands();
    const QString crashRecord =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/crash-record.txt");
    win::MakeOwnFolder(QFileInfo(crashRecord).absolutePath());
    InstallHelpAboutAndCrash(crashRecord);
    ShowPendingCrashReport(crashRecord);
    int result = 0;
    {
        TMainForm window;
        InstallPlanningResidentPages(window.Ctrl(), &window);
        window.RegisterWindowClass();
        window.Ctrl()->StartPage = state.StartPage;
        window.show();
        // The silent checks once the window is on screen; they wait for the network without it.
        QTimer::singleShot(0, &window, [] {
            TUpdateChecks checks;
            checks.CheckUpgrade = StartSilentUpgradeCheck;
            checks.CheckPlugins = StartPluginUpdateCheck;
            if (Settings)
                RunUpdateChecks(*Settings, checks);
        });
        result = QApplication::exec();
    }
    FreeSplash();
    FreeThemeHolder();
    state.SettingsObject.reset();
    return result;
}
