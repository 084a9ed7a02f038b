#pragma once
// What the benchmarks on a book share: a book of their own in a temporary folder, made from the
// template book (or by the benchmark itself), filled through a bare connection and then opened the
// way the program opens a book; the size of a run from the environment; medians of timings.
#include "DBAccess.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <initializer_list>
#include <vector>

class BenchBook
{
public:
    enum Origin { FromTemplate, MadeByCaller, InPlace };

    // A fresh folder with the book Name in it: a writable copy of the template book, or no file
    // yet for a benchmark that writes its own schema; InPlace: Name is the path of a book that is
    // opened where it is (a large generated book, read only by the benchmark). Throws
    // std::runtime_error when the folder or the copy cannot be made.
    explicit BenchBook(const QString &Name, Origin From = FromTemplate);
    ~BenchBook();
    BenchBook(const BenchBook &) = delete;
    BenchBook &operator=(const BenchBook &) = delete;

    // Copies another file of the build's Data folder (e.g. "lslink.mdb") beside the book, writable;
    // its path.
    QString copyData(const QString &Name);
    // The installation marker that the connection asks for, the error log and the program path in
    // the folder; then opens the book and designates it CurrentConnection.
    void open();

    QString file;
    TDBConnect connection;

private:
    QTemporaryDir m_dir;
};

// The shape of a large generated book (see LargeBookFile).
struct LargeBookShape
{
    static constexpr int Accounts = 30;        // 1 is the register's cash account (yuan); every fifth in dollars
    static constexpr int YearTransactions = 10000; // the density: every book size has years of this size
    int transactions = 0;
    int registerRows = 0; // transactions of account 1
    double firstDay = 0;  // day serials of the first and the last transaction (the last is today)
    double lastDay = 0;
};

// A book of Transactions transactions made from the template once into the build tree and reused
// by every later run (never by the tests): incomes and expenses of 30 accounts with a line of the
// account and a counter line, transfers between accounts, at about 10,000 transactions a year up to
// today, so that a year holds as many transactions in a book of 100,000 as in one of 1,000,000.
// Account 1 (cash, yuan) holds RegisterRows of them, spread over the whole span, every fifth a
// transfer (half of them from its second side). The path of the book; Shape receives its figures.
// Throws std::runtime_error when it cannot be made. A book cut short is never reused: it is
// written under another name and renamed when complete.
QString LargeBookFile(int Transactions, int RegisterRows = 50000, LargeBookShape *Shape = nullptr);

// The books of deals (DealBookFile) at about 10,000 transactions a year up to today: stock deals of
// three A-share accounts in 40 securities and incomes and expenses of ten money accounts; beside them
// purchases and sales of 200 household goods (the holdings book) or currency exchanges on two
// foreign-exchange accounts (the investment book).
enum class DealBook { Holdings, Invest };
struct DealBookShape
{
    static constexpr int MoneyAccounts = 10;
    static constexpr int FirstStockAcct = 11, StockAccounts = 3;
    static constexpr int GoodsAcct = 14;                   // the holdings book
    static constexpr int FirstFxAcct = 14, FxAccounts = 2; // the investment book
    static constexpr int Securities = 40, FirstSecurity = 100;
    static constexpr int GoodsItems = 200, FirstGoods = 300;
    static constexpr int YearTransactions = 10000;
};

// The book of deals Kind of Transactions transactions, made from the template once into the build
// tree (bench/books/) and reused; its path. Throws std::runtime_error when it cannot be made.
QString DealBookFile(DealBook Kind, int Transactions);

// The closing prices of the securities of a book of deals of Transactions transactions written into
// the public database Shared: one every 30 days over the book's span up to today; with Daily also
// every other day of the last year, with the two market indexes the market value trend compares with.
void AddDealBookPrices(const QString &Shared, int Transactions, bool Daily);

// The generated book of the benchmarks, written into the closed book File (a copy of the template):
// accounts 1..30 (every fifth in dollars, 26..30 stock accounts) and 40 securities (objects 100..139),
// incomes and expenses on the money accounts and share deals on the stock accounts, three statement
// lines each, dated over ten years up to a few weeks ahead. Returns the number of statement lines.
inline constexpr int GeneratedAccounts = 30;
inline constexpr int GeneratedSecurities = 40;
inline constexpr int GeneratedFirstSecurity = 100;
qint64 FillGeneratedBook(const QString &File, int Transactions);

// A floor's own read-only connection to a book: statements of SQLite's own SQL written for the
// floor (never the program's SQL or code) stepped bare, every column of every row read. A new
// BareBook is a cold connection; one that has read the same rows before is warm.
class BareBook
{
public:
    explicit BareBook(const QString &File); // throws std::runtime_error when the book does not open
    ~BareBook();
    BareBook(const BareBook &) = delete;
    BareBook &operator=(const BareBook &) = delete;
    // Steps Sql with Binds bound to ?1, ?2, ... in turn, every column of every row read (ReadRow); the
    // number of rows.
    // Throws std::runtime_error when SQLite refuses the statement.
    qint64 read(const char *Sql, std::initializer_list<double> Binds = {});

    struct sqlite3 *db = nullptr;
};

// Every column of the row Stmt stands on, read in the type it is stored in (a number as a number, a
// text's or a blob's bytes), as a page takes its rows: asking a number for its bytes would make SQLite
// write it out as text first, and a floor slower than its rows. A sum of what was read, so that
// nothing read can be left out.
double ReadRow(struct sqlite3_stmt *Stmt);

// True when LARKSPEND_BENCH_SQLITE_DEFAULTS=1 put every connection of the process on SQLite's own
// defaults (a page cache of "cache_size=-2000" at most, no memory-mapped reads), whatever the
// program's connections ask: the benchmark then shows what SQLite's default cache costs on the
// same walk (the program's books keep that cache and read without a map too; a setting of the
// program's that departs from them shows here).
bool SqliteDefaultsInUse();

// The integer in the environment variable Name, at least 1; Default when it is not set.
int benchSize(const char *Name, int Default);

double median(std::vector<double> Values);

// The memory of this process as /proc/self/status and /proc/self/smaps show it, in MiB: its peak
// (VmHWM), its resident set (VmRSS) and the parts of it that are files' pages (RssFile) and its own
// (RssAnon); and of the maps of File (a book), their size and what of them is resident.
struct ProcessMemory
{
    double PeakMiB = -1, RssMiB = -1, FileMiB = -1, AnonMiB = -1;
    double MappedMiB = 0, MappedRssMiB = 0;
};
ProcessMemory MemoryOf(const QString &File);

// While On and LARKSPEND_BENCH_TRACE is set: each statement Db finishes is printed to stderr with
// its time (the first 300 characters; LARKSPEND_BENCH_TRACE=2: the whole text).
void TraceStatements(struct sqlite3 *Db, bool On);

struct sqlite3;
struct sqlite3_stmt;

// The floor of the year statistics: a bare read of the rows the statistics sum, the year's lines of
// the visible accounts that carry a category (account, object, category, date and amount, each read
// in its stored type), in the order of the account and date index, over the connection Db (owned from
// here on). The grouping per category and month and the conversion into the base currency are the
// statistics' own work and stay out of it.
struct BareYearStatistics
{
    BareYearStatistics(sqlite3 *Db, const QDate &YearStart);
    ~BareYearStatistics();
    BareYearStatistics(const BareYearStatistics &) = delete;
    BareYearStatistics &operator=(const BareYearStatistics &) = delete;
    qint64 run(); // the rows of one run

    sqlite3 *db;
    sqlite3_stmt *stmt = nullptr;
};
