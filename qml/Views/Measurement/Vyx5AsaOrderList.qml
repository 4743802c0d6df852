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

    // "connecting" (WLAN), "starting" (order reception), "listing", or
    // "fetching" (an order's vehicle data).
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
        if (Settings.areNetworkSettingsValid())
            NetworkControl.connectWifi()
        else
            wlanFailed()
    }

    function leave() {
        AsanetworkModel.stop()
        NetworkControl.disableWifi()
        Vyx5Loader.back()
    }

    function wlanFailed() {
        page.phase = "failed"
        AsanetworkModel.stop()
        NetworkControl.disableWifi()
        wlanDialog.open()
    }

    // Order reception blocks while it starts: the waiting text is drawn first.
    function startReception() {
        page.phase = "starting"
        startTimer.start()
    }

    // The chosen order's vehicle data, then the additional data; several
    // variants of the vehicle ask first (multipleCarDBEntries).
    function takeOrder() {
        var row = page.selectedRow
        if (row < 0)
            return
        page.phase = "fetching"
        if (!AsanetworkModel.getCarData(row))
            return
        AsanetworkModel.updateCurrentSession(row, Session)
        beamModel.update(AsanetworkModel.getModelId(row), AsanetworkModel.getMakeId(row), Session.afs, false, false)
        Vyx5Loader.source = "/qml/Views/Measurement/Vyx5AdditionalCarInfo.qml"
    }

    function chooseVariant() {
        var row = page.selectedRow
        AsanetworkModel.startOrder(row)
        AsanetworkModel.updateCurrentSession(row, Session)
        asaCarSelectionModel.update(Session.tecDocId)
        Vyx5Loader.source = "/qml/Views/Measurement/Vyx5AsaCarSelection.qml"
    }

    // Fetching the vehicle data stopped order reception.
    function listAgain() {
        page.phase = "listing"
        AsanetworkModel.start(false)
    }

    Timer {
        id: startTimer
        interval: 50
        onTriggered: {
            if (AsanetworkModel.start(true))
                page.phase = "listing"
        }
    }

    Connections {
        target: NetworkControl
        enabled: page.phase === "connecting"
        function onConnectionConfigured() { page.startReception() }
        function onConnectionError(errorCause) { page.wlanFailed() }
    }

    Connections {
        target: AsanetworkModel
        function onMultipleCarDBEntries() {
            if (page.phase === "fetching")
                variantQuestion.open()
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
            { "title": qsTr("Status"), "share": 0.07, "text": function(row) { return page.field(row, 258) } },
            { "title": qsTr("Fahrzeughalter"), "share": 0.20, "text": function(row) { return page.field(row, 259) } },
            { "title": qsTr("Kennzeichen"), "share": 0.20, "text": function(row) { return page.field(row, 260) } },
            { "title": qsTr("Beschreibung"), "share": 0.36, "text": function(row) { return page.field(row, 261) } }
        ]
        onRowTapped: navigationBar.continueVisible = page.selectedRow >= 0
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

    Vyx5Dialog {
        id: wlanDialog
        objectName: "asaWlanDialog"
        title: qsTr("Fehler")
        dialogIconChar: "!"
        text: qsTr("Verbindung mit dem Drahtlosnetzwerk kann nicht hergestellt werden. Bitte überprüfen sie die Netzwerkeinstellungen.")
        onAccepted: Vyx5Loader.back()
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
