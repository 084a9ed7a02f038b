/*
 * Runs a Jet SQL select through SQLite and gives its rows as a data set with a cursor, in-memory
 * filter and sort, and edits written back by rowid. Open prepares the translated select,
 * setUpFields lays out the fields, and the fetch methods copy rows from the pending statement into
 * pooled blocks. The cursor position m_pos indexes the view, which maps to stored rows: directly
 * while m_identity holds, otherwise through m_view, which applyView builds. A forward-only walk
 * skips the copying and lets the fields read from the statement itself, with one stored row
 * standing for it. Edit or Append fills m_buffer, Post writes the changed columns and copies the
 * buffer into the stored row, and updateCurrent must follow a change of position or state.
 */
#include "JetDataSet.h"

#include "JetFilter.h"
#include "JetValues.h"

#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <type_traits>

namespace jet {

using detail::CellKind;
using detail::cellNumber;
using detail::isNumberKind;

namespace {

// The result column that carries the rowid. setUpFields keeps the first column of exactly this
// name out of the fields and takes the base table from it.
const QString RowIdColumn = QStringLiteral("__rowid");

// These overloads let one loop walk UTF-16, Latin-1 and UTF-8 names alike. The casts through uchar
// keep bytes from 0x80 up from turning negative and passing for ASCII.
inline uint unitOf(QChar c) { return c.unicode(); }
inline uint unitOf(QLatin1Char c) { return uchar(c.toLatin1()); }
inline uint unitOf(char c) { return uchar(c); }
inline uint unitOf(char8_t c) { return uint(c); }

// A hash of a name that ignores the case of ASCII letters and does not depend on the name's
// encoding; names that differ only outside ASCII share a hash and are told apart by comparison.
quint32 nameHash(QAnyStringView name)
{
    quint32 h = 2166136261u;
    name.visit([&](auto view) {
        for (auto ch : view) {
            uint u = unitOf(ch);
            // The same letter has different units in UTF-8, Latin-1 and UTF-16, so units outside
            // ASCII are left out: "Größe" hashes as "Gre" in all three.
            if (u >= 0x80)
                continue;
            if (u >= 'A' && u <= 'Z')
                u += 'a' - 'A';
            h = (h ^ u) * 16777619u;
        }
    });
    return h;
}

// Names equal without case. Field names are nearly always ASCII: that case is compared here
// without folding tables; anything else goes to Qt's comparison.
bool sameName(QAnyStringView name, const QString &field)
{
    return name.visit([&](auto view) {
        const qsizetype n = view.size();
        // Latin-1 and UTF-16 names have as many units as the field's name when they are equal.
        if constexpr (!std::is_same_v<decltype(view), QUtf8StringView>)
            if (n != field.size())
                return false;
        const QChar *f = field.constData();
        bool ascii = true;
        qsizetype i = 0;
        for (; i < n; ++i) {
            uint a = unitOf(view[i]);
            // One unit outside ASCII on either side ends the quick comparison; the names are then
            // compared whole, from their start, at the bottom.
            if (a >= 0x80) {
                ascii = false;
                break;
            }
            // Needed for UTF-8 names, which skip the length check above and can have more units
            // than the field's name.
            if (i >= field.size())
                return false;
            uint b = f[i].unicode();
            if (b >= 0x80) {
                ascii = false;
                break;
            }
            // Letters are folded only when the units differ, so names spelled alike cost one
            // comparison per unit.
            if (a != b) {
                if (a >= 'A' && a <= 'Z')
                    a += 'a' - 'A';
                if (b >= 'A' && b <= 'Z')
                    b += 'a' - 'A';
                if (a != b)
                    return false;
            }
        }
        // The loop stops at the end of the asked name, so the length decides for a prefix: "Na"
        // runs through against "Name" without a difference and still fails here.
        if (ascii)
            return n == field.size();
        return QAnyStringView::compare(view, field, Qt::CaseInsensitive) == 0;
    });
}

// SQLite gives null for the table or column name of an expression; that becomes an empty string,
// which the callers test with isEmpty().
QString utf8(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

} // namespace

DataSet::DataSet(Connection *connection) : m_connection(connection) {}

// endPending comes first because it may still write NULLs into a stored row, which clearRows gives
// away.
DataSet::~DataSet()
{
    endPending();
    clearRows();
}

// The old connection has to be in place while closing, since endPending unregisters the reader
// from m_connection.
void DataSet::SetConnection(Connection *connection)
{
    Close();
    m_connection = connection;
}

void DataSet::checkActive() const
{
    if (!m_active)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// ------------------------------------------------------------------------------------------------
// Opening and closing

namespace {
constexpr size_t FirstFetch = 128; // a first screen and more
// Rows read at a time when Next reaches the last row held, or when settleTypes still looks for a
// value.
constexpr size_t FetchBatch = 128;
} // namespace

// Opens in two tries: first with rowids, so that rows can be edited, then without them when that
// select does not prepare. In the second case m_editable stays false, as Close left it. A failure
// after the statement is prepared closes the set again before the exception goes on.
void DataSet::Open(const QString &jetSql)
{
    Close();
    static quint64 opens = 0;
    // One counter serves all data sets, so two openings get different serials even when they
    // belong to different sets.
    m_openSerial = ++opens;
    m_sql = jetSql;
    if (!m_connection || !m_connection->isOpen())
        throw EOleException(QStringLiteral("The connection is not open."));
    Translation t = m_connection->translate(jetSql, true);
    // A filter text of blanks counts as no filter, here and in applyView.
    const bool filtering = m_filtered && !m_filterText.trimmed().isEmpty();
    // A set that keeps reading as the cursor moves reads from the book as it is now, on the
    // connection's snapshot reader where it has one: the connection's writes then wait for none of
    // the rows it has not read yet. Every other set reads its rows here.
    Connection *reader = m_fetchMode == FetchMode::OnDemand && !filtering ? m_connection->snapshotReader() : nullptr;
    Connection *source = reader ? reader : m_connection;
    Statement statement;
    try {
        statement = source->prepare(t.sql);
    } catch (const EOleException &) {
        // A view or another source without rowids: open it read-only.
        if (t.baseTable.isEmpty())
            throw;
        t = m_connection->translate(jetSql, false);
        statement = source->prepare(t.sql);
    }
    try {
        setUpFields(statement, t);
        m_pending = std::move(statement);
        // The reader is registered before the first fetch: a short select may end inside that
        // fetch, and endPending then unregisters it.
        m_connection->addReader(this, source);
        // Rows may be dropped only without a filter, because filtering needs all the rows in
        // memory.
        m_dropRows = m_fetchMode == FetchMode::ForwardOnly && !filtering;
        // A forward-only set starts with one stored row; Next moves on to reading in the statement
        // from the second row.
        if (m_fetchMode == FetchMode::All || filtering)
            FetchAll();
        else
            fetchRows(m_dropRows ? 1 : FirstFetch);
        settleTypes();
        m_nullValues.assign(std::max<size_t>(m_stride, 1), 0);
        m_nullKinds.assign(std::max<size_t>(m_stride, 1), CellKind::Null);
        // Set before applyView, because updateCurrent points at the NULL row as long as the set is
        // inactive.
        m_active = true;
        m_state = DataSetState::Browse;
        applyView();
    } catch (...) {
        Close();
        throw;
    }
}

// Gives up all stored rows and their order. The swaps with empty vectors release the vectors' own
// memory too, which clear() would keep.
void DataSet::clearRows()
{
    for (auto &block : m_rowBlocks)
        detail::BlockPool::give(std::move(block));
    std::vector<detail::BlockPool::Block>().swap(m_rowBlocks);
    m_rowCount = 0;
    // Blocks made for a single large value have a size of their own, so they are freed with the
    // vector instead of going to the pool.
    for (auto &block : m_byteBlocks)
        if (block.pooled)
            detail::BlockPool::give(std::move(block.data));
    std::vector<ByteBlock>().swap(m_byteBlocks);
    m_bytesUsed = 0;
    std::vector<quint32>().swap(m_order);
    std::vector<quint32>().swap(m_view);
    m_deleted = false;
    m_identity = true;
    m_buffer.clear();
    m_changed.clear();
    m_pos = 0;
    m_dropped = 0;
}

// Forgets the held rows but keeps the first block for the next one, so a long forward-only walk
// does not go back to the pool for each row. m_dropped keeps the count for RecNo: 4 rows dropped
// before and 1 held make 5, and the next row is number 6.
void DataSet::recycleRows()
{
    m_dropped += m_rowCount;
    m_rowCount = 0;
    m_bytesUsed = 0;
    m_pos = 0;
    // The usual case of a forward-only walk: one block of rows and at most one of bytes.
    if (m_rowBlocks.size() <= 1 && m_byteBlocks.size() <= 1 && (m_byteBlocks.empty() || m_byteBlocks[0].pooled))
        return;
    while (m_rowBlocks.size() > 1) {
        detail::BlockPool::give(std::move(m_rowBlocks.back()));
        m_rowBlocks.pop_back();
    }
    // Works from the back and leaves at most one byte block, a pooled one. A first block that was
    // made for a large value goes as well.
    while (m_byteBlocks.size() > 1 || (!m_byteBlocks.empty() && !m_byteBlocks.back().pooled)) {
        if (m_byteBlocks.back().pooled)
            detail::BlockPool::give(std::move(m_byteBlocks.back().data));
        m_byteBlocks.pop_back();
    }
    m_bytesUsed = 0;
    m_pos = 0;
}

// Ends the reading and unregisters it. Calling it again is harmless: without a valid statement it
// returns early.
void DataSet::endPending()
{
    if (m_inStatement) {
        // The statement's row goes with it: the row that stood for it reads NULL.
        m_inStatement = false;
        quint64 *values = rowValues(m_rowCount - 1);
        CellKind *kinds = rowKinds(m_rowCount - 1);
        std::fill(values, values + m_stride, 0);
        std::fill(kinds, kinds + m_stride, CellKind::Null);
    }
    if (!m_pending.isValid())
        return;
    m_pending = Statement();
    if (m_connection)
        m_connection->removeReader(this);
}

void DataSet::Close()
{
    // Cleared first so that endPending does not fill a row with NULLs that clearRows frees a
    // moment later.
    m_inStatement = false;
    endPending();
    m_active = false;
    m_editable = false;
    m_state = DataSetState::Inactive;
    m_modified = false;
    m_bof = m_eof = true;
    clearRows();
    // The Field objects end here, so a pointer got from searchField must be looked up again after
    // Close or a new Open.
    m_fields.clear();
    m_columns.clear();
    m_source.clear();
    m_untyped.clear();
    m_rowIdColumn = -1;
    m_dropRows = false;
    // The parsed filter and the sort text go, while m_filterText and m_filtered stay: a filter
    // applies again at the next Open, a sort has to be set again.
    m_filter.reset();
    m_sortText.clear();
    m_baseDatabase.clear();
    m_baseTable.clear();
    m_nullValues.clear();
    m_nullKinds.clear();
    m_currentValues = nullptr;
    m_currentKinds = nullptr;
    m_editing = false;
    m_lastLookup = 0;
    m_guess = -1;
}

// Maps the result columns to fields, decides whether rows can be written, and works out how rows
// lie in a block. It must run before the first fetch, which relies on m_source, m_stride and the
// row shift.
void DataSet::setUpFields(Statement &statement, const Translation &translation)
{
    sqlite3_stmt *stmt = statement.handle();
    const int resultColumns = sqlite3_column_count(stmt);
    QHash<QString, FieldType> hinted;
    bool hintsRead = false;

    m_rowIdColumn = -1;
    m_source.clear();
    // m_source leads from a field's index to its result column. With the rowid in column 0 and two
    // more columns, it becomes {1, 2}.
    for (int i = 0; i < resultColumns; ++i) {
        const QString name = utf8(sqlite3_column_name(stmt, i));
        if (m_rowIdColumn < 0 && name == RowIdColumn) {
            m_rowIdColumn = i;
            continue;
        }
        m_source.push_back(i);
    }
    if (m_rowIdColumn >= 0) {
        m_baseDatabase = utf8(sqlite3_column_database_name(stmt, m_rowIdColumn));
        m_baseTable = utf8(sqlite3_column_table_name(stmt, m_rowIdColumn));
        // The rows must come from the very table the select names: a view gives no rowid (or one
        // of a table behind it), and its rows are not written through.
        const QString named = translation.baseTable.mid(translation.baseTable.lastIndexOf(QLatin1Char('.')) + 1);
        // Only the part after the last dot is compared: "main.Orders" leaves "Orders", and a name
        // without a dot stays whole because lastIndexOf gives -1. If the translation names no
        // table, the table SQLite reports is enough.
        m_editable = !m_baseTable.isEmpty() && (named.isEmpty() || named.compare(m_baseTable, Qt::CaseInsensitive) == 0);
    }

    const size_t fieldCount = m_source.size();
    m_columns.resize(fieldCount);
    // An editable set has one more cell per row, after the last field, for the rowid.
    m_stride = fieldCount + (m_editable ? 1 : 0);
    const size_t rowBytes = std::max<size_t>(m_stride, 1) * (sizeof(quint64) + sizeof(CellKind));
    m_rowShift = 0;
    // Finds the largest power of two of rows that fits a block by testing the next one. With rows
    // of 100 bytes in a block of 1000, 2, 4 and 8 rows fit and 16 do not, so the shift is 3.
    while ((size_t(2) << m_rowShift) * rowBytes <= detail::BlockPool::BlockSize)
        ++m_rowShift;
    // The low bits of a row number give its place in the block, the high bits the block: with
    // shift 3, row 21 is place 5 of block 2.
    m_rowMask = (1u << m_rowShift) - 1;
    // A block holds the values of all its rows first and their kinds behind them. With 8 rows of 5
    // cells the kinds begin at byte 8 * 5 * 8 = 320.
    m_kindsOffset = (size_t(1) << m_rowShift) * m_stride * sizeof(quint64);
    m_fields.reserve(fieldCount);
    m_untyped.clear();
    for (size_t f = 0; f < fieldCount; ++f) {
        const int i = m_source[f];
        const QString name = utf8(sqlite3_column_name(stmt, i));
        int size = 0;
        FieldType type = fieldTypeFromDeclared(QByteArrayView(sqlite3_column_decltype(stmt, i)), &size);
        const QString originColumn = utf8(sqlite3_column_origin_name(stmt, i));
        // Only expressions ask for hints. A table column with an unknown declared type goes
        // straight to m_untyped. The hints are read at most once per opening, and only if a column
        // needs them.
        if (type == FieldType::Unknown && originColumn.isEmpty()) {
            if (!hintsRead) {
                hinted = m_connection->expressionTypes(translation.sql);
                hintsRead = true;
            }
            type = hinted.value(name.toLower(), FieldType::Unknown);
        }
        // In a join, only the columns of the table that gives the rowid can be written;
        // expressions and the other tables' columns are read-only.
        const bool writable = m_editable && !originColumn.isEmpty()
                              && utf8(sqlite3_column_table_name(stmt, i)).compare(m_baseTable, Qt::CaseInsensitive) == 0
                              && utf8(sqlite3_column_database_name(stmt, i)).compare(m_baseDatabase, Qt::CaseInsensitive) == 0;
        // settleTypes gives these fields a type from the values read.
        if (type == FieldType::Unknown)
            m_untyped.push_back(int(f));
        // An empty originColumn marks a field that cannot be written; Post and readBack skip it by
        // that test.
        m_columns[f].originColumn = writable ? originColumn : QString();
        m_columns[f].nameHash = nameHash(name);
        m_fields.emplace_back(new Field(this, int(f), i, name, type, size, writable));
    }
    m_lastLookup = 0;
    m_guess = fieldCount > 0 ? 0 : -1;
}

void DataSet::storeRow() { writeRow(appendRow()); }

// While m_inStatement is set, the last stored row is only a place for the row in the statement.
// Its values must be copied before the statement steps again, or they are lost.
void DataSet::storeStatementRow()
{
    if (!m_inStatement)
        return;
    m_inStatement = false;
    writeRow(m_rowCount - 1);
}

// Copies the statement's current row into a stored row. The two pointers stay good through the
// loop, since readCell may add byte blocks but no row blocks.
void DataSet::writeRow(quint32 row)
{
    sqlite3_stmt *stmt = m_pending.handle();
    const size_t fieldCount = m_source.size();
    quint64 *values = rowValues(row);
    CellKind *kinds = rowKinds(row);
    for (size_t f = 0; f < fieldCount; ++f) {
        const Cell c = readCell(stmt, m_source[f]);
        // Only the first eight bytes of the cell, its value, go into the values array; the kind
        // has an array of its own.
        std::memcpy(values + f, static_cast<const void *>(&c), sizeof(quint64));
        kinds[f] = c.kind;
    }
    if (m_editable) {
        // The rowid takes the cell after the last field, where rowIdOf(row) and Post expect it.
        values[fieldCount] = quint64(sqlite3_column_int64(stmt, m_rowIdColumn));
        kinds[fieldCount] = CellKind::Int;
    }
}

// Reads up to the given number of rows and tells whether more may follow. True is no promise of a
// row: after exactly 128 rows of a 128-row select the statement is still valid, and the next step
// finds the end. On an error the rows read so far stay, but reading is over.
bool DataSet::fetchRows(size_t rows)
{
    storeStatementRow(); // the current row stays when the statement moves on
    try {
        for (size_t n = 0; n < rows && m_pending.isValid(); ++n) {
            if (!m_pending.step()) {
                endPending();
                break;
            }
            storeRow();
        }
    } catch (...) {
        endPending();
        throw;
    }
    return m_pending.isValid();
}

// Does nothing on a forward-only set, which would otherwise pile up the rows it is meant to drop.
bool DataSet::FetchMore(int rows)
{
    if (!m_active || m_dropRows || rows <= 0)
        return m_pending.isValid();
    return fetchRows(size_t(rows));
}

detail::Cell DataSet::cellAt(int row, int column) const
{
    // An empty Cell is also what readCell gives for NULL, so positions outside the set read as
    // NULL.
    if (!m_active || row < 0 || column < 0 || size_t(column) >= m_columns.size())
        return Cell{};
    // The row being changed is read from the buffer: the current row in Edit, and in Insert the
    // row just past the view, which is not stored until Post.
    if (m_editing
        && ((m_state == DataSetState::Edit && size_t(row) == m_pos)
            || (m_state == DataSetState::Insert && size_t(row) == viewSize())))
        return m_buffer[size_t(column)];
    if (size_t(row) >= viewSize())
        return Cell{};
    return storedCell(viewRow(size_t(row)), column);
}

void DataSet::FetchAll()
{
    if (!m_pending.isValid())
        return;
    fetchRows(std::numeric_limits<size_t>::max());
}

// Takes the remaining rows into memory so that no statement stays open. A forward-only set can go
// on walking: its current row is stored first and the others follow it, so Next finds them among
// the held rows.
void DataSet::finishReading() noexcept
{
    try {
        fetchRows(std::numeric_limits<size_t>::max());
    } catch (...) {
        // The rows read so far stay; the next write must not fail for a reader's error.
    }
    m_pending = Statement();
}

void DataSet::checkScrollable(const char *what) const
{
    if (m_dropRows)
        throw EDatabaseError(QStringLiteral("%1 is not allowed on a forward-only data set").arg(QLatin1String(what)));
}

// Gives each untyped field the strongest kind among its values: text before real, real before
// integer, integer before blob. Values 1 and 2.5 make Float, and one text among them makes String.
// A column of NULLs makes String once no rows are left to read.
void DataSet::settleTypes()
{
    // Expressions that SQLite does not type take the kind of their values.
    for (;;) {
        bool undecided = false;
        for (int f : m_untyped) {
            bool text = false, real = false, integer = false, blob = false;
            for (quint32 r = 0; r < m_rowCount; ++r) {
                switch (rowKinds(r)[f]) {
                case CellKind::Text: text = true; break;
                case CellKind::Real: real = true; break;
                case CellKind::Int: integer = true; break;
                case CellKind::Blob: blob = true; break;
                default: break;
                }
            }
            undecided = undecided || !(text || real || integer || blob);
            m_fields[size_t(f)]->m_type = text ? FieldType::String
                                          : real ? FieldType::Float
                                          : integer ? FieldType::Integer
                                          : blob ? FieldType::Blob
                                                 : FieldType::String;
        }
        // Rows held only so far: read on while a column has shown no value yet.
        if (!undecided || !m_pending.isValid())
            return;
        // The next round looks at all held rows again, so the types set above are provisional
        // until each untyped column has shown a value.
        fetchRows(FetchBatch);
    }
}

// Returns the new row's index and writes nothing into the row. The caller has to fill it or, as
// Next does, set m_inStatement. With shift 3, row 8 is the first to need a second block.
quint32 DataSet::appendRow()
{
    // A block for the row unless one is held already (a forward-only set keeps its first block).
    if ((size_t(m_rowCount) >> m_rowShift) >= m_rowBlocks.size())
        m_rowBlocks.push_back(detail::BlockPool::take());
    return m_rowCount++;
}

detail::Cell DataSet::readCell(sqlite3_stmt *stmt, int column)
{
    // One API call per cell: the value is read on the thread that owns the connection, so the
    // unprotected value that sqlite3_column_value gives is safe here.
    sqlite3_value *value = sqlite3_column_value(stmt, column);
    Cell c{};
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        c.i = sqlite3_value_int64(value);
        c.kind = CellKind::Int;
        break;
    case SQLITE_FLOAT: // money too: it is rounded to four places when it is read
        c.d = sqlite3_value_double(value);
        c.kind = CellKind::Real;
        break;
    case SQLITE_TEXT: {
        // The text is asked for before its size: sqlite3_value_text may convert the value to
        // UTF-8, and the byte count has to be that of the converted text.
        const char *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        c = textCell(text, sqlite3_value_bytes(value));
        break;
    }
    case SQLITE_BLOB: {
        const char *data = static_cast<const char *>(sqlite3_value_blob(value));
        c = textCell(data, sqlite3_value_bytes(value), true);
        break;
    }
    // NULL leaves the cell empty, as it was created.
    default: break;
    }
    return c;
}

// Copies a text or blob into the byte blocks and returns a cell with its offset and length. The
// offset packs the block's number into the high bits and the place in the block into the low ones.
detail::Cell DataSet::textCell(const char *data, qsizetype size, bool blob)
{
    using detail::BlockPool;
    Cell c{};
    c.kind = blob ? CellKind::Blob : CellKind::Text;
    // An empty value keeps its kind and the length 0, so it stays distinct from NULL without
    // taking any block space.
    if (size <= 0)
        return c;
    if (size_t(size) > BlockPool::BlockSize) {
        // A value larger than a block gets a block of its own.
        m_byteBlocks.push_back({BlockPool::Block(new std::byte[size_t(size)]), false});
        // Marks the last block as full, so that the next value starts a new block instead of being
        // written behind this one.
        m_bytesUsed = BlockPool::BlockSize;
        std::memcpy(m_byteBlocks.back().data.get(), data, size_t(size));
        c.bytes.offset = quint32((m_byteBlocks.size() - 1) << BlockPool::BlockShift);
    } else {
        if (m_byteBlocks.empty() || m_bytesUsed + size_t(size) > BlockPool::BlockSize) {
            m_byteBlocks.push_back({BlockPool::take(), true});
            m_bytesUsed = 0;
        }
        std::memcpy(m_byteBlocks.back().data.get() + m_bytesUsed, data, size_t(size));
        // If the shift were 16, place 5 of block 2 would give the offset 0x20005, which cellBytes
        // takes apart again.
        c.bytes.offset = quint32(((m_byteBlocks.size() - 1) << BlockPool::BlockShift) | m_bytesUsed);
        m_bytesUsed += size_t(size);
    }
    // Past this number of blocks, the block number no longer fits in a 32-bit offset. The throw
    // comes before the cell is returned, so no row gets a truncated offset.
    if (m_byteBlocks.size() > (size_t(1) << (32 - BlockPool::BlockShift)))
        throw EDatabaseError(QStringLiteral("The data set is too large to hold in memory"));
    c.bytes.length = quint32(size);
    return c;
}

// Gives a view, not a copy. It points into a byte block or into the statement's own memory, so it
// must not outlive clearRows, recycleRows or the statement's next step.
QByteArrayView DataSet::cellBytes(const Cell &cell) const
{
    if (cell.inStatement)
        return QByteArrayView(cell.data, qsizetype(cell.dataLength));
    if (cell.bytes.length == 0)
        return {};
    const auto *block = reinterpret_cast<const char *>(
        m_byteBlocks[cell.bytes.offset >> detail::BlockPool::BlockShift].data.get());
    return QByteArrayView(block + (cell.bytes.offset & (detail::BlockPool::BlockSize - 1)), qsizetype(cell.bytes.length));
}

QString DataSet::cellText(const Cell &cell) const
{
    const QByteArrayView bytes = cellBytes(cell);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

// Sets the pointers to the current row's cells, so that they lead to a row of NULLs when the set
// is empty. m_pos counts in the view; viewRow turns it into a stored row.
void DataSet::updateCurrent()
{
    m_editing = m_state == DataSetState::Edit || m_state == DataSetState::Insert;
    if (!m_active || viewSize() == 0) {
        m_currentValues = m_nullValues.data();
        m_currentKinds = m_nullKinds.data();
    } else {
        const quint32 row = viewRow(m_pos);
        m_currentValues = rowValues(row);
        m_currentKinds = rowKinds(row);
    }
}

// Gives the cell to write into and marks the column as changed, even if the same value is then
// stored. Post sends just the marked columns, and checkBrowseMode chooses between Post and Cancel
// by m_modified.
detail::Cell &DataSet::bufferCell(int column)
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (m_fields[size_t(column)]->ReadOnly())
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(m_fields[size_t(column)]->FieldName()));
    m_changed[size_t(column)] = true;
    m_modified = true;
    return m_buffer[size_t(column)];
}

// ------------------------------------------------------------------------------------------------
// Fields

void DataSet::Spelling::remember(QAnyStringView name)
{
    // Keeps the raw bytes of the name a field was asked by, with its length and the width of a
    // unit: "Id" in UTF-16 is 4 bytes, 2 characters, width 2. The width keeps equal counts in
    // different encodings apart.
    const qsizetype n = name.size_bytes();
    const bool ascii = name.visit([](auto view) {
        for (auto ch : view)
            if (unitOf(ch) >= 0x80)
                return false;
        return true;
    });
    // An empty name is refused here too, which also keeps the division below from dividing by
    // zero.
    if (!ascii || n == 0 || n > Capacity) {
        chars = None;
        width = 0; // no name's byte count is None times 0
        return;
    }
    std::memcpy(bytes, name.data(), size_t(n));
    chars = quint8(name.size());
    width = quint8(n / name.size());
}

// Finds a field by name. Each column remembers which column was asked for after it, so a loop that
// reads the same fields in the same order finds them at the first comparison: one pass over Id and
// Name learns Id to Name, and the next pass learns Name to Id.
Field *DataSet::searchField(QAnyStringView name) const
{
    if (m_columns.empty())
        return nullptr;
    const Column &last = m_columns[size_t(m_lastLookup)];
    const int guess = last.nextLookup;
    if (sameName(name, m_fields[size_t(guess)]->FieldName())) {
        m_columns[size_t(guess)].asked.remember(name);
        m_lastLookup = guess;
        m_guess = m_columns[size_t(guess)].nextLookup;
        return m_fields[size_t(guess)].get();
    }
    // The guess failed: search all columns, comparing names only where the hashes agree. The first
    // of several fields with the same name is the one found here.
    const quint32 h = nameHash(name);
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].nameHash == h && sameName(name, m_fields[i]->FieldName())) {
            m_columns[i].asked.remember(name);
            // Learned for the next pass. A name that is not found leaves the remembered order as
            // it was.
            last.nextLookup = int(i);
            m_lastLookup = int(i);
            m_guess = m_columns[i].nextLookup;
            return m_fields[i].get();
        }
    return nullptr;
}

void DataSet::missingField(QAnyStringView name)
{
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name.toString()));
}

// ------------------------------------------------------------------------------------------------
// Cursor

void DataSet::checkBrowseMode()
{
    // The cursor methods call this before they move: a changed row is posted, an unchanged edit is
    // dropped. If Post throws, the cursor stays where it is, with the edit still open.
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void DataSet::First()
{
    checkBrowseMode();
    // A forward-only set may still go to its first row as long as it has dropped none.
    if (m_dropped > 0)
        checkScrollable("First");
    m_pos = 0;
    m_bof = true;
    m_eof = viewSize() == 0;
    updateCurrent();
}

void DataSet::Last()
{
    checkBrowseMode();
    checkScrollable("Last");
    FetchAll();
    // An empty set keeps position 0; subtracting one from the unsigned size would wrap around.
    m_pos = viewSize() == 0 ? 0 : viewSize() - 1;
    m_eof = true;
    m_bof = viewSize() == 0;
    updateCurrent();
}

void DataSet::Next()
{
    // The check for an open edit can be skipped on this path, because Edit and Append store the
    // statement's row first and so clear m_inStatement.
    if (m_inStatement) {
        // A forward-only walk: the statement steps to the next row, which the fields read there.
        bool more = false;
        try {
            more = m_pending.step();
        } catch (...) {
            endPending();
            throw;
        }
        if (more) {
            ++m_dropped;
            return;
        }
        // Here the last row goes with the statement and its fields read NULL at the end, while
        // RecNo still gives its number.
        endPending();
        m_eof = true;
        updateCurrent();
        return;
    }
    checkBrowseMode();
    // The cursor is on the last row held, but the statement may have more.
    if (m_pos + 1 >= viewSize() && m_pending.isValid()) {
        if (m_dropRows) {
            // The next row replaces every row held; at the end the current row stays.
            bool more = false;
            try {
                more = m_pending.step();
            } catch (...) {
                endPending();
                throw;
            }
            if (more) {
                // The fields read the new row in the statement; one stored row stands for it.
                m_inStatement = false;
                recycleRows();
                appendRow();
                m_inStatement = true;
                m_bof = m_eof = false;
                updateCurrent();
                return;
            }
            endPending();
        } else {
            fetchRows(FetchBatch);
        }
    }
    if (viewSize() == 0) {
        m_bof = m_eof = true;
        return;
    }
    m_bof = false;
    if (m_pos + 1 < viewSize()) {
        ++m_pos;
        m_eof = false;
    } else {
        // Past the end the position stays on the last row; only m_eof tells the difference.
        m_eof = true;
    }
    updateCurrent();
}

void DataSet::Prior()
{
    checkBrowseMode();
    if (viewSize() == 0) {
        m_bof = m_eof = true;
        return;
    }
    m_eof = false;
    // After Next has passed the end, m_pos still stands on the last row, so Prior goes to the one
    // before it: with 3 rows, from position 2 to 1.
    if (m_pos > 0) {
        --m_pos;
        m_bof = false;
    } else {
        if (m_dropped > 0)
            checkScrollable("Prior");
        m_bof = true;
    }
    updateCurrent();
}

// Counts from 1 and includes dropped rows: 4 dropped and position 0 give 5. An empty set gives 0,
// a closed set or a row being inserted gives -1.
int DataSet::RecNo() const
{
    if (!m_active || m_state == DataSetState::Insert)
        return -1;
    return viewSize() == 0 ? 0 : int(m_dropped + m_pos) + 1;
}

// Counts the rows of the view, after any filter. This reads the select to its end, which the
// const_cast permits, so the first call can be slow. A forward-only set cannot count without
// losing rows and gives -1.
int DataSet::RecordCount() const
{
    if (!m_active)
        return -1;
    if (m_dropRows)
        return -1;
    const_cast<DataSet *>(this)->FetchAll();
    return int(viewSize());
}

void DataSet::SetRecNo(int recNo)
{
    checkBrowseMode();
    if (recNo < 1)
        return;
    if (m_dropRows) {
        if (size_t(recNo) <= m_dropped)
            checkScrollable("Moving back");
        // Walks forward row by row. From record 10, with 9 dropped and 1 held, to record 12, Next
        // runs twice, m_dropped becomes 11, and the position below is 12 - 1 - 11 = 0. A number
        // past the end leaves the cursor at the end.
        while (size_t(recNo) > m_dropped + viewSize() && m_pending.isValid() && !m_eof)
            Next();
        if (size_t(recNo) > m_dropped + viewSize())
            return;
        m_pos = size_t(recNo) - 1 - m_dropped;
    } else {
        // Fetches only what is missing: for record 300 with 128 rows held, 172 more. If the select
        // ends before that, the cursor does not move.
        if (size_t(recNo) > viewSize() && m_pending.isValid())
            fetchRows(size_t(recNo) - viewSize());
        if (size_t(recNo) > viewSize())
            return;
        m_pos = size_t(recNo - 1);
    }
    m_bof = m_eof = false;
    updateCurrent();
}

// Goes to the first row in view order whose fields match all the key values, and returns false
// with the position unchanged if there is none. The key values are converted once, by field type,
// before the rows are scanned.
bool DataSet::Locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options)
{
    checkBrowseMode();
    checkScrollable("Locate");
    FetchAll();
    std::vector<Field *> fields;
    for (const QString &name : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            fields.push_back(FieldByName(name.trimmed()));
    if (fields.empty())
        throw EDatabaseError(QStringLiteral("No key fields to locate by"));
    QVariantList values;
    if (keyValues.typeId() == QMetaType::QVariantList || keyValues.typeId() == QMetaType::QStringList)
        values = keyValues.toList();
    else
        values << keyValues;
    if (values.size() != qsizetype(fields.size()))
        throw EDatabaseError(QStringLiteral("Locate needs one value for each key field"));

    const Qt::CaseSensitivity cs = options & loCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options & loPartialKey;
    // A key value prepared for comparison: either text or a number, with raw as the number in
    // Currency's fixed-point form.
    struct Key
    {
        int column;
        bool isNull;
        bool textMode;
        bool boolMode;
        bool money;
        QString text;
        double number;
        qint64 raw;
    };
    std::vector<Key> keys;
    for (size_t k = 0; k < fields.size(); ++k) {
        const Field *f = fields[k];
        const QVariant &v = values[qsizetype(k)];
        Key key{f->Index(), !v.isValid() || v.isNull(), false, false, false, {}, 0, 0};
        if (!key.isNull) {
            const FieldType type = f->DataType();
            const bool textValue = v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
            if (type == FieldType::String || type == FieldType::Blob || (type == FieldType::Unknown && textValue)) {
                key.textMode = true;
                key.text = v.toString();
            } else {
                std::optional<double> n;
                // Values become the number form that cells are compared in: dates through jetdate,
                // and true as -1.
                if (v.typeId() == QMetaType::QDate)
                    n = jetdate::fromDate(v.toDate());
                else if (v.typeId() == QMetaType::QDateTime)
                    n = jetdate::fromDateTime(v.toDateTime());
                else if (v.typeId() == QMetaType::Bool)
                    n = v.toBool() ? -1 : 0;
                else if (textValue)
                    n = type == FieldType::DateTime  ? detail::parseDateTime(v.toString())
                        : type == FieldType::Boolean ? std::optional<double>(detail::parseBoolean(v.toString()).value_or(false) ? -1 : 0)
                                                     : detail::parseFloat(v.toString());
                else
                    n = v.toDouble();
                if (!n)
                    return false; // a value of another kind matches no row
                key.number = *n;
                key.boolMode = type == FieldType::Boolean;
                key.money = type == FieldType::Currency;
                // Money is compared in fixed-point form, so a sum of 0.1 and 0.2 matches 0.3 in
                // spite of the error in the doubles.
                key.raw = Currency::fromDouble(*n).raw;
            }
        }
        keys.push_back(std::move(key));
    }

    for (size_t i = 0, n = viewSize(); i < n; ++i) {
        const quint32 row = viewRow(i);
        bool all = true;
        for (const Key &key : keys) {
            const Cell c = storedCell(row, key.column);
            bool match;
            if (key.isNull)
                match = c.kind == CellKind::Null;
            else if (c.kind == CellKind::Null)
                match = false;
            else if (key.textMode) {
                // A text key is compared with a number as it prints with up to 15 digits: a stored
                // 2.50 matches "2.5", not "2.50".
                const QString text = c.kind == CellKind::Text || c.kind == CellKind::Blob
                                         ? cellText(c)
                                         : QString::number(cellNumber(c), 'g', 15);
                match = partial ? text.startsWith(key.text, cs) : text.compare(key.text, cs) == 0;
            } else if (!isNumberKind(c.kind)) {
                // A number key against a cell that holds text: the text is parsed, and one that is
                // not a number does not match.
                const auto n = detail::parseFloat(cellText(c));
                match = n && *n == key.number;
            } else if (key.boolMode) {
                // Any number but 0 counts as true, so a key of true finds both 1 and -1.
                match = (cellNumber(c) != 0) == (key.number != 0);
            } else if (key.money) {
                match = (c.kind == CellKind::Money ? c.i : Currency::fromDouble(cellNumber(c)).raw) == key.raw;
            } else {
                match = cellNumber(c) == key.number;
            }
            if (!match) {
                all = false;
                break;
            }
        }
        if (all) {
            m_pos = i;
            m_bof = m_eof = false;
            updateCurrent();
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------------------------------------------------
// Filter and sort

void DataSet::SetFilter(const QString &filter)
{
    if (m_active)
        checkBrowseMode();
    // Parsed before anything changes, so a filter text that cannot be parsed throws and leaves the
    // old filter in force. On a closed or unfiltered set, the text is kept and parsed when it is
    // first needed.
    std::unique_ptr<detail::RowFilter> parsed;
    if (m_active && m_filtered && !filter.trimmed().isEmpty())
        parsed = std::make_unique<detail::RowFilter>(filter, *this);
    m_filterText = filter;
    m_filter = std::move(parsed);
    if (m_active)
        applyView();
}

void DataSet::SetFiltered(bool filtered)
{
    if (m_active)
        checkBrowseMode();
    std::unique_ptr<detail::RowFilter> parsed;
    // A filter that is already parsed is used again; SetFilter clears m_filter when the text
    // changes, so it cannot belong to an older text.
    if (m_active && filtered && !m_filterText.trimmed().isEmpty() && !m_filter)
        parsed = std::make_unique<detail::RowFilter>(m_filterText, *this);
    m_filtered = filtered;
    if (parsed)
        m_filter = std::move(parsed);
    if (m_active)
        applyView();
}

struct detail::SortKey
{
    int column;
    bool descending;
};

void DataSet::SetSort(const QString &sort)
{
    checkBrowseMode();
    // Parse before anything changes: a bad sort text leaves the order as it was.
    for (const QString &part : sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString item = part.trimmed();
        if (item.isEmpty())
            continue;
        static const QRegularExpression direction(QStringLiteral("\\s+(asc|desc)$"), QRegularExpression::CaseInsensitiveOption);
        item.remove(direction);
        item = item.trimmed();
        if (item.startsWith(QLatin1Char('[')) && item.endsWith(QLatin1Char(']')))
            item = item.mid(1, item.size() - 2);
        // Called for its failure on an unknown name; the field itself is looked up again in
        // applyView.
        FieldByName(item);
    }
    m_sortText = sort;
    applyView();
}

// The stored rows that are not deleted, in the select's order with inserted rows at the end. Until
// the first Delete these are simply all rows from 0 up; after it, m_order lists them.
std::vector<quint32> DataSet::liveRows() const
{
    if (m_deleted)
        return m_order;
    std::vector<quint32> rows(m_rowCount);
    std::iota(rows.begin(), rows.end(), 0u);
    return rows;
}

// Rebuilds the view from the live rows, the filter and the sort, then puts the cursor on the first
// row.
void DataSet::applyView()
{
    m_view.clear();
    const bool filtering = m_filtered && !m_filterText.trimmed().isEmpty();
    const bool sorting = !m_sortText.trimmed().isEmpty();
    if (filtering || sorting) {
        if (m_dropRows)
            checkScrollable(filtering ? "A filter" : "A sort");
        FetchAll();
    }
    // While rows are still pending the view is the identity: a filter or sort has just read them
    // all, and so does Delete. Rows fetched later therefore need no entry in m_view.
    m_identity = !filtering && !sorting && !m_deleted;
    if (filtering) {
        if (!m_filter)
            m_filter = std::make_unique<detail::RowFilter>(m_filterText, *this);
        for (quint32 row : liveRows())
            if (m_filter->matches(row))
                m_view.push_back(row);
    } else if (!m_identity) {
        m_view = liveRows();
    }

    std::vector<detail::SortKey> keys;
    for (const QString &part : m_sortText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString item = part.trimmed();
        if (item.isEmpty())
            continue;
        bool descending = false;
        const qsizetype space = item.lastIndexOf(QLatin1Char(' '));
        // The last word is cut off only if it is a direction: "Order Date desc" gives "Order Date"
        // descending, while "Order Date" stays whole.
        if (space > 0) {
            const QString word = item.mid(space + 1);
            if (word.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0
                || word.compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0) {
                descending = word.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
                item = item.left(space).trimmed();
            }
        }
        if (item.startsWith(QLatin1Char('[')) && item.endsWith(QLatin1Char(']')))
            item = item.mid(1, item.size() - 2);
        keys.push_back({FieldByName(item)->Index(), descending});
    }
    if (!keys.empty()) {
        // Texts of the text keys, decoded once per row.
        const size_t storedRows = m_rowCount;
        std::vector<std::vector<QString>> texts(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            bool anyText = false;
            for (quint32 row : m_view)
                if (storedCell(row, keys[k].column).kind == CellKind::Text) {
                    anyText = true;
                    break;
                }
            if (!anyText)
                continue;
            // Indexed by stored row, not by view position, because the comparison gets stored row
            // numbers while the sort moves them about.
            texts[k].resize(storedRows);
            for (quint32 row : m_view) {
                const Cell c = storedCell(row, keys[k].column);
                if (c.kind == CellKind::Text)
                    texts[k][row] = cellText(c);
            }
        }
        auto compareRows = [&](quint32 a, quint32 b) {
            for (size_t k = 0; k < keys.size(); ++k) {
                const Cell ca = storedCell(a, keys[k].column);
                const Cell cb = storedCell(b, keys[k].column);
                int cmp = 0;
                const bool nullA = ca.kind == CellKind::Null, nullB = cb.kind == CellKind::Null;
                if (nullA || nullB) {
                    // NULLs come first in ascending order and, since the sign is turned below,
                    // last in descending order.
                    cmp = nullA == nullB ? 0 : (nullA ? -1 : 1);
                } else if (isNumberKind(ca.kind) && isNumberKind(cb.kind)) {
                    if (m_fields[size_t(keys[k].column)]->DataType() == FieldType::Currency) {
                        // As the values read: rows whose money reads equal keep their order.
                        const qint64 x = ca.kind == CellKind::Money ? ca.i : Currency::fromDouble(cellNumber(ca)).raw;
                        const qint64 y = cb.kind == CellKind::Money ? cb.i : Currency::fromDouble(cellNumber(cb)).raw;
                        cmp = x < y ? -1 : (x > y ? 1 : 0);
                    } else if (ca.kind == CellKind::Money && cb.kind == CellKind::Money)
                        cmp = ca.i < cb.i ? -1 : (ca.i > cb.i ? 1 : 0);
                    else if (ca.kind == CellKind::Int && cb.kind == CellKind::Int)
                        cmp = ca.i < cb.i ? -1 : (ca.i > cb.i ? 1 : 0);
                    else {
                        // Numbers of mixed kinds are compared as doubles. Two integers take the
                        // branch above, because doubles cannot tell 9007199254740992 from
                        // 9007199254740993.
                        const double x = cellNumber(ca), y = cellNumber(cb);
                        cmp = x < y ? -1 : (x > y ? 1 : 0);
                    }
                } else if (isNumberKind(ca.kind) != isNumberKind(cb.kind)) {
                    cmp = isNumberKind(ca.kind) ? -1 : 1; // numbers before texts
                } else if (!texts[k].empty()) {
                    // A blob in a column that also holds texts has no decoded text here and sorts
                    // as an empty one.
                    cmp = QString::compare(texts[k][a], texts[k][b], Qt::CaseInsensitive);
                } else {
                    // No text in this column, so both cells are blobs and are compared byte by
                    // byte.
                    cmp = cellBytes(ca).compare(cellBytes(cb));
                }
                if (cmp != 0)
                    return keys[k].descending ? cmp > 0 : cmp < 0;
            }
            return false;
        };
        // Stable, so rows with equal keys keep the order of the select.
        std::stable_sort(m_view.begin(), m_view.end(), compareRows);
    }

    m_pos = 0;
    m_bof = true;
    m_eof = viewSize() == 0;
    updateCurrent();
}

// ------------------------------------------------------------------------------------------------
// Changes

void DataSet::Edit()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    if (!m_editable)
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    // With no row to edit, editing starts a new one.
    if (viewSize() == 0) {
        Append();
        return;
    }
    // The row must be in the store before it is copied into the buffer; on a forward-only walk it
    // may still be only in the statement.
    storeStatementRow();
    const size_t n = m_columns.size();
    const quint32 row = viewRow(m_pos);
    m_buffer.resize(n);
    for (size_t c = 0; c < n; ++c)
        m_buffer[c] = storedCell(row, int(c));
    m_changed.assign(n, false);
    m_modified = false;
    m_state = DataSetState::Edit;
    updateCurrent();
}

// Starts a row in the buffer with all cells NULL. m_pos does not move, so Cancel returns to the
// row that was current before.
void DataSet::Append()
{
    checkBrowseMode();
    if (!m_editable)
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    FetchAll(); // the new row comes after every row of the select
    m_buffer.assign(m_columns.size(), Cell{});
    m_changed.assign(m_columns.size(), false);
    m_modified = false;
    m_state = DataSetState::Insert;
    updateCurrent();
}

void DataSet::Cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    // Nothing has reached the database or the stored rows before Post, so dropping the buffer
    // undoes the edit.
    m_state = DataSetState::Browse;
    m_buffer.clear();
    m_changed.clear();
    m_modified = false;
    updateCurrent();
}

void DataSet::bindCell(Statement &statement, int index, const Cell &cell) const
{
    switch (cell.kind) {
    case CellKind::Null: statement.bindNull(index); break;
    case CellKind::Int: statement.bindInt(index, cell.i); break;
    case CellKind::Real: statement.bindDouble(index, cell.d); break;
    // Money goes to the database as a plain double: at a scale of 10000, a raw value of 12500 is
    // bound as 1.25.
    case CellKind::Money: statement.bindDouble(index, double(cell.i) / double(Currency::Scale)); break;
    case CellKind::Text: statement.bindText(index, cellText(cell)); break;
    case CellKind::Blob: statement.bindBlob(index, cellBytes(cell).toByteArray()); break;
    }
}

QString DataSet::qualifiedBaseTable() const
{
    // The database is named as well, because an attached database can have a table of the same
    // name.
    return (m_baseDatabase.isEmpty() ? QString() : quoteIdentifier(m_baseDatabase) + QLatin1Char('.'))
           + quoteIdentifier(m_baseTable);
}

// Reads the written row into the buffer again, because column affinity, defaults and triggers can
// make the stored values differ from those bound. Fields without an origin column keep what the
// buffer holds.
void DataSet::readBack(qint64 rowId)
{
    QStringList names;
    std::vector<size_t> fields;
    for (size_t f = 0; f < m_columns.size(); ++f)
        if (!m_columns[f].originColumn.isEmpty()) {
            names << quoteIdentifier(m_columns[f].originColumn);
            fields.push_back(f);
        }
    if (fields.empty())
        return;
    const QString table = qualifiedBaseTable();
    Statement s = m_connection->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?1").arg(names.join(QLatin1Char(',')), table));
    s.bindInt(1, rowId);
    if (s.step())
        for (size_t k = 0; k < fields.size(); ++k)
            m_buffer[fields[k]] = readCell(s.handle(), int(k));
}

// Writes the buffer to the database first and to the stored row afterwards. A statement that
// throws leaves the state and the buffer as they were, so the caller can correct the values or
// cancel.
void DataSet::Post()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    if (!m_connection)
        throw EOleException(QStringLiteral("The connection is not open."));

    // The changed columns; a column shown twice is written once, from its last field.
    std::vector<size_t> columns;
    QSet<QString> seen;
    // Runs from the last field to the first, so the last field wins: if fields 1 and 4 show the
    // same column and both changed, 4 is written. Inserting at the front brings the list back into
    // field order.
    for (size_t f = m_columns.size(); f-- > 0;) {
        if (!m_changed[f] || m_columns[f].originColumn.isEmpty())
            continue;
        if (!seen.contains(m_columns[f].originColumn.toLower())) {
            seen.insert(m_columns[f].originColumn.toLower());
            columns.insert(columns.begin(), f);
        }
    }
    const QString table = qualifiedBaseTable();
    if (m_state == DataSetState::Edit) {
        const quint32 row = viewRow(m_pos);
        if (!columns.empty()) {
            QStringList sets;
            // Two columns give a=?1,b=?2 and leave ?3 for the rowid. An edit without changed
            // columns runs no SQL at all.
            for (size_t k = 0; k < columns.size(); ++k)
                sets << QStringLiteral("%1=?%2").arg(quoteIdentifier(m_columns[columns[k]].originColumn)).arg(k + 1);
            Statement s = m_connection->prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?%3")
                                                    .arg(table, sets.join(QLatin1Char(',')))
                                                    .arg(columns.size() + 1));
            for (size_t k = 0; k < columns.size(); ++k)
                bindCell(s, int(k + 1), m_buffer[columns[k]]);
            s.bindInt(int(columns.size() + 1), rowIdOf(row));
            // No row changed means that the rowid is no longer in the table.
            if (s.run() == 0)
                throw EOleException(QStringLiteral(
                    "Row cannot be located for updating. Some values may have been changed since it was last read."));
            readBack(rowIdOf(row));
        }
        for (size_t c = 0; c < m_buffer.size(); ++c)
            setStoredCell(row, int(c), m_buffer[c]);
    } else {
        QString sql;
        // An insert without any set column still makes a row, which gets the table's defaults.
        if (columns.empty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        } else {
            QStringList names, params;
            for (size_t k = 0; k < columns.size(); ++k) {
                names << quoteIdentifier(m_columns[columns[k]].originColumn);
                params << QStringLiteral("?%1").arg(k + 1);
            }
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, names.join(QLatin1Char(',')), params.join(QLatin1Char(',')));
        }
        Statement s = m_connection->prepare(sql);
        for (size_t k = 0; k < columns.size(); ++k)
            bindCell(s, int(k + 1), m_buffer[columns[k]]);
        s.run();
        // Taken before anything else runs on the connection, since a later insert would replace
        // it.
        const qint64 rowId = m_connection->lastInsertRowId();
        readBack(rowId);
        // The row is added only after the insert and the read-back have succeeded, so a failure
        // leaves no half-filled row in the set.
        const quint32 row = appendRow();
        for (size_t c = 0; c < m_buffer.size(); ++c)
            setStoredCell(row, int(c), m_buffer[c]);
        // The rowid goes into the extra cell after the fields, so that a later Edit or Delete
        // finds the new row.
        Cell id{};
        id.kind = CellKind::Int;
        id.i = rowId;
        setStoredCell(row, int(m_columns.size()), id);
        // m_order is in use only after a Delete; until then liveRows counts the new row by itself.
        if (m_deleted)
            m_order.push_back(row);
        // The new row goes to the end of the view without being filtered or sorted; it takes its
        // proper place when applyView next runs.
        if (!m_identity)
            m_view.push_back(row);
        m_pos = viewSize() - 1;
    }
    m_state = DataSetState::Browse;
    m_buffer.clear();
    m_changed.clear();
    m_modified = false;
    m_bof = m_eof = false;
    updateCurrent();
}

// Deletes the current row in the database, then takes it out of the lists; its stored cells stay
// where they are. In Insert state it merely drops the new row, and changes of an open edit are
// discarded, not posted.
void DataSet::Delete()
{
    checkActive();
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    Cancel();
    if (!m_editable)
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (viewSize() == 0)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // All rows have to be held before m_order is made, because rows fetched afterwards would be
    // missing from it.
    FetchAll();
    const quint32 row = viewRow(m_pos);
    const QString table = qualifiedBaseTable();
    Statement s = m_connection->prepare(QStringLiteral("DELETE FROM %1 WHERE rowid=?1").arg(table));
    s.bindInt(1, rowIdOf(row));
    s.run();
    if (!m_deleted) {
        // Filled before the flag is set: with m_deleted already true, liveRows would return the
        // still empty m_order.
        m_order = liveRows();
        m_deleted = true;
    }
    m_order.erase(std::find(m_order.begin(), m_order.end(), row));
    if (m_identity) {
        m_view = m_order;
        m_identity = false;
    } else {
        m_view.erase(m_view.begin() + ptrdiff_t(m_pos));
    }
    // The cursor lands on the row after the deleted one. If the last row was deleted it steps
    // back: with 5 rows at position 4, 4 remain and the position becomes 3.
    if (m_pos >= viewSize() && m_pos > 0)
        --m_pos;
    m_bof = false;
    m_eof = viewSize() == 0;
    if (viewSize() == 0)
        m_bof = true;
    updateCurrent();
}

} // namespace jet
