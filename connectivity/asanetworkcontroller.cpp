/*
 * Carries workshop orders between the views and the workshop network. A background receiver fills
 * the shared records, internalOrderListChanged turns them into list entries, and an operation
 * finds its record again through such an entry. With the receiver stopped, the operation talks to
 * the service through the wrapper and writes the record back after a state change. Taking an order
 * closes the network again, so cancelling it or sending its results first reopens what is closed.
 * A lost connection is flagged where it is met, and LostConnectionGuard acts on the flag when the
 * operation ends.
 */
#include "asanetworkcontroller.h"

#include "awnorder.h"
#include "csyslogger.h"
#include "fixedtext.h"
#include "gatedwrapper.h"
#include "happensbefore.h"
#include "icardbwrapper.h"
#include "inetworkmanagerapiwrapper.h"
#include "isettingswrapper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>

using vyx::copyText;

namespace {

const int kLostConnection = -19;
const auto kVehicleReplyWait = std::chrono::seconds(60);

// A year as the workshop sends it: negative (a blank or "****" field) is 0;
// a year followed by its month (six digits) keeps the year.
uint32_t productionYear(int value)
{
    // The sign has to be tested before the cast, which would turn -1 into a huge unsigned year.
    if (value < 0)
        return 0;
    const auto year = static_cast<uint32_t>(value);
    // 200307 becomes 2003, while a plain 2003 lies below the bound and stays as it is.
    return year > 100000 ? year / 100 : year;
}

// The decimal number of a whole text; 0 for anything else.
int32_t decimalNumber(const char *text)
{
    if (!*text)
        return 0;
    long value = 0;
    for (const char *c = text; *c; ++c) {
        // The bound is checked before the multiplication: 99999999 may still take one more digit
        // and gives at most 999999999, which fits an int32_t. A tenth significant digit makes the
        // whole text 0, as does a letter or a blank.
        if (!std::isdigit(static_cast<unsigned char>(*c)) || value > 99999999)
            return 0;
        value = value * 10 + (*c - '0');
    }
    return static_cast<int32_t>(value);
}

bool startsWith(const std::string &text, const char *prefix)
{
    // compare shortens the range to the text's own length, so a text shorter than the prefix
    // simply differs.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

// Stops a running receiver for the length of an operation on the service and
// starts a new one on the way out when the controller is meant to receive.
class ReceiverPause
{
public:
    // The receiving state is read in the initialiser list because StopReceiveOrderThread clears
    // it.
    explicit ReceiverPause(AsanetworkController *controller)
        : m_controller(controller)
        , m_wasReceiving(controller->m_receiving)
    {
        m_controller->StopReceiveOrderThread();
    }
    // An operation that closed the network itself has cleared m_started, so no receiver is started
    // for it. If the new query meets a lost connection, the flag is set again and a
    // LostConnectionGuard declared earlier still closes the network.
    ~ReceiverPause()
    {
        // Not on a lost connection: the operation's end closes the network.
        if (m_wasReceiving && m_controller->m_started && !m_controller->m_receiving
            && !m_controller->m_lostConnection)
            m_controller->SendOrderQuery(false);
    }
    ReceiverPause(const ReceiverPause &) = delete;
    ReceiverPause &operator=(const ReceiverPause &) = delete;

private:
    AsanetworkController *m_controller;
    bool m_wasReceiving;
};

// Closes the network at the end of an operation that met a lost connection,
// after any ReceiverPause declared later has ended.
class LostConnectionGuard
{
public:
    // Clears a flag left by a call outside any guard, so that only this operation's own results
    // count.
    explicit LostConnectionGuard(AsanetworkController *controller)
        : m_controller(controller)
    {
        m_controller->m_lostConnection = false;
    }
    ~LostConnectionGuard()
    {
        if (m_controller->m_lostConnection) {
            m_controller->m_lostConnection = false;
            m_controller->Stop();
        }
    }
    LostConnectionGuard(const LostConnectionGuard &) = delete;
    LostConnectionGuard &operator=(const LostConnectionGuard &) = delete;

private:
    AsanetworkController *m_controller;
};

// The worker runs from here on, but operations need the pointers that Init sets. The context
// object has no parent, as moveToThread requires.
AsanetworkController::AsanetworkController()
    : m_gate(std::make_shared<vyx::OperationGate>())
    , m_worker(new QThread)
    , m_workerContext(new QObject)
    , m_book(std::make_shared<OrderBook>())
{
    // The receiver's signal crosses threads in a queued call, and Qt can store the pointer
    // argument only when its type is registered under this name.
    qRegisterMetaType<AWN_C_CUSTSERV *>("AWN_C_CUSTSERV*");
    m_worker->setObjectName(QStringLiteral("AsanetworkWorker"));
    m_workerContext->moveToThread(m_worker);
    m_worker->start();
}

AsanetworkController::~AsanetworkController()
{
    shutDown();
}

// Posts a last task behind the queued operations and waits for the worker to end. If it ends in
// time, the thread and its context are deleted here; otherwise they are given up on purpose.
bool AsanetworkController::shutDown(int waitMs)
{
    // A second call, such as the destructor's after an explicit shutDown, does not wait again and
    // repeats the first answer.
    if (m_shutDown)
        return !m_leftBehind;
    m_shutDown = true;
    // The task holds its own share of the gate, so the gate outlives the controller if the task is
    // still pending.
    const std::shared_ptr<vyx::OperationGate> gate = m_gate;
    QMetaObject::invokeMethod(
        m_workerContext,
        vyx::hb::handOff([this, gate] {
            gate->enter();
            StopReceiveOrderThread();
            gate->leave();
            vyx::hb::release(QThread::currentThread());
            // The quit comes from the worker itself, after the receiver is gone, so its event loop
            // ends only once the clean-up is done.
            QThread::currentThread()->quit();
        }),
        Qt::QueuedConnection);
    if (m_worker->wait(static_cast<unsigned long>(waitMs))) {
        vyx::hb::acquire(m_worker);
        // The context can be deleted from this thread only because its own thread has finished.
        delete m_workerContext;
        delete m_worker;
        m_workerContext = nullptr;
        m_worker = nullptr;
        return true;
    }
    gate->closeForGood();
    CSysLogger::log("AsanetworkController: Operation in progress abandoned at exit");
    m_leftBehind = true;
    // The worker thread, its context and the gated wrapper stay with the
    // operation left behind until the process ends: its wrapper call reads
    // the wrapper after letting go of the gate, so the gate orders nothing
    // between that read and a delete here.
    m_worker = nullptr;
    m_workerContext = nullptr;
    (void)m_gatedWrapper.release();
    return false;
}

// Gives the operation a ticket, posts it to the worker and sends its code back to the controller's
// thread, where done is called. After shutDown the operation is dropped and done is not called.
// m_queued is a plain number, so run and disownQueued have to be called from the same thread.
void AsanetworkController::run(std::function<int()> operation, QObject *context, std::function<void(int)> done)
{
    if (m_shutDown) {
        CSysLogger::log("AsanetworkController::run: Error, controller is shut down");
        return;
    }
    QMetaObject::invokeMethod(
        m_workerContext,
        vyx::hb::handOff([this, gate = m_gate, ticket = ++m_queued, operation = std::move(operation),
                          target = QPointer<QObject>(context), done = std::move(done)] {
            gate->enter();
            // Marks this ticket as running so that callerGone can compare it; only the worker
            // touches m_running while operations run.
            m_running = ticket;
            const int code = operation();
            m_running = 0;
            // m_replies is a member of the controller, so the reply is posted while the gate is
            // still held. The target is tested on delivery, because the view may have been
            // destroyed while the operation ran.
            QMetaObject::invokeMethod(
                &m_replies,
                vyx::hb::handOff([target, done, code] {
                    if (target)
                        done(code);
                }),
                Qt::QueuedConnection);
            gate->leave();
        }),
        Qt::QueuedConnection);
}

void AsanetworkController::disownQueued()
{
    // Raises a mark instead of removing anything: with three operations queued so far the mark is
    // 3, and the next one gets ticket 4 and still has its caller. The disowned operations run all
    // the same and have to ask callerGone themselves.
    m_disownedUpTo = m_queued;
}

bool AsanetworkController::callerGone() const
{
    // An operation called directly has no ticket, so m_running is 0 and its caller counts as
    // present.
    return m_running != 0 && m_running <= m_disownedUpTo;
}

void AsanetworkController::onOwnThread(const std::function<void()> &call)
{
    // A blocking call posted to the thread that waits for it would never return, so the call is
    // made directly here.
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    QObject *replies = &m_replies;
    // The call can be captured by reference because this thread waits until it has been made.
    m_gate->outside([replies, &call] {
        vyx::hb::invokeBlocking(replies, [&call] { call(); });
        return true;
    });
}

std::string AsanetworkController::userName()
{
    std::string user;
    onOwnThread([this, &user] { user = m_settings->getUserName(); });
    return user;
}

std::string AsanetworkController::dLoc() const
{
    // SetDLoc may run on another thread than the worker, so the text is copied out under the lock.
    std::lock_guard<std::mutex> lock(m_dLocLock);
    return m_dLoc;
}

// Keeps plain pointers to the settings and the database, which have to outlive their use here. A
// repeated call destroys the previous gated wrapper, so it must not overlap an operation.
bool AsanetworkController::Init(ICarDBWrapper *carDb, ISettingsWrapper *settings, INetworkManagerAPIWrapper *wrapper)
{
    if (!carDb || !settings || !wrapper) {
        CSysLogger::log("AsanetworkController::Init: Error, invalid parameters");
        return false;
    }
    m_carDb = carDb;
    m_settings = settings;
    m_gatedWrapper = std::make_unique<GatedWrapper>(wrapper, m_gate);
    m_wrapper = m_gatedWrapper.get();
    m_receiverWrapper = wrapper;
    m_initialised = true;
    return true;
}

int AsanetworkController::noteResult(int wrapperResult)
{
    // The flag is only raised here, so a later call that succeeds does not hide an earlier loss.
    if (wrapperResult == kLostConnection)
        m_lostConnection = true;
    return wrapperResult;
}

// Opens what is missing: the network if it is closed, then the receiver if none runs. With both in
// place it does nothing and returns true, so operations can call it without checking first.
bool AsanetworkController::Start(bool firstRun)
{
    if (!m_initialised) {
        CSysLogger::log("AsanetworkController::Start: Error, Controller is not initialized");
        return false;
    }
    if (!m_started && !StartNetworkManager()) {
        CSysLogger::log("AsanetworkController::Start: Error, StartNetworkManager failed");
        return false;
    }
    if (!m_receiving && !SendOrderQuery(firstRun)) {
        CSysLogger::log("AsanetworkController::Start: Error, StartReceiveOrderThread failed");
        StopReceiveOrderThread();
        // Stop would return at once here, since m_started may still be false after the network was
        // opened, so the system is closed directly.
        m_wrapper->CloseSystem();
        m_started = false;
        return false;
    }
    m_started = true;
    return true;
}

// The steps build on each other: the service is announced, then opened, and the handle from
// opening carries the start message. Success is reported differently: 0 from Init and SendMessage,
// a number that is not negative from the announcement and the opening.
bool AsanetworkController::StartNetworkManager()
{
    CSysLogger::log("AsanetworkController::StartNetworkManager called");
    const std::string location = dLoc();
    if (m_wrapper->Init() != 0) {
        CSysLogger::log("AsanetworkController::StartNetworkManager: Init failed");
        return false;
    }
    if (m_wrapper->AnnounceService(s_ServiceDId, location.c_str(), 9, s_ServiceDescription, s_Codepage) < 0) {
        CSysLogger::log("AsanetworkController::StartNetworkManager: Announce service failed");
        return false;
    }
    // The handle is written without the book's lock because no receiver runs while the network is
    // closed.
    m_book->serviceHandle = m_wrapper->OpenService(location.c_str(), 9, s_ServiceDescription, s_Codepage);
    if (m_book->serviceHandle < 0) {
        CSysLogger::log("AsanetworkController::StartNetworkManager: Open service failed");
        return false;
    }
    if (m_wrapper->SendMessage(m_book->serviceHandle, OrderReceiver::kStartMessage, 'M', 1) != 0) {
        CSysLogger::log("AsanetworkController::StartNetworkManager: Announce service failed");
        return false;
    }
    return true;
}

// The query goes out before the thread starts, so that nobody else uses the
// service while the receiver polls it.
bool AsanetworkController::SendOrderQuery(bool firstRun)
{
    // Neither object gets a parent: the receiver could not be moved otherwise, and
    // StopReceiveOrderThread deletes both once the thread has ended.
    auto *thread = new QThread;
    thread->setObjectName(QStringLiteral("ReceiveOrderThread"));
    auto *receiver = new OrderReceiver(firstRun);
    receiver->moveToThread(thread);
    receiver->shareWith(&m_book->lock, &m_book->serviceHandle, m_book);
    receiver->init(m_receiverWrapper, m_book->serviceHandle, dLoc(), m_book->records, kMaxOrders, s_ServiceDId);
    // The receiver lives on its own thread, so the list arrives as a queued call on the
    // controller's thread.
    connect(receiver, &OrderReceiver::notifyOrderListChanged, this, &AsanetworkController::internalOrderListChanged);
    connect(thread, &QThread::started, receiver, &OrderReceiver::run);
    // Quit from the receiver's own thread: the GUI thread may be waiting.
    connect(receiver, &OrderReceiver::finished, thread, &QThread::quit, Qt::DirectConnection);
    if (noteResult(m_wrapper->SendOrderQuery(m_book->serviceHandle, s_ServiceDId)) != 0) {
        CSysLogger::log("AsanetworkController::SendOrderQuery: Error, sending query");
        // The thread has not been started, so both can be deleted without waiting, and the members
        // stay null for the next attempt.
        delete receiver;
        delete thread;
        return false;
    }
    m_receiveThread = thread;
    m_receiver = receiver;
    thread->start(QThread::InheritPriority);
    m_receiving = true;
    return true;
}

void AsanetworkController::StopReceiveOrderThread()
{
    // With no receiver there is nothing to wait for, so callers need not ask first.
    if (!m_receiveThread)
        return;
    m_receiver->stop();
    m_receiveThread->quit();
    QThread *thread = m_receiveThread;
    // The wait can last as long as a wrapper call of the receiver, so it is made outside the gate.
    // The lambda takes the local pointer and touches no member.
    m_gate->outside([thread] { return thread->wait(); });
    vyx::hb::acquire(m_receiver);
    // The receiver is deleted only after its thread has ended, since run may be using it until
    // then.
    delete m_receiver;
    delete m_receiveThread;
    m_receiver = nullptr;
    m_receiveThread = nullptr;
    m_receiving = false;
    // Lists that the stopped receiver announced but this thread has not seen
    // yet are out of date: the next receiver fills the records anew.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    // What the receiver wrote (records, a new service handle) is ours now.
    std::lock_guard<std::mutex> lock(m_book->lock);
}

// The receiver goes first because it polls the service that CloseSystem takes away. A second call
// does nothing, which lets the operations and LostConnectionGuard both call it.
void AsanetworkController::Stop()
{
    if (!m_started)
        return;
    StopReceiveOrderThread();
    m_wrapper->CloseSystem();
    m_started = false;
}

void AsanetworkController::SetDLoc(const std::string &dLoc)
{
    std::lock_guard<std::mutex> lock(m_dLocLock);
    // Keeps at most ten characters: "VYXV012345X" becomes "VYXV012345". A service already open was
    // announced with the earlier text and keeps it until the network is opened again.
    m_dLoc = dLoc.substr(0, 10);
}

// Reduces the state to what the list shows. An order in state 'A' stays 'A' only if this device
// holds it: with "VYXV0" here and "VYXV1" in the record it becomes 'L'. States not listed become
// 'E'.
char AsanetworkController::mapOrderState(const AWN_C_CUSTSERV *record, const std::string &dLoc) const
{
    switch (const char state = AwnGetOrderState(record)) {
    case ' ':
    case '!':
    case 'F':
    case 'I':
        return state;
    case 'A':
        return dLoc == record->Order.DLoc ? 'A' : 'L';
    default:
        return 'E';
    }
}

void AsanetworkController::internalOrderListChanged(AWN_C_CUSTSERV *pOrderList, int orderCount)
{
    // A list that was still queued when the receiver stopped is dropped.
    if (!m_receiving)
        return;
    // The count comes from outside this class and indexes m_entries, which has kMaxOrders places.
    const int count = std::clamp(orderCount, 0, kMaxOrders);
    // Read before the book's lock is taken, so the two locks are never nested here.
    const std::string location = dLoc();
    {
        std::lock_guard<std::mutex> lock(m_book->lock);
        for (int i = 0; i < count; ++i) {
            const AWN_C_CUSTSERV &record = pOrderList[i];
            // The places are reused, and only the list fields are overwritten; vehicle fields are
            // filled later, by GetOrderData, in the entry it is given.
            OrderData &entry = m_entries[i];
            entry.position = record.Number;
            copyText(entry.orderNumber, record.Key5);
            copyText(entry.lastName, record.Order.OrderText2);
            copyText(entry.firstName, record.Order.OrderText3);
            copyText(entry.licencePlate, record.Order.OrderKey3);
            copyText(entry.text, record.Order.OrderText12);
            entry.state = mapOrderState(&record, location);
        }
    }
    // Sent after the lock is released: a directly connected slot that calls an operation would
    // otherwise block in lookup. Listeners get a pointer into m_entries, which the next list
    // overwrites.
    emit updateOrderList(m_entries, count);
}

// Matches by position and order number together, so an entry from an older list does not pick a
// different order that has moved to its place.
AWN_C_CUSTSERV *AsanetworkController::findRecord(const OrderData *entry)
{
    // strnlen stops at the array's end if no terminator fits. Only that many characters are
    // compared, so a number shortened in the entry still matches the longer Key5, and an empty one
    // leaves the position to decide.
    const size_t keyLength = strnlen(entry->orderNumber, sizeof entry->orderNumber);
    for (AWN_C_CUSTSERV &candidate : m_book->records) {
        if (candidate.Number == entry->position && std::strncmp(candidate.Key5, entry->orderNumber, keyLength) == 0)
            return &candidate;
    }
    return nullptr;
}

bool AsanetworkController::lookup(const OrderData *entry, AWN_C_CUSTSERV *record)
{
    // The copy is made under the lock, so the receiver cannot change the record halfway through.
    // Without a match the caller's record is left untouched.
    std::lock_guard<std::mutex> lock(m_book->lock);
    const AWN_C_CUSTSERV *found = findRecord(entry);
    if (found)
        *record = *found;
    return found != nullptr;
}

// Callers have to stop the receiver first, since the handle is used here without the lock.
int AsanetworkController::updateOrderState(const OrderData *entry, AWN_C_CUSTSERV *order, char state)
{
    const std::string user = userName();
    const std::string location = dLoc();
    const int result =
        noteResult(m_wrapper->UpdateOrderState(m_book->serviceHandle, location.c_str(), user.c_str(), order, state));
    // The lock is taken only after the wrapper call, which may block for long. The record is
    // searched anew because no pointer to it was kept meanwhile, and it is stored even when the
    // call reports an error.
    std::lock_guard<std::mutex> lock(m_book->lock);
    if (AWN_C_CUSTSERV *stored = findRecord(entry))
        *stored = *order;
    return result;
}

void AsanetworkController::fillVehicle(OrderData *entry, const AWN_C_CUSTSERV &vehicle)
{
    const AWN_VEHICLE &v = vehicle.Vehicle;
    copyText(entry->manufacturer, v.Manufacturer);
    copyText(entry->model, v.Model);
    copyText(entry->engineCode, v.EngineCode);
    // carMaker starts as the manufacturer's text; MatchManufacturer may replace it, while
    // manufacturer stays as received.
    copyText(entry->carMaker, v.Manufacturer);
    copyText(entry->vin, v.VIN);
    copyText(entry->mileage, v.Mileage);
    copyText(entry->key2, v.KbaNr);
    // Takes what follows the fifth character: "12345678" gives "678", and five characters or fewer
    // give an empty text.
    copyText(entry->key3, std::strlen(v.KbaNr) > 5 ? v.KbaNr + 5 : "");
    // A number that is blank or not purely decimal becomes 0, which makes GetOrderData skip the
    // database.
    entry->tecDocId = decimalNumber(v.TecDocId);
    // These are the numbers as received; GetOrderData replaces both years with productionYear once
    // the reply has been sent back.
    entry->yearFrom = static_cast<uint32_t>(v.YearFrom);
    entry->yearTo = static_cast<uint32_t>(v.YearTo);
}

// Years and numbers are taken from the reply rather than the entry, so the log shows them before
// any conversion.
void AsanetworkController::logVehicle(const OrderData *entry, const AWN_C_CUSTSERV &vehicle)
{
    CSysLogger::log("Asanetwork: Received vehicle data: ");
    CSysLogger::log("\tManufacturer: %s ", entry->manufacturer);
    CSysLogger::log("\tModel: %s ", entry->model);
    CSysLogger::log("\tEngineCode: %s ", entry->engineCode);
    CSysLogger::log("\tMileage: %s ", entry->mileage);
    CSysLogger::log("\tVIN: %s ", entry->vin);
    CSysLogger::log("\tKbaNr: %s ", vehicle.Vehicle.KbaNr);
    CSysLogger::log("\tYearFrom: %d ", vehicle.Vehicle.YearFrom);
    CSysLogger::log("\tYearTo: %d ", vehicle.Vehicle.YearTo);
    CSysLogger::log("\tTecDocId: %s ", vehicle.Vehicle.TecDocId);
}

// Fetches the vehicle data for the order's licence plate, completes the entry from the database or
// the manufacturer fallback, and then takes the order. A refusal before that last step leaves the
// order's state alone.
int AsanetworkController::GetOrderData(OrderData *entry)
{
    if (!entry)
        return NoOrderData;
    // No ReceiverPause is used here: the receiver stays stopped after this operation, and the next
    // Start sends a new query.
    StopReceiveOrderThread();
    AWN_C_CUSTSERV order;
    if (!lookup(entry, &order))
        return NoOrderData;
    LostConnectionGuard lost(this);
    // Points into the local copy of the order, so it stays valid through the whole wait.
    const char *plate = order.Order.OrderKey3;
    if (!*plate) {
        CSysLogger::log("AsanetworkController::GetVehicleData: no licence plate found for given orderNumber");
        return InvLicPlate;
    }
    if (noteResult(m_wrapper->SendDataQuery(m_book->serviceHandle, plate)) != 0) {
        CSysLogger::log("AsanetworkController::GetVehicleData: Error, sending data query");
        return SendError;
    }
    // Other telegrams are dropped, for a minute at most.
    AWN_C_CUSTSERV vehicle;
    const auto deadline = std::chrono::steady_clock::now() + kVehicleReplyWait;
    for (;;) {
        const int received = noteResult(m_wrapper->ReceiveCustomerService(m_book->serviceHandle, &vehicle));
        // The match is tested before the deadline, so an answer that arrives late in the last call
        // still counts.
        if (received == 0 && vehicle.SubType == '3' && std::strcmp(vehicle.Key3, plate) == 0)
            break;
        // An error ends the wait at once. The deadline is looked at only between calls, so the
        // last call can carry the wait beyond the minute.
        if (received != 0 || std::chrono::steady_clock::now() >= deadline) {
            CSysLogger::log("AsanetworkController::GetOrderData: receiving order data failed");
            return RecvError;
        }
    }
    if (vehicle.Type == 'D') {
        CSysLogger::log("AsanetworkController::GetVehicleData: Error, no vehicle date for given licence plate");
        return NoCarData;
    }
    if (std::strcmp(vehicle.Version, "01.75") != 0 && std::strcmp(vehicle.Version, "02.00") != 0)
        return AsaVersionError;
    fillVehicle(entry, vehicle);
    logVehicle(entry, vehicle);
    if (noteResult(m_wrapper->SendCustomerService(m_book->serviceHandle, &vehicle)) != 0) {
        CSysLogger::log("AsanetworkController::GetOrderData: sending order data back failed");
        return SendError;
    }
    if (!entry->carMaker[0])
        return InvCarManufacturer;
    entry->yearFrom = productionYear(vehicle.Vehicle.YearFrom);
    entry->yearTo = productionYear(vehicle.Vehicle.YearTo);
    QList<CarDBEntry> rows;
    // Settings and rows are fetched in one visit to the controller's thread, so the worker waits
    // for it once. A number of 0 leaves the rows empty and leads to the fallback.
    onOwnThread([this, entry, &rows] {
        entry->settings = m_settings->getSettingsData();
        if (entry->tecDocId != 0)
            m_carDb->getCarDBEntries(static_cast<uint>(entry->tecDocId), &rows);
    });
    const QDateTime now = QDateTime::currentDateTime();
    // Both times start as the present moment; the format comes from the settings, so they must
    // have been fetched before.
    vyx::orders::setTestTime(entry->testStart, now, entry->settings.dateTimeFormat);
    vyx::orders::setTestTime(entry->testEnd, now, entry->settings.dateTimeFormat);
    // The entry may carry values from an earlier attempt, so they are reset before the lookup
    // decides.
    entry->hasAfs = 0;
    entry->vehicleType = 1;
    entry->makeId = 0;
    entry->modelId = 0;
    if (rows.isEmpty()) {
        MatchManufacturer(SpecialTecDocIds(), entry);
    } else {
        const bool afs = rows.first().afs;
        // Several rows are fine as long as they agree on AFS, and the first then supplies model
        // and make. With values 1, 1, 0 the method returns here, leaving both ids 0 and the order
        // not taken.
        if (std::any_of(rows.cbegin(), rows.cend(), [afs](const CarDBEntry &row) { return row.afs != afs; }))
            return MultipleCarDBEntries;
        entry->modelId = rows.first().modelId;
        entry->makeId = rows.first().makeId;
        entry->hasAfs = afs ? 1 : 0;
    }
    // Nobody takes the order any more (the wait was cancelled): it stays
    // free for other devices.
    if (callerGone()) {
        CSysLogger::log("AsanetworkController::GetOrderData: caller gone, order not started");
        Stop();
        return NoOrderData;
    }
    StartOrder(entry);
    // StartOrder closes the network itself on success; this call covers its other outcomes and
    // does nothing otherwise.
    Stop();
    return NoError;
}

// Works in two steps: the manufacturer's text is mapped to a maker name, and that name selects the
// ids. "VW Golf" gives "volkswagen", then make 37, model 6292 and AFS 1.
void AsanetworkController::MatchManufacturer(const QList<int> &ids, OrderData *entry)
{
    static const std::pair<const char *, const char *> kNormalised[] = {
        {"audi", "audi"}, {"bmw", "bmw"}, {"ford", "ford"}, {"mercedes", "mercedes"}, {"vw", "volkswagen"},
        {"skoda", "skoda"},
    };
    std::string lower = entry->manufacturer;
    // tolower is undefined for negative values, hence the unsigned char for letters outside ASCII.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto &[prefix, maker] : kNormalised) {
        // The first matching prefix wins; without one carMaker stays as the caller filled it.
        if (startsWith(lower, prefix)) {
            copyText(entry->carMaker, maker);
            break;
        }
    }

    struct Fallback
    {
        const char *prefix;
        int makeId;
        int modelId;
    };
    const bool special = ids.contains(entry->tecDocId);
    // Built on each call because the first row depends on the number: an audi with 136041 gets
    // model 4500, any other audi 3386.
    const Fallback kFallbacks[] = {
        {"audi", 4, special ? 4500 : 3386}, {"skoda", 4, 3386}, {"bmw", 7, 6}, {"ford", 10, 6884},
        {"mercedes", 20, 8630}, {"volkswagen", 37, 6292},
    };
    const std::string maker = entry->carMaker;
    for (const Fallback &row : kFallbacks) {
        if (startsWith(maker, row.prefix)) {
            entry->makeId = row.makeId;
            entry->modelId = row.modelId;
            entry->hasAfs = 1;
            return;
        }
    }
    entry->makeId = 0;
    entry->modelId = 0;
    entry->hasAfs = 0;
    copyText(entry->carMaker, "unknown");
}

QList<int> AsanetworkController::SpecialTecDocIds()
{
    // Only membership matters, so the order of the numbers is free.
    return {136041, 128645, 135995, 128644, 135979, 138394, 138230, 138873};
}

// Puts the order into state 'A' under this device. On failure the receiver that was paused starts
// again, unless the connection was lost.
int AsanetworkController::StartOrder(OrderData *entry)
{
    AWN_C_CUSTSERV order;
    if (!entry || !lookup(entry, &order))
        return NoOrderData;
    // A wait the user left takes no order: it stays free for other devices.
    if (callerGone()) {
        CSysLogger::log("AsanetworkController::StartOrder: caller gone, order not started");
        return NoOrderData;
    }
    // The guard has to be declared before the pause: locals end in reverse order, so the network
    // is closed only after the pause has finished.
    LostConnectionGuard lost(this);
    ReceiverPause pause(this);
    if (updateOrderState(entry, &order, 'A') == 0) {
        // Clears m_started, which also keeps the ending pause from starting a new receiver.
        Stop();
        return NoError;
    }
    CSysLogger::log("AsanetworkController::StartOrder: Error, updating order state");
    return SendError;
}

int AsanetworkController::CancelOrder(OrderData *entry)
{
    if (!entry)
        return NoOrderData;
    // StartOrder closes the network after taking an order, so it usually has to be reopened before
    // the order can be given back.
    if (!m_started)
        Start(false);
    AWN_C_CUSTSERV order;
    if (!lookup(entry, &order))
        return NoOrderData;
    LostConnectionGuard lost(this);
    ReceiverPause pause(this);
    // The network stays open afterwards, and the pause resumes listing if a receiver was running.
    if (updateOrderState(entry, &order, 'I') != 0) {
        CSysLogger::log("AsanetworkController::CancelOrder: Error, updating order state");
        return SendError;
    }
    return NoError;
}

int AsanetworkController::SendResult(OrderData *entry, const std::string &resultsFile)
{
    // The record is copied before Start, because the receiver started there may fill the records
    // anew.
    AWN_C_CUSTSERV order;
    if (!entry || !lookup(entry, &order))
        return NoOrderData;
    // Opening the file is only a test that it can be read, made before anything is sent, so a
    // missing file leaves the network and the order untouched.
    if (FILE *file = std::fopen(resultsFile.c_str(), "rb"))
        std::fclose(file);
    else
        return XmlCreateError;
    if (!Start(false))
        return OpenError;
    LostConnectionGuard lost(this);
    ReceiverPause pause(this);
    const std::string location = dLoc();
    // The results go through a second service opened for this order, with its own handle; the
    // order service's handle is needed again for the state at the end.
    const int resultService = noteResult(
        m_wrapper->OpenResultService(location.c_str(), &order, s_ServiceDescription, s_Codepage));
    // Opening and the two transfers fail on negative results only, whereas closing accepts nothing
    // but 0.
    if (resultService < 0) {
        CSysLogger::log("AsanetworkController::SendResult: Error, opening specified order");
        return OpenError;
    }
    if (noteResult(m_wrapper->SendTestResult(resultService, &order, resultsFile.c_str())) < 0) {
        CSysLogger::log("AsanetworkController::SendResult: Error, sending measurement result");
        return SendError;
    }
    if (noteResult(m_wrapper->SendVehicleHistoryUpdate(resultService, &order, resultsFile.c_str())) < 0) {
        CSysLogger::log("AsanetworkController::SendResult: Error, updating vehicle history");
        return SendError;
    }
    if (noteResult(m_wrapper->CloseSepcificService(resultService)) != 0) {
        CSysLogger::log("AsanetworkController::SendResult: Error, closing specific service");
        return CloseError;
    }
    // The order is marked 'F' last, so a failed transfer or closing leaves its state as it was and
    // the results can be sent again.
    if (updateOrderState(entry, &order, 'F') != 0) {
        CSysLogger::log("AsanetworkController::SendResult: Error, updating order state");
        return SendError;
    }
    return NoError;
}
