// The device-status view reads SystemControl::inclinometerStatus once when it
// opens: two passes over the inclinometer log and a parse of every line in
// the window. Reference in the same run: two plain line reads of the same
// file. Target: at most 3 times the reference.

#include "systemcontrol.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kLines = 100000;

// A log of `kLines` records like the inclinometer service writes them: a
// time, then hexadecimal sample words, some flagged 0x20.
void writeLog(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    for (int i = 0; i < kLines; ++i) {
        QByteArray line = QByteArray::number(1700000000 + i);
        for (int j = 0; j < 24; ++j)
            line += ',' + QByteArray::number((i * 7 + j * 13) % 97 == 0 ? 0x21 : (i + j) % 0x20, 16);
        file.write(line + '\n');
    }
}

template<typename Work>
double secondsOf(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The reference: read every line twice.
void readTwice(const QString &path)
{
    for (int pass = 0; pass < 2; ++pass) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        while (!file.atEnd())
            benchmark::DoNotOptimize(file.readLine());
    }
}

void BM_InclinometerStatus(benchmark::State &state)
{
    QTemporaryDir root;
    qputenv("VYX_ROOT", root.path().toLocal8Bit());
    const QString path = root.path() + SystemControl::kInclinometerLogFile;
    writeLog(path);
    SystemControl systemControl;
    double status = 0;
    double reference = 0;
    for (auto _ : state) {
        status += secondsOf([&] { benchmark::DoNotOptimize(systemControl.inclinometerStatus()); });
        reference += secondsOf([&] { readTwice(path); });
    }
    state.counters["status_ms"] = 1000 * status / double(state.iterations());
    state.counters["two_reads_ms"] = 1000 * reference / double(state.iterations());
    state.counters["ratio"] = status / reference;
    qunsetenv("VYX_ROOT");
}
BENCHMARK(BM_InclinometerStatus)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
