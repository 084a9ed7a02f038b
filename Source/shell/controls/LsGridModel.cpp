/*
 * Presents the rows a data set holds, plus a record being appended, as a Qt table. m_rows is the
 * row count last announced to the views and m_serial the opening of the data set it belongs to.
 * rowsNow() gives the real count, and SyncRows turns the difference into insert or remove signals,
 * or into a reset after a reopening. Whoever changes the data set from outside has to call
 * SyncRows or Reload afterwards, or the views keep the old count.
 */
#include "LsGridModel.h"

#include <exception>

namespace shell {

TLsGridModel::TLsGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void TLsGridModel::SetDataSet(jet::DataSet *DataSet)
{
    m_set = DataSet;
    Reload();
}

void TLsGridModel::SetColumns(const QList<TLsGridColumn> &Columns)
{
    beginResetModel();
    m_columns = Columns;
    m_rows = rowsNow();
    endResetModel();
}

void TLsGridModel::AddColumn(const TLsGridColumn &Column)
{
    // The new column's index is the old count: with three columns, 3 to 3 is announced. Qt wants
    // this before the list changes.
    beginInsertColumns({}, int(m_columns.size()), int(m_columns.size()));
    m_columns << Column;
    endInsertColumns();
}

// Looked up by name on each call, so no field pointer is kept across a reopening. Callers must
// expect null for a closed data set, a column out of range or an unknown field name.
jet::Field *TLsGridModel::FieldOf(int Column) const
{
    if (!m_set || !m_set->Active() || Column < 0 || Column >= m_columns.size())
        return nullptr;
    return m_set->FindField(m_columns.at(Column).FieldName);
}

int TLsGridModel::rowsNow() const
{
    if (!m_set || !m_set->Active())
        return 0;
    // The record being appended is not among the held rows: 10 held rows make 11 while inserting.
    return m_set->RowsHeld() + (m_set->State() == jet::DataSetState::Insert ? 1 : 0);
}

void TLsGridModel::Reload()
{
    beginResetModel();
    m_rows = rowsNow();
    m_serial = m_set ? m_set->OpenSerial() : 0;
    endResetModel();
}

void TLsGridModel::SyncRows()
{
    if (!m_set || m_set->OpenSerial() != m_serial) {
        Reload();
        return;
    }
    const int now = rowsNow();
    if (now > m_rows) {
        // Rows are added and removed at the end only: growing from 10 to 12 announces 10 to 11. A
        // record deleted in the middle thus shows as the last row going, and the refresh below
        // puts the right values into the others.
        beginInsertRows({}, m_rows, now - 1);
        m_rows = now;
        endInsertRows();
    } else if (now < m_rows) {
        beginRemoveRows({}, now, m_rows - 1);
        m_rows = now;
        endRemoveRows();
    }
    // Values can change while the count stays the same, so all cells are refreshed. The test
    // avoids building a range from invalid indexes.
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
}

int TLsGridModel::RecordRows() const { return m_set && m_set->Active() ? m_set->RowsHeld() : 0; }

int TLsGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int TLsGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

Qt::ItemFlags TLsGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!Editable || !index.isValid() || m_columns.at(index.column()).Calculated)
        return flags;
    const jet::Field *field = FieldOf(index.column());
    // A non-null field means that FieldOf found an open data set, so m_set needs no test of its
    // own.
    if (field && !field->ReadOnly() && m_set->CanModify())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TLsGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The editable flag also proves that the data set is open and the field exists, which is why
    // neither is tested for null below.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Only the record under the cursor is written: the one being appended is the row after the last.
    const bool appending = m_set->State() == jet::DataSetState::Insert;
    // With 10 rows held, an append accepts row 10 alone; otherwise it must be the cursor's row.
    if (index.row() != (appending ? m_set->RowsHeld() : m_set->CurrentRow()))
        return false;
    jet::Field *field = FieldOf(index.column());
    const QString text = value.toString();
    if (field->AsString() == text)
        return true; // nothing changed: the record is not put into editing for it
    try {
        // A record already being edited or appended stays in that state; only browsing needs the
        // switch.
        if (m_set->State() == jet::DataSetState::Browse)
            m_set->Edit();
        field->SetAsString(text);
    } catch (const std::exception &) {
        return false; // a text the field cannot hold keeps its old value
    }
    // The whole row is announced, so that columns computed from this field are redrawn too.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), int(m_columns.size()) - 1));
    return true;
}

QVariant TLsGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    const TLsGridColumn &column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const jet::Field *field = FieldOf(index.column());
        return field ? field->AsStringAt(index.row()) : QString();
    }
    // Rows are counted from one here, so the first row gets ColorOdd.
    case Qt::BackgroundRole: return (index.row() + 1) % 2 == 1 ? ColorOdd : Coloreven;
    case Qt::TextAlignmentRole: return QVariant::fromValue(column.Alignment);
    case CaptionRole: return column.Caption;
    case RecordNumberRole: return index.row() + 1;
    default: return {};
    }
}

QVariant TLsGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).Caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool TLsGridModel::canFetchMore(const QModelIndex &parent) const
{
    // After a reopening the serials differ, and nothing is fetched until SyncRows or Reload has
    // taken over the new one.
    return !parent.isValid() && m_set && m_set->Active() && m_set->OpenSerial() == m_serial
           && !m_set->AllFetched();
}

void TLsGridModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    m_set->FetchMore(FetchBatch);
    // The views learn of the fetched rows only through the insert signals sent here.
    SyncRows();
}

} // namespace shell
