// Refresh_d as a process on the simulated board under its supervisor, with a
// real broker and a raw peer playing the GUI: an update whose installer ends
// its first stage without switching to the SD card (the daemon's reboot
// request restarts the board, and the next boot settles the interrupted
// update as rolled back), and a board left as a first stage leaves it, which
// boots from the SD card, resumes and finishes into NAND.
#include "board.h"
#include "boardharness.h"
#include "boardimage.h"
#include "eventually.h"
#include "msgcatalogue.h"
#include "package.h"
#include "quorixpeer.h"
#include "temproot.h"
#include "updateconstants.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

extern char **environ;

using namespace std::chrono_literals;
using namespace UpdateConstants;
using vyx::test::TempRoot;

namespace {

// Generous: a boot with its programs takes long on a loaded machine.
bool eventually(const std::function<bool()> &done, std::chrono::milliseconds timeout = 60s)
{
    return refreshd::test::eventually(done, timeout, 20ms);
}

class RefreshdOnBoard : public ::testing::Test
{
protected:
    RefreshdOnBoard() : socket(root.file("/quorix.sock")), logFile(root.file("/refreshd.log"))
    {
        std::string error;
        EXPECT_TRUE(board::init(root.path(), "1.0.0.0", UBOOT_VERSION_TEXT, VYX_TOOLS, error)) << error;
        setenv("QUORIX_SOCKET", socket.c_str(), 1);
        setenv("VYX_LOG_FILE", logFile.c_str(), 1);
        broker = std::make_unique<quorixtest::BrokerRunner>(quorix::BrokerOptions{socket});
    }
    ~RefreshdOnBoard() override
    {
        // The supervisor ends the boot's programs with it.
        if (supervisor > 0) {
            ::kill(supervisor, SIGTERM);
            ::waitpid(supervisor, nullptr, 0);
        }
        unsetenv("QUORIX_SOCKET");
        unsetenv("VYX_LOG_FILE");
    }

    // vyx-board run ROOT --boots 2 -- Refresh_d
    void startBoard()
    {
        ASSERT_TRUE(std::filesystem::exists(root.file(MTD_UBOOT_ENV)));
        std::vector<std::string> words{VYX_BOARD, "run", root.path(), "--boots", "2", "--", REFRESHD_PROGRAM};
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&supervisor, VYX_BOARD, nullptr, nullptr, argv.data(), environ), 0);
        gui = std::make_unique<quorixtest::RawClient>(socket, "gui");
        ASSERT_TRUE(gui->connected());
        gui->subscribe({{32, 20}, {32, 35}, {32, 38}, {32, 39}});
        ASSERT_TRUE(gui->sync());
    }

    int logCount(const std::string &text) const
    {
        const std::string all = vyx::test::readFile(logFile);
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++n;
        return n;
    }

    // The GUI's initialisation, repeated until `count` daemons so far have
    // logged `line` after it (an idle one becomes active, a resuming one
    // finds the update pending).
    void initDone(int count, const std::string &line = "UpdateService: changing from init to active")
    {
        ASSERT_TRUE(eventually([&] {
            gui->send(APP_ID_GUI, MSG_ID_GUI_INIT_DONE, {});
            return logCount(line) >= count;
        })) << vyx::test::readFile(logFile);
    }

    void request() const
    {
        SC_Update_t update{};
        update.source = SC_UPDATE_SOURCE_USB;
        std::vector<uint8_t> payload(sizeof update);
        std::memcpy(payload.data(), &update, sizeof update);
        gui->send(APP_ID_GUI, MSG_ID_GUI_START_UPDATE, payload);
    }

    // Ends the second allowed boot; the supervisor ends with its programs.
    void rebootPastTheLastBoot()
    {
        gui->send(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_REBOOT_DEVICE, {});
        int status = -1;
        ASSERT_TRUE(eventually([&] { return ::waitpid(supervisor, &status, WNOHANG) == supervisor; }));
        supervisor = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::vector<std::string> receive(size_t count)
    {
        std::vector<std::string> out;
        while (out.size() < count) {
            const std::optional<quorixtest::Frame> f = gui->receive(20000);
            if (!f)
                break;
            out.push_back(refreshd::test::frameText(*f));
        }
        return out;
    }

    TempRoot root;
    std::string socket;
    std::string logFile;
    std::unique_ptr<quorixtest::BrokerRunner> broker;
    std::unique_ptr<quorixtest::RawClient> gui;
    pid_t supervisor = -1;
};

} // namespace

TEST_F(RefreshdOnBoard, FirstStageRebootsTheBoardAndTheNextBootRollsBack)
{
    const std::string progress = "\"$VYX_ROOT" + PROGRESS_FILE + "\"";
    board::PackageRecipe recipe;
    recipe.installer = "#!/bin/sh\nprintf a >>" + progress + "\nprintf c >>" + progress + "\nsleep 0.1\nexit 0\n";
    board::buildPackage(root.file("/mnt/usb/" + PACKAGE_FILE), recipe);
    startBoard();
    initDone(1);

    request();
    EXPECT_EQ(receive(4), (std::vector<std::string>{"(32,38) 2", "(32,20) 1", "(32,38) 3", "(32,38) 6"}));

    // The daemon's reboot request restarts the board.
    ASSERT_TRUE(eventually([&] { return logCount("UpdateService: starting ...") == 2; }));
    initDone(2);
    EXPECT_EQ(logCount("checkUpdateState: interrupted update, rollback.\n"), 1);
    gui->send(APP_ID_GUI, MSG_ID_GUI_REQUEST_UPDATE_RESULT, {});
    EXPECT_EQ(receive(1), std::vector<std::string>{"(32,39) 2"});
    rebootPastTheLastBoot();
}

TEST_F(RefreshdOnBoard, BoardLeftByTheFirstStageResumesFromTheSdCard)
{
    // The first stage's hand-over: the SD card's kernel, device tree and
    // root of the new version, the boot scripts and stage variables.
    const std::string r = root.path();
    for (const auto &[file, kind] : {std::pair{SD_PART_LINUX + "/uImage", "kernel"},
                                     std::pair{SD_PART_LINUX + "/" + DEVICETREE_FILE, "dtb"}})
        root.write(file, board::makeImage(kind, "2.0.0.0"));
    root.write(SD_PART_UPDATE + "/etc/vyx-version.txt", "2.0.0.0\n");
    board::Environment env = board::readEnvironment(r + MTD_UBOOT_ENV).value();
    env["updateState"] = "updStepSdcard";
    env["bootFrom"] = "mmc";
    env["bootargs_mmc"] = "setenv bootargs ${bootargs} noinitrd root=/dev/mmcblk0p3 rootfstype=ext4 rw rootwait "
                          "${mtdparts} ip=off";
    env["bootcmd_mmc"] = "run bootargs_mmc; ext2load mmc 0:1 ${loadaddr} uImage; ext2load mmc 0:1 ${fdtaddr} "
                         "devicetree.dtb";
    ASSERT_TRUE(board::writeEnvironment(r + MTD_UBOOT_ENV, env));
    const std::string progress = "\"$VYX_ROOT" + PROGRESS_FILE + "\"";
    board::PackageRecipe recipe;
    recipe.installer = "#!/bin/sh\nprintf s >>" + progress + "\nfw_setenv bootFrom nand\nfw_setenv updateState "
                     "updStepNand\nfw_setenv updateResult success\nprintf c >>" + progress
                     + "\nsleep 0.1\nreboot -f\n";
    board::buildPackage(root.file("/package.tbz2"), recipe);
    std::filesystem::create_directories(root.file(UPDATE_DIR));
    ASSERT_EQ(std::system(("tar -xjf " + root.file("/package.tbz2") + " -C " + root.file(UPDATE_DIR)).c_str()), 0);

    startBoard();
    initDone(1, "checkUpdateState: update pending.");
    const std::vector<std::string> resumed = receive(2);
    EXPECT_EQ(resumed, (std::vector<std::string>{"(32,20) 1", "(32,38) 4"}));
    ASSERT_TRUE(eventually([&] { return logCount("UpdateService: starting ...") == 2; }));
    initDone(1);
    gui->send(APP_ID_GUI, MSG_ID_GUI_REQUEST_UPDATE_RESULT, {});
    std::vector<std::string> result;
    ASSERT_TRUE(eventually([&] {
        for (const std::string &m : receive(1))
            result.push_back(m);
        return !result.empty() && result.back().rfind("(32,39)", 0) == 0;
    })) << ::testing::PrintToString(result);
    EXPECT_EQ(result.back(), "(32,39) 1");
    EXPECT_NE(vyx::test::readFile(root.file("/proc/cmdline")).find("ubi.mtd=rootfs"), std::string::npos);
    rebootPastTheLastBoot();
}
