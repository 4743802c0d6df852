#pragma once
// Worker of the thread "ReceiveOrderThread": polls the device's order
// service every 100 ms, merges each received order into the controller's
// order records and announces the new list. When the connection to the
// network manager is lost it empties the list and reconnects on its own
// thread until it succeeds or is stopped.

#include "awnrecords.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class INetworkManagerAPIWrapper;

class OrderReceiver : public QObject
{
    Q_OBJECT
public:
    explicit OrderReceiver(bool firstRun);

    // The lock of the controller's records and count, and the controller's
    // service handle, which a reconnection replaces under that lock; `owner`
    // holds the three (and the records) for as long as the receiver lives.
    // Without it the records are written unlocked.
    void shareWith(std::mutex *recordLock, int *serviceHandle, std::shared_ptr<void> owner = {});

    // Merges one received record into the list (the order rules of the
    // workshop network); emits notifyOrderListChanged unless refused.
    void processOrder(AWN_C_CUSTSERV *record);

    // The number of listed orders; read with the record lock held, or once
    // the thread has ended.
    int orderCount() const { return m_orderCount; }

    // What a reconnection sends, as the controller's start does: the
    // service's description, code page and the start message.
    static constexpr const char *kDescription = "VYX-V asanetwork service";
    static constexpr const char *kCodepage = "65001";
    static constexpr const char *kStartMessage = "VYX-V asaclient has been started";

signals:
    void notifyOrderListChanged(AWN_C_CUSTSERV *orderList, int OrderCount);
    void finished();

public slots:
    void init(INetworkManagerAPIWrapper *networkManagerAPIWrapper, int hService, std::string dLoc,
              AWN_C_CUSTSERV *orderList, int maxOrderCount, std::string DId);
    // Polls until stop(); then emits finished.
    void run();
    // Thread-safe: run() ends after the wrapper call in progress.
    void stop();

private:
    int findOrder(const AWN_C_CUSTSERV *record) const;
    void removeAt(int index);
    // Whether a new order is listed; prints why not.
    bool acceptNew(const AWN_C_CUSTSERV *record, char state, const std::string &owner) const;
    // The lost connection: empties the list, then reconnects with growing
    // pauses. False when stopped first.
    bool reconnect();
    // Sleeps up to `ms`, in steps of 100 ms, until stopped.
    void pause(int ms);
    bool reopen();

    bool m_initialised = false;
    std::atomic<bool> m_stop{false};
    const bool m_firstRun;
    int m_orderCount = 0;
    int m_maxOrderCount = 0;
    int m_hService = -1;
    std::string m_dLoc;
    std::string m_DId;
    INetworkManagerAPIWrapper *m_wrapper = nullptr;
    AWN_C_CUSTSERV *m_orderList = nullptr;
    std::mutex *m_recordLock = nullptr;
    int *m_sharedHandle = nullptr;
    std::shared_ptr<void> m_owner;
};

Q_DECLARE_METATYPE(AWN_C_CUSTSERV *)
