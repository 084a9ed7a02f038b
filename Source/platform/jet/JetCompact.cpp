#include "JetCompact.h"

#include "JetBesideFiles.h"
#include "JetConnection.h"
#include "JetError.h"
#include "JetWaitProgress.h"
#include "JetWorkFile.h"

#include "WholeFile.h"
#include "WriteBack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace jet {

namespace {

CompactTestHook &testHook()
{
    static CompactTestHook hook;
    return hook;
}

// A raw handle, closed on every way out.
class Db
{
public:
    // The book itself; its VACUUM INTO names the copy as a URI.
    Db(const QString &fileName, int busyTimeoutMs)
    {
        checkBesideFiles(fileName);
        const int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
        opened(rc, fileName, busyTimeoutMs);
    }
    // The copy, through the file its work file made.
    explicit Db(const WorkFile &work)
    {
        opened(work.openDatabase(&m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX), work.fileName(), 0);
    }
    ~Db() { close(); }
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    // The file a refusal for a lock names, so that whoever holds it is said; other refusals name none.
    static QString heldName(int rc, const QString &fileName)
    {
        return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED ? fileName : QString();
    }

    void opened(int rc, const QString &fileName, int busyTimeoutMs)
    {
        if (rc != SQLITE_OK) {
            const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            throw EOleException(QStringLiteral("%1 ('%2')").arg(message, fileName), rc, 0, heldName(rc, fileName));
        }
        m_file = fileName;
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, busyTimeoutMs);
    }

    void close()
    {
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
    }

    [[noreturn]] void fail() const
    {
        const int rc = sqlite3_extended_errcode(m_db);
        throw EOleException(QString::fromUtf8(sqlite3_errmsg(m_db)), rc, sqlite3_system_errno(m_db), heldName(rc, m_file));
    }

    // Rows of a query as texts (a single bound text parameter when given).
    QList<QStringList> rows(const QString &sql, const QString *param = nullptr) const
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            fail();
        }
        if (param) {
            const QByteArray p = param->toUtf8();
            sqlite3_bind_text(stmt, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        }
        QList<QStringList> result;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                         sqlite3_column_bytes(stmt, i));
            result << row;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            fail();
        return result;
    }

    // Each table's row count, keyed by "type name" of every schema object.
    QMap<QString, qint64> contents() const
    {
        QMap<QString, qint64> result;
        const auto objects = rows(QStringLiteral("SELECT type, name FROM main.sqlite_schema ORDER BY type, name"));
        for (const QStringList &o : objects) {
            qint64 count = -1;
            if (o[0] == QLatin1String("table")) {
                count = rows(QStringLiteral("SELECT count(*) FROM main.") + quoteIdentifier(o[1])).value(0).value(0).toLongLong();
            }
            result.insert(o[0] + QLatin1Char(' ') + o[1], count);
        }
        return result;
    }

    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
    QString m_file;
};

void syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(folder);
#endif
}

// SQLite calls its progress handler every this many steps of its program.
constexpr int ProgressEverySteps = 1000;

// The copy (VACUUM INTO) as it is made: each few megabytes of it are written back to the disk at once
// (each step waited for, none holding the file system's journal), and how much is on the disk is
// the copy's part of the wait.
struct CopyWatch
{
    const WorkFile &work;
    qint64 expected; // the book's bytes in use: about what the compact copy will be
    off_t writtenBack = 0;
    int error = 0;

    static int onProgress(void *self)
    {
        auto *w = static_cast<CopyWatch *>(self);
        const off_t size = w->work.size();
        if (size - w->writtenBack >= WriteBackStepBytes && (w->error = w->work.writeBack(w->writtenBack)) != 0)
            return 1; // stops the copy: it could not reach the disk
        ReportWaitPart(w->writtenBack, w->expected);
        return 0;
    }
};

// The full check reads every page of each tree in one step of SQLite's program and then goes through
// every row of every table, looking up its entry in each index and testing each column that may not
// be empty. Its length is told by the program's steps against those that the rows make: about seven
// for a row, two for each column that may not be empty, one and two for each key column for each
// index. Past the estimate it waits at the end of its part.
struct CheckWatch
{
    qint64 steps = 0;
    qint64 expected = 1;

    static int onProgress(void *self)
    {
        auto *w = static_cast<CheckWatch *>(self);
        w->steps += ProgressEverySteps;
        ReportWaitPart(w->steps, w->expected);
        return 0;
    }
};

// The bytes of the book's pages in use: about what its compact copy will be.
qint64 usedBytes(const Db &book)
{
    const auto used = book.rows(QStringLiteral("SELECT page_size * (page_count - freelist_count) FROM pragma_page_size, "
                                               "pragma_page_count, pragma_freelist_count"));
    return std::max<qint64>(1, used.value(0).value(0).toLongLong());
}

// The steps of the full check's program that the rows of the tables counted in Contents make (CheckWatch).
qint64 checkStepsOf(const Db &book, const QMap<QString, qint64> &contents)
{
    qint64 steps = 0;
    for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
        if (it.value() <= 0)
            continue;
        const QString table = it.key().mid(it.key().indexOf(QLatin1Char(' ')) + 1);
        const auto perRow = book.rows(QStringLiteral("SELECT 7 + 2 * (SELECT count(*) FROM pragma_table_info(?1) WHERE \"notnull\")"
                                                     " + (SELECT coalesce(sum(1 + 2 * (SELECT count(*) FROM pragma_index_info(i.name))), 0)"
                                                     " FROM pragma_index_list(?1) AS i)"),
                                      &table);
        steps += it.value() * perRow.value(0).value(0).toLongLong();
    }
    return std::max<qint64>(1, steps);
}

} // namespace

void setCompactTestHook(CompactTestHook hook) { testHook() = std::move(hook); }

void compactFile(const QString &fileName, const CheckedCopyUse &useChecked)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        throw EOleException(QStringLiteral("Could not find file '%1'.").arg(fileName));
    // The real file, so that a link to a book keeps pointing at it.
    const QString target = info.canonicalFilePath();
    const QString folder = QFileInfo(target).absolutePath();

    // Hold the file for the whole operation: no other connection may write a change that the copy
    // would miss, or keep a journal that would no longer belong to the file after the rename.
    Db source(target, 2000);
    if (sqlite3_exec(source.handle(), "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        source.fail();
    // The file's exclusive lock, taken before anything is read and kept to the end (the locking
    // mode lets go of no lock once taken): a file in rollback-journal mode is otherwise only read
    // under a shared lock, which leaves another connection's open write to be committed into the
    // file after the copy replaced it, and lost. Anyone holding the file refuses the compaction.
    if (sqlite3_exec(source.handle(), "BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        source.fail();
    QMap<QString, qint64> expected;

    // Held until the end, so that another process's clean-up never takes it for a killed one's.
    // Written only through the file made here: the folder may be one that others write.
    WorkFile work(folder + QLatin1Char('/') + info.fileName(), QStringLiteral(".compact"));
    work.countCalls(false);
    const QString copyName = work.fileName();

    // The copy, its check and its syncs write and read the whole book: on a slow disk that is many
    // seconds, through which the window repaints and shows how far the work is, as one bar over the
    // parts (RunShowingWait). Nothing else uses their handles meanwhile.
    WaitProgress progress;
    try {
        RunShowingWait(DiskWaitKind::Flush, [&] {
            expected = source.contents();
            const qint64 checkSteps = checkStepsOf(source, expected);
            // Changes still in the write-ahead log (left by a crash) go into the file first, so that
            // no log of the old file is left beside the new one. Its length is not told: until it is
            // done the bar is a busy one.
            if (sqlite3_exec(source.handle(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) != SQLITE_OK)
                source.fail();

            // The parts, in bytes of the copy: the copy written to the disk, its check, and what the
            // checked copy is used for (the shadow copy written from it).
            const qint64 size = usedBytes(source);
            const qint64 copyPart = size, checkPart = size, usePart = useChecked ? size : 0;
            progress.setTotal(copyPart + checkPart + usePart);

            {
                WaitPart part(progress, 0, copyPart);
                CopyWatch watch{work, size};
                sqlite3_progress_handler(source.handle(), ProgressEverySteps, &CopyWatch::onProgress, &watch);
                sqlite3_stmt *stmt = nullptr;
                int rc = sqlite3_prepare_v2(source.handle(), "VACUUM main INTO ?1", -1, &stmt, nullptr);
                if (rc == SQLITE_OK) {
                    const QByteArray path = work.databaseUri().toLatin1();
                    sqlite3_bind_text(stmt, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
                    rc = sqlite3_step(stmt);
                }
                sqlite3_finalize(stmt);
                sqlite3_progress_handler(source.handle(), 0, nullptr, nullptr);
                if (watch.error != 0)
                    throw Error(QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(copyName), FileErrorReason(watch.error)));
                if (rc != SQLITE_DONE)
                    source.fail();
                if ((watch.error = work.writeBack(watch.writtenBack)) != 0)
                    throw Error(QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(copyName), FileErrorReason(watch.error)));
            }
            if (testHook())
                testHook()(CompactStage::Copied, copyName);

            {
                WaitPart part(progress, copyPart, checkPart);
                if (!work.clearWalMark())
                    throw Error(QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(copyName)));
                Db copy(work);
                sqlite3_exec(copy.handle(), "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
                CheckWatch watch{0, checkSteps};
                sqlite3_progress_handler(copy.handle(), ProgressEverySteps, &CheckWatch::onProgress, &watch);
                const auto check = copy.rows(QStringLiteral("PRAGMA integrity_check"));
                sqlite3_progress_handler(copy.handle(), 0, nullptr, nullptr);
                if (check.size() != 1 || check[0].value(0) != QLatin1String("ok"))
                    throw Error(QStringLiteral("压缩后的账簿未通过完整性检查：%1").arg(check.value(0).value(0)));
                if (copy.contents() != expected)
                    throw Error(QStringLiteral("压缩后的账簿与原账簿的内容不一致"));
                // The copy was made private to this user; the book keeps the rights it had (a family's
                // book compacted by another member stays open to its owner, and to nobody it was not
                // open to).
                if (!work.takeRightsOf(target))
                    throw Error(QStringLiteral("无法设置 %1 的访问权限：%2").arg(QDir::toNativeSeparators(copyName), FileErrorReason(errno)));
                if (!work.sync())
                    throw Error(QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(copyName), FileErrorReason(errno)));
            }
            if (testHook())
                testHook()(CompactStage::Verified, copyName);
            if (useChecked) {
                WaitPart part(progress, copyPart + checkPart, usePart);
                useChecked(work);
            }

            // One step: the file is either the original or the checked copy, never anything between.
            work.renameOver(target);
            syncFolder(folder);
        }, &progress);
    } catch (...) {
        source.close();
        work.remove();
        throw;
    }
    source.close();
}

} // namespace jet
