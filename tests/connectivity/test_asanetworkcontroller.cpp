// The asanetwork controller with a scripted wrapper, settings and vehicle
// lookup: start-up, the order list, the vehicle data of an order, the
// manufacturer fallback, results, and the receive thread against the GUI
// thread's operations.

#include "asanetfakes.h"
#include "asanetworkcontroller.h"
#include "fakewrapper.h"
#include "logcapture.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace asatest;
using vyx::test::LogCapture;

namespace {

// Upper limit for the QTRY waits, not a delay: they return as soon as their condition holds, so a
// large value costs time only when a test fails.
const int kWaitMs = 10000;
// Start and end lie 3600 seconds apart; displayStates needs just that a time is set or left out,
// not its value.
const time_t kStart = 1720000000;
const time_t kEnd = 1720003600;

} // namespace

// The fakes are declared before m_controller, so they outlive it on destruction; the controller is
// handed pointers to them in init().
class TestAsanetworkController : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function, and for data-driven tests
    // around each row, so a row never sees the calls or log lines of the row before.
    void init();
    void cleanup();
    // Qt Test pairs a slot with the one of the same name plus _data by name alone; renaming one
    // without the other leaves QFETCH without its columns.
    void startFailures_data();
    void startFailures();
    void startAnnouncesOpensAndQueriesOnce();
    void displayStates();
    void lookup();
    void getOrderData_data();
    void getOrderData();
    void testTimesAreCutAtACharacter();
    void matchManufacturer_data();
    void matchManufacturer();
    void sendResultWithoutFileSendsNothing();
    void setDLocKeepsTenCharacters();
    void operationsWhileTheReceiverPolls();
    void lostConnectionReconnectsOnTheReceiverThread();
    void stopWhileReconnecting();
    void lostConnectionInAnOperationClosesTheNetwork();

private:
    // Started with the orders given, listed once the receiver has them.
    void startWith(const std::vector<AWN_C_CUSTSERV> &orders);
    // Gives an entry with just the two fields lookup() varies, key and position; the rest keeps
    // its defaults.
    OrderData entryFor(const char *key, int position) const;

    FakeWrapper m_wrapper;
    FakeSettings m_settings;
    FakeCarDb m_carDb;
    std::unique_ptr<AsanetworkController> m_controller;
    // Copy of the list last signalled by the controller. Tests copy entries out of it, since a
    // later signal replaces the whole vector.
    QVector<OrderData> m_list;
};

void TestAsanetworkController::init()
{
    // Rebuilds the wrapper in place, which drops scripted results, queued orders and recorded
    // calls while its address stays the same. No controller may be using it at this point, which
    // cleanup() ensures by destroying the previous one.
    m_wrapper.~FakeWrapper();
    new (&m_wrapper) FakeWrapper;
    m_carDb = FakeCarDb();
    m_settings = FakeSettings();
    m_list.clear();
    m_controller = std::make_unique<AsanetworkController>();
    QVERIFY(m_controller->Init(&m_carDb, &m_settings, &m_wrapper));
    m_controller->SetDLoc("VYXV1");
    // Copies count entries out of the passed array, so the tests don't depend on the pointer after
    // the signal.
    connect(m_controller.get(), &IAsanetworkController::updateOrderList, this,
            [this](OrderData *list, int count) { m_list = QVector<OrderData>(list, list + count); });
    // Cleared last, so that a line logged during set-up can't satisfy a later LogCapture check.
    LogCapture::clear();
}

void TestAsanetworkController::cleanup()
{
    // Many tests end with the receiver still running. The controller has to go here, while the
    // wrapper it polls is intact and before init() rebuilds that wrapper.
    m_controller.reset();
}

void TestAsanetworkController::startWith(const std::vector<AWN_C_CUSTSERV> &orders)
{
    // Queued before Start, so the orders are already waiting when the receiver begins to poll.
    for (const AWN_C_CUSTSERV &rec : orders)
        m_wrapper.queueOrder(rec);
    QVERIFY(m_controller->Start(false));
    // The list arrives by signal, so its size is awaited rather than checked once. With no orders
    // the size 0 matches at once and this returns without waiting for the receiver.
    QTRY_COMPARE_WITH_TIMEOUT(m_list.size(), int(orders.size()), kWaitMs);
}

OrderData TestAsanetworkController::entryFor(const char *key, int position) const
{
    OrderData entry;
    // qstrncpy cuts a key that is too long and always terminates it.
    qstrncpy(entry.orderNumber, key, sizeof entry.orderNumber);
    entry.position = position;
    return entry;
}

void TestAsanetworkController::startFailures_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("line");
    QTest::newRow("init") << "Init" << "AsanetworkController::StartNetworkManager: Init failed";
    QTest::newRow("announce") << "AnnounceService" << "AsanetworkController::StartNetworkManager: Announce service failed";
    QTest::newRow("open") << "OpenService" << "AsanetworkController::StartNetworkManager: Open service failed";
    // A failed start message logs the announce line.
    QTest::newRow("message") << "SendMessage" << "AsanetworkController::StartNetworkManager: Announce service failed";
    // The one failure that comes after the network manager is up; startFailures() expects a
    // different second log line and a CloseSystem call for it.
    QTest::newRow("query") << "SendOrderQuery" << "AsanetworkController::SendOrderQuery: Error, sending query";
}

void TestAsanetworkController::startFailures()
{
    QFETCH(QString, failing);
    QFETCH(QString, line);
    // Scripts a negative return for the one wrapper call named by the row; the other calls keep
    // their normal result.
    m_wrapper.setResult(failing.toStdString(), -9);
    QVERIFY(!m_controller->Start(true));
    QVERIFY(LogCapture::contains(line.toStdString()));
    const bool query = failing == "SendOrderQuery";
    QVERIFY(LogCapture::contains(query ? "AsanetworkController::Start: Error, StartReceiveOrderThread failed"
                                       : "AsanetworkController::Start: Error, StartNetworkManager failed"));
    // A failed query has an open connection to give back, hence one CloseSystem. The four earlier
    // failures end without that call.
    QCOMPARE(m_wrapper.calls("CloseSystem").size(), size_t(query ? 1 : 0));
    QVERIFY(!m_controller->isStarted());
    QVERIFY(!m_controller->isReceiving());

    // A controller without Init must refuse Start, and Init itself must refuse a null vehicle
    // database even when settings and wrapper are given.
    AsanetworkController uninitialised;
    QVERIFY(!uninitialised.Start(true));
    QVERIFY(LogCapture::contains("AsanetworkController::Start: Error, Controller is not initialized"));
    QVERIFY(!uninitialised.Init(nullptr, &m_settings, &m_wrapper));
    QVERIFY(LogCapture::contains("AsanetworkController::Init: Error, invalid parameters"));
}

// The second Start succeeds as well but must not repeat the query; the count of one SendOrderQuery
// shows it did nothing new.
void TestAsanetworkController::startAnnouncesOpensAndQueriesOnce()
{
    QVERIFY(m_controller->Start(true));
    QVERIFY(m_controller->Start(true));
    const auto calls = m_wrapper.calls();
    // Compares just the first five calls, because the receiver's own ReceiveOrder polls follow
    // them in a number that depends on timing.
    const std::vector<std::string> first(calls.begin(), calls.begin() + 5);
    QCOMPARE(first, (std::vector<std::string>{"Init", "AnnounceService AWNTXQR000 VYXV1 9", "OpenService VYXV1",
                                              "SendMessage 1 VYX-V asaclient has been started M",
                                              "SendOrderQuery 1 AWNTXQR000"}));
    QCOMPARE(m_wrapper.calls("SendOrderQuery").size(), size_t(1));
    m_controller->Stop();
    QVERIFY(!m_controller->isStarted());
    QCOMPARE(m_wrapper.calls("CloseSystem").size(), size_t(1));
}

void TestAsanetworkController::displayStates()
{
    // Stored state character, start, end, location: the library's state and
    // the owner decide what the list shows.
    startWith({
        order("N", 1),
        order("A", 2, "AWNTXQR000", ' ', "VYXV1", "P", 'U', kStart),
        order("L", 3, "AWNTXQR000", ' ', "VYXV9", "P", 'U', kStart),
        order("F", 4, "AWNTXQR000", ' ', "VYXV9", "P", 'U', kStart, kEnd),
        order("I", 5, "AWNTXQR000", 'I', "VYXV1", "P", 'U', kStart, kEnd),
        order("X", 6, "AWNTXQR000", '!', "VYXV1", "P", 'U', kStart, kEnd),
        order("U", 7, "AWNTXQR000", 'A', "VYXV1", "P", 'U', kStart, kEnd),
    });
    // Joined in list order, so the comparison below also fixes that the list keeps the order in
    // which the records were queued.
    QString states;
    for (const OrderData &entry : m_list)
        states += QString("%1=%2 ").arg(entry.orderNumber).arg(entry.state);
    QCOMPARE(states, QString("N=  A=A L=L F=F I=I X=! U=E "));
    const OrderData &first = m_list.first();
    QCOMPARE(first.position, 1);
    QCOMPARE(first.lastName, "Muster");
    QCOMPARE(first.firstName, "Max");
    QCOMPARE(first.licencePlate, "M-AB 123");
    QCOMPARE(first.text, "Scheinwerfer einstellen");
}

void TestAsanetworkController::lookup()
{
    startWith({order("A1001", 1), order("A1002", 2)});
    // An order key prefix at the right position finds the order; the state
    // update goes out with the full key.
    OrderData prefix = entryFor("A10", 2);
    // "A10" fits both A1001 and A1002; position 2 decides for A1002, and the update carries that
    // full key, not the prefix.
    QCOMPARE(m_controller->CancelOrder(&prefix), 0);
    QCOMPARE(m_wrapper.calls("UpdateOrderState"), std::vector<std::string>{"UpdateOrderState 1 A1002 I VYXV1 Meister"});
    // The key is exact here but belongs to position 1. Key and position must both fit, otherwise
    // the operations return 18, as they do for a null entry.
    OrderData wrongPosition = entryFor("A1001", 2);
    QCOMPARE(m_controller->CancelOrder(&wrongPosition), 18);
    QCOMPARE(m_controller->GetOrderData(nullptr), 18);
    QCOMPARE(m_controller->StartOrder(&wrongPosition), 18);
    QCOMPARE(m_controller->SendResult(&wrongPosition, "/dev/null"), 18);
    // Still the single update from the successful cancel: the rejected operations sent none.
    QCOMPARE(m_wrapper.calls("UpdateOrderState").size(), size_t(1));
}

void TestAsanetworkController::getOrderData_data()
{
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QVector<int>>("replyOrder"); // 0 the reply, 1 another plate, 2 a receive error
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("tecDoc");
    QTest::addColumn<int>("yearFrom");
    QTest::addColumn<char>("type");
    QTest::addColumn<int>("result");
    // This column and makeId are compared only when the result is 0; in the failing rows their
    // values are never read.
    QTest::addColumn<uint>("expectedYear");
    QTest::addColumn<int>("makeId");

    // The usual script: one reply, for the plate that was asked for.
    const QVector<int> reply{0};
    QTest::newRow("no plate") << "" << "" << reply << "02.00" << "VW" << "" << 2012 << 'U' << 6 << 0u << 0;
    QTest::newRow("query fails") << "M-AB 123" << "SendDataQuery" << reply << "02.00" << "VW" << "" << 2012 << 'U' << 2
                                 << 0u << 0;
    QTest::newRow("receive fails") << "M-AB 123" << "" << QVector<int>{2} << "02.00" << "VW" << "" << 2012 << 'U' << 3
                                   << 0u << 0;
    QTest::newRow("no vehicle data") << "M-AB 123" << "" << reply << "02.00" << "VW" << "" << 2012 << 'D' << 1 << 0u
                                     << 0;
    QTest::newRow("version 03.00") << "M-AB 123" << "" << reply << "03.00" << "VW" << "" << 2012 << 'U' << 20 << 0u
                                   << 0;
    // The reply arrives, but sending the customer record back fails; the caller gets the same 2 as
    // for a failed query.
    QTest::newRow("echo fails") << "M-AB 123" << "SendCustomerService" << reply << "02.00" << "VW" << "" << 2012 << 'U'
                                << 2 << 0u << 0;
    QTest::newRow("no manufacturer") << "M-AB 123" << "" << reply << "02.00" << "" << "" << 2012 << 'U' << 7 << 0u << 0;
    // The first reply is for M-XY 999 and must be passed over without an error; the second one
    // fits. The row also shows that version 01.75 is accepted, whereas 03.00 is refused with 20.
    QTest::newRow("other plate skipped, 01.75") << "M-AB 123" << "" << QVector<int>{1, 0} << "01.75" << "VW" << ""
                                                << 2012 << 'U' << 0 << 2012u << 37;
    // The start may come as year and month: 201205 gives the year 2012. The lower-case "vw" still
    // leads to make 37.
    QTest::newRow("year and month") << "M-AB 123" << "" << reply << "02.00" << "vw" << "abc" << 201205 << 'U' << 0
                                    << 2012u << 37;
    // A negative year stands for a blank field and becomes 0, and the operation still succeeds.
    QTest::newRow("blank year") << "M-AB 123" << "" << reply << "02.00" << "vw" << "" << -4 << 'U' << 0 << 0u << 37;
    // TecDoc number 815 has one database row, and its make 3 is what the entry receives.
    QTest::newRow("database rows") << "M-AB 123" << "" << reply << "02.00" << "Brevik" << "815" << 2012 << 'U' << 0
                                   << 2012u << 3;
    // The two rows for 816 share make 3 but differ in the AFS flag, so no single answer exists and
    // the result is 15.
    QTest::newRow("database rows disagree on AFS") << "M-AB 123" << "" << reply << "02.00" << "VW" << "816" << 2012
                                                   << 'U' << 15 << 2012u << 0;
}

void TestAsanetworkController::getOrderData()
{
    QFETCH(QString, plate);
    QFETCH(QString, failing);
    QFETCH(QVector<int>, replyOrder);
    QFETCH(QString, version);
    QFETCH(QString, maker);
    QFETCH(QString, tecDoc);
    QFETCH(int, yearFrom);
    QFETCH(char, type);
    QFETCH(int, result);

    m_carDb.rows[815] = {CarDBEntry{12, 3, true}};
    m_carDb.rows[816] = {CarDBEntry{12, 3, true}, CarDBEntry{13, 3, false}};
    startWith({order("A1001", 1, "AWNTXQR000", ' ', "", qPrintable(plate))});
    // Scripted after start-up, so that the failure meets the operation and not the start.
    if (!failing.isEmpty())
        m_wrapper.setResult(failing.toStdString(), -9);
    for (int reply : replyOrder) {
        if (reply == 2)
            m_wrapper.queueReply(AWN_C_CUSTSERV{}, -6);
        else
            m_wrapper.queueReply(vehicle(reply == 1 ? "M-XY 999" : qPrintable(plate), qPrintable(version),
                                         qPrintable(maker), qPrintable(tecDoc), yearFrom, 2016, type));
    }
    // Drops the start-up calls; the exact lists compared below then hold this operation alone.
    m_wrapper.clearCalls();

    OrderData entry = m_list.first();
    QCOMPARE(m_controller->GetOrderData(&entry), result);
    // True of failing and successful rows alike: after GetOrderData the receiver stays stopped,
    // unlike after CancelOrder and SendResult, which start a new one.
    QVERIFY(!m_controller->isReceiving());
    if (result == 0) {
        QTEST(entry.yearFrom, "expectedYear");
        QTEST(entry.makeId, "makeId");
        QCOMPARE(entry.yearTo, 2016u);
        QCOMPARE(entry.vehicleType, 1);
        QCOMPARE(entry.model, "Golf VII");
        QCOMPARE(entry.vin, "WVWZZZAUZEW123456");
        QCOMPARE(entry.key2, "0603");
        QCOMPARE(entry.key3, "BFT");
        QCOMPARE(entry.settings.companyName, std::string("Werkstatt Nord"));
        QCOMPARE(QByteArray(entry.testStart), QDateTime::currentDateTime().toString("dd.MM.yyyy hh:mm").toUtf8());
        // Started, then closed.
        QCOMPARE(m_wrapper.calls("UpdateOrderState"),
                 std::vector<std::string>{"UpdateOrderState 1 A1001 A VYXV1 Meister"});
        QVERIFY(!m_controller->isStarted());
        // Exactly one record is sent back, for the plate asked for. In the row with two replies
        // the skipped M-XY 999 is therefore not echoed.
        QCOMPARE(m_wrapper.calls("SendCustomerService"), std::vector<std::string>{"SendCustomerService 1 M-AB 123"});
    } else {
        // A failure must not mark the order as started on the network, and the connection stays
        // open. That holds for these errors; a lost connection, -19, closes it, see
        // lostConnectionInAnOperationClosesTheNetwork().
        QVERIFY(m_wrapper.calls("UpdateOrderState").empty());
        QVERIFY(m_controller->isStarted());
    }
    // A TecDoc text that is no number asks the database nothing.
    if (tecDoc == "abc" || tecDoc.isEmpty())
        QCOMPARE(m_carDb.queries, 0);
}

// 29 bytes at most, never half a character: 15 two-byte letters keep 14.
void TestAsanetworkController::testTimesAreCutAtACharacter()
{
    std::string letters;
    for (int i = 0; i < 15; ++i)
        letters += "\xc3\x84"; // A umlaut in UTF-8
    // Single quotes make the whole Qt date format literal text, so the formatted time is the 15
    // letters, 30 bytes, whatever the clock says.
    m_settings.format = "'" + letters + "'";
    startWith({order("A1001", 1)});
    // The plate must equal that of the order, or the reply would be skipped as another vehicle's.
    m_wrapper.queueReply(vehicle("M-AB 123"));
    OrderData entry = m_list.first();
    QCOMPARE(m_controller->GetOrderData(&entry), 0);
    // 29 bytes would end inside the fifteenth letter, so the cut falls back to 28 bytes, 14 whole
    // letters.
    QCOMPARE(QByteArray(entry.testStart), QByteArray::fromStdString(letters.substr(0, 28)));
    QCOMPARE(QByteArray(entry.testEnd), QByteArray(entry.testStart));
}

void TestAsanetworkController::matchManufacturer_data()
{
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<int>("tecDoc");
    QTest::addColumn<QString>("carMaker");
    QTest::addColumn<int>("makeId");
    QTest::addColumn<int>("modelId");
    QTest::addColumn<int>("hasAfs");
    QTest::newRow("VW") << "VW Golf" << 0 << "volkswagen" << 37 << 6292 << 1;
    QTest::newRow("vw") << "vw" << 0 << "volkswagen" << 37 << 6292 << 1;
    // Capital V: "volkswagen" is no step-one prefix and the second step
    // compares case-sensitively.
    QTest::newRow("Volkswagen") << "Volkswagen" << 0 << "unknown" << 0 << 0 << 0;
    QTest::newRow("volkswagen") << "volkswagen" << 0 << "volkswagen" << 37 << 6292 << 1;
    // Same make as the next row, but TecDoc number 128645 selects model 4500 in place of the usual
    // 3386.
    QTest::newRow("AUDI special") << "AUDI" << 128645 << "audi" << 4 << 4500 << 1;
    QTest::newRow("AUDI other") << "AUDI" << 1 << "audi" << 4 << 3386 << 1;
    // Skoda keeps its own name but takes make 4 and model 3386, the same as Audi.
    QTest::newRow("Skoda") << "Skoda" << 0 << "skoda" << 4 << 3386 << 1;
    QTest::newRow("BMW") << "BMW" << 0 << "bmw" << 7 << 6 << 1;
    QTest::newRow("Ford") << "Ford" << 0 << "ford" << 10 << 6884 << 1;
    QTest::newRow("Mercedes-Benz") << "Mercedes-Benz" << 0 << "mercedes" << 20 << 8630 << 1;
    // A maker that fits neither step ends as "unknown" with zeros, not with its old name.
    QTest::newRow("Opel") << "Opel" << 0 << "unknown" << 0 << 0 << 0;
}

void TestAsanetworkController::matchManufacturer()
{
    QFETCH(QString, manufacturer);
    OrderData entry;
    // Both fields start with the same text; the match reads the entry and replaces carMaker with
    // the normalised name, which is what the test compares.
    qstrncpy(entry.manufacturer, qPrintable(manufacturer), sizeof entry.manufacturer);
    qstrncpy(entry.carMaker, qPrintable(manufacturer), sizeof entry.carMaker);
    QFETCH(int, tecDoc);
    entry.tecDocId = tecDoc;
    AsanetworkController::MatchManufacturer(AsanetworkController::SpecialTecDocIds(), &entry);
    QTEST(QString(entry.carMaker), "carMaker");
    QTEST(entry.makeId, "makeId");
    QTEST(entry.modelId, "modelId");
    QTEST(entry.hasAfs, "hasAfs");
}

void TestAsanetworkController::sendResultWithoutFileSendsNothing()
{
    startWith({order("A1001", 1)});
    // Start-up itself records OpenService, SendMessage and SendOrderQuery, which would otherwise
    // turn up in the searches for Send and Open.
    m_wrapper.clearCalls();
    OrderData entry = m_list.first();
    // The order exists, so 19 comes from the missing file and not from the lookup, which would
    // give 18.
    QCOMPARE(m_controller->SendResult(&entry, "/nonexistent/results.xml"), 19);
    QVERIFY(m_wrapper.calls("Send").empty());
    QVERIFY(m_wrapper.calls("Open").empty());
}

void TestAsanetworkController::setDLocKeepsTenCharacters()
{
    // Longer than the limit, 14 characters cut to 10; exactly at it; and shorter, kept without
    // padding.
    const std::pair<std::string, std::string> cases[] = {
        {"VYXV1234567890", "VYXV123456"}, {"VYXV123456", "VYXV123456"}, {"VYXV1", "VYXV1"}};
    for (const auto &[given, kept] : cases) {
        m_controller->SetDLoc(given);
        QCOMPARE(m_controller->dLoc(), kept);
    }
}

// Each operation stops the polling receiver before it uses the order
// service and starts a new one afterwards; the wrapper never sees the two
// threads at once, and the list keeps coming.
void TestAsanetworkController::operationsWhileTheReceiverPolls()
{
    // With polls that take time, an operation is likely to arrive in the middle of one, which is
    // the situation the overlap check at the end is about.
    m_wrapper.pollCost = std::chrono::milliseconds(20);
    // Standing orders are listed again for each new receiver, while those from queueOrder are
    // handed out once. This test restarts the receiver repeatedly and needs the first kind.
    m_wrapper.addStandingOrder(order("A1001", 1));
    m_wrapper.addStandingOrder(order("A1002", 2));
    // Returns without waiting for the list, as no orders were queued; the wait on the next line is
    // the one that counts.
    startWith({});
    QTRY_COMPARE_WITH_TIMEOUT(m_list.size(), 2, kWaitMs);
    QTemporaryDir dir;
    const QString results = dir.path() + "/results.xml";
    QFile file(results);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<RESULTS/>");
    // Closed before use, so that the content is on disk when SendResult reads the file.
    file.close();
    // Searches the current m_list at each call. A key not yet listed gives a default entry, whose
    // position isn't 1, so the wait in the loop goes on.
    const auto find = [this](const char *key) {
        for (const OrderData &entry : m_list) {
            if (qstrcmp(entry.orderNumber, key) == 0)
                return entry;
        }
        return OrderData();
    };
    for (int round = 0; round < 5; ++round) {
        // A new receiver lists what the service still holds first, then the
        // answer to its query: the order of the list may change.
        QTRY_VERIFY_WITH_TIMEOUT(find("A1001").position == 1, kWaitMs);
        OrderData first = find("A1001");
        QCOMPARE(m_controller->CancelOrder(&first), 0);
        // Checked without waiting: the new receiver must already be running when the operation
        // returns.
        QVERIFY(m_controller->isReceiving());
        QCOMPARE(m_controller->SendResult(&first, results.toStdString()), 0);
        QVERIFY(m_controller->isReceiving());
        m_wrapper.addStandingOrder(order(qPrintable(QString("N%1").arg(round)), 10 + round));
        // Two orders from the beginning plus one per round: 3 in round 0, 7 in round 4. Reaching
        // the count shows that the restarted receiver really delivers.
        QTRY_COMPARE_WITH_TIMEOUT(m_list.size(), 3 + round, kWaitMs);
    }
    QVERIFY(!m_wrapper.overlapped);
    QCOMPARE(m_wrapper.calls("SendTestResult").size(), size_t(5));
    QCOMPARE(m_wrapper.calls("UpdateOrderState 1 A1001 F").size(), size_t(5));
    m_controller->Stop();
    QVERIFY(!m_controller->isReceiving());
}

void TestAsanetworkController::lostConnectionReconnectsOnTheReceiverThread()
{
    startWith({order("A1001", 1), order("A1002", 2)});
    m_wrapper.clearCalls();
    // An empty record with -19 plays the lost connection. A1003 is queued behind it, so it is
    // received only after the reconnect.
    m_wrapper.queueOrder(AWN_C_CUSTSERV{}, -19);
    m_wrapper.queueOrder(order("A1003", 3));
    // Waits for the later of the two messages; the line about the loss must then already be in the
    // log.
    QTRY_VERIFY_WITH_TIMEOUT(LogCapture::contains("Asanetwork: Connection to the network manager restored"), kWaitMs);
    QVERIFY(LogCapture::contains("Asanetwork: Lost connection to the network manager"));
    // Emptied, then filled anew from the order query.
    QTRY_COMPARE_WITH_TIMEOUT(m_list.size(), 1, kWaitMs);
    QCOMPARE(QByteArray(m_list.first().orderNumber), QByteArray("A1003"));
    const auto calls = m_wrapper.calls();
    std::vector<std::string> reconnect;
    for (const std::string &c : calls) {
        // The number of polls varies from run to run, so they are left out of the comparison.
        if (c != "ReceiveOrder")
            reconnect.push_back(c);
    }
    // After closing, the same five calls as at the first start, in the same order, though the test
    // itself called neither Stop nor Start.
    QCOMPARE(reconnect, (std::vector<std::string>{"CloseSystem", "Init", "AnnounceService AWNTXQR000 VYXV1 9",
                                                  "OpenService VYXV1", "SendMessage 1 VYX-V asaclient has been started M",
                                                  "SendOrderQuery 1 AWNTXQR000"}));
}

// With the manager gone for good, Stop and the destructor still return.
void TestAsanetworkController::stopWhileReconnecting()
{
    startWith({order("A1001", 1)});
    // Set before the loss is queued, so that no attempt to reconnect can succeed.
    m_wrapper.setResult("Init", -6);
    m_wrapper.queueOrder(AWN_C_CUSTSERV{}, -19);
    // The first Init belongs to startWith; a second one proves that the receiver is already trying
    // to reconnect when Stop is called.
    QTRY_VERIFY_WITH_TIMEOUT(!m_wrapper.calls("Init").empty() && m_wrapper.calls("Init").size() >= 2, kWaitMs);
    m_controller->Stop();
    QVERIFY(!m_controller->isReceiving());
    QVERIFY(!m_controller->isStarted());

    m_wrapper.setResult("Init", 0);
    QVERIFY(m_controller->Start(false));
    m_wrapper.setResult("Init", -6);
    m_wrapper.queueOrder(AWN_C_CUSTSERV{}, -19);
    // The log still holds the first loss, so the second is recognised by the count of 2.
    QTRY_VERIFY_WITH_TIMEOUT(LogCapture::count("Asanetwork: Lost connection to the network manager") == 2, kWaitMs);
    // Destroys the controller without a Stop before it. The reset in cleanup() then finds an empty
    // pointer and does nothing.
    m_controller.reset();
}

void TestAsanetworkController::lostConnectionInAnOperationClosesTheNetwork()
{
    startWith({order("A1001", 1)});
    m_wrapper.setResult("SendDataQuery", -19);
    OrderData entry = m_list.first();
    // The caller sees 2, as for any failed query, but -19 also closes the network; with -9 in
    // getOrderData() it stays open.
    QCOMPARE(m_controller->GetOrderData(&entry), 2);
    QVERIFY(!m_controller->isStarted());
    QCOMPARE(m_wrapper.calls("CloseSystem").size(), size_t(1));
    m_wrapper.setResult("SendDataQuery", 0);
    QVERIFY(m_controller->Start(false));
    // One Init per start: after the loss, a plain Start builds the connection anew.
    QCOMPARE(m_wrapper.calls("Init").size(), size_t(2));

    // Interrupted by the lost connection, the receiver is not started again.
    m_wrapper.setResult("UpdateOrderState", -19);
    // The two starts have already sent queries, so the count is taken beforehand; a new receiver
    // would raise it.
    const size_t queries = m_wrapper.calls("SendOrderQuery").size();
    QCOMPARE(m_controller->CancelOrder(&entry), 2);
    QCOMPARE(m_wrapper.calls("SendOrderQuery").size(), queries);
    QVERIFY(!m_controller->isStarted());
    QVERIFY(!m_controller->isReceiving());
    // One CloseSystem for each of the two losses.
    QCOMPARE(m_wrapper.calls("CloseSystem").size(), size_t(2));
}

// Runs with a core application and no GUI; the QTRY waits process its events, which lets signals
// from the receiver thread arrive.
QTEST_GUILESS_MAIN(TestAsanetworkController)
#include "test_asanetworkcontroller.moc"
