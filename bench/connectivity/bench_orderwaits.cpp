// Workshop-order operations while the network manager keeps them waiting
// (silent, gone, restarting, half a telegram sent): the longest stall of
// the GUI thread's event loop from the call until the operation's answer,
// per case, with the real controller, wrapper and library against
// vyx-netman in a private network namespace. The retry pauses are the
// wrapper's own; the silent manager answers again after 1.5 s.

#include "asanetfakes.h"
#include "asanetworkcontroller.h"
#include "namespaces.h"
#include "netmanprocess.h"
#include "networkmanagerapiwrapper.h"
#include "orderwaits.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <string>

namespace {

std::string g_isolationError;
// Before main, while the process has one thread.
const bool g_isolated = vyx::test::enterPrivateNetwork(&g_isolationError);

bool manager(NetmanProcess &netman, const char *words)
{
    bool ok = false;
    netman.ctl(QString::fromUtf8(words), &ok);
    return ok;
}

// Timed: the worst stall of the case. Counters: the stall and how long the
// operation took until its answer.
void BM_OrderWait(benchmark::State &state)
{
    const orderwaits::Case &c = orderwaits::kCases[state.range(0)];
    state.SetLabel(c.name);
    if (!g_isolated) {
        state.SkipWithError(g_isolationError.c_str());
        return;
    }
    qint64 worst = 0;
    qint64 duration = 0;
    for (auto _ : state) {
        NetmanProcess netman;
        if (!netman.start() || !manager(netman, "order add A1001 1 plate='M-AB 123' last=Muster")
            || !manager(netman, "vehicle 'M-AB 123' version=02.00 manufacturer=VW model=Golf tecdoc=815")) {
            state.SkipWithError("the network manager does not start");
            return;
        }
        asatest::FakeSettings settings;
        asatest::FakeCarDb carDb;
        NetworkManagerAPIWrapper wrapper;
        AsanetworkController controller;
        controller.Init(&carDb, &settings, &wrapper);
        controller.SetDLoc("VYXV1234");
        OrderData order;
        int listed = 0;
        QObject::connect(&controller, &IAsanetworkController::updateOrderList, [&](OrderData *list, int count) {
            listed = count;
            if (count > 0)
                order = list[0];
        });
        controller.Start(true);
        orderwaits::spin(20000, [&listed] { return listed > 0; });
        const orderwaits::Outcome outcome =
            orderwaits::run(c, netman, controller, order, netman.folder() + "/results.xml");
        if (!outcome.answered || outcome.code != c.code) {
            std::fprintf(stderr, "%s: code %d (expected %d)\n", c.name, outcome.code, c.code);
            state.SkipWithError("the operation did not end as expected");
            return;
        }
        worst = std::max(worst, outcome.worstGapMs);
        duration = std::max(duration, outcome.durationMs);
        state.SetIterationTime(outcome.worstGapMs / 1000.0);
        controller.Stop();
    }
    state.counters["worst_stall_ms"] = double(worst);
    state.counters["operation_ms"] = double(duration);
}
BENCHMARK(BM_OrderWait)
    ->DenseRange(0, int(std::size(orderwaits::kCases)) - 1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("VYX_SOURCE_DIR"))
        qputenv("VYX_SOURCE_DIR", VYX_SOURCE_DIR);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
