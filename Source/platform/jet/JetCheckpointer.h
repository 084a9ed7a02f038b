#pragma once
// The checkpoints of a database file in write-ahead-log mode, made on a thread of their own through a
// connection of their own: the commit that fills the log never writes the log into the file itself.
// A checkpoint writes and syncs a thousand pages and more; on a slow disk that is many seconds, and a
// commit of the window's thread would hold the window that long.
//
// A checkpoint is passive: it copies what no reader still needs and waits for nobody; a reader or a
// writer of the file never waits for it either. What it leaves in the log the next one takes.
#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace jet {

class Checkpointer
{
public:
    // The log holding this many pages after a commit asks for a checkpoint (SQLite's own default).
    static constexpr int LogPages = 1000;

    explicit Checkpointer(const QString &file);
    // Waits for a checkpoint under way.
    ~Checkpointer();
    Checkpointer(const Checkpointer &) = delete;
    Checkpointer &operator=(const Checkpointer &) = delete;

    // A commit left Pages pages in the log.
    void logGrew(int pages);
    // The checkpoints made so far (for tests).
    int made();

private:
    void run();

    QByteArray m_file;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_asked = false;
    bool m_stop = false;
    int m_made = 0;
    std::thread m_thread;
};

} // namespace jet
