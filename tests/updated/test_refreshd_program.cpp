// The program Refresh_d as a process against a real broker, with a raw peer
// playing the GUI and the stand-in tools on a file-backed U-Boot environment:
// what it answers, and when; what it writes to the environment; its command
// line; its end without a broker; and its quiet life once the broker is gone.
#include "eventually.h"
#include "msgcatalogue.h"
#include "quorixpeer.h"
#include "standintools.h"
#include "temproot.h"
#include "updateconstants.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program. It is handed to posix_spawn, which is how the
// daemon gets the socket, log file and PATH that a test has set; changes made after the spawn do
// not reach it.
extern char **environ;

using vyx::test::StandInTools;
using vyx::test::TempRoot;
using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the object's memory as it is, any padding included, so T must be trivially copyable. Used
// both to build payloads and to compare whole records.
template <typename T>
Bytes bytesOf(const T &value)
{
    Bytes out(sizeof value);
    std::memcpy(out.data(), &value, sizeof value);
    return out;
}

// Builds the raw bytes of one message, header first, with the length in the header taken from the
// payload. Frames built this way can be joined and sent in a single write.
Bytes frame(uint32_t appId, uint32_t msgId, const Bytes &payload = {})
{
    Bytes out = bytesOf(quorix::makeHeader(QUORIX_SYNC_WORD, appId, msgId, uint32_t(payload.size())));
    // Guarded: GCC warns about the zero-byte copy of an empty payload.
    if (!payload.empty())
        out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// The three answers to one version request, decoded. Answers that did not arrive stay zero.
struct Versions
{
    int32_t deviceId;
    SC_SwVersion_t sw;
    SC_HwVersion_t hw;
};

bool eventually(const std::function<bool()> &done, std::chrono::milliseconds timeout = 10s)
{
    return refreshd::test::eventually(done, timeout, 10ms);
}

// CPU seconds the process `pid` itself has used so far.
double cpuSeconds(pid_t pid)
{
    // The process must still exist, because the text is cut at a bracket that is missing from an
    // empty read.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name stands in brackets and may itself hold blanks or brackets, so the search is
    // for the last closing one. Skipping it and the blank after it leaves the stream at field 3.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string skip;
    // Skips fields 3 to 13. The next two are 14 and 15, user and system time in clock ticks,
    // without the time of child processes. With 100 ticks a second, 15 and 5 ticks give 0.2
    // seconds.
    for (int i = 3; i < 14; ++i)
        fields >> skip;
    unsigned long user = 0;
    unsigned long system = 0;
    fields >> user >> system;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// Owns one running Refresh_d. The destructor stops and reaps it unless exitStatus has already done
// the reaping, so no process outlives its test as long as the object is destroyed.
class Daemon
{
public:
    explicit Daemon(const std::vector<std::string> &arguments)
    {
        std::vector<std::string> words{REFRESHD_PROGRAM};
        words.insert(words.end(), arguments.begin(), arguments.end());
        // posix_spawn wants writable pointers and a closing null. They point into the strings of
        // words, which must not change or go away before the call.
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        // Marks a failed start, which start() reports and the destructor skips.
        if (posix_spawn(&m_pid, REFRESHD_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
    }
    ~Daemon()
    {
        // Once a status is stored the process has been reaped and its number may belong to another
        // one, so it must not be signalled again.
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t pid() const { return m_pid; }
    // The exit status once the program has ended by itself within the time-out.
    std::optional<int> exitStatus(std::chrono::milliseconds timeout = 10s)
    {
        // With WNOHANG waitpid returns 0 while the program runs, and its number once, when it has
        // ended. The status is kept in m_status, so a later call still returns it. A program ended
        // by a signal counts as -1; an empty result means that it is still running.
        eventually([this] {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return m_status.has_value();
        }, timeout);
        return m_status;
    }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

class RefreshdProgram : public ::testing::Test
{
protected:
    RefreshdProgram()
        : tools(root.path() + "/.tools"),
          socket(root.file("/quorix.sock")),
          logFile(root.file("/refreshd.log"))
    {
        root.mkdir("/mnt/sdcard/.vyx5/log");
        // Set before any daemon is spawned, since the daemon takes over the environment of this
        // process as it is at that moment.
        setenv("QUORIX_SOCKET", socket.c_str(), 1);
        setenv("VYX_LOG_FILE", logFile.c_str(), 1);
        broker = std::make_unique<quorixtest::BrokerRunner>(quorix::BrokerOptions{socket});
    }
    ~RefreshdProgram() override
    {
        unsetenv("QUORIX_SOCKET");
        unsetenv("VYX_LOG_FILE");
    }

    std::string log() const { return vyx::test::readFile(logFile); }
    // Counts the places where the text begins, so a check for 1 also fails when a line is logged
    // twice.
    int logCount(const std::string &text) const
    {
        const std::string all = log();
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++n;
        return n;
    }

    // Starts the daemon and a peer playing the GUI, subscribed to the answers.
    void start(const std::vector<std::string> &arguments = {})
    {
        // Each daemon gets an empty log. Otherwise the counts would include the run before, and
        // waitUntilSubscribed() would be satisfied by an old line at once.
        std::remove(logFile.c_str());
        daemon = std::make_unique<Daemon>(arguments);
        // A failed ASSERT leaves just this function, not the test that called it.
        ASSERT_GT(daemon->pid(), 0);
        gui = std::make_unique<quorixtest::RawClient>(socket, "gui");
        ASSERT_TRUE(gui->connected());
        gui->subscribe({{32, 7}, {32, 8}, {32, 9}, {32, 39}});
        ASSERT_TRUE(gui->sync());
    }

    // Waits until the daemon receives version requests: each one it sees is
    // logged, answered or not.
    void waitUntilSubscribed()
    {
        // The request is sent again every 50 ms until one shows up in the log, because those sent
        // before the daemon has subscribed do not reach it. Several may arrive, so call this
        // before initDone(): an active daemon would answer each of them and upset the order that
        // versions() expects.
        const auto received = [this] { return log().find("UpdateService: AppID: = 32, MessageID = 16.") != std::string::npos; };
        ASSERT_TRUE(eventually([&] {
            gui->send(32, 16, {});
            return eventually(received, 50ms);
        })) << log();
    }

    // The GUI's start-up: its initialisation and a version request in one write.
    Versions initDone()
    {
        // The request follows the initialisation directly, with no pause for the daemon to settle
        // between the two. One set of three answers is expected for the pair.
        Bytes both = frame(49, 1);
        const Bytes request = frame(32, 16);
        both.insert(both.end(), request.begin(), request.end());
        gui->sendRaw(both.data(), both.size());
        return versions();
    }

    // The three answers to a version request, checked for order and header.
    Versions versions()
    {
        // The order is fixed: device id (message 9, 4 bytes), software version (7, 12 bytes),
        // hardware version (8, 4 bytes). At the first missing or unexpected frame it gives up and
        // returns what it has, with the rest zero.
        Versions v{};
        const std::pair<uint32_t, size_t> expected[] = {{9, 4}, {7, 12}, {8, 4}};
        for (const auto &[msgId, size] : expected) {
            const std::optional<quorixtest::Frame> f = gui->receive();
            EXPECT_TRUE(f) << "no (32," << msgId << ")";
            if (!f)
                return v;
            EXPECT_EQ(f->header.appId, 32u);
            EXPECT_EQ(f->header.msgId, msgId);
            EXPECT_EQ(f->header.sender, QUORIX_SENDER_UPDATER);
            EXPECT_EQ(f->payload.size(), size);
            // EXPECT does not stop the function, and copying a payload of the wrong size would
            // read or write out of bounds.
            if (f->header.msgId != msgId || f->payload.size() != size)
                return v;
            // Picks the member that belongs to the message; the sizes in the table must match
            // those of the members.
            void *into = msgId == 9 ? static_cast<void *>(&v.deviceId)
                       : msgId == 7 ? static_cast<void *>(&v.sw) : static_cast<void *>(&v.hw);
            std::memcpy(into, f->payload.data(), size);
        }
        return v;
    }

    // Needs a daemon that already answers and a peer with no unread frames, because versions()
    // takes the next three as they come.
    Versions requestVersions()
    {
        gui->send(32, 16, {});
        return versions();
    }

    // Returns 99 when the answer is missing or malformed, a number none of the tests expects, so
    // the comparison in the test fails instead of passing by chance.
    uint32_t requestResult()
    {
        gui->send(49, 8, {});
        const std::optional<quorixtest::Frame> f = gui->receive();
        if (!f || f->header.msgId != 39 || f->payload.size() != 4)
            return 99;
        uint32_t value;
        std::memcpy(&value, f->payload.data(), 4);
        return value;
    }

    // Waits up to 300 ms for silence. A frame that does arrive is consumed, so later reads will
    // not see it.
    bool nothingMore() { return !gui->receive(300); }

    // The order matters: tools and the two paths are built from root, and destruction runs
    // backwards, so the peer and the daemon are gone before the broker and the directory.
    TempRoot root;
    StandInTools tools;
    std::string socket;
    std::string logFile;
    std::unique_ptr<quorixtest::BrokerRunner> broker;
    std::unique_ptr<Daemon> daemon;
    std::unique_ptr<quorixtest::RawClient> gui;
};

} // namespace

TEST_F(RefreshdProgram, AnswersVersionsOnlyAfterTheGuiIsUp)
{
    const struct
    {
        std::vector<std::string> environment;
        std::optional<std::string> versionFile;
        int32_t deviceId;
        SC_SwVersion_t sw;
        SC_HwVersion_t hw;
    } cases[] = {
        {{"device_id=4711", "hw_version=2.5"}, "1.2.3.4\nsecond line\n", 4711, {1, 2, 3, {}, 4}, {2, 5}},
        {{"device_id=4711", "hw_version=2.5"}, "1.2\n", 4711, {1, 2, 0, {}, 0}, {2, 5}},
        {{"device_id=4711", "hw_version=2.5"}, std::nullopt, 4711, {0, 0, 0, {}, 0}, {2, 5}},
        {{"hw_version=x"}, "1.0.0.0\n", -1, {1, 0, 0, {}, 0}, {-1, -1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.versionFile.value_or("no version file"));
        std::vector<std::string> environment = c.environment;
        environment.push_back("updateState=inactive");
        tools.makeEnvironment(environment);
        // Removed for each row, so that the row without a version file does not find the one from
        // the row before.
        std::remove(root.file("/etc/vyx-version.txt").c_str());
        if (c.versionFile)
            root.write("/etc/vyx-version.txt", *c.versionFile);
        start();
        waitUntilSubscribed();
        // The requests sent by waitUntilSubscribed() have reached the daemon by now, so silence
        // here means that it held back its answers rather than that it heard nothing.
        EXPECT_TRUE(nothingMore()) << "a version request before (49,1) was answered";
        const Versions v = initDone();
        EXPECT_EQ(v.deviceId, c.deviceId);
        // Compares the whole record, including the member between the third and fourth numbers,
        // which is expected to be zero.
        EXPECT_EQ(bytesOf(v.sw), bytesOf(c.sw));
        EXPECT_EQ(v.hw.major, c.hw.major);
        EXPECT_EQ(v.hw.minor, c.hw.minor);
        // Rules out late answers to the requests made before the initialisation.
        EXPECT_TRUE(nothingMore());
        // start() creates the new daemon before it lets go of the old one, so without this reset
        // two would run side by side for a moment and share the log file.
        daemon.reset();
        gui.reset();
    }
}

TEST_F(RefreshdProgram, StoresHardwareVersionAndDeviceIdUnlessTheWriteFails)
{
    tools.makeEnvironment({"updateState=inactive", "device_id=4711", "hw_version=1.0"});
    start();
    waitUntilSubscribed();
    initDone();

    const SC_HwVersion_t hw{2, 5};
    // Nothing is sent back for a store. The version request behind it shows the outcome, and its
    // answer also means that the store has been handled before the calls are read.
    gui->send(32, 17, bytesOf(hw));
    Versions v = requestVersions();
    EXPECT_EQ(v.hw.major, 2);
    EXPECT_EQ(v.hw.minor, 5);
    const SC_DeviceID_t id{815};
    gui->send(32, 18, bytesOf(id));
    EXPECT_EQ(requestVersions().deviceId, 815);
    const std::vector<std::string> calls = tools.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "fw_setenv hw_version 2.5"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "fw_setenv device_id 815"), calls.end());

    // A write that fails keeps the value the device still has.
    tools.failCall("fw_setenv", 0, 1);
    // Both stores fail now. The answers must still give 2.5 and 815, which shows that the daemon
    // takes over a new value only after the write has succeeded.
    gui->send(32, 17, bytesOf(SC_HwVersion_t{3, 7}));
    gui->send(32, 18, bytesOf(SC_DeviceID_t{9}));
    v = requestVersions();
    EXPECT_EQ(v.hw.minor, 5);
    EXPECT_EQ(v.deviceId, 815);
    EXPECT_EQ(logCount("UpdateService: error, failed to set hw_version in u-boot environment\n"), 1);
    EXPECT_EQ(logCount("UpdateService: error, failed to set device_id in u-boot environment\n"), 1);

    // What was stored is read again at the next start.
    daemon.reset();
    // The first daemon is gone, so the values reported next cannot come from its memory, just from
    // the environment.
    gui.reset();
    start();
    waitUntilSubscribed();
    v = initDone();
    EXPECT_EQ(v.deviceId, 815);
    EXPECT_EQ(v.hw.major, 2);
    EXPECT_EQ(v.hw.minor, 5);
}

// The comparison is exact: success is 1, rollback 2, and both an absent variable and "Success"
// with a capital give 0.
TEST_F(RefreshdProgram, ReportsAndClearsTheUpdateResult)
{
    tools.makeEnvironment({"updateState=inactive"});
    start();
    waitUntilSubscribed();
    initDone();
    const struct
    {
        const char *stored;
        uint32_t result;
    } cases[] = {{"success", 1}, {"rollback", 2}, {nullptr, 0}, {"Success", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        std::vector<std::string> environment{"updateState=inactive"};
        if (c.stored)
            environment.push_back(std::string("updateResult=") + c.stored);
        // The environment changes under the running daemon, so each row passes only if the result
        // is read at the request and not remembered from the start.
        tools.makeEnvironment(environment);
        EXPECT_EQ(requestResult(), c.result);
    }

    tools.makeEnvironment({"updateState=inactive", "updateResult=success"});
    tools.clearCalls();
    // Clears the stored result. The request after it must give 0, and its answer makes sure that
    // the clearing is finished before the calls are looked at.
    gui->send(49, 9, {});
    EXPECT_EQ(requestResult(), 0u);
    const std::vector<std::string> calls = tools.calls();
    // fw_setenv with a name and no value deletes the variable.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "fw_setenv updateResult"), calls.end());
}

// A peer asking (49,8) every 0.1 s while each read of updateResult takes
// 0.3 s: every request is answered, and the resumed update's state step and
// progress reading still come.
TEST_F(RefreshdProgram, AFloodOfResultRequestsStarvesNeitherStateStepNorProgressReader)
{
    const std::string slow = root.file("/.slow");
    // Off PATH again before the stand-in runs, which looks for the real tool there.
    root.write("/.slow/fw_printenv", "#!/bin/sh\ncase \"$*\" in *updateResult*) sleep 0.3 ;; esac\n"
                                     "PATH=${PATH#*:}\nexec \"" + StandInTools::toolsDir() + "/fw_printenv\" \"$@\"\n");
    std::filesystem::permissions(slow + "/fw_printenv", std::filesystem::perms::owner_all);
    // Has to come before start(), because the daemon looks up its tools in the PATH it was started
    // with.
    setenv("PATH", (slow + ":" + getenv("PATH")).c_str(), 1);
    // Booted from the SD card with the second stage due; its installer
    // reports its two records.
    tools.makeEnvironment({"updateState=updStepSdcard", "updateResult=success"});
    // The root device on the SD card together with updStepSdcard makes the second stage due, so
    // the update resumes without a request from the GUI.
    root.write("/proc/cmdline", "console=ttymxc0,115200 root=/dev/mmcblk0p3 rootwait rw\n");
    const std::string progress = "\"$VYX_ROOT" + UpdateConstants::PROGRESS_FILE + "\"";
    root.write(UpdateConstants::INSTALLER_PATH, "#!/bin/sh\nprintf s >>" + progress + "\nprintf c >>" + progress + "\n");
    std::filesystem::permissions(root.file(UpdateConstants::INSTALLER_PATH), std::filesystem::perms::owner_all);

    start();
    // Added before the initialisation is sent, so that no state message of the resumed update is
    // missed.
    gui->subscribe({{32, 20}, {32, 38}});
    ASSERT_TRUE(gui->sync());
    waitUntilSubscribed();
    gui->send(49, 1, {});
    tools.clearCalls();
    int asked = 0;
    std::vector<std::string> states;
    int answers = 0;
    // Takes at most one frame, counts it if it is a result and notes its value if it is a state;
    // anything else is dropped. Returns false when nothing came in time.
    const auto take = [&](int timeoutMs) {
        const std::optional<quorixtest::Frame> f = gui->receive(timeoutMs);
        if (f && f->header.msgId == 39)
            ++answers;
        else if (f && f->header.msgId == 38)
            states.push_back(std::to_string(*reinterpret_cast<const uint32_t *>(f->payload.data())));
        return f.has_value();
    };
    const auto until = std::chrono::steady_clock::now() + 10s;
    // Ends as soon as both states have arrived, or after ten seconds if the flood does hold them
    // back.
    while (states.size() < 2 && std::chrono::steady_clock::now() < until) {
        gui->send(49, 8, {});
        ++asked;
        // Reads frames for the rest of the 0.1 s instead of sleeping, so the answers do not pile
        // up while the requests keep their pace.
        const auto next = std::chrono::steady_clock::now() + 100ms;
        while (std::chrono::steady_clock::now() < next)
            take(10);
    }
    EXPECT_EQ(states, (std::vector<std::string>{"4", "6"})) << asked << " requests";
    // The answers still due come 0.3 s apart, later on a busy machine.
    while (answers < asked && take(30000)) {
    }
    EXPECT_EQ(answers, asked);
    // With 0.3 s for a read and 0.1 s between requests, about three requests arrive during each
    // read. All are answered, yet fewer reads than requests are allowed, so one read has to serve
    // several of them.
    int reads = 0;
    for (const std::string &call : tools.calls())
        reads += call.find("updateResult") != std::string::npos && call.rfind("fw_printenv", 0) == 0;
    EXPECT_LT(reads, asked);
}

// Each size in the table is below what the daemon takes for that message, down to an empty
// payload. Such a message must leave a log line and have no other effect.
TEST_F(RefreshdProgram, DropsMessagesShorterThanTheirRecord)
{
    tools.makeEnvironment({"updateState=inactive", "device_id=4711", "hw_version=2.5"});
    start();
    waitUntilSubscribed();
    initDone();
    tools.clearCalls();
    const struct
    {
        uint32_t appId;
        uint32_t msgId;
        size_t size;
    } cases[] = {{32, 17, 2}, {32, 18, 3}, {32, 17, 0}, {32, 34, 519}, {49, 20, 4}};
    // Filled with a byte other than zero, so that values taken from a cut-off record would show in
    // the versions read next.
    for (const auto &c : cases)
        gui->send(c.appId, c.msgId, Bytes(c.size, 0x7f));
    // Answered after the short messages have been handled, which makes the log and the calls ready
    // to be checked and shows that the daemon is still working.
    const Versions v = requestVersions();
    EXPECT_EQ(v.deviceId, 4711);
    EXPECT_EQ(v.hw.major, 2);
    for (const auto &c : cases) {
        const std::string line = "UpdateService_MessageIF: dropped short message AppID " + std::to_string(c.appId)
                                 + " MsgID " + std::to_string(c.msgId) + ": " + std::to_string(c.size) + " bytes\n";
        EXPECT_EQ(logCount(line), 1) << line;
    }
    // Neither the device id nor the hardware version may have been written.
    for (const std::string &call : tools.calls())
        EXPECT_EQ(call.rfind("fw_setenv", 0), std::string::npos) << call;
}

// An earlier argument is ignored: "x debug" gives debug mode, while "debug x" is reported as
// invalid and runs in normal mode.
TEST_F(RefreshdProgram, TheLastArgumentSelectsDebugMode)
{
    const struct
    {
        std::vector<std::string> arguments;
        const char *line;
        bool debug;
    } cases[] = {
        {{}, "... in normal mode\n", false},
        {{"debug"}, "... in debug mode\n", true},
        {{"x", "debug"}, "... in debug mode\n", true},
        {{"debug", "x"}, "\nUpdateService: invalid command line parameter, continuing in normal mode\n", false},
    };
    tools.makeEnvironment({"updateState=inactive", "device_id=4711"});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        start(c.arguments);
        if (c.debug) {
            // No (49,1) needed: a version request is answered once subscribed.
            std::optional<quorixtest::Frame> answer;
            // In debug mode the requests are answered without an initialisation, so waiting for
            // the first answer replaces waitUntilSubscribed(). Repeated requests may bring further
            // answers, which are left unread.
            ASSERT_TRUE(eventually([&] {
                gui->send(32, 16, {});
                answer = gui->receive(50);
                return answer.has_value();
            }));
            EXPECT_EQ(answer->header.msgId, 9u);
        } else {
            waitUntilSubscribed();
            EXPECT_TRUE(nothingMore());
        }
        EXPECT_EQ(logCount(c.line), 1) << log();
        // Exactly one of the three messages may appear. The one for an invalid parameter also ends
        // in "in normal mode", but without the three dots before it, so it is not counted twice.
        EXPECT_EQ(logCount("... in normal mode\n") + logCount("... in debug mode\n")
                      + logCount("invalid command line parameter"), 1);
        daemon.reset();
        gui.reset();
    }
}

// An exit status keeps the low eight bits, so a program that returns -1 is seen as 255.
TEST_F(RefreshdProgram, EndsWith255WithoutABroker)
{
    broker.reset();
    tools.makeEnvironment({"updateState=inactive"});
    // Started directly, since start() would also connect a peer and fail without a broker. The log
    // is read after the exit, when it is complete.
    Daemon alone({});
    EXPECT_EQ(alone.exitStatus(), std::optional<int>(255));
    for (const char *line : {"UpdateService: Cannot connect to message broker (abort).\n",
                             "UpdateService: initializing message interface failed!\n",
                             "UpdateService: terminates normally\n"})
        EXPECT_EQ(logCount(line), 1) << line;
}

// Losing the broker must neither end the daemon nor make it spin on the closed connection.
TEST_F(RefreshdProgram, WaitsQuietlyOnceTheBrokerIsGone)
{
    tools.makeEnvironment({"updateState=inactive"});
    start();
    waitUntilSubscribed();
    initDone();
    gui.reset();
    broker.reset();
    const std::string line = "UpdateService: Error, read 0 Bytes from Quorix port\n";
    ASSERT_TRUE(eventually([&] { return logCount(line) > 0; }));
    // Measured after the error has been logged, so the work of noticing the loss is left out. A
    // loop without a wait would use close to 2 s of CPU time in the 2 s that follow; 0.2 s is the
    // limit.
    const double before = cpuSeconds(daemon->pid());
    std::this_thread::sleep_for(2s);
    EXPECT_LT(cpuSeconds(daemon->pid()) - before, 0.2) << "CPU seconds in 2 s";
    // Still one line after two seconds, so the failed read is not repeated and logged over and
    // over.
    EXPECT_EQ(logCount(line), 1);
    // An empty status means that the process has not ended.
    EXPECT_FALSE(daemon->exitStatus(0ms)) << "the daemon ended";
}
