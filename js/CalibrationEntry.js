// Opens the camera calibration of a type (a CalibType value) with the
// camera running; imported by the menus that offer calibrations.

function open(type) {
    SystemControl.startSensorGrabber()
    CalibrationControl.calibType = type
    Vyx5Loader.source = "/qml/Views/ServiceMenu/Vyx5Calibration.qml"
}
