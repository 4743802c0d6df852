/*
 * Checks d_openlog and d_syslog through the captured system log and through the file that
 * VYX_LOG_FILE names. The capture is shared by the whole process, so the first test clears it
 * before it counts entries.
 */
#include "logcapture.h"
#include "temproot.h"
#include "wrenutils.h"

#include <gtest/gtest.h>

#include <unistd.h>

using vyx::test::LogCapture;

TEST(WrenUtils, OpensUnderTheIdentAndWritesFormattedLines)
{
    d_openlog("Updater");
    EXPECT_EQ(LogCapture::ident(), "Updater");
    LogCapture::clear();
    // The "%s" inside the argument must survive: the text is formatted once only.
    d_syslog(6, "UpdateService: state %d %s", 3, "x%sy");
    ASSERT_EQ(LogCapture::entries().size(), 1u);
    EXPECT_EQ(LogCapture::entries()[0].priority, 6);
    EXPECT_EQ(LogCapture::entries()[0].text, "UpdateService: state 3 x%sy");
}

TEST(WrenUtils, AlsoAppendsEachLineToTheLogFileWhenOneIsNamed)
{
    vyx::test::TempRoot root;
    const std::string file = root.file("/daemon.log");
    setenv("VYX_LOG_FILE", file.c_str(), 1);
    d_openlog("Updater");
    d_syslog(6, "UpdateService: state %d\n", 3);
    // A missing line end is added in the file, and an existing one is not doubled.
    d_syslog(6, "HostOps: no line end");
    unsetenv("VYX_LOG_FILE");
    d_syslog(6, "not in the file\n");
    const std::string prefix = "Updater[" + std::to_string(getpid()) + "]: ";
    EXPECT_EQ(vyx::test::readFile(file), prefix + "UpdateService: state 3\n" + prefix + "HostOps: no line end\n");
    EXPECT_TRUE(LogCapture::contains("not in the file"));
}
