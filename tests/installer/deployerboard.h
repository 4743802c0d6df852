#pragma once
// The installer on a simulated board in a private root: the package unpacked
// in the update directory with the built deployer as its installer, the SD
// update partition mounted as the daemon leaves it, `updateState` "active",
// the stand-in tools first on PATH. Tests compare the tool calls, the
// progress letters, the environment and the exit code.
#include "board.h"
#include "boardimage.h"
#include "install.h"
#include "package.h"
#include "standintools.h"
#include "temproot.h"
#include "updateconstants.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace deployertest {

using namespace UpdateConstants;
using vyx::test::readFile;
using Calls = std::vector<std::string>;
namespace fs = std::filesystem;

class Deployer : public ::testing::Test
{
public:
    Deployer() : tools(root.path() + "/.tools")
    {
        std::string error;
        EXPECT_TRUE(board::init(r, "1.0.0.0", board::OLD_UBOOT, vyx::test::StandInTools::toolsDir(), error)) << error;
        EXPECT_TRUE(board::boot(r).booted);
        setenv("VYX_UBOOT_ENV", (r + MTD_UBOOT_ENV).c_str(), 1);
        setenv("VYX_DF_AVAIL", "200000", 1);
        setenv("VYX_LOG_FILE", (r + "/deployer.log").c_str(), 1);
        board::PackageRecipe recipe;
        recipe.installer = readFile(DEPLOYER);
        board::buildPackage(r + "/package.tbz2", recipe);
        fs::create_directories(r + UPDATE_DIR);
        sh("tar -xjf " + r + "/package.tbz2 -C " + r + UPDATE_DIR);
        fs::create_directories(r + MOUNT_SDUPDATE);
        sh("mount " + r + SD_PART_UPDATE + " " + r + MOUNT_SDUPDATE);
        setEnv(UBOOT_VAR_UPDATE_STATE, UPDATE_STATE_ACTIVE);
        tools.clearCalls();
    }
    ~Deployer() override
    {
        unsetenv("VYX_DF_AVAIL");
        unsetenv("VYX_LOG_FILE");
    }

    static void sh(const std::string &command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

    void setEnv(const std::string &name, const std::string &value) const
    {
        board::Environment env = board::readEnvironment(r + MTD_UBOOT_ENV).value();
        env[name] = value;
        board::writeEnvironment(r + MTD_UBOOT_ENV, env);
    }
    std::string env(const std::string &name) const
    {
        const board::Environment env = board::readEnvironment(r + MTD_UBOOT_ENV).value_or(board::Environment{});
        const auto it = env.find(name);
        return it == env.end() ? "<unset>" : it->second;
    }

    // A fault that lasts: every call of `tool` whose arguments contain `text` exits 1.
    void failAlways(const std::string &tool, const std::string &text) const
    {
        std::ofstream(getenv("VYX_TOOL_FAULTS"), std::ios::app) << tool << " * 1 " << text << "\n";
    }
    void clearFaults() const { std::ofstream(getenv("VYX_TOOL_FAULTS"), std::ios::trunc); }

    // Runs `command` (default: the installer as the daemon starts it); its exit code.
    int run(const std::string &command = "") const
    {
        const int status = std::system((command.empty() ? r + INSTALLER_PATH : command).c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The calls with the root written as "ROOT"; reads of the environment left out.
    Calls calls() const
    {
        Calls out;
        for (std::string call : tools.calls()) {
            for (size_t at = call.find(r); at != std::string::npos; at = call.find(r))
                call.replace(at, r.size(), "ROOT");
            if (call.rfind("fw_printenv", 0) != 0)
                out.push_back(call);
        }
        return out;
    }
    Calls callsStartingWith(const std::string &prefix) const
    {
        Calls out;
        for (const std::string &call : calls())
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        return out;
    }
    std::string letters() const { return readFile(r + PROGRESS_FILE); }
    std::string log() const { return readFile(r + "/deployer.log"); }

    // Leaves the board as a finished first stage does, booted from the SD card.
    void afterFirstStage()
    {
        ASSERT_EQ(run(), 0);
        ASSERT_EQ(board::boot(r).device, BOOT_DEVICE_SDCARD);
        tools.clearCalls();
    }

    vyx::test::TempRoot root;
    const std::string r = root.path();
    vyx::test::StandInTools tools;
};

} // namespace deployertest
