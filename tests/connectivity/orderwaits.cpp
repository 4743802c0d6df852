/*
 * Brings the manager into a state that keeps an operation waiting, runs the operation through the
 * controller and measures the calling thread meanwhile. run() first prepares the order unless the
 * case fetches it, then disturbs the manager, and last starts the probe and turns the event loop
 * until the result arrives. Where the disturbance ends by itself, a helper thread ends it; that
 * thread is joined before the outcome is returned.
 */
#include "orderwaits.h"

#include "latencyprobe.h"
#include "netmanprocess.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <functional>
#include <optional>
#include <thread>

namespace orderwaits {

const Case kCases[5] = {
    {"fetch, silent", Manager::Silent, Operation::Fetch, 0},
    {"reset, gone", Manager::Gone, Operation::Reset, IAsanetworkController::SendError},
    {"stop, restarting", Manager::Restarting, Operation::Stop, 0},
    {"stop, half a telegram", Manager::HalfTelegram, Operation::Stop, 0},
    {"send, gone", Manager::Gone, Operation::Send, IAsanetworkController::OpenError},
};

// `done` is tested in the calling thread, from a timer of its event loop, so it may read what
// callbacks of that loop write without a lock. Even a condition that already holds is seen only at
// the first tick, after about 10 ms.
void spin(int ms, const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (timer.elapsed() >= ms || (done && done()))
            loop.quit();
    });
    check.start(10);
    loop.exec();
}

namespace {

const int kAnswerWaitMs = 90000;

// The callables keep bare pointers to the controller and the order, which must outlive the
// operation; the path is copied.
std::function<int()> call(Operation operation, AsanetworkController *controller, OrderData *order,
                          const std::string &path)
{
    switch (operation) {
    case Operation::Fetch:
        return [controller, order] { return controller->GetOrderData(order); };
    case Operation::Reset:
        // Start, cancel and stop form one operation with one answer, the code of the cancel; the
        // stop follows whatever that code is.
        return [controller, order] {
            controller->Start(false);
            const int code = controller->CancelOrder(order);
            controller->Stop();
            return code;
        };
    case Operation::Stop:
        return [controller] {
            controller->Stop();
            return 0;
        };
    case Operation::Send:
        break;
    }
    return [controller, order, path] { return controller->SendResult(order, path); };
}

} // namespace

Outcome run(const Case &c, NetmanProcess &netman, AsanetworkController &controller, OrderData &order,
            const QString &resultsPath)
{
    Outcome outcome;
    if (c.operation != Operation::Fetch) {
        // Fetching the vehicle data leaves the controller stopped, so it is started again before
        // the case begins.
        if (controller.GetOrderData(&order) != 0 || !controller.Start(false))
            return outcome;
        QFile results(resultsPath);
        if (!results.open(QIODevice::WriteOnly))
            return outcome;
        // The file is closed at the end of this block, so its content is written out before the
        // operation reads it.
        results.write("<RESULTS/>\n");
    }
    // What the manager does meanwhile runs beside this thread, whose stalls
    // are measured (starting a process, say).
    std::thread meanwhile;
    switch (c.manager) {
    case Manager::Silent:
        netman.silence(true);
        meanwhile = std::thread([&netman] {
            QThread::msleep(1500);
            netman.silence(false);
        });
        break;
    case Manager::Gone:
        netman.kill();
        if (c.operation == Operation::Reset)
            controller.Stop(); // as fetching the vehicle data left it
        break;
    case Manager::Restarting:
        netman.kill();
        spin(500); // the receiver notices within a round
        // The helper alone uses `netman` from here until it is joined, since start() changes its
        // pid.
        meanwhile = std::thread([&netman] {
            QThread::msleep(1000);
            netman.start();
        });
        break;
    case Manager::HalfTelegram: {
        bool ok = false;
        // Stalling comes before the order is added, so that the telegram for this order is the one
        // cut short.
        netman.ctl(QStringLiteral("stall on"), &ok);
        // Counting from here keeps earlier telegrams from ending the wait below.
        const int before = netman.events().size();
        netman.ctl(QStringLiteral("order add A1006 6 plate='M-HA 6' last=Halb"), &ok);
        spin(10000, [&] { return !netman.events("out", "S", before).isEmpty(); });
        spin(500); // the receiver has read the head and waits for the rest
        meanwhile = std::thread([&netman] {
            QThread::msleep(1500);
            netman.ctl(QStringLiteral("drop"));
        });
        break;
    }
    }

    vyx::test::LatencyProbe probe;
    QElapsedTimer timer;
    std::optional<int> code;
    QObject context;
    timer.start();
    probe.start();
    controller.run(call(c.operation, &controller, &order, resultsPath.toStdString()), &context,
                   [&code](int result) { code = result; });
    spin(kAnswerWaitMs, [&code] { return code.has_value(); });
    // The probe and the clock stop before the join, which blocks this thread and would otherwise
    // count as a stall.
    probe.stop();
    outcome.durationMs = timer.elapsed();
    if (meanwhile.joinable())
        meanwhile.join();
    outcome.worstGapMs = probe.worstGapMs();
    outcome.worstStallMs = probe.worstStallMs();
    outcome.answered = code.has_value();
    outcome.code = code.value_or(-1);
    return outcome;
}

} // namespace orderwaits
