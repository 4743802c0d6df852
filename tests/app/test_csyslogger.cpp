/*
 * Races eight threads into the first use of the logger, then checks what reached the captured
 * syslog: a single opening with its settings, and the text and priority of each later entry.
 */
#include "csyslogger.h"
#include "logcapture.h"

#include <gtest/gtest.h>
#include <syslog.h>
#include <thread>
#include <vector>

using vyx::test::LogCapture;

// One test: the log opens once per process, so the order of the steps matters.
TEST(CSysLogger, OpensOnceFromAnyThreadAndKeepsForeignTextsVerbatim)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i] { CSysLogger::log("thread %d", i); });
    for (std::thread &t : threads)
        t.join();

    EXPECT_EQ(LogCapture::openCount(), 1);
    EXPECT_EQ(LogCapture::ident(), "GUI");
    EXPECT_EQ(LogCapture::option(), LOG_CONS | LOG_ODELAY);
    EXPECT_EQ(LogCapture::facility(), LOG_USER);
    EXPECT_EQ(LogCapture::entries().size(), 8u);

    LogCapture::clear();
    // Used as the format itself, this text would have its %s and %n taken as conversions. Passed
    // as an argument it arrives unchanged, with LOG_INFO when no priority is given.
    const char *fromQml = "100% done %s %n";
    CSysLogger::log("%s", fromQml);
    CSysLogger::log(LOG_WARNING, "Settings: Version read: %s", "1.7");
    ASSERT_EQ(LogCapture::entries().size(), 2u);
    EXPECT_EQ(LogCapture::entries()[0].text, fromQml);
    EXPECT_EQ(LogCapture::entries()[0].priority, LOG_INFO);
    EXPECT_EQ(LogCapture::entries()[1].text, "Settings: Version read: 1.7");
    EXPECT_EQ(LogCapture::entries()[1].priority, LOG_WARNING);
    EXPECT_EQ(LogCapture::openCount(), 1);
}
