/*
 * Carries messages between the broker library and the GUI program's Qt signals. start connects the
 * receiver, has subscribeAll register one handler per message, and then watches the broker socket
 * with a notifier. When the socket becomes readable, control passes to the receiver, which calls
 * the handler for the arrived message; record handlers copy the payload into a signal argument,
 * while camera frames are wrapped in place. The static senders run on the caller's thread and meet
 * start through a flag, a mutex and a condition variable, so a message sent too early waits for
 * the link.
 */
#include "quorixcontroller.h"

#include "csyslogger.h"
#include "happensbefore.h"
#include "quorixreceiver.h"

#include <QDebug>
#include <QImage>
#include <QMetaMethod>
#include <QSocketNotifier>
#include <QThread>

#include <condition_variable>
#include <cstring>
#include <mutex>

// Atomic so that waitingSend can test it without the mutex once the link has started; start still
// writes it under the mutex for the sake of those already waiting.
std::atomic<bool> QuorixController::s_IsStarted{false};

namespace {

// Guards g_startWaitPause and pairs with g_started, so that the change of s_IsStarted cannot slip
// in between a sender's test and its wait.
std::mutex g_startMutex;
// Never destroyed: the broker thread may still notify it while the process
// runs its exit handlers.
std::condition_variable &g_started = *new std::condition_variable;
std::chrono::milliseconds g_startWaitPause{1000};

// With the default pause of 1000 ms this lets a sender block its thread for about ten seconds at
// most.
constexpr int SEND_ATTEMPTS = 10;

} // namespace

void registerQuorixMessageTypes()
{
// The # operator turns the typedef into its own spelling, so SC_SwVersion_t is registered as
// "SC_SwVersion_t". A new signal that carries another record needs its type in this list;
// Msg_IP_ProcessFrame_t is not here because its handler emits signals without an argument.
#define VYX_REGISTER_RECORD(Type) qRegisterMetaType<Type>(#Type)
    VYX_REGISTER_RECORD(Msg_IP_Overlay_t);
    VYX_REGISTER_RECORD(Msg_IP_MeasurementResult_t);
    VYX_REGISTER_RECORD(Msg_IP_CalibStatus_t);
    VYX_REGISTER_RECORD(SC_SystemState_t);
    VYX_REGISTER_RECORD(SC_CriticalError_t);
    VYX_REGISTER_RECORD(SC_SwVersion_t);
    VYX_REGISTER_RECORD(SC_HwVersion_t);
    VYX_REGISTER_RECORD(SC_DeviceID_t);
    VYX_REGISTER_RECORD(SC_UpdateError_t);
    VYX_REGISTER_RECORD(SC_UpdateState_t);
    VYX_REGISTER_RECORD(SC_UpdateResult_t);
    VYX_REGISTER_RECORD(Msg_BS_BatteryStatus_t);
    VYX_REGISTER_RECORD(Msg_IS_InclinometerData_t);
    VYX_REGISTER_RECORD(Msg_IS_Status_t);
#undef VYX_REGISTER_RECORD
}

// Does not touch the broker: the connection and the notifier have to wait for start, which runs on
// the broker thread.
QuorixController::QuorixController(QObject *parent) : QObject(parent) {}

// The notifier has no parent, so it must be deleted by hand. After a failed start the pointer is
// still null and the delete does nothing.
QuorixController::~QuorixController()
{
    // Deleted on the broker thread as it ends, where the notifier lives.
    delete m_notifier;
}

// Takes the mutex because waitingSend reads the pause while holding it, possibly on another
// thread.
void QuorixController::setStartWaitPause(std::chrono::milliseconds pause)
{
    std::lock_guard<std::mutex> lock(g_startMutex);
    g_startWaitPause = pause;
}

void QuorixController::start()
{
    qDebug() << "Starting QuorixController";
    m_receiver = &QuorixReceiver::instance();
    // The && keeps subscribeAll from running without a connection. If a subscription is refused,
    // subscribeAll has already disconnected when it returns false.
    const bool ok = m_receiver->connectToBroker() && subscribeAll();
    if (ok) {
        qDebug() << "Listening for Quorix messages";
        // Created here and not in the constructor because a socket notifier must be used on the
        // thread it belongs to, and that thread's event loop delivers its activations.
        m_notifier = new QSocketNotifier(m_receiver->handle(), QSocketNotifier::Read);
        connect(m_notifier, &QSocketNotifier::activated, this, &QuorixController::handleQuorixSocketData);
        m_notifier->setEnabled(true);
    } else {
        qDebug() << "quorix initialization failed, notifier not created, destroying thread";
    }
    {
        // Setting the flag under the mutex prevents a lost wake-up: a sender has either not yet
        // tested the flag or is already waiting and gets the notification.
        std::lock_guard<std::mutex> lock(g_startMutex);
        s_IsStarted = true;
    }
    g_started.notify_all();
    if (!ok)
        QThread::currentThread()->quit();
}

// Steps 2 to 4 of the start: buffer pool, the ordinary pairs in catalogue
// order, then processed frames. A refusal disconnects and releases.
bool QuorixController::subscribeAll()
{
    using Handler = void (QuorixController::*)(void *);
    // One row of the subscription table: the pair to subscribe, the member function that takes its
    // payload, and the smallest non-empty payload that the receiver lets through.
    struct Subscription
    {
        uint appId;
        uint msgId;
        Handler handler;
        // Must be the size of the record that the handler reads, since the handlers do no size
        // check of their own. The 0 for MSG_ID_SG_STOPPED accepts a payload of whatever length, as
        // that handler ignores it.
        uint recordSize;
    };
    // Static and free of object state: the rows hold member pointers, and the object is bound only
    // in the loop below. To add a message, add a row, a handler and a signal, and register the
    // record's type.
    static const Subscription table[] = {
        {APP_ID_IMAGE_PROCESSING, MSG_ID_IP_MEASUREMENT_RESULT, &QuorixController::handleMeasureResult,
         sizeof(Msg_IP_MeasurementResult_t)},
        {APP_ID_IMAGE_PROCESSING, MSG_ID_IP_PROCESS_FRAME, &QuorixController::handleProcessFrame,
         sizeof(Msg_IP_ProcessFrame_t)},
        {APP_ID_IMAGE_PROCESSING, MSG_ID_IP_OVERLAY, &QuorixController::handleOverlayMsg, sizeof(Msg_IP_Overlay_t)},
        {APP_ID_IMAGE_PROCESSING, MSG_ID_IP_CALIB_STATUS, &QuorixController::handleCalibStatusMsg,
         sizeof(Msg_IP_CalibStatus_t)},
        {APP_ID_IMAGE_PROCESSING, MSG_ID_IP_SW_VERSION, &QuorixController::handleIPVersionMsg, sizeof(SC_SwVersion_t)},
        {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SYSTEM_STATE, &QuorixController::handleSystemStateChange,
         sizeof(SC_SystemState_t)},
        {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_CRITICAL_ERROR, &QuorixController::handleSystemCriticalError,
         sizeof(SC_CriticalError_t)},
        {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_SW_VERSION, &QuorixController::handleSoftwareVersionMsg,
         sizeof(SC_SwVersion_t)},
        {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_HW_VERSION, &QuorixController::handleHardwareVersionMsg,
         sizeof(SC_HwVersion_t)},
        {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_DEVICE_ID, &QuorixController::handleDeviceIdMsg, sizeof(SC_DeviceID_t)},
        {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_UPDATE_ERROR, &QuorixController::handleUpdateErrorMsg,
         sizeof(SC_UpdateError_t)},
        {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_UPDATE_STATE, &QuorixController::handleUpdateStateMsg,
         sizeof(SC_UpdateState_t)},
        {APP_ID_SYSTEM_CONTROL, MSG_ID_SC_UPDATE_RESULT, &QuorixController::handleUpdateResultMsg,
         sizeof(SC_UpdateResult_t)},
        {APP_ID_BATTERY, MSG_ID_BS_BATTERY_STATUS, &QuorixController::handleBatteryStatus,
         sizeof(Msg_BS_BatteryStatus_t)},
        {APP_ID_SENSOR_GRABBER, MSG_ID_SG_STOPPED, &QuorixController::handleSensorStopped, 0},
        {APP_ID_INCLINOMETER, MSG_ID_IS_INCLINOMETER_DATA, &QuorixController::handleInclinometerData,
         sizeof(Msg_IS_InclinometerData_t)},
        {APP_ID_INCLINOMETER, MSG_ID_IS_STATUS, &QuorixController::handleInclinometerStatus,
         sizeof(Msg_IS_Status_t)},
    };
    m_receiver->registerBufferPool(APP_ID_GUI);
    bool ok = true;
    // Stops at the first refusal; the pairs subscribed up to then are undone together below.
    for (const Subscription &s : table) {
        const Handler handler = s.handler;
        // The lambda captures this, so the receiver's table must not call it after the controller
        // is gone.
        ok = m_receiver->subscribe(s.appId, s.msgId, [this, handler](void *p) { (this->*handler)(p); },
                                   s.recordSize);
        if (!ok)
            break;
    }
    // Skipped when an ordinary pair was refused. Processed frames are thus the stream in use until
    // setImageProvider selects another.
    ok = ok && m_receiver->subscribeBuffer(APP_ID_IMAGE_PROCESSING, MSG_ID_IP_PROCESSED_FRAME,
                                           [this](const void *b) { handleImageBuffer(b); }, CAMERA_FRAME_SIZE);
    if (!ok) {
        // Dropping the handlers as well leaves no lambda in the process-wide receiver that still
        // points to this controller.
        m_receiver->disconnect();
        m_receiver->releaseAll();
    }
    return ok;
}

void QuorixController::stop()
{
    // Null when start failed, because the notifier is created only after all subscriptions have
    // succeeded.
    if (m_notifier)
        m_notifier->setEnabled(false);
    // Whoever waits for the broker thread takes over what it did.
    vyx::hb::release(QThread::currentThread());
}

// The descriptor passed by the notifier is not needed, as the receiver holds the handle. Only a
// result of exactly 0 disables the notifier; a negative result leaves it enabled.
void QuorixController::handleQuorixSocketData(int)
{
    // At end of file the descriptor stays readable: without disabling the
    // notifier this would spin. The link is not re-established.
    if (m_receiver->handleIncomingData() == 0 && m_notifier)
        m_notifier->setEnabled(false);
}

// Blocks the calling thread while the link has not started, for up to SEND_ATTEMPTS pauses.
void QuorixController::sendMessage(uint messageId, uint size, void *data)
{
    qDebug() << "static void QuorixController::sendMessage(quint32, quint32, void*)" << "sending message";
    waitingSend(APP_ID_GUI, messageId, size, data);
}

void QuorixController::sendMessageWithFakeAppId(uint appId, uint messageId, uint size, void *data)
{
    qDebug() << "static void QuorixController::sendMessageWithFakeAppId(quint32, quint32, quint32, void*)"
             << "sending message with appId " << appId;
    waitingSend(appId, messageId, size, data);
}

// Waits up to ten pauses for the link to start, logging each, and sends as
// soon as it has; a message that never sees a start is dropped silently.
void QuorixController::waitingSend(uint appId, uint messageId, uint size, void *data)
{
    // The flag is never cleared, so once it is seen as true the mutex can be skipped for good.
    if (!s_IsStarted) {
        std::unique_lock<std::mutex> lock(g_startMutex);
        // Counts 9, 8, ... 0, which makes ten log lines and ten waits. The flag is tested again
        // before remaining = -1 is examined, so a start during the last wait still leads to a
        // send.
        for (int remaining = SEND_ATTEMPTS - 1; !s_IsStarted; --remaining) {
            if (remaining < 0)
                return;
            CSysLogger::log("SendMessage AppId: %d, MsgId: %d. Quorix still not initialized. Attempts remaining: %d",
                            int(appId), int(messageId), remaining);
            // Waiting releases the mutex, without which start could not set the flag. The
            // predicate makes a spurious wake-up go on waiting for the rest of the pause.
            g_started.wait_for(lock, g_startWaitPause, [] { return s_IsStarted.load(); });
        }
    }
    // The lock ended with the block above, so a slow send does not hold up start or other senders.
    QuorixReceiver::instance().sendMsg(appId, messageId, size, data);
}

// Needs m_receiver, which start sets, and changes the receiver's unlocked handler tables, so it
// must run on the broker thread after start.
void QuorixController::setImageProvider(int id)
{
    uint value;
    // The old stream is unsubscribed before the new one is subscribed. Both streams use
    // handleImageBuffer, so the receivers of newImage notice no difference in how frames arrive.
    if (id == 0) {
        m_receiver->unsubscribeBuffer(APP_ID_IMAGE_PROCESSING, MSG_ID_IP_PROCESSED_FRAME);
        m_receiver->subscribeBuffer(APP_ID_SENSOR_GRABBER, MSG_ID_SG_RAW_FRAME,
                                    [this](const void *b) { handleImageBuffer(b); }, CAMERA_FRAME_SIZE);
        value = GUI_IMAGE_PROVIDER_RAW;
    } else if (id == 1) {
        m_receiver->unsubscribeBuffer(APP_ID_SENSOR_GRABBER, MSG_ID_SG_RAW_FRAME);
        m_receiver->subscribeBuffer(APP_ID_IMAGE_PROCESSING, MSG_ID_IP_PROCESSED_FRAME,
                                    [this](const void *b) { handleImageBuffer(b); }, CAMERA_FRAME_SIZE);
        value = GUI_IMAGE_PROVIDER_PROCESSED;
    } else {
        return;
    }
    // Announces the choice to the broker under the GUI's application id. The message can live on
    // the stack because its payload is copied before sendMessage returns.
    Msg_GUI_ImageProvider_t message{value};
    sendMessage(MSG_ID_GUI_IMAGE_PROVIDER, sizeof message, &message);
}

// A null payload is ignored; with a `handler` name it is also logged.
template<typename Record>
void QuorixController::emitRecord(void *payload, const char *handler, void (QuorixController::*signal)(Record))
{
    // Only null has to be caught here: the receiver has already dropped non-empty payloads shorter
    // than the size given in the subscription table.
    if (!payload) {
        if (handler)
            qDebug().noquote() << QStringLiteral("Unexpected null pointer in %1()").arg(QLatin1String(handler));
        return;
    }
    // The copy makes the signal independent of the library's buffer, which matters for queued
    // receivers that run later. memcpy also works when the payload is not aligned for Record, but
    // requires a trivially copyable type.
    Record record;
    std::memcpy(&record, payload, sizeof record);
    emit(this->*signal)(record);
}

void QuorixController::handleImageBuffer(const void *buffer)
{
    // The receiver owns the image: without one it would never be freed.
    static const QMetaMethod newImageSignal = QMetaMethod::fromSignal(&QuorixController::newImage);
    // Tested before the allocation, so a frame costs nothing when no image receiver is connected.
    if (!buffer || !isSignalConnected(newImageSignal))
        return;
    // Wraps the pool's pixels without a copy; they stay the pool's.
    const uchar *pixels = static_cast<const uchar *>(buffer) + CAMERA_FRAME_HEADER_SIZE;
    // Ownership of the QImage object passes to the receiver, but its pixels remain valid only as
    // long as the pool keeps the buffer. The line length is given explicitly because QImage would
    // otherwise assume rows aligned to 32 bits.
    emit newImage(new QImage(pixels, CAMERA_FRAME_WIDTH, CAMERA_FRAME_HEIGHT, CAMERA_FRAME_BYTES_PER_LINE,
                             QImage::Format_RGB888));
}

// The begin and end messages bracket the overlays of a batch. They are emitted on the same thread
// as newOverlay, so the order of arrival is kept up to the drawer.
void QuorixController::handleProcessFrame(void *payload)
{
    if (!payload)
        return;
    const uint8_t id = static_cast<const Msg_IP_ProcessFrame_t *>(payload)->id;
    if (id == IP_PROCESS_FRAME_BEGIN)
        emit beginOverlayBatch();
    else if (id == IP_PROCESS_FRAME_END)
        emit endOverlayBatch();
    else
        qDebug() << "Unexpected id in Msg_IP_ProcessFrame_t:" << int(id);
}

// Passing nullptr as the name makes a null payload pass without a log line, as for overlays and
// calibration status.
void QuorixController::handleMeasureResult(void *payload)
{
    emitRecord(payload, nullptr, &QuorixController::newMeasure);
}

void QuorixController::handleOverlayMsg(void *payload)
{
    emitRecord(payload, nullptr, &QuorixController::newOverlay);
}

void QuorixController::handleCalibStatusMsg(void *payload)
{
    emitRecord(payload, nullptr, &QuorixController::newCalibStatus);
}

void QuorixController::handleSensorStopped(void *)
{
    emit sensorGrabberStopped();
}

// Carries the same record type as handleSoftwareVersionMsg but comes from image processing, hence
// the separate signal.
void QuorixController::handleIPVersionMsg(void *payload)
{
    emitRecord(payload, "handleIPVersionMsg", &QuorixController::systemIPVersionUpdate);
}

void QuorixController::handleSystemStateChange(void *payload)
{
    emitRecord(payload, "handleSystemStateChange", &QuorixController::systemStateChanged);
}

void QuorixController::handleSystemCriticalError(void *payload)
{
    emitRecord(payload, "handleSystemCriticalError", &QuorixController::systemErrorCritical);
}

void QuorixController::handleSoftwareVersionMsg(void *payload)
{
    emitRecord(payload, "handleSoftwareVersionMsg", &QuorixController::systemSwVersionUpdate);
}

void QuorixController::handleHardwareVersionMsg(void *payload)
{
    emitRecord(payload, "handleHardwareVersionMsg", &QuorixController::systemHwVersionUpdate);
}

void QuorixController::handleDeviceIdMsg(void *payload)
{
    emitRecord(payload, "handleDeviceIdMsg", &QuorixController::systemDeviceIdUpdate);
}

void QuorixController::handleUpdateErrorMsg(void *payload)
{
    emitRecord(payload, "handleUpdateErrorMsg", &QuorixController::systemUpdateError);
}

void QuorixController::handleUpdateStateMsg(void *payload)
{
    emitRecord(payload, "handleUpdateStateMsg", &QuorixController::systemUpdateState);
}

void QuorixController::handleUpdateResultMsg(void *payload)
{
    emitRecord(payload, "handleUpdateResultMsg", &QuorixController::systemUpdateResult);
}

// Emitted once per message even though several components may listen; each queued connection gets
// its own copy of the record.
void QuorixController::handleBatteryStatus(void *payload)
{
    emitRecord(payload, "handleBatteryStatus", &QuorixController::batteryStatusUpdate);
}

void QuorixController::handleInclinometerData(void *payload)
{
    emitRecord(payload, "handleInclinometerData", &QuorixController::inclinometerDataUpdate);
}

void QuorixController::handleInclinometerStatus(void *payload)
{
    emitRecord(payload, "handleInclinometerStatus", &QuorixController::inclinometerStatusUpdate);
}
