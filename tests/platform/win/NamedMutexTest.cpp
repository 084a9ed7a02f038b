/*
 * The tests here check a named lock that one process holds at a time and that handles within that
 * process share. A second program, started by PeerHolder, tries for the same name, answers with
 * one line and keeps what it got until its stdin closes. Each test first creates its
 * ScopedUserFolders, which must outlive the handles and peers declared after it, since the lock
 * file lies in its runtime folder.
 */
#include "NamedMutex.h"
#include "WinTestEnv.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

const QString Name = QStringLiteral("Larkspend4AppMutex");

// Another process holding the named mutex until closePeer().
class PeerHolder
{
public:
    explicit PeerHolder(const QString &name)
    {
        m_process.start(QStringLiteral(WIN_TEST_PEER), {QStringLiteral("hold"), name});
        // Start and first line may each take five seconds; if either fails the answer stays empty
        // and matches neither "held" nor "busy".
        if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(5000))
            m_answer = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~PeerHolder() { close(); }
    QString answer() const { return m_answer; }
    // Closing its stdin ends the peer; the kernel then drops its lock.
    int close()
    {
        // The destructor calls this again after an explicit close, so an ended process is skipped
        // and its exit code is simply returned.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            m_process.waitForFinished(10000);
        }
        return m_process.exitCode();
    }

private:
    QProcess m_process;
    QString m_answer;
};

} // namespace

TEST(NamedMutex, AnotherProcessCannotTakeItWhileHeldAndCanAfterRelease)
{
    ScopedUserFolders folders;
    {
        win::NamedMutex mine(Name);
        ASSERT_TRUE(mine.IsHeld());
        EXPECT_TRUE(QFile::exists(folders.runtime() + QStringLiteral("/Larkspend4AppMutex.lock")));
        EXPECT_FALSE(win::NamedMutex::IsHeldByAnotherProcess(Name));

        PeerHolder peer(Name);
        EXPECT_EQ(peer.answer(), QStringLiteral("busy"));
        EXPECT_EQ(peer.close(), 3);
    }
    PeerHolder peer(Name);
    EXPECT_EQ(peer.answer(), QStringLiteral("held"));
    EXPECT_TRUE(win::NamedMutex::IsHeldByAnotherProcess(Name));
    win::NamedMutex mine(Name);
    // This handle was made while the peer held the lock; it stays usable, and TryLock below takes
    // the lock through it.
    EXPECT_FALSE(mine.IsHeld());

    EXPECT_EQ(peer.close(), 0);
    // The peer has ended, so the lock went with it, and looking did not take it.
    EXPECT_FALSE(win::NamedMutex::IsHeldByAnotherProcess(Name));
    EXPECT_TRUE(mine.TryLock());
}

TEST(NamedMutex, HandlesInOneProcessShareTheLockUntilTheLastIsReleased)
{
    ScopedUserFolders folders;
    auto first = std::make_unique<win::NamedMutex>(Name);
    win::NamedMutex second(Name);
    EXPECT_TRUE(first->IsHeld());
    EXPECT_TRUE(second.IsHeld());

    first.reset();
    {
        // The block ends this peer before the next one starts, so the two never compete.
        PeerHolder peer(Name);
        EXPECT_EQ(peer.answer(), QStringLiteral("busy")) << "the second handle still holds it";
    }
    second.Release();
    EXPECT_FALSE(second.IsHeld());
    PeerHolder peer(Name);
    EXPECT_EQ(peer.answer(), QStringLiteral("held"));
}

TEST(NamedMutex, NamesThatCouldLeaveTheRuntimeFolderAreRefused)
{
    ScopedUserFolders folders;
    for (const QString &bad : {QStringLiteral("../escape"), QStringLiteral("a/b"), QStringLiteral(".hidden"),
                               QString()}) {
        win::NamedMutex mutex(bad);
        EXPECT_FALSE(mutex.IsHeld()) << qPrintable(bad);
        EXPECT_TRUE(win::NamedMutex::LockFileFor(bad).isEmpty()) << qPrintable(bad);
    }
    EXPECT_TRUE(QDir(folders.runtime()).entryList(QDir::Files).isEmpty());
}
