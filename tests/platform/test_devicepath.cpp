/*
 * Checks how VYX_ROOT is put in front of device paths. The first test sets or unsets the variable
 * for each row before it calls devicePath; the second checks that a TempRoot supplies the root
 * while it lives and gives back the earlier value. Both change the environment of the whole
 * process and unset the variable at the end.
 */
#include "devicepath.h"
#include "temproot.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *root; // nullptr: VYX_ROOT unset
    const char *path;
    const char *expected;
};

TEST(DevicePath, MapsAbsoluteDevicePathsOnly)
{
    // The slash between root and path is never doubled: "/tmp/r/" with "/dev/mtd3" gives
    // "/tmp/r/dev/mtd3". Paths below "/qml/" stay as they are, but "/qmlx/file" is mapped, so the
    // match must include the closing slash.
    const Case cases[] = {
        {nullptr, "/mnt/sdcard/.vyx5/log/wifi.log", "/mnt/sdcard/.vyx5/log/wifi.log"},
        {"", "/etc/wifi_control.sh", "/etc/wifi_control.sh"},
        {"/tmp/r", "/mnt/sdcard/.vyx5/log/wifi.log", "/tmp/r/mnt/sdcard/.vyx5/log/wifi.log"},
        {"/tmp/r/", "/dev/mtd3", "/tmp/r/dev/mtd3"},
        {"/", "/proc/cmdline", "/proc/cmdline"},
        {"/tmp/r", "qxd_mdb.sqlite", "qxd_mdb.sqlite"},
        {"/tmp/r", "../../../ImageProcessing/Data/params.xml", "../../../ImageProcessing/Data/params.xml"},
        {"/tmp/r", "i18n/vyx5_de_DE", "i18n/vyx5_de_DE"},
        {"/tmp/r", ":/SQL/v2/create.sql", ":/SQL/v2/create.sql"},
        {"/tmp/r", "qrc:/qml/Vyx5MainWindow.qml", "qrc:/qml/Vyx5MainWindow.qml"},
        {"/tmp/r", "/qml/Vyx5GUI.qml", "/qml/Vyx5GUI.qml"},
        {"/tmp/r", "/qmlx/file", "/tmp/r/qmlx/file"},
        {"/tmp/r", "", ""},
    };
    for (const Case &c : cases) {
        if (c.root)
            setenv("VYX_ROOT", c.root, 1);
        else
            unsetenv("VYX_ROOT");
        EXPECT_EQ(vyx::devicePath(c.path), c.expected) << "root " << (c.root ? c.root : "(unset)") << " path " << c.path;
    }
    unsetenv("VYX_ROOT");
}

TEST(DevicePath, TempRootSetsAndRestoresTheRoot)
{
    // A value set beforehand tells restoring apart from merely unsetting.
    setenv("VYX_ROOT", "/before", 1);
    {
        vyx::test::TempRoot root;
        EXPECT_EQ(vyx::deviceRoot(), root.path());
        EXPECT_EQ(vyx::devicePath("/mnt/usb/x"), root.file("/mnt/usb/x"));
    }
    EXPECT_EQ(vyx::deviceRoot(), "/before");
    unsetenv("VYX_ROOT");
}

} // namespace
