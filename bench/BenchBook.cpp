/*
 * Makes the books the benchmarks run on and the bare readings to set beside them. BenchBook opens
 * a book through the program's own connection, with a temporary folder as log and program folder.
 * LargeBookFile and DealBookFile hand out generated books from a shared folder: each is looked up
 * by size and day and, if missing, filled under a .part name and renamed when complete. Generated
 * values follow from the transaction number and the day, so repeated runs see equal rows. BareBook
 * and BareYearStatistics read through plain SQLite, while MemoryOf and TraceStatements report
 * memory and statement times.
 */
#include "BenchBook.h"

#include "ErrProcess.h"
#include "TransType.h"

#include "JetConnection.h"
#include "JetDate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdio>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// LARKSPEND_BENCH_SQLITE_DEFAULTS=1: every connection of the process (and of the children a
// benchmark starts, which are this executable again) runs on SQLite's own defaults whatever the
// program asks: its settings of the page cache's size and of the memory-mapped reads are skipped
// (an authorizer on each new connection answers SQLITE_IGNORE, which leaves a PRAGMA undone without
// an error), so each connection keeps SQLite's default cache ("cache_size=-2000") and reads
// through it. What SQLite's default cache costs on the same walk, beside what the program's
// settings cost. Registered before main; SQLite calls it for every connection opened after.
int keepSqliteDefaults(void *, int Action, const char *Name, const char *Value, const char *, const char *)
{
    if (Action == SQLITE_PRAGMA && Value && Name
        && (sqlite3_stricmp(Name, "cache_size") == 0 || sqlite3_stricmp(Name, "mmap_size") == 0))
        return SQLITE_IGNORE;
    return SQLITE_OK;
}

int onNewConnection(sqlite3 *Db, const char **, const sqlite3_api_routines *)
{
    sqlite3_set_authorizer(Db, keepSqliteDefaults, nullptr);
    return SQLITE_OK;
}

const bool sqliteDefaultsInstalled = [] {
    // Decided once, during static initialisation, and kept in the constant that
    // SqliteDefaultsInUse reports. Only the value 1 turns it on; unset, empty or another number
    // leaves SQLite alone.
    if (qEnvironmentVariableIntValue("LARKSPEND_BENCH_SQLITE_DEFAULTS") != 1)
        return false;
    // sqlite3_auto_extension takes a void(*)() and calls it with the three arguments of
    // onNewConnection, hence the cast. On failure the process ends, since its numbers would
    // otherwise pass for those of SQLite's defaults.
    if (sqlite3_auto_extension(reinterpret_cast<void (*)()>(onNewConnection)) != SQLITE_OK) {
        std::fprintf(stderr, "LARKSPEND_BENCH_SQLITE_DEFAULTS: the connections' hook could not be installed\n");
        std::abort();
    }
    return true;
}();

} // namespace

bool SqliteDefaultsInUse() { return sqliteDefaultsInstalled; }

namespace {

void copyWritable(const QString &From, const QString &To)
{
    // QFile::copy takes the source's permissions along, so a copy of a read-only file has to be
    // made writable. It never overwrites: To must not exist yet, or this throws.
    if (!QFile::copy(From, To) || !QFile::setPermissions(To, QFile::ReadOwner | QFile::WriteOwner))
        throw std::runtime_error(QStringLiteral("cannot copy %1 to %2").arg(From, To).toStdString());
}

} // namespace

BenchBook::BenchBook(const QString &Name, Origin From)
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    // InPlace takes Name as a path and works on that file itself. Otherwise Name is put in the
    // temporary folder, where only FromTemplate creates a file; with any other origin the path has
    // nothing behind it yet.
    file = From == InPlace ? Name : m_dir.filePath(Name);
    if (From == FromTemplate)
        copyWritable(QStringLiteral(LARKSPEND_DATA_DIR "/blank4"), file);
}

BenchBook::~BenchBook()
{
    // CurrentConnection is shared by the whole process. It is cleared only while it still points
    // here, so the end of an older book does not take away a newer one's connection, and before
    // Close, so that it does not point to a closed one.
    if (CurrentConnection == &connection)
        CurrentConnection = nullptr;
    connection.Close();
}

QString BenchBook::copyData(const QString &Name)
{
    const QString copy = m_dir.filePath(Name);
    copyWritable(QStringLiteral(LARKSPEND_DATA_DIR "/") + Name, copy);
    return copy;
}

void BenchBook::open()
{
    QFile marker(m_dir.filePath(QStringLiteral("ls.mdw")));
    if (!marker.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the installation marker");
    marker.close();
    // Both settings are process-wide and name this book's temporary folder, even for an InPlace
    // book whose file lies elsewhere; the book opened last decides them.
    TErrProcess::SetLogFolder(m_dir.path());
    SetDBProgramPath(m_dir.path());
    connection.SetDatabase(file);
    connection.Open();
    CurrentConnection = &connection;
}

int benchSize(const char *Name, int Default)
{
    // A variable that is set always decides, and atoi reads text without a number as 0, so "abc",
    // "0" and "-5" all give 1. Default counts only when the variable is missing.
    if (const char *n = std::getenv(Name))
        return std::max(1, std::atoi(n));
    return Default;
}

double median(std::vector<double> Values)
{
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    // With an even count this is the upper of the two middle values, not their mean: {1, 2, 3, 4}
    // gives 3. Values is a copy, so the caller's order stays.
    return Values[Values.size() / 2];
}

ProcessMemory MemoryOf(const QString &File)
{
    // Read a line at a time into a buffer of its own: no allocation of the measure's own moves the
    // memory measured.
    ProcessMemory m;
    char line[512];
    const auto kib = [&line] { return std::atof(std::strchr(line, ':') + 1) / 1024; };
    if (FILE *status = std::fopen("/proc/self/status", "re")) {
        while (std::fgets(line, sizeof line, status)) {
            double *field = std::strncmp(line, "VmHWM:", 6) == 0     ? &m.PeakMiB
                            : std::strncmp(line, "VmRSS:", 6) == 0   ? &m.RssMiB
                            : std::strncmp(line, "RssFile:", 8) == 0 ? &m.FileMiB
                            : std::strncmp(line, "RssAnon:", 8) == 0 ? &m.AnonMiB
                                                                     : nullptr;
            if (field)
                *field = kib();
        }
        std::fclose(status);
    }
    // A map's first line ends in the file's name; its "Size:" and "Rss:" lines follow.
    const QByteArray name = " " + QFile::encodeName(QFileInfo(File).canonicalFilePath()) + "\n";
    bool ofFile = false;
    if (FILE *smaps = std::fopen("/proc/self/smaps", "re")) {
        while (std::fgets(line, sizeof line, smaps)) {
            const size_t length = std::strlen(line);
            // Field lines such as "Rss:" start with a capital, a map's first line with its address
            // in lower-case hex digits, so each new map decides ofFile again. The length test
            // comes first to keep the compared pointer inside the buffer. A file mapped in several
            // pieces is added up.
            if (!std::isupper(static_cast<unsigned char>(line[0])))
                ofFile = length >= size_t(name.size()) && std::strcmp(line + length - name.size(), name.constData()) == 0;
            else if (ofFile && std::strncmp(line, "Size:", 5) == 0)
                m.MappedMiB += kib();
            else if (ofFile && std::strncmp(line, "Rss:", 4) == 0)
                m.MappedRssMiB += kib();
        }
        std::fclose(smaps);
    }
    return m;
}

namespace {

LargeBookShape shapeOf(int Transactions, int RegisterRows)
{
    LargeBookShape shape;
    shape.transactions = Transactions;
    shape.registerRows = std::min(RegisterRows, Transactions);
    shape.lastDay = std::trunc(jetdate::today());
    // The period grows with the number of transactions to keep the density at YearTransactions a
    // year: twice that number spans ceil(730.5) = 731 days.
    const double span = std::ceil(double(Transactions) * 365.25 / LargeBookShape::YearTransactions);
    shape.firstDay = shape.lastDay - span;
    return shape;
}

// Transaction t (1-based) of the book: its day, and whether it is account 1's.
double dayOf(const LargeBookShape &Shape, qint64 t)
{
    return std::trunc(Shape.firstDay + double(t) * (Shape.lastDay - Shape.firstDay) / Shape.transactions);
}
bool isRegisters(const LargeBookShape &Shape, qint64 t)
{
    // True where the integer quotient steps up, which happens exactly registerRows times, evenly
    // spread: with 10 transactions and 3 rows it is true for t = 4, 7 and 10. This needs
    // registerRows to be no more than transactions, which shapeOf sees to.
    return t * Shape.registerRows / Shape.transactions != (t - 1) * Shape.registerRows / Shape.transactions;
}

void generate(const QString &File, const LargeBookShape &Shape)
{
    jet::Connection db;
    db.open(File);
    // Must stand before the transaction, as SQLite does not change this setting inside one.
    // Without syncing, a power loss could ruin the file, but it is still the .part that a later
    // run removes and makes again.
    db.executeNative(QStringLiteral("PRAGMA synchronous=OFF"));
    jet::Transaction unit(db);
    jet::Statement acct =
        db.prepare(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (?1, ?2, ?3, ?4)"));
    for (int a = 1; a <= LargeBookShape::Accounts; ++a) {
        acct.bindInt(1, a);
        acct.bindText(2, QStringLiteral("账户%1").arg(a));
        acct.bindInt(3, a == 1 ? 1 : 1 + a % 4);
        acct.bindInt(4, a % 5 == 0 ? 2 : 1);
        acct.run();
        acct.reset();
    }
    jet::Statement header = db.prepare(QStringLiteral(
        "INSERT INTO TBTransaction (TransType, TDate, UpdateTime, CategoryID, AcctNo1, AcctNo2, AssetID1, AssetID2, "
        "Sum1, Sum2, Description) VALUES (?1, ?2, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"));
    jet::Statement line = db.prepare(QStringLiteral(
        "INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    auto addLine = [&](qint64 id, int acctID, int category, int object, double amount, double date) {
        line.bindInt(1, id);
        line.bindInt(2, acctID);
        line.bindInt(3, category);
        line.bindInt(4, object);
        line.bindDouble(5, amount);
        line.bindDouble(6, date);
        line.run();
        line.reset();
    };
    qint64 mine = 0;
    for (qint64 t = 1; t <= Shape.transactions; ++t) {
        const double date = dayOf(Shape, t);
        const bool registers = isRegisters(Shape, t);
        if (registers)
            ++mine;
        // Runs from 2 to Accounts and never gives 1, so account 1 gets exactly registerRows
        // transactions.
        const int other = 2 + int(t % (LargeBookShape::Accounts - 1));
        const int a = registers ? 1 : other;
        const int currency = a % 5 == 0 ? 2 : 1;
        // Spreads the amounts over 0.00 to 9999.99 without a random generator: t = 1 gives 79.19
        // and t = 2 gives 158.38 in every run.
        const double amount = double(t * 7919 % 1000000) / 100.0;
        // Counted in mine, not t, so that every fifth transaction of account 1 is a transfer. mine
        // = 5 sends money from account 1 to 3, mine = 10 brings it from account 4 to 1.
        const bool transfer = registers && mine % 5 == 0;
        if (transfer) {
            // Half of them reach the register's account from its second side.
            const int partner = 2 + int(mine / 5 % 19);
            // partner is 2 to 20, so p is never 1 and reaches 21 at most; the book needs that many
            // accounts.
            const int p = partner % 5 == 0 ? partner + 1 : partner; // a yuan account, not a dollar one
            const bool incoming = mine % 10 == 0;
            const int from = incoming ? p : 1, to = incoming ? 1 : p;
            header.bindInt(1, 4);
            header.bindDouble(2, date);
            header.bindInt(3, 0);
            header.bindInt(4, from);
            header.bindInt(5, to);
            header.bindInt(6, 1);
            header.bindInt(7, 1);
            header.bindDouble(8, -amount);
            header.bindDouble(9, amount);
            header.bindText(10, QStringLiteral("转账 %1").arg(t % 97));
            header.run();
            header.reset();
            // Read before the first addLine, whose own insert would replace the last row id.
            const qint64 id = db.lastInsertRowId();
            addLine(id, from, 0, 1, -amount, date);
            addLine(id, to, 0, 1, amount, date);
            continue;
        }
        const bool expense = t % 3 != 0;
        const int category = expense ? 110 + int(t % 40) : 100 + int(t % 10);
        const double sum = expense ? -amount : amount;
        header.bindInt(1, expense ? 2 : 1);
        header.bindDouble(2, date);
        header.bindInt(3, category);
        header.bindInt(4, a);
        header.bindInt(5, 0);
        header.bindInt(6, currency);
        header.bindInt(7, 0);
        header.bindDouble(8, sum);
        header.bindDouble(9, 0);
        header.bindText(10, QStringLiteral("午餐 %1").arg(t % 97));
        header.run();
        header.reset();
        const qint64 id = db.lastInsertRowId();
        addLine(id, a, category, currency, sum, date);
        // The counter-entry on account -1 makes the lines of a transaction sum to zero, as the two
        // lines of a transfer do.
        addLine(id, -1, category, currency, -sum, date);
    }
    unit.commit();
    // Moves the write-ahead log into the main file, the only one LargeBookFile renames; rows left
    // in the log would stay behind under the old name. It cannot run before the commit.
    db.executeNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    db.close();
}

} // namespace

QString LargeBookFile(int Transactions, int RegisterRows, LargeBookShape *Shape)
{
    const LargeBookShape shape = shapeOf(Transactions, RegisterRows);
    if (Shape)
        *Shape = shape;
    const QString folder = QStringLiteral(LARKSPEND_BENCH_BOOKS);
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot make the folder of the generated books");
    // The day enters the name: the book ends today, so a book of another day is made again.
    const QString name = QStringLiteral("%1/Large-%2-%3-%4.ls4")
                             .arg(folder)
                             .arg(Transactions)
                             .arg(shape.registerRows)
                             .arg(qint64(shape.lastDay));
    // A file under this name is complete, since it gets the name only through the rename after
    // generate has finished.
    if (QFileInfo::exists(name))
        return name;
    // Books of this size made on earlier days go: they are large and no run reads them again.
    QDir dir(folder);
    // The '-' before the '*' keeps other sizes out: "Large-1000-50-*" does not match a book with
    // 500 register rows. Leftover .part files of this size go too.
    for (const QString &old : dir.entryList({QStringLiteral("Large-%1-%2-*").arg(Transactions).arg(shape.registerRows)}, QDir::Files))
        dir.remove(old);
    const QString part = name + QStringLiteral(".part");
    // Copying needs a free target, and a -wal file left by a broken run could be replayed into the
    // new book.
    QFile::remove(part);
    QFile::remove(part + QStringLiteral("-wal"));
    QFile::remove(part + QStringLiteral("-shm"));
    copyWritable(QStringLiteral(LARKSPEND_DATA_DIR "/blank4"), part);
    std::fprintf(stderr, "generating a book of %d transactions into %s ...\n", Transactions, qPrintable(name));
    generate(part, shape);
    if (!QFile::rename(part, name))
        throw std::runtime_error("cannot rename the generated book");
    return name;
}

namespace {

// The holdings and the investment book: money accounts 1..10, stock accounts 11..13 dealing in 40
// securities; account 14 of household goods (holdings) or accounts 14 and 15 of foreign exchange
// (investment). Writes the book's rows into the closed template copy File.
void generateDealBook(const QString &File, int Count, DealBook Kind)
{
    using Shape = DealBookShape;
    const bool holdings = Kind == DealBook::Holdings;
    jet::Connection db;
    db.open(File);
    db.executeNative(QStringLiteral("PRAGMA synchronous=OFF"));
    jet::Transaction unit(db);
    if (holdings) {
        db.executeNative(QStringLiteral("DELETE FROM TBPracType"));
        db.executeNative(QStringLiteral("INSERT INTO TBPracType (ID, TypeName) VALUES (1, '家用电器'), (2, '家具家私'), "
                                        "(3, '数码产品'), (4, '交通工具'), (5, '收藏品'), (6, '其他物品')"));
    }
    const int lastAcct = holdings ? Shape::GoodsAcct : Shape::FirstFxAcct + Shape::FxAccounts - 1;
    for (int a = 1; a <= lastAcct; ++a) {
        // Even money accounts get type 1 and odd ones type 2, the stock accounts 8, and what
        // follows them 11 for household goods or 12 for foreign exchange.
        const int kind = a <= Shape::MoneyAccounts ? 1 + a % 2 : a < Shape::FirstStockAcct + Shape::StockAccounts ? 8 : holdings ? 11 : 12;
        db.executeNative(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (%1, '账户%1', %2, 1)")
                             .arg(a)
                             .arg(kind));
        if (kind == 8)
            db.executeNative(QStringLiteral("INSERT INTO TBSecurityAcct (AcctID, code1, code2, SecuAcctType) VALUES (%1, '', '', 1)").arg(a));
    }
    for (int s = 0; s < Shape::Securities; ++s) {
        // AddDealBookPrices builds the same codes from 600000 + s, so the two must change together
        // or the prices belong to no security.
        const QString code = QString::number(600000 + s);
        db.executeNative(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES (%1, 3, '%2' || char(4) || '证券%3')")
                             .arg(Shape::FirstSecurity + s)
                             .arg(code)
                             .arg(s));
        db.executeNative(QStringLiteral("INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode, SecuType, CurrType, IsOptional) "
                                        "VALUES (%1, '证券%2', '%3', %4, 1, 0)")
                             .arg(Shape::FirstSecurity + s)
                             .arg(s)
                             .arg(code)
                             .arg(1 + s % 2));
    }
    for (int g = 0; holdings && g < Shape::GoodsItems; ++g) {
        db.executeNative(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES (%1, 2, '物品%2')")
                             .arg(Shape::FirstGoods + g)
                             .arg(g));
        db.executeNative(QStringLiteral("INSERT INTO TBPracObj (TransObjID, PracName, Type, Description, value, InitValue, MessureObjID) "
                                        "VALUES (%1, '物品%2', %3, '', %4, %4, 1)")
                             .arg(Shape::FirstGoods + g)
                             .arg(g)
                             .arg(1 + g % 6)
                             .arg(100 + g));
    }
    jet::Statement header = db.prepare(QStringLiteral(
        "INSERT INTO TBTransaction (TransType, TDate, CategoryID, AcctNo1, AssetID1, Sum1, Sum2, Price, Commission, TotalFee, "
        "AcctNo2, AssetID2, Description) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, '')"));
    jet::Statement line = db.prepare(QStringLiteral(
        "INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, TransDate) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
    // Kind here is the transaction's type and hides the book's Kind. Fee goes into both Commission
    // and TotalFee. The id is taken before addLine inserts anything.
    auto addHeader = [&](int Kind, double Date, int Category, int Acct, int Object, double Sum1, double Sum2, double Price,
                         double Fee, int Acct2 = 0, int Object2 = 0) {
        header.bindInt(1, Kind);
        header.bindDouble(2, Date);
        header.bindInt(3, Category);
        header.bindInt(4, Acct);
        header.bindInt(5, Object);
        header.bindDouble(6, Sum1);
        header.bindDouble(7, Sum2);
        header.bindDouble(8, Price);
        header.bindDouble(9, Fee);
        header.bindDouble(10, Fee);
        header.bindInt(11, Acct2);
        header.bindInt(12, Object2);
        header.run();
        header.reset();
        return db.lastInsertRowId();
    };
    auto addLine = [&](qint64 Id, int Acct, int Category, int Object, double Amount, double Cost, double ESum, double Date) {
        line.bindInt(1, Id);
        line.bindInt(2, Acct);
        line.bindInt(3, Category);
        line.bindInt(4, Object);
        line.bindDouble(5, Amount);
        line.bindDouble(6, Cost);
        line.bindDouble(7, ESum);
        line.bindDouble(8, Date);
        line.run();
        line.reset();
    };
    const double last = std::trunc(jetdate::today());
    const double first = last - std::ceil(double(Count) * 365.25 / Shape::YearTransactions);
    for (qint64 t = 1; t <= Count; ++t) {
        const double date = std::trunc(first + double(t) * (last - first) / Count);
        // The last digit of t picks the sort of transaction: 0 to 2 are stock deals, 3 is goods or
        // foreign exchange by the book's kind, and 4 to 9 are plain income and expense.
        const int slot = int(t % 10);
        if (slot < 3) {
            const int acct = Shape::FirstStockAcct + int(t % Shape::StockAccounts);
            const int security = Shape::FirstSecurity + int(t / 10 % Shape::Securities);
            // t / 10 is the same for the three deals of a ten, so they trade one security in one
            // direction; two tens buy, the third sells.
            const bool buy = t / 10 % 3 != 2;
            const double price = 5 + double(t % 2000) / 100;
            // A hundred shares rounded to cents, plus the fee of 5. For t = 10 the price is 5.10
            // and money 515.00: the first line adds 100 shares at a cost of 515.00, the second
            // takes 515.00 from object 1 of the same account.
            const double money = std::round(price * 100 * 100) / 100 + 5;
            const qint64 id = addHeader(buy ? 13 : 14, date, 20, acct, security, 100, 0, price, 5);
            addLine(id, acct, 20, security, buy ? 100 : -100, buy ? money : -money * 0.95, buy ? -money : money, date);
            addLine(id, acct, 20, 1, buy ? -money : money, 0, 0, date);
        } else if (slot == 3 && holdings) {
            const int goods = Shape::FirstGoods + int(t / 10 % Shape::GoodsItems);
            const bool buy = t / 10 % 4 != 3;
            const double money = 100 + double(t % 500);
            const qint64 id = addHeader(buy ? 39 : 40, date, 0, Shape::GoodsAcct, goods, 1, money, 0, 0);
            addLine(id, Shape::GoodsAcct, 0, goods, buy ? 1 : -1, 0, 0, date);
        } else if (slot == 3) {
            // A currency exchange: yuan into dollars, or back.
            const int acct = Shape::FirstFxAcct + int(t / 10 % Shape::FxAccounts);
            const bool buy = t / 10 % 3 != 2;
            const double dollars = 10 + double(t % 300);
            // The rate runs from 6.80 to 7.19. For t = 13, 23 dollars at 6.93 cost 159.39 yuan,
            // and both lines go to the same account. The header's price is worked out again from
            // the rounded yuan, so it agrees with the sums.
            const double yuan = std::round(dollars * (6.8 + double(t % 40) / 100) * 100) / 100;
            const int give = buy ? 1 : 2, get = buy ? 2 : 1;
            const double given = buy ? yuan : dollars, got = buy ? dollars : yuan;
            const qint64 id = addHeader(5, date, 0, acct, give, -given, got, yuan / dollars, 0, acct, get);
            addLine(id, acct, 0, give, -given, 0, 0, date);
            addLine(id, acct, 0, get, got, 0, 0, date);
        } else {
            // With ten money accounts, t % MoneyAccounts equals slot, so these rows fall on
            // accounts 5 to 10.
            const int acct = 1 + int(t % Shape::MoneyAccounts);
            const bool expense = t % 3 != 0;
            const int category = expense ? 110 + int(t % 40) : 100 + int(t % 10);
            const double amount = double(t * 7919 % 1000000) / 100.0;
            const double sum = expense ? -amount : amount;
            const qint64 id = addHeader(expense ? 2 : 1, date, category, acct, 1, sum, 0, 0, 0);
            addLine(id, acct, category, 1, sum, 0, 0, date);
            addLine(id, -1, category, 1, -sum, 0, 0, date);
        }
    }
    unit.commit();
    db.executeNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    db.close();
}

} // namespace

// Follows LargeBookFile: a book of the day is reused, a new one is filled as .part and renamed
// when complete. Kind and Count make up the rest of the name, and books of earlier days stay in
// the folder.
QString DealBookFile(DealBook Kind, int Count)
{
    const QString folder = QStringLiteral(LARKSPEND_BENCH_BOOKS);
    QDir().mkpath(folder);
    const QString name = QDir(folder).filePath(QStringLiteral("%1-%2-%3.ls4")
                                                   .arg(Kind == DealBook::Holdings ? QLatin1String("holdings") : QLatin1String("invest"))
                                                   .arg(Count)
                                                   .arg(qint64(std::trunc(jetdate::today()))));
    if (QFile::exists(name))
        return name;
    const QString part = name + QStringLiteral(".part");
    QFile::remove(part);
    copyWritable(QStringLiteral(LARKSPEND_DATA_DIR "/blank4"), part);
    std::fprintf(stderr, "generating a book of %d transactions into %s ...\n", Count, qPrintable(name));
    generateDealBook(part, Count, Kind);
    if (!QFile::rename(part, name))
        throw std::runtime_error("cannot rename the generated book");
    return name;
}

// Fills the tables that File already has. Returns the number of statement lines, not of
// transactions: both branches add three lines, so the result is 3 * Transactions.
qint64 FillGeneratedBook(const QString &File, int Transactions)
{
    qint64 count = 0;
    const QString &file = File;
    jet::Connection db;
    db.open(file);
    jet::Transaction unit(db);
    jet::Statement acct = db.prepare(
        QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (?1, ?2, ?3, ?4)"));
    for (int a = 1; a <= GeneratedAccounts; ++a) {
        acct.bindInt(1, a);
        acct.bindText(2, QStringLiteral("账户%1").arg(a));
        acct.bindInt(3, a > 25 ? 8 : 2);
        acct.bindInt(4, a % 5 == 0 && a <= 25 ? 2 : 1);
        acct.run();
        acct.reset();
    }
    jet::Statement object = db.prepare(
        QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES (?1, 3, ?2)"));
    for (int i = 0; i < GeneratedSecurities; ++i) {
        object.bindInt(1, GeneratedFirstSecurity + i);
        object.bindText(2, QStringLiteral("证券%1").arg(i) + QChar(4) + QString::number(600000 + i));
        object.run();
        object.reset();
    }
    jet::Statement header = db.prepare(QStringLiteral(
        "INSERT INTO TBTransaction (TransType, TDate, CategoryID, AcctNo1, Sum1) VALUES (?1, ?2, ?3, ?4, ?5)"));
    jet::Statement line = db.prepare(
        QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, "
                       "TransDate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    auto addLine = [&](qint64 id, int acctID, int category, int objectID, double amount, double cost,
                       double date) {
        line.bindInt(1, id);
        line.bindInt(2, acctID);
        line.bindInt(3, category);
        line.bindInt(4, objectID);
        line.bindDouble(5, amount);
        line.bindDouble(6, cost);
        line.bindDouble(7, date);
        line.run();
        line.reset();
        ++count;
    };
    const int transactions = Transactions;
    const double today = jetdate::today();
    for (int t = 1; t <= transactions; ++t) {
        // The dates run from 3650 days back to 30 days past today, so the book also holds future
        // transactions. They are not cut to whole days.
        const double date = today - 3650 + double(t) * 3680 / transactions;
        const int a = 1 + t * 7 % GeneratedAccounts;
        const double amount = double(t * 7919 % 1000000) / 100.0;
        const bool deal = a > 25;
        const int currency = a % 5 == 0 && !deal ? 2 : 1;
        header.bindInt(1, deal ? TTT_StockBuy : (t % 3 ? TTT_Exp : TTT_Inc));
        header.bindDouble(2, date);
        header.bindInt(3, deal ? 20 : 100 + t % 50);
        header.bindInt(4, a);
        header.bindDouble(5, amount);
        header.run();
        header.reset();
        const qint64 id = db.lastInsertRowId();
        if (deal) {
            const double quantity = (t % 2 ? 100 : -100);
            addLine(id, a, 20, GeneratedFirstSecurity + t / GeneratedAccounts % GeneratedSecurities, quantity, quantity > 0 ? amount : -amount / 2, date);
            addLine(id, a, 20, 1, quantity > 0 ? -amount : amount, 0, date);
            addLine(id, -1, 25, 1, 5, 0, date);
        } else {
            const double sign = t % 3 ? -1 : 1;
            // An expense of 100 gives -100, +75 and +25, which sum to zero; the quarter is booked
            // on the negated account number.
            addLine(id, a, 100 + t % 50, currency, sign * amount, 0, date);
            addLine(id, -1, 100 + t % 50, currency, -sign * amount * 0.75, 0, date);
            addLine(id, -a, 100 + t % 50, currency, -sign * amount * 0.25, 0, date);
        }
    }
    unit.commit();

    return count;
}

BareBook::BareBook(const QString &File)
{
    if (sqlite3_open_v2(QFile::encodeName(File).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // SQLite hands out a handle even when opening fails, and the destructor does not run after
        // a throw from the constructor, so it is closed here.
        sqlite3_close(db);
        throw std::runtime_error("the floor cannot open " + File.toStdString());
    }
}

BareBook::~BareBook() { sqlite3_close(db); }

// Prepares the statement anew on every call, so that cost is part of any time taken around it.
// Binds fill ?1, ?2 and so on as doubles.
qint64 BareBook::read(const char *Sql, std::initializer_list<double> Binds)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, Sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("the floor's statement is refused: ") + sqlite3_errmsg(db));
    int at = 0;
    for (const double value : Binds)
        sqlite3_bind_double(stmt, ++at, value);
    qint64 rows = 0;
    double sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        sum += ReadRow(stmt);
        ++rows;
    }
    sqlite3_finalize(stmt);
    volatile double sink = sum;
    (void)sink;
    return rows;
}

// Fetches each column in the type it is stored in, so SQLite converts nothing, and folds it into a
// sum that only makes the reads count. A text adds its length and its first byte, which is 0 when
// empty; NULL adds nothing.
double ReadRow(sqlite3_stmt *Stmt)
{
    double sum = 0;
    for (int c = 0, n = sqlite3_column_count(Stmt); c < n; ++c)
        switch (sqlite3_column_type(Stmt, c)) {
        case SQLITE_INTEGER:
            sum += double(sqlite3_column_int64(Stmt, c));
            break;
        case SQLITE_FLOAT:
            sum += sqlite3_column_double(Stmt, c);
            break;
        case SQLITE_TEXT:
            sum += double(sqlite3_column_bytes(Stmt, c)) + *sqlite3_column_text(Stmt, c);
            break;
        case SQLITE_BLOB:
            sum += double(sqlite3_column_bytes(Stmt, c));
            break;
        default:
            break;
        }
    return sum;
}

// Takes over Db: the destructor closes it, but does not run if this constructor throws, so the
// caller still owns it then. CROSS JOIN keeps SQLite from swapping the two tables, which fixes the
// accounts as the outer loop.
BareYearStatistics::BareYearStatistics(sqlite3 *Db, const QDate &YearStart) : db(Db)
{
    // The account first, then its lines of the year off the account and date index, which holds
    // every column read: no grouping, no sort, no conversion (the statistics' own work).
    if (sqlite3_prepare_v2(db,
                           "SELECT a.AcctID, a.TransObjectID, a.CategoryID, a.TransDate, a.Amount FROM TBStdAcct s "
                           "CROSS JOIN TBStatement a ON a.AcctID=s.ID WHERE a.TransDate>=?1 AND a.TransDate<=?2 "
                           "AND s.HideFlag=0 AND s.CAcct=0 AND a.CategoryID<>0",
                           -1, &stmt, nullptr)
        != SQLITE_OK)
        throw std::runtime_error(std::string("the floor's statement is refused: ") + sqlite3_errmsg(db));
    sqlite3_bind_double(stmt, 1, jetdate::fromDate(YearStart));
    sqlite3_bind_double(stmt, 2, jetdate::fromDate(YearStart.addYears(1).addDays(-1)));
}

BareYearStatistics::~BareYearStatistics()
{
    // In this order, as sqlite3_close refuses a connection that still has a statement.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

qint64 BareYearStatistics::run()
{
    qint64 rows = 0;
    double sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        sum += ReadRow(stmt);
        ++rows;
    }
    // Makes the statement ready for the next run; the two dates bound in the constructor stay
    // bound.
    sqlite3_reset(stmt);
    volatile double sink = sum; // keeps what was read from being optimised away
    (void)sink;
    return rows;
}

namespace {

int traceStatement(unsigned Kind, void *, void *Stmt, void *Nanoseconds)
{
    // For a profile event SQLite passes the statement and a pointer to its run time in
    // nanoseconds; 2500000 prints as 2.50 ms. The text shown has ?1 and so on, not the bound
    // values.
    if (Kind != SQLITE_TRACE_PROFILE)
        return 0;
    const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(Stmt));
    static const bool whole = qEnvironmentVariableIntValue("LARKSPEND_BENCH_TRACE") > 1;
    std::fprintf(stderr, "  %8.2f ms  %.*s\n", double(*static_cast<sqlite3_int64 *>(Nanoseconds)) / 1e6,
                 whole ? 100000 : 300, sql ? sql : "");
    return 0;
}

} // namespace

void TraceStatements(sqlite3 *Db, bool On)
{
    // Any value switches tracing on, even 0 or an empty one; without the variable the connection
    // is left untouched.
    if (!qEnvironmentVariableIsSet("LARKSPEND_BENCH_TRACE"))
        return;
    sqlite3_trace_v2(Db, On ? SQLITE_TRACE_PROFILE : 0, On ? traceStatement : nullptr, nullptr);
}

// Transactions must be the count the book was made with: the first day is worked out from it as in
// generateDealBook, so the prices cover the same period.
void AddDealBookPrices(const QString &Shared, int Transactions, bool Daily)
{
    jet::Connection db;
    db.open(Shared);
    jet::Transaction unit(db);
    jet::Statement price = db.prepare(QStringLiteral(
        "INSERT INTO TBSecuPrice (SecuCode, Pricedate, Price, ObjectQuant, CurrType, ObjType) VALUES (?1, ?2, ?3, 1, 1, 3)"));
    const double last = std::trunc(jetdate::today());
    const double first = last - std::ceil(double(Transactions) * 365.25 / DealBookShape::YearTransactions);
    auto add = [&](const QString &Code, double Day, double Value) {
        price.bindText(1, Code);
        price.bindDouble(2, Day);
        price.bindDouble(3, Value);
        price.run();
        price.reset();
    };
    for (double d = first; d <= last; d += 30)
        for (int s = 0; s < DealBookShape::Securities; ++s)
            add(QString::number(600000 + s), d, 5 + double(int(d) % 2000) / 100);
    if (Daily)
        for (double d = last - 365; d <= last; ++d) {
            // The loop above already wrote prices on days that are a multiple of 30 after first;
            // the test avoids a second row for the same code and day. The two codes below are not
            // part of that loop and get a price every day.
            if (std::fmod(d - first, 30) != 0)
                for (int s = 0; s < DealBookShape::Securities; ++s)
                    add(QString::number(600000 + s), d, 5 + double((int(d) + s) % 2000) / 100);
            add(QStringLiteral("1A0001"), d, 3000 + double(int(d) % 500));
            add(QStringLiteral("399001"), d, 10000 + double(int(d) % 900));
        }
    unit.commit();
    db.close();
}
