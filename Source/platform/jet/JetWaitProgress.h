#pragma once
// How far work that waits on the disk has come, for the window that shows the wait (RunShowingWait).
//
// The work runs on a thread of its own and moves a WaitProgress forward; the window's thread only
// reads it (two atomics: nothing there waits for the work). The work is cut into parts, each a span
// of the whole: a part entered on the work's thread (WaitPart) takes the reports of whatever runs
// below it on that thread (ReportWaitPart: a copy that knows its own length, a check that counts
// its pages) without that code knowing whose wait it is in, or whether anyone shows one.
#include <QtGlobal>

#include <atomic>

namespace jet {

class WaitProgress
{
public:
    // The length of the whole work; 0 while it is not known (the wait then shows a busy bar).
    void setTotal(qint64 total);
    // Done becomes At: never less than it was, never past the total.
    void reach(qint64 at);
    qint64 done() const { return m_done.load(std::memory_order_relaxed); }
    qint64 total() const { return m_total.load(std::memory_order_relaxed); }

private:
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
};

// The span [From, From + Length) of Progress, filled by the work of the calling thread while the
// part lives: Done of Of reported into it moves Progress to From + Length * Done / Of. The part is
// full when it ends (the work went past it; not when an exception leaves it), and the part it was
// entered in takes the reports again.
class WaitPart
{
public:
    WaitPart(WaitProgress &progress, qint64 from, qint64 length);
    ~WaitPart();
    WaitPart(const WaitPart &) = delete;
    WaitPart &operator=(const WaitPart &) = delete;

    void report(qint64 done, qint64 of);

private:
    WaitProgress &m_progress;
    qint64 m_from;
    qint64 m_length;
    WaitPart *m_outer;
    int m_unwinding; // exceptions under way when it was entered
};

// Done of Of of the work below the calling thread's part; nothing when the thread is in none.
void ReportWaitPart(qint64 done, qint64 of);

} // namespace jet
