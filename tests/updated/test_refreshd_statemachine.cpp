// The daemon's broker side and state machine in process over QuorixFake:
// subscriptions of start-up and of the step after the GUI's initialisation,
// the messages of each state change, the send templates, and the progress
// file read by the state step while a writer plays the installer.
#include "devicepath.h"
#include "eventually.h"
#include "logcapture.h"
#include "messageif.h"
#include "quorixfake.h"
#include "standintools.h"
#include "statemachine.h"
#include "temproot.h"
#include "updateconstants.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <thread>

using vyx::test::LogCapture;
using vyx::test::StandInTools;
using vyx::test::TempRoot;
using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

namespace {

// Only the ID and payload take part in equality. The header fields are the same for each message
// the daemon sends, so sent() checks them once and drops them here.
struct Sent
{
    uint32_t msgId;
    std::vector<uint8_t> payload;
    bool operator==(const Sent &o) const { return msgId == o.msgId && payload == o.payload; }
};

// Lets a failed comparison print readable messages. The 32 is fixed text, not read from the
// message, and bytes are cast to int so that they print as numbers: ID 38 with word(6) gives
// "(32,38) 6 0 0 0".
std::ostream &operator<<(std::ostream &out, const Sent &s)
{
    out << "(32," << s.msgId << ")";
    for (uint8_t b : s.payload)
        out << " " << int(b);
    return out;
}

// Builds a four-byte payload in the host's byte order, as the daemon's words are laid out. On a
// little-endian host word(4711) is 103, 18, 0, 0, because 4711 = 18 * 256 + 103.
std::vector<uint8_t> word(uint32_t value)
{
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// What the daemon sent, checked to carry the daemon's header.
std::vector<Sent> sent()
{
    std::vector<Sent> out;
    for (const quorixfake::SentMessage &m : quorixfake::sent()) {
        // EXPECT rather than ASSERT, since ASSERT macros need a function returning void. A wrong
        // header marks the test as failed, yet the message is still handed to the caller.
        EXPECT_EQ(m.header.syncWord, QUORIX_SYNC_WORD);
        EXPECT_EQ(m.header.appId, APP_ID_SYSTEM_CONTROL);
        EXPECT_EQ(m.header.sender, QUORIX_SENDER_UPDATER);
        EXPECT_EQ(m.header.payloadSize, m.payload.size());
        EXPECT_EQ(m.header.reserved1, 0u);
        EXPECT_EQ(m.header.reserved2, 0u);
        out.push_back({m.header.msgId, m.payload});
    }
    return out;
}

// Keeps the order of sending and still runs sent()'s header checks. Used where a state change in
// the same test adds update-active or reboot messages that are not of interest.
std::vector<Sent> stateMessages()
{
    std::vector<Sent> out;
    for (const Sent &s : sent())
        if (s.msgId == MSG_ID_SC_UPDATE_STATE)
            out.push_back(s);
    return out;
}

bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout = 5s)
{
    return refreshd::test::eventually(done, timeout);
}

// Two searches are needed because the match is case-sensitive: "Quorix_Unsubscribe" has a small
// "subscribe" and would not be found by the first one.
Calls subscriptionCalls()
{
    Calls out;
    for (const std::string &c : quorixfake::calls())
        if (c.find("Subscribe") != std::string::npos || c.find("Unsubscribe") != std::string::npos)
            out.push_back(c);
    return out;
}

// Seven pairs of application ID and message ID in the order of subscription. The leading space
// lets the text be appended either to the bare call name or after "49 1".
const std::string normalPairs = " 32 34 32 16 49 8 49 9 49 20 32 18 32 17";

// The state machine is static and outlives each test, while the board root, the fake broker's
// record and the log start fresh. Tests therefore set the state they need first instead of relying
// on what is left over.
class StateMachine : public ::testing::Test
{
protected:
    StateMachine() : tools(root.path() + "/.tools")
    {
        tools.makeEnvironment({"updateState=inactive"});
        // The progress file is created in this directory; without it, entering the update state
        // logs an error and no reading takes place.
        root.mkdir("/mnt/sdcard/.vyx5/log");
        quorixfake::reset();
        LogCapture::clear();
    }
    ~StateMachine() override
    {
        // A test that stops at a failed ASSERT can leave the thread running, and destroying a
        // joinable std::thread terminates the process. Leaving the update state ends the reading,
        // so the join can return.
        if (reader.joinable()) {
            SU_StateMachine::updateState(SU_STATE_IDLE);
            reader.join();
        }
    }

    std::string progressFile() const { return vyx::devicePath(UpdateConstants::PROGRESS_FILE); }

    // Enters the update state from idle, with nothing sent so far.
    void enterUpdate()
    {
        // Going through idle gives the same starting point whatever state the previous round left.
        // When this helper returns the progress file exists, so write() may be called before the
        // reader runs.
        SU_StateMachine::updateState(SU_STATE_IDLE);
        SU_StateMachine::updateState(SU_STATE_UPDATING);
        // Drops the update-active message that the change to updating has just sent, so later
        // comparisons see only what follows.
        quorixfake::reset();
    }

    // Runs one state step on its own thread, as the main loop would.
    void startReader()
    {
        // Must come before the thread starts: a true left from an earlier round would make
        // joinReader() stop waiting too early.
        readerDone = false;
        reader = std::thread([this] {
            SU_StateMachine::processStateMachine();
            readerDone = true;
        });
    }
    void joinReader()
    {
        // Waiting for the flag first turns a reading that hangs into a failure after 5 s. The
        // ASSERT then leaves the thread joinable for the destructor to end.
        ASSERT_TRUE(waitFor([this] { return readerDone.load(); })) << "the reading did not end";
        reader.join();
    }

    // Appends to the progress file as the installer does.
    void write(const std::string &records) const
    {
        // There is no O_CREAT on purpose: the daemon has to have made the file, and a missing one
        // fails the check below.
        const int fd = ::open(progressFile().c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, records.data(), records.size()), ssize_t(records.size()));
        ::close(fd);
    }

    // Members are built in this order, and tools takes its directory from root, so root has to
    // stay first.
    TempRoot root;
    StandInTools tools;
    std::thread reader;
    std::atomic<bool> readerDone{false};
};

} // namespace

TEST_F(StateMachine, SubscribesEverythingAtStartAndSwitchesAfterInitialisation)
{
    const struct
    {
        unsigned char debug;
        Calls atStart;
    } cases[] = {
        {0, {"Quorix_SubscribeToMsgIds 49 1" + normalPairs}},
        {1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.debug));
        quorixfake::reset();
        int fd = -1;
        ASSERT_EQ(SU_MessageIF::init(&fd, c.debug), 0);
        EXPECT_EQ(fd, quorixfake::descriptor());
        SU_StateMachine::init();
        EXPECT_EQ(SU_StateMachine::m_UpdaterState, SU_STATE_INIT);
        EXPECT_EQ(subscriptionCalls(), c.atStart);
        // Without debug the state machine must stay in its first state until the GUI reports its
        // initialisation. With debug nothing is subscribed at the start and one step is enough,
        // with no message injected.
        if (!c.debug) {
            SU_StateMachine::processStateMachine();
            EXPECT_EQ(SU_StateMachine::m_UpdaterState, SU_STATE_INIT) << "left state 1 before (49,1)";
            quorixfake::injectMessage(APP_ID_GUI, MSG_ID_GUI_INIT_DONE, nullptr, 0);
        }
        SU_StateMachine::processStateMachine();
        EXPECT_EQ(SU_StateMachine::m_UpdaterState, SU_STATE_IDLE);
        // The fake's record is not reset between the two steps, so the list grows: three calls
        // without debug, two with it.
        Calls expected = c.atStart;
        expected.push_back("Quorix_Unsubscribe 49 1");
        expected.push_back("Quorix_SubscribeToMsgIds" + normalPairs);
        EXPECT_EQ(subscriptionCalls(), expected);
        EXPECT_TRUE(sent().empty());
    }
}

TEST_F(StateMachine, EachStateChangeSendsItsMessage)
{
    const struct
    {
        tag_SU_UpdaterState_t from;
        tag_SU_UpdaterState_t to;
        std::vector<Sent> expected;
    } cases[] = {
        {SU_STATE_INIT, SU_STATE_UPDATING, {{MSG_ID_SC_UPDATE_ACTIVE, word(1)}}},
        {SU_STATE_IDLE, SU_STATE_UPDATING, {{MSG_ID_SC_UPDATE_ACTIVE, word(1)}}},
        {SU_STATE_UPDATING, SU_STATE_IDLE, {{MSG_ID_SC_UPDATE_ACTIVE, word(0)}}},
        {SU_STATE_UPDATING, SU_STATE_REBOOT, {{MSG_ID_SC_REBOOT_DEVICE, {}}}},
        {SU_STATE_IDLE, SU_STATE_REBOOT, {{MSG_ID_SC_REBOOT_DEVICE, {}}}},
        {SU_STATE_INIT, SU_STATE_IDLE, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        // Setting up the starting state sends messages and writes log lines of its own, which is
        // why both records are cleared before the change under test.
        SU_StateMachine::updateState(SU_STATE_IDLE);
        SU_StateMachine::updateState(c.from);
        quorixfake::reset();
        LogCapture::clear();
        SU_StateMachine::updateState(c.to);
        EXPECT_EQ(sent(), c.expected);
        EXPECT_EQ(SU_StateMachine::m_UpdaterState, c.to);
        EXPECT_EQ(LogCapture::count("UpdateService: updateState: " + std::to_string(c.to) + " \n"), 1);
    }
}

TEST_F(StateMachine, EverySendCarriesTheDaemonsHeader)
{
    SU_MessageIF::g_DeviceId = {4711};
    SU_MessageIF::g_SwVersion = {1, 2, 3, {0, 0}, 4};
    SU_MessageIF::g_HwVersion = {2, 5};
    // The failure message takes a pointer but must carry the value behind it, the word 4.
    tag_SC_UpdateError_t error = SC_UPDATE_ERROR_CONNECTION;
    SU_MessageIF::sendRebootDeviceMsg();
    SU_MessageIF::sendUpdateActiveMsg(true);
    SU_MessageIF::sendUpdateStateMsg(SC_UPDATE_STATE_REBOOT);
    SU_MessageIF::sendUpdateResultMsg(SC_UPDATE_RESULT_ROLLBACK);
    SU_MessageIF::sendUpdateFailureMsg(&error);
    // One call yields three messages, in the order device ID, software version, hardware version,
    // so six calls give eight entries.
    SU_MessageIF::sendSystemVersionsMsg();
    const std::vector<Sent> expected = {
        {MSG_ID_SC_REBOOT_DEVICE, {}},
        {MSG_ID_SC_UPDATE_ACTIVE, word(1)},
        {MSG_ID_SC_UPDATE_STATE, word(6)},
        {MSG_ID_SC_UPDATE_RESULT, word(2)},
        {MSG_ID_SC_UPDATE_ERROR, word(4)},
        {MSG_ID_SC_DEVICE_ID, word(4711)},
        {MSG_ID_SC_SW_VERSION, {1, 0, 2, 0, 3, 0, 0, 0, 4, 0, 0, 0}},
        {MSG_ID_SC_HW_VERSION, {2, 0, 5, 0}},
    };
    EXPECT_EQ(sent(), expected);
}

TEST_F(StateMachine, ProgressRecordsBecomeStatesUntilClose)
{
    const struct
    {
        // Each record is one character: a gives state 3, s gives 4, r gives 5, and c gives 6 and
        // ends the reading. "asrcas" thus yields 3, 4, 5, 6 and its last two characters are
        // dropped.
        std::vector<std::string> writes;   // apart in time
        std::vector<uint32_t> states;
    } cases[] = {
        {{"a", "c"}, {3, 6}},
        {{"ac"}, {3, 6}},
        {{"rc"}, {5, 6}},
        {{"s", "rc"}, {4, 5, 6}},
        {{"asrcas"}, {3, 4, 5, 6}},   // nothing after the close counts
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.writes.front());
        enterUpdate();
        startReader();
        for (const std::string &w : c.writes) {
            // Gives the reader time to wait on the file, so that separate entries arrive as
            // separate reads, unlike "ac" in one write.
            std::this_thread::sleep_for(50ms);
            write(w);
        }
        joinReader();
        std::vector<Sent> expected;
        for (uint32_t s : c.states)
            expected.push_back({MSG_ID_SC_UPDATE_STATE, word(s)});
        // Compares all messages, not just the states, so an extra update-active or reboot message
        // would fail too.
        EXPECT_EQ(sent(), expected);
        EXPECT_EQ(SU_StateMachine::m_UpdaterState, SU_STATE_UPDATING) << "a close does not change the state";
        EXPECT_FALSE(SU_StateMachine::m_FifoAllowed);
        // A result of -1 means that the file is gone; the text appears only if it is still there.
        EXPECT_EQ(::access(progressFile().c_str(), F_OK), -1) << "the file stays after the reading";
        // Once closed, later steps of the same update read nothing.
        SU_StateMachine::processStateMachine();
        SU_StateMachine::updateState(SU_STATE_IDLE);
    }
}

TEST_F(StateMachine, UnknownRecordsAreLoggedOneByOneAndSendNothing)
{
    for (const std::string records : {"x", "xyzxyzxyzxy"}) {
        SCOPED_TRACE(records);
        enterUpdate();
        LogCapture::clear();
        startReader();
        write(records);
        // Unknown records do not end the reading, so the log is the only sign of progress. The
        // longer text holds four x, hence four lines are awaited.
        ASSERT_TRUE(waitFor([&] {
            return LogCapture::count("UpdateService: received unknown updateState: x\n") ==
                   int(std::count(records.begin(), records.end(), 'x'));
        }));
        EXPECT_EQ(LogCapture::count("UpdateService: received unknown updateState: y\n"),
                  int(std::count(records.begin(), records.end(), 'y')));
        // No c was written, so only leaving the update state lets joinReader() succeed.
        SU_StateMachine::updateState(SU_STATE_IDLE);
        joinReader();
        EXPECT_TRUE(stateMessages().empty());
    }
}

TEST_F(StateMachine, RecordsWrittenBeforeTheReaderStartsAreRead)
{
    // The installer may start writing as soon as the state is 3, before the
    // main thread's next step.
    enterUpdate();
    write("a");
    startReader();
    write("c");
    joinReader();
    EXPECT_EQ(stateMessages(), (std::vector<Sent>{{MSG_ID_SC_UPDATE_STATE, word(3)}, {MSG_ID_SC_UPDATE_STATE, word(6)}}));
}

TEST_F(StateMachine, ARecordWrittenJustBeforeTheStateLeavesIsSent)
{
    enterUpdate();
    startReader();
    // Lets the reader settle into its wait. The state then changes right after the write, so the
    // reader has to take what is in the file before it stops.
    std::this_thread::sleep_for(30ms);
    write("r");
    SU_StateMachine::updateState(SU_STATE_REBOOT);
    joinReader();
    EXPECT_EQ(stateMessages(), (std::vector<Sent>{{MSG_ID_SC_UPDATE_STATE, word(5)}}));
    EXPECT_EQ(::access(progressFile().c_str(), F_OK), -1);
}

TEST_F(StateMachine, EveryUpdateReadsItsProgressAgain)
{
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        enterUpdate();
        // The close in the first round cleared this flag; entering the update state has to set it
        // again or the second round would read nothing.
        EXPECT_TRUE(SU_StateMachine::m_FifoAllowed);
        startReader();
        write("ac");
        joinReader();
        EXPECT_EQ(stateMessages().size(), 2u);
    }
}

TEST_F(StateMachine, AProgressFileThatCannotBeMadeStopsTheReading)
{
    ::rmdir(root.file("/mnt/sdcard/.vyx5/log").c_str());
    SU_StateMachine::updateState(SU_STATE_IDLE);
    SU_StateMachine::updateState(SU_STATE_UPDATING);
    EXPECT_TRUE(LogCapture::contains("UpdateService: Error, creating update state file\n"));
    EXPECT_FALSE(SU_StateMachine::m_FifoAllowed);
    // Called on the test's own thread, so a step that waited for records would hang the test here.
    EXPECT_EQ(SU_StateMachine::processStateMachine(), 0) << "the step returns at once";
}

TEST_F(StateMachine, AnIdleReaderWaitsWithoutSpinning)
{
    enterUpdate();
    // Zero stands for "not set yet". The thread publishes its own CPU clock before it starts
    // reading, and the clock is sampled only while that thread is alive.
    std::atomic<clockid_t> clock{0};
    readerDone = false;
    reader = std::thread([&] {
        clockid_t id;
        pthread_getcpuclockid(pthread_self(), &id);
        clock = id;
        SU_StateMachine::processStateMachine();
        readerDone = true;
    });
    ASSERT_TRUE(waitFor([&] { return clock.load() != 0; }));
    timespec before{};
    clock_gettime(clock, &before);
    std::this_thread::sleep_for(2s);
    timespec after{};
    clock_gettime(clock, &after);
    // The nanosecond difference may be negative and corrects the seconds: from 0.9 s to 1.1 s is 1
    // - 0.8 = 0.2.
    const double used = double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) / 1e9;
    // The limit is a tenth of the 2 s waited; a reader polling without a pause would use close to
    // the full 2 s.
    EXPECT_LT(used, 0.2) << "CPU seconds of the reading thread in 2 s";
    SU_StateMachine::updateState(SU_STATE_IDLE);
    joinReader();
}
