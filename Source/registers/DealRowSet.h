#pragma once
// The rows of a register grid: the rows of the list select (a read-only jet set over joins), with the
// rows the user posted or appended held here, on the client side. The set never writes the book:
// the register turns a posted row into its domain transaction and saves that, and deletes through
// the transaction. Posting a row here only keeps its values in this cache.
//
// One row may be edited at a time (Edit on the current row, or Append of a new row after the last);
// Post keeps the edit buffer, Cancel drops it. The events let the register check, save and veto.
// No widgets: the grid's model reads the rows through this set.
#include "JetDataSet.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace registers {

enum class TDealRowState { Inactive, Browse, Edit, Insert };

class TDealRowSet
{
public:
    // An event may veto the step it precedes by setting Abort.
    using TNotify = std::function<void()>;
    using TVeto = std::function<void(bool &Abort)>;

    // Takes the rows of an open set (or none for nullptr); forgets every client-side row.
    void Attach(jet::DataSet *Source);
    // Takes the Total rows of an open set that reads them newest first (row r here is row
    // Total - 1 - r of Source): every row is there at once, and a row's values are read from the
    // source when it is first asked for, so the newest rows cost only their own reading.
    void AttachNewestFirst(jet::DataSet *Source, int Total);
    bool NewestFirst() const { return m_newestFirst; }
    jet::DataSet *Source() const { return m_source; }
    bool Active() const { return m_source && m_source->Active(); }

    // Visible rows, with the row being appended (the row after the last) while inserting.
    int RowCount() const;
    // Rows without the one being appended.
    int StoredCount() const { return int(m_rows.size()); }
    bool IsEmpty() const { return m_rows.empty(); }
    // Reads more rows of a set that fetches on demand; true when rows came in.
    bool FetchMore(int Rows);
    bool AllFetched() const { return !m_source || m_newestFirst || m_source->AllFetched(); }
    // Catches up with rows the source read by itself.
    bool SyncSource();

    int CurrentRow() const { return m_current; } // -1 on an empty set; StoredCount() while appending
    // Moves to Row (posting or cancelling a pending edit first, as a grid does); false when the
    // pending edit could not be left (its post was refused).
    bool MoveTo(int Row);
    bool Locate(const QString &FieldName, const QVariant &Value);
    // The row that shows row SourceRow of the source set; -1 when none does (deleted here).
    int RowOfSource(int SourceRow) const;
    TDealRowState State() const { return m_state; }
    // Rows are being inserted or removed (views then move by themselves).
    bool Changing() const { return m_changing > 0; }

    // Field names of the source (case as the select gives them).
    QStringList FieldNames() const;
    bool HasField(const QString &Name) const;
    jet::FieldType FieldTypeOf(const QString &Name) const;

    // Values of a row (the edit buffer on the row being edited); invalid for NULL and for a name
    // the rows do not have.
    QVariant Value(int Row, const QString &Name) const;
    QVariant Value(const QString &Name) const { return Value(m_current, Name); }
    QString Text(int Row, const QString &Name) const;
    int IntValue(const QString &Name) const { return Value(Name).toInt(); }
    double FloatValue(const QString &Name) const { return Value(Name).toDouble(); }
    // Writes into the edit buffer of the current row (putting it into editing first).
    void SetValue(const QString &Name, const QVariant &Value);
    // A typed text; false when it does not fit the field's kind (the value stays): a date that
    // does not exist, a number that is none or lies outside the money range.
    bool SetText(const QString &Name, const QString &Text);
    // The last text SetText refused.
    QString RefusedText() const { return m_refusedText; }
    // Fields read as numbers whatever their stored type says (a page's amount columns).
    std::function<bool(const QString &Name)> IsNumberField;
    // Money fields kept to the cent: a value written there (typed or worked out) is rounded to
    // two decimals, half to even, so that the row never holds a figure the grid does not show.
    std::function<bool(const QString &Name)> IsCentField;
    bool Modified() const { return m_modified; }
    // Whether the row being edited holds other values than before: a new row typed into, a stored
    // row with a value that differs from the one it held (not one typed back to it).
    bool Changed() const;

    void Edit();   // on an empty set: Append
    void Append(); // a new row after the last, every field NULL until set
    // Runs BeforePost (which may abort: the row stays in editing, false) and keeps the buffer.
    bool Post();
    void Cancel();
    // Removes the current row from the cache (BeforeDelete may abort).
    bool Delete();

    TNotify OnNewRecord;   // after Append, to preset fields
    TNotify BeforeEdit;    // before an existing row goes into editing
    TVeto BeforePost;
    TNotify AfterPost;
    TNotify AfterCancel;
    TVeto BeforeDelete;
    TNotify AfterDelete;
    TNotify AfterScroll;
    TNotify StateChanged;
    std::function<void(const QString &FieldName)> OnFieldChange; // a value was written
    // Any change of rows or values, for the model: (first row, last row); -1, -1 for all rows.
    std::function<void(int, int)> RowsChanged;
    // Every row about to be replaced (Attach), and done.
    std::function<void()> BeginReset, EndReset;
    // Rows First..Last about to come or go, and done. Between the two only the rows change: the
    // state and its notice follow the end, so that no handler sees rows the views were not told of.
    std::function<void(int, int)> BeginInsert, BeginRemove;
    std::function<void()> EndInsert, EndRemove;

    // A tag the register reads (the row failed its check).
    int Tag = 0;

private:
    struct Row
    {
        int source = -1; // row of the source set; -1 for a row appended here
        QHash<QString, QVariant> values; // posted values (lower-case names) over the source's
    };
    QVariant storedValue(const Row &R, const QString &Lower) const;
    // Whether a typed value is the one held (numbers compared as the book keeps them).
    static bool sameValue(const QVariant &Held, const QVariant &Typed, bool Cents);
    // Reads the source on until it holds SourceRow; false when it ended before.
    bool reach(int SourceRow) const;
    void setState(TDealRowState State);
    // The state without its notice (rows coming or going); stateChanged gives the notice later.
    bool putState(TDealRowState State);
    void stateChanged() const;
    void changed(int First, int Last) const;
    // Views told of rows coming or going may move their current row meanwhile: those moves are
    // not the user's and are ignored (Changing).
    void beginInsert(int First, int Last) { ++m_changing; if (BeginInsert) BeginInsert(First, Last); }
    void endInsert() { if (EndInsert) EndInsert(); --m_changing; }
    void beginRemove(int First, int Last) { ++m_changing; if (BeginRemove) BeginRemove(First, Last); }
    void endRemove() { if (EndRemove) EndRemove(); --m_changing; }
    void beginReset() { ++m_changing; if (BeginReset) BeginReset(); }
    void endReset() { if (EndReset) EndReset(); --m_changing; }
    int m_changing = 0;

    jet::DataSet *m_source = nullptr;
    quint64 m_serial = 0;
    int m_sourceRows = 0;
    bool m_newestFirst = false;
    std::vector<Row> m_rows;
    int m_current = -1;
    TDealRowState m_state = TDealRowState::Inactive;
    QString m_refusedText;
    QHash<QString, QVariant> m_buffer; // the edit buffer (lower-case names)
    bool m_modified = false;
};

// The text of a value in a field of the kind: dates "yyyy-MM-dd", money without trailing zeros.
QString DealValueText(jet::FieldType Type, const QVariant &Value);

} // namespace registers
