/*
 * Runs the main window's upgrade checks by filling a TUpgrade from the settings and callbacks and
 * starting it. CheckForUpgrade waits for the result; StartSilentUpgradeCheck returns at once and
 * reports later. Both call handedOver after a started upgrade, before the caller learns of it.
 */
#include "UpgradeCheck.h"

#include "Upgrade.h"

#include "GlobalVar.h"
#include "MainCtrl.h"
#include "MainUnit.h"
#include "ProgramVersion.h"
#include "SettingUT.h"
#include "tvUtils.h"

std::function<void(TUpgrade &Upgrade)> &UpgradeSetupHook()
{
    // Returned by reference, so what a caller assigns stays for later checks.
    static std::function<void(TUpgrade &)> hook;
    return hook;
}

namespace {

// The main window's settings of an upgrade check.
void setUp(TUpgrade &Upgrade, bool Silent)
{
    if (Settings) {
        Upgrade.PostUrl = Settings->UpgradeURL();
        Upgrade.InstallDir = Settings->InstallDir();
    }
    Upgrade.CurrentVersion = ProgramVersionText();
    Upgrade.ProductID = QStringLiteral("1");
    Upgrade.ProductName = ProductTitle();
    // Pads 3 to four digits, "0003", the form a patch trailer has to match exactly.
    Upgrade.InnerVersion = QStringLiteral("%1").arg(3, 4, 10, QLatin1Char('0'));
    Upgrade.ShowHint = !Silent;
    Upgrade.ConnectTimeout = Silent ? 3000 : 30000;
    Upgrade.OnUpgradeConfirm = [](const QString &, const QString &, const QString &Text, bool) { return AskYesNo(Text); };
    Upgrade.OnUpgradePrepare = [] {
        if (MainForm && MainForm->Ctrl() && MainForm->Ctrl()->Book())
            MainForm->Ctrl()->CloseBook();
    };
    // Runs last, so that it can override anything set above.
    if (UpgradeSetupHook())
        UpgradeSetupHook()(Upgrade);
}

// After a started hand-off the companion closes and the book dialog stays shut.
void handedOver()
{
    NotifyKobbin(2);
    if (MainForm && MainForm->Ctrl())
        MainForm->Ctrl()->Upgrading = true;
}

} // namespace

bool CheckForUpgrade(bool Silent, const QString &FileName)
{
    TUpgrade upgrade;
    setUp(upgrade, Silent);
    const bool started = FileName.isEmpty() ? upgrade.CheckUpgrade() : upgrade.ApplyPatchFile(FileName) == 1;
    if (started)
        handedOver();
    return started;
}

void StartSilentUpgradeCheck(std::function<void(bool HandedOver)> Done)
{
    // Has no parent and must outlive this function; it is released in the callback, later rather
    // than at once because its own code is still running there.
    auto *upgrade = new TUpgrade;
    setUp(*upgrade, true);
    upgrade->StartCheck([upgrade, Done](bool Started) {
        upgrade->deleteLater();
        if (Started)
            handedOver();
        if (Done)
            Done(Started);
    });
}
