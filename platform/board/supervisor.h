#pragma once
// Runs programs on the simulated board across reboots: the boot step, then
// the boot's programs in a new process group with the device environment. A
// reboot (the reboot stand-in, or a reboot request (32,19) on the broker
// when QUORIX_SOCKET is set) ends the group at once, as "reboot -f" does,
// and the board boots again.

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
};

// Prints each boot's verdict to `out`. 1 when a boot bricks, 0 after the
// last allowed boot, else the command's status when it ends by itself
// (128 + signal when killed otherwise than by a reboot).
int run(const RunOptions &options, std::ostream &out);

} // namespace board
