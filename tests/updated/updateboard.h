#pragma once
// A device laid out for update tests in a private root: booted from NAND with
// software 1.0.0.0, the SD card's data partition mounted, the SD update
// partition a folder holding an old file, an empty USB stick, a U-Boot
// environment with no update pending, and the stand-in tools first on PATH.

#include "standintools.h"
#include "temproot.h"
#include "package.h"

#include <string>

namespace refreshd::test {

// Kernel command lines as U-Boot's boot scripts make them.
inline const std::string NAND_CMDLINE = "console=ttymxc0,115200 ubi.mtd=rootfs root=ubi0:rootfs rootfstype=ubifs\n";
inline const std::string SDCARD_CMDLINE = "console=ttymxc0,115200 root=/dev/mmcblk0p3 rootwait rw\n";

class UpdateBoard
{
public:
    UpdateBoard();

    void setCmdline(const std::string &cmdline) const;
    // Puts a package on the USB stick.
    void usbPackage(const board::PackageRecipe &recipe) const;
    // A U-Boot variable's value; "<unset>" when fw_printenv has none.
    std::string env(const std::string &name) const;
    // The SD update partition's entries, sorted ("" when empty).
    std::string sdUpdateEntries() const;

    vyx::test::TempRoot root;
    vyx::test::StandInTools tools;
};

} // namespace refreshd::test
