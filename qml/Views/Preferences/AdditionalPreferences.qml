import QtQuick 2.15
import com.pellio_gmbh.vyx5.diagnostics 1.0
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Buttons"
import "../../Elements/Dialogs"

// Further settings: the diagnostics archive, saved to the USB stick or
// mailed. A mail needs the WLAN: it is connected for the run and switched
// off again when the run's dialog closes or the page is left.
Item {
    id: page
    // The manager's mode, which signals no change: read once.
    property int mode: DiagnosticsMode.USB
    // The WLAN was switched on for a mail run.
    property bool wifiUsed: false
    // Waiting for the WLAN before a mail run.
    property bool connecting: false

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Weitere Einstellungen"))
        mode = DiagnosticsManager.diagnosticsMode
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
    }
    Component.onDestruction: releaseWifi()

    function releaseWifi() {
        connecting = false
        if (!wifiUsed)
            return
        wifiUsed = false
        NetworkControl.disableWifi()
    }

    // After the confirmation: at once to the stick; by mail only with
    // complete network settings, once the WLAN is configured.
    function start() {
        if (mode === DiagnosticsMode.USB) {
            showDiagnostics()
            return
        }
        if (!Settings.areNetworkSettingsValid()) {
            incompleteSettings.createObject(page).open()
            return
        }
        wifiUsed = true
        connecting = true
        NetworkControl.connectWifi()
    }

    function showDiagnostics() {
        diagnostics.createObject(page).open()
    }

    Connections {
        target: NetworkControl
        enabled: page.connecting
        function onConnectionConfigured() {
            page.connecting = false
            page.showDiagnostics()
        }
        function onConnectionError(errorCause) {
            page.releaseWifi()
            noConnection.createObject(page).open()
        }
    }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.top: parent.top
        anchors.topMargin: 30
        spacing: 20

        Vyx5ChoiceRow {
            objectName: "diagnosticsModeChoice"
            label: qsTr("Diagnosedateien sichern")
            options: [
                { "text": "USB", "value": DiagnosticsMode.USB },
                { "text": qsTr("E-Mail"), "value": DiagnosticsMode.Mail }
            ]
            value: page.mode
            onChosen: {
                DiagnosticsManager.setDiagnosticsMode(value)
                page.mode = value
            }
        }
        Vyx5ActionButton {
            objectName: "diagnosticsStart"
            text: qsTr("Start")
            enabled: !page.connecting
            onClicked: confirmation.createObject(page).open()
        }
    }

    Component {
        id: confirmation
        Vyx5Dialog {
            objectName: "diagnosticsConfirmation"
            title: qsTr("Diagnosedateien sichern")
            dialogIconChar: "i"
            text: qsTr("Diagnosedateien jetzt erstellen und sichern?")
            cancelButton: true
            onAccepted: {
                page.start()
                destroy()
            }
            onRejected: destroy()
        }
    }

    Component {
        id: diagnostics
        Vyx5WriteDiagnosticsDialog {
            onAccepted: finish()
            onRejected: finish()
            function finish() {
                page.releaseWifi()
                destroy()
            }
        }
    }

    Component {
        id: incompleteSettings
        Vyx5Dialog {
            objectName: "diagnosticsSettingsIncomplete"
            title: qsTr("Information")
            dialogIconChar: "i"
            text: qsTr("E-Mail kann nicht versendet werden, weil Netzwerkeinstellungen nicht vollständig sind.")
            onAccepted: destroy()
        }
    }

    Component {
        id: noConnection
        Vyx5Dialog {
            objectName: "diagnosticsNoConnection"
            title: qsTr("Fehler")
            dialogIconChar: "!"
            text: qsTr("Verbindung mit dem Drahtlosnetzwerk kann nicht hergestellt werden. Bitte überprüfen sie die Netzwerkeinstellungen.")
            onAccepted: destroy()
        }
    }
}
