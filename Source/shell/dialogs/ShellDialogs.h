#pragma once
// Hands the book dialogs to the main window: its exit question and its menu and toolbar commands.
// Call before the main window is made (its items are enabled by the commands present then).
void InstallShellDialogs();
