// The order model over a scripted controller: result codes to signals, the
// table the order view shows, the operations' copies of an order, the session
// it fills and the results it sends. The controller hands back its results
// queued, as the real one does from its worker: settle() delivers them.

#include "asanetworkmodel.h"
#include "iasanetworkcontroller.h"
#include "imeasurementcontroller.h"
#include "itolerancechecker.h"
#include "logcapture.h"
#include "sampleorder.h"
#include "temproot.h"
#include "vyx5sessionconfig.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <optional>

using vyx::test::LogCapture;
using vyx::test::TempRoot;

namespace {

// Answers every operation with `code` and records what it was given.
class ScriptedController : public IAsanetworkController
{
public:
    bool Init(ICarDBWrapper *, ISettingsWrapper *, INetworkManagerAPIWrapper *) override { return true; }
    bool Start(bool firstRun) override
    {
        // A bool goes through arg() as a number, so Start(true) is recorded as "Start(1)" and
        // Start(false) as "Start(0)". The expected call lists rely on that.
        calls << QString("Start(%1)").arg(firstRun);
        return startResult;
    }
    void Stop() override { calls << "Stop"; }
    void SetDLoc(const std::string &) override { }
    // Completes the entry with what `fetched` holds beyond the list's fields.
    int GetOrderData(OrderData *entry) override
    {
        calls << QString("GetOrderData(%1)").arg(entry->orderNumber);
        // The list's own fields (position, number, state) stay as the caller gave them and the
        // rest comes from `fetched`. An entry listed as "4711" at position 2 thus keeps position 2
        // but gains the sample order's vehicle data.
        if (fetched) {
            OrderData whole = *fetched;
            whole.position = entry->position;
            std::memcpy(whole.orderNumber, entry->orderNumber, sizeof whole.orderNumber);
            whole.state = entry->state;
            *entry = whole;
        }
        // Set after the copy above, so 77 also replaces the model id of `fetched`. It is set
        // whatever `code` is, which lets a test tell whether the model took over the data of a
        // fetch, even a failed one.
        entry->modelId = 77; // completed before the failure
        return code;
    }
    int StartOrder(OrderData *entry) override { return changed("StartOrder", entry); }
    int CancelOrder(OrderData *entry) override { return changed("CancelOrder", entry); }
    int SendResult(OrderData *entry, const std::string &file) override
    {
        calls << QString("SendResult(%1, %2)").arg(entry->orderNumber, QString::fromStdString(file));
        // A copy taken at the time of the call, so a test can still look at the order once the
        // operation has ended.
        last = *entry;
        return code;
    }

    int code = 0;
    bool startResult = true;
    QStringList calls;
    std::optional<OrderData> fetched;
    // The order of the last operation on one.
    OrderData last;

private:
    // Shared by StartOrder and CancelOrder, which differ here in the recorded name alone. The
    // order is saved in `last` before its make id is changed, so `last` shows what the model
    // handed over.
    int changed(const char *name, OrderData *entry)
    {
        calls << QString("%1(%2)").arg(name, entry->orderNumber);
        last = *entry;
        entry->makeId = 99; // a copy: never seen by the model
        return code;
    }
};

// Sets a window of -1 to 1 and judges, recording each call.
class RecordingChecker : public IToleranceChecker
{
public:
    void checkVertical(ToleranceValue *v, int beamType, int vehicleType, double rake, double fogRake) const override
    {
        // arg() writes a double in its shortest form: a fog rake of 2.0 is recorded as "2" and a
        // rake of 1.2 as "1.2". The expected strings must be spelled that way.
        calls << QString("V %1 %2 %3 %4 %5").arg(v->value).arg(beamType).arg(vehicleType).arg(rake).arg(fogRake);
        judge(v);
    }
    void checkHorizontal(ToleranceValue *v, int beamType, bool rightSide, int vehicleType) const override
    {
        calls << QString("H %1 %2 %3 %4").arg(v->value).arg(beamType).arg(rightSide).arg(vehicleType);
        judge(v);
    }
    void getTolerances(int, int, bool, double &, double &) const override { }

    // Mutable because the interface's check methods are const, yet each call has to be recorded.
    mutable QStringList calls;

private:
    // Both limits are exclusive: -0.5 passes, 1.5 fails, and so would exactly 1.0. The limits are
    // written into the value as well, so that they can be looked for in the results file.
    static void judge(ToleranceValue *v)
    {
        v->lowLimit = -1.0;
        v->highLimit = 1.0;
        v->passed = v->value > -1.0 && v->value < 1.0;
    }
};

class FakeMeasurement : public QObject, public IMeasurementController
{
public:
    // Appends to the caller's list and leaves what is in it. With `results` empty the list stays
    // as it was, which is how a test plays "nothing measured".
    void collectResults(QList<BeamResult> *list) override { list->append(results); }
    QList<BeamResult> results;
};

// The sample order with its customer's name as the network manager sends
// it (ISO-8859-1), and "4712", active on another device.
QVector<OrderData> twoOrders()
{
    QVector<OrderData> orders(2);
    orders[0] = vyx::test::sampleOrder();
    // The hex escape ends before the "l", which is no hex digit, so this is the single byte 0xFC,
    // "ü" in ISO-8859-1. Alone it is not valid UTF-8, so the name comes out right only if the
    // model decodes it as Latin-1.
    vyx::copyText(orders[0].lastName, "M\xfcller");
    orders[1].position = 2;
    vyx::copyText(orders[1].orderNumber, "4712");
    orders[1].state = 'L';
    return orders;
}

// An order as a list brings it: its list fields only.
OrderData listed(const char *key, int position, char state = ' ')
{
    OrderData order;
    order.position = position;
    vyx::copyText(order.orderNumber, key);
    order.state = state;
    return order;
}

} // namespace

// Delivers the operations' queued results.
void settle()
{
    // Handles what is pending and returns without waiting for timers that are not yet due. A test
    // can therefore settle and still find the model waiting for its list.
    QCoreApplication::processEvents();
}

// Records every signal that the object's own class declares, by name, in
// the order emitted (busyChanged and workingChanged apart: the properties
// are read where they matter).
class SignalRecorder : public QObject
{
    Q_OBJECT

public:
    explicit SignalRecorder(QObject *object)
    {
        // record() takes no arguments, and a slot may take fewer than the signal brings, so this
        // one slot serves signals with and without parameters.
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("record()"));
        const QMetaObject *meta = object->metaObject();
        // methodOffset() skips the inherited methods. For a model that leaves out modelReset and
        // its like, but rowCountChanged, declared by the model's class, is recorded. Tests that
        // don't want it create the recorder after the list is set, or remove the name later.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
            if (meta->method(i).methodType() == QMetaMethod::Signal && meta->method(i).name() != "busyChanged"
                && meta->method(i).name() != "workingChanged")
                connect(object, meta->method(i), this, slot);
    }
    QStringList names;

public slots:
    // sender() and senderSignalIndex() mean something only while a slot runs for a signal, so the
    // name has to be looked up here and not later.
    void record() { names << QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name()); }
};

// Qt Test runs the private slots as tests in the order declared. A slot ending in _data supplies
// the rows for the test of the same name, and init() runs before each test and each row.
class TestAsanetworkModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void signalsInDeclarationOrder();
    void resultCodesBecomeSignals_data();
    void resultCodesBecomeSignals();
    void tableOfOrders();
    void getCarDataKeepsThePartialOrder();
    void getCarDataNeverCompletesAnotherOrder();
    void ignoredResultsGoNowhereButHoldTheNetwork();
    void startOrderWritesNothingBack();
    void invalidRowsAndNoController();
    void startFailureIsUnknown();
    void resetLeavesTheOrder();
    void clearingDoesNotResetTheView();
    void sessionTakesTheOrder();
    void sendResultWithoutMeasurements_data();
    void sendResultWithoutMeasurements();
    void sendResultJudgesWritesAndSends();
    void sendResultWithoutResultsFolder();
    void testEndsWithEachSend();
    void takenOrderIsActedOnWholeWhereverListed_data();
    void takenOrderIsActedOnWholeWhereverListed();
    void listBeingRefilledIsAwaited_data();
    void listBeingRefilledIsAwaited();

private:
    // Lists 4710, 4711 and 4712 in `model`, whose user takes 4711 (row 1);
    // returns the list.
    QVector<OrderData> takeSecondOrder(AsanetworkModel &model);
    // Sends, cancels or resets ("send", "cancel", "reset") the order at
    // row 1; what the call returned (a reset: true).
    static bool act(AsanetworkModel &model, const QString &operation);

    // The controller, checker and orders belong to the fixture, so they outlive the models, which
    // are locals of the tests and get pointers to them.
    ScriptedController m_controller;
    RecordingChecker m_checker;
    QVector<OrderData> m_orders;
};

// Gives the model a list without vehicle data and then fetches 4711, so that the model holds more
// about this order than any later list brings. The returned orders let a caller send the same list
// again, whole or in part.
QVector<OrderData> TestAsanetworkModel::takeSecondOrder(AsanetworkModel &model)
{
    m_controller.fetched = vyx::test::sampleOrder();
    QVector<OrderData> orders = {listed("4710", 1), listed("4711", 2), listed("4712", 3)};
    model.OrderListChanged(orders.data(), orders.size());
    // QVERIFY returns without a value and can't be used in a function that returns one. An empty
    // list tells the caller of the failure instead, so callers have to check for it.
    if (!model.getCarData(1))
        return {};
    // The fetched data reach the model only with the queued result; without this the order would
    // not yet count as fetched in full.
    settle();
    return orders;
}

bool TestAsanetworkModel::act(AsanetworkModel &model, const QString &operation)
{
    // Destroyed when this function returns, although a send may then still be waiting for the
    // list. The model has to collect the results during the call.
    FakeMeasurement measurement;
    // One default result is enough to get past the check for missing measurements, so a refused
    // send has another cause.
    measurement.results.append(BeamResult{});
    if (operation == "send")
        return model.sendResult(1, "1", "2", &measurement);
    if (operation == "cancel")
        return model.cancelOrder(1);
    model.reset(1);
    return true;
}

// The fixture is one object for the whole run, so what a test scripted or recorded must be undone
// here. `last` is not reset: tests that read it first run an operation that sets it.
void TestAsanetworkModel::init()
{
    m_controller.code = 0;
    m_controller.startResult = true;
    m_controller.calls.clear();
    m_controller.fetched.reset();
    m_checker.calls.clear();
    m_orders = twoOrders();
    LogCapture::clear();
}

// Pins the names, parameters and order of the model's signals. Adding, renaming or moving a signal
// fails here, even if everything that uses it was changed along with it.
void TestAsanetworkModel::signalsInDeclarationOrder()
{
    AsanetworkModel model(&m_controller, &m_checker);
    QStringList names;
    const QMetaObject *meta = model.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            names << QString::fromLatin1(meta->method(i).methodSignature());
    QCOMPARE(names, QStringList({"sendDone()", "rowCountChanged()", "noCarData()", "sendError()", "recvError()",
                                 "openError()", "closeError()", "invLicPlate()", "invCarManufacturer()",
                                 "invCarModel()", "invEngineCode()", "invCcm()", "invKw()", "invYearFrom()",
                                 "invYearTo()", "noCarDBEntry()", "multipleCarDBEntries()", "tooManyCarDBEntries()",
                                 "noMeasurementData()", "noOrderData()", "xmlCreateError()", "asaVersionError()",
                                 "unknownError()", "busyChanged()", "workingChanged()", "startFinished(bool)",
                                 "carDataFinished(bool)",
                                 "orderStateFinished(bool)", "sendResultFinished(bool)", "resetFinished()"}));
}

void TestAsanetworkModel::resultCodesBecomeSignals_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("signal");
    // The name at index i belongs to the code at index i of `codes`, so both arrays must grow
    // together. The codes do not follow the signals' declaration order: 10 and 11 are the years
    // and 12 and 13 ccm and kW, while the class declares ccm and kW first.
    const char *const names[] = {"",
                                 "noCarData",
                                 "sendError",
                                 "recvError",
                                 "openError",
                                 "closeError",
                                 "invLicPlate",
                                 "invCarManufacturer",
                                 "invCarModel",
                                 "invEngineCode",
                                 "invYearFrom",
                                 "invYearTo",
                                 "invCcm",
                                 "invKw",
                                 "noCarDBEntry",
                                 "multipleCarDBEntries",
                                 "tooManyCarDBEntries",
                                 "noMeasurementData",
                                 "noOrderData",
                                 "xmlCreateError",
                                 "asaVersionError",
                                 "unknownError",
                                 "unknownError"};
    // 0 stands for success and has no signal of its own. -1 lies outside the numbered codes and
    // must end as unknownError, just as 21 does.
    const int codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, -1};
    for (size_t i = 0; i < std::size(codes); ++i)
        QTest::addRow("%d", codes[i]) << codes[i] << QString(names[i]);
}

// One signal per code, then sendDone, then the end with its verdict, once
// the result is back: StartOrder and CancelOrder alike.
void TestAsanetworkModel::resultCodesBecomeSignals()
{
    QFETCH(int, code);
    QFETCH(QString, signal);
    AsanetworkModel model(&m_controller, &m_checker);
    model.OrderListChanged(m_orders.data(), m_orders.size());
    // Created after the list was set, so that list's rowCountChanged is not among the names.
    SignalRecorder recorder(&model);
    QSignalSpy ends(&model, &AsanetworkModel::orderStateFinished);
    m_controller.code = code;
    // Both operations are accepted before any result is delivered. The model must queue or count
    // them, and stays busy until the second has ended too.
    QVERIFY(model.startOrder(0));
    QVERIFY(model.cancelOrder(1));
    QVERIFY(model.busy());
    QCOMPARE(recorder.names, QStringList());
    settle();
    QVERIFY(!model.busy());
    // Code 5, for example, gives closeError, sendDone, orderStateFinished; code 0 gives just the
    // last two.
    QStringList one = signal.isEmpty() ? QStringList{"sendDone"} : QStringList{signal, "sendDone"};
    one << "orderStateFinished";
    // The sequence twice in a row shows that the first operation's signals are complete before the
    // second's begin.
    QCOMPARE(recorder.names, one + one);
    QCOMPARE(ends.count(), 2);
    QCOMPARE(ends[0][0].toBool(), code == 0);
    QCOMPARE(m_controller.calls, QStringList({"StartOrder(4711)", "CancelOrder(4712)"}));
}

void TestAsanetworkModel::tableOfOrders()
{
    AsanetworkModel model(&m_controller, &m_checker);
    QCOMPARE(model.columnCount(), 6);
    QCOMPARE(model.rowCount(), 0);
    model.OrderListChanged(m_orders.data(), m_orders.size());
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 6);
    // Column 3 is an arbitrary choice: the role picks the value, not the column. The state of the
    // second order is read through column 0 below.
    const QModelIndex first = model.index(0, 3);
    // 256 is Qt::UserRole, where an application's own roles begin. The six roles run from 256 to
    // 261 without a gap.
    QCOMPARE(model.data(first, 256), QVariant("4711"));
    QCOMPARE(model.data(first, 257), QVariant(1));
    QCOMPARE(model.data(first, 258), QVariant(" "));
    QCOMPARE(model.data(first, 259), QVariant(QString::fromUtf8("Müller")));
    QCOMPARE(model.data(first, 260), QVariant("B-AB 123"));
    QCOMPARE(model.data(first, 261), QVariant("Scheinwerfer einstellen"));
    QCOMPARE(model.data(model.index(1, 0), 258), QVariant("L"));
    // Roles the model does not define, the display role among them, and an invalid index give an
    // invalid QVariant.
    QVERIFY(!model.data(first, 300).isValid());
    QVERIFY(!model.data(first, Qt::DisplayRole).isValid());
    QVERIFY(!model.data(QModelIndex(), 256).isValid());
    const QHash<int, QByteArray> roles = model.roleNames();
    // QML delegates read the values by these names, so they are as much a part of the interface as
    // the numbers.
    QCOMPARE(roles, (QHash<int, QByteArray>{{256, "Order"},       {257, "Position"},     {258, "State"},
                                            {259, "LastName"}, {260, "LicencePlate"}, {261, "Text"}}));
}

void TestAsanetworkModel::getCarDataKeepsThePartialOrder()
{
    AsanetworkModel model(&m_controller, &m_checker);
    model.OrderListChanged(m_orders.data(), m_orders.size());
    SignalRecorder recorder(&model);
    QSignalSpy ends(&model, &AsanetworkModel::carDataFinished);
    // 15 is the code for several matching vehicles. The fetch fails, but what the controller had
    // already filled in must reach the row, since the user may go on from there.
    m_controller.code = 15;
    QVERIFY(model.getCarData(0));
    settle();
    QCOMPARE(recorder.names, QStringList({"multipleCarDBEntries", "carDataFinished"}));
    QCOMPARE(model.getModelId(0), 77);
    m_controller.code = 0;
    QVERIFY(model.getCarData(1));
    settle();
    // The recorder keeps adding up: the third name is that of the second, successful fetch. A
    // fetch ends with carDataFinished and, unlike a start or cancel, has no sendDone.
    QCOMPARE(recorder.names, QStringList({"multipleCarDBEntries", "carDataFinished", "carDataFinished"}));
    QCOMPARE(ends.count(), 2);
    QVERIFY(!ends[0][0].toBool());
    QVERIFY(ends[1][0].toBool());
}

// The list changed while the vehicle data were fetched: the row now holds
// another order, which keeps its own data.
void TestAsanetworkModel::getCarDataNeverCompletesAnotherOrder()
{
    AsanetworkModel model(&m_controller, &m_checker);
    model.OrderListChanged(m_orders.data(), m_orders.size());
    QVERIFY(model.getCarData(0));
    // The list now holds 4712 alone, so row 0, from which 4711 was being fetched, belongs to a
    // different order when the result arrives.
    model.OrderListChanged(m_orders.data() + 1, 1);
    SignalRecorder recorder(&model);
    settle();
    // The controller succeeded with code 0; noOrderData comes from the model, which looks for the
    // order by its number and finds it gone. Writing to the remembered row would have put 77 into
    // 4712.
    QCOMPARE(recorder.names, QStringList({"noOrderData", "carDataFinished"}));
    QCOMPARE(model.getModelId(0), m_orders[1].modelId);
    QVERIFY(LogCapture::contains("AsanetworkModel::getCarData: order 4711 no longer listed"));
}

// Cancel in a wait: what was queued before answers nobody, later
// operations do. The network is still in use until all of them have ended.
void TestAsanetworkModel::ignoredResultsGoNowhereButHoldTheNetwork()
{
    AsanetworkModel model(&m_controller, &m_checker);
    model.OrderListChanged(m_orders.data(), m_orders.size());
    SignalRecorder recorder(&model);
    QSignalSpy busy(&model, &AsanetworkModel::busyChanged);
    QSignalSpy working(&model, &AsanetworkModel::workingChanged);
    // The fetch is answered with 3 when it is called. Changing the code to 0 further down affects
    // just the cancel, and the log line about the dropped result still says 3.
    m_controller.code = 3;
    QVERIFY(model.getCarData(0));
    QVERIFY(model.busy() && model.working());
    model.ignorePendingResults();
    // busy() covers operations whose answer somebody awaits, working() those that still occupy the
    // network. Ignoring the pending results ends the first but not the second.
    QVERIFY(!model.busy());
    QVERIFY(model.working());
    // One change to busy with the fetch and one back when its result was given up.
    QCOMPARE(busy.count(), 2);
    m_controller.code = 0;
    QVERIFY(model.cancelOrder(1));
    model.stop();
    settle();
    QCOMPARE(recorder.names, QStringList({"sendDone", "orderStateFinished"}));
    // Still the sample order's own id: the 77 of the ignored fetch must not be written to the row.
    QCOMPARE(model.getModelId(0), 5);
    QVERIFY(LogCapture::contains("AsanetworkModel: late result of getCarData dropped: 3"));
    QVERIFY(!model.busy());
    QVERIFY(!model.working());
    // On with the fetch and off after the last operation. A third change would mean that the
    // network had been reported free in between.
    QCOMPARE(working.count(), 2);
}

void TestAsanetworkModel::startOrderWritesNothingBack()
{
    AsanetworkModel model(&m_controller, &m_checker);
    model.OrderListChanged(m_orders.data(), m_orders.size());
    QVERIFY(model.startOrder(0));
    QVERIFY(model.cancelOrder(0));
    settle();
    // The controller set the make id of its order to 99 in both operations. 7 here shows that it
    // worked on a copy and that the copy was not written back.
    QCOMPARE(model.getMakeId(0), 7);
    QCOMPARE(model.getModelId(0), 5);
}

void TestAsanetworkModel::invalidRowsAndNoController()
{
    AsanetworkModel model(&m_controller, &m_checker);
    model.OrderListChanged(m_orders.data(), m_orders.size());
    // Without a controller the model still keeps its list and answers getMakeId(), but refuses
    // each operation without a signal.
    AsanetworkModel unconnected(nullptr, &m_checker);
    unconnected.OrderListChanged(m_orders.data(), m_orders.size());
    SignalRecorder recorder(&model);
    SignalRecorder unconnectedRecorder(&unconnected);
    FakeMeasurement measurement;
    // With a measurement at hand, the sends below are refused for their row or the lacking
    // controller, not for want of results.
    measurement.results.append(BeamResult{});
    // The nearest rows outside a list of two orders, one on each side.
    for (int row : {-1, 2}) {
        QVERIFY(!model.getCarData(row));
        QVERIFY(!model.startOrder(row));
        QVERIFY(!model.cancelOrder(row));
        QVERIFY(!model.sendResult(row, "1", "2", &measurement));
        QCOMPARE(model.getMakeId(row), -1);
        QCOMPARE(model.getModelId(row), -1);
        QVERIFY(!model.data(model.index(row, 0), 256).isValid());
    }
    QVERIFY(!unconnected.start(true));
    unconnected.stop();
    QVERIFY(!unconnected.getCarData(0));
    QVERIFY(!unconnected.startOrder(0));
    QVERIFY(!unconnected.cancelOrder(0));
    QVERIFY(!unconnected.sendResult(0, "1", "2", &measurement));
    // reset() returns nothing, so the recorder has to show that it did nothing: not even
    // resetFinished is emitted.
    unconnected.reset(0);
    settle();
    QCOMPARE(unconnected.getMakeId(0), 7);
    QCOMPARE(recorder.names, QStringList());
    QCOMPARE(unconnectedRecorder.names, QStringList());
    QCOMPARE(m_controller.calls, QStringList());
}

void TestAsanetworkModel::startFailureIsUnknown()
{
    AsanetworkModel model(&m_controller, &m_checker);
    SignalRecorder recorder(&model);
    QVERIFY(model.start(true));
    settle();
    m_controller.startResult = false;
    // Returns true although the start will fail: the return value tells that the operation was
    // accepted, and its outcome follows with the signals.
    QVERIFY(model.start(true));
    settle();
    QCOMPARE(recorder.names, QStringList({"startFinished", "unknownError", "startFinished"}));
    QCOMPARE(m_controller.calls, QStringList({"Start(1)", "Start(1)"}));
}

void TestAsanetworkModel::resetLeavesTheOrder()
{
    AsanetworkModel model(&m_controller, &m_checker);
    model.OrderListChanged(m_orders.data(), m_orders.size());
    // An invalid row ends the reset before its first step, so there is neither a call nor a log
    // entry.
    model.reset(-1);
    QCOMPARE(m_controller.calls, QStringList());
    QVERIFY(!LogCapture::contains("AsanetworkModel::reset() called"));
    SignalRecorder recorder(&model);
    // The failing start must not break off the reset: the cancel and the stop still have to
    // follow, or the order would stay active.
    m_controller.startResult = false;
    model.reset(1);
    QVERIFY(model.busy());
    settle();
    QVERIFY(!model.busy());
    QCOMPARE(m_controller.calls, QStringList({"Start(0)", "CancelOrder(4712)", "Stop"}));
    QCOMPARE(LogCapture::count("AsanetworkModel::reset() called"), 1);
    // Its steps tell their failures, but only the reset's end is announced.
    QCOMPARE(recorder.names, QStringList({"unknownError", "sendDone", "resetFinished"}));
}

// The order view empties the list before it shows the table; the next list
// from the controller resets the view once.
void TestAsanetworkModel::clearingDoesNotResetTheView()
{
    AsanetworkModel model(&m_controller, &m_checker);
    // Watches the model's signals and checks its structure against them; in this mode an
    // inconsistency fails the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.OrderListChanged(m_orders.data(), m_orders.size());
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy counts(&model, &AsanetworkModel::rowCountChanged);
    model.clearOrderList();
    // The rows are gone although no signal was sent. An attached view learns of it with the reset
    // that the next list brings.
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(counts.count(), 0);
    model.OrderListChanged(m_orders.data(), 1);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(counts.count(), 1);
}

void TestAsanetworkModel::sessionTakesTheOrder()
{
    AsanetworkModel model(&m_controller, &m_checker);
    model.OrderListChanged(m_orders.data(), m_orders.size());
    Vyx5SessionConfig session;
    session.setManualData(true); // so that clearing it shows
    SignalRecorder changes(&session);
    // A row past the end and, below, a missing session must both leave everything untouched.
    model.updateCurrentSession(2, &session);
    model.updateCurrentSession(0, nullptr);
    QCOMPARE(changes.names, QStringList());

    model.updateCurrentSession(0, &session);
    QCOMPARE(changes.names,
             QStringList({"asanetworkOrderNumberChanged", "tecDocIdChanged", "afsChanged", "supportsAfsChanged",
                          "normChanged", "rakeChanged", "fogRakeChanged", "carMakerChanged", "manualDataChanged",
                          "sessionTypeChanged", "vehicleTypeChanged", "customerNameChanged", "licensePlateChanged",
                          "vehicleIdNumberChanged", "asaManufacturerChanged", "asaModelChanged",
                          "asaEngineCodeChanged"}));
    // The session holds 0, which matches the row passed in and neither the order's number 4711 nor
    // its position 1.
    QCOMPARE(session.asanetworkOrderNumber(), 0);
    QCOMPARE(session.tecDocId(), 4242u);
    QVERIFY(session.afs() && session.supportsAfs());
    // ECE, whatever the device's region (country number 10 here).
    QCOMPARE(session.norm(), 0);
    QCOMPARE(session.rake(), 1.2);
    QCOMPARE(session.fogRake(), 2.0);
    QCOMPARE(session.carMaker(), QString("korvan"));
    QVERIFY(!session.manualData());
    QCOMPARE(session.sessionType(), Vyx5SessionConfig::AsanetworkSession);
    QCOMPARE(session.vehicleType(), 1);
    QCOMPARE(session.customerName(), QString::fromUtf8("Müller"));
    QCOMPARE(session.licensePlate(), QString("B-AB 123"));
    QCOMPARE(session.vehicleIdNumber(), QString("VF1KORVAN00000042"));
    QCOMPARE(session.asaManufacturer(), QString("Korvan"));
    QCOMPARE(session.asaModel(), QString("Tessa 2"));
    QCOMPARE(session.asaEngineCode(), QString("K9K"));
}

void TestAsanetworkModel::sendResultWithoutMeasurements_data()
{
    QTest::addColumn<bool>("nullMeasurement");
    QTest::newRow("nothing measured") << false;
    // QML passes null when it has no measurement controller.
    QTest::newRow("null controller") << true;
}

void TestAsanetworkModel::sendResultWithoutMeasurements()
{
    QFETCH(bool, nullMeasurement);
    TempRoot root;
    // The folder exists, so a missing results file below means that none was written, not that it
    // could not be.
    root.mkdir("/mnt/sdcard/.vyx5/log");
    AsanetworkModel model(&m_controller, &m_checker);
    model.OrderListChanged(m_orders.data(), m_orders.size());
    SignalRecorder recorder(&model);
    FakeMeasurement measurement;
    // Refused during the call: the signal is there without settle(), and neither the checker nor
    // the controller has been asked.
    QVERIFY(!model.sendResult(0, "1.2.3.4", "1234", nullMeasurement ? nullptr : &measurement));
    QCOMPARE(recorder.names, QStringList{"noMeasurementData"});
    QVERIFY(!QFile::exists(QString::fromStdString(root.file("/mnt/sdcard/.vyx5/log/results.xml"))));
    QCOMPARE(m_controller.calls, QStringList());
    QCOMPARE(m_checker.calls, QStringList());
}

void TestAsanetworkModel::sendResultJudgesWritesAndSends()
{
    TempRoot root;
    root.mkdir("/mnt/sdcard/.vyx5/log");
    AsanetworkModel model(&m_controller, &m_checker);
    model.OrderListChanged(m_orders.data(), m_orders.size());
    SignalRecorder recorder(&model);
    FakeMeasurement measurement;
    BeamResult lowLeft;
    // Location 0 reaches the checker as rightSide 0 and location 1 as rightSide 1, as the
    // horizontal calls below show.
    lowLeft.beamType = 1;
    lowLeft.beamLocation = 0;
    lowLeft.vertical.value = -0.5;
    lowLeft.horizontal.value = 0.25;
    BeamResult highRight;
    highRight.beamType = 2;
    highRight.beamLocation = 1;
    // The one value outside the checker's window of -1 to 1; the other three pass.
    highRight.vertical.value = 1.5;
    highRight.horizontal.value = -0.75;
    measurement.results = {lowLeft, highRight};
    // The send itself will fail with closeError. The results must be judged and written all the
    // same, as this happens before the controller is called.
    m_controller.code = 5;

    QVERIFY(model.sendResult(0, "54  - 1.2.3.4", "1234", &measurement));
    settle();
    const std::string file = root.file("/mnt/sdcard/.vyx5/log/results.xml");
    // Each beam is judged vertically and then horizontally, in the order measured. "V 1.5 2 1 1.2
    // 2" reads: value 1.5, beam type 2, vehicle type 1, rake 1.2, fog rake 2, the last three taken
    // from the order.
    QCOMPARE(m_checker.calls, QStringList({"V -0.5 1 1 1.2 2", "H 0.25 1 0 1", "V 1.5 2 1 1.2 2", "H -0.75 2 1 1"}));
    QCOMPARE(m_controller.calls, QStringList{QString("SendResult(4711, %1)").arg(QString::fromStdString(file))});
    QCOMPARE(recorder.names, QStringList({"closeError", "sendDone", "sendResultFinished"}));
    const QString xml = QString::fromStdString(vyx::test::readFile(file));
    QVERIFY(xml.contains("<SERIAL_NO>1234</SERIAL_NO>"));
    QVERIFY(xml.contains("<VERSION>54  - 1.2.3.4</VERSION>"));
    // The file is read as UTF-8, so the name was converted from the order's ISO-8859-1. The space
    // before it is part of the expected text.
    QVERIFY(xml.contains("<NAME> Müller</NAME>"));
    // The checker's verdicts reach the file: the high beam's inclination failed.
    QVERIFY(xml.contains(R"(<VALUE UNIT="%" RESULT="3" LOWLIM1="-1.00" HIGHLIM1="1.00">1.50</VALUE>)"));
    // The verdict appears both as a number and in words, and values and limits have two decimals:
    // 1.5 becomes 1.50.
    QVERIFY(xml.contains(R"(<VALUE RESULT="3">nicht bestanden</VALUE>)"));

    m_controller.code = 0;
    recorder.names.clear();
    QVERIFY(model.sendResult(0, "54  - 1.2.3.4", "1234", &measurement));
    settle();
    QCOMPARE(recorder.names, QStringList({"sendDone", "sendResultFinished"}));
}

// The results folder cannot be made: a file holds its name.
void TestAsanetworkModel::sendResultWithoutResultsFolder()
{
    TempRoot root;
    root.write("/mnt/sdcard/.vyx5/log", "");
    AsanetworkModel model(&m_controller, &m_checker);
    model.OrderListChanged(m_orders.data(), m_orders.size());
    SignalRecorder recorder(&model);
    FakeMeasurement measurement;
    measurement.results.append(BeamResult{});
    // This failure is known before anything is sent, so the call returns false and its signal
    // comes at once, with neither sendDone nor sendResultFinished.
    QVERIFY(!model.sendResult(0, "1", "2", &measurement));
    QCOMPARE(recorder.names, QStringList{"xmlCreateError"});
    QCOMPARE(m_controller.calls, QStringList());
}

// The test ends when its results are sent: the file written for a send
// and the order it goes for carry that time, the start stays the fetch's,
// and a second try after a failure ends later.
void TestAsanetworkModel::testEndsWithEachSend()
{
    TempRoot root;
    root.mkdir("/mnt/sdcard/.vyx5/log");
    OrderData fetched = vyx::test::sampleOrder();
    // The format has seconds, so that two sends 90 seconds apart give different texts.
    fetched.settings.dateTimeFormat = "dd.MM.yyyy hh:mm:ss";
    vyx::copyText(fetched.testStart, "05.03.2024 04:59:55");
    // The end starts out equal to the start, so a later end can come only from the send.
    vyx::copyText(fetched.testEnd, "05.03.2024 04:59:55");
    m_controller.fetched = fetched;
    AsanetworkModel model(&m_controller, &m_checker);
    OrderData order = listed("4711", 1);
    model.OrderListChanged(&order, 1);
    QVERIFY(model.getCarData(0));
    settle();
    FakeMeasurement measurement;
    measurement.results.append(BeamResult{});
    QDateTime now(QDate(2024, 3, 5), QTime(5, 0, 54));
    // The clock reads `now` by reference: changing the variable moves the model's time. It is set
    // after the fetch, and the start must stay unaffected by it.
    model.setClock([&now] { return now; });
    const std::string file = root.file("/mnt/sdcard/.vyx5/log/results.xml");

    m_controller.code = IAsanetworkController::SendError;
    QVERIFY(model.sendResult(0, "1", "2", &measurement));
    settle();
    QString xml = QString::fromStdString(vyx::test::readFile(file));
    QVERIFY(xml.contains("<START_TEST>05.03.2024 04:59:55</START_TEST>"));
    QVERIFY2(xml.contains("<END_TEST>05.03.2024 05:00:54</END_TEST>"), qPrintable(xml));
    // The order handed to the controller must carry the same end as the file, since both describe
    // one test.
    QCOMPARE(m_controller.last.testEnd, "05.03.2024 05:00:54");

    // 05:00:54 plus 90 seconds is 05:02:24. A model that stamped just the first send would repeat
    // the earlier time.
    now = now.addSecs(90);
    m_controller.code = 0;
    QVERIFY(model.sendResult(0, "1", "2", &measurement));
    settle();
    xml = QString::fromStdString(vyx::test::readFile(file));
    QVERIFY(xml.contains("<START_TEST>05.03.2024 04:59:55</START_TEST>"));
    QVERIFY2(xml.contains("<END_TEST>05.03.2024 05:02:24</END_TEST>"), qPrintable(xml));
    QCOMPARE(m_controller.last.testEnd, "05.03.2024 05:02:24");
}

// Order 4711 was taken from row 1; then a new list came (as after a failed
// send, when order reception runs again): another device took 4710, so
// 4711 moved up and 4712 holds row 1 now, or another device took 4711
// itself. Each operation on row 1 acts on 4711 as it was fetched, or on no
// order at all.
void TestAsanetworkModel::takenOrderIsActedOnWholeWhereverListed_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("stillListed");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("signalNames");
    // The path is known only once the test has its temporary root, so %1 is filled in there.
    const QString sent = "SendResult(4711, %1)";
    QTest::newRow("send") << "send" << true << QStringList{sent} << QStringList{"sendDone", "sendResultFinished"};
    QTest::newRow("send, gone") << "send" << false << QStringList() << QStringList{"noOrderData"};
    QTest::newRow("cancel") << "cancel" << true << QStringList{"CancelOrder(4711)"}
                            << QStringList{"sendDone", "orderStateFinished"};
    QTest::newRow("cancel, gone") << "cancel" << false << QStringList() << QStringList{"noOrderData"};
    QTest::newRow("reset") << "reset" << true << QStringList{"Start(0)", "CancelOrder(4711)", "Stop"}
                           << QStringList{"sendDone", "resetFinished"};
    // A reset goes on without the order: the cancel is left out, but the start and stop still
    // frame it and the end is announced.
    QTest::newRow("reset, gone") << "reset" << false << QStringList{"Start(0)", "Stop"}
                                 << QStringList{"noOrderData", "resetFinished"};
}

void TestAsanetworkModel::takenOrderIsActedOnWholeWhereverListed()
{
    QFETCH(QString, operation);
    QFETCH(bool, stillListed);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, signalNames);
    TempRoot root;
    root.mkdir("/mnt/sdcard/.vyx5/log");
    AsanetworkModel model(&m_controller, &m_checker);
    // No waiting time, so the list counts as complete as soon as pending events are handled. An
    // order missing from it is then gone for good.
    model.setListSettleMs(0);
    QVERIFY(!takeSecondOrder(model).isEmpty());
    // Either way row 1 now holds 4712. Going by the row alone would send or cancel the wrong
    // order, so the model has to look for the number 4711.
    QVector<OrderData> after = stillListed ? QVector<OrderData>{listed("4711", 2, 'A'), listed("4712", 3)}
                                           : QVector<OrderData>{listed("4710", 1), listed("4712", 3)};
    model.OrderListChanged(after.data(), after.size());
    // The list has settled: the answer comes at once.
    settle();
    // Drops the recorded fetch of 4711, leaving the calls of the operation under test.
    m_controller.calls.clear();
    SignalRecorder recorder(&model);
    // A send or cancel of an order that is gone is refused at once; act() reports true for a reset
    // in any case.
    QCOMPARE(act(model, operation), stillListed || operation == "reset");
    settle();
    const std::string file = root.file("/mnt/sdcard/.vyx5/log/results.xml");
    if (!calls.isEmpty() && calls[0].startsWith("SendResult"))
        calls[0] = calls[0].arg(QString::fromStdString(file));
    QCOMPARE(m_controller.calls, calls);
    QCOMPARE(recorder.names, signalNames);
    if (!stillListed) {
        QVERIFY(LogCapture::contains("AsanetworkModel: order 4711 no longer listed"));
        QVERIFY(!QFile::exists(QString::fromStdString(file)));
        return;
    }
    // As fetched: vehicle data, settings and the test's start.
    QCOMPARE(m_controller.last.model, "Tessa 2");
    QCOMPARE(m_controller.last.settings.rake, 1.2);
    QCOMPARE(m_controller.last.testStart, "12.12.2026 10:00");
    if (operation == "send") {
        const QString xml = QString::fromStdString(vyx::test::readFile(file));
        QVERIFY(xml.contains("<REGISTRATION>B-AB 123</REGISTRATION>"));
        QVERIFY(xml.contains("<MODEL>Tessa 2</MODEL>"));
    }
}

// Order reception started anew after a failed send refills the list from
// its first order; the user tries again (or cancels, or goes home) before
// 4711 is back. The operation waits for the list: 4711 comes back and is
// acted on whole, or the list settles without it and the operation ends
// as for an order no longer listed. A wait left meanwhile still interrupts
// the order once it is listed, but tells nobody.
void TestAsanetworkModel::listBeingRefilledIsAwaited_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("comesBack");
    QTest::addColumn<bool>("waitLeft");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("signalNames");
    QTest::newRow("send") << "send" << true << false << QStringList{"SendResult(4711)"}
                          << QStringList{"sendDone", "sendResultFinished"};
    // The call has already returned true when the order turns out to be gone, so the caller is
    // owed an end: noOrderData is followed by sendDone and sendResultFinished. With a settled list
    // the refusal consists of noOrderData alone.
    QTest::newRow("send, gone") << "send" << false << false << QStringList()
                                << QStringList{"noOrderData", "sendDone", "sendResultFinished"};
    QTest::newRow("cancel") << "cancel" << true << false << QStringList{"CancelOrder(4711)"}
                            << QStringList{"sendDone", "orderStateFinished"};
    QTest::newRow("cancel, gone") << "cancel" << false << false << QStringList()
                                  << QStringList{"noOrderData", "sendDone", "orderStateFinished"};
    // The order is still cancelled, so that it does not stay active, but no signal goes out as
    // nobody is waiting any more.
    QTest::newRow("cancel, wait left") << "cancel" << true << true << QStringList{"CancelOrder(4711)"}
                                       << QStringList();
    QTest::newRow("reset") << "reset" << true << false << QStringList{"Start(0)", "CancelOrder(4711)", "Stop"}
                           << QStringList{"sendDone", "resetFinished"};
    QTest::newRow("reset, gone") << "reset" << false << false << QStringList{"Start(0)", "Stop"}
                                 << QStringList{"noOrderData", "resetFinished"};
}

void TestAsanetworkModel::listBeingRefilledIsAwaited()
{
    QFETCH(QString, operation);
    QFETCH(bool, comesBack);
    QFETCH(bool, waitLeft);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, signalNames);
    TempRoot root;
    root.mkdir("/mnt/sdcard/.vyx5/log");
    AsanetworkModel model(&m_controller, &m_checker);
    // Long enough for the checks right after the call to find the operation still waiting, and
    // short enough for the list to settle within the test.
    model.setListSettleMs(100);
    QVector<OrderData> orders = takeSecondOrder(model);
    QVERIFY(!orders.isEmpty());
    m_controller.calls.clear();
    // Just 4710 so far. That 4711 is missing proves nothing yet, since more orders may follow.
    model.OrderListChanged(orders.data(), 1);
    SignalRecorder recorder(&model);
    QVERIFY(act(model, operation));
    settle();
    // Nothing has been called, not even the reset's Start(0): the whole operation waits, not just
    // the step that needs the order.
    QCOMPARE(m_controller.calls, QStringList());
    QCOMPARE(recorder.names, QStringList());
    QVERIFY(model.busy() && model.working());
    if (waitLeft)
        model.ignorePendingResults();
    if (comesBack) {
        model.OrderListChanged(orders.data(), 2);
    } else {
        // 4712 comes after 4710 and 4711 is left out. With no further list the waiting time runs
        // out, and the order counts as gone.
        QVector<OrderData> refilled = {orders[0], orders[2]};
        model.OrderListChanged(refilled.data(), refilled.size());
    }
    // Runs the event loop until the operation has ended, which settle() could not do, as the
    // waiting time needs real time to pass. working() is the one to watch because busy() is
    // already false after a wait was left.
    QTRY_VERIFY(!model.working());
    QVERIFY(!model.busy());
    // Cuts the path from a recorded send, turning "SendResult(4711, <path>/results.xml)" into
    // "SendResult(4711)" as in the data rows.
    for (QString &call : m_controller.calls)
        call.remove(QRegularExpression(", .*results.xml"));
    QCOMPARE(m_controller.calls, calls);
    // The recorder was created before the refill, so it also saw the new list's own signal, which
    // says nothing about the operation.
    recorder.names.removeAll("rowCountChanged"); // the refill's lists
    QCOMPARE(recorder.names, signalNames);
    QCOMPARE(LogCapture::contains("AsanetworkModel: order 4711 no longer listed"), !comesBack);
    if (comesBack) // as fetched, with its vehicle data
        QCOMPARE(m_controller.last.model, "Tessa 2");
}

// Creates a QCoreApplication, which the queued results and timers need, without requiring a
// display. The moc file is included below because classes with Q_OBJECT are defined in this source
// file.
QTEST_GUILESS_MAIN(TestAsanetworkModel)
#include "test_asanetworkmodel.moc"
