// The wrapper against a fake of the workshop-network library's functions,
// linked in their place: scripted results, a record of the calls.

#include "networkmanagerapiwrapper.h"

#include "awnfiletransfer.h"
#include "awnorder.h"
#include "awnservice.h"
#include "awntelegram.h"
#include "logcapture.h"
#include "tcpcom.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

using vyx::test::LogCapture;

namespace {

// Results each function returns in turn (0 once the script is used up), and
// every call with the arguments that matter.
std::map<std::string, std::deque<int>> g_results;
std::vector<std::string> g_calls;
// AwnGetMessage hands out a pointer to this one object while g_hasMessage is true. AwnFreeMessage
// only clears the flag, so a test refills the contents before raising the flag again.
AWN_MESSAGE g_message;
bool g_hasMessage = false;

// Every recording fake ends here. The call is stored first, then the function's script gives up
// its front value, so a call is on record whatever it returns. With {-6, 3} scripted for
// AwnOpenService, the first call returns -6, the second 3 and a third would return 0.
int next(const std::string &call)
{
    // The script is found by the text before the first parenthesis, so the keys in g_results must
    // match the function names written in the fakes exactly.
    const std::string name = call.substr(0, call.find('('));
    g_calls.push_back(call);
    // The lookup creates an empty script for a name that was never scripted, which then counts as
    // success with 0.
    auto &script = g_results[name];
    if (script.empty())
        return 0;
    const int result = script.front();
    script.pop_front();
    return result;
}

// Building a std::string from a null pointer is undefined, and the wrapper does pass NULL for some
// arguments. The word makes such an argument visible in the expected call texts.
std::string text(const char *s)
{
    return s ? s : "NULL";
}

} // namespace

int AwnInitCommunication(int mode, const char *address, int timeoutMs, int extra)
{
    return next("AwnInitCommunication(" + std::to_string(mode) + "," + text(address) + "," + std::to_string(timeoutMs)
                + "," + std::to_string(extra) + ")");
}
int AwnGetVersionMajor(void) { return 6; }
int AwnGetVersionMinor(void) { return 0; }
const char *AwnGetManagerAddress(void) { return "127.0.0.1"; }
int AwnCloseAllServices(void) { return next("AwnCloseAllServices()"); }
int AwnCloseService(int handle) { return next("AwnCloseService(" + std::to_string(handle) + ")"); }

// Shared text form for announcing and opening, which take the same arguments. Both callers drop
// the time_t, so an expected string never depends on it. The char arguments are appended as
// characters: '1' shows as 1.
static std::string logon(const char *op, const char *name, const char *id, char a, char b, int count, const char *key,
                         char flag, const char *description, const char *codepage)
{
    return std::string(op) + "(" + text(name) + "," + text(id) + "," + a + "," + b + "," + std::to_string(count) + ","
           + text(key) + "," + flag + "," + text(description) + "," + text(codepage) + ")";
}

int AwnAnnounceService(const char *name, const char *id, char a, char b, int count, const char *key, char flag,
                       time_t, const char *description, const char *codepage)
{
    return next(logon("AwnAnnounceService", name, id, a, b, count, key, flag, description, codepage));
}
int AwnOpenService(const char *name, const char *id, char a, char b, int count, const char *key, char flag, time_t,
                   const char *description, const char *codepage)
{
    return next(logon("AwnOpenService", name, id, a, b, count, key, flag, description, codepage));
}
int AwnSendOrderQuery(int handle, const char *orderKey, int number, const char *did)
{
    return next("AwnSendOrderQuery(" + std::to_string(handle) + "," + text(orderKey) + "," + std::to_string(number)
                + "," + text(did) + ")");
}
int AwnSendDataQuery(int handle, char subtype, const char *key, time_t)
{
    return next("AwnSendDataQuery(" + std::to_string(handle) + "," + subtype + "," + text(key) + ")");
}
// The record is noted only as present or NULL, which is enough to tell the probing call from the
// real one. Nothing is written into it, so a successful receive leaves the test's record as it
// was.
int AwnReceiveOrder(int handle, AWN_C_CUSTSERV *rec, int timeoutSec, char requestChar, time_t)
{
    return next("AwnReceiveOrder(" + std::to_string(handle) + "," + (rec ? "rec" : "NULL") + ","
                + std::to_string(timeoutSec) + "," + requestChar + ")");
}
int AwnSendMessage(int handle, const char *message, char severity, int number)
{
    return next("AwnSendMessage(" + std::to_string(handle) + "," + text(message) + "," + severity + ","
                + std::to_string(number) + ")");
}
// The fields are read at the moment of the call, so the text shows what the wrapper had put into
// the record by then. The record is dereferenced unchecked: a null one must be turned away before
// it gets here.
int AwnSendOrder(int handle, AWN_C_CUSTSERV *rec)
{
    return next("AwnSendOrder(" + std::to_string(handle) + "," + rec->Order.DLoc + "," + rec->Order.Operator + ","
                + rec->Order.State + "," + rec->Order.CompletionCode + "," + std::to_string(rec->Order.CompletionFlag)
                + ")");
}
// The state is stored in the record even when the script makes the call fail. The AwnSendOrder
// text that follows a successful call therefore shows the new state.
int AwnSetOrderState(AWN_C_CUSTSERV *rec, char state)
{
    rec->Order.State = state;
    return next(std::string("AwnSetOrderState(") + state + ")");
}
int AwnSendFile(int handle, char subtype, const char *key, char type, int number, const char *title, const char *path)
{
    return next("AwnSendFile(" + std::to_string(handle) + "," + subtype + "," + text(key) + "," + type + ","
                + std::to_string(number) + "," + text(title) + "," + text(path) + ")");
}
// Looking for a message is not recorded, so a test that finds none sees an empty call list. The
// handle plays no part in the answer.
AWN_MESSAGE *AwnGetMessage(int) { return g_hasMessage ? &g_message : nullptr; }
int AwnFreeMessage(int handle)
{
    g_hasMessage = false;
    return next("AwnFreeMessage(" + std::to_string(handle) + ")");
}

namespace {

// Each test gets a new fixture object and so a new wrapper and record, but the scripts, the calls,
// the message flag and the captured log are global and outlive it. SetUp has to reset them, or one
// test's leftovers would appear in the next one's exact comparisons.
class WrapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_results.clear();
        g_calls.clear();
        g_hasMessage = false;
        LogCapture::clear();
        // Keeps the retry tests short. The timing check in the OpenService test is built on this
        // value: three pauses of 20 ms make its 60 ms.
        m_wrapper.setRetryDelay(20);
        // Fields that are not set below start out cleared, so the strings are terminated and the
        // completion fields hold no stray values.
        m_record = AWN_C_CUSTSERV{};
        // These values come back in the expected calls: sub-type, Key5 and number when a test
        // result is sent, OrderKey3 when the history is updated, DId as the name of the result
        // service, and Operator when an update passes none.
        m_record.SubType = '5';
        std::strcpy(m_record.Key5, "A1001");
        m_record.Number = 7;
        std::strcpy(m_record.Order.DId, "AWNTXQR000");
        std::strcpy(m_record.Order.OrderKey3, "M-AB 123");
        std::strcpy(m_record.Order.Operator, "Vorher");
    }

    NetworkManagerAPIWrapper m_wrapper;
    AWN_C_CUSTSERV m_record;
};

TEST_F(WrapperTest, OpenServiceFailingEveryTryLogsEachTryPausesAndGivesUp)
{
    g_results["AwnOpenService"] = {-9, -9, -9};
    // The steady clock cannot be set back or forward while the test runs, so the measured pause is
    // reliable.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_wrapper.OpenService("VYXV1", 9, "VYX-V asanetwork service", "65001"), -9);
    // A pause after each of the three tries, the last included.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
    const std::string call = "AwnOpenService(_QXD_00000,VYXV1,1,1,9,VYXV-ORDER-SERVICE01,1,VYX-V asanetwork service,65001)";
    EXPECT_EQ(g_calls, std::vector<std::string>(3, call));
    // The whole log is compared, so an extra line would fail too. Tries are counted from 0, which
    // makes "Try 2 / 3" the last one, followed by a single closing line.
    EXPECT_EQ(LogCapture::lines(), (std::vector<std::string>{
        "NetworkManagerAPIWrapper::OpenService: Error, opening service: -9 (can't connect socket). Try 0 / 3",
        "NetworkManagerAPIWrapper::OpenService: Error, opening service: -9 (can't connect socket). Try 1 / 3",
        "NetworkManagerAPIWrapper::OpenService: Error, opening service: -9 (can't connect socket). Try 2 / 3",
        "NetworkManagerAPIWrapper::OpenService: Error, opening service, retry limit reached.",
    }));
}

TEST_F(WrapperTest, OpenServiceSucceedingOnALaterTryReturnsTheHandle)
{
    // One failure, then a handle. The script would go on to return 0, so the count of two calls
    // shows that the loop stops at the first success.
    g_results["AwnOpenService"] = {-6, 3};
    EXPECT_EQ(m_wrapper.OpenService("VYXV1", 9, "d", "65001"), 3);
    EXPECT_EQ(g_calls.size(), 2u);
    EXPECT_TRUE(LogCapture::contains("NetworkManagerAPIWrapper::OpenService: Connected to network manager on 127.0.0.1"));
}

TEST_F(WrapperTest, AnnounceExhaustedClosesAllServices)
{
    g_results["AwnAnnounceService"] = {-6, -6, -6};
    EXPECT_EQ(m_wrapper.AnnounceService("AWNTXQR000", "VYXV1", 9, "d", "65001"), -6);
    // An assertion that ends the test, since the lines below index up to g_calls[3]. The four
    // calls are three tries and one closing call.
    ASSERT_EQ(g_calls.size(), 4u);
    EXPECT_EQ(g_calls[0], "AwnAnnounceService(AWNTXQR000,VYXV1,1,1,9,VYXV-ORDER-SERVICE01,1,d,65001)");
    EXPECT_EQ(g_calls[3], "AwnCloseAllServices()");
    EXPECT_TRUE(LogCapture::contains("NetworkManagerAPIWrapper::AnnounceService: Error, announcing service, retry limit reached."));
}

TEST_F(WrapperTest, RetriedQueriesAndResultServicePassTheirArguments)
{
    // Nothing is scripted, so each call succeeds with 0 at once and leaves exactly one entry. The
    // order query goes out with no order key and the number -5; the result service takes its name
    // from the record's DId.
    EXPECT_EQ(m_wrapper.SendOrderQuery(2, "AWNTXQR000"), 0);
    EXPECT_EQ(m_wrapper.SendDataQuery(2, "M-AB 123"), 0);
    EXPECT_EQ(m_wrapper.OpenResultService("VYXV1", &m_record, "d", "65001"), 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{
        "AwnSendOrderQuery(2,NULL,-5,AWNTXQR000)",
        "AwnSendDataQuery(2,3,M-AB 123)",
        "AwnOpenService(AWNTXQR000,VYXV1,1,0,9,VYXV-RESULT-SERVICE1,0,d,65001)",
    }));
}

TEST_F(WrapperTest, InitFailingClosesAllServices)
{
    g_results["AwnInitCommunication"] = {-2};
    EXPECT_EQ(m_wrapper.Init(), -2);
    // The order matters: the failed initialisation comes first, then the clean-up call. The
    // cleaning call itself returns 0, so the -2 above shows that Init returns the first error and
    // not the result of closing.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"AwnInitCommunication(0,NULL,0,0)", "AwnCloseAllServices()"}));
    EXPECT_EQ(LogCapture::lines(), (std::vector<std::string>{
        "NetworkManagerAPIWrapper::Init: AWN Library Version: 6.0",
        "NetworkManagerAPIWrapper::Init: Error, init communication: -2 (can't create socket or file)",
    }));
}

TEST_F(WrapperTest, ReceiveOrderProbesFirstAndLogsARepeatedErrorOnce)
{
    struct Case
    {
        std::deque<int> script;
        int result;
        size_t calls;
        std::vector<std::string> log;
    };
    // A probe that returns -18 ends the call silently, and one that returns -13 ends it with a log
    // line. Only after a probe of 0 does the second, real receive happen, and its result is the
    // one returned, as with {0, -19}.
    const Case cases[] = {
        {{-18}, -18, 1, {}},
        {{0, 0}, 0, 2, {}},
        {{0, -19}, -19, 2, {"NetworkManagerAPIWrapper::ReceiveOrder: Error, receiving customer service (-19, disconnect from network manager)"}},
        {{-13}, -13, 1, {"NetworkManagerAPIWrapper::ReceiveOrder: Error, -13 (service is not connected)"}},
    };
    for (const Case &c : cases) {
        // A new wrapper for each case, so that an error remembered from the case before cannot
        // decide which lines are logged in this one.
        NetworkManagerAPIWrapper wrapper;
        for (int round = 0; round < 3; ++round) {
            g_calls.clear();
            // The script is used up by each round and must be filled again, otherwise the second
            // round would get 0 from every call.
            g_results["AwnReceiveOrder"] = c.script;
            EXPECT_EQ(wrapper.ReceiveOrder(4, &m_record), c.result);
            ASSERT_EQ(g_calls.size(), c.calls);
            // The probe passes no record and a timeout of 0, so it does not wait. Only the second
            // call brings the record and the 60 seconds.
            EXPECT_EQ(g_calls[0], "AwnReceiveOrder(4,NULL,0,1)");
            if (c.calls > 1) {
                EXPECT_EQ(g_calls[1], "AwnReceiveOrder(4,rec,60,1)");
            }
        }
        // Three rounds, one line: a dead connection is polled ten times a second.
        EXPECT_EQ(LogCapture::lines(), c.log);
        // SetUp clears the log once for the whole test, so each case must clear it for the next.
        LogCapture::clear();
    }
}

TEST_F(WrapperTest, UpdateOrderState)
{
    // A NULL operator keeps the record's; the location is cut to 10; a
    // finished order goes with completion '4' and its flag.
    EXPECT_EQ(m_wrapper.UpdateOrderState(2, "VYXV123456789", nullptr, &m_record, 'F'), 0);
    // The state is set before the order is sent. "VYXV123456789" has 13 characters, of which
    // "VYXV123456" arrives.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"AwnSetOrderState(F)", "AwnSendOrder(2,VYXV123456,Vorher,F,4,1)"}));

    g_calls.clear();
    // The steps share m_record, so their order counts. The null location leaves the one from the
    // first call in place, and state 'A' does not reset the completion '4' and flag 1 that 'F'
    // left behind.
    EXPECT_EQ(m_wrapper.UpdateOrderState(2, nullptr, "Meister", &m_record, 'A'), 0);
    EXPECT_EQ(g_calls.back(), "AwnSendOrder(2,VYXV123456,Meister,A,4,1)");

    g_calls.clear();
    // When the state cannot be set, the error is returned and the order is not sent, hence the
    // single call.
    g_results["AwnSetOrderState"] = {-1};
    EXPECT_EQ(m_wrapper.UpdateOrderState(2, nullptr, nullptr, &m_record, 'X'), -1);
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_TRUE(LogCapture::contains("NetworkManagerAPIWrapper::UpdateOrderState: Error setting order state -1 (parameter not valid)"));

    g_calls.clear();
    // A handle of 0 and a null record are both turned away before the library is reached.
    EXPECT_EQ(m_wrapper.UpdateOrderState(0, "VYXV1", "Meister", &m_record, 'A'), -1);
    EXPECT_EQ(m_wrapper.UpdateOrderState(2, "VYXV1", "Meister", nullptr, 'A'), -1);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(WrapperTest, FilesGoUnderTheOrderAndUnderThePlate)
{
    // Both methods go through AwnSendFile and so draw on one script in turn: the test result gets
    // 2048, the history update -19. A positive result is handed back unchanged and not logged.
    g_results["AwnSendFile"] = {2048, -19};
    EXPECT_EQ(m_wrapper.SendTestResult(3, &m_record, "/r.xml"), 2048);
    EXPECT_EQ(m_wrapper.SendVehicleHistoryUpdate(3, &m_record, "/r.xml"), -19);
    // The same record gives two different addresses: its own sub-type, Key5 and number with type
    // U, or sub-type 3, the plate in OrderKey3 and number 0 with type I.
    EXPECT_EQ(g_calls, (std::vector<std::string>{
        "AwnSendFile(3,5,A1001,U,7,VYX-V Test Results,/r.xml)",
        "AwnSendFile(3,3,M-AB 123,I,0,VYX-V Test Results,/r.xml)",
    }));
    EXPECT_EQ(LogCapture::lines(), (std::vector<std::string>{
        "NetworkManagerAPIWrapper::SendVehicleHistoryUpdate: Error, sending: -19 (disconnect from network manager)"}));
}

TEST_F(WrapperTest, PendingMessageIsLoggedAndFreed)
{
    // With no message waiting the result is -1. The exact lists at the end also show that this
    // call neither logged nor freed anything.
    EXPECT_EQ(m_wrapper.PrintPendingMessage(5), -1);
    g_message = AWN_MESSAGE{};
    g_message.Number = 12;
    g_message.Severity = 'W';
    std::strcpy(g_message.Sender, "NETMAN");
    std::strcpy(g_message.Receiver, "VYXV1");
    std::strcpy(g_message.Text, "Bitte melden");
    g_hasMessage = true;
    EXPECT_EQ(m_wrapper.PrintPendingMessage(5), 0);
    EXPECT_EQ(LogCapture::lines(), (std::vector<std::string>{"Message No 12, Severity W, received from NETMAN/VYXV1:",
                                                             "Message text: Bitte melden"}));
    // The message is freed once, under the handle it was fetched with.
    EXPECT_EQ(g_calls, std::vector<std::string>{"AwnFreeMessage(5)"});
}

TEST_F(WrapperTest, NeededNullArgumentsGiveMinusOneBeforeAnyCall)
{
    // Each entry passes exactly one null and otherwise usable arguments, so a -1 can only be due
    // to that one. A new method with required pointers needs an entry for each of them.
    const std::function<int()> calls[] = {
        [&] { return m_wrapper.AnnounceService(nullptr, "L", 9, "d", "c"); },
        [&] { return m_wrapper.AnnounceService("D", nullptr, 9, "d", "c"); },
        [&] { return m_wrapper.AnnounceService("D", "L", 9, nullptr, "c"); },
        [&] { return m_wrapper.AnnounceService("D", "L", 9, "d", nullptr); },
        [&] { return m_wrapper.OpenService(nullptr, 9, "d", "c"); },
        [&] { return m_wrapper.OpenService("L", 9, nullptr, "c"); },
        [&] { return m_wrapper.OpenService("L", 9, "d", nullptr); },
        [&] { return m_wrapper.OpenResultService(nullptr, &m_record, "d", "c"); },
        [&] { return m_wrapper.OpenResultService("L", nullptr, "d", "c"); },
        [&] { return m_wrapper.SendOrderQuery(1, nullptr); },
        [&] { return m_wrapper.SendDataQuery(1, nullptr); },
        [&] { return m_wrapper.ReceiveOrder(1, nullptr); },
        [&] { return m_wrapper.ReceiveCustomerService(1, nullptr); },
        [&] { return m_wrapper.SendMessage(1, nullptr, 'M', 1); },
        [&] { return m_wrapper.SendCustomerService(1, nullptr); },
        [&] { return m_wrapper.SendTestResult(1, nullptr, "/r.xml"); },
        [&] { return m_wrapper.SendTestResult(1, &m_record, nullptr); },
        [&] { return m_wrapper.SendVehicleHistoryUpdate(1, nullptr, "/r.xml"); },
        [&] { return m_wrapper.SendVehicleHistoryUpdate(1, &m_record, nullptr); },
    };
    // The unscripted fakes would return 0, so the -1 must come from the wrapper's own check.
    for (const auto &call : calls)
        EXPECT_EQ(call(), -1);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(LogCapture::lines().empty());
}

} // namespace
