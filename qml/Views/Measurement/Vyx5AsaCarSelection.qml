import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Dialogs"
import "../../Elements/Lists"

// The variants that the order's vehicle number stands for in the vehicle
// database: the chosen one decides the headlamps to measure. Cancel leaves
// the started order.
Item {
    id: page

    readonly property int selectedRow: table.selectedRows.length === 1 ? table.selectedRows[0] : -1

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Fahrzeugauswahl"))
        navigationBar.cancelAction = function() { page.cancel() }
        navigationBar.continueAction = function() { page.takeVariant() }
        navigationBar.upAction = function() { page.move(-1) }
        navigationBar.downAction = function() { page.move(1) }
        if (asaCarSelectionModel.rowCount > 0)
            table.select(0)
    }

    function move(step) {
        var row = page.selectedRow + step
        if (row >= 0 && row < asaCarSelectionModel.rowCount)
            table.select(row)
    }

    function takeVariant() {
        var row = page.selectedRow
        if (row < 0)
            return
        var hasAfs = asaCarSelectionModel.data(row, "hasAFS") === 1
        beamModel.update(asaCarSelectionModel.data(row, "modelId"), asaCarSelectionModel.data(row, "makeId"), hasAfs,
                         false, false)
        Session.supportsAfs = hasAfs
        Session.manualData = true
        Vyx5Loader.source = "/qml/Views/Measurement/Vyx5AdditionalCarInfo.qml"
    }

    // The order is interrupted first; the wait's cancel leaves at once.
    function cancel() {
        // Without an order nothing is interrupted and no answer comes.
        if (Session.asanetworkOrderNumber < 0)
            return leave()
        waitDialog.text = qsTr("Auftrag wird abgebrochen ...")
        orderGone.watch(function() { AsanetworkModel.reset(Session.asanetworkOrderNumber) })
    }
    function leave() {
        Session.reset()
        Vyx5Loader.back()
    }

    Connections {
        target: AsanetworkModel
        function onResetFinished() { page.leave() }
    }

    Vyx5AsaWaitDialog {
        id: waitDialog
        onCancelled: page.leave()
    }

    Vyx5Table {
        id: table
        objectName: "asaCarTable"
        anchors.top: parent.top
        anchors.topMargin: Config.contentAreaMargin
        anchors.bottom: countText.top
        anchors.bottomMargin: Config.contentAreaMargin
        width: parent.width
        model: asaCarSelectionModel
        // Two fifths and four times three twentieths, each in whole pixels.
        function share(part) { return width > 0 ? Math.floor(width * part) / width : part }
        columns: [
            { "title": qsTr("Fahrzeugtyp"), "role": "model_type", "share": share(0.40) },
            { "title": qsTr("Motorcode"), "role": "engine_code", "share": share(0.15) },
            { "title": qsTr("Baujahr"), "role": "year", "share": share(0.15) },
            { "title": qsTr("Leistung (kW)"), "role": "kw", "share": share(0.15) },
            { "title": qsTr("Hubraum (ccm)"), "role": "ccm", "share": share(0.15) }
        ]
    }

    Text {
        id: countText
        objectName: "asaCarCount"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Config.contentAreaMargin
        height: 30
        verticalAlignment: Text.AlignVCenter
        text: qsTr("Fahrzeuge") + ": " + asaCarSelectionModel.rowCount
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeLarge
        color: Config.Gray6
    }
}
