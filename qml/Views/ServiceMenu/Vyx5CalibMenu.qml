import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Buttons"
import "../../Elements/Dialogs"

// The adjustment menu: the device's calibrations, and putting the device
// users back to their defaults.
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
