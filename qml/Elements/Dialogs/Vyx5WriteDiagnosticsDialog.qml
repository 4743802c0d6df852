import QtQuick 2.15
import com.pellio_gmbh.vyx5.diagnostics 1.0

// Saves a diagnostics archive as soon as it is made: no button while the run
// lasts, then the run's result with OK for success and cancel otherwise.
Vyx5Dialog {
    id: dialog
    objectName: "writeDiagnosticsDialog"
    width: 500
    height: 250
    title: qsTr("Diagnosedateien sichern")
    dialogIconChar: "!"

    Component.onCompleted: {
        acceptButton = false
        cancelButton = false
        text = DiagnosticsManager.diagnosticsMode === DiagnosticsMode.USB
                ? qsTr("USB-Stick während des Vorgangs nicht entfernen.")
                : qsTr("Bitte warten. E-Mail wird gesendet.")
        DiagnosticsManager.generateDiagnostics()
    }

    Connections {
        target: DiagnosticsManager
        function onDiagnosticsGenerationFinished(errorCode) {
            dialog.text = DiagnosticsManager.getDiagnosticsResultMessage(errorCode)
            if (errorCode === DiagnosticsErrorCode.Success)
                dialog.acceptButton = true
            else
                dialog.cancelButton = true
        }
    }
}
