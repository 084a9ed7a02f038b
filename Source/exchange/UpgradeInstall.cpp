/*
 * Connects the upgrade commands, the online data import and the notices to the main window through
 * its hooks. InstallUpgrade only registers callbacks; the work happens when a command is chosen or
 * a window is created or destroyed.
 */
#include "UpgradeInstall.h"

#include "ADUnit.h"
#include "ImportLsOnlineData.h"
#include "UpgradeCheck.h"

#include "FileChooser.h"
#include "HTMLNavigate.h"
#include "MainUnit.h"
#include "SettingUT.h"

#include "JetDate.h"

namespace {

void offlineUpgrade()
{
    TFileChoice choice;
    choice.Title = QStringLiteral("选择升级文件");
    choice.Filter = QStringLiteral("升级文件(*.*)");
    const QString file = ChooseFile(choice);
    // An empty name must not go on: CheckForUpgrade would take it as a request for the online
    // check.
    if (!file.isEmpty())
        CheckForUpgrade(false, file);
}

} // namespace

void InstallUpgrade()
{
    TMainFormHooks &hooks = TMainForm::Hooks();
    for (const char *name : {"mmiCheckUpdates", "mmiCheckUpdatesDisable"})
        hooks.Commands.insert(QString::fromLatin1(name), [] { CheckForUpgrade(false, QString()); });
    for (const char *name : {"mmiOfflineUpgrade", "mmiOfflineUpgradeDisable"})
        hooks.Commands.insert(QString::fromLatin1(name), offlineUpgrade);
    hooks.Commands.insert(QStringLiteral("mmiImportOnlineData"), [] { ShowImportOnlineDataDlg(QString()); });
    THTMLNavigate::RegisterCommand(QStringLiteral("_AutoUpgrade"), [] { CheckForUpgrade(false, QString()); });
    hooks.Created = [](TMainForm *Window) {
        auto *notices = new TAdvertisement(Window);
        notices->OnNoticeFetched = [] {
            if (Settings)
                Settings->SetLastGetAdDate(jetdate::today());
        };
    };
    hooks.Destroying = [](TMainForm *Window) {
        // Only the window that owns the notices deletes them, so closing another window leaves
        // them alone.
        if (TAdvertisement *notices = TAdvertisement::Instance(); notices && notices->parent() == Window)
            delete notices;
    };
}
