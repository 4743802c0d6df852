/*
 * Polls the network manager for orders on a worker thread and keeps the controller's order array
 * up to date. run() hands each received record to processOrder(), which adds, replaces or removes
 * an entry under the shared lock and then signals the new count. When the connection is lost,
 * reconnect() empties the list and repeats the whole start sequence with growing pauses.
 * shareWith() and init() must be called before run(); stop() takes effect at the next check of the
 * flag.
 */
#include "orderreceiver.h"

#include "awnorder.h"
#include "csyslogger.h"
#include "happensbefore.h"
#include "inetworkmanagerapiwrapper.h"

#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Both the rhythm of polling and the longest single sleep, so a stop is noticed within about this
// time during a pause.
const int kPollMs = 100;
const int kFirstRetryMs = 5000;
const int kLongestRetryMs = 60000;
const int kLostConnection = -19;

// Locks the controller's records when a lock was shared.
class RecordLock
{
public:
    // A null mutex makes the guard do nothing, which lets the receiver work without shareWith().
    explicit RecordLock(std::mutex *lock)
        : m_lock(lock)
    {
        if (m_lock)
            m_lock->lock();
    }
    ~RecordLock()
    {
        if (m_lock)
            m_lock->unlock();
    }
    RecordLock(const RecordLock &) = delete;
    RecordLock &operator=(const RecordLock &) = delete;

private:
    std::mutex *m_lock;
};

} // namespace

OrderReceiver::OrderReceiver(bool firstRun)
    : m_firstRun(firstRun)
{
}

// The mutex and the handle are plain pointers; holding the owner keeps alive what they may belong
// to for as long as this receiver exists.
void OrderReceiver::shareWith(std::mutex *recordLock, int *serviceHandle, std::shared_ptr<void> owner)
{
    m_recordLock = recordLock;
    m_sharedHandle = serviceHandle;
    m_owner = std::move(owner);
}

void OrderReceiver::init(INetworkManagerAPIWrapper *networkManagerAPIWrapper, int hService, std::string dLoc,
                         AWN_C_CUSTSERV *orderList, int maxOrderCount, std::string DId)
{
    m_wrapper = networkManagerAPIWrapper;
    m_hService = hService;
    m_dLoc = std::move(dLoc);
    m_orderList = orderList;
    m_maxOrderCount = maxOrderCount;
    m_DId = std::move(DId);
    m_initialised = true;
}

void OrderReceiver::stop()
{
    m_stop = true;
}

void OrderReceiver::run()
{
    // Without init() there is no wrapper to call; the method returns without emitting finished().
    if (!m_initialised)
        return;
    while (!m_stop) {
        m_wrapper->PrintPendingMessage(m_hService);
        if (m_stop)
            break;
        AWN_C_CUSTSERV record;
        const int result = m_wrapper->ReceiveOrder(m_hService, &record);
        if (result == 0) {
            processOrder(&record);
        } else if (result == kLostConnection) {
            // False means that a stop was asked for, not that the attempts ran out. After a
            // success the loop goes on without the usual pause.
            if (!reconnect())
                break;
            continue;
        }
        pause(kPollMs);
    }
    // The controller deletes this receiver once the thread has ended.
    vyx::hb::release(this);
    emit finished();
}

void OrderReceiver::pause(int ms)
{
    // Sleeps in slices so that stop() can cut it short: 250 ms becomes 100, 100 and 50.
    for (int slept = 0; slept < ms && !m_stop; slept += kPollMs)
        QThread::msleep(static_cast<unsigned long>(std::min(kPollMs, ms - slept)));
}

bool OrderReceiver::reconnect()
{
    CSysLogger::log("Asanetwork: Lost connection to the network manager");
    {
        RecordLock lock(m_recordLock);
        m_orderCount = 0;
    }
    // Emitted after the lock is released, so a directly connected slot can take the same mutex.
    emit notifyOrderListChanged(m_orderList, 0);
    int retryMs = kFirstRetryMs;
    while (!m_stop) {
        if (reopen()) {
            CSysLogger::log("Asanetwork: Connection to the network manager restored");
            return true;
        }
        pause(retryMs);
        // The waits grow as 5, 10, 20, 40 and then 60 seconds, and start at 5 again with the next
        // lost connection.
        retryMs = std::min(retryMs * 2, kLongestRetryMs);
    }
    return false;
}

// One attempt at what the controller's start does, the stop flag read
// before every call so that a stop waits for one call at most.
bool OrderReceiver::reopen()
{
    if (m_stop)
        return false;
    // Old services are closed first, including those left by an attempt that failed halfway.
    m_wrapper->CloseSystem();
    if (m_stop || m_wrapper->Init() != 0)
        return false;
    if (m_stop || m_wrapper->AnnounceService(m_DId.c_str(), m_dLoc.c_str(), 9, kDescription, kCodepage) < 0)
        return false;
    if (m_stop)
        return false;
    const int handle = m_wrapper->OpenService(m_dLoc.c_str(), 9, kDescription, kCodepage);
    if (handle < 0)
        return false;
    {
        // The new handle is published under the lock before the start message and query are sent.
        // If one of these fails, the next attempt closes this handle and replaces it.
        RecordLock lock(m_recordLock);
        m_hService = handle;
        if (m_sharedHandle)
            *m_sharedHandle = handle;
    }
    if (m_stop || m_wrapper->SendMessage(handle, kStartMessage, 'M', 1) != 0)
        return false;
    return !m_stop && m_wrapper->SendOrderQuery(handle, m_DId.c_str()) == 0;
}

// An order is identified by key and number together, as several positions can share one key. The
// caller must hold the record lock.
int OrderReceiver::findOrder(const AWN_C_CUSTSERV *record) const
{
    for (int i = 0; i < m_orderCount; ++i) {
        if (std::strcmp(m_orderList[i].Key5, record->Key5) == 0 && m_orderList[i].Number == record->Number)
            return i;
    }
    return -1;
}

void OrderReceiver::removeAt(int index)
{
    // Closes the gap and keeps the order of the rest: with 5 entries, removing index 1 moves 3
    // records, and removing the last moves none. The index must be valid and the lock held.
    std::memmove(&m_orderList[index], &m_orderList[index + 1],
                 sizeof(AWN_C_CUSTSERV) * static_cast<size_t>(m_orderCount - index - 1));
    --m_orderCount;
}

void OrderReceiver::processOrder(AWN_C_CUSTSERV *record)
{
    if (record->SubType != '5')
        return;
    // An order now meant for another DId leaves the list if it was there; if it was not, it is
    // ignored unless it is a deletion.
    const bool otherDId = m_DId != record->Order.DId;
    int index = -1;
    int count = 0;
    {
        RecordLock lock(m_recordLock);
        index = findOrder(record);
        if (index >= 0 && otherDId)
            removeAt(index);
        // The count is copied under the lock because the signal is emitted after it is released.
        count = m_orderCount;
    }
    if (index >= 0 && otherDId) {
        CSysLogger::log("Asanetwork: Removed order because of changed DId");
        CSysLogger::log("\tDid: %s ", record->Order.DId);
        CSysLogger::log("\tDLoc: %s ", record->Receiver);
        CSysLogger::log("\tOrder: %s ", record->Key5);
        CSysLogger::log("\tPosition: %d ", record->Number);
        emit notifyOrderListChanged(m_orderList, count);
        return;
    }
    if (index < 0 && otherDId && record->Type != 'D')
        return;

    // State and owner are taken before UpdateOrderState() below, which changes the record itself.
    // A new order handed back as 'I' is thus judged as 'A' but stored with the changes.
    const char state = AwnGetOrderState(record);
    const std::string owner = record->Order.DLoc;
    // An order that an earlier run of this device left active is handed back
    // as interrupted; the rules below still see it as it came.
    if (state == 'A' && m_firstRun && m_dLoc == owner)
        m_wrapper->UpdateOrderState(m_hService, m_dLoc.c_str(), nullptr, record, 'I');

    CSysLogger::log("Asanetwork: Received order data: ");
    CSysLogger::log("\tDid: %s ", record->Order.DId);
    CSysLogger::log("\tDLoc: %s ", record->Receiver);
    CSysLogger::log("\tOrder: %s ", record->Key5);
    CSysLogger::log("\tPosition: %d ", record->Number);
    CSysLogger::log("\tOperation: %c ", record->Type);
    CSysLogger::log("\tState: %c (Empty means new!)", state);

    const bool update = record->Type == 'E' || record->Type == 'I' || record->Type == 'U';
    {
        // The index from the first locked section is used again here, so entries must not move in
        // between.
        RecordLock lock(m_recordLock);
        if (index < 0) {
            if (update && !acceptNew(record, state, owner))
                return;
            // acceptNew() has just checked for room, which keeps this write inside the array. A
            // deletion of an unknown order changes nothing but is still signalled.
            if (update)
                m_orderList[m_orderCount++] = *record;
        } else if (record->Type == 'D') {
            removeAt(index);
        } else if (update) {
            // A known order stays only while this device may work on it: one active under another
            // DLoc or finished is dropped, and any other state replaces the stored copy.
            const bool elsewhereOrDone = (state == 'A' && owner != m_dLoc) || state == 'F';
            if (elsewhereOrDone)
                removeAt(index);
            else
                m_orderList[index] = *record;
        }
        count = m_orderCount;
    }
    emit notifyOrderListChanged(m_orderList, count);
}

// Reads m_orderCount, so the caller holds the lock. The first two refusals need the derived state
// and the record's own State field to agree; if they differ, the order is taken.
bool OrderReceiver::acceptNew(const AWN_C_CUSTSERV *record, char state, const std::string &owner) const
{
    if (state == 'F' && record->Order.State == 'F') {
        std::printf("Order is already finished\n");
        std::printf("OrderState: %u\n", static_cast<unsigned>(static_cast<unsigned char>(record->Order.State)));
        std::printf("AwnGetOrderState: %u\n", static_cast<unsigned>(static_cast<unsigned char>(state)));
        return false;
    }
    if (state == 'A' && owner != m_dLoc && record->Order.State == 'A') {
        std::printf("Order is already activated by a another device\n");
        std::printf("realDLOC: %s ourDLOC: %s\n", owner.c_str(), m_dLoc.c_str());
        return false;
    }
    // A full list refuses new orders only; known ones are still updated or removed.
    if (m_orderCount == m_maxOrderCount) {
        std::printf("internal buffer full (only %i orders allowed )\n", m_maxOrderCount);
        return false;
    }
    return true;
}
