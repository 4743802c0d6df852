import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Buttons"
import "../../Elements/Dialogs"

// The service menu's update: from the USB stick or from the configured SFTP
// server, optionally as a debug update.
Item {
    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Update"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
    }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.top: parent.top
        anchors.topMargin: 20
        spacing: 14

        Switch {
            id: debugSwitch
            objectName: "debugSwitch"
            text: qsTr("Debug-Update")
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
        }
        Vyx5ActionButton {
            objectName: "usbUpdateButton"
            text: qsTr("Update von USB-Stick")
            onClicked: requester.requestUsb(debugSwitch.checked ? 1 : 0)
        }
        Vyx5ActionButton {
            objectName: "wlanUpdateButton"
            text: qsTr("Update über WLAN")
            onClicked: requester.requestWlan(debugSwitch.checked ? 1 : 0, Settings.sftpServer)
        }
        Text {
            text: qsTr("SFTP-Server") + ": " + Settings.sftpServer
            textFormat: Text.PlainText
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeNormal
            color: Config.Gray6
        }
    }

    Vyx5UpdateRequester {
        id: requester
    }
}
