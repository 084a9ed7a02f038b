#pragma once
// A data set: the rows of one select, held in memory like a client-side cursor, so the row count is
// known as soon as it opens and the rows stay readable after the connection closes.
//
// Cursor: after Open the cursor is on the first row with Bof true. Next on the last row sets Eof and
// stays there; Prior on the first row sets Bof. First sets Bof, Last sets Eof. On an empty or closed
// set both are true. RecNo counts from 1.
//
// Filter (text like "Name = 'x' AND ID > 3", "Name LIKE 'a*'"; comparisons, AND, OR, NOT, brackets,
// IS [NOT] NULL, LIKE with * or %; text compared without case) and Sort ("Field ASC, Other DESC",
// stable) reorder the visible rows in memory; both move the cursor to the first visible row. The
// filter stays set across Close and Open; the sort does not.
//
// Edit, Append, Post, Cancel and Delete write back to the one table of a plain single-table select
// (through the hidden "__rowid" column that the translation adds). A join, a grouping or a view
// gives a read-only set. Moving the cursor posts a pending change, or cancels it when nothing
// changed.
//
// Fetching (SetFetchMode, kept across Close and Open): by default Open reads every row. OnDemand
// keeps the statement and reads rows as the cursor reaches them (a first screen at Open, then a
// batch whenever the cursor passes the last row read), so a large select opens at the cost of its
// first rows; RecordCount, Last, Locate, a filter, a sort, Append and Delete read the rest first.
// ForwardOnly keeps only the current row: Next replaces it. It serves loops that read each row once;
// RecordCount is -1 (as for a forward-only cursor), and First after the first row, Prior past the
// kept rows, Last, SetRecNo backwards, Locate, a filter and a sort raise EDatabaseError. The fields
// read each row after the first straight from the statement, nothing copied; so once Next has passed
// the last row the fields read NULL (the row is gone with the statement's end). Either way a
// change on the connection never shows halfway through the rows: an OnDemand set opened outside a
// unit reads on the connection's snapshot reader, which keeps the book as it was at Open while the
// connection writes; any other set reads the rest of its rows before the connection writes, opens
// or ends a unit, or closes. An expression column that SQLite
// does not type takes its kind from the rows read at Open (at least one value that is not NULL when
// there is one).
#include "JetBlocks.h"
#include "JetConnection.h"
#include "JetField.h"

#include <QAnyStringView>
#include <QString>
#include <QVariant>

#include <cstring>
#include <memory>
#include <vector>

namespace jet {

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum LocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using LocateOptions = unsigned;

namespace detail {
enum class CellKind : quint8 { Null, Int, Real, Money, Text, Blob };
// One value of a row: numbers in place, text and binary as a slice of the data set's byte store, or
// (a cell read straight from the statement's current row: inStatement) as the statement's own bytes,
// valid until the statement steps. Stored rows keep the 8 value bytes and the kind apart (9 bytes a
// cell); Cell{} is NULL.
struct Cell
{
    union {
        qint64 i; // Int; Money in ten-thousandths
        double d; // Real
        struct
        {
            quint32 offset;
            quint32 length;
        } bytes;          // Text (UTF-8), Blob
        const char *data; // Text, Blob in the statement
    };
    CellKind kind;
    bool inStatement;
    quint32 dataLength; // of data
};
inline bool isNumberKind(CellKind k) { return k == CellKind::Int || k == CellKind::Real || k == CellKind::Money; }
// The number a numeric cell holds (money in currency units); 0 for any other cell.
inline double cellNumber(const Cell &c)
{
    switch (c.kind) {
    case CellKind::Int: return double(c.i);
    case CellKind::Real: return c.d;
    case CellKind::Money: return double(c.i) / double(Currency::Scale);
    default: return 0;
    }
}
class RowFilter;
struct SortKey;
} // namespace detail

enum class FetchMode { All, OnDemand, ForwardOnly };

class DataSet final : private PendingReader
{
public:
    explicit DataSet(Connection *connection = nullptr);
    ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    // The connection closes the set; the next Open uses the new one.
    void SetConnection(Connection *connection);
    Connection *GetConnection() const { return m_connection; }

    // Runs a select of Jet SQL and holds its rows. Throws EOleException when the database refuses
    // it; the set is then closed. A filter that does not fit the new columns raises EDatabaseError.
    void Open(const QString &jetSql);
    void Close(); // discards a pending change
    bool Active() const { return m_active; }
    QString SQL() const { return m_sql; }
    DataSetState State() const { return m_state; }
    bool CanModify() const { return m_active && m_editable; }

    // --- Fetching (see above) ---
    void SetFetchMode(FetchMode mode) { m_fetchMode = mode; } // for the next Open
    FetchMode GetFetchMode() const { return m_fetchMode; }
    bool AllFetched() const { return !m_pending.isValid(); }
    int FetchedCount() const { return int(m_rowCount); } // rows held now
    void FetchAll();
    // A number of its own for every Open in the process: tells whether a set was opened again.
    quint64 OpenSerial() const { return m_openSerial; }
    // Expires when the set is destroyed: for readers that come back to a set later.
    std::weak_ptr<const void> Liveness() const { return m_life; }

    // --- Fields ---
    int FieldCount() const { return int(m_fields.size()); }
    Field *Fields(int index) const { return m_fields.at(size_t(index)).get(); }
    // nullptr when there is none (case ignored). A loop over the rows asks for the same fields in
    // the same order every row: the field that followed the previous one last time is tried first,
    // here, by the very spelling it was found by then; anything else searches.
    Field *FindField(QAnyStringView name) const
    {
        const int guess = m_guess;
        if (guess >= 0 && m_columns[size_t(guess)].asked.matches(name)) {
            m_lastLookup = guess;
            m_guess = m_columns[size_t(guess)].nextLookup;
            return m_fields[size_t(guess)].get();
        }
        return searchField(name);
    }
    // Raises EDatabaseError when there is none.
    Field *FieldByName(QAnyStringView name) const
    {
        if (Field *f = FindField(name))
            return f;
        missingField(name);
    }

    // --- Cursor (raise EDatabaseError on a closed set) ---
    void First();
    void Last();
    void Next();
    void Prior();
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    bool IsEmpty() const { return !m_active || viewSize() == 0; }
    int RecordCount() const; // visible rows; -1 closed (and forward only)
    int RecNo() const;          // 1-based; 0 on an empty set, -1 when closed or appending
    void SetRecNo(int recNo);   // out of range: no move
    // KeyFields "A;B"; KeyValues one value, or a QVariantList with one value per field.
    bool Locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options = 0);

    // --- Reading by row, for views: the cursor does not move ---
    // Visible rows read so far (all of them unless the set fetches on demand); 0 when closed.
    int RowsHeld() const { return m_active ? int(viewSize()) : 0; }
    // Reads up to rows more of an on-demand set; false once the select has ended.
    bool FetchMore(int rows);
    // The cursor's visible row counted from 0 (RecNo - 1 on a set that keeps its rows); -1 when
    // closed, empty or appending.
    int CurrentRow() const
    {
        return (!m_active || viewSize() == 0 || m_state == DataSetState::Insert) ? -1 : int(m_pos);
    }

    // --- Filter and sort ---
    QString Filter() const { return m_filterText; }
    void SetFilter(const QString &filter);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool filtered);
    QString Sort() const { return m_sortText; }
    void SetSort(const QString &sort);

    // --- Changes ---
    void Edit();   // on an empty set: Append
    void Append(); // a new row at the end, NULL in every field until set
    void Post();   // writes the pending change; throws EOleException when the database refuses it
    void Cancel();
    void Delete(); // deletes the current row from the table
    bool Modified() const { return m_modified; }

    // --- Bound views ---
    void DisableControls() { ++m_disableCount; }
    void EnableControls() { if (m_disableCount > 0) --m_disableCount; }
    bool ControlsDisabled() const { return m_disableCount > 0; }

private:
    friend class Field;
    friend class detail::RowFilter;
    using Cell = detail::Cell;
    using CellKind = detail::CellKind;

    // A name as a lookup was written (ASCII only, in the caller's width: UTF-16, or one byte a
    // character), kept to know the same name again by its bytes alone, without folding case.
    struct Spelling
    {
        static constexpr int Capacity = 32; // bytes; longer names are always searched
        static constexpr quint8 None = 0xff;
        char bytes[Capacity];
        quint8 chars = None;
        quint8 width = 0;
        bool matches(QAnyStringView name) const
        {
            const qsizetype n = name.size_bytes();
            return name.size() == chars && n == qsizetype(chars) * width && std::memcmp(name.data(), bytes, size_t(n)) == 0;
        }
        void remember(QAnyStringView name);
    };
    struct Column
    {
        QString originColumn; // column of the base table, empty when the field is not written back
        quint32 nameHash = 0;
        mutable int nextLookup = 0; // the field looked up after this one last time: loops ask in a fixed order
        mutable Spelling asked;     // the spelling this field was last found by
    };

    void checkActive() const;
    Field *searchField(QAnyStringView name) const;
    [[noreturn]] static void missingField(QAnyStringView name);
    void checkBrowseMode();
    void setUpFields(Statement &statement, const Translation &translation);
    void settleTypes();
    bool fetchRows(size_t rows); // reads up to rows more; false when the statement has ended
    void storeRow();             // the statement's current row as a new stored row
    void writeRow(quint32 row);  // the statement's current row into a stored row
    void endPending();
    void recycleRows();          // forgets every stored row, keeping one block of each kind
    void finishReading() noexcept override;
    void checkScrollable(const char *what) const;
    void applyView();
    void clearRows();

    // The cell of a visible row (0-based): the edit buffer for the row being edited, and for the
    // row after the last while a new one is appended; NULL out of range.
    Cell cellAt(int row, int column) const;
    // The current row's cell, unless the statement holds the row (the fields read it there).
    Cell currentCell(int column) const
    {
        if (m_editing)
            return m_buffer[size_t(column)];
        return cellFrom(m_currentValues, m_currentKinds, column);
    }
    // The statement's current row copied into the stored row that stands for it, before anything
    // steps the statement or needs the row stored (edits, reading the rest).
    void storeStatementRow();
    void updateCurrent(); // after every move and change of state
    Cell &bufferCell(int column); // checks the state and the field
    // Stored rows live in pooled blocks, 2^m_rowShift rows to a block, so that a large select never
    // moves its rows while it is read and a closed set gives its memory back for the next one.
    // Each block holds 2^m_rowShift rows: first their values (8 bytes a cell), then their kinds
    // (1 byte a cell), so that a cell takes 9 bytes.
    static Cell cellFrom(const quint64 *values, const CellKind *kinds, int column)
    {
        Cell c{};
        std::memcpy(static_cast<void *>(&c), values + column, sizeof(quint64));
        c.kind = kinds[column];
        return c;
    }
    quint64 *rowValues(quint32 row) const
    {
        return reinterpret_cast<quint64 *>(m_rowBlocks[row >> m_rowShift].get()) + size_t(row & m_rowMask) * m_stride;
    }
    CellKind *rowKinds(quint32 row) const
    {
        return reinterpret_cast<CellKind *>(m_rowBlocks[row >> m_rowShift].get() + m_kindsOffset)
               + size_t(row & m_rowMask) * m_stride;
    }
    void setStoredCell(quint32 row, int column, const Cell &cell)
    {
        std::memcpy(rowValues(row) + column, static_cast<const void *>(&cell), sizeof(quint64));
        rowKinds(row)[column] = cell.kind;
    }
    // An editable set keeps each row's rowid in one more cell after the fields.
    qint64 rowIdOf(quint32 row) const { return qint64(rowValues(row)[m_columns.size()]); }
    // The visible rows: all stored rows in their natural order until a filter, a sort or a delete
    // asks for a list of them.
    size_t viewSize() const { return m_identity ? m_rowCount : m_view.size(); }
    quint32 viewRow(size_t i) const { return m_identity ? quint32(i) : m_view[i]; }
    std::vector<quint32> liveRows() const;
    Cell storedCell(quint32 row, int column) const { return cellFrom(rowValues(row), rowKinds(row), column); }
    quint32 appendRow(); // a new stored row; the caller sets every cell
    QByteArrayView cellBytes(const Cell &cell) const;
    QString cellText(const Cell &cell) const;
    Cell textCell(const char *data, qsizetype size, bool blob = false);
    Cell textCell(const QByteArray &utf8, bool blob = false) { return textCell(utf8.constData(), utf8.size(), blob); }
    Cell readCell(sqlite3_stmt *stmt, int column);
    void bindCell(Statement &statement, int index, const Cell &cell) const;
    void readBack(qint64 rowId);
    QString qualifiedBaseTable() const;

    Connection *m_connection = nullptr;
    FetchMode m_fetchMode = FetchMode::All;
    quint64 m_openSerial = 0;
    std::shared_ptr<const void> m_life = std::make_shared<char>(0);
    bool m_dropRows = false; // forward only in this open: rows before the current one are dropped
    // The current row is the statement's (forward only, after the first row): the one stored row
    // stands for it and the fields read the statement.
    bool m_inStatement = false;
    size_t m_dropped = 0;    // rows dropped before the first stored one
    Statement m_pending;     // the select still being read
    std::vector<int> m_source; // result column of each field
    int m_rowIdColumn = -1;
    std::vector<int> m_untyped; // fields whose kind the rows decide
    QString m_sql;
    bool m_active = false;
    bool m_editable = false;
    DataSetState m_state = DataSetState::Inactive;
    QString m_baseDatabase;
    QString m_baseTable;

    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<Column> m_columns;
    mutable int m_lastLookup = 0;
    mutable int m_guess = -1; // the field tried first: m_columns[m_lastLookup].nextLookup; -1 without fields
    std::vector<detail::BlockPool::Block> m_rowBlocks;  // stored rows, row after row
    size_t m_stride = 0;      // cells per stored row
    size_t m_kindsOffset = 0; // where a block's kinds begin
    unsigned m_rowShift = 0;
    quint32 m_rowMask = 0;
    quint32 m_rowCount = 0;
    struct ByteBlock
    {
        detail::BlockPool::Block data;
        bool pooled; // a pool block, or one value larger than a block
    };
    std::vector<ByteBlock> m_byteBlocks; // text and binary values of the cells
    size_t m_bytesUsed = 0;              // in the last byte block
    std::vector<quint32> m_order;  // live stored rows in their natural order; empty until a delete
    bool m_deleted = false;
    bool m_identity = true;
    std::vector<quint32> m_view;   // visible rows in the current order, unless m_identity
    size_t m_pos = 0;
    // The row that fields read when nothing is being edited: the current row, or NULLs.
    const quint64 *m_currentValues = nullptr;
    const CellKind *m_currentKinds = nullptr;
    bool m_editing = false; // fields read the edit buffer
    bool m_bof = true;
    bool m_eof = true;

    std::vector<quint64> m_nullValues; // a row of NULLs, for an empty set
    std::vector<CellKind> m_nullKinds;
    std::vector<Cell> m_buffer;    // the row being edited or appended
    std::vector<bool> m_changed;
    bool m_modified = false;

    QString m_filterText;
    bool m_filtered = false;
    std::unique_ptr<detail::RowFilter> m_filter;
    QString m_sortText;
    int m_disableCount = 0;
};

} // namespace jet
