#include "ClockToday.h"

#include <QDateTime>

#include <atomic>

namespace {

using std::chrono::system_clock;

TWallClock &wallClock()
{
    static TWallClock clock;
    return clock;
}

std::atomic<unsigned> clockGeneration{0};

system_clock::time_point localMidnight(const QDate &Date)
{
    return system_clock::time_point(std::chrono::milliseconds(QDateTime(Date, QTime(0, 0)).toMSecsSinceEpoch()));
}

} // namespace

void SetClockTodaySource(TWallClock Clock)
{
    wallClock() = std::move(Clock);
    ++clockGeneration;
}

TDateTime ClockToday()
{
    static thread_local system_clock::time_point dayStart;
    static thread_local system_clock::time_point dayEnd;
    static thread_local TDateTime day = 0;
    static thread_local unsigned generation = 0;
    const system_clock::time_point now = wallClock() ? wallClock()() : system_clock::now();
    const unsigned current = clockGeneration.load(std::memory_order_relaxed);
    if (day == 0 || generation != current || now < dayStart || now >= dayEnd) {
        const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        const QDate date = QDateTime::fromMSecsSinceEpoch(ms).date();
        day = jetdate::fromDate(date);
        dayStart = localMidnight(date);
        dayEnd = localMidnight(date.addDays(1));
        generation = current;
    }
    return day;
}
