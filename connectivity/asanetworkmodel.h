#pragma once
// The workshop orders as the order views see them: a table of the orders that
// the asanetwork controller last reported, and the operations with which the
// views fetch an order's vehicle data, take it into the session, start,
// cancel and reset orders and send the measured results. Every controller
// result code becomes one signal, to which the views attach their dialogs.
//
// The operations run on the controller's worker, one after the other, so
// the screen keeps answering while the network manager takes its time: an
// invokable returns once its operation is queued (false, and no signal,
// when it cannot be), and its end comes as the result code's signal, then
// sendDone where that follows, then the operation's own finished signal.
// `busy` holds while a queued operation's result is awaited;
// ignorePendingResults() lets the views leave without it: late results are
// logged and dropped. `working` holds until every queued operation has
// ended on the worker, awaited or not: the network must stay up until then.
//
// The order taken by getCarData is kept whole (vehicle data, settings, test
// start) until it ends: sent, interrupted, or the order list opened anew.
// sendResult, startOrder, cancelOrder and reset given the row it was taken
// from act on that order, wherever the list holds it now; when the list no
// longer holds it they act on no order and emit noOrderData. An order
// reception started anew (after each operation) refills the list one order
// per poll: while the list keeps changing, an order it lacks may still come,
// so the operation waits (busy) until the list holds it again or has stayed
// unchanged for a while without it; the latter ends as noOrderData, then
// the operation's own end signals with false.

#include "orderdata.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IAsanetworkController;
class IToleranceChecker;
class Vyx5SessionConfig;

class AsanetworkModel : public QAbstractTableModel
{
    Q_OBJECT
    // For the views' bindings; not announced by clearOrderList.
    Q_PROPERTY(int rowCount READ rowCount NOTIFY rowCountChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)

public:
    enum Role {
        OrderRole = 256,
        PositionRole = 257,
        StateRole = 258,
        LastNameRole = 259,
        LicencePlateRole = 260,
        TextRole = 261,
    };

    // Neither pointer is owned; without a controller the operations that need
    // it do nothing. The results file goes to the SD card's log folder.
    AsanetworkModel(IAsanetworkController *controller, IToleranceChecker *toleranceChecker,
                    QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // Always 6, also without orders.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // The order's field of `role` whatever the column; invalid for another
    // role or a row outside the list. Texts as orderText makes them.
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool busy() const { return m_pending > 0; }
    bool working() const { return m_working > 0; }

    // The clock of the test end written for a send (the local time unless
    // set).
    void setClock(std::function<QDateTime()> clock);
    // How long the list stays unchanged before an order it lacks counts as
    // gone (kListSettleMs unless set).
    void setListSettleMs(int ms);

    // A little over the time a refill takes between two orders, also on a
    // busy device: it announces one per 100 ms poll.
    static constexpr int kListSettleMs = 1000;

    // Starts order reception; a failure is also signalled as unknownError.
    // Ends with startFinished.
    Q_INVOKABLE bool start(bool firstRun);
    Q_INVOKABLE void stop();
    // Leaves a started order: reception on, the order interrupted, network
    // off; resetFinished after them. Nothing for a negative row.
    Q_INVOKABLE void reset(int selectedIndex);
    // Completes the row's order with its vehicle data, settings and vehicle
    // ids; the row keeps what the controller wrote, also on failure (unless
    // the list no longer holds that order: then noOrderData). Ends with
    // carDataFinished.
    Q_INVOKABLE bool getCarData(int selectedIndex);
    // Judges the results of `measurement` (an IMeasurementController; null
    // counts as no results), writes the results file with the test ending
    // now and sends it for the row's order; sendDone once the controller has
    // answered, then sendResultFinished.
    Q_INVOKABLE bool sendResult(int selectedIndex, const QString &VyxVersion, const QString &SerialNumber,
                                QObject *measurement);
    // Mark the row's order active resp. interrupted; sendDone after the
    // call, then orderStateFinished.
    Q_INVOKABLE bool startOrder(int selectedIndex);
    Q_INVOKABLE bool cancelOrder(int selectedIndex);
    // Forgets the results of every operation queued so far: they are logged
    // and applied nowhere when they come, and the controller leaves undone
    // what only this caller would use. The operations end in their own time,
    // before any queued later (`working` until then).
    Q_INVOKABLE void ignorePendingResults();
    // The row's vehicle ids; -1 for a row outside the list.
    Q_INVOKABLE int getMakeId(int selectedIndex) const;
    Q_INVOKABLE int getModelId(int selectedIndex) const;
    // Takes the row's order into the session as an asanetwork session, to be
    // measured to ECE unless the user chooses otherwise.
    Q_INVOKABLE void updateCurrentSession(int selectedIndex, Vyx5SessionConfig *pSession);

public slots:
    // Replaces the list with copies of the first OrderCount entries.
    void OrderListChanged(OrderData *pOrderList, int OrderCount);
    // Empties the list, without a model reset or any signal, and forgets the
    // taken order.
    void clearOrderList();

signals:
    void sendDone();
    void rowCountChanged();
    void noCarData();
    void sendError();
    void recvError();
    void openError();
    void closeError();
    void invLicPlate();
    void invCarManufacturer();
    void invCarModel();
    void invEngineCode();
    void invCcm();
    void invKw();
    void invYearFrom();
    void invYearTo();
    void noCarDBEntry();
    void multipleCarDBEntries();
    void tooManyCarDBEntries();
    void noMeasurementData();
    void noOrderData();
    void xmlCreateError();
    void asaVersionError();
    void unknownError();

    // The ends of the queued operations (after the signals above), with
    // whether they succeeded.
    void busyChanged();
    void workingChanged();
    void startFinished(bool ok);
    void carDataFinished(bool ok);
    void orderStateFinished(bool ok);
    void sendResultFinished(bool ok);
    void resetFinished();

private:
    // Whether the list holds an order: not known while it is being refilled.
    enum class Listing { Listed, Gone, Refilling };
    // An operation waiting for the refilled list to hold `order` or not.
    struct Deferred
    {
        OrderData order;
        quint64 generation;
        std::function<void(quint64, bool)> act;
    };

    bool isValid(int selectedIndex) const;
    // The order of `row`: the taken order when it was taken from that row,
    // else the listed entry; null when there is neither.
    const OrderData *orderAt(int row) const;
    // A copy of orderAt(row) for an operation; null when there is none.
    std::shared_ptr<OrderData> chosenOrder(int row) const;
    // chosenOrder(row) for a send or an order state, and where the list
    // has it; null when there is none or it is gone (see listing()).
    std::shared_ptr<OrderData> orderToActOn(int row, Listing *listed);
    bool isListed(const OrderData &order) const;
    // Gone (logged, noOrderData) when the list lacks `order` and has not
    // changed for the settle time; Refilling when it changed more recently.
    Listing listing(const OrderData &order);
    // Runs act(generation, listed) for `order`: at once unless Refilling,
    // else once the list holds the order or has settled without it (busy
    // meanwhile; for a gone order still awaited, noOrderData comes while
    // busy, then act).
    // `generation` is the one to queue the order's operations under.
    void whenListed(Listing listed, const OrderData &order, std::function<void(quint64, bool)> act);
    // Runs the waiting operations whose order the list holds, in turn; all
    // that remain once the list has settled.
    void resolveDeferred(bool settled);
    // Drops the taken order when it is `order`.
    void forgetTaken(const OrderData &order);
    // The signal of a controller result code; none for 0.
    void emitError(int code);
    // StartOrder or CancelOrder on a copy of the row's order, then sendDone
    // (and orderStateFinished when `announce`).
    bool changeOrderState(int selectedIndex, int (IAsanetworkController::*operation)(OrderData *), bool announce);
    void queueOrderState(std::shared_ptr<OrderData> order, int (IAsanetworkController::*operation)(OrderData *),
                         bool announce, quint64 generation);
    // Start on the controller; unknownError on failure (and startFinished
    // when `announce`).
    void queueStart(bool firstRun, bool announce, quint64 generation);
    void queueStop(quint64 generation);
    // Runs `operation` on the controller; `done` gets its code unless
    // ignorePendingResults() came after `generation` (then the code is
    // logged under `name`).
    void queue(const char *name, std::function<int()> operation, std::function<void(int)> done,
               quint64 generation);
    // An operation counted in (busy too when awaited) and out.
    void beginWork(bool awaited);
    void endWait();
    void endWork();
    // Whether both entries stand for the same order (number and position).
    static bool sameOrder(const OrderData &a, const OrderData &b);

    QString m_resultsPath;
    IAsanetworkController *m_controller;
    std::vector<OrderData> m_entries;
    IToleranceChecker *m_toleranceChecker;
    // Queued operations whose results are awaited, and all not yet ended.
    int m_pending = 0;
    int m_working = 0;
    // Counts ignorePendingResults(): a result queued before the last one is
    // dropped.
    quint64 m_generation = 0;
    std::optional<OrderData> m_taken;
    int m_takenRow = -1;
    std::function<QDateTime()> m_clock;
    // Runs from each list change until the list has settled.
    QTimer m_listSettling;
    std::vector<Deferred> m_deferred;
};
