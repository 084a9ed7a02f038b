// The ini files and the registry hive on a disk that refuses writes: the file stays as it was and
// the program goes on.
#include "PrivateProfile.h"
#include "Registry.h"
#include "WinTestEnv.h"

#include "SmallDisk.h"
#include "WriteFailures.h"

#include <gtest/gtest.h>

#include <functional>

namespace settings_disk_test {

using namespace win;

// One settings store as the tests see it: the file to compare and a write that tells whether it
// succeeded. A different Round gives different contents, so a write that went through shows in the
// bytes.
struct Writer
{
    const char *Name;
    std::function<QString()> File;
    std::function<bool(int Round)> Write;
};

const QString ProductKey = QStringLiteral("SOFTWARE\\Tovrin\\Larkspend4");

// Ini is captured by value, so the returned functions don't depend on the caller's string.
std::vector<Writer> writers(const QString &Ini)
{
    return {
        {"ini", [Ini] { return Ini; },
         [Ini](int Round) {
             return writePrivateProfileString(QStringLiteral("选项"), QStringLiteral("Round"), QString::number(Round), Ini);
         }},
        {"registry", [] { return Registry::StorageFile(); },
         [](int Round) {
             // A new object opens the key on each call, so no open key is carried from one write
             // to the next.
             Registry hkcu;
             return hkcu.OpenKey(ProductKey, true) && hkcu.WriteInteger(QStringLiteral("UsedTimes"), Round);
         }},
    };
}

// Settings that hold something before the failures begin.
void writeSettings(const Writer &W, int Rounds)
{
    // Writes 0 to Rounds - 1, so a call with 2 leaves the value 1. A failed ASSERT here leaves
    // this function only; the calling test goes on.
    for (int i = 0; i < Rounds; ++i)
        ASSERT_TRUE(W.Write(i)) << W.Name;
}

// The parameter is the errno value handed to the failing calls.
class SettingsWriteFailures : public ::testing::TestWithParam<int>
{
};

TEST_P(SettingsWriteFailures, EveryFailedWriteKeepsTheSettingsAsTheyWere)
{
    ScopedUserFolders folders;
    const QString ini = folders.config() + QStringLiteral("/Larkspend/Larkspend.ini");
    QDir().mkpath(QFileInfo(ini).path());
    for (const Writer &w : writers(ini)) {
        writeSettings(w, 3);
        for (int i = 0; i < 40; ++i) // a file of some size
            ASSERT_TRUE(writePrivateProfileString(QStringLiteral("历史"), QStringLiteral("File%1").arg(i),
                                                  QStringLiteral("/home/li/账簿/家庭%1.ls4").arg(i), ini));
        // Taken after all the preparing writes, since every failed attempt is compared with these
        // bytes.
        const QByteArray before = testenv::readAll(w.File());
        ASSERT_FALSE(before.isEmpty());
        // Starts well above the rounds 0 to 2 already stored. Each attempt raises it first,
        // beginning with 101, so none repeats a value the file holds.
        int round = 100;
        const int failed = testenv::FailEveryCall(GetParam(), [&] { return w.Write(++round); }, [&](int At) {
            EXPECT_EQ(testenv::readAll(w.File()), before) << w.Name << " call " << At;
            // No temporary file stays beside it.
            QStringList hidden = testenv::FolderEntries(QFileInfo(w.File()).path());
            // Drops the visible names, which leaves the dot files; the settings files themselves
            // therefore don't count as leftovers.
            hidden.removeIf([](const QString &Name) { return !Name.startsWith(QLatin1Char('.')); });
            EXPECT_EQ(hidden, QStringList()) << w.Name << " call " << At;
        });
        // Without a minimum the test could pass with the checks above hardly run. The comparison
        // after it shows that a write got through in the end.
        EXPECT_GE(failed, 3) << w.Name;
        EXPECT_NE(testenv::readAll(w.File()), before) << w.Name;
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, SettingsWriteFailures, ::testing::Values(ENOSPC, EIO));

// The home folder on a real full file system: a start writes its settings, nothing empties them.
TEST(SettingsDisk, AFullDiskLeavesTheSettingsAsTheyWere)
{
    ScopedUserFolders folders;
    // 1 << 20 is 1,048,576 bytes. The disk is set up before the Larkspend folder is made, so that
    // the settings land on it, and being declared after folders it is destroyed before them.
    testenv::SmallDisk disk(folders.config(), 1 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QString ini = folders.config() + QStringLiteral("/Larkspend/Larkspend.ini");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).path()));
    // Both stores end at round 1, the value expected again after the refused writes.
    for (const Writer &w : writers(ini))
        writeSettings(w, 2);
    const QByteArray iniBefore = testenv::readAll(ini);
    const QByteArray hiveBefore = testenv::readAll(Registry::StorageFile());
    ASSERT_TRUE(disk.fillLeaving(0));
    // 7 differs from the stored 1, so a refused write that still reached a file would change its
    // bytes.
    for (const Writer &w : writers(ini))
        EXPECT_FALSE(w.Write(7)) << w.Name;
    EXPECT_EQ(testenv::readAll(ini), iniBefore);
    EXPECT_EQ(testenv::readAll(Registry::StorageFile()), hiveBefore);
    // The refused 7 must not show through the reading function either, which still gives the 1
    // from before.
    EXPECT_EQ(getPrivateProfileString(QStringLiteral("选项"), QStringLiteral("Round"), QString(), ini), QStringLiteral("1"));
    // With room again the same writers must succeed, so a refused write may not block later ones.
    disk.empty();
    for (const Writer &w : writers(ini))
        EXPECT_TRUE(w.Write(8)) << w.Name;
    EXPECT_EQ(getPrivateProfileString(QStringLiteral("选项"), QStringLiteral("Round"), QString(), ini), QStringLiteral("8"));
}

} // namespace settings_disk_test
