/*
 * Edits one transaction split over many income and expense lines in a grid. The grid's cells hold
 * the working data: the delegate checks a typed amount, the item change then runs
 * dxTreeListEdited, which tidies the line and refreshes the total. Writes made by the code itself
 * set m_settingCells, so they don't start that path again. Execute turns stored items into lines,
 * and after Validate has passed, ControlsToTrans turns the good lines back into items.
 * SaveSideWrites and SaveUndone then keep the usage counts of the categories in step with those
 * items.
 */
#include "SplitIncExpDlg.h"

#include "ui_TSplitIncExpDlgFm.h"

#include "EntryDialogs.h"

#include "EntryCheck.h"

#include "ColorUnit.h"
#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"

#include "IncExp.h"

#include "DicTable.h"
#include "FillDropDown.h"
#include "tvUtils.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

constexpr TKindSet SplitAcctKinds = KindSet({1, 2, 3, 4});
constexpr quint8 SplitPersons = PersonKindFamily | PersonKindContact;
// The lines that do not have the focus.
const QColor CreamLine(255, 251, 240);

// "1,234.50" of a money value, negative with a leading "-".
QString groupedMoney(Currency Value)
{
    // The digits are grouped without the sign, which is put in front at the end, so a minus never
    // counts as a digit.
    QString text = (Value < Currency() ? -Value : Value).toString(2);
    // Commas go in from the right, so positions further left stay valid. For 1234567.50 the point
    // is at 7: a comma at 4, then one at 1, gives 1,234,567.50. With 123.00 the first position is
    // 0 and the loop doesn't start, which avoids a leading comma.
    for (int i = int(text.indexOf(QLatin1Char('.'))) - 3; i > 0; i -= 3)
        text.insert(i, QLatin1Char(','));
    return Value < Currency() ? QStringLiteral("-") + text : text;
}

// The grid's painting and editors: the focused line white, the others cream; the category cell
// with its down button; calculator edits for the amounts.
class TSplitGridDelegate : public QStyledItemDelegate
{
public:
    TSplitGridDelegate(TSplitIncExpDlgFm *Dialog, QTableWidget *Grid)
        : QStyledItemDelegate(Grid), m_dialog(Dialog), m_grid(Grid)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The colour depends on the grid's current row and not on the cell's own state, so a
        // change of row needs the repaint of the whole viewport that the constructor connects.
        painter->fillRect(option.rect, index.row() == m_grid->currentRow() ? QColor(Qt::white) : CreamLine);
        QStyleOptionViewItem opt(option);
        // Without these flags the style would draw its own selection and focus marks over the
        // line's colour.
        opt.state &= ~QStyle::State_Selected;
        opt.state &= ~QStyle::State_HasFocus;
        if (index.column() == TSplitIncExpDlgFm::ColCateId) {
            // Room for the button that opens the category list.
            const QRect button(opt.rect.right() - 15, opt.rect.top() + 1, 15, opt.rect.height() - 2);
            // The text ends one pixel before the button, so a long category name is cut off there
            // instead of running under the arrow.
            opt.rect.setRight(button.left() - 1);
            QStyledItemDelegate::paint(painter, opt, index);
            // The painter is shared with the cells drawn after this one, so its pen and brush are
            // put back afterwards.
            painter->save();
            painter->fillRect(button, QColor(0xE8, 0xE8, 0xE8));
            painter->setPen(QColor(0x90, 0x90, 0x90));
            // With a one pixel pen drawRect reaches one pixel further right and down than the
            // rectangle, hence the shrinking by one to stay inside the button.
            painter->drawRect(button.adjusted(0, 0, -1, -1));
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(0x30, 0x30, 0x30));
            const QPoint c = button.center();
            const QPolygon arrow({QPoint(c.x() - 3, c.y() - 1), QPoint(c.x() + 4, c.y() - 1), QPoint(c.x(), c.y() + 3)});
            painter->drawPolygon(arrow);
            painter->restore();
            return;
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int col = index.column();
        if (col == TSplitIncExpDlgFm::ColInc || col == TSplitIncExpDlgFm::ColExp) {
            auto *edit = new TLsCalcuEdit(parent);
            edit->setObjectName(col == TSplitIncExpDlgFm::ColInc ? QStringLiteral("ColIncEdit") : QStringLiteral("ColExpEdit"));
            edit->setMaxLength(12);
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            edit->setFrame(false);
            const int line = index.row();
            // textEdited comes from the user's typing and not from setText, so merely loading a
            // cell into its editor doesn't set the opposite amount to 0. The editor is also the
            // connection's context, so the connection ends with it.
            connect(edit, &QLineEdit::textEdited, edit, [this, line, col] { m_dialog->dxTreeListEditChange(line, col); });
            return edit;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const int col = index.column();
        if (col == TSplitIncExpDlgFm::ColInc || col == TSplitIncExpDlgFm::ColExp) {
            const QString text = static_cast<QLineEdit *>(editor)->text().trimmed();
            // A refused text isn't written, so the cell keeps its former content and
            // dxTreeListEdited doesn't run. An accepted one raises itemChanged through setData,
            // and that leads to dxTreeListEdited.
            if (!m_dialog->dxTreeListEditValidate(col, text))
                return;
            model->setData(index, text);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    TSplitIncExpDlgFm *m_dialog;
    QTableWidget *m_grid;
};

// Why a line's typed amount is refused (empty when it is good): a text that is no number, a
// number beyond the money range, or one below the cent.
QString lineAmountFault(int Col, const QString &Text)
{
    double number = 0;
    // A text that can't be read as a number gets the general message. The check below names the
    // column in its message and lets either sign through, because dxTreeListEdited moves a
    // negative amount to the opposite column. The parsed value is dropped; callers want just the
    // message.
    if (!entrycheck::ReadNumber(Text, number))
        return QStringLiteral("请输入正确的收支金额!");
    Currency value;
    const QString field = Col == TSplitIncExpDlgFm::ColInc ? QStringLiteral("收入金额") : QStringLiteral("支出金额");
    return entrycheck::CheckCentAmount(Text, field, entrycheck::TSign::Any, value);
}

} // namespace

TSplitIncExpDlgFm::TSplitIncExpDlgFm(QWidget *parent)
    : TTransDlgFm(parent), dlgUi(std::make_unique<Ui::TSplitIncExpDlgFm>()),
      m_selCate(new shell::TLsTreeCloumDropDownList(this))
{
    setObjectName(QStringLiteral("SplitIncExpDlgFm"));
    setWindowTitle(QStringLiteral("分拆收支"));
    dlgUi->setupUi(RzPanel1());
    BindBaseControls();
    dlgUi->SelPerson->AllowNone = true;
    m_selCate->setObjectName(QStringLiteral("SelCate"));
    m_selCate->AllowNone = true;
    AttachDictAddNew(dlgUi->SelPerson, QStringLiteral("FAMILY"));
    // The caption names the currency of the account, so it is renewed both after adding an account
    // and after choosing one from the list.
    AttachAcctAddNew(dlgUi->SelAcct, 1, [this](int) { UpdateTotalCaption(); });
    dlgUi->SelAcct->OnCloseUp = [this](QObject *) { UpdateTotalCaption(); };

    QTableWidget *grid = dlgUi->dxTreeList;
    grid->setColumnCount(5);
    grid->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("收支项目"), QStringLiteral("收 入"), QStringLiteral("支 出"), QStringLiteral("说明")});
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setTabKeyNavigation(true);
    // CurrentChanged opens the editor as soon as an editable cell becomes current, so amounts can
    // be typed while moving through the grid with Tab.
    grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::AnyKeyPressed
                          | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // setItemDelegate doesn't take ownership; the grid is passed as the delegate's parent and
    // destroys it.
    grid->setItemDelegate(new TSplitGridDelegate(this, grid));
    QHeaderView *header = grid->horizontalHeader();
    header->setSectionResizeMode(ColSequ, QHeaderView::Fixed);
    grid->setColumnWidth(ColSequ, 24);
    grid->setColumnWidth(ColCateId, 140);
    grid->setColumnWidth(ColInc, 86);
    grid->setColumnWidth(ColExp, 86);
    header->setStretchLastSection(true);
    // Lets eventFilter see the keys that open the category list before the grid acts on them.
    grid->installEventFilter(this);
    // A click anywhere in the category cell opens the list, as the button is merely painted and
    // receives no clicks of its own.
    connect(grid, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (col == ColCateId)
            ColCateIdEditButtonClick(row);
    });
    // The flag tells the user's edits from writes made by the code. Without it the corrections in
    // dxTreeListEdited would call that method again from inside itself.
    connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_settingCells && (item->column() == ColInc || item->column() == ColExp))
            dxTreeListEdited(item->row(), item->column());
    });
    // Qt repaints just the cells that lost or gained the focus, but here the colour of both whole
    // lines changes.
    connect(grid, &QTableWidget::currentCellChanged, grid->viewport(), [grid] { grid->viewport()->update(); });
    connect(dlgUi->BtnClear, &QPushButton::clicked, this, &TSplitIncExpDlgFm::BtnClearClick);
    // The total's panel is disabled, its caption stays readable.
    QPalette caption = dlgUi->Label1->palette();
    caption.setColor(QPalette::Disabled, QPalette::WindowText, caption.color(QPalette::Active, QPalette::WindowText));
    dlgUi->Label1->setPalette(caption);
    EmptyLines();
    ShowTotal();
}

TSplitIncExpDlgFm::~TSplitIncExpDlgFm() = default;

shell::TLsDropDownList *TSplitIncExpDlgFm::SelAcct() const { return dlgUi->SelAcct; }
shell::TLsDropDownList *TSplitIncExpDlgFm::SelPerson() const { return dlgUi->SelPerson; }
QTableWidget *TSplitIncExpDlgFm::dxTreeList() const { return dlgUi->dxTreeList; }
QPushButton *TSplitIncExpDlgFm::BtnClear() const { return dlgUi->BtnClear; }
QLabel *TSplitIncExpDlgFm::Label1() const { return dlgUi->Label1; }
QLineEdit *TSplitIncExpDlgFm::EditTotal() const { return dlgUi->EditTotal; }

// Null while no transaction is held or when it isn't a TSplit; the methods that use it return
// early then.
TSplit *TSplitIncExpDlgFm::split() const { return dynamic_cast<TSplit *>(Trans); }

// --- lines ------------------------------------------------------------------------------------------

QString TSplitIncExpDlgFm::CellText(int Line, int Col) const
{
    const QTableWidgetItem *item = dlgUi->dxTreeList->item(Line, Col);
    return item ? item->text() : QString();
}

void TSplitIncExpDlgFm::SetCellText(int Line, int Col, const QString &Text)
{
    // The former value is put back instead of false, so a caller that has already set the flag
    // keeps it. A cell without an item is left alone, which is why EmptyLines must have created
    // the lines first.
    const bool setting = m_settingCells;
    m_settingCells = true;
    if (QTableWidgetItem *item = dlgUi->dxTreeList->item(Line, Col))
        item->setText(Text);
    m_settingCells = setting;
}

Currency TSplitIncExpDlgFm::CellMoney(int Line, int Col) const { return EditMoney(CellText(Line, Col).trimmed()); }

int TSplitIncExpDlgFm::LineCategory(int Line) const
{
    // The id in the item's user data is what counts; the cell's text is just the name shown for
    // it. 0 means no category.
    const QTableWidgetItem *item = dlgUi->dxTreeList->item(Line, ColCateId);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void TSplitIncExpDlgFm::EmptyLines(int Count)
{
    QTableWidget *grid = dlgUi->dxTreeList;
    const bool setting = m_settingCells;
    m_settingCells = true;
    // Deletes the old items, so pointers to them must not be kept across this call. Each line then
    // gets a new item in every column, which the other methods rely on when they write cells.
    grid->clearContents();
    grid->setRowCount(Count);
    for (int line = 0; line < Count; ++line) {
        auto *sequ = new QTableWidgetItem(QString::number(line + 1));
        sequ->setTextAlignment(Qt::AlignCenter);
        // Without the editable flag the number can't be typed over.
        sequ->setFlags(Qt::ItemIsEnabled);
        grid->setItem(line, ColSequ, sequ);
        auto *cate = new QTableWidgetItem();
        // Not editable either: a category is chosen from the drop-down list, so a typed name
        // without an id can't arise.
        cate->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        cate->setData(Qt::UserRole, 0);
        grid->setItem(line, ColCateId, cate);
        for (int col : {ColInc, ColExp}) {
            auto *amount = new QTableWidgetItem();
            amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(line, col, amount);
        }
        grid->setItem(line, ColDesp, new QTableWidgetItem());
    }
    m_settingCells = setting;
}

// Sorts a line into 0 for no category, 1 for one that can be stored and -1 for one that has to be
// corrected. Validate stops at -1, and ControlsToTrans stores the lines judged 1.
int TSplitIncExpDlgFm::JudgeLine(int Line) const
{
    if (LineCategory(Line) <= 0)
        return 0;
    // A line with a category needs its amount: left empty it would be stored as 0 unnoticed.
    if (CellText(Line, ColInc).trimmed().isEmpty() && CellText(Line, ColExp).trimmed().isEmpty())
        return -1;
    // One of the two amounts must be zero. Income 0 with expense 50.00 gives 1, and 20.00 with
    // 50.00 gives -1. Two typed zeros also give 1, since just the case of both cells being empty
    // was refused above.
    return CellMoney(Line, ColInc).isZero() || CellMoney(Line, ColExp).isZero() ? 1 : -1;
}

void TSplitIncExpDlgFm::SetLineCategory(int Line, int CategoryId)
{
    QTableWidgetItem *item = dlgUi->dxTreeList->item(Line, ColCateId);
    if (!item)
        return;
    const bool setting = m_settingCells;
    m_settingCells = true;
    // Id and text are written together under the flag, so they always match. A negative id is
    // stored as 0, and then the name is empty; it is also empty while DicTables is null.
    item->setData(Qt::UserRole, qMax(0, CategoryId));
    item->setText(CategoryId > 0 && DicTables ? DicTables->GetCategoryTable()->GetItemName(CategoryId) : QString());
    m_settingCells = setting;
}

void TSplitIncExpDlgFm::ColCateIdEditButtonClick(int Line)
{
    QTableWidget *grid = dlgUi->dxTreeList;
    if (Line < 0 || Line >= grid->rowCount())
        return;
    // The list is placed by the cell's rectangle in viewport coordinates, which is why the
    // viewport is passed as its parent below.
    const QRect cell = grid->visualRect(grid->model()->index(Line, ColCateId));
    const int current = LineCategory(Line);
    m_selCate->ClearItems();
    FillCategoryTreeDropDown(m_selCate, true);
    RemoveHiddenCategoriesTree(m_selCate, current);
    QString text;
    int key = current;
    // key goes in as the present category and comes back as the choice. If it is unchanged, the
    // line isn't written at all.
    m_selCate->DropDownAt(grid->viewport(), cell, text, key);
    if (key == current)
        return;
    SetLineCategory(Line, key);
}

Currency TSplitIncExpDlgFm::Total() const
{
    Currency total;
    for (int line = 0; line < dlgUi->dxTreeList->rowCount(); ++line) {
        const Currency income = CellMoney(line, ColInc);
        // Income counts as positive and expense as negative, in the same way as ControlsToTrans
        // stores them. A line with income 100.00 and one with expense 30.00 give 70.00.
        total += income > Currency() ? income : -CellMoney(line, ColExp);
    }
    return total;
}

void TSplitIncExpDlgFm::ShowTotal()
{
    const Currency total = Total();
    dlgUi->EditTotal->setText(groupedMoney(total));
    const QColor text = total < Currency() ? QColor(Qt::red) : palette().color(QPalette::Active, QPalette::WindowText);
    // Built anew each time because the text colour follows the sign of the total and the
    // background follows the current scheme.
    dlgUi->EditTotal->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; }")
                                        .arg(text.name(), ToQColor(CurrentScheme().Dialog.MainPanelColor).name()));
}

void TSplitIncExpDlgFm::UpdateTotalCaption()
{
    const QString currType = GetAcctCurrType(dlgUi->SelAcct->Key());
    // Without a currency type there is no name to look up, and the caption falls back to the form
    // without brackets.
    const QString name = currType.isEmpty() ? QString() : GetCurrencyName(currType.toInt());
    dlgUi->Label1->setText(name.isEmpty() ? QStringLiteral("总计:") : QStringLiteral("总计(%1):").arg(name));
}

void TSplitIncExpDlgFm::BtnClearClick()
{
    EmptyLines();
    ShowTotal();
    dlgUi->dxTreeList->setFocus();
}

// --- grid events --------------------------------------------------------------------------------------

void TSplitIncExpDlgFm::dxTreeListEditChange(int Line, int Col)
{
    // A line carries either an income or an expense.
    if (Col == ColInc)
        SetCellText(Line, ColExp, QStringLiteral("0"));
    else if (Col == ColExp)
        SetCellText(Line, ColInc, QStringLiteral("0"));
}

// An empty text passes, so an amount can be deleted; whether a line may stay without one is
// decided later by JudgeLine. A bad text is reported here, so the caller just has to drop it.
bool TSplitIncExpDlgFm::dxTreeListEditValidate(int Col, const QString &Text)
{
    if (Col != ColInc && Col != ColExp)
        return true;
    if (Text.trimmed().isEmpty())
        return true;
    const QString bad = lineAmountFault(Col, Text);
    if (bad.isEmpty())
        return true;
    ShowMsgBox(bad);
    return false;
}

void TSplitIncExpDlgFm::dxTreeListEdited(int Line, int Col)
{
    Q_UNUSED(Col);
    const Currency income = CellMoney(Line, ColInc);
    const Currency expense = CellMoney(Line, ColExp);
    // A negative amount changes sides: -50 typed as income becomes expense 50.00 and income 0, and
    // a negative expense becomes income in the same way. Both values were read beforehand, so
    // overwriting the cells in turn loses nothing.
    if (income < Currency()) {
        SetCellText(Line, ColExp, (-income).toString(2));
        SetCellText(Line, ColInc, QStringLiteral("0"));
    } else if (expense < Currency()) {
        SetCellText(Line, ColInc, (-expense).toString(2));
        SetCellText(Line, ColExp, QStringLiteral("0"));
    }
    // Brings both amounts to two decimals, so the 0 put into the opposite cell becomes 0.00. If
    // either cell is empty both stay as they are, because JudgeLine tells an empty cell from a
    // zero.
    if (!CellText(Line, ColInc).isEmpty() && !CellText(Line, ColExp).isEmpty()) {
        SetCellText(Line, ColInc, CellMoney(Line, ColInc).toString(2));
        SetCellText(Line, ColExp, CellMoney(Line, ColExp).toString(2));
    }
    ShowTotal();
}

bool TSplitIncExpDlgFm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dlgUi->dxTreeList && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool opens = key->key() == Qt::Key_F4 || key->key() == Qt::Key_Space
                           || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier));
        // Outside the category column these keys keep their usual meaning. Inside it they are used
        // up here; otherwise Alt+Down would also move to the next line.
        if (opens && dlgUi->dxTreeList->currentColumn() == ColCateId) {
            ColCateIdEditButtonClick(dlgUi->dxTreeList->currentRow());
            return true;
        }
    }
    return TTransDlgFm::eventFilter(watched, event);
}

// --- the dialog's operations --------------------------------------------------------------------------

int TSplitIncExpDlgFm::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(SplitPersons, dlgUi->SelPerson);
    if (ATrans) {
        auto *t = dynamic_cast<TSplit *>(ATrans);
        // Any other kind of transaction is turned away with -1 before Trans or the lines are
        // touched.
        if (!t)
            return -1;
        Trans = t;
        FillAcctDropDown(SplitAcctKinds, 0, dlgUi->SelAcct, 3, QString(), t->AcctID);
        dlgUi->SelAcct->SetKey(t->AcctID);
        dlgUi->SelPerson->SetKey(t->PersonID);
        edDescription()->setText(t->Description);
        DefAcctId = t->AcctID;
        // Every line of the split, also beyond the grid's usual 30.
        EmptyLines(qMax(DefaultLines, int(t->Items.size())));
        // The lines exist by now, as EmptyLines has just made at least as many as there are items.
        for (int line = 0; line < int(t->Items.size()); ++line) {
            const TIncExpItem &item = t->Items[size_t(line)];
            SetLineCategory(line, item.CategoryID);
            // The sign picks the column: -45.50 is shown as income 0 and expense 45.50. An amount
            // of exactly zero is shown as income.
            const bool income = item.Amount >= Currency();
            SetCellText(line, ColInc, income ? item.Amount.toString(2) : QStringLiteral("0"));
            SetCellText(line, ColExp, income ? QStringLiteral("0") : (-item.Amount).toString(2));
            SetCellText(line, ColDesp, item.Description);
        }
    } else {
        FillAcctDropDown(SplitAcctKinds, 0, dlgUi->SelAcct, 3, QString(), -1);
        // The dialog must hold its new transaction before ResetForNew clears it.
        TakeOwnTrans(std::make_unique<TSplit>(Mode));
        ResetForNew();
    }
    // Needed after both branches, since the account was selected by code there and the caption
    // depends on it.
    UpdateTotalCaption();
    ShowTotal();
    return ShowModal();
}

void TSplitIncExpDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    dlgUi->SelPerson->SetKey(0);
    dlgUi->SelAcct->SetKey(DefAcctId);
    // Also brings the grid back to its default number of lines after a longer split.
    EmptyLines();
    ShowTotal();
}

bool TSplitIncExpDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (dlgUi->SelAcct->Key() <= 0)
        return Refuse(QStringLiteral("请选择收支账户"), dlgUi->SelAcct);
    QTableWidget *grid = dlgUi->dxTreeList;
    // Every amount of every line is a number of the money range (an unreadable one is never 0).
    for (int line = 0; line < grid->rowCount(); ++line)
        for (int col : {int(ColInc), int(ColExp)}) {
            // This pass covers lines without a category too and comes before JudgeLine, which
            // already reads the cells as money. The first bad cell becomes the current one, so the
            // user lands on it.
            const QString text = CellText(line, col).trimmed();
            if (text.isEmpty())
                continue;
            if (const QString bad = lineAmountFault(col, text); !bad.isEmpty()) {
                ShowMsgBox(bad);
                grid->setFocus();
                grid->setCurrentCell(line, col);
                return false;
            }
        }
    bool anyValid = false;
    for (int line = 0; line < grid->rowCount(); ++line) {
        // The first line that needs correction ends the check. Lines judged 0 are passed over, so
        // gaps between filled lines are allowed.
        const int judged = JudgeLine(line);
        if (judged < 0) {
            ShowMsgBox(QStringLiteral("请正确填写收支项目和收支金额!"));
            grid->setFocus();
            grid->setCurrentCell(line, ColCateId);
            return false;
        }
        anyValid = anyValid || judged > 0;
    }
    // A split without a single line to store is refused, and the user is led to the first category
    // cell.
    if (!anyValid) {
        ShowMsgBox(QStringLiteral("请填写收支项目和收支金额!"));
        grid->setFocus();
        grid->setCurrentCell(0, ColCateId);
        return false;
    }
    return true;
}

void TSplitIncExpDlgFm::ControlsToTrans()
{
    // "保存并新添" keeps the account as the next entry's.
    DefAcctId = dlgUi->SelAcct->Key();
    TSplit *t = split();
    if (!t)
        return;
    t->SetAcctID(dlgUi->SelAcct->Key());
    t->PersonID = qMax(0, dlgUi->SelPerson->Key());
    // The items are rebuilt from the grid each time, so a second call doesn't append the same
    // lines again.
    t->Items.clear();
    for (int line = 0; line < dlgUi->dxTreeList->rowCount(); ++line) {
        // Skipped lines leave no gap: if the first and third lines are filled, they become items 0
        // and 1.
        if (JudgeLine(line) != 1)
            continue;
        TIncExpItem item;
        item.CategoryID = LineCategory(line);
        const Currency income = CellMoney(line, ColInc);
        // The one signed amount replaces the two columns: expense 30.00 is stored as -30.00.
        // Execute reads the sign back the same way, so the two must change together.
        item.Amount = income > Currency() ? income : -CellMoney(line, ColExp);
        item.Description = CellText(line, ColDesp);
        t->Items.push_back(item);
    }
}

bool TSplitIncExpDlgFm::SaveSideWrites()
{
    const TSplit *t = split();
    // In sort mode 1 no counts are written, and that is a success, as is having no split.
    if (!t || CategorySortMode() == 1)
        return true;
    // Counts once per item, so a category used on two lines rises twice. The first failure ends
    // the loop and is reported to the caller.
    for (const TIncExpItem &item : t->Items)
        if (!m_category.IncFreq(item.CategoryID, true))
            return false;
    return true;
}

void TSplitIncExpDlgFm::SaveUndone()
{
    const TSplit *t = split();
    // The same test as in SaveSideWrites, so that counts aren't taken back in the mode that never
    // raised them.
    if (!t || CategorySortMode() == 1)
        return;
    // One recall per item mirrors the counting in SaveSideWrites, so the items must still be those
    // it worked through.
    for (const TIncExpItem &item : t->Items)
        m_category.RecallFreq(item.CategoryID);
}

void TSplitIncExpDlgFm::ApplyTheme()
{
    TTransDlgFm::ApplyTheme();
    const TGridTheme &grid = CurrentScheme().Grid;
    dlgUi->dxTreeList->setStyleSheet(QStringLiteral("QTableWidget { background: %1; }"
                                                    "QHeaderView::section { background: %2; border: 1px solid #c0c0c0; padding: 2px; }")
                                         .arg(ToQColor(grid.BackGround).name(), ToQColor(grid.Header).name()));
    // The total's style sheet contains the scheme's panel colour, so it has to be rebuilt after a
    // change of theme.
    ShowTotal();
}
