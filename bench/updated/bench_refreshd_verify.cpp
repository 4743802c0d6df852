// Verifying an unpacked update package (SU_Helper::verifyUpdateFile: the
// shell runs "md5sum -c" over its list) whose list names one 100 MB file,
// against md5sum of the same file run through the shell in the same run.
// Both read the file from the page cache; the ratio should stay at most 1.1.
#include "helper.h"
#include "updateconstants.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr size_t FILE_SIZE = 100u * 1000 * 1000;

template<typename Work>
double secondsOf(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run(const std::string &command)
{
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

// A device root whose update directory holds the package tree; removed at the end.
struct PackageRoot
{
    PackageRoot()
    {
        char tmpl[] = "/tmp/vyx-bench-XXXXXX";
        if (!mkdtemp(tmpl))
            throw std::runtime_error("no temporary folder");
        root = tmpl;
        setenv("VYX_ROOT", root.c_str(), 1);
        tree = root + UpdateConstants::UPDATE_DIR + "/update";
        fs::create_directories(tree + "/firmware");
        std::string data(FILE_SIZE, '\0');
        std::mt19937 random(26);
        for (char &c : data)
            c = char(random());
        std::ofstream(tree + "/firmware/rootfs.ubi", std::ios::binary) << data;
        run("cd " + tree + " && md5sum firmware/rootfs.ubi > md5ChkSum.txt");
        run("cat " + tree + "/firmware/rootfs.ubi > /dev/null"); // into the page cache
    }
    ~PackageRoot()
    {
        unsetenv("VYX_ROOT");
        fs::remove_all(root);
    }
    std::string root;
    std::string tree;
};

// Timed: the verification. Counters: md5sum of the same file through the
// shell (the reference) and the ratio of both.
void BM_VerifyUpdateFile(benchmark::State &state)
{
    const PackageRoot package;
    double verify = 0;
    double reference = 0;
    for (auto _ : state) {
        const double seconds = secondsOf([] {
            if (!SU_Helper::verifyUpdateFile())
                throw std::runtime_error("verification failed");
        });
        state.SetIterationTime(seconds);
        verify += seconds;
        reference += secondsOf([&] { run("md5sum " + package.tree + "/firmware/rootfs.ubi > /dev/null"); });
    }
    state.counters["md5sum_ms"] = 1000 * reference / double(state.iterations());
    state.counters["ratio"] = verify / reference;
}
BENCHMARK(BM_VerifyUpdateFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
