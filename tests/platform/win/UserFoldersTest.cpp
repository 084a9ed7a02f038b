#include "UserFolders.h"
#include "WinTestEnv.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Sets an environment variable for one test.
class ScopedEnv
{
public:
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
    ScopedEnv relative("XDG_RUNTIME_DIR", "relative/path");
    const QString own = QDir::cleanPath(folders.file(QStringLiteral("larkspend-%1").arg(::geteuid())));
    EXPECT_EQ(win::RuntimeFolder(), own);
    EXPECT_EQ(QFile::permissions(own) & 0x0077, 0) << "closed to group and others";

    // A folder of that name that others may enter is not used.
    QFile::setPermissions(own, QFile::permissions(own) | QFileDevice::ReadOther | QFileDevice::ExeOther);
    EXPECT_TRUE(win::RuntimeFolder().isEmpty());
    QDir(own).removeRecursively();

    // Nor is a link planted under the name.
    ASSERT_TRUE(QFile::link(folders.runtime(), own));
    EXPECT_TRUE(win::RuntimeFolder().isEmpty());
}

TEST(UserFolders, ConfigFolderFollowsXdgConfigHome)
{
    ScopedUserFolders folders;
    EXPECT_EQ(win::ConfigFolder(), folders.config() + QStringLiteral("/Larkspend"));
    ScopedEnv unset("XDG_CONFIG_HOME", {}, false);
    EXPECT_EQ(win::ConfigFolder(), QDir::homePath() + QStringLiteral("/.config/Larkspend"));
}
