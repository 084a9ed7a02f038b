/*
 * Checks that secrets are not kept until a store is installed, that password keys differ by book,
 * number and kind, and that the desktop store is turned down quickly when there is no session bus.
 * The installed store belongs to the whole process, so the tests that look at it first reset it
 * with SetSecretStore(nullptr).
 */
#include "KeychainSecretStore.h"
#include "SecretStore.h"

#include "TestEnv.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// Sets an environment variable for a scope, and puts back what was there.
class ScopedEnv
{
public:
    // A null value removes the variable, while an empty one that is not null sets it to nothing.
    // m_had is kept apart from the old value because an unset variable and an empty one both read
    // as empty.
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // The pointer is kept, not a copy, so the name must outlive the object; a string literal does.
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

TEST(SecretStore, UntilOneIsInstalledNothingIsRemembered)
{
    SetSecretStore(nullptr);
    TSecretStore *store = GetSecretStore();
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->IsAvailable());
    EXPECT_FALSE(store->WriteSecret(QStringLiteral("k"), QStringLiteral("v")));
    // Filled beforehand to show that a failed read empties the caller's string.
    QString secret = QStringLiteral("stale");
    EXPECT_FALSE(store->ReadSecret(QStringLiteral("k"), secret));
    EXPECT_EQ(secret, QString());
    // Deleting a secret that was never stored counts as success.
    EXPECT_TRUE(store->DeleteSecret(QStringLiteral("k")));
}

TEST(SecretStore, KeysNameTheBookAndTheAccountOrGroup)
{
    testenv::TempFolder folder;
    const QString book = folder.file(QStringLiteral("Home.ls4"));
    // Each key differs from the first in one thing: the flag, the number (11 begins like 1), or
    // the book.
    const QString keys[] = {
        AcctPasswordKey(book, 1, false),
        AcctPasswordKey(book, 1, true),
        AcctPasswordKey(book, 11, false),
        AcctPasswordKey(folder.file(QStringLiteral("Work.ls4")), 1, false),
    };
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(keys[i], keys[j]) << i << " " << j;
    // A relative name and the absolute one are the same book.
    EXPECT_EQ(AcctPasswordKey(book, 1, false), AcctPasswordKey(folder.path() + QStringLiteral("/./Home.ls4"), 1, false));
}

TEST(SecretStore, WithoutASessionBusTheDesktopStoreIsNotUsedAndNothingWaits)
{
    testenv::TempFolder runtime; // no "bus" socket in it
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", QByteArray());
    ScopedEnv dir("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    SetSecretStore(nullptr);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(TKeychainSecretStore::DesktopStoreReachable());
    EXPECT_FALSE(InstallDesktopSecretStore());
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(GetSecretStore()->IsAvailable());
}
