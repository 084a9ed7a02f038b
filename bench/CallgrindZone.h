#pragma once
// The two measured zones of a benchmark iteration: the page (or the work) as the user waits for it,
// and its floor. Under callgrind (bench/callgrind_cases.sh runs it with instrumentation off at the
// start) each zone alone is instrumented and its instructions are dumped under the zone's name;
// elsewhere nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define LARKSPEND_BENCH_CALLGRIND 1
#else
#define LARKSPEND_BENCH_CALLGRIND 0
#endif

#include <functional>

namespace reportbench {

inline void callgrindZone([[maybe_unused]] const char *Name, const std::function<void()> &Work)
{
#if LARKSPEND_BENCH_CALLGRIND
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    Work();
    CALLGRIND_STOP_INSTRUMENTATION;
    CALLGRIND_DUMP_STATS_AT(Name);
#else
    Work();
#endif
}
inline void callgrindPage(const std::function<void()> &Work) { callgrindZone("page", Work); }
inline void callgrindFloor(const std::function<void()> &Work) { callgrindZone("floor", Work); }

} // namespace reportbench
