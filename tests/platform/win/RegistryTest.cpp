/*
 * Runs Registry against a text hive file kept below a temporary settings folder, which each test
 * sets up before it makes a Registry. A key has to be opened before its values are written or
 * read, and the flag given to OpenKey decides whether a missing key is made. What one object
 * writes is checked in the file's text or through further objects, so the tests cover the stored
 * form as well as the calls.
 */
#include "Registry.h"
#include "WinTestEnv.h"

#include <gtest/gtest.h>

namespace registry_test {

using namespace win;

namespace {
const QString ProductKey = QStringLiteral("SOFTWARE\\Tovrin\\Larkspend4");
}

TEST(Registry, ValuesLiveUnderTheirRootAndKeyAndSurviveAnotherObject)
{
    ScopedUserFolders folders;
    {
        Registry hklm(RootKey::LocalMachine);
        EXPECT_FALSE(hklm.OpenKey(ProductKey, false));
        ASSERT_TRUE(hklm.OpenKey(ProductKey, true));
        // The value holds a backslash, quotes and a line break, the characters the hive has to
        // escape to keep it on one line.
        EXPECT_TRUE(hklm.WriteString(QStringLiteral("InstallDir"), QStringLiteral("/opt/理财\\\"x\"\nline2")));
        Registry hkcu;
        ASSERT_TRUE(hkcu.OpenKey(QStringLiteral("\\") + ProductKey, true));
        EXPECT_TRUE(hkcu.WriteInteger(QStringLiteral("UsedTimes"), -3));
        EXPECT_TRUE(hkcu.WriteString(QString(), QStringLiteral("default")));
    }
    EXPECT_EQ(Registry::StorageFile(), folders.config() + QStringLiteral("/Larkspend/registry.reg"));
    const QString stored = QString::fromUtf8(testenv::readAll(Registry::StorageFile()));
    // The line break before the bracket pins the header to the start of a line. -3 is stored as
    // its unsigned 32-bit pattern, 2^32 - 3 = fffffffd, and the value with the empty name is
    // written as @.
    EXPECT_TRUE(stored.contains(QStringLiteral("\n[HKEY_CURRENT_USER\\SOFTWARE\\Tovrin\\Larkspend4]\n"
                                               "\"UsedTimes\"=dword:fffffffd\n@=\"default\"\n")))
        << qPrintable(stored);
    EXPECT_TRUE(stored.contains(QStringLiteral("\"InstallDir\"=\"/opt/理财\\\\\\\"x\\\"\\nline2\"\n")))
        << qPrintable(stored);
    EXPECT_EQ(QFile::permissions(Registry::StorageFile()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0)
        << "the hive is this user's only";

    Registry hklm(RootKey::LocalMachine);
    // Key and value names are found whatever their case, here and in the read of installdir.
    ASSERT_TRUE(hklm.OpenKeyReadOnly(QStringLiteral("software\\TOVRIN\\larkspend4")));
    EXPECT_EQ(hklm.ReadString(QStringLiteral("installdir")), QStringLiteral("/opt/理财\\\"x\"\nline2"));
    EXPECT_FALSE(hklm.ValueExists(QStringLiteral("UsedTimes")));

    Registry hkcu;
    ASSERT_TRUE(hkcu.OpenKey(ProductKey, false));
    // Starts at 0 so that the -3 below can come only from the read.
    qint32 used = 0;
    EXPECT_TRUE(hkcu.TryReadInteger(QStringLiteral("UsedTimes"), used));
    EXPECT_EQ(used, -3);
    EXPECT_EQ(hkcu.GetDataType(QStringLiteral("UsedTimes")), RegDataType::Integer);
    EXPECT_EQ(hkcu.ReadString(QStringLiteral("UsedTimes")), QString()) << "not a text value";
    EXPECT_EQ(hkcu.ReadInteger(QStringLiteral("Missing"), 9), 9);
    EXPECT_EQ(hkcu.ReadString(QString()), QStringLiteral("default"));
    EXPECT_EQ(hkcu.GetValueNames(), QStringList({QStringLiteral("UsedTimes"), QString()}));
}

TEST(Registry, OverwriteDeleteAndReadOnly)
{
    ScopedUserFolders folders;
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(ProductKey, true));
    EXPECT_TRUE(reg.WriteString(QStringLiteral("DefaultDB"), QStringLiteral("a.ls4")));
    // A name that differs only in case replaces the value, while the spelling first written stays
    // in the list.
    EXPECT_TRUE(reg.WriteString(QStringLiteral("defaultdb"), QStringLiteral("b.ls4")));
    EXPECT_EQ(reg.GetValueNames(), QStringList({QStringLiteral("DefaultDB")}));
    EXPECT_EQ(reg.ReadString(QStringLiteral("DefaultDB")), QStringLiteral("b.ls4"));
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("DEFAULTDB")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("DefaultDB")));
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("DefaultDB")));

    Registry reader;
    ASSERT_TRUE(reader.OpenKeyReadOnly(ProductKey));
    // The key exists and reg has it open for writing, so the refusal comes from how reader opened
    // it.
    EXPECT_FALSE(reader.WriteString(QStringLiteral("X"), QStringLiteral("1")));
    EXPECT_FALSE(reader.ValueExists(QStringLiteral("X")));
}

TEST(Registry, KeysAboveAndBelowAndTheirDeletion)
{
    ScopedUserFolders folders;
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(ProductKey + QStringLiteral("\\Plugins\\Ferrow"), true));
    EXPECT_TRUE(reg.WriteInteger(QStringLiteral("Ver"), 2));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\SOFTWARE\\Tovrin")));
    // With a key already open, the leading backslash makes the path count from the root.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\") + ProductKey, false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList({QStringLiteral("Plugins")}));
    // Relative to the open key.
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("Plugins\\FERROW")));
    // Plugins goes together with Ferrow below it, although Ferrow still holds a value.
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("Plugins")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Plugins\\Ferrow")));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\") + ProductKey)) << "the key itself stays";

    Registry other(RootKey::LocalMachine);
    EXPECT_FALSE(other.KeyExists(QStringLiteral("\\") + ProductKey)) << "roots are apart";
}
} // namespace registry_test
