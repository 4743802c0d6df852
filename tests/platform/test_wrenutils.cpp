#include "logcapture.h"
#include "wrenutils.h"

#include <gtest/gtest.h>

using vyx::test::LogCapture;

TEST(WrenUtils, OpensUnderTheIdentAndWritesFormattedLines)
{
    d_openlog("Updater");
    EXPECT_EQ(LogCapture::ident(), "Updater");
    LogCapture::clear();
    d_syslog(6, "UpdateService: state %d %s", 3, "x%sy");
    ASSERT_EQ(LogCapture::entries().size(), 1u);
    EXPECT_EQ(LogCapture::entries()[0].priority, 6);
    EXPECT_EQ(LogCapture::entries()[0].text, "UpdateService: state 3 x%sy");
}
