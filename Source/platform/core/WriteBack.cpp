#include "WriteBack.h"

#include <cerrno>

#include <fcntl.h>

int WriteBackRange(int Fd, off_t Offset, off_t Length)
{
    constexpr unsigned Flags = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    for (;;) {
        if (::sync_file_range(Fd, Offset, Length, Flags) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        // Not to be had here: the file's sync writes it all.
        if (errno == ENOSYS || errno == EINVAL || errno == ESPIPE || errno == EOPNOTSUPP)
            return 0;
        return errno ? errno : EIO;
    }
}
