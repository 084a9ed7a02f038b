/*
 * Builds the rows of the reminder lists and carries out the actions on them. Each Add function
 * asks the engine for one group of reminders and turns them into rows through AddRow, which stores
 * kind and ID as text in hidden columns. The Can functions decide from that stored kind what a row
 * offers, and the actions check it again before they write, execute or open a dialog. Refused
 * writes are reported here, so a caller only needs the returned flag to decide on a reload.
 */
#include "RemindRows.h"
#include "RefusedWrite.h"

#include "PlanUDG.h"
#include "PlanningKit.h"

#include "TransDlg.h"

#include "ChildFormUnt.h"
#include "MainCtrl.h"
#include "PageHost.h"
#include "PlainText.h"

#include "BusinessUT.h"
#include "DBAccess.h"
#include "Reminder.h"
#include "Schedule.h"
#include "tvUtils.h"

#include <QHeaderView>
#include <QLocale>
#include <QTreeWidget>

#include <cmath>

namespace remindrows {

namespace {

QString amountText(Currency Value, int Decimals = 2)
{
    return planning::AmountText(Value.toDouble(), Decimals);
}

QString todayText() { return jetdate::formatDate(planning::Today()); }

QString kindName(int Kind)
{
    QString name;
    GetRemindKindName(Kind, name);
    return name;
}

// A plan without an account has an ID of 0 or less; it gets an empty name and no query is run.
QString acctName(int AcctID)
{
    if (AcctID <= 0)
        return QString();
    QString name;
    TLsQuery q;
    q.GetSQLValue(QStringLiteral("select Name from TBStdAcct where ID=%1").arg(AcctID), QStringLiteral("Name"), name);
    return name;
}

// Executed plans are kind 11. Of the due ones, Type 3 becomes kind 6, which can be executed, and
// the rest become kind 8, which can only be skipped or shown.
void addPlans(QTreeWidget *List, TOwnedItemList &Plans, bool Executed)
{
    for (const TOwnedItem &item : Plans) {
        auto *plan = dynamic_cast<TSchedule *>(item.Object.get());
        if (!plan)
            continue;
        int kind = Executed ? 11 : plan->Type == 3 ? 6 : 8;
        QString date;
        if (Executed) {
            date = plan->LastDate > 0 ? jetdate::formatDate(plan->LastDate) : QString();
        } else {
            // A plan whose next date cannot be worked out still gets its row, with an empty date,
            // and the plans after it are still listed.
            try {
                date = jetdate::formatDate(plan->GetNextDate());
            } catch (const std::exception &) {
                date.clear();
            }
        }
        AddRow(List, kind, plan->ID, acctName(plan->AcctId), date, plan->Describe, QString());
        // AddRow appends at the end, so the last item is the row just made. CanShowDetail reads
        // this account ID back.
        List->topLevelItem(List->topLevelItemCount() - 1)->setData(colID, Qt::UserRole, plan->AcctId);
    }
}

} // namespace

QTreeWidget *MakeList(QWidget *Parent, const QString &Name)
{
    auto *list = new QTreeWidget(Parent);
    list->setObjectName(Name);
    list->setColumnCount(colCount);
    list->setHeaderLabels({QStringLiteral("类型"), QStringLiteral("提醒id"), QStringLiteral("提醒类型"), QStringLiteral("名称"),
                           QStringLiteral("发生日期"), QStringLiteral("说明"), QStringLiteral("金额")});
    list->setRootIsDecorated(false);
    // The embedded list computes its height as row count times one row height, which needs equal
    // rows.
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c : {colType, colID, colObjName, colBeginDate, colAmount})
        list->setColumnHidden(c, true);
    list->setColumnWidth(colTypeName, 110);
    // The amount column is hidden, so the description is the last visible column and takes the
    // remaining width.
    list->header()->setStretchLastSection(true);
    return list;
}

// The book's engine wins even when Own was already made. Own belongs to the caller, who has to
// delete it.
TReminder &Engine(TReminder *&Own)
{
    if (BookReminder)
        return *BookReminder;
    if (!Own)
        Own = new TReminder(planning::IniFile());
    return *Own;
}

void AddRow(QTreeWidget *List, int Kind, int ID, const QString &ObjName, const QString &Date, const QString &Text,
            const QString &Amount)
{
    auto *row = new QTreeWidgetItem(List);
    row->setText(colType, QString::number(Kind));
    row->setText(colID, QString::number(ID));
    row->setText(colTypeName, kindName(Kind));
    row->setText(colObjName, ObjName);
    row->setText(colBeginDate, Date);
    row->setText(colDesc, Text);
    row->setText(colAmount, Amount);
    row->setToolTip(colDesc, ui::PlainToolTip(Text)); // a plan's or account's name, as typed
}

// Kind 10 has neither date nor amount, and kinds 12 and 15 show a fixed zero. The others show the
// current value, with two decimals for kinds 1 and 2 and four from kind 3 on.
void AddReminds(QTreeWidget *List, TReminder &Engine)
{
    for (const RRemind &r : Engine.GetReminds()) {
        const int kind = r.RemindType;
        if (kind == 10)
            AddRow(List, kind, r.ID, r.ObjName, QString(), r.RemindText, QString());
        else if (kind == 12 || kind == 15)
            AddRow(List, kind, r.ID, r.ObjName, todayText(), r.RemindText, QStringLiteral("0.00"));
        else
            AddRow(List, kind, r.ID, r.ObjName, todayText(), r.RemindText, amountText(r.CurrentValue, kind >= 3 ? 4 : 2));
    }
}

void AddBudgetReminds(QTreeWidget *List, TReminder &Engine)
{
    if (!Engine.IsKindOn(5))
        return;
    // Budget rows carry the ID 0, so the kind alone identifies them to Stop. Blank texts give no
    // row.
    for (const RRemind &r : Engine.GetBudgetReminds())
        if (!r.RemindText.trimmed().isEmpty())
            AddRow(List, r.RemindType, 0, r.ObjName, todayText(), r.RemindText, QString());
}

void AddDuePlans(QTreeWidget *List, TReminder &Engine) { addPlans(List, Engine.GetDuePlans(), false); }

void AddExecutedPlans(QTreeWidget *List, TReminder &Engine) { addPlans(List, Engine.GetTodayExecutedPlans(), true); }

void AddBondReminds(QTreeWidget *List, TReminder &Engine)
{
    for (const RRemind &r : Engine.GetBondReminds())
        AddRow(List, 9, r.ID, r.ObjName, todayText(), r.RemindText, QStringLiteral("0.00"));
}

void AddGoalReminds(QTreeWidget *List, TReminder &Engine)
{
    for (const RRemind &r : Engine.GetGoalReminds())
        AddRow(List, 16, r.ID, r.ObjName, todayText(), r.RemindText, QString());
}

void RemoveKinds(QTreeWidget *List, int From, int To)
{
    // Goes backwards because taking a row out shifts the ones after it. The taken item belongs to
    // the caller, hence the delete.
    for (int i = List->topLevelItemCount() - 1; i >= 0; --i) {
        const int kind = KindOf(List->topLevelItem(i));
        if (kind >= From && kind <= To)
            delete List->takeTopLevelItem(i);
    }
}

// A null row gives 0, a kind that no action accepts.
int KindOf(const QTreeWidgetItem *Row) { return Row ? Row->text(colType).toInt() : 0; }
int IDOf(const QTreeWidgetItem *Row) { return Row ? Row->text(colID).toInt() : 0; }

bool CanStop(int Kind) { return (Kind >= 1 && Kind <= 5) || Kind == 13 || Kind == 14; }
bool CanExecute(int Kind) { return Kind == 6 || Kind == 12; }
bool CanSkip(int Kind) { return Kind == 6 || Kind == 8; }

// Plans offer details only when no account ID above 0 was stored with the row. A null row has kind
// 0, so Row is not dereferenced.
bool CanShowDetail(const QTreeWidgetItem *Row)
{
    const int kind = KindOf(Row);
    if (kind == 15)
        return true;
    return (kind == 6 || kind == 8 || kind == 11) && Row->data(colID, Qt::UserRole).toInt() <= 0;
}

bool Stop(const QTreeWidgetItem *Row, TReminder &Engine)
{
    const int kind = KindOf(Row);
    if (!CanStop(kind))
        return false;
    // A returned text means that the write was refused; it is shown, and the caller is told that
    // nothing changed.
    if (const auto said = RefusedWrite(QStringLiteral("操作失败！"), [&] { return Engine.DeleteRemind(kind, IDOf(Row)); })) {
        planning::Refuse(*said);
        return false;
    }
    return true;
}

// Kind 6 runs the plan with the row's ID, and kind 12 opens a new transaction for that ID. Only a
// result of 1 counts as done.
bool Execute(const QTreeWidgetItem *Row)
{
    const int kind = KindOf(Row);
    if (kind == 6)
        return TTransDlgFm::ExecutePlan(IDOf(Row)) == 1;
    if (kind == 12)
        return TTransDlgFm::NewTransaction(10, IDOf(Row), 0, 0) == 1;
    return false;
}

bool Skip(const QTreeWidgetItem *Row)
{
    if (!CanSkip(KindOf(Row)))
        return false;
    TSchedule plan;
    // The plan is marked executed only if it could be loaded; a failure of either step is reported
    // as a refused skip.
    if (const auto said = RefusedWrite(QStringLiteral("跳过失败！"), [&] { return plan.Load(IDOf(Row)) && plan.MarkExecuted(); })) {
        planning::Refuse(*said);
        return false;
    }
    return true;
}

bool ShowDetail(const QTreeWidgetItem *Row)
{
    if (!CanShowDetail(Row))
        return false;
    if (KindOf(Row) == 15) {
        if (MainCtrl)
            MainCtrl->ShowForm(QStringLiteral("TDebtRegisterFm"), IDOf(Row), false, 1);
        // Opening the form changes nothing by itself, so the caller has no reason to reload.
        return false;
    }
    return TPlanDlg::EditPlan(IDOf(Row)) > 0;
}

bool RefreshCurrentPage()
{
    TChildForm *page = GetCurrentPage();
    if (!page)
        return false;
    page->RefreshData();
    return true;
}

} // namespace remindrows
