/*
 * Polls flock on a file in the runtime folder, keeping the descriptor only on success, so the
 * destructor does nothing after a failed wait.
 */
#include "FileLock.h"

#include "UserFolders.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace win {

ScopedFileLock::ScopedFileLock(const QString &lockName, int timeoutMs)
{
    const QString folder = RuntimeFolder();
    if (folder.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + lockName);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    QDeadlineTimer deadline(timeoutMs);
    // The lock belongs to this open description, so a second instance in the same process waits
    // too.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd);
            return;
        }
        // Tested after a failed try: a timeout of 0 still makes one attempt.
        if (deadline.hasExpired()) {
            ::close(fd);
            return;
        }
        QThread::msleep(5);
    }
    m_fd = fd;
}

ScopedFileLock::~ScopedFileLock()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

} // namespace win
