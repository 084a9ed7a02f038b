#pragma once
// The process globals: the build date, the single-instance mutex, the navigation-refresh relay and
// the installation's DATECODE, and the notices to the companion program.
//
// Life cycle: C++ gives no safe order for the initialisation of globals across units, so they are
// made by an explicit call. Every program (and a plug-in library, in its entry point) calls
// InitGlobalVars() once, after its QCoreApplication exists and before its own code uses any of them,
// and FinalizeGlobalVars() before the QCoreApplication goes. Until InitGlobalVars the pointers are
// null and the texts empty. InitGlobalVars also creates the timing hook's TimeProfiler (Profile.h).
#include "tvObject.h"

#include "NamedMutex.h"
#include "UserMessages.h"
#include "WindowMessages.h"

#include <QPointer>
#include <QString>

class QObject;

inline constexpr QLatin1String AppMutexName("Larkspend4AppMutex");
inline constexpr QLatin1String MainWindowClass("TLarkspend4");
inline constexpr QLatin1String KobbinWindowClass("TKobbin");

// The relay of UM_REFRESHNAVBAR: the account and group classes dispatch the message to it after a
// save, delete or write-off, and it posts the same message to the main window. The main window thus
// rebuilds its navigation after the current operation has finished, never inside it.
class TRefreshNavBar : public TtvObject
{
public:
    // Handles UM_REFRESHNAVBAR by posting it (number, wParam, lParam) to the main window; other
    // messages and a missing main window: nothing.
    void Dispatch(const win::WindowMessage &Message);
    // The main window: the one set here, else the window of class "TLarkspend4" in this process.
    void SetMainWindow(QObject *Window);
    QObject *MainWindow() const;

private:
    QPointer<QObject> m_mainWindow;
};

extern QString BuildDate;
extern win::NamedMutex *AppMutex;
extern TRefreshNavBar *RefreshNavBar;
extern QString DateCode;

void InitGlobalVars();
void FinalizeGlobalVars();

// The build date from the build's stamp: the stamp when it holds no '#', else "2006-1-12".
QString BuildDateFromStamp(const QString &Stamp);
// "Upgrade"/"DATECODE" of <install>/Program/Version.ini; by default BuildDate (today when it is not a
// date) as "yyyyMMddhh". The install folder is the settings' (the running program's own), else the
// parent of the executable's folder.
QString ReadDateCode();
// Posts to the companion's window (class "TKobbin") when it runs, wParam and lParam 0: Kind 0
// UM_KOBBINSHOW, 1 UM_KOBBINNORMAL, 2 WM_CLOSE. Other kinds post nothing.
void NotifyKobbin(int Kind);
