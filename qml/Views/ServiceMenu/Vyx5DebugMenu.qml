import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Buttons"
import "../../Elements/Camera"

// Service entry "Aufnahme": the live picture, raw or processed, recordings
// by the video writer, and the debug mode of the measurement views.
Item {
    id: debugView
    property bool recording: false

    // The grabber runs while the page shows: opened from the calibration
    // stick (once per run, the flag is then cleared) or from the service menu.
    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Aufnahme"))
        navigationBar.cancelAction = leave
        SystemControl.startSensorGrabber()
        if (Vyx5Loader.usbKamKalActive)
            Vyx5Loader.setUsbKamKalInactive(true)
    }

    // Home leaves the page without leave(): a recording still running would
    // go on unseen, as the page opens again with the button at start.
    Component.onDestruction: stopRecording()

    function stopRecording() {
        if (recording)
            SystemControl.stopVideoWriter()
        recording = false
    }

    function leave() {
        stopRecording()
        SystemControl.stopSensorGrabber()
        Vyx5Loader.back()
    }

    Vyx5CameraPicture {
        anchors.centerIn: parent
        scale: debugView.height / height
    }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: Config.contentAreaMargin
        anchors.top: parent.top
        anchors.topMargin: Config.contentAreaMargin
        spacing: 6

        // The switches lie over the picture's corner: an opaque ground keeps
        // their labels legible on the dark aiming screen.
        Switch {
            objectName: "imageProviderSwitch"
            checked: Vyx5App.getImageProviderToggleState()
            text: checked ? qsTr("Verarbeitetes Bild") : qsTr("Kamerabild")
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeNormal
            background: Rectangle { color: Config.mainWindowColor; radius: 4 }
            onToggled: Vyx5App.toggleImageProvider(checked)
        }
        Switch {
            objectName: "debugModeSwitch"
            checked: Vyx5App.getDebugMode()
            text: qsTr("Debug-Modus")
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeNormal
            background: Rectangle { color: Config.mainWindowColor; radius: 4 }
            onToggled: Vyx5App.toggleDebugMode()
        }
        Vyx5ActionButton {
            objectName: "recordButton"
            text: debugView.recording ? qsTr("Aufnahme beenden") : qsTr("Aufnahme starten")
            onClicked: {
                if (debugView.recording) {
                    debugView.stopRecording()
                } else {
                    SystemControl.startVideoWriter()
                    debugView.recording = true
                }
            }
        }
    }
}
