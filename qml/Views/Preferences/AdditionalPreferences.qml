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

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Weitere Einstellungen"))
        mode = DiagnosticsManager.diagnosticsMode
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
    }

    // After the confirmation: at once to the stick; by mail only with
    // complete network settings, once the WLAN is configured.
    function start() {
        if (mode === DiagnosticsMode.USB) {
            showDiagnostics()
            return
        }
        wlan.run(showDiagnostics)
    }

    function showDiagnostics() {
        diagnostics.createObject(page).open()
    }

    Vyx5WlanConnection {
        id: wlan
        releaseWithPage: true
        incompleteTitle: qsTr("Information")
        incompleteText: qsTr("E-Mail kann nicht versendet werden, weil Netzwerkeinstellungen nicht vollständig sind.")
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
            // Not while waiting for the WLAN.
            enabled: wlan.pending === null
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
                wlan.release()
                destroy()
            }
        }
    }
}
