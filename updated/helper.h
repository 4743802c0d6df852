#pragma once
// Checks of a fetched package, the daemon's mounting of a partition, and the
// rollback that restores the U-Boot environment and restarts into NAND.
// Arguments are device paths; each is mapped through vyx::devicePath here.

#include <string>

class SU_Helper
{
public:
    SU_Helper() = delete;

    // 1 when every file of the unpacked package's checksum list is present
    // and matches, else 0.
    static int verifyUpdateFile();
    // 1 newer, 0 older or the same, 2 incompatible, 4 unreadable (see
    // refreshd::compareVersions), each with its log line.
    static int checkVersions(const unsigned *installed, const std::string &text);
    // Mounts `device` on `directory`, creating the directory on a writable
    // root first. 1 mounted, 0 not.
    static int mountPartition(const std::string &device, const std::string &directory);
    // With `restoreEnv`, writes the saved U-Boot environment back (up to three
    // erase-and-write attempts); then marks the update as rolled back, to boot
    // from NAND, and restarts the device.
    static void rollback(bool restoreEnv);
};
