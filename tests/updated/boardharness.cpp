#include "boardharness.h"

#include "board.h"
#include "msgcatalogue.h"
#include "package.h"
#include "powercut.h"
#include "supervisor.h"
#include "updateconstants.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
using namespace UpdateConstants;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace refreshd::test {

namespace {

constexpr auto RESEND = 100ms;
// Quiet after the daemon's last step (see playGui), for its trailing lines
// and answers.
constexpr auto SETTLE = 300ms;
// Stuck: nothing happened for 60 s, or the boot took far longer than any
// does (the tools are slow on a loaded machine, so a boot's own length is no
// measure).
constexpr auto STUCK = 60s;
constexpr auto LONGEST_BOOT = 300s;

// "a.b.c.d" of a (32,7) frame; "" when it is short.
std::string versionOf(const quorixtest::Frame &f)
{
    if (f.payload.size() < sizeof(SC_SwVersion_t))
        return "";
    SC_SwVersion_t v{};
    std::memcpy(&v, f.payload.data(), sizeof v);
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch) + "."
           + std::to_string(v.build);
}

// A change on the board: the sizes of its call log and of its programs' log.
uintmax_t activity(const std::string &root)
{
    uintmax_t total = 0;
    for (const char *file : {"/.board/calls.log", "/.board/log"}) {
        std::error_code ec;
        const uintmax_t size = fs::file_size(root + file, ec);
        total += ec ? 0 : size;
    }
    return total;
}

// The daemon's lines that end its work: the start-up check found no update
// to resume (it now only waits for requests), and a request's worker ended.
const char *const WENT_ACTIVE = "UpdateService: changing from init to active";
const char *const WORKER_ENDED = "UpdateService: triggerUpdate closed";

// How often the board's programs have logged `line` so far.
int logged(const std::string &root, const char *line)
{
    const std::string log = vyx::test::readFile(root + "/.board/log");
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++n;
    return n;
}

// The GUI's side of one boot: the start-up messages until the versions
// arrive, then at the first boot the update request once the daemon takes
// requests. Returns when the boot
// ended (`boots` moved on or the supervisor ended), settled or got stuck.
void playGui(const std::string &socket, const std::string &root, const BoardScenario &scenario, int boot,
             const std::atomic<int> &boots, const std::atomic<bool> &ended, BootRecord &record, bool &stuck)
{
    quorixtest::RawClient gui(socket, "gui");
    gui.subscribe({{APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SW_VERSION},
                   {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_UPDATE_ACTIVE},
                   {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_UPDATE_ERROR},
                   {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_UPDATE_STATE},
                   {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_UPDATE_RESULT}});
    gui.sync();
    const auto start = Clock::now();
    auto lastActivity = start;
    auto lastSend = start - RESEND;
    uintmax_t board = activity(root);
    bool requested = false;
    bool updating = false; // the last (32,20) said an update runs
    const int activeBefore = logged(root, WENT_ACTIVE);
    const int endedBefore = logged(root, WORKER_ENDED);
    // This boot's daemon has nothing left to do on its own.
    auto daemonIdle = [&] {
        return logged(root, WENT_ACTIVE) > activeBefore && (!requested || logged(root, WORKER_ENDED) > endedBefore);
    };
    while (boots == boot && !ended) {
        const auto now = Clock::now();
        if (record.version.empty() && now - lastSend >= RESEND) {
            gui.send(APP_ID_GUI, MSG_ID_GUI_INIT_DONE, {});
            gui.send(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_REQUEST_VERSION_NUMBERS, {});
            gui.send(APP_ID_GUI, MSG_ID_GUI_REQUEST_UPDATE_RESULT, {});
            lastSend = now;
        }
        if (!record.version.empty() && boot == 1 && !requested && logged(root, WENT_ACTIVE) > activeBefore) {
            SC_Update_t request{};
            request.source = SC_UpdateSource_t(scenario.source);
            std::strncpy(request.server, scenario.server.c_str(), sizeof request.server - 1);
            std::vector<uint8_t> payload(sizeof request);
            std::memcpy(payload.data(), &request, sizeof request);
            board::armCutPoints(root);
            gui.send(APP_ID_GUI, MSG_ID_GUI_START_UPDATE, payload);
            requested = true;
            lastActivity = now;
        }
        if (const std::optional<quorixtest::Frame> f = gui.receive(50)) {
            lastActivity = Clock::now();
            if (f->header.msgId == MSG_ID_SC_SW_VERSION) {
                record.version = versionOf(*f);
            } else {
                record.messages.push_back(frameText(*f));
                if (f->header.msgId == MSG_ID_SC_UPDATE_ACTIVE)
                    updating = record.messages.back() == "(32,20) 1";
            }
        }
        if (const uintmax_t now2 = activity(root); now2 != board) {
            board = now2;
            lastActivity = Clock::now();
        }
        if (!record.version.empty() && !updating && Clock::now() - lastActivity > SETTLE && daemonIdle()) {
            // Idle: the versions and the result once more, as the daemon
            // answers them now (the first answers may precede its start-up
            // settling of the update state).
            record.version.clear();
            gui.send(APP_ID_SYSTEM_CONTROL, MSG_ID_SC_REQUEST_VERSION_NUMBERS, {});
            gui.send(APP_ID_GUI, MSG_ID_GUI_REQUEST_UPDATE_RESULT, {});
            bool result = false;
            for (auto end = Clock::now() + 10s; Clock::now() < end && (!result || record.version.empty());) {
                const std::optional<quorixtest::Frame> f = gui.receive(100);
                if (!f)
                    continue;
                if (f->header.msgId == MSG_ID_SC_SW_VERSION) {
                    record.version = versionOf(*f);
                } else {
                    record.messages.push_back(frameText(*f));
                    result = result || f->header.msgId == MSG_ID_SC_UPDATE_RESULT;
                }
            }
            record.settled = result && !record.version.empty();
            stuck = !record.settled;
            if (record.settled && scenario.clearResult) {
                gui.send(APP_ID_GUI, MSG_ID_GUI_CLEAR_UPDATE_RESULT, {});
                gui.send(APP_ID_GUI, MSG_ID_GUI_REQUEST_UPDATE_RESULT, {});
                for (auto end = Clock::now() + 10s; Clock::now() < end;) {
                    const std::optional<quorixtest::Frame> f = gui.receive(100);
                    if (f && f->header.msgId == MSG_ID_SC_UPDATE_RESULT) {
                        record.messages.push_back(frameText(*f));
                        break;
                    }
                }
            }
            return;
        }
        if (Clock::now() - lastActivity > STUCK || Clock::now() - start > LONGEST_BOOT) {
            stuck = true;
            return;
        }
    }
}

} // namespace

std::string frameText(const quorixtest::Frame &f)
{
    std::string text = "(" + std::to_string(f.header.appId) + "," + std::to_string(f.header.msgId) + ")";
    if (f.payload.size() == 4) {
        uint32_t value = 0;
        std::memcpy(&value, f.payload.data(), 4);
        text += " " + std::to_string(value);
    }
    return text;
}

int BoardRun::result() const
{
    if (boots.empty())
        return -1;
    const std::vector<std::string> &m = boots.back().messages;
    for (auto it = m.rbegin(); it != m.rend(); ++it)
        if (it->rfind("(32,39) ", 0) == 0)
            return std::stoi(it->substr(8));
    return -1;
}

std::string BoardHarness::log() const
{
    return vyx::test::readFile(root() + "/.board/log");
}

BoardHarness::BoardHarness()
    : m_root(std::make_unique<vyx::test::TempRoot>()), m_socket(m_root->file("/quorix.sock"))
{
    setenv("QUORIX_SOCKET", m_socket.c_str(), 1);
    m_broker = std::make_unique<quorixtest::BrokerRunner>(quorix::BrokerOptions{m_socket});
}

BoardHarness::~BoardHarness()
{
    m_broker.reset();
    unsetenv("QUORIX_SOCKET");
    unsetenv("VYX_DF_AVAIL");
}

void BoardHarness::package(const std::string &version, const std::string &sftpDir) const
{
    // Built once per version for all runs of the process (a sweep runs dozens).
    static std::map<std::string, std::string> built;
    static const struct Store
    {
        Store()
        {
            char name[] = "/tmp/vyx-packages-XXXXXX";
            // Never fall back to a shared folder: the store removes its folder.
            if (!mkdtemp(name))
                throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
            path = name;
        }
        ~Store() { fs::remove_all(path); }
        std::string file(const std::string &name) const { return path + name; }
        std::string path;
    } store; // removes its folder as the process ends
    if (!built.count(version)) {
        board::PackageRecipe recipe;
        recipe.version = version;
        recipe.installer = vyx::test::readFile(DEPLOYER);
        built[version] = store.file("/" + version + ".tbz2");
        board::buildPackage(built[version], recipe);
    }
    const std::string stick = m_root->file("/mnt/usb/" + PACKAGE_FILE);
    fs::create_directories(fs::path(stick).parent_path());
    fs::copy_file(built[version], stick, fs::copy_options::overwrite_existing);
    if (!sftpDir.empty()) {
        fs::copy_file(stick, sftpDir + "/" + PACKAGE_FILE, fs::copy_options::overwrite_existing);
        std::ofstream(sftpDir + "/" + SERVER_VERSION_FILE) << version << "\n";
    }
}

BoardRun BoardHarness::run(const BoardScenario &scenario)
{
    BoardRun result;
    std::string error;
    if (!board::init(root(), "1.0.0.0", scenario.ubootText, VYX_TOOLS, error))
        throw std::runtime_error(error);
    std::ofstream faults(root() + "/.board/faults", std::ios::trunc);
    for (const std::string &line : scenario.faults)
        faults << line << "\n";
    faults.close();
    setenv("VYX_DF_AVAIL", scenario.dfAvail.c_str(), 1);

    std::atomic<int> boots{0};
    std::atomic<bool> ended{false};
    std::atomic<bool> stop{false};
    board::RunOptions options;
    options.root = root();
    options.tools = VYX_TOOLS;
    options.command = {REFRESHD_PROGRAM};
    options.maxBoots = scenario.maxBoots;
    options.powerCutAt = scenario.powerCutAt;
    options.stop = &stop;
    options.booted = [&boots, &scenario, this](const board::Verdict &) {
        const int boot = ++boots;
        if (scenario.beforePrograms)
            scenario.beforePrograms(root(), boot);
    };
    std::ostringstream verdicts;
    int status = 0;
    std::thread supervisor([&] {
        status = board::run(options, verdicts);
        ended = true;
    });
    for (int boot = 1; !ended || boots >= boot; ++boot) {
        while (boots < boot && !ended)
            std::this_thread::sleep_for(10ms);
        if (boots < boot)
            break;
        BootRecord record;
        playGui(m_socket, root(), scenario, boot, boots, ended, record, result.stuck);
        result.boots.push_back(record);
        if (record.settled || result.stuck) {
            stop = true;
            break;
        }
    }
    supervisor.join();
    result.bricked = status == 1;
    std::istringstream lines(verdicts.str());
    std::string line;
    for (size_t i = 0; std::getline(lines, line); ++i) {
        if (i < result.boots.size())
            result.boots[i].verdict = line;
        else
            result.boots.push_back(BootRecord{line, {}, "", false});
    }
    result.cutPoints = board::cutPoints(root());
    return result;
}

} // namespace refreshd::test
