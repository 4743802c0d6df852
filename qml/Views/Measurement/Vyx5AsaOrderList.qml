import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Dialogs"
import "../../Elements/Lists"

// The workshop orders of the asanetwork: the WLAN comes up, order reception
// starts, and a chosen order goes on with its vehicle data to the additional
// data (or, when the vehicle database offers several variants, to their
// choice). Leaving stops the network and the WLAN.
Item {
    id: page

    // "connecting" (WLAN), "starting" (order reception), "listing",
    // "fetching" (an order's vehicle data) or "starting order" (the variant
    // choice's order start).
    property string phase: "connecting"
    readonly property int selectedRow: table.selectedRows.length === 1 ? table.selectedRows[0] : -1

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Aufträge"))
        navigationBar.cancelAction = function() { page.leave() }
        navigationBar.continueAction = function() { page.takeOrder() }
        navigationBar.upVisible = false
        navigationBar.downVisible = false
        navigationBar.continueVisible = false
        AsanetworkModel.clearOrderList()
        Session.reset()
        // Bound after clearing, so the table starts from the emptied list.
        table.model = AsanetworkModel
        // A failed connection says so over the page before.
        if (!orderWlan.run(page.startReception))
            Vyx5Loader.back()
    }

    Connections {
        target: orderWlan
        function onFailed() { Vyx5Loader.back() }
    }

    function leave() {
        AsanetworkModel.stop()
        orderWlan.release()
        Vyx5Loader.back()
    }

    function startReception() {
        page.phase = "starting"
        waitDialog.text = qsTr("Verbindung zum Asanetwork wird hergestellt ...")
        AsanetworkModel.start(true)
    }

    // The chosen order's vehicle data, then the additional data; several
    // variants of the vehicle ask first (multipleCarDBEntries).
    function takeOrder() {
        var row = page.selectedRow
        if (row < 0)
            return
        page.phase = "fetching"
        waitDialog.text = qsTr("Auftragsdaten werden abgerufen ...")
        AsanetworkModel.getCarData(row)
    }

    function chooseVariant() {
        page.phase = "starting order"
        waitDialog.text = qsTr("Auftrag wird gestartet ...")
        AsanetworkModel.startOrder(page.selectedRow)
    }

    // Fetching the vehicle data stopped order reception.
    function listAgain() {
        page.phase = "listing"
        waitDialog.text = qsTr("Verbindung zum Asanetwork wird hergestellt ...")
        AsanetworkModel.start(false)
    }

    Connections {
        target: AsanetworkModel
        function onStartFinished(ok) {
            if (ok && page.phase === "starting")
                page.phase = "listing"
        }
        function onCarDataFinished(ok) {
            if (!ok || page.phase !== "fetching")
                return
            var row = page.selectedRow
            AsanetworkModel.updateCurrentSession(row, Session)
            beamModel.update(AsanetworkModel.getModelId(row), AsanetworkModel.getMakeId(row), Session.afs, false, false)
            Vyx5Loader.source = "/qml/Views/Measurement/Vyx5AdditionalCarInfo.qml"
        }
        function onMultipleCarDBEntries() {
            if (page.phase === "fetching")
                variantQuestion.open()
        }
        function onOrderStateFinished(ok) {
            if (page.phase !== "starting order")
                return
            var row = page.selectedRow
            AsanetworkModel.updateCurrentSession(row, Session)
            asaCarSelectionModel.update(Session.tecDocId)
            Vyx5Loader.source = "/qml/Views/Measurement/Vyx5AsaCarSelection.qml"
        }
    }

    Text {
        objectName: "asaWaiting"
        anchors.centerIn: parent
        visible: page.phase === "connecting" || page.phase === "starting"
        text: qsTr("Verbindung zum Asanetwork wird hergestellt ...")
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeLarge
        color: Config.Gray6
    }

    Vyx5Table {
        id: table
        objectName: "asaOrderTable"
        anchors.top: parent.top
        anchors.topMargin: Config.contentAreaMargin
        anchors.bottom: countText.top
        anchors.bottomMargin: Config.contentAreaMargin
        width: parent.width
        visible: page.phase !== "connecting" && page.phase !== "starting"
        columns: [
            { "title": qsTr("Auftrags-Nr."), "share": 0.10, "text": function(row) { return page.field(row, 256) } },
            { "title": qsTr("Position"), "share": 0.07, "text": function(row) { return page.field(row, 257) } },
            { "title": qsTr("Status"), "share": 0.07, "fit": true,
              "text": function(row) { return page.stateText(page.field(row, 258)) } },
            { "title": qsTr("Fahrzeughalter"), "share": 0.20, "text": function(row) { return page.field(row, 259) } },
            { "title": qsTr("Kennzeichen"), "share": 0.20, "text": function(row) { return page.field(row, 260) } },
            { "title": qsTr("Beschreibung"), "share": 0.36, "text": function(row) { return page.field(row, 261) } }
        ]
        onRowTapped: navigationBar.continueVisible = page.selectedRow >= 0
    }

    // An order's state as a word: new, active here or elsewhere, finished,
    // interrupted, or anything else the manager reports.
    function stateText(state) {
        switch (state) {
        case " ": return qsTr("Neu")
        case "A": return qsTr("Aktiv")
        case "L": return qsTr("Belegt")
        case "F": return qsTr("Fertig")
        case "I": return qsTr("Pausiert")
        case "!": return qsTr("Beendet")
        default: return qsTr("Unklar")
        }
    }

    // A role of the order model's row as text.
    function field(row, role) {
        var value = AsanetworkModel.data(AsanetworkModel.index(row, 0), role)
        return value === undefined || value === null ? "" : String(value)
    }

    Text {
        id: countText
        objectName: "asaOrderCount"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Config.contentAreaMargin
        height: 30
        verticalAlignment: Text.AlignVCenter
        text: qsTr("Aufträge") + ": " + table.count
              + (page.selectedRow >= 0 ? " " + qsTr("Auswahl") + ": " + (page.selectedRow + 1) : "")
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeLarge
        color: Config.Gray6
    }

    Vyx5AsaErrorDialog {
        id: errorDialog
        // A failed start leaves the view; after a failed order step the
        // orders are received again.
        onAccepted: {
            if (page.phase === "starting")
                page.leave()
            else
                page.listAgain()
        }
    }

    Vyx5AsaWaitDialog {
        id: waitDialog
        onCancelled: page.leave()
    }

    Vyx5Dialog {
        id: variantQuestion
        objectName: "asaVariantQuestion"
        title: qsTr("Achtung")
        dialogIconChar: "?"
        text: qsTr("Für die vorliegenden Daten stehen mehrere Einträge in der Fahrzeugdatenbank zur Verfügung. Zur manuellen Fahrzeugauswahl wechseln?")
        cancelButton: true
        acceptButtonText: qsTr("Ja")
        cancelButtonText: qsTr("Nein")
        onAccepted: page.chooseVariant()
        onRejected: page.listAgain()
    }
}
