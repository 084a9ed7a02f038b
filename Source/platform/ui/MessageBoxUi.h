#pragma once
// The window side of the data layer's message boxes: installed once by every program that has windows.

// Installs the tvUtils hooks that need widgets: message boxes become a QMessageBox (icon and buttons
// from the MB_* flags, the caption as given, parented to the active window), and PostKeyDown posts a
// QKeyEvent.
void InstallMessageBoxUi();
