#pragma once
// Every interval the plug-ins wait, in one place, so that tests can run them quickly.
//
// Pacing() is the pacing set by SetPacing (the built-in one until then), with the values of the
// override file laid over it: "Larkspend/PluginPacing.ini" in the user's configuration folder, section
// "Pacing", one key per field under the field's name (milliseconds, or a count for the tries). A value
// that is no whole number in range is ignored. The file is read again whenever it changes, so that a
// loaded plug-in, which nobody can reach with SetPacing, still follows it.
#include <QString>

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
    int PageWaitLimit = 80000; // for a page of a multi-page result that does not come ready
    int RequestDeadline = 60000; // for the whole of one request to a bank's server, however it drips
    // A bank that refuses requests following each other too closely:
    int RequestPause = 3000;    // before a login's account walk, a sub-account and an account's history
    int AccountPause = 5000;    // before each account of an account walk
    int StatementPause = 10000; // before a card's statements and after each statement page
};

const TPacing &Pacing();
void SetPacing(const TPacing &Pacing);
// The override file.
QString PacingFile();

} // namespace plugpace
