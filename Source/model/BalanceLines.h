#pragma once
// The read behind TStatistic::ReadBalances: the lines of the chosen accounts summed per account,
// person and object, over the SQLite C API so that the same read can run on a worker thread with a
// connection of its own.
//
// A read can be started early (StartBalancePrefetch): the book's open starts the read the first
// window needs while the open loads its caches, and the window's ReadBalances takes the sums
// instead of reading the lines again. The worker reads the state the book had when the read was
// started; the sums are taken only while the book's connection has changed nothing since and no
// other connection has written to the book. Otherwise the caller reads the lines itself.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <map>
#include <tuple>

struct sqlite3;

namespace balancelines {

// One read: the lines' select (its filters written in) and the whole days bound to it.
struct TRead
{
    QByteArray Sql;
    double End = 0;   // ?1: the last day of the lines
    double Begin = 0; // ?2: the first day of the period
    // ?3 and ?4 are the first and the last-but-one row id of the lines, bound per part.
    // A read that the book's checkpoint of line sums (BalanceMark.h) can serve: the same columns
    // from the checkpoint's sums, amounts and costs in ten-thousandths (MarkSql), and Sql through
    // the date index for the lines dated after ?5 (DatedSql). Empty: every line is read.
    QByteArray MarkSql;
    QByteArray DatedSql;
    // Sql through the date index for the lines dated from ?2 up to ?5: the lines of a checkpoint
    // that fall in the period, when the period begins on or before its last day. Empty: such a
    // read takes every line.
    QByteArray PeriodSql;
    bool Period = false; // whether the sums over the period from Begin are asked for
    bool operator==(const TRead &) const = default;
};

struct TAccount
{
    QString Name;
    int Type = 0;
    int Curr = 0;
};

// The sums of one account, person and object in each row set of TBalanceRows; Has tells which
// sets it is in (a group with lines whose amounts cancel out is still a row).
struct TSums
{
    unsigned Has = 0;
    qint64 UpTo = 0, UpToCost = 0, Period = 0, PeriodCost = 0, Asset = 0, AssetCost = 0, Cash = 0;
};

using TKey = std::tuple<int, int, int>; // account, person, object

struct TLineSums
{
    std::map<TKey, TSums> Sums;
    QHash<int, TAccount> Accounts; // every account of the book
    bool Overflowed = false;       // a sum went beyond what a Currency holds and stopped at its end
};

// Reads the accounts and the lines of Read on Main: the checkpoint and the lines it does not cover
// when the book has one that serves Read, else a large book in parts side by side (see
// ReadParts.h). False when a statement fails or is interrupted (Error says why); Out is then
// incomplete.
bool SumLines(sqlite3 *Main, const TRead &Read, TLineSums &Out, QString &Error);

// The changes Main made that change no figure (a checkpoint of the sums written): a prefetch
// started before them stays good.
void ExcuseOwnWrites(sqlite3 *Main, qint64 Changes);

// Starts Read on worker threads, on read-only connections of their own to the file of Main, from
// the state Main sees now. A prefetch started before is dropped. Nothing starts while Main is
// inside a transaction.
void StartBalancePrefetch(const TRead &Read, sqlite3 *Main);
// The sums of a prefetch of Read on Main, waiting for its worker: true when there is one and the
// book has not changed since it started (the prefetch is then used up). A prefetch of another
// read stays for its own caller; one whose book has changed is dropped.
bool TakeBalancePrefetch(const TRead &Read, sqlite3 *Main, TLineSums &Out);
// Stops and forgets a prefetch (the book closes).
void DropBalancePrefetch();
// Whether a prefetch waits to be taken (tests).
bool HasBalancePrefetch();

} // namespace balancelines
