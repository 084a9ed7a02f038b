#pragma once
// The dialogs and the reminder list of the planning subsystem, which the centers, the main window
// and the links open. The shell cannot reach that subsystem: it fills these hooks when the program
// starts. An empty hook shows nothing and reports that nothing was changed.
#include <functional>

class QWidget;
class TRemindListBase;

struct TPlanningHooks
{
    // The financial goals dialog "理财目标"; true when goals may have changed.
    std::function<bool()> ShowGoalSetDlg;
    // The reminder settings dialog "提醒设置" on item Item (1 to 4; any other the first); true when
    // it was closed by "保存".
    std::function<bool(int Item)> ShowRemindSetDlg;
    // The reminder list that the centers embed, made on Parent.
    std::function<TRemindListBase *(QWidget *Parent)> MakeRemindList;
};

TPlanningHooks &PlanningHooks();

bool ShowGoalSetDlg();
bool ShowRemindSetDlg(int Item);
// The installed reminder list, or a section without rows when none is installed.
TRemindListBase *MakeRemindList(QWidget *Parent);

// Puts quick functions 11 (reminder settings, no row preselected) and 12 (financial goals) on the
// centers' quick-function hook; every other index still goes to the hook installed before.
void InstallPlanningQuickFuncs();
