#!/bin/bash
# Each case of the page and start benchmarks run once under callgrind: the instructions of the page
# (as the user waits for it) and of its floor, and their ratio. Instruction counts do not depend on
# the machine's load, so a goal can be checked on a busy machine.
#
#   bench/callgrind_cases.sh [-d BENCH_DIR] [EXECUTABLE[:FILTER]]...
#
# BENCH_DIR is the build's bench folder (default build/bench). Without arguments every page benchmark
# and the start are run (slow: pick cases with a FILTER, a regular expression of benchmark names,
# e.g. bench_incexpreports:'DailyReport_Cold/(All|Year)' or bench_start:Holdings). The sizes come
# from the environment as for the benchmarks (LARKSPEND_BENCH_LARGE, LARKSPEND_BENCH_TRANSACTIONS).
# The generated books are made by the benchmarks themselves; make them first by a run without
# callgrind (a book generated under callgrind takes very long).
#
# The report pages (bench_incexpreports, bench_incexp_pages, bench_rpt_holdings, bench_rpt_invest,
# bench_assetreports), the price page (bench_pricepage), the in-use lists and the price purge
# (bench_inuse) and the import (bench_exchange:Import, its floor the bare insert the import does) run
# one iteration with instrumentation
# only inside their two zones (reportbench::callgrindPage and callgrindFloor, which dump their counts
# when the benchmarks are built with valgrind's header; only the main thread's instructions count,
# where the pages are built and painted); the start (bench_start) runs its two children under
# callgrind whole, from the process start to the home page painted (start) and to the floor's window
# painted (floor).
set -u
dir=build/bench
if [ "${1:-}" = "-d" ]; then
    dir=$2
    shift 2
fi
if [ $# -eq 0 ]; then
    set -- bench_incexpreports bench_incexp_pages bench_rpt_holdings bench_rpt_invest bench_assetreports bench_pricepage \
        bench_inuse bench_start
fi
command -v valgrind >/dev/null || { echo "valgrind is not installed (apt-get install valgrind)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The Ir of one callgrind output file: its "totals:" line (a dump's "summary:" line may say 0).
instructions() { awk '/^totals:/ { t = $2 } /^summary:/ { s = $2 } END { print (t != "" ? t : s) }' "$1"; }

ratio() { awk -v p="$1" -v f="$2" 'BEGIN { if (f > 0) printf "%.2f", p / f; else printf "-" }'; }

printf '%-58s %16s %16s %7s\n' case page_Ir floor_Ir ratio
for arg in "$@"; do
    exe=${arg%%:*}
    filter=.
    [ "$exe" != "$arg" ] && filter=${arg#*:}
    bin=$dir/$exe
    [ -x "$bin" ] || { echo "no benchmark $bin" >&2; continue; }
    # Listed as they run: one iteration each.
    cases=$(cd "$dir" && LARKSPEND_BENCH_ITERATIONS=1 LARKSPEND_BENCH_START_RUNS=1 "./$exe" --benchmark_list_tests \
        --benchmark_filter="$filter" 2>/dev/null)
    for c in $cases; do
        rm -f "$work"/cg.*
        if [ "$exe" = bench_start ]; then
            (cd "$dir" && LARKSPEND_BENCH_START_RUNS=1 LARKSPEND_BENCH_CHILD_SECONDS=${LARKSPEND_BENCH_CHILD_SECONDS:-3600} \
                LARKSPEND_BENCH_START_WRAPPER="valgrind --tool=callgrind --callgrind-out-file=$work/cg.{child}" \
                "./$exe" --benchmark_filter="^${c}\$" >"$work/log" 2>&1)
            page=$(instructions "$work/cg.start" 2>/dev/null)
            floor=$(instructions "$work/cg.floor" 2>/dev/null)
        else
            (cd "$dir" && LARKSPEND_BENCH_ITERATIONS=1 valgrind --tool=callgrind --instr-atstart=no --separate-threads=yes \
                --callgrind-out-file="$work/cg.%p" "./$exe" --benchmark_filter="^${c}\$" >"$work/log" 2>&1)
            page=0
            floor=0
            others=0
            for f in "$work"/cg.*; do
                [ -f "$f" ] || continue
                n=$(instructions "$f")
                # Only the main thread's: a page is built and painted there; a thread the book's
                # opening left running (its backup) would otherwise count at random.
                if [ "${f%-01}" = "$f" ]; then
                    others=$((others + ${n:-0}))
                    continue
                fi
                case $(grep -m1 '^desc: Trigger' "$f") in
                *"Client Request: page"*) page=$((page + ${n:-0})) ;;
                *"Client Request: floor"*) floor=$((floor + ${n:-0})) ;;
                esac
            done
            [ "$others" -gt 0 ] && echo "  ($exe/${c%%/iterations:*}: $others instructions in other threads, not counted)" >&2
        fi
        if [ -z "${page:-}" ] || [ "${page:-0}" = 0 ]; then
            printf '%-58s %s\n' "$exe/${c%%/iterations:*}" "no count (see below)"
            tail -5 "$work/log"
            continue
        fi
        printf '%-58s %16s %16s %7s\n' "$exe/${c%%/iterations:*}" "$page" "${floor:-0}" "$(ratio "$page" "${floor:-0}")"
    done
done
