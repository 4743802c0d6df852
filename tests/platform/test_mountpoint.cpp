/*
 * Checks isMountPoint and storageMounted inside a temporary root, where markMounted stands in for
 * a real mount. Each test asks before and after the card is marked, so the answer has to follow
 * the mount and not the mere name of the folder.
 */
#include "mountpoint.h"
#include "temproot.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using vyx::test::TempRoot;

TEST(MountPoint, FoundByDeviceOrByTheRootsMountTable)
{
    TempRoot root;
    EXPECT_TRUE(vyx::isMountPoint("/"));
    EXPECT_FALSE(vyx::isMountPoint(root.path()));
    EXPECT_FALSE(vyx::isMountPoint(root.file("/mnt/missing")));

    const std::string card = root.mkdir("/mnt/sdcard");
    // Linux mount tables write a blank in a path as \040, so such a name is a case of its own.
    const std::string blank = root.mkdir("/mnt/sd card");
    EXPECT_FALSE(vyx::isMountPoint(card));
    root.markMounted("/mnt/sdcard");
    root.markMounted("/mnt/sd card");
    EXPECT_TRUE(vyx::isMountPoint(card));
    EXPECT_TRUE(vyx::isMountPoint(card + "/"));
    EXPECT_TRUE(vyx::isMountPoint(blank));
    EXPECT_FALSE(vyx::isMountPoint(root.mkdir("/mnt/sdcard/.vyx5")));
}

TEST(MountPoint, FilesOnTheSdCardNeedTheCard)
{
    TempRoot root;
    // "/mnt/sdcard2" shares only its spelling with the card, while "/mnt/usb/../sdcard" reaches
    // the card once the dots are resolved.
    const struct
    {
        std::string path;
        bool withoutCard;
    } cases[] = {
        {root.file("/mnt/sdcard/.vyx5/log/wifi.log"), false},
        {root.file("/mnt/sdcard"), false},
        {root.file("/mnt/usb/../sdcard/.vyx5"), false},
        {root.file("/mnt/sdcard2/file"), true},
        {root.file("/mnt/usb/report.pdf"), true},
        {"/tmp/history.sqlite", true},
        {"relative.sqlite", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vyx::storageMounted(c.path), c.withoutCard) << c.path;
    // Asking must not create the card's folder.
    EXPECT_FALSE(std::filesystem::exists(root.file("/mnt/sdcard")));

    root.markMounted("/mnt/sdcard");
    for (const auto &c : cases)
        EXPECT_TRUE(vyx::storageMounted(c.path)) << c.path;
}

} // namespace
