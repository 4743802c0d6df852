#pragma once
// IAsanetworkController over the workshop-network wrapper: the device's
// order service, the receive thread that lists the orders for this device
// type, the vehicle data of an order, its states and its results file.
//
// Every operation runs on the GUI thread. One thread per service: before
// an operation uses the order service it stops the receiver and waits for
// its thread (one 100 ms round, or the wrapper call in progress), and where
// the controller was receiving it starts a new receiver on the way out. The
// records are shared with the receiver under one lock; operations work on
// a copy of the order's record. A lost connection (-19) in an operation
// closes the network as Stop does; the next Start opens it again.

#include "iasanetworkcontroller.h"
#include "orderreceiver.h"

#include <QList>

#include <mutex>

class QThread;

class AsanetworkController : public IAsanetworkController
{
    Q_OBJECT
public:
    static constexpr int kMaxOrders = 50;
    static constexpr const char *s_ServiceDId = "AWNTXQR000";
    static constexpr const char *s_Codepage = OrderReceiver::kCodepage;
    static constexpr const char *s_ServiceDescription = OrderReceiver::kDescription;

    AsanetworkController();
    // Stops and joins a running receiver; the network stays as it is.
    ~AsanetworkController() override;

    bool Init(ICarDBWrapper *carDb, ISettingsWrapper *settings, INetworkManagerAPIWrapper *wrapper) override;
    bool Start(bool firstRun) override;
    void Stop() override;
    void SetDLoc(const std::string &dLoc) override;
    int GetOrderData(OrderData *entry) override;
    int StartOrder(OrderData *entry) override;
    int SendResult(OrderData *entry, const std::string &resultsFile) override;
    int CancelOrder(OrderData *entry) override;

    // The manufacturer fallback: normalises carMaker and sets make, model
    // and AFS from the maker when the database knows nothing.
    static void MatchManufacturer(const QList<int> &ids, OrderData *entry);
    static QList<int> SpecialTecDocIds();

    std::string dLoc() const { return m_dLoc; }
    bool isStarted() const { return m_started; }
    bool isReceiving() const { return m_receiving; }

public slots:
    // From the receiver, queued: copies the order fields of the first
    // orderCount records into the entries and announces them.
    void internalOrderListChanged(AWN_C_CUSTSERV *pOrderList, int orderCount);

private:
    friend class ReceiverPause;
    friend class LostConnectionGuard;

    bool StartNetworkManager();
    bool SendOrderQuery(bool firstRun);
    // Stops the receiver, waits for its thread and deletes both.
    void StopReceiveOrderThread();
    char mapOrderState(const AWN_C_CUSTSERV *record) const;
    // Copies the record of the entry's order: false when none matches.
    bool lookup(const OrderData *entry, AWN_C_CUSTSERV *record);
    // Fills the vehicle fields of the entry from a vehicle-data reply.
    static void fillVehicle(OrderData *entry, const AWN_C_CUSTSERV &vehicle);
    static void logVehicle(const OrderData *entry, const AWN_C_CUSTSERV &vehicle);
    // The shut-down after an operation that lost the connection.
    int noteResult(int wrapperResult);

    bool m_initialised = false;
    bool m_started = false;
    bool m_receiving = false;
    bool m_lostConnection = false;
    int m_serviceHandle = -1;
    std::string m_dLoc = "VYXV0";
    ICarDBWrapper *m_carDb = nullptr;
    ISettingsWrapper *m_settings = nullptr;
    INetworkManagerAPIWrapper *m_wrapper = nullptr;
    QThread *m_receiveThread = nullptr;
    OrderReceiver *m_receiver = nullptr;
    // Guards m_records (and the service handle while a receiver runs).
    std::mutex m_recordLock;
    AWN_C_CUSTSERV m_records[kMaxOrders] = {};
    OrderData m_entries[kMaxOrders];
};
