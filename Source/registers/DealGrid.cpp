#include "DealGrid.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>

namespace registers {

namespace {

// In-place editors without a frame; a button column's editor carries the column's button at its
// right end. A key column (an integer: person, counter account, kind) shows a name that is chosen
// in the box, never typed.
class TDealCellDelegate : public QStyledItemDelegate
{
public:
    explicit TDealCellDelegate(TDealGrid *Grid) : QStyledItemDelegate(Grid), m_grid(Grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const shell::TLsGridColumn &column = m_grid->RowModel()->Column(index.column());
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setAlignment(column.Alignment);
        if (column.OnButtonClick) {
            QAction *button = editor->addAction(editor->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
            button->setObjectName(QStringLiteral("CellButton"));
            const auto click = column.OnButtonClick;
            QObject::connect(button, &QAction::triggered, m_grid, [click] { click(); });
            editor->setReadOnly(m_grid->Rows()->FieldTypeOf(column.FieldName) == jet::FieldType::Integer);
        }
        return editor;
    }

private:
    TDealGrid *m_grid;
};

} // namespace

TDealGrid::TDealGrid(TDealRowSet *Rows, QWidget *parent) : shell::TLsBrowseGrid(parent), m_rowModel(new TDealRowModel(Rows, this))
{
    // The shell grid's own model reads the data set's rows; this one reads the register's.
    QAbstractItemModel *old = model();
    setModel(m_rowModel);
    m_model = m_rowModel;
    delete old;
    disconnect(horizontalHeader(), &QHeaderView::sectionClicked, this, nullptr);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int Column) {
        if (OnHeaderClick)
            OnHeaderClick(Column);
    });
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new TDealCellDelegate(this));
}

void TDealGrid::CancelEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void TDealGrid::SetIsEditGrid(bool Value)
{
    m_rowModel->Editable = Value;
    SetCellMode(false);
}

void TDealGrid::SetCellMode(bool Cells)
{
    setSelectionBehavior(Cells ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    setEditTriggers(Cells && IsEditGrid() ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                                | QAbstractItemView::SelectedClicked
                                          : QAbstractItemView::NoEditTriggers);
}

int TDealGrid::ColumnOf(const QString &FieldName) const
{
    for (int c = 0; c < m_rowModel->columnCount(); ++c)
        if (m_rowModel->Column(c).FieldName.compare(FieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void TDealGrid::ShowCurrentRow()
{
    const int row = Rows()->CurrentRow();
    m_moving = true;
    if (row >= 0 && row < m_rowModel->rowCount() && m_rowModel->columnCount() > 0) {
        int column = currentIndex().isValid() ? currentIndex().column() : 0;
        while (column < m_rowModel->columnCount() - 1 && isColumnHidden(column))
            ++column;
        setCurrentIndex(m_rowModel->index(row, column));
        scrollTo(currentIndex());
    } else {
        setCurrentIndex({});
    }
    m_moving = false;
}

void TDealGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_moving || Rows()->Changing() || !current.isValid() || current.row() == Rows()->CurrentRow())
        return;
    if (Rows()->State() == TDealRowState::Insert && current.row() >= Rows()->StoredCount())
        return;
    if (!Rows()->MoveTo(current.row())) {
        // The pending row could not be posted: it stays current.
        QMetaObject::invokeMethod(this, &TDealGrid::ShowCurrentRow, Qt::QueuedConnection);
        return;
    }
    if (Rows()->CurrentRow() != current.row())
        QMetaObject::invokeMethod(this, &TDealGrid::ShowCurrentRow, Qt::QueuedConnection);
}

void TDealGrid::keyPressEvent(QKeyEvent *event)
{
    if (OnKey && OnKey(event))
        return;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && IsEditGrid()) {
        PostEditor();
        if (Rows()->State() == TDealRowState::Edit || Rows()->State() == TDealRowState::Insert) {
            Rows()->Post();
            ShowCurrentRow();
        }
        return;
    }
    if (event->key() == Qt::Key_Escape && (Rows()->State() == TDealRowState::Edit || Rows()->State() == TDealRowState::Insert)) {
        if (!Editing()) {
            Rows()->Cancel();
            ShowCurrentRow();
            return;
        }
    }
    // Inserting and deleting rows go through the register's commands, never the keyboard.
    if (event->key() == Qt::Key_Insert || (event->key() == Qt::Key_Delete && event->modifiers() & Qt::ControlModifier))
        return;
    QTableView::keyPressEvent(event);
}

void TDealGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && OnDoubleClickRow && !(m_rowModel->flags(at) & Qt::ItemIsEditable)) {
        OnDoubleClickRow();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

} // namespace registers
