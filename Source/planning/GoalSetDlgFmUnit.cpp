/*
 * Runs the dialog that edits financial goals one type at a time, with the accounts a goal counts
 * ticked in a list beside the grid. LoadType fills the grid and the list from the book, and m_row
 * marks the one row whose cells and ticks may still be unsaved. Moving to another row, adding a
 * goal, switching type or closing leads through PostCurrent, which checks that row and writes the
 * goal and its account relations as one unit. m_loading mutes the change handlers while code fills
 * cells, so only the user's own changes mark a row as edited.
 */
#include "GoalSetDlgFmUnit.h"
#include "RefusedWrite.h"

#include "PlanningKit.h"

#include "tvDatetimePicker.h"

#include "BusinessUT.h"
#include "DBAccess.h"
#include "DicList.h"
#include "EntryCheck.h"
#include "Reminder.h"
#include "tvUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <cmath>

namespace {

constexpr int NameLimit = 100;

// The name cell takes at most 100 characters; the date cells the program's date edit.
class TGoalCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Date columns skip the base editor entirely. For the others the base class makes the editor
    // and only its length limit is added here.
    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        if (Index.column() == TGoalSetDlgFm::colBegin || Index.column() == TGoalSetDlgFm::colEnd) {
            auto *edit = new TLsDatetimePicker(Parent);
            edit->setFrame(false);
            return edit;
        }
        QWidget *editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
        // The cast gives null when the base class made something other than a line edit, and the
        // limit is then left out.
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && Index.column() == TGoalSetDlgFm::colName)
            line->setMaxLength(NameLimit);
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && Index.column() == TGoalSetDlgFm::colValue)
            line->setMaxLength(20);
        return editor;
    }
};

// Used both when loading rows and after a save, so an amount looks the same in the grid either
// way.
QString moneyText(Currency Value) { return planning::AmountText(Value.toDouble()); }

// Accounts each goal type counts (empty: none offered).
TKindSet typeKinds(int GoalType)
{
    // The set is read as bits by account kind: type 2 has bits 8 and 10 set, so LoadType lists an
    // account with AcctType 8 and skips one with AcctType 5.
    if (GoalType == 0)
        return KindSet({1, 2, 3, 5});
    if (GoalType == 2)
        return KindSet({8, 10});
    return 0;
}

} // namespace

TGoalSetDlgFm::TGoalSetDlgFm(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("TGoalSetDlgFm"));
    setWindowTitle(QStringLiteral("理财目标"));
    QWidget *panel = ClientPanel();
    RzRBSaving = new QRadioButton(QStringLiteral("储蓄目标"), panel);
    RzRBAsset = new QRadioButton(QStringLiteral("资产值目标"), panel);
    RzRBSecurity = new QRadioButton(QStringLiteral("证券市值目标"), panel);
    int x = 12;
    int tag = 0;
    // The running Tag 0, 1, 2 is the goal type itself: it is passed to SelectType and ends up in
    // the GoalType column. The order here must match the buttons[] arrays that turn a type back
    // into its button.
    for (auto [button, name] : {std::pair{RzRBSaving, "RzRBSaving"}, {RzRBAsset, "RzRBAsset"}, {RzRBSecurity, "RzRBSecurity"}}) {
        button->setObjectName(QString::fromLatin1(name));
        button->setProperty("Tag", tag++);
        button->setGeometry(x, 10, 120, 24);
        x += 130;
    }
    RzRBSaving->setChecked(true);

    GoalSetGrid = new QTableWidget(0, colCount, panel);
    GoalSetGrid->setObjectName(QStringLiteral("GoalSetGrid"));
    GoalSetGrid->setGeometry(12, 40, 470, 300);
    GoalSetGrid->setHorizontalHeaderLabels({QStringLiteral("目标名称"), QStringLiteral("目标金额"), QStringLiteral("起始日期"),
                                            QStringLiteral("终止日期"), QStringLiteral("目标ID"), QStringLiteral("目标类型")});
    // The hidden ID cell carries the row's state: its text is the goal's ID (0 for a row not yet
    // saved) and its UserRole data says whether the row was edited.
    GoalSetGrid->setColumnHidden(colID, true);
    GoalSetGrid->setColumnHidden(colType, true);
    GoalSetGrid->setColumnWidth(colName, 140);
    GoalSetGrid->setColumnWidth(colValue, 100);
    GoalSetGrid->setColumnWidth(colBegin, 100);
    GoalSetGrid->horizontalHeader()->setStretchLastSection(true);
    GoalSetGrid->verticalHeader()->setDefaultSectionSize(24);
    GoalSetGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid does not take ownership of a delegate, so the grid is passed as parent to have it
    // deleted along with it.
    GoalSetGrid->setItemDelegate(new TGoalCellDelegate(GoalSetGrid));
    ApplyGridColors(GoalSetGrid);
    lblNote = planning::AddLabel(panel, QStringLiteral("提示：目标值以系统本币计。"), 12, 346, 0, "lblNote");

    RzPanelRight = new QWidget(panel);
    RzPanelRight->setObjectName(QStringLiteral("RzPanelRight"));
    RzPanelRight->setGeometry(492, 40, 200, 330);
    planning::AddLabel(RzPanelRight, QStringLiteral("包含账户(选中打钩)："), 0, 0);
    RzCBAll = new QCheckBox(QStringLiteral("全部账户"), RzPanelRight);
    RzCBAll->setObjectName(QStringLiteral("RzCBAll"));
    RzCBAll->setGeometry(0, 24, 180, 22);
    GoalAcctList = new QListWidget(RzPanelRight);
    GoalAcctList->setObjectName(QStringLiteral("GoalAcctList"));
    GoalAcctList->setGeometry(0, 48, 196, 240);
    BitBtn3 = planning::AddButton(RzPanelRight, "BitBtn3", QStringLiteral("全选"), 0, 296, 90);
    BitBtn4 = planning::AddButton(RzPanelRight, "BitBtn4", QStringLiteral("全部清除"), 104, 296, 90);

    btnAdd = planning::AddButton(panel, "btnAdd", QStringLiteral("添加"), 232, 382);
    btndel = planning::AddButton(panel, "btndel", QStringLiteral("删除"), 318, 382);
    RzBitBtn3 = planning::AddButton(panel, "RzBitBtn3", QStringLiteral("保存"), 404, 382);
    RzBitBtn3->setProperty("Tag", 1); // keeps its caption
    btnSave = planning::AddButton(panel, "btnSave", QStringLiteral("关闭"), 490, 382);
    btnSave->setProperty("Tag", 1); // keeps its caption
    btnHelp = planning::AddButton(panel, "btnHelp", QStringLiteral("帮助"), 576, 382);
    panel->setFixedSize(704, 420);

    // clicked comes from the user and not from setChecked, so setting a button in code does not
    // start another type switch.
    for (QRadioButton *b : {RzRBSaving, RzRBAsset, RzRBSecurity})
        connect(b, &QRadioButton::clicked, this, [this, b] {
            const int type = b->property("Tag").toInt();
            if (type == m_type)
                return;
            // The clicked button is already checked by now, so a refused switch has to put the
            // mark back on the type still shown.
            if (!SelectType(type)) {
                QRadioButton *buttons[] = {RzRBSaving, RzRBAsset, RzRBSecurity};
                buttons[m_type]->setChecked(true);
            }
        });
    connect(GoalSetGrid, &QTableWidget::currentCellChanged, this,
            [this](int Row, int, int Previous, int) { RowChanged(Row, Previous); });
    // Changing the ID cell's data raises itemChanged once more, but the second call sets an equal
    // value and Qt then sends no further signal. The m_loading test also matters while a row is
    // being built, because its ID cell does not exist yet when the first cells are set.
    connect(GoalSetGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *Item) {
        if (!m_loading && Item)
            GoalSetGrid->item(Item->row(), colID)->setData(Qt::UserRole, true); // being edited
    });
    // With all accounts chosen the list shows every tick but is disabled, so single ticks cannot
    // contradict the box.
    connect(RzCBAll, &QCheckBox::clicked, this, [this](bool Checked) {
        SetAllAccounts(Checked);
        GoalAcctList->setEnabled(!Checked);
        m_acctsChanged = true;
    });
    connect(GoalAcctList, &QListWidget::itemChanged, this, [this] {
        if (!m_loading)
            m_acctsChanged = true;
    });
    // This button and the next do nothing while the all-accounts box is ticked, which keeps the
    // disabled list fully ticked.
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        if (!RzCBAll->isChecked())
            SetAllAccounts(true);
    });
    connect(BitBtn4, &QPushButton::clicked, this, [this] {
        if (!RzCBAll->isChecked())
            SetAllAccounts(false);
    });
    connect(btnAdd, &QPushButton::clicked, this, &TGoalSetDlgFm::btnAddClick);
    connect(btndel, &QPushButton::clicked, this, &TGoalSetDlgFm::btndelClick);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TGoalSetDlgFm::RzBitBtn3Click);
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (CanClose())
            accept();
    });
    // Comes last because it fills widgets created above; type 0 matches the radio button checked
    // at the start.
    LoadType(0);
}

TGoalSetDlgFm::~TGoalSetDlgFm() = default;

// Each changed tick raises itemChanged, so outside m_loading this counts as a change of accounts
// just like a click by the user.
void TGoalSetDlgFm::SetAllAccounts(bool Checked)
{
    for (int i = 0; i < GoalAcctList->count(); ++i)
        GoalAcctList->item(i)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}

// Gives -1 when there is no such row, 0 for a new goal and a positive number for a goal in the
// book. Callers therefore test for greater than 0 before touching stored records.
int TGoalSetDlgFm::RowID(int Row) const
{
    const QTableWidgetItem *item = Row >= 0 && Row < GoalSetGrid->rowCount() ? GoalSetGrid->item(Row, colID) : nullptr;
    return item ? item->text().toInt() : -1;
}

// A new row counts as being edited even when nothing was typed, so leaving it always leads to a
// check or a question. A stored row counts only once its UserRole flag is set.
bool TGoalSetDlgFm::RowEditing(int Row) const
{
    const QTableWidgetItem *item = Row >= 0 && Row < GoalSetGrid->rowCount() ? GoalSetGrid->item(Row, colID) : nullptr;
    return item && (item->text().toInt() <= 0 || item->data(Qt::UserRole).toBool());
}

bool TGoalSetDlgFm::AnyAccountChecked() const
{
    if (RzCBAll->isChecked())
        return true;
    for (int i = 0; i < GoalAcctList->count(); ++i)
        if (GoalAcctList->item(i)->checkState() == Qt::Checked)
            return true;
    return false;
}

// Rebuilds the grid and the account list from the book and selects the first row. Whatever was
// unsaved is lost, so callers save or ask beforehand; AbandonEdit relies on exactly this.
void TGoalSetDlgFm::LoadType(int GoalType)
{
    m_type = GoalType;
    // Emptying and refilling the grid raises cell and row signals; with this set, RowChanged does
    // not try to save a row that is disappearing.
    m_loading = true;
    GoalSetGrid->setRowCount(0);
    TLsQuery q;
    if (planning::BookOpen() && TGoal::OpenGoals(&q, GoalType)) {
        for (; !q.Eof(); q.Next()) {
            const int row = GoalSetGrid->rowCount();
            GoalSetGrid->insertRow(row);
            // The texts must stand in the order of the col constants, since the loop below uses
            // the column number as index. floor drops the time of day: 45000.75 becomes 45000.
            const QString texts[] = {q.FieldByName("Name")->AsString(), moneyText(q.FieldByName("GoalValue")->AsCurrency()),
                                     jetdate::formatDate(std::floor(q.FieldByName("BeginDate")->AsDateTime())),
                                     jetdate::formatDate(std::floor(q.FieldByName("EndDate")->AsDateTime())),
                                     QString::number(q.FieldByName("ID")->AsInteger()), QString::number(GoalType)};
            for (int c = 0; c < colCount; ++c)
                GoalSetGrid->setItem(row, c, new QTableWidgetItem(texts[c]));
            GoalSetGrid->item(row, colValue)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        q.Close();
    }
    // The accounts the type counts.
    GoalAcctList->clear();
    RzPanelRight->setVisible(HasAccounts());
    if (HasAccounts() && planning::BookOpen()) {
        const TKindSet kinds = typeKinds(GoalType);
        if (q.OpenSQL(QStringLiteral("select ID, Name, AcctType from TBStdAcct where WriteOff=0 order by AcctType, CurrType, Name"))) {
            for (; !q.Eof(); q.Next()) {
                const int kind = q.FieldByName("AcctType")->AsInteger();
                // The range test comes first because shifting by a negative or too large count is
                // undefined.
                if (kind < 0 || kind > 15 || !(kinds & (1u << kind)))
                    continue;
                auto *item = new QListWidgetItem(q.FieldByName("Name")->AsString(), GoalAcctList);
                item->setData(Qt::UserRole, q.FieldByName("ID")->AsInteger());
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                // A list item shows its check box only once a check state has been set, so an
                // unticked item needs this too.
                item->setCheckState(Qt::Unchecked);
            }
            q.Close();
        }
    }
    m_loading = false;
    // m_row is -1 for an empty grid. The grid's signals are blocked for the selection, and
    // ShowAccounts is called directly instead of through RowChanged.
    m_row = GoalSetGrid->rowCount() > 0 ? 0 : -1;
    {
        QSignalBlocker block(GoalSetGrid);
        GoalSetGrid->setCurrentCell(m_row, m_row >= 0 ? colName : -1);
    }
    ShowAccounts(m_row >= 0 ? RowID(m_row) : -1);
}

// Sets the ticks from the goal's stored relations and clears m_acctsChanged, so unsaved ticks are
// dropped. An ID of 0 or less reads nothing and leaves every account unticked.
void TGoalSetDlgFm::ShowAccounts(int GoalID)
{
    m_loading = true;
    bool all = false;
    QList<int> accts;
    if (GoalID > 0) {
        TDicList list;
        if (list.OpenGoalAccts(GoalID)) {
            for (; !list.Query->Eof(); list.Query->Next())
                accts << list.Query->FieldByName("AcctID")->AsInteger();
            list.Query->Close();
        }
        // A relation with account 0 stands for all accounts. Relations 3 and 7 tick just those two
        // items, while a single 0 ticks the whole list and disables it.
        all = accts.contains(0);
    }
    RzCBAll->setChecked(all);
    GoalAcctList->setEnabled(!all);
    for (int i = 0; i < GoalAcctList->count(); ++i) {
        QListWidgetItem *item = GoalAcctList->item(i);
        item->setCheckState(all || accts.contains(item->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
    m_acctsChanged = false;
    m_loading = false;
}

// Checks the row's cells from left to right, then the accounts, and stops at the first problem
// with the current cell moved there. The outputs are complete only when it returns true. The ticks
// on screen belong to m_row, so Row has to be that row.
bool TGoalSetDlgFm::CheckRow(int Row, QString &Name, Currency &Value, TDateTime &Begin, TDateTime &End)
{
    auto refuse = [this, Row](int Column, const QString &Text) {
        // When Row is already m_row, the signal from this move is ignored by RowChanged, so
        // showing the faulty cell does not start a second save.
        GoalSetGrid->setCurrentCell(Row, Column);
        return planning::Refuse(Text, GoalSetGrid);
    };
    Name = GoalSetGrid->item(Row, colName)->text().trimmed();
    if (Name.isEmpty())
        return refuse(colName, QStringLiteral("目标名称不能为空，请重新进行输入！"));
    TLsQuery q;
    if (TGoal::NameExists(&q, Name, qMax(RowID(Row), 0)))
        return refuse(colName, QStringLiteral("目标名称重复，请重新进行输入！"));
    // An empty amount is checked as 0 and is not accepted; the test after the parse turns away
    // zero and negative values.
    QString text = GoalSetGrid->item(Row, colValue)->text().trimmed();
    QString message = entrycheck::CheckAmount(text.isEmpty() ? QStringLiteral("0") : text, QStringLiteral("目标金额"),
                                              entrycheck::TSign::Any, Value);
    if (!message.isEmpty())
        return refuse(colValue, message);
    if (Value <= Currency())
        return refuse(colValue, QStringLiteral("目标金额不能小于或等于0，请重新进行输入！"));
    // One loop serves both dates: the column's header names the date in the message, and the cut
    // to whole days lets the comparison below work on days alone.
    for (int column : {colBegin, colEnd}) {
        text = GoalSetGrid->item(Row, column)->text().trimmed();
        TDateTime day = 0;
        message = entrycheck::CheckDate(text, GoalSetGrid->horizontalHeaderItem(column)->text(), day);
        if (!message.isEmpty())
            return refuse(column, text.isEmpty() ? QStringLiteral("请重新输入日期！") : message);
        (column == colBegin ? Begin : End) = std::floor(day);
    }
    // Equal dates are refused too, so the end lies at least one day after the beginning.
    if (!(Begin < End))
        return refuse(colEnd, QStringLiteral("终止日期不能小于或等于起始日期，请重新进行输入！"));
    if (HasAccounts() && !AnyAccountChecked())
        return refuse(colName, QStringLiteral("请选择账户！"));
    return true;
}

// Replaces the goal's relations by deleting them all and inserting the current ticks. Both callers
// start a TSaveUnit first and commit only if this returns true, so the deletion is not committed
// without its inserts. With nothing ticked it would write no relation and still succeed, which is
// why callers test AnyAccountChecked beforehand.
bool TGoalSetDlgFm::WriteAccounts(int GoalID)
{
    TLsQuery q;
    if (!TGoal::DeleteAcctRelations(&q, GoalID))
        return false;
    QList<int> accts;
    // A goal without an account list is stored like one for all accounts, with a single relation
    // to account 0. Ticks on accounts 3 and 7 give two relations instead.
    if (!HasAccounts() || RzCBAll->isChecked()) {
        accts << 0;
    } else {
        for (int i = 0; i < GoalAcctList->count(); ++i)
            if (GoalAcctList->item(i)->checkState() == Qt::Checked)
                accts << GoalAcctList->item(i)->data(Qt::UserRole).toInt();
    }
    for (int acct : accts) {
        TGoalAcctRelation relation;
        relation.GoalID = GoalID;
        relation.AcctID = acct;
        if (!relation.Save())
            return false;
        MarkBookChanged();
    }
    return true;
}

// Writes values that CheckRow has accepted: an update when the row has an ID, otherwise an insert
// whose new ID is read back. Account relations are rewritten in both cases.
bool TGoalSetDlgFm::WriteGoal(int Row, const QString &Name, Currency Value, TDateTime Begin, TDateTime End)
{
    const int id = RowID(Row);
    TLsQuery q;
    int goalID = id;
    // The goal, its new ID and its accounts as one unit: the ID read is the goal's own.
    const auto said = RefusedWrite(QStringLiteral("保存失败"), [&] {
        TSaveUnit unit(&q);
        if (!unit.Started())
            return false;
        bool ok = false;
        if (id > 0) {
            // The name stands between double quotes in the statement, so its own quotes have to be
            // escaped first.
            ok = q.ExecSQL(SqlFormat("update TBGoalSetting set Name=\"%s\", GoalValue=%s, BeginDate=#%s#, EndDate=#%s#, GoalType=%d where ID=%d",
                                     qUtf8Printable(EscapeQuotes(Name)), qUtf8Printable(Value.toString()),
                                     qUtf8Printable(jetdate::formatDate(Begin)), qUtf8Printable(jetdate::formatDate(End)), m_type, id));
        } else {
            ok = q.ExecSQL(SqlFormat("insert into TBGoalSetting (Name, GoalValue, BeginDate, EndDate, GoalType) values (\"%s\", %s, #%s#, #%s#, %d)",
                                     qUtf8Printable(EscapeQuotes(Name)), qUtf8Printable(Value.toString()),
                                     qUtf8Printable(jetdate::formatDate(Begin)), qUtf8Printable(jetdate::formatDate(End)), m_type));
            if (ok)
                goalID = TGoal::GetMaxID(&q);
        }
        // The order counts: the relations need a valid goal ID, and the commit is reached only
        // when all steps before it succeeded.
        return ok && goalID > 0 && WriteAccounts(goalID) && unit.Commit();
    });
    if (said)
        return planning::Refuse(*said, GoalSetGrid);
    MarkBookChanged();
    m_written = true;
    // The cells are rewritten in their stored form, such as the trimmed name. Without the mute
    // these writes would flag the row as edited again.
    m_loading = true;
    GoalSetGrid->item(Row, colName)->setText(Name);
    GoalSetGrid->item(Row, colValue)->setText(moneyText(Value));
    GoalSetGrid->item(Row, colBegin)->setText(jetdate::formatDate(Begin));
    GoalSetGrid->item(Row, colEnd)->setText(jetdate::formatDate(End));
    // With the new ID in place the row is no longer new, so the next save updates this goal
    // instead of inserting a second one.
    GoalSetGrid->item(Row, colID)->setText(QString::number(goalID));
    GoalSetGrid->item(Row, colID)->setData(Qt::UserRole, false);
    m_loading = false;
    m_acctsChanged = false;
    return true;
}

// Saves whatever is pending on m_row. True means that nothing was pending or that the save
// succeeded; on false the caller must leave the row, the type and the dialog as they are.
bool TGoalSetDlgFm::PostCurrent()
{
    // Must come before RowEditing is asked: the typed text reaches the cell, and so sets the
    // edited flag, only when the editor loses focus.
    if (QWidget *editor = QApplication::focusWidget(); editor && GoalSetGrid->isAncestorOf(editor) && editor != GoalSetGrid)
        GoalSetGrid->setFocus(); // commits the cell being typed
    const int row = m_row;
    if (row < 0 || row >= GoalSetGrid->rowCount())
        return true;
    if (RowEditing(row)) {
        QString name;
        Currency value;
        TDateTime begin = 0, end = 0;
        return CheckRow(row, name, value, begin, end) && WriteGoal(row, name, value, begin, end);
    }
    // Only the ticks changed, so the relations are rewritten and the goal record is left alone. An
    // edited row never gets here, because WriteGoal already stores its accounts.
    if (HasAccounts() && m_acctsChanged && RowID(row) > 0) {
        if (!AnyAccountChecked())
            return planning::Refuse(QStringLiteral("请选择账户！"), GoalAcctList);
        const auto said = RefusedWrite(QStringLiteral("保存失败"), [&] {
            TLsQuery q;
            TSaveUnit unit(&q);
            return unit.Started() && WriteAccounts(RowID(row)) && unit.Commit();
        });
        if (said)
            return planning::Refuse(*said, GoalAcctList);
        m_acctsChanged = false;
        m_written = true;
    }
    return true;
}

// Drops unsaved cells and ticks by reading the type again from the book; the selection goes back
// to the first row.
void TGoalSetDlgFm::AbandonEdit()
{
    const int row = m_row;
    if (row < 0)
        return;
    if (RowID(row) <= 0) {
        m_loading = true;
        GoalSetGrid->removeRow(row);
        m_loading = false;
    }
    LoadType(m_type);
}

// Saves the row being left before m_row moves on, so at most one row has unsaved changes. It does
// nothing when the current cell only moves within m_row.
void TGoalSetDlgFm::RowChanged(int Row, int Previous)
{
    if (m_loading || Row == m_row)
        return;
    if (Previous == m_row && m_row >= 0 && !PostCurrent()) {
        // The grid has already moved, so a refused save sets it back to the old row. The column is
        // kept because CheckRow may have placed it on the faulty cell, and blocked signals keep
        // this handler from running again.
        QSignalBlocker block(GoalSetGrid);
        GoalSetGrid->setCurrentCell(m_row, GoalSetGrid->currentColumn() >= 0 ? GoalSetGrid->currentColumn() : 0);
        return;
    }
    m_row = Row;
    ShowAccounts(RowID(Row));
}

void TGoalSetDlgFm::btnAddClick()
{
    // The current row must be saved first, since m_row and the ticks are about to pass to the new
    // row.
    if (!PostCurrent())
        return;
    if (m_row >= 0)
        ShowAccounts(RowID(m_row));
    const QDate today = jetdate::toDate(planning::Today());
    // The suggested period runs from the first of this month to the end of the month 90 days
    // ahead. In a year without a leap day, 15 January gives 1 January to 30 April.
    const QDate begin(today.year(), today.month(), 1);
    const QDate later = today.addDays(90);
    const QDate end(later.year(), later.month(), later.daysInMonth());
    m_loading = true;
    const int row = GoalSetGrid->rowCount();
    GoalSetGrid->insertRow(row);
    const QString texts[] = {QString(), moneyText(Currency()), begin.toString(QStringLiteral("yyyy-MM-dd")),
                             end.toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("0"), QString::number(m_type)};
    for (int c = 0; c < colCount; ++c)
        GoalSetGrid->setItem(row, c, new QTableWidgetItem(texts[c]));
    GoalSetGrid->item(row, colValue)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Set before the cell is selected, so that the new row is already the current one when the
    // grid reports the move.
    m_row = row;
    GoalSetGrid->setCurrentCell(row, colName);
    m_loading = false;
    ShowAccounts(0);
    GoalSetGrid->setFocus();
}

// After a successful save the ticks are read again from the book; after a refused one they stay as
// the user left them.
void TGoalSetDlgFm::RzBitBtn3Click()
{
    if (PostCurrent() && m_row >= 0)
        ShowAccounts(RowID(m_row));
}

void TGoalSetDlgFm::btndelClick()
{
    const int row = m_row;
    if (row < 0)
        return;
    const int id = RowID(row);
    // A new row has no record in the book, so it is dropped without a question or a delete
    // statement.
    if (id <= 0) {
        m_loading = true;
        GoalSetGrid->removeRow(row);
        m_loading = false;
        LoadType(m_type);
        return;
    }
    if (!AskYesNo(QStringLiteral("您是否真的要删除此目标？")))
        return;
    const auto said = RefusedWrite(QStringLiteral("删除失败！"), [&] {
        TLsQuery q;
        TSaveUnit unit(&q);
        // The relations go before the goal, in one unit, so a failure in either statement prevents
        // the commit of both.
        return unit.Started() && TGoal::DeleteAcctRelations(&q, id)
               && q.ExecSQL(QStringLiteral("delete from TBGoalSetting where ID=%1").arg(id)) && unit.Commit();
    });
    if (said) {
        planning::Refuse(*said);
        return;
    }
    MarkBookChanged();
    m_written = true;
    LoadType(m_type);
}

// Settles pending changes before another type is loaded. It returns false only when the user
// wanted to save and the save was refused; the old type then stays on screen.
bool TGoalSetDlgFm::SelectType(int GoalType)
{
    if (m_row >= 0 && RowEditing(m_row)) {
        const bool isNew = RowID(m_row) <= 0;
        if (AskYesNo(isNew ? QStringLiteral("您是否要保存此目标？") : QStringLiteral("您是否真的要修改此目标？"))) {
            if (!PostCurrent())
                return false;
        } else {
            AbandonEdit();
        }
    }
    // Reached with pending ticks only if the cells were not edited, since both saving and
    // abandoning above clear m_acctsChanged. Answering no needs no further step, because LoadType
    // below drops the ticks.
    if (HasAccounts() && m_acctsChanged && m_row >= 0 && RowID(m_row) > 0) {
        if (AskYesNo(QStringLiteral("您是否真的要修改此目标？"))) {
            if (!PostCurrent())
                return false;
        }
    }
    QRadioButton *buttons[] = {RzRBSaving, RzRBAsset, RzRBSecurity};
    if (GoalType >= 0 && GoalType < 3)
        buttons[GoalType]->setChecked(true);
    LoadType(GoalType);
    return true;
}

// Asks about pending changes before the dialog goes away. Answering no discards them and allows
// closing; answering yes allows it only if the save succeeds.
bool TGoalSetDlgFm::CanClose()
{
    if (m_row >= 0 && RowEditing(m_row)) {
        const bool isNew = RowID(m_row) <= 0;
        if (AskYesNo(isNew ? QStringLiteral("您是否要保存此目标？") : QStringLiteral("您是否真的要修改此目标？")))
            return PostCurrent();
        AbandonEdit();
        return true;
    }
    if (HasAccounts() && m_acctsChanged && m_row >= 0 && RowID(m_row) > 0
        && AskYesNo(QStringLiteral("您是否真的要修改此目标？")))
        return PostCurrent();
    return true;
}

// Escape and the window's close box end in reject in a Qt dialog, so they ask the same question as
// the close button, which calls accept after its own CanClose.
void TGoalSetDlgFm::reject()
{
    if (CanClose())
        TDialogForm::reject();
}

namespace planning {

// The result of exec is ignored: goals are written while the dialog is open, so how it was closed
// does not tell whether the book changed.
bool ShowGoalSetDlg()
{
    TGoalSetDlgFm dialog(QApplication::activeWindow());
    dialog.exec();
    return dialog.Changed();
}

} // namespace planning
