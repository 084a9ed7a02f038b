#pragma once
// The companion's own settings: the keys of section "Kobbin" of "Larkspend.ini", which the main
// program shares (it writes LastRecTransDate too). Values are read once, when the object is made,
// each with its default; a setter stores the value and writes it through.
//
// The installation's settings (folders, the registry's DefaultDB, the book connection) are the main
// program's TSettings, made read-only by the companion so that its start counts nothing of the main
// program's.
#include "JetDate.h"

#include <QString>

#include <memory>

class TLsIniFile;

class TKobbinSettings
{
public:
    // IniFileName: the "Larkspend.ini" the programs share (TSettings::LocateIniFile).
    explicit TKobbinSettings(const QString &IniFileName);
    ~TKobbinSettings();
    TKobbinSettings(const TKobbinSettings &) = delete;
    TKobbinSettings &operator=(const TKobbinSettings &) = delete;

    static QString Section(); // "Kobbin"

    int RemindDays() const { return m_remindDays; }
    int RemindType() const { return m_remindType; }
    // 0 the day the entry window is filled, 1 the last day of the week, 2 the last day of the month.
    int DefTransDate() const { return m_defTransDate; }
    bool AutoExce() const { return m_autoExce; }
    int RemindFrequency() const { return m_remindFrequency; }
    int RemindMinutes() const { return m_remindMinutes; }
    int RunTimes() const { return m_runTimes; }
    TDateTime LastRecTransDate() const { return m_lastRecTransDate; }
    // The maker's home page of the menu item "访问Tovrin网"; opened only when it is an https address.
    QString HomePage() const { return m_homePage; }

    void SetDefTransDate(int Value);
    // Always written: the no-entry reminder counts from this day.
    void SetLastRecTransDate(TDateTime Date);

    TLsIniFile *IniFile() const { return m_ini.get(); }

private:
    std::unique_ptr<TLsIniFile> m_ini;
    int m_remindDays = 7;
    int m_remindType = 0;
    int m_defTransDate = 0;
    bool m_autoExce = true;
    int m_remindFrequency = 0;
    int m_remindMinutes = 10;
    int m_runTimes = 1;
    TDateTime m_lastRecTransDate = 0;
    QString m_homePage;
};

// The default of HomePage.
QString DefaultKobbinHomePage();
