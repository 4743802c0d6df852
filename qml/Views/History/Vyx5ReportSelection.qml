import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Lists"

// The stored measurements of the vehicles chosen in the car history, one
// row per report; several can be chosen.
Item {
    id: page

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Berichte"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
        navigationBar.upAction = function() { table.moveUp() }
        navigationBar.downAction = function() { table.moveDown() }
    }

    // Runs the report list's query again (after reports were deleted).
    function refresh() {
        reportModel.update()
        table.clearSelection()
    }

    Text {
        id: selectedCount
        objectName: "selectedCount"
        x: Config.contentAreaMargin
        height: 47
        verticalAlignment: Text.AlignVCenter
        text: qsTr("%1 von %2 Berichten ausgewählt").arg(table.selectedRows.length).arg(table.count)
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeLarge
        color: Config.Gray6
    }

    Vyx5Table {
        id: table
        objectName: "reportTable"
        anchors.top: selectedCount.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        model: reportModel
        multiSelection: true
        columns: [
            { "title": qsTr("Datum"), "share": 0.3, "text": function(row) {
                var time = new Date(String(reportModel.data(row, "time")).replace(" ", "T") + "Z")
                return Qt.formatDateTime(time, Settings.dateFormat + " " + Settings.timeFormat) } },
            { "title": qsTr("Kunde"), "role": "name", "share": 0.4 },
            { "title": qsTr("Kennzeichen"), "role": "licenseplate", "share": 0.3 }
        ]
    }
}
