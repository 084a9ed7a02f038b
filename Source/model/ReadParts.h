#pragma once
// One large table read in parts side by side: each part a range of row ids, the first read on the
// book's own connection, the others each on a read-only connection of its own (pinned at the state
// the book's connection sees) and a thread of its own. Sums made per part add up to the same sums.
#include <QString>

#include <functional>
#include <limits>
#include <vector>

struct sqlite3;

namespace readparts {

// The row ids From <= id < To.
struct TRange
{
    qint64 From = 0;
    qint64 To = 0;
};

// Every row id.
inline constexpr TRange AllRows{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};

// Adds Amount to Sum; a sum beyond what 64 bits hold stops at its end (and sets Overflowed) rather
// than wrap round to the other sign. The parts' sums, added the same way, give the same total.
inline void AddSaturating(qint64 &Sum, qint64 Amount, bool &Overflowed)
{
    if (__builtin_add_overflow(Sum, Amount, &Sum)) {
        Overflowed = true;
        Sum = Amount < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
}

// SQLite's message for a failed call on Db (or for Rc without a connection), with the code.
QString ErrorText(sqlite3 *Db, int Rc);

// Ranges that cover every row of Table, each of at least MinIds row ids, at most one per two cores
// of the machine and three in all. One range covering every row id when the table is smaller or
// cannot be measured.
std::vector<TRange> Split(sqlite3 *Db, const char *Table, qint64 MinIds);

// Split for the statement lines (TBStatement), at least 200,000 row ids a part.
std::vector<TRange> SplitLines(sqlite3 *Db);

// What Main has seen of other connections' changes (PRAGMA data_version); -1 when it cannot tell.
int DataVersion(sqlite3 *Main);

// A read-only connection to File (its native name) with a read transaction begun: it reads the
// state the file holds now until Unpin, whatever is written meanwhile. nullptr when it cannot be
// had; Rc and Message (SQLite's) then say why. Usable on one other thread. It reads through SQLite's
// own small page cache, never a memory map: a walk over the whole book (the shadow copy) would
// otherwise leave the book resident in the process while it runs.
sqlite3 *PinFile(const char *File, int &Rc, QString &Message);
// The same for the file of Main; Error is SQLite's message with the code.
sqlite3 *Pin(sqlite3 *Main, QString &Error);
// Ends the read transaction and closes the connection.
void Unpin(sqlite3 *Db);

// Runs Read(Db, Range, Index) for each of Ranges (more than one), the first on Main on this thread,
// the others each on a pinned connection and a thread of its own. True when every part read the
// state Main reads: Main writes nothing meanwhile (its thread is here), and a commit of another
// connection shows in Main's data version. False when the parts could not be read side by side
// or the book changed meanwhile: the caller then reads whole on Main.
bool ReadInParts(sqlite3 *Main, const std::vector<TRange> &Ranges,
                 const std::function<void(sqlite3 *Db, const TRange &Range, size_t Index)> &Read);

// Reads with Read (false when its part could not be read) the rows of Ranges in parts side by side
// (ReadInParts) when there are several; otherwise, or when a part failed or the book changed
// meanwhile, every row at once on Main as the one part 0. Resize(n) is told the number of parts
// before any is read. False when that read of every row failed.
bool ReadWholeOrInParts(sqlite3 *Main, const std::vector<TRange> &Ranges, const std::function<void(size_t Parts)> &Resize,
                        const std::function<bool(sqlite3 *Db, const TRange &Range, size_t Index)> &Read);

// Tests: while it lives, Split makes Parts ranges (of at least one row id each) on any machine.
class TPartsForTests
{
public:
    explicit TPartsForTests(int Parts);
    ~TPartsForTests();
    TPartsForTests(const TPartsForTests &) = delete;
    TPartsForTests &operator=(const TPartsForTests &) = delete;

private:
    int m_saved = 0;
};

} // namespace readparts
