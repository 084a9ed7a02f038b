#include "ShellDialogs.h"

#include "ExitDialog.h"
#include "MainUnit.h"
#include "PwdChangeUFm.h"

#include "ErrProcess.h"
#include "tvUtils.h"

void InstallShellDialogs()
{
    TMainFormHooks &hooks = TMainForm::Hooks();
    hooks.ShowExitDialog = ShowExitDialog;
    hooks.Commands.insert(QStringLiteral("mmiSetBookPassword"), [] {
        try {
            ShowPasswordDialog();
        } catch (const ELsError &e) {
            ShowMsgBox(e.message);
        }
    });
}
