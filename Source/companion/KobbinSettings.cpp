/*
 * Keeps the companion's settings in memory and in step with the shared ini file, and the autostart
 * entry in step with AutoExce. Most setters skip an unchanged value, write a new one to the file
 * and let take decide whether the field follows. Load sends the file's values through those same
 * setters with m_loading set, so that the fields take them even when the file refuses the write.
 * UpdateAutostart compares the entry on disk with the wanted text and replaces it when they
 * differ.
 */
#include "KobbinSettings.h"

#include "CompanionShortcut.h"
#include "IniUnt.h"
#include "WholeFile.h"

#include "UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <climits>

namespace {

// An integer key, or Default when it is missing or outside Low..High.
int readInRange(const TLsIniFile &Ini, const QString &Key, int Default, int Low, int High)
{
    // A value out of range is replaced by the default, not moved to the nearest limit: RemindDays
    // 0 or 1000 is read as 7, not as 1 or 999.
    const int value = Ini.ReadInteger(TKobbinSettings::Section(), Key, Default);
    return value < Low || value > High ? Default : value;
}

bool entryPresent(const QString &File)
{
    const QFileInfo info(File);
    // QFileInfo::exists follows a link, so a link whose target is gone is seen through isSymLink
    // alone.
    return info.exists() || info.isSymLink();
}

} // namespace

QString DefaultKobbinHomePage() { return QStringLiteral("https://www.larkspend.example/"); }

QString TKobbinSettings::Section() { return QStringLiteral("Kobbin"); }

TKobbinSettings::TKobbinSettings(const QString &IniFileName, const QString &ProgramFile)
    : m_ini(std::make_unique<TLsIniFile>()),
      m_programFile(ProgramFile.isEmpty() ? QCoreApplication::applicationFilePath() : QFileInfo(ProgramFile).absoluteFilePath())
{
    // The ini object needs its file name before Load reads from it.
    m_ini->FileName = IniFileName;
    Load();
}

// Defined here, where TLsIniFile is a complete type, as the unique_ptr needs it to delete the
// object.
TKobbinSettings::~TKobbinSettings() = default;

void TKobbinSettings::Load()
{
    const QString s = Section();
    m_loading = true;
    SetRemindDays(readInRange(*m_ini, QStringLiteral("RemindDays"), 7, 1, MaxRemindDays));
    SetRemindType(readInRange(*m_ini, QStringLiteral("RemindType"), 0, 0, 2));
    SetDefTransDate(readInRange(*m_ini, QStringLiteral("DefTransDate"), 0, 0, 2));
    // Through the field, so that the autostart entry is brought in line once, below.
    const bool autoExce = m_ini->ReadBool(s, QStringLiteral("AutoExce"), true);
    if (autoExce != m_autoExce) {
        m_autoExce = autoExce;
        m_ini->WriteBool(s, QStringLiteral("AutoExce"), autoExce);
    }
    SetRemindFrequency(readInRange(*m_ini, QStringLiteral("RemindFrequency"), 0, 0, 1));
    SetRemindMinutes(readInRange(*m_ini, QStringLiteral("RemindMinutes"), 10, 1, MaxRemindMinutes));
    SetRunTimes(readInRange(*m_ini, QStringLiteral("RunTimes"), 1, 1, INT_MAX));
    // A missing date is read as today and written at once, so the count of days without an entry
    // starts at the first load.
    SetLastRecTransDate(m_ini->ReadDate(s, QStringLiteral("LastRecTransDate"), jetdate::today()));
    m_homePage = m_ini->ReadString(s, QStringLiteral("HomePage"), DefaultKobbinHomePage()).trimmed();
    m_loading = false;
    UpdateAutostart();
}

bool TKobbinSettings::SetRemindDays(int Value)
{
    // An equal value returns true without a write. Otherwise the write runs first, as an argument
    // of take, and its result decides whether the field changes.
    return Value == m_remindDays || take(m_remindDays, Value, m_ini->WriteInteger(Section(), QStringLiteral("RemindDays"), Value));
}

bool TKobbinSettings::SetRemindType(int Value)
{
    return Value == m_remindType || take(m_remindType, Value, m_ini->WriteInteger(Section(), QStringLiteral("RemindType"), Value));
}

bool TKobbinSettings::SetDefTransDate(int Value)
{
    return Value == m_defTransDate || take(m_defTransDate, Value, m_ini->WriteInteger(Section(), QStringLiteral("DefTransDate"), Value));
}

bool TKobbinSettings::SetAutoExce(bool Value)
{
    if (Value == m_autoExce)
        return true;
    // When the file refuses the value, both the setting and the autostart entry stay as they were.
    // The result tells of the ini file only, not of the entry.
    if (!take(m_autoExce, Value, m_ini->WriteBool(Section(), QStringLiteral("AutoExce"), Value)))
        return false;
    UpdateAutostart();
    return true;
}

bool TKobbinSettings::SetRemindFrequency(int Value)
{
    return Value == m_remindFrequency || take(m_remindFrequency, Value, m_ini->WriteInteger(Section(), QStringLiteral("RemindFrequency"), Value));
}

bool TKobbinSettings::SetRemindMinutes(int Value)
{
    return Value == m_remindMinutes || take(m_remindMinutes, Value, m_ini->WriteInteger(Section(), QStringLiteral("RemindMinutes"), Value));
}

void TKobbinSettings::SetRunTimes(int Value)
{
    if (Value == m_runTimes)
        return;
    // The field changes whatever becomes of the write, unlike in the setters that go through take,
    // so this run counts with the new number.
    m_runTimes = Value;
    m_ini->WriteInteger(Section(), QStringLiteral("RunTimes"), Value);
}

void TKobbinSettings::SetLastRecTransDate(TDateTime Date)
{
    m_lastRecTransDate = Date;
    m_ini->WriteDateTime(Section(), QStringLiteral("LastRecTransDate"), Date);
}

QString TKobbinSettings::AutostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString TKobbinSettings::AutostartFile()
{
    return AutostartFolder() + QLatin1Char('/') + QString::fromLatin1(CompanionLinkName) + QStringLiteral(".desktop");
}

bool TKobbinSettings::UpdateAutostart()
{
    const QString file = AutostartFile();
    // Left open to others by an earlier build or a umask, the folder is closed to their writes: a
    // desktop starts whatever entry lies in it.
    win::CloseOwnFolder(AutostartFolder());
    // With autostart off, an entry that is already missing counts as success.
    if (!m_autoExce)
        return !entryPresent(file) || QFile::remove(file);

    const QByteArray entry = CompanionDesktopEntry(m_programFile, QString::fromLatin1(CompanionLinkName)).toUtf8();
    if (entry.isEmpty())
        return false;
    const QFileInfo info(file);
    // Only a regular file is compared. When its bytes match, nothing is written; a link is
    // replaced even if its target holds the right text.
    if (info.isFile() && !info.isSymLink()) {
        QFile current(file);
        if (current.open(QIODevice::ReadOnly) && current.readAll() == entry)
            return true;
    }
    // A link is replaced by a file of our own, never written through.
    if (info.isSymLink() && !QFile::remove(file))
        return false;
    // A folder made here is the user's alone: an entry another user put in it would start as theirs.
    if (!win::MakeOwnFolder(AutostartFolder()))
        return false;
    TWholeFile out(file);
    // A short write or a failed commit is a failure; only the commit puts the new text in place of
    // the entry.
    if (!out.open(QIODevice::WriteOnly) || out.write(entry) != entry.size() || !out.commit())
        return false;
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::ReadOther);
    return true;
}

bool TKobbinSettings::DeleteAutostartValue(const QString &Name)
{
    // The name must be a bare file name: a '/' would let the removal reach outside the autostart
    // folder.
    if (Name.isEmpty() || Name.contains(QLatin1Char('/')))
        return false;
    const QString file = AutostartFolder() + QLatin1Char('/') + Name + QStringLiteral(".desktop");
    return !entryPresent(file) || QFile::remove(file);
}
