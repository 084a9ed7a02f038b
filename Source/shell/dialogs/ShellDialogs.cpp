#include "ShellDialogs.h"

#include "BackupBookUFm.h"
#include "CompactBookUFM.h"
#include "ExitDialog.h"
#include "MainUnit.h"
#include "PwdChangeUFm.h"
#include "SettingsDialogs.h"

#include "ErrProcess.h"
#include "tvUtils.h"

void InstallShellDialogs()
{
    TMainFormHooks &hooks = TMainForm::Hooks();
    hooks.ShowExitDialog = ShowExitDialog;
    // The menu asks the current page to let go before it runs these.
    hooks.Commands.insert(QStringLiteral("mmiBackup"), ShowBackupDialog);
    hooks.Commands.insert(QStringLiteral("mmiCompact"), ShowCompactDialog);
    hooks.Commands.insert(QStringLiteral("mmiSetBookPassword"), [] {
        try {
            ShowPasswordDialog();
        } catch (const ELsError &e) {
            ShowMsgBox(e.message);
        }
    });
    InstallSettingsDialogs();
}
