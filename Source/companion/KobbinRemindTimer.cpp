/*
 * Runs the periodic reminder check: a minute timer calls Tick, which gets the book through
 * CheckBook, then looks at the days since the last entry and at the book's due reminders. Results
 * go out through the callbacks, which may be empty. The fired flags and Counter live in the
 * object, so stopping and restarting the timer does not reset them.
 */
#include "KobbinRemindTimer.h"

#include "KobbinBook.h"
#include "KobbinSettings.h"

#include "GlobalVar.h"
#include "WindowMessages.h"

#include <QTimer>

#include <cmath>

TKobbinRemindTimer::TKobbinRemindTimer(TKobbinBook &Book, TKobbinSettings &Settings, QObject *parent)
    : QObject(parent), Timer(new QTimer(this)), Reminder(Book.Connection()), Now([] { return jetdate::now(); }),
      m_book(Book), m_settings(Settings)
{
    Timer->setInterval(Interval);
    connect(Timer, &QTimer::timeout, this, [this] { Tick(); });
}

TKobbinRemindTimer::~TKobbinRemindTimer() { Timer->stop(); }

void TKobbinRemindTimer::SetEnabled(bool Value)
{
    if (Value)
        Timer->start();
    else
        Timer->stop();
}

bool TKobbinRemindTimer::Enabled() const { return Timer->isActive(); }

bool MainProgramRuns()
{
    return win::FindWindowOfClass(MainWindowClass) || win::NamedMutex::IsHeldByAnotherProcess(AppMutexName);
}

bool TKobbinRemindTimer::CheckBook()
{
    if (MainProgramRuns() || (KeepAway && KeepAway())) {
        // Closed on every such tick, so that the companion does not hold the book while the main
        // program uses it.
        m_book.CloseBook();
        return false;
    }
    if (m_book.IsOpen() || m_book.OpenDefaultBook(true))
        return true;
    m_book.CloseBook();
    return false;
}

void TKobbinRemindTimer::Tick()
{
    // A question the main window asks from an event runs its own loop, in which the timer goes on:
    // such a tick is skipped.
    if (m_ticking)
        return;
    m_ticking = true;
    struct Done
    {
        // Clears the flag on every way out of Tick; left set, it would make all later ticks return
        // at once.
        bool &flag;
        ~Done() { flag = false; }
    } done{m_ticking};

    if (!CheckBook())
        return;
    if (m_settings.RunTimes() < 2)
        return;
    const TDateTime today = std::floor(Now());
    if (m_settings.RemindType() < 2) {
        // Last entry on the 1st, today the 8th: days is 7, which already meets a RemindDays of 7.
        const int days = int(std::trunc(today - m_settings.LastRecTransDate()));
        if (days >= m_settings.RemindDays()) {
            if (m_settings.RemindFrequency() == 0) {
                if (!NoEntryFired) {
                    NoEntryFired = true;
                    if (OnNoEntry)
                        OnNoEntry(m_settings.RemindType(), days);
                }
            } else if (m_settings.RemindFrequency() == 1) {
                // With RemindMinutes 10, Counter 0 to 9 only counts up; the next tick finds 600 <
                // 600 false, reports and starts again from 0.
                if (qint64(Counter) * (Timer->interval() / 1000) < qint64(m_settings.RemindMinutes()) * 60) {
                    ++Counter;
                } else {
                    Counter = 0;
                    if (OnNoEntry)
                        OnNoEntry(m_settings.RemindType(), days);
                }
            }
        }
    }
    // The main window's answer to the first event may have closed the book (the main program started).
    if (!m_book.IsOpen())
        return;
    Reminder.FixedToday = today;
    if (!Reminder.GetReminds().empty() && !RemindsFired) {
        RemindsFired = true;
        if (OnReminders)
            OnReminders();
    }
}
