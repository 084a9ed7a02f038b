#include "KeptLocks.h"

#include <cerrno>
#include <cstdlib>
#include <thread>

#include <dirent.h>
#include <linux/close_range.h>
#include <sched.h>
#include <unistd.h>

namespace {

// The descriptors above the standard three, closed in a table the calling thread owns alone: a copy
// of a descriptor keeps its open file, and with it an open-file lock (the book's named mutex), for as
// long as the copy lives.
void closeCopies()
{
    if (::close_range(3, ~0U, 0) == 0 || errno != ENOSYS)
        return;
    DIR *dir = ::opendir("/proc/thread-self/fd");
    if (!dir)
        return;
    const int own = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (fd > 2 && fd != own)
            ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

bool OwnDescriptorTable()
{
    // Made without the copies where the system can.
    if (::close_range(3, ~0U, CLOSE_RANGE_UNSHARE) == 0)
        return true;
    if (errno != ENOSYS && errno != EINVAL)
        return false;
    if (::unshare(CLONE_FILES) != 0)
        return false;
    closeCopies();
    return true;
}

bool RunKeepingLocks(const std::function<void()> &Fn)
{
    int why = 0;
    std::thread([&] {
        if (!OwnDescriptorTable()) {
            why = errno ? errno : ENOMEM;
            return;
        }
        Fn();
    }).join();
    if (why != 0)
        errno = why;
    return why == 0;
}
