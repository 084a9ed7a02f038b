#include "KobbinSettings.h"

#include "IniUnt.h"

QString DefaultKobbinHomePage() { return QStringLiteral("https://www.larkspend.example/"); }

QString TKobbinSettings::Section() { return QStringLiteral("Kobbin"); }

TKobbinSettings::TKobbinSettings(const QString &IniFileName) : m_ini(std::make_unique<TLsIniFile>())
{
    m_ini->FileName = IniFileName;
    const QString s = Section();
    m_remindDays = m_ini->ReadInteger(s, QStringLiteral("RemindDays"), 7);
    m_remindType = m_ini->ReadInteger(s, QStringLiteral("RemindType"), 0);
    m_defTransDate = m_ini->ReadInteger(s, QStringLiteral("DefTransDate"), 0);
    m_autoExce = m_ini->ReadBool(s, QStringLiteral("AutoExce"), true);
    m_remindFrequency = m_ini->ReadInteger(s, QStringLiteral("RemindFrequency"), 0);
    m_remindMinutes = m_ini->ReadInteger(s, QStringLiteral("RemindMinutes"), 10);
    m_runTimes = m_ini->ReadInteger(s, QStringLiteral("RunTimes"), 1);
    m_lastRecTransDate = m_ini->ReadDate(s, QStringLiteral("LastRecTransDate"), jetdate::today());
    m_homePage = m_ini->ReadString(s, QStringLiteral("HomePage"), DefaultKobbinHomePage()).trimmed();
}

TKobbinSettings::~TKobbinSettings() = default;

void TKobbinSettings::SetDefTransDate(int Value)
{
    if (Value == m_defTransDate)
        return;
    m_defTransDate = Value;
    m_ini->WriteInteger(Section(), QStringLiteral("DefTransDate"), Value);
}

void TKobbinSettings::SetLastRecTransDate(TDateTime Date)
{
    m_lastRecTransDate = Date;
    m_ini->WriteDateTime(Section(), QStringLiteral("LastRecTransDate"), Date);
}
