#pragma once
// The companion's reminder timer: once a minute, while the main program is not running, it makes
// the book ready (opening it quietly when needed, also while the companion is locked) and tells
// the main window
//   - when no entry was made for RemindDays days (OnNoEntry): once per run, or on every
//     (RemindMinutes + 1)-th such tick, as the settings say; never with the kind "no reminder";
//   - when reminders of the book are due (OnReminders): at most once per run.
// Nothing is reported during the first run of the companion (RunTimes below 2).
//
// The tick and the clock can be driven from outside (Tick, Now), so that no one has to wait.
#include "KobbinReminder.h"

#include "JetDate.h"

#include <QObject>

#include <functional>

class QTimer;
class TKobbinBook;
class TKobbinSettings;

// Whether the main program runs: its window is there, or it is starting (it holds its single-instance
// mutex from its first steps, before it tells the companion and long before its window exists).
bool MainProgramRuns();

class TKobbinRemindTimer : public QObject
{
    Q_OBJECT
public:
    static constexpr int Interval = 60000; // ms

    TKobbinRemindTimer(TKobbinBook &Book, TKobbinSettings &Settings, QObject *parent = nullptr);
    ~TKobbinRemindTimer() override;

    void SetEnabled(bool Value);
    bool Enabled() const;
    // True when the book is open for the checks: false (and the book closed) while the main
    // program runs or starts, while KeepAway says so, or when the book cannot be opened.
    bool CheckBook();
    // One tick of the timer.
    void Tick();

    QTimer *Timer;
    TKobbinReminder Reminder;
    int Counter = 0;
    bool NoEntryFired = false;
    bool RemindsFired = false;
    std::function<void(int RemindType, int Days)> OnNoEntry;
    std::function<void()> OnReminders;
    // True while the book must be left alone although the main program's window is not there (the
    // main form's state 4: the main program said it starts); asked on every tick. Empty: never.
    std::function<bool()> KeepAway;
    // The present moment; the clock's by default.
    std::function<TDateTime()> Now;

private:
    TKobbinBook &m_book;
    TKobbinSettings &m_settings;
    bool m_ticking = false;
};
