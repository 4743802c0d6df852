#pragma once
// What the order model needs of the workshop-network controller: start and
// stop of order reception, the vehicle data of an order, and its states.

#include "orderdata.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

class ICarDBWrapper;
class ISettingsWrapper;
class INetworkManagerAPIWrapper;

class IAsanetworkController : public QObject
{
    Q_OBJECT
public:
    // Results of GetOrderData, StartOrder, SendResult and CancelOrder.
    enum AsaErrorCode {
        NoError = 0,
        NoCarData = 1,       // no vehicle data for the licence plate
        SendError = 2,
        RecvError = 3,
        OpenError = 4,
        CloseError = 5,
        InvLicPlate = 6,     // the order has no licence plate
        InvCarManufacturer = 7,
        InvCarModel = 8,
        InvEngineCode = 9,
        InvYearFrom = 10,
        InvYearTo = 11,
        InvCcm = 12,
        InvKw = 13,
        NoCarDBEntry = 14,
        MultipleCarDBEntries = 15, // the database rows disagree on AFS
        TooManyCarDBEntries = 16,
        NoMeasurementData = 17,
        NoOrderData = 18,    // no entry, or no order matches it
        XmlCreateError = 19, // the results file cannot be read
        AsaVersionError = 20 // vehicle data of an unknown version
    };

    using QObject::QObject;

    // Keeps the three (none owned); false when one is null.
    virtual bool Init(ICarDBWrapper *carDb, ISettingsWrapper *settings, INetworkManagerAPIWrapper *wrapper) = 0;
    // Brings up the service and order reception, as far as they are down.
    virtual bool Start(bool firstRun) = 0;
    // Stops order reception and closes every service.
    virtual void Stop() = 0;
    // The device's location text (at most 10 characters are kept).
    virtual void SetDLoc(const std::string &dLoc) = 0;
    // Fetches the vehicle data of the entry's order and completes the entry.
    virtual int GetOrderData(OrderData *entry) = 0;
    // Marks the order active on this device, then stops.
    virtual int StartOrder(OrderData *entry) = 0;
    // Sends the results file of the order and marks it finished; the entry's
    // test end is the caller's (the time the file was written for).
    virtual int SendResult(OrderData *entry, const std::string &resultsFile) = 0;
    // Marks the order interrupted.
    virtual int CancelOrder(OrderData *entry) = 0;

    // Runs `operation` (calls of the above) after those run before, and
    // hands its result to `done` on the thread of `context`, unless
    // `context` is gone by then. Here at once on the caller's thread, with
    // `done` queued; a controller whose calls block runs it elsewhere.
    virtual void run(std::function<int()> operation, QObject *context, std::function<void(int)> done)
    {
        const int code = operation();
        QMetaObject::invokeMethod(
            this, [target = QPointer<QObject>(context), done = std::move(done), code] {
                if (target)
                    done(code);
            },
            Qt::QueuedConnection);
    }
    // Whoever ran the operations so far no longer waits for them: what only
    // that caller would use is left undone (vehicle data fetched for nobody
    // start no order).
    virtual void disownQueued() { }

signals:
    // The first OrderCount entries of the controller's list; receivers copy
    // them before returning.
    void updateOrderList(OrderData *pOrderList, int OrderCount);
};
