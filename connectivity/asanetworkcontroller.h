#pragma once
// IAsanetworkController over the workshop-network wrapper: the device's
// order service, the receive thread that lists the orders for this device
// type, the vehicle data of an order, its states and its results file.
//
// The operations block for as long as the network manager takes (up to a
// minute and more when it is silent), so the views reach them through run(),
// which executes them one after the other on the controller's own worker
// thread; called directly they run on the caller's thread, never beside
// run(). What they read of the settings and the model database is read on
// the controller's thread, where those live. One thread per service: before
// an operation uses the order service it stops the receiver and waits for
// its thread (one 100 ms round, or the wrapper call in progress), and where
// the controller was receiving it starts a new receiver on the way out. The
// records are shared with the receiver under one lock; operations work on
// a copy of the order's record. A lost connection (-19) in an operation
// closes the network as Stop does; the next Start opens it again.

#include "iasanetworkcontroller.h"
#include "orderreceiver.h"

#include <QList>

#include <atomic>
#include <memory>
#include <mutex>

class GatedWrapper;
class QThread;

namespace vyx {
class OperationGate;
}

class AsanetworkController : public IAsanetworkController
{
    Q_OBJECT
public:
    static constexpr int kMaxOrders = 50;
    static constexpr const char *s_ServiceDId = "AWNTXQR000";
    static constexpr const char *s_Codepage = OrderReceiver::kCodepage;
    static constexpr const char *s_ServiceDescription = OrderReceiver::kDescription;

    // How long the program's end waits for an operation in progress.
    static constexpr int kExitWaitMs = 2000;

    AsanetworkController();
    // shutDown(); the network stays as it is.
    ~AsanetworkController() override;

    // Ends the worker after the operations queued so far and the receiver,
    // waiting up to `waitMs`. False when an operation was still running:
    // it is left behind (its result goes nowhere, and it stops for good when
    // its wrapper call returns), so the wrapper must stay until the process
    // ends. Later operations are refused.
    bool shutDown(int waitMs = kExitWaitMs);

    bool Init(ICarDBWrapper *carDb, ISettingsWrapper *settings, INetworkManagerAPIWrapper *wrapper) override;
    bool Start(bool firstRun) override;
    void Stop() override;
    void SetDLoc(const std::string &dLoc) override;
    int GetOrderData(OrderData *entry) override;
    int StartOrder(OrderData *entry) override;
    int SendResult(OrderData *entry, const std::string &resultsFile) override;
    int CancelOrder(OrderData *entry) override;
    void run(std::function<int()> operation, QObject *context, std::function<void(int)> done) override;
    void disownQueued() override;

    // The manufacturer fallback: normalises carMaker and sets make, model
    // and AFS from the maker when the database knows nothing.
    static void MatchManufacturer(const QList<int> &ids, OrderData *entry);
    static QList<int> SpecialTecDocIds();

    std::string dLoc() const;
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
    char mapOrderState(const AWN_C_CUSTSERV *record, const std::string &dLoc) const;
    // Runs `call` on the controller's thread, where the settings and the
    // model database live (waiting outside the gate).
    void onOwnThread(const std::function<void()> &call);
    std::string userName();
    // The stored record of the entry's order, or null; the book's lock is held.
    AWN_C_CUSTSERV *findRecord(const OrderData *entry);
    // Copies the record of the entry's order: false when none matches.
    bool lookup(const OrderData *entry, AWN_C_CUSTSERV *record);
    // Sends the order in the given state and keeps the record as the update
    // left it (start and end times, owner), so that the order's next state
    // goes out with them: a finish without the start time reads as unknown.
    int updateOrderState(const OrderData *entry, AWN_C_CUSTSERV *order, char state);
    // Fills the vehicle fields of the entry from a vehicle-data reply.
    static void fillVehicle(OrderData *entry, const AWN_C_CUSTSERV &vehicle);
    static void logVehicle(const OrderData *entry, const AWN_C_CUSTSERV &vehicle);
    // The shut-down after an operation that lost the connection.
    int noteResult(int wrapperResult);
    // Whether the caller of the operation running on the worker disowned it.
    bool callerGone() const;

    // The records and the service handle that the receiver shares; held by
    // the receiver too, so that one left running at exit writes to its own.
    struct OrderBook
    {
        // Guards records (and the service handle while a receiver runs).
        std::mutex lock;
        AWN_C_CUSTSERV records[kMaxOrders] = {};
        int serviceHandle = -1;
    };

    bool m_initialised = false;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_receiving{false};
    bool m_lostConnection = false;
    mutable std::mutex m_dLocLock;
    std::string m_dLoc = "VYXV0";
    ICarDBWrapper *m_carDb = nullptr;
    ISettingsWrapper *m_settings = nullptr;
    // The wrapper as the operations call it (through the gate) and as the
    // receiver does.
    INetworkManagerAPIWrapper *m_wrapper = nullptr;
    INetworkManagerAPIWrapper *m_receiverWrapper = nullptr;
    std::unique_ptr<GatedWrapper> m_gatedWrapper;
    std::shared_ptr<vyx::OperationGate> m_gate;
    QThread *m_worker = nullptr;
    // Lives on the worker: run() posts the operations to it.
    QObject *m_workerContext = nullptr;
    // Lives on the controller's thread: the results come back through it.
    QObject m_replies;
    // Numbers of the operations run(): the last one queued, the last one
    // disownQueued() covered, and the one on the worker (0 for none).
    quint64 m_queued = 0;
    std::atomic<quint64> m_disownedUpTo{0};
    quint64 m_running = 0;
    bool m_shutDown = false;
    // An operation was still running at shutDown() and stays behind.
    bool m_leftBehind = false;
    QThread *m_receiveThread = nullptr;
    OrderReceiver *m_receiver = nullptr;
    std::shared_ptr<OrderBook> m_book;
    OrderData m_entries[kMaxOrders];
};
