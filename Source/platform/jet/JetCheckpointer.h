#pragma once
// The checkpoints of a database file in write-ahead-log mode, made on a thread of their own through a
// connection of their own: the commit that fills the log never writes the log into the file itself.
// A checkpoint writes and syncs a thousand pages and more; on a slow disk that is many seconds, and a
// commit of the window's thread would hold the window that long.
//
// A checkpoint is passive: it copies what no reader still needs and waits for nobody; a reader or a
// writer of the file never waits for it either. What it leaves in the log the next one takes. Once a
// checkpoint has copied the whole log, the next commit writes the log from its start again: the log
// of a long session stays about LogPages long, and the close has little left to write.
//
// A checkpoint writes into the book only where a commit could: it is made only while the connection
// that commits has not found the book changed under it nor its log refused (refuse), and while the
// owner's Refusal, asked on the checkpoint's thread with the file open there, gives no reason.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace jet {

class Checkpointer
{
public:
    // The log holding this many pages after a commit asks for a checkpoint (SQLite's own default).
    static constexpr int LogPages = 1000;

    // Why nothing may be written into the book now, empty when it may: asked before each checkpoint,
    // on the checkpoint's thread (it may use nothing of the connection that commits).
    using Refusal = std::function<QString()>;

    Checkpointer(const QString &file, Refusal refusal);
    // Waits for a checkpoint under way.
    ~Checkpointer();
    Checkpointer(const Checkpointer &) = delete;
    Checkpointer &operator=(const Checkpointer &) = delete;

    // A commit left Pages pages in the log.
    void logGrew(int pages);
    // No more checkpoint is made: the book was found changed under the program, or its log may hold
    // the writing of someone the book no longer lets write.
    void refuse();
    // The largest size of the book a checkpoint here left it with (0: none yet).
    qint64 largestBook() const { return m_largest.load(); }
    // While held, no checkpoint begins (its connection would hold the book open); returns once none
    // is under way. Release lets the asked ones begin.
    void hold();
    void release();

private:
    void run();
    // Whether nothing may be written into the book now.
    bool refused();
    // One checkpoint: the log's frames and those of them now in the file (-1, -1 when none was made).
    void checkpoint(int &log, int &copied);

    QByteArray m_file;
    Refusal m_refusal;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_asked = false;
    bool m_stop = false;
    bool m_refused = false;
    std::atomic<qint64> m_largest{0};
    bool m_held = false;
    bool m_running = false; // a checkpoint is under way
    std::thread m_thread;
};

namespace checkpointer_test {
// Runs Hook on the checkpoint's thread after each checkpoint asked for, with the frames of the log and
// those of them in the file, as SQLite counts them (-1, -1: none was made). Empty: none.
void AfterCheckpoint(std::function<void(int Log, int Copied)> Hook);
} // namespace checkpointer_test

} // namespace jet
