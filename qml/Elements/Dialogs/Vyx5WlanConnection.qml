import QtQuick 2.15

// Brings the WLAN up before the network is used: with complete settings it
// connects and runs the caller's step once the connection is configured. A
// failed connection switches the WLAN off again and says so (failed()).
// Otherwise the caller switches it off with release() once its step is
// done; with `releaseWithPage` leaving the page does too. While `holdWhile`
// is true a release waits for it to turn false (a workshop order still
// talking to the network manager), and a run() meanwhile keeps the WLAN.
Item {
    id: connection

    // What incomplete settings show; the failure's own text by default.
    property string incompleteTitle: qsTr("Fehler")
    property string incompleteText: failedDialog.text
    property bool releaseWithPage: false
    property bool holdWhile: false
    // The start of its dialogs' object names (one connection that lives
    // beside the pages' own ones names them apart).
    property string dialogNames: "network"
    property bool releasePending: false
    property var pending: null
    // Brought up by run() and not yet switched off.
    property bool inUse: false
    signal failed()

    // Runs `step` once connected; false (and the message) when the settings
    // are incomplete.
    function run(step) {
        if (!Settings.areNetworkSettingsValid()) {
            incompleteDialog.open()
            return false
        }
        pending = step
        inUse = true
        releasePending = false
        NetworkControl.connectWifi()
        return true
    }

    function release() {
        if (!inUse)
            return
        if (holdWhile) {
            releasePending = true
            return
        }
        inUse = false
        releasePending = false
        NetworkControl.disableWifi()
    }

    onHoldWhileChanged: {
        if (!holdWhile && releasePending)
            release()
    }

    Connections {
        target: Vyx5Loader
        enabled: connection.releaseWithPage
        function onAboutToChange() { connection.release() }
    }

    Connections {
        target: NetworkControl
        enabled: connection.pending !== null
        function onConnectionConfigured() {
            var step = connection.pending
            connection.pending = null
            step()
        }
        function onConnectionError(errorCause) {
            connection.pending = null
            connection.release()
            failedDialog.open()
            connection.failed()
        }
    }

    Vyx5Dialog {
        id: incompleteDialog
        objectName: connection.dialogNames + "IncompleteDialog"
        title: connection.incompleteTitle
        dialogIconChar: "!"
        text: connection.incompleteText
    }

    Vyx5Dialog {
        id: failedDialog
        objectName: connection.dialogNames + "ErrorDialog"
        title: qsTr("Fehler")
        dialogIconChar: "!"
        text: qsTr("Verbindung mit dem Drahtlosnetzwerk kann nicht hergestellt werden. Bitte überprüfen sie die Netzwerkeinstellungen.")
    }
}
