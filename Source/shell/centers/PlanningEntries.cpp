#include "PlanningEntries.h"

bool ShowGoalSetDlg() { return false; }

bool ShowRemindSetDlg(int) { return false; }
