// Money text conversions, which every grid and report pays for once per cell.
#include "Currency.h"

#include <benchmark/benchmark.h>

static void BM_CurrencyToString(benchmark::State &state)
{
    Currency c = Currency::fromRaw(-123456789);
    for (auto _ : state)
        benchmark::DoNotOptimize(c.toString(2));
}
BENCHMARK(BM_CurrencyToString);

static void BM_CurrencyParse(benchmark::State &state)
{
    const QString text = QStringLiteral("-12,345.6789");
    Currency c;
    for (auto _ : state)
        benchmark::DoNotOptimize(Currency::parse(text, c));
}
BENCHMARK(BM_CurrencyParse);
