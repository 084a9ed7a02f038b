#pragma once
// The start of the main program up to the main window: the locale check, the program's date
// formats, the hand-over of a second start to the instance already running, the process-wide
// settings, the book or theme package of the command line, and the companion's shortcuts.
//
// A second start finds the running main window by its class "TLarkspend4" through the local-socket
// window messages (WindowMessages.h): 0x1400 brings it to the front, 0x1401 carries the whole path
// of a book to open, 0x1414 the whole path of a theme package to install. The path travels as the
// message's text (absolute, so the receiver does not read it against its own working folder);
// wParam is 1 and lParam the path's length + 1.
//
// User interface thread only.
#include "SettingUT.h"
#include "UserMessages.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// --- step 1: the locale ---------------------------------------------------------------------------
// True for Chinese as used in China (the simplified script).
bool IsSimplifiedChineseLocale(const QLocale &Locale);
// The message shown before the program ends on another locale.
QString WrongLocaleMessage();

// --- step 2: the program's own date formats --------------------------------------------------------
// The formats the program formats and reads dates with: set once at start, read by the date edits.
struct TDateFormats
{
    QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    QChar DateSeparator = QLatin1Char('-');
    // A two-digit year is the year of the hundred years that begin this many years before the
    // current year.
    int TwoDigitYearCenturyWindow = 70;
};
TDateFormats &ProgramDateFormats();
// Sets "yyyy-MM-dd", "-" and the window of 70 years. The system's own settings are left alone.
void SetProgramDateFormats();
// The full year of a year written with one or two digits, by the window (current year 2026 and
// window 70: 56 to 99 are 1956 to 1999, 0 to 55 are 2000 to 2055). Years of three or more digits
// come back unchanged.
int ExpandTwoDigitYear(int Year, int CurrentYear, int Window);

// --- step 3: one instance ------------------------------------------------------------------------
// The setting OnlyOneInstance, read before the settings object exists: "1" true, "0" false, anything
// else or missing true. The install folder is DefaultInstallDir, else the parent of the executable's
// folder (the folder the registry records is not read); the ini file is the one the
// settings object will use, with the installation's as its defaults (TSettings::OpenUserIni; nothing
// is copied here).
bool ReadOnlyOneInstance(const QString &DefaultInstallDir = QString());

// True when FileName ends in "." + Ext, compared without case.
bool HasExtension(const QString &FileName, const QString &Ext);

// When a main window runs and OnlyOneInstance (asked only then) is on or there is an argument:
// posts 0x1400, then for a first argument ending in ".ls4" 0x1401 with its absolute path, for one
// ending in ".lf4" 0x1414 with its absolute path; true (this start ends). Otherwise false (this
// start goes on as an instance of its own). Args: the arguments after the program's name.
bool HandOverToRunningInstance(const QStringList &Args, const std::function<bool()> &OnlyOneInstance);

// --- step 15 ---------------------------------------------------------------------------------------
// The page to show after the first open: the second argument when the first contains "TKobbin"
// (exact case); empty otherwise.
QString StartPageFromArgs(const QStringList &Args);

// --- the sequence ------------------------------------------------------------------------------------
// What the start needs from parts built later; every member may be left empty (skipped).
struct TStartHooks
{
    // Step 4: the application is initialised and the companion told (NotifyKobbin(0)) by the start
    // itself; this runs after that.
    std::function<void()> InitApplication;
    // Step 6: installs a theme package; the name of the installed theme, empty when none.
    std::function<QString(const QString &PackageFile)> InstallThemePackage;
    // Step 7: the colour scheme, the theme holder and the splash window. Empty: the process-wide
    // scheme and holder are made (ColorUnit.h, ThemeUI.h) and the splash window shown.
    std::function<void()> CreateThemeAndSplash;
};

enum class TStartResult {
    Run,         // the program goes on to its main window
    WrongLocale, // the message was shown; the program ends
    HandedOver   // a running instance took over; the program ends
};

struct TStartOptions
{
    QStringList Args;             // the arguments after the program's name
    QLocale Locale = QLocale::system();
    QString DefaultInstallDir;    // empty: the parent of the executable's folder
    bool ReadOnlySettings = false; // tools and tests; the program's settings are writable
    TStartHooks Hooks;
};

struct TStartState
{
    TStartResult Result = TStartResult::Run;
    // The process-wide settings (step 5); null when the start ended before.
    std::unique_ptr<TSettings> SettingsObject;
    // Step 15: the page the controller shows after the first open.
    QString StartPage;
    // Step 6: the theme a package of the command line installed.
    QString InstalledTheme;
};

// Steps 1 to 9 of the start, and the start page of step 15. The main window, the resident pages
// and the update checks (steps 10 to 14) follow in the caller.
TStartState RunStartup(const TStartOptions &Options);

// The checks of steps 11 and 12, run by the caller once the main window exists. Each only starts its
// work and reports its end later, so that no network wait holds the window.
struct TUpdateChecks
{
    // Starts the main window's silent upgrade check; it calls Done with whether the upgrade was
    // handed over once it has ended. Empty: skipped.
    std::function<void(std::function<void(bool HandedOver)> Done)> CheckUpgrade;
    // Starts the plug-in update check (fetch at once, every plug-in, every type); it calls Done once
    // its fetch has ended. Empty: skipped.
    std::function<void(std::function<void()> Done)> CheckPlugins;
};
// Step 11 when the setting AutoUpgrade is on, then step 12 when AutoCheckPluginUpdateInfo is on,
// started once step 11 has ended. Returns at once.
void RunUpdateChecks(const TSettings &Settings, const TUpdateChecks &Checks);
