/*
 * Keeps a list of reminder rows in a header panel that a host page embeds, with one menu of
 * actions for the current row. A refresh runs Fill, which takes the rows from the shared
 * remindrows functions; Arrange then derives the panel height from the row count and PlaceParts
 * lays out the children. The menu actions go through remindrows too, and AfterChange decides
 * whether this list or the whole host page reloads. The reminder engine is the book's own or,
 * without one, a private one held in m_own.
 */
#include "RemindListFmUnt.h"

#include "Budget.h"
#include "PlanningKit.h"
#include "RemindRows.h"
#include "RemindSetDlg.h"

#include "ColorUnit.h"
#include "HeaderPanel.h"

#include "BusiSetting.h"
#include "Book.h"
#include "Reminder.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>

namespace {

constexpr int StripHeight = 24;

} // namespace

TRemindListFm::TRemindListFm(QWidget *parent) : TRemindListBase(parent)
{
    setObjectName(QStringLiteral("TRemindListFm"));
    lblNone = new QLabel(QStringLiteral("没有近期提醒"), pnlReminds);
    lblNone->setObjectName(QStringLiteral("lblNone"));
    RzPanelHeader2 = new QWidget(pnlReminds);
    RzPanelHeader2->setObjectName(QStringLiteral("RzPanelHeader2"));
    RzPanelHeader2->setAutoFillBackground(true);
    auto *typeCaption = new QLabel(QStringLiteral("提醒类型"), RzPanelHeader2);
    typeCaption->setGeometry(6, 0, 100, StripHeight);
    typeCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    RzLabelDesc = new QLabel(QStringLiteral("说明"), RzPanelHeader2);
    RzLabelDesc->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    RzLabelDesc->resize(100, StripHeight);
    RzLabelDesc->setObjectName(QStringLiteral("RzLabelDesc"));
    RemindTreeList = remindrows::MakeList(pnlReminds, QStringLiteral("RemindTreeList"));
    RemindTreeList->setHeaderHidden(true);
    // No scroll bar is needed, because Arrange makes the panel tall enough for every row.
    RemindTreeList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RemindTreeList->setFrameShape(QFrame::NoFrame);

    pmRemind = new QMenu(this);
    pmRemind->setObjectName(QStringLiteral("pmRemind"));
    auto item = [this](const char *Name, const QString &Text) {
        QAction *a = pmRemind->addAction(Text);
        a->setObjectName(QString::fromLatin1(Name));
        return a;
    };
    NNRemind = item("NNRemind", QStringLiteral("以后不再提醒"));
    NExecute = item("NExecute", QStringLiteral("执行"));
    NJump = item("NJump", QStringLiteral("跳过"));
    NDetail = item("NDetail", QStringLiteral("详情"));
    pmRemind->addSeparator();
    NRemindSetting = item("NRemindSetting", QStringLiteral("提醒设置..."));
    miHide = item("miHide", QStringLiteral("关闭本区域显示"));
    RemindTreeList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The row under the pointer may have become current just now, so the actions are brought up to
    // date before the menu opens.
    connect(RemindTreeList, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        UpdateMenu();
        pmRemind->popup(RemindTreeList->viewport()->mapToGlobal(p));
    });
    pnlReminds->SetHideOperateBtn(false);
    // The header button opens the same menu, moved left by its own width so that it ends at p
    // instead of starting there.
    pnlReminds->OnOperateClick = [this](THeaderPanel *, QPoint p) {
        UpdateMenu();
        pmRemind->popup(p - QPoint(pmRemind->sizeHint().width(), 0));
    };
    connect(pmRemind, &QMenu::aboutToShow, this, &TRemindListFm::UpdateMenu);
    connect(RemindTreeList, &QTreeWidget::currentItemChanged, this, &TRemindListFm::UpdateMenu);
    // The visible captions are plain labels, since the list's own header is hidden; they have to
    // be moved whenever a column changes its width.
    connect(RemindTreeList->header(), &QHeaderView::sectionResized, this, [this] { PlaceParts(); });
    pnlReminds->installEventFilter(this);

    // Stopping a reminder and changing the settings pass false and so prefer a reload of the host
    // page; skipping and details reload only this list.
    connect(NNRemind, &QAction::triggered, this, [this] {
        AfterChange(remindrows::Stop(RemindTreeList->currentItem(), remindrows::Engine(m_own)), false);
    });
    connect(NExecute, &QAction::triggered, this, [this] { remindrows::Execute(RemindTreeList->currentItem()); });
    connect(NJump, &QAction::triggered, this, [this] { AfterChange(remindrows::Skip(RemindTreeList->currentItem()), true); });
    connect(NDetail, &QAction::triggered, this, [this] { AfterChange(remindrows::ShowDetail(RemindTreeList->currentItem()), true); });
    // Item 0 leaves the dialog on its first page.
    connect(NRemindSetting, &QAction::triggered, this, [this] { AfterChange(planning::ShowRemindSetDlg(0), false); });
    connect(miHide, &QAction::triggered, this, [this] {
        if (OnSectionClose)
            OnSectionClose();
    });
    Arrange(); // no rows until the host refreshes it with a book open
}

// Only the private engine is deleted; m_own stays null as long as the book supplied one.
TRemindListFm::~TRemindListFm() { delete m_own; }

// Does nothing for an action that was cancelled or refused. Otherwise it reloads this list itself
// when OwnRefresh is set, or when there is no current page to reload.
void TRemindListFm::AfterChange(bool Changed, bool OwnRefresh)
{
    if (!Changed)
        return;
    if (OwnRefresh || !remindrows::RefreshCurrentPage())
        RefreshData();
}

// The force flag is on only while Fill collects the rows, and is taken back afterwards because the
// engine may be the one shared with the rest of the program.
void TRemindListFm::RefreshData()
{
    TChildForm::RefreshData();
    TReminder &engine = remindrows::Engine(m_own);
    engine.SetForceRefresh(true);
    Fill();
    engine.SetForceRefresh(false);
}

// Without an open book the list is just emptied, and Arrange then shows the "none" label.
void TRemindListFm::Fill()
{
    RemindTreeList->setUpdatesEnabled(false);
    RemindTreeList->clear();
    if (planning::BookOpen()) {
        TReminder &engine = remindrows::Engine(m_own);
        // The budget is set before the rows are collected, so the engine knows the current one
        // when it is asked for budget reminders.
        engine.BudgetID = CurrentBudgetOrNone();
        remindrows::AddReminds(RemindTreeList, engine);
        remindrows::AddBudgetReminds(RemindTreeList, engine);
        remindrows::AddDuePlans(RemindTreeList, engine);
        remindrows::AddExecutedPlans(RemindTreeList, engine);
    }
    RemindTreeList->setUpdatesEnabled(true);
    // Remembered so that the host is told to lay out again only when the height really changed.
    const int before = pnlReminds->height();
    Arrange();
    UpdateMenu();
    if (pnlReminds->height() != before && OnSectionResize)
        OnSectionResize();
}

// With a row height of 22, three rows need 24 + 3 * 22 + 8 = 98 pixels inside the frame, and an
// empty list needs 22 + 8 = 30.
void TRemindListFm::Arrange()
{
    const int rows = RemindTreeList->topLevelItemCount();
    // sizeHintForRow gives -1 for an empty list; the font height then supplies the value.
    const int rowHeight = qMax(RemindTreeList->sizeHintForRow(0), RemindTreeList->fontMetrics().height() + 6);
    const int frame = pnlReminds->height() - pnlReminds->ClientHeight(); // borders and header
    int client = 0;
    if (rows == 0) {
        RemindTreeList->hide();
        RzPanelHeader2->hide();
        client = rowHeight + 8;
        lblNone->show();
    } else {
        lblNone->hide();
        RemindTreeList->show();
        RzPanelHeader2->show();
        client = StripHeight + rows * rowHeight + 8;
    }
    // Fixed, so that the host's layout keeps the section at the height its rows need.
    pnlReminds->setFixedHeight(frame + client);
    // Called directly, because an unchanged height brings no resize event.
    PlaceParts();
}

void TRemindListFm::PlaceParts()
{
    const QRect area = pnlReminds->ClientRect();
    lblNone->move(area.topLeft() + QPoint(12, 4));
    lblNone->adjustSize();
    RzPanelHeader2->setGeometry(area.left(), area.top(), area.width(), StripHeight);
    // The height is held at 0 or more: an empty section can be lower than the strip.
    RemindTreeList->setGeometry(area.left(), area.top() + StripHeight, area.width(), qMax(area.height() - StripHeight, 0));
    RzLabelDesc->move(RemindTreeList->header()->sectionViewportPosition(remindrows::colDesc) + 4, 0);
}

// The host can change the panel's width at any time, so the children follow its resize events; the
// event itself is passed on.
bool TRemindListFm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pnlReminds && event->type() == QEvent::Resize)
        PlaceParts();
    return TRemindListBase::eventFilter(watched, event);
}

int TRemindListFm::SectionHeight() const { return pnlReminds->height(); }

// Without a current row the kind is 0 and every action on a row is disabled; the settings stay
// reachable.
void TRemindListFm::UpdateMenu()
{
    const QTreeWidgetItem *row = RemindTreeList->currentItem();
    const int kind = remindrows::KindOf(row);
    NNRemind->setEnabled(row && remindrows::CanStop(kind));
    NExecute->setEnabled(row && remindrows::CanExecute(kind));
    NJump->setEnabled(row && remindrows::CanSkip(kind));
    NDetail->setEnabled(row && remindrows::CanShowDetail(row));
    NRemindSetting->setEnabled(true);
}

void TRemindListFm::ApplyTheme()
{
    TRemindListBase::ApplyTheme();
    const TColorScheme &scheme = CurrentScheme();
    QPalette strip = RzPanelHeader2->palette();
    // The Window color shows because the constructor made the strip fill its background.
    strip.setColor(QPalette::Window, ToQColor(scheme.ChildForm.PanelColor));
    RzPanelHeader2->setPalette(strip);
    ApplyGridColors(RemindTreeList);
}
