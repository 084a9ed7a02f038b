#pragma once
// The sync of a database file and of its folder, run on a thread of its own from the open of the
// file for writing (or from the end of what the open writes of its own accord). A book copied in
// just before its open (a plain copy, or one that another program restored or downloaded) has pages,
// and a name in its folder, that the system has not yet written to the disk; a change committed into
// the log beside it is on the disk, but a power cut would leave the log over a file of no pages, or
// none at all. The open does not wait for the sync (it would wait for the whole copy to reach the
// disk); the first commit does (Connection).
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace jet {

class BookSync
{
public:
    // The sync of the file named File (a full path) and its folder, not begun yet.
    explicit BookSync(const QString &file);
    // Waits for the syncs begun to end.
    ~BookSync();
    BookSync(const BookSync &) = delete;
    BookSync &operator=(const BookSync &) = delete;

    // Begins the syncs (once).
    void start();
    // Begins them when they are not yet, and waits until both are done: 0, or the errno of the call
    // that failed (the file or its folder could not be opened or synced). What failed stays failed:
    // a sync that failed once leaves no knowing what reached the disk.
    int wait();
    // Waits at most Ms milliseconds for the syncs begun; whether they are done.
    bool waitFor(int ms);
    // How far they are: the bytes of the file written back so far, of Total (0 until known).
    qint64 bytesDone() const { return m_doneBytes.load(); }
    qint64 bytesTotal() const { return m_totalBytes.load(); }

private:
    void run();

    QByteArray m_file;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    int m_errno = 0;
    std::atomic<qint64> m_doneBytes{0};
    std::atomic<qint64> m_totalBytes{0};
    std::thread m_thread;
};

} // namespace jet
