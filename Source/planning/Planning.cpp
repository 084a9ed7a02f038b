/*
 * Connects the planning windows to the main program by filling its tables: page classes by name,
 * commands of the main window, links of the program's pages, and the dialog openers in
 * PlanningHooks(). The page and dialog entries are lambdas, so no window is built while they are
 * registered; one is built when its entry is called. InstallPlanning runs the installers in turn.
 * InstallPlanningResidentPages is a separate step that needs a controller, and gives it factories
 * for two pages together with the rule for freeing them.
 */
#include "Planning.h"

#include "AdviceReports.h"
#include "BudgetFm.h"
#include "DiagnoseForm.h"
#include "GuideMapFrm.h"
#include "KnowLedgeBaseFmUt.h"
#include "SerchDiagnoseForm.h"
#include "EditDiary.h"
#include "FinancialCalendar.h"
#include "GoalSetDlgFmUnit.h"
#include "LoanCalc.h"
#include "MonthSaving.h"
#include "PlanList.h"
#include "PlanUDG.h"
#include "PlanningKit.h"
#include "RecentReminds.h"
#include "RemindListFmUnt.h"
#include "RemindSetDlg.h"
#include "SavingCalc.h"
#include "TaxCalc.h"
#include "tvCalendar.h"

#include "HTMLNavigate.h"
#include "MainCtrl.h"
#include "MainUnit.h"
#include "PageTable.h"
#include "PlanningEntries.h"

#include <QPointer>

#include <functional>

namespace {

void installPlansAndDiary()
{
    // The string is the key under which the page is asked for, so it has to stay equal to the name
    // used by whoever opens the page.
    pagetable::RegisterPageClass(QStringLiteral("TPlanListFm"), [] { return new TPlanListFm; });
    pagetable::RegisterPageClass(QStringLiteral("TFinancialCalendarFm"), [] { return new TFinancialCalendarFm; });
    // A note written while the calendar is shown appears in it at once.
    auto writeNote = [] {
        // The editor runs first, because || evaluates its left side first; a note can therefore be
        // written even without a controller, and only the refresh is left out.
        if (!EditDiaryOfDay(planning::Today()) || !MainCtrl)
            return;
        // The cast gives null when there is no current page or it is of another class, and then
        // nothing needs redrawing.
        if (auto *calendar = qobject_cast<TFinancialCalendarFm *>(MainCtrl->CurrentPage.data())) {
            calendar->RefreshCalendar(0);
            calendar->tvCalendar->update();
        }
    };
    TMainForm::Hooks().Commands.insert(QStringLiteral("RzGlyphStatus1"), writeNote);
    THTMLNavigate::RegisterCommand(QStringLiteral("_WriteNote"), writeNote);
    THTMLNavigate::RegisterCommand(QStringLiteral("_NewPlan"), [] { TPlanDlg::AddPlan(); });
}

void installReminders()
{
    pagetable::RegisterPageClass(QStringLiteral("TRecentRemindsFm"), [] { return new TRecentRemindsFm; });
    PlanningHooks().ShowRemindSetDlg = [](int Item) { return planning::ShowRemindSetDlg(Item); };
    PlanningHooks().MakeRemindList = [](QWidget *Parent) -> TRemindListBase * { return new TRemindListFm(Parent); };
    TMainForm::Hooks().Commands.insert(QStringLiteral("RzTBRemind"), [] { ShowRemindSetDlg(0); });
    THTMLNavigate::RegisterCommand(QStringLiteral("_RemindSet"), [] { ShowRemindSetDlg(0); });
}

void installGoals()
{
    PlanningHooks().ShowGoalSetDlg = [] { return planning::ShowGoalSetDlg(); };
    TMainForm::Hooks().Commands.insert(QStringLiteral("mmiGoal"), [] { ShowGoalSetDlg(); });
    THTMLNavigate::RegisterCommand(QStringLiteral("_Goal"), [] { ShowGoalSetDlg(); });
}

void installBudgets()
{
    pagetable::RegisterPageClass(QStringLiteral("TBudgetFM"), [] { return new TBudgetFM; });
}

// The calculators: a menu item and a link each.
void installCalculators()
{
    // names and runs are paired by position: index 1 ties both mmiSavingCalc and _SavingCalc to
    // TSavingCalcFm::Execute. A new calculator needs an entry at the same place in both arrays and
    // a higher loop bound.
    const std::pair<const char *, const char *> names[] = {
        {"mmiTaxCalc", "_TaxCalc"}, {"mmiSavingCalc", "_SavingCalc"}, {"mmiMonthSaving", "_MonthSavingCalc"}, {"mmiLoanCalc", "_LoanCalc"}};
    const std::function<void()> runs[] = {[] { TTaxCalcFm::Execute(); }, [] { TSavingCalcFm::Execute(); },
                                          [] { TMonthSavingFm::Execute(); }, [] { TLoanCalcFm::Execute(); }};
    for (int i = 0; i < 4; ++i) {
        TMainForm::Hooks().Commands.insert(QString::fromLatin1(names[i].first), runs[i]);
        THTMLNavigate::RegisterCommand(QString::fromLatin1(names[i].second), runs[i]);
    }
}

// The pages of the web service and the guide.
void installWebPages()
{
    pagetable::RegisterPageClass(QStringLiteral("TDiagnoseFm"), [] { return new TDiagnoseFm; });
    pagetable::RegisterPageClass(QStringLiteral("TSerchDiagnoseFm"), [] { return new TSerchDiagnoseFm; });
}

} // namespace

void InstallPlanningResidentPages(TMainCtrl *Ctrl, QObject *Owner)
{
    if (!Ctrl)
        return;
    // Each is made when the user first opens it: their browsers start the web engine, which the
    // first window does not need.
    const QPointer<QObject> owner(Owner);
    // Works in two stages: the call to maker only stores Make, and the returned function builds
    // the page when it is run. The owner is held through a QPointer, so if it is gone by then the
    // connection is skipped instead of touching a dead object.
    const auto maker = [owner](std::function<TChildForm *()> Make) {
        return [owner, Make = std::move(Make)]() -> TChildForm * {
            TChildForm *page = Make();
            // A page never shown has no parent; a shown one goes with the main window's client panel.
            QPointer<TChildForm> kept(page);
            // The page is deleted once, whichever side goes first. If its parent has already
            // deleted it, kept is null and delete does nothing; if this runs first, the page
            // removes itself from its parent's children.
            if (owner)
                QObject::connect(owner.data(), &QObject::destroyed, [kept] { delete kept.data(); });
            return page;
        };
    };
    Ctrl->SetResidentPage(QStringLiteral("TKnowLedgeBaseFm"), maker([] { return new TKnowLedgeBaseFm; }));
    Ctrl->SetResidentPage(QStringLiteral("TFrmGuideMap"), maker([] { return new TFrmGuideMap; }));
}

// The installers above are local to this unit, so each takes effect only through its call here.
void InstallPlanning()
{
    installPlansAndDiary();
    installReminders();
    installGoals();
    installBudgets();
    installCalculators();
    advice::InstallAdviceWriters();
    installWebPages();
}
