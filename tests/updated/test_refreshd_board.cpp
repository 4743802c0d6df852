// Refresh_d as a process on the simulated board under its supervisor, with a
// real broker and a raw peer playing the GUI: an update whose installer ends
// its first stage without switching to the SD card. The daemon's reboot
// request restarts the board, and the next boot settles the interrupted
// update as rolled back.
#include "board.h"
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
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

extern char **environ;

using namespace std::chrono_literals;
using namespace UpdateConstants;
using vyx::test::TempRoot;

namespace {

bool eventually(const std::function<bool()> &done, std::chrono::milliseconds timeout = 20s)
{
    return refreshd::test::eventually(done, timeout, 20ms);
}

std::string word(const quorixtest::Frame &f)
{
    std::string text = "(" + std::to_string(f.header.appId) + "," + std::to_string(f.header.msgId) + ")";
    if (f.payload.size() == 4) {
        uint32_t value = 0;
        std::memcpy(&value, f.payload.data(), 4);
        text += " " + std::to_string(value);
    }
    return text;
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
        if (supervisor > 0) {
            ::kill(supervisor, SIGKILL);
            ::waitpid(supervisor, nullptr, 0);
        }
        unsetenv("QUORIX_SOCKET");
        unsetenv("VYX_LOG_FILE");
    }

    // vyx-board run ROOT --boots 2 -- Refresh_d
    void startBoard()
    {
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

    // The GUI's initialisation, repeated until the daemon of boot `boot` has it.
    void initDone(int boot)
    {
        ASSERT_TRUE(eventually([&] {
            gui->send(APP_ID_GUI, MSG_ID_GUI_INIT_DONE, {});
            return logCount("UpdateService: changing from init to active") >= boot;
        })) << vyx::test::readFile(logFile);
    }

    std::vector<std::string> receive(size_t count)
    {
        std::vector<std::string> out;
        while (out.size() < count) {
            const std::optional<quorixtest::Frame> f = gui->receive(20000);
            if (!f)
                break;
            out.push_back(word(*f));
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
    board::PackageSpec spec;
    spec.installer = "#!/bin/sh\nprintf a >>" + progress + "\nprintf c >>" + progress + "\nsleep 0.1\nexit 0\n";
    board::buildPackage(root.file("/mnt/usb/" + PACKAGE_FILE), spec);
    startBoard();
    initDone(1);

    SC_Update_t request{};
    request.source = SC_UPDATE_SOURCE_USB;
    std::vector<uint8_t> payload(sizeof request);
    std::memcpy(payload.data(), &request, sizeof request);
    gui->send(APP_ID_GUI, MSG_ID_GUI_START_UPDATE, payload);
    EXPECT_EQ(receive(4), (std::vector<std::string>{"(32,38) 2", "(32,20) 1", "(32,38) 3", "(32,38) 6"}));

    // The daemon's reboot request restarts the board.
    ASSERT_TRUE(eventually([&] { return logCount("UpdateService: starting ...") == 2; }));
    initDone(2);
    EXPECT_EQ(logCount("checkUpdateState: interrupted update, rollback.\n"), 1);
    gui->send(APP_ID_GUI, MSG_ID_GUI_REQUEST_UPDATE_RESULT, {});
    EXPECT_EQ(receive(1), std::vector<std::string>{"(32,39) 2"});

    // A reboot past the second boot ends the supervisor with its programs.
    gui->send(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_REBOOT_DEVICE, {});
    int status = -1;
    ASSERT_TRUE(eventually([&] { return ::waitpid(supervisor, &status, WNOHANG) == supervisor; }));
    supervisor = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
