#include "GlobalVar.h"
#include "SettingUT.h"

#include "IniUnt.h"
#include "Profile.h"
#include "Registry.h"
#include "TestEnv.h"
// ScopedUserFolders: fresh runtime and configuration folders for one test.
#include "../platform/win/WinTestEnv.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Records the window messages that reach a plain object.
class MessageSpy : public QObject
{
public:
    explicit MessageSpy(QObject *watched) { watched->installEventFilter(this); }
    QList<win::WindowMessage> received;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == win::WindowMessageEvent::Type()) {
            received.append(static_cast<win::WindowMessageEvent *>(event)->message());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Sets BuildDate for one test.
class ScopedBuildDate
{
public:
    explicit ScopedBuildDate(const QString &date) : m_old(BuildDate) { BuildDate = date; }
    ~ScopedBuildDate() { BuildDate = m_old; }
    ScopedBuildDate(const ScopedBuildDate &) = delete;
    ScopedBuildDate &operator=(const ScopedBuildDate &) = delete;

private:
    QString m_old;
};

void setInstallDir(const QString &dir)
{
    win::Registry reg(win::RootKey::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\Tovrin\\Larkspend4"), true));
    ASSERT_TRUE(reg.WriteString(QStringLiteral("InstallDir"), dir));
}

void writeVersionIni(const QString &installDir, const QByteArray &text)
{
    QDir().mkpath(installDir + QStringLiteral("/Program"));
    testenv::writeAll(installDir + QStringLiteral("/Program/Version.ini"), text);
}

} // namespace

TEST(TvObject, HouseholdProfileNames)
{
    EXPECT_EQ(GetUserCharacterText(0), QStringLiteral("温馨的家"));
    EXPECT_EQ(GetUserCharacterText(1), QStringLiteral("二人世界"));
    EXPECT_EQ(GetUserCharacterText(2), QStringLiteral("潇洒男士"));
    EXPECT_EQ(GetUserCharacterText(3), QStringLiteral("白领丽人"));
    EXPECT_TRUE(GetUserCharacterText(4).isEmpty());
    EXPECT_TRUE(GetUserCharacterText(-1).isEmpty());
}

TEST(Profile, StartProfileHandsBackNoGuard)
{
    TProfileGuard guard(new TFunctionTimeProfiler);
    TFunctionTimeProfiler::StartProfile(QStringLiteral("TBook"), 3, guard);
    EXPECT_EQ(guard, nullptr);
}

TEST(GlobalVar, BuildDateOfAnUnstampedBuild)
{
    EXPECT_EQ(BuildDateFromStamp(QStringLiteral("#BUILDDATE#")), QStringLiteral("2006-1-12"));
    EXPECT_EQ(BuildDateFromStamp(QStringLiteral("2007-12-13")), QStringLiteral("2007-12-13"));
}

TEST(GlobalVar, InitAndFinalize)
{
    ScopedUserFolders folders;
    InitGlobalVars();
    ASSERT_NE(RefreshNavBar, nullptr);
    EXPECT_FALSE(BuildDate.contains(QLatin1Char('#'))) << "the build stamps its date";
    TDateTime built = 0;
    EXPECT_TRUE(jetdate::parseDate(BuildDate, built)) << qPrintable(BuildDate);
    ASSERT_NE(AppMutex, nullptr);
    EXPECT_TRUE(AppMutex->IsHeld());
    EXPECT_EQ(AppMutex->Name(), QStringLiteral("Larkspend4AppMutex"));
    EXPECT_EQ(DateCode.size(), 10);
    ASSERT_NE(TimeProfiler, nullptr);
    EXPECT_TRUE(TimeProfiler->FileName().endsWith(QStringLiteral(".Time.txt")));
    EXPECT_FALSE(QFile::exists(TimeProfiler->FileName())) << "no timing is recorded";

    FinalizeGlobalVars();
    EXPECT_EQ(AppMutex, nullptr);
    EXPECT_EQ(RefreshNavBar, nullptr);
    EXPECT_EQ(TimeProfiler, nullptr);
    EXPECT_TRUE(BuildDate.isEmpty());
    EXPECT_TRUE(DateCode.isEmpty());
    win::NamedMutex again(QStringLiteral("Larkspend4AppMutex"));
    EXPECT_TRUE(again.IsHeld()) << "finalising let the mutex go";
}

// The date code is the running installation's: the folder the registry recorded may be another's.
TEST(GlobalVar, DateCodeComesFromVersionIniOfTheRunningInstallation)
{
    ScopedUserFolders folders;
    ScopedBuildDate built(QStringLiteral("2007-12-13"));
    const QString install = folders.file(QStringLiteral("安装"));
    const QString other = folders.file(QStringLiteral("other"));
    setInstallDir(other + QStringLiteral("/"));
    writeVersionIni(other, QByteArrayLiteral("[Upgrade]\r\nDATECODE=1999010100\r\n"));
    writeVersionIni(install, QByteArrayLiteral("[Upgrade]\r\nDATECODE=2008031710\r\n"));
    TSettings settings(true, install);
    EXPECT_EQ(ReadDateCode(), QStringLiteral("2008031710"));

    writeVersionIni(install, QByteArrayLiteral("[Upgrade]\r\nOther=1\r\n"));
    EXPECT_EQ(ReadDateCode(), QStringLiteral("2007121300")) << "the build date stands in";
    BuildDate = QStringLiteral("not a date");
    EXPECT_EQ(ReadDateCode(), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("00"));
}

TEST(GlobalVar, DateCodeWithoutRegistryValueLooksBesideTheProgramFolder)
{
    ScopedUserFolders folders;
    ScopedBuildDate built(QStringLiteral("2007-12-13"));
    const QString versionIni = QFileInfo(QCoreApplication::applicationDirPath()).absolutePath()
                               + QStringLiteral("/Program/Version.ini");
    EXPECT_EQ(ReadDateCode(), TLsIniFile::ReadIniString(versionIni, QStringLiteral("Upgrade"),
                                                        QStringLiteral("DATECODE"), QStringLiteral("2007121300")));
}

TEST(GlobalVar, NotifyKobbinPostsItsThreeMessagesAndNothingElse)
{
    ScopedUserFolders folders;
    QObject kobbin;
    MessageSpy spy(&kobbin);
    ASSERT_TRUE(win::RegisterWindow(&kobbin, QStringLiteral("TKobbin")));
    for (int kind : {0, 1, 2, 3, -1, 99})
        NotifyKobbin(kind);
    EXPECT_TRUE(spy.received.isEmpty()) << "posted, not sent";
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.received.size(), 3);
    const quint32 expected[] = {UM_KOBBINSHOW, UM_KOBBINNORMAL, win::WM_CLOSE};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(spy.received[i].msg, expected[i]);
        EXPECT_EQ(spy.received[i].wParam, 0);
        EXPECT_EQ(spy.received[i].lParam, 0);
    }
    win::UnregisterWindow(&kobbin);
    NotifyKobbin(0); // nobody listens: nothing happens
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.received.size(), 3);
}

TEST(GlobalVar, TheRelayPostsToTheMainWindowAfterTheCurrentOperation)
{
    ScopedUserFolders folders;
    TRefreshNavBar relay;
    relay.Dispatch({UM_REFRESHNAVBAR, 0, 0, {}}); // no main window yet: nothing

    QObject mainWindow;
    MessageSpy spy(&mainWindow);
    relay.SetMainWindow(&mainWindow);
    relay.Dispatch({UM_REFRESHNAVBAR, 4, 5, {}});
    relay.Dispatch({0x1411, 0, 0, {}});
    EXPECT_TRUE(spy.received.isEmpty()) << "posted, not sent";
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.received.size(), 1);
    EXPECT_EQ(spy.received[0].msg, UM_REFRESHNAVBAR);
    EXPECT_EQ(spy.received[0].wParam, 4);
    EXPECT_EQ(spy.received[0].lParam, 5);
}

TEST(GlobalVar, TheRelayFindsTheMainWindowByItsClass)
{
    ScopedUserFolders folders;
    TRefreshNavBar relay;
    QObject mainWindow;
    MessageSpy spy(&mainWindow);
    ASSERT_TRUE(win::RegisterWindow(&mainWindow, QStringLiteral("TLarkspend4")));
    relay.Dispatch({UM_REFRESHNAVBAR, 0, 0, {}});
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.received.size(), 1);
    win::UnregisterWindow(&mainWindow);
}
