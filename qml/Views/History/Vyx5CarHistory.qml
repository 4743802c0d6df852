import QtQuick 2.15
import QtQuick.Controls 2.15
import com.pellio_gmbh.vyx5.session 1.0
import "qrc:/js/GlobalVars.js" as Config
import "qrc:/js/HistorySearch.js" as Search
import "../../Elements/Dialogs"
import "../../Elements/Lists"

// The stored vehicles, found by licence plate, customer, VIN or the day of a
// measurement; the chosen ones go on to their reports. What was searched and
// chosen stays for the run.
Item {
    id: page

    component DayPicker: Row {
        id: picker
        property var day: ({ "y": 2000, "m": 1, "d": 1 })
        signal changed(var day)
        spacing: 4
        Repeater {
            model: [{ "key": "d", "from": 1, "to": 31 }, { "key": "m", "from": 1, "to": 12 },
                    { "key": "y", "from": 2000, "to": 2099 }]
            SpinBox {
                objectName: picker.objectName + "_" + modelData.key
                height: 47
                width: modelData.key === "y" ? 150 : 120
                from: modelData.from
                to: modelData.to
                value: picker.day[modelData.key]
                // Day and month with two digits, the year without a group separator.
                textFromValue: function(value) { return value < 10 ? "0" + value : String(value) }
                onValueModified: {
                    var next = { "y": picker.day.y, "m": picker.day.m, "d": picker.day.d }
                    next[modelData.key] = value
                    picker.changed(next)
                }
            }
        }
    }

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Fahrzeughistorie"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
        navigationBar.continueAction = function() { page.openReports() }
        navigationBar.upAction = function() { table.moveUp() }
        navigationBar.downAction = function() { table.moveDown() }
        if (!Search.startDate) {
            var now = new Date()
            Search.startDate = { "y": now.getFullYear(), "m": now.getMonth() + 1, "d": now.getDate() }
            Search.endDate = Search.startDate
        }
        modeList.currentIndex = Search.mode
        searchText.text = Search.text
        startPicker.day = Search.startDate
        endPicker.day = Search.endDate
        refresh()
    }

    // Runs the current search again and marks the vehicles chosen before.
    function refresh() {
        if (Search.mode === 3)
            carHistoryModel.update(Search.startDate.y, Search.startDate.m, Search.startDate.d,
                                   Search.endDate.y, Search.endDate.m, Search.endDate.d)
        else if (Search.text === "")
            carHistoryModel.reset() // lists vehicles stored without the searched text too
        else
            carHistoryModel.update(Search.mode, Search.text)
        var rows = []
        for (var row = 0; row < carHistoryModel.rowCount; ++row) {
            if (Search.selectedIds.indexOf(carHistoryModel.data(row, "carhistoryId")) >= 0)
                rows.push(row)
        }
        table.selectedRows = rows
        navigationBar.continueVisible = rows.length > 0
    }

    function openReports() {
        reportModel.resetHistoryIdSelection()
        for (var i = 0; i < Search.selectedIds.length; ++i)
            reportModel.addHistoryId(Search.selectedIds[i])
        if (Search.mode === 3)
            reportModel.setDate(Search.startDate.y, Search.startDate.m, Search.startDate.d,
                                Search.endDate.y, Search.endDate.m, Search.endDate.d)
        reportModel.update()
        Vyx5Loader.source = "/qml/Views/History/Vyx5ReportSelection.qml"
    }

    // Deletes the chosen vehicles with all their measurements.
    function deleteChosen() {
        for (var i = 0; i < Search.selectedIds.length; ++i)
            ReportManager.deleteCarOwner(Search.selectedIds[i])
        Search.selectedIds = []
        refresh()
    }

    // A new measurement of the chosen vehicle, starting from the data of its
    // last one; the information bar names the vehicle as on a new one.
    function measureAgain() {
        var row = table.selectedRows[0]
        var id = carHistoryModel.data(row, "carhistoryId")
        Session.reuseCarFromHistory(id)
        Session.carMaker = carHistoryModel.data(row, "make_name") || ""
        Session.carModel = carHistoryModel.data(row, "model_type") || ""
        Session.licensePlate = carHistoryModel.data(row, "licenseplate") || ""
        Session.sessionType = SessionType.DocumentedHistorySession
        Session.tryLoadMeasurementData(id)
        beamModel.update(carHistoryModel.data(row, "modelId"), carHistoryModel.data(row, "makeId"),
                         carHistoryModel.data(row, "hasAFS") === 1, false, false)
        Vyx5Loader.source = "/qml/Views/Measurement/Vyx5AdditionalCarInfo.qml"
    }

    function localTime(stored) {
        var time = new Date(String(stored).replace(" ", "T") + "Z")
        return Qt.formatDateTime(time, Settings.dateFormat + " " + Settings.timeFormat)
    }

    Row {
        id: searchRow
        x: Config.contentAreaMargin
        y: Config.contentAreaMargin
        spacing: 8

        ComboBox {
            id: modeList
            objectName: "searchMode"
            width: 180
            height: 47
            model: [qsTr("Kennzeichen"), qsTr("Kunde"), qsTr("VIN"), qsTr("Datum")]
            delegate: ItemDelegate {
                objectName: "searchMode" + index
                width: modeList.width
                height: 47
                text: modelData
                font.family: Config.fontFamily
                font.pointSize: Config.textSizeLarge
                highlighted: modeList.highlightedIndex === index
            }
            onActivated: {
                Search.mode = index
                Search.selectedIds = []
                page.refresh()
            }
        }
        Vyx5TextField {
            id: searchText
            objectName: "searchText"
            visible: modeList.currentIndex !== 3
            width: 400
            // Also names the field above the on-screen keyboard.
            placeholderText: modeList.currentText
            onTextEdited: typing.restart()
            onAccepted: { typing.stop(); page.searchFor(text) }
        }
        Row {
            visible: modeList.currentIndex === 3
            spacing: 4
            // Beside the pickers: an inline component does not see Config.
            Column {
                spacing: 4
                Repeater {
                    model: [qsTr("Von"), qsTr("Bis")]
                    Text {
                        width: 40
                        height: 47
                        verticalAlignment: Text.AlignVCenter
                        text: modelData
                        font.family: Config.fontFamily
                        font.pointSize: Config.textSizeLarge
                        color: Config.Gray6
                    }
                }
            }
            Column {
                spacing: 4
                DayPicker {
                    id: startPicker
                    objectName: "startDate"
                    onChanged: { Search.startDate = day; startPicker.day = day; page.refresh() }
                }
                DayPicker {
                    id: endPicker
                    objectName: "endDate"
                    onChanged: { Search.endDate = day; endPicker.day = day; page.refresh() }
                }
            }
        }
    }

    Button {
        objectName: "deleteVehicles"
        anchors.right: parent.right
        anchors.rightMargin: Config.contentAreaMargin
        y: Config.contentAreaMargin
        width: 150
        height: 47
        enabled: table.selectedRows.length > 0
        text: qsTr("Löschen")
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeLarge
        onClicked: {
            // The chosen ids live in a script, which tells no binding of a change.
            deleteQuestion.text = qsTr("%n Fahrzeug(e) und alle Messungen löschen?", "", Search.selectedIds.length)
            deleteQuestion.open()
        }
    }

    // One tap must not take vehicles and their measurements for good.
    Vyx5Dialog {
        id: deleteQuestion
        objectName: "deleteVehiclesQuestion"
        title: qsTr("Löschen")
        dialogIconChar: "!"
        acceptButtonText: qsTr("Ja")
        cancelButton: true
        cancelButtonText: qsTr("Nein")
        onAccepted: page.deleteChosen()
    }

    Button {
        id: measureAgainButton
        objectName: "measureAgain"
        anchors.right: parent.right
        anchors.rightMargin: Config.contentAreaMargin
        anchors.bottom: parent.bottom
        width: 200
        height: 47
        enabled: table.selectedRows.length === 1
        text: qsTr("Erneut messen")
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeLarge
        onClicked: page.measureAgain()
    }

    function searchFor(text) {
        Search.text = text
        Search.selectedIds = []
        refresh()
    }

    Timer {
        id: typing
        interval: 300
        onTriggered: page.searchFor(searchText.text)
    }

    Vyx5Table {
        id: table
        objectName: "carHistoryTable"
        anchors.top: searchRow.bottom
        anchors.topMargin: Config.contentAreaMargin
        anchors.bottom: measureAgainButton.top
        anchors.bottomMargin: Config.contentAreaMargin
        width: parent.width
        model: carHistoryModel
        multiSelection: true
        emptyText: qsTr("Keine Fahrzeuge gefunden.")
        columns: [
            { "title": qsTr("Kunde"), "role": "customer", "share": 0.20 },
            { "title": qsTr("Kennzeichen"), "role": "licenseplate", "share": 0.14 },
            { "title": qsTr("Fahrzeug"), "share": 0.24, "text": function(row) {
                return (carHistoryModel.data(row, "make_name") || "") + " "
                        + (carHistoryModel.data(row, "model_type") || "") } },
            { "title": qsTr("VIN"), "role": "vehicleIdNumber", "share": 0.22 },
            { "title": qsTr("Datum"), "share": 0.20, "text": function(row) {
                return page.localTime(carHistoryModel.data(row, "time")) } }
        ]
        // Only a tap changes the choice kept for the run: the rows' own
        // initial value must not replace it when the page opens again.
        onRowTapped: {
            var ids = []
            for (var i = 0; i < selectedRows.length; ++i)
                ids.push(carHistoryModel.data(selectedRows[i], "carhistoryId"))
            Search.selectedIds = ids
            navigationBar.continueVisible = ids.length > 0
        }
    }
}
