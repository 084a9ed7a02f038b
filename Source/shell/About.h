#pragma once
// The about box and the hand-over of the help, the about box and the crash report to the main window.
#include <QString>

class TDialogForm;

// Makes the about box (not shown): caption, version and the theme's splash picture.
TDialogForm *CreateAboutBox();
// Shows the about box modally (the menu item "关于").
void ShowAboutBox();
// Installs the help controller into the page controller, the about box into the main window's
// commands, and the crash handler writing CrashRecordFile. Call before the main window is made.
void InstallHelpAboutAndCrash(const QString &CrashRecordFile);
// Shows the report of a crash recorded at the last run, once.
void ShowPendingCrashReport(const QString &CrashRecordFile);
