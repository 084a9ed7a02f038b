/*
 * Holds one descriptor of a memory file: outside code writes through path(), and contents() reads
 * the bytes back through that descriptor.
 */
#include "MemoryFile.h"

#include <cerrno>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

TMemoryFile::TMemoryFile() : m_fd(::memfd_create("larkspend-output", MFD_CLOEXEC)) {}

TMemoryFile::~TMemoryFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString TMemoryFile::path() const { return m_fd >= 0 ? QStringLiteral("/proc/self/fd/%1").arg(m_fd) : QString(); }

QByteArray TMemoryFile::contents() const
{
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || info.st_size <= 0)
        return QByteArray();
    QByteArray data(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        // Reading at an explicit offset leaves the descriptor's own position unused and unmoved.
        const ssize_t got = ::pread(m_fd, data.data() + done, size_t(data.size() - done), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        // A file shortened since fstat gives 0 here; partial data is dropped.
        if (got <= 0)
            return QByteArray();
        done += got;
    }
    return data;
}
