// The composed update constants: each equals its parts joined exactly once,
// with no separator doubled or missing; the update server is the GUI's.
#include "updateconstants.h"

#include <gtest/gtest.h>

using namespace UpdateConstants;

// The expected paths are written out in full rather than joined from the same parts, so a doubled
// or missing slash cannot cancel out. In INSTALLER_PATH, ".update/update" is right: the package's
// own folder lies inside UPDATE_DIR.
TEST(UpdateConstants, ComposedPathsAreTheirPartsJoined)
{
    const struct
    {
        const std::string &constant;
        const char *expected;
    } cases[] = {
        {BACKUP_DIR, "/mnt/sdcard/.backup"},
        {BACKUP_UBOOT, "/mnt/sdcard/.backup/uboot_dump.bin"},
        {BACKUP_KERNEL, "/mnt/sdcard/.backup/kernel_dump.bin"},
        {BACKUP_ROOTFS, "/mnt/sdcard/.backup/rootfs_dump.bin"},
        {BACKUP_DTB, "/mnt/sdcard/.backup/dtb_dump.bin"},
        {BACKUP_UBOOT_ENV, "/mnt/sdcard/.backup/uboot_env.bin"},
        {PKG_DEVICETREE, "update/firmware/devicetree.dtb"},
        {DATA_DIR, "/mnt/sdcard/.vyx5"},
        {PROGRESS_FILE, "/mnt/sdcard/.vyx5/log/updatestatefifo"},
        {SDROOTFS_BUSYBOX, "/mnt/sdrootfs/bin/busybox"},
        {UPDATE_DIR, "/mnt/sdcard/.update"},
        {INSTALLER_DIR, "/mnt/sdcard/.update/update/installer"},
        {INSTALLER_PATH, "/mnt/sdcard/.update/update/installer/Installer"},
        {UPDATE_SCRIPT_PATH, "/mnt/sdcard/.update/update/scripts/performUpdate.sh"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.constant, c.expected);
}

TEST(UpdateConstants, TheServerIsTheGuisDefaultAndNoRealHost)
{
    EXPECT_EQ(SFTP_HOST, SC_UPDATE_DEFAULT_SERVER);
    // Eight is the length of ".invalid", a top-level name reserved so that it never resolves in
    // public DNS. A host shorter than that would make substr throw.
    EXPECT_EQ(SFTP_HOST.substr(SFTP_HOST.size() - 8), ".invalid");
    EXPECT_EQ(SFTP_PASSWORD.size(), 19u);
}
