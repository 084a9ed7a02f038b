#include "JetCheckpointer.h"

#include <QFile>

#include <sqlite3.h>

namespace jet {

Checkpointer::Checkpointer(const QString &file) : m_file(QFile::encodeName(file)) {}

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
    m_asked = true;
    if (!m_thread.joinable())
        m_thread = std::thread(&Checkpointer::run, this);
    m_wake.notify_all();
}

int Checkpointer::made()
{
    std::lock_guard lock(m_mutex);
    return m_made;
}

void Checkpointer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_asked || m_stop; });
        if (m_stop)
            return;
        m_asked = false;
        lock.unlock();
        // A connection for each checkpoint: between them the file is held by no more than the
        // program's own connection. SQLite keeps the locks of the two apart within the process.
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(m_file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK)
            sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        sqlite3_close_v2(db);
        lock.lock();
        ++m_made;
    }
}

} // namespace jet
