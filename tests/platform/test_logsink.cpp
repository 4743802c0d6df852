// Every test runs with a system log of its own (platform/logsink): a child
// process that logs with console fallback, as the device's programs do,
// lands in the test's log file, and there is no console to fall back to;
// and every test that the build registers runs so.

#include "temproot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// A test registered by hand instead of through the helpers would log to the
// machine's console: each registered test's command starts with the sink.
TEST(SystemLog, EveryRegisteredTestRunsWithTheSink)
{
    const char *build = std::getenv("VYX_BINARY_DIR");
    const char *source = std::getenv("VYX_SOURCE_DIR");
    ASSERT_NE(build, nullptr);
    ASSERT_NE(source, nullptr);
    // add_test([=[<name>]=] "<command>" ...) in CTest's files.
    const std::string command = "]=] \"" + std::string(source) + "/platform/logsink/with-log-sink\" ";
    int tests = 0;
    std::string without;
    std::error_code error;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(
             build, std::filesystem::directory_options::skip_permission_denied, error)) {
        if (entry.path().filename() != "CTestTestfile.cmake")
            continue;
        std::ifstream file(entry.path());
        for (std::string line; std::getline(file, line);) {
            if (line.rfind("add_test(", 0) != 0)
                continue;
            ++tests;
            if (line.find(command) == std::string::npos)
                without += line.substr(0, line.find("]=]")) + "\n";
        }
    }
    EXPECT_FALSE(error) << error.message();
    EXPECT_GT(tests, 1);
    EXPECT_EQ(without, "");
}
