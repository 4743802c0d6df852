// Switching the WLAN off (home, leaving a page) while its disconnect and down
// scripts hang: the longest stall of the GUI thread's event loop from the
// call until both scripts have been killed at the device's limit (3 s each).
// The scripts are the desktop run's stand-ins, told to hang.

#include "latencyprobe.h"
#include "vyx5accesspointmodel.h"
#include "vyx5networkcontroller.h"

#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const QString kRunData = QStringLiteral(VYX_RUNDATA);

// Runs the event loop for `ms`.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A device root with the WLAN stand-ins whose switch-off steps hang.
bool prepareRoot(const QTemporaryDir &root)
{
    QDir(root.path()).mkpath("etc");
    QDir(root.path()).mkpath("wlansim");
    QDir(root.path()).mkpath("mnt/sdcard/.vyx5/log");
    for (const char *script : {"etc/wifi_control.sh", "etc/wifi_sim.sh"}) {
        if (!QFile::copy(kRunData + "/" + script, root.filePath(script)))
            return false;
    }
    for (const char *step : {"wlansim/disconnect.delay", "wlansim/down.delay"}) {
        QFile delay(root.filePath(step));
        if (!delay.open(QIODevice::WriteOnly) || delay.write("60") != 2)
            return false;
    }
    return true;
}

// Timed: the worst stall per switch-off. Counter: the scripts' limit.
void BM_SwitchOffWithHangingScripts(benchmark::State &state)
{
    QTemporaryDir root;
    if (!prepareRoot(root)) {
        state.SkipWithError("cannot prepare the device root");
        return;
    }
    qputenv("VYX_ROOT", QFile::encodeName(root.path()));
    Vyx5AccessPointModel model;
    Vyx5NetworkController controller(&model, nullptr);
    const int limitMs = WlanTimeouts().queryMs;
    qint64 worst = 0;
    for (auto _ : state) {
        vyx::test::LatencyProbe probe;
        probe.start();
        controller.disableWifi();
        // Both scripts hang until killed at their limits; then a little more.
        spin(2 * limitMs + 300);
        probe.stop();
        worst = std::max(worst, probe.worstGapMs());
        state.SetIterationTime(probe.worstGapMs() / 1000.0);
    }
    // Each switch-off ran its two scripts (the stand-ins note every call).
    const int calls = QDir(root.filePath("wlansim/calls")).entryList(QDir::Files).size();
    if (calls != 2 * int(state.iterations())) {
        std::fprintf(stderr, "%d script calls in %d switch-offs\n", calls, int(state.iterations()));
        state.SkipWithError("the switch-off scripts did not run");
    }
    state.counters["worst_stall_ms"] = double(worst);
    state.counters["limit_ms"] = limitMs;
    qunsetenv("VYX_ROOT");
}
BENCHMARK(BM_SwitchOffWithHangingScripts)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
