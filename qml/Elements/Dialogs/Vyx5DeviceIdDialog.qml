import QtQuick 2.15

// The device has no id yet: the workshop enters the number on its label.
Vyx5Dialog {
    id: dialog
    objectName: "deviceIdDialog"
    title: qsTr("Geräte-ID")
    dialogIconChar: "i"

    contentComponent: Column {
        spacing: 10
        Vyx5NumberField {
            id: deviceId
            label: qsTr("Geräte-ID")
            fieldName: "deviceIdField"
            onValueChanged: dialog.number = value
            onValidChanged: dialog.acceptable = valid
            onAccepted: dialog.confirm()
        }
    }
    property int number: -1
    property bool acceptable: false
    acceptButton: acceptable

    onAccepted: SystemControl.setDeviceID(number)
}
