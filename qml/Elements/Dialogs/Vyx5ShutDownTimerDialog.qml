import QtQuick 2.15

// The countdown to the automatic shut-down, in whole minutes. On low voltage
// the user may switch off at once; on inactivity touching the screen is
// activity, which ends the countdown.
Vyx5Dialog {
    objectName: "shutDownTimerDialog"
    property bool lowVoltage: false
    readonly property int minutes: Math.floor(PowerService.shutdownCountDownSec / 60) + 1

    title: qsTr("Information")
    dialogIconChar: "!"
    text: lowVoltage
          ? qsTr("WICHTIG: Niedrige Akkuspannung. Gerät wird in %1 Minuten heruntergefahren. Gerät an Stromquelle anschließen.").arg(minutes)
          : qsTr("Gerät wird in %1 Minuten heruntergefahren. Bitte Touchscreen betätigen, um Vorgang abzubrechen.").arg(minutes)
            + "\n\n" + qsTr("Das Gerät wird nach längerer Inaktivität heruntergefahren. Diese Funktion kann in den Einstellungen deaktiviert werden.")
    acceptButton: lowVoltage
    acceptButtonText: qsTr("Ausschalten")
    onAccepted: SystemControl.shutdown()
}
