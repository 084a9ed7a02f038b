/*
 * Presents the row set to Qt's views as a table model. Row changes flow from the set through
 * callbacks into the model's signals, and typed text flows back through setData into SetText.
 * Whether a cell takes typing is decided by flags together with ChosenCell, and setData asks both
 * again before it writes.
 */
#include "DealRowModel.h"

namespace registers {

// Every hook has a single target, so another model made on the same row set would take these
// callbacks over.
TDealRowModel::TDealRowModel(TDealRowSet *Rows, QObject *parent) : shell::TLsGridModel(parent), m_rows(Rows)
{
    m_rows->RowsChanged = [this](int First, int Last) {
        const int n = rowCount();
        if (n == 0 || columnCount() == 0)
            return;
        // A First outside the table means every row, as Post reports with (-1, -1); a negative
        // Last with a valid First runs to the last row.
        if (First < 0 || First >= n)
            First = 0, Last = n - 1;
        Last = qBound(First, Last < 0 ? n - 1 : Last, n - 1);
        emit dataChanged(index(First, 0), index(Last, columnCount() - 1));
    };
    m_rows->BeginReset = [this] { beginResetModel(); };
    m_rows->EndReset = [this] { endResetModel(); };
    m_rows->BeginInsert = [this](int First, int Last) { beginInsertRows({}, First, Last); };
    m_rows->EndInsert = [this] { endInsertRows(); };
    m_rows->BeginRemove = [this](int First, int Last) { beginRemoveRows({}, First, Last); };
    m_rows->EndRemove = [this] { endRemoveRows(); };
}

void TDealRowModel::ResetRows()
{
    beginResetModel();
    endResetModel();
}

int TDealRowModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows->RowCount(); }

Qt::ItemFlags TDealRowModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!Editable || !index.isValid() || index.column() >= columnCount() || Column(index.column()).Calculated)
        return f;
    if (!m_rows->HasField(Column(index.column()).FieldName))
        return f;
    // A cell closed to typing still counts as editable when a selection box fills it, since its
    // editor carries the button.
    if (CellEditable && !CellEditable(index.row(), index.column()) && !ChosenCell(index))
        return f;
    return f | Qt::ItemIsEditable;
}

// Must not ask flags, which calls this method itself. An integer field with a button is chosen
// from the box even where CellEditable would allow typing.
bool TDealRowModel::ChosenCell(const QModelIndex &index) const
{
    if (!Editable || !index.isValid() || index.column() >= columnCount() || !Column(index.column()).OnButtonClick)
        return false;
    if (!RowTakesTyping || !RowTakesTyping(index.row()))
        return false;
    return (CellEditable && !CellEditable(index.row(), index.column()))
           || m_rows->FieldTypeOf(Column(index.column()).FieldName) == jet::FieldType::Integer;
}

bool TDealRowModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The current row is not moved to again, because MoveTo would post or cancel the very row
    // being typed.
    if (index.row() != m_rows->CurrentRow() && !m_rows->MoveTo(index.row()))
        return false;
    const QString name = Column(index.column()).FieldName;
    if (m_rows->Text(index.row(), name) == value.toString())
        return true; // nothing changed: the row does not go into editing for it
    if (ChosenCell(index))
        return false; // only the selection box writes this cell
    if (m_rows->SetText(name, value.toString()))
        return true;
    if (OnBadText)
        OnBadText(index.row(), name);
    return false;
}

QString TDealRowModel::CellText(int Row, int ColumnIndex) const
{
    const QString name = Column(ColumnIndex).FieldName;
    // A valid computed result wins over the row set's text; it serves the edit role too, so an
    // editor starts with what the cell shows.
    if (CalcCell) {
        const QVariant v = CalcCell(Row, name, Qt::DisplayRole);
        if (v.isValid())
            return v.toString();
    }
    return m_rows->Text(Row, name);
}

QVariant TDealRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return CellText(index.row(), index.column());
    case Qt::ForegroundRole: return CalcCell ? CalcCell(index.row(), Column(index.column()).FieldName, role) : QVariant();
    case Qt::BackgroundRole: return (index.row() + 1) % 2 == 1 ? ColorOdd : Coloreven;
    case Qt::TextAlignmentRole: return QVariant::fromValue(Column(index.column()).Alignment);
    case CaptionRole: return Column(index.column()).Caption;
    case RecordNumberRole: return index.row() + 1;
    default: return {};
    }
}

bool TDealRowModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_rows->Active() && !m_rows->AllFetched();
}

void TDealRowModel::fetchMore(const QModelIndex &parent)
{
    // The new rows are announced by the row set's insert callbacks, so nothing is signalled here.
    if (canFetchMore(parent))
        m_rows->FetchMore(FetchBatch);
}

void TDealRowModel::SyncRows()
{
    // SyncSource announces the added rows itself; the signal below then refreshes the whole table,
    // even when no row was added.
    m_rows->SyncSource();
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

} // namespace registers
