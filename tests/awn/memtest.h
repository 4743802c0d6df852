#pragma once
// The fixture of the tests that run the library over the memory transport:
// the transport installed and initialised for each test, every service
// closed and the real driver back after it.

#include "awnservice.h"
#include "tcpcom.h"

#include "memtransport.h"

#include <gtest/gtest.h>

namespace awntest {

class MemTransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        memInstall();
        ASSERT_EQ(AwnInitCommunication(0, nullptr, 0, 0), 0);
    }
    void TearDown() override
    {
        AwnCloseAllServices();
        CommExit();
        memRemove();
    }
};

} // namespace awntest
