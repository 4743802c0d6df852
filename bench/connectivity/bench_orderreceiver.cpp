// The order receiver on its own thread: how long stopping a polling
// receiver takes (stop flag set until the thread is joined), and what the
// idle polling costs the processor. The wrapper stands for an idle order
// service: each receive probes a quiet socket, as the library's zero
// time-out probe does, and finds nothing.

#include "asanetworkcontroller.h"
#include "icardbwrapper.h"
#include "inetworkmanagerapiwrapper.h"
#include "isettingswrapper.h"


#include <benchmark/benchmark.h>

#include <chrono>
#include <poll.h>
#include <random>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

class IdleService : public INetworkManagerAPIWrapper
{
public:
    IdleService() { socketpair(AF_UNIX, SOCK_STREAM, 0, m_pair); }
    ~IdleService() override
    {
        close(m_pair[0]);
        close(m_pair[1]);
    }
    int Init() override { return 0; }
    int AnnounceService(const char *, const char *, int, const char *, const char *) override { return 0; }
    int OpenService(const char *, int, const char *, const char *) override { return 1; }
    int OpenResultService(const char *, AWN_C_CUSTSERV *, const char *, const char *) override { return 2; }
    int SendOrderQuery(int, const char *) override { return 0; }
    int SendDataQuery(int, const char *) override { return 0; }
    int ReceiveOrder(int, AWN_C_CUSTSERV *) override
    {
        pollfd quiet{m_pair[0], POLLIN, 0};
        return poll(&quiet, 1, 0) > 0 ? 0 : -18;
    }
    int ReceiveCustomerService(int, AWN_C_CUSTSERV *) override { return -6; }
    int SendMessage(int, const char *, char, int) override { return 0; }
    int SendCustomerService(int, AWN_C_CUSTSERV *) override { return 0; }
    int SendTestResult(int, AWN_C_CUSTSERV *, const char *) override { return 1; }
    int SendVehicleHistoryUpdate(int, AWN_C_CUSTSERV *, const char *) override { return 1; }
    int UpdateOrderState(int, const char *, const char *, AWN_C_CUSTSERV *, char) override { return 0; }
    int PrintPendingMessage(int) override { return -1; }
    int CloseSepcificService(int) override { return 0; }
    int CloseSystem() override { return 0; }

private:
    int m_pair[2] = {-1, -1};
};

class NoCars : public ICarDBWrapper
{
public:
    void getCarDBEntries(uint, QList<CarDBEntry> *) override {}
};

class NoSettings : public ISettingsWrapper
{
public:
    std::string getUserName() const override { return "bench"; }
    int getFixedInt() const override { return 20; }
    SettingsData getSettingsData() const override { return {}; }
};

// A controller over the idle service.
struct IdleController
{
    IdleController() { controller.Init(&cars, &settings, &service); }
    IdleService service;
    NoCars cars;
    NoSettings settings;
    AsanetworkController controller;
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Stop: from the call until the receive thread has ended, at a random
// moment of its 100 ms round.
void BM_StopPollingReceiver(benchmark::State &state)
{
    IdleController idle;
    AsanetworkController &controller = idle.controller;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> moment(0, 250);
    double worst = 0;
    for (auto _ : state) {
        controller.Start(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        const auto start = std::chrono::steady_clock::now();
        controller.Stop();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_StopPollingReceiver)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// Idle polling: processor time of the whole process while the receiver
// polls the quiet service for 10 s, as a share of one core.
void BM_IdlePolling(benchmark::State &state)
{
    IdleController idle;
    AsanetworkController &controller = idle.controller;
    for (auto _ : state) {
        controller.Start(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const double cpuBefore = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double cpu = cpuSeconds() - cpuBefore;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        controller.Stop();
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
    }
}
BENCHMARK(BM_IdlePolling)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
