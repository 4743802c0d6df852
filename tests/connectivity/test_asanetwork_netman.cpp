// The asanetwork controller with the real wrapper and library against the
// network manager vyx-netman, in a private network namespace: order list,
// vehicle data, states and result files as the manager sees them; a manager
// restart while the receiver polls; shut-down in the middle of a receive;
// the caller's event loop while operations wait for a manager that is
// silent, gone or restarting, and the program's end during such a wait.

#include "asanetfakes.h"
#include "asanetworkcontroller.h"
#include "cardatabasewrapper.h"
#include "latencyprobe.h"
#include "logcapture.h"
#include "modeldatabase.h"
#include "namespaces.h"
#include "netmanprocess.h"
#include "networkmanagerapiwrapper.h"
#include "orderwaits.h"
#include "sqltestsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTest>
#include <QThread>

#include <arpa/inet.h>
#include <memory>
#include <optional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace asatest;
using vyx::test::LogCapture;

namespace {

std::string g_isolationError;
// Before main, while the process has one thread.
const bool g_isolated = vyx::test::enterPrivateNetwork(&g_isolationError);

const int kWaitMs = 20000;

QList<QJsonObject> withField(const QList<QJsonObject> &events, const char *name, const QString &value)
{
    QList<QJsonObject> list;
    for (const QJsonObject &event : events) {
        if (event.value(name).toString() == value)
            list.append(event);
    }
    return list;
}

// The order telegrams among `events` (subtype 5), without the order queries
// that a receiver sends whenever it starts again.
QList<QJsonObject> orderStates(const QList<QJsonObject> &events)
{
    QList<QJsonObject> list;
    for (const QJsonObject &event : withField(events, "subtype", "5")) {
        if (event.value("type").toString() != "Q")
            list.append(event);
    }
    return list;
}

} // namespace

class TestAsanetworkNetman : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startAnnouncesOpensAndListsTheOrders();
    void orderDataInEachVersionStartsTheOrder_data();
    void orderDataInEachVersionStartsTheOrder();
    void resultsGoUnderTheOrderAndThePlate();
    void cancelMarksTheOrderInterrupted();
    void missingResultsFileIsNotSent();
    void malformedTelegramIsDrainedAndTheConnectionStays();
    void managerRestartWhileReceiving();
    void shutDownInTheMiddleOfAReceive();
    void callerStaysFreeWhileOperationsWait_data();
    void callerStaysFreeWhileOperationsWait();
    void disownedFetchLeavesTheOrderFree();
    void exitAbandonsAHangingOperation();

private:
    void startController();
    const OrderData *entry(const char *key) const;

    QTemporaryDir m_dir;
    std::unique_ptr<NetmanProcess> m_netman;
    FakeSettings m_settings;
    CarDatabaseWrapper m_carDb;
    std::unique_ptr<NetworkManagerAPIWrapper> m_wrapper;
    std::unique_ptr<AsanetworkController> m_controller;
    QVector<OrderData> m_list;
};

void TestAsanetworkNetman::initTestCase()
{
    QVERIFY2(g_isolated, g_isolationError.c_str());
    const QString models = m_dir.path() + "/models.sqlite";
    QVERIFY(vyx::test::execOnFile(models, {"CREATE TABLE model (id INTEGER PRIMARY KEY, id_make INT, hasAFS INT)",
                                           "CREATE TABLE ktype (ktypeno INT, id_make INT, id_model INT)",
                                           "INSERT INTO model VALUES (7001, 37, 1)",
                                           "INSERT INTO ktype VALUES (815, 7001, 37)"}));
    QVERIFY(ModelDatabase().open(models));
}

// A fresh manager with five orders: three for this device type, one for
// another device type and one taken by another device.
void TestAsanetworkNetman::init()
{
    m_netman = std::make_unique<NetmanProcess>();
    QVERIFY(m_netman->start());
    for (const char *command : {
             "order add A1001 1 plate='M-AB 123' last=Muster first=Max 'text=Abblendlicht einstellen'",
             "order add A1002 2 plate='M-CD 456' last=Schmidt first=Eva text=Nebelscheinwerfer",
             "order add A1003 3 plate='M-EF 789' last=Weber first=Jan text=Fernlicht",
             "order add B2001 1 did=OTHERTYPE0 plate='M-GH 1' last=Fremd",
             "order add A1004 4 state=A dloc=VYXV9999 plate='M-IJ 2' last=Belegt",
             "vehicle 'M-AB 123' version=01.75 manufacturer=VW model=Golf engine=CAXA vin=WVWZZZ1 kba=0603/BFT "
             "mileage=12345 yearfrom=2012 yearto=2016 tecdoc=815",
             "vehicle 'M-CD 456' version=02.00 manufacturer=AUDI model=A4 tecdoc=128645 yearfrom=blank",
         }) {
        bool ok = false;
        m_netman->ctl(command, &ok);
        QVERIFY2(ok, command);
    }
    m_wrapper = std::make_unique<NetworkManagerAPIWrapper>();
    m_wrapper->setRetryDelay(100);
    m_controller = std::make_unique<AsanetworkController>();
    QVERIFY(m_controller->Init(&m_carDb, &m_settings, m_wrapper.get()));
    connect(m_controller.get(), &IAsanetworkController::updateOrderList, this,
            [this](OrderData *list, int count) { m_list = QVector<OrderData>(list, list + count); });
    LogCapture::clear();
}

void TestAsanetworkNetman::cleanup()
{
    if (m_controller)
        m_controller->Stop();
    m_controller.reset();
    m_wrapper.reset();
    m_netman.reset();
    m_list.clear();
}

// As after a change of the device id to 1234.
void TestAsanetworkNetman::startController()
{
    m_controller->SetDLoc("VYXV1234");
    QVERIFY(m_controller->Start(true));
    QTRY_COMPARE_WITH_TIMEOUT(m_list.size(), 3, kWaitMs);
}

const OrderData *TestAsanetworkNetman::entry(const char *key) const
{
    for (const OrderData &order : m_list) {
        if (qstrcmp(order.orderNumber, key) == 0)
            return &order;
    }
    return nullptr;
}

void TestAsanetworkNetman::startAnnouncesOpensAndListsTheOrders()
{
    startController();
    const auto logons = m_netman->events("in", "L");
    QCOMPARE(logons.size(), 2);
    QCOMPARE(logons[0].value("op").toString(), QString("I"));
    QCOMPARE(logons[0].value("sender").toString(), QString("AWNTXQR000"));
    QCOMPARE(logons[0].value("receiver").toString(), QString("VYXV1234"));
    QCOMPARE(logons[0].value("description").toString(), QString("VYX-V asanetwork service"));
    QCOMPARE(logons[0].value("codepage").toString(), QString("65001"));
    QCOMPARE(logons[1].value("op").toString(), QString("C"));
    QCOMPARE(logons[1].value("sender").toString(), QString("_QXD_00000"));
    QCOMPARE(logons[1].value("receiver").toString(), QString("VYXV1234"));
    const auto messages = m_netman->events("in", "E");
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].value("text").toString(), QString("VYX-V asaclient has been started"));
    QCOMPARE(messages[0].value("severity").toString(), QString("M"));
    const auto queries = withField(m_netman->events("in", "S"), "type", "Q");
    QCOMPARE(queries.size(), 1);
    QCOMPARE(queries[0].value("subtype").toString(), QString("5"));
    QCOMPARE(queries[0].value("did").toString(), QString("AWNTXQR000"));

    // Only this device type's orders that no other device has taken.
    QTRY_COMPARE_WITH_TIMEOUT(withField(m_netman->events("out", "S"), "subtype", "5").size(), 4, kWaitMs);
    QTest::qWait(500);
    QCOMPARE(m_list.size(), 3);
    struct Expected
    {
        const char *key;
        int position;
        const char *last, *first, *plate, *text;
    };
    const Expected expected[] = {
        {"A1001", 1, "Muster", "Max", "M-AB 123", "Abblendlicht einstellen"},
        {"A1002", 2, "Schmidt", "Eva", "M-CD 456", "Nebelscheinwerfer"},
        {"A1003", 3, "Weber", "Jan", "M-EF 789", "Fernlicht"},
    };
    for (const Expected &row : expected) {
        const OrderData *order = entry(row.key);
        QVERIFY2(order, row.key);
        QCOMPARE(order->position, row.position);
        QCOMPARE(order->lastName, row.last);
        QCOMPARE(order->firstName, row.first);
        QCOMPARE(order->licencePlate, row.plate);
        QCOMPARE(order->text, row.text);
        QCOMPARE(order->state, ' ');
    }
}

void TestAsanetworkNetman::orderDataInEachVersionStartsTheOrder_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("carMaker");
    QTest::addColumn<int>("makeId");
    QTest::addColumn<int>("modelId");
    QTest::addColumn<uint>("yearFrom");
    // The database knows TecDoc 815; AUDI 128645 falls back to its maker.
    QTest::newRow("01.75") << "A1001" << "01.75" << "VW" << 37 << 7001 << 2012u;
    QTest::newRow("02.00") << "A1002" << "02.00" << "audi" << 4 << 4500 << 0u;
}

void TestAsanetworkNetman::orderDataInEachVersionStartsTheOrder()
{
    QFETCH(QString, key);
    startController();
    OrderData order = *entry(qPrintable(key));
    const int before = m_netman->events().size();

    QCOMPARE(m_controller->GetOrderData(&order), 0);
    QTEST(QString(order.carMaker), "carMaker");
    QTEST(order.makeId, "makeId");
    QTEST(order.modelId, "modelId");
    QTEST(order.yearFrom, "yearFrom");
    QCOMPARE(order.vehicleType, 1);
    QVERIFY(!m_controller->isStarted());

    const auto in = m_netman->events("in", "S", before);
    const auto echoes = withField(in, "subtype", "3");
    QCOMPARE(echoes.size(), 2); // the query, then the echo of the reply
    QCOMPARE(echoes[0].value("type").toString(), QString("Q"));
    QCOMPARE(echoes[0].value("keys").toArray().at(2).toString(), QString(order.licencePlate));
    QCOMPARE(echoes[1].value("type").toString(), QString("U"));
    const auto states = orderStates(in);
    QCOMPARE(states.size(), 1);
    QCOMPARE(states[0].value("state").toString(), QString("A"));
    QCOMPARE(states[0].value("operator").toString(), QString("Meister"));
    QCOMPARE(states[0].value("dloc").toString(), QString("VYXV1234"));
    QCOMPARE(states[0].value("keys").toArray().at(4).toString(), key);
    const auto closes = withField(m_netman->events("in", "L", before), "op", "D");
    QCOMPARE(closes.size(), 1);
}

void TestAsanetworkNetman::resultsGoUnderTheOrderAndThePlate()
{
    startController();
    OrderData order = *entry("A1001");
    QCOMPARE(m_controller->GetOrderData(&order), 0);
    const int before = m_netman->events().size();
    // Longer than one file block.
    QByteArray results = "<?xml version=\"1.0\"?>\n<RESULTS>";
    while (results.size() < 5000)
        results += "<VALUE>1.25</VALUE>";
    results += "</RESULTS>\n";
    const QString path = m_dir.path() + "/results.xml";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(results);
    file.close();

    QCOMPARE(m_controller->SendResult(&order, path.toStdString()), 0);
    QVERIFY(m_controller->isStarted());
    const auto files = m_netman->files();
    QCOMPARE(files.size(), 2);
    QCOMPARE(files[0].value("subtype").toString(), QString("5"));
    QCOMPARE(files[0].value("key").toString(), QString("A1001"));
    QCOMPARE(files[0].value("number").toString(), QString("0001"));
    QCOMPARE(files[1].value("subtype").toString(), QString("3"));
    QCOMPARE(files[1].value("key").toString(), QString("M-AB 123"));
    for (const QJsonObject &received : files) {
        QFile copy(received.value("file").toString());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), results);
    }
    const auto states = orderStates(m_netman->events("in", "S", before));
    const auto finished = withField(states, "state", "F");
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0].value("completion").toString(), QString("4"));
    QCOMPARE(finished[0].value("completion_flag").toBool(), true);
    // The finish carries the time the order was taken, without which the
    // manager and every device read the order as unknown and keep listing it.
    QVERIFY(finished[0].value("start").toDouble() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!entry("A1001"), kWaitMs);
}

void TestAsanetworkNetman::cancelMarksTheOrderInterrupted()
{
    startController();
    OrderData order = *entry("A1002");
    const int before = m_netman->events().size();
    QCOMPARE(m_controller->CancelOrder(&order), 0);
    // The receiver goes on: it asks for the orders again.
    QTRY_COMPARE_WITH_TIMEOUT(withField(m_netman->events("in", "S", before), "type", "Q").size(), 1, kWaitMs);
    const auto states = orderStates(m_netman->events("in", "S", before));
    QCOMPARE(states.size(), 1);
    QCOMPARE(states[0].value("state").toString(), QString("I"));
    QCOMPARE(states[0].value("keys").toArray().at(4).toString(), QString("A1002"));
    // Still receiving: the manager's orders keep coming.
    QVERIFY(m_controller->isReceiving());
    bool ok = false;
    m_netman->ctl("order add A1009 9 plate='M-ZZ 9' last=Neu", &ok);
    QVERIFY(ok);
    QTRY_VERIFY_WITH_TIMEOUT(entry("A1009"), kWaitMs);
}

void TestAsanetworkNetman::missingResultsFileIsNotSent()
{
    AWN_C_CUSTSERV record = order("A1001", 1);
    QCOMPARE(m_wrapper->SendTestResult(1, &record, "/nonexistent/results.xml"), -15);
    QCOMPARE(LogCapture::lines(), std::vector<std::string>{
        "NetworkManagerAPIWrapper::SendTestResult: Error, sending results: -15 (file not found)"});
}

void TestAsanetworkNetman::malformedTelegramIsDrainedAndTheConnectionStays()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(23232);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QVERIFY(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    const QByteArray garbage = "Zno telegram at all";
    QCOMPARE(::write(fd, garbage.constData(), size_t(garbage.size())), ssize_t(garbage.size()));
    QTRY_VERIFY_WITH_TIMEOUT(!m_netman->events("note", "Z").isEmpty(), kWaitMs);
    const QByteArray request = 'R' + QByteArray(54, ' ');
    QCOMPARE(::write(fd, request.constData(), size_t(request.size())), ssize_t(request.size()));
    QTRY_COMPARE_WITH_TIMEOUT(m_netman->events("in", "R").size(), 1, kWaitMs);
    QCOMPARE(m_netman->events("in", "R").first().value("conn"), m_netman->events("note", "Z").first().value("conn"));
    ::close(fd);
}

void TestAsanetworkNetman::managerRestartWhileReceiving()
{
    startController();
    m_netman->kill();
    QTRY_VERIFY_WITH_TIMEOUT(LogCapture::contains("Asanetwork: Lost connection to the network manager"), kWaitMs);
    QVERIFY(m_netman->start());
    bool ok = false;
    m_netman->ctl("order add A1005 5 plate='M-NE 5' last=Danach", &ok);
    QVERIFY(ok);
    // A deadline, not a measure.
    QTRY_VERIFY_WITH_TIMEOUT(entry("A1005"), 30000);
    QStringList keys;
    for (const OrderData &order : m_list)
        keys << QString("%1/%2/%3").arg(order.orderNumber).arg(order.position).arg(order.state);
    QCOMPARE(keys.join(' '), QString("A1001/1/  A1002/2/  A1003/3/  A1005/5/ "));
    QVERIFY(LogCapture::contains("Asanetwork: Connection to the network manager restored"));
    // A handful of lines, not ten a second.
    int errors = 0;
    for (const std::string &line : LogCapture::lines())
        errors += line.find("Error") != std::string::npos;
    QVERIFY2(errors < 20, qPrintable(QString::number(errors)));
}

void TestAsanetworkNetman::shutDownInTheMiddleOfAReceive()
{
    startController();
    bool ok = false;
    m_netman->ctl("stall on", &ok);
    QVERIFY(ok);
    const int before = m_netman->events().size();
    m_netman->ctl("order add A1006 6 plate='M-HA 6' last=Halb", &ok);
    QVERIFY(ok);
    QTRY_VERIFY_WITH_TIMEOUT(!m_netman->events("out", "S", before).isEmpty(), kWaitMs);
    // The receiver has read the head and waits for the rest.
    QTest::qWait(500);
    std::thread closer([this] {
        QThread::sleep(1);
        m_netman->ctl("drop");
    });
    QElapsedTimer timer;
    timer.start();
    QVERIFY(m_controller->shutDown());
    const qint64 waited = timer.elapsed();
    closer.join();
    QVERIFY2(waited >= 500, qPrintable(QString::number(waited)));
}

// What the views do against a manager that does not answer: the caller's
// event loop turns on while the worker waits, and the results are those of
// the same calls made in turn.
void TestAsanetworkNetman::callerStaysFreeWhileOperationsWait_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(orderwaits::kCases)); ++i)
        QTest::newRow(orderwaits::kCases[i].name) << i;
}

void TestAsanetworkNetman::callerStaysFreeWhileOperationsWait()
{
    QFETCH(int, index);
    const orderwaits::Case &c = orderwaits::kCases[index];
    startController();
    OrderData order = *entry("A1001");
    const orderwaits::Outcome outcome =
        orderwaits::run(c, *m_netman, *m_controller, order, m_dir.path() + "/results.xml");
    QVERIFY(outcome.answered);
    QCOMPARE(outcome.code, c.code);
    // Waiting for the manager would hold the thread for 1.5 s or more.
    QVERIFY2(outcome.worstStallMs < 500, qPrintable(QString::number(outcome.worstStallMs)));
    if (c.operation == orderwaits::Operation::Fetch) {
        QCOMPARE(order.carMaker, "VW");
        QVERIFY(!m_controller->isStarted());
    }
}

// The wait for the vehicle data is cancelled: when the manager answers, the
// order is not started, so other devices can still take it.
void TestAsanetworkNetman::disownedFetchLeavesTheOrderFree()
{
    startController();
    OrderData order = *entry("A1001");
    const int before = m_netman->events().size();
    m_netman->silence(true);
    std::optional<int> code;
    AsanetworkController *controller = m_controller.get();
    m_controller->run([controller, &order] { return controller->GetOrderData(&order); }, this,
                      [&code](int result) { code = result; });
    QTest::qWait(300);
    m_controller->disownQueued();
    m_netman->silence(false);
    QTRY_VERIFY_WITH_TIMEOUT(code.has_value(), kWaitMs);
    QCOMPARE(*code, int(IAsanetworkController::NoOrderData));
    QVERIFY(LogCapture::contains("AsanetworkController::GetOrderData: caller gone, order not started"));
    QVERIFY(orderStates(m_netman->events("in", "S", before)).isEmpty());
    QVERIFY(!m_controller->isStarted());
    // Later operations are the new caller's own.
    OrderData next = *entry("A1002");
    code.reset();
    QVERIFY(m_controller->Start(false));
    m_controller->run([controller, &next] { return controller->GetOrderData(&next); }, this,
                      [&code](int result) { code = result; });
    QTRY_VERIFY_WITH_TIMEOUT(code.has_value(), kWaitMs);
    QCOMPARE(*code, 0);
}

// The end of the program while an operation waits for a silent manager:
// two seconds, then the operation is left behind and answers nobody; the
// wrapper stays, as the program keeps it.
void TestAsanetworkNetman::exitAbandonsAHangingOperation()
{
    startController();
    OrderData order = *entry("A1001");
    m_netman->silence(true);
    bool answered = false;
    AsanetworkController *controller = m_controller.get();
    m_controller->run([controller, &order] { return controller->GetOrderData(&order); }, this,
                      [&answered](int) { answered = true; });
    QTest::qWait(300);
    vyx::test::ThreadClock clock;
    clock.start();
    QVERIFY(!m_controller->shutDown());
    // Not before the two seconds; after them by this thread's own delays at
    // most, never by the operation's wait.
    QVERIFY2(clock.wallMs() >= 1900, qPrintable(QString::number(clock.wallMs())));
    QVERIFY2(clock.netMs() < 2500, qPrintable(QString::number(clock.netMs())));
    QVERIFY(LogCapture::contains("AsanetworkController: Operation in progress abandoned at exit"));
    m_controller.reset();
    // The manager answers now; the operation stops where it is.
    m_netman->silence(false);
    QTest::qWait(1000);
    QVERIFY(!answered);
    QCOMPARE(order.carMaker, "");
    // Kept reachable until the process ends, as the program keeps it.
    static NetworkManagerAPIWrapper *const leftBehind = m_wrapper.release();
    Q_UNUSED(leftBehind);
}

QTEST_GUILESS_MAIN(TestAsanetworkNetman)
#include "test_asanetwork_netman.moc"
