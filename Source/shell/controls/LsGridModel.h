#pragma once
// The rows of an open data set as a table for the grids: every cell is read from the data set's
// own rows where they are (nothing is copied), and a set that fetches on demand is read further as
// the view scrolls. The model knows nothing of widgets; the grid owns it.
#include "JetDataSet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>

#include <functional>

namespace shell {

// One column of a grid: the field it shows (by name), its caption and the tag the pages set
// (-1 never listed in the column chooser, 100 always shown).
struct TLsGridColumn
{
    QString FieldName;
    QString Caption;
    int Tag = 0;
    int Width = 80;
    bool Calculated = false; // a value the page computes: no heading sort
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // A button column of an entry grid: the handler opens the column's selection box (the
    // registers' category, account or object drop-down).
    std::function<void()> OnButtonClick;
};

class TLsGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The caption of the column, for the entry line's empty cells.
    static constexpr int CaptionRole = Qt::UserRole + 1;
    // The record number of the row (1-based).
    static constexpr int RecordNumberRole = Qt::UserRole + 2;
    // Rows read at a time when the view asks for more.
    static constexpr int FetchBatch = 256;

    explicit TLsGridModel(QObject *parent = nullptr);

    void SetDataSet(jet::DataSet *DataSet);
    jet::DataSet *DataSet() const { return m_set; }

    void SetColumns(const QList<TLsGridColumn> &Columns);
    void AddColumn(const TLsGridColumn &Column);
    const QList<TLsGridColumn> &Columns() const { return m_columns; }
    const TLsGridColumn &Column(int Index) const { return m_columns.at(Index); }
    // The data set's field of a column; nullptr when the set is closed or has no such field.
    jet::Field *FieldOf(int Column) const;

    // Reads the data set afresh (after it was opened again or changed).
    void Reload();
    // Catches up with rows the data set read, or a new row it appends, since the last look.
    // A model whose rows are not the data set's own (a register's) catches up in its own way.
    virtual void SyncRows();
    // The rows of records, without a row being appended (what a print or a find goes over).
    virtual int RecordRows() const;

    QColor ColorOdd = QColor(0xE9, 0xE8, 0xD1);  // $00D1E8E9
    QColor Coloreven = QColor(0xE7, 0xFA, 0xF1); // $00F1FAE7

    // Cells of the current record (or of the record being appended) take edits, which go into the
    // data set's fields; the data set posts them when the record is left.
    bool Editable = false;

    int rowCount(const QModelIndex &parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    int rowsNow() const;

    jet::DataSet *m_set = nullptr;
    QList<TLsGridColumn> m_columns;
    int m_rows = 0;
    quint64 m_serial = 0;
};

} // namespace shell
