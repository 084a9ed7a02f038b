// Kobbin, the tray companion: one instance per user (a second start hands over to the first and
// ends), then the main window with its tray icon and reminder timer. The book is opened when the
// user asks for an entry or the settings, and by the reminder timer.
#include "BookFiles.h"
#include "KobbinBook.h"
#include "KobbinMainFm.h"
#include "KobbinSettings.h"

#include "BrowserEngine.h"
#include "GlobalVar.h"
#include "MessageBoxUi.h"
#include "NamedMutex.h"
#include "QtChinese.h"
#include "SettingUT.h"
#include "SettingsWriter.h"
#include "UserMessages.h"
#include "WindowMessages.h"

#include <QApplication>

#include <memory>

namespace {

// As the main program does on a build tree that nothing installed: the installation (always the
// folder above the program's) is recorded once, as an installer would, so that the first start does
// not take it for a broken installation.
void RecordInstallFolder()
{
    TLsRegistry registry;
    if (registry.OpenProductKey(win::RootKey::LocalMachine, true) && !registry.ValueExists(QStringLiteral("InstallDir")))
        registry.WriteString(QStringLiteral("InstallDir"), TSettings::ExecutableInstallDir());
}

} // namespace

int main(int argc, char *argv[])
{
    // The companion shows no web page: the graphics context the web engine's library would have the
    // application make at once is only made if a browser ever is.
    browserengine::DeferSharedContext();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kobbin"));
    QApplication::setApplicationDisplayName(KobbinAppTitle());
    if (win::FindWindowOfClass(KobbinWindowClass)) {
        win::PostMessageToClass(KobbinWindowClass, UM_ACTIVATE);
        return 0;
    }
    // Two starts at the same moment both find no window: the one that takes the lock runs.
    win::NamedMutex instance(QStringLiteral("TovrinKobbinMutex"));
    if (!instance.IsHeld()) {
        win::PostMessageToClass(KobbinWindowClass, UM_ACTIVATE);
        return 0;
    }
    // The process globals of the main program (its single-instance mutex among them) are not the
    // companion's: it makes none of them.
    QApplication::setQuitOnLastWindowClosed(false);
    // The settings are written off the window's thread; the exit waits for every write taken.
    StartSettingsWriter();
    struct SettingsWriterEnd
    {
        ~SettingsWriterEnd() { win::settingswriter::Stop(); }
    } settingsWriterEnd;
    InstallQtChinese();
    InstallMessageBoxUi();
    RecordInstallFolder();
    // The autostart entry of older versions of the companion.
    TKobbinSettings::DeleteAutostartValue(QStringLiteral("Kobbin"));

    int result = 0;
    {
        // The main program's settings, read-only: the companion counts none of its starts.
        TSettings settings(true);
        // What a killed run of this program or the main one left (their ledger of work files says which).
        RemoveLeftoversOfKilledRuns();
        TKobbinSettings kobbinSettings(TSettings::LocateIniFile(settings.GetProgramPath()));
        TKobbinBook book(settings.DBConnect());
        TKobbinMainFm mainForm(book, kobbinSettings);
        mainForm.Start();
        result = QApplication::exec();
    }
    return result;
}
