#include "KeptLocks.h"

#include <cerrno>
#include <thread>

#include <sched.h>

bool OwnDescriptorTable() { return ::unshare(CLONE_FILES) == 0; }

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
