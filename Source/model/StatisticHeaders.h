#pragma once
// The transaction headers that a walk of statement lines looks up, read once in file order into
// memory: per header ID its kind and person, for the headers whose person a report's filter keeps.
// A walk that joined each line to its header would read the headers in the random order of the
// lines; this reads each page of the table once. Dense IDs go into a vector, IDs far apart into a
// hash.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <vector>

namespace jet {
class Connection;
}
struct sqlite3_value;

namespace statisticwalk {

// The kind of a header whose TransType is NULL.
inline constexpr qint16 NullKind = std::numeric_limits<qint16>::min();

struct THeader
{
    qint32 Person = 0;
    qint16 Kind = NullKind; // TransType
};

// Values kept per ID of a span of IDs: in a table over the span when it is at most MaxSpan IDs wide
// (the IDs of a book are mostly dense), else and for IDs outside it in a hash.
template <class T>
class TIdTable
{
public:
    void Reset(qint64 First, qint64 Last, qint64 MaxSpan)
    {
        m_first = First;
        m_dense.clear();
        m_kept.clear();
        m_sparse.clear();
        if (Last >= First && Last - First < MaxSpan) {
            m_dense.assign(size_t(Last - First + 1), T{});
            m_kept.assign(m_dense.size(), 0);
        }
    }
    void Put(qint64 ID, const T &Value)
    {
        if (dense(ID)) {
            m_dense[size_t(ID - m_first)] = Value;
            m_kept[size_t(ID - m_first)] = 1;
        } else {
            m_sparse.insert(ID, Value);
        }
    }
    // The value put for ID, else null.
    const T *Find(qint64 ID) const
    {
        if (dense(ID))
            return m_kept[size_t(ID - m_first)] ? &m_dense[size_t(ID - m_first)] : nullptr;
        const auto it = m_sparse.constFind(ID);
        return it == m_sparse.cend() ? nullptr : &*it;
    }

private:
    bool dense(qint64 ID) const { return !m_dense.empty() && ID >= m_first && ID - m_first < qint64(m_dense.size()); }

    qint64 m_first = 0;
    std::vector<T> m_dense;
    std::vector<quint8> m_kept; // 1 where a value was put (bytes: cheaper to test than bits)
    QHash<qint64, T> m_sparse;
};

// The IDs of the money objects (ObjectTypeID 1): the objects whose lines an income and expense walk
// sums. SQL holds the statement while it runs (for the error log).
QSet<int> ReadMoneyObjects(jet::Connection *Db, QString &SQL);
// Whether every line of the book with a date (of any type) lies in From..To: the lines of the
// period are then the lines with a date. Two look-ups in the dates' index. SQL as above.
bool EveryDatedLineWithin(jet::Connection *Db, QString &SQL, double From, double To);
// Hands the values of each row of a walk to Take from inside one step of a statement, in the order
// Order, rather than returning each row and reading its columns one call at a time (the calls cost
// as much as the rest of a row's work):
//   SELECT 1 <From> AND CASE WHEN <Guard> THEN <Take's function>(<Values>) END ORDER BY <Order>
// From (FROM and WHERE) holds the conditions the plan finds the rows by, Guard (empty for none)
// those tested row by row; Binds are bound as ?1, ?2, ... False, with nothing handed, where the
// plan would sort the rows or read the lines otherwise than from the covering index Index: the
// caller then reads them row by row. A failure of Take stops the statement and is thrown on.
// SQL as above.
bool ReadInPlace(jet::Connection *Db, QString &SQL, const QString &Values, const QString &From, const QString &Guard,
                 const QString &Order, const std::vector<double> &Binds, const char *Index,
                 const std::function<void(sqlite3_value **)> &Take);
// The names of the kinds of transaction by their IDs (a NULL name is a null text). SQL as above.
QHash<int, QString> ReadKindNames(jet::Connection *Db, QString &SQL);

// Which transaction headers of a span of IDs exist, from the table's keys alone (no row is
// decoded): a count of the span when it has no gap (the usual case), else its IDs.
class THeaderIds
{
public:
    // SQL holds each statement while it runs (for the error log). Throws what the connection throws.
    void Read(jet::Connection *Db, QString &SQL, qint64 First, qint64 Last);
    bool Has(qint64 ID) const { return m_whole ? ID >= m_first && ID <= m_last : m_ids.Find(ID) != nullptr; }

private:
    bool m_whole = false; // every ID of the span exists
    qint64 m_first = 0, m_last = -1;
    TIdTable<quint8> m_ids;
};

class TKeptHeaders
{
public:
    // The headers with First <= ID <= Last whose PersonID passes "PersonID <PersonNot> IN
    // (<PersonList>)" (a NULL person never passes). SQL holds each statement while it runs (for the
    // error log). WithTexts: each header's description as the income and expense select shows it
    // (Text). Throws what the connection throws.
    void Read(jet::Connection *Db, const QString &PersonNot, const QString &PersonList, QString &SQL,
              qint64 First = std::numeric_limits<qint64>::min(), qint64 Last = std::numeric_limits<qint64>::max(),
              bool WithTexts = false);
    // The header ID when it is kept, else null.
    const THeader *Find(qint64 ID) const { return m_headers.Find(ID); }
    // The description of a kept header read WithTexts: trimmed of blanks; for a goods purchase or
    // sale (39, 40) the goods' name before it (empty when either is missing). Each text is held once.
    const QString &Text(qint64 ID) const
    {
        const qint32 *place = m_textOf.Find(ID);
        return m_texts.at(place ? *place : 0);
    }

private:
    TIdTable<THeader> m_headers;
    // Read WithTexts: each header's place in m_texts (none: 0, the empty text).
    TIdTable<qint32> m_textOf;
    QStringList m_texts;
};

} // namespace statisticwalk
