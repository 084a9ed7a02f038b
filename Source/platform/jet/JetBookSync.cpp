#include "JetBookSync.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <libgen.h>
#include <unistd.h>

namespace jet {

namespace {

// 0, or the errno of the failed call.
int syncFile(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno ? errno : EIO;
    const int why = ::fsync(fd) == 0 ? 0 : errno ? errno : EIO;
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
    int why = syncFile(m_file.constData());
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

} // namespace jet
