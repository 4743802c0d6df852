// Logging in a user with a password: selecting the user (whose change signals
// tell the views whether a password is needed) and checking the password,
// against one password hash in the same run (the reference). The device
// needs about 0.15 s for one hash; the login should stay near two.

#include "pwhashcalculator.h"
#include "settings.h"
#include "systemcontrol.h"
#include "vyx5usermodel.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

template<typename Work>
double secondsOf(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Timed: selecting user 1, who has a password, and verifying it. Untimed:
// back to the default user. Counters: one hash per iteration (the
// reference) and the ratio of both.
void BM_SelectAndVerifyUser(benchmark::State &state)
{
    QTemporaryDir dir;
    qputenv("VYX_ROOT", dir.path().toLocal8Bit());
    qputenv("VYX_SETTINGS_PATH", (dir.path() + "/settings").toLocal8Bit());
    Settings::configureStore();
    Settings settings;
    settings.initialize();
    const QString password = QStringLiteral("werkstatt-1234");
    settings.setUserName(0, QStringLiteral("Meister"));
    settings.setUserPW(0, PwHashCalculator::hash(password));
    SystemControl systemControl;
    Vyx5UserModel users(&settings, &systemControl);

    double login = 0;
    double hash = 0;
    bool verified = true;
    for (auto _ : state) {
        hash += secondsOf([&] { benchmark::DoNotOptimize(PwHashCalculator::hash(password)); });
        const double seconds = secondsOf([&] {
            users.WriteSelectedUserId(1);
            verified = users.verifyUserPassword(1, password) && verified;
        });
        login += seconds;
        state.SetIterationTime(seconds);
        users.WriteSelectedUserId(0);
    }
    if (!verified)
        state.SkipWithError("the password did not verify");
    state.counters["hash_ms"] = hash * 1000 / state.iterations();
    state.counters["ratio"] = login / hash;
}
BENCHMARK(BM_SelectAndVerifyUser)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
