// Power cuts across the whole update: a scenario's cut points are recorded
// once from the update request to its end; then for every cut point k the
// scenario runs again on a fresh board with the power cut at k, and the
// board boots up to 6 times. After every cut no boot may brick (but for a cut
// at the U-Boot write after its erase, which nothing can survive), the board
// must end booted from NAND with one version in kernel, root file system and
// device tree, a valid U-Boot, mtd4 untouched, no update pending and the
// daemon idle, on the old or the new system with the result the table gives.
//
// A ctest entry records each sweep once; the others run every n-th cut of a
// sweep each, so each stays short. A failing cut's board is kept in /tmp.
// One more entry cuts the second stage once and lets the installer's read of
// updateState fail at the boot after it.
#include "board.h"
#include "boardharness.h"
#include "boardimage.h"
#include "updateconstants.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

using namespace UpdateConstants;
using refreshd::test::BoardHarness;
using refreshd::test::BoardRun;
using refreshd::test::BoardScenario;
using Calls = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

const std::string OLD = "1.0.0.0";
const std::string NEW = "2.0.0.0";

struct Outcome
{
    std::string version; // the system at the end
    int result;          // the answer to (49,8)
    bool bricked = false;
};

// The 1-based number of the first cut point after `after` that starts with `call`; 0 when none.
size_t find(const Calls &calls, const std::string &call, size_t after = 0)
{
    for (size_t i = after; i < calls.size(); ++i)
        if (calls[i].rfind(call, 0) == 0)
            return i + 1;
    return 0;
}

struct Sweep
{
    const char *name;
    BoardScenario scenario;
    // What a cut at k must end in, given the recording.
    std::function<Outcome(size_t k, const Calls &recording)> expected;
};

Outcome updateSucceeds(size_t k, const Calls &rec)
{
    const size_t active = find(rec, "fw_setenv updateState active");
    const size_t mmc = find(rec, "fw_setenv bootFrom mmc");
    const size_t ubootWrite = find(rec, "nandwrite -p ROOT/dev/mtd0");
    const size_t stepNand = find(rec, "fw_setenv updateState updStepNand");
    if (k <= active)
        return {OLD, 0};
    if (k == ubootWrite)
        return {"", -1, true};
    if (k < mmc)
        return {OLD, 2};
    if (k == mmc)
        return {OLD, 0};
    if (k == stepNand)
        return {NEW, 0};
    return {NEW, 1};
}

Outcome kernelRollsBack(size_t k, const Calls &rec)
{
    const size_t active = find(rec, "fw_setenv updateState active");
    const size_t mmc = find(rec, "fw_setenv bootFrom mmc");
    const size_t envRestore = find(rec, "nandwrite ROOT/dev/mtd1", mmc);
    const size_t resetBootFrom = find(rec, "fw_setenv bootFrom nand", envRestore);
    const size_t resetResult = find(rec, "fw_setenv updateResult rollback", envRestore);
    if (k <= active)
        return {OLD, 0};
    if (k == mmc || k == envRestore || k == resetBootFrom || k == resetResult)
        return {OLD, 0};
    return {OLD, 2};
}

Sweep sweep(char which)
{
    Sweep s{which == 'A' ? "A: USB update with a U-Boot change" : "B: USB rollback, kernel write failing",
            {}, which == 'A' ? updateSucceeds : kernelRollsBack};
    s.scenario.ubootText = which == 'A' ? board::OLD_UBOOT : UBOOT_VERSION_TEXT;
    if (which == 'B')
        s.scenario.faults = {"nandwrite * 1 firmware/uImage"};
    return s;
}

std::string label(const std::string &root, const std::string &mtd, const std::string &kind)
{
    const auto image = board::readImage(root + mtd);
    return image && image->kind == kind ? image->label : "<invalid>";
}

// Checks the end of one cut run; false (with the reasons) when it does not hold.
bool endHolds(const BoardHarness &h, const BoardRun &run, const Outcome &expected, const std::string &mtd4,
              std::string &why)
{
    const std::string r = h.root();
    auto check = [&why](bool ok, const std::string &what) {
        if (!ok)
            why += " " + what + ";";
    };
    if (expected.bricked) {
        check(run.bricked, "expected the inherent brick");
        return why.empty();
    }
    check(!run.bricked, "bricked");
    check(!run.stuck, "stuck");
    check(!run.boots.empty() && run.boots.back().settled, "daemon not idle at the end");
    const std::string verdict = run.boots.empty() ? "" : run.boots.back().verdict;
    check(verdict == "booted nand " + expected.version, "ended \"" + verdict + "\"");
    check(!run.boots.empty() && run.boots.back().version == expected.version, "daemon reports another version");
    for (const auto &[mtd, kind] : {std::pair{MTD_KERNEL, "kernel"}, std::pair{MTD_ROOTFS, "rootfs"},
                                    std::pair{MTD_DTB, "dtb"}})
        check(label(r, mtd, kind) == expected.version, mtd + " holds " + label(r, mtd, kind));
    check(label(r, MTD_UBOOT, "uboot") != "<invalid>", "no valid U-Boot");
    check(vyx::test::readFile(r + "/dev/mtd4") == mtd4, "mtd4 changed");
    const auto env = board::readEnvironment(r + MTD_UBOOT_ENV);
    const std::string state = env && env->count(UBOOT_VAR_UPDATE_STATE) ? env->at(UBOOT_VAR_UPDATE_STATE) : "";
    check(state.empty() || state == UPDATE_STATE_INACTIVE, "updateState " + state);
    check(run.result() == expected.result, "result " + std::to_string(run.result()));
    return why.empty();
}

// The recording of a sweep's scenario, shared by its ctest entries.
std::string recordingFile(char which)
{
    const char *dir = getenv("VYX_BINARY_DIR");
    return std::string(dir ? dir : "/tmp") + "/powercut-" + which + ".calls";
}

// With VYX_SWEEP_RECORD set: runs the scenario without a cut and writes its
// cut points for the other entries. Else runs the cuts of part i of n
// (VYX_SWEEP_PART=i/n: every n-th cut from the i-th) against that recording.
void runSweep(char which)
{
    const Sweep s = sweep(which);
    if (getenv("VYX_SWEEP_RECORD")) {
        BoardHarness h;
        h.package(NEW);
        const BoardRun run = h.run(s.scenario);
        ASSERT_FALSE(run.stuck) << h.log();
        ASSERT_EQ(run.result(), s.expected(run.cutPoints.size() + 1, run.cutPoints).result) << h.log();
        std::ofstream out(recordingFile(which), std::ios::trunc);
        for (const std::string &call : run.cutPoints)
            out << call << "\n";
        std::cout << s.name << ": " << run.cutPoints.size() << " cut points recorded" << std::endl;
        return;
    }
    unsigned part = 1, parts = 1;
    if (const char *sweep = getenv("VYX_SWEEP_PART"))
        std::sscanf(sweep, "%u/%u", &part, &parts);
    Calls recording;
    std::ifstream in(recordingFile(which));
    for (std::string line; std::getline(in, line);)
        recording.push_back(line);
    ASSERT_FALSE(recording.empty()) << "no recording in " << recordingFile(which);
    std::cout << s.name << ": " << recording.size() << " cut points, part " << part << " of " << parts
              << std::endl;
    for (size_t k = part; k <= recording.size(); k += parts) {
        BoardHarness h;
        h.package(NEW);
        BoardScenario scenario = s.scenario;
        scenario.powerCutAt = int(k);
        const std::string mtd4(board::MTD_SIZES[4], '\xff'); // as a factory board has it
        const BoardRun run = h.run(scenario);
        const Outcome expected = s.expected(k, recording);
        std::string why;
        // The calls before the cut are the recording's.
        if (run.cutPoints.size() < k
            || !std::equal(run.cutPoints.begin(), run.cutPoints.begin() + long(k), recording.begin()))
            why += " calls before the cut differ from the recording;";
        const bool holds = endHolds(h, run, expected, mtd4, why);
        std::cout << "cut " << k << " (" << recording[k - 1] << "): " << run.boots.size() << " boots, "
                  << (run.boots.empty() ? "" : run.boots.back().verdict) << ", result " << run.result()
                  << (expected.bricked ? " [bricked, inherent to a cut during the U-Boot write]" : "") << std::endl;
        if (!holds) {
            const std::string kept = "/tmp/vyx-powercut-" + std::string(1, which) + "-" + std::to_string(k);
            fs::remove_all(kept);
            std::system(("cp -a " + h.root() + " " + kept).c_str());
            ADD_FAILURE() << "cut " << k << " (" << recording[k - 1] << "):" << why << " board kept in " << kept;
        }
    }
}

} // namespace

// A cut in the second stage right after NAND's device tree was erased; at
// the boot after it the daemon reads updateState and resumes, but the
// installer's read fails. The SD card must stay the boot device: NAND holds
// no device tree to boot.
TEST(PowerCut, UnreadableUpdateStateAfterASecondStageCutKeepsTheSdCard)
{
    BoardScenario scenario;
    scenario.ubootText = UBOOT_VERSION_TEXT;
    {
        BoardHarness h;
        h.package(NEW);
        const BoardRun run = h.run(scenario);
        ASSERT_FALSE(run.stuck) << h.log();
        scenario.powerCutAt =
            int(find(run.cutPoints, "nandwrite -p ROOT/dev/mtd5", find(run.cutPoints, "fw_setenv bootFrom mmc")));
        ASSERT_GT(scenario.powerCutAt, 0);
    }
    scenario.beforePrograms = [](const std::string &root, int boot) {
        if (boot != 3) // 1: first stage, 2: second stage until the cut
            return;
        // Each read runs fw_printenv twice (status, then output): the daemon's
        // read comes first, the installer's third call fails.
        int calls = 0;
        std::ifstream log(root + "/.board/calls.log");
        for (std::string line; std::getline(log, line);)
            calls += line.find(" fw_printenv ") != std::string::npos && line.find("updateState") != std::string::npos;
        std::ofstream(root + "/.board/faults", std::ios::app) << "fw_printenv " << calls + 3 << " 1 updateState\n";
    };
    BoardHarness h;
    h.package(NEW);
    const BoardRun run = h.run(scenario);
    EXPECT_FALSE(run.bricked) << h.log();
    EXPECT_FALSE(run.stuck);
    ASSERT_FALSE(run.boots.empty());
    EXPECT_EQ(run.boots.back().verdict.rfind("booted sdcard", 0), 0u) << run.boots.back().verdict;
    EXPECT_TRUE(run.boots.back().settled);
    const auto env = board::readEnvironment(h.root() + MTD_UBOOT_ENV);
    ASSERT_TRUE(env);
    EXPECT_EQ(env->at(UBOOT_VAR_BOOT_FROM), BOOT_FROM_MMC);
    EXPECT_EQ(env->at(UBOOT_VAR_UPDATE_ERROR), "cannot get updateState");
    EXPECT_EQ(env->at(UBOOT_VAR_UPDATE_STATE), UPDATE_STATE_INACTIVE);
}

TEST(PowerCut, SweepA)
{
    runSweep('A');
}

TEST(PowerCut, SweepB)
{
    runSweep('B');
}
