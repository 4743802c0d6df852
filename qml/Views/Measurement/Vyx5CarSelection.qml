import QtQuick 2.15
import QtQuick.Controls 2.15
import com.pellio_gmbh.vyx5.session 1.0
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Buttons"
import "../../Elements/Lists"

// Vehicle selection from the model database: make, fuel type and model, then
// the optional filters and the matching vehicles. Each step opens with the
// filter controller's state signal; picks are kept in the session, so coming
// back shows them again.
Item {
    id: page

    // 0 nothing chosen, 1 make, 2 fuel type, 3 model (vehicles listed).
    property int step: 0
    property int carCount: 0
    readonly property bool documented: Session.sessionType === SessionType.DocumentedSession

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Fahrzeugauswahl"))
        navigationBar.cancelAction = function() { page.cancel() }
        navigationBar.continueAction = function() { page.proceed() }
        navigationBar.upAction = function() { table.moveUp() }
        navigationBar.downAction = function() { table.moveDown() }
        restore()
    }

    // The row of `value` in column `column` of model; -1 when missing.
    function rowOf(model, column, value) {
        for (var row = 0; row < model.rowCount(); ++row) {
            if (String(model.data(row, column)) === String(value))
                return row
        }
        return -1
    }

    function restore() {
        makePicker.shownRow = Session.makeModelIndex.valid ? Session.makeModelIndex.row : -1
        fuelPicker.shownRow = Session.fuelTypeModelIndex.valid ? Session.fuelTypeModelIndex.row : -1
        seriesPicker.shownRow = Session.seriesModelIndex.valid ? Session.seriesModelIndex.row : -1
        step = filterController.isCarModelAvailable() ? 3 : fuelPicker.shownRow >= 0 ? 2 : makePicker.shownRow >= 0 ? 1 : 0
        showOptional()
        carCount = carModel.rowCount
        // Back from the customer form the vehicle chosen stays chosen.
        if (step === 3 && Session.carModelIndex.valid)
            table.select(Session.carModelIndex.row)
        updateContinue()
    }

    // Each optional picker shows its chosen value, "-" (row 0) without one.
    // A pick refills the other three lists: their rows move, the values stay.
    function showOptional() {
        var optional = [[engineCodePicker, Session.engineCodeData], [kwPicker, Session.kwData],
                        [ccmPicker, Session.ccmData], [shortNamePicker, Session.shortNameData]]
        for (var i = 0; i < optional.length; ++i) {
            var picker = optional[i][0]
            var value = optional[i][1]
            var row = value !== undefined && value !== null ? rowOf(picker.model, picker.textRole, value) : -1
            picker.shownRow = Math.max(row, 0)
        }
    }

    function clearOptional() {
        engineCodePicker.shownRow = 0
        kwPicker.shownRow = 0
        ccmPicker.shownRow = 0
        shortNamePicker.shownRow = 0
        table.clearSelection()
        updateContinue()
    }

    function updateContinue() {
        navigationBar.continueVisible = step === 3 && table.selectedRows.length > 0
    }

    // Ending the session empties the lists too; a quick test keeps its kind.
    function cancel() {
        if (documented) {
            Session.reset()
        } else {
            Session.resetVehicleData()
            filterController.reset()
        }
        Vyx5Loader.back()
    }

    function proceed() {
        if (table.selectedRows.length === 0)
            return
        var row = table.selectedRows[0]
        var hasAfs = Number(carModel.data(row, "hasAFS")) === 1
        Session.carModelIndex = carModel.index(row, 0)
        Session.carMaker = makeModel.data(makePicker.shownRow, "name")
        Session.carModel = carModel.data(row, "model_type")
        Session.supportsAfs = hasAfs
        Session.manualData = false
        beamModel.update(carModel.data(row, "modelId"), carModel.data(row, "makeId"), hasAfs, false, false)
        Vyx5Loader.source = documented ? "/qml/Views/Measurement/Vyx5CustomerData.qml"
                                       : "/qml/Views/Measurement/Vyx5AdditionalCarInfo.qml"
    }

    Connections {
        target: filterController
        function onStateMakeSelected() {
            page.step = 1
            fuelPicker.shownRow = -1
            seriesPicker.shownRow = -1
            page.clearOptional()
        }
        function onStateFuelTypeSelected() {
            page.step = 2
            seriesPicker.shownRow = -1
            page.clearOptional()
        }
        function onStateCarModelAvailable() {
            page.step = 3
            page.clearOptional()
        }
    }
    // The table lets go of the list while it is refilled or emptied: rows the
    // view still makes in the background would otherwise be cancelled on a
    // list that no longer has them, with a warning.
    Connections {
        target: carModel
        function onModelAboutToBeReset() { table.model = null }
        function onModelReset() { table.model = carModel }
    }
    Connections {
        target: carModel
        function onAllDataAvailable() {
            page.carCount = carModel.rowCount
            table.clearSelection()
            page.updateContinue()
        }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 6

        Row {
            spacing: 10
            Vyx5Picker {
                id: makePicker
                objectName: "makePicker"
                label: qsTr("Hersteller")
                model: makeModel
                textRole: "name"
                onPicked: {
                    filterController.handleMake(row)
                    Session.makeModelIndex = makeModel.index(row, 0)
                }
            }
            Vyx5Picker {
                id: fuelPicker
                objectName: "fuelPicker"
                visible: page.step >= 1
                label: qsTr("Kraftstoff")
                boxWidth: 200
                model: fuelTypeModel
                textRole: "fuel_type"
                onPicked: {
                    filterController.handleFuelType(row)
                    Session.fuelTypeModelIndex = fuelTypeModel.index(row, 0)
                }
            }
            Vyx5Picker {
                id: seriesPicker
                objectName: "seriesPicker"
                visible: page.step >= 2
                label: qsTr("Modell")
                boxWidth: 290
                model: seriesModel
                textRole: "name"
                onPicked: {
                    filterController.handleSeries(row)
                    Session.seriesModelIndex = seriesModel.index(row, 0)
                }
            }
        }
        Row {
            spacing: 10
            visible: page.step >= 3
            Vyx5Picker {
                id: engineCodePicker
                objectName: "engineCodePicker"
                label: qsTr("Motorcode")
                boxWidth: 180
                model: engineCodeModel
                textRole: "engine_code"
                onPicked: {
                    Session.engineCodeModelIndex = engineCodeModel.index(row, 0)
                    Session.engineCodeData = engineCodeModel.data(row, "engine_code")
                    filterController.handleEngineCode(row)
                    page.showOptional()
                }
            }
            Vyx5Picker {
                id: kwPicker
                objectName: "kwPicker"
                label: qsTr("Leistung (kW)")
                boxWidth: 180
                model: kwModel
                textRole: "kw"
                onPicked: {
                    Session.kwModelIndex = kwModel.index(row, 0)
                    Session.kwData = kwModel.data(row, "kw")
                    filterController.handleKw(row)
                    page.showOptional()
                }
            }
            Vyx5Picker {
                id: ccmPicker
                objectName: "ccmPicker"
                label: qsTr("Hubraum (ccm)")
                boxWidth: 180
                model: ccmModel
                textRole: "ccm"
                onPicked: {
                    Session.ccmModelIndex = ccmModel.index(row, 0)
                    Session.ccmData = ccmModel.data(row, "ccm")
                    filterController.handleCcm(row)
                    page.showOptional()
                }
            }
            Vyx5Picker {
                id: shortNamePicker
                objectName: "shortNamePicker"
                label: qsTr("Kurzbezeichnung")
                boxWidth: 180
                model: shortNameModel
                textRole: "name"
                onPicked: {
                    Session.shortNameModelIndex = shortNameModel.index(row, 0)
                    Session.shortNameData = shortNameModel.data(row, "name")
                    filterController.handleShortName(row)
                    page.showOptional()
                }
            }
        }
        Row {
            spacing: 20
            Vyx5ChoiceRow {
                objectName: "afsChoice"
                label: qsTr("AFS")
                property int choice: -1
                value: choice
                options: [{ "text": qsTr("Alle"), "value": -1 }, { "text": qsTr("Mit AFS"), "value": 1 },
                          { "text": qsTr("Ohne AFS"), "value": 0 }]
                onChosen: {
                    choice = value
                    filterController.handleAFS(value)
                }
            }
            Vyx5ActionButton {
                objectName: "manualEntry"
                anchors.bottom: parent.bottom
                text: qsTr("Manuelle Eingabe")
                onClicked: Vyx5Loader.source = "/qml/Views/Measurement/Vyx5ManualCarData.qml"
            }
        }
        Vyx5Table {
            id: table
            objectName: "carTable"
            Component.onCompleted: model = carModel
            visible: page.step >= 3
            width: parent.width
            height: parent.height - y - countText.height - 6
            columns: [{ "title": qsTr("Fahrzeugtyp"), "role": "model_type", "share": 0.3 },
                      { "title": qsTr("Motorcode"), "role": "engine_code", "share": 0.2 },
                      { "title": qsTr("Baujahr"), "role": "year", "share": 0.15 },
                      { "title": qsTr("Leistung (kW)"), "role": "kw", "share": 0.175 },
                      { "title": qsTr("Hubraum (ccm)"), "role": "ccm", "share": 0.175 }]
            onRowTapped: page.updateContinue()
        }
        Text {
            id: countText
            objectName: "carCount"
            visible: page.step >= 3
            text: qsTr("Fahrzeuge: ") + page.carCount
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeNormal
            color: Config.Gray6
        }
    }
}
