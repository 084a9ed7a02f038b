#pragma once
// The rows of the two reminder lists and what the user can do with them: both lists are tree lists
// with the same seven columns (kind, ID, kind name, object, date, text, amount; four hidden), and
// the same actions by kind (stop reminding, execute, skip, details, settings).
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TReminder;

namespace remindrows {

enum Column { colType, colID, colTypeName, colObjName, colBeginDate, colDesc, colAmount, colCount };

// A tree list with the seven columns, named Name.
QTreeWidget *MakeList(QWidget *Parent, const QString &Name);

// The book's reminder engine, or (without one) Own, made on first use.
TReminder &Engine(TReminder *&Own);

// Appends one row.
void AddRow(QTreeWidget *List, int Kind, int ID, const QString &ObjName, const QString &Date, const QString &Text,
            const QString &Amount);

// Condition reminders (kinds 1 to 4, 10, 12, 15), budget reminders with a text (while kind 5 is on),
// due plans (6, 8), today's executed plans (11), bonds (9), goals (16).
void AddReminds(QTreeWidget *List, TReminder &Engine);
void AddBudgetReminds(QTreeWidget *List, TReminder &Engine);
void AddDuePlans(QTreeWidget *List, TReminder &Engine);
void AddExecutedPlans(QTreeWidget *List, TReminder &Engine);
void AddBondReminds(QTreeWidget *List, TReminder &Engine);
void AddGoalReminds(QTreeWidget *List, TReminder &Engine);
// Removes the rows whose kind is in [From, To].
void RemoveKinds(QTreeWidget *List, int From, int To);

int KindOf(const QTreeWidgetItem *Row);
int IDOf(const QTreeWidgetItem *Row);

// Which actions a row offers.
bool CanStop(int Kind);
bool CanExecute(int Kind);
bool CanSkip(int Kind);
bool CanShowDetail(const QTreeWidgetItem *Row);

// The actions; true when the book changed (the caller reloads).
bool Stop(const QTreeWidgetItem *Row, TReminder &Engine);
bool Execute(const QTreeWidgetItem *Row);
bool Skip(const QTreeWidgetItem *Row);
bool ShowDetail(const QTreeWidgetItem *Row);

// Asks the controller's current page to reload (the host of an embedded list); false without one.
bool RefreshCurrentPage();

} // namespace remindrows
