/*
 * Shows one budget as a tree of categories with monthly, quarterly and yearly amounts, and writes
 * each changed cell to the book as it is taken. LoadBudget reads a budget, BuildTree makes the
 * rows, RecalcTotals sums them into the lower tree, and ApplyView hides the columns the chosen
 * period does not need. An edit goes from the cell delegate to CellTaken, which spreads it over
 * the months, and on to SaveRow. Only the twelve months are stored; quarters, years and the "_其它"
 * rows are worked out. Expenses are held as negative amounts.
 */
#include "BudgetFm.h"
#include "Budget.h"
#include "RefusedWrite.h"

#include "AddBudget.h"
#include "DebtBudgetGuidunit.h"
#include "PlanningKit.h"

#include "ColorUnit.h"

#include "Book.h"
#include "BusiSetting.h"
#include "BusinessUT.h"
#include "DBAccess.h"
#include "DicList.h"
#include "EntryCheck.h"
#include "tvUtils.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QValidator>

#include <cmath>
#include <vector>

namespace {

// All roles sit on column 0. RoleKey is the category's ID, or the type on a header row; RoleItemID
// is the ID of the stored budget line; RoleOther marks the "_其它" row, which has no line of its
// own.
enum Role { RoleKey = Qt::UserRole, RoleItemID, RoleKind, RoleOther, RoleType };

const char16_t *const MonthNames[] = {u"一月", u"二月", u"三月", u"四月", u"五月",   u"六月",
                                      u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月"};
const char16_t *const QuarterNames[] = {u"一季度", u"二季度", u"三季度", u"四季度"};
constexpr int CellLimit = 10;

// A cell's text as a whole number; a text that is none counts as 0.
qint64 cellValue(const QTreeWidgetItem *Row, int Column)
{
    bool ok = false;
    const qint64 v = Row->text(Column).trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

// The book's settings: the open book's object, else one read for this use.
template <class F>
void withSetting(F Use)
{
    if (TheBusiSetting) {
        Use(*TheBusiSetting);
        return;
    }
    // This object ends with the call, so Use must not keep the reference it gets.
    TBusiSetting own;
    own.Load();
    Use(own);
}

// The fraction is dropped toward zero: 12.75 becomes 12 and -12.75 becomes -12.
qint64 units(Currency Value) { return Value.raw / Currency::Scale; }

int kindOf(const QTreeWidgetItem *Row) { return Row->data(0, RoleKind).toInt(); }

// The month sums the book holds for a row's budget line (zeros without one).
std::array<qint64, 12> storedSums(const QTreeWidgetItem *Row)
{
    std::array<qint64, 12> sums{};
    TBudgetItem item;
    const int id = Row->data(0, RoleItemID).toInt();
    if (id > 0 && item.Load(id))
        for (int m = 1; m <= 12; ++m)
            sums[size_t(m - 1)] = units(item.Sum(m));
    return sums;
}
bool isOther(const QTreeWidgetItem *Row) { return Row->data(0, RoleOther).toBool(); }

// Digits, one '.' and one '-'.
class TCellValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &Input, int &) const override
    {
        for (QChar c : Input)
            if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-'))
                return Invalid;
        if (Input.count(QLatin1Char('.')) > 1 || Input.count(QLatin1Char('-')) > 1)
            return Invalid;
        // Unfinished input such as a lone "-" passes here as well; the full check comes in
        // setModelData when the cell is taken.
        return Acceptable;
    }
};

// Esc in a cell's editor leaves the cell, its typed text undone. The main window takes Esc in any
// of its widgets to leave the page, through a filter on the whole application; this one, set up
// later, sees the key first and keeps it for the editor.
class TCellEscape : public QObject
{
public:
    // The editor is the parent, so the filter goes when the editor goes and does not outlive the
    // pointer it watches.
    TCellEscape(QLineEdit *Editor, QAbstractItemDelegate *Delegate) : QObject(Editor), m_editor(Editor), m_delegate(Delegate)
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == m_editor && Event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Escape) {
            // Closing without a commitData first means setModelData is not called from here and
            // the typed text is dropped.
            emit m_delegate->closeEditor(m_editor, QAbstractItemDelegate::RevertModelCache);
            return true;
        }
        return false;
    }

private:
    QLineEdit *m_editor;
    QAbstractItemDelegate *m_delegate;
};

// Opens, fills and reads the cell editors. Which cells can be edited, and what happens to a taken
// value, is left to the page; the delegate itself converts the sign of expenses and checks the
// typed text.
class TBudgetCellDelegate : public QStyledItemDelegate
{
public:
    TBudgetCellDelegate(TBudgetFM *Page, QTreeWidget *Tree) : QStyledItemDelegate(Tree), m_page(Page), m_tree(Tree) {}

    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &, const QModelIndex &Index) const override
    {
        QTreeWidgetItem *row = m_tree->itemFromIndex(Index);
        if (!row || !m_page->IsEditableCell(row, Index.column()))
            return nullptr;
        m_page->EditorOpened();
        auto *edit = new QLineEdit(Parent);
        edit->setFrame(false);
        edit->setMaxLength(CellLimit);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setValidator(new TCellValidator(edit));
        // The mark separates a cell that was typed in from one that was merely visited: CellTaken
        // stores nothing without it.
        edit->setProperty("changed", false);
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { edit->setProperty("changed", true); });
        // The filter emits the delegate's closeEditor signal, which needs a non-const object,
        // while createEditor is const.
        new TCellEscape(edit, const_cast<TBudgetCellDelegate *>(this));
        return edit;
    }
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override
    {
        auto *edit = static_cast<QLineEdit *>(Editor);
        QTreeWidgetItem *row = m_tree->itemFromIndex(Index);
        QString text = Index.data().toString();
        // Expenses are typed without their sign.
        if (row && !m_page->IsIncomeRow(row))
            text = QString::number(-cellValue(row, Index.column()));
        // Filling the editor must not count as typing, so its textChanged is held back and
        // "changed" stays as it was.
        const QSignalBlocker block(edit);
        edit->setText(text);
        edit->selectAll();
    }
    void setModelData(QWidget *Editor, QAbstractItemModel *, const QModelIndex &Index) const override
    {
        auto *edit = static_cast<QLineEdit *>(Editor);
        QTreeWidgetItem *row = m_tree->itemFromIndex(Index);
        if (!row)
            return;
        // The mark is read and cleared at once, so a second commit from the same editor, as when
        // it then loses the focus, does not store the row again.
        const bool changed = edit->property("changed").toBool();
        edit->setProperty("changed", false);
        // An empty cell is 0; any other text must be a number, or the cell keeps what it held.
        qint64 value = 0;
        if (const QString text = edit->text().trimmed(); !text.isEmpty()) {
            Currency amount;
            const QString bad = entrycheck::CheckAmount(text, QStringLiteral("预算金额"), entrycheck::TSign::Any, amount);
            if (!bad.isEmpty()) {
                // The editor shows the cell's figure again before the box takes the focus, so that
                // the commit of the editor leaving its cell keeps that figure too.
                setEditorData(Editor, Index);
                planning::Refuse(bad);
                return;
            }
            value = amount.raw / Currency::Scale; // whole units, the fraction dropped toward zero
        }
        // The reverse of setEditorData: 500 typed in an expense row is held as -500, and a typed
        // -50 becomes 50.
        if (!m_page->IsIncomeRow(row))
            value = -value;
        // The cell has to hold the new value before CellTaken runs, because that method and the
        // saving read the amounts from the row.
        row->setText(Index.column(), QString::number(value));
        m_page->CellTaken(row, Index.column(), changed);
    }

private:
    TBudgetFM *m_page;
    QTreeWidget *m_tree;
};

} // namespace

TBudgetFM::TBudgetFM(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("TBudgetFM"));
    setWindowTitle(QStringLiteral("收支预算"));
    QWidget *bar = ToolBar();
    auto tool = [bar](const char *Name, const QString &Text) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(Name));
        b->setText(Text);
        bar->layout()->addWidget(b);
        return b;
    };
    sbAppend = tool("sbAppend", QStringLiteral("新建"));
    sbDelete = tool("sbDelete", QStringLiteral("删除"));
    sbGuid = tool("sbGuid", QStringLiteral("预算向导"));
    SBModify = tool("SBModify", QStringLiteral("属性"));
    SBrefurbish = tool("SBrefurbish", QStringLiteral("刷新"));
    sbPrior = tool("sbPrior", QStringLiteral("<< 上月"));
    sbNext = tool("sbNext", QStringLiteral("下月 >>"));
    sbOption = tool("sbOption", QStringLiteral("选项"));
    sbHowTo = tool("sbHowTo", QStringLiteral("如何做"));
    static_cast<QHBoxLayout *>(bar->layout())->addStretch(1);
    pmPeriod = new QMenu(this);
    pmPeriod->setObjectName(QStringLiteral("pmPeriod"));
    miMonth = pmPeriod->addAction(QStringLiteral("按月份"));
    miQuarter = pmPeriod->addAction(QStringLiteral("按季度"));
    miYear = pmPeriod->addAction(QStringLiteral("全年"));
    // The tag is the number of months in one column, and it is also the value given to
    // SetBudgetWay.
    for (auto [action, tag] : {std::pair{miMonth, 1}, {miQuarter, 3}, {miYear, 12}}) {
        action->setCheckable(true);
        action->setData(tag);
        // Connected to triggered, which setChecked does not emit, so the code can set the check
        // marks without starting a change of view.
        connect(action, &QAction::triggered, this, [this, tag] { SetPeriodView(tag); });
    }
    sbOption->setMenu(pmPeriod);
    sbOption->setPopupMode(QToolButton::InstantPopup);

    auto *titleRow = new QWidget(ClientArea());
    titleRow->setObjectName(QStringLiteral("pnlTitle"));
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(8, 4, 8, 4);
    titleLayout->setSpacing(5);
    lblTitle = new QLabel(titleRow);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setTextFormat(Qt::PlainText);
    QFont bold = lblTitle->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    lblTitle->setFont(bold);
    imgBudgetMenu = new QToolButton(titleRow);
    imgBudgetMenu->setObjectName(QStringLiteral("imgBudgetMenu"));
    imgBudgetMenu->setArrowType(Qt::DownArrow);
    imgBudgetMenu->setAutoRaise(true);
    titleLayout->addWidget(lblTitle);
    titleLayout->addWidget(imgBudgetMenu);
    titleLayout->addStretch(1);
    ClientArea()->layout()->addWidget(titleRow);
    pmBudgets = new QMenu(this);
    pmBudgets->setObjectName(QStringLiteral("pmBudgets"));

    QStringList heads{QStringLiteral("收支项目")};
    // The captions must follow the column numbers used everywhere below: the category at 0, the
    // months at 1 to 12, then the four quarters, then the year.
    for (const char16_t *m : MonthNames)
        heads << QString::fromUtf16(m);
    for (const char16_t *q : QuarterNames)
        heads << QString::fromUtf16(q);
    heads << QStringLiteral("全年");
    BudgetTreeList = new QTreeWidget(ClientArea());
    BudgetTreeList->setObjectName(QStringLiteral("BudgetTreeList"));
    BudgetTreeList->setColumnCount(ColCount);
    BudgetTreeList->setHeaderLabels(heads);
    BudgetTreeList->setItemDelegate(new TBudgetCellDelegate(this, BudgetTreeList));
    // With CurrentChanged a cell opens its editor as soon as the cursor reaches it, which the
    // Return key handling and TypeCell build on.
    BudgetTreeList->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                                    | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::AnyKeyPressed);
    BudgetTreeList->setSelectionBehavior(QAbstractItemView::SelectItems);
    BudgetTreeList->setUniformRowHeights(true);
    // Months out of view are reached by shifting the six-month window, not by scrolling. The
    // vertical bar is kept on, so folding rows does not change the width that SetColumnWidths
    // divides up.
    BudgetTreeList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    BudgetTreeList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    BudgetTreeList->header()->setStretchLastSection(false);
    BudgetTreeList->header()->setDefaultAlignment(Qt::AlignCenter);
    BudgetTreeList->installEventFilter(this);
    // The columns follow the width the tree gets, once the page's layout has given it.
    BudgetTreeList->viewport()->installEventFilter(this);
    ClientArea()->layout()->addWidget(BudgetTreeList);
    ApplyGridColors(BudgetTreeList);

    TolTreeList = new QTreeWidget(ClientArea());
    TolTreeList->setObjectName(QStringLiteral("TolTreeList"));
    TolTreeList->setColumnCount(ColCount);
    heads[0] = QStringLiteral("项目");
    TolTreeList->setHeaderLabels(heads);
    TolTreeList->setRootIsDecorated(false);
    TolTreeList->setSelectionMode(QAbstractItemView::NoSelection);
    TolTreeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TolTreeList->setFocusPolicy(Qt::NoFocus);
    TolTreeList->header()->setStretchLastSection(false);
    TolTreeList->header()->setDefaultAlignment(Qt::AlignCenter);
    TolTreeList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TolTreeList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows are addressed by position: 0 income, 1 expenses, 2 the difference. RecalcTotals and
    // TotalText depend on this order.
    for (const char16_t *caption : {u"收入项目总计", u"支出项目总计", u"差额"})
        new QTreeWidgetItem(TolTreeList, {QString::fromUtf16(caption)});
    // Room for the header, three rows of 22 pixels and 6 pixels more; neither scroll bar is shown
    // here, so the rows have to fit.
    TolTreeList->setFixedHeight(TolTreeList->header()->sizeHint().height() + 3 * 22 + 6);
    ClientArea()->layout()->addWidget(TolTreeList);

    connect(sbAppend, &QToolButton::clicked, this, &TBudgetFM::sbAppendClick);
    connect(sbDelete, &QToolButton::clicked, this, &TBudgetFM::sbDeleteClick);
    connect(sbGuid, &QToolButton::clicked, this, &TBudgetFM::sbGuidClick);
    connect(SBModify, &QToolButton::clicked, this, &TBudgetFM::SBModifyClick);
    connect(SBrefurbish, &QToolButton::clicked, this, &TBudgetFM::SBrefurbishClick);
    connect(sbPrior, &QToolButton::clicked, this, &TBudgetFM::PriorMonth);
    connect(sbNext, &QToolButton::clicked, this, &TBudgetFM::NextMonth);
    connect(sbHowTo, &QToolButton::clicked, this, &TChildForm::ShowHelp);
    connect(imgBudgetMenu, &QToolButton::clicked, this, [this] {
        QMenu *menu = BuildBudgetMenu();
        menu->popup(imgBudgetMenu->mapToGlobal(QPoint(0, imgBudgetMenu->height())));
    });
    // Folding changes what a parent row shows: blank cells while its children are visible, its
    // stored sums when they are hidden. During BuildTree the handler is mute, as the rows are not
    // complete yet.
    connect(BudgetTreeList, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *Row) {
        if (!m_building && kindOf(Row) == KindParent)
            FillParentRow(Row);
    });
    connect(BudgetTreeList, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *Row) {
        if (!m_building && kindOf(Row) == KindParent)
            FillParentRow(Row);
    });
    // The category column never keeps the focus.
    connect(BudgetTreeList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &Current) {
        // Moving to column 1 below raises this signal again, and that second call ends here
        // because its column is not 0.
        if (m_building || !Current.isValid() || Current.column() != 0)
            return;
        QTreeWidgetItem *row = BudgetTreeList->itemFromIndex(Current);
        // The cursor moves on only when the row can be edited and column 1, the first month, is
        // shown.
        if (row && IsEditableCell(row, m_firstMonth) && !BudgetTreeList->isColumnHidden(1))
            BudgetTreeList->setCurrentItem(row, 1);
    });
}

TBudgetFM::~TBudgetFM() = default;

bool TBudgetFM::HandleMessage(win::WindowMessageEvent &Message)
{
    // The page always agrees to be left; an edited cell is stored when it is taken, not on
    // leaving.
    if (Message.msg() == UM_CANLEAVE) {
        Message.setResult(1);
        return true;
    }
    return TChildForm::HandleMessage(Message);
}

void TBudgetFM::RefreshData()
{
    TChildForm::RefreshData();
    if (!planning::BookOpen())
        return;
    // The book's current budget is shown if it is still in the list, otherwise the last one
    // listed. With no budgets at all LoadBudget gets 0.
    const int current = CurrentBudgetOrNone();
    TDicList list;
    int found = 0, last = 0;
    if (list.OpenBudgets()) {
        for (; !list.Query->Eof(); list.Query->Next()) {
            const int id = list.Query->FieldByName("ID")->AsInteger();
            last = id;
            if (id == current)
                found = id;
        }
        list.Query->Close();
    }
    LoadBudget(found > 0 ? found : last);
}

void TBudgetFM::LoadBudget(int ID)
{
    m_edited = false;
    // An ID of 0 means "no budget" to the rest of the page: the cells cannot be edited, and the
    // wizard, properties and delete buttons do nothing.
    if (!m_budget.Load(ID))
        m_budget.ID = 0;
    // Ways 3 and 12 are quarters and the year; any other value counts as months. The marks have to
    // be set before ApplyView, which takes the view from them.
    const int way = m_budget.GetBudgetWay();
    miMonth->setChecked(way != 3 && way != 12);
    miQuarter->setChecked(way == 3);
    miYear->setChecked(way == 12);
    UpdateTitle();
    // The order matters: the totals are summed from the rows that BuildTree makes.
    BuildTree();
    RecalcTotals();
    ApplyView();
    if (miMonth->isChecked()) {
        const int month = jetdate::toDate(planning::Today()).month();
        // The window starts at the present month but no later than July, so that six months
        // remain: in October July to December are shown, with the cursor on October.
        m_firstMonth = qMin(month, 7);
        ApplyView();
        if (QTreeWidgetItem *row = BudgetTreeList->currentItem()) {
            m_building = true;
            BudgetTreeList->setCurrentItem(row, month);
            m_building = false;
        }
    }
    UpdateDeleteButton();
    // The shown budget also becomes the book's current one. When it already is, MakeCurrent writes
    // nothing.
    if (m_budget.ID > 0)
        MakeCurrent(m_budget.ID);
}

bool TBudgetFM::MakeCurrent(int ID)
{
    if (ID == CurrentBudgetOrNone())
        return true;
    // RefusedWrite gives back a message when the write did not succeed and nothing when it did, so
    // an empty said means success. The other saves of this page use it in the same way.
    const auto said = RefusedWrite(QStringLiteral("保存失败！"), [ID] {
        bool done = false;
        withSetting([&](TBusiSetting &Setting) { done = Setting.SetCurrBudgetID(ID); });
        return done;
    });
    if (said)
        planning::Refuse(*said);
    return !said;
}

void TBudgetFM::UpdateTitle() { lblTitle->setText(QStringLiteral("收支预算-") + m_budget.Name); }

// The last remaining budget cannot be deleted; sbDeleteClick checks the same condition again.
void TBudgetFM::UpdateDeleteButton() { sbDelete->setEnabled(planning::BookOpen() && m_budget.BudgetCount() > 1); }

bool TBudgetFM::IsIncomeRow(const QTreeWidgetItem *Row) const
{
    // An "_其它" row follows the type of its parent. Types 3 and 4 count as no income here, so their
    // cells are typed with the sign turned as well: 500 is held as -500.
    const QTreeWidgetItem *own = isOther(Row) && Row->parent() ? Row->parent() : Row;
    return own->data(0, RoleType).toInt() == 1;
}

bool TBudgetFM::IsEditableCell(const QTreeWidgetItem *Row, int Column) const
{
    if (Column < 1 || Column >= ColCount || BudgetTreeList->isColumnHidden(Column) || m_budget.ID <= 0)
        return false;
    const int kind = kindOf(Row);
    // An open parent shows blank cells, since its children carry the amounts. Folded, it can be
    // edited as a whole, and the difference then goes into its "_其它" row.
    return kind == KindCategory || (kind == KindParent && !Row->isExpanded());
}

std::array<qint64, 12> TBudgetFM::MonthCells(QTreeWidgetItem *Row) const
{
    std::array<qint64, 12> sums{};
    for (int m = 1; m <= 12; ++m)
        sums[size_t(m - 1)] = cellValue(Row, m);
    return sums;
}

std::array<qint64, 12> TBudgetFM::ChildSums(QTreeWidgetItem *Parent) const
{
    std::array<qint64, 12> sums{};
    // The "_其它" row is one of the children, so the result is the parent's full amount.
    // FillOtherRow sets that row to zero first to get the sum of the real categories alone.
    for (int i = 0; i < Parent->childCount(); ++i) {
        const auto child = MonthCells(Parent->child(i));
        for (size_t m = 0; m < 12; ++m)
            sums[m] += child[m];
    }
    return sums;
}

void TBudgetFM::RecalcRow(QTreeWidgetItem *Row)
{
    qint64 year = 0;
    for (int q = 0; q < 4; ++q) {
        qint64 quarter = 0;
        // Quarter q, counted from 0, covers the columns q * 3 + 1 to q * 3 + 3: the second quarter
        // is columns 4 to 6. Years and quarters are worked out afresh from the months each time.
        for (int m = 1; m <= 3; ++m)
            quarter += cellValue(Row, q * 3 + m);
        Row->setText(ColQuarter1 + q, QString::number(quarter));
        year += quarter;
    }
    Row->setText(ColYear, QString::number(year));
    ColourRow(Row);
}

void TBudgetFM::ColourRow(QTreeWidgetItem *Row)
{
    for (int c = 1; c < ColCount; ++c) {
        Row->setTextAlignment(c, (c == ColYear ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
        // The minus sign in the text decides the colour, so zero and blank cells come out blue.
        Row->setForeground(c, Row->text(c).contains(QLatin1Char('-')) ? QColor(Qt::red) : QColor(Qt::blue));
    }
}

void TBudgetFM::FillRowSums(QTreeWidgetItem *Row, const std::array<qint64, 12> &Sums)
{
    for (int m = 1; m <= 12; ++m)
        Row->setText(m, QString::number(Sums[size_t(m - 1)]));
    RecalcRow(Row);
}

QList<QTreeWidgetItem *> TBudgetFM::LeafRows() const
{
    QList<QTreeWidgetItem *> rows;
    // Parents are left out and their "_其它" rows taken in. Children and "_其它" together make up the
    // parent, so no amount is counted twice.
    for (QTreeWidgetItemIterator it(BudgetTreeList); *it; ++it)
        if (kindOf(*it) == KindCategory)
            rows << *it;
    return rows;
}

void TBudgetFM::RecalcTotals()
{
    std::array<qint64, ColCount> income{}, expense{};
    for (QTreeWidgetItem *row : LeafRows()) {
        const QTreeWidgetItem *own = isOther(row) && row->parent() ? row->parent() : row;
        const int type = own->data(0, RoleType).toInt();
        for (int c = 1; c < ColCount; ++c) {
            const qint64 v = cellValue(row, c);
            // Types 3 and 4 are split cell by cell by their sign. With -300 in January and 500 in
            // February, January counts as expense and February as income, but the quarter column
            // holds 200 and counts as income alone. For these types the quarter and year totals
            // are therefore not the sums of the month totals.
            if (type == 1 || ((type == 3 || type == 4) && v >= 0))
                income[size_t(c)] += v;
            else if (type == 2 || type == 3 || type == 4)
                expense[size_t(c)] += v;
        }
    }
    for (int c = 1; c < ColCount; ++c) {
        // Expenses are negative, so adding gives the difference: 8000 and -5000 leave 3000.
        const qint64 values[] = {income[size_t(c)], expense[size_t(c)], income[size_t(c)] + expense[size_t(c)]};
        for (int r = 0; r < 3; ++r) {
            QTreeWidgetItem *total = TolTreeList->topLevelItem(r);
            total->setText(c, QString::number(values[r]));
            total->setTextAlignment(c, (c == ColYear ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
            // In the expense row a positive total is red too, although it has no minus sign.
            const bool red = values[r] < 0 || (r == 1 && values[r] > 0);
            total->setForeground(c, red ? QColor(Qt::red) : QColor(Qt::blue));
        }
    }
}

QString TBudgetFM::TotalText(int Row, int Column) const { return TolTreeList->topLevelItem(Row)->text(Column); }

void TBudgetFM::BuildTree()
{
    // While this is set, the handlers for folding and for the current cell do nothing; they would
    // otherwise act on rows that are only half built.
    m_building = true;
    BudgetTreeList->clear();
    for (int r = 0; r < 3; ++r)
        for (int c = 1; c < ColCount; ++c)
            TolTreeList->topLevelItem(r)->setText(c, QString());
    struct TRow
    {
        int type, id, id1, bid;
        QString name;
        std::array<qint64, 12> sums;
    };
    // The lines are read into memory first, because they are gone through once for each of the
    // four types and once more for the second level.
    std::vector<TRow> rows;
    TDicList list;
    // Without a budget, or when its lines cannot be opened, the tree still gets its four headers.
    if (m_budget.ID > 0 && list.OpenBudgetItems(m_budget.ID)) {
        for (; !list.Query->Eof(); list.Query->Next()) {
            TRow r;
            r.type = list.Query->FieldByName("CType")->AsInteger();
            r.id = list.Query->FieldByName("ID")->AsInteger();
            r.id1 = list.Query->FieldByName("ID1")->AsInteger();
            r.bid = list.Query->FieldByName("BID")->AsInteger();
            r.name = list.Query->FieldByName("CName")->AsString();
            for (int m = 1; m <= 12; ++m)
                r.sums[size_t(m - 1)] = units(list.Query->FieldByName(QStringLiteral("Sum%1").arg(m))->AsCurrency());
            rows.push_back(r);
        }
        list.Query->Close();
    }
    QFont bold = BudgetTreeList->font();
    bold.setBold(true);
    const char16_t *const headers[] = {u"收入类", u"支出类", u"证券类", u"其它资产与债务类"};
    // First-level rows by category ID. It has to be complete before the second level is built,
    // since a child may come earlier in the list than its parent.
    QHash<int, QTreeWidgetItem *> firstLevel;
    for (int type = 1; type <= 4; ++type) {
        auto *header = new QTreeWidgetItem(BudgetTreeList, {QString::fromUtf16(headers[type - 1])});
        // A header's key is a type from 1 to 4, which could equal a category's ID; CategoryRow
        // therefore passes over headers.
        header->setData(0, RoleKey, type);
        header->setData(0, RoleItemID, -1);
        header->setData(0, RoleKind, KindHeader);
        header->setData(0, RoleType, type);
        header->setFont(0, bold);
        header->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        for (const TRow &r : rows) {
            // An id1 of 0 marks a first-level category; any other value is the ID of its parent.
            if (r.type != type || r.id1 != 0)
                continue;
            auto *row = new QTreeWidgetItem(header, {r.name});
            row->setData(0, RoleKey, r.id);
            row->setData(0, RoleItemID, r.bid);
            row->setData(0, RoleKind, KindCategory);
            row->setData(0, RoleType, r.type);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            FillRowSums(row, r.sums);
            firstLevel.insert(r.id, row);
        }
    }
    QList<QTreeWidgetItem *> parents;
    for (const TRow &r : rows) {
        if (r.id1 == 0)
            continue;
        QTreeWidgetItem *parent = firstLevel.value(r.id1);
        if (!parent)
            continue; // its parent is no first-level category
        // A category becomes a parent with its first child, and the test keeps it from being
        // listed twice.
        if (kindOf(parent) != KindParent) {
            parent->setData(0, RoleKind, KindParent);
            parents << parent;
        }
        auto *row = new QTreeWidgetItem(parent, {r.name});
        row->setData(0, RoleKey, r.id);
        row->setData(0, RoleItemID, r.bid);
        row->setData(0, RoleKind, KindCategory);
        row->setData(0, RoleType, r.type);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        FillRowSums(row, r.sums);
    }
    // This waits until all children are in place, because the "_其它" row shows what they leave of
    // the parent's stored amount: a parent of 1000 with children of 300 and 200 leaves 500. It
    // shares the parent's key and gets no RoleItemID, as its amount is stored through the parent.
    for (QTreeWidgetItem *parent : parents) {
        auto *other = new QTreeWidgetItem(parent, {parent->text(0) + QStringLiteral("_其它")});
        other->setData(0, RoleKey, parent->data(0, RoleKey));
        other->setData(0, RoleKind, KindCategory);
        other->setData(0, RoleOther, true);
        other->setData(0, RoleType, parent->data(0, RoleType));
        other->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        FillOtherRow(parent);
    }
    // The expanding comes first because FillParentRow looks at the state of the row; the handler
    // that would call it is mute here, so the loop below does it.
    BudgetTreeList->expandAll();
    for (QTreeWidgetItem *parent : parents)
        FillParentRow(parent);
    QTreeWidgetItem *income = BudgetTreeList->topLevelItem(0);
    if (income && income->childCount() > 0)
        BudgetTreeList->setCurrentItem(income->child(0), 1);
    m_building = false;
}

QTreeWidgetItem *TBudgetFM::CategoryRow(int CategoryID) const
{
    // The "_其它" row carries its parent's key, so without this test it could be taken for the
    // category itself.
    for (QTreeWidgetItemIterator it(BudgetTreeList); *it; ++it)
        if (kindOf(*it) != KindHeader && !isOther(*it) && (*it)->data(0, RoleKey).toInt() == CategoryID)
            return *it;
    return nullptr;
}

QTreeWidgetItem *TBudgetFM::OtherRow(QTreeWidgetItem *Parent) const
{
    // A null Parent, or one without children, gives null.
    for (int i = 0; Parent && i < Parent->childCount(); ++i)
        if (isOther(Parent->child(i)))
            return Parent->child(i);
    return nullptr;
}

void TBudgetFM::FillOtherRow(QTreeWidgetItem *Parent)
{
    QTreeWidgetItem *other = OtherRow(Parent);
    if (!other)
        return;
    // The zeros have to be in the cells before ChildSums runs, or the old remainder would be
    // counted among the children. They also stay as the result when the parent has no stored line.
    for (int m = 1; m <= 12; ++m)
        other->setText(m, QStringLiteral("0"));
    TBudgetItem item;
    const int id = Parent->data(0, RoleItemID).toInt();
    if (id > 0 && item.Load(id)) {
        const auto children = ChildSums(Parent);
        // The remainder may be negative: a parent of 400 with children of 500 shows -100.
        for (int m = 1; m <= 12; ++m)
            other->setText(m, QString::number(units(item.Sum(m)) - children[size_t(m - 1)]));
    }
    RecalcRow(other);
}

void TBudgetFM::FillParentRow(QTreeWidgetItem *Parent)
{
    // The cells of an open parent are blanked; those of a folded one come from the book, not from
    // the child rows.
    if (Parent->isExpanded()) {
        for (int c = 1; c < ColCount; ++c)
            Parent->setText(c, QString());
        return;
    }
    FillRowSums(Parent, storedSums(Parent));
}

bool TBudgetFM::SaveRow(QTreeWidgetItem *Row)
{
    struct TSave
    {
        QTreeWidgetItem *record; // the row whose record takes the item's ID
        int category, id;
        std::array<qint64, 12> sums;
    };
    QList<TSave> saves;
    // A row directly under a header has no parent in this sense, since a header is of another
    // kind.
    QTreeWidgetItem *parent = Row->parent() && kindOf(Row->parent()) == KindParent ? Row->parent() : nullptr;
    if (isOther(Row)) {
        // The "_其它" row has no record, so what is stored is the parent, with the sum of all its
        // child rows.
        saves << TSave{parent, parent->data(0, RoleKey).toInt(), parent->data(0, RoleItemID).toInt(), ChildSums(parent)};
    } else {
        // A child takes its parent along: with 300, 200 and 500 in "_其它", changing the 300 to 400
        // stores 400 for the child and 1100 for the parent. A folded parent edited as a whole is
        // stored from its own cells.
        saves << TSave{Row, Row->data(0, RoleKey).toInt(), Row->data(0, RoleItemID).toInt(), MonthCells(Row)};
        if (parent)
            saves << TSave{parent, parent->data(0, RoleKey).toInt(), parent->data(0, RoleItemID).toInt(), ChildSums(parent)};
    }
    TLsQuery q;
    // Child and parent are written as one unit, so that the book does not get one without the
    // other; every failure leaves before Commit.
    TSaveUnit unit(&q);
    if (!unit.Started())
        return false;
    QList<int> ids;
    for (const TSave &s : saves) {
        TBudgetItem item;
        item.Clear();
        item.BudgetID = m_budget.ID;
        item.categoryID = s.category;
        item.ID = s.id;
        for (int m = 1; m <= 12; ++m)
            item.Sum(m) = Currency::fromUnits(s.sums[size_t(m - 1)]);
        if (!item.Save())
            return false;
        // Read after Save, because a line stored for the first time gets its ID there.
        ids << item.ID;
    }
    if (!unit.Commit())
        return false;
    // Only a stored row gives its ID to the records.
    for (int i = 0; i < saves.size(); ++i)
        saves[i].record->setData(0, RoleItemID, ids[i]);
    return true;
}

bool TBudgetFM::SaveAllRows()
{
    TLsQuery q;
    TSaveUnit unit(&q);
    if (!unit.Started())
        return false;
    QList<std::pair<QTreeWidgetItem *, int>> ids;
    for (QTreeWidgetItemIterator it(BudgetTreeList); *it; ++it) {
        QTreeWidgetItem *row = *it;
        const int kind = kindOf(row);
        // The amount of an "_其它" row is already part of ChildSums for its parent and is stored
        // there.
        if (kind == KindHeader || isOther(row))
            continue;
        TBudgetItem item;
        item.Clear();
        item.BudgetID = m_budget.ID;
        item.categoryID = row->data(0, RoleKey).toInt();
        item.ID = row->data(0, RoleItemID).toInt();
        // A parent is taken from its children even when folded: its own cells are blank while it
        // is open.
        const auto sums = kind == KindParent ? ChildSums(row) : MonthCells(row);
        for (int m = 1; m <= 12; ++m)
            item.Sum(m) = Currency::fromUnits(sums[size_t(m - 1)]);
        if (!item.Save())
            return false;
        ids << std::pair{row, item.ID};
    }
    if (!unit.Commit())
        return false;
    // As in SaveRow, the IDs reach the rows only after the commit, so a failed save leaves none
    // that the book does not hold.
    for (const auto &[row, id] : ids)
        row->setData(0, RoleItemID, id);
    return true;
}

void TBudgetFM::CellTaken(QTreeWidgetItem *Row, int Column, bool Changed)
{
    // A cell that was visited but not typed in has nothing to store.
    if (!Changed)
        return;
    // The first eleven months get the twelfth part cut to a whole number and December the rest:
    // 1000 gives eleven times 83 and then 87, so the year adds up exactly.
    if (Column == ColYear) {
        const qint64 year = cellValue(Row, ColYear);
        for (int m = 1; m <= 11; ++m)
            Row->setText(m, QString::number(year / 12));
        Row->setText(12, QString::number(year - 11 * (year / 12)));
    } else if (Column >= ColQuarter1) {
        // A quarter is split in the same way, with the rest in its last month: 100 gives 33, 33
        // and 34.
        const int q = Column - ColQuarter1;
        const qint64 value = cellValue(Row, Column);
        Row->setText(q * 3 + 1, QString::number(value / 3));
        Row->setText(q * 3 + 2, QString::number(value / 3));
        Row->setText(q * 3 + 3, QString::number(value - 2 * (value / 3)));
    }
    RecalcRow(Row);
    RecalcTotals();
    if (const auto said = RefusedWrite(QStringLiteral("保存失败！"), [&] { return SaveRow(Row); })) {
        // The page shows what the book holds: a figure that was not stored is never shown as a
        // budget, nor counted in the totals.
        ShowStored(Row);
        m_edited = false;
        // Tells TypeCell that the value was not stored, since this method itself returns nothing.
        m_refused = true;
        planning::Refuse(*said);
        return;
    }
    m_edited = false;
    // For a folded parent the child rows stay as they are and the "_其它" row takes up the change: a
    // parent raised from 1000 to 1200 over children of 500 now leaves 700.
    if (kindOf(Row) == KindParent) {
        FillParentRow(Row);
        FillOtherRow(Row);
    } else if (Row->parent() && kindOf(Row->parent()) == KindParent) {
        // The parent was stored with the new sum, so its remainder is worked out again from the
        // book.
        FillOtherRow(Row->parent());
    }
    // Needed a second time: parents are not counted in the totals, so an edited parent shows there
    // only after its "_其它" row has been refilled.
    RecalcTotals();
}

void TBudgetFM::ShowStored(QTreeWidgetItem *Row)
{
    QTreeWidgetItem *parent = Row->parent() && kindOf(Row->parent()) == KindParent ? Row->parent() : nullptr;
    if (kindOf(Row) == KindParent) {
        FillParentRow(Row);
        FillOtherRow(Row);
    } else {
        // The row itself goes back to its stored amounts first, because FillOtherRow below
        // subtracts the child cells. An "_其它" row has nothing stored of its own and is restored by
        // that call alone.
        if (!isOther(Row))
            FillRowSums(Row, storedSums(Row));
        if (parent) {
            FillParentRow(parent);
            FillOtherRow(parent);
        }
    }
    RecalcTotals();
}

bool TBudgetFM::TypeCell(QTreeWidgetItem *Row, int Column, const QString &Value)
{
    // Enters a value by the same route as the keyboard, editor and delegate included, so all
    // checks and the saving apply. CellTaken sets the flag again on a refused save.
    m_refused = false;
    // Moving to the cell opens its editor; a click on the current cell does the same.
    const auto openEditor = [this] {
        // The tree's editors are line edits inside its viewport; hidden ones may still be waiting
        // to be deleted and are passed over.
        const auto edits = BudgetTreeList->viewport()->findChildren<QLineEdit *>();
        for (QLineEdit *edit : edits)
            if (edit->isVisible())
                return edit;
        return static_cast<QLineEdit *>(nullptr);
    };
    BudgetTreeList->setFocus();
    BudgetTreeList->setCurrentItem(Row, Column);
    QLineEdit *editor = openEditor();
    if (!editor) {
        BudgetTreeList->editItem(Row, Column);
        editor = openEditor();
    }
    // A cell that cannot be edited gets no editor, and the value is not entered.
    if (!editor)
        return false;
    editor->setText(Value);
    auto *delegate = BudgetTreeList->itemDelegate();
    // The tree answers commitData by calling setModelData, which leads to CellTaken and the save.
    // The editor is closed only afterwards, as its text is read on the way.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return !m_edited && !m_refused;
}

void TBudgetFM::ApplyView()
{
    const bool byMonth = miMonth->isChecked(), byQuarter = miQuarter->isChecked(), byYear = miYear->isChecked();
    for (QTreeWidget *tree : {BudgetTreeList, TolTreeList}) {
        // Six months are shown from m_firstMonth on: 1 shows January to June, 7 shows July to
        // December. Both trees are treated alike, so the totals stay under their columns.
        for (int m = 1; m <= 12; ++m)
            tree->setColumnHidden(m, !byMonth || m < m_firstMonth || m >= m_firstMonth + 6);
        for (int q = 0; q < 4; ++q)
            tree->setColumnHidden(ColQuarter1 + q, !byQuarter);
        tree->setColumnHidden(ColYear, !byYear);
    }
    sbPrior->setVisible(byMonth);
    sbNext->setVisible(byMonth);
    // The window can start no earlier than 1 and no later than 7, which SetFirstMonth enforces as
    // well.
    sbPrior->setEnabled(m_firstMonth > 1);
    sbNext->setEnabled(m_firstMonth < 7);
    SetColumnWidths();
}

void TBudgetFM::SetColumnWidths()
{
    // The category column holds the longest name; the shown amount columns share the rest of the
    // tree, and the category column takes what their division leaves over.
    const int w = BudgetTreeList->viewport()->width();
    // Done only to measure the longest name; the width is set again below.
    BudgetTreeList->resizeColumnToContents(0);
    const int names = qMax(200, BudgetTreeList->columnWidth(0) + 8);
    // The lower limits keep the columns readable in a narrow window, where they may then need more
    // room than there is.
    const int month = qMax(40, (w - names) / 6), quarter = qMax(40, (w - names) / 4), year = qMax(60, w - names);
    const int shown = miMonth->isChecked() ? 6 * month : miQuarter->isChecked() ? 4 * quarter : year;
    // With a width of 1000 and names of 200, a month gets 800 / 6 = 133, six of them take 798, and
    // the category column gets the remaining 202.
    const int first = qMax(names, w - shown);
    for (QTreeWidget *tree : {BudgetTreeList, TolTreeList}) {
        tree->setColumnWidth(0, first);
        for (int m = 1; m <= 12; ++m)
            tree->setColumnWidth(m, month);
        for (int q = 0; q < 4; ++q)
            tree->setColumnWidth(ColQuarter1 + q, quarter);
        tree->setColumnWidth(ColYear, year);
    }
}

void TBudgetFM::SetFirstMonth(int Month)
{
    m_firstMonth = qBound(1, Month, 7);
    ApplyView();
}

void TBudgetFM::PriorMonth()
{
    if (m_firstMonth > 1)
        SetFirstMonth(m_firstMonth - 1);
}

void TBudgetFM::NextMonth()
{
    if (m_firstMonth < 7)
        SetFirstMonth(m_firstMonth + 1);
}

bool TBudgetFM::eventFilter(QObject *Watched, QEvent *Event)
{
    // The event is not taken, so the tree still handles its own resizing.
    if (Watched == BudgetTreeList->viewport() && Event->type() == QEvent::Resize)
        SetColumnWidths();
    if (Watched == BudgetTreeList && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        const int column = BudgetTreeList->currentColumn();
        const bool byMonth = miMonth->isChecked();
        switch (key) {
        case Qt::Key_Left:
            // At the left edge of the shown months the window moves back a month instead of the
            // cursor; anywhere else false leaves the key to the tree.
            if (byMonth && column == m_firstMonth)
                PriorMonth();
            else
                return false;
            return true;
        case Qt::Key_Right:
            // The last of the six shown months. The key is taken here even when the window already
            // ends in December.
            if (byMonth && column == m_firstMonth + 5)
                NextMonth();
            else
                return false;
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // On to the next shown amount cell; nothing on the category column.
            QTreeWidgetItem *row = BudgetTreeList->currentItem();
            if (!row || column == 0)
                return true;
            // The hidden columns are skipped. From June in a January to June window no shown
            // column follows, so the cursor goes to the same column of the row below, not to its
            // first month.
            int next = column + 1;
            while (next < ColCount && BudgetTreeList->isColumnHidden(next))
                ++next;
            if (next < ColCount)
                BudgetTreeList->setCurrentItem(row, next);
            else if (QTreeWidgetItem *below = BudgetTreeList->itemBelow(row))
                BudgetTreeList->setCurrentItem(below, column);
            return true;
        }
        case Qt::Key_Home:
        case Qt::Key_End:
            // Home and End jump to the first or second half of the year in the month view. In the
            // other views they are taken without any effect.
            if (byMonth)
                SetFirstMonth(key == Qt::Key_Home ? 1 : 7);
            return true;
        default:
            break;
        }
    }
    return TChildForm::eventFilter(Watched, Event);
}

void TBudgetFM::SetPeriodView(int Tag)
{
    const int old = m_budget.GetBudgetWay();
    const auto checkWay = [this](int Way) {
        miMonth->setChecked(Way != 3 && Way != 12);
        miQuarter->setChecked(Way == 3);
        miYear->setChecked(Way == 12);
    };
    // A checkable entry toggles itself when clicked, so choosing the present view again would
    // clear its mark; checkWay puts it back. A stored way other than 3 and 12 already means
    // months, which makes Tag 1 no change.
    if (m_budget.ID <= 0 || Tag == old || (old != 3 && old != 12 && Tag == 1)) {
        checkWay(old); // the checked entry stays as it is
        return;
    }
    // Save writes the object as it stands, so the new way is set first and taken back when the
    // write is refused.
    m_budget.SetBudgetWay(Tag);
    if (const auto said = RefusedWrite(QStringLiteral("保存失败！"), [&] { return m_budget.Save(); })) {
        m_budget.SetBudgetWay(old);
        planning::Refuse(*said);
        checkWay(old);
        return;
    }
    RefreshData();
}

QMenu *TBudgetFM::BuildBudgetMenu()
{
    // The list is built anew for each opening, so it shows the budgets and names the book holds at
    // that time.
    pmBudgets->clear();
    TDicList list;
    if (planning::BookOpen() && list.OpenBudgets()) {
        for (; !list.Query->Eof(); list.Query->Next()) {
            const int id = list.Query->FieldByName("ID")->AsInteger();
            QAction *entry = pmBudgets->addAction(list.Query->FieldByName("Name")->AsString());
            entry->setData(id);
            entry->setCheckable(true);
            entry->setChecked(id == m_budget.ID);
            connect(entry, &QAction::triggered, this, [this, id] { ChooseBudget(id); });
        }
        list.Query->Close();
    }
    UpdateDeleteButton();
    return pmBudgets;
}

void TBudgetFM::ChooseBudget(int ID)
{
    if (ID == m_budget.ID)
        return;
    // A no goes on without saving, and the load below replaces the edits.
    if (m_edited && AskYesNo(QStringLiteral("预算表已经改变，是否保存？"))) {
        if (const auto said = RefusedWrite(QStringLiteral("保存失败！"), [&] { return SaveAllRows(); })) {
            // The edits stay on the page: nothing is lost by a refused save.
            planning::Refuse(*said);
            return;
        }
    }
    // A refused choice leaves the page on the budget that stays current.
    if (!MakeCurrent(ID))
        return;
    LoadBudget(ID);
}

void TBudgetFM::sbAppendClick()
{
    if (!planning::BookOpen())
        return;
    TBudget budget;
    budget.Clear();
    const auto saver = [this](TBudget &Budget, int Option) {
        // Option 2 is the copy of the shown budget; any other choice stores the new budget without
        // lines.
        if (Option != 2)
            return Budget.Save();
        // The copy: every leaf row and every parent (as the sum of its child rows) of the loaded
        // budget, stored with the new budget as one unit.
        std::vector<std::unique_ptr<TBudgetItem>> owned;
        // The list holds bare pointers and owned keeps the objects alive, so owned has to last
        // until SaveWithItems returns.
        QList<TBudgetItem *> items;
        for (QTreeWidgetItemIterator it(BudgetTreeList); *it; ++it) {
            QTreeWidgetItem *row = *it;
            const int kind = kindOf(row);
            if (kind == KindHeader || isOther(row))
                continue;
            auto item = std::make_unique<TBudgetItem>();
            item->Clear();
            // Just the category and the months are copied; the ID of the source row's line is not
            // passed on to the new item.
            item->categoryID = row->data(0, RoleKey).toInt();
            const auto sums = kind == KindParent ? ChildSums(row) : MonthCells(row);
            for (int m = 1; m <= 12; ++m)
                item->Sum(m) = Currency::fromUnits(sums[size_t(m - 1)]);
            items << item.get();
            owned.push_back(std::move(item));
        }
        return Budget.SaveWithItems(items);
    };
    int option = 1;
    if (EditBudgetProperties(&budget, true, m_budget.ID, option, saver) != QDialog::Accepted)
        return;
    // The new table is kept; when it cannot become current the page stays on the current one.
    if (!MakeCurrent(budget.ID))
        return;
    LoadBudget(budget.ID);
}

void TBudgetFM::SBModifyClick()
{
    if (m_budget.ID <= 0)
        return;
    int option = 0;
    // The dialog works on the page's own budget, and the amounts are not touched, so only the
    // title and the delete button are brought up to date.
    if (EditBudgetProperties(&m_budget, false, m_budget.ID, option, [](TBudget &Budget, int) { return Budget.Save(); })
        == QDialog::Accepted) {
        UpdateTitle();
        UpdateDeleteButton();
    }
}

void TBudgetFM::sbDeleteClick()
{
    if (m_budget.ID <= 0 || m_budget.BudgetCount() <= 1)
        return;
    if (!AskOkCancel(QStringLiteral("你确定删除预算“%1”吗？").arg(m_budget.Name), QStringLiteral("询问")))
        return;
    if (const auto said = RefusedWrite(QStringLiteral("删除失败！"), [&] { return m_budget.Delete(); })) {
        planning::Refuse(*said);
        return;
    }
    MarkBookChanged();
    TDicList list;
    // After the deletion the first budget of the list is loaded, and LoadBudget makes it the
    // current one. If the list cannot be read, 0 leaves the page without a budget.
    int first = 0;
    if (list.OpenBudgets()) {
        if (!list.Query->Eof())
            first = list.Query->FieldByName("ID")->AsInteger();
        list.Query->Close();
    }
    LoadBudget(first);
}

void TBudgetFM::sbGuidClick()
{
    if (m_budget.ID > 0)
        RunDebtBudgetWizard(m_budget.ID);
}

// Reads the shown budget again from the book; in the month view this also brings the window and
// the cursor back to the present month.
void TBudgetFM::SBrefurbishClick() { LoadBudget(m_budget.ID); }
