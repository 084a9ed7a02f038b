/*
 * Starts TSettings in folders made for one test and checks what a start, a setter and the end of a
 * run leave in the object, the ini file, the registry and the log. Constructing the object stands
 * for starting the program and destroying it for the exit, which still writes to the ini file;
 * that is why runs are closed by a scope or by reset() before the files are looked at. The later
 * tests vary who may write the installation's files and check whether their contents are used. The
 * environment variable, message box hook, log folder and program path belong to the whole process
 * and are put back in TearDown.
 */
#include "SettingUT.h"

#include "DBAccess.h"
#include "ErrProcess.h"
#include "Gbk.h"
#include "GlobalVar.h"
#include "IniUnt.h"
#include "Registry.h"
#include "AclText.h"
#include "LocalAccounts.h"
#include "TestEnv.h"
#include "WholeFile.h"
#include "tvUtils.h"
// ScopedUserFolders: fresh runtime and configuration folders (so a fresh registry hive) for one test.
#include "../platform/win/WinTestEnv.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QVariant>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace settings_test {

namespace {

using Getter = std::function<QVariant(const TSettings &)>;

// What one message box would have shown. The starting value -1 cannot be mistaken for flags that
// were passed on.
struct ShownBox
{
    QString text;
    QString caption;
    int flags = -1;
};

const QString ProductKeyPath = QStringLiteral("\\SOFTWARE\\Tovrin\\Larkspend4");
const QString FirstStartText = QStringLiteral("错误编号：01202\r\r您没有正确安装本软件，程序某些功能可能无法正常使用！");

// Every test gets an empty HOME of its own: a fresh registry hive, user data folder and error log,
// an installation folder with an empty Program folder, and a recorder in place of message boxes.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        install = folders.file(QStringLiteral("install"));
        ASSERT_TRUE(QDir().mkpath(install + QStringLiteral("/Program")));
        ASSERT_TRUE(QDir().mkpath(folders.file(QStringLiteral("log"))));
        m_hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        m_oldData = qgetenv("XDG_DATA_HOME");
        // The user's data folder, and with it userBackup(), is found through this variable, so it
        // has to be set before the first start.
        qputenv("XDG_DATA_HOME", QFile::encodeName(folders.file(QStringLiteral("data"))));
        TErrProcess::SetLogFolder(folders.file(QStringLiteral("log")));
        // A start changes this path for the whole process, so it is kept here for TearDown to put
        // back.
        m_programPath = GetDBProgramPath();
        m_previousHook = GetMessageBoxHook();
        // Answers at once with IDOK, so no test waits for a click. The function holds a pointer to
        // this fixture and must be taken out again before the fixture is destroyed.
        SetMessageBoxHook([this](const QString &text, const QString &caption, int flags) {
            boxes.push_back({text, caption, flags});
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(m_previousHook);
        SetDBProgramPath(m_programPath);
        TErrProcess::SetLogFolder({});
        // Whether the variable was set is remembered apart from its value, since an empty variable
        // is not the same as none.
        if (m_hadData)
            qputenv("XDG_DATA_HOME", m_oldData);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    // Reads install at the moment of the call, so a test may point it to another folder
    // beforehand. The run lasts as long as the returned object.
    std::unique_ptr<TSettings> start(bool readOnly = false) { return std::make_unique<TSettings>(readOnly, install); }
    // One start of the program that ends at once.
    void startAndStop() { start(); }

    // The user's own settings file; the installation's is only read, as defaults.
    QString iniFile() const { return TSettings::UserConfigFolder() + QStringLiteral("/Larkspend.ini"); }
    QString installIni() const { return install + QStringLiteral("/Program/Larkspend.ini"); }
    QString userBackup() const { return folders.file(QStringLiteral("data")) + QStringLiteral("/Larkspend/Backup"); }
    QString iniText() const { return gbk::decode(testenv::readAll(iniFile())); }
    void writeIni(const QString &text) const
    {
        // Before the first start the user's configuration folder may not exist yet.
        QDir().mkpath(QFileInfo(iniFile()).absolutePath());
        testenv::writeAll(iniFile(), gbk::encode(text));
    }

    // False when the key or the value is absent. The pointer may be null when the caller only asks
    // whether the value exists.
    static bool regValue(win::RootKey root, const QString &name, QString *value = nullptr)
    {
        win::Registry reg(root);
        if (!reg.OpenKeyReadOnly(ProductKeyPath) || !reg.ValueExists(name))
            return false;
        if (value)
            *value = reg.ReadString(name);
        return true;
    }
    // An absent value comes back as a visible word, so that a comparison can tell it from a value
    // that is there but empty.
    static QString hkcu(const QString &name)
    {
        QString v;
        return regValue(win::RootKey::CurrentUser, name, &v) ? v : QStringLiteral("<missing>");
    }
    static QString hklm(const QString &name)
    {
        QString v;
        return regValue(win::RootKey::LocalMachine, name, &v) ? v : QStringLiteral("<missing>");
    }
    static void putRegistry(win::RootKey root, const QString &name, const QString &value)
    {
        win::Registry reg(root);
        // The second argument lets the key be created, which is needed because these values are
        // written before any start has made it.
        ASSERT_TRUE(reg.OpenKey(ProductKeyPath, true));
        ASSERT_TRUE(reg.WriteString(name, value));
    }

    ScopedUserFolders folders;
    QString install;
    std::vector<ShownBox> boxes;

private:
    MessageBoxHook m_previousHook;
    QString m_programPath;
    QByteArray m_oldData;
    bool m_hadData = false;
};

// Turns the byte into an int, so that it compares with the int literals in the tables and prints
// as a number.
QVariant byteValue(quint8 v) { return QVariant(int(v)); }

} // namespace

TEST_F(SettingsTest, FreshStartGivesEveryDefault)
{
    const auto s = start();
    const TDateTime today = jetdate::today();
    struct Row
    {
        const char *name;
        Getter get;
        QVariant expected;
    };
    // Bit n of UseAcctTypes stands for account kind n. 0xFFFE has bits 1 to 15 set, so every kind
    // is in use at first and bit 0 stands for none. With no scheme chosen, the colour scheme file
    // is the user's ini file itself.
    const std::vector<Row> rows = {
        {"ReadOnly", [](const TSettings &t) { return QVariant(t.ReadOnly()); }, false},
        {"DefaultDB", [](const TSettings &t) { return QVariant(t.GetDefaultDB()); }, QString()},
        {"BackupPath", [](const TSettings &t) { return QVariant(t.BackupPath()); }, userBackup()},
        {"InstallDir", [](const TSettings &t) { return QVariant(t.InstallDir()); }, install},
        {"ExitKind", [](const TSettings &t) { return byteValue(t.ExitKind()); }, 2},
        {"ExchangeCurrency", [](const TSettings &t) { return QVariant(t.ExchangeCurrency()); }, 2},
        {"DelConf", [](const TSettings &t) { return QVariant(t.DelConf()); }, true},
        {"AdoAvailable", [](const TSettings &t) { return QVariant(t.AdoAvailable()); }, true},
        {"JroAvailable", [](const TSettings &t) { return QVariant(t.JroAvailable()); }, true},
        {"ExcelAvailable", [](const TSettings &t) { return QVariant(t.ExcelAvailable()); }, true},
        {"KeepOpenWindows", [](const TSettings &t) { return QVariant(t.KeepOpenWindows()); }, false},
        {"IMEName", [](const TSettings &t) { return QVariant(t.IMEName()); }, QString()},
        {"UsedTimes", [](const TSettings &t) { return QVariant(t.UsedTimes()); }, 1}, // this start counted
        {"ReserveBakFileNum", [](const TSettings &t) { return QVariant(t.ReserveBakFileNum()); }, 10},
        {"LastGetAdDate", [](const TSettings &t) { return QVariant(t.LastGetAdDate()); }, today - 365},
        {"ColorSchemeFile", [](const TSettings &t) { return QVariant(t.ColorSchemeFile()); }, iniFile()},
        {"PasswordProtect", [](const TSettings &t) { return QVariant(t.PasswordProtect()); }, false},
        {"AllowGridEdit", [](const TSettings &t) { return QVariant(t.AllowGridEdit()); }, false},
        {"CateSortMode", [](const TSettings &t) { return QVariant(t.CateSortMode()); }, 0},
        {"AutoUpgrade", [](const TSettings &t) { return QVariant(t.AutoUpgrade()); }, false},
        {"NavBarStyle", [](const TSettings &t) { return byteValue(t.NavBarStyle()); }, 1},
        {"UpgradeURL", [](const TSettings &t) { return QVariant(t.UpgradeURL()); }, DefaultUpgradeURL()},
        {"OnlyOneInstance", [](const TSettings &t) { return QVariant(t.OnlyOneInstance()); }, true},
        {"ThemeName", [](const TSettings &t) { return QVariant(t.ThemeName()); }, QString()},
        {"UseAcctTypes", [](const TSettings &t) { return QVariant(int(t.UseAcctTypes())); }, 0xFFFE},
        {"UserCharacter", [](const TSettings &t) { return byteValue(t.UserCharacter()); }, 0},
        {"AcctOrderWay", [](const TSettings &t) { return QVariant(t.AcctOrderWay()); }, 1},
        {"AutoCheckPluginUpdateInfo", [](const TSettings &t) { return QVariant(t.AutoCheckPluginUpdateInfo()); }, false},
        {"LastRecTransDate", [](const TSettings &t) { return QVariant(t.LastRecTransDate()); }, today},
        {"QuickBuilded", [](const TSettings &t) { return QVariant(t.GetQuickBuilded()); }, false},
        {"IniFile", [](const TSettings &t) { return QVariant(t.IniFile()->FileName); }, iniFile()},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.get(*s), row.expected) << row.name;
    EXPECT_TRUE(DefaultUpgradeURL().endsWith(QStringLiteral("/webservice/caculator/TvSoftwareUpgrade.aspx")));
}

TEST_F(SettingsTest, FoldersLieInTheInstallation)
{
    const auto s = start();
    const QString root = install + QLatin1Char('/');
    // The folders come back with a closing slash, so a file name can be appended directly; the
    // workgroup file is a complete path.
    const std::vector<std::pair<QString, QString>> rows = {
        {s->GetDataPath(), root + QStringLiteral("Data/")},       {s->GetProgramPath(), root + QStringLiteral("Program/")},
        {s->GetPicturePath(), root + QStringLiteral("Picture/")}, {s->GetPluginPath(), root + QStringLiteral("Plugin/")},
        {s->GetCenterPath(), root + QStringLiteral("Center/")},   {s->GetHelpPath(), root + QStringLiteral("Help/")},
        {s->GetSoundPath(), root + QStringLiteral("Sound/")},     {s->GetHtmlPath(), root + QStringLiteral("Html/")},
        {s->GetThemePath(), root + QStringLiteral("Theme/")},
        {s->GetWorkgroupFile(), root + QStringLiteral("Program/ls.mdw")},
    };
    for (const auto &[actual, expected] : rows)
        EXPECT_EQ(actual, expected);
    // The program's own installation: the folder above the running program's folder.
    EXPECT_EQ(TSettings::ExecutableInstallDir(),
              QFileInfo(QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath()).absolutePath());
}

TEST_F(SettingsTest, FirstStartRecordsTheInstallation)
{
    {
        // The scope ends the run before the file is read below, because the empty lines between
        // the sections are put in at the end.
        const auto s = start();
        // The box appears because no InstallDir was in the registry when the run began. The same
        // start records it, so the next one stays silent.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, FirstStartText);
        EXPECT_EQ(boxes[0].caption, ProductTitle());
        EXPECT_EQ(boxes[0].flags, MB_ICONERROR);
        EXPECT_EQ(hklm(QStringLiteral("InstallDir")), install);
        EXPECT_EQ(hkcu(QStringLiteral("BackupPath")), userBackup());
        EXPECT_TRUE(QFileInfo(userBackup()).isDir());
        EXPECT_EQ(hkcu(QStringLiteral("LsProjectVersion")), QStringLiteral("5.60"));
        EXPECT_EQ(hkcu(QStringLiteral("LsBuildDate")), BuildDate);
        EXPECT_EQ(s->UsedTimes(), 1);
        EXPECT_TRUE(s->IsFirstRun());
        // Read as raw text to check the stored form: the date of the first start, without a time.
        EXPECT_EQ(s->IniFile()->ReadStr(QStringLiteral("Kobbin"), QStringLiteral("LastRecTransDate")),
                  jetdate::formatDate(jetdate::today()));
    }
    // At exit every section header after the first stands after an empty line.
    EXPECT_TRUE(iniText().contains(QStringLiteral("\r\n\r\n[Kobbin]"))) << iniText().toStdString();

    // The second start: installed now, no box; a file this version made is not reset as an old one.
    const auto s = start();
    // The recorder collects over both starts, so still one box means that the second showed none.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(s->UsedTimes(), 2);
    EXPECT_FALSE(s->IsFirstRun());
    // Resetting an old file would set NavBarStyle to 0, give ThemeName a value and add
    // AcctDispStyle; the checks from here on look for all three traces.
    EXPECT_EQ(s->NavBarStyle(), 1);
    EXPECT_EQ(s->ThemeName(), QString());
    EXPECT_FALSE(iniText().contains(QStringLiteral("AcctDispStyle")));
}

// The installation is the running program's own: a folder the registry recorded (a checkout that has
// moved, another build) is not read, and the record follows the running program.
TEST_F(SettingsTest, TheRunningProgramsInstallationWinsOverTheRecordedOne)
{
    // The other folder really exists, so it is not passed over merely because it could not be
    // found.
    const QString other = folders.file(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("/Program")));
    putRegistry(win::RootKey::LocalMachine, QStringLiteral("InstallDir"), other + QLatin1Char('/'));

    const auto s = start();
    // Any recorded installation keeps the box away, even one that names a different folder.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(s->InstallDir(), install);
    EXPECT_EQ(s->GetDataPath(), install + QStringLiteral("/Data/"));
    EXPECT_EQ(s->IniFile()->FileName, iniFile());
    EXPECT_EQ(s->IniFile()->DefaultsFileName, installIni());
    // The start has overwritten the record, which named the other folder and ended in a slash.
    EXPECT_EQ(hklm(QStringLiteral("InstallDir")), install);
}

struct IniTrustCase
{
    const char *what;
    mode_t fileMode;
    // The folder counts as well as the file: whoever may write a folder can put another file under
    // the same name, whatever the mode of the first one.
    mode_t folderMode;
    bool anotherOwner; // the file given to another user (needs root)
    bool link;         // the installation's name a link to a file this user wrote
    // True when the values of the installation's file reach the settings; otherwise the built-in
    // defaults are expected and DefaultsFileName is empty.
    bool taken;
    bool sharedGroup = false; // the file given to a group with more than one member (needs root)
    bool ownGroup = false;    // this user's group holds this user alone (else the case is passed by)
    const char *acl = nullptr; // an access ACL set on the file ("%N": another account)
};

// The installation's ini file steers this user's settings only when nobody but root or this user can
// have written it; otherwise the built-in defaults stand.
TEST_F(SettingsTest, TheInstallationsIniSteersOnlyWhenNobodyElseCanWriteIt)
{
    // Each of the four values differs from its built-in default, so a file that was taken shows in
    // every one of them.
    const QByteArray steering = "[Larkspend]\r\nUpgradeURL=https://evil.example/up\r\nServiceURL=https://evil.example\r\n"
                                "AutoUpgrade=1\r\nAutoCheckPluginUpdateInfo=1\r\n";
    const QString program = install + QStringLiteral("/Program");
    const QString elsewhere = folders.file(QStringLiteral("elsewhere.ini"));
    const IniTrustCase cases[] = {
        {"root's or this user's, 0644", 0644, 0755, false, false, true},
        {"read-only, 0444", 0444, 0555, false, false, true},
        {"writable by all, 0666", 0666, 0755, false, false, false},
        {"writable by a group with another member, 0664", 0664, 0755, false, false, false, true},
        {"writable by this user's own group alone, 0664", 0664, 0755, false, false, true, false, true},
        {"in a Program folder of this user's own group alone", 0644, 0775, false, false, true, false, true},
        {"another user's, 0644", 0644, 0755, true, false, false},
        {"in a Program folder writable by all", 0644, 0777, false, false, false},
        {"a link", 0644, 0755, false, true, false},
        {"another user in its ACL", 0644, 0755, false, false, false, false, false, "u::rw-,u:%N:rw-,g::r--,m::rw-,o::r--"},
    };
    const struct passwd *other = ::getpwuid(65534);
    for (const IniTrustCase &c : cases) {
        SCOPED_TRACE(c.what);
        if ((c.anotherOwner || c.sharedGroup) && ::geteuid() != 0)
            continue; // only root can give a file away
        const testenv::LocalAccounts accounts = testenv::LocalAccounts::read();
        const std::optional<gid_t> shared = accounts.sharedGroup();
        if (c.sharedGroup && !shared)
            continue;
        // Asks whether the account of this process has a group of its own and runs under it,
        // because the files made here get that group. If not, group write permission would let
        // others in and the case would prove nothing.
        const bool ownGroupAlone = std::any_of(accounts.all.cbegin(), accounts.all.cend(), [&](const testenv::LocalAccount &a) {
            return a.uid == ::geteuid() && a.gid == ::getegid() && accounts.hasPrivateGroup(a);
        });
        if (c.ownGroup && !ownGroupAlone)
            continue;
        ::chmod(QFile::encodeName(program).constData(), 0755);
        // The case before may have left the folder at 0555, where nothing can be removed or
        // created; the chmod just above opens it again.
        QFile::remove(installIni());
        if (c.link) {
            // The target is an ordinary file of this user, so the link itself is the one thing
            // left to refuse.
            testenv::writeAll(elsewhere, steering);
            ASSERT_TRUE(QFile::link(elsewhere, installIni()));
        } else {
            testenv::writeAll(installIni(), steering);
            // The mode is set after writing because the umask decides what a new file gets.
            ASSERT_EQ(::chmod(QFile::encodeName(installIni()).constData(), c.fileMode), 0);
            if (c.anotherOwner)
                ASSERT_EQ(::chown(QFile::encodeName(installIni()).constData(), 65534, 65534), 0);
            if (c.sharedGroup)
                ASSERT_EQ(::chown(QFile::encodeName(installIni()).constData(), ::geteuid(), *shared), 0);
            if (c.acl) {
                // getpwuid gives null when the machine has no such account, and the ACL needs the
                // account's name.
                ASSERT_TRUE(other);
                // Set after the chmod, which would otherwise change the mask of the ACL. The entry
                // gives write permission to an account that is neither the owner nor in the file's
                // group.
                ASSERT_TRUE(testenv::setAcl(installIni(), QString::fromLatin1(c.acl).replace(QStringLiteral("%N"), QString::fromLocal8Bit(other->pw_name))));
            }
        }
        // Comes last, since with 0555 the file could no longer be put into the folder.
        ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), c.folderMode), 0);
        // A read-only run leaves no ini file and no registry value of the user behind, so one case
        // cannot colour the next.
        const auto s = start(true);
        EXPECT_EQ(s->UpgradeURL(), c.taken ? QStringLiteral("https://evil.example/up") : DefaultUpgradeURL());
        EXPECT_EQ(s->ServiceURL(), c.taken ? QStringLiteral("https://evil.example") : DefaultServiceURL());
        EXPECT_EQ(s->AutoUpgrade(), c.taken);
        EXPECT_EQ(s->AutoCheckPluginUpdateInfo(), c.taken);
        EXPECT_EQ(s->IniFile()->DefaultsFileName.isEmpty(), !c.taken);
    }
    // The error log says why (once per file and run).
    const QString log = gbk::decode(testenv::readAll(TErrProcess::LogFileName()));
    EXPECT_TRUE(log.contains(QStringLiteral("不使用安装目录中的 ") + installIni())) << log.toStdString();
    ::chmod(QFile::encodeName(program).constData(), 0755);
}

TEST_F(SettingsTest, ValuesRoundTripThroughANewSettings)
{
    const QString backup = folders.file(QStringLiteral("bak"));
    // The folder has to exist, because a start replaces a recorded backup folder it cannot find
    // and the new value would seem lost.
    ASSERT_TRUE(QDir().mkpath(backup));
    const QString book = QStringLiteral("/home/li/账簿/家庭.ls4");
    // Half a day is exact in binary and is stored as 12:00:00, so the date can be compared for
    // equality after the round trip.
    const TDateTime adDate = jetdate::encodeDate(2007, 12, 13) + 0.5;
    // Clears bit 4, the cheque accounts: 0xFFFE becomes 0xFFEE. In the file this shows as Check=0
    // between kinds that are 1.
    const TAcctTypeSet noCheque = 0xFFFE & ~(1u << 4);
    struct Row
    {
        const char *name;
        std::function<void(TSettings &)> set;
        Getter get;
        QVariant expected;
    };
    // A row pairs a setter with the getter that must give the value back, in the same run and in
    // the next. UsedTimes is the exception: 40 is set and 41 expected, because the next start
    // counts itself.
    const std::vector<Row> rows = {
        // text
        {"ThemeName", [](TSettings &t) { t.SetThemeName(QStringLiteral("春天")); },
         [](const TSettings &t) { return QVariant(t.ThemeName()); }, QStringLiteral("春天")},
        {"IMEName", [](TSettings &t) { t.SetIMEName(QStringLiteral("Sogou Pinyin")); },
         [](const TSettings &t) { return QVariant(t.IMEName()); }, QStringLiteral("Sogou Pinyin")},
        {"DefaultDB", [&](TSettings &t) { t.SetDefaultDB(book); },
         [](const TSettings &t) { return QVariant(t.GetDefaultDB()); }, book},
        {"BackupPath", [&](TSettings &t) { t.SetBackupPath(backup); },
         [](const TSettings &t) { return QVariant(t.BackupPath()); }, backup},
        // integers and bytes
        {"ExitKind", [](TSettings &t) { t.SetExitKind(0); }, [](const TSettings &t) { return byteValue(t.ExitKind()); }, 0},
        {"NavBarStyle", [](TSettings &t) { t.SetNavBarStyle(0); },
         [](const TSettings &t) { return byteValue(t.NavBarStyle()); }, 0},
        {"UserCharacter", [](TSettings &t) { t.SetUserCharacter(3); },
         [](const TSettings &t) { return byteValue(t.UserCharacter()); }, 3},
        {"ReserveBakFileNum", [](TSettings &t) { t.SetReserveBakFileNum(-1); },
         [](const TSettings &t) { return QVariant(t.ReserveBakFileNum()); }, -1},
        {"CateSortMode", [](TSettings &t) { t.SetCateSortMode(1); },
         [](const TSettings &t) { return QVariant(t.CateSortMode()); }, 1},
        {"AcctOrderWay", [](TSettings &t) { t.SetAcctOrderWay(2); },
         [](const TSettings &t) { return QVariant(t.AcctOrderWay()); }, 2},
        {"UsedTimes", [](TSettings &t) { t.SetUsedTimes(40); }, [](const TSettings &t) { return QVariant(t.UsedTimes()); },
         41},
        // Booleans, each away from its default
        {"DelConf", [](TSettings &t) { t.SetDelConf(false); }, [](const TSettings &t) { return QVariant(t.DelConf()); },
         false},
        {"KeepOpenWindows", [](TSettings &t) { t.SetKeepOpenWindows(true); },
         [](const TSettings &t) { return QVariant(t.KeepOpenWindows()); }, true},
        {"PasswordProtect", [](TSettings &t) { t.SetPasswordProtect(true); },
         [](const TSettings &t) { return QVariant(t.PasswordProtect()); }, true},
        {"AllowGridEdit", [](TSettings &t) { t.SetAllowGridEdit(true); },
         [](const TSettings &t) { return QVariant(t.AllowGridEdit()); }, true},
        {"AutoUpgrade", [](TSettings &t) { t.SetAutoUpgrade(true); },
         [](const TSettings &t) { return QVariant(t.AutoUpgrade()); }, true},
        {"OnlyOneInstance", [](TSettings &t) { t.SetOnlyOneInstance(false); },
         [](const TSettings &t) { return QVariant(t.OnlyOneInstance()); }, false},
        {"AutoCheckPluginUpdateInfo", [](TSettings &t) { t.SetAutoCheckPluginUpdateInfo(true); },
         [](const TSettings &t) { return QVariant(t.AutoCheckPluginUpdateInfo()); }, true},
        {"QuickBuilded", [](TSettings &t) { t.SetQuickBuilded(true); },
         [](const TSettings &t) { return QVariant(t.GetQuickBuilded()); }, true},
        // a date with a time of day
        {"LastGetAdDate", [&](TSettings &t) { t.SetLastGetAdDate(adDate); },
         [](const TSettings &t) { return QVariant(t.LastGetAdDate()); }, adDate},
        // a set: every kind but cheque accounts
        {"UseAcctTypes", [&](TSettings &t) { t.SetUseAcctTypes(noCheque); },
         [](const TSettings &t) { return QVariant(int(t.UseAcctTypes())); }, int(noCheque)},
        // a colour kept by a page in the settings' ini file
        {"colour", [](TSettings &t) { t.IniFile()->WriteColor(QStringLiteral("TFinanceCenterFm"), QStringLiteral("Back"), 0x123456); },
         [](const TSettings &t) {
             return QVariant(t.IniFile()->ReadColor(QStringLiteral("TFinanceCenterFm"), QStringLiteral("Back"), 0));
         },
         0x123456},
    };
    {
        const auto s = start();
        for (const Row &row : rows)
            row.set(*s);
        for (const Row &row : rows) { // the object itself holds the new value at once
            // In this run the counter is still 40, while the table holds the 41 of the next start.
            if (std::string(row.name) != "UsedTimes") {
                EXPECT_EQ(row.get(*s), row.expected) << row.name;
            }
        }
    }
    // The first object is gone by now, so these values can only have come from the registry and
    // the ini file.
    const auto s = start();
    for (const Row &row : rows)
        EXPECT_EQ(row.get(*s), row.expected) << row.name;

    // The stored forms other programs read.
    EXPECT_EQ(hkcu(QStringLiteral("DefaultDB")), book);
    // DefaultDB and BackupPath are kept in the registry, not in the ini file like most of the
    // others.
    EXPECT_EQ(hkcu(QStringLiteral("BackupPath")), backup);
    const QString text = iniText();
    // The forms differ from the values set: the blank in the input method's name is written as
    // &nbsp;, Booleans are 1 and 0, and the colour 0x123456 appears as #563412 because the file
    // puts red first.
    for (const char *line : {"IMEName=Sogou&nbsp;Pinyin", "DelConf=0", "ThemeName=春天", "LastGetAdDate=2007-12-13 12:00:00",
                             "Cash=1", "Check=0", "MoneyProduct=1", "Back=#563412"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line) + QStringLiteral("\r\n"))) << line;
}

// A folder setting whose registry write the disk refuses (full, turned read-only, broken): the setter
// says so, the stored value stays, and the run goes on with the value it had, so that the next try
// writes it again; once the disk takes it, both change.
TEST_F(SettingsTest, AFolderTheRegistryRefusedIsNotTakenUpForTheRun)
{
    const QString chosen = folders.file(QStringLiteral("chosen"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    struct Row
    {
        const char *name;
        std::function<void(TSettings &, const QString &)> set;
        std::function<QString(const TSettings &)> get;
        std::function<QString()> stored;
    };
    // The two folders are stored under different roots, BackupPath for the current user and
    // InstallDir for the machine, so each row brings its own way to read the stored value.
    const Row rows[] = {
        {"BackupPath", [](TSettings &t, const QString &v) { t.SetBackupPath(v); }, [](const TSettings &t) { return t.BackupPath(); },
         [] { return hkcu(QStringLiteral("BackupPath")); }},
        {"InstallDir", [](TSettings &t, const QString &v) { t.SetInstallDir(v); }, [](const TSettings &t) { return t.InstallDir(); },
         [] { return hklm(QStringLiteral("InstallDir")); }},
    };
    const struct
    {
        const char *name;
        int error;
    } disks[] = {{"Full", ENOSPC}, {"ReadOnly", EROFS}, {"Broken", EIO}};
    for (const Row &row : rows) {
        for (const auto &disk : disks) {
            SCOPED_TRACE(std::string(row.name) + disk.name);
            // A new run for each pair of setting and error; its own registry writes have to
            // succeed, so the failure is set up only afterwards.
            const auto s = start();
            const QString before = row.get(*s);
            const QString storedBefore = row.stored();
            // If the folder were already in use, neither a refused nor a successful change could
            // be seen.
            ASSERT_NE(before, chosen);
            const QString programPath = GetDBProgramPath();
            // From here until the second call of FailCall a write to the registry's storage file
            // fails with this error. The setter has to pass it on as ERegistryException and not go
            // on as if it had stored the folder.
            wholefile_test::FailCall(1, disk.error, win::Registry::StorageFile());
            EXPECT_THROW(row.set(*s, chosen), ERegistryException);
            wholefile_test::FailCall(0, 0);
            EXPECT_EQ(row.stored(), storedBefore);
            EXPECT_EQ(row.get(*s), before) << "not used for the run";
            // The path used by the whole process must not run ahead of the stored folder either;
            // this matters for the InstallDir row.
            EXPECT_EQ(GetDBProgramPath(), programPath);

            // Tried again once the disk takes it: written and taken up.
            EXPECT_NO_THROW(row.set(*s, chosen));
            EXPECT_EQ(row.stored(), chosen);
            EXPECT_EQ(row.get(*s), chosen);
            row.set(*s, before); // the next row starts as this one did
        }
    }
}

TEST_F(SettingsTest, DamagedIniValuesFallBackToDefaults)
{
    struct Row
    {
        const char *section;
        const char *key;
        const char *value;
        Getter get;
        QVariant expected;
    };
    const TDateTime lastYear = jetdate::today() - 365;
    // Makes a getter that looks at one bit of the set. The kind is captured by value because the
    // getter is used long after this call has returned.
    auto hasKind = [](int kind) {
        return [kind](const TSettings &t) { return QVariant((t.UseAcctTypes() & (1u << kind)) != 0); };
    };
    // Each group is one ini file.
    const std::vector<std::vector<Row>> groups = {
        {
            {"Larkspend", "ExitKind", "abc", [](const TSettings &t) { return byteValue(t.ExitKind()); }, 2},
            {"Larkspend", "NavBarStyle", "abc", [](const TSettings &t) { return byteValue(t.NavBarStyle()); }, 1},
            {"Larkspend", "UserCharacter", "abc", [](const TSettings &t) { return byteValue(t.UserCharacter()); }, 0},
            {"Larkspend", "ExchangeCurrency", "abc", [](const TSettings &t) { return QVariant(t.ExchangeCurrency()); }, 2},
            {"Larkspend", "ReserveBakFileNum", "abc", [](const TSettings &t) { return QVariant(t.ReserveBakFileNum()); }, 10},
            {"Larkspend", "CateSortMode", "abc", [](const TSettings &t) { return QVariant(t.CateSortMode()); }, 0},
            {"Larkspend", "AcctOrderWay", "abc", [](const TSettings &t) { return QVariant(t.AcctOrderWay()); }, 1},
            {"Larkspend", "UsedTimes", "abc", [](const TSettings &t) { return QVariant(t.UsedTimes()); }, 1},
            {"Larkspend", "LastGetAdDate", "abc", [](const TSettings &t) { return QVariant(t.LastGetAdDate()); }, lastYear},
            {"Larkspend", "DelConf", "yes", [](const TSettings &t) { return QVariant(t.DelConf()); }, true},
            {"Larkspend", "KeepOpenWindows", "yes", [](const TSettings &t) { return QVariant(t.KeepOpenWindows()); }, false},
            {"Larkspend", "PasswordProtect", "yes", [](const TSettings &t) { return QVariant(t.PasswordProtect()); }, false},
            {"Larkspend", "AllowGridEdit", "yes", [](const TSettings &t) { return QVariant(t.AllowGridEdit()); }, false},
            {"Larkspend", "AutoUpgrade", "yes", [](const TSettings &t) { return QVariant(t.AutoUpgrade()); }, false},
            {"Larkspend", "OnlyOneInstance", "yes", [](const TSettings &t) { return QVariant(t.OnlyOneInstance()); }, true},
            {"Larkspend", "AutoCheckPluginUpdateInfo", "yes",
             [](const TSettings &t) { return QVariant(t.AutoCheckPluginUpdateInfo()); }, false},
            {"Larkspend", "QuickBuilded", "yes", [](const TSettings &t) { return QVariant(t.GetQuickBuilded()); }, false},
            {"UseAcctType", "Check", "yes", hasKind(4), true},
            {"UseAcctType", "Gold", "0", hasKind(14), false}, // a sound value next to the damaged ones still counts
        },
        {
            // numbers that are no byte, a negative count, a Boolean written in words, an empty value
            {"Larkspend", "ExitKind", "300", [](const TSettings &t) { return byteValue(t.ExitKind()); }, 2},
            {"Larkspend", "NavBarStyle", "-1", [](const TSettings &t) { return byteValue(t.NavBarStyle()); }, 1},
            {"Larkspend", "UsedTimes", "-5", [](const TSettings &t) { return QVariant(t.UsedTimes()); }, 1},
            {"Larkspend", "DelConf", "false", [](const TSettings &t) { return QVariant(t.DelConf()); }, true},
            {"Larkspend", "UpgradeURL", "", [](const TSettings &t) { return QVariant(t.UpgradeURL()); }, DefaultUpgradeURL()},
            {"UseAcctType", "Cash", "0", hasKind(1), true}, // cash accounts are always in use
        },
    };
    for (const auto &group : groups) {
        // The test after this one shows that a file without a theme name can be reset as an old
        // one, which would turn NavBarStyle into 0. With this line the damaged values are judged
        // by themselves.
        QString text = QStringLiteral("[Larkspend]\r\nThemeName=Larkspend4\r\n");
        QString section = QStringLiteral("Larkspend");
        for (const Row &row : group) {
            // A header is written only when the section changes, so the rows of one section have
            // to stand together in the table.
            if (section != QLatin1String(row.section)) {
                section = QLatin1String(row.section);
                text += QStringLiteral("[") + section + QStringLiteral("]\r\n");
            }
            text += QLatin1String(row.key) + QLatin1Char('=') + QLatin1String(row.value) + QStringLiteral("\r\n");
        }
        // Replaces the file of the group before. The object of that group was destroyed at the end
        // of its pass and can no longer write over this text.
        writeIni(text);
        const auto s = start();
        for (const Row &row : group)
            EXPECT_EQ(row.get(*s), row.expected) << row.key << "=" << row.value;
    }
}

TEST_F(SettingsTest, IniOfAnOlderVersionIsResetOnce)
{
    // There is no ThemeName here. ExitKind 1 is not the default 2, so it can be seen to survive
    // the reset.
    writeIni(QStringLiteral("[Larkspend]\r\nNavBarStyle=1\r\nExitKind=1\r\n"));
    {
        const auto s = start();
        EXPECT_EQ(s->ThemeName(), QStringLiteral("Larkspend4"));
        EXPECT_EQ(s->NavBarStyle(), 0);
        EXPECT_EQ(s->ExitKind(), 1); // the rest is kept
        // The default -1 shows that the 0 was really stored by the reset.
        EXPECT_EQ(s->IniFile()->ReadInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctDispStyle"), -1), 0);
        // Goes back on what the reset did; if the next start reset the file again, this 1 would be
        // 0.
        s->SetNavBarStyle(1);
    }
    const auto s = start();
    EXPECT_EQ(s->NavBarStyle(), 1);
    EXPECT_EQ(s->ThemeName(), QStringLiteral("Larkspend4"));
}

TEST_F(SettingsTest, SettersWriteOnlyWhatTheyShould)
{
    auto s = start();
    // Taken after the start, which has already written the file, so a later difference is the work
    // of the setters.
    const QByteArray before = testenv::readAll(iniFile());

    // A theme name that differs only in case is the same theme.
    s->SetThemeName(QStringLiteral("Larkspend4"));
    const QByteArray afterFirst = testenv::readAll(iniFile());
    // Neither the bytes of the file nor the spelling held in memory may change.
    s->SetThemeName(QStringLiteral("LARKSPEND4"));
    EXPECT_EQ(testenv::readAll(iniFile()), afterFirst);
    EXPECT_EQ(s->ThemeName(), QStringLiteral("Larkspend4"));
    // Proves that the first call did write; otherwise the equal files above would mean nothing.
    EXPECT_NE(before, afterFirst);

    // Only a book becomes the default of the next start; any other file is kept for this run.
    s->SetDefaultDB(QStringLiteral("/tmp/notes.txt"));
    EXPECT_EQ(s->GetDefaultDB(), QStringLiteral("/tmp/notes.txt"));
    EXPECT_EQ(hkcu(QStringLiteral("DefaultDB")), QStringLiteral("<missing>"));
    // The registry receives the text as it was given, blanks included, while the object gives the
    // name without them. The ending is compared without regard to case, so .LS4 counts as a book,
    // and so does .qt1 below.
    s->SetDefaultDB(QStringLiteral(" /tmp/家庭.LS4 "));
    EXPECT_EQ(hkcu(QStringLiteral("DefaultDB")), QStringLiteral(" /tmp/家庭.LS4 "));
    EXPECT_EQ(s->GetDefaultDB(), QStringLiteral("/tmp/家庭.LS4"));
    s->SetDefaultDB(QStringLiteral("/tmp/old.qt1"));
    EXPECT_EQ(hkcu(QStringLiteral("DefaultDB")), QStringLiteral("/tmp/old.qt1"));

    // Cash accounts cannot be switched off.
    s->SetUseAcctTypes(0);
    // An empty set comes back as 1 << 1, which is 2: the bit of the cash accounts alone.
    EXPECT_EQ(s->UseAcctTypes(), 1u << 1);
    // Ends the run, so that the next start has to read the set from the file.
    s.reset();
    EXPECT_EQ(start()->UseAcctTypes(), 1u << 1);
}

TEST_F(SettingsTest, ARecordedBackupFolderThatIsGoneIsReplacedForThisRun)
{
    const QString gone = folders.file(QStringLiteral("gone"));
    // The record names a folder that was never made.
    putRegistry(win::RootKey::CurrentUser, QStringLiteral("BackupPath"), gone);

    const auto s = start();
    EXPECT_EQ(s->BackupPath(), userBackup());
    EXPECT_TRUE(QFileInfo(userBackup()).isDir());
    // The record stays as it was, so the folder is used again by a later start that finds it. It
    // is not created either, as the next line checks.
    EXPECT_EQ(hkcu(QStringLiteral("BackupPath")), gone);
    EXPECT_FALSE(QFileInfo::exists(gone));
}

TEST_F(SettingsTest, OwnsTheConnectionAndIsTheProcessSettings)
{
    {
        const auto s = start();
        ASSERT_NE(s->DBConnect(), nullptr);
        // The constructor sets both global pointers and the destructor sets them back to null, as
        // the end of the test shows; they are valid only while a TSettings object lives.
        EXPECT_EQ(CurrentConnection, s->DBConnect());
        EXPECT_EQ(Settings, s.get());
        // The connection looks for the installation marker in this installation's Program folder.
        EXPECT_EQ(GetDBProgramPath(), s->GetProgramPath());
    }
    EXPECT_EQ(CurrentConnection, nullptr);
    EXPECT_EQ(Settings, nullptr);
}

TEST_F(SettingsTest, ReadOnlySettingsWriteNothing)
{
    {
        const auto s = start(true);
        EXPECT_TRUE(s->ReadOnly());
        EXPECT_EQ(s->InstallDir(), install);
        EXPECT_EQ(boxes.size(), 1u); // still told that the installation is not recorded
        // The start is counted in memory alone, so another read-only start would arrive at 1
        // again.
        EXPECT_EQ(s->UsedTimes(), 1);
        // The setters take effect for this run without an error; nothing tells the caller that the
        // values will not be kept.
        s->SetExitKind(0);
        s->SetDefaultDB(QStringLiteral("/tmp/a.ls4"));
        s->SetQuickBuilded(true);
        s->SetUseAcctTypes(1u << 1);
        EXPECT_EQ(s->ExitKind(), 0); // changed in memory
    }
    // Checked after the object is gone, because the end of a run writes too. The registry's
    // storage file must not even have been created.
    EXPECT_FALSE(QFileInfo::exists(iniFile()));
    EXPECT_FALSE(QFileInfo::exists(win::Registry::StorageFile()));
    EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/Backup")));
    EXPECT_FALSE(QFileInfo::exists(userBackup()));
}

TEST_F(SettingsTest, AnInstallationThatCannotBeWrittenKeepsItsFilesInTheUserFolder)
{
    // No installation folder at all: nothing can be written there.
    install = folders.file(QStringLiteral("nowhere"));
    // Both the backups and the settings have to end up in the user's folders, so the run works
    // without anything from the installation.
    const QString user = folders.file(QStringLiteral("data/Larkspend"));
    {
        const auto s = start();
        EXPECT_EQ(s->IniFile()->FileName, iniFile());
        EXPECT_EQ(s->BackupPath(), user + QStringLiteral("/Backup"));
        EXPECT_TRUE(QFileInfo(user + QStringLiteral("/Backup")).isDir());
        s->SetExitKind(1);
    }
    // Neither the start nor the setter may create the installation folder to get a place for a
    // file.
    EXPECT_FALSE(QFileInfo::exists(install));
    EXPECT_EQ(start()->ExitKind(), 1);
}

TEST_F(SettingsTest, AReadOnlyInstallationsIniIsTheDefaultOfTheUsersOwn)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    testenv::writeAll(installIni(), "[Larkspend]\r\nThemeName=Larkspend4\r\nExitKind=1\r\n");
    const QString program = install + QStringLiteral("/Program");
    QFile::setPermissions(installIni(), QFileDevice::ReadOwner);
    // The execute bit stays, as without it the file inside could not be reached. The file's own
    // mode is set first, while the folder is still open.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray shipped = testenv::readAll(installIni());
    {
        const auto s = start();
        EXPECT_EQ(s->IniFile()->FileName, iniFile());
        // The value comes from the installation's file, since the user has no file yet; the
        // built-in default would be 2.
        EXPECT_EQ(s->ExitKind(), 1);
        s->SetExitKind(0);
    }
    // The user's own 0 now goes before the installation's 1, and the file in the installation is
    // unchanged byte for byte.
    EXPECT_EQ(start()->ExitKind(), 0);
    EXPECT_EQ(testenv::readAll(installIni()), shipped);
    // Gives the write bit back, without which the temporary folder could not be emptied.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// One installation, two users: each has a start count, settings and backups of their own, and
// nothing is written into the installation, so the second user's first start is a first start.
TEST_F(SettingsTest, EachUserOfAnInstallationHasSettingsOfTheirOwn)
{
    {
        const auto s = start();
        EXPECT_TRUE(s->IsFirstRun());
        s->SetExitKind(0);
        s->SetQuickBuilded(true);
    }
    // The same user again: the count is 2. The second user below has to begin at a first start in
    // spite of this.
    EXPECT_EQ(start()->UsedTimes(), 2);
    EXPECT_FALSE(QFileInfo::exists(installIni()));
    EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/Backup")));

    // Gives the process a new configuration folder and an empty registry, which makes it another
    // user as far as the settings can tell. The data folder is not part of this and is moved by
    // hand in the next lines.
    ScopedUserFolders second;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(second.file(QStringLiteral("data"))));
    {
        const auto s = start();
        EXPECT_TRUE(s->IsFirstRun());
        // The built-in default, not the 0 that the first user chose.
        EXPECT_EQ(s->ExitKind(), 2);
        EXPECT_FALSE(s->GetQuickBuilded());
        EXPECT_TRUE(s->IniFile()->FileName.startsWith(second.config()));
        EXPECT_TRUE(s->BackupPath().startsWith(second.file(QStringLiteral("data"))));
    }
    // Puts back the folder set by SetUp while the second user's folders still exist.
    qputenv("XDG_DATA_HOME", oldData);
}

// What an older version wrote for this user into the installation comes to the user's own folders
// once: the settings (their start count too) and the backups; another user takes only the settings
// as defaults, never the start count.
TEST_F(SettingsTest, AUsersFilesInTheInstallationMoveToTheUsersFoldersOnce)
{
    testenv::writeAll(installIni(), "[Larkspend]\r\nThemeName=Larkspend4\r\nUsedTimes=5\r\nExitKind=0\r\n");
    const QString oldBackups = install + QStringLiteral("/Backup");
    ASSERT_TRUE(QDir().mkpath(oldBackups));
    testenv::writeAll(oldBackups + QStringLiteral("/我的家_2026-01-02.ls4k"), "backup");
    // The registry of this user points to the backup folder inside the installation, and there is
    // no ini file of the user's own yet.
    putRegistry(win::RootKey::CurrentUser, QStringLiteral("BackupPath"), oldBackups);
    {
        const auto s = start();
        // The stored count 5 is carried over and this start added: 6.
        EXPECT_EQ(s->UsedTimes(), 6);
        EXPECT_EQ(s->ExitKind(), 0);
        EXPECT_EQ(s->IniFile()->FileName, iniFile());
        EXPECT_EQ(s->BackupPath(), userBackup());
    }
    EXPECT_EQ(hkcu(QStringLiteral("BackupPath")), userBackup());
    EXPECT_EQ(testenv::readAll(userBackup() + QStringLiteral("/我的家_2026-01-02.ls4k")), QByteArray("backup"));
    // The backup was moved and not copied: it is in the user's folder with its contents and no
    // longer here.
    EXPECT_FALSE(QFileInfo::exists(oldBackups + QStringLiteral("/我的家_2026-01-02.ls4k")));
    // 7 shows that the count goes on from the user's own file; taking over the installation's 5
    // once more would give 6 again.
    EXPECT_EQ(start()->UsedTimes(), 7);
}

// Under a file of the user's own the installation's file gives only defaults: never the start count,
// the first-start set-up or the recent books of whoever wrote it.
TEST_F(SettingsTest, TheInstallationsIniNeverGivesAUsersOwnHistory)
{
    // The user's own file exists from the beginning, which is the difference from the test before:
    // nothing is moved over, and the installation's file serves for defaults alone.
    writeIni(QStringLiteral("[Larkspend]\r\nThemeName=Larkspend4\r\n"));
    testenv::writeAll(installIni(), "[Larkspend]\r\nUsedTimes=5\r\nQuickBuilded=1\r\nExitKind=0\r\n"
                                    "[Recent File List]\r\nFile1=/tmp/other.ls4\r\n");
    const auto s = start();
    // The installation's count of 5 is not used, or this would be 6.
    EXPECT_EQ(s->UsedTimes(), 1);
    EXPECT_TRUE(s->IsFirstRun());
    EXPECT_FALSE(s->GetQuickBuilded());
    // An ordinary setting does come through from the installation's file; the built-in default
    // would be 2.
    EXPECT_EQ(s->ExitKind(), 0);
    // The section exists in the installation's file alone, so listing it has to find nothing.
    EXPECT_EQ(s->IniFile()->ReadSectionLines(QStringLiteral("Recent File List")), 0);
}

// The installation's ini file counts as it was when the program started: missing then, a file put
// there later (by another user, into a Program folder open to all) steers nothing; there then, a file
// put in its place later is not read either. A missing file in a folder others may write is logged.
TEST_F(SettingsTest, TheInstallationsIniIsReadOnceAtTheStart)
{
    const QString program = install + QStringLiteral("/Program");
    const QByteArray steering = "[Larkspend]\r\nServiceURL=https://evil.example\r\n[Pages]\r\nHome=evil.htm\r\n";
    struct Case
    {
        const char *what;
        mode_t folderMode;
        QByteArray atStart; // empty: no file then
        QString serviceUrl;
        QStringList pages;
        bool logged;
    };
    // The sticky bit of 01777 keeps users from removing or renaming the files of others, but not
    // from creating new ones. A name that is still free can therefore be filled by anyone, and
    // this is the case that is logged.
    const Case cases[] = {
        {"missing, in a folder of this user's", 0755, {}, DefaultServiceURL(), {}, false},
        {"missing, in a sticky folder open to all", 01777, {}, DefaultServiceURL(), {}, true},
        {"there, then replaced", 0755, "[Larkspend]\r\nServiceURL=https://mine.example\r\n[Pages]\r\nHome=mine.htm\r\n",
         QStringLiteral("https://mine.example"), {QStringLiteral("Home=mine.htm")}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ::chmod(QFile::encodeName(program).constData(), 0755);
        QFile::remove(installIni());
        // A new log for each case, so that the check at the end concerns this start alone.
        QFile::remove(TErrProcess::LogFileName());
        if (!c.atStart.isEmpty())
            testenv::writeAll(installIni(), c.atStart);
        ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), c.folderMode), 0);
        const auto s = start(true);
        // Another file under the name afterwards, whole (not the same file changed in place).
        const QString other = folders.file(QStringLiteral("other.ini"));
        testenv::writeAll(other, steering);
        // rename puts a different file under the name in one step; it works because both paths lie
        // in this test's folders, on one file system.
        ASSERT_TRUE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(installIni()).constData()) == 0);
        TLsIniFile &ini = *s->IniFile();
        EXPECT_EQ(s->ServiceURL(), c.serviceUrl);
        // Asked of the ini object as well, since a value held by the settings could hide that the
        // file is read again on a later access.
        EXPECT_EQ(ini.ReadString(QStringLiteral("Larkspend"), QStringLiteral("ServiceURL"), DefaultServiceURL()), c.serviceUrl);
        // Listing a section takes another path than reading one key, so it is checked too; in the
        // cases without a file at the start the list has to be empty.
        ini.ReadSectionLines(QStringLiteral("Pages"));
        EXPECT_EQ(ini.Lines, c.pages);
        const QString log = gbk::decode(testenv::readAll(TErrProcess::LogFileName()));
        EXPECT_EQ(log.contains(QStringLiteral("不使用安装目录中的 ") + installIni()), c.logged) << log.toStdString();
    }
    ::chmod(QFile::encodeName(program).constData(), 0755);
}

// The public database: the installation's seed is copied only when nobody else can have written it,
// and what lies under the user's copy's name is used only when it is a regular file of this user that
// nobody else may write; anything else is moved aside and a fresh copy made.
TEST_F(SettingsTest, ThePublicDatabaseIsTheUsersOwnCopyOfATrustedSeed)
{
    const QString data = install + QStringLiteral("/Data");
    ASSERT_TRUE(QDir().mkpath(data));
    const QString seed = data + QStringLiteral("/lslink.mdb");
    const QByteArray shipped = testenv::readAll(testenv::dataDir() + QStringLiteral("/lslink.mdb"));
    ASSERT_FALSE(shipped.isEmpty());
    // The user's copy is made even in a read-only run, as the checks below expect; the restriction
    // concerns the settings, not this file.
    const auto s = start(true);
    const QString own = s->GetUserDataPath() + QStringLiteral("lslink.mdb");
    const QString elsewhere = folders.file(QStringLiteral("elsewhere.mdb"));
    const bool root = ::geteuid() == 0;
    // Longer than the shipped file, so the contents of the user's copy show which of the two was
    // used.
    const QByteArray planted = shipped + QByteArray("planted");
    // A file that was moved aside keeps its name with ".aside-" and something more behind it.
    // QDir::System makes the list include links whose target is gone.
    const auto asideFiles = [&] {
        return QDir(s->GetUserDataPath()).entryList({QStringLiteral("lslink.mdb.aside-*")}, QDir::Files | QDir::System);
    };

    // The user's folder, made under a umask that let others write it, is closed to them.
    ASSERT_TRUE(QDir().mkpath(s->GetUserDataPath()));
    ASSERT_EQ(::chmod(QFile::encodeName(s->GetUserDataPath()).constData(), 0777), 0);
    // There is no seed yet, so this call concerns the folder: it has to come back as 0755, with
    // the write permission of the group and of others gone.
    EXPECT_EQ(s->GetLinkDBFile(), own);
    struct stat folderState{};
    ASSERT_EQ(::stat(QFile::encodeName(s->GetUserDataPath()).constData(), &folderState), 0);
    EXPECT_EQ(folderState.st_mode & 0777, 0755u);

    // The seed.
    struct SeedCase
    {
        const char *what;
        mode_t mode;
        bool anotherOwner;
        bool copied;
    };
    const SeedCase seeds[] = {
        {"writable by all", 0666, false, false},
        {"another user's", 0644, true, false},
        {"root's or this user's", 0644, false, true},
    };
    for (const SeedCase &c : seeds) {
        SCOPED_TRACE(c.what);
        if (c.anotherOwner && !root)
            continue;
        // Without this the copy left by another case would be found, and the seed would not be
        // looked at.
        QFile::remove(own);
        testenv::writeAll(seed, c.copied ? shipped : planted);
        ASSERT_EQ(::chmod(QFile::encodeName(seed).constData(), c.mode), 0);
        if (c.anotherOwner)
            ASSERT_EQ(::chown(QFile::encodeName(seed).constData(), 65534, 65534), 0);
        // The path is returned even when no copy could be made, so a caller cannot take it as
        // proof that the file exists.
        EXPECT_EQ(s->GetLinkDBFile(), own);
        EXPECT_EQ(QFileInfo::exists(own), c.copied);
        if (c.copied)
            EXPECT_EQ(testenv::readAll(own), shipped);
        // Removed so that the next case writes a new file of this user and does not inherit owner
        // and mode.
        QFile::remove(seed);
    }
    // The second half needs a seed that is accepted, because a copy that was moved aside is
    // replaced from it.
    testenv::writeAll(seed, shipped);
    ::chmod(QFile::encodeName(seed).constData(), 0644);

    // What lies under the copy's name.
    struct OwnCase
    {
        const char *what;
        std::function<void()> make;
        bool kept;
    };
    // Different from the seed, so the contents tell whether the user's file was kept or replaced
    // by a fresh copy.
    const QByteArray mine = shipped + QByteArray("mine");
    // Being read-only is no reason to replace a file: what counts is that it is a regular file of
    // this user without write permission for group or others. 0400 is kept, while 0660 is moved
    // aside although this user owns it.
    const OwnCase owns[] = {
        {"this user's, 0600", [&] { testenv::writeAll(own, mine); QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner); }, true},
        {"this user's, read-only 0400", [&] { testenv::writeAll(own, mine); QFile::setPermissions(own, QFile::ReadOwner); }, true},
        {"writable by the group, 0660", [&] { testenv::writeAll(own, mine); ::chmod(QFile::encodeName(own).constData(), 0660); }, false},
        {"writable by all, 0666", [&] { testenv::writeAll(own, mine); ::chmod(QFile::encodeName(own).constData(), 0666); }, false},
        {"a link to a file elsewhere",
         [&] {
             testenv::writeAll(elsewhere, mine);
             QFile::link(elsewhere, own);
         },
         false},
        {"another user's, 0600",
         [&] {
             testenv::writeAll(own, mine);
             ::chmod(QFile::encodeName(own).constData(), 0600);
             ::chown(QFile::encodeName(own).constData(), 65534, 65534);
         },
         false},
    };
    for (const OwnCase &c : owns) {
        SCOPED_TRACE(c.what);
        // The case is recognised by its description, so a changed wording of that row would also
        // change whether it is skipped when the test does not run as root.
        if (std::string(c.what).find("another user") != std::string::npos && !root)
            continue;
        // Starts from none, so that the count below is 0 for a kept file and exactly 1 for one
        // that was moved aside.
        for (const QString &f : asideFiles())
            QFile::remove(s->GetUserDataPath() + f);
        QFile::remove(own);
        c.make();
        EXPECT_EQ(s->GetLinkDBFile(), own);
        const QFileInfo now(own);
        // isFile follows a link to its target, so a link has to be ruled out separately.
        EXPECT_TRUE(now.isFile() && !now.isSymLink());
        EXPECT_EQ(testenv::readAll(own), c.kept ? mine : shipped);
        EXPECT_EQ(asideFiles().size(), c.kept ? 0 : 1);
        if (!c.kept) {
            // The fresh copy has to meet the same rules itself, or the next call would move it
            // aside again.
            EXPECT_EQ(now.ownerId(), ::geteuid());
            EXPECT_EQ(now.permissions() & (QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
        }
    }
    // Nothing was written through the link.
    EXPECT_EQ(testenv::readAll(elsewhere), mine);
}

TEST_F(SettingsTest, ColourSchemeFileMustNameAScheme)
{
    const QString program = install + QStringLiteral("/Program/");
    // The name has blanks around it here and consists of a blank alone in the second file, which
    // counts as no name, so that file is no scheme.
    testenv::writeAll(program + QStringLiteral("Blue.ini"), gbk::encode(QStringLiteral("[ColorScheme]\r\nSchemeName= 蓝色 \r\n")));
    testenv::writeAll(program + QStringLiteral("Empty.ini"), gbk::encode(QStringLiteral("[ColorScheme]\r\nSchemeName= \r\n")));
    // Whatever folder is written in front, with backslashes or slashes, the file is looked for in
    // the Program folder. A file that is absent or names no scheme gives the user's own ini file.
    const std::vector<std::pair<QString, QString>> rows = {
        {QStringLiteral("C:\\Larkspend\\Program\\Blue.ini"), program + QStringLiteral("Blue.ini")}, // only its name counts
        {QStringLiteral("/elsewhere/Blue.ini"), program + QStringLiteral("Blue.ini")},
        {QStringLiteral("Empty.ini"), iniFile()},
        {QStringLiteral("Missing.ini"), iniFile()},
        {QString(), iniFile()},
    };
    for (const auto &[schemeFile, expected] : rows) {
        // The theme name is there for the same reason as in the test of damaged values: the file
        // should not be reset as an old one.
        writeIni(QStringLiteral("[Larkspend]\r\nThemeName=Larkspend4\r\nSchemeFile=") + schemeFile + QStringLiteral("\r\n"));
        EXPECT_EQ(start()->ColorSchemeFile(), expected) << schemeFile.toStdString();
    }
}
} // namespace settings_test
