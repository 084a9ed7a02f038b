// The companion's settings in section "Kobbin" of the shared ini file and its autostart entry.
#include "CompanionFixture.h"

#include <QFile>

#include <sys/stat.h>

namespace kobbin_settings_test {
namespace {

using namespace companiontest;

// The fixture has already made one settings object on iniFile. The tests make further ones on the
// same file to see what the next start of the program would read, and look into the file itself to
// see what was written.
class KobbinSettingsTest : public CompanionFixture
{
protected:
    QString key(const char *Name)
    {
        return TLsIniFile::ReadIniString(iniFile, QStringLiteral("Kobbin"), QString::fromLatin1(Name), QStringLiteral("<none>"));
    }
    // The whole entry is returned. Callers split it into lines and look for the exact Exec line,
    // so a longer path that merely contains the right one doesn't pass.
    static QString entry() { return QString::fromUtf8(testenv::readAll(TKobbinSettings::AutostartFile())); }
    // The Exec line an entry for Program holds.
    static QString execLine(const QString &Program) { return QStringLiteral("Exec=\"%1\"").arg(Program); }
};

// A default of zero is left out of the file and still read as zero by the getters. A missing key
// therefore means the default, not a damaged configuration.
TEST_F(KobbinSettingsTest, TheFirstStartWritesTheDefaultsThatAreNotZeroAndTheAutostartEntry)
{
    // The fixture's settings were made on an empty configuration.
    const struct
    {
        const char *key;
        QString value;
    } keys[] = {{"RemindDays", QStringLiteral("7")},
                {"AutoExce", QStringLiteral("1")},
                {"RemindMinutes", QStringLiteral("10")},
                {"RunTimes", QStringLiteral("1")},
                {"LastRecTransDate", jetdate::formatDate(jetdate::today())},
                {"RemindType", QStringLiteral("<none>")},
                {"DefTransDate", QStringLiteral("<none>")},
                {"RemindFrequency", QStringLiteral("<none>")}};
    for (const auto &k : keys)
        EXPECT_EQ(key(k.key), k.value) << k.key;
    EXPECT_EQ(kobbinSettings->RemindDays(), 7);
    EXPECT_EQ(kobbinSettings->RemindType(), 0);
    EXPECT_EQ(kobbinSettings->DefTransDate(), 0);
    EXPECT_TRUE(kobbinSettings->AutoExce());
    EXPECT_EQ(kobbinSettings->RemindFrequency(), 0);
    EXPECT_EQ(kobbinSettings->RemindMinutes(), 10);
    EXPECT_EQ(kobbinSettings->RunTimes(), 1);

    // The entry starts the running program by its absolute path.
    EXPECT_EQ(kobbinSettings->ProgramFile(), QCoreApplication::applicationFilePath());
    EXPECT_TRUE(QFileInfo(kobbinSettings->ProgramFile()).isAbsolute());
    EXPECT_TRUE(entry().split(QLatin1Char('\n')).contains(execLine(QCoreApplication::applicationFilePath())));
    EXPECT_EQ(TKobbinSettings::AutostartFile(), userFolders.config() + QStringLiteral("/autostart/TovrinKobbin.desktop"));
}

// A number outside its range gives the default and is not cut to the nearest limit: RemindMinutes
// of 1441, one more than a day has, becomes 10 and not 1440. Text that is no number is treated in
// the same way.
TEST_F(KobbinSettingsTest, StoredValuesAreReadAndValuesTheWindowCannotGiveAreTheDefaults)
{
    const struct
    {
        const char *key;
        const char *stored;
        // A pointer to the getter lets one table cover several settings. It fits only getters that
        // return int, which is why AutoExce and the date are checked apart from it below.
        int (TKobbinSettings::*get)() const;
        int expected;
    } cases[] = {{"RemindDays", "3", &TKobbinSettings::RemindDays, 3},
                 {"RemindDays", "0", &TKobbinSettings::RemindDays, 7},
                 {"RemindDays", "-5", &TKobbinSettings::RemindDays, 7},
                 {"RemindDays", "七", &TKobbinSettings::RemindDays, 7},
                 {"RemindType", "2", &TKobbinSettings::RemindType, 2},
                 {"RemindType", "3", &TKobbinSettings::RemindType, 0},
                 {"DefTransDate", "1", &TKobbinSettings::DefTransDate, 1},
                 {"DefTransDate", "9", &TKobbinSettings::DefTransDate, 0},
                 {"RemindFrequency", "1", &TKobbinSettings::RemindFrequency, 1},
                 {"RemindFrequency", "2", &TKobbinSettings::RemindFrequency, 0},
                 {"RemindMinutes", "0", &TKobbinSettings::RemindMinutes, 10},
                 {"RemindMinutes", "1441", &TKobbinSettings::RemindMinutes, 10},
                 {"RemindMinutes", "30", &TKobbinSettings::RemindMinutes, 30},
                 {"RunTimes", "5", &TKobbinSettings::RunTimes, 5},
                 {"RunTimes", "0", &TKobbinSettings::RunTimes, 1}};
    for (const auto &c : cases) {
        TLsIniFile ini;
        ini.FileName = iniFile;
        ini.WriteString(QStringLiteral("Kobbin"), QString::fromLatin1(c.key), QString::fromUtf8(c.stored));
        // The values are read when the object is made, so each case needs a new one after writing
        // the file.
        const TKobbinSettings read(iniFile);
        EXPECT_EQ((read.*c.get)(), c.expected) << c.key << "=" << c.stored;
        // Without this the stored value would stay in the file and be read again in the cases that
        // follow.
        ini.DeleteKey(QStringLiteral("Kobbin"), QString::fromLatin1(c.key));
    }
    TLsIniFile ini;
    ini.FileName = iniFile;
    for (const auto &[stored, expected] : {std::pair{"0", false}, {"1", true}, {"true", true}}) {
        ini.WriteString(QStringLiteral("Kobbin"), QStringLiteral("AutoExce"), QString::fromLatin1(stored));
        EXPECT_EQ(TKobbinSettings(iniFile).AutoExce(), expected) << stored;
    }
    ini.WriteString(QStringLiteral("Kobbin"), QStringLiteral("LastRecTransDate"), QStringLiteral("2026-02-03"));
    EXPECT_EQ(TKobbinSettings(iniFile).LastRecTransDate(), jetdate::encodeDate(2026, 2, 3));
    ini.WriteString(QStringLiteral("Kobbin"), QStringLiteral("LastRecTransDate"), QStringLiteral("昨天"));
    // A date that can't be read becomes today, so a damaged value starts the count of days anew
    // and doesn't report a huge number of days without an entry.
    EXPECT_EQ(TKobbinSettings(iniFile).LastRecTransDate(), jetdate::today());
}

TEST_F(KobbinSettingsTest, SettersWriteOnlyAChange)
{
    kobbinSettings->SetRemindType(2);
    EXPECT_EQ(key("RemindType"), QStringLiteral("2"));
    TLsIniFile ini;
    ini.FileName = iniFile;
    // The file is changed behind the object's back as a marker. The setter compares with the value
    // it holds in memory, which is still 2, so the marker survives. A setter that wrote each time
    // would replace it.
    ini.WriteString(QStringLiteral("Kobbin"), QStringLiteral("RemindType"), QStringLiteral("edited"));
    kobbinSettings->SetRemindType(2); // the same value: nothing written
    EXPECT_EQ(key("RemindType"), QStringLiteral("edited"));
    kobbinSettings->SetRemindMinutes(25);
    kobbinSettings->SetRunTimes(3);
    kobbinSettings->SetRemindFrequency(1);
    kobbinSettings->SetDefTransDate(2);
    kobbinSettings->SetRemindDays(30);
    kobbinSettings->SetLastRecTransDate(jetdate::encodeDate(2026, 1, 5));
    EXPECT_EQ(key("RemindMinutes"), QStringLiteral("25"));
    EXPECT_EQ(key("RunTimes"), QStringLiteral("3"));
    EXPECT_EQ(key("RemindFrequency"), QStringLiteral("1"));
    EXPECT_EQ(key("DefTransDate"), QStringLiteral("2"));
    EXPECT_EQ(key("RemindDays"), QStringLiteral("30"));
    EXPECT_EQ(key("LastRecTransDate"), QStringLiteral("2026-01-05"));
}

TEST_F(KobbinSettingsTest, TheAutostartEntryFollowsTheSettingAndAlwaysNamesThisProgram)
{
    // The build passes the path of the real companion in this macro. The fixture's own settings
    // name the test program, so the check below shows that the entry now names another one.
    const QString kobbin = QStringLiteral(KOBBIN_PROGRAM);
    TKobbinSettings settings(iniFile, kobbin);
    ASSERT_TRUE(QFileInfo(kobbin).isAbsolute());
    EXPECT_TRUE(entry().split(QLatin1Char('\n')).contains(execLine(kobbin)));

    // Off: the entry goes at once; on again: it is back.
    settings.SetAutoExce(false);
    EXPECT_FALSE(QFileInfo::exists(TKobbinSettings::AutostartFile()));
    EXPECT_EQ(key("AutoExce"), QStringLiteral("0"));
    settings.SetAutoExce(true);
    EXPECT_TRUE(entry().split(QLatin1Char('\n')).contains(execLine(kobbin)));
    EXPECT_EQ(key("AutoExce"), QStringLiteral("1"));

    // An entry planted to start something else is put right at the next start.
    testenv::writeAll(TKobbinSettings::AutostartFile(), "[Desktop Entry]\nType=Application\nExec=/tmp/elsewhere\n");
    // Making the object is enough to put the entry right: no setter is called, since AutoExce is
    // already on.
    TKobbinSettings again(iniFile, kobbin);
    EXPECT_FALSE(entry().contains(QStringLiteral("elsewhere")));
    EXPECT_TRUE(entry().split(QLatin1Char('\n')).contains(execLine(kobbin)));

    // A link in its place is replaced by a file: nothing is written through it.
    const QString target = folder.file(QStringLiteral("target.desktop"));
    testenv::writeAll(target, "kept");
    // QFile::link() fails when something already has the link's name, so the entry has to go
    // first.
    QFile::remove(TKobbinSettings::AutostartFile());
    ASSERT_TRUE(QFile::link(target, TKobbinSettings::AutostartFile()));
    TKobbinSettings third(iniFile, kobbin);
    EXPECT_FALSE(QFileInfo(TKobbinSettings::AutostartFile()).isSymLink());
    // Had the writer opened the path and followed the link, the target would now hold the desktop
    // entry instead of this text.
    EXPECT_EQ(testenv::readAll(target), QByteArray("kept"));
    EXPECT_TRUE(entry().split(QLatin1Char('\n')).contains(execLine(kobbin)));
}

// The folders the entry's writer makes are the user's alone under any umask: an entry another
// member of a shared group put there would start as the user's at the next login.
TEST_F(KobbinSettingsTest, TheFoldersTheAutostartEntryMakesAreTheUsersAlone)
{
    const QString autostart = TKobbinSettings::AutostartFolder();
    const QString kobbin = QStringLiteral(KOBBIN_PROGRAM);
    TKobbinSettings settings(iniFile, kobbin);
    // Switching off first makes the switch back on below a change, which writes the entry and has
    // to make the removed folder again.
    settings.SetAutoExce(false);
    ASSERT_TRUE(QDir(autostart).removeRecursively());
    // A umask of 002 lets group write access through: a folder made with the usual 0777 would end
    // up as 0775. The mask belongs to the whole process, so it is put back before the first ASSERT
    // that could leave the test.
    const mode_t mask = ::umask(002);
    settings.SetAutoExce(true);
    ::umask(mask);
    ASSERT_TRUE(QFileInfo::exists(TKobbinSettings::AutostartFile()));
    struct stat st {};
    // lstat() looks at the path itself and doesn't follow a link, so the mode checked is that of
    // the folder at this place.
    ASSERT_EQ(::lstat(QFile::encodeName(autostart).constData(), &st), 0);
    // No bit for group or others may be set: 0700 passes, while 0775 would leave 075.
    EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << st.st_mode;
}

TEST_F(KobbinSettingsTest, TheEntryOfOlderVersionsIsRemovedAndNoOther)
{
    const QString old = TKobbinSettings::AutostartFolder() + QStringLiteral("/Kobbin.desktop");
    testenv::writeAll(old, "[Desktop Entry]\nExec=kobbin\n");
    EXPECT_TRUE(TKobbinSettings::DeleteAutostartValue(QStringLiteral("Kobbin")));
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(TKobbinSettings::AutostartFile()));
    EXPECT_TRUE(TKobbinSettings::DeleteAutostartValue(QStringLiteral("Kobbin"))); // nothing there: fine
    // A name with a path in it is refused, since it would reach files outside the autostart
    // folder. That differs from a valid name with no entry, which counts as done.
    EXPECT_FALSE(TKobbinSettings::DeleteAutostartValue(QStringLiteral("../x")));
}

TEST_F(KobbinSettingsTest, EveryRunThatEndsCountsAndReadOnlyIniIsNoFailure)
{
    mainForm->Start();
    // Starting doesn't count a run. The number goes from 1 to 2 only when the window has quit and
    // is destroyed, so during the whole first run it still reads 1.
    EXPECT_EQ(kobbinSettings->RunTimes(), 1);
    mainForm->actQuitKobbin->trigger();
    mainForm.reset();
    EXPECT_EQ(key("RunTimes"), QStringLiteral("2"));
    // The form was destroyed above, so the fixture is given a new one before the test goes on.
    makeMainForm();

    QFile::setPermissions(iniFile, QFileDevice::ReadOwner);
    // Making settings may also write to the file. With write permission gone it must still succeed
    // and give the stored count.
    const TKobbinSettings readOnly(iniFile);
    EXPECT_EQ(readOnly.RunTimes(), 2);
    QFile::setPermissions(iniFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace
} // namespace kobbin_settings_test
