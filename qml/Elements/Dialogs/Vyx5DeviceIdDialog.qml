import QtQuick 2.15

// The device has no id yet: the workshop enters the number on its label.
// OK stays offered; a number out of range or none is refused, and the field
// says why.
Vyx5Dialog {
    id: dialog
    objectName: "deviceIdDialog"
    title: qsTr("Geräte-ID")
    dialogIconChar: "i"
    property int number: -1
    acceptable: number >= 0

    contentComponent: Column {
        spacing: 10
        Vyx5NumberField {
            label: qsTr("Geräte-ID")
            fieldName: "deviceIdField"
            askIfEmpty: dialog.refusedOnce
            onValueChanged: dialog.number = value
            onAccepted: dialog.confirm()
        }
    }

    onAccepted: SystemControl.setDeviceID(number)
}
