// The main function of the benchmarks of Qt code that needs an event loop
// but no display: the application object, then every benchmark of the
// program (Google Benchmark's own arguments apply).

#include <QCoreApplication>

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
