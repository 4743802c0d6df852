import QtQuick 2.15
import QtQuick.Controls 2.15
import com.pellio_gmbh.vyx5.calibration 1.0
import "qrc:/js/GlobalVars.js" as Config
import "qrc:/js/CalibrationEntry.js" as CalibrationEntry
import "../../Elements/Buttons"
import "../../Elements/Dialogs"

// The service menu: a USB stick's marker file or a password logs in; the
// level decides the entries (1 service, 2 adjustment).
Item {
    id: serviceView
    readonly property int level: Vyx5Loader.serviceMenuLogInLevel

    Component.onCompleted: {
        if (Vyx5Loader.serviceMenuLogInLevel === 0)
            Vyx5Loader.serviceMenuLogInLevel = Vyx5App.getServiceDeveloperLoginLevel()
        navigationBar.init()
        locationBar.init(level === 2 ? qsTr("Justage-Menü") : qsTr("Servicemenü"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
        navigationBar.continueAction = login
        // Bound after init(), which shows every button: a level already
        // reached (by a stick, or earlier) hides continue from the start.
        navigationBar.continueVisible = Qt.binding(function() { return Vyx5Loader.serviceMenuLogInLevel === 0 })
    }

    // The daily code needs the device's reported id; before that no text
    // passes as code.
    function login() {
        var deviceId = SystemControl.deviceIdReceived() ? SystemControl.DeviceId : ""
        if (Vyx5Loader.verifyMasterPassword(deviceId, password.text)) {
            Vyx5Loader.serviceMenuLogInLevel = 2
            locationBar.label = qsTr("Justage-Menü")
        } else if (password.text === "kre7") {
            Vyx5Loader.serviceMenuLogInLevel = 1
        } else {
            invalidPassword.createObject(serviceView).open()
        }
    }

    Component {
        id: invalidPassword
        Vyx5Dialog {
            objectName: "invalidPasswordDialog"
            title: qsTr("Information")
            dialogIconChar: "i"
            text: qsTr("Ungültiges Passwort eingegeben.")
            onAccepted: destroy()
        }
    }

    Column {
        visible: serviceView.level === 0
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.top: parent.top
        anchors.topMargin: 20
        spacing: 14

        Text {
            text: qsTr("Das Servicemenü ist nur über ein Passwort zugänglich.")
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
            color: Config.Gray6
        }
        Row {
            spacing: 10
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Passwort")
                font.family: Config.fontFamily
                font.pointSize: Config.textSizeLarge
            }
            Vyx5TextField {
                id: password
                objectName: "servicePasswordField"
                width: Config.textInputWidth + 90
                placeholderText: qsTr("Passwort")
                echoMode: TextInput.Password
                revealable: true
                onAccepted: serviceView.login()
            }
        }
    }

    Column {
        visible: serviceView.level > 0
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.top: parent.top
        anchors.topMargin: 20
        spacing: 10

        // A repeater's copy of a model row drops its functions: the rows are
        // read from the array itself.
        Repeater {
            id: entries
            readonly property var rows: [
                { "objectName": "blackLevelCalibrationEntry", "text": qsTr("Blacklevel-Justage"), "levels": [1],
                  "action": function() { CalibrationEntry.open(CalibType.CT_BlackLevelCalib) } },
                { "objectName": "hvCalibrationEntry", "text": qsTr("HV-Justage"), "levels": [1],
                  "action": function() { CalibrationEntry.open(CalibType.CT_HVCalib) } },
                { "objectName": "serviceRecordingEntry", "text": qsTr("Aufnahme"), "levels": [2],
                  "action": function() { Vyx5Loader.source = "/qml/Views/ServiceMenu/Vyx5DebugMenu.qml" } },
                { "objectName": "serviceUpdateEntry", "text": qsTr("Update"), "levels": [2],
                  "action": function() { Vyx5Loader.source = "/qml/Views/Preferences/DebugUpdatePreferences.qml" } },
                { "objectName": "resetTermsEntry", "text": qsTr("AGB zurücksetzen"), "levels": [1, 2],
                  "action": function() {
                      Settings.termsAndConditionsAgreed = false
                      Settings.saveRegionSettings()
                  } },
                { "objectName": "resetInclinometerEntry", "text": qsTr("Inklinometer-Status zurücksetzen"),
                  "levels": [2], "action": function() { SystemControl.resetInclinometerStatus() } },
                { "objectName": "deviceStatusEntry", "text": qsTr("Gerätestatus"), "levels": [1, 2],
                  "action": function() { Vyx5Loader.source = "/qml/Views/ServiceMenu/Vyx5DebugDeviceData.qml" } },
                { "objectName": "systemAdjustmentEntry", "text": qsTr("System-Justage"), "levels": [2],
                  "action": function() { Vyx5Loader.source = "/qml/Views/ServiceMenu/Vyx5CalibMenu.qml" } }
            ]
            model: rows.length
            Vyx5ActionButton {
                readonly property var row: entries.rows[index]
                objectName: row.objectName
                text: row.text
                visible: row.levels.indexOf(serviceView.level) >= 0
                onClicked: row.action()
            }
        }
    }
}
