#pragma once
// The GUI program's broker link on its own thread ("QuorixThread"): connects,
// subscribes every message of the catalogue, and turns each incoming message
// into one signal carrying its record by value. The static senders may be
// called from any thread.

#include "msgcatalogue.h"

#include <QObject>

#include <atomic>
#include <chrono>

class QImage;
class QSocketNotifier;
class QuorixReceiver;

// Registers every record that the controller's signals carry under its
// typedef name, the name the signals use: queued connections can copy only
// what is registered under that exact name. Call before the broker thread
// starts.
void registerQuorixMessageTypes();

class QuorixController : public QObject
{
    Q_OBJECT

public:
    explicit QuorixController(QObject *parent = nullptr);
    ~QuorixController() override;

    // Test seam: the pause between the waiting sender's attempts (1000 ms).
    static void setStartWaitPause(std::chrono::milliseconds pause);

signals:
    void newImage(QImage *image);
    void newOverlay(Msg_IP_Overlay_t overlay);
    void newCalibStatus(Msg_IP_CalibStatus_t status);
    void beginOverlayBatch();
    void endOverlayBatch();
    void newMeasure(Msg_IP_MeasurementResult_t result);
    void systemIPVersionUpdate(SC_SwVersion_t version);
    void sensorGrabberStopped();
    void systemStateChanged(SC_SystemState_t state);
    void systemErrorCritical(SC_CriticalError_t error);
    void systemSwVersionUpdate(SC_SwVersion_t version);
    void systemHwVersionUpdate(SC_HwVersion_t version);
    void systemDeviceIdUpdate(SC_DeviceID_t id);
    void systemUpdateError(SC_UpdateError_t error);
    void systemUpdateState(SC_UpdateState_t state);
    void systemUpdateResult(SC_UpdateResult_t result);
    void batteryStatusUpdate(Msg_BS_BatteryStatus_t status);
    void inclinometerDataUpdate(Msg_IS_InclinometerData_t data);
    void inclinometerStatusUpdate(Msg_IS_Status_t status);

public slots:
    // Connects and subscribes on the broker thread; on failure the thread's
    // event loop is told to quit. Senders stop waiting either way.
    void start();
    // Disables the socket notifier; runs on the broker thread as it ends.
    void stop();
    // Sends under the GUI program's application id 49. The payload is copied
    // before returning; nothing is reported to the caller.
    static void sendMessage(uint messageId, uint size, void *data);
    // Sends into another service's message space.
    static void sendMessageWithFakeAppId(uint appId, uint messageId, uint size, void *data);
    void handleQuorixSocketData(int);
    // 0 selects raw camera frames, 1 processed ones; other ids change nothing.
    void setImageProvider(int id);

private:
    bool subscribeAll();
    static void waitingSend(uint appId, uint messageId, uint size, void *data);
    template<typename Record>
    void emitRecord(void *payload, const char *handler, void (QuorixController::*signal)(Record));

    void handleImageBuffer(const void *buffer);
    void handleProcessFrame(void *payload);
    void handleMeasureResult(void *payload);
    void handleOverlayMsg(void *payload);
    void handleCalibStatusMsg(void *payload);
    void handleSensorStopped(void *payload);
    void handleIPVersionMsg(void *payload);
    void handleSystemStateChange(void *payload);
    void handleSystemCriticalError(void *payload);
    void handleSoftwareVersionMsg(void *payload);
    void handleHardwareVersionMsg(void *payload);
    void handleDeviceIdMsg(void *payload);
    void handleUpdateErrorMsg(void *payload);
    void handleUpdateStateMsg(void *payload);
    void handleUpdateResultMsg(void *payload);
    void handleBatteryStatus(void *payload);
    void handleInclinometerData(void *payload);
    void handleInclinometerStatus(void *payload);

    QuorixReceiver *m_receiver = nullptr;
    QSocketNotifier *m_notifier = nullptr;

    // Set once by start (also when it fails), never cleared.
    static std::atomic<bool> s_IsStarted;
};
