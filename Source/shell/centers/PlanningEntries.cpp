#include "PlanningEntries.h"

#include "CenterForm.h"

bool ShowGoalSetDlg() { return false; }

bool ShowRemindSetDlg(int) { return false; }

void InstallPlanningQuickFuncs()
{
    auto &hook = QuickFuncHook();
    hook = [previous = hook](int Index, QWidget *Page) {
        if (Index == 11)
            ShowRemindSetDlg(0);
        else if (Index == 12)
            ShowGoalSetDlg();
        else if (previous)
            previous(Index, Page);
    };
}
