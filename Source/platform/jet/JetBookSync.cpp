#include "JetBookSync.h"

#include "KeptLocks.h"
#include "WriteBack.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

namespace {

// 0, or the errno of the failed call. The pages of a book just copied in are written back in small
// steps first (WriteBack.h): its sync then holds the file system's journal for no time, and the
// syncs of the settings, of the record of work files and of a save's log never wait for the copy.
int syncFile(const char *path, std::atomic<qint64> &done, std::atomic<qint64> &total)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno ? errno : EIO;
    struct stat st {};
    int why = ::fstat(fd, &st) == 0 ? 0 : errno ? errno : EIO;
    total = st.st_size;
    for (off_t at = 0; why == 0 && at < st.st_size; at += WriteBackStepBytes) {
        why = WriteBackRange(fd, at, WriteBackStepBytes);
        done = std::min<qint64>(at + WriteBackStepBytes, st.st_size);
    }
    if (why == 0)
        why = ::fsync(fd) == 0 ? 0 : errno ? errno : EIO;
    ::close(fd);
    return why;
}

// The folder's entry of the file lasts once the folder is synced. A folder that cannot be opened
// for it, or a file system that syncs no folders, is left as SQLite leaves it after making a journal.
int syncFolder(QByteArray path)
{
    const int fd = ::open(::dirname(path.data()), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const int why = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno ? errno : EIO;
    ::close(fd);
    return why;
}

} // namespace

BookSync::BookSync(const QString &file) : m_file(QFile::encodeName(file)) {}

BookSync::~BookSync()
{
    if (m_thread.joinable())
        m_thread.join();
}

void BookSync::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread(&BookSync::run, this);
}

void BookSync::run()
{
    // The book is opened and closed here while SQLite holds its locks on it (KeptLocks.h).
    int why = OwnDescriptorTable() ? 0 : errno ? errno : ENOMEM;
    if (why == 0)
        why = syncFile(m_file.constData(), m_doneBytes, m_totalBytes);
    if (why == 0)
        why = syncFolder(m_file);
    std::lock_guard lock(m_mutex);
    m_errno = why;
    m_finished = true;
    m_done.notify_all();
}

int BookSync::wait()
{
    start();
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_finished; });
    return m_errno;
}

bool BookSync::waitFor(int ms)
{
    start();
    std::unique_lock lock(m_mutex);
    return m_done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_finished; });
}

} // namespace jet
