/*
 * Keeps its own copies of the orders last reported and turns each request of a view into work
 * queued on the controller, whose result code comes back through queue() and leaves as signals. An
 * operation works on a shared copy of its order, so a list replaced meanwhile does not disturb it.
 * Sends and order state changes first pass whenListed(), which runs them at once or defers them
 * until OrderListChanged() or the settle timer decides. Two counters feed the busy and working
 * properties, and a generation number captured with each operation tells whether its result is
 * still wanted.
 */
#include "asanetworkmodel.h"

#include "csyslogger.h"
#include "iasanetworkcontroller.h"
#include "imeasurementcontroller.h"
#include "itolerancechecker.h"
#include "ordertext.h"
#include "qdevicepath.h"
#include "resultsxmlwriter.h"
#include "vyx5sessionconfig.h"

#include <algorithm>
#include <cstring>
#include <memory>

using vyx::orders::orderText;

namespace {

using Signal = void (AsanetworkModel::*)();

// Controller result code (AsaErrorCode) to signal; 0 has none, codes beyond
// the table are unknownError.
const Signal kCodeSignals[] = {
    nullptr,
    &AsanetworkModel::noCarData,
    &AsanetworkModel::sendError,
    &AsanetworkModel::recvError,
    &AsanetworkModel::openError,
    &AsanetworkModel::closeError,
    &AsanetworkModel::invLicPlate,
    &AsanetworkModel::invCarManufacturer,
    &AsanetworkModel::invCarModel,
    &AsanetworkModel::invEngineCode,
    &AsanetworkModel::invYearFrom,
    &AsanetworkModel::invYearTo,
    &AsanetworkModel::invCcm,
    &AsanetworkModel::invKw,
    &AsanetworkModel::noCarDBEntry,
    &AsanetworkModel::multipleCarDBEntries,
    &AsanetworkModel::tooManyCarDBEntries,
    &AsanetworkModel::noMeasurementData,
    &AsanetworkModel::noOrderData,
    &AsanetworkModel::xmlCreateError,
    &AsanetworkModel::asaVersionError,
};

// "AsanetworkModel: order <number> <what>".
void logOrder(const OrderData &order, const char *what)
{
    // The length is bounded by the field's size, as an order number that fills the field has no
    // terminating zero.
    CSysLogger::log("AsanetworkModel: order %.*s %s", int(strnlen(order.orderNumber, sizeof order.orderNumber)),
                    order.orderNumber, what);
}

} // namespace

// The clock is a replaceable function, so the test end written by sendResult() need not be the
// real time.
AsanetworkModel::AsanetworkModel(IAsanetworkController *controller, IToleranceChecker *toleranceChecker,
                                 QObject *parent)
    : QAbstractTableModel(parent)
    , m_resultsPath(vyx::qDevicePath("/mnt/sdcard/.vyx5/log/results.xml"))
    , m_controller(controller)
    , m_toleranceChecker(toleranceChecker)
    , m_clock(&QDateTime::currentDateTime)
{
    m_listSettling.setSingleShot(true);
    m_listSettling.setInterval(kListSettleMs);
    // Each list change restarts this single-shot timer, so a timeout means a whole interval
    // without change. Passing true then decides every operation still deferred, also those whose
    // order did not come back.
    connect(&m_listSettling, &QTimer::timeout, this, [this] { resolveDeferred(true); });
}

void AsanetworkModel::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

void AsanetworkModel::setListSettleMs(int ms)
{
    m_listSettling.setInterval(ms);
}

int AsanetworkModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0, as Qt expects of flat models.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int AsanetworkModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 6;
}

QVariant AsanetworkModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the present list as well: clearOrderList() empties it without a
    // model reset, so a view may still ask with an index from before.
    if (!index.isValid() || !isValid(index.row()))
        return QVariant();
    const OrderData &entry = m_entries[size_t(index.row())];
    switch (role) {
    case OrderRole:
        return orderText(entry.orderNumber);
    case PositionRole:
        return entry.position;
    case StateRole: {
        // The state is a single character. The zero behind it makes a terminated string: 'A'
        // becomes "A", and a state of 0 becomes an empty one.
        const char state[2] = {entry.state, 0};
        return orderText(state);
    }
    case LastNameRole:
        return orderText(entry.lastName);
    case LicencePlateRole:
        return orderText(entry.licencePlate);
    case TextRole:
        return orderText(entry.text);
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> AsanetworkModel::roleNames() const
{
    return {{OrderRole, "Order"},       {PositionRole, "Position"},         {StateRole, "State"},
            {LastNameRole, "LastName"}, {LicencePlateRole, "LicencePlate"}, {TextRole, "Text"}};
}

bool AsanetworkModel::start(bool firstRun)
{
    if (!m_controller)
        return false;
    // The generation is read at the time of the call, so an ignorePendingResults() that follows
    // makes this start's result a late one.
    queueStart(firstRun, true, m_generation);
    return true;
}

void AsanetworkModel::queueStart(bool firstRun, bool announce, quint64 generation)
{
    // The operation captures the controller pointer instead of the model, as it runs on the worker
    // and must not read the model's members there.
    IAsanetworkController *controller = m_controller;
    queue(
        "start", [controller, firstRun] { return controller->Start(firstRun) ? 0 : -1; },
        [this, announce](int code) {
            // A failed start() gives unknownError and then startFinished(false). The start inside
            // reset() is not announced, so its failure gives unknownError alone.
            if (code != 0)
                emit unknownError();
            if (announce)
                emit startFinished(code == 0);
        },
        generation);
}

void AsanetworkModel::stop()
{
    if (m_controller)
        queueStop(m_generation);
}

void AsanetworkModel::queueStop(quint64 generation)
{
    IAsanetworkController *controller = m_controller;
    // Without a done function nobody waits for the stop: it counts as working but not as busy, and
    // its code is not looked at.
    queue("stop", [controller] {
        controller->Stop();
        return 0;
    }, nullptr, generation);
}

void AsanetworkModel::reset(int selectedIndex)
{
    if (selectedIndex < 0)
        return;
    CSysLogger::log("AsanetworkModel::reset() called");
    if (!m_controller)
        return;
    const std::shared_ptr<OrderData> order = chosenOrder(selectedIndex);
    // A row with neither a taken nor a listed order counts as Gone without asking listing(), so no
    // noOrderData is emitted. The network is still started and stopped, and resetFinished still
    // comes.
    const Listing listed = order ? listing(*order) : Listing::Gone;
    whenListed(listed, order ? *order : OrderData(), [this, order](quint64 generation, bool isListed) {
        queueStart(false, false, generation);
        // A true isListed implies that an order was found, so the pointer is not null here. The
        // cancel stands between start and stop because it needs the reception running.
        if (isListed)
            queueOrderState(order, &IAsanetworkController::CancelOrder, false, generation);
        queueStop(generation);
        // An operation that does nothing serves as a marker: since the worker takes operations in
        // turn, its end shows that the start, cancel and stop before it are through.
        queue("reset", [] { return 0; }, [this](int) { emit resetFinished(); }, generation);
    });
}

bool AsanetworkModel::getCarData(int selectedIndex)
{
    if (!m_controller || !isValid(selectedIndex))
        return false;
    // The worker fills this copy while the views go on reading the list entry, and the shared
    // pointer keeps it alive until the result has been handled. It starts from the listed entry,
    // not from a previously taken order.
    auto copy = std::make_shared<OrderData>(m_entries[size_t(selectedIndex)]);
    IAsanetworkController *controller = m_controller;
    queue(
        "getCarData", [controller, copy] { return controller->GetOrderData(copy.get()); },
        [this, copy, selectedIndex](int code) {
            // Whatever was taken before is given up, also when this fetch failed. A result dropped
            // by ignorePendingResults() does not get here and leaves the taken order as it was.
            m_taken.reset();
            m_takenRow = -1;
            // Never into another order: the list may have changed meanwhile.
            if (!isValid(selectedIndex) || !sameOrder(m_entries[size_t(selectedIndex)], *copy)) {
                CSysLogger::log("AsanetworkModel::getCarData: order %.*s no longer listed",
                                int(strnlen(copy->orderNumber, sizeof copy->orderNumber)), copy->orderNumber);
                emit noOrderData();
                emit carDataFinished(false);
                return;
            }
            // Kept before the signal, so that a view reacting at once reads
            // the completed order.
            m_entries[size_t(selectedIndex)] = *copy;
            // Taken (or, with variants to choose from, about to be): kept
            // whole, as a later list brings the order's list fields only.
            if (code == IAsanetworkController::NoError || code == IAsanetworkController::MultipleCarDBEntries) {
                // MultipleCarDBEntries is kept although it is reported as an error and
                // carDataFinished(false) follows.
                m_taken = *copy;
                m_takenRow = selectedIndex;
            }
            emitError(code);
            emit carDataFinished(code == 0);
        },
        m_generation);
    return true;
}

bool AsanetworkModel::sendResult(int selectedIndex, const QString &VyxVersion, const QString &SerialNumber,
                                 QObject *measurement)
{
    if (!m_controller)
        return false;
    Listing listed;
    // Null stands for two cases: a row without an order, which ends silently, and an order that is
    // gone, for which noOrderData has been emitted.
    const std::shared_ptr<OrderData> copy = orderToActOn(selectedIndex, &listed);
    if (!copy)
        return false;
    QList<AsaResultEntry> results;
    // The cast goes across from QObject to the interface. It gives null for a null pointer and for
    // an object that does not implement it, and both end as an empty result list.
    if (auto *controller = dynamic_cast<IMeasurementController *>(measurement))
        controller->collectResults(&results);
    if (results.isEmpty()) {
        emit noMeasurementData();
        return false;
    }
    // The test ends with this send: one time for the file and the order.
    vyx::orders::setTestTime(copy->testEnd, m_clock(), copy->settings.dateTimeFormat);
    // The copy is separate from the taken order, so the time is written into both. Only the test
    // end is carried over.
    if (m_taken && sameOrder(*m_taken, *copy))
        std::memcpy(m_taken->testEnd, copy->testEnd, sizeof copy->testEnd);
    // The verdicts are written into the results themselves, so this has to come before the file is
    // written. Without a checker the results go out as they were collected.
    if (m_toleranceChecker) {
        for (AsaResultEntry &result : results) {
            m_toleranceChecker->checkVertical(&result.vertical, result.beamType, copy->vehicleType,
                                              copy->settings.rake, copy->settings.fogRake);
            m_toleranceChecker->checkHorizontal(&result.horizontal, result.beamType, result.beamLocation == 1,
                                                copy->vehicleType);
        }
    }
    const std::string path = m_resultsPath.toStdString();
    // The file is written during the call, before it is known whether a refilling list will bring
    // the order back. Only the sending waits, so true means queued or deferred, not sent.
    if (!ResultsXmlWriter().writeResultsXml(*copy, results, VyxVersion.toStdString(), SerialNumber.toStdString(),
                                            path)) {
        emit xmlCreateError();
        return false;
    }
    IAsanetworkController *controller = m_controller;
    whenListed(listed, *copy, [this, controller, copy, path](quint64 generation, bool isListed) {
        if (!isListed) {
            // After an ignorePendingResults() the views have stopped waiting, so the end signals
            // are left out as well.
            if (generation == m_generation) {
                emit sendDone();
                emit sendResultFinished(false);
            }
            return;
        }
        queue(
            "sendResult", [controller, copy, path] { return controller->SendResult(copy.get(), path); },
            [this, copy](int code) {
                // Only a successful send ends the taken order. After a failure it stays, complete
                // with its vehicle data, and the same row can be sent again.
                if (code == 0)
                    forgetTaken(*copy);
                emitError(code);
                emit sendDone();
                emit sendResultFinished(code == 0);
            },
            generation);
    });
    return true;
}

bool AsanetworkModel::startOrder(int selectedIndex)
{
    return changeOrderState(selectedIndex, &IAsanetworkController::StartOrder, true);
}

bool AsanetworkModel::cancelOrder(int selectedIndex)
{
    return changeOrderState(selectedIndex, &IAsanetworkController::CancelOrder, true);
}

void AsanetworkModel::ignorePendingResults()
{
    CSysLogger::log("AsanetworkModel::ignorePendingResults() called");
    // An operation queued under generation 4 finds 5 when it ends, and its result is dropped.
    // Deferred operations stay in their queue with the old number: they still run once their order
    // is listed, but emit no end signals.
    ++m_generation;
    if (m_controller)
        m_controller->disownQueued();
    if (m_pending == 0)
        return;
    // The count is cleared in one step, and late results do not call endWait(), so it is not
    // lowered twice for them. m_working is left alone, as the operations themselves go on.
    m_pending = 0;
    emit busyChanged();
}

int AsanetworkModel::getMakeId(int selectedIndex) const
{
    // The taken order goes first here, so ids filled in by getCarData() outlast a list that brings
    // the order without them.
    const OrderData *entry = orderAt(selectedIndex);
    return entry ? entry->makeId : -1;
}

int AsanetworkModel::getModelId(int selectedIndex) const
{
    const OrderData *entry = orderAt(selectedIndex);
    return entry ? entry->modelId : -1;
}

void AsanetworkModel::updateCurrentSession(int selectedIndex, Vyx5SessionConfig *pSession)
{
    const OrderData *order = orderAt(selectedIndex);
    if (!pSession || !order)
        return;
    const OrderData &entry = *order;
    // The session receives the row, not the order's number text.
    pSession->setAsanetworkOrderNumber(selectedIndex);
    pSession->setTecDocId(uint(entry.tecDocId));
    // One flag decides both settings: any value but 0 means fitted and supported.
    pSession->setAfs(entry.hasAfs != 0);
    pSession->setSupportsAfs(entry.hasAfs != 0);
    // ECE, as for any vehicle without a norm: the settings' country number
    // is a region, not a norm (the measurement reads every norm but 0 as SAE).
    pSession->setNorm(0);
    pSession->setRake(entry.settings.rake);
    pSession->setFogRake(entry.settings.fogRake);
    pSession->setCarMaker(orderText(entry.carMaker));
    pSession->setManualData(false);
    pSession->setSessionType(Vyx5SessionConfig::AsanetworkSession);
    pSession->setVehicleType(entry.vehicleType);
    pSession->setCustomerName(orderText(entry.lastName));
    pSession->setLicensePlate(orderText(entry.licencePlate));
    pSession->setVehicleIdNumber(orderText(entry.vin));
    pSession->setAsaManufacturer(orderText(entry.manufacturer));
    pSession->setAsaModel(orderText(entry.model));
    pSession->setAsaEngineCode(orderText(entry.engineCode));
}

// A null pointer or a count of 0 or less empties the list. The taken order is untouched, so it
// outlives a refill.
void AsanetworkModel::OrderListChanged(OrderData *pOrderList, int OrderCount)
{
    beginResetModel();
    if (pOrderList && OrderCount > 0)
        m_entries.assign(pOrderList, pOrderList + OrderCount);
    else
        m_entries.clear();
    emit rowCountChanged();
    endResetModel();
    // Restarted before the deferred operations run, so that listing(), when asked from within
    // them, already regards the list as being refilled.
    m_listSettling.start();
    resolveDeferred(false);
}

void AsanetworkModel::clearOrderList()
{
    // Deferred operations and the settle timer are left as they are: what waits goes on waiting
    // for the next list or the timeout.
    m_entries.clear();
    m_taken.reset();
    m_takenRow = -1;
}

bool AsanetworkModel::isValid(int selectedIndex) const
{
    return selectedIndex >= 0 && size_t(selectedIndex) < m_entries.size();
}

const OrderData *AsanetworkModel::orderAt(int row) const
{
    // The taken order is tested before the list bounds. Taken from row 3, it is still found under
    // 3 when a refill has brought one entry so far, while row 0 gives the listed entry. The
    // pointer holds only until the list or the taken order changes.
    if (m_taken && row == m_takenRow)
        return &*m_taken;
    return isValid(row) ? &m_entries[size_t(row)] : nullptr;
}

std::shared_ptr<OrderData> AsanetworkModel::chosenOrder(int row) const
{
    const OrderData *order = orderAt(row);
    return order ? std::make_shared<OrderData>(*order) : nullptr;
}

std::shared_ptr<OrderData> AsanetworkModel::orderToActOn(int row, Listing *listed)
{
    // The caller's variable is set only when an order was found, so it may be read only after a
    // non-null return.
    std::shared_ptr<OrderData> order = chosenOrder(row);
    if (!order)
        return nullptr;
    *listed = listing(*order);
    return *listed == Listing::Gone ? nullptr : order;
}

bool AsanetworkModel::isListed(const OrderData &order) const
{
    // The whole list is searched because a refill may put the order into another row.
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [&order](const OrderData &entry) { return sameOrder(entry, order); });
}

AsanetworkModel::Listing AsanetworkModel::listing(const OrderData &order)
{
    // Finding the order settles the question even while the list is changing. The timer matters
    // only for an order that is missing. The Gone case logs and signals, so ask once for each
    // operation.
    if (isListed(order))
        return Listing::Listed;
    if (m_listSettling.isActive())
        return Listing::Refilling;
    logOrder(order, "no longer listed");
    emit noOrderData();
    return Listing::Gone;
}

void AsanetworkModel::whenListed(Listing listed, const OrderData &order, std::function<void(quint64, bool)> act)
{
    if (listed != Listing::Refilling) {
        act(m_generation, listed == Listing::Listed);
        return;
    }
    logOrder(order, "awaited in the list being refilled");
    // The wait itself counts as awaited work. resolveDeferred() takes both counts back.
    beginWork(true);
    m_deferred.push_back({order, m_generation, std::move(act)});
}

void AsanetworkModel::resolveDeferred(bool settled)
{
    // One at a time from the front: an act may defer another operation.
    while (!m_deferred.empty()) {
        const bool listed = isListed(m_deferred.front().order);
        // Stopping at the first undecided entry keeps the order of the requests. With A and B
        // waiting and only B listed, B stays behind A until A is found or the list has settled.
        if (!listed && !settled)
            return;
        // Moved out and erased before it runs, as the act may append to the vector and so
        // invalidate references into it.
        const Deferred next = std::move(m_deferred.front());
        m_deferred.erase(m_deferred.begin());
        const bool awaited = next.generation == m_generation;
        if (listed) {
            // Queued before the wait ends: busy throughout.
            next.act(next.generation, true);
            if (awaited)
                endWait();
        } else {
            logOrder(next.order, "no longer listed");
            // Said while still awaited, so that whoever awaits it hears it.
            if (awaited) {
                emit noOrderData();
                endWait();
            }
            next.act(next.generation, false);
        }
        // Counted out last, so working does not drop to false between the wait and what the act
        // has queued.
        endWork();
    }
}

void AsanetworkModel::forgetTaken(const OrderData &order)
{
    // The comparison matters when another order has been taken since the finished one was queued:
    // that one must stay.
    if (m_taken && sameOrder(*m_taken, order)) {
        m_taken.reset();
        m_takenRow = -1;
    }
}

void AsanetworkModel::emitError(int code)
{
    if (code == 0)
        return;
    // The table has 21 entries, so code 6 gives invLicPlate and 20 gives asaVersionError, while 21
    // and -1 both give unknownError.
    const Signal signal = code > 0 && code < int(std::size(kCodeSignals)) ? kCodeSignals[code]
                                                                          : &AsanetworkModel::unknownError;
    emit(this->*signal)();
}

bool AsanetworkModel::changeOrderState(int selectedIndex, int (IAsanetworkController::*operation)(OrderData *),
                                       bool announce)
{
    if (!m_controller)
        return false;
    Listing listed;
    const std::shared_ptr<OrderData> order = orderToActOn(selectedIndex, &listed);
    if (!order)
        return false;
    whenListed(listed, *order, [this, order, operation, announce](quint64 generation, bool isListed) {
        if (isListed) {
            queueOrderState(order, operation, announce, generation);
        } else if (generation == m_generation) {
            // noOrderData has come before this, either from listing() or while the wait was
            // resolved, so only the end signals remain.
            emit sendDone();
            if (announce)
                emit orderStateFinished(false);
        }
    });
    return true;
}

void AsanetworkModel::queueOrderState(std::shared_ptr<OrderData> order,
                                      int (IAsanetworkController::*operation)(OrderData *), bool announce,
                                      quint64 generation)
{
    // An interrupted order has ended, whatever the manager answers.
    if (operation == &IAsanetworkController::CancelOrder)
        forgetTaken(*order);
    // The shared pointer captured below keeps the order alive for as long as the worker needs it.
    IAsanetworkController *controller = m_controller;
    queue(
        "orderState", [controller, operation, order] { return (controller->*operation)(order.get()); },
        [this, announce](int code) {
            emitError(code);
            emit sendDone();
            if (announce)
                emit orderStateFinished(code == 0);
        },
        generation);
}

void AsanetworkModel::queue(const char *name, std::function<int()> operation, std::function<void(int)> done,
                            quint64 generation)
{
    // Nobody awaits a result of an earlier generation.
    beginWork(done && generation == m_generation);
    // Counted before it is handed over, so an end cannot be counted ahead of its beginning. An
    // operation deferred under an old generation is queued with that number: it is counted as
    // working only, which matches the branch below that skips endWait().
    m_controller->run(std::move(operation), this, [this, name, generation, done = std::move(done)](int code) {
        if (done && generation != m_generation) {
            CSysLogger::log("AsanetworkModel: late result of %s dropped: %d", name, code);
        } else if (done) {
            // Not busy before the views hear the end: their waits close first.
            endWait();
            done(code);
        }
        // After the end's own reactions, which may queue the next step.
        endWork();
    });
}

void AsanetworkModel::beginWork(bool awaited)
{
    // Only the step from 0 to 1 is announced. With two operations queued, the second changes the
    // count silently, and so does the first one to end.
    if (m_working++ == 0)
        emit workingChanged();
    if (awaited && m_pending++ == 0)
        emit busyChanged();
}

void AsanetworkModel::endWait()
{
    if (--m_pending == 0)
        emit busyChanged();
}

void AsanetworkModel::endWork()
{
    if (--m_working == 0)
        emit workingChanged();
}

bool AsanetworkModel::sameOrder(const OrderData &a, const OrderData &b)
{
    // The number may fill its field without a terminating zero, hence the bounded compare. State
    // and texts are left out: an entry whose state has changed is still the same order.
    return a.position == b.position && std::strncmp(a.orderNumber, b.orderNumber, sizeof a.orderNumber) == 0;
}
