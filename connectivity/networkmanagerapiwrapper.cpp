/*
 * Puts the Awn library calls behind one interface in which a negative result means failure; the
 * file sends count 0 as a failure too. Init() comes first, then a service is announced and opened,
 * and the handle from OpenService() or OpenResultService() goes into the send, receive and close
 * calls. Announcing, opening and querying run through retried(), which blocks the calling thread
 * between tries; the other operations are not repeated here, so that is up to the caller. Failed
 * receives share a locked table of logged lines, which keeps a polling caller from flooding the
 * log.
 */
#include "networkmanagerapiwrapper.h"

#include "awnerror.h"
#include "awnfiletransfer.h"
#include "awnorder.h"
#include "awnservice.h"
#include "awntelegram.h"
#include "csyslogger.h"
#include "fixedtext.h"
#include "tcpcom.h"

#include <cstdio>
#include <thread>

namespace {

const char *const kResultTitle = "VYX-V Test Results";
const char *const kOrderServiceName = "_QXD_00000";
const auto kReceiveLogQuiet = std::chrono::seconds(60);

} // namespace

const char *const NetworkManagerAPIWrapper::kServiceKey = "VYXV-ORDER-SERVICE01";
const char *const NetworkManagerAPIWrapper::kResultServiceKey = "VYXV-RESULT-SERVICE1";

// Three tries with 1000 ms after each failure: a call through retried() that keeps failing sleeps
// three seconds on top of the time its calls take.
NetworkManagerAPIWrapper::NetworkManagerAPIWrapper()
    : m_retryCount(3)
    , m_retryDelay(1000)
{
}

// Runs `call` up to the retry count, pausing after every failed try (the
// last too); -54 when no try is made.
template <typename Call>
int NetworkManagerAPIWrapper::retried(Call call, const char *failureLine, const char *limitLine)
{
    int result = -AWN_E_INVALID_OPERATION;
    if (m_retryCount == 0)
        return result;
    for (int attempt = 0; attempt < m_retryCount; ++attempt) {
        result = call();
        // Zero and positive values both end the loop, because an opened service answers with its
        // handle. When all tries fail, the caller gets the code of the last one.
        if (result >= 0)
            return result;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        // The format must take %d, %s, %d, %d in this order, which the compiler cannot check for a
        // non-literal. Tries count from 0, so three failures log "Try 0 / 3" to "Try 2 / 3".
        CSysLogger::log(failureLine, result, AwnGetErrorText(result), attempt, int(m_retryCount));
#pragma GCC diagnostic pop
        if (m_retryDelay != 0)
            std::this_thread::sleep_for(std::chrono::seconds(m_retryDelay / 1000)
                                        + std::chrono::milliseconds(m_retryDelay % 1000));
    }
    CSysLogger::log("%s", limitLine);
    return result;
}

int NetworkManagerAPIWrapper::Init()
{
    CSysLogger::log("NetworkManagerAPIWrapper::Init: AWN Library Version: %d.%d", AwnGetVersionMajor(),
                    AwnGetVersionMinor());
    const int result = AwnInitCommunication(AWN_MODE_TCP, nullptr, 0, 0);
    // A failed start closes all services but still returns the code from the init call, so the
    // cleanup does not hide the cause.
    if (result < 0) {
        CSysLogger::log("NetworkManagerAPIWrapper::Init: Error, init communication: %d (%s)", result,
                        AwnGetErrorText(result));
        AwnCloseAllServices();
    }
    return result;
}

// Returns -1 for a missing text without calling the library, so such a call costs no retries and
// closes nothing.
int NetworkManagerAPIWrapper::AnnounceService(const char *did, const char *dloc, int count,
                                              const char *description, const char *codepage)
{
    if (!did || !dloc || !description || !codepage)
        return -1;
    const int result = retried(
        [&] { return AwnAnnounceService(did, dloc, '1', '1', count, kServiceKey, '1', 0, description, codepage); },
        "NetworkManagerAPIWrapper::AnnounceService: Error, announcing service: %d (%s). Try %d / %d",
        "NetworkManagerAPIWrapper::AnnounceService: Error, announcing service, retry limit reached.");
    // Once the retries are used up, every service is closed, not just this one: handles opened
    // earlier are no longer usable and the caller has to start again from Init().
    if (result < 0)
        AwnCloseAllServices();
    return result;
}

// The result is the handle for later calls. Unlike AnnounceService(), a failure here leaves other
// services as they are.
int NetworkManagerAPIWrapper::OpenService(const char *dloc, int count, const char *description, const char *codepage)
{
    if (!dloc || !description || !codepage)
        return -1;
    const int handle = retried(
        [&] {
            return AwnOpenService(kOrderServiceName, dloc, '1', '1', count, kServiceKey, '1', 0, description,
                                  codepage);
        },
        "NetworkManagerAPIWrapper::OpenService: Error, opening service: %d (%s). Try %d / %d",
        "NetworkManagerAPIWrapper::OpenService: Error, opening service, retry limit reached.");
    if (handle >= 0)
        CSysLogger::log("NetworkManagerAPIWrapper::OpenService: Connected to network manager on %s",
                        AwnGetManagerAddress());
    return handle;
}

// Opens a service named after the DId of the given order, with its own key and a fixed count of 9.
// The order is read again on every try, so it must stay valid until this returns.
int NetworkManagerAPIWrapper::OpenResultService(const char *dloc, AWN_C_CUSTSERV *order, const char *description,
                                                const char *codepage)
{
    if (!dloc || !order || !description || !codepage)
        return -1;
    return retried(
        [&] {
            return AwnOpenService(order->Order.DId, dloc, '1', '0', 9, kResultServiceKey, '0', 0, description,
                                  codepage);
        },
        "NetworkManagerAPIWrapper::OpenResultService: Error, opening service: %d (%s). Try %d / %d",
        "NetworkManagerAPIWrapper::OpenResultService: Error, opening service, retry limit reached.");
}

int NetworkManagerAPIWrapper::SendOrderQuery(int handle, const char *did)
{
    if (!did)
        return -1;
    return retried([&] { return AwnSendOrderQuery(handle, nullptr, -5, did); },
                   "NetworkManagerAPIWrapper::SendOrderQuery: Error, sending order query %d (%s). Try %d / %d",
                   "NetworkManagerAPIWrapper::SendOrderQuery: Error, sending order query, retry limit reached.");
}

int NetworkManagerAPIWrapper::SendDataQuery(int handle, const char *vehicleKey)
{
    if (!vehicleKey)
        return -1;
    return retried([&] { return AwnSendDataQuery(handle, '3', vehicleKey, 0); },
                   "NetworkManagerAPIWrapper::SendDataQuery: Error, sending data query %d (%s). Try %d / %d",
                   "NetworkManagerAPIWrapper::SendDataQuery: Error, sending data query, retry limit reached.");
}

// The format must take the code first and its text second. The finished line is the key of the
// table, so another code or another calling method has its own quiet period.
void NetworkManagerAPIWrapper::logReceiveError(const char *format, int code)
{
    char line[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(line, sizeof line, format, code, AwnGetErrorText(code));
#pragma GCC diagnostic pop
    // The steady clock keeps the quiet period right when the system time is changed.
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(m_receiveLogLock);
        auto it = m_receiveLogged.find(line);
        // The stored time moves only when a line is really logged. A failure repeated every 100 ms
        // is therefore logged at 0 s, dropped until just before 60 s and logged again at 60 s,
        // rather than silenced for as long as it lasts.
        if (it != m_receiveLogged.end() && now - it->second < kReceiveLogQuiet)
            return;
        m_receiveLogged[line] = now;
    }
    CSysLogger::log("%s", line);
}

// Works in two steps: a call without a record asks first, and only its 0 leads to the call that
// fills the record. The caller may use the record only when the result is 0 or more.
int NetworkManagerAPIWrapper::ReceiveOrder(int handle, AWN_C_CUSTSERV *record)
{
    if (!record)
        return -1;
    int result = AwnReceiveOrder(handle, nullptr, 0, '1', 0);
    if (result == 0) {
        result = AwnReceiveOrder(handle, record, 60, '1', 0);
        if (result < 0)
            logReceiveError("NetworkManagerAPIWrapper::ReceiveOrder: Error, receiving customer service (%d, %s)",
                            result);
    } else if (result != -AWN_E_RECEIVE) {
        // -AWN_E_RECEIVE skips this log and is just returned, so a polling caller can meet it on
        // every round without a log entry.
        logReceiveError("NetworkManagerAPIWrapper::ReceiveOrder: Error, %d (%s)", result);
    }
    return result;
}

// Fetches straight into the record, without the first step of ReceiveOrder() and without logging;
// the caller has to report a failure.
int NetworkManagerAPIWrapper::ReceiveCustomerService(int handle, AWN_C_CUSTSERV *record)
{
    if (!record)
        return -1;
    return AwnReceiveOrder(handle, record, 60, '1', 0);
}

int NetworkManagerAPIWrapper::SendMessage(int handle, const char *text, char severity, int number)
{
    if (!text)
        return -1;
    const int result = AwnSendMessage(handle, text, severity, number);
    if (result < 0)
        CSysLogger::log("NetworkManagerAPIWrapper::SendMessage: Error, %d (%s)", result, AwnGetErrorText(result));
    return result;
}

int NetworkManagerAPIWrapper::SendCustomerService(int handle, AWN_C_CUSTSERV *record)
{
    if (!record)
        return -1;
    return AwnSendOrder(handle, record);
}

// Sends the file under the order's Key5 and number. The library's result is passed on unchanged,
// so callers must test for less than 1 and not just for a negative value.
int NetworkManagerAPIWrapper::SendTestResult(int handle, AWN_C_CUSTSERV *order, const char *path)
{
    if (!order || !path)
        return -1;
    const int result = AwnSendFile(handle, '5', order->Key5, 'U', order->Number, kResultTitle, path);
    if (result < 1)
        CSysLogger::log("NetworkManagerAPIWrapper::SendTestResult: Error, sending results: %ld (%s)", long(result),
                        AwnGetErrorText(result));
    return result;
}

// Differs from SendTestResult() in what the file is tied to: OrderKey3 with number 0 instead of
// Key5 with the order's number. Here too, 0 counts as a failure.
int NetworkManagerAPIWrapper::SendVehicleHistoryUpdate(int handle, AWN_C_CUSTSERV *order, const char *path)
{
    if (!order || !path)
        return -1;
    const int result = AwnSendFile(handle, '3', order->Order.OrderKey3, 'I', 0, kResultTitle, path);
    if (result < 1)
        CSysLogger::log("NetworkManagerAPIWrapper::SendVehicleHistoryUpdate: Error, sending: %ld (%s)", long(result),
                        AwnGetErrorText(result));
    return result;
}

// Changes the caller's record in place and then sends it. If only the sending fails, the record
// keeps the new state and texts although the other side was not told.
int NetworkManagerAPIWrapper::UpdateOrderState(int handle, const char *dloc, const char *operatorName,
                                               AWN_C_CUSTSERV *record, char state)
{
    if (handle == 0 || !record)
        return -1;
    // A null dloc or operatorName keeps what the record already holds; OrderReceiver passes a null
    // operator for this reason.
    if (dloc)
        vyx::copyText(record->Order.DLoc, dloc);
    if (operatorName)
        vyx::copyText(record->Order.Operator, operatorName);
    // A state the library refuses ends the update before anything is sent, but the two texts above
    // are already replaced by then.
    int result = AwnSetOrderState(record, state);
    if (result < 0) {
        CSysLogger::log("NetworkManagerAPIWrapper::UpdateOrderState: Error setting order state %d (%s)", result,
                        AwnGetErrorText(result));
        return result;
    }
    // The completion fields are set after the state was accepted and before the send, so that they
    // travel in the same telegram as 'F'.
    if (state == 'F') {
        record->Order.CompletionCode = '4';
        record->Order.CompletionFlag = 1;
    }
    result = AwnSendOrder(handle, record);
    if (result < 0)
        CSysLogger::log("NetworkManagerAPIWrapper::UpdateOrderState: Error sending order %d (%s)", result,
                        AwnGetErrorText(result));
    return result;
}

// Handles one message per call and returns -1 when none is waiting, which is the usual case for a
// polling caller and is not logged.
int NetworkManagerAPIWrapper::PrintPendingMessage(int handle)
{
    const AWN_MESSAGE *message = AwnGetMessage(handle);
    if (!message)
        return -1;
    CSysLogger::log("Message No %d, Severity %c, received from %s/%s:", message->Number, message->Severity,
                    message->Sender, message->Receiver);
    CSysLogger::log("Message text: %s", message->Text);
    // The message is freed last because the log lines above read its fields; nothing may use the
    // pointer after this.
    return AwnFreeMessage(handle);
}

int NetworkManagerAPIWrapper::CloseSepcificService(int handle)
{
    const int result = AwnCloseService(handle);
    if (result < 0)
        CSysLogger::log("NetworkManagerAPIWrapper::CloseSepcificService: Error %d (%s)", result,
                        AwnGetErrorText(result));
    return result;
}

// Ends all services at once, so every handle given out before is void. OrderReceiver calls this
// before each new connection attempt and ignores the result.
int NetworkManagerAPIWrapper::CloseSystem()
{
    const int result = AwnCloseAllServices();
    if (result < 0)
        CSysLogger::log("NetworkManagerAPIWrapper::CloseSystem: Error %d (%s)", result, AwnGetErrorText(result));
    return result;
}
