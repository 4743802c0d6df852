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

    // The picture as high as the page, at its right; the controls beside it.
    Item {
        id: picture
        anchors.right: parent.right
        anchors.rightMargin: Config.contentAreaMargin
        anchors.verticalCenter: parent.verticalCenter
        width: camera.width * camera.scale
        height: camera.height * camera.scale

        Vyx5CameraPicture {
            id: camera
            transformOrigin: Item.TopLeft
            scale: debugView.height / height
        }
    }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: Config.contentAreaMargin
        anchors.right: picture.left
        anchors.rightMargin: 10
        anchors.top: parent.top
        anchors.topMargin: Config.contentAreaMargin
        spacing: 6

        Switch {
            objectName: "imageProviderSwitch"
            width: parent.width
            leftPadding: 0
            checked: Vyx5App.getImageProviderToggleState()
            text: checked ? qsTr("Verarbeitetes Bild") : qsTr("Kamerabild")
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeNormal
            onToggled: Vyx5App.toggleImageProvider(checked)
        }
        Switch {
            objectName: "debugModeSwitch"
            width: parent.width
            leftPadding: 0
            checked: Vyx5App.getDebugMode()
            text: qsTr("Debug-Modus")
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeNormal
            onToggled: Vyx5App.toggleDebugMode()
        }
        Vyx5ActionButton {
            objectName: "recordButton"
            width: parent.width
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
