/*
 * Drives the board through its boots. Each round asks the boot step for a verdict, forks the
 * command into its own process group and polls until that first program has ended. The rest of the
 * group is then killed and reaped before the event file, the broker flag and the reboot marker
 * decide whether to return, reboot or apply a power cut.
 */
#include "supervisor.h"

#include "board.h"
#include "powercut.h"
#include "quorix.h"
#include "updateconstants.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace board {

namespace {

// Also the pace of the supervisor's loop, so a stop or a reboot marker is noticed within about
// this time.
constexpr int POLL_MS = 20;
constexpr uint32_t rebootRequest[][2] = {{APP_ID_SYSTEM_CONTROL, MSG_ID_SC_REBOOT_DEVICE}};

// Set by the broker callback and cleared before each fork, so a request from one boot does not end
// the next.
std::atomic<bool> s_rebootRequested{false};

void onMessage(sMsgHeader_t *header, void *)
{
    if (header->appId == APP_ID_SYSTEM_CONTROL && header->msgId == MSG_ID_SC_REBOOT_DEVICE)
        s_rebootRequested = true;
}

void onStatus(unsigned, unsigned) {}

std::string events(const RunOptions &o)
{
    return o.root + "/.board/events";
}

// In the child: the device environment, then the command.
[[noreturn]] void startPrograms(const RunOptions &o)
{
    // The parent makes the same call after fork. Whichever runs first, the group exists before the
    // parent signals it.
    setpgid(0, 0);
    // A supervisor that dies (a test killed by its time-out) takes the
    // boot's first program with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const std::string board = o.root + "/.board";
    setenv("VYX_ROOT", o.root.c_str(), 1);
    setenv("PATH", (o.tools + "/board:" + o.tools + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin")).c_str(), 1);
    setenv("VYX_UBOOT_ENV", (o.root + UpdateConstants::MTD_UBOOT_ENV).c_str(), 1);
    setenv("VYX_UBOOT_DEFAULT_ENV", (o.root + DEFAULT_ENVIRONMENT).c_str(), 1);
    setenv("VYX_TOOL_LOG", (board + "/calls.log").c_str(), 1);
    setenv("VYX_TOOL_FAULTS", (board + "/faults").c_str(), 1);
    setenv("VYX_BOARD_EVENTS", events(o).c_str(), 1);
    // The final 0 keeps a log file the caller has already chosen; the other settings are
    // overwritten.
    setenv("VYX_LOG_FILE", (board + "/log").c_str(), 0);
    setenv("VYX_CUT_POINTS", (o.root + CUT_POINT_LOG).c_str(), 1);
    setenv("VYX_SYNC_MARK", (o.root + SYNC_MARK).c_str(), 1);
    // Without the unset, a value inherited from the caller's environment would reach the tools
    // although no cut was asked for.
    if (o.powerCutAt > 0)
        setenv("VYX_POWERCUT_AT", std::to_string(o.powerCutAt).c_str(), 1);
    else
        unsetenv("VYX_POWERCUT_AT");
    std::vector<char *> argv;
    for (const std::string &word : o.command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when exec fails; 127 is the shell's status for a command not found. _exit skips
    // the exit handlers and stream flushing copied from the parent.
    _exit(127);
}

// Ends the group and reaps what it left (this process is their subreaper).
void endGroup(pid_t group)
{
    // The negative number addresses the whole group, including programs that outlived the first
    // one.
    kill(-group, SIGKILL);
    // Bounded, so a process that does not go away cannot hang the supervisor: 100 waits of 10 ms
    // make about one second. ECHILD ends the loop early once no children are left.
    for (int i = 0; i < 100; ++i) {
        const pid_t reaped = waitpid(-1, nullptr, WNOHANG);
        if (reaped < 0 && errno == ECHILD)
            return;
        if (reaped == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

enum class Ending { Programs, Reboot, PowerCut };

// How the boot's programs ended, from the event file.
Ending endingNoted(const RunOptions &o)
{
    std::ifstream in(events(o));
    for (std::string line; std::getline(in, line);) {
        // The first matching line decides; other events are passed over.
        if (line == "reboot")
            return Ending::Reboot;
        if (line.rfind("powercut ", 0) == 0)
            return Ending::PowerCut;
    }
    return Ending::Programs;
}

// The supervisor's own broker link, for reboot requests (32,19).
class BrokerLink
{
public:
    BrokerLink()
    {
        // Without a broker the descriptor stays -1 and poll only sleeps, so the loop keeps its
        // pace.
        if (getenv("QUORIX_SOCKET")) {
            m_fd = Quorix_ConnectToQuorix(onMessage, onStatus);
            if (m_fd >= 0)
                Quorix_SubscribeToMsgIds(1, rebootRequest);
        }
    }
    ~BrokerLink()
    {
        if (m_fd >= 0)
            Quorix_Disconnect(&m_fd);
    }
    BrokerLink(const BrokerLink &) = delete;
    BrokerLink &operator=(const BrokerLink &) = delete;

    // Waits up to POLL_MS for a message and handles it.
    void poll() const
    {
        if (m_fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
            return;
        }
        pollfd p{m_fd, POLLIN, 0};
        // Dispatches to onMessage, which sets the reboot flag on this same thread.
        if (::poll(&p, 1, POLL_MS) > 0)
            Quorix_HandleIncomingData();
    }

private:
    int m_fd = -1;
};

} // namespace

int run(const RunOptions &o, std::ostream &out)
{
    // Orphaned descendants are handed to this process instead of init, which lets endGroup wait
    // for them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const BrokerLink broker;
    fs::create_directories(o.root + "/.board");
    for (int boots = 1;; ++boots) {
        const Verdict verdict = boot(o.root);
        if (!verdict.booted) {
            out << "bricked: " << verdict.reason << std::endl;
            return 1;
        }
        out << "booted " << verdict.device << " " << verdict.version << std::endl;
        if (o.booted)
            o.booted(verdict);
        // Must come before the fork, or the previous boot's "reboot" or "powercut" line would be
        // read as this boot's ending.
        fs::remove(events(o));
        s_rebootRequested = false;
        const pid_t child = fork();
        if (child == 0)
            startPrograms(o);
        setpgid(child, child);
        int status = 0;
        bool stopped = false;
        for (;;) {
            broker.poll();
            stopped = o.stop && *o.stop;
            if (s_rebootRequested || stopped || fs::exists(o.root + REBOOT_MARKER))
                kill(-child, SIGKILL);
            // Only the first program is awaited here: when it ends, the boot is over, even if
            // others in its group still run.
            if (waitpid(child, &status, WNOHANG) == child)
                break;
        }
        endGroup(child);
        // A stop returns before the events are read, with 128 + 15 = 143.
        if (stopped)
            return 128 + SIGTERM;
        // A cut power wins over a reboot that was under way.
        Ending ending = endingNoted(o);
        // The marker is looked at again because a program may write it and end within one round.
        // Without this, a first program killed for a reboot would be reported as 137 (128 + 9).
        if (ending != Ending::PowerCut && (s_rebootRequested || fs::exists(o.root + REBOOT_MARKER)))
            ending = Ending::Reboot;
        // An exit with 3 returns 3; a death by signal 11 returns 139.
        if (ending == Ending::Programs)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (ending == Ending::Reboot)
            markSynced(o.root); // a reboot flushes the file systems first
        else
            loseUnflushed(o.root);
        // Tested after the sync or the loss, so the last allowed boot also leaves the card in its
        // final state.
        if (o.maxBoots > 0 && boots >= o.maxBoots)
            return 0;
    }
}

} // namespace board
