#pragma once
// Workshop-order operations as the views run them (through the controller's
// worker) against a network manager that keeps them waiting: silent for a
// while, gone, restarting, or stuck in the middle of a telegram. Each case
// is run while a latency probe watches the calling thread's event loop;
// the controller test checks the stalls and results, the benchmark reports
// them.

#include "asanetworkcontroller.h"

#include <QString>
#include <QtGlobal>

#include <functional>

class NetmanProcess;

namespace orderwaits {

enum class Manager { Silent, Gone, Restarting, HalfTelegram };
enum class Operation { Fetch, Reset, Stop, Send };

struct Case
{
    const char *name;
    Manager manager;
    Operation operation;
    // The result code the operation ends with.
    int code;
};

// Fetching an order's vehicle data while the manager is silent for 1.5 s;
// home or cancel in the additional data (start, interrupt, stop) and the
// results sent with the manager gone; leaving the order list while the
// receiver reconnects or waits for the rest of a telegram.
extern const Case kCases[5];

struct Outcome
{
    int code = -1;
    // The worst stall of the calling thread's event loop: on the wall clock,
    // and net of the thread's waits for a processor.
    qint64 worstGapMs = -1;
    qint64 worstStallMs = -1;
    qint64 durationMs = -1;
    // Whether the operation answered within its time.
    bool answered = false;
};

// Turns the calling thread's event loop for `ms`, or until `done` holds
// (checked every 10 ms).
void spin(int ms, const std::function<bool()> &done = {});

// Runs `c` with `controller` started and listing the manager's orders, for
// `order` (one of them; its vehicle data are fetched first unless the case
// fetches them). `resultsPath` is written for the results. `order` is left
// as the operation left it.
Outcome run(const Case &c, NetmanProcess &netman, AsanetworkController &controller, OrderData &order,
            const QString &resultsPath);

} // namespace orderwaits
