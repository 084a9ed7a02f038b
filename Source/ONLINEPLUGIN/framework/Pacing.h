#pragma once
// Every interval the browser helpers wait, in one place, so that tests can run them quickly.
namespace plugpace {

struct TPacing
{
    int CheckInterval = 2000; // between two tries of a page check
    int CheckTries = 40;      // tries before the time-out handler runs
    int PageInterval = 1000;  // between two looks at a multi-page result
    int KeyPause = 20;        // after each typed key
    int LockPoll = 100;       // while another typing run holds the lock
    int ScriptTimeout = 10000; // for one answer of the page's script engine
    int NextPageTries = 40;   // tries of a failing next-page step
};

const TPacing &Pacing();
void SetPacing(const TPacing &Pacing);

} // namespace plugpace
