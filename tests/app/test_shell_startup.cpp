// The whole program under a display: it starts through the same sequence as
// main(), reaches initDone, shows the main window with its bars, publishes its
// components under their names and ends through the shut-down view and
// exitApplication, all without a QML warning (and, in the sanitizer build,
// without a sanitizer report). It runs without a broker, where the link gives
// up at start, and with VYX_TEST_BROKER set against one, where it listens.

#include "logcapture.h"
#include "programtest.h"
#include "quorixcontroller.h"
#include "quorixpeer.h"
#include "temproot.h"
#include "vyx5main.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// The broker's socket when the run has one (VYX_TEST_BROKER set), else empty.
std::string brokerSocket;

using programtest::debugLogged;
using programtest::findItem;
using programtest::mainWindow;
using programtest::settingsFile;

} // namespace

// Runs inside the program once the root GUI is up.
class TestShellStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mainWindowShown();
    void storedLanguage();
    void startedOnce_data();
    void startedOnce();
    void contextProperties_data();
    void contextProperties();
    void qmlTypes_data();
    void qmlTypes();
    void metaTypes_data();
    void metaTypes();
    void databasesOpen();
    void listsFilledOnce();
    void barColours_data();
    void barColours();
    void imageProviderAndDebugToggles();
    void keyboardForTextFields();
    void homeButton();
    void brokerLinkWithoutBroker();
    void brokerLinkListening();

private:
    // Shows a page made of `qml` in the content area.
    void showPage(const QByteArray &qml);
    QObject *loader() { return programtest::contextObject("Vyx5Loader"); }
    QQmlEngine *engine() { return programtest::engine(); }
    QObject *app() { return programtest::contextObject("Vyx5App"); }
};

void TestShellStartup::initTestCase()
{
    programtest::recordMessagesDuringChecks();
}

void TestShellStartup::mainWindowShown()
{
    QQuickWindow *window = mainWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QTRY_VERIFY(window->isExposed());
    QCOMPARE(window->size(), QSize(800, 600));
    QCOMPARE(window->title(), QString("VYX V"));
    QCOMPARE(window->flags(), Qt::Window | Qt::WindowCloseButtonHint);
    QCOMPARE(window->minimumSize(), window->maximumSize());
}

// The settings file of the run stores English: the program starts in it.
void TestShellStartup::storedLanguage()
{
    QCOMPARE(QLocale().name(), QString("en_GB"));
    QCOMPARE(QCoreApplication::translate("Vyx5Shutdown", "Das Gerät wird ausgeschaltet."),
             QString("The device is switching off."));
}

// Both start-up phases were called twice more before these checks ran.
void TestShellStartup::startedOnce_data()
{
    QTest::addColumn<QString>("line");
    for (const char *line : {"Vyx5Gui::deferredInit called!", "Vyx5Gui::deferredInit end!", "Vyx5Gui::initDone called!",
                             "Vyx5Gui::initDone end!"})
        QTest::newRow(line) << line;
}

void TestShellStartup::startedOnce()
{
    QFETCH(QString, line);
    QCOMPARE(vyx::test::LogCapture::count(line.toStdString()), 1);
}

void TestShellStartup::contextProperties_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    const QList<QPair<QString, QString>> rows = {
        {"Vyx5App", "Vyx5Gui"},
        {"ModelHelper", "ModelHelper"},
        {"Vyx5Loader", "Vyx5Loader"},
        {"languageModel", "StringModel"},
        {"VideoStream", "ImageStreamItemBackend"},
        {"SystemControl", "SystemControl"},
        {"BatteryService", "BatteryService"},
        {"ReportManager", "ReportManager"},
        {"DiagnosticsManager", "DiagnosticsManager"},
        {"InclinometerService", "InclinometerService"},
        {"PowerService", "PowerService"},
        {"CalibrationLogReader", "CalibrationLogReader"},
        {"WifiLogReader", "Vyx5NetworkLogger"},
        {"Settings", "Settings"},
        {"filterController", "Vyx5FilterController"},
        {"makeModel", "Vyx5MakeModel"},
        {"fuelTypeModel", "Vyx5FuelTypeModel"},
        {"seriesModel", "Vyx5SeriesModel"},
        {"ccmModel", "Vyx5CcmModel"},
        {"kwModel", "Vyx5KwModel"},
        {"engineCodeModel", "Vyx5EngineCodeModel"},
        {"shortNameModel", "Vyx5ShortNameModel"},
        {"carModel", "Vyx5CarModel"},
        {"carHistoryModel", "CarHistoryModel"},
        {"beamModel", "BeamModel"},
        {"reportModel", "ReportModel"},
    };
    for (const auto &row : rows)
        QTest::newRow(qPrintable(row.first)) << row.first << row.second;
}

void TestShellStartup::contextProperties()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QObject *object = engine()->rootContext()->contextProperty(name).value<QObject *>();
    QVERIFY(object);
    QCOMPARE(QString(object->metaObject()->className()), className);
    QCOMPARE(QQmlEngine::objectOwnership(object), QQmlEngine::CppOwnership);
}

void TestShellStartup::qmlTypes_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("value");
    // Why QML may not create one; empty for a creatable type.
    QTest::addColumn<QString>("reason");
    QTest::newRow("ImageStreamItem") << "com.pellio_gmbh.vyx5.items" << "ImageStreamItem.Center" << 4 << "";
    QTest::newRow("UpdateErrorCode") << "com.pellio_gmbh.vyx5.update" << "UpdateErrorCode.UE_SoftwareUpToDate" << 4
                                     << "UpdateErrorCode";
    QTest::newRow("UpdateStateCode") << "com.pellio_gmbh.vyx5.update" << "UpdateStateCode.US_SdCard" << 4
                                     << "UpdateStateCode";
    QTest::newRow("UpdateResultCode") << "com.pellio_gmbh.vyx5.update" << "UpdateResultCode.UR_Rollback" << 2
                                      << "UpdateResultCode";
    QTest::newRow("NiveauCompensationType") << "com.pellio_gmbh.vyx5.settings" << "NiveauCompensationType.Manual" << 2
                                            << "NiveauCompensationType_t";
    QTest::newRow("Measurement") << "com.pellio_gmbh.vyx5.measurement" << "Measurement.PostMeasurement" << 1
                                 << "Measurement";
    QTest::newRow("ReportErrorCode") << "com.pellio_gmbh.vyx5.report" << "ReportErrorCode.OtherError" << 14
                                     << "ReportErrorCode_t";
    QTest::newRow("ReportManagerModus") << "com.pellio_gmbh.vyx5.report" << "ReportManagerModus.Delete" << 2
                                        << "ReportManagerModus";
    QTest::newRow("DiagnosticsErrorCode") << "com.pellio_gmbh.vyx5.diagnostics" << "DiagnosticsErrorCode.UndefinedError"
                                          << 13 << "DiagnosticsErrorCode";
    QTest::newRow("DiagnosticsMode") << "com.pellio_gmbh.vyx5.diagnostics" << "DiagnosticsMode.Mail" << 1
                                     << "DiagnosticsMode";
}

void TestShellStartup::metaTypes_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"Vyx5ReportData", "NtpReply", "Vyx5SqlQueryModel*", "QQmlListProperty<Vyx5SqlQueryModel>",
                             "Msg_IP_Overlay_t", "Msg_IP_MeasurementResult_t", "Msg_IP_CalibStatus_t",
                             "SC_SystemState_t", "SC_CriticalError_t", "SC_SwVersion_t", "SC_HwVersion_t",
                             "SC_DeviceID_t", "SC_UpdateError_t", "SC_UpdateState_t", "SC_UpdateResult_t",
                             "Msg_BS_BatteryStatus_t", "Msg_IS_InclinometerData_t", "Msg_IS_Status_t"})
        QTest::newRow(name) << name;
}

void TestShellStartup::metaTypes()
{
    QFETCH(QString, name);
    QVERIFY(QMetaType::type(qPrintable(name)) != QMetaType::UnknownType);
}

// "qxd" is the model database of the working directory; "vyx" the history
// database on the SD card, with the model database attached as "qxd".
void TestShellStartup::databasesOpen()
{
    const QSqlDatabase model = QSqlDatabase::database("qxd", false);
    QVERIFY(model.isOpen());
    QCOMPARE(model.databaseName(), QString("qxd_mdb.sqlite"));
    const QSqlDatabase history = QSqlDatabase::database("vyx", false);
    QVERIFY(history.isOpen());
    QCOMPARE(history.databaseName(), qEnvironmentVariable("VYX_ROOT") + "/mnt/sdcard/.vyx5/database/vyx5.sqlite");
    QSqlQuery makes(history);
    QVERIFY(makes.exec("SELECT COUNT(*) FROM qxd.make"));
    QVERIFY(makes.next());
    QVERIFY(makes.value(0).toInt() > 0);
}

void TestShellStartup::qmlTypes()
{
    QFETCH(QString, module);
    QFETCH(QString, expression);
    QFETCH(int, value);
    QFETCH(QString, reason);
    QQmlComponent component(engine());
    component.setData(QString("import QtQml 2.15\nimport %1 1.0\nQtObject { property int v: %2 }\n")
                          .arg(module, expression).toUtf8(), QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("v").toInt(), value);

    QQmlComponent instance(engine());
    instance.setData(QString("import %1 1.0\n%2 {}\n").arg(module, expression.section('.', 0, 0)).toUtf8(), QUrl());
    QCOMPARE(instance.isError(), !reason.isEmpty());
    if (!reason.isEmpty())
        QCOMPARE(instance.errors().value(0).description(), reason);
}

// A few pixels where no control lies: each area shows its colour.
// The history of the fresh run is empty; the beam list shows the defaults.
void TestShellStartup::listsFilledOnce()
{
    QObject *beams = programtest::contextObject("beamModel");
    QStringList types;
    for (int row = 0; row < 3; ++row) {
        QVariant type;
        QMetaObject::invokeMethod(beams, "data", Q_RETURN_ARG(QVariant, type), Q_ARG(int, row),
                                  Q_ARG(QString, "beamType"));
        types << type.toString();
    }
    QCOMPARE(types, QStringList({"1", "2", "3"}));
    QCOMPARE(programtest::contextObject("carHistoryModel")->property("rowCount").toInt(), 0);
    QVERIFY(debugLogged("BeamModel::BeamModel(QSqlDatabase, QObject*) preparing default query ok"));
}

void TestShellStartup::barColours_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QString>("colour");
    QTest::newRow("information bar Gray3") << QPoint(400, 2) << "#dcdcdc";
    QTest::newRow("location bar DarkGreen3") << QPoint(400, 40) << "#339766";
    QTest::newRow("content area Gray1") << QPoint(2, 300) << "#ffffff";
    QTest::newRow("navigation bar Blue3") << QPoint(400, 597) << "#738db5";
}

void TestShellStartup::barColours()
{
    QFETCH(QPoint, pixel);
    QFETCH(QString, colour);
    const QImage shot = mainWindow()->grabWindow();
    QCOMPARE(shot.size(), QSize(800, 600));
    QCOMPARE(shot.pixelColor(pixel).name(), colour);
}

void TestShellStartup::imageProviderAndDebugToggles()
{
    QObject *gui = app();
    bool state = false;
    QVERIFY(QMetaObject::invokeMethod(gui, "getImageProviderToggleState", Q_RETURN_ARG(bool, state)));
    QVERIFY(state);

    QSignalSpy request(gui, SIGNAL(requestImageProvider(int)));
    QMetaObject::invokeMethod(gui, "toggleImageProvider", Q_ARG(bool, false));
    QMetaObject::invokeMethod(gui, "toggleImageProvider", Q_ARG(bool, true));
    QCOMPARE(request.count(), 2);
    QCOMPARE(request.at(0).at(0).toInt(), 0);
    QCOMPARE(request.at(1).at(0).toInt(), 1);

    bool debug = true;
    QMetaObject::invokeMethod(gui, "getDebugMode", Q_RETURN_ARG(bool, debug));
    QVERIFY(!debug);
    QMetaObject::invokeMethod(gui, "toggleDebugMode");
    QMetaObject::invokeMethod(gui, "getDebugMode", Q_RETURN_ARG(bool, debug));
    QVERIFY(debug);
    QMetaObject::invokeMethod(gui, "toggleDebugMode");
    QMetaObject::invokeMethod(gui, "getDebugMode", Q_RETURN_ARG(bool, debug));
    QVERIFY(!debug);
}

// While a text field is edited, the keyboard slides in from the bottom edge,
// the navigation bar gives way and the proxy bar shows the field.
void TestShellStartup::keyboardForTextFields()
{
    QQuickWindow *window = mainWindow();
    showPage("TextInput { objectName: \"field\"; width: 200; height: 40; text: \"abc\" }");

    QQuickItem *keyboard = findItem(window->contentItem(), "keyboard");
    QQuickItem *navigationBar = findItem(window->contentItem(), "navigationBar");
    QQuickItem *proxyBar = findItem(window->contentItem(), "keyboardProxyBar");
    QTRY_VERIFY(findItem(window->contentItem(), "field"));
    QQuickItem *field = findItem(window->contentItem(), "field");
    QVERIFY(keyboard && navigationBar && proxyBar);
    QCOMPARE(keyboard->y(), 600.0);

    window->requestActivate();
    QTRY_VERIFY(window->isActive());
    field->forceActiveFocus();
    QGuiApplication::inputMethod()->show();
    QTRY_VERIFY(QGuiApplication::inputMethod()->isVisible());
    QVERIFY(!navigationBar->isVisible());
    QVERIFY(proxyBar->isVisible());
    QCOMPARE(proxyBar->property("editedItem").value<QQuickItem *>(), field);
    QTRY_COMPARE(keyboard->y(), 600.0 - keyboard->height());
    QCOMPARE(proxyBar->y() + proxyBar->height(), keyboard->y());

    QGuiApplication::inputMethod()->hide();
    QTRY_COMPARE(keyboard->y(), 600.0);
    QVERIFY(navigationBar->isVisible());
    QVERIFY(!proxyBar->isVisible());
    loader()->setProperty("source", "/qml/Views/Vyx5StartView.qml");
}

// The home button leads from a page to the start page, and on the start page
// (which disables it) does nothing.
void TestShellStartup::homeButton()
{
    const QString start = "/qml/Views/Vyx5StartView.qml";
    const QPoint home(800 - 140, 38 + 47 / 2);
    showPage("Component.onCompleted: locationBar.init(\"Page\")");
    QSignalSpy clicked(findItem(mainWindow()->contentItem(), "locationBar"), SIGNAL(homeButtonClicked()));
    QTest::mouseClick(mainWindow(), Qt::LeftButton, Qt::NoModifier, home);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(loader()->property("source").toString(), start);

    QTest::mouseClick(mainWindow(), Qt::LeftButton, Qt::NoModifier, home);
    QCOMPARE(clicked.count(), 1);
}

void TestShellStartup::showPage(const QByteArray &qml)
{
    static int pages = 0;
    QFile page(QString("TestPage%1.qml").arg(++pages));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("import QtQuick 2.15\nItem {\n" + qml + "\n}\n");
    page.close();
    loader()->setProperty("source", QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath()).toString());
}

// No broker runs: the link gives up at start, its thread ends, and a send
// no longer waits for a start that will not come.
void TestShellStartup::brokerLinkWithoutBroker()
{
    if (!brokerSocket.empty())
        QSKIP("a broker runs");
    // Written long before the root GUI loaded (the checks log elsewhere).
    QVERIFY(debugLogged("quorix initialization failed, notifier not created, destroying thread"));
    // The start-up's own sends may have waited for the start; this one may not.
    vyx::test::LogCapture::clear();
    QuorixController::sendMessage(MSG_ID_GUI_INIT_DONE, 0, nullptr);
    QVERIFY(!vyx::test::LogCapture::contains("Quorix still not initialized"));
}

// A broker runs at the device path: the link listens, and the image-provider
// toggle reaches it over the broker thread (raw camera frames 1, processed 2).
// Shut-down then stops the listening link, without a warning.
void TestShellStartup::brokerLinkListening()
{
    if (brokerSocket.empty())
        QSKIP("no broker in this run");
    QVERIFY(debugLogged("Listening for Quorix messages"));
    quorixtest::RawClient peer(brokerSocket, "device services");
    peer.subscribe({{APP_ID_GUI, MSG_ID_GUI_IMAGE_PROVIDER}});
    QVERIFY(peer.sync());
    QMetaObject::invokeMethod(app(), "toggleImageProvider", Q_ARG(bool, false));
    QMetaObject::invokeMethod(app(), "toggleImageProvider", Q_ARG(bool, true));
    for (uint32_t provider : {GUI_IMAGE_PROVIDER_RAW, GUI_IMAGE_PROVIDER_PROCESSED}) {
        const std::optional<quorixtest::Frame> frame = peer.receive();
        QVERIFY(frame);
        QCOMPARE(frame->header.appId, APP_ID_GUI);
        QCOMPARE(frame->header.msgId, MSG_ID_GUI_IMAGE_PROVIDER);
        QCOMPARE(frame->payload.size(), sizeof provider);
        QCOMPARE(std::memcmp(frame->payload.data(), &provider, sizeof provider), 0);
    }
}

namespace {

int checksResult = -1;
bool reachedInitDone = false;

// Waits for initDone, runs the checks, then leaves through the shut-down view.
void driveProgram()
{
    programtest::whenStarted([] {
        reachedInitDone = true;
        // Starting and stopping twice more must change nothing.
        QObject *gui = programtest::contextObject("Vyx5App");
        QMetaObject::invokeMethod(gui, "deferredInit");
        QMetaObject::invokeMethod(gui, "initDone");
        TestShellStartup checks;
        checksResult = QTest::qExec(&checks);
        // The destructor must write the settings anew.
        QFile::remove(settingsFile());
        programtest::contextObject("Vyx5Loader")->setProperty("source", "/qml/Views/SystemStateInfo/Vyx5Shutdown.qml");
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(driveProgram)

int main(int argc, char **argv)
{
    programtest::keepRasteriserLoaded();
    programtest::ProgramRoot program("[global]\nsettingsVersion=1.7\n[region]\nlocale=en_GB\n");
    if (!program.ready())
        return 2;
    // The broker's socket is the device path below the root, where a broker
    // runs only when asked for.
    qunsetenv("QUORIX_SOCKET");
    std::unique_ptr<quorixtest::BrokerRunner> broker;
    if (qEnvironmentVariableIsSet("VYX_TEST_BROKER")) {
        brokerSocket = program.root().mkdir("/run") + "/quorix.sock";
        quorix::BrokerOptions options;
        options.socketPath = brokerSocket;
        broker = std::make_unique<quorixtest::BrokerRunner>(options);
        if (!broker->listening())
            return 2;
    }

    programtest::recordMessages();
    const int exitCode = runVyx5Gui(argc, argv);
    qInstallMessageHandler(nullptr);

    return programtest::report({
        {reachedInitDone, "the program reaches initDone"},
        {checksResult == 0, "the checks inside the running program pass"},
        {exitCode == 0, "the shut-down view ends the event loop through exitApplication"},
        {QFile::exists(settingsFile()), "the settings are saved on the way out"},
        {!QSqlDatabase::database("qxd", false).isOpen() && !QSqlDatabase::database("vyx", false).isOpen(),
         "the databases are closed on the way out"},
        {programtest::warnings().isEmpty(), "no warning from QML or Qt"},
    });
}

#include "test_shell_startup.moc"
