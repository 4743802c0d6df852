import QtQuick 2.15
import com.pellio_gmbh.vyx5.calibration 1.0
import "qrc:/js/GlobalVars.js" as Config
import "qrc:/js/CalibrationEntry.js" as CalibrationEntry
import "../../Elements/Buttons"
import "../../Elements/Dialogs"

// The adjustment menu: the device's calibrations and their log, and putting
// the device users back to their defaults.
Item {
    id: calibMenu

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("System-Justage"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
    }

    Component {
        id: resetUsersQuestion
        Vyx5Dialog {
            objectName: "resetUsersDialog"
            title: qsTr("Information")
            dialogIconChar: "?"
            text: qsTr("Alle Benutzer zurücksetzen?")
            acceptButtonText: qsTr("Ja")
            cancelButton: true
            cancelButtonText: qsTr("Nein")
            onAccepted: {
                userModel.resetUsers()
                destroy()
            }
            onRejected: destroy()
        }
    }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.top: parent.top
        anchors.topMargin: 20
        spacing: 10

        Repeater {
            model: [
                { "objectName": "blackLevelCalibrationEntry", "text": qsTr("Blacklevel-Justage"),
                  "type": CalibType.CT_BlackLevelCalib },
                { "objectName": "hvCalibrationEntry", "text": qsTr("HV-Justage"), "type": CalibType.CT_HVCalib },
                { "objectName": "hvCheckEntry", "text": qsTr("HV-Prüfung"), "type": CalibType.CT_HVCalibCheck },
                { "objectName": "illuminationCalibrationEntry", "text": qsTr("Helligkeits-Justage"),
                  "type": CalibType.CT_IlluminationCalib_64 }
            ]
            Vyx5ActionButton {
                objectName: modelData.objectName
                text: modelData.text
                onClicked: CalibrationEntry.open(modelData.type)
            }
        }
        Vyx5ActionButton {
            objectName: "calibrationLogEntry"
            text: qsTr("Kalibrierprotokoll")
            onClicked: Vyx5Loader.source = "/qml/Views/ServiceMenu/Vyx5CalibrationLog.qml"
        }
        Vyx5ActionButton {
            objectName: "inclinometerCalibrationEntry"
            text: qsTr("Inklinometer-Kalibrierung")
            onClicked: Vyx5Loader.source = "/qml/Views/ServiceMenu/Vyx5InclinometerCalibration.qml"
        }
        Vyx5ActionButton {
            objectName: "resetUsersEntry"
            text: qsTr("Benutzer zurücksetzen")
            onClicked: resetUsersQuestion.createObject(calibMenu).open()
        }
    }
}
