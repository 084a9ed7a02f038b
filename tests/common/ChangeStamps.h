#pragma once
// The file system stamps a change with a clock that moves in ticks: two changes within one tick may
// carry the same stamp. A test whose next step must come after a file's last change, as a user's
// later act does, waits until that clock has passed the change first (at most one tick).
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace testenv {

inline void waitPastLastChange(const QStringList &Files)
{
    struct timespec latest {};
    for (const QString &file : Files) {
        struct stat st {};
        if (::lstat(QFile::encodeName(file).constData(), &st) == 0
            && (st.st_ctim.tv_sec > latest.tv_sec || (st.st_ctim.tv_sec == latest.tv_sec && st.st_ctim.tv_nsec > latest.tv_nsec)))
            latest = st.st_ctim;
    }
    for (;;) {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > latest.tv_sec || (now.tv_sec == latest.tv_sec && now.tv_nsec > latest.tv_nsec))
            return;
        ::usleep(1000);
    }
}

} // namespace testenv
