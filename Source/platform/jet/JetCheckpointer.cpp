#include "JetCheckpointer.h"

#include <QFile>

#include <sqlite3.h>

#include <atomic>

namespace jet {

namespace {

std::mutex &hookMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void(int, int)> &afterCheckpointHook()
{
    static std::function<void(int, int)> hook;
    return hook;
}

} // namespace

Checkpointer::Checkpointer(const QString &file, Refusal refusal) : m_file(QFile::encodeName(file)), m_refusal(std::move(refusal)) {}

Checkpointer::~Checkpointer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void Checkpointer::logGrew(int pages)
{
    if (pages < LogPages)
        return;
    std::lock_guard lock(m_mutex);
    if (m_refused)
        return;
    m_asked = true;
    if (!m_thread.joinable())
        m_thread = std::thread(&Checkpointer::run, this);
    m_wake.notify_all();
}

void Checkpointer::refuse()
{
    std::lock_guard lock(m_mutex);
    m_refused = true;
    m_asked = false;
}

void Checkpointer::hold()
{
    std::unique_lock lock(m_mutex);
    m_held = true;
    m_wake.wait(lock, [this] { return !m_running; });
}

void Checkpointer::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_held = false;
    }
    m_wake.notify_all();
}

void Checkpointer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return (m_asked && !m_held) || m_stop; });
        if (m_stop)
            return;
        m_asked = false;
        m_running = true;
        lock.unlock();
        int log = -1;
        int copied = -1;
        checkpoint(log, copied);
        std::function<void(int, int)> hook;
        {
            std::lock_guard hookLock(hookMutex());
            hook = afterCheckpointHook();
        }
        if (hook)
            hook(log, copied);
        lock.lock();
        m_running = false;
        m_wake.notify_all();
    }
}

bool Checkpointer::refused()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_refused)
            return true;
    }
    return m_refusal && !m_refusal().isEmpty();
}

void Checkpointer::checkpoint(int &log, int &copied)
{
    // Asked before the open too: the open's first read of a file cut to nothing removes its log.
    if (refused())
        return;
    // A connection for each checkpoint: between them the file is held by no more than the
    // program's own connection. SQLite keeps the locks of the two apart within the process.
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(m_file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The log is synced before any of it is copied, and the file before the log may begin again
    // (SQLite's checkpoint syncs nothing without a synchronous setting). The connection knows the
    // file is in WAL mode only once it has read it: before that a checkpoint copies nothing.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA synchronous=FULL; SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr);
    // Asked again with the file open here: the name may lead to another file now.
    if (rc == SQLITE_OK && !refused()) {
        rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &log, &copied);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            log = copied = -1;
        // The size the checkpoint left: within a session the book only grows.
        sqlite3_file *file = nullptr;
        sqlite3_int64 bytes = 0;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file && file->pMethods
            && file->pMethods->xFileSize(file, &bytes) == SQLITE_OK) {
            qint64 known = m_largest.load();
            while (bytes > known && !m_largest.compare_exchange_weak(known, bytes)) {
            }
        }
    }
    sqlite3_close_v2(db);
}

namespace checkpointer_test {
void AfterCheckpoint(std::function<void(int Log, int Copied)> Hook)
{
    std::lock_guard lock(hookMutex());
    afterCheckpointHook() = std::move(Hook);
}
} // namespace checkpointer_test

} // namespace jet
