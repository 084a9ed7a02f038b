/*
 * One background thread writes settings files from queued changes while callers read the result
 * from memory. defer runs a change at once on the content held for its file and queues it; run
 * takes the first file of m_order, applies its changes again to what the disk holds by then, and
 * writes the outcome. One mutex guards the queue and flags, and run lets go of it while it waits
 * for the file lock, writes or reports a failure. m_work wakes the thread, m_idle those waiting in
 * flush.
 */
#include "SettingsWriter.h"

#include "FileLock.h"

#include <QCoreApplication>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace win::settingswriter {
namespace {

// Off the window's thread the lock may be waited for as long as another program's slow sync lasts.
constexpr int WriterLockMs = 30000;

// Lives only while its file has unwritten changes. view is the content after all of them, so the
// two are altered together under the mutex.
struct Entry
{
    FileAccess access;
    std::vector<Change> changes;
    std::optional<QByteArray> view;
};

std::optional<QByteArray> applied(const std::optional<QByteArray> &Before, const std::vector<Change> &Changes, size_t Count)
{
    std::optional<QByteArray> content = Before;
    for (size_t i = 0; i < Count; ++i)
        if (std::optional<QByteArray> after = Changes[i](content))
            content = std::move(after);
    return content;
}

class Writer
{
public:
    // The end of the process waits for what was taken.
    ~Writer() { stop(); }

    void start(std::function<void(const QString &, const QString &)> Failed)
    {
        std::lock_guard lock(m_mutex);
        m_failed = std::move(Failed);
        // Called again while running, it only exchanges the failure function.
        if (m_running)
            return;
        // Assigning to a std::thread that is still joinable would terminate the program.
        if (m_thread.joinable())
            m_thread.join();
        m_running = true;
        m_stopping = false;
        m_thread = std::thread([this] { run(); });
    }

    void stop()
    {
        std::unique_lock lock(m_mutex);
        if (!m_thread.joinable() || std::this_thread::get_id() == m_thread.get_id())
            return;
        m_stopping = true;
        m_work.notify_all();
        // The thread needs the mutex to work off the queue; joining with it held would never end.
        lock.unlock();
        m_thread.join();
    }

    bool running()
    {
        std::lock_guard lock(m_mutex);
        return m_running;
    }

    void flush()
    {
        std::unique_lock lock(m_mutex);
        // The failure function runs on the writer's thread with m_busy set, so a flush from there
        // would wait for itself.
        if (std::this_thread::get_id() == m_thread.get_id())
            return;
        m_idle.wait(lock, [this] { return !m_running || (m_order.empty() && !m_busy); });
    }

    bool defer(const QString &File, const FileAccess &Access, const Change &C, bool *Changed, bool Now)
    {
        std::unique_lock lock(m_mutex);
        if (!m_running)
            return false;
        if (Now) {
            lock.unlock();
            flush();
            return false;
        }
        auto it = m_files.find(File);
        // Read and C run with the mutex held, so neither may call back into this writer. Later
        // changes build on view, as the file does not have the earlier ones yet.
        const std::optional<QByteArray> before = it != m_files.end() ? it->second.view : Access.Read();
        std::optional<QByteArray> after = C(before);
        const bool changed = after && after != before;
        if (Changed)
            *Changed = changed;
        if (!changed)
            return true;
        if (it == m_files.end()) {
            // The file enters m_files and m_order together, so it is queued once however many
            // changes it gathers.
            it = m_files.emplace(File, Entry{Access, {}, {}}).first;
            m_order.push_back(File);
        }
        it->second.changes.push_back(C);
        it->second.view = std::move(after);
        m_work.notify_all();
        return true;
    }

    std::optional<std::optional<QByteArray>> view(const QString &File)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_files.find(File);
        if (it == m_files.end())
            return std::nullopt;
        return it->second.view;
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [this] { return m_stopping || !m_order.empty(); });
            if (m_order.empty()) {
                // Stopping with nothing left: from here on the callers write themselves.
                m_running = false;
                m_idle.notify_all();
                return;
            }
            const QString file = m_order.front();
            // Copied, since defer may add to the entry once the mutex is released; count marks the
            // changes this round covers.
            const Entry taken = m_files.at(file);
            const size_t count = taken.changes.size();
            m_busy = true;
            lock.unlock();

            QString why;
            bool written = true;
            {
                ScopedFileLock fileLock(taken.access.LockName, WriterLockMs);
                const std::optional<QByteArray> before = taken.access.Read();
                const std::optional<QByteArray> after = applied(before, taken.changes, count);
                if (after && after != before)
                    written = taken.access.Write(*after, &why);
            }

            lock.lock();
            Entry &entry = m_files.at(file);
            // Changes that came meanwhile stand behind the taken ones: with 2 taken and 3 there
            // now, the third stays and the file, still first in m_order, is written again.
            entry.changes.erase(entry.changes.begin(), entry.changes.begin() + qsizetype(count));
            if (entry.changes.empty()) {
                m_files.erase(file);
                m_order.pop_front();
            } else if (!written) {
                // What failed is not taken up: the later changes stand on the file as it is.
                entry.view = applied(entry.access.Read(), entry.changes, entry.changes.size());
            }
            // Said before a flush returns.
            if (!written && m_failed) {
                // Copied because start may replace it, and called without the mutex so that it may
                // use View or Defer; m_busy stays set to hold back flush.
                const auto failed = m_failed;
                lock.unlock();
                failed(file, why);
                lock.lock();
            }
            m_busy = false;
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_idle;
    std::map<QString, Entry> m_files;
    std::deque<QString> m_order; // files with changes, the first changed first
    std::function<void(const QString &, const QString &)> m_failed;
    bool m_running = false;
    bool m_stopping = false;
    bool m_busy = false;
    std::thread m_thread;
};

Writer &writer()
{
    static Writer instance;
    return instance;
}

// A count, so that an inner WriteNow ending does not end the outer one on the same thread.
thread_local int nowDepth = 0;

} // namespace

void Start(std::function<void(const QString &File, const QString &Reason)> Failed)
{
    writer().start(std::move(Failed));
    // The end of the application's loop waits for what was taken; the writer stays for what the
    // program still changes after it (Stop).
    if (QCoreApplication *app = QCoreApplication::instance()) {
        static QMetaObject::Connection quitting;
        // A further Start replaces the earlier connection instead of adding a second flush.
        QObject::disconnect(quitting);
        quitting = QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { Flush(); });
    }
}

void Stop() { writer().stop(); }

bool Running() { return writer().running(); }

void Flush() { writer().flush(); }

bool Defer(const QString &File, const FileAccess &Access, const Change &Change, bool *Changed)
{
    return writer().defer(File, Access, Change, Changed, nowDepth > 0);
}

std::optional<std::optional<QByteArray>> View(const QString &File) { return writer().view(File); }

WriteNow::WriteNow() { ++nowDepth; }

WriteNow::~WriteNow() { --nowDepth; }

} // namespace win::settingswriter
