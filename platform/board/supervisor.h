#pragma once
// Runs programs on the simulated board across reboots: the boot step, then
// the boot's programs in a new process group with the device environment. A
// reboot (the reboot stand-in, or a reboot request (32,19) on the broker
// when QUORIX_SOCKET is set) ends the group at once, as "reboot -f" does,
// and the board boots again.

#include "board.h"

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace board {

struct RunOptions
{
    std::string root;
    std::string tools;                 // the stand-in tools' folder, first on PATH
    std::vector<std::string> command;  // the programs of one boot
    int maxBoots = 0;                  // stop after this many boots; 0: no limit
    int powerCutAt = 0;                // the cut point that cuts the power (VYX_POWERCUT_AT); 0: none
    const std::atomic<bool> *stop = nullptr; // set: end the programs and return 128 + SIGTERM
    std::function<void(const Verdict &)> booted; // called after each boot step, before the programs start
};

// Prints each boot's verdict to `out`. 1 when a boot bricks, 0 after the
// last allowed boot, 128 + SIGTERM when stopped, else the command's status
// when it ends by itself (128 + signal when killed otherwise than by a
// reboot). A power cut (see powercut.h) ends the programs like a reboot, loses
// what the SD card had not flushed, and boots again.
int run(const RunOptions &options, std::ostream &out);

} // namespace board
