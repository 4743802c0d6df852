#include "vyx5gui.h"

#include "asacarselectionmodel.h"
#include "asanetworkcontroller.h"
#include "asanetworkmodel.h"
#include "beammodel.h"
#include "calibrationcontroller.h"
#include "carhistorymodel.h"
#include "csyslogger.h"
#include "diagnosticsmanager.h"
#include "historydatabase.h"
#include "imagestreamitem.h"
#include "mailmanager.h"
#include "measurement.h"
#include "measurementcontroller.h"
#include "modeldatabase.h"
#include "networkmanagerapiwrapper.h"
#include "quorixcontroller.h"
#include "quorixwiring.h"
#include "reportmanager.h"
#include "reportmodel.h"
#include "settings.h"
#include "stringmodel.h"
#include "tolerancechecker.h"
#include "vyx5filtercontroller.h"
#include "vyx5reportdata.h"
#include "vyx5sessionconfig.h"
#include "vyx5sqlquerymodel.h"
#include "vyx5usermodel.h"
#include "vyx5accesspointmodel.h"
#include "vyx5networkcontroller.h"

#include <QDebug>
#include <QFontDatabase>
#include <QQmlContext>
#include <QQmlEngine>
#include <QThreadPool>
#include <QTranslator>

#include <utility>

Vyx5Gui::Vyx5Gui(int &argc, char **argv, Settings *settings)
    : QGuiApplication(argc, argv)
    , m_settings(settings)
    , m_imageBackend(new ImageStreamItemBackend(this))
    , m_systemControl(this)
    , m_batteryService(this)
    , m_calibrationController(new CalibrationController(this, &m_systemControl))
    , m_networkLogger(this)
    , m_inclinometerService(settings, this)
    , m_powerService(settings, &m_systemControl, this)
    , m_calibrationLogReader(this)
{
    m_imageProviderToggle = true;
    updateTranslations();
    changeLanguage(m_settings->locale());
}

Vyx5Gui::~Vyx5Gui()
{
    // 1. Keep the settings first: nothing below may lose them.
    m_settings->save();
    // 1b. Report and diagnostics jobs read the managers, the checker and the
    //     settings: cancel a running mail and let the pool finish before any
    //     goes.
    if (m_reportManager)
        m_reportManager->cancelReportGeneration();
    if (m_diagnosticsManager)
        m_diagnosticsManager->abortRunningMail();
    QThreadPool::globalInstance()->waitForDone();
    // 2. Stop the broker link: quit and join the broker thread. The thread's
    //    end stops the controller on that thread, where its notifier lives,
    //    then deletes it. After a failed start the thread has already ended.
    m_quorixThread.quit();
    m_quorixThread.wait();
    // 3. The views go before anything they bind to as a context property.
    destroyViews();
    // 3b. The report and diagnostics managers and their mail sender, no job
    //     left to read them.
    delete m_reportManager;
    m_reportManager = nullptr;
    delete m_diagnosticsManager;
    m_diagnosticsManager = nullptr;
    delete m_mailManager;
    m_mailManager = nullptr;
    // 4. Image-stream backend and session object (frames arrive on the broker
    //    thread by direct connection, so only after step 2); the users.
    delete m_session;
    m_session = nullptr;
    delete m_userModel;
    m_userModel = nullptr;
    delete m_imageBackend;
    m_imageBackend = nullptr;
    // 5. Close "qxd", then "vyx".
    closeDatabases();
    // 6. The workshop-network controller first: it ends its worker and its
    //    receive thread, which still call the wrapper until then. An
    //    operation still running after two seconds is abandoned in the middle
    //    of a wrapper call: the wrapper then stays until the process ends.
    const bool workerEnded = !m_asanetworkController || m_asanetworkController->shutDown();
    delete m_asanetworkController;
    m_asanetworkController = nullptr;
    if (workerEnded)
        delete m_networkManagerAPIWrapper;
    m_networkManagerAPIWrapper = nullptr;
    // 7. The members, in reverse order of declaration.
}

void Vyx5Gui::loadMainWindow(const QUrl &url)
{
    m_rootContext = m_engine.rootContext();
    m_rootContext->setContextProperty(QStringLiteral("Vyx5App"), this);
    m_engine.load(url);
    // The event loop runs all the same, showing nothing: say why, also in
    // the system log, which is all that a device keeps.
    if (m_engine.rootObjects().isEmpty()) {
        CSysLogger::log("Vyx5Gui::loadMainWindow: %s failed to load", qPrintable(url.toString()));
        qWarning() << Q_FUNC_INFO << url << "failed to load";
    }
}

void Vyx5Gui::deferredInit()
{
    if (m_deferredInitDone)
        return;
    m_deferredInitDone = true;
    CSysLogger::log("Vyx5Gui::deferredInit called!");
    connect(&m_overlayDrawer, &OverlayDrawer::overlayChanged, m_imageBackend, &ImageStreamItemBackend::receiveOverlay);
    // Reports travel to their worker as slot arguments, named by type.
    qRegisterMetaType<Vyx5ReportData>("Vyx5ReportData");
    connectSystemControl();
    // Device messages reach the GUI thread as queued signal arguments.
    registerQuorixMessageTypes();
    registerQmlTypes();
    loadFonts();
    openDatabases();
    createListModels();
    // Report jobs on the global thread pool may still read the checker until
    // ~QCoreApplication joins the pool, after this object is gone: it is
    // destroyed only as the process ends.
    static ToleranceChecker toleranceChecker;
    m_toleranceChecker = &toleranceChecker;
    m_mailManager = new MailManager(m_settings, &m_systemControl);
    m_reportManager = new ReportManager(m_settings, m_userModel, m_carHistoryModel, &m_systemControl,
                                        m_toleranceChecker, m_mailManager);
    m_diagnosticsManager = new DiagnosticsManager(m_settings, &m_systemControl, m_mailManager);
    m_measurementController = new MeasurementController(m_imageBackend, m_reportManager, this);
    m_measurementController->setToleranceChecker(m_toleranceChecker);
    startQuorixController();
    m_rootContext = m_engine.rootContext();
    createSession();
    publishContextProperties();
    startAsanetworkController();
    createOrderModels();
    m_systemControl.sendInitDone();
    CSysLogger::log("Vyx5Gui::deferredInit end!");
}

// The order views' models, published after the controller they work
// through; the controller's order lists reach the order model directly.
void Vyx5Gui::createOrderModels()
{
    m_asanetworkModel = new AsanetworkModel(m_asanetworkController, m_toleranceChecker, this);
    m_rootContext->setContextProperty(QStringLiteral("AsanetworkModel"), m_asanetworkModel);
    connect(&m_systemControl, &SystemControl::DeviceIdChanged, this, &Vyx5Gui::asaUpdateDeviceId);
    connect(m_asanetworkController, &IAsanetworkController::updateOrderList, m_asanetworkModel,
            &AsanetworkModel::OrderListChanged);
    m_asaCarSelectionModel = new AsaCarSelectionModel(ModelDatabase::database(), this);
    m_rootContext->setContextProperty(QStringLiteral("asaCarSelectionModel"), m_asaCarSelectionModel);
}

// Moves a new broker controller to the broker thread, wires it and starts
// the thread. The controller is not kept: it lives and dies on that thread.
void Vyx5Gui::startQuorixController()
{
    CSysLogger::log("Vyx5Gui: Quorix start called!");
    m_quorixThread.setObjectName(QStringLiteral("QuorixThread"));
    auto *controller = new QuorixController;
    attachQuorixController(controller, m_quorixThread);
    connect(this, &Vyx5Gui::requestImageProvider, controller, &QuorixController::setImageProvider,
            Qt::QueuedConnection);
    QuorixReceivers receivers;
    receivers.systemControl = &m_systemControl;
    receivers.batteryService = &m_batteryService;
    receivers.inclinometerService = &m_inclinometerService;
    receivers.powerService = &m_powerService;
    receivers.calibrationController = m_calibrationController;
    receivers.imageBackend = m_imageBackend;
    receivers.overlayDrawer = &m_overlayDrawer;
    connectQuorixReceivers(controller, receivers);
    connectMeasurementController(controller, m_measurementController);
    m_quorixThread.start(QThread::InheritPriority);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    CSysLogger::log("Vyx5Gui: Quorix started!");
}

// The session, published before every other component.
void Vyx5Gui::createSession()
{
    m_session = new Vyx5SessionConfig(this);
    m_rootContext->setContextProperty(QStringLiteral("Session"), m_session);
    m_measurementController->setSessionConfig(m_session);
    // However a session ends (stored, quick test ended, home, cancel, an
    // order), the next vehicle selection starts from empty lists.
    connect(m_session, &Vyx5SessionConfig::sessionTypeChanged, m_filterController,
            [filter = m_filterController](Vyx5SessionConfig::SessionType type) {
                if (type == Vyx5SessionConfig::NoSession)
                    filter->reset();
            });
}

void Vyx5Gui::initDone()
{
    if (m_initDone)
        return;
    m_initDone = true;
    CSysLogger::log("Vyx5Gui::initDone called!");
    m_systemControl.sendDeviceSettings(*m_settings);
    m_systemControl.requestVersions();
    m_systemControl.requestUpdateResult();
    CSysLogger::log("Vyx5Gui::initDone end!");
}

// The system-control service asks for the shut-down, update and error pages
// and announces the shut-down, which keeps the settings.
void Vyx5Gui::connectSystemControl()
{
    connect(&m_systemControl, &SystemControl::shutDownImminent, this, &Vyx5Gui::shuttingDown);
    const auto setSource = qOverload<const QString &, bool>(&Vyx5Loader::setSource);
    connect(&m_systemControl, &SystemControl::showUpdateScreen, &m_loader, setSource);
    connect(&m_systemControl, &SystemControl::showShutdownScreen, &m_loader, setSource);
    connect(&m_systemControl, &SystemControl::showSystemErrorScreen, &m_loader, setSource);
}

// The QML types, in the order of the registration table. Classes whose enums
// are all QML needs are uncreatable, with their QML name as the reason.
void Vyx5Gui::registerQmlTypes()
{
    qmlRegisterType<ImageStreamItem>("com.pellio_gmbh.vyx5.items", 1, 0, "ImageStreamItem");
    qmlRegisterUncreatableType<CalibrationController>("com.pellio_gmbh.vyx5.calibration", 1, 0, "CalibType",
                                                      QStringLiteral("CalibType"));
    for (const char *name : {"UpdateErrorCode", "UpdateStateCode", "UpdateResultCode"})
        qmlRegisterUncreatableType<SystemControl>("com.pellio_gmbh.vyx5.update", 1, 0, name, QString::fromLatin1(name));
    for (const char *name : {"AsaErrorCode", "RoleNames"})
        qmlRegisterUncreatableType<AsanetworkController>("com.pellio_gmbh.vyx5.asanetwork", 1, 0, name,
                                                         QString::fromLatin1(name));
    qmlRegisterUncreatableType<Settings>("com.pellio_gmbh.vyx5.settings", 1, 0, "NiveauCompensationType",
                                         QStringLiteral("NiveauCompensationType_t"));
    // No module: QML meets the list models only as pointer property values.
    qmlRegisterInterface<Vyx5SqlQueryModel>("", 0);
    qmlRegisterUncreatableType<ImageStreamItemBackend>("com.pellio_gmbh.vyx5.items", 1, 0, "ImageStreamItemBackend",
                                                       QStringLiteral("ImageStreamItemBackend"));
    qmlRegisterUncreatableType<Vyx5SessionConfig>("com.pellio_gmbh.vyx5.session", 1, 0, "SessionType",
                                                  QStringLiteral("SessionType"));
    qmlRegisterUncreatableType<Measurement>("com.pellio_gmbh.vyx5.measurement", 1, 0, "Measurement",
                                            QStringLiteral("Measurement"));
    registerMeasureVerdict();
    qmlRegisterUncreatableType<ReportManager>("com.pellio_gmbh.vyx5.report", 1, 0, "ReportErrorCode",
                                              QStringLiteral("ReportErrorCode_t"));
    qmlRegisterUncreatableType<ReportManager>("com.pellio_gmbh.vyx5.report", 1, 0, "ReportManagerModus",
                                              QStringLiteral("ReportManagerModus"));
    for (const char *name : {"DiagnosticsErrorCode", "DiagnosticsMode"})
        qmlRegisterUncreatableType<DiagnosticsManager>("com.pellio_gmbh.vyx5.diagnostics", 1, 0, name,
                                                       QString::fromLatin1(name));
}

void Vyx5Gui::loadFonts()
{
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/DroidSans.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/DroidSans-Bold.ttf"));
    setFont(QFont(QStringLiteral("Droid Sans"), 10));
}

// Opens the vehicle model database "qxd" (read-only, from the working
// directory) and the history database "vyx" on the SD card, to which the
// model database is attached. Both stay open for the whole run; a failure is
// logged by the database classes and start-up goes on without them.
void Vyx5Gui::openDatabases()
{
    const QString modelDbFile = QStringLiteral("qxd_mdb.sqlite");
    ModelDatabase().open(modelDbFile);
    HistoryDatabase().init(QString::fromLatin1(HistoryDatabase::kDefaultFile), modelDbFile);
}

// The users, the vehicle selection, then the car-history, beam and report
// lists on their connections, filled once:
// vehicles with a plate, the default beams, and no reports until vehicles
// are chosen.
void Vyx5Gui::createListModels()
{
    m_userModel = new Vyx5UserModel(m_settings, &m_systemControl);
    m_filterController = new Vyx5FilterController(this);
    m_carHistoryModel = new CarHistoryModel(HistoryDatabase::database(), this);
    m_beamModel = new BeamModel(ModelDatabase::database(), this);
    m_reportModel = new ReportModel(HistoryDatabase::database(), this);
    m_accessPointModel = new Vyx5AccessPointModel(this);
    m_networkController = new Vyx5NetworkController(m_accessPointModel, m_settings, this);
    m_carHistoryModel->update(4, QString());
    m_beamModel->update(0, 0, false, false, false);
    m_reportModel->update();
}

// Closes "qxd", then "vyx". The registrations stay, so list models that
// still hold queries on them are destroyed safely afterwards.
void Vyx5Gui::closeDatabases()
{
    ModelDatabase().close();
    HistoryDatabase::database().close();
}

// The context properties of the root context, in the order of the table.
// QML never owns them: each is a member or a child of the application.
void Vyx5Gui::publishContextProperties()
{
    const std::pair<const char *, QObject *> rows[] = {
        {"ModelHelper", &m_modelHelper},
        {"Vyx5Loader", &m_loader},
        {"languageModel", m_languageModel},
        {"MeasureControl", m_measurementController},
        {"VideoStream", m_imageBackend},
        {"SystemControl", &m_systemControl},
        {"BatteryService", &m_batteryService},
        {"ReportManager", m_reportManager},
        {"DiagnosticsManager", m_diagnosticsManager},
        {"CalibrationControl", m_calibrationController},
        {"NetworkControl", m_networkController},
        {"InclinometerService", &m_inclinometerService},
        {"PowerService", &m_powerService},
        {"CalibrationLogReader", &m_calibrationLogReader},
        {"WifiLogReader", &m_networkLogger},
        {"userModel", m_userModel},
        {"Settings", m_settings},
        {"filterController", m_filterController},
        {"makeModel", m_filterController->makeModel()},
        {"fuelTypeModel", m_filterController->fuelTypeModel()},
        {"seriesModel", m_filterController->seriesModel()},
        {"ccmModel", m_filterController->ccmModel()},
        {"kwModel", m_filterController->kwModel()},
        {"engineCodeModel", m_filterController->engineCodeModel()},
        {"shortNameModel", m_filterController->shortNameModel()},
        {"carModel", m_filterController->carModel()},
        {"carHistoryModel", m_carHistoryModel},
        {"beamModel", m_beamModel},
        {"reportModel", m_reportModel},
        {"accessPointModel", m_accessPointModel},
    };
    for (const auto &[name, object] : rows)
        m_rootContext->setContextProperty(QString::fromLatin1(name), object);
}

// Deletes the engine's root objects (the main window and all it loaded) while
// every object they bind to still lives.
void Vyx5Gui::destroyViews()
{
    const auto roots = m_engine.rootObjects();
    for (QObject *root : roots)
        delete root;
}

void Vyx5Gui::exitApplication()
{
    QCoreApplication::quit();
}

void Vyx5Gui::shuttingDown()
{
    m_settings->save();
}

void Vyx5Gui::log(const QString &text)
{
    qDebug() << text;
}

void Vyx5Gui::toggleImageProvider(bool state)
{
    m_imageProviderToggle = state;
    emit requestImageProvider(state ? 1 : 0);
}

bool Vyx5Gui::getImageProviderToggleState()
{
    return m_imageProviderToggle;
}

void Vyx5Gui::toggleDebugMode()
{
    m_debugMode = !m_debugMode;
}

bool Vyx5Gui::getDebugMode()
{
    return m_debugMode;
}

int Vyx5Gui::getServiceDeveloperLoginLevel()
{
    return Vyx5Loader::markerLoginLevel();
}

// The workshop-network controller and its wrapper; the network itself
// starts only when the order view asks for it.
void Vyx5Gui::startAsanetworkController()
{
    auto *controller = new AsanetworkController;
    m_asanetworkController = controller;
    m_networkManagerAPIWrapper = new NetworkManagerAPIWrapper;
    m_settingsWrapper = m_settings;
    if (!controller->Init(&m_carDatabase, m_settingsWrapper, m_networkManagerAPIWrapper))
        CSysLogger::log("Vyx5Gui::startAsanetworkController: Error, initializing!");
}

void Vyx5Gui::asaUpdateDeviceId()
{
    CSysLogger::log("Vyx5Gui: asaUpdateDeviceId called!");
    if (m_asanetworkController)
        m_asanetworkController->SetDLoc((QStringLiteral("VYXV") + m_systemControl.DeviceId()).toUtf8().toStdString());
}
