// Every test runs with a system log of its own (platform/logsink): a child
// process that logs with console fallback, as the device's programs do,
// lands in the test's log file, and there is no console to fall back to.

#include "temproot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

TEST(SystemLog, ChildLinesLandInTheTestsOwnLog)
{
    const char *file = std::getenv("VYX_TEST_SYSLOG");
    ASSERT_NE(file, nullptr);
    struct stat log{};
    ASSERT_EQ(stat("/dev/log", &log), 0);
    EXPECT_TRUE(S_ISSOCK(log.st_mode));
    EXPECT_NE(access("/dev/console", F_OK), 0);

    const std::string text = "console fallback probe " + std::to_string(getpid());
    const std::string command = "python3 -c \"import syslog; syslog.openlog('probe', syslog.LOG_CONS | "
                                "syslog.LOG_PID); syslog.syslog('" + text + "')\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (vyx::test::readFile(file).find(text) == std::string::npos && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string lines = vyx::test::readFile(file);
    EXPECT_NE(lines.find("probe["), std::string::npos) << lines;
    EXPECT_NE(lines.find(text + "\n"), std::string::npos) << lines;
}
