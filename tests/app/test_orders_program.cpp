// Workshop orders in the whole program, tried as a new user would, against
// the broker, the device simulator, the WLAN stand-ins and the network
// manager vyx-netman in a private network: an order taken from the order
// list to the additional data and cancelled there, an order whose vehicle
// number stands for several variants chosen among them and left with the
// home button, an order without vehicle data, an order fetched while the
// manager is silent and left from the wait, an order measured and finished,
// its results file checked by the manager and the sending confirmed; the
// norm an order is measured to in each region; a send that failed, then the
// manager's list changed before the retry or home; and an interruption
// whose wait is left while the manager answers late.

#include "latencyprobe.h"
#include "mailsink.h"
#include "namespaces.h"
#include "netmanprocess.h"
#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QModelIndex>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

namespace {

using programtest::page;
using programtest::text;

// Before any thread: loopback only, so the manager binds its fixed port.
std::string enterNetwork()
{
    std::string error;
    return vyx::test::enterPrivateNetwork(&error) ? std::string() : error;
}
const std::string g_networkError = enterNetwork();

NetmanProcess *g_netman = nullptr;
const vyx::test::TempRoot *g_root = nullptr;

QObject *model()
{
    return programtest::contextObject("AsanetworkModel");
}

QObject *session()
{
    return programtest::contextObject("Session");
}

QJsonArray managerOrders()
{
    QFile file(g_netman->folder() + "/state.json");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("orders").toArray();
}

// The manager's record of order `key`: "state completion".
QString managerOrder(const QString &key)
{
    for (const QJsonValue &order : managerOrders())
        if (order["key"].toString() == key)
            return order["state"].toString() + " " + order["completion"].toString();
    return {};
}

// The device that takes orders away from this one in these tests.
const char kOtherDevice[] = "VYXV7777";

// How many of the manager's orders the device lists: all but the finished
// ones and those the other device has taken.
int listableOrders()
{
    int count = 0;
    for (const QJsonValue &order : managerOrders()) {
        const QString state = order["state"].toString();
        count += state != "F" && !(state == "A" && order["dloc"].toString() == kOtherDevice);
    }
    return count;
}

// The order list's row of order `key`; -1 while it is not listed.
int orderRow(const QString &key)
{
    QAbstractItemModel *orders = qobject_cast<QAbstractItemModel *>(model());
    for (int row = 0; row < orders->rowCount(); ++row)
        if (orders->data(orders->index(row, 0), 256).toString() == key)
            return row;
    return -1;
}

// The state of order `key` as the list shows it.
QString shownState(const QString &key)
{
    QQuickItem *cell = programtest::findItem(programtest::item("tableRow" + QString::number(orderRow(key))),
                                             "tableCell2");
    return cell ? cell->property("text").toString() : QString();
}

// A TecDoc number of the build's vehicle database with one variant, or with
// variants of both AFS values.
uint tecDocNumber(bool variantsDisagree)
{
    QSqlQuery query(QSqlDatabase::database("qxd"));
    query.exec(QString("SELECT k.ktypeno FROM ktype k JOIN model m ON k.id_make = m.id AND k.id_model = m.id_make "
                       "GROUP BY k.ktypeno HAVING %1 ORDER BY k.ktypeno LIMIT 1")
                       .arg(variantsDisagree ? "count(DISTINCT m.hasAFS) = 2" : "count(*) = 1"));
    return query.next() ? query.value(0).toUInt() : 0;
}

void manager(const QString &words)
{
    bool ok = false;
    g_netman->ctl(words, &ok);
    QVERIFY2(ok, qPrintable(words));
}

using programtest::screenshot;

// From the documented-test page to the order list, with order `key` chosen
// once every order is listed.
void chooseOrder(const QString &key)
{
    programtest::open("/qml/Views/Measurement/Vyx5DocumentedTest.qml");
    QVERIFY(programtest::tap("ordersEntry"));
    QTRY_VERIFY(page().endsWith("Vyx5AsaOrderList.qml"));
    const int count = listableOrders();
    QTRY_COMPARE_WITH_TIMEOUT(text("asaOrderCount"), QString("Aufträge: %1").arg(count), 20000);
    const int row = orderRow(key);
    QVERIFY(row >= 0);
    QVERIFY(programtest::tap("tableRow" + QString::number(row)));
    QCOMPARE(text("asaOrderCount"), QString("Aufträge: %1 Auswahl: %2").arg(count).arg(row + 1));
}

// The chosen order on to the additional data.
void takeOrder(const QString &key)
{
    chooseOrder(key);
    QVERIFY(programtest::tap("navContinue"));
    QTRY_VERIFY_WITH_TIMEOUT(page().endsWith("Vyx5AdditionalCarInfo.qml"), 20000);
}

// The text of the marked choice of the choice row `name`; empty when none is.
QString chosen(const QString &name)
{
    for (int i = 0; QQuickItem *option = programtest::item(name + "_" + QString::number(i)); ++i) {
        if (!option->property("current").toBool())
            continue;
        for (QQuickItem *child : option->childItems())
            if (child->property("text").isValid())
                return child->property("text").toString();
    }
    return {};
}

// From the additional data with a height to the headlamp selection.
void toHeadlamps()
{
    QVERIFY(programtest::tap("distanceInput"));
    programtest::type("60");
    // The keyboard covers the navigation bar; its own bar carries the ">".
    QVERIFY(programtest::tap("keyboardGoOn"));
    QTRY_VERIFY(page().endsWith("Vyx5HeadlampSelection.qml"));
}

// The right high beam measured and kept.
void measureRightHighBeam()
{
    QVERIFY(programtest::tap("beam2"));
    QVERIFY(programtest::tap("sideRight"));
    QVERIFY(programtest::tap("measureButton"));
    QTRY_VERIFY(programtest::isShown("measurementPanel"));
    QTRY_VERIFY_WITH_TIMEOUT(programtest::isShown("measureAccept"), 20000);
    QVERIFY(programtest::tap("measureAccept"));
    QTRY_VERIFY(!programtest::isShown("measurementPanel"));
}

// The manager's received results files for order `key` (by its key).
QList<QJsonObject> resultsFor(const QString &key)
{
    QList<QJsonObject> results;
    for (const QJsonObject &file : g_netman->files())
        if (file["text"].toString() == "VYX-V Test Results" && file["key"].toString() == key)
            results << file;
    return results;
}

// Whether the device has closed its services at the manager since event
// `from` (what its network's stop sends last).
bool loggedOff(int from)
{
    for (const QJsonObject &event : g_netman->events("in", "L", from))
        if (event["op"].toString() == "D")
            return true;
    return false;
}

// The order-state telegrams the manager received since event `from`.
int orderStatesSince(int from)
{
    int count = 0;
    for (const QJsonObject &event : g_netman->events("in", "S", from))
        count += event["subtype"].toString() == "5" && event["type"].toString() != "Q";
    return count;
}

} // namespace

class TestOrdersProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void orderToTheAdditionalData();
    void cancelInTheAdditionalDataInterrupts();
    void variantsChosenThenHome();
    void orderWithoutVehicleData();
    void silentManagerWaitIsLeft();
    void orderMeasuredAndFinished();
    void ordersAreMeasuredToEce_data();
    void ordersAreMeasuredToEce();
    void failedSendThenTheListChanged_data();
    void failedSendThenTheListChanged();
    void interruptionOutlivesItsWait();
};

void TestOrdersProgram::initTestCase()
{
    programtest::recordMessagesDuringChecks();
    QVERIFY(programtest::useWorkshopWlan());

    const uint single = tecDocNumber(false);
    const uint variants = tecDocNumber(true);
    QVERIFY(single && variants);
    manager("order add 4711 1 last=Müller plate='B-AB 123' text='Scheinwerfer einstellen'");
    manager(QString("vehicle 'B-AB 123' version=02.00 manufacturer=Korvan model='Tessa 2' kba=0603-AHW "
                    "vin=VF1KORVAN00000042 engine=K9K mileage=123456 yearfrom=2012 yearto=blank tecdoc=%1")
                    .arg(single));
    manager("order add 4712 1 last=Schulz plate='B-CD 456' text='Prüfung'");
    manager(QString("vehicle 'B-CD 456' manufacturer=Korvan model=Arca kba=0603-AAA tecdoc=%1").arg(variants));
    manager("order add 4713 1 last=Weber plate='B-EF 789'");
}

void TestOrdersProgram::orderToTheAdditionalData()
{
    chooseOrder("4711");
    QCOMPARE(text("tableCell3"), QString("Müller"));
    QCOMPARE(programtest::cutTableTitles("asaOrderTable"), QStringList());
    QCOMPARE(shownState("4711"), QString("Neu"));
    screenshot("orderlist");
    QVERIFY(programtest::tap("navContinue"));
    QTRY_VERIFY_WITH_TIMEOUT(page().endsWith("Vyx5AdditionalCarInfo.qml"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(managerOrder("4711").left(1), QString("A"), 20000);
    QCOMPARE(session()->property("sessionType").toInt(), 4);
    QCOMPARE(session()->property("licensePlate").toString(), QString("B-AB 123"));
    QCOMPARE(session()->property("customerName").toString(), QString("Müller"));
    QCOMPARE(session()->property("asaManufacturer").toString(), QString("Korvan"));
    QCOMPARE(session()->property("tecDocId").toUInt(), tecDocNumber(false));
    QVERIFY(!session()->property("manualData").toBool());
}

void TestOrdersProgram::cancelInTheAdditionalDataInterrupts()
{
    QVERIFY(programtest::tap("navCancel"));
    QTRY_VERIFY(page().endsWith("Vyx5AsaOrderList.qml"));
    QTRY_COMPARE_WITH_TIMEOUT(managerOrder("4711").left(1), QString("I"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(orderRow("4711") >= 0, 20000);
    // A word, whatever state the manager's times make of it.
    QTRY_VERIFY(shownState("4711").size() > 1);
    // The interruption's wait may still cover the list.
    QTRY_VERIFY(!programtest::isOpen("asaWaitDialog"));
    QVERIFY(programtest::tap("navCancel"));
    QTRY_VERIFY(page().endsWith("Vyx5DocumentedTest.qml"));
}

void TestOrdersProgram::variantsChosenThenHome()
{
    chooseOrder("4712");
    QVERIFY(programtest::tap("navContinue"));
    QTRY_VERIFY_WITH_TIMEOUT(programtest::isOpen("asaVariantQuestion"), 20000);
    QVERIFY(programtest::tap("dialogAcceptButton", "asaVariantQuestion"));
    QTRY_VERIFY(page().endsWith("Vyx5AsaCarSelection.qml"));
    QTRY_COMPARE_WITH_TIMEOUT(managerOrder("4712").left(1), QString("A"), 20000);
    const int variants = programtest::contextObject("asaCarSelectionModel")->property("rowCount").toInt();
    QVERIFY(variants >= 2);
    QCOMPARE(text("asaCarCount"), QString("Fahrzeuge: %1").arg(variants));
    QCOMPARE(programtest::findObject("asaCarTable")->property("selectedRows").toList(), QVariantList{0});
    QVERIFY(programtest::tap("navDown"));
    QCOMPARE(programtest::findObject("asaCarTable")->property("selectedRows").toList(), QVariantList{1});
    screenshot("variants");
    QVERIFY(programtest::tap("navContinue"));
    QTRY_VERIFY(page().endsWith("Vyx5AdditionalCarInfo.qml"));
    QVERIFY(session()->property("manualData").toBool());

    QVERIFY(programtest::tap("homeButton"));
    QTRY_VERIFY(page().endsWith("Vyx5StartView.qml"));
    QTRY_COMPARE_WITH_TIMEOUT(managerOrder("4712").left(1), QString("I"), 20000);
    QCOMPARE(session()->property("sessionType").toInt(), 0);
}

// The manager has no vehicle data for 4713: the dialog says so, and the
// orders are received again.
void TestOrdersProgram::orderWithoutVehicleData()
{
    chooseOrder("4713");
    QVERIFY(programtest::tap("navContinue"));
    QTRY_VERIFY_WITH_TIMEOUT(programtest::isOpen("asaErrorDialog"), 20000);
    QCOMPARE(programtest::findObject("asaErrorDialog")->property("text").toString(),
             QString("Der Asanetwork-Auftrag enthält keine zusätzlichen Informationen zum Fahrzeug."));
    QVERIFY(programtest::tap("dialogAcceptButton", "asaErrorDialog"));
    QVERIFY(page().endsWith("Vyx5AsaOrderList.qml"));
    QTRY_VERIFY_WITH_TIMEOUT(orderRow("4713") >= 0, 20000);
    QCOMPARE(managerOrder("4713").left(1), QString(" "));
    QVERIFY(programtest::tap("navCancel"));
    QTRY_VERIFY(page().endsWith("Vyx5DocumentedTest.qml"));
}

// The manager stops answering while the vehicle data are fetched: the wait
// says what it waits for while the screen keeps turning, and its cancel
// leaves at once. The late answer fills no session and takes no order.
void TestOrdersProgram::silentManagerWaitIsLeft()
{
    chooseOrder("4711");
    const QString stateBefore = managerOrder("4711");
    const int before = g_netman->events().size();
    g_netman->silence(true);
    // Answering again also when a check below fails, for the tests after it.
    auto answer = qScopeGuard([] { g_netman->silence(false); });
    QVERIFY(programtest::tap("navContinue"));
    QTRY_VERIFY(programtest::isOpen("asaWaitDialog"));
    QCOMPARE(programtest::findObject("asaWaitDialog")->property("text").toString(),
             QString("Auftragsdaten werden abgerufen ..."));
    vyx::test::LatencyProbe probe;
    probe.start();
    QTest::qWait(1500);
    probe.stop();
    // A wait for the manager would hold the thread all the while it is silent.
    QVERIFY2(probe.worstStallMs() < 500, qPrintable(QString::number(probe.worstStallMs())));
    screenshot("fetchwait");
    QVERIFY(programtest::tap("dialogCancelButton", "asaWaitDialog"));
    QTRY_VERIFY(page().endsWith("Vyx5DocumentedTest.qml"));
    QVERIFY(!programtest::isOpen("asaWaitDialog"));
    answer.dismiss();
    g_netman->silence(false);
    // The late answer arrives (the device echoes the vehicle data) but takes
    // the order for nobody.
    const auto echoed = [before] {
        for (const QJsonObject &event : g_netman->events("in", "S", before))
            if (event["subtype"].toString() == "3" && event["type"].toString() == "U")
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(echoed(), 20000);
    // A start of the order would reach the manager before the device's
    // logoff, which ends the fetch.
    QTRY_VERIFY_WITH_TIMEOUT(loggedOff(before), 20000);
    QCOMPARE(orderStatesSince(before), 0);
    QCOMPARE(managerOrder("4711"), stateBefore);
    QVERIFY(page().endsWith("Vyx5DocumentedTest.qml"));
    QCOMPARE(session()->property("sessionType").toInt(), 0);
    QCOMPARE(session()->property("licensePlate").toString(), QString());
}

// The right high beam measured for order 4711 and accepted: the results go to
// the manager, which checks the file and sees the order finished.
void TestOrdersProgram::orderMeasuredAndFinished()
{
    QVERIFY(programtest::ctl({"measure", "period=20", "noise=0", "settle=3"}));
    QVERIFY(programtest::ctl({"measure", "beam=1", "side=1", "pitch=-0.456", "yaw=1.239999", "lux=12.345678"}));
    takeOrder("4711");
    QVERIFY(programtest::tap("drivingDirection_1"));
    toHeadlamps();
    measureRightHighBeam();
    QVERIFY(programtest::tap("navAccept"));
    QTRY_VERIFY_WITH_TIMEOUT(programtest::isOpen("asaSentDialog"), 20000);
    QCOMPARE(programtest::findObject("asaSentDialog")->property("text").toString(),
             QString("Die Messergebnisse wurden an den Netzwerkmanager der Werkstatt gesendet. Der Auftrag ist "
                     "abgeschlossen."));
    // The manager records the finish as it reads the last telegram.
    QTRY_COMPARE_WITH_TIMEOUT(managerOrder("4711"), QString("F 4"), 10000);
    screenshot("resultssent");
    QVERIFY(programtest::tap("dialogAcceptButton", "asaSentDialog"));
    QTRY_VERIFY(page().endsWith("Vyx5StartView.qml"));
    QCOMPARE(session()->property("sessionType").toInt(), 0);

    // The test result and the vehicle-history copy, both checked.
    QList<QJsonObject> results;
    for (const QJsonObject &file : g_netman->files())
        if (file["text"].toString() == "VYX-V Test Results")
            results << file;
    QCOMPARE(results.size(), 2);
    for (const QJsonObject &file : results)
        QVERIFY2(file["check"].toString().startsWith("CHECK OK "), qPrintable(file["check"].toString()));
    QFile file(results[0]["file"].toString());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    QObject *system = programtest::contextObject("SystemControl");
    for (const QString &expected :
         {QString("<REGISTRATION>B-AB 123</REGISTRATION>"), QString("<MANUFACTURER>Korvan</MANUFACTURER>"),
          QString("<KEY2>0603</KEY2>"), QString("<KEY3>AHW</KEY3>"),
          QString("<PRODUCTION_SINCE>2012</PRODUCTION_SINCE>"), QString("<PRODUCTION_UNTIL>0</PRODUCTION_UNTIL>"),
          QString("<NAME> Müller</NAME>"), QString("<TITLE>Fernlicht rechts</TITLE>"),
          QString(">1.23</VALUE>"), QString(">-0.45</VALUE>"),
          "<SERIAL_NO>" + system->property("DeviceId").toString() + "</SERIAL_NO>",
          "<VERSION>" + system->property("overallSwVersion").toString() + "</VERSION>"})
        QVERIFY2(xml.contains(expected), qPrintable(expected));
    QVERIFY(xml.contains(R"(<VALUE UNIT="LUX" RESULT="0">12.34</VALUE>)")
            || xml.contains(R"(<VALUE UNIT="CD" RESULT="0">7716.04</VALUE>)"));
    QVERIFY(xml.contains(R"(<SECTION OBJECT="HIGH_BEAM">)"));
}

// An order fetched in each region is measured to ECE: chosen in the
// additional data, and so in the command image processing receives (word 0
// the norm, word 6 aiming by the traffic side, word 7 the rake as target).
void TestOrdersProgram::ordersAreMeasuredToEce_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("aiming");
    QTest::newRow("DE") << "DE" << "01000000";
    QTest::newRow("GB") << "GB" << "00000000"; // left-hand traffic
    QTest::newRow("US") << "US" << "01000000";
}

void TestOrdersProgram::ordersAreMeasuredToEce()
{
    QFETCH(QString, country);
    QFETCH(QString, aiming);
    static bool added = false;
    if (!added) {
        manager("order add 4801 1 last=Norm plate='B-EC 801'");
        manager(QString("vehicle 'B-EC 801' manufacturer=Korvan model='Tessa 2' tecdoc=%1").arg(tecDocNumber(false)));
        added = true;
    }
    QObject *settings = programtest::contextObject("Settings");
    settings->setProperty("country", country);
    const auto back = qScopeGuard([settings] { settings->setProperty("country", "DE"); });
    takeOrder("4801");
    QCOMPARE(chosen("norm"), QString("ECE"));
    QCOMPARE(session()->property("norm").toInt(), 0);
    const float rake = float(session()->property("rake").toDouble());
    toHeadlamps();
    QVERIFY(programtest::tap("beam2"));
    QVERIFY(programtest::tap("sideRight"));
    const int before = programtest::receivedMessages().size();
    QVERIFY(programtest::tap("measureButton"));
    const QString start = "in 49/2 32 00000000" "00000000" "00000000" "01000000" "01000000" "01000000" + aiming
                          + QByteArray(reinterpret_cast<const char *>(&rake), 4).toHex();
    QTRY_VERIFY_WITH_TIMEOUT(programtest::receivedMessages().mid(before).filter(" 49/2 ").size() >= 1, 10000);
    const QStringList commands = programtest::receivedMessages().mid(before).filter(" 49/2 ");
    QVERIFY2(commands.contains(start), qPrintable(commands.join('\n') + "\nexpected " + start));
    QVERIFY(programtest::tap("homeButton"));
    QTRY_VERIFY(page().endsWith("Vyx5StartView.qml"));
    QTRY_COMPARE_WITH_TIMEOUT(managerOrder("4801").left(1), QString("I"), 20000);
}

// A send that failed after the network was up (the manager refuses the
// results service): order reception runs again and the manager's list
// changes before the user tries again or goes home. Another device takes the
// order listed before ours, so ours moves up a row ("retry"), or takes ours
// ("gone"). The retry finishes our order with everything fetched; an order
// no longer listed is said so, and home then touches no order.
void TestOrdersProgram::failedSendThenTheListChanged_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("oursTaken");
    QTest::newRow("retry") << "491" << false;
    QTest::newRow("gone, then home") << "492" << true;
}

void TestOrdersProgram::failedSendThenTheListChanged()
{
    QFETCH(QString, prefix);
    QFETCH(bool, oursTaken);
    const QString before = prefix + "1", ours = prefix + "2", after = prefix + "3";
    const QString plate = "B-FS " + ours;
    manager(QString("order add %1 1 last=Vorne plate='B-FS %1'").arg(before));
    manager(QString("order add %1 1 last=Keller first=Eva plate='%2'").arg(ours, plate));
    manager(QString("vehicle '%1' manufacturer=Korvan model='Tessa 2' kba=0603-AHW vin=VF1KORVAN00000042 "
                    "engine=K9K mileage=4242 yearfrom=2015 yearto=2019 tecdoc=%2")
                    .arg(plate)
                    .arg(tecDocNumber(false)));
    manager(QString("order add %1 1 last=Hinten plate='B-FS %1'").arg(after));
    takeOrder(ours);
    const int row = session()->property("asanetworkOrderNumber").toInt();
    QCOMPARE(orderRow(ours), row);
    toHeadlamps();
    measureRightHighBeam();

    // The network comes up (announce and order service), the results
    // service is refused.
    manager("accept 2");
    QVERIFY(programtest::tap("navAccept"));
    QTRY_VERIFY_WITH_TIMEOUT(programtest::isOpen("asaErrorDialog"), 60000);
    QCOMPARE(programtest::findObject("asaErrorDialog")->property("text").toString(),
             QString("Beim Starten des Asanetworks ist ein Fehler aufgetreten. Die Messungen bleiben erhalten und "
                     "können erneut gesendet werden."));
    manager("accept all");
    QTRY_VERIFY_WITH_TIMEOUT(orderRow(ours) >= 0 && orderRow(after) >= 0, 20000);
    manager(QString("order set %1 1 state=A dloc=%2 start=%3")
                .arg(oursTaken ? ours : before, kOtherDevice)
                .arg(QDateTime::currentSecsSinceEpoch()));
    // The row the order was taken from holds the next order now.
    QTRY_COMPARE_WITH_TIMEOUT(orderRow(after), row, 20000);
    QVERIFY(programtest::tap("dialogAcceptButton", "asaErrorDialog"));
    const QString afterState = managerOrder(after);
    const int events = g_netman->events().size();

    QVERIFY(programtest::tap("navAccept"));
    if (!oursTaken) {
        QTRY_VERIFY_WITH_TIMEOUT(programtest::isOpen("asaSentDialog"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(managerOrder(ours), QString("F 4"), 10000);
        QCOMPARE(managerOrder(after), afterState);
        QVERIFY(resultsFor(after).isEmpty());
        const QList<QJsonObject> results = resultsFor(ours);
        QCOMPARE(results.size(), 1);
        QVERIFY2(results[0]["check"].toString().startsWith("CHECK OK "), qPrintable(results[0]["check"].toString()));
        QVERIFY(programtest::tap("dialogAcceptButton", "asaSentDialog"));
        QTRY_VERIFY(page().endsWith("Vyx5StartView.qml"));
        return;
    }
    // Said once the refilled list has settled without it.
    QTRY_VERIFY_WITH_TIMEOUT(programtest::isOpen("asaErrorDialog"), 30000);
    QCOMPARE(programtest::findObject("asaErrorDialog")->property("text").toString(),
             QString("Der vorliegende Auftrag steht nicht mehr zur Verfügung."));
    QVERIFY(programtest::tap("dialogAcceptButton", "asaErrorDialog"));
    QVERIFY(programtest::tap("homeButton"));
    QTRY_VERIFY(page().endsWith("Vyx5StartView.qml"));
    QTRY_VERIFY_WITH_TIMEOUT(programtest::isOpen("asaOrderGoneDialog"), 30000);
    QVERIFY(programtest::tap("dialogAcceptButton", "asaOrderGoneDialog"));
    // Home ends with the network's stop; nothing went to any order before.
    QTRY_VERIFY_WITH_TIMEOUT(loggedOff(events), 20000);
    QCOMPARE(orderStatesSince(events), 0);
    QCOMPARE(managerOrder(ours), QString("A 0"));
    QCOMPARE(managerOrder(after), afterState);
    QVERIFY(resultsFor(ours).isEmpty() && resultsFor(after).isEmpty());
}

// Cancel in the additional data while the manager answers late, and the
// wait for the interruption left: the WLAN stays on until the interruption
// has reached the manager.
void TestOrdersProgram::interruptionOutlivesItsWait()
{
    manager("order add 4931 1 last=Spaet plate='B-SP 931'");
    manager(QString("vehicle 'B-SP 931' manufacturer=Korvan model='Tessa 2' tecdoc=%1").arg(tecDocNumber(false)));
    takeOrder("4931");
    QTRY_COMPARE_WITH_TIMEOUT(managerOrder("4931").left(1), QString("A"), 20000);
    QObject *wlan = programtest::contextObject("NetworkControl");
    QVERIFY(wlan->property("IsWifiConnected").toBool());
    QSignalSpy wlanChanges(wlan, SIGNAL(isWifiConnectedChanged(bool)));
    g_netman->silence(true);
    // Answering again also when a check below fails, for the tests after it.
    const auto answer = qScopeGuard([] { g_netman->silence(false); });
    QVERIFY(programtest::tap("navCancel"));
    QTRY_VERIFY(programtest::isOpen("asaWaitDialog"));
    QCOMPARE(programtest::findObject("asaWaitDialog")->property("text").toString(),
             QString("Auftrag wird abgebrochen ..."));
    QVERIFY(programtest::tap("dialogCancelButton", "asaWaitDialog"));
    QTRY_VERIFY(page().endsWith("Vyx5AsaOrderList.qml"));
    QVERIFY(wlan->property("IsWifiConnected").toBool());
    g_netman->silence(false);
    QTRY_COMPARE_WITH_TIMEOUT(managerOrder("4931").left(1), QString("I"), 30000);
    QCOMPARE(wlanChanges.count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!programtest::isOpen("asaWaitDialog"), 20000);
    QVERIFY(programtest::tap("navCancel"));
    QTRY_VERIFY(page().endsWith("Vyx5DocumentedTest.qml"));
    QTRY_VERIFY_WITH_TIMEOUT(!wlan->property("IsWifiConnected").toBool(), 20000);
}

int main(int argc, char **argv)
{
    if (!g_networkError.empty()) {
        qCritical("no private network: %s", g_networkError.c_str());
        return 1;
    }
    NetmanProcess netman;
    g_netman = &netman;
    programtest::ProgramRun run;
    run.devsim = QStringList{"--state", "4"};
    run.toleratedWarnings = QRegularExpression("^No Image available!$");
    run.prepare = [&netman](programtest::ProgramRoot &program) {
        g_root = &program.root();
        const vyx::test::TempRoot &root = program.root();
        if (!vyx::test::provideWorkshopWlan(root) || !netman.start())
            return false;
        qputenv("PATH", QByteArray::fromStdString(root.file("/standin-bin")) + ':' + qgetenv("PATH"));
        root.mkdir("/mnt/sdcard/.vyx5/log");
        return true;
    };
    return programtest::runProgram<TestOrdersProgram>(argc, argv, run);
}

#include "test_orders_program.moc"
