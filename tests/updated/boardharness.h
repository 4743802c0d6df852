#pragma once
// The whole update on a simulated board, end to end: the board's supervisor
// in process boots the board and starts the real Refresh_d at every boot
// (the real deployer comes in the package), a real broker, and a raw peer
// that plays the GUI at every boot as it starts: it sends (49,1), (32,16) and
// (49,8), again every 0.1 s until the versions arrive (the daemon may not
// have subscribed yet), and at the first boot the update request. A boot
// ends with a reboot, or settles when the daemon has answered, logged that
// it went active (no update to resume) and that the worker of a request
// made at this boot ended, no update runs and nothing happened for 0.3 s;
// nothing happening for 60 s (or a boot of over 5 minutes) counts as stuck.

#include "quorixpeer.h"
#include "temproot.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace refreshd::test {

struct BoardScenario
{
    std::string ubootText;       // the board's U-Boot (init); the package's is the built-in one
    unsigned source = 1;         // SC_UPDATE_SOURCE_USB or _WLAN
    std::string server;          // the request's server text (WLAN)
    std::vector<std::string> faults; // fault-table lines that hold across boots
    std::string dfAvail = "200000";  // free KiB that df reports (VYX_DF_AVAIL)
    int maxBoots = 6;
    int powerCutAt = 0;          // 0: no cut
    bool clearResult = false;    // once settled: (49,9), then (49,8) again
    // Called with the root and the boot's number (from 1) before that boot's
    // programs start, e.g. to arm a fault for it.
    std::function<void(const std::string &root, int boot)> beforePrograms;
};

struct BootRecord
{
    std::string verdict;                 // "booted nand 1.0.0.0" or "bricked: ..."
    std::vector<std::string> messages;   // "(32,38) 2", ... in arrival order, versions left out
    std::string version;                 // from (32,7), "" when none arrived
    bool settled = false;                // ended without a reboot, and answered versions and result then
};

struct BoardRun
{
    std::vector<BootRecord> boots;
    bool stuck = false;
    bool bricked = false;
    std::vector<std::string> cutPoints;  // the board's cut points from the request on
    // The last (32,39) answer of the last boot (the one asked when it
    // settled); -1 when none.
    int result() const;
};

// A frame as "(app,msg)", followed by " value" for a 4-byte payload.
std::string frameText(const quorixtest::Frame &frame);

class BoardHarness
{
public:
    BoardHarness();
    ~BoardHarness();

    const std::string &root() const { return m_root->path(); }
    // What the board's programs logged (the daemon's and the installer's lines).
    std::string log() const;
    // Puts the package built from the deployer of this build on the stick
    // (USB) and in the WLAN server's folder `sftpDir` when given.
    void package(const std::string &version, const std::string &sftpDir = "") const;
    // Lays out the board for `scenario`, boots it until it settles or the
    // boot limit, and returns what each boot saw.
    BoardRun run(const BoardScenario &scenario);

private:
    std::unique_ptr<vyx::test::TempRoot> m_root;
    std::string m_socket;
    std::unique_ptr<quorixtest::BrokerRunner> m_broker;
};

} // namespace refreshd::test
