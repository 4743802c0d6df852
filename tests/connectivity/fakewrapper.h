/*
 * Sending and opening calls are turned into a line of text, logged and answered by call(), while
 * the two receive calls pop scripted replies through take(). Tests fill the queues and set results
 * from their own thread while the code under test calls the interface; one mutex guards the log,
 * the results and the queues. Separately, Busy flags mark a service as occupied during receives
 * and state updates, and a second entry latches overlapped. Scripting has to come before the call
 * it should affect, since replies leave the queues in the order they were added.
 */
#pragma once
// A scripted INetworkManagerAPIWrapper for the order receiver and the
// controller: what each operation returns, the records the receive calls
// hand out, and a record of every call. Safe to call from the receiver's
// thread and the test's at once; it notes when they overlap on a service.

#include "asanetfakes.h"
#include "awnorder.h"
#include "inetworkmanagerapiwrapper.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace asatest {

class FakeWrapper : public INetworkManagerAPIWrapper
{
public:
    // A scripted receive: a record (result 0) or an error.
    struct Reply
    {
        // When this is not 0, take() returns it and leaves the caller's record untouched, so the
        // record stored beside it is never seen.
        int result = 0;
        AWN_C_CUSTSERV record{};
    };

    int Init() override { return call("Init"); }
    int AnnounceService(const char *did, const char *dloc, int count, const char *, const char *) override
    {
        return call("AnnounceService " + std::string(did) + " " + dloc + " " + std::to_string(count));
    }
    int OpenService(const char *dloc, int, const char *, const char *) override
    {
        // The default result 1 serves as the handle, and OpenResultService gives 2; Busy relies on
        // these two values to tell the services apart.
        return call("OpenService " + std::string(dloc), 1);
    }
    int OpenResultService(const char *dloc, AWN_C_CUSTSERV *order, const char *, const char *) override
    {
        return call("OpenResultService " + std::string(dloc) + " " + order->Key5, 2);
    }
    // A successful order query brings the standing orders, as a manager
    // answers it with every order of the device type.
    int SendOrderQuery(int handle, const char *did) override
    {
        const int result = call("SendOrderQuery " + std::to_string(handle) + " " + did);
        // Taken only after call() has returned, because call() locks the same non-recursive mutex.
        // The result read above decides whether the standing orders are queued, so a failed query
        // adds none.
        std::lock_guard<std::mutex> lock(m_lock);
        for (const AWN_C_CUSTSERV &record : m_standing) {
            if (result == 0)
                m_orders.push_back({0, record});
        }
        return result;
    }
    int SendDataQuery(int handle, const char *key) override
    {
        // Only logs the query. The answer must be queued with queueReply(), or the next receive
        // returns -6.
        return call("SendDataQuery " + std::to_string(handle) + " " + key);
    }
    int ReceiveOrder(int handle, AWN_C_CUSTSERV *record) override
    {
        Busy busy(this, handle);
        // Sleeps inside the Busy scope but without m_lock, so a longer pollCost widens the window
        // for detecting an overlap while other threads can still log calls and queue records.
        std::this_thread::sleep_for(pollCost);
        return take(m_orders, record, -18, "ReceiveOrder");
    }
    int ReceiveCustomerService(int handle, AWN_C_CUSTSERV *record) override
    {
        Busy busy(this, handle);
        return take(m_replies, record, -6, "ReceiveCustomerService");
    }
    int SendMessage(int handle, const char *text, char severity, int) override
    {
        return call("SendMessage " + std::to_string(handle) + " " + text + " " + severity);
    }
    int SendCustomerService(int handle, AWN_C_CUSTSERV *record) override
    {
        return call("SendCustomerService " + std::to_string(handle) + " " + record->Key3);
    }
    int SendTestResult(int handle, AWN_C_CUSTSERV *order, const char *) override
    {
        return call("SendTestResult " + std::to_string(handle) + " " + order->Key5, 100);
    }
    int SendVehicleHistoryUpdate(int handle, AWN_C_CUSTSERV *order, const char *) override
    {
        return call("SendVehicleHistoryUpdate " + std::to_string(handle) + " " + order->Order.OrderKey3, 100);
    }
    int UpdateOrderState(int handle, const char *dloc, const char *operatorName, AWN_C_CUSTSERV *record,
                         char state) override
    {
        Busy busy(this, handle);
        // Null pointers are logged as the word NULL, so a test can tell them from empty strings.
        const int result = call("UpdateOrderState " + std::to_string(handle) + " " + record->Key5 + " " + state + " "
                                + (dloc ? dloc : "NULL") + " " + (operatorName ? operatorName : "NULL"));
        // The caller's record changes only on success, and a null dloc keeps the location it
        // already had.
        if (result == 0) {
            if (dloc)
                copyText(record->Order.DLoc, dloc);
            AwnSetOrderState(record, state);
        }
        return result;
    }
    // Bypasses call(), so it leaves no log entry and setResult() cannot change its answer.
    int PrintPendingMessage(int) override { return -1; }
    int CloseSepcificService(int handle) override { return call("CloseSepcificService " + std::to_string(handle)); }
    int CloseSystem() override { return call("CloseSystem"); }

    // What the operation whose call text begins with `prefix` returns from now on.
    void setResult(const std::string &prefix, int result)
    {
        // Has no effect on ReceiveOrder and ReceiveCustomerService, which take their results from
        // the queues.
        std::lock_guard<std::mutex> lock(m_lock);
        m_results[prefix] = result;
    }
    void queueOrder(const AWN_C_CUSTSERV &record, int result = 0)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_orders.push_back({result, record});
    }
    // An order the manager knows: sent now and on every later order query.
    void addStandingOrder(const AWN_C_CUSTSERV &record)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_standing.push_back(record);
        // Queued at once as well as kept, so a successful order query before the first receive
        // makes the same order arrive twice.
        m_orders.push_back({0, record});
    }
    void queueReply(const AWN_C_CUSTSERV &record, int result = 0)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_replies.push_back({result, record});
    }
    std::vector<std::string> calls() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }
    // The calls that begin with `prefix`.
    std::vector<std::string> calls(const std::string &prefix) const
    {
        std::vector<std::string> list;
        // Works on the copy returned by calls(), which does its own locking; holding m_lock here
        // would deadlock.
        for (const std::string &c : calls()) {
            if (c.compare(0, prefix.size(), prefix) == 0)
                list.push_back(c);
        }
        return list;
    }
    void clearCalls()
    {
        // Clears the log only; results, standing orders and queued replies stay.
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.clear();
    }

    // Neither atomic nor guarded by m_lock, so set it before another thread starts receiving.
    std::chrono::milliseconds pollCost{0};
    // Two threads were inside calls on the same service at once.
    std::atomic<bool> overlapped{false};

private:
    class Busy
    {
    public:
        // Handle 2 uses the second flag and any other handle the first, so receives on handles 1
        // and 2 may run together without counting as an overlap.
        Busy(FakeWrapper *fake, int handle)
            : m_flag(fake->m_busy[handle == 2 ? 1 : 0])
            , m_fake(fake)
        {
            // exchange() sets the flag and returns its old value in one step, so of two threads
            // entering together one is sure to see true.
            if (m_flag.exchange(true))
                m_fake->overlapped = true;
        }
        ~Busy() { m_flag = false; }

    private:
        std::atomic<bool> &m_flag;
        FakeWrapper *m_fake;
    };

    int call(const std::string &text, int success = 0)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.push_back(text);
        // The map is sorted and the first match wins, so a short prefix hides longer ones: with
        // "OpenService" set to -1 and "OpenService B" set to 3, opening B returns -1.
        for (const auto &[prefix, result] : m_results) {
            if (text.compare(0, prefix.size(), prefix) == 0)
                return result;
        }
        return success;
    }
    int take(std::deque<Reply> &queue, AWN_C_CUSTSERV *record, int none, const char *name)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.push_back(name);
        // An empty queue is a normal poll without data: the call is still logged and the record is
        // not written.
        if (queue.empty())
            return none;
        const Reply reply = queue.front();
        queue.pop_front();
        if (reply.result == 0)
            *record = reply.record;
        return reply.result;
    }

    mutable std::mutex m_lock;
    std::map<std::string, int> m_results;
    std::deque<Reply> m_orders;
    std::vector<AWN_C_CUSTSERV> m_standing;
    std::deque<Reply> m_replies;
    std::vector<std::string> m_calls;
    std::atomic<bool> m_busy[2] = {{false}, {false}};
};

} // namespace asatest
