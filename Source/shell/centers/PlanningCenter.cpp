/*
 * Builds the planning page: four links to planning tools, plus sections for near-term reminders,
 * this month's budget and the progress of savings goals. RefreshData loads the figures into
 * BudgetItems and Goals and then calls ArrangePanels, which sizes and stacks the sections from
 * what was loaded. Goal figures come from walking account lines through CountLine, which relies on
 * the day, base currency and rate cache that GoalProgress sets first. The goal chart is painted
 * from Goals in eventFilter, so painting reads no database. The budget and goal refreshers return
 * at once while their section is hidden, so a section has to be shown before it is refreshed.
 */
#include "PlanningCenter.h"

#include "CenterData.h"
#include "FigureDelegate.h"
#include "PlanningEntries.h"
#include "RemindListBase.h"
#include "tvScrollBox.h"

#include "ColorUnit.h"
#include "LsChart.h"
#include "MainCtrl.h"
#include "PageTable.h"

#include "Book.h"
#include "Budget.h"
#include "DBAccess.h"
#include "PriceMemory.h"

#include "JetConnection.h"
#include "MoneyText.h"

#include <sqlite3.h>

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cfenv>
#include <span>
#include <cmath>

namespace {

// Four decimals, with halves going away from zero: 1.23456 becomes 12345.6, then 12346, then
// 1.2346.
double planningCenterRound4(double Value) { return std::round(Value * 10000.0) / 10000.0; }

// To the nearest integer, halves to even.
int roundEven(double Value)
{
    // nearbyint follows the thread's current rounding mode, so the mode is set for this one call
    // and put back for other code. 12.5 gives 12 and 13.5 gives 14.
    const int old = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(Value);
    std::fesetround(old);
    return int(r);
}

// A date value counts days, with the time of day as its fraction, so the floor drops the time:
// 45000.75 becomes 45000.
TDateTime dayOf(TDateTime Value) { return std::floor(Value); }

// The object name matters beyond styling: ArrangePanels finds the link notes and the goal unit
// label again by it.
QLabel *planningCenterLabel(QWidget *Parent, const QString &Name, const QString &Text)
{
    auto *l = new QLabel(Text, Parent);
    l->setObjectName(Name);
    return l;
}

// Windows colour values ($BBGGRR) as the goal chart names them.
const QColor GoalPen(0x00, 0x35, 0x31);
const QColor GoalBar(0x00, 0x72, 0x69);

} // namespace

// Creates every section once and wires its menus and callbacks. Positions and most sizes are left
// to ArrangePanels, and the saved visibility is applied in LoadPanelSettings. Widgets and menus
// get a Qt parent, which deletes them along with the page.
TPlanningCenterFm::TPlanningCenterFm(QWidget *parent) : TCenterFm(parent)
{
    setObjectName(QStringLiteral("TPlanningCenterFm"));
    setWindowTitle(QStringLiteral("理财筹划"));
    QWidget *canvas = ScrollContent;
    mpAccounts->hide();

    // "计划制订": four links, each with its explanation.
    mpDesc->SetTitle(QStringLiteral("计划制订"));
    mpDesc->SetHideOperateBtn(true);
    PnlNewAcct->hide();
    PnlDescBottom->hide();
    const QStringList links{QStringLiteral("制订财务计划"), QStringLiteral("制订收支预算"), QStringLiteral("制订理财目标"),
                            QStringLiteral("设置理财提醒")};
    const QStringList notes{QStringLiteral("制订家庭财务规划，使家庭财务安排井井有条。"),
                            QStringLiteral("使家庭资金得到合理分配使用，资产增值按计划实现。"),
                            QStringLiteral("可设定储蓄目标、资产值目标，目标值以系统本币计。"),
                            QStringLiteral("可对信用卡透支限额、股票价格等理财信息进行及时提醒。")};
    const QStringList names{QStringLiteral("lnkCalendar"), QStringLiteral("lnkBudget"), QStringLiteral("lnkGoal"),
                            QStringLiteral("lnkRemind")};
    // Runs parallel to the three string lists above, and the index is also the number linkClicked
    // switches on, so a change of order has to be made in all of them.
    QLabel **targets[] = {&lnkCalendar, &lnkBudget, &lnkGoal, &lnkRemind};
    for (int i = 0; i < 4; ++i) {
        QLabel *link = planningCenterLabel(PnlDesc, names[i], QStringLiteral("<a href=\"#\"><b>%1</b></a>").arg(links[i]));
        link->setCursor(Qt::PointingHandCursor);
        connect(link, &QLabel::linkActivated, this, [this, i] { linkClicked(i); });
        // The name is the link's name plus "Note". ArrangePanels builds the same name to look the
        // label up and uses the result without a null test, so the two must stay in step.
        QLabel *note = planningCenterLabel(PnlDesc, names[i] + QStringLiteral("Note"), notes[i]);
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color:#555555"));
        *targets[i] = link;
    }

    // The near-term reminders.
    pnlReminds = new QWidget(canvas);
    pnlReminds->setObjectName(QStringLiteral("pnlReminds"));
    RemindPage = MakeRemindList(pnlReminds);
    RemindPage->HideFrame(true);
    (new QVBoxLayout(pnlReminds))->addWidget(RemindPage);
    pnlReminds->layout()->setContentsMargins(0, 0, 0, 0);
    RemindPage->show();
    RemindPage->OnSectionClose = [this] { RemindSectionClose(); };
    // The height of the list decides where the sections below it start, so a resize lays out the
    // whole page again.
    RemindPage->OnSectionResize = [this] { ArrangePanels(); };

    // "本月日常收支预算"
    pnlBudget = new THeaderPanel(canvas);
    pnlBudget->setObjectName(QStringLiteral("pnlBudget"));
    pnlBudget->SetTitle(QStringLiteral("本月日常收支预算"));
    pnlBudget->SetHideCloseBtn(true);
    pnlBudgetGrid = new QWidget(pnlBudget);
    pnlBudgetGrid->setObjectName(QStringLiteral("pnlBudgetGrid"));
    pnlBudgetTitle = new QWidget(pnlBudgetGrid);
    pnlBudgetTitle->setObjectName(QStringLiteral("pnlBudgetTitle"));
    pnlBudgetTitle->setAutoFillBackground(true);
    pnlBudgetTitle->resize(100, 22);
    lbBSum = planningCenterLabel(pnlBudgetTitle, QStringLiteral("lbBSum"), QStringLiteral("预算金额"));
    lbASum = planningCenterLabel(pnlBudgetTitle, QStringLiteral("lbASum"), QStringLiteral("实际发生金额"));
    lbDif = planningCenterLabel(pnlBudgetTitle, QStringLiteral("lbDif"), QStringLiteral("节余额"));
    BudgetTreeList = MakeFigureTable(pnlBudgetGrid, QStringLiteral("BudgetTreeList"), 4);
    BudgetTreeList->setHeaderLabels({QStringLiteral("项目"), QStringLiteral("预算金额"), QStringLiteral("实际发生金额"),
                                     QStringLiteral("相差数")});
    BudgetTreeList->setColumnWidth(0, 50);
    Chart1 = new TLsChart(pnlBudget);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->LeftAxisTitle = QStringLiteral("金额");
    Chart1->BarWidth = 0.5;
    Chart1->resize(300, 220);
    Label1 = planningCenterLabel(pnlBudget, QStringLiteral("Label1"), QStringLiteral("没有预算提醒"));
    Label1->hide();
    pmBudget = new QMenu(this);
    pmBudget->setObjectName(QStringLiteral("pmBudget"));
    connect(pmBudget->addAction(QStringLiteral("关闭本区域显示")), &QAction::triggered, this, [this] { pnlBudget->Close(); });
    miShowTable = pmBudget->addAction(QStringLiteral("显示表格"));
    miShowChart = pmBudget->addAction(QStringLiteral("显示图表"));
    miShowTable->setCheckable(true);
    miShowChart->setCheckable(true);
    pmBudget->addSeparator();
    miBudgetPage = pmBudget->addAction(QStringLiteral("制定收支预算"));
    miBudgetRemind = pmBudget->addAction(QStringLiteral("设置预算提醒"));
    miBudgetReport = pmBudget->addAction(QStringLiteral("查看预算收支对比表"));
    miBudgetReport->setVisible(false);
    // The check marks are set from the real state each time the menu opens, because the parts can
    // also be shown or hidden elsewhere. isHidden tells a part's own state even while the page
    // around it is not on screen.
    connect(pmBudget, &QMenu::aboutToShow, this, [this] {
        miShowTable->setChecked(!pnlBudgetGrid->isHidden());
        miShowChart->setChecked(!Chart1->isHidden());
    });
    connect(miShowTable, &QAction::triggered, this, [this] { ToggleBudgetPart(0); });
    connect(miShowChart, &QAction::triggered, this, [this] { ToggleBudgetPart(1); });
    connect(miBudgetPage, &QAction::triggered, this, [] {
        if (MainCtrl)
            MainCtrl->ShowForm(QStringLiteral("TBudGetFm"), 0, false, 0);
    });
    connect(miBudgetRemind, &QAction::triggered, this, [this] {
        // The list is read again only if the dialog reports a change and the section is showing;
        // ToggleSection reloads it when it is shown later.
        if (ShowRemindSetDlg(4) && !pnlReminds->isHidden())
            RemindPage->RefreshData();
    });
    connect(miBudgetReport, &QAction::triggered, this, [] {
        if (MainCtrl)
            MainCtrl->ShowForm(QStringLiteral("TRptBudgetFm"), 0, false, 0);
    });
    // Moves the menu left by its own width, so that its right edge meets the given point and it
    // opens inward from the button.
    pnlBudget->OnOperateClick = [this](THeaderPanel *, QPoint p) { pmBudget->popup(p - QPoint(pmBudget->sizeHint().width(), 0)); };
    pnlBudget->OnCloseClick = [this](THeaderPanel *s) { closeSection(s); };

    // "理财目标实现进度图"
    PnlGoal = new THeaderPanel(canvas);
    PnlGoal->setObjectName(QStringLiteral("PnlGoal"));
    PnlGoal->SetTitle(QStringLiteral("理财目标实现进度图"));
    PnlGoal->SetHideCloseBtn(true);
    PnlGoalChart = new QWidget(PnlGoal);
    PnlGoalChart->setObjectName(QStringLiteral("PnlGoalChart"));
    // Tells Qt not to clear the background before painting. The paint code in eventFilter must
    // therefore cover the whole widget, which it does with a white fill.
    PnlGoalChart->setAttribute(Qt::WA_OpaquePaintEvent);
    PnlGoalChart->installEventFilter(this);
    PnlGoalBottom = new QWidget(PnlGoal);
    PnlGoalBottom->setObjectName(QStringLiteral("PnlGoalBottom"));
    PnlGoalBottom->setAutoFillBackground(true);
    PnlGoalBottom->resize(100, 24);
    planningCenterLabel(PnlGoalBottom, QStringLiteral("lbGoalNote"), QStringLiteral("目标值以系统本币计"))->move(10, 4);
    planningCenterLabel(PnlGoalBottom, QStringLiteral("lbGoalUnit"), QStringLiteral("金额"));
    pmGoal = new QMenu(this);
    pmGoal->setObjectName(QStringLiteral("pmGoal"));
    connect(pmGoal->addAction(QStringLiteral("关闭本区域显示")), &QAction::triggered, this, [this] { PnlGoal->Close(); });
    connect(pmGoal->addAction(QStringLiteral("制定理财目标")), &QAction::triggered, this, [this] {
        if (ShowGoalSetDlg())
            RefreshGoalPanel();
    });
    PnlGoal->OnOperateClick = [this](THeaderPanel *, QPoint p) { pmGoal->popup(p - QPoint(pmGoal->sizeHint().width(), 0)); };
    PnlGoal->OnCloseClick = [this](THeaderPanel *s) { closeSection(s); };

    // The right-click menu.
    auto menuItem = [this](const QString &name, const QString &caption, int index) {
        QAction *a = CustomMenu->addAction(caption);
        a->setObjectName(name);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, index] { ToggleSection(index); });
        return a;
    };
    miReminds = menuItem(QStringLiteral("miReminds"), QStringLiteral("近期事务列表"), 1);
    miBudget = menuItem(QStringLiteral("miBudget"), QStringLiteral("本月收支预算"), 3);
    miGoal = menuItem(QStringLiteral("miGoal"), QStringLiteral("理财目标实现进度图"), 2);
    connect(CustomMenu, &QMenu::aboutToShow, this, [this] {
        miReminds->setChecked(!pnlReminds->isHidden());
        miBudget->setChecked(!pnlBudget->isHidden());
        miGoal->setChecked(!PnlGoal->isHidden());
    });
    // The entry belongs to the inherited menu and is recognised by its caption, so a changed
    // caption there would make it show up here again.
    for (QAction *a : PmDesc->actions())
        if (a->text() == QStringLiteral("定制快捷功能"))
            a->setVisible(false);

    const QList<QPair<QString, QString>> help{
        {QStringLiteral("如何定制首页和各中心界面？"), QStringLiteral("web\\z30.htm")},
        {QStringLiteral("如何让系统提醒我们处理重要事情？"), QStringLiteral("web\\z26.htm")},
        {QStringLiteral("如何在预算表中制订债权债务额和投资收益？"), QStringLiteral("web\\z37.htm")},
        {QStringLiteral("如何理解理财目标实现进度图的进度百分比？"), QStringLiteral("web\\z50.htm")}};
    // The status tip carries the path of the help page that belongs to the entry.
    for (const auto &h : help)
        PopupHelp->addAction(h.first)->setStatusTip(h.second);
}

// FormDestroy runs first, while the child widgets, the lists and this class's overrides still
// exist; after this body they are out of reach for the base class.
TPlanningCenterFm::~TPlanningCenterFm()
{
    FormDestroy();
    TReminder::ClearReminds(BudgetItems);
    FreeGoals();
}

void TPlanningCenterFm::SetHelpHint()
{
    if (MoreHelpItem)
        MoreHelpItem->setStatusTip(QStringLiteral("web\\k09.htm"));
}

// The base runs first because both lists are then replaced outright. The six flags stand for the
// description panel, reminders, goals, budget, budget table and budget chart, in that order;
// loading and saving index them by these positions.
void TPlanningCenterFm::InitPanels()
{
    TCenterFm::InitPanels();
    PanelFlags.assign(6, true);
    QuickFuncs.assign(13, false);
}

// Applies flags 1 to 5 to the sections, so PanelFlags must hold at least six entries by now. Flag
// 0 is passed over because the description panel is shown in any case.
void TPlanningCenterFm::LoadPanelSettings()
{
    TCenterFm::LoadPanelSettings();
    mpDesc->show();
    QWidget *parts[] = {pnlReminds, PnlGoal, pnlBudget, pnlBudgetGrid, Chart1};
    for (int i = 0; i < 5; ++i)
        parts[i]->setVisible(PanelFlags[i + 1]);
    // Overwrites whatever was loaded: on this page quick functions 1, 2, 11 and 12 are on and the
    // others off.
    for (int i = 0; i < int(QuickFuncs.size()); ++i)
        QuickFuncs[i] = i == 1 || i == 2 || i == 11 || i == 12;
}

// Collects the flags before the base class saves them; the other way round, the previous state
// would be written. The order of the parts must match the one in LoadPanelSettings, which starts
// at flag 1.
void TPlanningCenterFm::SavePanelSettings()
{
    const QWidget *parts[] = {mpDesc, pnlReminds, PnlGoal, pnlBudget, pnlBudgetGrid, Chart1};
    for (int i = 0; i < 6; ++i)
        PanelFlags[i] = !parts[i]->isHidden();
    TCenterFm::SavePanelSettings();
}

// The budget and goal refreshers test for a hidden section themselves, while the reminder list is
// tested here. The layout comes last because the height of the goal section depends on how many
// goals were loaded.
void TPlanningCenterFm::RefreshData()
{
    TCenterFm::RefreshData();
    RefreshBudgetPanel();
    RefreshGoalPanel();
    if (!pnlReminds->isHidden())
        RemindPage->RefreshData();
    ArrangePanels();
}

void TPlanningCenterFm::ApplyTheme()
{
    TCenterFm::ApplyTheme();
    RemindPage->ApplyTheme();
    const QColor panel = ToQColor(CurrentScheme().ChildForm.PanelColor);
    // These two strips fill their own background from the palette, so a new scheme reaches them
    // only through the Window colour set here.
    for (QWidget *w : {pnlBudgetTitle, PnlGoalBottom}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, panel);
        w->setPalette(pal);
    }
}

// Which is the link's index in the constructor's lists. The first two open pages through MainCtrl
// and do nothing without it; the other two open dialogs and reload their section only when the
// dialog returns true.
void TPlanningCenterFm::linkClicked(int Which)
{
    switch (Which) {
    case 0:
        if (MainCtrl)
            MainCtrl->ShowForm(QStringLiteral("TFinancialCalendarFm"), 0, false, 0);
        break;
    case 1:
        if (MainCtrl)
            MainCtrl->ShowForm(QStringLiteral("TBudGetFm"), 0, false, 0);
        break;
    case 2:
        if (ShowGoalSetDlg())
            RefreshGoalPanel();
        break;
    case 3:
        if (ShowRemindSetDlg(5) && !pnlReminds->isHidden())
            RemindPage->RefreshData();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The budget

void TPlanningCenterFm::RefreshBudgetPanel()
{
    // A hidden section costs no database work and keeps its old figures, so whoever shows it has
    // to call this afterwards, as ToggleSection does.
    if (pnlBudget->isHidden())
        return;
    int budgetID = 0;
    try {
        budgetID = TheBusiSetting ? TheBusiSetting->GetCurrBudgetID() : 0;
    } catch (...) {
        budgetID = 0; // an unreadable setting counts as no budget
    }
    // Emptied before the tests below, so with no budget or no open book the totals come out as
    // zero instead of keeping the last figures.
    TReminder::ClearReminds(BudgetItems);
    if (budgetID > 0 && CenterBookOpen()) {
        TBudget budget;
        if (budget.Load(budgetID) && budget.ID > 0) {
            TLsQuery q;
            QString name;
            if (q.OpenSQL(QStringLiteral("select ChineseName from TBCurrency where TransObjID=%1").arg(budget.CurrTypeID)) && !q.Eof())
                name = q.FieldByName(u"ChineseName")->AsString();
            pnlBudget->SetTitle(QStringLiteral("本月收支预算(%1)").arg(name));
            // Uses the book's shared reminder if there is one. Otherwise a temporary one is made,
            // which own frees at the end of this block.
            std::unique_ptr<TReminder> own;
            TReminder *reminder = BookReminder;
            if (!reminder) {
                own = std::make_unique<TReminder>();
                reminder = own.get();
            }
            // The reminder may be the shared one, so its budget number is changed only for this
            // build and then put back for its other users.
            const int keep = reminder->BudgetID;
            reminder->BudgetID = budgetID;
            reminder->BuildBudgetReminds(BudgetItems);
            reminder->BudgetID = keep;
        }
    }
    // ObjectID 1 adds to income and 2 to expense; other items are left out. MaxValue is the
    // budgeted amount and CurrentValue the actual one, so two income items budgeted at 5000 and
    // 800 give a BI of 5800.
    BI = AI = BE = AE = 0;
    for (const RRemind &r : BudgetItems) {
        if (r.ObjectID == 1) {
            BI += r.MaxValue.toDouble();
            AI += r.CurrentValue.toDouble();
        } else if (r.ObjectID == 2) {
            BE += r.MaxValue.toDouble();
            AE += r.CurrentValue.toDouble();
        }
    }
    BudgetTreeList->clear();
    // The last column is actual minus budget for both rows: an expense budget of 3000 with 3500
    // spent shows 500, and with 2600 spent shows -400. Constructing the item with the tree as its
    // parent also adds the row.
    auto addRow = [this](const QString &Name, double Budget, double Actual) {
        auto *row = new QTreeWidgetItem(BudgetTreeList, {Name, FormatMoney2n(Budget), FormatMoney2n(Actual), FormatMoney2n(Actual - Budget)});
        row->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
        for (int c = 1; c < 4; ++c)
            row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    };
    addRow(QStringLiteral("收入"), BI, AI);
    addRow(QStringLiteral("支出"), BE, AE);
    Chart1->Clear();
    // The values in each series follow the order of the captions, income and then expense.
    Chart1->ShowBars({QStringLiteral("收入"), QStringLiteral("支出")},
                     {TBarSeriesData{QStringLiteral("预算收支"), QColor(0x33, 0x66, 0xCC), {BI, BE}},
                      TBarSeriesData{QStringLiteral("实际收支"), QColor(0xE0, 0x80, 0x20), {AI, AE}}});
}

// Part 0 is the table and any other value the chart. Hiding the last visible part would leave an
// empty frame, so the whole section is hidden instead and both parts are marked as shown again,
// ready for the next time it opens.
void TPlanningCenterFm::ToggleBudgetPart(int Part)
{
    QWidget *part = Part == 0 ? pnlBudgetGrid : static_cast<QWidget *>(Chart1);
    part->setVisible(part->isHidden());
    if (pnlBudgetGrid->isHidden() && Chart1->isHidden()) {
        pnlBudget->hide();
        pnlBudgetGrid->show();
        Chart1->show();
    }
    ArrangePanels();
}

void TPlanningCenterFm::placeBudgetTitles()
{
    // The header labels end where the figure columns end.
    QLabel *titles[] = {lbBSum, lbASum, lbDif};
    // Running right edge of the columns. With widths 200, 100, 100 and 100 the figure columns end
    // at 300, 400 and 500, and a label 60 wide over the first of them starts at 300 - 60 - 2 =
    // 238. The column widths must be set before this is called.
    int right = 0;
    for (int c = 0; c < 4; ++c) {
        right += BudgetTreeList->columnWidth(c);
        if (c == 0)
            continue;
        QLabel *t = titles[c - 1];
        t->adjustSize();
        t->move(right - t->width() - 2, (pnlBudgetTitle->height() - t->height()) / 2);
    }
}

// ---------------------------------------------------------------------------------------------
// The goals

void TPlanningCenterFm::FreeGoals() { Goals.clear(); }

// Gives the share of the period that has passed, in whole percent. From day 100 to day 200, day
// 145 gives 45. Days before the start come out negative and days after the end above 100; the
// clamp brings them to 0 and 100.
int TPlanningCenterFm::TimeProgressOf(TDateTime Today, TDateTime BeginDate, TDateTime EndDate)
{
    // An empty or reversed period has no middle: done from its end date on, not begun before.
    if (EndDate <= BeginDate)
        return Today >= EndDate ? 100 : 0;
    const int p = roundEven((Today - BeginDate) / (EndDate - BeginDate) * 100.0);
    return std::clamp(p, 0, 100);
}

// The test is written as a negation so that a value that is not a number also ends here, before
// the division. For a goal of 2000, an actual 250 is 12.5 percent and gives 12, a negative actual
// gives 0, and 2000 or more gives 100.
int TPlanningCenterFm::ValueProgressOf(double Actual, double GoalValue)
{
    // A goal of nothing (or less) gives no measure of progress.
    if (!(GoalValue > 0))
        return 0;
    const int p = GoalValue > Actual ? roundEven(Actual / GoalValue * 100.0) : 100;
    return std::clamp(p, 0, 100);
}

// Fills in Actual and both percentages for the goals from First to the end; those before First
// belong to an earlier call and are left alone. If the last load added nothing, First equals the
// size and there is nothing to do.
void TPlanningCenterFm::GoalProgress(size_t First, bool AllAccounts, const QString &GoalSQL)
{
    if (First >= Goals.size())
        return;
    try {
        // CountLine reads these three for every line, so they must be set before a walk starts.
        // Clearing the rates makes each call ask for current ones.
        m_today = dayOf(jetdate::today());
        m_base = CenterBaseCurrency();
        m_rates.clear();
        if (AllAccounts)
            AllAccountsProgress(First);
        else
            linkedProgress(First, GoalSQL);
    } catch (const std::exception &) {
        // The pointer referred to a statement local to linkedProgress, which is already destroyed
        // when the exception arrives here.
        m_goalRows = nullptr; // a failing read leaves the goals at what was counted
    }
    const TDateTime today = dayOf(jetdate::today());
    // Stands after the catch so that the goals get their percentages even when the read failed
    // part way.
    for (size_t i = First; i < Goals.size(); ++i) {
        Goals[i]->TimeProgress = TimeProgressOf(today, Goals[i]->BeginDate, Goals[i]->EndDate);
        Goals[i]->ValueProgress = ValueProgressOf(Goals[i]->Actual, Goals[i]->GoalValue);
    }
}

// Offers every row to every goal from First on, and the per-goal GoalProgress drops the rows of
// other goals. Goals must not grow or shrink during the walk, because the span refers directly to
// its storage.
void TPlanningCenterFm::linkedProgress(size_t First, const QString &GoalSQL)
{
    // The goals linked to accounts: the SQL translated by the data layer as written and stepped
    // once for all of them, each goal taking its own rows (the lines of its accounts, found by
    // their index).
    jet::Connection *db = CurrentConnection->GetConnection();
    jet::Statement rows = db->prepare(db->translate(GoalSQL, false).sql);
    // Finds a column by name, ignoring case, so the order of columns in the select does not
    // matter. A missing name gives -1.
    auto column = [&rows](const char *Name) {
        for (int i = 0; i < rows.columnCount(); ++i)
            if (qstricmp(sqlite3_column_name(rows.handle(), i), Name) == 0)
                return i;
        return -1;
    };
    m_colGoalId = column("GoalId");
    // This select has no account type; GoalProgress reads that column only for goals over all
    // accounts.
    m_colAcctType = -1;
    m_colObjectType = column("ObjectTypeId");
    m_colDate = column("TransDate");
    m_colObject = column("TransObjectId");
    m_colAmount = column("Amount");
    // Without one of these columns the rows cannot be counted, so the goals keep an Actual of 0.
    if (m_colGoalId < 0 || m_colObjectType < 0 || m_colDate < 0 || m_colObject < 0 || m_colAmount < 0)
        return;
    // Points at a local statement so that GoalProgress can read the current row. It must be
    // cleared before this method returns.
    m_goalRows = &rows;
    const auto goals = std::span(Goals).subspan(First);
    while (rows.step())
        for (const auto &g : goals)
            GoalProgress(*g, false);
    m_goalRows = nullptr;
}

// Reads the row the shared statement stands on, so m_goalRows must be set and a step must have
// succeeded. Object type 1 is passed on as money.
void TPlanningCenterFm::GoalProgress(TGoalItem &Goal, bool AllAccounts)
{
    const jet::Statement &row = *m_goalRows;
    if (!AllAccounts && row.columnInt(m_colGoalId) != Goal.Id)
        return;
    CountLine(Goal, AllAccounts, AllAccounts ? row.columnInt(m_colAcctType) : 0, row.columnInt(m_colObjectType) == 1,
              row.columnDouble(m_colDate), int(row.columnInt(m_colObject)), row.columnDouble(m_colAmount));
}

// Adds one account line to the goal's Actual if it counts. Type 0 takes only money lines, type 2
// only the others, and any other type takes both. Over all accounts, type 2 is limited further to
// account types 8 and 10. BeginDate plays no part, so lines from before the goal's start count
// too.
void TPlanningCenterFm::CountLine(TGoalItem &Goal, bool AllAccounts, qint64 AcctType, bool Money, TDateTime Date,
                                  int Object, double Amount)
{
    if (AllAccounts && Goal.GoalType == 2 && AcctType != 8 && AcctType != 10)
        return;
    if ((Goal.GoalType == 0 && !Money) || (Goal.GoalType == 2 && Money))
        return;
    // Compares whole days, so a line from later today still counts and one from tomorrow does not.
    if (dayOf(Date) > m_today)
        return;
    // One rate per object for the whole walk: the same figure every line of it would ask for.
    auto rate = m_rates.find(Object);
    // Without a price memory the rate is 1, which adds the amount unconverted.
    if (rate == m_rates.end())
        rate = m_rates.emplace(Object, PriceMemory ? PriceMemory->GetRate(Object, m_base) : 1.0).first;
    // The amount is rounded before the conversion and the product again after it: 10.12346 becomes
    // 10.1235, and at a rate of 2 adds 20.247.
    Goal.Actual += planningCenterRound4(planningCenterRound4(Amount) * rate->second);
}

// Reads accounts and objects into maps first and then goes through the lines once, passing each
// match to CountLine for every goal from First on. A line whose account or object is not in the
// maps is skipped, as an inner join would do.
bool TPlanningCenterFm::AllAccountsProgress(size_t First)
{
    // The rows of the goal select over all accounts, without its joins: the lines come from the
    // account-and-date index alone (every column needed is in it) and the accounts and objects they
    // would join to are looked up in memory, each as many times as the select's joins would match
    // it (an account with two insurance rows counts its lines twice there, and here).
    jet::Connection *db = CurrentConnection->GetConnection();
    // Kind is the account type or the object type, depending on the map. Times is the number of
    // rows read with that ID.
    struct Match
    {
        qint64 Kind = 0;
        int Times = 0;
    };
    std::unordered_map<qint64, Match> accounts, objects;
    {
        // The left join returns an account once for each of its insurance rows, and the null test
        // keeps accounts that have none. Hidden accounts never enter the map, so their lines drop
        // out below.
        jet::Statement a = db->prepare(db->translate(QStringLiteral(
            "select k.ID, k.AcctType from TbStdAcct as k left join TbInsure as m on k.id = m.acctid "
            "where (IsNull(m.AsSave) or m.AsSave=true) and k.HideFlag = 0"), false).sql);
        while (a.step())
            if (!a.columnIsNull(0)) {
                Match &m = accounts[a.columnInt(0)];
                m.Kind = a.columnInt(1);
                ++m.Times;
            }
        jet::Statement o = db->prepare(QStringLiteral("SELECT TransObjID, ObjectTypeID FROM TBStdTransObject"));
        while (o.step())
            if (!o.columnIsNull(0)) {
                Match &m = objects[o.columnInt(0)];
                m.Kind = o.columnInt(1);
                ++m.Times;
            }
    }
    jet::Statement lines = db->prepare(QStringLiteral("SELECT AcctID, TransObjectID, TransDate, Amount FROM TBStatement WHERE AcctID>0"));
    const auto goals = std::span(Goals).subspan(First);
    // The last lookup is remembered, so a run of lines with the same account or object searches
    // the map once. The pointers stay valid because the maps no longer change. As the select asks
    // for AcctID above 0, the starting value -1 matches no account.
    const Match *lastAcct = nullptr, *lastObject = nullptr;
    qint64 lastAcctID = -1, lastObjectID = -1;
    while (lines.step()) {
        // A null object equals nothing in a join, so such a line can never count.
        if (lines.columnIsNull(1))
            continue;
        const qint64 acctID = lines.columnInt(0), objectID = lines.columnInt(1);
        if (acctID != lastAcctID) {
            const auto it = accounts.find(acctID);
            lastAcct = it == accounts.end() ? nullptr : &it->second;
            lastAcctID = acctID;
        }
        if (objectID != lastObjectID) {
            const auto it = objects.find(objectID);
            lastObject = it == objects.end() ? nullptr : &it->second;
            lastObjectID = objectID;
        }
        if (!lastAcct || !lastObject)
            continue;
        const TDateTime date = lines.columnDouble(2);
        const double amount = lines.columnDouble(3);
        // The number of rows the joins would return for this line: an account read twice and an
        // object read once give 2 * 1 = 2, so the amount is added twice.
        for (int n = lastAcct->Times * lastObject->Times; n > 0; --n)
            for (const auto &g : goals)
                CountLine(*g, true, lastAcct->Kind, lastObject->Kind == 1, date, int(objectID), amount);
    }
    return true;
}

// Reloads in two batches, because goals linked to particular accounts and goals over all accounts
// are counted in different ways. While the section is hidden the old goals stay as they are.
void TPlanningCenterFm::RefreshGoalPanel()
{
    if (PnlGoal->isHidden())
        return;
    FreeGoals();
    if (CenterBookOpen()) {
        // Appends the goals the select finds and returns the index of the first new one, so that
        // the count that follows touches only this batch. With three goals already loaded it
        // returns 3.
        auto appendGoals = [this](const QString &Sql) {
            const size_t first = Goals.size();
            TLsQuery q;
            if (q.OpenSQL(Sql))
                for (; !q.Eof(); q.Next()) {
                    auto g = std::make_unique<TGoalItem>();
                    g->Id = q.FieldByName(u"id")->AsInteger();
                    g->GoalType = q.FieldByName(u"GoalType")->AsInteger();
                    g->Name = q.FieldByName(u"name")->AsString();
                    g->GoalValue = q.FieldByName(u"GoalValue")->AsFloat();
                    g->BeginDate = dayOf(q.FieldByName(u"BeginDate")->AsDateTime());
                    g->EndDate = dayOf(q.FieldByName(u"endDate")->AsDateTime());
                    Goals.push_back(std::move(g));
                }
            return first;
        };
        size_t first = appendGoals(QStringLiteral(
            "select a.* from TBGoalSetting a where  a.id in (select goalid from TBGoalAcctRelation b where b.acctid>0)"));
        GoalProgress(first, false,
                     QStringLiteral("SELECT b.GoalId, d.ObjectTypeId, c.TransDate, c.TransObjectId, c.Amount FROM TBGoalSetting AS a, "
                                    "TBGoalAcctRelation AS b, TBStatement AS c ,TBStdTransObject AS d, "
                                    "TBStdAcct AS e WHERE a.id=b.goalid AND b.AcctID=c.acctid And c.transObjectid=d.Transobjid and "
                                    "b.AcctID = e.ID and e.HideFlag = 0"));
        // A relation with account 0 stands for all accounts.
        first = appendGoals(QStringLiteral(
            "select a.* from TBGoalSetting a where  a.id in (select goalid from TBGoalAcctRelation b where b.acctid=0)"));
        // With AllAccounts set, the lines and their conditions come from AllAccountsProgress, so a
        // change to which accounts or lines count has to be made there as well.
        GoalProgress(first, true,
                     QStringLiteral("SELECT e.AcctType, d.ObjectTypeId, c.TransDate, c.TransObjectId, c.Amount FROM TBStatement AS c ,"
                                    "TBStdTransObject AS d , (select k.* from TbStdAcct as k left join "
                                    "TbInsure as m on k.id = m.acctid where (IsNull(m.AsSave) or m.AsSave=true) and k.HideFlag = 0 ) "
                                    "As e WHERE c.transObjectid=d.Transobjid and c.Acctid=e.id and c.acctid>0"));
    }
    PnlGoalChart->update();
}

// Draws one goal with its top at Y and moves Y on to the next. The steps of 20, 20 and 30 add up
// to the 70 pixels a goal that ArrangePanels reserves, so the two must change together.
void TPlanningCenterFm::DrawGoal(QPainter &Painter, const TGoalItem &Goal, int &Y)
{
    const int right = PnlGoalChart->width();
    Painter.setPen(GoalPen);
    Painter.setBrush(Qt::white);
    QFont normal = Painter.font();
    QFont bold = normal;
    bold.setBold(true);
    const QFontMetrics fm(normal);
    // drawText expects the baseline, so the ascent is added to let callers give the top of the
    // text.
    auto textAt = [&](int X, int Top, const QString &Text) { Painter.drawText(X, Top + fm.ascent(), Text); };
    Painter.setFont(bold);
    textAt(10, Y, Goal.Name);
    Painter.setFont(normal);
    Y += 20;
    const int x = right - 150;
    textAt(x, Y - 10, QStringLiteral("结束日期: ") + jetdate::toDate(Goal.EndDate).toString(QStringLiteral("yyyy-MM-dd")));
    textAt(x, Y + 5, QStringLiteral("实际值: ") + moneytext::Plain(Goal.Actual));
    textAt(x, Y + 20, QStringLiteral("目标值: ") + moneytext::Plain(Goal.GoalValue));
    auto bar = [&](const QString &Caption, int Percent) {
        Painter.setPen(GoalPen);
        textAt(30, Y, Caption);
        const int left = 30 + fm.horizontalAdvance(Caption) + 8;
        // As high as the text, which reads white on the filled part and dark on the rest.
        const QRect r(left, Y - 1, std::max(right - 180 - left, 0), fm.height() + 2);
        // Whole-number arithmetic: a bar 333 wide at 45 percent is filled for 149 pixels. From 100
        // percent on it takes the full width.
        const QRect filled(r.left(), r.top(), Percent >= 100 ? r.width() : r.width() * std::max(Percent, 0) / 100, r.height());
        Painter.fillRect(r, palette().color(QPalette::Button));
        Painter.fillRect(filled, GoalBar);
        const QString text = QStringLiteral("%1%").arg(Percent);
        Painter.save();
        // The same text is drawn twice in the same place, clipped once to the filled part and once
        // to the rest, so a digit on the border changes colour in the middle. The restore below
        // removes the clip before anything else is drawn.
        Painter.setClipRect(filled);
        Painter.setPen(Qt::white);
        Painter.drawText(r, Qt::AlignCenter, text);
        // QRect::right is the last pixel inside, so the rest starts one further on. Of a bar 100
        // wide with 45 filled, 55 remain.
        Painter.setClipRect(QRect(filled.right() + 1, r.top(), r.right() - filled.right(), r.height()));
        Painter.setPen(GoalPen);
        Painter.drawText(r, Qt::AlignCenter, text);
        Painter.restore();
    };
    bar(QStringLiteral("实际进度"), Goal.ValueProgress);
    Y += 20;
    bar(QStringLiteral("计划进度"), Goal.TimeProgress);
    Y += 30;
}

// Paints the goal chart in place of its widget, as Qt allows painting on a widget only during its
// paint event. Returning true keeps the widget's own handler from running; other events go to the
// base class.
bool TPlanningCenterFm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PnlGoalChart && event->type() == QEvent::Paint) {
        QPainter p(PnlGoalChart);
        p.fillRect(PnlGoalChart->rect(), Qt::white);
        int y = 10;
        for (const auto &g : Goals)
            DrawGoal(p, *g, y);
        return true;
    }
    return TCenterFm::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Sections

void TPlanningCenterFm::closeSection(THeaderPanel *Section)
{
    Section->hide();
    ArrangePanels();
}

void TPlanningCenterFm::RemindSectionClose()
{
    bool closed = true;
    PanelBeforeClose(nullptr, closed);
    pnlReminds->hide();
    ArrangePanels();
}

// The index is the section's position in PanelFlags. Visibility is switched before the refresh,
// since the refreshers do nothing for a hidden section; hiding one therefore reads no data.
void TPlanningCenterFm::ToggleSection(int Index)
{
    switch (Index) {
    case 1:
        pnlReminds->setVisible(pnlReminds->isHidden());
        if (!pnlReminds->isHidden())
            RemindPage->RefreshData();
        break;
    case 2:
        PnlGoal->setVisible(PnlGoal->isHidden());
        RefreshGoalPanel();
        break;
    case 3:
        pnlBudget->setVisible(pnlBudget->isHidden());
        RefreshBudgetPanel();
        break;
    default:
        break;
    }
    ArrangePanels();
}

// Lays out the page from the top down: first the description panel, whose width decides what is
// left for the others, then the size of each section, then their positions. The positions depend
// on the heights above them, so the order matters.
void TPlanningCenterFm::ArrangePanels()
{
    TCenterFm::ArrangePanels();
    const int C = ScrollBox->viewport()->width();
    mpDesc->resize(240, mpDesc->height());
    mpDesc->SetClientHeight(400);
    const QRect dc = mpDesc->ClientRect();
    PnlDesc->setGeometry(dc);
    int y = 12;
    for (QLabel *link : {lnkCalendar, lnkBudget, lnkGoal, lnkRemind}) {
        link->adjustSize();
        link->move(14, y);
        auto *note = PnlDesc->findChild<QLabel *>(link->objectName() + QStringLiteral("Note"));
        // The width is fixed first because the note wraps, and adjustSize can work out its height
        // only for a known width.
        note->setFixedWidth(dc.width() - 34);
        note->adjustSize();
        note->move(24, link->y() + link->height() + 4);
        y = note->y() + note->height() + 18;
    }
    const int D = VisibleWidth(mpDesc);
    // With a viewport of 1000 and D at 240, the sections start at 256 and are 736 wide, which
    // leaves 8 pixels at the right.
    const int W = C - D - 24;
    const int left = D + 16;
    pnlReminds->setGeometry(left, mpDesc->y(), W, RemindPage->SectionHeight());
    // The goal section: 70 pixels a goal, at least 50, and the bottom strip.
    PnlGoal->resize(W, PnlGoal->height());
    // Three goals with the 24-pixel strip need 210 + 24 + 8 = 242.
    PnlGoal->SetClientHeight(std::max(50, 70 * int(Goals.size())) + PnlGoalBottom->height() + 8);
    // Read only after the new height is set, since the strip and the chart are placed from the
    // bottom of this area. QRect::bottom is the last pixel inside, hence the 1 added below.
    const QRect gc = PnlGoal->ClientRect();
    PnlGoalBottom->setGeometry(gc.left(), gc.bottom() - PnlGoalBottom->height() + 1, gc.width(), PnlGoalBottom->height());
    if (auto *unit = PnlGoalBottom->findChild<QLabel *>(QStringLiteral("lbGoalUnit"))) {
        unit->adjustSize();
        unit->move(gc.width() - unit->width() - 10, 4);
    }
    PnlGoalChart->setGeometry(gc.left(), gc.top(), gc.width(), gc.height() - PnlGoalBottom->height());
    // The budget section: its visible parts one under the other.
    pnlBudget->resize(W, pnlBudget->height());
    // Taken before the section has its final height, so only its left, top and width are used.
    const QRect bc = pnlBudget->ClientRect();
    const int rowH = FigureRowHeight(BudgetTreeList);
    // The table is as high as its rows, so it needs no scrolling of its own. Two rows of 20 under
    // the 22-pixel title strip make a grid of 62.
    const int treeH = rowH * BudgetTreeList->topLevelItemCount();
    pnlBudgetGrid->setGeometry(bc.left(), bc.top(), bc.width(), pnlBudgetTitle->height() + treeH);
    pnlBudgetTitle->setGeometry(0, 0, bc.width(), pnlBudgetTitle->height());
    BudgetTreeList->setGeometry(0, pnlBudgetTitle->height(), bc.width(), treeH);
    // The name column keeps about 50 pixels and the three figures share the rest, at 60 or more
    // each. A width of 736 gives 228 a figure and 52 for the name, which also takes up the
    // remainder of the division.
    const int figureW = std::max((bc.width() - 50) / 3, 60);
    for (int c = 1; c < 4; ++c)
        BudgetTreeList->setColumnWidth(c, figureW);
    BudgetTreeList->setColumnWidth(0, std::max(bc.width() - 3 * figureW, 50));
    placeBudgetTitles();
    // Height used so far by the visible parts. The chart moves to the top when the table is
    // hidden; a grid of 62 with the chart gives 282.
    int h = 0;
    if (!pnlBudgetGrid->isHidden())
        h += pnlBudgetGrid->height();
    if (!Chart1->isHidden()) {
        Chart1->setGeometry(bc.left(), bc.top() + h, bc.width(), 220);
        h += Chart1->height();
    }
    pnlBudget->SetClientHeight(h);
    pnlBudget->move(left, pnlReminds->y() + VisibleHeight(pnlReminds) + 8);
    PnlGoal->move(left, pnlBudget->y() + VisibleHeight(pnlBudget) + 8);
    // The page must reach below the lowest of the two columns. Hidden sections are left out
    // because their old geometry would keep the page too long.
    int bottom = mpDesc->y() + VisibleHeight(mpDesc);
    for (QWidget *w : {pnlReminds, static_cast<QWidget *>(pnlBudget), static_cast<QWidget *>(PnlGoal)})
        if (!w->isHidden())
            bottom = std::max(bottom, w->y() + w->height());
    ScrollContent->resize(C, bottom + 8);
}

// Registers a factory under the class name, so the page can be created by that name. It has to run
// before the page is first asked for.
void RegisterPlanningCenter()
{
    pagetable::RegisterPageClass(QStringLiteral("TPlanningCenterFm"), [] { return new TPlanningCenterFm(); });
}
