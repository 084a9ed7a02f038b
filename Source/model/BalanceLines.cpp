#include "BalanceLines.h"

#include "Statistic.h"

#include "BalanceMark.h"
#include "Currency.h"
#include "ErrProcess.h"
#include "ReadParts.h"

#include <sqlite3.h>

#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

namespace balancelines {

namespace {

// A prepared statement that is finalized however the read ends.
struct Stmt
{
    sqlite3_stmt *s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

QString textOf(sqlite3_stmt *S, int Column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(S, Column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(S, Column)) : QString();
}

// The accounts of the book into Out.
bool readAccounts(sqlite3 *Db, TLineSums &Out, QString &Error)
{
    Stmt side;
    int rc = sqlite3_prepare_v2(Db, "SELECT ID, Name, AcctType, CurrType FROM TBStdAcct", -1, &side.s, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(side.s)) == SQLITE_ROW)
            Out.Accounts.insert(sqlite3_column_int(side.s, 0), {textOf(side.s, 1), sqlite3_column_int(side.s, 2), sqlite3_column_int(side.s, 3)});
    if (rc != SQLITE_DONE) {
        Error = readparts::ErrorText(Db, rc);
        return false;
    }
    return true;
}

// What the rows of a statement stand for.
enum class TRows {
    Lines,        // lines, one each (money in currency units)
    Mark,         // a checkpoint's sums (money in ten-thousandths), in the period as the statement tells
    MarkInPeriod, // a checkpoint's sums, every one in the period
    PeriodOnly,   // lines a checkpoint's sums hold already: they count in the period's sums alone
};

// The rows of Sql (the columns of a read) added to Out as What says. LastDay is bound to ?5 where
// Sql has it.
bool addRows(sqlite3 *Db, const QByteArray &Sql, const TRead &Read, readparts::TRange Range, double LastDay, TRows What,
             TLineSums &Out, QString &Error)
{
    const bool Raw = What == TRows::Mark || What == TRows::MarkInPeriod;
    const auto add = [&Out](qint64 &Sum, qint64 Amount) { readparts::AddSaturating(Sum, Amount, Out.Overflowed); };
    Stmt lines;
    int rc = sqlite3_prepare_v2(Db, Sql.constData(), int(Sql.size()), &lines.s, nullptr);
    if (rc != SQLITE_OK) {
        Error = readparts::ErrorText(Db, rc);
        return false;
    }
    const int parameters = sqlite3_bind_parameter_count(lines.s);
    if (parameters >= 4) {
        sqlite3_bind_double(lines.s, 1, Read.End);
        sqlite3_bind_double(lines.s, 2, Read.Begin);
        sqlite3_bind_int64(lines.s, 3, Range.From);
        sqlite3_bind_int64(lines.s, 4, Range.To);
    }
    if (parameters >= 5)
        sqlite3_bind_double(lines.s, 5, LastDay);
    const auto money = [Raw](sqlite3_stmt *S, int Column) {
        return Raw ? sqlite3_column_int64(S, Column) : Currency::fromDouble(sqlite3_column_double(S, Column)).raw;
    };
    TKey lastKey{0, 0, 0};
    TSums *last = nullptr;
    while ((rc = sqlite3_step(lines.s)) == SQLITE_ROW) {
        sqlite3_stmt *s = lines.s;
        const TKey key{sqlite3_column_int(s, 0), sqlite3_column_int(s, 1), sqlite3_column_int(s, 2)};
        if (!last || key != lastKey) {
            last = &Out.Sums[key];
            lastKey = key;
        }
        const qint64 amount = money(s, 3);
        const qint64 cost = money(s, 4);
        const bool inPeriod = What == TRows::MarkInPeriod || sqlite3_column_int(s, 5) != 0,
                   chosen = sqlite3_column_int(s, 6) != 0, counted = sqlite3_column_int(s, 7) != 0,
                   cash = sqlite3_column_int(s, 8) != 0;
        if (What == TRows::PeriodOnly) {
            if (chosen && inPeriod) {
                last->Has |= TBalanceRows::Period;
                add(last->Period, amount);
                add(last->PeriodCost, cost);
            }
            continue;
        }
        if (chosen) {
            last->Has |= TBalanceRows::UpTo;
            add(last->UpTo, amount);
            add(last->UpToCost, cost);
            if (inPeriod) {
                last->Has |= TBalanceRows::Period;
                add(last->Period, amount);
                add(last->PeriodCost, cost);
            }
            if (counted) {
                last->Has |= TBalanceRows::Asset;
                add(last->Asset, amount);
                add(last->AssetCost, cost);
            }
        }
        if (cash && counted) {
            last->Has |= TBalanceRows::SecuCash;
            add(last->Cash, amount);
        }
    }
    if (rc != SQLITE_DONE) {
        Error = readparts::ErrorText(Db, rc);
        return false;
    }
    return true;
}

// The accounts and the lines of Read in Range, on Db.
bool sumPart(sqlite3 *Db, const TRead &Read, readparts::TRange Range, TLineSums &Out, QString &Error)
{
    Out = TLineSums();
    return readAccounts(Db, Out, Error) && addRows(Db, Read.Sql, Read, Range, 0, TRows::Lines, Out, Error);
}

// Whether the checkpoint Mark serves Read: its lines all count up to the end. Those of them that
// fall in a period beginning on or before its last day are read again for the period's sums.
bool serves(const balancemark::TMark &Mark, const TRead &Read)
{
    return !Read.MarkSql.isEmpty() && !Read.DatedSql.isEmpty() && Mark.Valid() && Mark.LastDay <= Read.End
           && (!Read.Period || Mark.LastDay < Read.Begin || !Read.PeriodSql.isEmpty());
}

// Whether Db holds a line dated before Day (through the date index: one step).
bool lineBefore(sqlite3 *Db, double Day, bool &Before, QString &Error)
{
    Stmt first;
    int rc = sqlite3_prepare_v2(Db, "SELECT 1 FROM TBStatement INDEXED BY TBStatement_TransDate WHERE TransDate<?1 LIMIT 1",
                                -1, &first.s, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_double(first.s, 1, Day);
        rc = sqlite3_step(first.s);
        Before = rc == SQLITE_ROW;
        if (rc == SQLITE_ROW)
            rc = SQLITE_DONE;
    }
    if (rc != SQLITE_DONE) {
        Error = readparts::ErrorText(Db, rc);
        return false;
    }
    return true;
}

// Whether the book's checkpoint serves Read as Db sees it now.
bool markServes(sqlite3 *Db, const TRead &Read)
{
    balancemark::TMark mark;
    return !balancemark::Ignored() && !Read.MarkSql.isEmpty() && balancemark::ReadMark(Db, mark) && serves(mark, Read);
}

// The accounts, the checkpoint's sums and the lines it does not cover (those added after it, those
// dated after its last day), all in one state of Db. Used is false when the book holds no
// checkpoint that serves Read: nothing was read.
bool sumFromMark(sqlite3 *Db, const TRead &Read, TLineSums &Out, QString &Error, bool &Used)
{
    Used = false;
    if (balancemark::Ignored() || Read.MarkSql.isEmpty())
        return true;
    const balancemark::TReadScope scope(Db);
    balancemark::TMark mark;
    if (!scope.Ok() || !balancemark::ReadMark(Db, mark) || !serves(mark, Read))
        return true;
    Used = true;
    Out = TLineSums();
    const readparts::TRange older{readparts::AllRows.From, mark.LastLineID + 1};
    // A period that begins on or before the checkpoint's last day holds some of its lines: all of
    // them when no line of the book is dated before the period (the whole book's period), else
    // those dated from its first day, read again through the date index for the period's sums.
    const bool periodInMark = Read.Period && mark.LastDay >= Read.Begin;
    bool before = false;
    if (periodInMark && !lineBefore(Db, Read.Begin, before, Error))
        return false;
    const TRows markRows = periodInMark && !before ? TRows::MarkInPeriod : TRows::Mark;
    return readAccounts(Db, Out, Error) && addRows(Db, Read.MarkSql, Read, readparts::AllRows, 0, markRows, Out, Error)
           && addRows(Db, Read.Sql, Read, {mark.LastLineID + 1, readparts::AllRows.To}, 0, TRows::Lines, Out, Error)
           && addRows(Db, Read.DatedSql, Read, older, mark.LastDay, TRows::Lines, Out, Error)
           && (!periodInMark || !before
               || addRows(Db, Read.PeriodSql, Read, older, mark.LastDay, TRows::PeriodOnly, Out, Error));
}

// True when the book's checkpoint served Read on Db (Out then holds the sums); a checkpoint that
// could not be read is written to the error log.
bool sumServed(sqlite3 *Db, const TRead &Read, TLineSums &Out)
{
    bool used = false;
    QString error;
    if (sumFromMark(Db, Read, Out, error, used) && used)
        return true;
    if (used)
        TErrProcess::WriteLog(QStringLiteral("余额统计：未能读取余额检查点：%1").arg(error));
    return false;
}

// Read on Db whole: from the checkpoint where it serves, else every line.
bool sumWhole(sqlite3 *Db, const TRead &Read, TLineSums &Out, QString &Error)
{
    return sumServed(Db, Read, Out) || sumPart(Db, Read, readparts::AllRows, Out, Error);
}

// Adds the sums of Part to Into (the accounts are the same).
void merge(TLineSums &Into, const TLineSums &Part)
{
    Into.Overflowed = Into.Overflowed || Part.Overflowed;
    for (const auto &[key, part] : Part.Sums) {
        TSums &sum = Into.Sums[key];
        sum.Has |= part.Has;
        for (auto [to, from] : {std::pair{&sum.UpTo, part.UpTo}, {&sum.UpToCost, part.UpToCost}, {&sum.Period, part.Period},
                                {&sum.PeriodCost, part.PeriodCost}, {&sum.Asset, part.Asset},
                                {&sum.AssetCost, part.AssetCost}, {&sum.Cash, part.Cash}})
            readparts::AddSaturating(*to, from, Into.Overflowed);
    }
}

} // namespace

bool SumLines(sqlite3 *Main, const TRead &Read, TLineSums &Out, QString &Error)
{
    if (sumServed(Main, Read, Out))
        return true;
    std::vector<TLineSums> parts;
    std::vector<QString> errors;
    const bool read = readparts::ReadWholeOrInParts(
        Main, readparts::SplitLines(Main),
        [&](size_t Parts) {
            parts.assign(Parts, TLineSums());
            errors.assign(Parts, QString());
        },
        [&](sqlite3 *Db, const readparts::TRange &Range, size_t Index) {
            return sumPart(Db, Read, Range, parts[Index], errors[Index]);
        });
    if (!read) {
        Error = errors[0];
        return false;
    }
    Out = std::move(parts[0]);
    for (size_t i = 1; i < parts.size(); ++i)
        merge(Out, parts[i]);
    return true;
}

// ------------------------------------------------------------------------------------------------
// The prefetch. Started, taken and dropped on the thread that owns the book's connection; each
// worker owns its connection and its part until it is joined.

namespace {

struct TPrefetch
{
    TRead Read;
    sqlite3 *Main = nullptr;
    QByteArray File;
    sqlite3_int64 MainChanges = 0; // the changes Main had made when the read started
    int DataVersion = 0;           // what Main saw of other connections' changes then
    std::vector<readparts::TRange> Ranges;
    std::vector<sqlite3 *> Dbs; // one per part, closed by its worker
    std::vector<TLineSums> Parts;
    std::vector<QString> Errors;
    std::vector<char> Ok;
    std::vector<std::jthread> Workers;

    ~TPrefetch()
    {
        for (std::jthread &w : Workers)
            w.request_stop();
        for (std::jthread &w : Workers)
            if (w.joinable())
                w.join();
        for (sqlite3 *db : Dbs) // the connections of workers that never started
            readparts::Unpin(db);
    }
};

std::unique_ptr<TPrefetch> &current()
{
    static std::unique_ptr<TPrefetch> prefetch;
    return prefetch;
}

QByteArray fileOf(sqlite3 *Db)
{
    const char *name = sqlite3_db_filename(Db, "main");
    return name ? QByteArray(name) : QByteArray();
}

int stopRequested(void *Token) { return static_cast<const std::stop_token *>(Token)->stop_requested() ? 1 : 0; }

} // namespace

void StartBalancePrefetch(const TRead &Read, sqlite3 *Main)
{
    DropBalancePrefetch();
    // Inside a transaction the connection sees changes that another connection does not.
    if (!Main || !sqlite3_get_autocommit(Main))
        return;
    auto p = std::make_unique<TPrefetch>();
    p->Read = Read;
    p->Main = Main;
    p->File = fileOf(Main);
    if (p->File.isEmpty())
        return;
    // Taken before the state is pinned: a commit of another connection in between makes the
    // prefetch unusable rather than stale.
    p->MainChanges = sqlite3_total_changes64(Main);
    p->DataVersion = readparts::DataVersion(Main);
    if (p->DataVersion < 0)
        return;
    // A checkpoint that serves the read: one worker reads it and the few lines it does not cover
    // (or every line, should the book have changed before its state was pinned).
    p->Ranges = markServes(Main, Read) ? std::vector<readparts::TRange>{readparts::AllRows} : readparts::SplitLines(Main);
    const size_t n = p->Ranges.size();
    QString error;
    for (size_t i = 0; i < n; ++i) {
        sqlite3 *db = readparts::Pin(Main, error);
        if (!db) {
            TErrProcess::WriteLog(QStringLiteral("余额统计：预读未能开始：%1").arg(error));
            return; // the destructor closes the connections pinned so far
        }
        p->Dbs.push_back(db);
    }
    p->Parts.resize(n);
    p->Errors.resize(n);
    p->Ok.assign(n, 0);
    TPrefetch *raw = p.get();
    for (size_t i = 0; i < n; ++i) {
        raw->Workers.emplace_back([raw, i](std::stop_token Stop) {
            sqlite3 *db = raw->Dbs[i];
            sqlite3_progress_handler(db, 1000, stopRequested, &Stop);
            raw->Ok[i] = raw->Ranges.size() == 1 ? sumWhole(db, raw->Read, raw->Parts[i], raw->Errors[i])
                                                 : sumPart(db, raw->Read, raw->Ranges[i], raw->Parts[i], raw->Errors[i]);
            sqlite3_progress_handler(db, 0, nullptr, nullptr);
            readparts::Unpin(db);
            raw->Dbs[i] = nullptr;
        });
    }
    current() = std::move(p);
}

bool TakeBalancePrefetch(const TRead &Read, sqlite3 *Main, TLineSums &Out)
{
    std::unique_ptr<TPrefetch> &p = current();
    if (!p || p->Main != Main || p->File != fileOf(Main) || !(p->Read == Read))
        return false;
    const bool unchanged = sqlite3_get_autocommit(Main) && sqlite3_total_changes64(Main) == p->MainChanges
                           && readparts::DataVersion(Main) == p->DataVersion;
    std::unique_ptr<TPrefetch> taken = std::move(p);
    if (!unchanged)
        return false; // dropped here
    for (std::jthread &w : taken->Workers)
        w.join();
    for (size_t i = 0; i < taken->Parts.size(); ++i) {
        if (!taken->Ok[i]) {
            TErrProcess::WriteLog(QStringLiteral("余额统计：预读失败：%1").arg(taken->Errors[i]));
            return false;
        }
    }
    Out = std::move(taken->Parts[0]);
    for (size_t i = 1; i < taken->Parts.size(); ++i)
        merge(Out, taken->Parts[i]);
    return true;
}

void DropBalancePrefetch() { current().reset(); }

void ExcuseOwnWrites(sqlite3 *Main, qint64 Changes)
{
    std::unique_ptr<TPrefetch> &p = current();
    if (p && p->Main == Main)
        p->MainChanges += Changes;
}

bool HasBalancePrefetch() { return current() != nullptr; }

} // namespace balancelines
