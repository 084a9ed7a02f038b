/*
 * Edits the conditions for reminders: four grids for kinds 1 to 4, a budget page, and a check mark
 * per kind. The constructor loads the choices, then the rows; after that a row's object box
 * carries its record ID and a changed mark as properties. Leaving a page, adding a row or saving
 * runs PostKind, which passes changed rows through CheckRow and WriteRow and stops at the first
 * refusal. Rows, deletions, the budget and the percentage are written as they are confirmed, while
 * the check marks wait for the save button. List index and page index are the kind minus one,
 * which all methods rely on.
 */
#include "RemindSetDlg.h"
#include "Budget.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"

#include "PlanningKit.h"

#include "ColorUnit.h"

#include "Book.h"
#include "BusiSetting.h"
#include "DBAccess.h"
#include "EntryCheck.h"
#include "Reminder.h"
#include "tvUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>

#include <cmath>

namespace {

constexpr int BudgetKind = 5;
// The record ID of the row, 0 while the row is not stored yet. It sits on the box in column 0
// because the grid has no column for it.
constexpr const char *RowIDProperty = "remindRowID";
// True once the user changed the object or a value; PostKind checks and writes only such rows.
constexpr const char *DirtyProperty = "remindRowDirty";

// Which columns hold the lower and upper value of a kind (-1: none).
int minColumn(int Kind) { return Kind == 1 ? 2 : Kind == 2 ? -1 : 1; }
// Kind 2 edits just its reminder point in column 3. Column 2 shows the card's limit, which comes
// from the account and is not stored with the setting.
int maxColumn(int Kind) { return Kind == 1 ? 3 : Kind == 2 ? 3 : 2; }
// Prices of kinds 3 and 4 have four decimals, account amounts two.
int decimals(int Kind) { return Kind >= 3 ? 4 : 2; }

QString valueText(Currency Value, int Kind)
{
    return planning::AmountText(Value.toDouble(), decimals(Kind));
}

QComboBox *objectBox(QTableWidget *Grid, int Row) { return qobject_cast<QComboBox *>(Grid->cellWidget(Row, 0)); }

} // namespace

TRemindSetDlgFm::TRemindSetDlgFm(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("TRemindSetDlgFm"));
    setWindowTitle(QStringLiteral("提醒设置"));
    QWidget *panel = ClientPanel();
    planning::AddLabel(panel, QStringLiteral("选择提醒项目后可设置具体提醒条件。"), 12, 8, 0, "lblHint");
    RemindSetList = new QListWidget(panel);
    RemindSetList->setObjectName(QStringLiteral("RemindSetList"));
    RemindSetList->setGeometry(12, 34, 130, 300);
    // The order is fixed: the item at index i switches kind i + 1 and belongs to page i of the
    // stack.
    for (const char16_t *t : {u"账户余额", u"信用卡透支限额", u"证券市价", u"基金价格", u"预算限额"}) {
        auto *item = new QListWidgetItem(QString::fromUtf16(t), RemindSetList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    PgRemindSet = new QStackedWidget(panel);
    PgRemindSet->setObjectName(QStringLiteral("PgRemindSet"));
    PgRemindSet->setGeometry(152, 34, 440, 300);

    // Makes one page with its grid. Pages are added in the order of the calls, so these have to
    // follow the order of the list.
    auto grid = [this](const char *PageName, const char *Name, const QStringList &Captions) {
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(PageName));
        auto *g = new QTableWidget(0, int(Captions.size()), page);
        g->setObjectName(QString::fromLatin1(Name));
        g->setGeometry(0, 0, 440, 300);
        g->setHorizontalHeaderLabels(Captions);
        g->verticalHeader()->setDefaultSectionSize(24);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        // The object column takes what the value columns leave.
        const int values = int(Captions.size()) - 1;
        // Three value columns leave 440 - 24 - 3 * 88 = 152 pixels for the object column, two
        // leave 440 - 24 - 2 * 110 = 196.
        const int valueWidth = values == 3 ? 88 : 110;
        for (int c = 1; c <= values; ++c)
            g->setColumnWidth(c, valueWidth);
        g->verticalHeader()->hide();
        g->setColumnWidth(0, 440 - 24 - values * valueWidth); // room for a scroll bar
        ApplyGridColors(g);
        PgRemindSet->addWidget(page);
        return g;
    };
    AcctSetGrid = grid("tsAcctBala", "AcctSetGrid", {QStringLiteral("账户名称"), QStringLiteral("本币"), QStringLiteral("最小值"), QStringLiteral("最大值")});
    CreditSetGrid = grid("tsCredit", "CreditSetGrid", {QStringLiteral("账户名称"), QStringLiteral("本币"), QStringLiteral("透支限额"), QStringLiteral("提醒点")});
    StockSetGrid = grid("tsStock", "StockSetGrid", {QStringLiteral("证券名称"), QStringLiteral("低价"), QStringLiteral("高价")});
    FundSetGrid = grid("tsOpenFund", "FundSetGrid", {QStringLiteral("基金名称"), QStringLiteral("低价"), QStringLiteral("高价")});

    auto *budgetPage = new QWidget;
    budgetPage->setObjectName(QStringLiteral("tsBudget"));
    planning::AddLabel(budgetPage, QStringLiteral("预算设置说明"), 8, 4, 0, "lblBudgetTitle");
    planning::AddLabel(budgetPage, QStringLiteral("请选择预算表"), 8, 40, 0, "lblBudget");
    RzComBudget = new QComboBox(budgetPage);
    RzComBudget->setObjectName(QStringLiteral("RzComBudget"));
    RzComBudget->setGeometry(100, 40, 240, 24);
    auto *note = planning::AddLabel(budgetPage, QStringLiteral("请设置预算提醒百分比（当实际收支与预算收支差额低于或超过该百分比时进行提醒）"), 8, 80, 420, "lblPercent");
    note->setWordWrap(true);
    note->resize(420, 40);
    edtPercent = new QLineEdit(budgetPage);
    edtPercent->setObjectName(QStringLiteral("edtPercent"));
    edtPercent->setGeometry(8, 126, 100, 24);
    edtPercent->setMaxLength(12);
    planning::AddLabel(budgetPage, QStringLiteral("%"), 112, 126);
    // The filter stores the percentage when the field loses the focus.
    edtPercent->installEventFilter(this);
    PgRemindSet->addWidget(budgetPage);

    btnAdd = planning::AddButton(panel, "btnAdd", QStringLiteral("添加"), 152, 344);
    btndel = planning::AddButton(panel, "btndel", QStringLiteral("删除"), 238, 344);
    btnSave = planning::AddButton(panel, "btnSave", QStringLiteral("保存"), 336, 344);
    btnSave->setProperty("Tag", 1); // keeps its caption
    btnCancel = planning::AddButton(panel, "btnCancel", QStringLiteral("取消"), 422, 344);
    RzBitBtnHelp = planning::AddButton(panel, "RzBitBtnHelp", QStringLiteral("帮助"), 508, 344);
    panel->setFixedSize(604, 382);

    // The choices of the object columns.
    // An object's caption: its name, or code and name.
    auto choices = [](const QString &Sql, bool Coded, std::vector<TChoice> &Out) {
        TLsQuery q;
        // A query that cannot be opened leaves the choices empty; the dialog still opens.
        if (!q.OpenSQL(Sql))
            return;
        for (; !q.Eof(); q.Next()) {
            QString caption = q.FieldByName("Caption")->AsString();
            if (Coded)
                caption = q.FieldByName("Code")->AsString() + QLatin1Char(' ') + caption;
            Out.push_back({q.FieldByName("ID")->AsInteger(), caption});
        }
        q.Close();
    };
    // The choices have to be there before LoadKind, since each row copies them into its own box.
    // Without an open book the grids and the budget box stay empty and all kinds unchecked.
    if (planning::BookOpen()) {
        choices(QStringLiteral("select ID, Name as Caption from TBStdAcct where Finished=false and WriteOff=0 order by AcctType, CurrType, Name"), false, m_choices[1]);
        // Credit card settings offer only accounts of type 3, kind 1 offers every open account.
        choices(QStringLiteral("select ID, Name as Caption from TBStdAcct where Finished=false and WriteOff=0 and AcctType=3 order by CurrType, Name"), false, m_choices[2]);
        choices(QStringLiteral("select TransObjID as ID, SecuCode as Code, SecuName as Caption from TBSecurities order by SecuCode"), true, m_choices[3]);
        choices(QStringLiteral("select TransObjID as ID, Code, ShortName as Caption from TBOpenFund order by Code"), true, m_choices[4]);
        for (int kind = 1; kind <= 4; ++kind)
            LoadKind(kind);
        FillBudgets();
        for (int i = 0; i < 5; ++i)
            RemindSetList->item(i)->setCheckState(Reminder().IsKindOn(i + 1) ? Qt::Checked : Qt::Unchecked);
    }
    // The first page is selected before the signals are connected, so this does not run
    // SelectItem.
    RemindSetList->setCurrentRow(0);
    PgRemindSet->setCurrentIndex(0);

    // SelectItem may refuse to leave a page with a bad row. The list has moved on by then, so its
    // mark is put back, with signals blocked to keep this handler from running again.
    connect(RemindSetList, &QListWidget::currentRowChanged, this, [this](int Row) {
        if (Row != m_current && !SelectItem(Row)) {
            QSignalBlocker block(RemindSetList);
            RemindSetList->setCurrentRow(m_current);
        }
    });
    connect(btnAdd, &QPushButton::clicked, this, &TRemindSetDlgFm::btnAddClick);
    connect(btndel, &QPushButton::clicked, this, &TRemindSetDlgFm::btndelClick);
    connect(btnSave, &QPushButton::clicked, this, &TRemindSetDlgFm::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Reacts to activated, which only a choice by the user sends; filling the box from code writes
    // nothing. The chosen budget is stored at once and stays even if the dialog is cancelled.
    connect(RzComBudget, &QComboBox::activated, this, [this](int Index) {
        const int id = RzComBudget->itemData(Index).toInt();
        if (id <= 0)
            return;
        const auto said = RefusedWrite(QStringLiteral("保存失败"), [id] {
            // The shared settings object is preferred, so that it learns of the new budget; a
            // temporary one is used only when there is none.
            if (TheBusiSetting)
                return TheBusiSetting->SetCurrBudgetID(id);
            TBusiSetting setting;
            return setting.SetCurrBudgetID(id);
        });
        if (said) {
            // The box shows the budget that stays current.
            RzComBudget->setCurrentIndex(qMax(RzComBudget->findData(CurrentBudgetOrNone()), 0));
            planning::Refuse(*said, RzComBudget);
        }
    });
    // A typed value marks its row as changed. Cells filled from code send the same signal, which
    // is why m_loading has to be set around them.
    for (QTableWidget *g : {AcctSetGrid, CreditSetGrid, StockSetGrid, FundSetGrid})
        connect(g, &QTableWidget::itemChanged, this, [this, g](QTableWidgetItem *Item) {
            if (m_loading || !Item)
                return;
            if (QComboBox *box = objectBox(g, Item->row()))
                box->setProperty(DirtyProperty, true);
        });
}

// The book's engine is not owned here; only the private one is deleted.
TRemindSetDlgFm::~TRemindSetDlgFm() { delete m_ownReminder; }

// The private engine is made on first use and kept, so all calls while no book engine exists work
// on the same object.
TReminder &TRemindSetDlgFm::Reminder()
{
    if (BookReminder)
        return *BookReminder;
    if (!m_ownReminder)
        m_ownReminder = new TReminder(planning::IniFile());
    return *m_ownReminder;
}

// Null for the budget kind and for any number outside 1 to 4; PostKind takes that as nothing to
// post.
QTableWidget *TRemindSetDlgFm::Grid(int Kind) const
{
    switch (Kind) {
    case 1:
        return AcctSetGrid;
    case 2:
        return CreditSetGrid;
    case 3:
        return StockSetGrid;
    case 4:
        return FundSetGrid;
    default:
        return nullptr;
    }
}

void TRemindSetDlgFm::LoadKind(int Kind)
{
    QTableWidget *g = Grid(Kind);
    m_loading = true;
    g->setRowCount(0);
    TLsQuery q;
    if (Reminder().OpenSettings(&q, Kind)) {
        // The records are copied and the query closed before any row is built, because AddRow runs
        // further queries for accounts.
        std::vector<std::tuple<int, int, Currency, Currency>> rows;
        for (; !q.Eof(); q.Next())
            rows.emplace_back(q.FieldByName("ID")->AsInteger(), q.FieldByName("ObjectID")->AsInteger(),
                              q.FieldByName("MinValue")->AsCurrency(), q.FieldByName("MaxValue")->AsCurrency());
        q.Close();
        for (const auto &[id, object, low, high] : rows)
            AddRow(Kind, id, object, low, high);
    }
    m_loading = false;
}

// Appends one row; ID 0 makes it a new one. The loading flag is put back to its former value, not
// to false, because LoadKind calls this for many rows with the flag already set.
void TRemindSetDlgFm::AddRow(int Kind, int ID, int ObjectID, Currency MinValue, Currency MaxValue)
{
    QTableWidget *g = Grid(Kind);
    const bool loading = m_loading;
    m_loading = true;
    const int row = g->rowCount();
    g->insertRow(row);
    auto *box = new QComboBox;
    // The blank first entry stands for "nothing chosen"; CheckRow refuses it.
    box->addItem(QString(), 0);
    for (const TChoice &c : m_choices[Kind])
        box->addItem(c.Text, c.ID);
    const int at = box->findData(ObjectID);
    // Without this entry a setting for a finished account would show as blank and lose its object.
    // For ID 57 the box shows "(57)".
    if (ObjectID > 0 && at < 0)
        box->addItem(QStringLiteral("(%1)").arg(ObjectID), ObjectID); // an object no longer listed
    // findData gives -1 for an unknown ID, which becomes the blank entry.
    box->setCurrentIndex(qMax(box->findData(ObjectID), 0));
    box->setProperty(RowIDProperty, ID);
    box->setProperty(DirtyProperty, false);
    g->setCellWidget(row, 0, box);
    // Columns that hold neither the lower nor the upper value are filled by ObjectChanged and
    // cannot be edited.
    for (int c = 1; c < g->columnCount(); ++c) {
        auto *item = new QTableWidgetItem;
        if (c == minColumn(Kind))
            item->setText(valueText(MinValue, Kind));
        else if (c == maxColumn(Kind))
            item->setText(valueText(MaxValue, Kind));
        else
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->setItem(row, c, item);
    }
    // Needs the items of the row, so it comes after the loop.
    ObjectChanged(Kind, row);
    // Connected last, so that setting up the box does not mark the row as changed. The row is
    // searched for on each signal because deleting rows above would make a remembered number
    // wrong.
    connect(box, &QComboBox::currentIndexChanged, this, [this, Kind, box] {
        box->setProperty(DirtyProperty, true);
        QTableWidget *grid = Grid(Kind);
        for (int r = 0; r < grid->rowCount(); ++r)
            if (objectBox(grid, r) == box)
                ObjectChanged(Kind, r);
    });
    m_loading = loading;
}

// Fills the columns that follow from the chosen account: the currency, and for kind 2 also the
// card's limit. Kinds 3 and 4 have no such columns. With no account chosen both texts are cleared.
void TRemindSetDlgFm::ObjectChanged(int Kind, int Row)
{
    if (Kind > 2)
        return;
    QTableWidget *g = Grid(Kind);
    const int acct = objectBox(g, Row)->currentData().toInt();
    QString currency;
    QString limit;
    if (acct > 0) {
        TLsQuery q;
        q.GetSQLValue(QStringLiteral("select c.ChineseName from TBStdAcct a, TBCurrency c where a.CurrType=c.TransObjID and a.ID=%1").arg(acct),
                      QStringLiteral("ChineseName"), currency);
        if (Kind == 2) {
            QString value;
            q.GetSQLValue(QStringLiteral("select Limited from TBCreditCardAcct where AcctID=%1").arg(acct), QStringLiteral("Limited"), value);
            double v = 0;
            // A missing or unreadable limit is shown as blank, not as zero.
            limit = entrycheck::ReadNumber(value, v) ? planning::AmountText(v) : QString();
        }
    }
    const bool loading = m_loading;
    // These cells only mirror the account, so writing them must not mark the row as changed.
    m_loading = true;
    g->item(Row, 1)->setText(currency);
    if (Kind == 2)
        g->item(Row, 2)->setText(limit);
    m_loading = loading;
}

// Shows the user the row that was refused: switches to its page, reports the text and puts the
// cursor in the cell. It returns false in every case, so that callers can refuse and leave in one
// statement.
bool TRemindSetDlgFm::RefuseRow(int Kind, int Row, int Column, const QString &Text)
{
    {
        // The page is switched by hand and not through SelectItem, which would post the page being
        // left and could refuse again. That matters on saving, where the bad row may be on a page
        // other than the visible one.
        QSignalBlocker block(RemindSetList);
        RemindSetList->setCurrentRow(Kind - 1);
    }
    m_current = Kind - 1;
    PgRemindSet->setCurrentIndex(Kind - 1);
    btnAdd->setVisible(true);
    btndel->setVisible(true);
    QTableWidget *g = Grid(Kind);
    g->setCurrentCell(Row, Column);
    planning::Refuse(Text, g);
    // Column 0 holds a box that takes the focus; a value cell is opened for editing again.
    if (Column == 0) {
        if (QComboBox *box = objectBox(g, Row))
            box->setFocus();
    } else if (QTableWidgetItem *item = g->item(Row, Column)) {
        g->editItem(item);
    }
    return false;
}

// Checks the object first, then the values, and reports the first problem through RefuseRow. The
// three results may be used only when it returns true.
bool TRemindSetDlgFm::CheckRow(int Kind, int Row, int &ObjectID, Currency &MinValue, Currency &MaxValue)
{
    QTableWidget *g = Grid(Kind);
    QComboBox *box = objectBox(g, Row);
    ObjectID = box->currentData().toInt();
    const int id = box->property(RowIDProperty).toInt();
    // Both tables are indexed by kind, so entry 0 is just a filler.
    static const char16_t *noObject[] = {u"", u"请选择账户！", u"请选择信用卡账户", u"请选择证券！", u"请选择基金！"};
    static const char16_t *twice[] = {u"", u"该账户已设置过，请选择其它账户进行设置！", u"该信用卡账户已设置过，请选择其它账户进行设置！",
                                      u"该证券已设置过，请选择其它证券进行设置！", u"该基金已设置过，请选择其它基金进行设置！"};
    if (ObjectID <= 0)
        return RefuseRow(Kind, Row, 0, QString::fromUtf16(noObject[Kind]));
    // Stored settings are looked up in the book, with the row's own ID passed along, or 0 for a
    // new row. The loop adds what the book cannot know: other rows of this grid that have no ID
    // yet.
    bool doubled = Reminder().SettingExists(Kind, ObjectID, id > 0 ? id : 0);
    for (int r = 0; r < g->rowCount() && !doubled; ++r)
        doubled = r != Row && objectBox(g, r)->currentData().toInt() == ObjectID && objectBox(g, r)->property(RowIDProperty).toInt() <= 0;
    if (doubled)
        return RefuseRow(Kind, Row, 0, QString::fromUtf16(twice[Kind]));
    // The values: numbers within the money range first, then the kind's own rules.
    MinValue = Currency();
    MaxValue = Currency();
    for (int column : {minColumn(Kind), maxColumn(Kind)}) {
        // Kind 2 has no lower value; MinValue stays 0 and is stored that way.
        if (column < 0)
            continue;
        QString text = g->item(Row, column)->text().trimmed();
        // An empty cell counts as 0.
        if (text.isEmpty())
            text = QStringLiteral("0");
        Currency value;
        const QString message = entrycheck::CheckAmount(text, g->horizontalHeaderItem(column)->text(), entrycheck::TSign::Any, value);
        if (!message.isEmpty())
            return RefuseRow(Kind, Row, column, message);
        (column == minColumn(Kind) ? MinValue : MaxValue) = value;
    }
    const Currency zero;
    // A zero means that this side has no limit, so the order is checked only when both are set:
    // 100 and 0 passes, 100 and 100 is refused.
    if (Kind == 1) {
        if (MinValue < zero || MaxValue < zero)
            return RefuseRow(Kind, Row, MinValue < zero ? minColumn(Kind) : maxColumn(Kind), QStringLiteral("最小值和最大值不应小于0"));
        if (MinValue > zero && MaxValue > zero && !(MaxValue > MinValue))
            return RefuseRow(Kind, Row, maxColumn(Kind), QStringLiteral("最小值应小于最大值"));
    } else if (Kind == 2) {
        if (MaxValue < zero)
            return RefuseRow(Kind, Row, maxColumn(Kind), QStringLiteral("提醒点不应小于0"));
    } else {
        if (MinValue < zero || MaxValue < zero)
            return RefuseRow(Kind, Row, MinValue < zero ? minColumn(Kind) : maxColumn(Kind), QStringLiteral("提醒价格不应小于0"));
        // A high price of 0 leaves that side open: 10 and 0 passes, 10 and 9.5 is refused at the
        // high price.
        if (MaxValue != zero && MaxValue < MinValue)
            return RefuseRow(Kind, Row, maxColumn(Kind), QStringLiteral("低价应小于高价"));
    }
    return true;
}

// Updates the record when the row has an ID, otherwise inserts one and keeps the new ID. Expects
// values that CheckRow has accepted.
bool TRemindSetDlgFm::WriteRow(int Kind, int Row, int ObjectID, Currency MinValue, Currency MaxValue)
{
    QComboBox *box = objectBox(Grid(Kind), Row);
    const int id = box->property(RowIDProperty).toInt();
    const QString low = MinValue.toString();
    const QString high = MaxValue.toString();
    const auto said = RefusedWrite(QStringLiteral("保存失败"), [&] {
        TLsQuery q;
        if (id > 0)
            return q.ExecSQL(QStringLiteral("update TBRemindSetting set RemindType=%1, ObjectID=%2, MinValue=%3, MaxValue=%4 where ID=%5")
                                 .arg(Kind).arg(ObjectID).arg(low, high).arg(id));
        // The insert and the reading of its ID belong to one unit, which is committed only if an
        // ID above 0 came back.
        TSaveUnit unit(&q);
        QString newID;
        bool ok = unit.Started()
                  && q.ExecSQL(QStringLiteral("insert into TBRemindSetting (RemindType, ObjectID, MinValue, MaxValue) values (%1, %2, %3, %4)")
                                   .arg(Kind).arg(ObjectID).arg(low, high));
        if (ok) {
            q.GetSQLValue(QStringLiteral("select Max(ID) as MID from TBRemindSetting"), QStringLiteral("MID"), newID);
            ok = newID.toInt() > 0 && unit.Commit();
        }
        // From now on the row counts as stored, so the next change updates it instead of inserting
        // a second record. After a failure it stays new and changed, and will be tried again.
        if (ok)
            box->setProperty(RowIDProperty, newID.toInt());
        return ok;
    });
    if (said)
        return RefuseRow(Kind, Row, 0, *said);
    // The mark is cleared only after the write succeeded. The texts below are then set again with
    // the decimals of the kind, under the loading flag so that this does not mark the row once
    // more.
    box->setProperty(DirtyProperty, false);
    const bool loading = m_loading;
    m_loading = true;
    // Kind 2 has no column for the lower value, and its -1 must not be used as an index.
    if (minColumn(Kind) > 0)
        Grid(Kind)->item(Row, minColumn(Kind))->setText(valueText(MinValue, Kind));
    Grid(Kind)->item(Row, maxColumn(Kind))->setText(valueText(MaxValue, Kind));
    m_loading = loading;
    MarkBookChanged();
    return true;
}

// Writes the changed rows of one grid. At the first refusal it returns false; the rows before it
// are already stored and no longer marked, so a second attempt continues with the bad one.
bool TRemindSetDlgFm::PostKind(int Kind)
{
    QTableWidget *g = Grid(Kind);
    if (!g)
        return true;
    // Has to come before the loop: only the commit sends itemChanged, which marks the row.
    // Otherwise the value still being typed would be passed over.
    if (QWidget *editor = QApplication::focusWidget(); editor && g->isAncestorOf(editor))
        g->setFocus(); // commits the cell being typed
    for (int r = 0; r < g->rowCount(); ++r) {
        QComboBox *box = objectBox(g, r);
        if (!box->property(DirtyProperty).toBool())
            continue;
        int object = 0;
        Currency low, high;
        if (!CheckRow(Kind, r, object, low, high) || !WriteRow(Kind, r, object, low, high))
            return false;
    }
    // New rows left unchanged are dropped again.
    for (int r = g->rowCount() - 1; r >= 0; --r)
        if (objectBox(g, r)->property(RowIDProperty).toInt() <= 0)
            g->removeRow(r);
    return true;
}

// Moves to another page, after posting the one being left. False means that the move was refused
// or the index is out of range, and that the caller has to restore the selection.
bool TRemindSetDlgFm::SelectItem(int Item)
{
    if (Item < 0 || Item > 4)
        return false;
    // Going from index 0 to 2 posts kind 1. Index 4 is the budget page, which has no rows to post.
    if (m_current != Item && m_current < 4 && !PostKind(m_current + 1))
        return false;
    m_current = Item;
    {
        // Keeps the list in step when this is called from code; blocked because its handler would
        // call back here.
        QSignalBlocker block(RemindSetList);
        RemindSetList->setCurrentRow(Item);
    }
    PgRemindSet->setCurrentIndex(Item);
    // Only the four grid pages have rows to add or delete.
    btnAdd->setVisible(Item < 4);
    btndel->setVisible(Item < 4);
    return true;
}

// Posting first stores the changed rows and drops a new row left untouched, so repeated clicks do
// not pile up blank rows.
void TRemindSetDlgFm::btnAddClick()
{
    if (m_current >= 4)
        return;
    const int kind = m_current + 1;
    if (!PostKind(kind))
        return;
    // The new row exists only in the grid until it is changed and posted.
    AddRow(kind, 0, 0, Currency(), Currency());
    QTableWidget *g = Grid(kind);
    g->setCurrentCell(g->rowCount() - 1, 0);
    objectBox(g, g->rowCount() - 1)->setFocus();
}

// A stored row is deleted from the book at once, and cancelling the dialog does not bring it back.
// A row without an ID just leaves the grid.
void TRemindSetDlgFm::btndelClick()
{
    if (m_current >= 4)
        return;
    QTableWidget *g = Grid(m_current + 1);
    const int row = g->currentRow();
    if (row < 0 || row >= g->rowCount())
        return;
    const int id = objectBox(g, row)->property(RowIDProperty).toInt();
    if (id > 0) {
        TLsQuery q;
        if (const auto said = RefusedWrite(QStringLiteral("删除失败！"), [&] {
                return q.ExecSQL(QStringLiteral("delete from TBRemindSetting where ID=%1").arg(id));
            })) {
            planning::Refuse(*said);
            // The row stays in the grid when the book refused the deletion, so that both still
            // agree.
            return;
        }
        MarkBookChanged();
    }
    g->removeRow(row);
}

// The sign is dropped and the engine gets a fraction: "-12.5" is shown as "12.50" and stored as
// 0.125.
bool TRemindSetDlgFm::StorePercent()
{
    double value = 0;
    const QString message = entrycheck::CheckNumber(edtPercent->text().trimmed(), QStringLiteral("预算提醒百分比"), -1000000, 1000000, value);
    if (!message.isEmpty())
        return planning::Refuse(message, edtPercent);
    value = std::abs(value);
    // The English format groups thousands, so 1234.5 would read "1,234.50"; the comma is removed
    // to leave a plain number in the field.
    edtPercent->setText(QLocale(QLocale::English).toString(value, 'f', 2).remove(QLatin1Char(',')));
    if (const auto said = RefusedWrite(QStringLiteral("保存失败"), [&] { return Reminder().SetBudgetTolerance(value / 100); }))
        return planning::Refuse(*said, edtPercent);
    return true;
}

bool TRemindSetDlgFm::eventFilter(QObject *watched, QEvent *event)
{
    // Only an edit by the user sets the modified flag, so passing through the field writes
    // nothing. The flag is cleared before storing, so another loss of focus during the call does
    // not store a second time.
    if (watched == edtPercent && event->type() == QEvent::FocusOut && edtPercent->isModified()) {
        edtPercent->setModified(false);
        StorePercent();
    }
    return TDialogForm::eventFilter(watched, event);
}

void TRemindSetDlgFm::FillBudgets()
{
    RzComBudget->clear();
    TLsQuery q;
    if (q.OpenSQL(QStringLiteral("select ID, Name from TBBudget order by Name"))) {
        for (; !q.Eof(); q.Next())
            RzComBudget->addItem(q.FieldByName("Name")->AsString(), q.FieldByName("ID")->AsInteger());
        q.Close();
    }
    // If the current budget is not in the list, the first entry is shown; nothing is written, as
    // this does not send activated.
    RzComBudget->setCurrentIndex(qMax(RzComBudget->findData(CurrentBudgetOrNone()), 0));
    // The stored fraction is shown as a percentage: 0.125 becomes "12.50". The flag is then
    // cleared, so this text does not count as an edit.
    edtPercent->setText(QLocale(QLocale::English).toString(Reminder().GetBudgetTolerance() * 100, 'f', 2).remove(QLatin1Char(',')));
    edtPercent->setModified(false);
}

// Stores the percentage, then the rows, then the check marks. The first refusal ends the save with
// the dialog still open; what was written before it remains.
void TRemindSetDlgFm::btnSaveClick()
{
    if (edtPercent->isModified()) {
        edtPercent->setModified(false);
        if (!StorePercent())
            return;
    }
    // All four grids are posted, not only the visible one; RefuseRow brings up the page of a bad
    // row.
    for (int kind = 1; kind <= 4; ++kind)
        if (!PostKind(kind))
            return;
    // Each check mark is written to its kind, index 0 to kind 1 and so on up to 5.
    for (int i = 0; i < 5; ++i)
        if (const auto said = RefusedWrite(QStringLiteral("保存失败"), [&] {
                return Reminder().SetKindOn(i + 1, RemindSetList->item(i)->checkState() == Qt::Checked);
            })) {
            planning::Refuse(*said);
            return;
        }
    MarkBookChanged();
    accept();
}

namespace planning {

// Item is a list index, not a kind: 1 opens the credit cards and 4 the budget page. Index 0 needs
// no call, as the constructor already selected it. True is returned only after a complete save, so
// changes written before a cancel are not reported.
bool ShowRemindSetDlg(int Item)
{
    TRemindSetDlgFm dialog(QApplication::activeWindow());
    if (Item >= 1 && Item <= 4)
        dialog.SelectItem(Item);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace planning
