#pragma once
// The shell's grid model over a register's row set: the same columns, colours and roles as every
// grid of the pages, with the rows (and the row being typed) read from TDealRowSet, so that posted
// and appended rows show what the user typed while the book is written only by the register.
#include "DealRowSet.h"
#include "LsGridModel.h"

#include <functional>

namespace registers {

class TDealRowModel : public shell::TLsGridModel
{
    Q_OBJECT
public:
    // A computed cell (running balance, kind text, person name): Role DisplayRole or ForegroundRole;
    // an invalid result leaves the cell to the row set.
    using TCalcCell = std::function<QVariant(int Row, const QString &FieldName, int Role)>;
    // Whether a cell of the current row takes typing (the register's RowChanged decides).
    using TCellEditable = std::function<bool(int Row, int Column)>;
    // Whether a row is the one being typed (a new row, or a stored one the register lets edit).
    using TRowTakesTyping = std::function<bool(int Row)>;

    explicit TDealRowModel(TDealRowSet *Rows, QObject *parent = nullptr);

    TDealRowSet *Rows() const { return m_rows; }
    // Everything afresh (after the row set took new rows).
    void ResetRows();

    TCalcCell CalcCell;
    TCellEditable CellEditable;
    TRowTakesTyping RowTakesTyping;
    // A typed text that does not fit its field (an impossible date, say): the value stayed.
    std::function<void(int Row, const QString &FieldName)> OnBadText;

    int rowCount(const QModelIndex &parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // The rows the set read by itself come in through the row set, told as they come; the data
    // set's own count is not the grid's (rows posted or deleted here are not in it).
    void SyncRows() override;
    int RecordRows() const override { return m_rows->StoredCount(); }

    // A button column's cell of the row being typed whose value comes from its selection box
    // only: its editor shows the text read-only, with the button that opens the box.
    bool ChosenCell(const QModelIndex &index) const;

    // The text a cell shows (also for export, find and print).
    QString CellText(int Row, int Column) const;

private:
    TDealRowSet *m_rows;
};

} // namespace registers
