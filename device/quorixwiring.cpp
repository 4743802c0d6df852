/*
 * Ties the controller to the broker thread and its signals to the components that consume them.
 * attachQuorixController makes the thread's start and end drive the controller's start, stop and
 * deletion. connectQuorixReceivers then links each component that is present, choosing direct
 * delivery for camera frames and queued delivery for almost everything else. Both belong before
 * the start of the thread, since a signal emitted without a connection is lost.
 */
#include "quorixwiring.h"

#include "batteryservice.h"
#include "calibrationcontroller.h"
#include "imagestreamitembackend.h"
#include "inclinometerservice.h"
#include "overlaydrawer.h"
#include "powerservice.h"
#include "quorixcontroller.h"
#include "systemcontrol.h"

#include <QThread>

// The controller must have no parent and must belong to the calling thread, because
// QObject::moveToThread can neither move a child nor pull an object from another thread.
void attachQuorixController(QuorixController *controller, QThread &thread)
{
    controller->moveToThread(&thread);
    // Direct: stop runs on the broker thread as it ends, before deleteLater.
    QObject::connect(&thread, &QThread::finished, controller, &QuorixController::stop, Qt::DirectConnection);
    // Connected after stop, and slots run in the order of their connection. Qt still carries out
    // deferred deletions when a thread finishes, so the destructor runs on the broker thread.
    QObject::connect(&thread, &QThread::finished, controller, &QObject::deleteLater);
    // The thread emits started from within itself and the controller already belongs to it, so
    // start runs on the broker thread.
    QObject::connect(&thread, &QThread::started, controller, &QuorixController::start);
}

// Call once per controller: a second call would add a second set of connections and deliver each
// message twice.
void connectQuorixReceivers(QuorixController *controller, const QuorixReceivers &receivers)
{
    // Direct, so that the backend gets the image while the library's callback is still running and
    // the pool's pixels are in place. Without a backend the controller finds newImage unconnected
    // and creates no image.
    if (ImageStreamItemBackend *backend = receivers.imageBackend)
        QObject::connect(controller, &QuorixController::newImage, backend, &ImageStreamItemBackend::receiveImage,
                         Qt::DirectConnection);
    if (OverlayDrawer *drawer = receivers.overlayDrawer) {
        // All three need the same connection type: queued calls from one thread to one object keep
        // their order, so a batch arrives as begin, its primitives, end. One direct connection
        // among them would overtake the others.
        const auto queued = Qt::QueuedConnection;
        QObject::connect(controller, &QuorixController::newOverlay, drawer, &OverlayDrawer::drawPrimitive, queued);
        QObject::connect(controller, &QuorixController::beginOverlayBatch, drawer, &OverlayDrawer::beginBatch, queued);
        QObject::connect(controller, &QuorixController::endOverlayBatch, drawer, &OverlayDrawer::endBatch, queued);
    }
    if (SystemControl *sc = receivers.systemControl) {
        const auto queued = Qt::QueuedConnection;
        QObject::connect(controller, &QuorixController::systemIPVersionUpdate, sc, &SystemControl::handleIPVersion, queued);
        QObject::connect(controller, &QuorixController::systemStateChanged, sc, &SystemControl::handleNewSystemState, queued);
        QObject::connect(controller, &QuorixController::systemErrorCritical, sc, &SystemControl::handleSystemCriticalError, queued);
        QObject::connect(controller, &QuorixController::systemSwVersionUpdate, sc, &SystemControl::handleSoftwareVersion, queued);
        QObject::connect(controller, &QuorixController::systemHwVersionUpdate, sc, &SystemControl::handleHardwareVersion, queued);
        QObject::connect(controller, &QuorixController::systemDeviceIdUpdate, sc, &SystemControl::handleDeviceId, queued);
        QObject::connect(controller, &QuorixController::systemUpdateError, sc, &SystemControl::handleUpdateError, queued);
        QObject::connect(controller, &QuorixController::systemUpdateState, sc, &SystemControl::handleUpdateState, queued);
        QObject::connect(controller, &QuorixController::systemUpdateResult, sc, &SystemControl::handleUpdateResult, queued);
    }
    // The same signal also feeds the power service below; the two connections are independent, so
    // either component can be absent.
    if (BatteryService *battery = receivers.batteryService)
        QObject::connect(controller, &QuorixController::batteryStatusUpdate, battery,
                         &BatteryService::handleBatteryStatus, Qt::QueuedConnection);
    if (InclinometerService *incl = receivers.inclinometerService) {
        QObject::connect(controller, &QuorixController::inclinometerDataUpdate, incl,
                         &InclinometerService::handleInclinometerValues, Qt::QueuedConnection);
        QObject::connect(controller, &QuorixController::inclinometerStatusUpdate, incl,
                         &InclinometerService::handleInclinometerStatus, Qt::QueuedConnection);
    }
    if (CalibrationController *calibration = receivers.calibrationController) {
        // Uses the default connection type, which is decided at each emission: queued when the
        // calibration controller lives on a thread other than the broker's.
        QObject::connect(controller, &QuorixController::newMeasure, calibration,
                         &CalibrationController::handleMeasuredValues);
        QObject::connect(controller, &QuorixController::newCalibStatus, calibration,
                         &CalibrationController::handleCalibStatus, Qt::QueuedConnection);
    }
    // Listens to signals that other components receive as well: the battery status drives its
    // low-voltage decision and the system state its idle detection.
    if (PowerService *power = receivers.powerService) {
        QObject::connect(controller, &QuorixController::batteryStatusUpdate, power,
                         &PowerService::handleBatteryStatus, Qt::QueuedConnection);
        QObject::connect(controller, &QuorixController::systemStateChanged, power,
                         &PowerService::handleNewSystemState, Qt::QueuedConnection);
    }
}
