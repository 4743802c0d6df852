#pragma once
// Mount points as the device sees them, and the rule for files on the SD card.
//
// The mount table is read from the device path "/proc/self/mountinfo", so a
// test root or the desktop run can mark a folder as mounted by listing it in
// its own table.

#include <string>

namespace vyx {

// The SD card's mount point, a device path.
inline constexpr const char *kSdCardMountPoint = "/mnt/sdcard";

// True when the real directory `directory` is a mount point: its device
// differs from its parent's, or the mount table lists it.
bool isMountPoint(const std::string &directory);

// False when the real path `path` lies below the SD card's mount point and no
// card is mounted there; true for every other path. Without the card a file
// (or the folder chain to it) would land on the root file system, hidden
// under the mount point at the next boot with the card.
bool storageMounted(const std::string &path);

} // namespace vyx
