/*
 * Stands in front of the system's read, pread, copy_file_range and sendfile calls. Each wrapper
 * works out the offset its call would read from and asks FailingReads::fails, then either returns
 * -1 with EIO or hands the unchanged arguments to the real function. The constructor sets the
 * prefix and offset and arms the layer, and the destructor disarms it. That state is shared by the
 * whole process, so only one object may live at a time.
 */
#include "FailingReads.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace testenv {

std::atomic<bool> FailingReads::s_armed{false};
std::atomic<int> FailingReads::s_failed{0};

namespace {

// Set before the layer is armed, read only while it is.
QByteArray &prefix()
{
    static QByteArray p;
    return p;
}

qint64 &from()
{
    static qint64 at = 0;
    return at;
}

} // namespace

FailingReads::FailingReads(const QString &Prefix, qint64 From)
{
    // Compared with the absolute path the kernel gives for an open file. Symbolic links are not
    // resolved here, so Prefix must be the real path.
    prefix() = QFile::encodeName(QFileInfo(Prefix).absoluteFilePath());
    from() = From;
    s_failed = 0;
    s_armed = true;
}

FailingReads::~FailingReads() { s_armed = false; }

bool FailingReads::fails(int Fd, size_t Amount, off_t Offset)
{
    if (!s_armed.load(std::memory_order_relaxed) || Amount == 0)
        return false;
    // The caller must not see an errno left by the lookup when its own read succeeds.
    const int saved = errno;
    char link[PATH_MAX];
    const ssize_t n = ::readlink(("/proc/thread-self/fd/" + std::to_string(Fd)).c_str(), link, sizeof link - 1);
    errno = saved;
    const QByteArray &p = prefix();
    // A failed readlink gives -1, which is below any prefix size, so that read passes. With From
    // 4096, 96 bytes at 4000 end at 4096 and pass, while 100 bytes end at 4100 and the whole call
    // fails, with no short read.
    if (n < p.size() || std::strncmp(link, p.constData(), size_t(p.size())) != 0 || qint64(Offset) + qint64(Amount) <= from())
        return false;
    ++s_failed;
    return true;
}

} // namespace testenv

namespace {

template <typename Call>
Call realCall(const char *Name)
{
    // RTLD_NEXT skips this definition; finding the wrapper itself would recurse without end.
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, Name));
}

off_t positionOf(int Fd)
{
    const int saved = errno;
    const off_t at = ::lseek(Fd, 0, SEEK_CUR);
    errno = saved;
    // Pipes and sockets have no position and count as being at 0.
    return at < 0 ? 0 : at;
}

ssize_t failed()
{
    errno = EIO;
    return -1;
}

} // namespace

// Under names of their own, so that no header's choice between the 32- and 64-bit names of a call
// meets them: the symbols are the system's.
extern "C" ssize_t failingRead(int Fd, void *Data, size_t Amount) __asm__("read");
extern "C" ssize_t failingPread(int Fd, void *Data, size_t Amount, off_t Offset) __asm__("pread");
extern "C" ssize_t failingPread64(int Fd, void *Data, size_t Amount, off64_t Offset) __asm__("pread64");
extern "C" ssize_t failingCopyFileRange(int In, off64_t *InOffset, int Out, off64_t *OutOffset, size_t Amount, unsigned int Flags)
    __asm__("copy_file_range");
extern "C" ssize_t failingSendfile(int Out, int In, off_t *Offset, size_t Amount) __asm__("sendfile");
extern "C" ssize_t failingSendfile64(int Out, int In, off64_t *Offset, size_t Amount) __asm__("sendfile64");

ssize_t failingRead(int Fd, void *Data, size_t Amount)
{
    static const auto real = realCall<ssize_t (*)(int, void *, size_t)>("read");
    return testenv::FailingReads::fails(Fd, Amount, positionOf(Fd)) ? failed() : real(Fd, Data, Amount);
}

ssize_t failingPread(int Fd, void *Data, size_t Amount, off_t Offset)
{
    static const auto real = realCall<ssize_t (*)(int, void *, size_t, off_t)>("pread");
    return testenv::FailingReads::fails(Fd, Amount, Offset) ? failed() : real(Fd, Data, Amount, Offset);
}

ssize_t failingPread64(int Fd, void *Data, size_t Amount, off64_t Offset)
{
    static const auto real = realCall<ssize_t (*)(int, void *, size_t, off64_t)>("pread64");
    return testenv::FailingReads::fails(Fd, Amount, off_t(Offset)) ? failed() : real(Fd, Data, Amount, Offset);
}

ssize_t failingCopyFileRange(int In, off64_t *InOffset, int Out, off64_t *OutOffset, size_t Amount, unsigned int Flags)
{
    static const auto real = realCall<ssize_t (*)(int, off64_t *, int, off64_t *, size_t, unsigned)>("copy_file_range");
    // Only the input is checked, so copying into a watched file still works. A null offset means
    // the descriptor's own position is used.
    return testenv::FailingReads::fails(In, Amount, InOffset ? off_t(*InOffset) : positionOf(In))
               ? failed()
               : real(In, InOffset, Out, OutOffset, Amount, Flags);
}

ssize_t failingSendfile(int Out, int In, off_t *Offset, size_t Amount)
{
    static const auto real = realCall<ssize_t (*)(int, int, off_t *, size_t)>("sendfile");
    return testenv::FailingReads::fails(In, Amount, Offset ? *Offset : positionOf(In)) ? failed() : real(Out, In, Offset, Amount);
}

ssize_t failingSendfile64(int Out, int In, off64_t *Offset, size_t Amount)
{
    static const auto real = realCall<ssize_t (*)(int, int, off64_t *, size_t)>("sendfile64");
    return testenv::FailingReads::fails(In, Amount, Offset ? off_t(*Offset) : positionOf(In)) ? failed() : real(Out, In, Offset, Amount);
}
