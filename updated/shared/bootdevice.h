#pragma once
// Which system runs, told from the kernel command line ("/proc/cmdline"):
// U-Boot's boot scripts give an SD-card boot "root=/dev/mmcblk..." and a NAND
// boot "ubi.mtd=... root=ubi...". Shared by the update daemon and the installer.

#include "updateconstants.h"

#include <string>

namespace UpdateConstants {

// BOOT_DEVICE_SDCARD, BOOT_DEVICE_NAND, or "" when the line names neither.
inline std::string bootDeviceOf(const std::string &cmdline)
{
    if (cmdline.find("root=/dev/mmcblk") != std::string::npos)
        return BOOT_DEVICE_SDCARD;
    if (cmdline.find("ubi.mtd=") != std::string::npos && cmdline.find("root=ubi") != std::string::npos)
        return BOOT_DEVICE_NAND;
    return "";
}

} // namespace UpdateConstants
