import QtQuick 2.15
import com.pellio_gmbh.vyx5.update 1.0
import "qrc:/js/UpdateTexts.js" as UpdateTexts

// Reports every update error that the update service sends while the view
// that holds it is open: tells the view first (errorReported, so it can close
// its waiting dialog), shows the error and resets the update state.
Vyx5Dialog {
    id: errorDialog
    objectName: "updateErrorDialog"
    // Name the installed version in the up-to-date message.
    property bool showCurrentVersion: false
    signal errorReported()

    title: qsTr("Fehler")
    dialogIconChar: "!"

    Connections {
        target: SystemControl
        function onUpdateErrorChanged() {
            errorDialog.errorReported()
            errorDialog.text = UpdateTexts.errorText(SystemControl.updateError,
                errorDialog.showCurrentVersion ? SystemControl.overallSwVersion : undefined)
            SystemControl.updateState = UpdateStateCode.US_Undefined
            errorDialog.open()
        }
    }
}
