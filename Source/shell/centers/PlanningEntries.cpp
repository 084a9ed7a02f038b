#include "PlanningEntries.h"

#include "CenterForm.h"
#include "RemindListBase.h"

TPlanningHooks &PlanningHooks()
{
    static TPlanningHooks hooks;
    return hooks;
}

bool ShowGoalSetDlg()
{
    const auto &hook = PlanningHooks().ShowGoalSetDlg;
    return hook && hook();
}

bool ShowRemindSetDlg(int Item)
{
    const auto &hook = PlanningHooks().ShowRemindSetDlg;
    return hook && hook(Item);
}

TRemindListBase *MakeRemindList(QWidget *Parent)
{
    const auto &hook = PlanningHooks().MakeRemindList;
    if (TRemindListBase *list = hook ? hook(Parent) : nullptr)
        return list;
    return new TRemindListBase(Parent);
}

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
