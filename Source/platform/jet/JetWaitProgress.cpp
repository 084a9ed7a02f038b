#include "JetWaitProgress.h"

#include <algorithm>
#include <exception>

namespace jet {

namespace {
thread_local WaitPart *currentPart = nullptr;
}

void WaitProgress::setTotal(qint64 total) { m_total.store(std::max<qint64>(0, total), std::memory_order_relaxed); }

void WaitProgress::reach(qint64 at)
{
    const qint64 total = m_total.load(std::memory_order_relaxed);
    at = std::clamp<qint64>(at, 0, total);
    // Only the work's thread moves it; the maximum keeps a late, smaller report from moving it back.
    qint64 was = m_done.load(std::memory_order_relaxed);
    while (at > was && !m_done.compare_exchange_weak(was, at, std::memory_order_relaxed)) {
    }
}

WaitPart::WaitPart(WaitProgress &progress, qint64 from, qint64 length)
    : m_progress(progress), m_from(from), m_length(std::max<qint64>(0, length)), m_outer(currentPart),
      m_unwinding(std::uncaught_exceptions())
{
    currentPart = this;
    m_progress.reach(m_from);
}

WaitPart::~WaitPart()
{
    currentPart = m_outer;
    // Work that failed in the part did not go past it.
    if (std::uncaught_exceptions() == m_unwinding)
        m_progress.reach(m_from + m_length);
}

void WaitPart::report(qint64 done, qint64 of)
{
    if (of <= 0)
        return;
    done = std::clamp<qint64>(done, 0, of);
    // In long double: a book's bytes times a span of bytes overflows 64 bits.
    m_progress.reach(m_from + qint64((long double)m_length * done / of));
}

void ReportWaitPart(qint64 done, qint64 of)
{
    if (currentPart)
        currentPart->report(done, of);
}

} // namespace jet
