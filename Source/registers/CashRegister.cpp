/*
 * Runs the editable page of one money account, from the rows of a period to the overview with
 * attributes, state and a pie of the month. RefreshGrid opens the account's rows; cells typed or
 * picked go into Rows, where amountTyped and ChooseCategory keep the two amounts, the category and
 * the kind in step. CheckRow holds the conditions PostRow builds on when it turns the row into a
 * TIncExp and saves it. The overview rows are made once in the constructor, refilled by
 * RefreshOverview and read back as a whole by SaveAttr. PieGroups is loaded once per refresh and
 * redrawn when the pie changes direction.
 */
#include "CashRegister.h"
#include "EntryCheck.h"

#include "MainCtrl.h"
#include "PageTable.h"
#include "TransDlg.h"
#include "LsDropDownEdit.h"
#include "MoneyPanel.h"
#include "tvInspector.h"

#include "AcctKinds.h"
#include "AcctObjBalance.h"
#include "Book.h"
#include "PieFrame.h"
#include "PluginList.h"
#include "PriceMemory.h"
#include "Statistic.h"

#include "Category.h"
#include "DicTable.h"
#include "FillDropDown.h"
#include "IncExp.h"
#include "LsDropDownList.h"
#include "StdAcct.h"
#include "TransType.h"
#include "TranslList.h"
#include "tvUtils.h"
#include "MoneyText.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QInputMethod>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <cmath>
#include <numeric>
#include <algorithm>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace registers {

namespace {

const QString RowWarning = QStringLiteral("请输入收支项目和正确的收支金额！");

// Field names are matched without regard to case, so "inc" and "Inc" mean the same column.
bool cashRegisterSameField(const QString &A, const char *B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }

// The kind an income and expense row takes from its category: 1 for an income category, else 2.
int categoryKind(int CategoryId)
{
    // A scratch entry that is never saved: setting its category fills in Category, whose TransType
    // gives the answer. Whatever is not TTT_Inc counts as an expense.
    TIncExp t;
    t.SetCategory(CategoryId);
    return t.Category.TransType == TTT_Inc ? TTT_Inc : TTT_Exp;
}

// Chinese is typed into the description only: the cell editors the grid's own delegate makes keep
// the input method off in every other column (dates and amounts take digits, the pickers nothing).
class TInputMethodDelegate : public QStyledItemDelegate
{
public:
    // Inner is kept as a plain pointer and is not adopted, so it must live at least as long as
    // this delegate.
    TInputMethodDelegate(QStyledItemDelegate *Inner, std::function<bool(int Column)> TakesText, QObject *parent)
        : QStyledItemDelegate(parent), m_inner(Inner), m_takesText(std::move(TakesText))
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The inner delegate decides whether a cell gets an editor at all; without one there is
        // nothing to set up.
        QWidget *editor = m_inner->createEditor(parent, option, index);
        if (!editor)
            return editor;
        // A read-only line edit takes no text, so it gets no input method even in a column that
        // takes text.
        const auto *line = qobject_cast<QLineEdit *>(editor);
        const bool ime = m_takesText(index.column()) && !(line && line->isReadOnly());
        editor->setAttribute(Qt::WA_InputMethodEnabled, ime);
        editor->setInputMethodHints(ime ? Qt::ImhNone : Qt::ImhPreferLatin);
        return editor;
    }
    // The inner delegate made the editor, so it must also fill it, read it back and place it. The
    // base class would go by the editor's user property instead and miss whatever the inner one
    // does specially.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override { m_inner->setEditorData(editor, index); }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        m_inner->setModelData(editor, model, index);
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        m_inner->updateEditorGeometry(editor, option, index);
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        m_inner->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_inner->sizeHint(option, index);
    }
    QString displayText(const QVariant &value, const QLocale &locale) const override { return m_inner->displayText(value, locale); }

private:
    QStyledItemDelegate *m_inner;
    std::function<bool(int Column)> m_takesText;
};

} // namespace

// The base form has made the toolbar, footer, grid and overview by now. This constructor relabels
// them, adds its own buttons, pickers and pie, and wraps the grid's hooks instead of dropping
// them, so the base form's rules go on working underneath.
TCashRegisterFm::TCashRegisterFm(QWidget *parent) : TDealFm(parent)
{
    setObjectName(QStringLiteral("CashRegisterFm"));
    setWindowTitle(QStringLiteral("资金账目"));

    // "新添收支" opens the income and expense dialog; "其它活动" the dialogs of the other kinds.
    sbAppend->setText(QStringLiteral("新添收支"));
    sbAppend->setProperty("tag", 11);
    // Drops every connection from the button to this form before the new one is made; a click
    // handler left from the base class would otherwise run as well.
    sbAppend->disconnect(this);
    connect(sbAppend, &QToolButton::clicked, this, [this] { NewTransOfKind(TTT_Inc, 0); });
    SBTrans = new QToolButton(sbAppend->parentWidget());
    SBTrans->setObjectName(QStringLiteral("SBTrans"));
    SBTrans->setText(QStringLiteral("其它活动"));
    SBTrans->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SBTrans->setAutoRaise(true);
    SBTrans->setProperty("tag", 11);
    // Puts the button directly behind "新添收支" in the toolbar's own layout.
    if (auto *box = qobject_cast<QBoxLayout *>(sbAppend->parentWidget()->layout()))
        box->insertWidget(box->indexOf(sbAppend) + 1, SBTrans);
    pmNewTrans = new QMenu(this);
    pmNewTrans->setObjectName(QStringLiteral("pmNewTrans"));
    // The array order is the menu order; the number is the kind handed to NewTransOfKind.
    const struct {
        const char *caption;
        int kind;
    } others[] = {{"转账", 4}, {"对账", 7}, {"分拆收支", 3}, {"货币兑换", 6}};
    for (const auto &o : others) {
        QAction *a = pmNewTrans->addAction(QString::fromUtf8(o.caption));
        a->setData(o.kind);
        // The kind is copied into the lambda, because the array and the loop reference are gone by
        // the time the menu is used.
        connect(a, &QAction::triggered, this, [this, kind = o.kind] { NewTransOfKind(kind, 0); });
    }
    connect(SBTrans, &QToolButton::clicked, this,
            [this] { pmNewTrans->popup(SBTrans->mapToGlobal(QPoint(0, SBTrans->height() + 2))); });

    // Footer: inflow and outflow captions, and the money frozen in unfinished subscriptions.
    for (QLabel *l : RzFooter->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (l->text() == QStringLiteral("收入合计"))
            l->setText(QStringLiteral("流入合计"));
        else if (l->text() == QStringLiteral("支出合计"))
            l->setText(QStringLiteral("流出合计"));
    }
    if (auto *foot = qobject_cast<QBoxLayout *>(RzFooter->layout())) {
        foot->addWidget(new QLabel(QStringLiteral("冻结资金"), RzFooter));
        EditFrozenCapital = new QLineEdit(QStringLiteral("0.00"), RzFooter);
        EditFrozenCapital->setObjectName(QStringLiteral("EditFrozenCapital"));
        EditFrozenCapital->setReadOnly(true);
        EditFrozenCapital->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        foot->addWidget(EditFrozenCapital);
    }
    // On a narrow page the totals give up width before the account's kind is cut.
    for (QLineEdit *e : {EditInc, EditEXp, editsum, editBaba, EditFrozenCapital})
        if (e) {
            e->setMinimumWidth(76);
            e->setMaximumWidth(100);
        }

    // A new row is typed as a cash book row (kind -1 until a category is chosen).
    NewRowsWithoutKind();
    // Every changed field arrives here; amountTyped ignores all but the two amounts.
    AddFieldChangeHandler([this](const QString &Field) { amountTyped(Field); });
    // Only the date, the amounts and the description take typing; the category comes from its list.
    auto editable = DBGrid->RowModel()->CellEditable;
    // The earlier test is held by value in the lambda, since the member is being overwritten. It
    // is asked first, so this test can only narrow what may be typed: a cell it refuses stays
    // closed whatever its column. No earlier test counts as consent.
    DBGrid->RowModel()->CellEditable = [this, editable](int Row, int Column) {
        if (editable && !editable(Row, Column))
            return false;
        const QString field = DBGrid->RowModel()->Column(Column).FieldName;
        return cashRegisterSameField(field, "TransDate") || cashRegisterSameField(field, "Inc") || cashRegisterSameField(field, "Exp")
               || cashRegisterSameField(field, "Description");
    };
    buildKindMenu();
    // Decided each time the menu opens, because the current row may have changed since. A row
    // still being inserted has no stored entry whose kind could change.
    connect(pmRightbtn, &QMenu::aboutToShow, this, [this] {
        miChangeKind->setEnabled(Rows.State() != TDealRowState::Insert && CurrentRowId() > 0);
    });
    // The input method is on only in the description: in its editor, and in the grid while a
    // description that takes typing is the current cell (the first key typed there opens the editor).
    const auto describes = [this](int Column) { return cashRegisterSameField(DBGrid->RowModel()->Column(Column).FieldName, "Description"); };
    // setItemDelegate neither owns nor deletes delegates, so the replaced one stays usable as the
    // inner one, while the wrapper belongs to the grid.
    if (auto *cells = qobject_cast<QStyledItemDelegate *>(DBGrid->itemDelegate()))
        DBGrid->setItemDelegate(new TInputMethodDelegate(cells, describes, DBGrid));
    DBGrid->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The signal comes from the selection model the grid has now. A view given another model gets
    // a new selection model, and this connection would have to be made again.
    connect(DBGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, describes](const QModelIndex &At) {
        // The editable flag follows CellEditable, so a description in a locked row leaves the
        // input method off.
        const bool ime = At.isValid() && describes(At.column()) && (At.flags() & Qt::ItemIsEditable);
        // Moving between cells of the same sort changes nothing, so the input method is not
        // disturbed at each arrow key.
        if (DBGrid->testAttribute(Qt::WA_InputMethodEnabled) == ime)
            return;
        DBGrid->setAttribute(Qt::WA_InputMethodEnabled, ime);
        // Qt asks a widget for its input method state when the focus comes in; for a widget that
        // already has the focus the change must be announced.
        if (DBGrid->hasFocus())
            QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    });
    auto key = DBGrid->OnKey;
    // A Tab taken by tabToAmount does not reach the earlier key handler; every other key does, if
    // there is one.
    DBGrid->OnKey = [this, key](QKeyEvent *E) { return tabToAmount(E) || (key && key(E)); };
    buildOverviewRows();

    SelCate = new shell::TLsTreeCloumDropDownList(this);
    SelCate->setObjectName(QStringLiteral("SelCate"));
    // NewId and Display are results for the list. Without a controller Display becomes false and
    // no category is added.
    SelCate->OnAddNew = [this](QObject *, int &NewId, bool &Display) {
        Display = MainCtrl && MainCtrl->AddNewCategory(QStringLiteral("CATEGORY"), NewId, SelCate);
    };
    selDesp = new shell::TLsTreeCloumDropDownList(this);
    selDesp->setObjectName(QStringLiteral("selDesp"));
    // Offers an entry for no description, which PickRowDescription turns into an empty text.
    selDesp->AllowNone = true;
    selDesp->OnAddNew = [this](QObject *, int &NewId, bool &Display) {
        // The hook may be unset; Display is then false and the list goes on without a new entry.
        const auto &add = TMainCtrl::Hooks().AddNewCaption;
        Display = add && add(NewId, selDesp);
    };
}

// The function lives in a local static made at the first call and shared by all pages. It is
// returned by reference, so a caller can put another function in the dialog's place.
std::function<int(int, int, int, quint8)> &TCashRegisterFm::ChangeKindHook()
{
    static std::function<int(int, int, int, quint8)> hook = [](int Id, int Kind, int Acct, quint8 Mode) {
        return TTransDlgFm::EditAcctTransaction(Id, Kind, Acct, Mode);
    };
    return hook;
}

// Sorts the kind table by number and deals the kinds out to three submenus. A kind in none of the
// lists is not offered, and a listed number absent from the table is passed over.
void TCashRegisterFm::buildKindMenu()
{
    miChangeKind = new QMenu(QStringLiteral("活动类型改为"), this);
    miChangeKind->setObjectName(QStringLiteral("miChangeKind"));
    struct Group
    {
        const char *caption;
        QList<int> kinds;
        QList<int> separators; // positions, each counting the separators put in before it
    };
    const Group groups[] = {
        {"资金", {0, 1, 2, 3, 4, 6, 7, 8, 9, 10}, {7}},
        {"证券", {13, 14, 16, 17, 18, 19, 22, 23, 24, 25, 26, 29, 30, 31, 32, 52}, {6, 12, 17}},
        {"其它", {33, 34, 35, 36, 37, 38, 39, 40, 42, 43, 46, 47, 48}, {6, 9, 12}},
    };
    TLsStrings kinds;
    FillTransTypeStrings(&kinds);
    // The kind table in ascending kind numbers.
    QList<int> order(kinds.Count());
    std::iota(order.begin(), order.end(), 0);
    // Only the positions are sorted; the table stays as it is, so a caption and its number are
    // always read from the same place.
    std::stable_sort(order.begin(), order.end(), [&kinds](int A, int B) { return kinds.Objects(A) < kinds.Objects(B); });
    for (const Group &g : groups) {
        QMenu *sub = miChangeKind->addMenu(QString::fromUtf8(g.caption));
        for (int i : std::as_const(order)) {
            const int kind = kinds.Objects(i);
            if (!g.kinds.contains(kind))
                continue;
            QAction *a = sub->addAction(kinds.Strings(i));
            a->setData(kind);
            // The kind is captured by value, since the table is local to this method.
            connect(a, &QAction::triggered, this, [this, kind] { ChangeRowKind(kind); });
        }
        // Traced for the securities group with all 16 kinds present: 6 puts a separator before
        // kind 22. It now takes a place itself, so 12 falls on kind 29 and, with two separators
        // in, 17 falls on kind 52.
        for (int at : g.separators) {
            // Read again in each round, because the separator just inserted has shifted the later
            // items. A position past the end is skipped.
            const QList<QAction *> items = sub->actions();
            if (at < items.size())
                sub->insertSeparator(items.at(at));
        }
    }
    pmRightbtn->addSeparator();
    pmRightbtn->addMenu(miChangeKind);
}

// Hands the stored row to the dialog under its new kind; nothing in the row is changed here.
void TCashRegisterFm::ChangeRowKind(int Kind)
{
    if (Rows.State() == TDealRowState::Insert)
        return;
    const int id = CurrentRowId();
    if (id <= 0)
        return;
    // Both are set before the hook is called, so that anything the dialog sets off on this page
    // already finds them.
    DialogRowId = id;
    OpenedByDialog = true;
    ChangeKindHook()(id, Kind, AcctID(), 0);
}

// Knows the four money kinds only; another kind gives an empty text, and the footer then shows
// just the currency.
QString TCashRegisterFm::AcctKindWord(int Kind)
{
    switch (Kind) {
    case 1: return QStringLiteral("现金");
    case 2: return QStringLiteral("活期");
    case 3: return QStringLiteral("信用卡");
    case 4: return QStringLiteral("支票");
    default: return {};
    }
}

// The set has one bit per account kind, here kinds 1 to 4. Names and Ids run in parallel, and an
// empty list is reported as -1, not as 0.
int TCashRegisterFm::GetAcctList(QStringList &Names, QList<int> &Ids)
{
    TLsStrings list;
    FillAcctStrings(TKindSet((1u << 1) | (1u << 2) | (1u << 3) | (1u << 4)), 0, &list, 3, QString(), -1);
    Names = list.Texts();
    Ids = list.Keys();
    return Ids.isEmpty() ? -1 : int(Ids.size());
}

// The base class goes first because the amounts are appended to its lists. AmountChanged holds one
// flag per amount column, so it is resized only when both names are in.
void TCashRegisterFm::InitColumns()
{
    TDealFm::InitColumns();
    AmountColumns << QStringLiteral("Inc") << QStringLiteral("Exp");
    CentColumns << QStringLiteral("Inc") << QStringLiteral("Exp");
    AmountChanged.resize(AmountColumns.size());
}

// The columns and the online panel are settled first, then the rows are opened; AfterOpen and
// GoToEnd work on the opened rows and must stay last.
void TCashRegisterFm::RefreshGrid()
{
    TDealFm::RefreshGrid();
    // The columns are made on the first refresh only, so later ones leave them as they stand.
    if (DBGrid->RowModel()->columnCount() == 0) {
        shell::TLsGridColumn category = GridColumn("CategoryID", "收支项目", 143);
        category.OnButtonClick = [this] { PickRowCategory(); };
        shell::TLsGridColumn description = GridColumn("Description", "说 明", 133);
        description.OnButtonClick = [this] { PickRowDescription(); };
        SetGridColumns({GridColumn("TransDate", "交易日期", 88), category, GridColumn("Inc", "收 入", 77, true),
                        GridColumn("Exp", "支 出", 75, true), description, GridColumn("PersonID", "人 员", 80),
                        GridColumn("Bala", "余 额", 73, true)});
        // The person stays a column of the grid but is hidden; it can be looked up only after
        // SetGridColumns has made it.
        DBGrid->setColumnHidden(DBGrid->ColumnOf(QStringLiteral("PersonID")), true);
    }
    // The online panel of an online current account or credit card: the plug-in's name from the
    // page's list and the last download.
    if (HasOnlinePanel() && Acct()) {
        lbBankName->setText(PluginList ? PluginList->NameOfId(Acct()->Detail->BankID) : QStringLiteral("未知"));
        // An account without a state record counts as never downloaded, just like a stored date of
        // 0.
        const TDateTime last = Acct()->State ? Acct()->State->LastDownloadDate : 0;
        LbDownHis->setText(last > 0 ? DateToChineseText(last) : QStringLiteral("无下载记录"));
    }
    // Without an account the currency falls back to 1, so the list still opens.
    TranslList()->OpenCashTransList(AcctID(), Acct() ? Acct()->CurrType : 1, Range.BeginDate, Range.EndDate);
    AfterOpen();
    GoToEnd();
}

void TCashRegisterFm::PrepareLookups()
{
    TDealFm::PrepareLookups();
    FillPersonTreeDropDown(3, SelPerson); // family members and contacts
}

namespace {
// Gives the place a picking list drops down from; without a current cell the rectangle is empty.
QRect currentCell(QTableView *Grid)
{
    const QModelIndex at = Grid->currentIndex();
    return at.isValid() ? Grid->visualRect(at) : QRect();
}
} // namespace

void TCashRegisterFm::PickRowCategory()
{
    if (!Rows.Active() || Rows.CurrentRow() < 0 || !RowChanged())
        return;
    // Closes an open cell editor first, so that it does not stay over the cell while the list is
    // used.
    DBGrid->CancelEditor();
    const bool inserting = Rows.State() == TDealRowState::Insert;
    const int old = Rows.Value(QStringLiteral("CategoryID")).toInt();
    // A new row offers the visible categories; a stored one also keeps its own hidden category.
    FillCategoryTreeDropDown(SelCate, !inserting);
    if (!inserting)
        RemoveHiddenCategoriesTree(SelCate, old);
    // DropDownAt answers through text and key. The key starts as the old category, so leaving the
    // list without a choice looks the same as choosing the old one, and neither touches the row.
    int key = old;
    QString text;
    SelCate->DropDownAt(DBGrid->viewport(), currentCell(DBGrid), text, key);
    if (key > 0 && key != old)
        ChooseCategory(key);
}

void TCashRegisterFm::PickRowDescription()
{
    if (!Rows.Active() || Rows.CurrentRow() < 0 || !RowChanged())
        return;
    DBGrid->CancelEditor();
    // The templates are read afresh each time; without clearing, the list would grow by a full set
    // at every opening.
    selDesp->Items()->Clear();
    FillMemoTemplates(selDesp->Items());
    // A key of 0 or below is a real answer here, meaning no description, so a list closed without
    // a choice needs a value of its own to be told apart.
    constexpr int Untouched = -99999;
    int key = Untouched;
    QString text;
    selDesp->DropDownAt(DBGrid->viewport(), currentCell(DBGrid), text, key);
    if (key == Untouched)
        return;
    if (key <= 0 || text == selDesp->DisplayNoneText) // "<无>" is no description
        text.clear();
    // An unchanged text is not written, so opening the list and picking the same words does not
    // make the row look edited.
    if (text != Rows.Value(QStringLiteral("Description")).toString().trimmed())
        Rows.SetValue(QStringLiteral("Description"), text);
}

// The gate for editing in the grid: the category and description lists, ChooseCategory and
// tabToAmount all stop when it says no. Only income and expense rows pass the test given here; the
// other kinds have their dialogs.
bool TCashRegisterFm::RowChanged()
{
    return CurrentRowOfTypedKind([](int kind) { return kind == TTT_Inc || kind == TTT_Exp; });
}

// Sets category and kind together. The kind decides which amount column Tab goes to and where a 0
// is shown, so a category changed alone would leave both pointing the wrong way.
void TCashRegisterFm::ChooseCategory(int CategoryId)
{
    if (CategoryId <= 0 || !RowChanged() || Rows.Value(QStringLiteral("CategoryID")).toInt() == CategoryId)
        return;
    Rows.SetValue(QStringLiteral("CategoryID"), CategoryId);
    Rows.SetValue(QStringLiteral("TransType"), categoryKind(CategoryId));
}

// Keeps a row to one direction. Typing -50 as income leaves 0 there and puts 50 into the expense;
// typing 100 as income over an expense of 20 sets that expense to 0.
void TCashRegisterFm::amountTyped(const QString &Field)
{
    if (m_adjusting)
        return;
    const bool inc = cashRegisterSameField(Field, "Inc");
    if (!inc && !cashRegisterSameField(Field, "Exp"))
        return;
    const QString self = inc ? QStringLiteral("Inc") : QStringLiteral("Exp");
    const QString other = inc ? QStringLiteral("Exp") : QStringLiteral("Inc");
    // Writing an amount can report a field change again. The flag makes that nested call return at
    // once, so the two columns do not keep correcting each other.
    m_adjusting = true;
    const double value = Rows.FloatValue(self);
    if (value < 0) {
        // A negative amount is the other direction.
        Rows.SetValue(other, -value);
        Rows.SetValue(self, 0);
        // The other column was not typed in, so its change has to be marked here.
        SetColumnChanged(other);
    } else if (GetRowValue(other) != 0) {
        Rows.SetValue(other, 0);
        SetColumnChanged(other);
    }
    m_adjusting = false;
}

// Takes a plain Tab in the category cell straight to the amount that fits the row's kind and opens
// its editor. False leaves the key to the next handler, so Shift+Tab and all other cells keep
// their usual movement.
bool TCashRegisterFm::tabToAmount(QKeyEvent *Event)
{
    if (Event->key() != Qt::Key_Tab || (Event->modifiers() & Qt::ShiftModifier) || !DBGrid->IsEditGrid() || !RowChanged())
        return false;
    const QModelIndex at = DBGrid->currentIndex();
    const int inc = DBGrid->ColumnOf(QStringLiteral("Inc")), exp = DBGrid->ColumnOf(QStringLiteral("Exp"));
    // The jump goes forward only: both amount columns must lie behind the category.
    if (!at.isValid() || at.column() != DBGrid->ColumnOf(QStringLiteral("CategoryID")) || at.column() > inc
        || at.column() > exp)
        return false;
    // A new row has kind -1 until its category is chosen; no direction is known then, and Tab
    // moves as usual.
    const int kind = RowTransType(at.row());
    if (kind != TTT_Inc && kind != TTT_Exp)
        return false;
    const QModelIndex target = DBGrid->model()->index(at.row(), kind == TTT_Inc ? inc : exp);
    DBGrid->setCurrentIndex(target);
    DBGrid->OpenEditor(target);
    return true;
}

// Only the displayed text is made here; the other roles and the remaining columns are left to the
// base form.
QVariant TCashRegisterFm::CalcCell(int Row, const QString &FieldName, int Role)
{
    if (Role != Qt::DisplayRole)
        return TDealFm::CalcCell(Row, FieldName, Role);
    if (cashRegisterSameField(FieldName, "CategoryID")) {
        const int kind = RowTransType(Row);
        // A new row of kind -1 is treated like income and expense: its cell is empty until a
        // category is picked. Rows of other kinds show the name of their kind in this column.
        if (kind == TTT_Inc || kind == TTT_Exp || kind == -1) {
            const int id = Rows.Value(Row, FieldName).toInt();
            // The item name can carry further parts after a bar; only the part before the first
            // one is shown.
            return id > 0 && DicTables ? DicTables->GetCategoryTable()->GetItemName(id).section(QLatin1Char('|'), 0, 0)
                                       : QString();
        }
        QString text;
        GetTransTypeText(Row, text);
        return text;
    }
    const bool inc = cashRegisterSameField(FieldName, "Inc");
    if (inc || cashRegisterSameField(FieldName, "Exp")) {
        const double value = Rows.Value(Row, FieldName).toDouble();
        if (value != 0)
            return moneytext::Grouped(value);
        // A row of 100 income has 0 in its expense, and that cell stays blank instead of showing a
        // zero.
        const double other = Rows.Value(Row, inc ? QStringLiteral("Exp") : QStringLiteral("Inc")).toDouble();
        if (other != 0)
            return QString();
        // Both 0: the 0 shows in the row's own direction only.
        return RowTransType(Row) == (inc ? TTT_Inc : TTT_Exp) ? moneytext::Grouped(0) : QString();
    }
    return TDealFm::CalcCell(Row, FieldName, Role);
}

// Refuses rows PostRow could not give a direction: 100 and 0 pass, 100 and 50 do not, and neither
// do two zeros. The user is told before false is returned.
bool TCashRegisterFm::CheckRow()
{
    const double inc = GetRowValue(QStringLiteral("Inc")), exp = GetRowValue(QStringLiteral("Exp"));
    // A row needs its category and one amount: a row without an amount would be kept as 0.00.
    if (Rows.IntValue(QStringLiteral("CategoryID")) <= 0 || (inc > 0 && exp > 0) || (inc == 0 && exp == 0)) {
        AppMessageBox(RowWarning, QString(), MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

// Returns the id of the saved entry, or -1 when loading, saving or committing fails. A new row
// starts from an empty entry with id 0.
int TCashRegisterFm::PostRow()
{
    TIncExp t;
    const int id = Rows.State() == TDealRowState::Insert ? 0 : CurrentRowId();
    // A stored entry is loaded before the cells are written over it, so what the grid does not
    // show is kept.
    if (id > 0 && !t.Load(id))
        return -1;
    t.SetTransDate(Rows.FloatValue(QStringLiteral("TransDate")));
    t.SetAcctID(AcctID());
    const int category = Rows.IntValue(QStringLiteral("CategoryID"));
    // Must come before SetSum: the sign given to the sum below depends on the type of this
    // category.
    t.SetCategory(category);
    t.PersonID = Rows.IntValue(QStringLiteral("PersonID"));
    t.Description = Rows.Value(QStringLiteral("Description")).toString();
    // The setter stores an income's amount as given and an expense's negated: money into the
    // account stays an inflow, money out an outflow, whatever the category's type.
    const double inc = GetRowValue(QStringLiteral("Inc")), exp = GetRowValue(QStringLiteral("Exp"));
    const bool income = t.Category.TransType == TTT_Inc;
    if (inc > 0) {
        // A refund of 30 in an expense category is passed as -30, which the setter negates to +30,
        // an inflow. In an income category 30 is passed as it is.
        t.SetSum(Currency::fromDouble(income ? inc : -inc));
        PostAmount = inc;
    } else {
        // The mirror case: 40 paid out under an expense category is passed as 40 and stored as
        // -40; under an income category -40 is passed and kept. PostAmount is signed by direction
        // alone, here -40.
        t.SetSum(Currency::fromDouble(t.Category.TransType == TTT_Exp ? exp : -exp));
        PostAmount = -exp;
    }
    // The row and its category's use count are one commit: every commit waits for the disk.
    const int changeCount = DataChangeCount;
    TSaveUnit unit(t.Query);
    if (!unit.Started() || !t.Save())
        return -1;
    TCategory cat;
    // The result is remembered because only a count that was really raised may be taken back after
    // a failed commit.
    const bool counted = cat.IncFreq(category, true);
    if (!unit.Commit()) {
        // The save had moved the balance cache, the change counter and the use counts before its
        // unit was undone: nothing of it happened.
        ReloadAcctObjBalance();
        DataChangeCount = changeCount;
        if (counted)
            cat.RecallFreq(category);
        return -1;
    }
    // The row shows the kind the book gave it.
    Rows.SetValue(QStringLiteral("TransType"), int(t.Category.TransType));
    return t.ID;
}

// Lets the base form fill the footer, then writes over it with the money account's view, in which
// frozen money is not available.
void TCashRegisterFm::UpdateTotals()
{
    TDealFm::UpdateTotals();
    const double frozen = GetPendingOrderBuySum(AcctID());
    EditFrozenCapital->setText(moneytext::Grouped(frozen));
    QPalette p = EditFrozenCapital->palette();
    // The normal colour is set again as well, or a field once red would stay red after the sum has
    // recovered.
    p.setColor(QPalette::Text, frozen < 0 ? QColor(Qt::red) : palette().color(QPalette::Text));
    EditFrozenCapital->setPalette(p);
    // Without a loaded balance these four fields are left as the base form set them.
    if (BalanceLoaded) {
        const double in = IterBalance.InSum().toDouble(), out = IterBalance.OutSum().toDouble();
        EditInc->setText(moneytext::Grouped(in));
        EditEXp->setText(moneytext::Grouped(out));
        editsum->setText(moneytext::Grouped(in - out));
        // With an end balance of 1000 and 150 frozen, 850 is shown. The net flow above it does not
        // take the frozen money into account.
        editBaba->setText(moneytext::Grouped(IterBalance.EndBalance.toDouble() - frozen));
    }
    if (LbAcctType->text().isEmpty() && Acct())
        LbAcctType->setText(QStringLiteral("账户类型：(") + GetCurrencyName(Acct()->CurrType) + QStringLiteral(")")
                            + AcctKindWord(Acct()->GetAcctType()));
    // Claims the full width of the text, so that on a narrow page the amount fields shrink and not
    // this label.
    LbAcctType->setMinimumWidth(LbAcctType->sizeHint().width());
}

void TCashRegisterFm::AddRow() { NewTransOfKind(TTT_Inc, 0); }

void TCashRegisterFm::AcctMenuClick(QAction *Item)
{
    // The page is known to the controller by its bare class name.
    if (MainCtrl && Item)
        MainCtrl->ShowForm(QStringLiteral("TCashRegisterFm"), Item->data().toInt(), false, 0);
}

// --- overview -------------------------------------------------------------------------------------

void TCashRegisterFm::buildOverviewRows()
{
    // The captions stand in the order of the attribute row numbers: the loop uses one index for
    // the caption, the row kind and later AttrRow, so a row added in one place must be added in
    // the other.
    const char *attrCaptions[arCount] = {"账户名称", "账户说明", "银行机构", "账号",     "账户所有人", "透支限额",
                                         "账户币种", "卡号",     "客户号",   "联系方式", "联系电话",   "利率",
                                         "联网机构", "是否联网账户", "备注", "密码"};
    // Switched off while the rows are built, so that their creation is not taken for an edit.
    tvInspAttr->setProperty("attached", false);
    tvInspAttr->clear();
    for (int r = 0; r < arCount; ++r) {
        QTreeWidgetItem *row = tvInspAttr->AddRow(QString::fromUtf8(attrCaptions[r]), QString(), nullptr, r == arCurr);
        if (r == arBank || r == arOwner || r == arInstitution)
            TtvInspector::SetRowKind(row, TtvInspector::rkPick);
        else if (r == arOnline)
            TtvInspector::SetRowKind(row, TtvInspector::rkCheck);
        else if (r == arPassword)
            TtvInspector::SetRowKind(row, TtvInspector::rkMask);
        // Appended in row order; AttrRow finds a row by its position in this list.
        m_attrRows << row;
    }
    tvInspAttr->setProperty("attached", true);
    const char *statCaptions[srCount] = {"当前余额", "最后交易日期", "联网最后更新日期", "余额"};
    tvInspStat->clear();
    for (const char *caption : statCaptions)
        m_statRows << tvInspStat->AddRow(QString::fromUtf8(caption), QString(), nullptr, true);
    // FillStatus still fills this row, but it is not shown; the visible balance is the one with
    // the frozen money taken off.
    m_statRows.at(srBalanceToday)->setHidden(true);

    // The balance detail is not shown for money accounts.
    RzPanelHeaderCaption->setText(QStringLiteral("货币"));
    mpAccountDetail->hide();
    connect(pmAccountStat->addAction(QStringLiteral("对账")), &QAction::triggered, this, [this] { NewTransOfKind(7, 0); });
    // "创建新账户" offers the money account kinds.
    for (QAction *a : pmAccountAttr->actions())
        if (a->text() == QStringLiteral("创建新账户")) {
            // Removes the base form's own handler from the shared menu item, which would otherwise
            // open its dialog too.
            disconnect(a, &QAction::triggered, this, nullptr);
            connect(a, &QAction::triggered, this, [] {
                if (MainCtrl)
                    MainCtrl->NewAccountOfNeeds(6, true);
            });
        }

    pnlPie = new TMoneyPanel(RzPanel);
    pnlPie->setObjectName(QStringLiteral("pnlPie"));
    pnlPie->SetTitle(QStringLiteral("构成图"));
    pnlPie->SetPopUpBtnText(QStringLiteral("操作"));
    pmPie = new QMenu(this);
    pmPie->setObjectName(QStringLiteral("pmPie"));
    connect(pmPie->addAction(QStringLiteral("本月收入构成图")), &QAction::triggered, this, [this] { SetPieMode(1); });
    connect(pmPie->addAction(QStringLiteral("本月支出构成图")), &QAction::triggered, this, [this] { SetPieMode(2); });
    connect(pmPie->addAction(QStringLiteral("查看图表详情")), &QAction::triggered, this, [] {
        if (MainCtrl)
            MainCtrl->ShowForm(QStringLiteral("TRptYearIncExpFm"), 0, false, 1);
    });
    pnlPie->SetHeadPopupMenu(pmPie);
    pnlPie->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pnlPie, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &At) { pmAccountStat->popup(pnlPie->mapToGlobal(At)); });
    PieFrame = new TPieFrame(pnlPie);
    PieFrame->setObjectName(QStringLiteral("PieFrame"));
    // The panel's header names the pie; the chart repeats it only over "无数据".
    PieFrame->Pie()->HoverTips = true; // the slice under the pointer comes out with its mark as a tip
    // A starting size: ArrangePanels later adapts the width to the page but keeps this height.
    pnlPie->resize(400, 320);
}

// The pie is loaded and drawn first, then both inspectors are filled, and the panels are sized
// last, because hiding rows changes the height they need.
void TCashRegisterFm::RefreshOverview()
{
    TDealFm::RefreshOverview();
    LoadMonthPie();
    DrawMonthPie();
    // The rows are filled, picking lists first, before a change of theirs counts as the user's edit:
    // a half-filled account would be checked (and refused for its empty name).
    tvInspAttr->setProperty("attached", false);
    TLsStrings family, banks;
    FillPersonStrings(1, &family);
    TtvInspector::SetPickList(AttrRow(arOwner), family.Texts(), family.Keys());
    const int kind = Acct() ? int(Acct()->AcctType) : 0;
    // Only the kinds with a bank behind them, 2 to 4, need the list of banks; cash does not.
    if (kind >= 2 && kind <= 4) {
        FillPersonStrings(4, &banks);
        TtvInspector::SetPickList(AttrRow(arBank), banks.Texts(), banks.Keys());
    }
    // Holds back repainting until all rows are filled, so the panel does not flicker through
    // half-filled states.
    tvInspAttr->setUpdatesEnabled(false);
    FillAttributes();
    tvInspAttr->setUpdatesEnabled(true);
    tvInspAttr->setProperty("attached", true);
    tvInspStat->setUpdatesEnabled(false);
    FillStatus();
    tvInspStat->setUpdatesEnabled(true);
    SizeAttrPanel();
    SizeStatPanel();
}

// Cash stops after the common rows. For the other kinds all detail rows are first shown again and
// then hidden one by one as kind and online state demand, since the same rows serve every account.
// Without an account nothing is touched.
void TCashRegisterFm::FillAttributes()
{
    TStdAcct *a = Acct();
    if (!a)
        return;
    const int kind = int(a->AcctType);
    auto set = [this](int Row, const QString &Text) { AttrRow(Row)->setText(TtvInspector::ColValue, Text); };
    set(arName, a->Name);
    set(arDesc, a->Description);
    set(arCurr, GetCurrencyName(a->CurrType));
    TtvInspector::SelectPickObject(AttrRow(arOwner), a->Owner);
    // The three captions are reset each time, because an online account shown before has renamed
    // them.
    AttrRow(arClientNo)->setText(TtvInspector::ColCaption, QStringLiteral("客户号"));
    AttrRow(arAcctNo)->setText(TtvInspector::ColCaption, QStringLiteral("账号"));
    AttrRow(arCardNo)->setText(TtvInspector::ColCaption, QStringLiteral("卡号"));
    for (int r : {arOnline, arInstitution, arAcctNo, arBank, arOverdraft, arCardNo, arClientNo, arRate, arContact, arTele,
                  arPassword, arNote})
        AttrRow(r)->setHidden(kind == 1);
    if (kind == 1 || !a->Detail)
        return;
    TAcctDetail *d = a->Detail.get();
    // The institutions of the installed plug-ins, from the page's list: nothing is loaded to name them.
    QStringList plugins;
    QList<int> pluginIds;
    // Without a plug-in list the loop does not run and the institution row gets an empty choice.
    for (int i = 0; PluginList && i < PluginList->Count(); ++i) {
        plugins << PluginList->GetPlugin(i)->Name;
        pluginIds << PluginList->GetPlugin(i)->Id;
    }
    TtvInspector::SetPickList(AttrRow(arInstitution), plugins, pluginIds);
    // The online institution (a plug-in) is kept in BankID, the account's bank (an institution of the
    // book) in InstitutionID, as the account dialogs, the wizards and the importer keep them.
    TtvInspector::SelectPickObject(AttrRow(arInstitution), d->BankID);
    TtvInspector::SelectPickObject(AttrRow(arBank), d->InstitutionID);
    // Only current accounts and credit cards can be online; a cheque account counts as offline
    // whatever its details say.
    const bool online = (kind == 2 || kind == 3) && d->GetIsOnline();
    AttrRow(arOnline)->setHidden(kind == 4);
    // Exactly one of the two rows is visible: the plug-in for an online account, the bank for any
    // other.
    AttrRow(arInstitution)->setHidden(!online);
    AttrRow(arBank)->setHidden(online);
    AttrRow(arOverdraft)->setHidden(kind != 3);
    if (online) {
        AttrRow(arClientNo)->setText(TtvInspector::ColCaption, QStringLiteral("联网登录号"));
        AttrRow(arAcctNo)->setText(TtvInspector::ColCaption, QStringLiteral("联网账号"));
        AttrRow(arCardNo)->setText(TtvInspector::ColCaption, QStringLiteral("联网所属卡号"));
    }
    set(arOnline, online ? QStringLiteral("True") : QStringLiteral("False"));
    // The limit is a member of the credit card class only, so other accounts leave the row
    // unfilled, and it is hidden for them above.
    if (auto *card = dynamic_cast<TCreditCardAcct *>(a))
        set(arOverdraft, moneytext::Grouped(card->Limited));
    set(arAcctNo, d->AcctNo);
    set(arCardNo, d->CardNo);
    set(arClientNo, d->ClientNo);
    set(arRate, QString::number(d->Rate, 'f', 2));
    set(arContact, d->Contact);
    set(arTele, d->Tele);
    set(arNote, d->Note);
    // An account without a details row has its password in the secret store all the same: read it
    // back, or the row would show none and the next save of the details would forget it.
    if (d->Password.isEmpty())
        d->RecallPassword(AcctID());
    // The password itself never shows: the row tells only whether one is kept.
    TtvInspector::SetMaskKept(AttrRow(arPassword), !d->Password.isEmpty());
}

// Fills the read-only figures of the account. The balance has the frozen money taken off, as in
// the footer, so the two agree on what can be spent.
void TCashRegisterFm::FillStatus()
{
    TStdAcct *a = Acct();
    if (!a)
        return;
    auto set = [this](int Row, const QString &Text) { StatRow(Row)->setText(TtvInspector::ColValue, Text); };
    set(srBalanceToday, moneytext::Grouped(AcctObjBalance ? AcctObjBalance->GetAcctBalance(AcctID(), false) : 0));
    set(srBalance, moneytext::Grouped(a->GetBalance() - GetPendingOrderBuySum(AcctID())));
    set(srLastDate, DateToChineseText(a->GetLastTransDate()));
    const int kind = int(a->AcctType);
    const bool online = (kind == 2 || kind == 3) && a->Detail && a->Detail->GetIsOnline();
    // Set on every fill, because an online account may follow an offline one on the same page.
    StatRow(srLastDownload)->setHidden(!online);
    if (online && a->State)
        set(srLastDownload, DateToChineseText(a->State->LastDownloadDate));
}

// The name is checked whichever row was edited, since SaveAttr writes the whole account and not
// just the changed row.
bool TCashRegisterFm::CheckAttr(QTreeWidgetItem *Row)
{
    Q_UNUSED(Row);
    const QString name = AttrRow(arName)->text(TtvInspector::ColValue).trimmed();
    if (name.isEmpty()) {
        AppMessageBox(QStringLiteral("账户名不能为空！"), QString(), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (Acct() && Acct()->NameExists(name)) {
        AppMessageBox(QStringLiteral("账户名称重名！"), QString(), MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

namespace {
// A number typed into an amount row ("1,234.50"); Ok false when it is none.
double typedNumber(const QString &Text, bool &Ok)
{
    QString t = Text.trimmed();
    // Commas go wherever they stand, so "1,234.50" is read as 1234.5.
    t.remove(QLatin1Char(','));
    // An emptied row is a valid 0, which is how a rate or limit is taken back.
    if (t.isEmpty()) {
        Ok = true;
        return 0;
    }
    double value = 0;
    // A number beyond the largest amount allowed, in either direction, is refused like text that
    // is no number.
    Ok = entrycheck::ReadNumber(t, value) && std::fabs(value) <= entrycheck::MaxAmount().toDouble();
    return Ok ? value : 0;
}
} // namespace

// Writes all rows back to the account in one go and saves it; the row that was edited makes no
// difference. This needs the rows filled by FillAttributes beforehand, as each of them replaces a
// stored value. False means no account or a failed save.
bool TCashRegisterFm::SaveAttr(QTreeWidgetItem *Row)
{
    Q_UNUSED(Row);
    TStdAcct *a = Acct();
    if (!a)
        return false;
    auto text = [this](int R) { return AttrRow(R)->text(TtvInspector::ColValue); };
    a->Name = text(arName).trimmed();
    a->Description = text(arDesc).trimmed();
    a->Owner = TtvInspector::PickObject(AttrRow(arOwner));
    const int kind = int(a->AcctType);
    if (kind >= 2 && kind <= 4 && a->Detail) {
        TAcctDetail *d = a->Detail.get();
        // A cheque account has no online choice, so its flag and plug-in are left as stored.
        if (kind != 4) {
            // Reads back the "True" or "False" that FillAttributes put into the check row, in any
            // case of letters.
            d->SetIsOnline(text(arOnline).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
            d->BankID = TtvInspector::PickObject(AttrRow(arInstitution));
            d->SetAcctNo(text(arAcctNo));
        } else {
            d->SetAcctNo(text(arAcctNo).trimmed());
        }
        d->InstitutionID = TtvInspector::PickObject(AttrRow(arBank));
        d->SetCardNo(text(arCardNo).trimmed());
        d->SetClientNo(text(arClientNo).trimmed());
        bool ok = false;
        const double rate = typedNumber(text(arRate), ok);
        if (ok) // a rate that is no number keeps the stored one
            d->Rate = rate;
        d->SetContact(text(arContact).trimmed());
        d->SetTele(text(arTele).trimmed());
        d->SetNote(text(arNote).trimmed());
        // Only an edit of the password row replaces the kept password; an emptied row forgets it.
        QString typed;
        if (TtvInspector::MaskEdited(AttrRow(arPassword), &typed))
            d->SetPassword(typed); // as typed: blanks are part of a password
        if (auto *card = dynamic_cast<TCreditCardAcct *>(a)) {
            const double limit = typedNumber(text(arOverdraft), ok);
            // A limit that cannot be read leaves the stored one, as with the rate.
            if (ok)
                card->Limited = limit;
        }
    }
    return a->Save();
}

void TCashRegisterFm::ArrangeDetailPanel()
{
    TDealFm::ArrangeDetailPanel();
    // Hidden again after the base layout, which deals with all the panels and may bring it back.
    mpAccountDetail->hide();
    // Until buildOverviewRows has made the pie there is nothing to place.
    if (!pnlPie)
        return;
    // The pie goes below the longer of the two panels. With bottoms at 420 and 300 it starts at
    // 428; at a height of 320 the content ends at 756 including the margin.
    const int below = qMax(mpAccountAttr->y() + mpAccountAttr->height(), mpAccountStat->y() + mpAccountStat->height());
    pnlPie->move(mpAccountAttr->x(), below + 8);
    PieFrame->setGeometry(pnlPie->ClientRect());
    const int bottom = pnlPie->y() + pnlPie->height() + 8;
    // The content is never lower than the visible area, so a short page is still filled to its
    // bottom edge.
    RzPanel->resize(RzPanel->width(), qMax(bottom, ScrollBox->viewport()->height()));
}

void TCashRegisterFm::ArrangePanels()
{
    // The width is set before the base layout runs, so that the layout already sees it. It leaves
    // 32 pixels free and does not fall below 100, however narrow the page.
    if (pnlPie)
        pnlPie->resize(qMax(100, ScrollBox->viewport()->width() - 32), pnlPie->height());
    TDealFm::ArrangePanels();
}

// Collects the account's income and expenses from the first of the month to today, grouped by top
// category. Both directions are summed at once, so DrawMonthPie can show either without another
// query.
void TCashRegisterFm::LoadMonthPie()
{
    // Cleared before the query, so a failed one leaves an empty pie and not the figures of another
    // account.
    PieGroups.clear();
    const TDateTime today = TodaySource()();
    const QDate d = jetdate::toDate(today);
    const TDateTime first = jetdate::encodeDate(d.year(), d.month(), 1);
    TLsQuery query;
    query.SetConnection(CurrentConnection);
    TStatistic statistic(&query);
    QString sql;
    statistic.GetAcctIncExpSQL(AcctID(), sql, first, today);
    if (!query.OpenSQL(sql, jet::FetchMode::ForwardOnly))
        return;
    struct Line
    {
        int ctype, top, kind, object;
        QString name;
        double amount;
    };
    // The query can be read forward only once, so the lines are copied out before they are sorted.
    QList<Line> lines;
    for (; !query.Eof(); query.Next())
        lines << Line{query.FieldByName("CType")->AsInteger(), query.FieldByName("FatherID")->AsInteger(),
                      query.FieldByName("transType")->AsInteger(), query.FieldByName("TransObjectID")->AsInteger(),
                      query.FieldByName("CName")->AsString(), query.FieldByName("Quant")->AsFloat()};
    query.Close();
    // Brings lines of the same type and top category next to each other; the loop below compares
    // with the last group only and would split a group otherwise. Equal lines keep the query's
    // order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line &A, const Line &B) { return std::pair(A.ctype, A.top) < std::pair(B.ctype, B.top); });
    // Without the settings the base currency is taken to be 1.
    const int base = TheBusiSetting ? TheBusiSetting->GetBaseCurrency() : 1;
    for (const Line &l : std::as_const(lines)) {
        // A new group at every change of the top category; loan stage lines (top 0) form one group
        // per category type, named after their kind.
        if (PieGroups.isEmpty() || PieGroups.last().TopID != l.top || PieGroups.last().CType != l.ctype) {
            TMonthPieGroup g;
            g.CType = l.ctype;
            g.TopID = l.top;
            g.Name = l.top == 0 ? l.name
                                : (DicTables ? DicTables->GetCategoryTable()->GetItemName(l.top).section(QLatin1Char('|'), 0, 0)
                                             : l.name);
            PieGroups << g;
        }
        // The lines' sums are in units of their currency; the groups keep ten-thousandths of the base.
        const double amount = std::round((PriceMemory ? PriceMemory->GetRate(l.object, base) : 1.0) * l.amount * 10000);
        TMonthPieGroup &g = PieGroups.last();
        g.Total += amount;
        // The sign of each line decides, not the category: lines of 500 and -200 in one group give
        // an inflow of 500, an outflow of 200 and a total of 300, and the group appears in both
        // pies.
        if (amount >= 0)
            g.Inflow += amount;
        else
            g.Outflow += -amount;
    }
}

void TCashRegisterFm::DrawMonthPie()
{
    PieFrame->ClearPie();
    for (const TMonthPieGroup &g : std::as_const(PieGroups)) {
        // Mode 1 is the inflow; any other mode shows the outflow.
        const double v = PieMode == 1 ? g.Inflow : g.Outflow;
        // Groups without money in this direction get no slice. Dividing by 10000 brings the sum
        // back to units, 863800 to 86.38.
        if (v > 0)
            PieFrame->AddData(g.Name, false, v / 10000);
    }
    const QString title = PieMode == 1 ? QStringLiteral("本月收入构成图") : QStringLiteral("本月支出构成图");
    PieFrame->PieTitle = title;
    PieFrame->DrawPie();
    pnlPie->SetTitle(title);
}

// Redraws from the groups already loaded, so switching the direction runs no query.
void TCashRegisterFm::SetPieMode(int Mode)
{
    PieMode = Mode;
    DrawMonthPie();
}

void RegisterCashRegisterPage()
{
    // The name must stay the one AcctMenuClick passes to ShowForm. Each call of the function makes
    // a new page without a parent, which the caller has to place.
    pagetable::RegisterPageClass(QStringLiteral("TCashRegisterFm"), [] { return new TCashRegisterFm; });
}

} // namespace registers
