#pragma once
// The planning windows join the program here: their pages in the page table, their dialogs in the
// shell's hooks, the main window's commands and the links of the program's pages. Each unit of the
// library installs its own part; this calls them all, once, before the main window is made.
void InstallPlanning();

class QObject;
class TMainCtrl;
// The pages made once and kept for the whole run (the knowledge base and the guide map), handed to
// the controller right after the main window is made and made when first opened; freed with Owner
// (the main window).
void InstallPlanningResidentPages(TMainCtrl *Ctrl, QObject *Owner);
