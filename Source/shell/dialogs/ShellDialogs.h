#pragma once
// Hands the book dialogs to the main window: its exit question and its menu and toolbar commands.
// Call before the main window is made (its items are enabled by the commands present then).
#include <QString>

void InstallShellDialogs();

// The link commands of the program's own HTML pages that open these dialogs ("_OpenBook",
// "_BackupBook", "_RestoreBook", "_CompactBook", "_SetBookPassword"; the name compared without
// case), for the link dispatcher. "_OpenBook" posts 0x1401 (0, 0) to the main window; the backup,
// restore and compact dialogs open only once the current page has let go. False for any other
// command (nothing done).
bool RunBookLinkCommand(const QString &Command);
