#include "ShellDialogs.h"

#include "BackupBookUFm.h"
#include "CompactBookUFM.h"
#include "ExitDialog.h"
#include "MainCtrl.h"
#include "MainUnit.h"
#include "OpenBookUFM.h"
#include "PwdChangeUFm.h"
#include "RestoreBookUFm.h"

#include "ChildFormUnt.h"
#include "SettingsDialogs.h"

#include "ErrProcess.h"
#include "UserMessages.h"
#include "WindowMessages.h"
#include "tvUtils.h"

namespace {

// The password dialog of a command: no open book is told, not raised.
void showPasswordDialog()
{
    try {
        ShowPasswordDialog();
    } catch (const ELsError &e) {
        ShowMsgBox(e.message);
    }
}

} // namespace

void InstallShellDialogs()
{
    TMainFormHooks &hooks = TMainForm::Hooks();
    hooks.ShowExitDialog = ShowExitDialog;
    // The start when no book opens, and 0x1401 without a book: the dialog asks the page itself.
    hooks.ShowOpenBookDialog = ShowOpenBookDialog;
    // The menu asks the current page to let go before it runs these.
    hooks.Commands.insert(QStringLiteral("mmiBackup"), ShowBackupDialog);
    hooks.Commands.insert(QStringLiteral("mmiCompact"), ShowCompactDialog);
    hooks.Commands.insert(QStringLiteral("mmiOpen_New"), ShowOpenBookDialogAfterPageCheck);
    hooks.Commands.insert(QStringLiteral("mmiRestore"), ShowRestoreDialog);
    hooks.Commands.insert(QStringLiteral("mmiSetBookPassword"), showPasswordDialog);
    InstallSettingsDialogs();
}

bool RunBookLinkCommand(const QString &Command)
{
    const auto is = [&Command](const char *Name) { return Command.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0; };
    // The book file dialogs run only once the current page has let go.
    const auto whenPageLets = [](void (*Show)()) {
        if (MainCtrl && MainCtrl->CurrentPage && !MainCtrl->CurrentPage->CanClose())
            return;
        Show();
    };
    if (is("_OpenBook")) {
        // As a second start asks for the dialog: the main window shows it when it gets there.
        if (MainCtrl && MainCtrl->MainWindowHandle)
            win::PostMessageToWindow(MainCtrl->MainWindowHandle, UM_OPENBOOK, 0, 0);
    } else if (is("_BackupBook")) {
        whenPageLets(ShowBackupDialog);
    } else if (is("_RestoreBook")) {
        whenPageLets(ShowRestoreDialog);
    } else if (is("_CompactBook")) {
        whenPageLets(ShowCompactDialog);
    } else if (is("_SetBookPassword")) {
        showPasswordDialog();
    } else {
        return false;
    }
    return true;
}
