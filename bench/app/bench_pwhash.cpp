// One password hash: 10,000 Keccak-256 rounds. The views evaluate it on every
// read of whether the selected user has a password.
#include "pwhashcalculator.h"

#include <benchmark/benchmark.h>

static void BM_PwHash(benchmark::State &state)
{
    const QString password = QStringLiteral("werkstatt-1234");
    for (auto _ : state)
        benchmark::DoNotOptimize(PwHashCalculator::hash(password));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PwHash)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
