/*
 * Shows reminders and due plans together in one tree and lets the user stop, execute, skip or open
 * the current row. Rows come from the TReminder that remindrows::Engine gives for m_own, and Fill
 * replaces them by kind in two groups that can be refreshed separately. A refill is wrapped in
 * SetForceRefresh(true) and SetForceRefresh(false), and MarkCurrent then records the data change
 * count it belongs to. RefreshData does this for both groups, while stopping or skipping a row
 * refills just the group concerned.
 */
#include "RecentReminds.h"

#include "Budget.h"
#include "PlanningKit.h"
#include "RemindRows.h"
#include "RemindSetDlg.h"

#include "ColorUnit.h"
#include "MainCtrl.h"
#include "PrintGR.h"

#include "Book.h"
#include "BusiSetting.h"
#include "Reminder.h"
#include "tvUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

// The tool buttons and the context menu share the same QAction objects, so enabling or disabling
// an action in UpdateActions changes both places at once.
TRecentRemindsFm::TRecentRemindsFm(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("TRecentRemindsFm"));
    setWindowTitle(QStringLiteral("近期提醒"));
    auto action = [this](const char *Name, const QString &Text) {
        auto *a = new QAction(Text, this);
        a->setObjectName(QString::fromLatin1(Name));
        return a;
    };
    actDelRemind = action("actDelRemind", QStringLiteral("不再提醒"));
    actExecute = action("actExecute", QStringLiteral("执行"));
    actJump = action("actJump", QStringLiteral("跳过"));
    actDetail = action("actDetail", QStringLiteral("详情"));
    actRemindSetting = action("actRemindSetting", QStringLiteral("提醒设置"));
    QWidget *bar = ToolBar();
    lblName = new QLabel(bar);
    lblName->setObjectName(QStringLiteral("lblName"));
    bar->layout()->addWidget(lblName);
    for (QAction *a : {actDelRemind, actExecute, actJump, actDetail, actRemindSetting}) {
        auto *b = new QToolButton(bar);
        // Dropping the first three letters turns actJump into btnJump, so the action names have to
        // keep their "act" prefix.
        b->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
        b->setDefaultAction(a);
        bar->layout()->addWidget(b);
    }
    ckbNoRemindToday = new QCheckBox(QStringLiteral("今日不再提醒"), bar);
    ckbNoRemindToday->setObjectName(QStringLiteral("ckbNoRemindToday"));
    bar->layout()->addWidget(ckbNoRemindToday);
    sbHowTo = new QToolButton(bar);
    sbHowTo->setObjectName(QStringLiteral("sbHowTo"));
    sbHowTo->setText(QStringLiteral("如何做"));
    bar->layout()->addWidget(sbHowTo);
    static_cast<QHBoxLayout *>(bar->layout())->addStretch(1);

    RemindTreeList = remindrows::MakeList(ClientArea(), QStringLiteral("RemindTreeList"));
    RemindTreeList->setSortingEnabled(true);
    RemindTreeList->setAlternatingRowColors(true);
    RemindTreeList->setColumnWidth(remindrows::colTypeName, 140);
    // Column -1 means no sort column: rows stay in the order they were added until the user clicks
    // a header. It comes after setSortingEnabled, which itself sorts by the header's current
    // column.
    RemindTreeList->sortByColumn(-1, Qt::AscendingOrder);
    ClientArea()->layout()->addWidget(RemindTreeList);
    ApplyGridColors(RemindTreeList);
    auto *menu = new QMenu(RemindTreeList);
    for (QAction *a : {actDelRemind, actExecute, actJump, actDetail, actRemindSetting})
        menu->addAction(a);
    // The signal connected below is emitted only under this policy.
    RemindTreeList->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the point in its viewport's coordinates, so it is the viewport that
    // maps it to the screen.
    connect(RemindTreeList, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(RemindTreeList->viewport()->mapToGlobal(p)); });

    connect(RemindTreeList, &QTreeWidget::currentItemChanged, this, &TRecentRemindsFm::UpdateActions);
    connect(actDelRemind, &QAction::triggered, this, [this] {
        // A stopped row belongs to the reminder group, so the plan rows are left as they are;
        // nothing is refilled when Stop returns false.
        if (remindrows::Stop(RemindTreeList->currentItem(), remindrows::Engine(m_own))) {
            remindrows::Engine(m_own).SetForceRefresh(true);
            Fill(true, false);
            remindrows::Engine(m_own).SetForceRefresh(false);
            MarkCurrent();
        }
    });
    connect(actExecute, &QAction::triggered, this, [this] { remindrows::Execute(RemindTreeList->currentItem()); });
    connect(actJump, &QAction::triggered, this, [this] {
        // The counterpart of stopping: only plans can have changed, so Fill leaves the reminder
        // rows alone.
        if (remindrows::Skip(RemindTreeList->currentItem())) {
            remindrows::Engine(m_own).SetForceRefresh(true);
            Fill(false, true);
            remindrows::Engine(m_own).SetForceRefresh(false);
            MarkCurrent();
        }
    });
    connect(actDetail, &QAction::triggered, this, [this] {
        if (remindrows::ShowDetail(RemindTreeList->currentItem()))
            RefreshData();
    });
    connect(actRemindSetting, &QAction::triggered, this, [this] {
        if (planning::ShowRemindSetDlg(0))
            RefreshData();
    });
    // clicked, unlike toggled, is not emitted by setChecked, so when RefreshData sets the box the
    // value is not written back to the engine.
    connect(ckbNoRemindToday, &QCheckBox::clicked, this, &TRecentRemindsFm::ckbNoRemindTodayClick);
    connect(sbHowTo, &QToolButton::clicked, this, &TChildForm::ShowHelp);
    // Comes last because it reads the tree and sets all five actions, which must exist by now.
    UpdateActions();
}

TRecentRemindsFm::~TRecentRemindsFm() { delete m_own; }

bool TRecentRemindsFm::GetCanPrint() { return RemindTreeList->topLevelItemCount() > 0; }

// Called after a fill, so the stamp also covers any change counted during the action that led to
// it.
void TRecentRemindsFm::MarkCurrent() { remindrows::Engine(m_own).RefreshStamp = DataChangeCount; }

// Reloads both groups, then brings the print state and the check box into line with the result.
void TRecentRemindsFm::RefreshData()
{
    TChildForm::RefreshData();
    lblName->setText(GetTitle());
    TReminder &engine = remindrows::Engine(m_own);
    engine.SetForceRefresh(true);
    Fill(true, true);
    engine.SetForceRefresh(false);
    MarkCurrent();
    // Whether printing is possible depends on the row count, so this follows Fill, and only the
    // page on show may update the controller.
    if (MainCtrl && MainCtrl->CurrentPage == this)
        MainCtrl->UpdateCanPrint();
    ckbNoRemindToday->setChecked(planning::BookOpen() && engine.IsNoRemindToday());
}

// Reminds covers kinds 1 to 5, 9 to 10 and 12 to 16; Plans covers 6 to 8 and 11. Together they
// take in 1 to 16 without overlap, so Fill(true, false) leaves a row of kind 7 in place. A new
// kind has to join the ranges of the group that adds it, or its rows would pile up with each fill.
void TRecentRemindsFm::Fill(bool Reminds, bool Plans)
{
    // With sorting on, the tree could move rows while they are being added; switching it back on
    // at the end sorts once by the chosen column.
    RemindTreeList->setSortingEnabled(false);
    RemindTreeList->setUpdatesEnabled(false);
    if (planning::BookOpen()) {
        TReminder &engine = remindrows::Engine(m_own);
        if (Reminds) {
            remindrows::RemoveKinds(RemindTreeList, 1, 5);
            remindrows::RemoveKinds(RemindTreeList, 9, 10);
            remindrows::RemoveKinds(RemindTreeList, 12, 16);
            const int budget = CurrentBudgetOrNone();
            // Set before the Add calls, so they all work with the engine on the current budget.
            engine.BudgetID = budget;
            remindrows::AddReminds(RemindTreeList, engine);
            remindrows::AddBondReminds(RemindTreeList, engine);
            remindrows::AddGoalReminds(RemindTreeList, engine);
            remindrows::AddBudgetReminds(RemindTreeList, engine);
        }
        if (Plans) {
            remindrows::RemoveKinds(RemindTreeList, 6, 8);
            remindrows::RemoveKinds(RemindTreeList, 11, 11);
            remindrows::AddDuePlans(RemindTreeList, engine);
        }
    } else {
        // Without an open book both groups go, whatever the two flags say.
        RemindTreeList->clear();
    }
    RemindTreeList->setUpdatesEnabled(true);
    RemindTreeList->setSortingEnabled(true);
    // The fill may have removed the current row, so the actions are judged again.
    UpdateActions();
}

// With no current row the four row actions are off; otherwise the row's kind decides, except for
// the details, which are judged by the row itself.
void TRecentRemindsFm::UpdateActions()
{
    const QTreeWidgetItem *row = RemindTreeList->currentItem();
    const int kind = remindrows::KindOf(row);
    actDelRemind->setEnabled(row && remindrows::CanStop(kind));
    actExecute->setEnabled(row && remindrows::CanExecute(kind));
    actJump->setEnabled(row && remindrows::CanSkip(kind));
    actDetail->setEnabled(row && remindrows::CanShowDetail(row));
    actRemindSetting->setEnabled(true);
}

void TRecentRemindsFm::ckbNoRemindTodayClick()
{
    // Without an open book the click changes only the box, and the next RefreshData unchecks it.
    if (planning::BookOpen())
        remindrows::Engine(m_own).SetNoRemindToday(ckbNoRemindToday->isChecked());
}

void TRecentRemindsFm::ApplyTheme()
{
    TChildForm::ApplyTheme();
    // The tree got its colours once in the constructor, so a theme change has to apply them again.
    ApplyGridColors(RemindTreeList);
}

void TRecentRemindsFm::PrintPage()
{
    // The date line uses planning::Today, so it follows a replaced day source as the windows do.
    PrintGrid(RemindTreeList, GetTitle(), {DateToChineseText(planning::Today())});
}
