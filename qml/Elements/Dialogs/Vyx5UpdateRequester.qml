import QtQuick 2.15

// Asks the update service for an update and holds the dialogs around the
// request: a waiting message until the service answers (a running update
// then shows the update view) or reports an error, which is shown.
Item {
    function requestUsb(debug) {
        waitDialog.open()
        SystemControl.requestUpdateUSB(debug)
    }

    // An empty server means the maker's update server.
    function requestWlan(debug, server) {
        if (!Settings.areNetworkSettingsValid()) {
            networkErrorDialog.open()
            return
        }
        waitDialog.open()
        SystemControl.requestUpdateWLAN(debug, server)
    }

    Vyx5Dialog {
        id: waitDialog
        objectName: "updateWaitDialog"
        title: qsTr("Information")
        dialogIconChar: "i"
        acceptButton: false
        text: qsTr("Update wird vorbereitet. Bitte warten.")
    }

    Vyx5Dialog {
        id: networkErrorDialog
        objectName: "networkErrorDialog"
        title: qsTr("Fehler")
        dialogIconChar: "!"
        text: qsTr("Verbindung mit dem Drahtlosnetzwerk kann nicht hergestellt werden. Bitte überprüfen sie die Netzwerkeinstellungen.")
    }

    Vyx5UpdateErrorDialog {
        onErrorReported: waitDialog.close()
    }
}
