#pragma once
// How the broker link is wired into the program: the controller's life on
// the broker thread and the connections from its signals to the components
// that handle each message. The application and the link tests share it, so
// the tests run the program's own wiring.

class QThread;
class ImageStreamItemBackend;
class OverlayDrawer;
class BatteryService;
class CalibrationController;
class InclinometerService;
class PowerService;
class QuorixController;
class SystemControl;

// The components that the broker link feeds; a null one is left unconnected.
struct QuorixReceivers
{
    SystemControl *systemControl = nullptr;
    // Frames reach it directly on the broker thread; it guards them itself.
    ImageStreamItemBackend *imageBackend = nullptr;
    OverlayDrawer *overlayDrawer = nullptr;
    BatteryService *batteryService = nullptr;
    InclinometerService *inclinometerService = nullptr;
    PowerService *powerService = nullptr;
    CalibrationController *calibrationController = nullptr;
};

// Moves `controller` to `thread`: it starts when the thread starts, and stops
// on the thread as the thread ends, which then deletes it. Start the thread
// afterwards.
void attachQuorixController(QuorixController *controller, QThread &thread);

// Connects the controller's message signals to the receivers. Records cross
// to the GUI thread queued.
void connectQuorixReceivers(QuorixController *controller, const QuorixReceivers &receivers);
