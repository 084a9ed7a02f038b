#include "ClockToday.h"

#include <chrono>

TDateTime ClockToday()
{
    static thread_local std::chrono::steady_clock::time_point readAt;
    static thread_local TDateTime day = 0;
    const auto now = std::chrono::steady_clock::now();
    if (day == 0 || now - readAt >= std::chrono::seconds(1)) {
        day = jetdate::today();
        readAt = now;
    }
    return day;
}
