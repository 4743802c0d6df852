import QtQuick 2.15
import QtQuick.Controls 2.15
import com.pellio_gmbh.vyx5.report 1.0
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Dialogs"
import "../../Elements/Lists"

// The stored measurements of the vehicles chosen in the car history, one
// row per report; several can be chosen and written to the USB stick,
// mailed or deleted.
Item {
    id: page

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Reporte"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
        navigationBar.upAction = function() { table.moveUp() }
        navigationBar.downAction = function() { table.moveDown() }
    }

    // Runs the report list's query again (after reports were deleted).
    function refresh() {
        reportModel.update()
        table.clearSelection()
    }

    // A deletion is asked first; the rest starts at once.
    function process(mode) {
        if (mode === ReportManagerModus.Delete)
            deleteQuestion.open()
        else
            run(mode)
    }

    // The mode of the last run: only a deletion changes the list, so after
    // the stick or a mail the same reports stay chosen for the next action.
    property int runMode: -1

    // The chosen rows' reports through the report manager.
    function run(mode) {
        runMode = mode
        var pairs = []
        for (var i = 0; i < table.selectedRows.length; ++i) {
            var row = table.selectedRows[i]
            pairs.push({ "carHistoryId": reportModel.data(row, "carHistoryId"),
                         "measurementId": reportModel.data(row, "measurementId") })
        }
        // Mail goes over the WLAN, which is switched off again afterwards.
        if (mode !== ReportManagerModus.Mail) {
            progress.run(mode, pairs)
            return
        }
        wlan.run(function() { progress.run(mode, pairs) })
    }

    Vyx5Dialog {
        id: deleteQuestion
        objectName: "deleteReportsQuestion"
        title: qsTr("Löschen")
        text: qsTr("%n Bericht(e) löschen?", "", table.selectedRows.length)
        dialogIconChar: "!"
        acceptButtonText: qsTr("Ja")
        cancelButton: true
        cancelButtonText: qsTr("Nein")
        onAccepted: page.run(ReportManagerModus.Delete)
    }

    Vyx5ReportProgressDialog {
        id: progress
        onFinished: {
            wlan.release()
            if (page.runMode === ReportManagerModus.Delete)
                page.refresh()
        }
    }

    Vyx5WlanConnection {
        id: wlan
        releaseWithPage: true
        incompleteTitle: qsTr("Information")
        incompleteText: qsTr("E-Mail kann nicht versendet werden, weil Netzwerkeinstellungen nicht vollständig sind.")
    }

    Text {
        id: selectedCount
        objectName: "selectedCount"
        x: Config.contentAreaMargin
        height: 47
        verticalAlignment: Text.AlignVCenter
        text: qsTr("%1 von %2 Reporten ausgewählt").arg(table.selectedRows.length).arg(table.count)
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeLarge
        color: Config.Gray6
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: Config.contentAreaMargin
        height: selectedCount.height
        spacing: 8

        Repeater {
            model: [
                { "name": "reportUsb", "text": qsTr("USB"), "mode": ReportManagerModus.USB },
                { "name": "reportMail", "text": qsTr("E-Mail"), "mode": ReportManagerModus.Mail },
                { "name": "reportDelete", "text": qsTr("Löschen"), "mode": ReportManagerModus.Delete }
            ]
            Button {
                objectName: modelData.name
                width: 120
                height: 44
                anchors.verticalCenter: parent.verticalCenter
                enabled: table.selectedRows.length > 0
                text: modelData.text
                font.family: Config.fontFamily
                font.pointSize: Config.textSizeLarge
                onClicked: page.process(modelData.mode)
            }
        }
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
