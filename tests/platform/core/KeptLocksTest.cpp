// A thread with a descriptor table of its own (the look at an open book, the sync of a book at its
// open) never keeps a lock the program let go: an open-file lock (the book's named mutex) is gone
// for every other program as soon as the program closes its descriptor, however long such a thread
// lives.
#include "KeptLocks.h"

#include "TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether a new open file description of Path can take the open-file write lock on the whole file now.
bool lockFree(const QByteArray &Path)
{
    const int fd = ::open(Path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const bool free = ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
    ::close(fd);
    return free;
}

// The ways a thread gets a table of its own and lives on in it.
enum class Thread { OwnTable, RunKeepingLocks };

class KeptLocks : public ::testing::TestWithParam<Thread>
{
};

TEST_P(KeptLocks, ALockLetGoIsGoneWhileAThreadWithATableOfItsOwnLives)
{
    testenv::TempFolder folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.file(QStringLiteral("held.lock")));
    const int held = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &fl), 0);
    ASSERT_FALSE(lockFree(path));

    std::mutex mutex;
    std::condition_variable changed;
    bool started = false, leave = false, own = false;
    const std::function<void()> live = [&] {
        std::unique_lock lock(mutex);
        started = true;
        changed.notify_all();
        changed.wait(lock, [&] { return leave; });
    };
    std::thread thread([&] {
        if (GetParam() == Thread::OwnTable) {
            own = OwnDescriptorTable();
            live();
        } else {
            own = RunKeepingLocks(live);
        }
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started; });
    }
    ::close(held);
    EXPECT_TRUE(lockFree(path)) << "the thread's copy of the descriptor still holds the lock";
    {
        std::lock_guard lock(mutex);
        leave = true;
    }
    changed.notify_all();
    thread.join();
    EXPECT_TRUE(own);
}

INSTANTIATE_TEST_SUITE_P(Threads, KeptLocks, ::testing::Values(Thread::OwnTable, Thread::RunKeepingLocks),
                         [](const auto &info) { return info.param == Thread::OwnTable ? "OwnTable" : "RunKeepingLocks"; });

} // namespace
