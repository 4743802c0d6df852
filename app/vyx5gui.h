#pragma once
// The application object of the GUI program: owns the QML engine and every
// long-lived component, publishes them to QML, and starts and stops them in a
// fixed order.
//
// Start-up runs in two phases: the constructor builds what the splash screen
// needs; the main window calls deferredInit() 50 ms after the splash shows,
// loads the root GUI and calls initDone().
//
// Adding a component: create it at its place in the constructor or in
// deferredInit(), add its QML type to registerQmlTypes(), its name to
// publishContextProperties() and its deletion to its step of the destructor.

#include "calibrationlogreader.h"
#include "batteryservice.h"
#include "cardatabasewrapper.h"
#include "inclinometerservice.h"
#include "modelhelper.h"
#include "overlaydrawer.h"
#include "powerservice.h"
#include "systemcontrol.h"
#include "vyx5loader.h"
#include "vyx5networklogger.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QString>
#include <QThread>
#include <QUrl>

class BeamModel;
class CalibrationController;
class AsaCarSelectionModel;
class AsanetworkModel;
class AsanetworkController;
class INetworkManagerAPIWrapper;
class ISettingsWrapper;
class CarHistoryModel;
class DiagnosticsManager;
class MailManager;
class MeasurementController;
class ImageStreamItemBackend;
class ReportModel;

class QQmlContext;
class QTranslator;
class Settings;
class StringModel;
class Vyx5AccessPointModel;
class Vyx5NetworkController;
class ReportManager;
class ToleranceChecker;
class Vyx5FilterController;
class Vyx5SessionConfig;
class Vyx5UserModel;

class Vyx5Gui : public QGuiApplication
{
    Q_OBJECT

public:
    // `settings` is owned by the caller and must outlive the application.
    Vyx5Gui(int &argc, char **argv, Settings *settings);
    // Shuts down in order: save the settings, stop the broker link, destroy
    // the views, then the components they used.
    ~Vyx5Gui() override;

    // Publishes the application as "Vyx5App" and loads the main window; the
    // outcome of the load shows in the window, not here.
    void loadMainWindow(const QUrl &url);

    // Switches translators and default locale to the language in `row` of the
    // language list; a row outside the list changes nothing. The views take
    // the language fully after a restart.
    Q_INVOKABLE void setLanguage(int row);

signals:
    // 0 asks the device for camera-grabber frames, 1 for image-processing frames.
    void requestImageProvider(int provider);

public slots:
    // Second start-up phase (once; later calls do nothing): types, fonts,
    // components and their context properties.
    void deferredInit();
    // Called once the root GUI is loaded (once; later calls do nothing).
    void initDone();
    // Ends the event loop; the destructor does the rest.
    void exitApplication();
    // The device announced that it switches off: keep the settings.
    void shuttingDown();
    // Writes a line of QML to the debug stream.
    void log(const QString &text);
    // Rebuilds the language list from the translation files in "i18n".
    void updateTranslations();
    void toggleImageProvider(bool state);
    bool getImageProviderToggleState();
    void toggleDebugMode();
    bool getDebugMode();
    // The service-menu level that marker files on the USB stick grant.
    int getServiceDeveloperLoginLevel();
    // The legal texts in the stored locale, else in en_GB.
    QString getTermsAndConditions();
    QString getOrderProcessingContract();
    // Hands "VYXV" and the device id to the workshop-network controller as
    // its location.
    void asaUpdateDeviceId();

private:
    void registerQmlTypes();
    void loadFonts();
    void publishContextProperties();
    void destroyViews();
    void openDatabases();
    void createListModels();
    void closeDatabases();
    void startQuorixController();
    void startAsanetworkController();
    void createOrderModels();
    void createSession();
    void connectSystemControl();
    void changeLanguage(const QString &language);
    void loadTranslator(QPointer<QTranslator> &slot, const QString &language, const QString &pattern);

    QQmlApplicationEngine m_engine;
    QQmlContext *m_rootContext = nullptr;
    Vyx5Loader m_loader;
    // Made in deferredInit(); deleted after the views that bind to them.
    Vyx5UserModel *m_userModel = nullptr;
    Vyx5FilterController *m_filterController = nullptr;
    Vyx5SessionConfig *m_session = nullptr;
    ModelHelper m_modelHelper;
    StringModel *m_languageModel = nullptr;
    QPointer<QTranslator> m_appTranslator;
    QPointer<QTranslator> m_commonTranslator;
    Settings *m_settings;
    OverlayDrawer m_overlayDrawer;
    // Deleted only after the broker thread has ended: frames reach it there.
    ImageStreamItemBackend *m_imageBackend;
    SystemControl m_systemControl;
    BatteryService m_batteryService;
    // A child of the application, deleted with it.
    CalibrationController *m_calibrationController;
    Vyx5NetworkLogger m_networkLogger;
    InclinometerService m_inclinometerService;
    // Reads the settings and commands the display through m_systemControl.
    PowerService m_powerService;
    CalibrationLogReader m_calibrationLogReader;
    bool m_debugMode = false;
    bool m_imageProviderToggle = false;
    // Runs the broker controller, which deletes itself as the thread ends.
    QThread m_quorixThread;
    // Not owned: the process's checker, which outlives this object.
    ToleranceChecker *m_toleranceChecker = nullptr;
    CarDatabaseWrapper m_carDatabase;
    // The workshop-network controller and the wrapper it works through, made
    // in deferredInit() without parent; the destructor deletes the controller
    // (which joins its receive thread) before the wrapper. The settings are
    // handed to it as ISettingsWrapper.
    AsanetworkController *m_asanetworkController = nullptr;
    ISettingsWrapper *m_settingsWrapper = nullptr;
    INetworkManagerAPIWrapper *m_networkManagerAPIWrapper = nullptr;
    // The order views' models, children of the application.
    AsanetworkModel *m_asanetworkModel = nullptr;
    AsaCarSelectionModel *m_asaCarSelectionModel = nullptr;
    // The history and beam lists, children of the application.
    CarHistoryModel *m_carHistoryModel = nullptr;
    BeamModel *m_beamModel = nullptr;
    ReportModel *m_reportModel = nullptr;
    // Children of the application: the scan's list and the WLAN that fills it.
    Vyx5AccessPointModel *m_accessPointModel = nullptr;
    Vyx5NetworkController *m_networkController = nullptr;
    // Made in deferredInit(), without parent; deleted by the destructor once
    // the report and diagnostics jobs have ended.
    MailManager *m_mailManager = nullptr;
    ReportManager *m_reportManager = nullptr;
    DiagnosticsManager *m_diagnosticsManager = nullptr;
    // A child of the application, made after the report manager it feeds.
    MeasurementController *m_measurementController = nullptr;
    bool m_deferredInitDone = false;
    bool m_initDone = false;
};
