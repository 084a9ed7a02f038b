#pragma once
// The companion's own settings: the keys of section "Kobbin" of "Larkspend.ini", which the main
// program shares (it writes LastRecTransDate too), and the companion's autostart entry.
//
// Load reads every key through its setter, and a setter writes its key whenever the value differs
// from the one held: the fields start empty, so the first load writes every value that is not 0
// (RemindDays, AutoExce, RemindMinutes, RunTimes) and LastRecTransDate into the file. A value the
// settings window could not give (a reminder kind, frequency or date rule out of its list, days or
// minutes below 1 or beyond the window's limits) is read as the default.
//
// Autostart: the desktop entry "TovrinKobbin.desktop" in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart). While AutoExce is on the entry is kept pointing at this program's
// absolute path (rewritten in one step whenever it says anything else); off, it is removed.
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
    // IniFileName: the "Larkspend.ini" the programs share (TSettings::LocateIniFile). ProgramFile:
    // the companion's executable that the autostart entry starts; empty: the running program.
    explicit TKobbinSettings(const QString &IniFileName, const QString &ProgramFile = QString());
    ~TKobbinSettings();
    TKobbinSettings(const TKobbinSettings &) = delete;
    TKobbinSettings &operator=(const TKobbinSettings &) = delete;

    static QString Section(); // "Kobbin"
    // The limits of the two counts the settings window edits.
    static constexpr int MaxRemindDays = 999;
    static constexpr int MaxRemindMinutes = 1440;

    // Reads the keys in their order, each with its default, then brings the autostart entry in line.
    void Load();

    int RemindDays() const { return m_remindDays; }
    // 0 a notice, 1 the entry window opens and the notice, 2 no reminder.
    int RemindType() const { return m_remindType; }
    // 0 the day the entry window is filled, 1 the last day of the week, 2 the last day of the month.
    int DefTransDate() const { return m_defTransDate; }
    bool AutoExce() const { return m_autoExce; }
    // 0 remind once per run, 1 every RemindMinutes.
    int RemindFrequency() const { return m_remindFrequency; }
    int RemindMinutes() const { return m_remindMinutes; }
    // How many runs have ended; reminders start with the second.
    int RunTimes() const { return m_runTimes; }
    TDateTime LastRecTransDate() const { return m_lastRecTransDate; }
    // The maker's home page of the menu item "访问Tovrin网"; opened only when it is an https address.
    QString HomePage() const { return m_homePage; }

    // False when the file refused the value (LastWholeFileFailure says why): then the setting keeps
    // its old value, so that the next save tries again. While loading, what was read is used either way.
    bool SetRemindDays(int Value);
    bool SetRemindType(int Value);
    bool SetDefTransDate(int Value);
    bool SetAutoExce(bool Value); // and the autostart entry at once
    bool SetRemindFrequency(int Value);
    bool SetRemindMinutes(int Value);
    void SetRunTimes(int Value);
    // Always written: the no-entry reminder counts from this day.
    void SetLastRecTransDate(TDateTime Date);

    // AutoExce on: writes the entry unless it is there as it should be; off: removes it. False when
    // the entry could not be written or removed (nothing is reported).
    bool UpdateAutostart();
    // Removes the autostart entry Name + ".desktop" when there is one (the name older versions used
    // is "Kobbin"). False when it is there and could not be removed.
    static bool DeleteAutostartValue(const QString &Name);
    // "$XDG_CONFIG_HOME/autostart" (default "~/.config/autostart").
    static QString AutostartFolder();
    // The companion's autostart entry: AutostartFolder() + "/TovrinKobbin.desktop".
    static QString AutostartFile();

    QString ProgramFile() const { return m_programFile; }
    TLsIniFile *IniFile() const { return m_ini.get(); }

private:
    template <class T>
    bool take(T &Field, T Value, bool Kept)
    {
        if (Kept || m_loading)
            Field = Value;
        return Kept;
    }

    std::unique_ptr<TLsIniFile> m_ini;
    bool m_loading = false;
    QString m_programFile;
    int m_remindDays = 0;
    int m_remindType = 0;
    int m_defTransDate = 0;
    bool m_autoExce = false;
    int m_remindFrequency = 0;
    int m_remindMinutes = 0;
    int m_runTimes = 0;
    TDateTime m_lastRecTransDate = 0;
    QString m_homePage;
};

// The default of HomePage.
QString DefaultKobbinHomePage();
