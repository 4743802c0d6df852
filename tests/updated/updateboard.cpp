/*
 * Gives update tests a board on disk and reads back what an update did to it. The constructor
 * fills the root and the U-Boot environment; setCmdline and usbPackage then vary the boot source
 * and the package. The two readers return plain strings that a test can compare directly.
 */
#include "updateboard.h"

#include "hostops.h"
#include "updateconstants.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace refreshd::test {

// The tools live below root's path, so root must stay declared before tools: members are built in
// declaration order.
UpdateBoard::UpdateBoard() : tools(root.path() + "/.tools")
{
    tools.makeEnvironment({"updateState=inactive", "bootFrom=nand", "device_id=4711", "hw_version=1.2"});
    setCmdline(NAND_CMDLINE);
    root.markMounted(UpdateConstants::MOUNT_SDCARD);
    root.mkdir(UpdateConstants::DATA_DIR + "/log");
    root.write("/etc/vyx-version.txt", "1.0.0.0\n");
    root.write(UpdateConstants::SD_PART_UPDATE + "/etc/old-root.txt", "old\n");
    root.mkdir("/mnt/usb");
}

void UpdateBoard::setCmdline(const std::string &cmdline) const
{
    root.write("/proc/cmdline", cmdline);
}

void UpdateBoard::usbPackage(const board::PackageRecipe &recipe) const
{
    board::buildPackage(root.file("/mnt/usb/" + UpdateConstants::PACKAGE_FILE), recipe);
}

std::string UpdateBoard::env(const std::string &name) const
{
    std::string value = "<unset>";
    getUbootEnvironmentVariable(name, value);
    return value;
}

std::string UpdateBoard::sdUpdateEntries() const
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(root.file(UpdateConstants::SD_PART_UPDATE)))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order; sorting keeps comparisons stable.
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string &n : names)
        out += (out.empty() ? "" : " ") + n;
    return out;
}

} // namespace refreshd::test
