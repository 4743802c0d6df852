#pragma once
// The simulated board below a VYX_ROOT: a factory device laid out as files
// and folders (init) and the simulated U-Boot that decides what boots (boot).

#include "ubootenv.h"

#include <string>

namespace board {

// The board's default environment ("name=value" lines), below the root.
inline const std::string DEFAULT_ENVIRONMENT = "/.board/uboot-default.txt";

// Made by the device simulator when it simulates a reboot; the supervisor
// reboots the board then, and the boot step removes it.
inline const std::string REBOOT_MARKER = "/.board/rebooted";

// A U-Boot older than the one that packages carry: an update of a board made
// with it writes U-Boot too.
inline const std::string OLD_UBOOT = "U-Boot 2014.04 (Jan 01 2015 - 00:00:00)";

// Partition sizes of the flash files "/dev/mtd0" to "/dev/mtd5".
constexpr size_t MTD_SIZES[6] = {0x40000, ENV_SIZE, 0x40000, 0x40000, 0x4000, 0x4000};

// The factory environment: no update, boot from NAND, U-Boot `ubootText`,
// and U-Boot's NAND boot scripts.
Environment factoryEnvironment(const std::string &ubootText);

// Lays out a factory device below `root`, keeping what exists and adding what
// is missing: an existing environment keeps its values and gains each
// factory variable it lacks. `tools` is the folder of the stand-in tools.
// False, with `error` set, when something could not be made.
bool init(const std::string &root, const std::string &version, const std::string &ubootText,
          const std::string &tools, std::string &error);

struct Verdict
{
    bool booted = false;
    std::string device;   // "nand" or "sdcard" when booted
    std::string version;  // the booted version
    std::string reason;   // why not, when bricked
};

// One power-on: removes the simulator's reboot marker, clears leftover mounts, reads the environment as U-Boot does
// (the default one when unreadable), runs bootcmd's branch and checks the
// images it loads. A boot writes "/proc/cmdline" from the branch's boot
// arguments and the booted version into "/etc/vyx-version.txt".
Verdict boot(const std::string &root);

// A root that is not a safe shell word would break the tools' commands.
bool safeRoot(const std::string &root);

} // namespace board
