/*
 * Connects the settings, theme, sound and fee dialogs to the main window's hooks, its menu
 * commands and the links of HTML pages, and gives the start its theme-package installer.
 */
#include "SettingsDialogs.h"

#include "DlgFirstSetup.h"
#include "EventSound.h"
#include "FeeSetUFM.h"
#include "FmThemeManager.h"
#include "HTMLNavigate.h"
#include "MainUnit.h"
#include "SettingUFM.h"
#include "Startup.h"
#include "ThemePackage.h"

void InstallSettingsDialogs()
{
    TMainFormHooks &hooks = TMainForm::Hooks();
    hooks.RunFirstSetup = RunFirstSetup;
    hooks.PlayEventSound = PlayEventSound;
    hooks.InstallThemePackage = InstallThemePackage;
    // Lambdas fit dialogs that need arguments, or whose result is dropped, to a command without
    // either; page 1 opens the exit settings.
    hooks.Commands.insert(QStringLiteral("mmiThemeManager"), [] { ShowThemeManager(); });
    hooks.Commands.insert(QStringLiteral("mmiOptions"), [] { ShowSettingsDialog(1); });
    hooks.Commands.insert(QStringLiteral("mmiDealFee"), [] { TFeeSetFm::Execute(MainForm); });
    // The same dialogs from the links of the program's pages.
    THTMLNavigate::RegisterCommand(QStringLiteral("_SysSetting"), [] { ShowSettingsDialog(1); });
    THTMLNavigate::RegisterCommand(QStringLiteral("_FeeSet"), [] { TFeeSetFm::Execute(MainForm); });
}

void InstallStartThemeHooks(TStartHooks &Hooks) { Hooks.InstallThemePackage = InstallThemePackage; }
