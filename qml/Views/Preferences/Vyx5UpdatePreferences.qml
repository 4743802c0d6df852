import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Dialogs"

// The software update over WLAN: shows what is installed and asks the update
// service for the newest package from the maker's server.
Item {
    id: updateView

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Update"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
        navigationBar.continueAction = function() {
            // An update must not run out of power halfway.
            if (BatteryService.chargePinStat === 0 && BatteryService.batLevel < 50) {
                lowBattery.createObject(updateView).open()
                return
            }
            requester.requestWlan(0, "")
        }
        SystemControl.requestVersions()
    }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.top: parent.top
        anchors.topMargin: 30
        spacing: 16

        Repeater {
            model: [
                { "label": qsTr("Software-Version"), "value": SystemControl.overallSwVersion, "name": "swVersion" },
                { "label": qsTr("Hardware-Version"), "value": SystemControl.hwRev, "name": "hwRev" },
                { "label": qsTr("Geräte-ID"), "value": SystemControl.DeviceId, "name": "deviceId" }
            ]
            delegate: Row {
                spacing: 20
                Text {
                    width: 220
                    text: modelData.label
                    font.family: Config.fontFamily
                    font.pointSize: Config.textSizeLarge
                    color: Config.Gray6
                }
                Text {
                    objectName: modelData.name
                    text: modelData.value
                    font.family: Config.fontFamily
                    font.pointSize: Config.textSizeLarge
                    color: Config.Gray6
                }
            }
        }
    }

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        wrapMode: Text.WordWrap
        text: qsTr("Mit \"Weiter\" wird die neueste Software vom Update-Server geladen und installiert.")
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeNormal
        color: Config.Gray6
    }

    Component {
        id: lowBattery
        Vyx5Dialog {
            objectName: "lowBatteryDialog"
            title: qsTr("Information")
            dialogIconChar: "!"
            text: qsTr("Der Akku-Ladezustand beträgt weniger als 50 %. Bitte das Gerät zum Laden an das Stromnetz anschließen und erneut versuchen.")
            onAccepted: destroy()
        }
    }

    Vyx5UpdateRequester {
        id: requester
    }
}
