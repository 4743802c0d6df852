import QtQuick 2.15

// Asks the update service for an update and holds the dialogs around the
// request: a waiting message until the service answers (a running update
// then shows the update view) or reports an error, which is shown.
Item {
    function requestUsb(debug) {
        waitDialog.open()
        SystemControl.requestUpdateUSB(debug)
    }

    // Connects the WLAN first; an empty server means the maker's update server.
    function requestWlan(debug, server) {
        if (wlan.run(function() { SystemControl.requestUpdateWLAN(debug, server) }))
            waitDialog.open()
    }

    Vyx5Dialog {
        id: waitDialog
        objectName: "updateWaitDialog"
        title: qsTr("Information")
        dialogIconChar: "i"
        acceptButton: false
        text: qsTr("Update wird vorbereitet. Bitte warten.")
    }

    Vyx5WlanConnection {
        id: wlan
        onFailed: waitDialog.close()
    }

    Vyx5UpdateErrorDialog {
        onErrorReported: {
            waitDialog.close()
            NetworkControl.disableWifi()
        }
    }
}
