#pragma once
// A checkpoint of the statement lines' sums kept in the book, so that an open reads the checkpoint
// and only the lines it does not cover instead of every line.
//
// TBBalanceMark holds one row: the last line ID (LastLineID) and the last day (LastDay) the
// checkpoint covers, a generation (Gen) and the generation whose sums are stored (MadeGen).
// TBBalanceSums holds the sums of the covered lines, the lines with ID <= LastLineID and TransDate
// <= LastDay whose transaction exists, per account, person (the transaction's), object and kind of
// line (Kind: 0 a line of an ordinary transaction, 1 of a warrant given up (kind 65), 2 the
// category-23 line of a warrant given up, 3 of a transaction without a kind), in the book's
// ten-thousandths. Triggers on TBStatement and TBTransaction raise Gen whenever a covered line could
// change, whichever connection writes; the sums are valid only while MadeGen = Gen. Before the first
// checkpoint LastLineID is -1 and the triggers do nothing.
// TBBalanceCatSums holds the same lines' sums per account, object, category and header kind
// (CatKind), with the count of the lines that are not 0: what the income and expense pages need
// of a line when they read none of the covered ones. It is written with TBBalanceSums; a book that
// got the table only now has its checkpoint made invalid, so empty sums are never taken for made.
//
// A checkpoint is made in three steps: Start (one write: the new bounds, Gen raised, the sums
// cleared), a read of every line that sums the covered ones apart, begun after Start, and Finish,
// which stores the sums only when Gen is still what Start left. A covered line changed in between
// leaves no valid checkpoint.
#include <QByteArray>
#include <QString>

#include "ReadParts.h"

#include <array>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace balancemark {

struct TMark
{
    qint64 Gen = 0;
    qint64 MadeGen = -1;
    qint64 LastLineID = -1;
    double LastDay = 0;
    bool Valid() const { return LastLineID >= 0 && MadeGen == Gen; }
    bool operator==(const TMark &) const = default;
};

// Kinds of covered lines (TBBalanceSums.Kind).
enum : int { PlainLine = 0, GivenUpLine = 1, GivenUpRightLine = 2, NoKindLine = 3 };
// The Kind of a line from its transaction's kind and its category as SQL compares the stored
// values: TypeIsNull for a transaction without a kind (NULL), TypeIs65 only for a kind stored as the
// integer 65, CategoryIs23 only for a category stored as the integer 23.
constexpr int LineKind(bool TypeIsNull, bool TypeIs65, bool CategoryIs23)
{
    return TypeIsNull ? NoKindLine : !TypeIs65 ? PlainLine : CategoryIs23 ? GivenUpRightLine : GivenUpLine;
}

// The covered sums, per (account, person, object, kind); a NULL person is NullPerson.
inline constexpr qint64 NullPerson = std::numeric_limits<qint64>::min();
using TKey = std::tuple<int, qint64, int, int>;
struct TSums
{
    qint64 Lines = 0, Amount = 0, Cost = 0;
};
using TSumMap = std::map<TKey, TSums>;

// The header kinds the income and expense pages count apart (TBBalanceCatSums.Kind): every other
// kind is OtherKind, a NULL kind NullKindLine, the instalments their own numbers.
enum : int { OtherKind = 0, NullKindLine = -1, InstalmentPaidLine = 37, InstalmentReceivedLine = 38 };
// The CatKind of a header kind as SQL's "TransType IN (37,38)" and "TransType IS NULL" find it:
// IsNumber for a value stored as an integer or a real.
constexpr int CatKind(bool TypeIsNull, bool IsNumber, double Type)
{
    return TypeIsNull ? NullKindLine : IsNumber && Type == 37 ? InstalmentPaidLine : IsNumber && Type == 38 ? InstalmentReceivedLine : OtherKind;
}
// The covered sums per (account, object, category, CatKind); a NULL category is NullCategory.
inline constexpr int NullCategory = std::numeric_limits<int>::min();
using TCatKey = std::tuple<int, int, int, int>;
struct TCatSums
{
    qint64 Lines = 0, NonZero = 0, Amount = 0;
};
using TCatSumMap = std::map<TCatKey, TCatSums>;

// The statements that make the tables, the mark's row and the triggers, each on its own; the
// template book's schema holds the same.
const std::vector<QByteArray> &SchemaStatements();

// Adds what a book lacks of the tables and triggers, in one write; a trigger made anew (a book
// that had none, a table rebuilt without them) makes any checkpoint invalid. Nothing is written to
// a book that has them all, nor to a book opened read-only. False with Error when the book refuses.
bool Ensure(sqlite3 *Db, QString &Error);

// The mark as Db reads it now; false when the book has none.
bool ReadMark(sqlite3 *Db, TMark &Mark);

// Whether the book's checkpoint (read into Mark) holds every covered line of a period from From to
// To: a valid checkpoint whose last day lies within the period, and no line of the book dated before
// From. False while the checkpoint is ignored, and when the book cannot answer.
bool CoversWholePeriod(sqlite3 *Db, double From, double To, TMark &Mark);

// The last day a checkpoint made on Today covers: the day before the month of Today began.
double CoverDay(double Today);

// Whether a checkpoint should be made on Today: none is valid, it covers another day than
// CoverDay(Today), or many lines were added after it.
bool WantsNew(sqlite3 *Db, const TMark &Mark, double Today);

// Step one (Db outside a transaction, writable): the bounds (the largest line ID, Day), Gen
// raised, the sums cleared; Started is the mark as written. False with Error when it was not
// written (nothing then changed).
bool Start(sqlite3 *Db, double Day, TMark &Started, QString &Error);
// The last step: stores Sums, CatSums and MadeGen = Gen only when Gen is still Started.Gen. False
// when it was not stored (a covered line changed, or the book refused; Error then says why).
bool Finish(sqlite3 *Db, const TMark &Started, const TSumMap &Sums, const TCatSumMap &CatSums, QString &Error);

// Whether the book's TBBalanceCatSums count the lines TBBalanceSums count (read within the read
// that takes the mark): false for sums some other writer left behind.
bool CatSumsAgree(sqlite3 *Db);

// The covered sums of one read as it goes; AddTo adds them into the ordered map that Finish
// stores. A line finds its sums among the keys used last (a few slots in front of the hash map:
// a book's lines come in runs of few accounts and objects), so most lines spend no division of the
// hash map's look-up.
class TCoveredSums
{
public:
    void Add(const TKey &Key, qint64 Amount, qint64 Cost, bool &Overflowed)
    {
        Slot &slot = m_recent[Hash{}(Key) % m_recent.size()];
        if (!slot.Sum || slot.Key != Key)
            slot = {Key, &m_sums[Key]}; // a node of the map stays where it is while the map grows
        TSums &sum = *slot.Sum;
        ++sum.Lines;
        readparts::AddSaturating(sum.Amount, Amount, Overflowed);
        readparts::AddSaturating(sum.Cost, Cost, Overflowed);
    }
    void AddTo(TSumMap &Sums, bool &Overflowed) const
    {
        for (const auto &[key, part] : m_sums) {
            TSums &sum = Sums[key];
            sum.Lines += part.Lines;
            readparts::AddSaturating(sum.Amount, part.Amount, Overflowed);
            readparts::AddSaturating(sum.Cost, part.Cost, Overflowed);
        }
    }

private:
    struct Hash
    {
        size_t operator()(const TKey &Key) const noexcept
        {
            const auto &[acct, person, object, kind] = Key;
            quint64 h = quint64(quint32(acct)) * 0x9E3779B97F4A7C15ULL;
            h ^= quint64(person) + 0x7F4A7C15ULL + (h << 6) + (h >> 2);
            h ^= (quint64(quint32(object)) << 2 | quint64(kind & 3)) + (h << 6) + (h >> 2);
            return size_t(h);
        }
    };
    struct Slot
    {
        TKey Key;
        TSums *Sum = nullptr;
    };
    std::unordered_map<TKey, TSums, Hash> m_sums;
    std::array<Slot, 64> m_recent{};
};

// The covered sums per category of one read as it goes (see TCoveredSums).
class TCoveredCatSums
{
public:
    void Add(const TCatKey &Key, qint64 Amount, bool &Overflowed)
    {
        if (!m_last || m_lastKey != Key) {
            m_last = &m_sums[Key];
            m_lastKey = Key;
        }
        ++m_last->Lines;
        if (Amount != 0)
            ++m_last->NonZero;
        readparts::AddSaturating(m_last->Amount, Amount, Overflowed);
    }
    void AddTo(TCatSumMap &Sums, bool &Overflowed) const
    {
        for (const auto &[key, part] : m_sums) {
            TCatSums &sum = Sums[key];
            sum.Lines += part.Lines;
            sum.NonZero += part.NonZero;
            readparts::AddSaturating(sum.Amount, part.Amount, Overflowed);
        }
    }

private:
    TCatSumMap m_sums; // a node stays where it is while the map grows
    TCatKey m_lastKey{};
    TCatSums *m_last = nullptr;
};

// A read transaction of its own on Db while it lives (a savepoint: also inside a transaction).
class TReadScope
{
public:
    explicit TReadScope(sqlite3 *Db);
    ~TReadScope();
    TReadScope(const TReadScope &) = delete;
    TReadScope &operator=(const TReadScope &) = delete;
    bool Ok() const { return m_ok; }

private:
    sqlite3 *m_db;
    bool m_ok = false;
};

// Tests: while it lives, no read uses a checkpoint and the open makes none.
class TIgnoreForTests
{
public:
    TIgnoreForTests();
    ~TIgnoreForTests();
    TIgnoreForTests(const TIgnoreForTests &) = delete;
    TIgnoreForTests &operator=(const TIgnoreForTests &) = delete;

private:
    bool m_saved = false;
};
// True while a TIgnoreForTests lives.
bool Ignored();

} // namespace balancemark
