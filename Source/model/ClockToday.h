#pragma once
// Today, for the routines that ask with every line or record of a long run (saves, the balance
// cache): read from the clock at most once a second, since each reading of the local date looks at
// the time zone.
#include "JetDate.h"

TDateTime ClockToday();
