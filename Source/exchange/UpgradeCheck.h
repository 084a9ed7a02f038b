#pragma once
// The main window's upgrade check: online (no file) or with a patch file the user picked. Silent at
// start-up. True when the upgrade was handed over: the companion is then closed and the controller
// keeps the book dialog shut.
#include <QString>
#include <QUrl>

#include <functional>

class TUpgrade;

bool CheckForUpgrade(bool Silent, const QString &FileName);
// The silent online check at start-up, without holding the window: Done hears whether the upgrade
// was handed over once the check has ended.
void StartSilentUpgradeCheck(std::function<void(bool HandedOver)> Done);

// Tests set the upgrade up further (the tool's folder, the key, the page opener); empty: nothing.
std::function<void(TUpgrade &Upgrade)> &UpgradeSetupHook();
