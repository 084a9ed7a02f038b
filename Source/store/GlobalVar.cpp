#include "GlobalVar.h"

#include "SettingUT.h"

#include "IniUnt.h"
#include "Profile.h"
#include "UserFolders.h"
#include "tvUtils.h"

#include <QDir>
#include <QFileInfo>

#if __has_include("LarkspendBuildStamp.h")
#include "LarkspendBuildStamp.h"
#endif
#ifndef LARKSPEND_BUILD_STAMP
#define LARKSPEND_BUILD_STAMP "#BUILDDATE#"
#endif

QString BuildDate;
win::NamedMutex *AppMutex = nullptr;
TRefreshNavBar *RefreshNavBar = nullptr;
QString DateCode;

void TRefreshNavBar::Dispatch(const win::WindowMessage &Message)
{
    if (Message.msg != UM_REFRESHNAVBAR)
        return;
    if (QObject *window = MainWindow())
        win::PostMessageToWindow(window, Message.msg, Message.wParam, Message.lParam);
}

void TRefreshNavBar::SetMainWindow(QObject *Window) { m_mainWindow = Window; }

QObject *TRefreshNavBar::MainWindow() const
{
    if (m_mainWindow)
        return m_mainWindow;
    return win::FindLocalWindow(MainWindowClass);
}

QString BuildDateFromStamp(const QString &Stamp)
{
    return Stamp.contains(QLatin1Char('#')) ? QStringLiteral("2006-1-12") : Stamp;
}

QString ReadDateCode()
{
    TDateTime built = 0;
    if (!jetdate::parseDate(BuildDate, built))
        built = jetdate::today();
    const QString fallback = jetdate::toDateTime(built).toString(QStringLiteral("yyyyMMddhh"));

    // The running program's own installation (the folder the registry records may be another's).
    const QString installDir = Settings ? Settings->InstallDir() : QFileInfo(ExpandLongPath(win::ExecutableFolder())).absolutePath();

    return TLsIniFile::ReadIniString(installDir + QStringLiteral("/Program/Version.ini"), QStringLiteral("Upgrade"),
                                     QStringLiteral("DATECODE"), fallback);
}

void NotifyKobbin(int Kind)
{
    quint32 msg = 0;
    switch (Kind) {
    case 0: msg = UM_KOBBINSHOW; break;
    case 1: msg = UM_KOBBINNORMAL; break;
    case 2: msg = win::WM_CLOSE; break;
    default: return;
    }
    win::PostMessageToClass(KobbinWindowClass, msg, 0, 0);
}

void InitGlobalVars()
{
    if (RefreshNavBar)
        return;
    BuildDate = BuildDateFromStamp(QStringLiteral(LARKSPEND_BUILD_STAMP));
    // Held for the life of the process so that other programs (the upgrade tool) see that the
    // program runs; whether another instance runs is decided by the main window's class instead.
    AppMutex = new win::NamedMutex(AppMutexName);
    RefreshNavBar = new TRefreshNavBar;
    DateCode = ReadDateCode();
    const QFileInfo exe(win::ExecutablePath());
    TimeProfiler = new TTimeProfiler(exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName()
                                     + QStringLiteral(".Time.txt"));
}

void FinalizeGlobalVars()
{
    delete TimeProfiler;
    TimeProfiler = nullptr;
    delete AppMutex;
    AppMutex = nullptr;
    delete RefreshNavBar;
    RefreshNavBar = nullptr;
    BuildDate.clear();
    DateCode.clear();
}
