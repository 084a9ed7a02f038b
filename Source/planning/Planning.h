#pragma once
// The planning windows join the program here: their pages in the page table, their dialogs in the
// shell's hooks, the main window's commands and the links of the program's pages. Each unit of the
// library installs its own part; this calls them all, once, before the main window is made.
void InstallPlanning();
