#include "ReadParts.h"

#include "JetBesideFiles.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <thread>

namespace readparts {

namespace {

int &partsForTests()
{
    static int parts = 0;
    return parts;
}

} // namespace

bool ReadInParts(sqlite3 *Main, const std::vector<TRange> &Ranges,
                 const std::function<void(sqlite3 *Db, const TRange &Range, size_t Index)> &Read)
{
    const int version = DataVersion(Main);
    if (version < 0 || Ranges.size() < 2)
        return false;
    std::vector<sqlite3 *> pinned;
    QString error;
    for (size_t i = 1; i < Ranges.size(); ++i) {
        sqlite3 *db = Pin(Main, error);
        if (!db)
            break;
        pinned.push_back(db);
    }
    bool read = false;
    if (pinned.size() == Ranges.size() - 1) {
        {
            std::vector<std::jthread> threads;
            for (size_t i = 1; i < Ranges.size(); ++i)
                threads.emplace_back([&, i] { Read(pinned[i - 1], Ranges[i], i); });
            Read(Main, Ranges[0], 0);
        }
        read = DataVersion(Main) == version;
    }
    for (sqlite3 *db : pinned)
        Unpin(db);
    return read;
}

bool ReadWholeOrInParts(sqlite3 *Main, const std::vector<TRange> &Ranges, const std::function<void(size_t Parts)> &Resize,
                        const std::function<bool(sqlite3 *Db, const TRange &Range, size_t Index)> &Read)
{
    if (Ranges.size() > 1) {
        Resize(Ranges.size());
        std::vector<char> ok(Ranges.size(), 0);
        if (ReadInParts(Main, Ranges, [&](sqlite3 *Db, const TRange &Range, size_t Index) { ok[Index] = Read(Db, Range, Index); })
            && std::all_of(ok.cbegin(), ok.cend(), [](char Ok) { return Ok != 0; }))
            return true;
    }
    // A part that failed is read again here, which says why if it fails again.
    Resize(1);
    return Read(Main, AllRows, 0);
}

TPartsForTests::TPartsForTests(int Parts) : m_saved(partsForTests()) { partsForTests() = Parts; }

TPartsForTests::~TPartsForTests() { partsForTests() = m_saved; }

std::vector<TRange> Split(sqlite3 *Db, const char *Table, qint64 MinIds)
{
    const TRange all = AllRows;
    // One part per two cores, at most three: the open reads the balances in parts while the first
    // window's reads, in as many parts, run beside it (three each was quickest on eight cores).
    const int parts = partsForTests() > 0 ? partsForTests() : std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 3);
    if (partsForTests() > 0)
        MinIds = 1;
    if (parts < 2 || !Db)
        return {all};
    sqlite3_stmt *s = nullptr;
    // Each in a select of its own: so both are looked up at the ends of the table, not counted.
    const QByteArray sql = QByteArray("SELECT (SELECT min(rowid) FROM ") + Table + "), (SELECT max(rowid) FROM " + Table + ")";
    qint64 first = 0, last = 0;
    bool known = false;
    if (sqlite3_prepare_v2(Db, sql.constData(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW
        && sqlite3_column_type(s, 0) == SQLITE_INTEGER) {
        first = sqlite3_column_int64(s, 0);
        last = sqlite3_column_int64(s, 1);
        known = true;
    }
    sqlite3_finalize(s);
    if (!known || last - first < MinIds * parts)
        return {all};
    std::vector<TRange> ranges;
    qint64 from = all.From;
    for (int i = 1; i < parts; ++i) {
        const qint64 to = first + (last - first) / parts * i;
        ranges.push_back({from, to});
        from = to;
    }
    ranges.push_back({from, all.To});
    return ranges;
}

namespace {

QString withCode(const QString &Message, int Rc) { return QStringLiteral("%1 (%2)").arg(Message).arg(Rc); }

} // namespace

std::vector<TRange> SplitLines(sqlite3 *Db) { return Split(Db, "TBStatement", 200000); }

QString ErrorText(sqlite3 *Db, int Rc)
{
    return withCode(QString::fromUtf8(Db ? sqlite3_errmsg(Db) : sqlite3_errstr(Rc)), Rc);
}

int DataVersion(sqlite3 *Main)
{
    sqlite3_stmt *s = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(Main, "PRAGMA main.data_version", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        version = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return version;
}

sqlite3 *PinFile(const char *File, int &Rc, QString &Message)
{
    sqlite3 *db = nullptr;
    if (const QString why = jet::databaseFileProblem(QFile::decodeName(File)); !why.isEmpty()) {
        Rc = SQLITE_CANTOPEN;
        Message = why;
        return nullptr;
    }
    Rc = sqlite3_open_v2(File, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (Rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 2000); // a writer checkpointing the book is waited for
        // The first read of a deferred transaction takes the snapshot, here on the calling thread.
        Rc = sqlite3_exec(db, "BEGIN; PRAGMA schema_version;", nullptr, nullptr, nullptr);
    }
    if (Rc != SQLITE_OK) {
        Message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(Rc));
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

sqlite3 *Pin(sqlite3 *Main, QString &Error)
{
    const char *file = Main ? sqlite3_db_filename(Main, "main") : nullptr;
    if (!file || !*file) {
        Error = QStringLiteral("no database file");
        return nullptr;
    }
    int rc = SQLITE_OK;
    QString message;
    sqlite3 *db = PinFile(file, rc, message);
    if (!db)
        Error = withCode(message, rc);
    return db;
}

void Unpin(sqlite3 *Db)
{
    if (!Db)
        return;
    sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(Db);
}

} // namespace readparts
