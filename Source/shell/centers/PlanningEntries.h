#pragma once
// The dialogs of the planning subsystem that the centers and links open. Until that subsystem is
// built they show nothing and report that nothing was changed.

// The financial goals dialog "理财目标"; true when goals were saved.
bool ShowGoalSetDlg();
// The reminder settings dialog "提醒设置"; Item 4 preselects the budget-limit row, 0 and 5 none.
// True when it was closed with OK.
bool ShowRemindSetDlg(int Item);

// Puts quick functions 11 (reminder settings, no row preselected) and 12 (financial goals) on the
// centers' quick-function hook; every other index still goes to the hook installed before.
void InstallPlanningQuickFuncs();
