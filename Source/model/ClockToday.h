#pragma once
// Today, for the routines that ask with every line or record of a long run (saves, the balance
// cache). Working out the local date looks at the time zone, so it is done once a day: the date is
// kept with the moments its day begins and ends (local midnights), and each call only compares the
// wall clock with them. The kept date never lags the clock's date, not even for a moment after
// midnight; a clock set back is followed at once too.
#include "JetDate.h"

#include <chrono>
#include <functional>

TDateTime ClockToday();

// The wall clock that ClockToday reads; empty: the system's. For tests; setting it drops the kept
// date on every thread.
using TWallClock = std::function<std::chrono::system_clock::time_point()>;
void SetClockTodaySource(TWallClock Clock);
