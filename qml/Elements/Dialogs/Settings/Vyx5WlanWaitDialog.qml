import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config
import ".."

// Shown while the WLAN is searched for access points or, with `test`, while
// the connection is tested; only cancel.
Vyx5Dialog {
    id: dialog
    objectName: "wlanWaitDialog"
    property bool test: false

    width: 620
    height: 420
    title: test ? qsTr("Verbindungstest") : qsTr("Suche nach Drahtlosnetzwerk")
    dialogIconChar: "i"
    acceptButton: false
    cancelButton: true
    contentComponent: Component {
        Column {
            spacing: 20
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 120
                height: 120
                running: dialog.opened
            }
            Text {
                objectName: "wlanWaitText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: dialog.test ? qsTr("Verbindungstest wird durchgeführt.")
                                  : qsTr("WLAN-Zugangspunkte (Access Points) werden gesucht.")
                font.family: Config.fontFamily
                font.pointSize: Config.textSizeLarge
                color: Config.Gray6
            }
        }
    }
}
