// Who holds a file: another process's record lock on it names that process, its user and its program;
// this process's own locks and files nobody holds name no one; the file is never opened for it.
#include "LockHolder.h"

#include "TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lockholdertest {
namespace {

bool lockRange(int Fd, short Type, off_t Start, off_t Length)
{
    struct flock fl {};
    fl.l_type = Type;
    fl.l_whence = SEEK_SET;
    fl.l_start = Start;
    fl.l_len = Length;
    return ::fcntl(Fd, F_SETLK, &fl) == 0;
}

// A child process that holds a lock of Type on a byte of File until it is ended.
pid_t childHolding(const QString &File, short Type)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const QByteArray name = QFile::encodeName(File);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(name.constData(), O_RDWR);
        const char c = fd >= 0 && lockRange(fd, Type, 128, 1) ? 'y' : 'n';
        if (::write(ready[1], &c, 1) != 1)
            ::_exit(2);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    const bool locked = ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
    if (!locked && child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

void endChild(pid_t Child)
{
    ::kill(Child, SIGKILL);
    ::waitpid(Child, nullptr, 0);
}

TEST(LockHolder, AnotherProcessesLockNamesItsProcessUserAndProgram)
{
    testenv::TempFolder folder;
    const QString book = folder.file(QStringLiteral("家.ls4"));
    const QString shm = book + QStringLiteral("-shm");
    testenv::writeAll(book, QByteArray(4096, 'b'));
    testenv::writeAll(shm, QByteArray(4096, 's'));
    EXPECT_TRUE(win::LockHolders({book, shm}).isEmpty()) << "nobody holds them";

    // This process's own locks are no other program's.
    const int own = ::open(QFile::encodeName(book).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_TRUE(lockRange(own, F_WRLCK, 0, 1));
    EXPECT_TRUE(win::LockHolders({book}).isEmpty());
    ::close(own);

    for (const short type : {F_RDLCK, F_WRLCK}) {
        const pid_t child = childHolding(shm, type);
        ASSERT_GT(child, 0);
        const QList<win::TLockHolder> holders = win::LockHolders({book, shm, folder.file(QStringLiteral("没有.ls4"))});
        const bool bookHeld = !win::LockHolders({book}).isEmpty();
        endChild(child);
        EXPECT_FALSE(bookHeld) << "the lock was on the other file";
        ASSERT_EQ(holders.size(), 1) << type;
        EXPECT_EQ(holders[0].Pid, child);
        EXPECT_EQ(holders[0].User, QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
        QFile comm(QStringLiteral("/proc/self/comm"));
        ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
        EXPECT_EQ(holders[0].Program, QString::fromLocal8Bit(comm.readAll().trimmed())) << "the child runs this program";
    }
    EXPECT_TRUE(win::LockHolders({shm}).isEmpty()) << "a holder that ended holds nothing";
}

} // namespace
} // namespace lockholdertest
