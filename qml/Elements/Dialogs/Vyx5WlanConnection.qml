import QtQuick 2.15

// Brings the WLAN up before the network is used: with complete settings it
// connects and runs the caller's step once the connection is configured. A
// failed connection switches the WLAN off again and says so; failed() tells
// the caller, who switches the WLAN off once its step is done.
Item {
    id: connection

    // What incomplete settings show; the failure's own text by default.
    property string incompleteTitle: qsTr("Fehler")
    property string incompleteText: failedDialog.text
    property var pending: null
    signal failed()

    // Runs `step` once connected; false (and the message) when the settings
    // are incomplete.
    function run(step) {
        if (!Settings.areNetworkSettingsValid()) {
            incompleteDialog.open()
            return false
        }
        pending = step
        NetworkControl.connectWifi()
        return true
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
            NetworkControl.disableWifi()
            failedDialog.open()
            connection.failed()
        }
    }

    Vyx5Dialog {
        id: incompleteDialog
        objectName: "networkIncompleteDialog"
        title: connection.incompleteTitle
        dialogIconChar: "!"
        text: connection.incompleteText
    }

    Vyx5Dialog {
        id: failedDialog
        objectName: "networkErrorDialog"
        title: qsTr("Fehler")
        dialogIconChar: "!"
        text: qsTr("Verbindung mit dem Drahtlosnetzwerk kann nicht hergestellt werden. Bitte überprüfen sie die Netzwerkeinstellungen.")
    }
}
