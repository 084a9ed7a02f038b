#pragma once
// Work on a page that may take its time (the parse and the reading of a large page) runs on a thread of
// its own while the window's event loop goes on: it repaints, its timers run and its cancel button is
// heard while the page is read.
#include <functional>

namespace plugread {

// Runs Job on a worker thread and returns when it has ended, the event loop of this thread running
// meanwhile; an exception Job raises is raised here. Job may touch nothing that this thread's events
// touch while it runs (it reads the page and fills what the driver's step fills, which no event does).
// Without an application, or off its main thread, Job runs here.
void OffLoop(const std::function<void()> &Job);

// Tests: told on the calling thread when a job is about to start (true) and when it has ended (false).
void SetObserver(std::function<void(bool Running)> Observer);

} // namespace plugread
