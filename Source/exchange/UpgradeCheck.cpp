#include "UpgradeCheck.h"

#include "Upgrade.h"

#include "GlobalVar.h"
#include "MainCtrl.h"
#include "MainUnit.h"
#include "SettingUT.h"
#include "tvUtils.h"

std::function<void(TUpgrade &Upgrade)> &UpgradeSetupHook()
{
    static std::function<void(TUpgrade &)> hook;
    return hook;
}

bool CheckForUpgrade(bool Silent, const QString &FileName)
{
    TUpgrade upgrade;
    if (Settings) {
        upgrade.PostUrl = Settings->UpgradeURL();
        upgrade.InstallDir = Settings->InstallDir();
    }
    upgrade.CurrentVersion = QStringLiteral("5.60.") + DateCode;
    upgrade.ProductID = QStringLiteral("1");
    upgrade.ProductName = ProductTitle();
    upgrade.InnerVersion = QStringLiteral("%1").arg(3, 4, 10, QLatin1Char('0'));
    upgrade.ShowHint = !Silent;
    upgrade.ConnectTimeout = Silent ? 3000 : 30000;
    upgrade.OnUpgradeConfirm = [](const QString &, const QString &, const QString &Text, bool) {
        return AskYesNo(Text);
    };
    upgrade.OnUpgradePrepare = [] {
        if (MainForm && MainForm->Ctrl() && MainForm->Ctrl()->Book())
            MainForm->Ctrl()->CloseBook();
    };
    if (UpgradeSetupHook())
        UpgradeSetupHook()(upgrade);
    const bool handedOver = FileName.isEmpty() ? upgrade.CheckUpgrade() : upgrade.ApplyPatchFile(FileName) == 1;
    if (handedOver) {
        NotifyKobbin(2);
        if (MainForm && MainForm->Ctrl())
            MainForm->Ctrl()->Upgrading = true;
    }
    return handedOver;
}
