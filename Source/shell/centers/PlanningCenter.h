#pragma once
// The planning center "理财筹划": on the left the links of "计划制订" (plans, budget, goals,
// reminders); on the right, one under the other, the near-term reminders (the reminder list page,
// embedded), this month's budget against the actual income and expense ("本月日常收支预算", a
// table and a bar chart) and the progress of the financial goals ("理财目标实现进度图", painted by
// the page). No account section and no quick-function buttons.
//
// Sections (PanelFlags, "CenterSettings"/"TPlanningCenterFm"): 0 mpDesc, 1 pnlReminds, 2 PnlGoal,
// 3 pnlBudget, 4 pnlBudgetGrid (table part), 5 Chart1 (chart part). The quick functions are always
// 1, 2, 11 and 12.
#include "CenterForm.h"

#include "JetDate.h"
#include "Reminder.h"

#include <memory>
#include <unordered_map>
#include <vector>

class TLsChart;
class TRemindListBase;
namespace jet {
class Statement;
}

struct TGoalItem
{
    int Id = 0;
    int GoalType = 0;
    QString Name;
    int TimeProgress = 0;  // percent 0..100
    int ValueProgress = 0; // percent 0..100
    TDateTime BeginDate = 0;
    TDateTime EndDate = 0;
    double GoalValue = 0; // base currency
    double Actual = 0;    // base currency
};

class TPlanningCenterFm : public TCenterFm
{
    Q_OBJECT
public:
    explicit TPlanningCenterFm(QWidget *parent = nullptr);
    ~TPlanningCenterFm() override;

    QString GetTitle() override { return windowTitle(); }
    void RefreshData() override;
    void ApplyTheme() override;
    void InitPanels() override;
    void LoadPanelSettings() override;
    void SavePanelSettings() override;
    void ArrangePanels() override;
    int GetDefaultQuickFuncs() override { return 6; }
    void BuildQuickButtons() override {}
    void SetHelpHint() override;

    void RefreshBudgetPanel();
    void RefreshGoalPanel();
    // Opens the goal rows (GoalSQL, the statement lines of the goals' accounts, or with AllAccounts
    // of every account) and walks them once: each row that counts for a goal of Goals[First..] adds
    // its value at today's price to the goal's Actual; then both progresses are set.
    void GoalProgress(size_t First, bool AllAccounts, const QString &GoalSQL);
    // The same for one goal over rows already open.
    void GoalProgress(TGoalItem &Goal, bool AllAccounts);
    // The walks of GoalProgress: the goals linked to accounts over GoalSQL, and the goals over all
    // accounts (the rows of their select, read without its joins).
    void linkedProgress(size_t First, const QString &GoalSQL);
    bool AllAccountsProgress(size_t First);
    // One statement line (of an account of kind AcctType, of a money object or not) for Goal.
    void CountLine(TGoalItem &Goal, bool AllAccounts, qint64 AcctType, bool Money, TDateTime Date, int Object,
                   double Amount);
    // The two progresses of a goal from its dates and values, each 0..100.
    static int TimeProgressOf(TDateTime Today, TDateTime BeginDate, TDateTime EndDate);
    static int ValueProgressOf(double Actual, double GoalValue);
    void DrawGoal(QPainter &Painter, const TGoalItem &Goal, int &Y);
    void FreeGoals();
    void RemindSectionClose();
    // The right-click menu's toggles: 1 reminders, 2 goals, 3 budget.
    void ToggleSection(int Index);
    // "显示表格" (Part 0) and "显示图表" (Part 1) of the budget section.
    void ToggleBudgetPart(int Part);

    // The sums of the last budget refill (currency units of the budget): income budget and actual,
    // expense budget and actual.
    double BI = 0, AI = 0, BE = 0, AE = 0;

    TRemindListBase *RemindPage;
    TRemindList BudgetItems;
    std::vector<std::unique_ptr<TGoalItem>> Goals;

    QLabel *lnkCalendar, *lnkBudget, *lnkGoal, *lnkRemind;
    QWidget *pnlReminds;
    THeaderPanel *pnlBudget;
    QWidget *pnlBudgetGrid, *pnlBudgetTitle;
    QLabel *lbBSum, *lbASum, *lbDif;
    QTreeWidget *BudgetTreeList;
    TLsChart *Chart1;
    QLabel *Label1;
    THeaderPanel *PnlGoal;
    QWidget *PnlGoalBottom, *PnlGoalChart;
    QMenu *pmBudget, *pmGoal;
    QAction *miReminds, *miBudget, *miGoal;
    QAction *miShowTable, *miShowChart, *miBudgetPage, *miBudgetRemind, *miBudgetReport;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void linkClicked(int Which);
    void closeSection(THeaderPanel *Section);
    void placeBudgetTitles();
    // The goal rows being walked, and the columns read of them (-1: not in the rows).
    jet::Statement *m_goalRows = nullptr;
    std::unordered_map<int, double> m_rates; // latest rates by object, for one walk
    TDateTime m_today = 0;
    int m_base = 1;
    int m_colGoalId = -1, m_colAcctType = -1, m_colObjectType = -1, m_colDate = -1, m_colObject = -1, m_colAmount = -1;
};

// Registers the planning center under "TPlanningCenterFm".
void RegisterPlanningCenter();
