/*
 * Decides whether a directory is a mount point and whether a path can be used given the state of
 * the SD card. The cheap stat comparison comes first, and the mount table is read only when that
 * comparison finds no sign of a mount.
 */
#include "mountpoint.h"

#include "devicepath.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vyx {

namespace {

// Undoes the octal escapes (\040 and the like) of a mount table field.
std::string unescapeMountField(const std::string &field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // Needs three characters after the backslash. For \040 the digits give 4 * 8 = 32, a
        // space; a backslash without three octal digits is copied unchanged.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::strtol(digits.c_str(), nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool listedInMountTable(const std::string &directory)
{
    char resolved[PATH_MAX];
    // The comparison below is by exact text, so symbolic links and relative steps must be resolved
    // first. A directory that does not exist counts as not listed.
    if (!realpath(directory.c_str(), resolved))
        return false;
    std::ifstream table(devicePath("/proc/self/mountinfo"));
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers, root, mountPoint;
        if (fields >> id >> parent >> numbers >> root >> mountPoint
            && unescapeMountField(mountPoint) == resolved)
            return true;
    }
    return false;
}

// Whether `path` is `folder` or lies below it, compared step by step after
// removing "." and ".." steps.
bool isWithin(const std::string &path, const std::string &folder)
{
    namespace fs = std::filesystem;
    std::error_code ec; // an empty path stays empty, which lies nowhere
    const fs::path inner = fs::absolute(path, ec).lexically_normal();
    const fs::path outer = fs::absolute(folder, ec).lexically_normal();
    // Whole path steps are compared, so /mnt/sdcard2 is not taken to lie within /mnt/sdcard as a
    // plain prefix test would have it.
    return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
}

} // namespace

bool isMountPoint(const std::string &directory)
{
    struct stat self, parent;
    if (stat(directory.c_str(), &self) != 0 || !S_ISDIR(self.st_mode))
        return false;
    if (stat((directory + "/..").c_str(), &parent) != 0)
        return false;
    // Equal inodes on one device mean the directory is its own parent, which holds for the root. A
    // bind mount within one file system shows neither sign and needs the table.
    if (self.st_dev != parent.st_dev || self.st_ino == parent.st_ino)
        return true;
    return listedInMountTable(directory);
}

bool storageMounted(const std::string &path)
{
    const std::string card = devicePath(kSdCardMountPoint);
    return !isWithin(path, card) || isMountPoint(card);
}

} // namespace vyx
