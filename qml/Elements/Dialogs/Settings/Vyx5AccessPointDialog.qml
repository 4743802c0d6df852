import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config
import ".."
import "../../Lists"

// The access points of the last scan; continue stores the chosen one's SSID
// and encryption as the WLAN settings. Made after each scan: the list sends
// no change signals.
Vyx5Dialog {
    id: dialog
    objectName: "accessPointDialog"
    // The chosen row, -1 for none.
    property int selectedRow: -1

    width: 620
    height: 420
    title: qsTr("Verbindung auswählen")
    acceptButtonText: qsTr("Weiter")
    acceptEnabled: selectedRow >= 0
    cancelButton: true

    onAccepted: {
        Settings.wlanSSID = accessPointModel.get(selectedRow, "ssid")
        Settings.wlanEnc = accessPointModel.get(selectedRow, "encryption")
    }

    contentComponent: Component {
        Item {
            Text {
                id: hint
                width: parent.width
                wrapMode: Text.WordWrap
                text: qsTr("Drahtlosnetzwerk auswählen, mit dem eine Verbindung aufgebaut werden soll.")
                font.family: Config.fontFamily
                font.pointSize: Config.textSizeNormal
                color: Config.Gray6
            }
            Vyx5Table {
                id: table
                objectName: "accessPointTable"
                anchors.top: hint.bottom
                anchors.topMargin: 6
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.right: moves.left
                anchors.rightMargin: 6
                model: accessPointModel
                columns: [{ "title": qsTr("SSID"), "share": 1 / 3,
                            "text": function(row) { return accessPointModel.get(row, "ssid") } },
                          { "title": qsTr("Kanal"), "share": 2 / 9,
                            "text": function(row) { return accessPointModel.get(row, "channel") } },
                          { "title": qsTr("Verschlüsselung"), "share": 2 / 9,
                            "text": function(row) { return accessPointModel.get(row, "encryption") } },
                          { "title": qsTr("RSSI"), "share": 2 / 9,
                            "text": function(row) { return accessPointModel.get(row, "signal") } }]
                onSelectedRowsChanged: dialog.selectedRow = selectedRows.length > 0 ? selectedRows[0] : -1
                Component.onCompleted: if (count > 0) select(0)
            }
            Column {
                id: moves
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                spacing: 6
                Repeater {
                    model: [{ "name": "accessPointUp", "icon": "/gfx/icons/nav_up.png", "step": -1 },
                            { "name": "accessPointDown", "icon": "/gfx/icons/nav_down.png", "step": 1 }]
                    Button {
                        objectName: modelData.name
                        width: 56
                        height: 56
                        icon.source: modelData.icon
                        onClicked: {
                            var row = Math.min(Math.max(table.currentIndex + modelData.step, 0), table.count - 1)
                            if (row >= 0)
                                table.select(row)
                        }
                    }
                }
            }
        }
    }
}
