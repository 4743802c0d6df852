import QtQuick 2.15
import "qrc:/js/UpdateTexts.js" as UpdateTexts

// The outcome of the last update, shown once after it. Accepting it clears
// the result; new software asks for the legal agreements again.
Vyx5Dialog {
    objectName: "updateResultDialog"
    title: qsTr("Information")
    dialogIconChar: "i"
    text: UpdateTexts.resultText(SystemControl.updateResult, SystemControl.overallSwVersion)

    onAccepted: {
        SystemControl.clearUpdateResult()
        Settings.termsAndConditionsAgreed = false
        Settings.orderProcessingContractAgreed = false
        Settings.saveRegionSettings()
    }
}
