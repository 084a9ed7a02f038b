// The settings files written off the caller's thread: a write returns while the disk is slow with its
// sync and is read back at once, then reaches the disk whole; the end of the program and of its loop
// wait for a write still under way; a cut of the power leaves every settings file as one of its
// states whole; a write that fails is said and not taken up. The power-cut layer's held syncs
// (PowerCut::hold) stand in for the slow disk.
#include "PrivateProfile.h"
#include "Registry.h"
#include "SettingsWriter.h"
#include "WholeFile.h"
#include "WinTestEnv.h"

#include "DiskWatchdog.h"
#include "PowerCut.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace settings_writer_test {

using namespace win;
using namespace std::chrono_literals;

namespace {

const QString ProductKey = QStringLiteral("SOFTWARE\\Tovrin\\Larkspend4");

// One settings file: how a value is written and read through the program's functions, and the line
// that holds it in the file.
struct Setting
{
    const char *Name;
    std::function<QString()> File;
    std::function<bool(int Value)> Write;
    std::function<int()> Read;
    std::function<QByteArray(int Value)> Line;
};

std::vector<Setting> settingsOf(const QString &Ini)
{
    return {
        {"ini", [Ini] { return Ini; },
         [Ini](int Value) { return writePrivateProfileString(QStringLiteral("选项"), QStringLiteral("Round"), QString::number(Value), Ini); },
         [Ini] { return getPrivateProfileString(QStringLiteral("选项"), QStringLiteral("Round"), QStringLiteral("-1"), Ini).toInt(); },
         [](int Value) { return "Round=" + QByteArray::number(Value) + "\r\n"; }},
        {"registry", [] { return Registry::StorageFile(); },
         [](int Value) {
             Registry hkcu;
             return hkcu.OpenKey(ProductKey, true) && hkcu.WriteInteger(QStringLiteral("UsedTimes"), Value);
         },
         [] {
             Registry hkcu;
             return hkcu.OpenKeyReadOnly(ProductKey) ? hkcu.ReadInteger(QStringLiteral("UsedTimes"), -1) : -1;
         },
         [](int Value) { return QStringLiteral("\"UsedTimes\"=dword:%1\n").arg(Value, 8, 16, QLatin1Char('0')).toUtf8(); }},
    };
}

class SettingsWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ini = folders.config() + QStringLiteral("/Larkspend/Larkspend.ini");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).path()));
        settingswriter::Start([this](const QString &File, const QString &Reason) {
            std::lock_guard lock(mutex);
            failures << File + QStringLiteral(": ") + Reason;
        });
    }
    void TearDown() override
    {
        settingswriter::Stop();
        wholefile_test::FailCall(0, 0);
    }
    QStringList failed()
    {
        std::lock_guard lock(mutex);
        return failures;
    }
    // Where a cut's files are restored.
    QString restored(const QString &Name) const { return folders.file(Name); }
    // The file under the root as restored into Folder.
    QString inside(const QString &Folder, const QString &File) const
    {
        return Folder + File.mid(folders.config().size());
    }

    ScopedUserFolders folders;
    QString ini;
    std::mutex mutex;
    QStringList failures;
};

} // namespace

// The writes return and are read back while the sync of their file waits for the disk; once the disk
// has written, the file holds the last of them.
TEST_F(SettingsWriterTest, AWriteReturnsWhileItsSyncWaitsAndReachesTheDiskAfter)
{
    for (const Setting &s : settingsOf(ini)) {
        SCOPED_TRACE(s.Name);
        testenv::PowerCut disk(folders.config());
        disk.hold(QFileInfo(s.File()).path() + QStringLiteral("/*"));
        {
            testenv::DiskWatchdog watchdog(disk, 5s);
            for (int round = 1; round <= 3; ++round) {
                EXPECT_TRUE(s.Write(round));
                EXPECT_EQ(s.Read(), round) << "a read after the write did not see it";
            }
            EXPECT_TRUE(disk.waitForHeld(2000)) << "the file was never synced";
            EXPECT_FALSE(watchdog.end()) << "a write waited for the sync of its file";
        }
        disk.release();
        settingswriter::Flush();
        EXPECT_EQ(s.Read(), 3);
        disk.cutNow(QStringLiteral("written"));
        disk.stop();
        const int last = disk.cuts() - 1;
        EXPECT_TRUE(disk.onDisk(last, s.File()));
        ASSERT_TRUE(disk.restore(last, testenv::PowerCut::Mode::Drop, restored(QStringLiteral("after-") + QLatin1String(s.Name))));
        EXPECT_TRUE(testenv::readAll(inside(restored(QStringLiteral("after-") + QLatin1String(s.Name)), s.File())).contains(s.Line(3)));
    }
    EXPECT_EQ(failed(), QStringList());
}

// The end of the program (the writer's end) and the end of the application's loop wait for a write
// whose sync the disk still holds: the file holds it once they return.
TEST_F(SettingsWriterTest, TheEndWaitsForAWriteUnderWay)
{
    const struct
    {
        const char *Name;
        std::function<void()> End;
    } ends[] = {
        {"the writer's end", [] { settingswriter::Stop(); }},
        {"the end of the loop",
         [] {
             QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
             QCoreApplication::exec();
         }},
    };
    int round = 10;
    for (const auto &end : ends) {
        for (const Setting &s : settingsOf(ini)) {
            SCOPED_TRACE(std::string(end.Name) + ", " + s.Name);
            settingswriter::Start();
            testenv::PowerCut disk(folders.config());
            disk.hold(QFileInfo(s.File()).path() + QStringLiteral("/*"));
            ++round;
            {
                testenv::DiskWatchdog watchdog(disk, 5s);
                ASSERT_TRUE(s.Write(round));
                ASSERT_TRUE(disk.waitForHeld(2000));
                ASSERT_FALSE(watchdog.end()) << "the write waited for the sync of its file";
            }
            std::thread letGo([&disk] {
                std::this_thread::sleep_for(300ms);
                disk.release();
            });
            end.End();
            const bool released = !disk.waitForHeld(0);
            letGo.join();
            EXPECT_TRUE(released);
            disk.cutNow(QStringLiteral("ended"));
            disk.stop();
            EXPECT_TRUE(testenv::readAll(s.File()).contains(s.Line(round))) << "the end did not wait for the write";
            EXPECT_TRUE(disk.onDisk(disk.cuts() - 1, s.File()));
        }
    }
}

// A cut of the power at any moment of a run of writes leaves each settings file as it stood before
// them or after one of them, whole (never torn, never empty); after the last, as the last left it.
TEST_F(SettingsWriterTest, APowerCutLeavesEverySettingsFileOldOrNewWhole)
{
    for (const Setting &s : settingsOf(ini)) {
        SCOPED_TRACE(s.Name);
        ASSERT_TRUE(s.Write(0));
        settingswriter::Flush();
        QList<QByteArray> states{testenv::readAll(s.File())};
        testenv::PowerCut disk(folders.config());
        for (int round = 1; round <= 6; ++round) {
            ASSERT_TRUE(s.Write(round));
            const std::optional<std::optional<QByteArray>> view = settingswriter::View(s.File());
            states << (view && *view ? **view : testenv::readAll(s.File()));
            if (round % 2 == 0)
                settingswriter::Flush();
        }
        settingswriter::Flush();
        disk.cutNow(QStringLiteral("after the writes"));
        disk.stop();
        ASSERT_GT(disk.cuts(), 3);
        for (int cut = 0; cut < disk.cuts(); ++cut) {
            for (const auto mode : {testenv::PowerCut::Mode::Drop, testenv::PowerCut::Mode::Tear}) {
                const QString where = restored(QStringLiteral("cut-%1-%2-%3").arg(QLatin1String(s.Name)).arg(cut).arg(int(mode)));
                ASSERT_TRUE(disk.restore(cut, mode, where)) << disk.label(cut).toStdString();
                const QByteArray after = testenv::readAll(inside(where, s.File()));
                EXPECT_TRUE(states.contains(after)) << disk.label(cut).toStdString() << ": " << after.toStdString();
                if (cut == disk.cuts() - 1)
                    EXPECT_EQ(after, states.last());
            }
        }
    }
    EXPECT_EQ(failed(), QStringList());
}

// A write the disk refuses after it returned leaves the file as it was, is said through the failure
// sign with the file and the reason, and is not taken up by the reads; the next write goes. Within a
// WriteNow scope (a dialog that says whether the settings were saved) the write itself fails, with its
// reason, as without the writer.
TEST_F(SettingsWriterTest, AFailedWriteIsSaidAndNotTakenUp)
{
    for (const Setting &s : settingsOf(ini)) {
        SCOPED_TRACE(s.Name);
        ASSERT_TRUE(s.Write(1));
        settingswriter::Flush();
        const QByteArray before = testenv::readAll(s.File());

        wholefile_test::FailCall(1, ENOSPC, QFileInfo(s.File()).path());
        EXPECT_TRUE(s.Write(2));
        settingswriter::Flush();
        EXPECT_EQ(testenv::readAll(s.File()), before);
        EXPECT_EQ(s.Read(), 1) << "a value the disk refused was taken up";
        const QStringList said = failed();
        ASSERT_EQ(said.size(), 1);
        EXPECT_EQ(said.first(), s.File() + QStringLiteral(": ") + FileErrorReason(ENOSPC));

        wholefile_test::FailCall(1, ENOSPC, QFileInfo(s.File()).path());
        {
            const settingswriter::WriteNow now;
            ClearWholeFileFailure();
            EXPECT_FALSE(s.Write(3));
            EXPECT_EQ(LastWholeFileFailure(), FileErrorReason(ENOSPC));
        }
        EXPECT_EQ(failed().size(), 1);
        EXPECT_EQ(s.Read(), 1);

        wholefile_test::FailCall(0, 0);
        EXPECT_TRUE(s.Write(4));
        settingswriter::Flush();
        EXPECT_TRUE(testenv::readAll(s.File()).contains(s.Line(4)));
        std::lock_guard lock(mutex);
        failures.clear();
    }
}

} // namespace settings_writer_test
