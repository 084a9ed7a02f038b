/*
 * Checks how the runtime, cache and configuration folders are chosen from environment variables.
 * Each test first builds a ScopedUserFolders, which gives it fresh folders, and then changes
 * single variables on top with ScopedEnv. Locals are destroyed in reverse order, so the inner
 * changes are undone before the outer ones. The folder functions are called again after each
 * change and their answers compared, which works only because they read the environment anew on
 * each call.
 */
#include "NamedMutex.h"
#include "UserFolders.h"
#include "WinTestEnv.h"

#include <functional>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Sets an environment variable for one test.
class ScopedEnv
{
public:
    // The old value and the had-flag are read in the initializer list, before the body changes the
    // variable. qgetenv gives an empty array both for an unset and for an empty variable, so the
    // flag is needed to put back the right one.
    ScopedEnv(const char *name, const QByteArray &value, bool set = true)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        if (set)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

} // namespace

TEST(UserFolders, RuntimeFolderIsTheSessionsOrAPrivateOneInTheTemporaryFolder)
{
    ScopedUserFolders folders;
    EXPECT_EQ(win::RuntimeFolder(), folders.runtime());

    ScopedEnv tmp("TMPDIR", QFile::encodeName(folders.file(QString())));
    // A relative path does not count as a session folder, so the choice moves on to TMPDIR. For
    // user id 1000 the expected name is larkspend-1000.
    ScopedEnv relative("XDG_RUNTIME_DIR", "relative/path");
    const QString own = QDir::cleanPath(folders.file(QStringLiteral("larkspend-%1").arg(::geteuid())));
    EXPECT_EQ(win::RuntimeFolder(), own);
    // QFile permissions hold one hex digit per class of user, others lowest and group next, so
    // 0x0077 covers both and leaves the owner's bits out.
    EXPECT_EQ(QFile::permissions(own) & 0x0077, 0) << "closed to group and others";
    EXPECT_FALSE(QFileInfo::exists(folders.cache() + QStringLiteral("/Larkspend"))) << "the cache folder is not needed";
}

// When the name in the temporary folder is taken by someone else, the program still gets locks and
// message sockets: in a private folder under the user's own cache folder, never in what is there.
TEST(UserFolders, ATakenNameInTheTemporaryFolderFallsBackToAPrivateFolderInTheCache)
{
    ScopedUserFolders folders;
    ScopedEnv tmp("TMPDIR", QFile::encodeName(folders.file(QStringLiteral("tmp"))));
    // Removes the session folder that ScopedUserFolders has just set; with it in place the
    // temporary folder would not be tried at all.
    ScopedEnv unset("XDG_RUNTIME_DIR", {}, false);
    ASSERT_TRUE(QDir().mkpath(folders.file(QStringLiteral("tmp"))));
    const QString shared = folders.file(QStringLiteral("tmp/larkspend-%1").arg(::geteuid()));
    const QString fallback = folders.cache() + QStringLiteral("/Larkspend/runtime");
    const QString elsewhere = folders.file(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));

    // Each take() occupies the path in shared in another way, and the loop clears it again for the
    // next case.
    const struct
    {
        const char *what;
        std::function<bool()> take; // false: cannot be staged here
    } cases[] = {
        {"a folder open to others", [&] {
             return QDir().mkpath(shared)
                    && QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                         | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
         }},
        {"a link to another folder", [&] { return QFile::link(elsewhere, shared); }},
        {"a file", [&] {
             testenv::writeAll(shared, "x");
             return QFileInfo(shared).isFile();
         }},
        {"a folder of another user", [&] {
             // Only the superuser can give a folder away; elsewhere the case is left out.
             return ::geteuid() == 0 && QDir().mkpath(shared) && QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
                    && ::chown(QFile::encodeName(shared).constData(), 65534, 65534) == 0;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.take())
            continue;
        EXPECT_EQ(win::RuntimeFolder(), fallback);
        EXPECT_EQ(QFile::permissions(fallback) & 0x0077, 0) << "closed to group and others";
        // This matters for the link case: following the link would have put files into elsewhere.
        EXPECT_TRUE(QDir(elsewhere).isEmpty()) << "nothing is made in what another user left";
        // Locks work there: a second holder of the same name is refused.
        {
            // The inner scope releases the mutex before its folder is removed below.
            win::NamedMutex first(QStringLiteral("Larkspend4AppMutex"));
            EXPECT_TRUE(first.IsHeld());
            EXPECT_TRUE(QFileInfo::exists(fallback + QStringLiteral("/Larkspend4AppMutex.lock")));
        }
        // The link has to go first, since removing recursively through it would reach into
        // elsewhere. On a real folder this call fails without harm and the next one does the work.
        QFile::remove(shared);
        QDir(shared).removeRecursively();
        QDir(fallback).removeRecursively();
    }

    // A fallback that is itself open to others is not used either.
    ASSERT_TRUE(QFile::link(elsewhere, shared));
    ASSERT_TRUE(QDir().mkpath(fallback));
    ASSERT_TRUE(QFile::setPermissions(fallback, QFile::permissions(fallback) | QFileDevice::ReadOther | QFileDevice::ExeOther));
    // With both places refused the answer is an empty string, which callers have to expect.
    EXPECT_TRUE(win::RuntimeFolder().isEmpty());
}

TEST(UserFolders, CacheFolderFollowsXdgCacheHome)
{
    ScopedUserFolders folders;
    EXPECT_EQ(win::CacheFolder(), folders.cache());
    // A relative value is treated like an unset one and gives the default below the home folder.
    ScopedEnv relative("XDG_CACHE_HOME", "relative/cache");
    EXPECT_EQ(win::CacheFolder(), QDir::homePath() + QStringLiteral("/.cache"));
}

TEST(UserFolders, ConfigFolderFollowsXdgConfigHome)
{
    ScopedUserFolders folders;
    // The configuration folder already ends in the program's name, whereas CacheFolder returns the
    // bare cache folder.
    EXPECT_EQ(win::ConfigFolder(), folders.config() + QStringLiteral("/Larkspend"));
    ScopedEnv unset("XDG_CONFIG_HOME", {}, false);
    EXPECT_EQ(win::ConfigFolder(), QDir::homePath() + QStringLiteral("/.config/Larkspend"));
}
